// The main window's commands and messages, driven through the headless desktop.
#include <functional>
#include <memory>
#include <thread>

#include "shell/Dialogs.h"
#include "tests/shell/ShellFixture.h"
#include "tests/trace/PrivateQueue.h"

TEST_F(ShellTest, StartsOnTheFirstPersonAndOpensTheFamilyAndHeaderWindows)
{
    std::string path = Write("small.ged", SmallFamily);
    Start(path);
    EXPECT_TRUE(FileOpen);
    EXPECT_EQ(PersonView.id, "@I4@");
    EXPECT_NE(PanelText(" I4    Ann /Adams/"), nullptr);
    EXPECT_EQ(WindowTitle, "PMKinscroll - " + path);
    // The two windows need not be open yet when Start returns, so messages are run until both
    // flags are set before the frames are counted.
    RunUntil([] { return HeaderWindowOpen && FamilyWindowOpen; });
    EXPECT_EQ(FramesOf("GEDINFO").size(), 1u);
    EXPECT_EQ(FramesOf("FAMINFO").size(), 1u);
    // The pattern offered by the file dialog takes the folder of the file just opened, with *.GED
    // in place of its name.
    EXPECT_EQ(SettingsBlock.filePattern, (dir / "*.GED").string());
}

TEST_F(ShellTest, NextOnTheLastPersonSaysSoAndLooksNothingUp)
{
    Start(Write("small.ged", SmallFamily));
    Command(IDM_LASTPERSON);
    ASSERT_EQ(PersonView.id, "@I3@");
    // Boxes are recorded for the whole test, so the count is taken just before the command and
    // BoxesSince returns only what came after it.
    std::size_t before = WinRecordedMessageBoxes().size();
    Command(IDM_NEXT);
    std::vector<MessageBoxRecord> boxes = BoxesSince(before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "is the last person in the file");
    // The caption is the person's id with its at signs turned into blanks: "@I3@" becomes " I3 ".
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
    // This is name order, not id order: Adams, Jones, then the two Smiths with John before Tom.
    // Start leaves the first of them shown, so the loop begins at 1.
    const char* order[] = { "@I4@", "@I2@", "@I1@", "@I3@" };
    for (int i = 1; i < 4; ++i) {
        // Odd steps use IDM_NEXT and the even one IDM_NEXTPERSON, so the walk also shows that both
        // commands move one person forward.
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
    // The step must be queued before the command, because Command returns only after the dialog
    // has been answered. It returns false while the dialog is not up yet, which has it tried
    // again, and true once it has done its work.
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
        // At signs are added to whatever is entered, so "@I1@" is looked up as "@@I1@@". No person
        // has that id although I1 exists, and the box shows the key with only its outer signs
        // blanked: " @I1@ ".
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
    // Two ways to give up: OK with an empty field, and Cancel with a valid id. I2 is in the file,
    // so a Cancel that still looked it up would move the view away from I4.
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

TEST_F(ShellTest, ASecondFileClosesTheWindowsOfTheFirstAndOpensFamilyAndHeaderAtOnce)
{
    Start(Write("small.ged", SmallFamily));
    RunUntil([] { return HeaderWindowOpen && FamilyWindowOpen; });
    OpenRecordWindows();
    ASSERT_TRUE(PersonRecordWindowOpen && FamilyDetailsWindowOpen && RecordDetailsWindowOpen);
    // The old handles are kept so that the checks below can tell newly created windows from old
    // ones left open, which a flag or a count of frames could not do.
    HWND oldHeader = HeaderFrame, oldFamily = FamilyFrame;

    // Eve comes first in the file, but Adam sorts before her by name. The person shown at the end
    // must therefore be X2, and his family window must list his wife X1.
    std::string second = Write("second.ged",
        "0 HEAD\n0 @X1@ INDI\n1 NAME Eve /Zed/\n1 FAMS @G1@\n0 @X2@ INDI\n1 NAME Adam /Zed/\n1 FAMS @G1@\n"
        "0 @G1@ FAM\n1 HUSB @X2@\n1 WIFE @X1@\n0 TRLR\n");
    backend().answerFileDialog
        = [&](HWND dialog, const FileDialogRequest&) { WinInputFileDialogAnswer(dialog, true, second); };
    // The indexing box stays up until it is answered, so the step that dismisses it has to be in
    // place before the command opens the file.
    DismissIndexingWhenDone();
    Command(IDM_NEWFILE);
    RunUntil([] { return PersonViewValid.load() && HeaderWindowOpen && FamilyWindowOpen; });
    HeadlessRunUntilIdle();

    // No window shows a record of the file that is no longer open.
    for (const char* windowClass : { "INDINFO", "FAMMORE", "OTHRINFO" })
        EXPECT_TRUE(FramesOf(windowClass).empty()) << windowClass;
    EXPECT_FALSE(PersonRecordWindowOpen || FamilyDetailsWindowOpen || RecordDetailsWindowOpen);
    EXPECT_NE(HeaderFrame, oldHeader);
    EXPECT_NE(FamilyFrame, oldFamily);
    EXPECT_EQ(FramesOf("GEDINFO").size(), 1u);
    EXPECT_EQ(FramesOf("FAMINFO").size(), 1u);
    EXPECT_EQ(PersonView.id, "@X2@");
    EXPECT_EQ(WindowTitle, "PMKinscroll - " + second);
    // The family window follows the new file's first person once indexing is done.
    ASSERT_GE(FamilyList.entryCount, 1);
    EXPECT_EQ(FamilyList.entries[0].personId, "@X1@");
}

TEST_F(ShellTest, ARefusedFileLeavesEveryWindowOfTheCurrentOne)
{
    Start(Write("small.ged", SmallFamily));
    RunUntil([] { return HeaderWindowOpen && FamilyWindowOpen; });
    OpenRecordWindows();
    // Comparing these handles afterwards shows that no window was closed and opened again, and
    // WinIsWindow that they still belong to living windows and are not just stale values in the
    // globals.
    const std::vector<HWND> frames
        = { HeaderFrame, FamilyFrame, PersonRecordFrame, FamilyDetailsFrame, RecordDetailsFrame };
    std::string title = WindowTitle.c_str();

    std::string refused = Write("refused.ged", "not a GEDCOM file\n");
    backend().answerFileDialog
        = [&](HWND dialog, const FileDialogRequest&) { WinInputFileDialogAnswer(dialog, true, refused); };
    std::size_t before = WinRecordedMessageBoxes().size();
    Command(IDM_NEWFILE);
    EXPECT_EQ(BoxesSince(before).size(), 1u) << "the refusal is shown";
    EXPECT_EQ(std::vector<HWND>(
                  { HeaderFrame, FamilyFrame, PersonRecordFrame, FamilyDetailsFrame, RecordDetailsFrame }),
        frames);
    for (HWND frame : frames)
        EXPECT_TRUE(WinIsWindow(AnchorBlock, frame));
    EXPECT_EQ(WindowTitle, title);
}

TEST_F(ShellTest, AnOpenFamilyWindowFollowsTheCurrentPersonAndAClosedOneStaysClosed)
{
    Start(Write("small.ged", SmallFamily));
    RunUntil([] { return FamilyWindowOpen; });
    HWND before = FamilyFrame;
    Command(IDM_NEXT); // Mary Jones, wife of F1
    EXPECT_EQ(PersonView.id, "@I2@");
    EXPECT_TRUE(FamilyWindowOpen);
    // The family window is not refilled for a new person but replaced, so a FamilyFrame handle
    // kept across a change of person is stale.
    EXPECT_NE(FamilyFrame, before);
    EXPECT_EQ(FramesOf("FAMINFO").size(), 1u);
    // Mary's list has two entries, her husband John first and their son Tom second.
    ASSERT_EQ(FamilyList.entryCount, 2);
    EXPECT_EQ(FamilyList.entries[0].personId, "@I1@");

    // Once the user has closed the window, moving to another person must not bring it back.
    // FamilyWindowOpen is what records this, and closing the client clears it.
    WinSendMsg(FamilyClient, WM_CLOSE, 0, 0);
    EXPECT_FALSE(FamilyWindowOpen);
    Command(IDM_NEXT);
    EXPECT_EQ(PersonView.id, "@I1@");
    EXPECT_FALSE(FamilyWindowOpen);
    EXPECT_TRUE(FramesOf("FAMINFO").empty());
}

TEST_F(ShellTest, ShowFullRecordTwiceGivesOneWindow)
{
    Start(Write("small.ged", SmallFamily));
    Command(IDM_FULLRECORD);
    Command(IDM_FULLRECORD);
    // The frames are counted because the flag alone would also be true with two windows open.
    EXPECT_EQ(FramesOf("INDINFO").size(), 1u);
    EXPECT_TRUE(PersonRecordWindowOpen);
}

TEST_F(ShellTest, FatherAndMotherFollowTheParentsOrSayTheyAreMissing)
{
    Start(Write("small.ged", SmallFamily));
    std::size_t before = WinRecordedMessageBoxes().size();
    // The person shown after Start is Ann, who has no parents in the file. Each command gives its
    // own box and leaves the view where it was.
    Command(IDM_FATHER);
    Command(IDM_MOTHER);
    std::vector<MessageBoxRecord> boxes = BoxesSince(before);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Father info not available");
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[1].text, "Mother info not available");

    Command(IDM_LASTPERSON); // Tom, child of John and Mary
    Command(IDM_MOTHER);
    EXPECT_EQ(PersonView.id, "@I2@");
    // Going to the mother made Mary the current person, so Tom has to be selected again before his
    // father can be asked for.
    Command(IDM_LASTPERSON);
    Command(IDM_FATHER);
    EXPECT_EQ(PersonView.id, "@I1@");
}

TEST_F(ShellTest, MovingSizingOrMinimisingTheMainWindowIsRememberedAtOnce)
{
    Start(Write("small.ged", SmallFamily));
    WinInputFramePos(MainFrame, 40, 60, 700, 500);
    HeadlessRunUntilIdle();
    EXPECT_EQ(SettingsBlock.mainWindow.x, 40);
    EXPECT_EQ(SettingsBlock.mainWindow.cy, 500);
    // Minimising writes to the same settings fields as moving and sizing, so the 700 by 500 stored
    // a moment ago is replaced by 160 by 30.
    WinInputFrameMinMax(MainFrame, SWP_MINIMIZE, 0, 0, 160, 30);
    HeadlessRunUntilIdle();
    EXPECT_EQ(SettingsBlock.mainWindow.cx, 160);
    EXPECT_EQ(SettingsBlock.mainWindow.cy, 30);
}

TEST_F(ShellTest, CancellingIndexingGreysTheMenusUntilAFileIsIndexedCompletely)
{
    // The file is made large so that indexing is still running when the box comes up. If a machine
    // is fast enough to finish first, the assertion on cancelled says so instead of letting the
    // later checks mislead.
    std::string big = Write("many.ged", ManyPeople(300000));
    bool cancelled = false;
    CancelIndexingWhenUp(cancelled);
    FreshShell();
    Start(big);
    ASSERT_TRUE(cancelled) << "indexing ended before the box could cancel it";
    for (USHORT id : IndexMenuItems)
        EXPECT_TRUE(MenuItemDisabled(id)) << id;
    // The File menu is not among the greyed items, as opening another file is the way out of this
    // state.
    EXPECT_FALSE(MenuItemDisabled(IDM_FILE));
    // A cancelled indexing also sets IndexingDone, so that flag means only that no indexing is
    // running. Whether there is a person to show is told by PersonViewValid.
    EXPECT_FALSE(PersonViewValid.load());
    EXPECT_TRUE(IndexingDone.load());
    EXPECT_EQ(PanelTexts(), PanelLabelsOnly);

    std::string small = Write("small.ged", SmallFamily);
    backend().answerFileDialog
        = [&](HWND dialog, const FileDialogRequest&) { WinInputFileDialogAnswer(dialog, true, small); };
    DismissIndexingWhenDone();
    Command(IDM_NEWFILE);
    RunUntil([] { return PersonViewValid.load() && !MenuItemDisabled(IDM_SEARCH); });
    for (USHORT id : IndexMenuItems)
        EXPECT_FALSE(MenuItemDisabled(id)) << id;
}

TEST_F(ShellTest, AfterACancelledIndexingNoWindowGetsAnythingFromTheHalfBuiltIndex)
{
    Start(Write("small.ged", SmallFamily));
    // Ann would not do here: the actions below need rows 0 and 1 in the family list, and Mary has
    // both.
    Command(IDM_NEXTPERSON); // Mary: the family window lists her husband John and their son Tom
    RunUntil([] { return FamilyListCreated; });
    std::string big = Write("many.ged", ManyPeople(300000));
    backend().answerFileDialog
        = [&](HWND dialog, const FileDialogRequest&) { WinInputFileDialogAnswer(dialog, true, big); };
    bool cancelled = false;
    CancelIndexingWhenUp(cancelled);
    Command(IDM_NEWFILE);
    ASSERT_TRUE(cancelled) << "indexing ended before the box could cancel it";
    RunUntil([] { return FamilyListCreated; }); // opened while indexing ran, as every new file's is
    // Any dialog a command runs is noted and cancelled (the rule outlives the test's body).
    auto dialogsRun = std::make_shared<std::vector<USHORT>>();
    std::vector<USHORT>& dialogs = *dialogsRun;
    // Unlike a step given to Then, this rule stays in force for every later command. It cancels
    // the dialog as well as noting it, since a dialog left waiting for an answer would hold up the
    // command that ran it.
    backend().Whenever([dialogsRun] {
        for (USHORT id : { IDD_FINDID, IDD_SELECTNAME, IDD_SELECTFAMILY, IDD_SELECTRECORD })
            if (HWND dialog = HeadlessOpenDialog(id)) {
                dialogsRun->push_back(id);
                WinInputButton(WinWindowFromID(dialog, DID_CANCEL));
                return true;
            }
        return false;
    });
    const HWND familyFrame = FamilyFrame;
    const IdText shown = PersonView.id;
    std::size_t before = 0;
    // Each call moves `before` up to the present count and empties the list of dialogs, so a
    // failure is reported for the action that caused it and not again for those after it. The text
    // passed in names that action.
    auto nothingHappened = [&](const std::string& what) {
        EXPECT_TRUE(BoxesSince(before).empty()) << what;
        EXPECT_TRUE(dialogs.empty()) << what;
        before = WinRecordedMessageBoxes().size();
        dialogs.clear();
        EXPECT_EQ(PersonView.id, shown) << what;
        EXPECT_FALSE(PersonViewValid.load()) << what;
        EXPECT_FALSE(PersonRecordWindowOpen || FamilyDetailsWindowOpen || RecordDetailsWindowOpen) << what;
        EXPECT_EQ(PanelTexts(), PanelLabelsOnly) << what;
    };

    // What the user does in the family window.
    struct Action {
        const char* what;
        std::function<void()> act;
    } inFamilyWindow[] = {
        { "Enter on the son",
            [] {
                WinInputListSelect(familyListBox, 1);
                WinInputListEnter(familyListBox);
            } },
        { "Enter on the husband",
            [] {
                WinInputListSelect(familyListBox, 0);
                WinInputListEnter(familyListBox);
            } },
        { "More Family Info",
            [] {
                WinInputListSelect(familyListBox, 0);
                WinInputMenu(WinWindowFromID(FamilyFrame, FID_MENU), IDM_MOREFAMILYINFO);
            } },
        { "F8", [] { HeadlessPressKey(familyListBox, VK_F8, KC_VIRTUALKEY); } },
        { "F7", [] { HeadlessPressKey(familyListBox, VK_F7, KC_VIRTUALKEY); } },
    };
    before = WinRecordedMessageBoxes().size();
    for (const Action& a : inFamilyWindow) {
        // The keys go to the list box, so the focus is put back before each action in case the one
        // before it moved it.
        WinSetFocus(HWND_DESKTOP, familyListBox);
        a.act();
        HeadlessRunUntilIdle();
        nothingHappened(a.what);
        // An unchanged frame shows that the window was not replaced, which is what a change of
        // person would do to it.
        EXPECT_EQ(FamilyFrame, familyFrame) << a.what;
    }

    // Every command and request that needs the index, as any window may post it.
    WinSendMsg(FamilyClient, WM_CLOSE, 0, 0);
    // Both windows are closed first so that a command which wrongly opened one would be seen. The
    // check after the two loops finds every window class without a frame.
    WinSendMsg(HeaderClient, WM_CLOSE, 0, 0);
    const USHORT commands[] = { IDM_FIRSTPERSON, IDM_LASTPERSON, IDM_NEXT, IDM_NEXTPERSON, IDM_PREVIOUS,
        IDM_PREVIOUSPERSON, IDM_BYID, IDM_BYNAME, IDM_BYFAMILY, IDM_OTHERRECORDS, IDM_FATHER, IDM_MOTHER,
        IDM_SHOWFAMILY, IDM_FULLRECORD, IDM_HEADERINFO };
    for (USHORT command : commands) {
        Command(command);
        nothingHappened("command " + std::to_string(command));
    }
    for (ULONG msg : { UM_FINDPERSON, UM_FAMILYDETAILS, UM_RECORDDETAILS }) {
        // All three keys are set for each message, whichever of them it reads, so a missing key
        // cannot be the reason that nothing happens.
        SearchKey = "@P1@";
        FamilyKey = "@F1@";
        OtherKey = "HEAD";
        WinPostMsg(MainClient, msg, 0, 0);
        HeadlessRunUntilIdle();
        nothingHappened("message " + std::to_string(msg));
    }
    EXPECT_FALSE(FamilyWindowOpen || HeaderWindowOpen);
    for (const char* windowClass : { "GEDINFO", "FAMINFO", "INDINFO", "FAMMORE", "OTHRINFO" })
        EXPECT_TRUE(FramesOf(windowClass).empty()) << windowClass;

    // A file indexed to its end makes them work again.
    std::string small = Write("small.ged", SmallFamily);
    backend().answerFileDialog
        = [&](HWND dialog, const FileDialogRequest&) { WinInputFileDialogAnswer(dialog, true, small); };
    DismissIndexingWhenDone();
    Command(IDM_NEWFILE);
    RunUntil([] { return PersonViewValid.load() && FamilyListCreated; });
    WinSetFocus(HWND_DESKTOP, familyListBox);
    HeadlessPressKey(familyListBox, VK_F8, KC_VIRTUALKEY);
    HeadlessRunUntilIdle();
    // F8 goes to the next person, here from Ann to Mary. The same key did nothing after the
    // cancelled indexing, so this proves that it was the index that stopped it and not the test's
    // way of pressing keys.
    EXPECT_EQ(PersonView.id, "@I2@");
}

TEST_F(ShellTest, AFileWhoseFirstPersonCannotBeLoadedShowsThePersonLookedUpNext)
{
    // The first person in name order has no id, so it cannot be looked up.
    const std::string noId = "0 HEAD\n0 INDI\n1 NAME Abel /Aaron/\n0 @I2@ INDI\n1 NAME Bea /Berg/\n"
                             "0 @I3@ INDI\n1 NAME Cid /Carr/\n0 TRLR\n";
    struct Case {
        const char* before; // a file opened first, whose person must not show
        bool byName; // Select Name's second row, else Last Person
        const char* shown;
    } cases[] = {
        { nullptr, false, " I3    Cid /Carr/" },
        { nullptr, true, " I2    Bea /Berg/" },
        { SmallFamily, false, " I3    Cid /Carr/" },
    };
    // By name the three people are Abel, Bea and Cid. Abel is first but has no id, so no person is
    // shown at the start. Last Person then gives Cid, and row 1 of Select Name, counted from 0,
    // gives Bea.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before ? "after another file, " : "") + (c.byName ? "by name" : "last"));
        std::string path = Write("no-id.ged", noId);
        if (c.before) {
            Start(Write("first.ged", c.before));
            // Mary's family puts two entries in the list, so an empty list after the second file
            // shows that it was cleared and not that it had been empty all along.
            Command(IDM_NEXTPERSON); // Mary, who has a family
            backend().answerFileDialog = [&](HWND dialog, const FileDialogRequest&) {
                WinInputFileDialogAnswer(dialog, true, path);
            };
            DismissIndexingWhenDone();
            Command(IDM_NEWFILE);
            // PersonViewValid cannot be waited for here, as it stays false for this file. The
            // menus being enabled again is the sign that indexing ran to its end.
            RunUntil(
                [] { return IndexingDone.load() && !MenuItemDisabled(IDM_SEARCH) && FamilyListCreated; });
            EXPECT_EQ(FamilyList.entryCount, 0) << "the family window lists nobody of the file before";
        } else {
            Start(path);
        }
        // There is no valid person although the menus are enabled. The commands that follow must
        // not take the missing person as a sign that there is no index.
        ASSERT_FALSE(PersonViewValid.load());
        EXPECT_EQ(PanelTexts(), PanelLabelsOnly);
        if (c.byName) {
            backend().Then([] {
                HWND dialog = HeadlessOpenDialog(IDD_SELECTNAME);
                if (!dialog)
                    return false;
                WinInputListSelect(WinWindowFromID(dialog, IDC_NAMELIST), 1);
                WinInputButton(WinWindowFromID(dialog, DID_OK));
                return true;
            });
        }
        Command(c.byName ? IDM_BYNAME : IDM_LASTPERSON);
        EXPECT_TRUE(PersonViewValid.load());
        EXPECT_NE(PanelText(c.shown), nullptr);
        Stop();
    }
}

