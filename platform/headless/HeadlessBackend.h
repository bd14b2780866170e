// The backend for tests: no display; every box is answered by the test's script,
// or OK when the script has no answer for it.
#pragma once

#include <functional>

#include "platform/win/WinCore.h"

class HeadlessBackend : public WinBackend {
public:
    // Returns the button the user presses, or 0 to leave the box to the default.
    std::function<ULONG(const MessageBoxRecord&)> answerBox;

    ULONG ShowMessageBox(const MessageBoxRecord& box) override;
    void SoundAlarm(ULONG) override { }
    void ShowPointer(HPOINTER) override { }
    void MessagePosted() override { }
    void WaitForInput() override;
    void WindowCreated(const WindowView&) override { }
    void WindowChanged(const WindowView&, ULONG) override { }
    void WindowDestroyed(HWND) override { }
    void OpenMessageBox(ULONG box, const MessageBoxRecord& record) override;
    void OpenFileDialog(HWND, const FileDialogRequest&) override { }
    void ShowHelpPanel(HWND_HELP, const std::string&, const HelpLibrary&, const HelpPanel&) override { }
    void ShowHelpIndex(HWND_HELP, const std::string&, const HelpLibrary&) override { }
    void CloseHelp(HWND_HELP) override { }
};

// Installs a headless backend for the life of the object.
class HeadlessSession {
public:
    HeadlessSession() { WinSetBackend(&backend); }
    ~HeadlessSession() { WinSetBackend(nullptr); }
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    HeadlessBackend backend;
};
