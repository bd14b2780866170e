// The queue and box services that work without a desktop.
#include <gtest/gtest.h>

#include <thread>

#include "platform/headless/HeadlessBackend.h"
#include "platform/win/WinCore.h"

// Drives the posted-message queue and the message boxes by direct calls, with no window on screen.
// A post succeeds while its handle is registered and fails before and after, and accepted messages
// are taken in the order they were posted. Boxes are answered by default or by a session's script,
// and both kinds go into one record.
TEST(WinCore, PostToAWindowThatDoesNotExistDoesNothing)
{
    EXPECT_FALSE(WinPostMsg(0, UM_REFRESH, 0, 0));
    EXPECT_FALSE(WinPostMsg(0x7FFF, UM_REFRESH, 0, 0));
    QMSG message;
    EXPECT_FALSE(WinTakePostedMessage(message));
}

TEST(WinCore, PostsFromAnotherThreadArriveInOrder)
{
    HWND hwnd = WinAddWindowHandle();
    std::thread poster([hwnd] {
        WinPostMsg(hwnd, UM_FINDPERSON, 1, 2);
        WinPostMsg(hwnd, UM_REFRESH, 0, 0);
    });
    // Joining first means both posts are queued before the first take, so the test has no race.
    poster.join();
    QMSG message;
    ASSERT_TRUE(WinTakePostedMessage(message));
    EXPECT_EQ(message.msg, UM_FINDPERSON);
    EXPECT_EQ(message.mp2, 2u);
    ASSERT_TRUE(WinTakePostedMessage(message));
    EXPECT_EQ(message.msg, UM_REFRESH);
    WinRemoveWindowHandle(hwnd);
    EXPECT_FALSE(WinPostMsg(hwnd, UM_REFRESH, 0, 0));
}

TEST(WinCore, BoxesAreRecordedAndAnsweredByTheScript)
{
    // The record outlives a single test, so it is emptied before boxes are counted.
    WinClearRecordedMessageBoxes();
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "203", "/tmp/x.ged", 0, MB_INFORMATION), MBID_OK);
    {
        HeadlessSession session;
        session.backend.answerBox
            = [](const MessageBoxRecord& box) { return box.caption == "Question" ? MBID_CANCEL : 0; };
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 5, "Sure?", "Question", 0, MB_OKCANCEL), MBID_CANCEL);
    }
    auto boxes = WinRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "203");
    EXPECT_EQ(boxes[0].caption, "/tmp/x.ged");
    EXPECT_EQ(boxes[1].owner, 5u);
    EXPECT_EQ(boxes[1].result, MBID_CANCEL);
}
