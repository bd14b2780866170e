// Opening a file: what is accepted and refused with which message, the header
// rows, and a refused file leaving the file before it as it was.
#include "engine/FileOpening.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/RecordIndex.h"
#include "queries/PersonLookup.h"
#include "queries/RecordListings.h"
#include "tests/FileChanges.h"
#include "tests/engine/GedFixture.h"

namespace {

// Writes small GEDCOM files into a fixture folder, opens them through the real opening code and
// compares the program-wide state that opening and indexing leave behind, such as the header rows,
// the person index, the person view and the last error code. An accepted file is indexed after
// OpenGedFile returns, so a test must wait for the index before it reads persons or rebuilds
// header rows. A refusal is checked through its return value, its code and the message box
// recorded for it. Because the state outlives a test, the recorded boxes are cleared before each
// one and the open file is closed after it.
class FileOpeningTest : public ::testing::Test {
protected:
    void SetUp() override { WinClearRecordedMessageBoxes(); }
    // The fixture's members are destroyed only after TearDown, so the GEDCOM file is closed while
    // folder still exists.
    void TearDown() override { CloseGedFile(); }

    // Opens lines written with \n, with CR LF line ends; the result of OpenGedFile.
    int Open(const std::string& lines, const std::string& name = "open.ged")
    {
        // Waiting happens only after a result of 1, and it lets callers read PersonIndexCount and
        // PersonView straight away. A failed wait is recorded as a test failure but does not
        // change the returned result.
        int result = OpenGedFile(folder.Write(name, WithLineEnds(lines, "\r\n")).c_str());
        if (result == 1) {
            EXPECT_TRUE(WaitForIndex());
        }
        return result;
    }

    // Copies the rows into strings of their own, so a result kept by a test does not change when a
    // later opening rebuilds HeaderLines. Only the first HeaderLineCount rows count as shown.
    static std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (USHORT r = 0; r < HeaderLineCount; ++r)
            rows.push_back(HeaderLines.rows[r].c_str());
        return rows;
    }

    // Clears the recorded boxes first, so the single box expected here is the one ShowFileError
    // makes from the current error code. ASSERT macros need a void function, hence EXPECT and the
    // separate return for an empty list, which keeps boxes[0] from being read out of range.
    static std::string FileErrorText()
    {
        WinClearRecordedMessageBoxes();
        ShowFileError();
        std::vector<MessageBoxRecord> boxes = WinRecordedMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (boxes.empty())
            return "";
        EXPECT_EQ(boxes[0].caption, "Kinscroll file open error");
        EXPECT_EQ(boxes[0].style, MB_OK);
        return boxes[0].text;
    }

    FixtureFolder folder;
};

// A minimal accepted file: a head with a source, one named person and a trailer. Several tests
// rely on its source XYZ and its single person.
const char* Family = "0 HEAD\n1 SOUR XYZ\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n";

TEST_F(FileOpeningTest, AcceptsAHeadFollowedByAPerson)
{
    ASSERT_EQ(Open(Family), 1);
    EXPECT_NE(GedFile, 0u);
    EXPECT_EQ(CurrentFilePath, folder.path + "/open.ged");
    EXPECT_EQ(PersonIndexCount, 1u);
    // The wait pointer is still the one last set, although BusyPointer is already false once
    // indexing has ended.
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), HPOINTER(SPTR_WAIT));
    EXPECT_FALSE(BusyPointer);
}

