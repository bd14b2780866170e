// Frames: making them with their parts, placing the parts, and what a frame
// does with the messages its client and controls care about.
#include "platform/win/Frames.h"

#include <algorithm>

#include "platform/win/WindowTable.h"

// Builds frame windows and keeps their parts in place. WinCreateStdWindow makes the frame, then
// the menu, scroll bar and client as its children under fixed ids, and calls LayOutFrame before
// showing it. FrameChild finds the parts again by those ids, so no separate list of them is kept.
// FrameProc forwards what concerns the program to the client.
HWND FrameChild(HWND frame, USHORT id)
{
    return WinWindowFromID(frame, id);
}

HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags, const char* clientClass,
    const char* title, ULONG clientStyle, HMODULE, ULONG id, HWND* client)
{
    if (client != nullptr)
        *client = 0;
    if (parent != HWND_DESKTOP && FindWindowRecord(parent) == nullptr)
        return 0;
    ULONG flags = createFlags ? *createFlags : 0;
    Window& frame = NewWindowRecord(WinKind::Frame, parent, 0, USHORT(id));
    HWND hwnd = frame.view.hwnd;
    frame.proc = FrameProc;
    frame.view.className = WC_FRAME;
    frame.view.text = title ? title : "";
    frame.view.style = frameStyle & ~WS_VISIBLE;
    frame.view.frameFlags = flags;
    frame.view.resourceId = USHORT(id);
    if (flags & FCF_ACCELTABLE)
        frame.accelerators = FindAcceleratorTable(USHORT(id));
    // An id without a menu template gives a frame without a menu window, and LayOutFrame then
    // reserves no height for one.
    if (flags & FCF_MENU)
        if (const MenuTemplate* source = FindMenuTemplate(USHORT(id))) {
            Window& menu = NewWindowRecord(WinKind::Menu, hwnd, hwnd, FID_MENU);
            menu.proc = MenuProc;
            menu.view.className = WC_MENU;
            menu.view.visible = true;
            LoadMenuItems(menu, *source);
        }
    if (flags & FCF_VERTSCROLL) {
        Window& bar = NewWindowRecord(WinKind::ScrollBar, hwnd, hwnd, FID_VERTSCROLL);
        bar.proc = ScrollBarProc;
        bar.view.className = WC_SCROLLBAR;
        bar.view.style = SBS_VERT;
        bar.view.visible = true;
    }
    HWND clientWindow = 0;
    if (clientClass != nullptr) {
        // The client starts with no size; LayOutFrame gives it its place once all the parts exist.
        clientWindow = WinCreateWindow(hwnd, clientClass, nullptr, clientStyle | WS_VISIBLE, 0, 0, 0, 0, hwnd,
            HWND_TOP, FID_CLIENT, nullptr, nullptr);
        if (clientWindow == 0) {
            WinDestroyWindow(hwnd);
            return 0;
        }
    }
    // Creating the client can run the program's own code, which may destroy the frame, so the
    // handle is checked before it is used again.
    if (FindWindowRecord(hwnd) == nullptr)
        return 0;
    LayOutFrame(hwnd);
    if (frameStyle & WS_VISIBLE)
        WinShowWindow(hwnd, TRUE);
    if (client != nullptr)
        *client = clientWindow;
    return hwnd;
}

void LayOutFrame(HWND frame)
{
    Window* window = FindWindowRecord(frame);
    // A minimized frame's size is not its working size, so the parts keep the places they had.
    if (window == nullptr || (window->view.pos.fl & SWP_MINIMIZE))
        return;
    WinBackend* backend = WinCurrentBackend();
    FrameMetrics metrics = backend ? backend->QueryFrameMetrics(window->view) : FrameMetrics {};
    ULONG flags = window->view.frameFlags;
    LONG border = 0;
    if (flags & FCF_SIZEBORDER)
        border = metrics.sizeBorder;
    else if (flags & FCF_DLGBORDER)
        border = metrics.dialogBorder;
    else if (flags & FCF_BORDER)
        border = metrics.thinBorder;
    HWND menu = FrameChild(frame, FID_MENU);
    HWND bar = FrameChild(frame, FID_VERTSCROLL);
    HWND client = FrameChild(frame, FID_CLIENT);
    LONG title = (flags & FCF_TITLEBAR) ? metrics.titleBar : 0;
    LONG menuHeight = menu ? metrics.menuBar : 0;
    LONG barWidth = bar ? metrics.scrollBar : 0;
    // Coordinates start at the bottom left. A frame of 400 by 300 with border 4, title 20, menu 18
    // and bar 16 leaves width 392 and height 254. The menu then sits at y 258, the client is 376
    // wide and the bar starts at x 380.
    LONG width = std::max<LONG>(window->view.pos.cx - 2 * border, 0);
    LONG height = std::max<LONG>(window->view.pos.cy - 2 * border - title - menuHeight, 0);
    if (menu)
        WinSetWindowPos(menu, 0, border, border + height, width, menuHeight, SWP_MOVE | SWP_SIZE);
    if (bar)
        WinSetWindowPos(bar, 0, border + std::max<LONG>(width - barWidth, 0), border,
            std::min(barWidth, width), height, SWP_MOVE | SWP_SIZE);
    if (client)
        WinSetWindowPos(
            client, 0, border, border, std::max<LONG>(width - barWidth, 0), height, SWP_MOVE | SWP_SIZE);
}

MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HWND client = FrameChild(hwnd, FID_CLIENT);
    switch (msg) {
    // Commands from the menu and the accelerators, the scroll bar's actions,
    // close and min/max requests and the help manager's question all belong
    // to the client.
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MINMAXFRAME:
    case HM_QUERY_KEYS_HELP:
        // The client's answer is returned to the sender; a frame without a client answers 0.
        return client ? WinSendMsg(client, msg, mp1, mp2) : 0;
    case WM_CLOSE:
        // The client decides whether to close, and nothing more happens here if it declines.
        // Without a client the default processing takes over.
        if (client)
            return WinSendMsg(client, msg, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_HELP:
        HelpForWindow(hwnd, SHORT1FROMMP(mp1));
        return 0;
    case WM_CHAR:
        // Keys that reach the frame are reported as not handled and are not passed to the client.
        return FALSE;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
