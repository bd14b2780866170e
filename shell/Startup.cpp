// The program's entry point and its outermost frame: settings, window system,
// main window and message loop, then everything taken down in a fixed order.
#include "shell/Startup.h"

#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/FileOpening.h"
#include "engine/IndexThread.h"
#include "platform/base/DosPath.h"
#include "resources/Pmkins.h"
#include "resources/ProgramResources.h"
#include "shell/Dialogs.h"
#include "shell/Help.h"
#include "shell/MainWindow.h"
#include "shell/Settings.h"
#include "windows/FamilyWindow.h"
#include "windows/TextViewer.h"

HAB AnchorBlock = NULLHANDLE;
HMQ MessageQueue = NULLHANDLE;
HWND MainMenu = NULLHANDLE;
FixedText<CCHMAXPATH> StartupFile;
FILEDLG FileDialog;

namespace {

constexpr ULONG ClassStyle = CS_CLIPCHILDREN | CS_SIZEREDRAW | CS_MOVENOTIFY;
constexpr ULONG MainFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON
    | FCF_MAXBUTTON | FCF_TASKLIST | FCF_ACCELTABLE;
static_assert(MainFrameFlags == 0x883F);

void DestroyIfOpen(HWND& frame)
{
    if (frame != NULLHANDLE && WinIsWindow(AnchorBlock, frame))
        WinDestroyWindow(frame);
    frame = NULLHANDLE;
}

} // namespace

std::string ProgramPath(const char* argv0)
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return argv0 ? argv0 : "";
    path[n] = '\0';
    return path;
}

void CopyPattern()
{
    FixedText<CCHMAXPATH> pattern = SettingsBlock.filePattern.view();
    std::memcpy(FileDialog.szFullFile, pattern.c_str(), pattern.size() + 1);
}

void SetUpFileDialog()
{
    FileDialog = FILEDLG {};
    FileDialog.cbSize = sizeof(FILEDLG);
    FileDialog.fl = FDS_CENTER | FDS_OPEN_DIALOG;
    FileDialog.pszTitle = "Kinscroll - Select GEDCOM File";
    FileDialog.pfnDlgProc = FileDialogHook;
    CopyPattern();
}

void TakeStartupFile(int argc, char** argv)
{
    // The first argument whose full path can be formed; a third is never looked at.
    for (int i = 1; i < argc && i <= 2; ++i) {
        if (!StartupFile.empty())
            break;
        char full[255];
        if (DosQueryPathInfo(argv[i], FIL_QUERYFULLNAME, full, sizeof full) == 0)
            StartupFile = full;
    }
}

void RegisterWindowClasses()
{
    WinRegisterClass(AnchorBlock, "PMKINSR", MainWindowProc, ClassStyle, 0);
    WinRegisterClass(AnchorBlock, "GEDINFO", HeaderWindowProc, ClassStyle, 0);
    WinRegisterClass(AnchorBlock, "FAMINFO", FamilyWindowProc, ClassStyle, 0);
    WinRegisterClass(AnchorBlock, "INDINFO", PersonRecordWindowProc, ClassStyle, 0);
    WinRegisterClass(AnchorBlock, "FAMMORE", FamilyDetailsWindowProc, ClassStyle, 0);
    WinRegisterClass(AnchorBlock, "OTHRINFO", RecordDetailsWindowProc, ClassStyle, 0);
}

void CreateMainWindow()
{
    // The new frame reports its first, empty size into the slot; the place to
    // restore is the one read from the settings file.
    const SWP pos = SettingsBlock.mainWindow;
    ULONG flags = MainFrameFlags;
    HWND client = NULLHANDLE;
    MainFrame = WinCreateStdWindow(
        HWND_DESKTOP, WS_VISIBLE, &flags, "PMKINSR", "", 0, NULLHANDLE, ID_MAINFRAME, &client);
    MainClient = client;
    WinSetWindowPos(MainFrame, HWND_TOP, pos.x, pos.y, pos.cx, pos.cy, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    MainMenu = WinWindowFromID(MainFrame, FID_MENU);
}

void ShutDown()
{
    // The file is closed, and the indexing thread ended, before anything is taken down;
    // the per-file tables go with it.
    CloseGedFile();
    WinQueryWindowPos(MainFrame, &SettingsBlock.mainWindow);
    SaveSettings();
    EndHelp();
    DestroyIfOpen(FamilyFrame);
    DestroyIfOpen(RecordDetailsFrame);
    DestroyIfOpen(HeaderFrame);
    DestroyIfOpen(PersonRecordFrame);
    DestroyIfOpen(FamilyDetailsFrame);
    FamilyWindowOpen = RecordDetailsWindowOpen = HeaderWindowOpen = false;
    PersonRecordWindowOpen = FamilyDetailsWindowOpen = false;
    HWND frame = MainFrame;
    WinDestroyWindow(frame);
    MainFrame = NULLHANDLE;
    MainClient = NULLHANDLE;
    WinDestroyMsgQueue(MessageQueue);
    WinTerminate(AnchorBlock);
}

int KinscrollMain(int argc, char** argv)
{
    LoadSettings(ProgramPath(argc > 0 ? argv[0] : nullptr).c_str());
    SetUpFileDialog();
    WinSetResources(&ProgramResources);
    AnchorBlock = WinInitialize(0);
    MessageQueue = WinCreateMsgQueue(AnchorBlock, 0);
    TakeStartupFile(argc, argv);
    RegisterWindowClasses();
    CreateMainWindow();
    StartHelp();
    QMSG message;
    while (WinGetMsg(AnchorBlock, &message, NULLHANDLE, 0, 0))
        WinDispatchMsg(AnchorBlock, &message);
    ShutDown();
    return 0;
}
