// The window table: classes, creating and destroying windows, their place,
// text, focus and invalidation, and the batch of change notices for the
// desktop.
#include "platform/win/WindowTable.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/win/FileWatch.h"

namespace {

// Keeps a record for each window in a table keyed by handle, while parents list their children by
// handle. Calls that alter a record note change bits on it, and FlushDesktop later hands the
// backend the new windows first and then the merged changes. Invalid windows wait in a separate
// set until they are validated. Sending a message can run code that destroys windows, so records
// are looked up again by handle afterwards instead of trusting an earlier pointer.
struct WindowClass {
    PFNWP proc = nullptr;
    ULONG style = 0;
};

std::map<std::string, WindowClass> Classes;
std::unordered_map<HWND, std::unique_ptr<Window>> Table;
// Handles still to be reported as created. A window destroyed before the flush may leave its
// handle here; FlushDesktop skips it.
std::vector<HWND> Unannounced;
std::vector<HWND> Changed;
HWND Focus = 0;
// Counts nested modal loops; a quit is held back while this is above zero.
int ModalDepth = 0;

struct BuiltInClass {
    const char* name;
    WinKind kind;
    PFNWP proc;
};

const BuiltInClass BuiltInClasses[] = {
    { WC_FRAME, WinKind::Frame, FrameProc },
    { WC_LISTBOX, WinKind::ListBox, ListBoxProc },
    { WC_SCROLLBAR, WinKind::ScrollBar, ScrollBarProc },
    { WC_ENTRYFIELD, WinKind::EntryField, EntryFieldProc },
    { WC_BUTTON, WinKind::PushButton, ButtonProc },
    { WC_STATIC, WinKind::StaticText, StaticProc },
    { WC_MENU, WinKind::Menu, MenuProc },
};

// A window the backend never heard of disappears without a notice, so WindowDestroyed follows an
// earlier announcement.
void AnnounceGone(Window& window)
{
    if (window.announced && !window.internal)
        if (WinBackend* backend = WinCurrentBackend())
            backend->WindowDestroyed(window.view.hwnd);
}

void UnlinkFromParent(const Window& window)
{
    if (Window* parent = FindWindowRecord(window.view.parent))
        std::erase(parent->children, window.view.hwnd);
}

} // namespace

// The table owns each record through a pointer, so a record keeps its address while the table
// grows. The result is good until that window is destroyed; an unknown handle gives null.
Window* FindWindowRecord(HWND hwnd)
{
    auto found = Table.find(hwnd);
    return found == Table.end() ? nullptr : found->second.get();
}

Window& NewWindowRecord(WinKind kind, HWND parent, HWND owner, USHORT id)
{
    auto window = std::make_unique<Window>();
    window->view.kind = kind;
    window->view.hwnd = WinAddWindowHandle();
    window->view.parent = parent;
    window->view.owner = owner;
    window->view.id = id;
    // Taken before the pointer moves into the table; the record itself does not move.
    Window& record = *window;
    Table.emplace(record.view.hwnd, std::move(window));
    if (Window* parentRecord = FindWindowRecord(parent))
        parentRecord->children.push_back(record.view.hwnd);
    Unannounced.push_back(record.view.hwnd);
    return record;
}

// Changes made before the announcement are dropped, because WindowCreated passes the whole view as
// it then stands.
void NoteChange(Window& window, ULONG changes)
{
    if (!window.announced || window.internal)
        return;
    // The first bit queues the handle and later ones merge into it, so a text change followed by a
    // position change makes one notice carrying both.
    if (window.changes == 0)
        Changed.push_back(window.view.hwnd);
    window.changes |= changes;
}

