// The message loop: posted messages, then the user's input, then WM_PAINT;
// sending, dispatching and default processing; and the queue of input that a
// desktop hands in.
#include "platform/win/WindowTable.h"

#include <deque>
#include <mutex>

namespace {

// One piece of user input, waiting until the loop takes it. The meaning of the plain fields
// depends on `kind`: a key keeps its flags, character and virtual key in `a`, `b` and `c`, while a
// menu choice has only the item in `a`.
struct InputRecord {
    enum class Kind {
        Key,
        Mouse,
        Menu,
        MenuHelp,
        Scroll,
        ListSelect,
        ListEnter,
        Button,
        EntryText,
        Focus,
        FramePos,
        FrameMinMax,
        Close,
        Expose,
        BoxAnswer,
        FileAnswer,
    };
    Kind kind = Kind::Key;
    HWND hwnd = 0;
    ULONG a = 0;
    ULONG b = 0;
    ULONG c = 0;
    LONG x = 0;
    LONG y = 0;
    LONG cx = 0;
    LONG cy = 0;
    std::string text;
};

InputRecord MakeInput(InputRecord::Kind kind, HWND hwnd, ULONG a = 0, ULONG b = 0, ULONG c = 0)
{
    InputRecord record;
    record.kind = kind;
    record.hwnd = hwnd;
    record.a = a;
    record.b = b;
    record.c = c;
    return record;
}

// Guards `Input` only. It is held just to add or take a record, not while input is acted on, so
// Perform may cause more input to be queued.
std::mutex InputLock;
std::deque<InputRecord> Input;
ULONG Dispatched = 0;

void Queue(InputRecord record)
{
    {
        std::lock_guard<std::mutex> hold(InputLock);
        Input.push_back(std::move(record));
    }
    // Called after the lock is released, so a loop woken by it can take the record at once.
    if (WinBackend* backend = WinCurrentBackend())
        backend->MessagePosted();
}

bool TakeInput(InputRecord& record)
{
    std::lock_guard<std::mutex> hold(InputLock);
    if (Input.empty())
        return false;
    record = std::move(Input.front());
    Input.pop_front();
    return true;
}

QMSG Message(HWND hwnd, ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0)
{
    return QMSG { hwnd, msg, mp1, mp2, 0 };
}

// A key goes to the window with the focus; a frame's key goes to its client.
HWND KeyTarget(HWND hwnd)
{
    if (FindWindowRecord(hwnd) == nullptr)
        hwnd = WinQueryFocus(HWND_DESKTOP);
    if (Window* window = FindWindowRecord(hwnd); window && window->view.kind == WinKind::Frame)
        if (HWND client = FrameChild(hwnd, FID_CLIENT))
            return client;
    return hwnd;
}

// The accelerator tables of the frames around the focus, innermost first,
// turn a key press into a command for that frame; a command whose menu item
// is greyed is not given.
bool TranslateAccelerator(HWND target, const InputRecord& key, QMSG& message)
{
    // Goes up through the parents and ends with the first table that has the key, so an inner
    // frame's meaning hides an outer one's.
    for (Window* window = FindWindowRecord(target); window != nullptr;
         window = FindWindowRecord(window->view.parent)) {
        if (window->view.kind == WinKind::Frame && window->accelerators != nullptr) {
            LONG command
                = MatchAccelerator(*window->accelerators, USHORT(key.a), USHORT(key.b), USHORT(key.c));
            if (command >= 0) {
                HWND menu = FrameChild(window->view.hwnd, FID_MENU);
                if (menu != 0 && !MenuCommandAllowed(menu, USHORT(command)))
                    message = Message(0, WM_NULL);
                else
                    message = Message(window->view.hwnd, WM_COMMAND, MPFROMSHORT(USHORT(command)),
                        MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
                return true;
            }
        }
        if (window->view.parent == HWND_DESKTOP)
            break;
    }
    return false;
}

// Turns a key into a command, a help request or a WM_CHAR, tried in that order. A target that
// takes no input at the moment loses the key.
QMSG KeyMessage(const InputRecord& key)
{
    HWND target = KeyTarget(key.hwnd);
    if (!AcceptsInput(target))
        return Message(0, WM_NULL);
    USHORT flags = USHORT(key.a);
    QMSG message;
    // Only a press can give a command or help. Without this test the release of the same key would
    // give it a second time.
    if ((flags & KC_KEYUP) == 0) {
        if (TranslateAccelerator(target, key, message))
            return message;
        // Comes after the accelerators, so a table may give F1 a meaning of its own.
        if (USHORT(key.c) == VK_F1)
            return Message(target, WM_HELP, MPFROMSHORT(WinQueryWindowUShort(target, QWS_ID)),
                MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    }
    // These two bits tell the receiver which halves of `mp2` hold something. They are worked out
    // here from the values, so the sender of the key need not set them.
    if (key.c != 0)
        flags |= KC_VIRTUALKEY;
    if (key.b != 0)
        flags |= KC_CHAR;
    return Message(target, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(USHORT(key.b), USHORT(key.c)));
}

// Either turns the input into a message for the program to dispatch, or acts on it at once and
// returns WM_NULL for window 0, which WinDispatchMsg ignores. The state is checked now, not when
// the input was queued, because messages in between may have changed it.
QMSG Perform(const InputRecord& input)
{
    using Kind = InputRecord::Kind;
    QMSG none = Message(0, WM_NULL);
    if (input.kind == Kind::Key)
        return KeyMessage(input);
    // Answers and repaints come before the AcceptsInput test. They are not input to the window,
    // and a box's answer must get through while its owner is locked.
    if (input.kind == Kind::BoxAnswer) {
        WinStoreBoxAnswer(input.a, input.b);
        return none;
    }
    if (input.kind == Kind::Expose) {
        WinInvalidateRect(input.hwnd, nullptr, FALSE);
        return none;
    }
    if (input.kind == Kind::FileAnswer) {
        Window* dialog = FindWindowRecord(input.hwnd);
        // An answer that comes after the dialog was dismissed is dropped.
        if (dialog == nullptr || dialog->view.kind != WinKind::FileDialog || dialog->dismissed)
            return none;
        // The file is stored before the message is made, so the dialog finds it there when
        // WM_COMMAND arrives.
        dialog->chosenFile = input.text;
        dialog->chosenFileOk = input.a != 0;
        return Message(input.hwnd, WM_COMMAND, MPFROMSHORT(USHORT(input.a ? DID_OK : DID_CANCEL)),
            MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    }
    // The cases below use `window` without testing it, so AcceptsInput has to refuse a handle that
    // has no record.
    if (!AcceptsInput(input.hwnd))
        return none;
    Window* window = FindWindowRecord(input.hwnd);
    switch (input.kind) {
    case Kind::Mouse:
        return Message(input.hwnd, input.a, MPFROM2SHORT(USHORT(input.x), USHORT(input.y)), 0);
    case Kind::Menu:
        // Tested again here because the program may have greyed the item after the user chose it.
        if (window->view.kind != WinKind::Menu || !MenuItemChoosable(input.hwnd, USHORT(input.a)))
            return none;
        return Message(
            window->view.owner, WM_COMMAND, MPFROMSHORT(USHORT(input.a)), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    case Kind::MenuHelp:
        HelpForMenuItem(input.hwnd, USHORT(input.a));
        return none;
    case Kind::Scroll:
        // The cast brings back the sign that WinInputScroll took off: a position of -1 travels as
        // 65535 and is -1 again here.
        ScrollBarUserScroll(input.hwnd, USHORT(input.a), SHORT(input.b));
        return none;
    case Kind::ListSelect:
        ListBoxUserSelect(input.hwnd, LONG(input.a));
        return none;
    case Kind::ListEnter:
        ListBoxUserEnter(input.hwnd);
        return none;
    case Kind::Button:
        // A button disabled since the click gives no command.
        if (window->view.kind != WinKind::PushButton || !window->view.enabled)
            return none;
        return Message(window->view.owner, WM_COMMAND, MPFROMSHORT(window->view.id),
            MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    case Kind::EntryText:
        EntryFieldUserText(input.hwnd, input.text);
        return none;
    case Kind::Focus:
        WinSetFocus(HWND_DESKTOP, input.hwnd);
        return none;
    case Kind::FramePos:
        WinSetWindowPos(input.hwnd, 0, input.x, input.y, input.cx, input.cy, SWP_MOVE | SWP_SIZE);
        return none;
    case Kind::FrameMinMax: {
        // The frame asks its client first; a client that answers TRUE keeps
        // the frame as it is.
        SWP next { input.a, input.cy, input.cx, input.y, input.x, 0, input.hwnd, 0, 0 };
        // `next` lives on the stack, so the client may use the pointer only during this call. The
        // frame could be destroyed in it, so what follows uses the handle and not `window`.
        if (WinSendMsg(input.hwnd, WM_MINMAXFRAME, MPFROMP(&next), 0) == 0)
            WinSetWindowPos(
                input.hwnd, 0, input.x, input.y, input.cx, input.cy, SWP_MOVE | SWP_SIZE | input.a);
        return none;
    }
    case Kind::Close:
        return Message(input.hwnd, WM_CLOSE);
    default:
        return none;
    }
}

// A paint that never makes its window valid would keep every loop busy with
// it; after this many in a row the layer validates the window itself.
constexpr int MaxRepeatedPaints = 1000;
// The window that got the last WM_PAINT, and how often it got one again since. TakeNext clears the
// window whenever other work comes in between, so only an unbroken run counts.
HWND RepeatedPaintWindow = 0;
int RepeatedPaints = 0;

// Makes a WM_PAINT for a window that needs one. The window stays invalid until its procedure
// validates it, so it can come up again on the next call.
bool TakePaint(QMSG& message)
{
    HWND invalid = 0;
    while (TakeInvalidWindow(invalid)) {
        // The first paint sets the count to 0 and the next 999 raise it to 999, so 1000 paints are
        // delivered. The call after them reaches the limit, validates the window and looks for
        // another one.
        if (invalid == RepeatedPaintWindow && ++RepeatedPaints >= MaxRepeatedPaints) {
            ValidateWindow(invalid);
            RepeatedPaintWindow = 0;
            continue;
        }
        if (invalid != RepeatedPaintWindow) {
            RepeatedPaintWindow = invalid;
            RepeatedPaints = 0;
        }
        message = Message(invalid, WM_PAINT);
        return true;
    }
    return false;
}

// Sets the order of work: a waiting quit, posted messages, input, and paints last. Painting last
// lets several changes end in one repaint. It does not wait; false means there is nothing to do.
bool TakeNext(QMSG& message)
{
    if (TakeWaitingQuit()) {
        message = Message(0, WM_QUIT);
        return true;
    }
    if (WinTakePostedMessage(message)) {
        RepeatedPaintWindow = 0;
        return true;
    }
    InputRecord input;
    if (TakeInput(input)) {
        // Input that was acted on at once still counts as a message, a WM_NULL, so the caller's
        // loop gets to run its own tests after it.
        message = Perform(input);
        RepeatedPaintWindow = 0;
        return true;
    }
    return TakePaint(message);
}

} // namespace

// Waits for the next message and returns FALSE only for a WM_QUIT that belongs to this loop. The
// window and message filters are ignored.
BOOL WinGetMsg(HAB, QMSG* message, HWND, ULONG, ULONG)
{
    QMSG taken;
    for (;;) {
        if (TakeNext(taken)) {
            // A quit that arrives in an inner loop is kept for the outer one. The inner loop gets
            // WM_NULL and TRUE instead, so it goes on until its own condition is met.
            if (taken.msg == WM_QUIT && KeepQuitForOuterLoop()) {
                if (message)
                    *message = Message(0, WM_NULL);
                return TRUE;
            }
            if (message)
                *message = taken;
            return taken.msg == WM_QUIT ? FALSE : TRUE;
        }
        // Changes are shown before the wait, or they would stay unseen until the next message.
        // Without a backend the wait is limited and the loop then looks again.
        FlushDesktop();
        if (WinBackend* backend = WinCurrentBackend())
            backend->WaitForInput();
        else
            WinWaitPostedMessage(100);
    }
}

// Like WinGetMsg but without waiting. The message is taken out whatever the flags ask, and TRUE
// means only that there was one, so a caller must look for WM_QUIT itself.
BOOL WinPeekMsg(HAB, QMSG* message, HWND, ULONG, ULONG, ULONG)
{
    QMSG taken;
    if (!TakeNext(taken))
        return FALSE;
    if (taken.msg == WM_QUIT && KeepQuitForOuterLoop())
        taken = Message(0, WM_NULL);
    if (message)
        *message = taken;
    return TRUE;
}

MRESULT WinDispatchMsg(HAB, const QMSG* message)
{
    // WM_NULL and WM_QUIT from the loop carry window 0 and end here, without being counted.
    if (message == nullptr || message->hwnd == 0)
        return 0;
    ++Dispatched;
    return WinSendMsg(message->hwnd, message->msg, message->mp1, message->mp2);
}

ULONG WinDispatchCount()
{
    return Dispatched;
}

// Calls the window's procedure directly and returns its answer. A window that is gone, or has no
// procedure, gives 0, so callers need no test of their own.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr || window->proc == nullptr)
        return 0;
    // The record may be gone when the procedure returns: nothing of it is
    // touched afterwards.
    PFNWP proc = window->proc;
    return proc(hwnd, msg, mp1, mp2);
}

// What a window does with messages its own procedure leaves alone. Keys go to the owner and help
// goes to the parent, each through WinSendMsg, so every window on the way can handle them first.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return 0;
    switch (msg) {
    case WM_CLOSE:
        // Closing ends the program's loop by default; a window that should merely disappear has to
        // handle WM_CLOSE itself.
        WinPostMsg(hwnd, WM_QUIT, 0, 0);
        return 0;
    case WM_PAINT:
        // Draws nothing, but beginning and ending a paint makes the window valid. Without that
        // TakePaint would hand out the same window again.
        WinEndPaint(WinBeginPaint(hwnd, 0, nullptr));
        return 0;
    case WM_CHAR: {
        // Keys a window leaves go to its owner, but never out of its frame or
        // dialog.
        HWND owner = window->view.owner;
        if (window->view.parent == HWND_DESKTOP || owner == 0 || TopLevelOf(owner) != TopLevelOf(hwnd))
            return FALSE;
        return WinSendMsg(owner, msg, mp1, mp2);
    }
    case WM_HELP:
        // `mp1` is passed on unchanged, so a frame still sees the id of the window where F1 was
        // pressed. At a window on the desktop the request ends.
        if (window->view.parent != HWND_DESKTOP)
            return WinSendMsg(window->view.parent, msg, mp1, mp2);
        return 0;
    default:
        return 0;
    }
}

// Like the other input functions below, this only queues a record. Perform acts on it when the
// message loop gets there, so nothing has happened yet on return.
void WinInputKey(HWND hwnd, USHORT flags, USHORT character, USHORT virtualKey)
{
    Queue(MakeInput(InputRecord::Kind::Key, hwnd, flags, character, virtualKey));
}

void WinInputMouse(HWND hwnd, ULONG msg, LONG x, LONG y)
{
    // The mouse message itself travels in `a` and becomes the message number in Perform.
    InputRecord record = MakeInput(InputRecord::Kind::Mouse, hwnd, msg);
    record.x = x;
    record.y = y;
    Queue(std::move(record));
}

void WinInputMenu(HWND menu, USHORT item)
{
    Queue(MakeInput(InputRecord::Kind::Menu, menu, item));
}
void WinInputMenuHelp(HWND menu, USHORT item)
{
    Queue(MakeInput(InputRecord::Kind::MenuHelp, menu, item));
}

void WinInputScroll(HWND scrollBar, USHORT command, SHORT position)
{
    // Going through USHORT keeps a negative position within 16 bits; Perform turns it back.
    Queue(MakeInput(InputRecord::Kind::Scroll, scrollBar, command, ULONG(USHORT(position))));
}

void WinInputListSelect(HWND listBox, LONG row)
{
    Queue(MakeInput(InputRecord::Kind::ListSelect, listBox, ULONG(row)));
}

void WinInputListEnter(HWND listBox)
{
    Queue(MakeInput(InputRecord::Kind::ListEnter, listBox));
}
void WinInputButton(HWND button)
{
    Queue(MakeInput(InputRecord::Kind::Button, button));
}

void WinInputEntryText(HWND entryField, std::string_view text)
{
    InputRecord record = MakeInput(InputRecord::Kind::EntryText, entryField);
    // The text is copied, because the caller's view may be gone by the time the loop takes the
    // record.
    record.text = std::string(text);
    Queue(std::move(record));
}

void WinInputFocus(HWND hwnd)
{
    Queue(MakeInput(InputRecord::Kind::Focus, hwnd));
}

void WinInputFramePos(HWND frame, LONG x, LONG y, LONG cx, LONG cy)
{
    InputRecord record = MakeInput(InputRecord::Kind::FramePos, frame);
    record.x = x;
    record.y = y;
    record.cx = cx;
    record.cy = cy;
    Queue(std::move(record));
}

void WinInputFrameMinMax(HWND frame, ULONG how, LONG x, LONG y, LONG cx, LONG cy)
{
    // Only the three state bits are let through, since Perform joins them to the flags of
    // WinSetWindowPos, where another bit would ask for something else.
    InputRecord record
        = MakeInput(InputRecord::Kind::FrameMinMax, frame, how & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE));
    record.x = x;
    record.y = y;
    record.cx = cx;
    record.cy = cy;
    Queue(std::move(record));
}

// Asks rather than closes: the window gets WM_CLOSE and decides for itself.
void WinInputClose(HWND frameOrDialog)
{
    Queue(MakeInput(InputRecord::Kind::Close, frameOrDialog));
}
void WinInputExpose(HWND hwnd)
{
    Queue(MakeInput(InputRecord::Kind::Expose, hwnd));
}

// Has no window; the box number alone leads the answer to the loop that waits for it.
void WinInputBoxAnswer(ULONG box, ULONG result)
{
    Queue(MakeInput(InputRecord::Kind::BoxAnswer, 0, box, result));
}

void WinInputFileDialogAnswer(HWND dialog, bool ok, std::string_view fullPath)
{
    // With `ok` false the path is stored as well, but the dialog gets DID_CANCEL.
    InputRecord record = MakeInput(InputRecord::Kind::FileAnswer, dialog, ok ? 1u : 0u);
    record.text = std::string(fullPath);
    Queue(std::move(record));
}
