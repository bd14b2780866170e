// Full record listings: the raw rows of a record, where a record ends, and the
// limits of the buffers.
#include "queries/RecordListings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RecordIndex.h"
#include "tests/FileChanges.h"
#include "tests/engine/GedFixture.h"

namespace {

// The three listings go to the program-wide PersonLines, FamilyLines and OtherLines. Each call
// replaces the rows of its own buffer and leaves the other two alone.
class RecordListingsTest : public ::testing::Test {
protected:
    void TearDown() override { CloseGedFile(); }

    // The line end shows in the rows. With CR LF a row begins with a blank where the LF of the
    // line before stood; with LF or CR alone it does not.
    void Index(const std::string& lines, const char* end = "\r\n")
    {
        ASSERT_TRUE(OpenAndIndex(folder.Write("records.ged", WithLineEnds(lines, end)))) << FileErrorCode;
    }

    // Only the first rowCount rows count as listed; whatever the buffer holds after them is left
    // out.
    static std::vector<std::string> Rows(const RecordLines& lines)
    {
        std::vector<std::string> rows;
        for (USHORT r = 0; r < lines.rowCount; ++r)
            rows.push_back(lines.rows[r].c_str());
        return rows;
    }

    FixtureFolder folder;
};

const char* Records
    = "0 HEAD\n1 SOUR X\n2 VERS 1\n0 @I1@ INDI\n1 NAME A /B/\n1 SEX F\n0 @I2@ INDI\n1 NAME C /D/\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n0 @N1@ NOTE Text\n1 CONT more\n0 TRLR\n";

TEST_F(RecordListingsTest, ListsARecordUpToTheNextOne)
{
    Index(Records);
    ListPersonRecord("@I1@");
    // A record ends at the next line of level 0, here the one of @I2@, which is not listed.
    EXPECT_EQ(Rows(PersonLines), (std::vector<std::string> { " 0 @I1@ INDI", " 1 NAME A /B/", " 1 SEX F" }));
    // Listing twice shows the record once.
    ListPersonRecord("@I1@");
    EXPECT_EQ(PersonLines.rowCount, 3);
    ListFamilyRecord("@F1@");
    EXPECT_EQ(Rows(FamilyLines), (std::vector<std::string> { " 0 @F1@ FAM", " 1 HUSB @I1@" }));
    ListOtherRecord("@N1@");
    EXPECT_EQ(Rows(OtherLines), (std::vector<std::string> { " 0 @N1@ NOTE Text", " 1 CONT more" }));
    ListOtherRecord("HEAD");
    // "0 HEAD" has no blank before it because no line end comes before the first line of the file.
    EXPECT_EQ(Rows(OtherLines), (std::vector<std::string> { "0 HEAD", " 1 SOUR X", " 2 VERS 1" }));
    ListPersonRecord("@I404@");
    // An unknown id empties the buffer, so the three rows of @I1@ do not stay on show.
    EXPECT_EQ(PersonLines.rowCount, 0);
    ListOtherRecord("@I1@");
    // A person's id is not found among the other records, although the file has it, and the rows
    // of HEAD are gone.
    EXPECT_EQ(OtherLines.rowCount, 0);
}

TEST_F(RecordListingsTest, ListsEveryRecordWithTheIdInIndexOrder)
{
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME Zed /Z/\n0 @I2@ INDI\n0 @I1@ INDI\n1 NAME Al /A/\n0 @N1@ NOTE one\n"
          "0 @N1@ NOTE two\n0 TRLR\n",
        "\n");
    ListPersonRecord("@I1@");
    // Persons are listed in label order, so Al comes first although his record is the later one in
    // the file.
    EXPECT_EQ(Rows(PersonLines),
        (std::vector<std::string> { "0 @I1@ INDI", "1 NAME Al /A/", "0 @I1@ INDI", "1 NAME Zed /Z/" }));
    ListOtherRecord("@N1@");
    EXPECT_EQ(Rows(OtherLines), (std::vector<std::string> { "0 @N1@ NOTE one", "0 @N1@ NOTE two" }));
}