void FlushDesktop()
{
    ShowUnfinishedPaints();
    WinBackend* backend = WinCurrentBackend();
    std::vector<HWND> created;
    // Taking the list away first lets backend calls create windows without disturbing this loop;
    // those wait for the next flush.
    created.swap(Unannounced);
    for (HWND hwnd : created) {
        Window* window = FindWindowRecord(hwnd);
        if (window == nullptr || window->internal || window->announced)
            continue;
        // Set before the call, so a change noted while the backend handles the creation is kept
        // and goes out in the second half of this flush.
        window->announced = true;
        window->changes = 0;
        if (backend)
            backend->WindowCreated(window->view);
    }
    std::vector<HWND> changed;
    changed.swap(Changed);
    for (HWND hwnd : changed) {
        Window* window = FindWindowRecord(hwnd);
        // The window may have been destroyed since it was queued.
        if (window == nullptr || window->changes == 0)
            continue;
        ULONG changes = window->changes;
        // Cleared before the call, so that a change noted during it queues the window again for
        // the next flush.
        window->changes = 0;
        if (backend)
            backend->WindowChanged(window->view, changes);
    }
}

const WindowView* WinQueryView(HWND hwnd)
{
    Window* window = FindWindowRecord(hwnd);
    return window ? &window->view : nullptr;
}

std::vector<HWND> WinAllWindows()
{
    std::vector<HWND> all;
    for (const auto& entry : Table)
        if (!entry.second->internal)
            all.push_back(entry.first);
    // The hash table has no useful order, so the handles are sorted to give a stable one.
    std::sort(all.begin(), all.end());
    return all;
}

HAB WinInitialize(ULONG)
{
    return 1;
}
BOOL WinTerminate(HAB)
{
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB, LONG)
{
    WinMarkUiThread();
    return 1;
}

BOOL WinDestroyMsgQueue(HMQ)
{
    WinForgetUiThread();
    return TRUE;
}

BOOL WinRegisterClass(HAB, const char* className, PFNWP proc, ULONG classStyle, ULONG)
{
    if (className == nullptr || className[0] == '\0' || className[0] == '#' || proc == nullptr)
        return FALSE;
    // Registering a name again replaces its entry for windows created later. Existing windows keep
    // the procedure and style copied into their records.
    Classes[className] = WindowClass { proc, classStyle };
    return TRUE;
}

HWND WinCreateWindow(HWND parent, const char* className, const char* text, ULONG style, LONG x, LONG y,
    LONG cx, LONG cy, HWND owner, HWND insertBehind, ULONG id, void* controlData, void* presParams)
{
    if (className == nullptr || (parent != HWND_DESKTOP && FindWindowRecord(parent) == nullptr))
        return 0;
    WinKind kind = WinKind::Client;
    PFNWP proc = nullptr;
    ULONG classStyle = 0;
    bool registered = false;
    // Built-in names are tried first, so a registered class with the same name would not be
    // reached.
    for (const BuiltInClass& builtIn : BuiltInClasses) {
        if (std::strcmp(builtIn.name, className) == 0) {
            kind = builtIn.kind;
            proc = builtIn.proc;
        }
    }
    if (proc == nullptr) {
        auto found = Classes.find(className);
        if (found == Classes.end())
            return 0;
        proc = found->second.proc;
        classStyle = found->second.style;
        registered = true;
    }
    if (kind == WinKind::StaticText) {
        // The low seven bits of the style choose the type of static control; the other bits do not
        // affect the kind.
        if ((style & 0x7F) == SS_ICON)
            kind = WinKind::Icon;
        else if ((style & 0x7F) == SS_GROUPBOX)
            kind = WinKind::GroupBox;
    }
    // The record must exist before WM_CREATE is sent, so that the procedure can already use its
    // handle.
    Window& window = NewWindowRecord(kind, parent, owner, USHORT(id));
    HWND hwnd = window.view.hwnd;
    window.proc = proc;
    window.classStyle = classStyle;
    window.registeredClass = registered;
    window.view.className = className;
    window.view.text = text ? text : "";
    // Visibility is kept in the view's own flag, so the bit is taken out of the stored style and
    // cannot disagree with it later.
    window.view.style = style & ~WS_VISIBLE;
    // The fields run from height to x, not from x to height. A negative size is stored as 0, while
    // CREATESTRUCT below passes on the value as given.
    window.view.pos = SWP { 0, std::max<LONG>(cy, 0), std::max<LONG>(cx, 0), y, x, 0, hwnd, 0, 0 };
    window.view.visible = (style & WS_VISIBLE) != 0;
    window.view.enabled = (style & WS_DISABLED) == 0;
    if (kind == WinKind::EntryField)
        window.view.textLimit = EntryFieldDefaultLimit;
    CREATESTRUCT create { presParams, controlData, USHORT(id), insertBehind, owner, cy, cx, y, x, style, text,
        className, parent };
    // A nonzero answer refuses the creation. The half-made window is destroyed the normal way, so
    // its procedure still receives WM_DESTROY.
    if (WinSendMsg(hwnd, WM_CREATE, MPFROMP(controlData), MPFROMP(&create)) != 0) {
        WinDestroyWindow(hwnd);
        return 0;
    }
    // The procedure may have destroyed the window during WM_CREATE, so it is looked up again here
    // and for the result.
    if (Window* created = FindWindowRecord(hwnd); created && created->view.visible)
        WinInvalidateRect(hwnd, nullptr, FALSE);
    return FindWindowRecord(hwnd) ? hwnd : 0;
}