TEST_F(FileOpeningTest, RefusesFilesWithTheirCodeAndMessage)
{
    // Byte strings holding zeros are given an explicit length, since a plain literal would end at
    // its first zero. Some literals are split because an escape would otherwise swallow the next
    // character: \x7F followed by E would read as one longer hex number. Code 2 covers the SYST
    // head and UTF-16 or UTF-32 text, code 3 input without a head, and code 4 a head with no
    // person before the trailer or the end of the file.
    struct Case {
        std::string bytes;
        LONG code;
        const char* text;
    } cases[] = {
        { "0 HEAD\r\n1 SYST ABC\r\n0 @I1@ INDI\r\n", 2, "Not a supported GEDCOM file" },
        { "0 @I1@ INDI\r\n1 NAME A\r\n", 3, "Not a GEDCOM file" },
        { "0 HEAD\r\n0 @U1@ SUBM\r\n1 NAME S\r\n0 TRLR\r\n0 @I1@ INDI\r\n", 4, "Unknown file open error" },
        { "", 3, "Not a GEDCOM file" },
        { std::string("\x7F"
                      "ELF\x02\x01\x01\0\0\0\0\xFF\xFE\r\n\x89PNG",
              18),
            3, "Not a GEDCOM file" },
        { "\xFF\xFE" + std::string("0\0 \0H\0E\0A\0D\0", 12), 2, "Not a supported GEDCOM file" },
        { "\xFE\xFF"
                + std::string("\0"
                              "0\0 \0H\0E\0A\0D",
                    12),
            2, "Not a supported GEDCOM file" },
        { std::string("\xFF\xFE\0\0"
                      "0\0\0\0",
              8),
            2, "Not a supported GEDCOM file" },
        { std::string("\0\0\xFE\xFF\0\0\0"
                      "0",
              8),
            2, "Not a supported GEDCOM file" },
        { std::string("0\0 \0H\0E\0A\0D\0", 12), 2, "Not a supported GEDCOM file" },
        { std::string("\0"
                      "0\0 \0H\0E\0A\0D",
              12),
            2, "Not a supported GEDCOM file" },
        { "0 HEAD", 4, "Unknown file open error" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The trace above took n before it goes up here, so the number in a failure message is
        // also the one in the file name: trace 0 belongs to refused0.ged.
        std::string path = folder.Write("refused" + std::to_string(n++) + ".ged", c.bytes);
        WinClearRecordedMessageBoxes();
        EXPECT_EQ(OpenGedFile(path.c_str()), 0);
        EXPECT_EQ(FileErrorCode, c.code);
        EXPECT_EQ(GedFile, 0u);
        EXPECT_EQ(FileErrorText(), c.text);
    }
}

TEST_F(FileOpeningTest, RefusesWhatCannotBeOpened)
{
    ULONG alarms = WinRecordedAlarmCount();
    EXPECT_EQ(OpenGedFile((folder.path + "/missing.ged").c_str()), 0);
    EXPECT_EQ(FileErrorCode, 1);
    EXPECT_EQ(FileErrorText(), "File Not Found");
    // The folder itself is passed as the file: a directory is refused with the same code as a
    // missing file.
    EXPECT_EQ(OpenGedFile(folder.path.c_str()), 0);
    EXPECT_EQ(FileErrorCode, 1);
    EXPECT_GE(WinRecordedAlarmCount(), 1u);
    (void)alarms;

    std::string huge = folder.Write("huge.ged", Family);
    // Growing the file to 1 << 32 = 4294967296 bytes gives the first size that no longer fits in
    // 32 bits. The cast comes before the shift because shifting a 32-bit int that far is
    // undefined. The text at the start is the acceptable Family, so only the size can cause the
    // refusal.
    ASSERT_EQ(::truncate(huge.c_str(), off_t(1) << 32), 0);
    EXPECT_EQ(OpenGedFile(huge.c_str()), 0);
    EXPECT_EQ(FileErrorCode, FileTooLarge);
    EXPECT_EQ(FileErrorText(), "File too large: 4 GiB or more");
}

TEST_F(FileOpeningTest, RefusesAFileWithoutReadPermission)
{
    std::string path = folder.Write("locked.ged", Family);
    ::chmod(path.c_str(), 0200);
    // Mode 0200 leaves the owner only the write bit, but a superuser could read the file
    // regardless. The check therefore goes through ExpectAsOrdinaryUser.
    ExpectAsOrdinaryUser(folder.path, [&] { return OpenGedFile(path.c_str()) == 0 && FileErrorCode == 1; });
}

TEST_F(FileOpeningTest, AcceptsUtf8ByteOrderMarkAndEveryLineEnd)
{
    for (const char* end : { "\r", "\n", "\r\n", "\n\r" }) {
        SCOPED_TRACE(testing::PrintToString(end));
        std::string path = folder.Write("ends.ged", "\xEF\xBB\xBF" + WithLineEnds(Family, end));
        ASSERT_EQ(OpenGedFile(path.c_str()), 1);
        ASSERT_TRUE(WaitForIndex());
        EXPECT_EQ(HeaderInfo.source, "XYZ");
        EXPECT_EQ(PersonView.name, "Anna /Berg/");
        // Offsets count from the first byte of the file, so the HEAD record starts at 3, just
        // behind the three bytes of the mark.
        EXPECT_EQ(RecordTable[0].offset, 3u);
    }
}

TEST_F(FileOpeningTest, BuildsTheHeaderRows)
{
    ASSERT_EQ(Open("0 HEAD\n1 SOUR PAF\n2 VERS 5.5\n1 DATE 1 JAN 2000\n1 FILE tree.ged\n1 CHAR ANSEL\n"
                   "1 SOUR Later\n0 @U1@ SUBM\n1 NAME Anna Berg\n1 ADDR 12 Long Road\n2 CONT Smalltown\n"
                   "0 @I1@ INDI\n0 TRLR\n"),
        1);
    // The second SOUR replaces PAF, and the level 2 VERS gives no row. A missing destination still
    // keeps its row with an empty value, so the first four rows have fixed places. The CONT line
    // is shown indented without its tag, and CHAR is stored but not listed.
    EXPECT_EQ(Rows(),
        (std::vector<std::string> { "Source: Later", "Destination: ", "Date: 1 JAN 2000", "File: tree.ged",
            "Submitter Information:", " NAME Anna Berg", " ADDR 12 Long Road", "      Smalltown",
            "No Submission Information" }));
    EXPECT_EQ(HeaderInfo.characterSet, "ANSEL");
}

TEST_F(FileOpeningTest, CountsSubmitterAndSubmissionRows)
{
    ASSERT_EQ(
        Open("0 HEAD\n1 SOUR X\n0 @U1@ SUBM\n1 NAME S\n1 PHON 1\n0 @N1@ SUBN\n1 FAMF x\n0 @I1@ INDI\n"), 1);
    // Four header fields, a heading with two submitter rows, and a heading with one submission
    // row: 4 + 3 + 2 = 9.
    EXPECT_EQ(HeaderLineCount, 9);
    std::vector<std::string> rows = Rows();
    EXPECT_EQ(rows[4], "Submitter Information:");
    EXPECT_EQ(rows[6], " PHON 1");
    EXPECT_EQ(rows[7], "Submission Information:");
    EXPECT_EQ(rows[8], " FAMF x");

    ASSERT_EQ(Open("0 HEAD\n0 @I1@ INDI\n"), 1);
    // Without either record, one "No ..." row stands in for each heading: 4 + 1 + 1 = 6.
    EXPECT_EQ(HeaderLineCount, 6);
    EXPECT_EQ(Rows()[4], "No Submitter Information");
    EXPECT_EQ(Rows()[5], "No Submission Information");
}

TEST_F(FileOpeningTest, KeepsFortyRowsOfALongSubmitterAndCutsLongRows)
{
    // The longest value one line piece carries: "Source: " and it make 132 characters.
    std::string lines = "0 HEAD\n1 SOUR " + std::string(124, 's') + "\n0 @U1@ SUBM\n";
    for (int i = 0; i < 50; ++i)
        lines += "1 NOTE line " + std::to_string(i) + " " + std::string(90, 'n') + "\n";
    lines += "0 @N1@ SUBN\n1 FAMF x\n0 @I1@ INDI\n0 TRLR\n";
    ASSERT_TRUE(OpenAndIndex(folder.Write("long.ged", WithLineEnds(lines, "\r"))));
    EXPECT_EQ(HeaderInfo.source.size(), 124u);
    EXPECT_EQ(HeaderInfo.submitterCount, 40);
    EXPECT_EQ(HeaderInfo.submitterLines[39].size(), 79u);
    EXPECT_EQ(HeaderInfo.submissionCount, 1);
    // Four fields and two headings make the 6. The submission row is still found, although ten
    // submitter lines before it were dropped.
    EXPECT_EQ(HeaderLineCount, 6 + 40 + 1);
    // The stored source keeps its 124 characters, but the row with its 8-character label would
    // need 132 and loses the last one.
    EXPECT_EQ(HeaderLines.rows[0].size(), 131u);
    EXPECT_EQ(HeaderLines.rows[5].view(), " " + std::string(HeaderInfo.submitterLines[0].view()));
}

TEST_F(FileOpeningTest, ARefusedSecondFileLeavesTheFirstOpenAndCurrent)
{
    ASSERT_EQ(Open("0 HEAD\n1 SOUR First\n0 @I1@ INDI\n1 NAME Anna /Berg/\n1 FAMS @F1@\n0 @I2@ INDI\n"
                   "1 NAME Per /Ek/\n0 @F1@ FAM\n1 HUSB @I1@\n0 TRLR\n",
                  "first.ged"),
        1);
    HFILE first = GedFile;
    ListPersonRecord("@I1@");
    ASSERT_EQ(PersonLines.rowCount, 3);
    // The three files fail at different depths: the first has a readable source and submitter but
    // no person, the second an unsupported head, the third no head. The first would show up as
    // "Source: Second" if header data were taken over before the file is accepted.
    for (const char* refused :
        { "0 HEAD\n1 SOUR Second\n0 @U1@ SUBM\n0 TRLR\n", "0 HEAD\n1 SYST x\n", "junk" }) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(Open(refused, "second.ged"), 0);
        EXPECT_EQ(GedFile, first);
        EXPECT_EQ(CurrentFilePath, folder.path + "/first.ged");
        EXPECT_EQ(HeaderInfo.source, "First");
        EXPECT_EQ(HeaderLines.rows[0], "Source: First");
        EXPECT_EQ(PersonIndexCount, 2u);
        EXPECT_EQ(PersonLines.rowCount, 3);
        EXPECT_TRUE(IndexingDone.load());
        EXPECT_TRUE(PersonViewValid.load());
        EXPECT_EQ(FirstPersonId, "@I1@");
        // These lookups show that the first file's index and handle still work together: one steps
        // to the next person, the other takes a husband's name by way of the family record.
        ASSERT_EQ(LoadPersonView(SearchAfter, "@I1@"), 1);
        EXPECT_EQ(PersonView.name, "Per /Ek/");
        ASSERT_EQ(LoadPersonView(SearchThis, "@I1@"), 1);
        EXPECT_EQ(PersonView.families[0].husbandName, "Anna /Berg/");
    }
    // The refused file was closed: the next handle opened is its old one again.
    HFILE probe = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen((folder.path + "/second.ged").c_str(), &probe, &action, 0, FILE_NORMAL,
                  OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, nullptr),
        NO_ERROR);
    // The first file still holds its handle, so first + 1 is the next free one. A handle kept by
    // any of the three refusals would push the probe higher.
    EXPECT_EQ(probe, first + 1);
    DosClose(probe);
}

