// The windows' file watches: which window is told what about which path. The
// desktop's service does the watching; without one a watch is only kept.
#include "platform/win/FileWatch.h"

#include <map>

#include "platform/win/WinCore.h"

namespace {

// Keeps one watched path and message for each window, and passes the paths to the desktop's
// service. Several windows may watch one path, so WinWatchFile ends a service watch only when no
// other window needs it. A change reported by path is posted to each window whose watch has that
// path.
struct FileWatch {
    std::string path;
    ULONG msg = 0;
};

std::map<HWND, FileWatch> Watches;
FileWatchService* Service = nullptr;

bool WatchedByAnother(HWND hwnd, const std::string& path)
{
    for (const auto& [window, watch] : Watches)
        if (window != hwnd && watch.path == path)
            return true;
    return false;
}

} // namespace

BOOL WinWatchFile(HWND hwnd, const char* path, ULONG msg)
{
    std::string wanted = path ? path : "";
    auto found = Watches.find(hwnd);
    if (found != Watches.end()) {
        // Copied because erasing the entry destroys its string.
        std::string old = found->second.path;
        Watches.erase(found);
        if (Service && !WatchedByAnother(hwnd, old))
            Service->EndWatch(old);
    }
    if (wanted.empty())
        return TRUE;
    Watches[hwnd] = FileWatch { wanted, msg };
    return Service && Service->Watch(wanted) ? TRUE : FALSE;
}

std::string WinQueryFileWatch(HWND hwnd)
{
    auto found = Watches.find(hwnd);
    return found == Watches.end() ? std::string() : found->second.path;
}

void WinSetFileWatchService(FileWatchService* service)
{
    Service = service;
    if (!Service)
        return;
    // Watches asked for before the service came are started now.
    for (const auto& [window, watch] : Watches)
        Service->Watch(watch.path);
}

void WinInputFileChanged(const std::string& path)
{
    for (const auto& [window, watch] : Watches)
        if (watch.path == path)
            WinPostMsg(window, watch.msg, 0, 0);
}
