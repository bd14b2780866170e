// Help: the four help commands, single panels, and what the user sees when help
// cannot be had.
#include "platform/win/HelpLibrary.h"
#include "tests/shell/ShellFixture.h"

// The backend adds one entry to its help list for each panel shown and the list is not cleared
// between commands, so each count check also proves that the command before it showed exactly one
// panel.
TEST_F(ShellTest, TheHelpCommandsShowTheirPanels)
{
    Start(Write("small.ged", SmallFamily));
    ASSERT_TRUE(HelpAvailable);
    WinSetFocus(HWND_DESKTOP, MainFrame);
    Command(IDM_HELPKEYS);
    ASSERT_EQ(backend().help.size(), 1u);
    EXPECT_EQ(backend().help[0].panel, PANEL_KEYS);
    EXPECT_EQ(backend().help[0].title, "PMKinscroll Help");
    Command(IDM_HELPGENERAL);
    ASSERT_EQ(backend().help.size(), 2u);
    EXPECT_EQ(backend().help[1].panel, PANEL_MAINWINDOW);
    Command(IDM_HELPINDEX);
    ASSERT_EQ(backend().help.size(), 3u);
    // The index is recognised by a flag on the entry, not by a panel number as the two panels
    // before it are.
    EXPECT_TRUE(backend().help[2].index);
    Command(IDM_HELPUSING);
    ASSERT_EQ(backend().help.size(), 4u);
    ShowHelpPanel(2560);
    ASSERT_EQ(backend().help.size(), 5u);
    EXPECT_EQ(backend().help[4].panel, 2560);
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(ShellTest, AMissingHelpLibraryIsReportedOnceAndHelpThenDoesNothing)
{
    Start(Write("small.ged", SmallFamily));
    // Help is already running after Start, so it is ended first. The folder then set is one the
    // test does not create, which makes the second StartHelp fail to load.
    EndHelp();
    WinSetHelpFolder((dir / "no-help-here").string());
    ULONG alarms = backend().alarms;
    StartHelp();
    EXPECT_FALSE(HelpAvailable);
    std::vector<MessageBoxRecord> boxes = WinRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to load help manager.");
    EXPECT_EQ(boxes[0].id, 1001u);
    EXPECT_EQ(boxes[0].owner, MainFrame.load());
    EXPECT_EQ(boxes[0].style, MB_INFORMATION);
    EXPECT_EQ(backend().alarms, alarms + 1);

    // The failure was reported once, when help was started. With HelpAvailable false the commands
    // and ShowHelpPanel show no panel and add no second box, so the count stays at 1.
    for (USHORT command : { IDM_HELPUSING, IDM_HELPGENERAL, IDM_HELPKEYS, IDM_HELPINDEX })
        Command(command);
    ShowHelpPanel(PANEL_FILEDIALOG);
    EXPECT_TRUE(backend().help.empty());
    EXPECT_EQ(WinRecordedMessageBoxes().size(), 1u);
}

TEST_F(ShellTest, AMessageThatCannotBeLoadedOnlySoundsTheAlarm)
{
    Start(Write("small.ged", SmallFamily));
    ULONG alarms = backend().alarms;
    EXPECT_EQ(ShowResourceMessage(MainClient, 12, MB_INFORMATION, true), MBID_ERROR);
    EXPECT_EQ(backend().alarms, alarms + 1);
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
    // The last argument is false here, and the box appears without an alarm: the count stays at
    // the one alarm of the failed load above.
    EXPECT_EQ(ShowResourceMessage(MainClient, IDMSG_HELPDISPLAYERROR, MB_INFORMATION, false), MBID_OK);
    ASSERT_EQ(WinRecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(WinRecordedMessageBoxes()[0].text, "Failed to display help panel.");
    EXPECT_EQ(backend().alarms, alarms + 1);
}

TEST_F(ShellTest, APanelTheLibraryLacksIsReportedWithTheAlarm)
{
    Start(Write("small.ged", SmallFamily));
    ULONG alarms = backend().alarms;
    ShowHelpPanel(7777);
    ASSERT_EQ(WinRecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(WinRecordedMessageBoxes()[0].text, "Failed to display help panel.");
    EXPECT_EQ(backend().alarms, alarms + 1);
}

TEST(HelpTexts, UsingHelpNamesTheHelpWindowsPreviousButton)
{
    HelpLibrary library;
    std::string error;
    ASSERT_TRUE(LoadHelpLibrary(std::string(KINSCROLL_SOURCE_DIR) + "/help/PMKINS.HLP", library, error))
        << error;
    struct Case {
        const char* what;
        const HelpPanel* panel;
    } cases[] = {
        { "the help manager's own panel", &UsingHelpPanel() },
        { "the program's Using help panel", library.Find(2940) },
    };
    for (const Case& c : cases) {
        // A panel number the library does not hold gives a null pointer, so this must stop the
        // test before the panel's blocks are read.
        ASSERT_NE(c.panel, nullptr) << c.what;
        std::string text;
        // The spans are joined with a space after each, so a word split over two spans would not
        // be found. Both searches match case and parts of words: "Background" would fail the
        // second one as "Back" does.
        for (const HelpBlock& block : c.panel->blocks)
            for (const HelpSpan& span : block.spans)
                text += span.text + " ";
        // The button that returns to the topic before is called Previous.
        EXPECT_NE(text.find("Previous"), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(text.find("Back"), std::string::npos) << c.what << ": " << text;
    }
}