TEST_F(FileOpeningTest, AnAcceptedSecondFileReplacesTheFirst)
{
    // The first file is read to its end (no TRLR), which must not end the second file's reading.
    ASSERT_EQ(Open("0 HEAD\n0 @I1@ INDI\n1 NAME Anna /Berg/\n", "first.ged"), 1);
    EXPECT_TRUE(CurrentLine.endOfFile);
    ASSERT_EQ(
        Open("0 HEAD\n1 SOUR Second\n0 @X1@ INDI\n1 NAME Per /Ek/\n0 @X2@ INDI\n0 TRLR\n", "second.ged"), 1);
    EXPECT_EQ(CurrentFilePath, folder.path + "/second.ged");
    EXPECT_EQ(PersonIndexCount, 2u);
    // The person in view is the second in the file, the one without a NAME, so the view does not
    // simply start at the first person record.
    EXPECT_EQ(PersonView.id, "@X2@");
    EXPECT_EQ(HeaderInfo.source, "Second");
}

// How many UM_FILECHANGED notices wait for the window, taking them.
int ChangeNotices(HWND client)
{
    int notices = 0;
    QMSG message;
    // The queue is emptied, including messages that are not counted, so a later call sees only
    // what was posted since this one.
    while (WinTakePostedMessage(message))
        notices += message.hwnd == client && message.msg == UM_FILECHANGED;
    return notices;
}