BOOL WinDestroyWindow(HWND hwnd)
{
    Window* window = FindWindowRecord(hwnd);
    // The flag turns away a second call for the same window, such as one made by its own
    // WM_DESTROY handler, which would otherwise recurse.
    if (window == nullptr || window->destroying)
        return FALSE;
    window->destroying = true;
    // A copy, because each destroyed child removes itself from the parent's list.
    std::vector<HWND> children = window->children;
    for (HWND child : children)
        WinDestroyWindow(child);
    WinSendMsg(hwnd, WM_DESTROY, 0, 0);
    // The handler ran arbitrary code, so the old pointer is not used again.
    window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return TRUE;
    HWND parent = window->view.parent;
    // Children go first, so the focus climbs one level at a time: from a client to its frame, then
    // to 0 when the frame goes and its parent has no record.
    if (Focus == hwnd)
        Focus = FindWindowRecord(parent) ? parent : 0;
    // The notice and the unlinking read the record, so they come before the table entry is erased,
    // which frees it.
    AnnounceGone(*window);
    UnlinkFromParent(*window);
    ForgetPaintingOf(hwnd);
    ForgetHelpAssociations(hwnd);
    WinWatchFile(hwnd, nullptr, 0);
    WinRemoveWindowHandle(hwnd);
    Table.erase(hwnd);
    return TRUE;
}

HWND WinQueryWindow(HWND hwnd, LONG relation)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return 0;
    if (relation == QW_PARENT)
        return window->view.parent;
    if (relation == QW_OWNER)
        return window->view.owner;
    if (relation == QW_TOP || relation == QW_BOTTOM) {
        if (window->children.empty())
            return 0;
        // The list runs from oldest to newest, so its back is the top window.
        return relation == QW_TOP ? window->children.back() : window->children.front();
    }
    // A window whose parent has no record, such as one on the desktop, gets 0 for its siblings.
    Window* parent = FindWindowRecord(window->view.parent);
    if (parent == nullptr || (relation != QW_NEXT && relation != QW_PREV))
        return 0;
    // Children are kept in the order made; the last made lies on top.
    auto at = std::find(parent->children.begin(), parent->children.end(), hwnd);
    // Next means the one below. With children made in the order A, B, C, the next of B is A and
    // the previous is C.
    if (relation == QW_NEXT)
        return at == parent->children.begin() ? 0 : *(at - 1);
    return at + 1 == parent->children.end() ? 0 : *(at + 1);
}

HWND WinWindowFromID(HWND parent, ULONG id)
{
    Window* window = FindWindowRecord(parent);
    if (window == nullptr)
        return 0;
    // Looks at direct children only; if two share an id, the one made first is found.
    for (HWND child : window->children)
        if (Window* record = FindWindowRecord(child); record && record->view.id == id)
            return child;
    return 0;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index)
{
    Window* window = FindWindowRecord(hwnd);
    return window && index == QWS_ID ? window->view.id : 0;
}

