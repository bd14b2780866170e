// Reads and writes the settings file. A file that is missing, short or not ours
// quietly gives the defaults; only a failed write at exit is reported.
#include "shell/Settings.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/win/WinCore.h"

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

// Reads until the record is full or the file ends; false unless all 504 bytes came.
bool ReadWholeRecord(int fd)
{
    auto* bytes = reinterpret_cast<char*>(&SettingsBlock);
    std::size_t got = 0;
    while (got < SettingsFileSize) {
        ssize_t n = read(fd, bytes + got, SettingsFileSize - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteWholeRecord(int fd)
{
    const auto* bytes = reinterpret_cast<const char*>(&SettingsBlock);
    std::size_t done = 0;
    while (done < SettingsFileSize) {
        ssize_t n = write(fd, bytes + done, SettingsFileSize - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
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
    int fd = SettingsFileName.empty() ? -1 : open(SettingsFileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        DefaultSettings();
        return;
    }
    // A short file is treated as foreign: its missing sizes would be zero.
    if (!ReadWholeRecord(fd) || !SettingsValid())
        DefaultSettings();
    close(fd);
    // The pattern is used as text; a file may hold one without its terminator.
    SettingsBlock.filePattern[decltype(SettingsBlock.filePattern)::Capacity] = '\0';
}

void SaveSettings()
{
    int fd = SettingsFileName.empty()
        ? -1
        : open(SettingsFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        WinMessageBox(HWND_DESKTOP, MainFrame, "PMKINS.INI", "Unable to save default values", 0, MB_OK);
        return;
    }
    if (!WriteWholeRecord(fd))
        WinMessageBox(HWND_DESKTOP, MainFrame, "PMKINS.INI", "Unable to save default values", 0, MB_OK);
    close(fd);
}
