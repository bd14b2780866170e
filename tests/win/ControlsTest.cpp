// List box rows, selection, type-ahead and notifications; scroll bar values
// and the scroll commands that keys and the mouse make; entry field limits.
#include "WinTestSupport.h"

#include <chrono>
#include <thread>

// Drives list boxes, scroll bars and entry fields both by messages, as a program does, and by
// simulated input, as a user does. The results are read from the control's view and from the
// messages logged for its owner or client.
class Controls : public WinTest {
protected:
    HWND MakeList(HWND owner)
    {
        return WinCreateWindow(
            owner, WC_LISTBOX, "Family", WS_VISIBLE, 0, 0, 200, 100, owner, HWND_TOP, 900, nullptr, nullptr);
    }

    // Handles waiting input first, then takes the notification code from the high word of mp1. It
    // empties the whole log, so each call returns only what came since the last one, and other
    // logged messages are lost too.
    std::vector<USHORT> Notifications()
    {
        HeadlessRunUntilIdle();
        std::vector<USHORT> codes;
        for (const LoggedMessage& entry : Logged(WM_CONTROL))
            codes.push_back(SHORT2FROMMP(entry.mp1));
        MessageLog().clear();
        return codes;
    }

    static LONG Selection(HWND list)
    {
        // The casts turn the message result back into a signed number, so that it can be compared
        // with LIT_NONE.
        return LONG(ULONG(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST)), 0)));
    }
};

TEST_F(Controls, ListRowsGoWhereTheyAreInsertedAndSelectionNotifies)
{
    HWND owner
        = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 200, 100, 0, HWND_TOP, 1, nullptr, nullptr);
    HWND list = MakeList(owner);
    EXPECT_EQ(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP("b")), 0u);
    EXPECT_EQ(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(1), MPFROMP("d")), 1u);
    EXPECT_EQ(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(USHORT(LIT_END)), MPFROMP("e")), 2u);
    EXPECT_EQ(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP("a")), 0u);
    // The rows are a, b, d, e by now, so the sorted insert puts "c" at 2. Position 9 lies past the
    // end and is refused, which leaves five rows.
    EXPECT_EQ(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(USHORT(LIT_SORTASCENDING)), MPFROMP("c")), 2u);
    EXPECT_EQ(LONG(ULONG(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(9), MPFROMP("x")))), LIT_ERROR);
    const WindowView* view = WinQueryView(list);
    ASSERT_EQ(view->rows.Count(), 5);
    for (LONG row = 0; row < 5; ++row)
        EXPECT_EQ(view->rows.Text(row), std::string(1, char('a' + row)));
    MessageLog().clear();
    EXPECT_EQ(Selection(list), LIT_NONE);
    EXPECT_TRUE(WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), TRUE));
    // Row 5 is one past the last. The refused selection sends no notification either, since a
    // single LN_SELECT is expected below.
    EXPECT_FALSE(WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(5), TRUE));
    EXPECT_EQ(Selection(list), 0);
    EXPECT_EQ(Notifications(), std::vector<USHORT> { LN_SELECT });
    // The user: a click on row 3, Enter, a double-click, arrow keys.
    WinInputListSelect(list, 3);
    WinSetFocus(HWND_DESKTOP, list);
    HeadlessPressKey(0, VK_ENTER);
    WinInputListEnter(list);
    // The click gives LN_SELECT, and the Enter key and the double-click give LN_ENTER each.
    EXPECT_EQ(Notifications(), (std::vector<USHORT> { LN_SELECT, LN_ENTER, LN_ENTER }));
    EXPECT_EQ(Selection(list), 3);
    HeadlessPressKey(0, VK_DOWN);
    // The first arrow key goes from row 3 to 4, the last one. The second cannot move any further
    // but still notifies, hence two LN_SELECT.
    HeadlessPressKey(0, VK_DOWN);
    EXPECT_EQ(Notifications(), (std::vector<USHORT> { LN_SELECT, LN_SELECT }));
    EXPECT_EQ(Selection(list), 4);
    char text[8];
    // The low word names the row and the high word the size of the buffer.
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(2, sizeof text), MPFROMP(text));
    EXPECT_STREQ(text, "c");
    // An empty list has nothing selected, whatever is asked.
    WinSendMsg(list, LM_DELETEALL, 0, 0);
    WinSendMsg(list, LM_SELECTITEM, 0, TRUE);
    EXPECT_EQ(Selection(list), LIT_NONE);
}

