// The desktop backend: Qt 6 Widgets shows the window layer's windows, boxes,
// dialogs, help and pointers, and hands the user's input back to the layer.
//
// The layer is the one truth about every window; this backend mirrors it.
// Top-level frames are main windows with a real menu bar; frames inside a
// client are MDI sub-windows of that client; dialogs are top-level dialog
// windows with their controls where the layer put them. Coordinates are
// turned over at the edge: the layer counts pixels from a parent's bottom
// left, Qt from its top left.
//
// A program makes one QtBackend first thing in main, before WinInitialize,
// and keeps it until the window layer is taken down.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "platform/win/WinBackend.h"
#include "platform/win/WinCore.h"

class QApplication;
class QThread;
class QMessageBox;
class QtHelpWindow;
class QtKeyRouter;
class QtPointerWatch;
class QtFocusWatch;
struct QtShown;

class QtBackend : public WinBackend {
public:
    // Makes the QApplication unless the process already has one; the backend
    // installs itself as the window layer's backend for its lifetime.
    QtBackend(int& argc, char** argv);
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

    void MessagePosted() override;
    void WaitForInput() override;

    void WindowCreated(const WindowView& window) override;
    void WindowChanged(const WindowView& window, ULONG changes) override;
    void WindowDestroyed(HWND hwnd) override;

    void OpenMessageBox(ULONG box, const MessageBoxRecord& record) override;
    ULONG ShowMessageBox(const MessageBoxRecord& record) override;
    void OpenFileDialog(HWND dialog, const FileDialogRequest& request) override;
    void CloseModal(ULONG boxOrDialog) override;

    void ShowHelpPanel(HWND_HELP instance, const std::string& title, const HelpLibrary& library,
        const HelpPanel& panel) override;
    void ShowHelpIndex(HWND_HELP instance, const std::string& title, const HelpLibrary& library) override;
    void CloseHelp(HWND_HELP instance) override;

    void SoundAlarm(ULONG style) override;
    void ShowPointer(HPOINTER pointer) override;

    FrameMetrics QueryFrameMetrics(const WindowView& frame) override;
    FontInfo QueryFont() override;
    LONG MeasureText(std::string_view text) override;
    SIZEL QueryDesktopSize() override;
    LONG QueryTypingInterval() override;

    // The widget that shows a window, null when it has none; for tests and
    // screenshots.
    QWidget* WidgetOf(HWND hwnd) const;

private:
    void Place(const WindowView& window, QtShown& shown);
    void ShowState(const WindowView& window, QtShown& shown);
    QWidget* ContainerFor(HWND parent, WinKind childKind) const;
    QMargins MdiInsets();
    static void CloseModalIn(std::map<ULONG, QPointer<QWidget>>& modals, ULONG number);
    QtHelpWindow* HelpWindowFor(HWND_HELP instance, const std::string& title, const HelpLibrary& library);

    std::unique_ptr<QApplication> ownApplication;
    QThread* uiThread = nullptr;
    std::unordered_map<HWND, std::unique_ptr<QtShown>> windows;
    std::map<ULONG, QPointer<QWidget>> boxes; // open message boxes by number
    std::map<ULONG, QPointer<QWidget>> fileDialogs; // open file dialogs by window
    std::map<HWND_HELP, std::unique_ptr<QtHelpWindow>> helpWindows;
    std::unique_ptr<QtKeyRouter> keyRouter;
    std::unique_ptr<QtPointerWatch> pointerWatch;
    std::unique_ptr<QtFocusWatch> focusWatch;
    bool haveMdiInsets = false;
    QMargins mdiInsets;
};

// True while the backend brings widgets in line with the layer, so that the
// widgets' own signals are not taken for the user's input.
bool QtApplyingChanges();