namespace {

// Compares the position saved before a change with the present one and sends what follows from the
// difference. Both tests are worked out before any message goes out, since a handler may move or
// destroy the window.
void SendMoveAndSize(HWND hwnd, const SWP& before)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return;
    const SWP& now = window->view.pos;
    bool sized = now.cx != before.cx || now.cy != before.cy;
    bool moved = now.x != before.x || now.y != before.y;
    if (window->view.kind == WinKind::Frame || window->view.kind == WinKind::Dialog) {
        // A frame or dialog gets no WM_SIZE from here; its parts are laid out again instead.
        if (sized)
            LayOutFrame(hwnd);
        // The client moves with its frame; it hears of it when its class asks.
        HWND client = FrameChild(hwnd, FID_CLIENT);
        if (Window* record = FindWindowRecord(client);
            record && moved && (record->classStyle & CS_MOVENOTIFY))
            WinSendMsg(client, WM_MOVE, 0, 0);
        return;
    }
    if (sized) {
        // The first parameter carries the old size and the second the new one, each as width and
        // height in 16 bits.
        WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(USHORT(before.cx), USHORT(before.cy)),
            MPFROM2SHORT(USHORT(now.cx), USHORT(now.cy)));
        if (Window* record = FindWindowRecord(hwnd); record && (record->classStyle & CS_SIZEREDRAW))
            WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    if (Window* record = FindWindowRecord(hwnd); record && moved && (record->classStyle & CS_MOVENOTIFY))
        WinSendMsg(hwnd, WM_MOVE, 0, 0);
}

} // namespace

BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return FALSE;
    // A copy, since the reference below changes the record in place.
    SWP before = window->view.pos;
    SWP& pos = window->view.pos;
    if (flags & SWP_MOVE) {
        pos.x = x;
        pos.y = y;
    }
    if (flags & SWP_SIZE) {
        pos.cx = std::max<LONG>(cx, 0);
        pos.cy = std::max<LONG>(cy, 0);
    }
    // Minimized and maximized exclude each other. If both flags come in one call, the later test
    // leaves maximized, and a restore flag then clears both.
    if (flags & SWP_MINIMIZE)
        pos.fl = (pos.fl & ~SWP_MAXIMIZE) | SWP_MINIMIZE;
    if (flags & SWP_MAXIMIZE)
        pos.fl = (pos.fl & ~SWP_MINIMIZE) | SWP_MAXIMIZE;
    if (flags & SWP_RESTORE)
        pos.fl &= ~(SWP_MINIMIZE | SWP_MAXIMIZE);
    NoteChange(*window, ChangePosition);
    if ((flags & SWP_ZORDER) && insertBehind == HWND_TOP)
        NoteChange(*window, ChangeRaised);
    if (flags & (SWP_SHOW | SWP_HIDE))
        WinShowWindow(hwnd, (flags & SWP_SHOW) ? TRUE : FALSE);
    // Sent last, when the record is complete, because a handler may destroy the window and the
    // record is not touched after this.
    SendMoveAndSize(hwnd, before);
    return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, SWP* swp)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr || swp == nullptr)
        return FALSE;
    *swp = window->view.pos;
    // The stored flags hold only the minimized or maximized state; show or hide is added from the
    // visible flag.
    swp->fl = window->view.pos.fl | (window->view.visible ? SWP_SHOW : SWP_HIDE);
    swp->hwnd = hwnd;
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr || rect == nullptr)
        return FALSE;
    *rect = RECTL { 0, 0, window->view.pos.cx, window->view.pos.cy };
    return TRUE;
}

LONG WinQuerySysValue(HWND, LONG index)
{
    WinBackend* backend = WinCurrentBackend();
    // Without a backend a default size stands in, so layout code still gets usable numbers.
    SIZEL screen = backend ? backend->QueryDesktopSize() : WinBackend::DefaultDesktopSize;
    if (index == SV_CXSCREEN)
        return screen.cx;
    if (index == SV_CYSCREEN)
        return screen.cy;
    return 0;
}

