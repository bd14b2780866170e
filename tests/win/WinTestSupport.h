// What the window layer's tests share: a headless desktop with a message
// queue, a small set of resources, and a window class that writes down every
// message it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/HeadlessBackend.h"

struct LoggedMessage {
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = 0;
    MPARAM mp2 = 0;
};

inline std::vector<LoggedMessage>& MessageLog()
{
    static std::vector<LoggedMessage> log;
    return log;
}

// Messages of one kind in the log, in order.
inline std::vector<LoggedMessage> Logged(ULONG msg)
{
    std::vector<LoggedMessage> found;
    for (const LoggedMessage& entry : MessageLog())
        if (entry.msg == msg)
            found.push_back(entry);
    return found;
}

// Logs, validates on WM_PAINT, and leaves the rest to default processing.
inline MRESULT LoggingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    MessageLog().push_back(LoggedMessage { hwnd, msg, mp1, mp2 });
    if (msg == WM_PAINT) {
        WinEndPaint(WinBeginPaint(hwnd, 0, nullptr));
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class WinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageLog().clear();
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinSetResources(&resources);
        WinRegisterClass(hab, "LOG", LoggingProc, CS_MOVENOTIFY | CS_SIZEREDRAW, 0);
    }

    void TearDown() override
    {
        HeadlessRunUntilIdle();
        for (HWND hwnd : WinAllWindows())
            if (const WindowView* view = WinQueryView(hwnd); view && view->parent == HWND_DESKTOP)
                WinDestroyWindow(hwnd);
        WinSetResources(nullptr);
        WinDestroyMsgQueue(hmq);
    }

    // A top-level frame around a logging client.
    HWND MakeFrame(ULONG flags, USHORT id, HWND& client, HWND parent = HWND_DESKTOP)
    {
        HWND frame = WinCreateStdWindow(parent, WS_VISIBLE, &flags, "LOG", "Test", 0, 0, id, &client);
        WinSetWindowPos(frame, HWND_TOP, 10, 20, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        HeadlessRunUntilIdle();
        MessageLog().clear();
        return frame;
    }

    HeadlessSession session;
    HAB hab = 0;
    HMQ hmq = 0;
    ResourceSet resources;
};
