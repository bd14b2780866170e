// The text viewers: which row comes to the top for each scroll command.
#include <gtest/gtest.h>

#include "windows/TextViewer.h"

namespace {

// Tests the text viewers in two layers. A table first checks ScrolledTopLine alone, as plain
// arithmetic on row numbers. The window tests then open the viewers on small files, send keys and
// scroll commands, and compare the viewer's state, the scroll bar and the text drawn. Both layers
// rest on one rule: the top row may equal the row count, which is a view with no rows in it.
// Window tests let the queue run until idle before they look at the picture.
struct Scroll {
    const char* what;
    // Rows count from 0 and lastVisibleLine is inclusive: ten rows on screen are 0 to 9. The
    // slider value matters only for the two slider commands.
    USHORT topLine, lastVisibleLine, rowCount, command, slider;
    USHORT expected;
};

} // namespace

TEST(TextViewerScrolling, FollowsTheScrollRules)
{
    // Page down goes to the last visible row plus 1: rows 0 to 9 give 10. Page up goes back by the
    // distance between the two rows: 10 to 19 gives 10 - 9 = 1, never below 0. From the empty
    // view, 30 with last row 29, it steps back one row. A last row of 40 in a list of 30 is stale
    // and is limited to 29.
    const Scroll cases[] = {
        // An empty list stays at the top whatever the user does.
        { "empty: line down", 0, 0, 0, SB_LINEDOWN, 0, 0 },
        { "empty: page down, stale last row", 0, 7, 0, SB_PAGEDOWN, 0, 0 },
        { "empty: slider released at the end", 0, 0, 0, SB_SLIDERPOSITION, 0, 0 },
        { "empty: line up", 0, 0, 0, SB_LINEUP, 0, 0 },
        // One row: down empties the view, up brings the row back.
        { "one row: line down", 0, 0, 1, SB_LINEDOWN, 0, 1 },
        { "one row: page down", 0, 0, 1, SB_PAGEDOWN, 0, 1 },
        { "one row: line up from the empty view", 1, 0, 1, SB_LINEUP, 0, 0 },
        { "one row: page up from the empty view", 1, 0, 1, SB_PAGEUP, 0, 0 },
        { "one row: line down at the end stays", 1, 0, 1, SB_LINEDOWN, 0, 1 },
        // Thirty rows, ten on screen (0 to 9).
        { "page down makes the first hidden row the top", 0, 9, 30, SB_PAGEDOWN, 0, 10 },
        { "page up keeps the old top row as the new bottom", 10, 19, 30, SB_PAGEUP, 0, 1 },
        { "page up near the top goes to the top", 5, 14, 30, SB_PAGEUP, 0, 0 },
        { "page up by exactly a page goes to the top", 9, 18, 30, SB_PAGEUP, 0, 0 },
        { "page down with the last row shown empties the view", 25, 29, 30, SB_PAGEDOWN, 0, 30 },
        { "page down on the empty view stays empty", 30, 29, 30, SB_PAGEDOWN, 0, 30 },
        { "page up from the empty view moves one row", 30, 29, 30, SB_PAGEUP, 0, 29 },
        { "line down can reach the empty view", 29, 29, 30, SB_LINEDOWN, 0, 30 },
        { "line down never passes it", 30, 29, 30, SB_LINEDOWN, 0, 30 },
        { "a stale last row beyond the list", 0, 40, 30, SB_PAGEDOWN, 0, 29 },
        // The slider.
        { "dragging to the end shows the empty view", 0, 9, 30, SB_SLIDERTRACK, 30, 30 },
        { "releasing at the end shows the last row", 0, 9, 30, SB_SLIDERPOSITION, 30, 29 },
        { "releasing in the middle", 0, 9, 30, SB_SLIDERPOSITION, 12, 12 },
        { "dragging in the middle", 3, 12, 30, SB_SLIDERTRACK, 17, 17 },
        // Everything else leaves the view alone.
        { "end of scrolling", 4, 13, 30, SB_ENDSCROLL, 20, 4 },
        { "an unknown command", 4, 13, 30, 99, 20, 4 },
    };
    for (const Scroll& s : cases)
        EXPECT_EQ(ScrolledTopLine(s.topLine, s.lastVisibleLine, s.rowCount, s.command, s.slider), s.expected)
            << s.what;
}