TEST_F(ShellTest, TheIndexingBoxStaysUpAfterIndexingUntilCancelWhichThenLeavesTheMenus)
{
    std::string big = Write("many.ged", ManyPeople(300000));
    bool upAfterIndexing = false;
    // The step keeps returning false until the box is up, a person is valid, the menus are enabled
    // and the panel has been painted with enough texts. Reaching the end therefore proves that the
    // box was still open after all of that.
    backend().Then([&] {
        HWND box = HeadlessOpenDialog(IDD_INDEXING);
        // Wait inside the box until indexing has ended and its UM_REFRESH has come.
        if (!box || !PersonViewValid.load() || MenuItemDisabled(IDM_SEARCH) || PanelTexts().size() < 10)
            return false;
        upAfterIndexing = true;
        // Pressed now, the button only closes the box. The menus stay enabled and the person
        // valid, where a press during indexing would have cancelled it and greyed them.
        WinInputButton(WinWindowFromID(box, DID_OK));
        return true;
    });
    FreshShell();
    // Make the first paint find indexing still running.
    Start(big);
    ASSERT_TRUE(upAfterIndexing);
    EXPECT_EQ(HeadlessOpenDialog(IDD_INDEXING), 0u);
    for (USHORT id : IndexMenuItems)
        EXPECT_FALSE(MenuItemDisabled(id)) << id;
    EXPECT_TRUE(PersonViewValid.load());
}

