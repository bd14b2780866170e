// Person lookup and navigation: which person a key and a direction give, what
// is read of the person, and the families and names around them.
#include "queries/PersonLookup.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/RecordIndex.h"
#include "tests/FileChanges.h"
#include "tests/engine/GedFixture.h"

namespace {

// Every test works on a file written to its own folder, while the results land in the program-wide
// PersonRecord and PersonView. What one lookup leaves in them is still there for the next one, and
// several tests below rely on that.
class PersonLookupTest : public ::testing::Test {
protected:
    // The recorded boxes belong to the whole test program, so those of an earlier test would
    // otherwise turn up in Boxes().
    void SetUp() override { WinClearRecordedMessageBoxes(); }
    void TearDown() override { CloseGedFile(); }

    // An ASSERT in a helper ends only the helper, so after a failed indexing the test itself runs
    // on; the first failure reported is the one to look at.
    void Index(const std::string& lines)
    {
        ASSERT_TRUE(OpenAndIndex(folder.Write("persons.ged", WithLineEnds(lines, "\r\n")))) << FileErrorCode;
        // Boxes shown while indexing are dropped here, so that Boxes() gives only what the lookups
        // showed.
        WinClearRecordedMessageBoxes();
    }

    // Each text is closed with a semicolon, so one comparison checks the number, the order and the
    // texts of the boxes: "300;300;" is two boxes, "600;" is one and an empty string is none.
    static std::string Boxes()
    {
        std::string texts;
        for (const MessageBoxRecord& box : WinRecordedMessageBoxes())
            texts += box.text + ";";
        return texts;
    }

    FixtureFolder folder;
};

// Label order: Berg, Anna (I3) - Berg, Cecilia (I1) - Ek, Bo (I2).
const char* Three = "0 HEAD\n0 @I1@ INDI\n1 NAME Cecilia /Berg/\n0 @I2@ INDI\n1 NAME Bo /Ek/\n"
                    "0 @I3@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n";

// FindPerson fills PersonRecord and LoadPersonView fills PersonView. The two differ when they give
// -1: the view keeps the person it had, while the record may already have been overwritten.
TEST_F(PersonLookupTest, DirectionsFollowLabelOrder)
{
    Index(Three);
    // No lookup has been made yet: indexing alone leaves the view at the first person in label
    // order, which is the last one in the file.
    EXPECT_EQ(PersonView.id, "@I3@");
    // The key is the person to start from and shown is the id in the view afterwards. For the
    // cases with -1 that is @I1@, the person loaded before each case. The @i2@ case shows that ids
    // are compared with regard to case.
    struct Case {
        LONG direction;
        const char* key;
        int result;
        const char* shown;
    } cases[] = {
        { SearchThis, "@I2@", 1, "@I2@" },
        { SearchAfter, "@I3@", 1, "@I1@" },
        { SearchAfter, "@I1@", 1, "@I2@" },
        { SearchBefore, "@I2@", 1, "@I1@" },
        { SearchBefore, "@I3@", -1, "@I1@" },
        { SearchAfter, "@I2@", -1, "@I1@" },
        { SearchThis, "", -1, "@I1@" },
        { SearchThis, "@I9@", -1, "@I1@" },
        { SearchThis, "@i2@", -1, "@I1@" },
    };
    ASSERT_EQ(LoadPersonView(SearchThis, "@I1@"), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.direction) + c.key);
        // Back to @I1@ before every case, so that a case with -1 can be seen to leave the view
        // alone and no case depends on the one before it.
        ASSERT_EQ(LoadPersonView(SearchThis, "@I1@"), 1);
        EXPECT_EQ(LoadPersonView(c.direction, c.key), c.result);
        EXPECT_EQ(PersonView.id, c.shown);
    }
    // Before the first: the first is read all the same; after the last: nothing.
    EXPECT_EQ(FindPerson(SearchBefore, "@I3@"), -1);
    // The result is -1 and yet the record is filled, so a caller has to go by the result and not
    // by whether PersonRecord has an id.
    EXPECT_EQ(PersonRecord.id, "@I3@");
    EXPECT_EQ(FindPerson(SearchAfter, "@I2@"), -1);
    EXPECT_EQ(PersonRecord.id, "");
    EXPECT_EQ(Boxes(), "");
}

