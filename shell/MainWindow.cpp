// The main window procedure: choosing and opening the file at creation, every
// command of the menu and keys, and the private messages by which dialogs, the
// child windows and the indexing thread ask it for work.
#include "shell/MainWindow.h"

#include <cstring>

#include "engine/FileOpening.h"
#include "engine/IndexThread.h"
#include "engine/RecordIndex.h"
#include "platform/win/Win.h"
#include "queries/PersonLookup.h"
#include "resources/Pmkins.h"
#include "shell/Dialogs.h"
#include "shell/DisplayText.h"
#include "shell/ErrorNumberBox.h"
#include "shell/FileChange.h"
#include "shell/Help.h"
#include "shell/PersonPanel.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "trace/TraceChannel.h"

IdText SearchKey;
IdText FamilyKey;
IdText OtherKey;
HPOINTER WaitPointer = NULLHANDLE;
HPOINTER ArrowPointer = NULLHANDLE;
bool FileOpen = false;
FixedText<14 + 260> WindowTitle;
FixedText<40> FindText;
bool FamilyListCreated = false;

HWND HeaderFrame = 0, HeaderClient = 0;
HWND FamilyFrame = 0, FamilyClient = 0;
HWND PersonRecordFrame = 0, PersonRecordClient = 0;
HWND FamilyDetailsFrame = 0, FamilyDetailsClient = 0;
HWND RecordDetailsFrame = 0, RecordDetailsClient = 0;
bool HeaderWindowOpen = false;
bool FamilyWindowOpen = false;
bool PersonRecordWindowOpen = false;
bool FamilyDetailsWindowOpen = false;
bool RecordDetailsWindowOpen = false;