BOOL WinShowWindow(HWND hwnd, BOOL show)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return FALSE;
    bool visible = show != FALSE;
    // Showing a window that already shows succeeds without a notice, a repaint or a move of the
    // focus.
    if (window->view.visible == visible)
        return TRUE;
    window->view.visible = visible;
    NoteChange(*window, ChangeVisible);
    // Children are marked as well, so the whole tree below the window is painted again.
    if (visible)
        WinInvalidateRect(hwnd, nullptr, TRUE);
    // The first frame that shows on the desktop takes the focus.
    if (visible && window->view.parent == HWND_DESKTOP && window->view.kind == WinKind::Frame
        && WinQueryFocus(HWND_DESKTOP) == 0)
        WinSetFocus(HWND_DESKTOP, hwnd);
    return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd)
{
    Window* window = FindWindowRecord(hwnd);
    return window && window->view.visible ? TRUE : FALSE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL enable)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return FALSE;
    window->view.enabled = enable != FALSE;
    NoteChange(*window, ChangeEnabled);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd)
{
    Window* window = FindWindowRecord(hwnd);
    return window && window->view.enabled ? TRUE : FALSE;
}

BOOL WinSetWindowText(HWND hwnd, const char* text)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return FALSE;
    // Copied first, so the caller may pass a pointer into the window's present text.
    std::string value = text ? text : "";
    // The limit counts bytes and applies to entry fields only: with a limit of 8, a text of 12
    // bytes keeps its first 8.
    if (window->view.kind == WinKind::EntryField && value.size() > window->view.textLimit)
        value.resize(window->view.textLimit);
    window->view.text = value;
    NoteChange(*window, ChangeText);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG size, char* buffer)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    // Leaves the caller an empty string even when the window does not exist.
    buffer[0] = '\0';
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return 0;
    // One byte is kept for the terminator: "Window" read into 5 bytes gives "Wind" and returns 4.
    size_t length = std::min(window->view.text.size(), size_t(size - 1));
    std::memcpy(buffer, window->view.text.data(), length);
    buffer[length] = '\0';
    return LONG(length);
}

BOOL WinSetFocus(HWND, HWND hwnd)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return FALSE;
    // A frame hands the focus to its client.
    if (window->view.kind == WinKind::Frame)
        if (HWND client = FrameChild(hwnd, FID_CLIENT); client != 0) {
            hwnd = client;
            window = FindWindowRecord(client);
        }
    Focus = hwnd;
    NoteChange(*window, ChangeFocus);
    return TRUE;
}

HWND WinQueryFocus(HWND)
{
    // A remembered handle whose window is gone reads as no focus.
    return FindWindowRecord(Focus) ? Focus : 0;
}
HWND WinQueryActiveWindow(HWND)
{
    return TopLevelOf(WinQueryFocus(HWND_DESKTOP));
}

// Climbs until the parent is the desktop. If a parent has no record, the last window reached is
// the answer; an unknown handle gives 0.
HWND TopLevelOf(HWND hwnd)
{
    Window* window = FindWindowRecord(hwnd);
    while (window != nullptr && window->view.parent != HWND_DESKTOP) {
        Window* parent = FindWindowRecord(window->view.parent);
        if (parent == nullptr)
            break;
        window = parent;
    }
    return window ? window->view.hwnd : 0;
}

bool AcceptsInput(HWND hwnd)
{
    for (Window* window = FindWindowRecord(hwnd); window != nullptr;
         window = FindWindowRecord(window->view.parent)) {
        // One disabled or locked window on the way up blocks everything below it.
        if (!window->view.enabled || window->modalLocks > 0)
            return false;
        if (window->view.parent == HWND_DESKTOP)
            break;
    }
    // An unknown handle skips the loop and is refused here.
    return FindWindowRecord(hwnd) != nullptr;
}

// The lock is a count on the owner's top-level window, so modal dialogs can nest: two raise it to
// 2, and closing one leaves 1, which still blocks input. It does not fall below 0.
void LockForModal(HWND owner, int delta)
{
    if (Window* top = FindWindowRecord(TopLevelOf(owner)))
        top->modalLocks = std::max(0, top->modalLocks + delta);
}

