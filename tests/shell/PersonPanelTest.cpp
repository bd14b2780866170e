// The person panel: where labels and values are drawn, what shows while
// indexing runs, and the double-click on a parent.
#include "tests/shell/ShellFixture.h"

namespace {

// The headless font: every character 8 pixels wide, lines 16 high.
constexpr LONG CharWidth = 8;
constexpr LONG Line = 16;

// Counts bytes, so it holds for ASCII text only: "Person: " has 8 characters and gives 64.
LONG TextWidth(const std::string& text)
{
    return LONG(text.size()) * CharWidth;
}

} // namespace

TEST_F(ShellTest, ValuesStandAfterTheirLabelsAndTheDeathValueAtItsFixedPlace)
{
    // The family has a wife and no husband, so the father's value is empty while the mother's is
    // not.
    std::string path = Write("panel.ged",
        "0 HEAD\n0 @I12@ INDI\n1 NAME John /Smith/\n1 BIRT\n2 DATE BET 1849 AND 1851\n"
        "1 DEAT\n2 DATE 1900\n1 FAMC @F1@\n"
        "0 @I2@ INDI\n1 NAME Zed /Zulu/\n1 FAMS @F1@\n0 @F1@ FAM\n1 WIFE @I2@\n1 CHIL @I12@\n0 TRLR\n");
    Start(path);
    ASSERT_EQ(PersonView.id, "@I12@");
    RECTL client;
    WinQueryWindowRect(MainClient, &client);

    // Window y grows upwards, so a row further down subtracts Line. At 8 pixels a character the
    // name starts at 64 + 5 = 69, the birth value at 56 + 5 = 61, the death label at 61 + 200 =
    // 261 and its value at 200 + 56 + 56 = 312.
    struct Expected {
        std::string text;
        LONG x;
        LONG top;
    } expected[] = {
        { "Person: ", 5, client.yTop },
        { " I12    John /Smith/", TextWidth("Person: ") + 5, client.yTop },
        { "Birth: ", 5, client.yTop - Line },
        { "BET 1849 AND 1851", TextWidth("Birth: ") + 5, client.yTop - Line },
        // 200 to the right of where the birth value starts.
        { "Death: ", TextWidth("Birth: ") + 5 + 200, client.yTop - Line },
        // The concatenation point plus the label's width, wherever the label stands.
        { "1900", 200 + TextWidth("Death: ") + TextWidth("Death: "), client.yTop - Line },
        { "Father: ", 5, client.yTop - 2 * Line },
        { " ", TextWidth("Father: ") + 5, client.yTop - 2 * Line },
        { "Mother: ", 5, client.yTop - 3 * Line },
        { " I2    Zed /Zulu/", TextWidth("Mother: ") + 5, client.yTop - 3 * Line },
    };
    for (const Expected& e : expected) {
        const DrawOp* op = PanelText(e.text);
        ASSERT_NE(op, nullptr) << e.text;
        EXPECT_EQ(op->rect.xLeft, e.x) << e.text;
        EXPECT_EQ(op->rect.yTop, e.top) << e.text;
        EXPECT_EQ(op->rect.yBottom, e.top - Line) << e.text;
    }
    EXPECT_EQ(PanelText("1900")->foreground, CLR_DARKBLUE);
    EXPECT_EQ(MotherRect.xRight - MotherRect.xLeft, TextWidth(" I2    Zed /Zulu/"));
    // An absent parent is drawn as one space, so the area is 8 pixels wide and not empty.
    EXPECT_EQ(FatherRect.xRight - FatherRect.xLeft, CharWidth);
}

TEST_F(ShellTest, ALongBirthValuePushesTheDeathColumnPastItsEnd)
{
    std::string name = "Anna Maria Theodora Wilhelmina Augusta Fredrika Charlotta Eleonora Ulrika Lovisa Sofia "
                       "/Lindstroem-Fredriksson-Holm/";
    // 35 x 8 = 280 pixels: starting at 61 the value ends at 341, beyond the 261 where the death
    // label stands after a short one.
    std::string birth = "BET 12 JAN 1900 AND 14 FEB 1901 ca."; // 35 characters
    std::string death = "FROM 1 APR 2000 TO 25 MAR 2001 ca.";
    Start(Write("long.ged",
        "0 HEAD\n0 @I1@ INDI\n1 NAME " + name + "\n1 BIRT\n2 DATE " + birth + "\n1 DEAT\n2 DATE " + death
            + "\n0 TRLR\n"));
    ASSERT_EQ(birth.size(), 35u);
    const DrawOp* person = PanelText(" I1    " + name);
    const DrawOp* born = PanelText(birth);
    const DrawOp* label = PanelText("Death: ");
    const DrawOp* died = PanelText(death);
    ASSERT_NE(person, nullptr) << "the name shows whole";
    ASSERT_NE(born, nullptr);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(died, nullptr);
    EXPECT_EQ(person->rect.xRight - person->rect.xLeft, TextWidth(" I1    " + name));
    EXPECT_EQ(born->rect.xRight - born->rect.xLeft, TextWidth(birth));
    // The death label and value keep their distance to each other, both after the birth value.
    EXPECT_GT(label->rect.xLeft, born->rect.xRight);
    // 312 - 261 = 51 pixels, the same distance as with a short birth value.
    EXPECT_EQ(died->rect.xLeft - label->rect.xLeft, 200 + 2 * TextWidth("Death: ") - (TextWidth("Birth: ") + 5 + 200));
    EXPECT_EQ(died->rect.xRight - died->rect.xLeft, TextWidth(death));
}