// Direction 3 is none of the known ones. The search does not stop at the first entry with the id:
// the two entries for @I1@ give a box each, and @I2@ gives none.
TEST_F(PersonLookupTest, UnknownDirectionShowsError300ForEveryEntryWithTheId)
{
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME A /A/\n0 @I1@ INDI\n1 NAME B /B/\n0 @I2@ INDI\n0 TRLR\n");
    EXPECT_EQ(LoadPersonView(3, "@I1@"), -1);
    EXPECT_EQ(Boxes(), "300;300;");
}

TEST_F(PersonLookupTest, TwoPersonsWithOneIdFindTheEarlierInLabelOrder)
{
    // Zed stands first in the file, but Alpha sorts before Zeta, so the record found is the second
    // one.
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME Zed /Zeta/\n0 @I1@ INDI\n1 NAME Al /Alpha/\n0 TRLR\n");
    ASSERT_EQ(LoadPersonView(SearchThis, "@I1@"), 1);
    EXPECT_EQ(PersonView.name, "Al /Alpha/");
}

TEST_F(PersonLookupTest, ReadsNameDatesAndFamiliesOfTheRecord)
{
    // The name up to the closing slash has 111 characters and " and more" adds 9, which makes
    // exactly 120: the longest name that is kept whole.
    std::string longName = "Anna Maria Theodora Wilhelmina Augusta Fredrika Charlotta Eleonora Ulrika Lovisa "
                           "Sofia /Lindstroem-Fredriksson/";
    // The DATE at level 1 comes before BIRT and belongs to no event, so 1800 must not become the
    // birth date. The birth date has 36 characters, one more than is kept, and loses the last
    // letter of "nine". The dates at level 4 belong to the citations.
    std::string lines = "0 HEAD\n0 @I1@ INDI\n1 NAME " + longName + " and more\n1 NAME Married /Name/\n"
          "1 DATE 1800\n1 BIRT\n2 DATE BET 12 JAN 1900 AND 14 FEB 1901 nine\n2 SOUR @S1@\n3 DATA\n"
          "4 DATE 2 FEB 1901\n1 DEAT\n2 DATE 1980\n2 SOUR @S1@\n3 DATA\n4 DATE 31 DEC 1900\n"
          "1 FAMC @F1@\n1 FAMC @F2@\n";
    // Twelve families, @F2@ to @F13@, where a person holds ten. The tenth, at place 9, is
    // therefore @F11@, and the last two are left out without failing the lookup.
    for (int i = 1; i <= 12; ++i)
        lines += "1 FAMS @F" + std::to_string(i + 1) + "@\n";
    Index(lines + "0 TRLR\n");
    ASSERT_EQ(FindPerson(SearchThis, "@I1@"), 1);
    // The first NAME, up to 120 characters; later ones are married names and aliases.
    EXPECT_EQ(PersonRecord.name.view(), (longName + " and more").substr(0, 120));
    // The DATE directly under the event, up to 35 characters; a citation's is passed over.
    EXPECT_EQ(PersonRecord.birth, "BET 12 JAN 1900 AND 14 FEB 1901 nin");
    EXPECT_EQ(PersonRecord.death, "1980");
    // The first FAMC: later ones are adoptive or foster families.
    EXPECT_EQ(PersonRecord.parentFamilyId, "@F1@");
    EXPECT_EQ(PersonRecord.familyCount, 10);
    EXPECT_EQ(PersonRecord.spouseFamilyIds[9], "@F11@");
}