// The windows themselves, on a small family through the headless desktop.
#include "queries/RecordListings.h"
#include "tests/shell/ShellFixture.h"
#include "windows/TextViewer.h"

namespace {

// Returns the texts of the window's last picture in the order they were drawn, leaving out other
// drawing operations. With one text per row, the size is the number of rows on screen.
std::vector<std::string> Drawn(HWND client)
{
    std::vector<std::string> texts;
    if (const WindowView* view = WinQueryView(client))
        for (const DrawOp& op : view->picture)
            if (op.kind == DrawOp::Kind::Text)
                texts.push_back(op.text);
    return texts;
}

// The scroll bar is a child of the frame, not of the client, so the way leads up to the parent and
// down again by id. Call it only while the window is open.
const ScrollBarView& ScrollOf(HWND client)
{
    return WinQueryView(WinWindowFromID(WinQueryWindow(client, QW_PARENT), FID_VERTSCROLL))->scroll;
}

// The position goes in the low half of the parameter and the command in the high half. From here
// on the plain name Scroll means this function and hides the struct above.
void Scroll(HWND client, USHORT command, USHORT position = 0)
{
    WinSendMsg(client, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), MPFROM2SHORT(position, command));
    HeadlessRunUntilIdle();
}

void Key(HWND client, USHORT virtualKey)
{
    HeadlessPressKey(client, virtualKey, KC_VIRTUALKEY);
    // Painting waits in the queue, so without this a test would read the picture from before the
    // key.
    HeadlessRunUntilIdle();
}

// A person with many lines, so that the record is longer than the window.
std::string LongRecord()
{
    // The person has 42 rows: the INDI line, NAME and 40 notes. @F1@ has 32 rows and @F2@ only 2,
    // so a change from one family to the other is easy to see.
    std::string text = "0 HEAD\n0 @I1@ INDI\n1 NAME Long /Record/\n";
    for (int i = 0; i < 40; ++i)
        text += "1 NOTE line " + std::to_string(i) + "\n";
    text += "0 @F1@ FAM\n1 HUSB @I1@\n";
    for (int i = 0; i < 30; ++i)
        text += "1 NOTE family line " + std::to_string(i) + "\n";
    return text + "0 @F2@ FAM\n1 HUSB @I1@\n0 TRLR\n";
}

} // namespace

TEST_F(ShellTest, ThePersonRecordWindowShowsTheRecordAndPagesThroughIt)
{
    Start(Write("long.ged", LongRecord()));
    Command(IDM_FULLRECORD);
    HWND client = PersonRecordClient;
    std::vector<std::string> rows = Drawn(client);
    USHORT count = PersonLines.rowCount;
    ASSERT_EQ(count, 42); // the INDI line, NAME and forty notes
    ASSERT_FALSE(rows.empty());
    // If the whole record fitted, the paging below would have nothing to move.
    ASSERT_LT(rows.size(), count) << "the window is smaller than the record";
    EXPECT_EQ(rows[0], std::string(PersonLines.rows[0].view()));
    USHORT shown = USHORT(rows.size());
    EXPECT_EQ(PersonRecordViewer.lastVisibleLine, shown - 1);
    // The range ends at count, not at count - 1, because the empty view is a position of its own.
    EXPECT_EQ(ScrollOf(client).last, count);
    EXPECT_EQ(ScrollOf(client).total, count);
    EXPECT_EQ(ScrollOf(client).visible, PersonRecordViewer.linesFit);

    Key(client, VK_PAGEDOWN);
    EXPECT_EQ(PersonRecordViewer.topLine, shown);
    EXPECT_EQ(Drawn(client)[0], std::string(PersonLines.rows[shown].view()));
    Key(client, VK_PAGEUP);
    // With n rows on screen, page down shows rows n to 2n - 1. Page up then goes back n - 1 rows,
    // from n to 1.
    EXPECT_EQ(PersonRecordViewer.topLine, 1) << "the old top row is now the bottom one";
    Key(client, VK_END);
    // End puts the last row at the top instead of filling the window with the last page, so just
    // one row is drawn.
    EXPECT_EQ(PersonRecordViewer.topLine, count - 1);
    EXPECT_EQ(Drawn(client).size(), 1u);
    Scroll(client, SB_LINEDOWN);
    EXPECT_EQ(PersonRecordViewer.topLine, count);
    EXPECT_TRUE(Drawn(client).empty());
    EXPECT_EQ(ScrollOf(client).position, count);
    Key(client, VK_HOME);
    EXPECT_EQ(PersonRecordViewer.topLine, 0);
    Scroll(client, SB_SLIDERTRACK, count);
    EXPECT_TRUE(Drawn(client).empty());
    // Dragging to the end may show the empty view, but letting go there returns to the last row.
    Scroll(client, SB_SLIDERPOSITION, count);
    EXPECT_EQ(Drawn(client).size(), 1u);
}

