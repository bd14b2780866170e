// Windows and messages: the anchor block and queue, window classes, creating
// and destroying windows, their place, text and focus, invalidation, and the
// message loop with send, post and default processing.
#pragma once

#include <vector>

#include "platform/win/WinCore.h"

// The anchor block and the message queue. The thread that creates the queue is
// the UI thread: only it runs window procedures and message loops.
HAB WinInitialize(ULONG options);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
BOOL WinDestroyMsgQueue(HMQ hmq);

BOOL WinRegisterClass(HAB hab, const char* className, PFNWP proc, ULONG classStyle, ULONG windowWords);

// Creation data handed to WM_CREATE in mp2 (mp1 is the control data).
struct CREATESTRUCT {
    void* pPresParams = nullptr;
    void* pCtlData = nullptr;
    USHORT id = 0;
    HWND hwndInsertBehind = 0;
    HWND hwndOwner = 0;
    LONG cy = 0;
    LONG cx = 0;
    LONG y = 0;
    LONG x = 0;
    ULONG flStyle = 0;
    const char* pszText = nullptr;
    const char* pszClass = nullptr;
    HWND hwndParent = 0;
};

// A control or a window of a registered class. The position is pixels in the
// parent, origin at its bottom left.
HWND WinCreateWindow(HWND parent, const char* className, const char* text, ULONG style, LONG x, LONG y,
    LONG cx, LONG cy, HWND owner, HWND insertBehind, ULONG id, void* controlData, void* presParams);
// Destroys the window's children first, each receiving WM_DESTROY, then the
// window itself; messages posted to any of them are dropped.
BOOL WinDestroyWindow(HWND hwnd);

HWND WinQueryWindow(HWND hwnd, LONG relation);
HWND WinWindowFromID(HWND parent, ULONG id);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index); // QWS_ID only
constexpr LONG QWS_ID = -1;

BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags);
BOOL WinQueryWindowPos(HWND hwnd, SWP* swp);
BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect);
// The screen's width (SV_CXSCREEN) or height (SV_CYSCREEN) in pixels; 0 for any other value.
constexpr LONG SV_CXSCREEN = 20;
constexpr LONG SV_CYSCREEN = 21;
LONG WinQuerySysValue(HWND desktop, LONG index);
BOOL WinShowWindow(HWND hwnd, BOOL show);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL enable);
BOOL WinIsWindowEnabled(HWND hwnd);

BOOL WinSetWindowText(HWND hwnd, const char* text);
LONG WinQueryWindowText(HWND hwnd, LONG size, char* buffer);

BOOL WinSetFocus(HWND desktop, HWND hwnd);
// The frame or dialog on the desktop that holds the focus.
HWND WinQueryActiveWindow(HWND desktop);

// Marks all of a window (rect null) or part of it for painting; children too
// when includeChildren is set.
BOOL WinInvalidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren);
BOOL WinPtInRect(HAB hab, const RECTL* rect, const POINTL* point);

// WinGetMsg returns posted messages first, in the order posted, then the
// user's input in the order it came, and only then WM_PAINT for a window that
// is invalid; otherwise it waits. It returns FALSE for WM_QUIT, which a
// modal loop leaves for the outermost loop. Only the whole queue is read: the
// window and range filters must be 0.
BOOL WinGetMsg(HAB hab, QMSG* message, HWND filter, ULONG first, ULONG last);
constexpr ULONG PM_NOREMOVE = 0;
constexpr ULONG PM_REMOVE = 1;
// As WinGetMsg, without waiting: FALSE when nothing is there.
BOOL WinPeekMsg(HAB hab, QMSG* message, HWND filter, ULONG first, ULONG last, ULONG options);
MRESULT WinDispatchMsg(HAB hab, const QMSG* message);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// For tests and probes: every window that exists, in the order made, and how
// many messages the loops have dispatched so far.
std::vector<HWND> WinAllWindows();
ULONG WinDispatchCount();
