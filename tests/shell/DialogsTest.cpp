// The dialogs: the selection lists, the About box and the file dialog's help.
#include "tests/shell/ShellFixture.h"

#include <algorithm>

#include "engine/TextDecoding.h"

namespace {

// The rows a list box of an open dialog shows.
std::vector<std::string> Rows(HWND dialog, USHORT listBox)
{
    std::vector<std::string> rows;
    // The view can be null, which the loop condition tests, so a missing list box gives no rows.
    // The texts are copied into strings and can be compared after the dialog has closed.
    const WindowView* view = WinQueryView(WinWindowFromID(dialog, listBox));
    for (LONG i = 0; view && i < view->rows.Count(); ++i)
        rows.emplace_back(view->rows.Text(i));
    return rows;
}

} // namespace

TEST_F(ShellTest, SelectNameListsEveryPersonInNameOrderAndEnterShowsTheFirst)
{
    Start(Write("small.ged", SmallFamily));
    // Moves to another person first. @I4@ is already on show after Start, so without this step the
    // last check would pass even if Enter did nothing.
    Command(IDM_LASTPERSON);
    std::vector<std::string> rows;
    // Starts at a value that is no row, so a selection that was never read cannot pass for row 0.
    LONG selected = -2;
    // The step is registered before the command, because the dialog has already closed by the time
    // Command returns. It returns false without touching anything when the dialog is not open, and
    // true once it has acted. The other dialog tests follow the same pattern.
    backend().Then([&] {
        HWND dialog = HeadlessOpenDialog(IDD_SELECTNAME);
        if (!dialog)
            return false;
        rows = Rows(dialog, IDC_NAMELIST);
        // Read before Enter, which closes the dialog and its list box with it.
        selected = WinQueryView(WinWindowFromID(dialog, IDC_NAMELIST))->selection;
        WinInputListEnter(WinWindowFromID(dialog, IDC_NAMELIST));
        return true;
    });
    Command(IDM_BYNAME);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].substr(0, 5), "Adams");
    EXPECT_EQ(rows[3].substr(0, 5), "Smith");
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(HeadlessOpenDialog(IDD_SELECTNAME), 0u);
    EXPECT_EQ(PersonView.id, "@I4@");
}

TEST_F(ShellTest, ChoosingARowWithOkOrADoubleClickOpensItsRecord)
{
    Start(Write("small.ged", SmallFamily));
    struct Case {
        USHORT command, dialog, listBox;
        bool byButton;
    } cases[] = {
        { IDM_BYFAMILY, IDD_SELECTFAMILY, IDC_FAMILYSELECTLIST, true },
        { IDM_OTHERRECORDS, IDD_SELECTRECORD, IDC_RECORDLIST, false },
        { IDM_BYNAME, IDD_SELECTNAME, IDC_NAMELIST, true },
    };
    // Lives outside the loop because only the record list's pass fills it, and it is checked after
    // all three passes.
    std::vector<std::string> recordRows;
    for (const Case& c : cases) {
        backend().Then([&] {
            HWND dialog = HeadlessOpenDialog(c.dialog);
            if (!dialog)
                return false;
            HWND list = WinWindowFromID(dialog, c.listBox);
            if (c.dialog == IDD_SELECTRECORD)
                recordRows = Rows(dialog, c.listBox);
            // Picks the last row, so a choice that wrongly fell back to the first row would show
            // in the keys checked below. The list must have at least one row, as size() - 1 wraps
            // around on an empty one.
            WinInputListSelect(list, Rows(dialog, c.listBox).size() - 1);
            if (c.byButton)
                WinInputButton(WinWindowFromID(dialog, DID_OK));
            else
                WinInputListEnter(list);
            return true;
        });
        Command(c.command);
        EXPECT_EQ(HeadlessOpenDialog(c.dialog), 0u);
    }
    EXPECT_TRUE(FamilyDetailsWindowOpen);
    EXPECT_EQ(FamilyKey, "@F1@");
    EXPECT_TRUE(RecordDetailsWindowOpen);
    EXPECT_EQ(OtherKey, "@N1@");
    // Stops the test here when the list was empty, since back() needs an element.
    ASSERT_GE(recordRows.size(), 1u);
    EXPECT_EQ(recordRows.back().substr(0, 5), "NOTE ");
    // The last name row, the one beginning with "Smith" in the test above, belongs to @I3@.
    EXPECT_EQ(PersonView.id, "@I3@");
}

