// The family window: its lines, its menu item, and what Enter and the keys do.
#include "windows/FamilyWindow.h"
#include "engine/IndexThread.h"
#include "queries/RecordListings.h"
#include "tests/shell/ShellFixture.h"

namespace {

// @H@ is the husband of `families` families, each with a wife and `children` children.
std::string BigFamily(int families, int children)
{
    // @H@ comes first in the file because the tests rely on him being the current person as soon
    // as the file is opened.
    std::string text = "0 HEAD\n0 @H@ INDI\n1 NAME Abe /Aaron/\n";
    for (int f = 1; f <= families; ++f)
        text += "1 FAMS @F" + std::to_string(f) + "@\n";
    for (int f = 1; f <= families; ++f) {
        std::string fam = std::to_string(f);
        text += "0 @W" + fam + "@ INDI\n1 NAME Wife" + fam + " /Bell/\n1 FAMS @F" + fam + "@\n";
        for (int c = 1; c <= children; ++c)
            text += "0 @C" + fam + "_" + std::to_string(c) + "@ INDI\n1 NAME Kid" + std::to_string(c)
                + " /Aaron/\n1 FAMC @F" + fam + "@\n";
    }
    for (int f = 1; f <= families; ++f) {
        std::string fam = std::to_string(f);
        text += "0 @F" + fam + "@ FAM\n1 HUSB @H@\n1 WIFE @W" + fam + "@\n";
        // The CHIL lines run backwards, against the order of the person records above. A list that
        // followed the records instead of the family would start with child 1 and fail the tests.
        for (int c = children; c >= 1; --c)
            text += "1 CHIL @C" + fam + "_" + std::to_string(c) + "@\n";
    }
    return text + "0 TRLR\n";
}

// Reads the rows from the list box as it is now. A list box that does not exist gives an empty
// vector, so callers check the size before they index.
std::vector<std::string> ListRows()
{
    std::vector<std::string> rows;
    const WindowView* view = WinQueryView(familyListBox);
    for (LONG i = 0; view && i < view->rows.Count(); ++i)
        rows.emplace_back(view->rows.Text(i));
    return rows;
}

// Asks the menu itself for the item's state. The TRUE makes the query look into submenus too, and
// the mask limits the answer to the disabled bit.
bool MoreFamilyInfoDisabled()
{
    HWND menu = WinWindowFromID(FamilyFrame, FID_MENU);
    return (WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(IDM_MOREFAMILYINFO, TRUE), MIA_DISABLED)
               & MIA_DISABLED)
        != 0;
}

} // namespace

TEST_F(ShellTest, TheLongestIdsAndNamesShowWhole)
{
    std::string name = std::string(60, 'w') + " /" + std::string(57, 'B') + "/"; // 120 characters
    std::string wife = "@W" + std::string(20, '2') + "@";
    std::string family = "@F" + std::string(20, '3') + "@";
    std::string child = "@C" + std::string(20, '4') + "@";
    Start(Write("long.ged",
        "0 HEAD\n0 @H@ INDI\n1 NAME Abe /Aaron/\n1 FAMS " + family + "\n0 " + wife + " INDI\n1 NAME " + name
            + "\n0 " + child + " INDI\n1 NAME " + name + "\n0 " + family + " FAM\n1 HUSB @H@\n1 WIFE " + wife
            + "\n1 CHIL " + child + "\n0 TRLR\n"));
    // These two checks guard the test's own data: 60 + 2 + 57 + 1 makes a name of 120 characters,
    // and an id must have exactly IdLength characters to be the longest case.
    ASSERT_EQ(name.size(), 120u);
    ASSERT_EQ(wife.size(), IdLength);
    ASSERT_EQ(LoadPersonView(SearchThis, "@H@"), 1);
    Command(IDM_SHOWFAMILY);
    RunUntil([] { return FamilyWindowOpen && FamilyListCreated; });
    std::vector<std::string> rows = ListRows();
    ASSERT_EQ(rows.size(), 2u);
    // An id is shown without its at signs and with a blank on each side, so "@F1@" becomes " F1 ".
    auto shown = [](const std::string& id) { return " " + id.substr(1, id.size() - 2) + " "; };
    EXPECT_EQ(rows[0], shown(family) + " SPOUSE " + shown(wife) + "   " + name);
    EXPECT_EQ(rows[1], "     " + shown(child) + "   " + name);
}

