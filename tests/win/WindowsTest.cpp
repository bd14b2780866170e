// Window families, destruction order, positions and the notices they send.
#include "WinTestSupport.h"

// Creates windows of the "LOG" class, acts on them, and reads the outcome from the message log and
// the window queries. WinTest supplies the session, the queue and the class. Creation can log
// messages of its own, so tests that count notices clear the log just before the call under test.
class Windows : public WinTest { };

TEST_F(Windows, DestroyingTakesChildrenFirstEachWithDestroy)
{
    HWND parent
        = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 100, 100, 0, HWND_TOP, 1, nullptr, nullptr);
    HWND child = WinCreateWindow(parent, "LOG", "", 0, 0, 0, 50, 50, parent, HWND_TOP, 2, nullptr, nullptr);
    HWND grandchild
        = WinCreateWindow(child, "LOG", "", 0, 0, 0, 10, 10, child, HWND_TOP, 3, nullptr, nullptr);
    EXPECT_EQ(WinQueryWindow(grandchild, QW_PARENT), child);
    EXPECT_EQ(WinQueryWindow(child, QW_OWNER), parent);
    EXPECT_EQ(WinWindowFromID(parent, 2), child);
    // The search by id covers direct children only: window 3 is a grandchild of parent and is not
    // found.
    EXPECT_EQ(WinWindowFromID(parent, 3), 0u);
    // This message is still queued when its window is destroyed; the last check of the test shows
    // that it is never delivered.
    WinPostMsg(grandchild, UM_REFRESH, 0, 0);
    MessageLog().clear();
    EXPECT_TRUE(WinDestroyWindow(parent));
    auto destroyed = Logged(WM_DESTROY);
    ASSERT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(destroyed[0].hwnd, grandchild);
    EXPECT_EQ(destroyed[1].hwnd, child);
    EXPECT_EQ(destroyed[2].hwnd, parent);
    EXPECT_FALSE(WinIsWindow(hab, child));
    EXPECT_FALSE(WinDestroyWindow(parent));
    HeadlessRunUntilIdle();
    EXPECT_TRUE(Logged(UM_REFRESH).empty());
}

TEST_F(Windows, PlacingSendsSizeAndMoveAndReportsPixelsFromTheBottomLeft)
{
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    MessageLog().clear();
    WinSetWindowPos(hwnd, HWND_TOP, 5, 7, 600, 400, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    auto sizes = Logged(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(sizes[0].mp2), 600);
    EXPECT_EQ(SHORT2FROMMP(sizes[0].mp2), 400);
    EXPECT_EQ(Logged(WM_MOVE).size(), 1u);
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(hwnd, &swp));
    EXPECT_EQ(swp.x, 5);
    EXPECT_EQ(swp.y, 7);
    EXPECT_EQ(swp.cx, 600);
    EXPECT_EQ(swp.cy, 400);
    EXPECT_EQ(swp.hwnd, hwnd);
    EXPECT_TRUE(swp.fl & SWP_SHOW);
    RECTL rect;
    WinQueryWindowRect(hwnd, &rect);
    // The rectangle is relative to the window itself, so its right and top edges equal the width
    // and height, not the position 5, 7.
    EXPECT_EQ(rect.xRight, 600);
    EXPECT_EQ(rect.yTop, 400);
    // Moving alone does not size.
    MessageLog().clear();
    // Without SWP_SIZE the two zeros for the size are ignored.
    WinSetWindowPos(hwnd, 0, 50, 60, 0, 0, SWP_MOVE);
    EXPECT_TRUE(Logged(WM_SIZE).empty());
    EXPECT_EQ(Logged(WM_MOVE).size(), 1u);
}

TEST_F(Windows, TextIsKeptAndCutToTheBuffer)
{
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    WinSetWindowText(hwnd, "PMKinscroll - /data/royal92.ged");
    char small[12];
    // Twelve bytes hold 11 characters and the terminator; the window itself keeps the whole text.
    EXPECT_EQ(WinQueryWindowText(hwnd, sizeof small, small), 11);
    EXPECT_STREQ(small, "PMKinscroll");
    EXPECT_EQ(WinQueryView(hwnd)->text, "PMKinscroll - /data/royal92.ged");
}

TEST_F(Windows, PointsOnTheLeftAndBottomEdgesLieInARectangle)
{
    RECTL rect { 10, 20, 30, 40 };
    struct Case {
        LONG x, y;
        BOOL inside;
    };
    // The right and top edges lie outside, so with 10 to 30 across and 20 to 40 up, 29,39 is the
    // last point inside.
    for (Case c : { Case { 10, 20, TRUE }, Case { 29, 39, TRUE }, Case { 30, 25, FALSE },
             Case { 15, 40, FALSE }, Case { 9, 25, FALSE } }) {
        POINTL point { c.x, c.y };
        EXPECT_EQ(WinPtInRect(hab, &rect, &point), c.inside) << c.x << "," << c.y;
    }
}