TEST_F(ShellTest, SelectRecordShowsTagsWhole)
{
    Start(Write("tags.ged",
        "0 HEAD\n0 @I1@ INDI\n1 NAME Solo /One/\n0 @N1@ SNOTE Shared\n0 @M1@ _MYOWNTAG\n0 @N2@ NOTE Plain\n"
        "0 TRLR\n"));
    std::vector<std::string> rows;
    backend().Then([&] {
        HWND dialog = HeadlessOpenDialog(IDD_SELECTRECORD);
        if (!dialog)
            return false;
        rows = Rows(dialog, IDC_RECORDLIST);
        WinInputButton(WinWindowFromID(dialog, DID_CANCEL));
        return true;
    });
    Command(IDM_OTHERRECORDS);
    // The rows follow the file's order. Each shows the tag, two spaces, the key without its @
    // signs, a space and the text, so "0 @M1@ _MYOWNTAG" with no text keeps the space at its end.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], "SNOTE  N1 Shared");
    EXPECT_EQ(rows[2], "_MYOWNTAG  M1 ");
    EXPECT_EQ(rows[3], "NOTE  N2 Plain");
}

TEST_F(ShellTest, CancelAndAnEmptyListTakeNothing)
{
    // No family: that list is empty.
    Start(Write("lonely.ged", "0 HEAD\n0 @I1@ INDI\n1 NAME Solo /One/\n0 TRLR\n"));
    // The rest of the test relies on this list being empty, so it is checked before the dialog
    // opens.
    ASSERT_EQ(FamilyIndexCount, 0u);
    {
        USHORT id = IDD_SELECTFAMILY;
        USHORT command = IDM_BYFAMILY;
        backend().Then([id] {
            HWND dialog = HeadlessOpenDialog(id);
            if (!dialog)
                return false;
            // OK with no row to choose must still close the dialog, without opening a family
            // window.
            WinInputButton(WinWindowFromID(dialog, DID_OK));
            return true;
        });
        Command(command);
        EXPECT_EQ(HeadlessOpenDialog(id), 0u);
    }
    backend().Then([] {
        HWND dialog = HeadlessOpenDialog(IDD_SELECTNAME);
        if (!dialog)
            return false;
        WinInputButton(WinWindowFromID(dialog, DID_CANCEL));
        return true;
    });
    // A key that no record in the file has, set just before the command, so that any write to it
    // by the cancelled dialog shows.
    SearchKey = "@nobody@";
    Command(IDM_BYNAME);
    EXPECT_FALSE(FamilyDetailsWindowOpen);
    EXPECT_EQ(SearchKey, "@nobody@");
    // Taking nothing must also be silent: each message box recorded is reported as a failure with
    // its text.
    for (const MessageBoxRecord& box : WinRecordedMessageBoxes())
        ADD_FAILURE() << box.text << " / " << box.caption;
}

TEST_F(ShellTest, TheAboutBoxClosesWithOkOrEscape)
{
    Start(Write("small.ged", SmallFamily));
    for (USHORT command : { IDM_ABOUT, IDM_HELPABOUT }) {
        // Without this flag the test would also pass if the box had never opened, since no dialog
        // is open then either.
        bool seen = false;
        backend().Then([&] {
            HWND dialog = HeadlessOpenDialog(IDD_ABOUT);
            if (!dialog)
                return false;
            seen = true;
            // Both commands open the same box, so one pass closes it with OK and the other with
            // Esc.
            if (command == IDM_ABOUT)
                WinInputButton(WinWindowFromID(dialog, DID_OK));
            else
                HeadlessPressKey(dialog, VK_ESC);
            return true;
        });
        Command(command);
        EXPECT_TRUE(seen);
        EXPECT_EQ(HeadlessOpenDialog(IDD_ABOUT), 0u);
    }
}

TEST_F(ShellTest, F1InTheFileDialogShowsItsHelpPanel)
{
    Start(Write("small.ged", SmallFamily));
    ASSERT_TRUE(HelpAvailable);
    // The file dialog is answered through its own hook and not through Then. F1 is pressed while
    // it is still open, and then it is cancelled with an empty name.
    backend().answerFileDialog = [](HWND dialog, const FileDialogRequest&) {
        HeadlessPressKey(dialog, VK_F1);
        WinInputFileDialogAnswer(dialog, false, "");
    };
    Command(IDM_NEWFILE);
    ASSERT_FALSE(backend().help.empty());
    EXPECT_EQ(backend().help.back().panel, PANEL_FILEDIALOG);
    ASSERT_EQ(backend().fileDialogs.size(), 1u);
    EXPECT_EQ(backend().fileDialogs[0].title, "Kinscroll - Select GEDCOM File");
    EXPECT_FALSE(BusyPointer) << "a cancelled dialog gives the arrow back";
    EXPECT_EQ(PersonView.id, "@I4@");
}