// Level and order both count: a DATE at level 2 replaces an earlier one at level 2, and a deeper
// one changes nothing whether it comes before or after.
TEST_F(PersonLookupTest, TheLastDateDirectlyUnderTheEventWins)
{
    struct Case {
        const char* what;
        const char* event;
        const char* date;
    } cases[] = {
        { "two dates under the event", "1 BIRT\n2 DATE 1900\n2 DATE 1901\n", "1901" },
        { "a citation date at level 3 after the event's", "1 BIRT\n2 DATE 1900\n2 SOUR @S1@\n3 DATE 1950\n", "1900" },
        { "only a citation date", "1 BIRT\n2 SOUR @S1@\n3 DATA\n4 DATE 1950\n", "" },
        { "the event's date after its citation", "1 BIRT\n2 SOUR @S1@\n3 DATA\n4 DATE 1950\n2 DATE 1900\n",
            "1900" },
    };
    for (const Case& c : cases) {
        // The SEX line at level 1 ends the event, so each case also shows that reading on past the
        // event leaves its date alone.
        Index(std::string("0 HEAD\n0 @I1@ INDI\n") + c.event + "1 SEX M\n0 TRLR\n");
        ASSERT_EQ(FindPerson(SearchThis, "@I1@"), 1) << c.what;
        EXPECT_EQ(PersonRecord.birth.view(), c.date) << c.what;
        // The next case writes and opens the same file name again, so the file is closed within
        // the loop and not only in TearDown.
        CloseGedFile();
    }
}

TEST_F(PersonLookupTest, VoidPointersCountAsAbsent)
{
    // The void pointers stand before the real ones on purpose. The first FAMC is the one that is
    // kept, so a void one that counted would shut out @F1@; a void FAMS or CHIL that counted would
    // take place 0 and make the counts 2.
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME Kid /Berg/\n1 FAMS @VOID@\n1 FAMC @VOID@\n1 FAMS @F2@\n1 FAMC @F1@\n"
          "0 @I2@ INDI\n1 NAME Dad /Berg/\n0 @I3@ INDI\n1 NAME Baby /Berg/\n"
          "0 @F1@ FAM\n1 HUSB @VOID@\n1 WIFE @VOID@\n1 HUSB @I2@\n1 CHIL @VOID@\n1 CHIL @I1@\n"
          "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @VOID@\n1 CHIL @VOID@\n1 CHIL @I3@\n0 TRLR\n");
    ASSERT_EQ(LoadPersonView(SearchThis, "@I1@"), 1);
    EXPECT_EQ(PersonView.fatherId, "@I2@");
    EXPECT_EQ(PersonView.fatherName, "Dad /Berg/");
    EXPECT_EQ(PersonView.motherId, "");
    ASSERT_EQ(PersonView.familyCount, 1);
    const FamilyView& family = PersonView.families[0];
    EXPECT_EQ(family.id, "@F2@");
    EXPECT_EQ(family.wifeId, "");
    ASSERT_EQ(family.childCount, 1);
    EXPECT_EQ(family.childNames[0], "Baby /Berg/");
    // No lookup of @VOID@, so no error box.
    EXPECT_EQ(Boxes(), "");
}

// One person with both kinds of family: @F1@ gives the parents, and @F2@ gives spouse and
// children. Two pointers lead nowhere, the family @F9@ and the child @I77@, and they are treated
// differently.
TEST_F(PersonLookupTest, LoadsFamiliesParentsAndNames)
{
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME Kid /Berg/\n1 FAMC @F1@\n1 FAMS @F2@\n1 FAMS @F9@\n"
          "0 @I2@ INDI\n1 NAME Dad /Berg/\n0 @I3@ INDI\n1 NAME Mum /Ek/\n0 @I4@ INDI\n1 NAME Wife /Ny/\n"
          "0 @I5@ INDI\n1 NAME Baby /Berg/\n"
          "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I3@\n1 CHIL @I1@\n"
          "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I4@\n1 CHIL @I5@\n1 CHIL @I77@\n0 TRLR\n");
    ASSERT_EQ(LoadPersonView(SearchThis, "@I1@"), 1);
    EXPECT_EQ(PersonView.id, "@I1@");
    EXPECT_EQ(PersonView.fatherId, "@I2@");
    EXPECT_EQ(PersonView.fatherName, "Dad /Berg/");
    EXPECT_EQ(PersonView.motherName, "Mum /Ek/");
    ASSERT_EQ(PersonView.familyCount, 2);
    const FamilyView& family = PersonView.families[0];
    EXPECT_EQ(family.id, "@F2@");
    EXPECT_EQ(family.husbandName, "Kid /Berg/");
    EXPECT_EQ(family.wifeName, "Wife /Ny/");
    ASSERT_EQ(family.childCount, 2);
    EXPECT_EQ(family.childNames[0], "Baby /Berg/");
    // A child without a record keeps its place and its id, and only the name is empty. It shows no
    // box: the single 600 below is for @F9@.
    EXPECT_EQ(family.childIds[1], "@I77@");
    EXPECT_EQ(family.childNames[1], "");
    // A spouse family missing from the index: error 600, shown with its id only.
    EXPECT_EQ(PersonView.families[1].id, "@F9@");
    EXPECT_EQ(PersonView.families[1].husbandId, "");
    EXPECT_EQ(PersonView.families[1].childCount, 0);
    EXPECT_EQ(Boxes(), "600;");
}