TEST_F(ShellTest, AListBuiltWhileAFileIsIndexedLeavesTheCurrentPersonAlone)
{
    Start(Write("small.ged", SmallFamily));
    Command(IDM_NEXTPERSON); // Mary Jones, one family
    RunUntil([] { return FamilyListCreated; });
    // The list must hold something first, or the empty list expected below would prove nothing.
    ASSERT_GE(FamilyList.entryCount, 1);
    // The indexing thread may be writing the current person: nothing is read from it.
    IndexingDone.store(false);
    // While the flag is down the build must return an empty list instead of reading the person.
    BuildFamilyList();
    EXPECT_EQ(FamilyList.entryCount, 0);
    IndexingDone.store(true);
    BuildFamilyList();
    // One spouse line and one child line, as the same person has when the list is built normally.
    EXPECT_EQ(FamilyList.entryCount, 2);
}

TEST_F(ShellTest, TheSpouseLineNamesTheOtherSpouseAndTheChildrenFollowInOrder)
{
    Start(Write("small.ged", SmallFamily));
    Command(IDM_NEXTPERSON); // Mary Jones, the wife
    RunUntil([] { return FamilyWindowOpen && FamilyListCreated; });
    std::vector<std::string> rows = ListRows();
    ASSERT_EQ(rows.size(), 2u);
    // The line names the spouse who is not the current person: for Mary that is John, and further
    // down, for John, it is Mary.
    EXPECT_EQ(rows[0], " F1  SPOUSE  I1    John /Smith/");
    EXPECT_EQ(rows[1], "      I3    Tom /Smith/");
    Command(IDM_NEXT); // John Smith, the husband
    RunUntil([] { return FamilyListCreated; });
    rows = ListRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], " F1  SPOUSE  I2    Mary /Jones/");
}

TEST_F(ShellTest, APersonListedAsNeitherSpouseSeesTheHusbandAndAMissingSpouseIsUnknown)
{
    // Ann claims both families, but @F1@ names only Bob, and @F2@ names Ann as the wife with no
    // husband. The first gives a spouse line for somebody else's marriage, the second one without
    // a spouse.
    Start(Write("odd.ged",
        "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Alpha/\n1 FAMS @F1@\n1 FAMS @F2@\n0 @I2@ INDI\n1 NAME Bob /Beta/\n"
        "0 @F1@ FAM\n1 HUSB @I2@\n0 @F2@ FAM\n1 WIFE @I1@\n0 TRLR\n"));
    ASSERT_EQ(PersonView.id, "@I1@");
    RunUntil([] { return FamilyListCreated; });
    std::vector<std::string> rows = ListRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], " F1  SPOUSE  I2    Bob /Beta/");
    EXPECT_EQ(rows[1], " F2  SPOUSE    UNKNOWN") << "an empty id shows as nothing";
    // The empty id is kept in the entry, which is how code can tell this line from one that leads
    // to a person.
    EXPECT_TRUE(FamilyList.entries[1].personId.empty());
}

// Each family takes one spouse line and 20 child lines. One family gives 21 rows; ten would need
// 210, but the list ends at 100.
TEST_F(ShellTest, TwentyChildrenGiveTwentyOneLinesAndTenFamiliesStopAtAHundred)
{
    Start(Write("one.ged", BigFamily(1, 20)));
    ASSERT_EQ(PersonView.id, "@H@");
    RunUntil([] { return FamilyListCreated; });
    std::vector<std::string> rows = ListRows();
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[1], "      C1_20    Kid20 /Aaron/") << "children keep the family's order";
    EXPECT_EQ(rows[20], "      C1_1    Kid1 /Aaron/");
    // The first session has to end before the same test can start another with a different file.
    Stop();

    Start(Write("ten.ged", BigFamily(10, 20)));
    RunUntil([] { return FamilyListCreated; });
    rows = ListRows();
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(FamilyList.entryCount, 100);
    // Four whole families, then the fifth's spouse line and its first 15 children.
    EXPECT_EQ(rows[84], " F5  SPOUSE  W5    Wife5 /Bell/");
    // Four families of 21 rows fill rows 0 to 83, so the fifth spouse line is row 84. Rows 85 to
    // 99 hold its children from 20 down to 6.
    EXPECT_EQ(FamilyList.spouseLine[84], 1);
    EXPECT_EQ(rows[99], "      C5_6    Kid6 /Aaron/");
}

