// File watches: a window asks to be told when a file may have changed on disk,
// and the desktop, which can watch files while the program waits, tells it.
#pragma once

#include <string>

#include "platform/win/PmTypes.h"

// Posts msg, both parameters 0, to hwnd whenever the file at path may have
// changed: written, cut, removed, or replaced by another file of its name.
// A notice is a hint to look, never proof: the window checks the file itself.
// One watch per window: a new call replaces the window's watch and watches the
// file afresh, whatever became of it; an empty path ends the watch. False when
// the desktop cannot watch the path (the watch is kept all the same).
BOOL WinWatchFile(HWND hwnd, const char* path, ULONG msg);
// The path a window watches; empty when it watches none.
std::string WinQueryFileWatch(HWND hwnd);

// What a desktop offers to watch files. It reports on the UI thread with
// WinInputFileChanged, with the path exactly as it was given to Watch.
class FileWatchService {
public:
    virtual ~FileWatchService() = default;
    // Watches path from now on, from scratch when it was watched already.
    virtual bool Watch(const std::string& path) = 0;
    virtual void EndWatch(const std::string& path) = 0;
};

// A desktop installs its service for its lifetime, and takes it away (null) at its end.
void WinSetFileWatchService(FileWatchService* service);
// The desktop saw the file at path change.
void WinInputFileChanged(const std::string& path);
