// The text viewers: which row comes to the top for each scroll command.
#include <gtest/gtest.h>

#include "windows/TextViewer.h"

namespace {

struct Scroll {
    const char* what;
    USHORT topLine, lastVisibleLine, rowCount, command, slider;
    USHORT expected;
};

} // namespace

TEST(TextViewerScrolling, FollowsTheScrollRules)
{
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
