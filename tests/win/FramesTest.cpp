// Standard frames: their parts, the client's place, and what the user's
// moving, minimising and closing send.
#include "WinTestSupport.h"

// Creates standard frames and checks what frame and client tell each other. A frame comes from
// WinCreateStdWindow or MakeFrame, WinInputFrameMinMax and WinInputFramePos play the user, and
// HeadlessRunUntilIdle delivers what was queued. The client's window procedure writes to the
// shared message log, which Logged then reads, so a test that counts messages has to keep those of
// the set-up out of its count.
class Frames : public WinTest { };

TEST_F(Frames, TheClientIsCreatedInsideTheFrameBeforeTheCallReturns)
{
    // Static because a window procedure is a plain function pointer: the lambda may not capture a
    // local.
    static HWND parentSeen = 0;
    auto proc = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        if (msg == WM_CREATE)
            parentSeen = WinQueryWindow(hwnd, QW_PARENT);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    };
    WinRegisterClass(hab, "CREATED", proc, 0, 0);
    ULONG flags = 0x407B;
    HWND client = 0;
    HWND frame
        = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "CREATED", "Header Info", 0, 0, 501, &client);
    ASSERT_NE(frame, 0u);
    EXPECT_EQ(parentSeen, frame);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_NE(WinWindowFromID(frame, FID_VERTSCROLL), 0u);
    EXPECT_EQ(WinWindowFromID(frame, FID_MENU), 0u);
    EXPECT_EQ(WinQueryView(frame)->text, "Header Info");
}

TEST_F(Frames, TheClientTakesWhatTheBordersTitleMenuAndScrollBarLeave)
{
    resources.menus = { { 1, { { "~File", 1, MIS_TEXT, 0, {} } } } };
    // Holds the client size expected for each set of flags. With 0x407B two 4-pixel borders and
    // the scroll bar leave 276 of 300 across, and borders and title leave 172 of 200 in height.
    // The two frames with a menu lose 20 more in height: 298 x 158 with the thin border, 292 x 152
    // with the sizing border.
    struct Case {
        ULONG flags;
        LONG cx, cy;
    };
    // 300 x 200 frames: sizing border 4, thin border 1, title 20, menu 20, scroll bar 16.
    for (Case c : { Case { 0x407B, 300 - 8 - 16, 200 - 8 - 20 }, Case { 0xC217, 300 - 2, 200 - 2 - 20 - 20 },
             Case { 0x883F, 300 - 8, 200 - 8 - 40 } }) {
        HWND client = 0;
        MakeFrame(c.flags, 1, client);
        RECTL rect;
        WinQueryWindowRect(client, &rect);
        EXPECT_EQ(rect.xRight, c.cx) << std::hex << c.flags;
        EXPECT_EQ(rect.yTop, c.cy) << std::hex << c.flags;
    }
}

TEST_F(Frames, MinimisingAsksTheClientBeforeTheFrameChanges)
{
    static SWP seenDuringAsk;
    auto proc = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        LoggingProc(hwnd, msg, mp1, mp2);
        if (msg == WM_MINMAXFRAME)
            WinQueryWindowPos(WinQueryWindow(hwnd, QW_PARENT), &seenDuringAsk);
        // Answering WM_MINMAXFRAME with 0 lets the frame go on and minimise.
        return 0;
    };
    // CS_MOVENOTIFY is what makes the window receive WM_MOVE; the count of one below depends on
    // it.
    WinRegisterClass(hab, "MINMAX", proc, CS_MOVENOTIFY, 0);
    ULONG flags = 0x407B;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "MINMAX", "", 0, 0, 601, &client);
    WinSetWindowPos(frame, HWND_TOP, 20, 20, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // Creating and placing the frame may have logged messages too; only those of the minimising
    // are to be counted.
    MessageLog().clear();
    WinInputFrameMinMax(frame, SWP_MINIMIZE, 0, 0, 160, 28);
    HeadlessRunUntilIdle();
    ASSERT_EQ(Logged(WM_MINMAXFRAME).size(), 1u);
    // The client still saw the full width of 300 while it was asked; the 160 is in place only
    // afterwards.
    EXPECT_EQ(seenDuringAsk.cx, 300);
    SWP now;
    WinQueryWindowPos(frame, &now);
    EXPECT_TRUE(now.fl & SWP_MINIMIZE);
    EXPECT_EQ(now.cx, 160);
    EXPECT_EQ(now.cy, 28);
    EXPECT_EQ(Logged(WM_MOVE).size(), 1u);
    WinInputFrameMinMax(frame, SWP_RESTORE, 20, 20, 300, 200);
    HeadlessRunUntilIdle();
    WinQueryWindowPos(frame, &now);
    EXPECT_FALSE(now.fl & SWP_MINIMIZE);
    EXPECT_EQ(now.cx, 300);
}

TEST_F(Frames, UserMovesAndSizesReachTheClientOfAChildFrame)
{
    HWND mainClient = 0;
    MakeFrame(0x883F, 1, mainClient);
    HWND childClient = 0;
    // The parent is the main frame's client, not the main frame, so the child lives in the
    // client's area.
    HWND child = MakeFrame(0x407B, 501, childClient, mainClient);
    EXPECT_EQ(WinQueryWindow(child, QW_PARENT), mainClient);
    WinInputFramePos(child, 40, 30, 250, 150);
    HeadlessRunUntilIdle();
    EXPECT_EQ(Logged(WM_SIZE).size(), 1u);
    EXPECT_EQ(Logged(WM_MOVE).size(), 1u);
    SWP swp;
    WinQueryWindowPos(child, &swp);
    EXPECT_EQ(swp.x, 40);
    EXPECT_EQ(swp.y, 30);
    // A child frame closes by its client's choice, not by ending the program.
    EXPECT_EQ(WinSendMsg(child, WM_CLOSE, 0, 0), 0u);
    EXPECT_EQ(Logged(WM_CLOSE).back().hwnd, childClient);
}