// A missing parent family shows no box, unlike a missing spouse family, which gives error 600. If
// the family is there but the father is not, his id is still shown, with an empty name.
TEST_F(PersonLookupTest, MissingParentsAreQuietlyEmpty)
{
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME A /B/\n1 FAMC @F7@\n0 @I2@ INDI\n1 NAME C /D/\n1 FAMC @F1@\n"
          "0 @F1@ FAM\n1 HUSB @I404@\n0 TRLR\n");
    ASSERT_EQ(LoadPersonView(SearchThis, "@I1@"), 1);
    EXPECT_EQ(PersonView.fatherId, "");
    EXPECT_EQ(PersonView.motherId, "");
    ASSERT_EQ(LoadPersonView(SearchThis, "@I2@"), 1);
    EXPECT_EQ(PersonView.fatherId, "@I404@");
    EXPECT_EQ(PersonView.fatherName, "");
    EXPECT_EQ(Boxes(), "");
}

// The DEAT line both ends the birth and begins the death. If the reader used it up while leaving
// the birth, the death date would be lost.
TEST_F(PersonLookupTest, BirthFollowedDirectlyByDeathGivesBothDates)
{
    Index("0 HEAD\n0 @I1@ INDI\n1 BIRT\n2 DATE 1900\n1 DEAT\n2 DATE 1990\n0 @I2@ INDI\n1 BIRT\n2 DATE 1950");
    ASSERT_EQ(LoadPersonView(SearchThis, "@I1@"), 1);
    EXPECT_EQ(PersonView.birth, "1900");
    EXPECT_EQ(PersonView.death, "1990");
    // A file ending inside a person: read up to the end.
    ASSERT_EQ(LoadPersonView(SearchThis, "@I2@"), 1);
    EXPECT_EQ(PersonView.birth, "1950");
    // The person before had a death date, 1990; an empty one here shows that nothing of it is
    // carried over.
    EXPECT_EQ(PersonView.death, "");
}

TEST_F(PersonLookupTest, ReadsPersonsPast2GiB)
{
    // The records start past the largest offset a signed 32-bit number can hold, so an offset cut
    // to that size anywhere on the way would read the wrong place.
    std::uint64_t far = TwoGiB + 4096;
    std::string path = WriteSparse(folder, "far.ged", "0 HEAD\r\n", far,
        "0 @I1@ INDI\r\n1 NAME Anna /Berg/\r\n1 BIRT\r\n2 DATE 1900\r\n1 FAMS @F1@\r\n"
        "0 @I2@ INDI\r\n1 NAME Bo /Ek/\r\n0 @F1@ FAM\r\n1 HUSB @I2@\r\n1 WIFE @I1@\r\n0 TRLR\r\n");
    ASSERT_TRUE(IndexFrom(path, far));
    // This test does not go through Index(), so it drops the boxes of the indexing itself.
    WinClearRecordedMessageBoxes();
    ASSERT_EQ(LoadPersonView(SearchThis, "@I1@"), 1);
    EXPECT_EQ(PersonView.name, "Anna /Berg/");
    EXPECT_EQ(PersonView.birth, "1900");
    ASSERT_EQ(PersonView.familyCount, 1);
    // This name takes three reads at far offsets: the person, the family her FAMS names, and the
    // husband that family names.
    EXPECT_EQ(PersonView.families[0].husbandName, "Bo /Ek/");
    ASSERT_EQ(LoadPersonView(SearchAfter, "@I1@"), 1);
    EXPECT_EQ(PersonView.id, "@I2@");
    EXPECT_EQ(Boxes(), "");
}