TEST_F(ShellTest, MoreFamilyInfoIsForSpouseLinesAndOpensThatFamily)
{
    Start(Write("small.ged", SmallFamily));
    Command(IDM_NEXTPERSON);
    RunUntil([] { return FamilyListCreated; });
    EXPECT_TRUE(MoreFamilyInfoDisabled()) << "nothing is selected yet";
    WinInputListSelect(familyListBox, 1);
    // The selection reaches the window through messages, so the queue has to run dry before the
    // state of the menu item is read.
    HeadlessRunUntilIdle();
    EXPECT_TRUE(MoreFamilyInfoDisabled());
    // Row 0 is the spouse line and row 1 the child, so the item must turn from disabled to enabled
    // here.
    WinInputListSelect(familyListBox, 0);
    HeadlessRunUntilIdle();
    EXPECT_FALSE(MoreFamilyInfoDisabled());
    WinInputMenu(WinWindowFromID(FamilyFrame, FID_MENU), IDM_MOREFAMILYINFO);
    HeadlessRunUntilIdle();
    EXPECT_TRUE(FamilyDetailsWindowOpen);
    // The command hands the family over in FamilyKey, with its at signs, and the details window
    // loads its lines from that key.
    EXPECT_EQ(FamilyKey, "@F1@");
    ASSERT_GE(FamilyLines.rowCount, 1);
    EXPECT_NE(std::string(FamilyLines.rows[0].view()).find("@F1@"), std::string::npos);
}

TEST_F(ShellTest, EnterOnALineMakesThatPersonCurrent)
{
    Start(Write("small.ged", SmallFamily));
    Command(IDM_NEXTPERSON); // Mary
    RunUntil([] { return FamilyListCreated; });
    WinInputListSelect(familyListBox, 1);
    // Enter acts on the selected row, so the selection has to be made first. Row 1 is the child,
    // Tom.
    WinInputListEnter(familyListBox);
    HeadlessRunUntilIdle();
    EXPECT_EQ(PersonView.id, "@I3@");
    Command(IDM_PREVIOUS);
    Command(IDM_PREVIOUS); // back to Mary
    RunUntil([] { return FamilyListCreated; });
    // Enter on a spouse line goes to the spouse named there, John, and not to the family.
    WinInputListSelect(familyListBox, 0);
    WinInputListEnter(familyListBox);
    HeadlessRunUntilIdle();
    EXPECT_EQ(PersonView.id, "@I1@");
}

TEST_F(ShellTest, TheMainWindowsKeysWorkInTheFamilyWindow)
{
    Start(Write("small.ged", SmallFamily));
    RunUntil([] { return FamilyListCreated; });
    WinSetFocus(HWND_DESKTOP, familyListBox);
    // The key is pressed in the list box, not in the main window, and still has to move the
    // current person from @I1@ to @I2@.
    HeadlessPressKey(familyListBox, VK_F8, KC_VIRTUALKEY);
    HeadlessRunUntilIdle();
    EXPECT_EQ(PersonView.id, "@I2@");
}

TEST_F(ShellTest, TheFamilyWindowRemembersOnlyALargeEnoughPlaceAndReopensWithItsLines)
{
    Start(Write("small.ged", SmallFamily));
    Command(IDM_NEXTPERSON);
    RunUntil([] { return FamilyListCreated; });
    std::vector<std::string> rows = ListRows();
    // A copy, because the settings are changed in place when the frame moves.
    SWP before = SettingsBlock.familyWindow;
    // A width of exactly 200 is still too small. The next call, one pixel wider and only 101 high,
    // is remembered.
    WinInputFramePos(FamilyFrame, 7, 8, 200, 300);
    HeadlessRunUntilIdle();
    EXPECT_EQ(SettingsBlock.familyWindow.x, before.x);
    WinInputFramePos(FamilyFrame, 7, 8, 201, 101);
    HeadlessRunUntilIdle();
    EXPECT_EQ(SettingsBlock.familyWindow.x, 7);
    EXPECT_EQ(SettingsBlock.familyWindow.cx, 201);

    // Closing destroys the list box, so the reopened window must have a new handle and fill its
    // list again; the old handle is kept only for this comparison.
    HWND oldList = familyListBox;
    WinSendMsg(FamilyClient, WM_CLOSE, 0, 0);
    EXPECT_FALSE(FamilyWindowOpen);
    EXPECT_FALSE(FamilyListCreated);
    Command(IDM_SHOWFAMILY);
    RunUntil([] { return FamilyListCreated; });
    EXPECT_NE(familyListBox, oldList);
    EXPECT_EQ(ListRows(), rows);
    SWP now;
    WinQueryWindowPos(FamilyFrame, &now);
    EXPECT_EQ(now.x, 7);
}