TEST_F(FileOpeningTest, AFileChangedOnDiskIsReportedOnceAndStaysUnreadUntilAnotherIsAccepted)
{
    HWND client = WinAddWindowHandle();
    // Set before the file is opened, so that a change notice has a window to go to.
    MainClient = client;
    ASSERT_EQ(Open(Family, "family.ged"), 1);
    std::string path = folder.path + "/family.ged";
    EXPECT_TRUE(GedFileUnchanged());
    ChangeFile(path, FileChange::ReplacedByRename, "junk");
    EXPECT_FALSE(GedFileUnchanged());
    // The second check still answers false but posts nothing more, which is why a single notice is
    // expected below.
    EXPECT_FALSE(GedFileUnchanged());
    EXPECT_EQ(ChangeNotices(client), 1);

    // Opened again and refused, the file that stays open is the changed one.
    EXPECT_EQ(OpenGedFile(path.c_str()), 0);
    EXPECT_EQ(FileErrorCode, 3);
    EXPECT_FALSE(GedFileUnchanged());
    EXPECT_EQ(ChangeNotices(client), 0);

    ChangeFile(path, FileChange::ReplacedByRename, WithLineEnds(Family, "\n"));
    // Accepting the file anew makes its present state the one compared against, and a later change
    // is reported again.
    ASSERT_EQ(OpenGedFile(path.c_str()), 1);
    ASSERT_TRUE(WaitForIndex());
    EXPECT_TRUE(GedFileUnchanged());
    ChangeFile(path, FileChange::Removed, "");
    EXPECT_FALSE(GedFileUnchanged());
    // The notice from the check above is already in the queue, so clearing MainClient does not
    // lose it. It is cleared before the handle is removed, so it never names a removed window.
    MainClient = 0;
    EXPECT_EQ(ChangeNotices(client), 1);
    WinRemoveWindowHandle(client);
}