TEST_F(ShellTest, RefreshShowsTheNewFamilyRecordFromItsFirstRow)
{
    Start(Write("long.ged", LongRecord()));
    FamilyKey = "@F1@";
    WinPostMsg(MainClient, UM_FAMILYDETAILS, 0, 0);
    HeadlessRunUntilIdle();
    ASSERT_TRUE(FamilyDetailsWindowOpen);
    HWND client = FamilyDetailsClient;
    Key(client, VK_END);
    // The view must have left the top, or the return to row 0 after the refresh would prove
    // nothing.
    ASSERT_GT(FamilyDetailsViewer.topLine, 0);
    FamilyKey = "@F2@";
    WinPostMsg(MainClient, UM_FAMILYDETAILS, 0, 0);
    HeadlessRunUntilIdle();
    EXPECT_EQ(FamilyDetailsClient, client) << "the open window is refreshed, not made again";
    EXPECT_EQ(FamilyDetailsViewer.topLine, 0);
    std::vector<std::string> rows = Drawn(client);
    // The rows of @F1@ must be gone: @F2@ has only its FAM line and HUSB.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("@F2@"), std::string::npos);
}

TEST_F(ShellTest, QuitClosesEveryRecordWindowButTheHeader)
{
    Start(Write("small.ged", SmallFamily));
    RunUntil([] { return HeaderWindowOpen; });
    OpenRecordWindows();
    // All four clients get the same message; only the header window stays open after it.
    for (HWND client : { HeaderClient, PersonRecordClient, FamilyDetailsClient, RecordDetailsClient })
        WinSendMsg(client, WM_QUIT, 0, 0);
    EXPECT_TRUE(HeaderWindowOpen);
    EXPECT_EQ(FramesOf("GEDINFO").size(), 1u);
    EXPECT_FALSE(PersonRecordWindowOpen);
    EXPECT_FALSE(FamilyDetailsWindowOpen);
    EXPECT_FALSE(RecordDetailsWindowOpen);
    EXPECT_TRUE(FramesOf("INDINFO").empty());
    EXPECT_TRUE(FramesOf("FAMMORE").empty());
    EXPECT_TRUE(FramesOf("OTHRINFO").empty());
}

// Both sides of a frame must exceed their limits. The header needs more than 100 each way; the
// person record needs more than 150 in width, and a height of 101 is enough.
TEST_F(ShellTest, OnlyFramesAboveTheirLimitsAreRemembered)
{
    Start(Write("small.ged", SmallFamily));
    RunUntil([] { return HeaderWindowOpen; });
    Command(IDM_FULLRECORD);
    struct Move {
        bool header;
        LONG cx, cy;
        bool kept;
    } moves[] = {
        { true, 100, 300, false },
        { true, 101, 100, false },
        { true, 101, 101, true },
        { false, 150, 300, false },
        { false, 151, 101, true },
    };
    for (const Move& m : moves) {
        HWND frame = m.header ? HeaderFrame : PersonRecordFrame;
        SWP& slot = m.header ? SettingsBlock.headerWindow : SettingsBlock.personRecordWindow;
        // slot refers to the live settings, so the old values have to be copied before the frame
        // moves.
        SWP before = slot;
        WinInputFramePos(frame, 33, 44, m.cx, m.cy);
        HeadlessRunUntilIdle();
        if (m.kept) {
            EXPECT_EQ(slot.cx, m.cx);
            EXPECT_EQ(slot.x, 33);
        } else {
            EXPECT_EQ(slot.cx, before.cx) << m.cx << " x " << m.cy;
            EXPECT_EQ(slot.cy, before.cy) << m.cx << " x " << m.cy;
        }
    }
}

