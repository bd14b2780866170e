// The contract between our window system and a desktop that shows it: what the
// window layer tells the desktop, and how the desktop hands the user's input
// back.
//
// Who drives whom: the window layer's own message loop drives the desktop.
// WinGetMsg takes posted messages, then queued input, then makes WM_PAINT for
// an invalid window; only when none of these is there does it call
// WaitForInput(), in which the desktop runs its own events (Qt: one
// processEvents with WaitForMoreEvents) and returns. The desktop's event
// handlers never call window procedures: they call the WinInput* functions
// below, which queue the input for the loop. So modal dialogs and message
// boxes are simply nested runs of the same loop (posted messages keep
// flowing while one is up), and the model is the one truth about every
// window: the desktop mirrors it.
//
// Change notices are gathered and handed over in one batch just before the
// loop waits, and before a modal box or file dialog opens: WindowCreated for
// new windows in the order they were made (parents first), then
// WindowChanged with the bits of what changed. WindowDestroyed comes at once,
// children first, and only for windows whose creation was announced.
//
// Every call below is made on the UI thread, except MessagePosted (any thread)
// and ShowMessageBox (a thread without a message loop).
#pragma once

#include <string>
#include <string_view>

#include "platform/win/PmTypes.h"
#include "platform/win/WindowView.h"

struct MessageBoxRecord;
struct HelpLibrary;
struct HelpPanel;

// What changed about a window since the last batch.
enum WinChange : ULONG {
    ChangePosition = 0x0001, // pos (place, size, min/max state)
    ChangeVisible = 0x0002,
    ChangeEnabled = 0x0004,
    ChangeText = 0x0008,
    ChangePicture = 0x0010, // a paint ended: show `picture`
    ChangeMenu = 0x0020, // an item's attributes or text
    ChangeRows = 0x0040, // list box rows inserted or removed
    ChangeSelection = 0x0080,
    ChangeScroll = 0x0100, // scroll bar range, thumb or position
    ChangeModal = 0x0200,
    ChangeFocus = 0x0400, // this window took the focus
    ChangeRaised = 0x0800, // brought to the top of its siblings (SWP_ZORDER with HWND_TOP)
};

// Sizes of a frame's parts in pixels, which the layer takes off a frame's
// rectangle to place its client, menu and scroll bar.
struct FrameMetrics {
    LONG titleBar = 20;
    LONG menuBar = 20;
    LONG sizeBorder = 4;
    LONG thinBorder = 1;
    LONG dialogBorder = 3;
    LONG scrollBar = 16;
};

// The desktop's default font in pixels. The defaults are the fixed metric of
// the headless desktop: every character 8 wide, ascender 12, descender 4, no
// external leading.
struct FontInfo {
    LONG ascender = 12;
    LONG descender = 4;
    LONG externalLeading = 0;
    LONG averageWidth = 8;
    LONG maxWidth = 8;
};

// A standard file dialog to show: the title, the folder to start in and the
// name pattern ("*.GED"), which matches regardless of case; centred on its
// owner (on the screen without one) for FDS_CENTER.
struct FileDialogRequest {
    std::string title = {};
    std::string folder = {};
    std::string pattern = {};
    bool centre = false;
};

class WinBackend {
public:
    virtual ~WinBackend() = default;

    // A message was posted, possibly from another thread: wake WaitForInput.
    virtual void MessagePosted() = 0;
    // Nothing is posted, queued or invalid: run the desktop until the user does
    // something or MessagePosted is called. Returning early does no harm.
    virtual void WaitForInput() = 0;

    virtual void WindowCreated(const WindowView& window) = 0;
    virtual void WindowChanged(const WindowView& window, ULONG changes) = 0;
    virtual void WindowDestroyed(HWND hwnd) = 0;

    // A modal message box; the desktop answers with WinInputBoxAnswer(box, ...).
    virtual void OpenMessageBox(ULONG box, const MessageBoxRecord& record) = 0;
    // A message box asked for where no loop can run (another thread, or no
    // message queue yet): answer at once, or return MBID_OK without showing it.
    virtual ULONG ShowMessageBox(const MessageBoxRecord& record) = 0;
    // The standard file dialog of window `dialog`; the desktop answers with
    // WinInputFileDialogAnswer(dialog, ...). Keys pressed in it (F1) go to
    // WinInputKey(dialog, ...).
    virtual void OpenFileDialog(HWND dialog, const FileDialogRequest& request) = 0;
    // Never called now: a box ends only with the user's answer, and a file
    // dialog also goes with its window (WindowDestroyed). Kept so that a
    // desktop can close one should the layer ever end it itself.
    virtual void CloseModal(ULONG boxOrDialog) { (void)boxOrDialog; }

