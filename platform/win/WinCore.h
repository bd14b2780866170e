// The part of our window system that every program has, with or without a
// desktop: the posted-message queue, message boxes, alarms and pointers, and the
// main window's handles. A backend shows them; without one, boxes are recorded
// and answered OK. Windows, painting and dialogs are declared in Win.h.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/win/PmTypes.h"
#include "platform/win/WinBackend.h"

struct QMSG {
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = 0;
    MPARAM mp2 = 0;
    ULONG time = 0;
};

// The main frame and client, 0 until the window exists. Written on the UI
// thread; the indexing thread reads MainClient when it posts its result.
extern std::atomic<HWND> MainFrame;
extern std::atomic<HWND> MainClient;

// Safe from any thread. A window that does not exist gets nothing: false.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinIsWindow(HAB hab, HWND hwnd);

// Safe from any thread; the box is recorded. On the UI thread it runs modally
// in the layer's own loop (posted messages keep flowing) and the owner's frame
// takes no input meanwhile; on any other thread, or before a message queue
// exists, the backend answers at once (OK when there is none).
ULONG WinMessageBox(HWND parent, HWND owner, const char* text, const char* caption, ULONG id, ULONG style);
BOOL WinAlarm(HWND desktop, ULONG style);
HPOINTER WinQuerySysPointer(HWND desktop, LONG id, BOOL copy);
BOOL WinSetPointer(HWND desktop, HPOINTER pointer);
HPOINTER WinQueryPointer(HWND desktop);

// Every message box shown in this process, in order, for tests and probes.
struct MessageBoxRecord {
    HWND parent = 0;
    HWND owner = 0;
    std::string text = {};
    std::string caption = {};
    ULONG id = 0;
    ULONG style = 0;
    ULONG result = 0;
    // No caption was given (a null pointer): the desktop shows its own.
    bool defaultCaption = false;
};
std::vector<MessageBoxRecord> WinRecordedMessageBoxes();
void WinClearRecordedMessageBoxes();
// The answer to modal box `box`, for the box's loop (the desktop answers
// through WinInputBoxAnswer).
void WinStoreBoxAnswer(ULONG box, ULONG result);
ULONG WinRecordedAlarmCount();

// The UI thread is the one that made the message queue; before any queue
// exists no thread is.
void WinMarkUiThread();
void WinForgetUiThread();
bool WinOnUiThread();

// For the window layer: handles of live windows and the posted queue.
HWND WinAddWindowHandle();
void WinRemoveWindowHandle(HWND hwnd);
bool WinTakePostedMessage(QMSG& message);
// Waits until a message is posted or timeoutMs passes; false on time-out.
bool WinWaitPostedMessage(int timeoutMs);