TEST_F(ShellTest, AWindowLowerThanALineDrawsNothing)
{
    Start(Write("small.ged", SmallFamily));
    RunUntil([] { return HeaderWindowOpen; });
    RECTL client;
    WinQueryWindowRect(HeaderClient, &client);
    SWP frame;
    WinQueryWindowPos(HeaderFrame, &frame);
    // Leave the client 10 pixels high: less than the 16 of a line.
    WinSetWindowPos(HeaderFrame, 0, frame.x, frame.y, frame.cx, frame.cy - (client.yTop - 10), SWP_SIZE);
    HeadlessRunUntilIdle();
    WinQueryWindowRect(HeaderClient, &client);
    ASSERT_EQ(client.yTop, 10);
    EXPECT_TRUE(Drawn(HeaderClient).empty());
    EXPECT_EQ(HeaderViewer.linesFit, 0);
    EXPECT_EQ(ScrollOf(HeaderClient).visible, 0);

    // Exactly one line high: a line fits, but its baseline would lie on the edge.
    WinQueryWindowPos(HeaderFrame, &frame);
    // The client was 10 high, so 6 more pixels make it 16.
    WinSetWindowPos(HeaderFrame, 0, frame.x, frame.y, frame.cx, frame.cy + 6, SWP_SIZE);
    HeadlessRunUntilIdle();
    WinQueryWindowRect(HeaderClient, &client);
    ASSERT_EQ(client.yTop, 16);
    EXPECT_EQ(HeaderViewer.linesFit, 1);
    EXPECT_TRUE(Drawn(HeaderClient).empty());
}

TEST_F(ShellTest, TheHeaderWindowShowsASubmitterFoundAfterThePersonsOnceIndexed)
{
    Start(Write("later.ged",
        "0 HEAD\n1 SOUR TEST\n0 @I1@ INDI\n1 NAME John /Smith/\n0 @U1@ SUBM\n1 NAME Sub Mitter\n"
        "1 EMAIL sub@example.org\n0 @N1@ SUBN\n1 FAMF f\n0 TRLR\n"));
    RunUntil([] { return HeaderWindowOpen; });
    std::vector<std::string> rows = Drawn(HeaderClient);
    // Rows 4 to 8 are compared below, so nine rows must exist before the iterators are formed.
    ASSERT_GE(rows.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 4, rows.begin() + 9),
        (std::vector<std::string> { "Submitter Information:", " NAME Sub Mitter", " EMAIL sub@example.org",
            "Submission Information:", " FAMF f" }));
}

// The header window open while the index is built shows what the index found
// about the submitter once the end of indexing is announced.
TEST_F(ShellTest, TheEndOfIndexingRefreshesAnOpenHeaderWindow)
{
    Start(Write("small.ged", SmallFamily));
    RunUntil([] { return HeaderWindowOpen; });
    // The window must first show that there is no submitter, so that the later rows can only come
    // from the refresh.
    ASSERT_EQ(Drawn(HeaderClient).at(4), "No Submitter Information");
    // What the indexing thread reads of a submitter after the persons, just before it ends.
    HeaderInfo.submitterCount = 1;
    HeaderInfo.submitterLines[0] = "NAME Late";
    WinPostMsg(MainClient, UM_REFRESH, 0, 0);
    HeadlessRunUntilIdle();
    std::vector<std::string> rows = Drawn(HeaderClient);
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[4], "Submitter Information:");
    EXPECT_EQ(rows[5], " NAME Late");
}