namespace {

// The text viewers' frames: title bar, system menu, sizing border, min and max
// buttons, vertical scroll bar and icon.
constexpr ULONG ViewerFrameFlags
    = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_VERTSCROLL | FCF_ICON;
// The family window: a thin border that cannot be sized, a menu and the keys.
constexpr ULONG FamilyFrameFlags
    = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_MINBUTTON | FCF_BORDER | FCF_ICON | FCF_ACCELTABLE;
static_assert(ViewerFrameFlags == 0x407B);
static_assert(FamilyFrameFlags == 0xC217);

// Everything that differs between the five child windows.
struct ChildWindow {
    const char* windowClass;
    const char* title;
    ULONG frameFlags;
    ULONG frameId;
    bool takesFocus;
    SWP& slot;
    HWND& frame;
    HWND& client;
    bool& open;
};

ChildWindow HeaderWindow()
{
    return { "GEDINFO", "Header Info", ViewerFrameFlags, ID_HEADERFRAME, true, SettingsBlock.headerWindow,
        HeaderFrame, HeaderClient, HeaderWindowOpen };
}
ChildWindow FamilyWindow()
{
    return { "FAMINFO", "Family Info", FamilyFrameFlags, ID_FAMILYFRAME, false, SettingsBlock.familyWindow,
        FamilyFrame, FamilyClient, FamilyWindowOpen };
}
ChildWindow PersonRecordWindow()
{
    return { "INDINFO", "Individual info", ViewerFrameFlags, ID_PERSONRECORDFRAME, true,
        SettingsBlock.personRecordWindow, PersonRecordFrame, PersonRecordClient, PersonRecordWindowOpen };
}
ChildWindow FamilyDetailsWindow()
{
    return { "FAMMORE", "Family details", ViewerFrameFlags, ID_FAMILYDETAILSFRAME, true,
        SettingsBlock.familyDetailsWindow, FamilyDetailsFrame, FamilyDetailsClient, FamilyDetailsWindowOpen };
}
ChildWindow RecordDetailsWindow()
{
    return { "OTHRINFO", "Record details", ViewerFrameFlags, ID_RECORDDETAILSFRAME, true,
        SettingsBlock.recordDetailsWindow, RecordDetailsFrame, RecordDetailsClient, RecordDetailsWindowOpen };
}

void OpenChildWindow(const ChildWindow& w)
{
    // The slot as remembered, before the new frame reports its first size.
    const SWP pos = w.slot;
    ULONG flags = w.frameFlags;
    w.frame = WinCreateStdWindow(
        MainClient, WS_VISIBLE, &flags, w.windowClass, w.title, 0, NULLHANDLE, w.frameId, &w.client);
    WinSetWindowPos(w.frame, HWND_TOP, pos.x, pos.y, pos.cx, pos.cy, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    if (w.takesFocus)
        WinSetFocus(HWND_DESKTOP, w.frame);
    w.open = true;
}

// An open window that shows a new record comes to the top as when it opened,
// with the focus where the table gives it.
void RefreshChildWindow(const ChildWindow& w)
{
    WinSetWindowPos(w.frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    if (w.takesFocus)
        WinSetFocus(HWND_DESKTOP, w.frame);
    WinSendMsg(w.client, UM_REFRESH, 0, 0);
}

void CloseChildWindow(const ChildWindow& w)
{
    if (w.frame != NULLHANDLE && WinIsWindow(AnchorBlock, w.frame))
        WinDestroyWindow(w.frame);
    w.frame = NULLHANDLE;
    w.client = NULLHANDLE;
    w.open = false;
}

void CloseFamilyWindow()
{
    CloseChildWindow(FamilyWindow());
    FamilyListCreated = false;
}

// The indexing whose end the main window has seen last (UM_REFRESH), by its
// thread's number; 0 before any.
ULONG CompletedIndexing = 0;

// The current file's index may be used once its own indexing has come to its
// end. Not while it runs: lookups and listings share the file with the
// indexing thread, and a command that slips past the Indexing box waits for the
// index instead of racing it. And never after a cancel, which may have stopped
// the thread anywhere, in the middle of an entry or of the current person, nor
// once the file has changed on disk (UM_FILECHANGED then has it indexed again).
bool IndexComplete()
{
    return IndexingDone.load(std::memory_order_acquire) && IndexThreadId != 0
        && CompletedIndexing == IndexThreadId && GedFileUnchanged();
}

bool IndexBusy()
{
    return !IndexingDone.load(std::memory_order_acquire);
}

// The commands that need a complete index: those whose menu items SetMenuState
// greys.
bool NeedsIndex(USHORT command)
{
    switch (command) {
    case IDM_HEADERINFO:
    case IDM_FIRSTPERSON:
    case IDM_LASTPERSON:
    case IDM_NEXT:
    case IDM_NEXTPERSON:
    case IDM_PREVIOUS:
    case IDM_PREVIOUSPERSON:
    case IDM_BYID:
    case IDM_BYNAME:
    case IDM_BYFAMILY:
    case IDM_OTHERRECORDS:
    case IDM_FATHER:
    case IDM_MOTHER:
    case IDM_SHOWFAMILY:
    case IDM_FULLRECORD:
        return true;
    default:
        return false;
    }
}

// Whether the main window may do what a message asks now. Every lookup and
// listing comes to the main window as a command or a private message, from
// whichever window it was given in (the family window passes its keys on, past
// the greyed menu), so this is the one place that holds them off the index.
// The header and family windows are built from what is in memory, so the
// opening of a file posts them while it is indexed, and they come also when a
// short indexing has ended before them (its first person is there, its
// UM_REFRESH still on its way). Without a file the commands that need one say
// so themselves.
bool IndexAllows(ULONG msg, MPARAM mp1)
{
    USHORT command = msg == WM_COMMAND ? SHORT1FROMMP(mp1) : 0;
    bool needsIndex = msg == UM_FINDPERSON || msg == UM_FAMILYDETAILS || msg == UM_RECORDDETAILS
        || (msg == WM_COMMAND && NeedsIndex(command));
    if (!needsIndex || !FileOpen || IndexComplete())
        return true;
    return (command == IDM_HEADERINFO || command == IDM_SHOWFAMILY)
        && (IndexBusy() || PersonViewValid.load(std::memory_order_acquire));
}

void PostCommand(USHORT command)
{
    WinPostMsg(MainClient, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

void Inform(HWND hwnd, const char* text, const char* caption)
{
    WinMessageBox(HWND_DESKTOP, hwnd, text, caption, 0, MB_INFORMATION);
}

// The file dialog's next pattern: the chosen file's folder with "*.GED".
void SetFilePatternFrom(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return;
    SettingsBlock.filePattern.Assign(std::string_view(path, static_cast<std::size_t>(slash - path + 1)));
    SettingsBlock.filePattern.Append("*.GED");
}

// What every successful open shares: the display decoding follows the new
// file, and the file is watched for changes on disk.
void NoteFileOpened(const char* path)
{
    CurrentDisplayEncoding = ChooseDisplayEncoding(FileStartsWithBom(path), HeaderInfo.characterSet.view());
    WatchOpenedFile(path);
}

void SetTitle(const char* path)
{
    WindowTitle = "PMKinscroll - ";
    WindowTitle.Append(path);
    WinSetWindowText(MainFrame, WindowTitle.c_str());
}

// Runs the file dialog from the stored pattern; true when the user chose OK.
// `failed` is set when the dialog could not be shown at all.
bool AskForFile(HWND owner, bool& cancelled, bool& failed)
{
    CopyPattern();
    HWND dialog = WinFileDlg(HWND_DESKTOP, owner, &FileDialog);
    failed = dialog == NULLHANDLE;
    cancelled = !failed && FileDialog.lReturn == DID_CANCEL;
    return !failed && FileDialog.lReturn == DID_OK;
}

// The start-up choice: the command line's file, else the file dialog, until a
// file opens or the user cancels.
void ChooseStartupFile(HWND hwnd)
{
    // A dialog that cannot be shown at all would be offered for ever.
    int dialogFailures = 0;
    while (!FileOpen) {
        if (!StartupFile.empty()) {
            FileOpen = OpenGedFile(StartupFile.c_str()) == 1;
            if (!FileOpen) {
                ShowFileError();
                StartupFile.Clear();
            } else {
                NoteFileOpened(StartupFile.c_str());
                SetFilePatternFrom(StartupFile.c_str());
            }
            continue;
        }
        bool cancelled = false, failed = false;
        bool chosen = AskForFile(MainClient, cancelled, failed);
        if (cancelled || (failed && ++dialogFailures >= 3)) {
            WinPostMsg(hwnd, WM_QUIT, 0, 0);
            return;
        }
        if (!chosen)
            continue;
        FileOpen = OpenGedFile(FileDialog.szFullFile) == 1;
        if (!FileOpen) {
            ShowFileError();
            continue;
        }
        NoteFileOpened(FileDialog.szFullFile);
        StartupFile = FileDialog.szFullFile;
        SetFilePatternFrom(FileDialog.szFullFile);
    }
}

MRESULT CreateMainWindow(HWND hwnd)
{
    // The handles are known from here on, not only once the frame is made: the
    // indexing thread that the file choice starts may post its result at once.
    MainClient = hwnd;
    MainFrame = WinQueryWindow(hwnd, QW_PARENT);
    WaitPointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, TRUE);
    ArrowPointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, TRUE);
    ChooseStartupFile(hwnd);
    if (!StartupFile.empty())
        SetTitle(StartupFile.c_str());
    MeasurePanelLabels(hwnd);
    return 0;
}

void NewGedcomFile()
{
    WinSetPointer(HWND_DESKTOP, WaitPointer);
    BusyPointer = true;
    bool cancelled = false, failed = false;
    if (!AskForFile(MainClient, cancelled, failed)) {
        BusyPointer = false;
        return;
    }
    if (OpenGedFile(FileDialog.szFullFile) != 1) {
        ShowFileError();
        return;
    }
    AcceptNewFile(FileDialog.szFullFile);
}

// After the current person changed: paint it, and let the open family and
// person record windows follow it.
void RenewPersonWindows()
{
    WinInvalidateRect(MainClient, nullptr, FALSE);
    if (FamilyWindowOpen) {
        CloseFamilyWindow();
        PostCommand(IDM_SHOWFAMILY);
    }
    if (PersonRecordWindowOpen) {
        CloseChildWindow(PersonRecordWindow());
        PostCommand(IDM_FULLRECORD);
    }
}

void FindPersonBy(const char* key, LONG direction)
{
    SearchKey = key;
    SearchDirection = direction;
    WinPostMsg(MainClient, UM_FINDPERSON, 0, 0);
}

void NextPerson(HWND hwnd)
{
    if (PersonView.id == LastPersonId.view()) {
        Inform(hwnd, "is the last person in the file", IdBlank(PersonView.id.view()).c_str());
        return;
    }
    FindPersonBy(PersonView.id.c_str(), SearchAfter);
}

void PreviousPerson(HWND hwnd)
{
    if (PersonView.id == FirstPersonId.view()) {
        Inform(hwnd, "is the first person in the file", IdBlank(PersonView.id.view()).c_str());
        return;
    }
    FindPersonBy(PersonView.id.c_str(), SearchBefore);
}

void FindById(HWND hwnd)
{
    if (WinDlgBox(HWND_DESKTOP, hwnd, FindIdDialogProc, NULLHANDLE, IDD_FINDID, nullptr) == 0
        || FindText.empty())
        return;
    // An id longer than the key is cut as every kept id is cut, so it still matches.
    IdText key;
    key = "@";
    key.Append(FindText);
    key.Append("@");
    FindPersonBy(key.c_str(), SearchThis);
}

void ShowParent(HWND hwnd, const char* parentId, const char* notAvailable)
{
    if (parentId[0] == '\0') {
        Inform(hwnd, notAvailable, "");
        return;
    }
    FindPersonBy(parentId, SearchThis);
}

MRESULT Command(HWND hwnd, USHORT command)
{
    switch (command) {
    case IDM_NEWFILE:
        NewGedcomFile();
        break;
    case IDM_HEADERINFO:
        if (!FileOpen)
            Inform(hwnd, "A GEDCOM File must be selected", "No Header Information");
        else if (!HeaderWindowOpen)
            OpenChildWindow(HeaderWindow());
        break;
    case IDM_EXIT:
        WinPostMsg(hwnd, WM_QUIT, 0, 0);
        break;
    case IDM_FIRSTPERSON:
        FindPersonBy(FirstPersonId.c_str(), SearchThis);
        break;
    case IDM_LASTPERSON:
        FindPersonBy(LastPersonId.c_str(), SearchThis);
        break;
    case IDM_NEXT:
    case IDM_NEXTPERSON:
        NextPerson(hwnd);
        break;
    case IDM_PREVIOUS:
    case IDM_PREVIOUSPERSON:
        PreviousPerson(hwnd);
        break;
    case IDM_BYID:
        FindById(hwnd);
        break;
    case IDM_BYNAME:
        WinDlgBox(HWND_DESKTOP, hwnd, SelectNameDialogProc, NULLHANDLE, IDD_SELECTNAME, nullptr);
        break;
    case IDM_BYFAMILY:
        WinDlgBox(HWND_DESKTOP, hwnd, SelectFamilyDialogProc, NULLHANDLE, IDD_SELECTFAMILY, nullptr);
        break;
    case IDM_OTHERRECORDS:
        WinDlgBox(HWND_DESKTOP, hwnd, SelectRecordDialogProc, NULLHANDLE, IDD_SELECTRECORD, nullptr);
        break;
    case IDM_FATHER:
        ShowParent(hwnd, PersonView.fatherId.c_str(), "Father info not available");
        break;
    case IDM_MOTHER:
        ShowParent(hwnd, PersonView.motherId.c_str(), "Mother info not available");
        break;
    case IDM_SHOWFAMILY:
        if (!FileOpen)
            Inform(hwnd, "A GEDCOM File must be selected", "No Family Information");
        else if (!FamilyWindowOpen)
            OpenChildWindow(FamilyWindow());
        BusyPointer = false;
        break;
    case IDM_FULLRECORD:
        if (!FileOpen) {
            Inform(hwnd, "A GEDCOM File must be selected", "No Information");
        } else {
            CloseChildWindow(PersonRecordWindow());
            OpenChildWindow(PersonRecordWindow());
        }
        break;
    case IDM_ABOUT:
        WinDlgBox(HWND_DESKTOP, hwnd, AboutDialogProc, NULLHANDLE, IDD_ABOUT, nullptr);
        break;
    case IDM_HELPUSING:
        HelpCmdUsing();
        break;
    case IDM_HELPGENERAL:
        HelpCmdGeneral();
        break;
    case IDM_HELPKEYS:
        HelpCmdKeys();
        break;
    case IDM_HELPINDEX:
        HelpCmdIndex();
        break;
    case IDM_HELPABOUT:
        HelpCmdAbout();
        break;
    default:
        break;
    }
    return 0;
}

MRESULT FindPersonNow(HWND hwnd)
{
    WinSetPointer(HWND_DESKTOP, WaitPointer);
    if (LoadPersonView(SearchDirection, SearchKey.view()) == 1) {
        // Also when the file's first person could not be shown: from now on there is one.
        PersonViewValid.store(true, std::memory_order_release);
        RenewPersonWindows();
    } else
        Inform(hwnd, IdBlank(SearchKey.view()).c_str(), "Not Found!");
    return 0;
}

MRESULT ShowDetails(HWND hwnd, const ChildWindow& w)
{
    if (!FileOpen)
        Inform(hwnd, "A GEDCOM File must be selected", "No Information");
    else if (!w.open)
        OpenChildWindow(w);
    else
        RefreshChildWindow(w);
    return 0;
}

// Indexing has come to its end: the index may be used, and the panel shows its
// first person. When that person could not be read there is nobody to show, and
// nothing of the person of the file before is left to list or step from.
MRESULT IndexingEnded()
{
    // An end that comes after another indexing has begun, or after the file was
    // found changed, announces nothing that may be used.
    if (IndexBusy() || !GedFileUnchanged())
        return 0;
    CompletedIndexing = IndexThreadId;
    if (!PersonViewValid.load(std::memory_order_acquire))
        PersonView = PersonViewData {};
    SetMenuState(true);
    ReturnToEarlierPerson();
    RenewPersonWindows();
    // The index may have found the submitter that the header window shows.
    if (HeaderWindowOpen)
        WinSendMsg(HeaderClient, UM_REFRESH, 0, 0);
    return 0;
}

} // namespace

void AcceptNewFile(const char* path)
{
    NoteFileOpened(path);
    SetFilePatternFrom(path);
    WinInvalidateRect(MainClient, nullptr, FALSE);
    ClosePerFileWindows();
    PostCommand(IDM_SHOWFAMILY);
    PostCommand(IDM_HEADERINFO);
    SetTitle(path);
}

void ClosePerFileWindows()
{
    CloseChildWindow(HeaderWindow());
    CloseChildWindow(PersonRecordWindow());
    CloseFamilyWindow();
    CloseChildWindow(FamilyDetailsWindow());
    CloseChildWindow(RecordDetailsWindow());
}

void SetMenuState(bool enable)
{
    TracePrintf(enable ? "Enabled \n" : "Disabled \n");
    const USHORT items[] = { IDM_SEARCH, IDM_INDIVIDUAL, IDM_NEXT, IDM_PREVIOUS, IDM_HEADERINFO };
    bool first = true;
    for (USHORT id : items) {
        MRESULT done = WinSendMsg(MainMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
            MPFROM2SHORT(MIA_DISABLED, enable ? 0 : MIA_DISABLED));
        if (first)
            TracePrintf(done ? "success \n" : "FAILURE \n");
        first = false;
    }
}

MRESULT MainWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (!IndexAllows(msg, mp1))
        return 0;
    switch (msg) {
    case WM_CREATE:
        return CreateMainWindow(hwnd);
    case WM_PAINT:
        return PaintPersonPanel(hwnd);
    case WM_BUTTON1DBLCLK:
        return HitPersonPanel(mp1);
    case WM_ERASEBACKGROUND:
        return TRUE;
    case WM_MOVE:
    case WM_SIZE:
    case WM_MINMAXFRAME:
        WinQueryWindowPos(MainFrame, &SettingsBlock.mainWindow);
        return 0;
    case WM_COMMAND:
        return Command(hwnd, SHORT1FROMMP(mp1));
    case WM_DESTROY:
        return 0;
    case HM_QUERY_KEYS_HELP:
        return PANEL_KEYS;
    case UM_FINDPERSON:
        return FindPersonNow(hwnd);
    case UM_FAMILYDETAILS:
        return ShowDetails(hwnd, FamilyDetailsWindow());
    case UM_RECORDDETAILS:
        return ShowDetails(hwnd, RecordDetailsWindow());
    case UM_REFRESH:
        return IndexingEnded();
    case UM_ERRORNUMBER:
        ShowErrorNumber(USHORT(mp1));
        return 0;
    case UM_FILECHANGED:
        return ReopenChangedFile(hwnd);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