// The ids have 33 characters, more than IdLength. Record ids and the pointers to them must be cut
// at the same place, or the family and the husband would not be found.
TEST_F(PersonLookupTest, LongIdsAreCutTheSameWayEverywhere)
{
    std::string person = "@I" + std::string(30, '1') + "@";
    std::string family = "@F" + std::string(30, '2') + "@";
    Index("0 HEAD\n0 " + person + " INDI\n1 NAME Long /Id/\n1 FAMS " + family + "\n1 BIRT\n2 DATE 1900\n0 "
        + family + " FAM\n1 HUSB " + person + "\n0 TRLR\n");
    IdText key(person);
    ASSERT_EQ(LoadPersonView(SearchThis, key), 1);
    EXPECT_EQ(PersonView.id.size(), IdLength);
    EXPECT_EQ(PersonView.birth, "1900");
    EXPECT_EQ(PersonView.families[0].husbandName, "Long /Id/");
    // The key is compared as it is given: the full id matches no stored one, so callers must pass
    // an id already cut, as IdText does.
    EXPECT_EQ(LoadPersonView(SearchThis, person), -1);
    EXPECT_EQ(Boxes(), "");
}

// The new file has the same name and holds both ids, so a lookup that did read it would find a
// person and show the wrong one.
TEST_F(PersonLookupTest, AFileChangedOnDiskIsNotReadAndThePersonShownStays)
{
    Index(Three);
    ASSERT_EQ(LoadPersonView(SearchThis, "@I2@"), 1);
    ChangeFile(folder.path + "/persons.ged", FileChange::ReplacedByRename,
        "0 HEAD\r\n0 @I1@ INDI\r\n1 NAME Other /Person/\r\n0 @I2@ INDI\r\n0 TRLR\r\n");
    // The count stays the same over both lookups: the change is noticed before anything is read
    // from the file.
    ULONG reads = ULONG(DosFileSystemReads());
    EXPECT_EQ(LoadPersonView(SearchThis, "@I1@"), -1);
    EXPECT_EQ(FindPerson(SearchAfter, "@I3@"), -1);
    EXPECT_EQ(ULONG(DosFileSystemReads()), reads);
    EXPECT_EQ(PersonView.id, "@I2@");
    EXPECT_EQ(PersonView.name, "Bo /Ek/");
}

// Blank lines repeat the line before them with an empty value: the reader of a
// person passes over them, so they empty no name or date and add no family.
TEST_F(PersonLookupTest, LinesWithoutALevelOfTheirOwnArePassedOver)
{
    // With the LF of the line before, each NOTE line fills the text: its piece begins with a level.
    const std::string note = "1 NOTE " + std::string(124, 'n');
    // The LF left from the line before, the 7 characters of "1 NOTE " or "2 NOTE " and 124 letters
    // make 132, a full text, so the rest comes as a piece of its own. Since the last DATE wins, "2
    // DATE piece" would replace the death date 2000 if it were taken for a line.
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME Anna /Berg/\n\n1 BIRT\n2 DATE 1 JAN 1900\n\n1 DEAT\n2 DATE 2000\n"
          "2 NOTE " + std::string(124, 'd') + "2 DATE piece\n1 FAMS @F1@\n \n1 FAMC @F2@\n\n"
          "0 @I2@ INDI\n1 NAME Per /Ek/\n" + note + "1 NAME piece\n"
          "0 @F1@ FAM\n1 HUSB @I1@\n0 @F2@ FAM\n1 WIFE @I2@\n0 TRLR\n");
    ASSERT_EQ(LoadPersonView(SearchThis, "@I1@"), 1);
    EXPECT_EQ(PersonView.name, "Anna /Berg/");
    EXPECT_EQ(PersonView.birth, "1 JAN 1900");
    EXPECT_EQ(PersonView.death, "2000");
    // The blank line after FAMS repeats that line with an empty value; if it counted there would
    // be two families.
    EXPECT_EQ(PersonView.familyCount, 1);
    EXPECT_EQ(PersonView.motherName, "Per /Ek/");
    EXPECT_EQ(Boxes(), "");
}

} // namespace