namespace {
bool QuitWaiting = false;
}

// Each call needs a matching LeaveModal, or a kept quit would never be handed out.
void EnterModal()
{
    ++ModalDepth;
}
void LeaveModal()
{
    --ModalDepth;
}

// For the message loop: a WM_QUIT taken inside a modal loop is kept for the
// outermost one.
bool KeepQuitForOuterLoop()
{
    // Outside modal loops nothing is kept, and the caller deals with the quit itself.
    if (ModalDepth == 0)
        return false;
    QuitWaiting = true;
    return true;
}

// Hands out a kept quit once, after the last modal loop has ended. Several quits taken meanwhile
// count as one.
bool TakeWaitingQuit()
{
    if (ModalDepth != 0 || !QuitWaiting)
        return false;
    QuitWaiting = false;
    return true;
}

namespace {
// A set, so invalidating a window repeatedly leaves one entry; the lowest handle is served first.
std::set<HWND> InvalidWindows;
}

// The rectangle is not looked at: the window is marked as a whole.
BOOL WinInvalidateRect(HWND hwnd, const RECTL*, BOOL includeChildren)
{
    Window* window = FindWindowRecord(hwnd);
    // The desktop has no record to mark but is accepted as a valid target.
    if (window == nullptr)
        return hwnd == HWND_DESKTOP ? TRUE : FALSE;
    // Only the program's own windows and dialogs paint themselves; the desktop
    // draws frames and controls.
    if (window->registeredClass || window->view.kind == WinKind::Dialog) {
        window->invalid = true;
        InvalidWindows.insert(hwnd);
    }
    if (includeChildren)
        for (HWND child : std::vector<HWND>(window->children))
            WinInvalidateRect(child, nullptr, TRUE);
    return TRUE;
}

// Drops stale entries until it finds a window that still needs painting. That window stays in the
// set, so it is returned again until ValidateWindow clears it.
bool TakeInvalidWindow(HWND& hwnd)
{
    while (!InvalidWindows.empty()) {
        HWND candidate = *InvalidWindows.begin();
        Window* window = FindWindowRecord(candidate);
        if (window != nullptr && window->invalid) {
            hwnd = candidate;
            return true;
        }
        InvalidWindows.erase(InvalidWindows.begin());
    }
    return false;
}

// Clears both the flag and the set entry; the entry goes even if the window no longer exists.
void ValidateWindow(HWND hwnd)
{
    if (Window* window = FindWindowRecord(hwnd))
        window->invalid = false;
    InvalidWindows.erase(hwnd);
}

BOOL WinPtInRect(HAB, const RECTL* rect, const POINTL* point)
{
    if (rect == nullptr || point == nullptr)
        return FALSE;
    // Left and bottom edges belong to the rectangle, right and top do not. From 0 to 10, x = 0 is
    // inside and 10 is outside, so adjoining rectangles share no point.
    return point->x >= rect->xLeft && point->x < rect->xRight && point->y >= rect->yBottom
            && point->y < rect->yTop
        ? TRUE
        : FALSE;
}

FontInfo DesktopFont()
{
    WinBackend* backend = WinCurrentBackend();
    return backend ? backend->QueryFont() : FontInfo {};
}

LONG MeasureDesktopText(std::string_view text)
{
    if (WinBackend* backend = WinCurrentBackend())
        return backend->MeasureText(text);
    // The same count as WinBackend::MeasureText, with the default font: UTF-8 continuation bytes
    // are skipped, so a two-byte letter counts once.
    LONG characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++characters;
    return characters * FontInfo {}.averageWidth;
}

LONG DialogUnitsToPixelsX(LONG units)
{
    // Multiplying before dividing keeps the precision; the rest is cut off. With an average width
    // of 6, 10 units give 15 pixels and 5 units give 7.
    return units * DesktopFont().averageWidth / 4;
}

LONG DialogUnitsToPixelsY(LONG units)
{
    FontInfo font = DesktopFont();
    // Eight units make one font height: at a height of 16 pixels, 14 units give 28.
    return units * (font.ascender + font.descender) / 8;
}