// The reader starts afresh for every file: a file refused on its own is refused
// after another file too, whatever that file's last line left in the reader.
TEST_F(FileOpeningTest, AFileRefusedOnItsOwnIsRefusedAfterAnotherFile)
{
    // A first line of a level and an id takes its tag from an earlier line's
    // second word: on its own there is none, so the file has no HEAD.
    const std::string refused = "0 @H@\n1 SOUR x\n0 @I1@ INDI\n0 TRLR\n";
    // Sets the baseline with no earlier file open in this test. The same text must get the same
    // code below.
    EXPECT_EQ(Open(refused, "alone.ged"), 0);
    EXPECT_EQ(FileErrorCode, 3);
    // The listing of this file's person ends with HEAD as the last second word read.
    ASSERT_EQ(Open("0 HEAD\n0 @I1@ INDI\n1 NOTE HEAD\n0 TRLR\n", "before.ged"), 1);
    ListPersonRecord("@I1@");
    ASSERT_EQ(PersonLines.rowCount, 2);
    // If the leftover HEAD were used as this first line's tag, the file would pass as having a
    // head, and with a person following it would be accepted.
    EXPECT_EQ(Open(refused, "after.ged"), 0);
    EXPECT_EQ(FileErrorCode, 3);
    EXPECT_EQ(CurrentFilePath, folder.path + "/before.ged");
}

// Blank lines and the pieces of long lines repeat the line before them: the
// header fields and the submitter rows pass over them.
TEST_F(FileOpeningTest, HeaderReadersPassOverLinesWithoutALevelOfTheirOwn)
{
    // The string has no line end, so whatever is appended continues the same long line and is read
    // as its next piece. The 124 letters make the first piece end exactly there, which lets the
    // next one look like a line with a level.
    std::string note = "1 NOTE " + std::string(124, 'n'); // 131 bytes and the LF of the line before
    ASSERT_EQ(Open("0 HEAD\n\n1 SOUR PAF\n\n1 DATE 1 JAN 2000\n  \n0 @U1@ SUBM\n\n1 NAME Anna Berg\n" + note
                       + "1 NAME piece\n1 EMAIL x@y.org\n" + note + "0 @I7@ INDI\n1 _EMAIL a@b.org\n\n"
                       + "0 @N1@ SUBN\n \n1 FAMF x\n0 @I1@ INDI\n0 TRLR\n"),
        1);
    std::vector<std::string> rows = Rows();
    // Four fields, a heading with five submitter rows, and a heading with one submission row: 4 +
    // 6 + 2 = 12. The piece "1 NAME piece" and the blank lines add none.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], "Source: PAF");
    EXPECT_EQ(rows[2], "Date: 1 JAN 2000");
    EXPECT_EQ(rows[4], "Submitter Information:");
    EXPECT_EQ(rows[5], " NAME Anna Berg");
    EXPECT_EQ(rows[6].substr(0, 13), " NOTE nnnnnnn");
    EXPECT_EQ(rows[7], " EMAIL x@y.org");
    EXPECT_EQ(rows[8].substr(0, 6), " NOTE ");
    EXPECT_EQ(rows[9], " _EMAIL a@b.org");
    EXPECT_EQ(rows[10], "Submission Information:");
    EXPECT_EQ(rows[11], " FAMF x");
    // The piece that reads "0 @I7@ INDI" is no person, and the scan went on to @I1@.
    EXPECT_EQ(PersonIndexCount, 1u);
    EXPECT_EQ(FirstPersonId, "@I1@");
}

