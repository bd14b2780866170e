// The order in which the loop hands out messages, send against post, WM_QUIT,
// and where keys go.
#include "WinTestSupport.h"

// Drives the message queue, by hand with WinPeekMsg and WinGetMsg or in one go with
// HeadlessRunUntilIdle, and checks which messages come out, in what order and for which window.
// Posted messages go ahead of keys and keys ahead of painting, whichever came first, while
// WinSendMsg passes the queue by and calls the window procedure at once. What windows receive is
// read back from the shared message log, which a test clears where messages from its set-up would
// spoil the count. Tests that need special behaviour register a class of their own.
class MessageLoop : public WinTest { };

TEST_F(MessageLoop, PostedComeFirstInOrderThenInputAndPaintLast)
{
    HWND hwnd = WinCreateWindow(
        HWND_DESKTOP, "LOG", "", WS_VISIBLE, 0, 0, 50, 50, 0, HWND_TOP, 7, nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, hwnd);
    // The key goes in before the posts, yet is expected after them.
    WinInputKey(hwnd, 0, 'a', 0);
    WinPostMsg(hwnd, UM_FINDPERSON, 1, 0);
    WinPostMsg(hwnd, UM_REFRESH, 2, 0);
    std::vector<ULONG> order;
    QMSG message;
    while (WinPeekMsg(hab, &message, 0, 0, 0, PM_REMOVE)) {
        if (message.msg == WM_NULL)
            continue;
        order.push_back(message.msg);
        // Dispatching matters for the order as well: the paint has to reach the window procedure
        // to be validated, or it would be handed out again.
        WinDispatchMsg(hab, &message);
        // Posted from inside a handler: after what is already queued, but
        // still before the paint.
        if (message.msg == UM_FINDPERSON)
            WinPostMsg(hwnd, UM_FAMILYDETAILS, 0, 0);
    }
    EXPECT_EQ(order, (std::vector<ULONG> { UM_FINDPERSON, UM_REFRESH, UM_FAMILYDETAILS, WM_CHAR, WM_PAINT }));
    // The paint validated the window: nothing more comes.
    EXPECT_FALSE(WinPeekMsg(hab, &message, 0, 0, 0, PM_REMOVE));
}

TEST_F(MessageLoop, AWindowThatStaysInvalidIsPaintedAgain)
{
    static int paints = 0;
    // A static keeps its value if the test is run more than once in a process.
    paints = 0;
    auto proc = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        // The first paint does not validate; default processing does.
        if (msg == WM_PAINT && ++paints == 1)
            return 0;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    };
    WinRegisterClass(hab, "LAZY", proc, 0, 0);
    WinCreateWindow(HWND_DESKTOP, "LAZY", "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    HeadlessRunUntilIdle();
    EXPECT_EQ(paints, 2);
}

TEST_F(MessageLoop, APaintThatNeverValidatesDoesNotHoldTheLoopForever)
{
    static int paints = 0;
    paints = 0;
    auto proc = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        if (msg == WM_PAINT) {
            ++paints;
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    };
    WinRegisterClass(hab, "STUCK", proc, 0, 0);
    WinCreateWindow(HWND_DESKTOP, "STUCK", "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    HeadlessRunUntilIdle();
    // The window is still invalid when the run ends. The 1000 mirrors a limit on repeated paints
    // that lies outside this test, so the two have to change together.
    EXPECT_EQ(paints, 1000);
}

TEST_F(MessageLoop, SendRunsAtOnceAndPostWaitsForTheLoop)
{
    auto proc = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        LoggingProc(hwnd, msg, mp1, mp2);
        // Doubles the parameter so that the sender can tell the result came from this procedure:
        // 21 gives 42.
        return msg == UM_REFRESH ? MRESULT(mp1 * 2) : 0;
    };
    WinRegisterClass(hab, "DOUBLE", proc, 0, 0);
    HWND hwnd
        = WinCreateWindow(HWND_DESKTOP, "DOUBLE", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    MessageLog().clear();
    EXPECT_EQ(WinSendMsg(hwnd, UM_REFRESH, 21, 0), 42u);
    EXPECT_EQ(Logged(UM_REFRESH).size(), 1u);
    EXPECT_TRUE(WinPostMsg(hwnd, UM_REFRESH, 1, 0));
    // Still one: the posted message waits until the loop runs.
    EXPECT_EQ(Logged(UM_REFRESH).size(), 1u);
    HeadlessRunUntilIdle();
    EXPECT_EQ(Logged(UM_REFRESH).size(), 2u);
    // No window has this handle, so the send gives 0.
    EXPECT_EQ(WinSendMsg(0x7FFF, UM_REFRESH, 1, 0), 0u);
}

TEST_F(MessageLoop, GetMsgEndsAtQuitAndDestroyedWindowsGetNothing)
{
    HWND first = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    HWND second = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 2, nullptr, nullptr);
    // Posted first, so it would also arrive first if destroying the window did not remove it.
    WinPostMsg(second, UM_REFRESH, 0, 0);
    WinPostMsg(first, UM_REFRESH, 0, 0);
    // Queued behind the refresh for the first window, which is therefore still delivered. WM_QUIT
    // makes WinGetMsg return false and so ends the loop, leaving itself in message.
    WinPostMsg(first, WM_QUIT, 0, 0);
    WinDestroyWindow(second);
    EXPECT_FALSE(WinPostMsg(second, UM_REFRESH, 0, 0));
    MessageLog().clear();
    QMSG message;
    while (WinGetMsg(hab, &message, 0, 0, 0))
        WinDispatchMsg(hab, &message);
    EXPECT_EQ(message.msg, WM_QUIT);
    ASSERT_EQ(Logged(UM_REFRESH).size(), 1u);
    EXPECT_EQ(Logged(UM_REFRESH)[0].hwnd, first);
}