TEST_F(ShellTest, AnErrorNumberFromTheIndexingThreadIsShownOnTheUiThread)
{
    std::string path = Write("small.ged", SmallFamily);
    Start(path);
    // The thread is joined before any message is run, so the number is already in the queue and
    // the box can only come from the message loop on the test's own thread.
    std::thread([] { WinPostMsg(MainClient, UM_ERRORNUMBER, 632, 0); }).join();
    HeadlessRunUntilIdle();
    std::vector<MessageBoxRecord> boxes = WinRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "632");
    EXPECT_EQ(boxes[0].caption, path);
    EXPECT_EQ(boxes[0].style, MB_INFORMATION);
}

TEST_F(ShellTest, WithoutAFileTheFileCommandsAskForOne)
{
    Start(Write("small.ged", SmallFamily));
    RunUntil([] { return HeaderWindowOpen && FamilyWindowOpen; });
    // The windows opened by Start are closed while FileOpen is still true. Any frame found after
    // the loop must then have been opened by one of the cases.
    WinSendMsg(HeaderClient, WM_CLOSE, 0, 0);
    WinSendMsg(FamilyClient, WM_CLOSE, 0, 0);
    FileOpen = false;
    struct Case {
        ULONG msg;
        USHORT command;
        const char* caption;
    } cases[] = {
        { WM_COMMAND, IDM_HEADERINFO, "No Header Information" },
        { WM_COMMAND, IDM_SHOWFAMILY, "No Family Information" },
        { WM_COMMAND, IDM_FULLRECORD, "No Information" },
        { UM_FAMILYDETAILS, 0, "No Information" },
        { UM_RECORDDETAILS, 0, "No Information" },
    };
    for (const Case& c : cases) {
        std::size_t before = WinRecordedMessageBoxes().size();
        // A menu command travels in the first message parameter. The two UM_ messages carry no
        // command and pass 0 there.
        WinPostMsg(MainClient, c.msg, MPFROMSHORT(c.command), 0);
        HeadlessRunUntilIdle();
        std::vector<MessageBoxRecord> boxes = BoxesSince(before);
        ASSERT_EQ(boxes.size(), 1u) << c.caption;
        EXPECT_EQ(boxes[0].text, "A GEDCOM File must be selected");
        EXPECT_EQ(boxes[0].caption, c.caption);
    }
    EXPECT_TRUE(FramesOf("GEDINFO").empty());
    EXPECT_TRUE(FramesOf("FAMINFO").empty());
    EXPECT_TRUE(FramesOf("INDINFO").empty());
    EXPECT_TRUE(FramesOf("FAMMORE").empty());
    // The index and the person were never taken away, only the flag, so it is set back to agree
    // with them before the test ends.
    FileOpen = true;
}