TEST_F(ShellTest, TheListsShowLabelsInTheFilesOwnLetters)
{
    // In ANSEL the accent byte precedes its letter: E8 then "u" gives "ü". The E after E2 is
    // written \x45 because a plain E would be read as part of the hex escape.
    Start(Write("ansel.ged",
        "0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 RIN 1\n1 NAME Hans /M\xE8uller/\n"
        "0 @F1@ FAM Gr\xE8un\n0 @N1@ NOTE \xE2\x45tienne \xA5sa\n0 TRLR\n"));
    struct Case {
        USHORT command, dialog, listBox;
        // The expected rows are UTF-8 in the list's own layout: "Hans /Müller/" becomes "Müller,
        // Hans " with the space after the given name kept.
        const char* row;
    } cases[] = {
        { IDM_BYNAME, IDD_SELECTNAME, IDC_NAMELIST, "Müller, Hans " },
        { IDM_BYFAMILY, IDD_SELECTFAMILY, IDC_FAMILYSELECTLIST, " F1 Grün" },
        { IDM_OTHERRECORDS, IDD_SELECTRECORD, IDC_RECORDLIST, "NOTE  N1 Étienne Æsa" },
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows;
        backend().Then([&] {
            HWND dialog = HeadlessOpenDialog(c.dialog);
            if (!dialog)
                return false;
            rows = Rows(dialog, c.listBox);
            WinInputButton(WinWindowFromID(dialog, DID_CANCEL));
            return true;
        });
        Command(c.command);
        ASSERT_FALSE(rows.empty()) << c.row;
        EXPECT_EQ(rows.back(), c.row);
    }
}

TEST_F(ShellTest, ALongListShowsEveryLabelDecodedInNameOrder)
{
    // More persons than the list is filled with at a time, their names plain,
    // in valid UTF-8 and with a byte UTF-8 does not have.
    const char* surnames[] = { "Smith", "M\xC3\xBCller", "M\xFCller", "\xC3\x98stby" };
    std::string file = "0 HEAD\n1 CHAR UTF-8\n";
    // The four surnames take turns, so each of them occurs 2500 times.
    constexpr int persons = 10000;
    for (int i = 0; i < persons; ++i)
        file += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Given" + std::to_string(i) + " /"
            + surnames[i % 4] + "/\n";
    file += "0 TRLR\n";
    Start(Write("many.ged", file));
    std::vector<std::string> rows;
    backend().Then([&] {
        HWND dialog = HeadlessOpenDialog(IDD_SELECTNAME);
        if (!dialog)
            return false;
        rows = Rows(dialog, IDC_NAMELIST);
        WinInputButton(WinWindowFromID(dialog, DID_CANCEL));
        return true;
    });
    Command(IDM_BYNAME);
    ASSERT_EQ(rows.size(), std::size_t(persons));
    ASSERT_EQ(PersonIndexCount, ULONG(persons));
    // Row n must be the label of the nth entry in PersonIndex, so this checks the order of the
    // rows as well as their text.
    for (ULONG n = 0; n < PersonIndexCount; ++n) {
        // Each label decoded on its own, the long way.
        std::string label(RecordTable[PersonIndex[n]].label.view());
        // One slot for each byte is enough, since a character takes at least one byte of the
        // label.
        std::vector<char32_t> characters(label.size());
        std::size_t count = DecodeCodePoints(label, DisplayEncoding::Utf8, characters.data());
        std::string shown;
        for (std::size_t i = 0; i < count; ++i) {
            // Four bytes hold the longest UTF-8 sequence.
            unsigned char bytes[4];
            shown.append(reinterpret_cast<const char*>(bytes), EncodeUtf8(characters[i], bytes));
        }
        ASSERT_EQ(rows[n], shown) << "row " << n;
    }
    // The stray byte reads as Windows-1252: both spellings show the same letter.
    std::size_t muller = std::count_if(rows.begin(), rows.end(),
        [](const std::string& row) { return row.rfind("M\xC3\xBCller, ", 0) == 0; });
    // Two of the four spellings, the valid C3 BC and the lone FC, show as "Müller": 2500 + 2500 =
    // 5000 rows.
    EXPECT_EQ(muller, std::size_t(persons / 2));
}