TEST_F(MessageLoop, CloseByDefaultEndsTheProgram)
{
    HWND client = 0;
    HWND frame = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, 1, client);
    WinInputClose(frame);
    HeadlessRunUntilIdle();
    ASSERT_EQ(Logged(WM_CLOSE).size(), 1u);
    EXPECT_EQ(Logged(WM_CLOSE)[0].hwnd, client);
    EXPECT_TRUE(session.backend.quitSeen);
}

TEST_F(MessageLoop, KeysGoToTheFocusAsPressAndRelease)
{
    HWND client = 0;
    MakeFrame(FCF_TITLEBAR, 1, client);
    // The focus is given to the frame, but the keys are expected at its client.
    WinSetFocus(HWND_DESKTOP, WinQueryWindow(client, QW_PARENT));
    HeadlessPressKey(0, VK_END);
    HeadlessRunUntilIdle();
    auto keys = Logged(WM_CHAR);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].hwnd, client);
    // The second half of mp2 holds the virtual key, the first half of mp1 the flags that tell
    // press from release.
    EXPECT_EQ(SHORT2FROMMP(keys[0].mp2), VK_END);
    EXPECT_TRUE(SHORT1FROMMP(keys[0].mp1) & KC_VIRTUALKEY);
    EXPECT_FALSE(SHORT1FROMMP(keys[0].mp1) & KC_KEYUP);
    EXPECT_TRUE(SHORT1FROMMP(keys[1].mp1) & KC_KEYUP);
}

TEST_F(MessageLoop, ADoubleClickCarriesItsPointAfterTheClick)
{
    HWND hwnd = WinCreateWindow(
        HWND_DESKTOP, "LOG", "", WS_VISIBLE, 0, 0, 300, 100, 0, HWND_TOP, 1, nullptr, nullptr);
    // Lets the creation and the first paint pass before the log is cleared, since the order below
    // is compared with the entire log.
    HeadlessRunUntilIdle();
    MessageLog().clear();
    HeadlessDoubleClick(hwnd, 120, 37);
    HeadlessRunUntilIdle();
    std::vector<ULONG> order;
    for (const LoggedMessage& entry : MessageLog())
        order.push_back(entry.msg);
    // The second press arrives as WM_BUTTON1DBLCLK in place of another WM_BUTTON1DOWN, and each
    // press has its own release.
    EXPECT_EQ(order, (std::vector<ULONG> { WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1UP }));
    auto clicks = Logged(WM_BUTTON1DBLCLK);
    ASSERT_EQ(clicks.size(), 1u);
    // mp1 packs the point, with x in the first half and y in the second.
    EXPECT_EQ(SHORT1FROMMP(clicks[0].mp1), 120);
    EXPECT_EQ(SHORT2FROMMP(clicks[0].mp1), 37);
}