TEST_F(RecordListingsTest, ListsRecordsPast2GiB)
{
    std::uint64_t far = TwoGiB + 4096;
    std::string path = WriteSparse(folder, "far.ged", "0 HEAD\r", far,
        "0 @I1@ INDI\r1 NAME A /B/\r0 @F1@ FAM\r1 HUSB @I1@\r0 @N1@ NOTE Far\r1 CONT away\r0 TRLR\r");
    ASSERT_TRUE(IndexFrom(path, far));
    // This test does not go through Index() and gives the buffers their rows itself, with the same
    // limits that the test of full buffers below finds: 300, 100 and 300.
    ASSERT_TRUE(RenewRecordLines(PersonLines, 300) && RenewRecordLines(FamilyLines, 100)
        && RenewRecordLines(OtherLines, 300));
    WinClearRecordedMessageBoxes();
    ListPersonRecord("@I1@");
    EXPECT_EQ(Rows(PersonLines), (std::vector<std::string> { "0 @I1@ INDI", "1 NAME A /B/" }));
    ListFamilyRecord("@F1@");
    EXPECT_EQ(Rows(FamilyLines), (std::vector<std::string> { "0 @F1@ FAM", "1 HUSB @I1@" }));
    ListOtherRecord("@N1@");
    EXPECT_EQ(Rows(OtherLines), (std::vector<std::string> { "0 @N1@ NOTE Far", "1 CONT away" }));
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(RecordListingsTest, StopsAtTheBuffersRowsAndCutsLongRows)
{
    std::string lines = "0 HEAD\n0 @I1@ INDI\n";
    // With its level-0 line the person has 320 lines, 20 more than there are rows, and the family
    // below has 120 for 100 rows. The surplus is dropped.
    for (int i = 0; i < 319; ++i)
        lines += "1 NOTE " + std::to_string(i) + "\n";
    lines += "0 @F1@ FAM\n";
    for (int i = 0; i < 119; ++i)
        lines += "1 CHIL @I" + std::to_string(i) + "@\n";
    lines += "0 @N1@ NOTE x\n1 NOTE " + std::string(130, 'n') + "\n0 TRLR\n";
    Index(lines, "\r");
    ListPersonRecord("@I1@");
    EXPECT_EQ(PersonLines.rowCount, 300);
    // Row 0 is the INDI line, so NOTE number i stands in row i + 1 and the last row holds number
    // 298.
    EXPECT_EQ(PersonLines.rows[299], "1 NOTE 298");
    ListFamilyRecord("@F1@");
    EXPECT_EQ(FamilyLines.rowCount, 100);
    ListOtherRecord("@N1@");
    // The 137-byte line comes as a text of 132 characters, kept whole, and the rest.
    ASSERT_EQ(OtherLines.rowCount, 3);
    EXPECT_EQ(OtherLines.rows[1].view(), "1 NOTE " + std::string(125, 'n'));
    // Of the 130 letters, 125 fit in the first text after the 7 characters of "1 NOTE "; the other
    // 5 make a row without a level.
    EXPECT_EQ(OtherLines.rows[2], "nnnnn");
}

// TRLR ends the last record without being listed. Without a TRLR the end of the file ends it, and
// a last line that has no line end is still listed.
TEST_F(RecordListingsTest, LastRecordStopsBeforeTrlrOrAtTheEnd)
{
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME A /B/\n0 TRLR\n");
    ListPersonRecord("@I1@");
    EXPECT_EQ(PersonLines.rowCount, 2);
    CloseGedFile();
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME A /B/\n1 SEX", "\n");
    ListPersonRecord("@I1@");
    EXPECT_EQ(Rows(PersonLines), (std::vector<std::string> { "0 @I1@ INDI", "1 NAME A /B/", "1 SEX" }));
}

TEST_F(RecordListingsTest, AFileChangedOnDiskListsNothing)
{
    Index(Records);
    ChangeFile(folder.path + "/records.ged", FileChange::Truncated, "", 40);
    // The count must not move during the three calls: a listing of a changed file gives up before
    // it reads.
    ULONG reads = ULONG(DosFileSystemReads());
    ListPersonRecord("@I1@");
    ListFamilyRecord("@F1@");
    ListOtherRecord("@N1@");
    EXPECT_EQ(ULONG(DosFileSystemReads()), reads);
    EXPECT_EQ(Rows(PersonLines), std::vector<std::string> {});
    EXPECT_EQ(Rows(FamilyLines), std::vector<std::string> {});
    EXPECT_EQ(Rows(OtherLines), std::vector<std::string> {});
}

// A line longer than the text shows whole over several rows, whatever its pieces
// begin with, and blank lines show as rows of the record they stand in.
TEST_F(RecordListingsTest, LinesWithoutALevelOfTheirOwnShowAsRows)
{
    const std::string url = "0 @N1@ NOTE http://" + std::string(113, 'u'); // 132 bytes, then a piece
    const std::string note = "1 NOTE " + std::string(125, 'n');
    Index("0 HEAD\n0 @I1@ INDI\n" + note + "1 NAME Anna /Berg/\n\n1 SEX F\n" + url + "0 @X1@ INDI\n\n1 CONT c\n"
            + "0 TRLR\n",
        "\r");
    ListPersonRecord("@I1@");
    EXPECT_EQ(Rows(PersonLines),
        (std::vector<std::string> { "0 @I1@ INDI", note, "1 NAME Anna /Berg/", "", "1 SEX F" }));
    ListOtherRecord("@N1@");
    EXPECT_EQ(Rows(OtherLines), (std::vector<std::string> { url, "0 @X1@ INDI", "", "1 CONT c" }));
    // The header record, too, lists a blank line after its level-0 line.
    CloseGedFile();
    // With CR ends the empty line is a line of its own. It has no level, so it does not end the
    // header.
    Index("0 HEAD\n\n1 SOUR X\n0 @I1@ INDI\n0 TRLR\n", "\r");
    ListOtherRecord("HEAD");
    EXPECT_EQ(Rows(OtherLines), (std::vector<std::string> { "0 HEAD", "", "1 SOUR X" }));
}

} // namespace
