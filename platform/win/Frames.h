// Standard frame windows: a frame with title bar, borders, menu, vertical
// scroll bar, icon and accelerator table as its creation flags ask, around a
// client window of a registered class. A frame's parent is the desktop or
// another window's client, in which it lives like a document window.
#pragma once

#include "platform/win/Windows.h"

// The menu, accelerator table and icon all have the frame's id. The client's
// WM_CREATE runs before this returns; a client that refuses its creation
// (a non-zero result) takes the frame with it, and the result is 0.
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags, const char* clientClass,
    const char* title, ULONG clientStyle, HMODULE module, ULONG id, HWND* client);
