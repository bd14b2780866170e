// The main window's commands and messages, driven through the headless desktop.
#include "tests/shell/ShellFixture.h"

TEST_F(ShellTest, StartsOnTheFirstPersonAndOpensTheFamilyAndHeaderWindows)
{
    std::string path = Write("small.ged", SmallFamily);
    Start(path);
    EXPECT_TRUE(FileOpen);
    EXPECT_EQ(PersonView.id, "@I4@");
    EXPECT_NE(PanelText(" I4    Ann /Adams/"), nullptr);
    EXPECT_EQ(WindowTitle, "PMKinscroll - " + path);
    RunUntil([] { return HeaderWindowOpen && FamilyWindowOpen; });
    EXPECT_EQ(FramesOf("GEDINFO").size(), 1u);
    EXPECT_EQ(FramesOf("FAMINFO").size(), 1u);
    EXPECT_EQ(SettingsBlock.filePattern, (dir / "*.GED").string());
}

TEST_F(ShellTest, NextOnTheLastPersonSaysSoAndLooksNothingUp)
{
    Start(Write("small.ged", SmallFamily));
    Command(IDM_LASTPERSON);
    ASSERT_EQ(PersonView.id, "@I3@");
    std::size_t before = WinRecordedMessageBoxes().size();
    Command(IDM_NEXT);
    std::vector<MessageBoxRecord> boxes = BoxesSince(before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "is the last person in the file");
    EXPECT_EQ(boxes[0].caption, " I3 ");
    EXPECT_EQ(boxes[0].style, MB_INFORMATION);
    EXPECT_EQ(PersonView.id, "@I3@");

    Command(IDM_FIRSTPERSON);
    before = WinRecordedMessageBoxes().size();
    Command(IDM_PREVIOUSPERSON);
    boxes = BoxesSince(before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "is the first person in the file");
    EXPECT_EQ(boxes[0].caption, " I4 ");
}

TEST_F(ShellTest, NextAndPreviousWalkTheNameOrderAndRepaint)
{
    Start(Write("small.ged", SmallFamily));
    const char* order[] = { "@I4@", "@I2@", "@I1@", "@I3@" };
    for (int i = 1; i < 4; ++i) {
        Command(i % 2 ? IDM_NEXT : IDM_NEXTPERSON);
        EXPECT_EQ(PersonView.id, order[i]);
    }
    EXPECT_NE(PanelText(" I3    Tom /Smith/"), nullptr);
    EXPECT_NE(PanelText(" I1    John /Smith/"), nullptr) << "the father's value";
    Command(IDM_PREVIOUS);
    EXPECT_EQ(PersonView.id, "@I1@");
    EXPECT_NE(PanelText(" I1    John /Smith/"), nullptr);
}

TEST_F(ShellTest, FindIdAddsTheAtSignsAndReportsWhatItCannotFind)
{
    Start(Write("small.ged", SmallFamily));
    backend().Then([] {
        HWND dialog = HeadlessOpenDialog(IDD_FINDID);
        if (!dialog)
            return false;
        WinInputEntryText(WinWindowFromID(dialog, IDC_FINDTEXT), "I2");
        WinInputButton(WinWindowFromID(dialog, DID_OK));
        return true;
    });
    Command(IDM_BYID);
    EXPECT_EQ(PersonView.id, "@I2@");
    EXPECT_EQ(FindText, "I2");

    std::size_t before = WinRecordedMessageBoxes().size();
    std::string shownText;
    backend().Then([&] {
        HWND dialog = HeadlessOpenDialog(IDD_FINDID);
        if (!dialog)
            return false;
        char text[40];
        WinQueryWindowText(WinWindowFromID(dialog, IDC_FINDTEXT), sizeof text, text);
        shownText = text;
        WinInputEntryText(WinWindowFromID(dialog, IDC_FINDTEXT), "@I1@");
        WinInputButton(WinWindowFromID(dialog, DID_OK));
        return true;
    });
    Command(IDM_BYID);
    EXPECT_EQ(shownText, "I2") << "the dialog offers the text entered last time";
    std::vector<MessageBoxRecord> boxes = BoxesSince(before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, " @I1@ ");
    EXPECT_EQ(boxes[0].caption, "Not Found!");
    EXPECT_EQ(PersonView.id, "@I2@");
}

TEST_F(ShellTest, AnEmptyOrCancelledFindIdLooksNothingUp)
{
    Start(Write("small.ged", SmallFamily));
    for (USHORT button : { DID_OK, DID_CANCEL }) {
        std::size_t before = WinRecordedMessageBoxes().size();
        backend().Then([button] {
            HWND dialog = HeadlessOpenDialog(IDD_FINDID);
            if (!dialog)
                return false;
            WinInputEntryText(WinWindowFromID(dialog, IDC_FINDTEXT), button == DID_OK ? "" : "I2");
            WinInputButton(WinWindowFromID(dialog, button));
            return true;
        });
        Command(IDM_BYID);
        EXPECT_EQ(PersonView.id, "@I4@");
        EXPECT_TRUE(BoxesSince(before).empty());
    }
}