TEST_F(Controls, ManyRowsGoInWithOneMessageAsOneByOne)
{
    HWND owner
        = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 200, 100, 0, HWND_TOP, 1, nullptr, nullptr);
    HWND list = MakeList(owner);
    // Puts the texts in from position `at` with one message and returns how many rows went in,
    // which differs from LM_INSERTITEM, whose result is the new row's position.
    auto insert = [&](LONG at, std::vector<PCSZ> texts) {
        LBOXINFO where;
        where.lItemIndex = at;
        where.ulItemCount = ULONG(texts.size());
        return LONG(ULONG(WinSendMsg(list, LM_INSERTMULTITEMS, MPFROMP(&where), MPFROMP(texts.data()))));
    };
    // Copies the texts out, so a result stays valid when the list changes afterwards.
    auto rows = [&] {
        std::vector<std::string> shown;
        const WindowView* view = WinQueryView(list);
        for (LONG row = 0; row < view->rows.Count(); ++row)
            shown.emplace_back(view->rows.Text(row));
        return shown;
    };
    EXPECT_EQ(insert(LIT_END, { "b", "f" }), 2);
    // Row 1 is "f". Three rows put in at 1 move it to 4, and one more at 0 moves it to 5, with the
    // selection going along. The null text among the three becomes an empty row.
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), TRUE);
    EXPECT_EQ(insert(1, { "c", nullptr, "e" }), 3);
    EXPECT_EQ(insert(0, { "a" }), 1);
    EXPECT_EQ(rows(), (std::vector<std::string> { "a", "b", "c", "", "e", "f" }));
    EXPECT_EQ(Selection(list), 5) << "the selected row moves down with the rows put before it";
    WinSendMsg(list, LM_DELETEALL, 0, 0);
    EXPECT_EQ(insert(LIT_END, { "a", "c" }), 2);
    // "d" goes after "c" and "b" then goes between "a" and "c", so the texts need not come in
    // sorted order.
    EXPECT_EQ(insert(LIT_SORTASCENDING, { "d", "b" }), 2) << "each sorted row finds its own place";
    EXPECT_EQ(rows(), (std::vector<std::string> { "a", "b", "c", "d" }));
    EXPECT_EQ(insert(9, { "x" }), 0) << "a position past the end takes nothing";
    EXPECT_EQ(insert(LIT_END, {}), 0);
    EXPECT_EQ(WinSendMsg(list, LM_INSERTMULTITEMS, 0, 0), 0u);
    LBOXINFO blanks;
    blanks.ulItemCount = 2;
    // Without texts the count alone decides: 4 rows and 2 blanks make 6.
    EXPECT_EQ(WinSendMsg(list, LM_INSERTMULTITEMS, MPFROMP(&blanks), 0), 2u) << "no texts: empty rows";
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_EQ(rows().back(), "");
}

TEST_F(Controls, AMillionRowsFitAndKeepTheirOrder)
{
    HWND owner
        = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 200, 100, 0, HWND_TOP, 1, nullptr, nullptr);
    HWND list = MakeList(owner);
    char text[32];
    for (LONG row = 0; row < 1000000; ++row) {
        std::snprintf(text, sizeof text, "Person %ld", long(row));
        // The row goes in as a long because a short ends at 65535. ASSERT stops at the first wrong
        // row, where EXPECT could report a million of them.
        ASSERT_EQ(LONG(ULONG(WinSendMsg(list, LM_INSERTITEM, MPFROMLONG(ULONG(row)), MPFROMP(text)))), row);
    }
    EXPECT_EQ(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0), 1000000u);
    EXPECT_EQ(WinQueryView(list)->rows.Text(999999), "Person 999999");
    EXPECT_TRUE(WinSendMsg(list, LM_SELECTITEM, MPFROMLONG(700000), TRUE));
    EXPECT_EQ(Selection(list), 700000);
    // Typing finds a beginning anywhere, past the end and round from the top.
    WinSetFocus(HWND_DESKTOP, list);
    // The search starts below row 700000. No row from there to the end begins with "Person 1", so
    // it goes round to row 1, and the next digits lead to 12, 123, 1234 and 12345. Row 123450
    // begins the same way but comes later.
    HeadlessTypeText(0, "person 12345");
    HeadlessRunUntilIdle();
    EXPECT_EQ(Selection(list), 12345);
}