TEST_F(ShellTest, DoubleClickingAParentsValueMakesThatParentCurrent)
{
    Start(Write("small.ged", SmallFamily));
    Command(IDM_LASTPERSON); // Tom: father John, mother Mary
    RunUntil([] { return FamilyWindowOpen; });
    HWND family = FamilyFrame;
    LONG y = MotherRect.yBottom + 2;
    WinInputMouse(MainClient, WM_BUTTON1DBLCLK, MotherRect.xLeft + 3, y);
    HeadlessRunUntilIdle();
    EXPECT_EQ(PersonView.id, "@I2@");
    EXPECT_NE(FamilyFrame, family) << "the family window follows";

    // The label is no target, and neither is an empty father.
    Command(IDM_FIRSTPERSON); // Ann has no parents
    std::size_t before = WinRecordedMessageBoxes().size();
    WinInputMouse(MainClient, WM_BUTTON1DBLCLK, FatherRect.xLeft + 2, FatherRect.yBottom + 2);
    // Labels start at 5, so 6 falls on the label, left of the value's area.
    WinInputMouse(MainClient, WM_BUTTON1DBLCLK, 6, MotherRect.yBottom + 2);
    HeadlessRunUntilIdle();
    EXPECT_EQ(PersonView.id, "@I4@");
    EXPECT_TRUE(BoxesSince(before).empty());
}

TEST_F(ShellTest, WhileIndexingRunsOnlyTheLabelsShowAndTheParentAreasStay)
{
    Start(Write("small.ged", SmallFamily));
    Command(IDM_LASTPERSON);
    // Tom has a father, so this area is wider than the single space of an empty one and a reset
    // would show.
    RECTL father = FatherRect;
    std::vector<std::vector<std::string>> seen;
    std::string title;
    // Queued before the command, because the box comes and goes while Command runs. The step
    // answers false until the box is up, then reads the panel and presses the button.
    backend().Then([&] {
        HWND box = HeadlessOpenDialog(IDD_INDEXING);
        if (!box)
            return false;
        seen.push_back(PanelTexts());
        title = WindowTitle.c_str();
        EXPECT_EQ(FatherRect.xRight, father.xRight);
        // The new file's family and header windows came before the paint that runs the box.
        EXPECT_TRUE(FamilyWindowOpen);
        EXPECT_TRUE(HeaderWindowOpen);
        WinInputButton(WinWindowFromID(box, DID_OK));
        return true;
    });
    std::string big = Write("many.ged", ManyPeople(300000));
    backend().answerFileDialog
        = [&](HWND dialog, const FileDialogRequest&) { WinInputFileDialogAnswer(dialog, true, big); };
    Command(IDM_NEWFILE);
    ASSERT_EQ(seen.size(), 1u);
    // What the paint drew before it ran the box: no value of the file before under the new title.
    EXPECT_EQ(seen[0], PanelLabelsOnly);
    EXPECT_EQ(title, "PMKinscroll - " + big);
}

TEST_F(ShellTest, TheFamilyAndHeaderWindowsOpenByThemselvesOnlyOnce)
{
    Start(Write("small.ged", SmallFamily));
    RunUntil([] { return FamilyWindowOpen && HeaderWindowOpen; });
    WinSendMsg(FamilyClient, WM_CLOSE, 0, 0);
    WinSendMsg(HeaderClient, WM_CLOSE, 0, 0);
    // Forces a full repaint, which would bring the windows back if painting opened them more than
    // once.
    WinInvalidateRect(MainClient, nullptr, FALSE);
    HeadlessRunUntilIdle();
    EXPECT_FALSE(FamilyWindowOpen);
    EXPECT_FALSE(HeaderWindowOpen);
}

TEST_F(ShellTest, NamesShowDecodedAsTheFileWritesThem)
{
    // One name in four encodings: ü is C3 BC in UTF-8, FC in ANSI, and in ANSEL E8 placed before a
    // plain u. The byte order mark has a literal of its own because the 0 after it would be read
    // as part of the hex escape.
    struct File {
        const char* name;
        std::string text;
    } files[] = {
        { "utf8.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Hans /M\xC3\xBCller/\n0 TRLR\n" },
        { "bom.ged",
            "\xEF\xBB\xBF"
            "0 HEAD\n0 @I1@ INDI\n1 NAME Hans /M\xC3\xBCller/\n0 TRLR\n" },
        { "ansel.ged", "0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 NAME Hans /M\xE8uller/\n0 TRLR\n" },
        { "ansi.ged", "0 HEAD\n1 CHAR ANSI\n0 @I1@ INDI\n1 NAME Hans /M\xFCller/\n0 TRLR\n" },
    };
    for (const File& f : files) {
        Start(Write(f.name, f.text));
        EXPECT_NE(PanelText(" I1    Hans /Müller/"), nullptr) << f.name;
        // Shuts this run down before the next Start, and clears started so that TearDown does not
        // do it again.
        Stop();
    }
}
