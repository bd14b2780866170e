// The desktop backend: Qt 6 Widgets shows our windows, boxes and pointers and
// feeds the user's input back into the window system's message queue.
#pragma once

#include <memory>

#include "platform/win/WinCore.h"

class QApplication;
class QThread;

class QtBackend : public WinBackend {
public:
    // Makes the QApplication unless the process already has one; the backend
    // installs itself as the window system's backend for its lifetime.
    QtBackend(int& argc, char** argv);
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

    ULONG ShowMessageBox(const MessageBoxRecord& box) override;
    void SoundAlarm(ULONG style) override;
    void ShowPointer(HPOINTER pointer) override;
    void MessagePosted() override;

    // Blocks the UI thread until the user does something or a message is posted.
    void WaitForInput();

private:
    std::unique_ptr<QApplication> ownApplication;
    QThread* uiThread = nullptr;
    bool waitCursorShown = false;
};