namespace {

// One search in a list filled with Names: the row selected at first, or LIT_NONE, the keys typed,
// and the row that must be selected afterwards.
struct TypeAheadCase {
    LONG selected; // before typing
    const char* typed; // in quick succession
    LONG expected;
};

// Rows 1, 2, 3 and 5 begin with "b" in either letter case, and only 1 and 2 with "ba". That lets
// the cases tell a step to the next row from a longer beginning.
const char* const Names[]
    = { "Adams, Ann", "baker, Bob", "Baxter, Cy", "Brown, Di", "Carter, Ed", "brown, Eve" };

} // namespace

TEST_F(Controls, LettersTypedIntoAListSelectTheNextRowThatBeginsWithThem)
{
    // From row 0, "b" goes to 1; a further "a" stays there, as "baker" still fits, and "x" moves
    // on to "Baxter" at 2. "bb" goes to 1 and then 2, though no name begins with "bb".
    const TypeAheadCase cases[] = {
        { 0, "b", 1 }, // the next row that begins with the letter
        { 0, "B", 1 }, // in any letter case
        { 0, "ba", 1 }, // a longer beginning may stay on the row
        { 0, "bax", 2 },
        { 0, "br", 3 },
        { 3, "b", 5 }, // a new search starts after the selected row
        { 5, "a", 0 }, // and goes round past the end
        { 0, "bb", 2 }, // the same letter again steps through its rows
        { 0, "bbb", 3 },
        { 0, "baker, b", 1 }, // a blank inside a beginning
        { 2, "x", 2 }, // no row begins so: the selection stays
        { 2, " ", 2 }, // a blank begins nothing
        { LIT_NONE, "c", 4 },
    };
    HWND owner
        = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 200, 100, 0, HWND_TOP, 1, nullptr, nullptr);
    for (const TypeAheadCase& c : cases) {
        // A list of its own: letters typed into another list begin anew.
        HWND list = MakeList(owner);
        for (const char* name : Names)
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(USHORT(LIT_END)), MPFROMP(name));
        if (c.selected != LIT_NONE)
            WinSendMsg(list, LM_SELECTITEM, MPFROMLONG(ULONG(c.selected)), TRUE);
        // Typed letters go to the window with the focus, so each new list has to get it first.
        WinSetFocus(HWND_DESKTOP, list);
        HeadlessTypeText(0, c.typed);
        HeadlessRunUntilIdle();
        EXPECT_EQ(Selection(list), c.expected) << c.typed;
        WinDestroyWindow(list);
    }
}

TEST_F(Controls, AfterAPauseTheNextLetterBeginsANewSearch)
{
    session.backend.typingInterval = 30;
    HWND owner
        = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 200, 100, 0, HWND_TOP, 1, nullptr, nullptr);
    HWND list = MakeList(owner);
    for (const char* name : Names)
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(USHORT(LIT_END)), MPFROMP(name));
    WinSetFocus(HWND_DESKTOP, list);
    HeadlessTypeText(0, "b");
    HeadlessRunUntilIdle();
    EXPECT_EQ(Selection(list), 1);
    // The pause has to be longer than the typing interval set above, or "a" would be added to "b".
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    HeadlessTypeText(0, "a");
    HeadlessRunUntilIdle();
    // The new search starts after row 1, finds no "a" below it and goes round to row 0. A search
    // for "ba" would have stayed on row 1.
    EXPECT_EQ(Selection(list), 0); // "Adams", not "baker" for "ba"
}