TEST_F(ShellTest, AnIdLongerThanTheKeyIsCutAsTheFileIsAndStillFound)
{
    // The second id has 24 characters and 26 with its at signs, more than a key can hold. It is
    // cut to the same length in the index and in the search, so the two still match. Ids that
    // differ only beyond that length could not be told apart.
    Start(Write("long-id.ged",
        "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Adams/\n0 @LONGIDENTIFIER1234567890@ INDI\n1 NAME Zoe /Zulu/\n0 "
        "TRLR\n"));
    backend().Then([] {
        HWND dialog = HeadlessOpenDialog(IDD_FINDID);
        if (!dialog)
            return false;
        WinInputEntryText(WinWindowFromID(dialog, IDC_FINDTEXT), "LONGIDENTIFIER1234567890");
        WinInputButton(WinWindowFromID(dialog, DID_OK));
        return true;
    });
    Command(IDM_BYID);
    // A key filled exactly to its capacity shows that the entered id really was cut and that the
    // test does not pass merely because it fitted.
    EXPECT_EQ(SearchKey.size(), SearchKey.Capacity);
    EXPECT_EQ(PersonView.name, "Zoe /Zulu/");
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(ShellTest, ClosingTheMainWindowEndsTheProgram)
{
    Start(Write("small.ged", SmallFamily));
    WinInputClose(MainFrame);
    HeadlessRunUntilIdle();
    EXPECT_TRUE(backend().quitSeen);
}

namespace {

// The lines a trace viewer received, each without its zero byte.
std::vector<std::string> TraceLines(PrivateQueue& queue)
{
    // Reading stops at the first Receive that gives nothing within its wait. A call takes every
    // line out of the queue, so the next call returns only what was traced after this one. An
    // element without a zero byte is kept whole.
    std::vector<std::string> lines;
    while (auto element = queue.Receive(200))
        lines.push_back(element->data.substr(0, element->data.find('\0')));
    return lines;
}

} // namespace

TEST_F(ShellTest, EnablingAndDisablingTheMenusIsTraced)
{
    Start(Write("small.ged", SmallFamily));
    PrivateQueue queue;
    // The reader is started after Start, so the lines traced while the program came up are not
    // among those compared.
    ASSERT_TRUE(queue.StartReader());
    SetMenuState(false);
    EXPECT_EQ(TraceLines(queue), (std::vector<std::string> { "Disabled ", "success " }));
    SetMenuState(true);
    EXPECT_EQ(TraceLines(queue), (std::vector<std::string> { "Enabled ", "success " }));
    HWND menu = MainMenu;
    // Without a menu handle the items cannot be changed, which gives the FAILURE line. The handle
    // is put back before the check, so that a failed comparison does not leave the program without
    // its menu.
    MainMenu = 0;
    SetMenuState(true);
    MainMenu = menu;
    EXPECT_EQ(TraceLines(queue), (std::vector<std::string> { "Enabled ", "FAILURE " }));
}

TEST_F(ShellTest, CancellingAFinishedIndexingOnlyTracesAndLeavesTheMenus)
{
    Start(Write("small.ged", SmallFamily));
    PrivateQueue queue;
    ASSERT_TRUE(queue.StartReader());
    // The indexing thread has already ended, so there is nothing to stop and the error is only
    // traced. The menus and the person, which cancelling a running indexing takes away, must stay.
    CancelIndexing();
    EXPECT_EQ(TraceLines(queue), (std::vector<std::string> { "Kill thread error 309 " }));
    for (USHORT id : IndexMenuItems)
        EXPECT_FALSE(MenuItemDisabled(id)) << id;
    EXPECT_TRUE(PersonViewValid.load());
}

TEST_F(ShellTest, AnOpenDetailWindowShownAgainComesToTheTopWithTheFocus)
{
    Start(Write("small.ged", SmallFamily));
    RunUntil([] { return HeaderWindowOpen && FamilyWindowOpen; });
    FamilyKey = "@F1@";
    WinPostMsg(MainClient, UM_FAMILYDETAILS, 0, 0);
    HeadlessRunUntilIdle();
    Command(IDM_FULLRECORD);
    ASSERT_TRUE(FamilyDetailsWindowOpen && PersonRecordWindowOpen);
    // The person record opened last and has the focus, so the family details window is not already
    // in front when it is asked for again.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), PersonRecordClient);

    // The list is emptied so that raises made while the windows were opened do not count. The
    // window raised last is the one on top, which is why the final entry is checked.
    backend().raised.clear();
    WinPostMsg(MainClient, UM_FAMILYDETAILS, 0, 0);
    HeadlessRunUntilIdle();
    ASSERT_FALSE(backend().raised.empty());
    EXPECT_EQ(backend().raised.back(), FamilyDetailsFrame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), FamilyDetailsClient);
}
