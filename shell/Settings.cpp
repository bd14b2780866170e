// Reads and writes the settings file. A file that is missing, short or not ours
// quietly gives the defaults; only a failed write at exit is reported.
#include "shell/Settings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/DosFile.h"
#include "platform/win/WinCore.h"
#include "platform/win/Windows.h"

SettingsRecord SettingsBlock;
FixedText<260> SettingsFileName;

namespace {

constexpr char Signature[] = "PMKinscroll";

void SetPosition(SWP& slot, LONG x, LONG y, LONG cx, LONG cy)
{
    slot.x = x;
    slot.y = y;
    slot.cx = cx;
    slot.cy = cy;
}

// Set when the settings moved to the user's own folder, which may not exist yet.
bool InUserFolder = false;

// An installed program lies in a folder its users may not write to; its
// settings then live under the same name in the user's configuration folder
// (XDG_CONFIG_HOME, or ~/.config), so that they can still be kept.
void MoveToUserFolderWhenReadOnly()
{
    InUserFolder = false;
    std::string path = SettingsFileName.c_str();
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return;
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    if (access(folder.c_str(), W_OK) == 0 || (errno != EACCES && errno != EROFS))
        return;
    if (access(path.c_str(), W_OK) == 0)
        return;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (config && config[0] == '/')
        base = config;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.config";
    else
        return;
    std::string moved = base + "/kinscroll" + path.substr(slash);
    if (moved.size() > decltype(SettingsFileName)::Capacity)
        return;
    SettingsFileName = moved;
    InUserFolder = true;
}

// A window must fit the screen and keep at least this much of itself on it, so
// that the user can still reach it with the pointer.
constexpr std::int64_t ShownPart = 16;

std::int64_t Within(std::int64_t value, std::int64_t low, std::int64_t high)
{
    return value < low ? low : value > high ? high : value;
}

// A file can hold any numbers: a window of 100,000 by 100,000 pixels would ask
// the desktop for gigabytes, one far off the screen could never be found again.
void KeepOnScreen(SWP& slot, std::int64_t screenWidth, std::int64_t screenHeight)
{
    std::int64_t cx = Within(slot.cx, 1, screenWidth);
    std::int64_t cy = Within(slot.cy, 1, screenHeight);
    std::int64_t shownX = cx < ShownPart ? cx : ShownPart;
    std::int64_t shownY = cy < ShownPart ? cy : ShownPart;
    slot.cx = LONG(cx);
    slot.cy = LONG(cy);
    slot.x = LONG(Within(slot.x, shownX - cx, screenWidth - shownX));
    slot.y = LONG(Within(slot.y, shownY - cy, screenHeight - shownY));
}

void KeepWindowsOnScreen()
{
    LONG width = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG height = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    for (SWP* slot : { &SettingsBlock.mainWindow, &SettingsBlock.headerWindow, &SettingsBlock.familyWindow,
             &SettingsBlock.familyDetailsWindow, &SettingsBlock.personRecordWindow,
             &SettingsBlock.recordDetailsWindow })
        KeepOnScreen(*slot, width, height);
}

void ReportUnsaved()
{
    WinMessageBox(HWND_DESKTOP, MainFrame, "PMKINS.INI", "Unable to save default values", 0, MB_OK);
}

void MakeUserFolder()
{
    std::string path = SettingsFileName.c_str();
    std::string folder = path.substr(0, path.rfind('/'));
    mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
}

} // namespace

void MakeSettingsFileName(const char* programPath)
{
    std::string path = programPath ? programPath : "";
    std::size_t nameStart = path.rfind('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    for (std::size_t i = nameStart; i < path.size(); ++i)
        path[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[i])));

    std::size_t exe = path.find(".EXE", nameStart);
    if (exe != std::string::npos)
        path.erase(exe);
    path += ".INI";

    // A name cut to fit would read and write some other file: better none at all.
    if (path.size() > decltype(SettingsFileName)::Capacity || nameStart == path.size() - 4)
        SettingsFileName.Clear();
    else
        SettingsFileName = path;
}

void DefaultSettings()
{
    std::memcpy(SettingsBlock.signature, Signature, sizeof Signature);
    SettingsBlock.versionMajor = 1;
    SettingsBlock.versionMinor = 1;
    SettingsBlock.versionRevision = 0;
    std::memcpy(SettingsBlock.filePattern.data(), "*.GED", 6);
    SetPosition(SettingsBlock.mainWindow, 5, 5, 600, 400);
    SetPosition(SettingsBlock.headerWindow, 100, 10, 200, 200);
    SetPosition(SettingsBlock.familyWindow, 5, 5, 400, 200);
    SetPosition(SettingsBlock.familyDetailsWindow, 40, 20, 300, 200);
    SetPosition(SettingsBlock.personRecordWindow, 20, 20, 300, 200);
    SetPosition(SettingsBlock.recordDetailsWindow, 60, 20, 300, 200);
}

bool SettingsValid()
{
    return std::memcmp(SettingsBlock.signature, Signature, sizeof Signature) == 0
        && SettingsBlock.versionMajor == 1 && SettingsBlock.versionMinor == 1
        && SettingsBlock.versionRevision == 0;
}

void LoadSettings(const char* programPath)
{
    MakeSettingsFileName(programPath);
    MoveToUserFolderWhenReadOnly();
    HFILE file = 0;
    std::uint32_t action = 0;
    if (SettingsFileName.empty()
        || DosOpen(SettingsFileName.c_str(), &file, &action, SettingsFileSize, FILE_NORMAL,
               OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
               OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY | OPEN_FLAGS_NOFOLLOW, nullptr)
            != NO_ERROR) {
        DefaultSettings();
        KeepWindowsOnScreen();
        return;
    }
    // A short file is treated as foreign: its missing sizes would be zero.
    std::uint32_t got = 0;
    if (DosRead(file, &SettingsBlock, SettingsFileSize, &got) != NO_ERROR || got != SettingsFileSize
        || !SettingsValid())
        DefaultSettings();
    DosClose(file);
    // The pattern is used as text; a file may hold one without its terminator.
    SettingsBlock.filePattern[decltype(SettingsBlock.filePattern)::Capacity] = '\0';
    KeepWindowsOnScreen();
}

void SaveSettings()
{
    if (InUserFolder)
        MakeUserFolder();
    HFILE file = 0;
    std::uint32_t action = 0;
    if (SettingsFileName.empty()
        || DosOpen(SettingsFileName.c_str(), &file, &action, SettingsFileSize, FILE_NORMAL,
               OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
               OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_WRITEONLY, nullptr)
            != NO_ERROR) {
        ReportUnsaved();
        return;
    }
    std::uint32_t written = 0;
    bool whole = DosWrite(file, &SettingsBlock, SettingsFileSize, &written) == NO_ERROR
        && written == SettingsFileSize;
    // Closing puts the written file in the old one's place, and fails without a whole one.
    if (DosClose(file) != NO_ERROR || !whole)
        ReportUnsaved();
}