TEST_F(Controls, ScrollBarKeysAndMouseBecomeScrollCommandsForTheClient)
{
    HWND client = 0;
    HWND frame = MakeFrame(0x407B, 501, client);
    HWND bar = WinWindowFromID(frame, FID_VERTSCROLL);
    // Asks for position 7 in a range of 0 to 5, and the bar holds the position at 5.
    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(7), MPFROM2SHORT(0, 5));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, 0, 0)), 5);
    // Three of five are visible. This sets the size of the thumb and leaves the end of the range
    // at 5, as the view shows below.
    WinSendMsg(bar, SBM_SETTHUMBSIZE, MPFROM2SHORT(3, 5), 0);
    WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(2), 0);
    const ScrollBarView& view = WinQueryView(bar)->scroll;
    EXPECT_EQ(view.position, 2);
    EXPECT_EQ(view.last, 5);
    EXPECT_EQ(view.visible, 3);
    MessageLog().clear();
    struct Case {
        USHORT key;
        USHORT command;
    };
    for (Case c : { Case { VK_UP, SB_LINEUP }, Case { VK_DOWN, SB_LINEDOWN }, Case { VK_PAGEUP, SB_PAGEUP },
             Case { VK_PAGEDOWN, SB_PAGEDOWN } }) {
        // The key goes straight to the bar, without focus or queue, and a true result says that
        // the bar used it.
        EXPECT_TRUE(WinSendMsg(bar, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 1), MPFROM2SHORT(0, c.key)));
        // Releasing the key scrolls no further.
        WinSendMsg(bar, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY | KC_KEYUP, 1), MPFROM2SHORT(0, c.key));
        auto scrolls = Logged(WM_VSCROLL);
        ASSERT_EQ(scrolls.size(), 1u);
        EXPECT_EQ(scrolls[0].hwnd, client);
        EXPECT_EQ(SHORT1FROMMP(scrolls[0].mp1), FID_VERTSCROLL);
        EXPECT_EQ(SHORT2FROMMP(scrolls[0].mp2), c.command);
        // The position is still 2 after each of the four keys. The bar only tells the client what
        // was asked and does not move by itself.
        EXPECT_EQ(SHORT1FROMMP(scrolls[0].mp2), 2);
        MessageLog().clear();
    }
    // End is no scroll key here: the bar answers false and sends nothing, so the log below holds
    // just the two slider messages.
    EXPECT_FALSE(WinSendMsg(bar, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 1), MPFROM2SHORT(0, VK_END)));
    WinInputScroll(bar, SB_SLIDERTRACK, 5);
    // 9 lies past the end of the range, so the client is told 5.
    WinInputScroll(bar, SB_SLIDERPOSITION, 9);
    HeadlessRunUntilIdle();
    auto scrolls = Logged(WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(SHORT2FROMMP(scrolls[0].mp2), SB_SLIDERTRACK);
    EXPECT_EQ(SHORT1FROMMP(scrolls[0].mp2), 5);
    EXPECT_EQ(SHORT1FROMMP(scrolls[1].mp2), 5);
}

TEST_F(Controls, AnEntryFieldHoldsItsLimitAndReportsChanges)
{
    HWND owner
        = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 200, 100, 0, HWND_TOP, 1, nullptr, nullptr);
    HWND entry = WinCreateWindow(owner, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN, 0, 0, 100, 16, owner,
        HWND_TOP, 301, nullptr, nullptr);
    // No limit has been set yet, so the field cuts the 40 letters to its initial limit of 32.
    WinSetWindowText(entry, std::string(40, 'x').c_str());
    EXPECT_EQ(WinQueryView(entry)->text.size(), 32u);
    WinSetWindowText(entry, "I");
    WinSetFocus(HWND_DESKTOP, entry);
    HeadlessTypeText(0, "7x");
    HeadlessPressKey(0, VK_BACKSPACE);
    HeadlessRunUntilIdle();
    EXPECT_EQ(WinQueryView(entry)->text, "I7");
    // Three changes by the user: "7", "x" and Backspace. The two texts set by the program add none
    // to the count.
    EXPECT_EQ(Logged(WM_CONTROL).size(), 3u);
    // A lower limit also cuts text that is already there, "I7" to "I", and it holds for the user's
    // input that follows.
    WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(1), 0);
    EXPECT_EQ(WinQueryView(entry)->text, "I");
    WinInputEntryText(entry, "@I7@");
    HeadlessRunUntilIdle();
    EXPECT_EQ(WinQueryView(entry)->text, "@");
}