    // The help window of a help instance: show a panel (its links name other
    // panels of `library`, which the desktop may follow itself), or the index
    // of all panels; close it when the instance ends.
    virtual void ShowHelpPanel(
        HWND_HELP instance, const std::string& title, const HelpLibrary& library, const HelpPanel& panel)
        = 0;
    virtual void ShowHelpIndex(HWND_HELP instance, const std::string& title, const HelpLibrary& library) = 0;
    virtual void CloseHelp(HWND_HELP instance) = 0;

    virtual void SoundAlarm(ULONG style) = 0;
    virtual void ShowPointer(HPOINTER pointer) = 0;

    // Measures: the defaults are the headless desktop's fixed metric.
    virtual FrameMetrics QueryFrameMetrics(const WindowView& frame)
    {
        (void)frame;
        return FrameMetrics {};
    }
    virtual FontInfo QueryFont() { return FontInfo {}; }
    // Width in pixels of UTF-8 text in the default font.
    virtual LONG MeasureText(std::string_view text);
    static constexpr SIZEL DefaultDesktopSize { 1024, 768 };
    virtual SIZEL QueryDesktopSize() { return DefaultDesktopSize; }
    // The longest pause, in milliseconds, between letters typed into a list
    // that still continue one beginning.
    virtual LONG QueryTypingInterval() { return 1000; }
};

void WinSetBackend(WinBackend* backend);
WinBackend* WinCurrentBackend();

// The window record a backend reads; null for a window that does not exist.
const WindowView* WinQueryView(HWND hwnd);
HWND WinQueryFocus(HWND desktop);

// Input, as the user makes it. Each call queues the input; the message loop
// turns it into messages in the order it came. Input to a window that no
// longer exists, or whose frame is disabled under a modal dialog, is dropped.
//
// Keys go to the window that has the focus in the desktop (0: the layer's
// focus window), with the KC_ flags, the character (for Ctrl+letter the
// letter itself, not a control code) and the virtual key (0 for none). Give a
// press and, as the keyboard does, its release (KC_KEYUP). A native control
// that used a key itself (arrows moving a list's selection, typing in an entry
// field) reports what it did instead (WinInputListSelect, WinInputEntryText).
void WinInputKey(HWND hwnd, USHORT flags, USHORT character, USHORT virtualKey);
// WM_BUTTON1DOWN, WM_BUTTON1UP or WM_BUTTON1DBLCLK at a point of a client,
// in its pixels from its bottom left.
void WinInputMouse(HWND hwnd, ULONG msg, LONG x, LONG y);
void WinInputMenu(HWND menu, USHORT item); // the user chose an item
void WinInputMenuHelp(HWND menu, USHORT item); // F1 on a highlighted item
void WinInputScroll(HWND scrollBar, USHORT command, SHORT position); // SB_ command
void WinInputListSelect(HWND listBox, LONG row);
void WinInputListEnter(HWND listBox); // Enter in the list, or a double-click on a row
void WinInputButton(HWND button); // a push button pressed
void WinInputEntryText(HWND entryField, std::string_view text);
void WinInputFocus(HWND hwnd);
// The user moved or sized a frame (pixels in its parent, origin bottom left).
void WinInputFramePos(HWND frame, LONG x, LONG y, LONG cx, LONG cy);
// The user minimised, maximised or restored a frame (SWP_MINIMIZE,
// SWP_MAXIMIZE or SWP_RESTORE), which then takes the given place and size.
void WinInputFrameMinMax(HWND frame, ULONG how, LONG x, LONG y, LONG cx, LONG cy);
void WinInputClose(HWND frameOrDialog); // the close button or the system menu's Close
void WinInputExpose(HWND hwnd); // the desktop lost what it showed: paint again
void WinInputBoxAnswer(ULONG box, ULONG result);
// OK with the chosen file's full path, or cancel (ok false).
void WinInputFileDialogAnswer(HWND dialog, bool ok, std::string_view fullPath);
