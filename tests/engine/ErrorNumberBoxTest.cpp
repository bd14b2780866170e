// The error number box: the code as digits under the current file's path, shown
// on the UI thread and handed to it from any other.
#include "shell/ErrorNumberBox.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/FileOpening.h"
#include "platform/win/WinCore.h"

namespace {

class ErrorNumberBoxTest : public ::testing::Test {
protected:
    void SetUp() override { WinClearRecordedMessageBoxes(); }
};

// Runs first: no file has been opened in this program.
TEST_F(ErrorNumberBoxTest, CaptionIsEmptyBeforeAnyFile)
{
    ShowErrorNumber(44);
    auto boxes = WinRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "");
}

TEST_F(ErrorNumberBoxTest, ShowsTheDigitsUnderThePath)
{
    CurrentFilePath = "/home/anna/tree.ged";
    MainFrame = 77;
    for (USHORT code : { USHORT(203), USHORT(0), USHORT(65535) })
        EXPECT_EQ(ShowErrorNumber(code), MBID_OK);
    MainFrame = 0;
    auto boxes = WinRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "203");
    EXPECT_EQ(boxes[1].text, "0");
    EXPECT_EQ(boxes[2].text, "65535");
    EXPECT_EQ(boxes[0].caption, "/home/anna/tree.ged");
    EXPECT_EQ(boxes[0].parent, HWND_DESKTOP);
    EXPECT_EQ(boxes[0].owner, 77u);
    EXPECT_EQ(boxes[0].style, MB_INFORMATION);
}

TEST_F(ErrorNumberBoxTest, AnotherThreadHandsTheCodeToTheMainClient)
{
    HWND client = WinAddWindowHandle();
    MainClient = client;
    WinMarkUiThread();
    std::thread([] { ShowErrorNumber(630); }).join();
    QMSG message;
    ASSERT_TRUE(WinTakePostedMessage(message));
    EXPECT_EQ(message.hwnd, client);
    EXPECT_EQ(message.msg, UM_ERRORNUMBER);
    EXPECT_EQ(message.mp1, 630u);
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
    // On the UI thread itself the box is shown at once.
    ShowErrorNumber(631);
    EXPECT_EQ(WinRecordedMessageBoxes().size(), 1u);
    EXPECT_FALSE(WinTakePostedMessage(message));
    WinForgetUiThread();
    MainClient = 0;
    WinRemoveWindowHandle(client);
}

TEST_F(ErrorNumberBoxTest, WithoutAMainClientAnotherThreadShowsTheBoxItself)
{
    std::thread([] { ShowErrorNumber(632); }).join();
    auto boxes = WinRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "632");
}

} // namespace
