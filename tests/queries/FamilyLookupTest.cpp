// Family lookup: husband, wife and children read again from the file.
#include "queries/FamilyLookup.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/RecordIndex.h"
#include "tests/FileChanges.h"
#include "tests/engine/GedFixture.h"

namespace {

class FamilyLookupTest : public ::testing::Test {
protected:
    void TearDown() override { CloseGedFile(); }

    void Index(const std::string& lines)
    {
        ASSERT_TRUE(OpenAndIndex(folder.Write("families.ged", WithLineEnds(lines, "\n")))) << FileErrorCode;
        WinClearRecordedMessageBoxes();
    }

    FixtureFolder folder;
};

TEST_F(FamilyLookupTest, ReadsLevelOneHusbandWifeAndChildren)
{
    std::string lines = "0 HEAD\n0 @I1@ INDI\n0 @F1@ FAM\n1 WIFE @I2@\n1 MARR\n2 HUSB @I8@\n1 WIFE @I3@\n";
    for (int i = 1; i <= 25; ++i)
        lines += "1 CHIL @C" + std::to_string(i) + "@\n";
    Index(lines + "1 CHIL\n0 @F2@ FAM\n1 HUSB @I1@\n0 TRLR\n");
    ASSERT_EQ(FindFamily("@F1@"), 1);
    EXPECT_EQ(FamilyRecord.husbandId, "");
    EXPECT_EQ(FamilyRecord.wifeId, "@I3@");
    EXPECT_EQ(FamilyRecord.childCount, 20);
    EXPECT_EQ(FamilyRecord.childIds[0], "@C1@");
    EXPECT_EQ(FamilyRecord.childIds[19], "@C20@");
    // The last family before TRLR stops there and leaves the file at its start.
    ASSERT_EQ(FindFamily("@F2@"), 1);
    EXPECT_EQ(FamilyRecord.husbandId, "@I1@");
    EXPECT_EQ(FamilyRecord.childCount, 0);
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.tag, "TRLR");
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(FamilyLookupTest, ReadsAFamilyPast2GiB)
{
    std::uint64_t far = TwoGiB + TwoGiB / 2;
    std::string path = WriteSparse(
        folder, "far.ged", "0 HEAD\r", far, "0 @F1@ FAM\r1 HUSB @I1@\r1 WIFE @I2@\r1 CHIL @I3@\r0 TRLR\r");
    ASSERT_TRUE(IndexFrom(path, far));
    WinClearRecordedMessageBoxes();
    ASSERT_EQ(FindFamily("@F1@"), 1);
    EXPECT_EQ(FamilyRecord.husbandId, "@I1@");
    EXPECT_EQ(FamilyRecord.wifeId, "@I2@");
    EXPECT_EQ(FamilyRecord.childCount, 1);
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.tag, "TRLR");
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(FamilyLookupTest, MissingIdsLeaveTheLastFamilyAsItWas)
{
    Index("0 HEAD\n0 @I1@ INDI\n0 @F1@ FAM\n1 HUSB @I1@\n0 @I2@ INDI\n0 @F1@ FAM\n1 HUSB @I2@\n");
    // Two families with one id: the first in file order; no TRLR: read to the end.
    ASSERT_EQ(FindFamily("@F1@"), 1);
    EXPECT_EQ(FamilyRecord.husbandId, "@I1@");
    EXPECT_EQ(FindFamily("@f1@"), -1);
    EXPECT_EQ(FindFamily("@F404@"), -1);
    EXPECT_EQ(FamilyRecord.husbandId, "@I1@");
    CloseGedFile();
    Index("0 HEAD\n0 @I1@ INDI\n0 TRLR\n");
    EXPECT_EQ(FindFamily("@F1@"), -1);
    EXPECT_EQ(FamilyRecord.husbandId, "@I1@");
}

TEST_F(FamilyLookupTest, VoidPointersPointAtNobody)
{
    Index("0 HEAD\n0 @I1@ INDI\n0 @F1@ FAM\n1 HUSB @VOID@\n1 WIFE @I2@\n1 WIFE @VOID@\n1 CHIL @VOID@\n"
          "1 CHIL @I3@\n1 CHIL @VOID@\n0 TRLR\n");
    ASSERT_EQ(FindFamily("@F1@"), 1);
    EXPECT_EQ(FamilyRecord.husbandId, "");
    EXPECT_EQ(FamilyRecord.wifeId, "@I2@");
    ASSERT_EQ(FamilyRecord.childCount, 1);
    EXPECT_EQ(FamilyRecord.childIds[0], "@I3@");
}

TEST_F(FamilyLookupTest, FamilyEndingInsideItsLastLine)
{
    Index("0 HEAD\n0 @I1@ INDI\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I");
    ASSERT_EQ(FindFamily("@F1@"), 1);
    EXPECT_EQ(FamilyRecord.husbandId, "@I1@");
    EXPECT_EQ(FamilyRecord.wifeId, "@I");
}

TEST_F(FamilyLookupTest, AFamilyOfAFileChangedOnDiskIsNotRead)
{
    Index("0 HEAD\n0 @I1@ INDI\n0 @F1@ FAM\n1 HUSB @I1@\n0 TRLR\n");
    ASSERT_EQ(FindFamily("@F1@"), 1);
    ChangeFile(
        folder.path + "/families.ged", FileChange::RewrittenOtherSize, "0 HEAD\n0 @F1@ FAM\n1 WIFE @I9@\n");
    ULONG reads = ULONG(DosFileSystemReads());
    EXPECT_EQ(FindFamily("@F1@"), -1);
    EXPECT_EQ(ULONG(DosFileSystemReads()), reads);
    EXPECT_EQ(FamilyRecord.husbandId, "@I1@");
    EXPECT_EQ(FamilyRecord.wifeId, "");
}

// A blank line after a CHIL, HUSB or WIFE line repeats it with an empty value:
// it is passed over and counts no child.
TEST_F(FamilyLookupTest, LinesWithoutALevelOfTheirOwnArePassedOver)
{
    // With CR ends, where an empty line is a line of its own; the piece of the NOTE begins with "1 CHIL".
    std::string lines = "0 HEAD\n0 @I1@ INDI\n0 @F1@ FAM\n1 HUSB @I1@\n\n1 WIFE @I2@\n \n1 CHIL @I3@\n\n1 NOTE "
        + std::string(125, 'n') + "1 CHIL @I9@\n0 TRLR\n";
    ASSERT_TRUE(OpenAndIndex(folder.Write("blank.ged", WithLineEnds(lines, "\r"))));
    ASSERT_EQ(FindFamily("@F1@"), 1);
    EXPECT_EQ(FamilyRecord.husbandId, "@I1@");
    EXPECT_EQ(FamilyRecord.wifeId, "@I2@");
    EXPECT_EQ(FamilyRecord.childCount, 1);
    EXPECT_EQ(FamilyRecord.childIds[0], "@I3@");
}

} // namespace