// A submitter or submission record after the first person supplies the header
// rows once indexing has ended; one before the persons is not replaced.
TEST_F(FileOpeningTest, SubmitterAndSubmissionAfterThePersonsShowOnceIndexed)
{
    const std::string persons = "0 @I1@ INDI\n1 NAME Anna /Berg/\n0 @I2@ INDI\n";
    struct LaterCase {
        std::string lines;
        std::vector<std::string> rows;
    };
    // In the first case two submitters follow the persons and the earlier one wins. In the second
    // the early submitter stays while the missing submission is still filled in from the end. In
    // the third only a submission exists.
    const LaterCase cases[] = {
        { "0 HEAD\n1 SOUR X\n" + persons + "0 @U1@ SUBM\n1 NAME Sub Mitter\n\n2 CONT more\n0 @N1@ SUBN\n1 FAMF f\n"
                + "0 @U2@ SUBM\n1 NAME Second\n0 TRLR\n",
            { "Submitter Information:", " NAME Sub Mitter", "      more", "Submission Information:", " FAMF f" } },
        { "0 HEAD\n1 SOUR X\n0 @U1@ SUBM\n1 NAME Early\n" + persons + "0 @U2@ SUBM\n1 NAME Late\n"
                + "0 @N1@ SUBN\n1 FAMF f\n0 TRLR\n",
            { "Submitter Information:", " NAME Early", "Submission Information:", " FAMF f" } },
        { "0 HEAD\n1 SOUR X\n" + persons + "0 @N1@ SUBN\n1 FAMF f\n0 TRLR\n",
            { "No Submitter Information", "Submission Information:", " FAMF f" } },
    };
    for (const LaterCase& c : cases) {
        SCOPED_TRACE(c.lines);
        for (const char* end : { "\r\n", "\n", "\r" }) {
            ASSERT_TRUE(OpenAndIndex(folder.Write("later.ged", WithLineEnds(c.lines, end))));
            // Must follow the finished indexing, since the rows are not rebuilt while it runs.
            ASSERT_TRUE(RenewHeaderLines());
            std::vector<std::string> rows = Rows();
            // Guards the begin() + 4 below, which skips the four header field rows.
            ASSERT_GE(rows.size(), 4u);
            EXPECT_EQ(std::vector<std::string>(rows.begin() + 4, rows.end()), c.rows);
            EXPECT_EQ(rows[0], "Source: X");
            EXPECT_TRUE(WinRecordedMessageBoxes().empty());
        }
    }
}

TEST_F(FileOpeningTest, ReadsALaterSubmitterPast2GiB)
{
    // The offset is 2147483648 + 4096 = 2147487744, above the largest signed 32-bit value, so a
    // signed 32-bit file position could not reach the record.
    std::uint64_t far = TwoGiB + 4096;
    std::string path = WriteSparse(folder, "far.ged", "0 HEAD\r", far, "0 @U1@ SUBM\r1 NAME Far Away\r0 TRLR\r");
    ASSERT_TRUE(IndexFrom(path, far));
    // A submitter already present is not replaced, so the counts are zeroed to make
    // ReadLaterSubmitter fetch the record from the far offset itself.
    HeaderInfo.submitterCount = 0;
    HeaderInfo.submissionCount = 0;
    ReadLaterSubmitter();
    ASSERT_EQ(HeaderInfo.submitterCount, 1);
    EXPECT_EQ(HeaderInfo.submitterLines[0], "NAME Far Away");
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(FileOpeningTest, HeaderRowsAreNotBuiltAgainWhileIndexingRuns)
{
    ASSERT_EQ(Open(Family), 1);
    // Open has already waited for the index, so the flag can be set by hand to imitate a running
    // one without a real indexer changing it meanwhile.
    IndexingDone.store(false);
    EXPECT_FALSE(RenewHeaderLines());
    IndexingDone.store(true);
    EXPECT_TRUE(RenewHeaderLines());
    EXPECT_EQ(Rows()[0], "Source: XYZ");
}

} // namespace
