// The files users open: every public GEDCOM file beside the project and the
// bundled sample family, opened, indexed, walked person by person, and their
// persons, families and header listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>

#include "engine/FileOpening.h"
#include "engine/IndexThread.h"
#include "engine/NameFormatting.h"
#include "engine/RecordIndex.h"
#include "platform/win/WinCore.h"
#include "queries/FamilyLookup.h"
#include "queries/PersonLookup.h"
#include "queries/RecordListings.h"

namespace fs = std::filesystem;

namespace {

struct Accepted {
    const char* file;
    ULONG persons;
    // Every entry, the other records among them, and the header window's
    // submitter and submission rows once indexing has ended.
    ULONG records;
    ULONG others;
    LONG submitterRows;
    LONG submissionRows;
    // A header row that shows a tag longer than four characters whole, or none.
    const char* wholeTagRow;
};

// The person counts of the data folder's README. pres2020.ged has two URLs
// whose second piece begins with a digit and makes no record; the submission of
// allged.ged has a long _MYOWNTAG line whose second piece makes no row; the
// submitter and submission of sample-5.51.ged come after its persons.
const Accepted AcceptedFiles[] = {
    { "555SAMPLE.GED", 3, 10, 4, 8, 0, nullptr },
    { "REMARR.GED", 3, 9, 2, 4, 0, nullptr },
    { "TGC55C.ged", 15, 67, 44, 25, 7, nullptr },
    { "TGC55CLF.ged", 15, 67, 44, 25, 7, nullptr },
    { "allged.ged", 8, 18, 5, 22, 7, " _MYOWNTAG This is a non-standard tag. Not recommended but allowed" },
    { "pres2020.ged", 2322, 3844, 406, 22, 0, " EMAIL stobbepe@yahoo.com" },
    { "royal92.ged", 3010, 4435, 2, 33, 0, nullptr },
    { "sample-5.51.ged", 3, 11, 5, 4, 3, nullptr },
};

struct Rejected {
    const char* file;
    LONG code;
    const char* message;
};

const Rejected RejectedFiles[] = {
    { "MINIMAL555.GED", 4, "Unknown file open error" },
    { "555SAMPLE16LE.GED", 2, "Not a supported GEDCOM file" },
};

// Where the person with this id stands in the sorted list.
ULONG PersonMatchPosition(std::string_view id)
{
    IndexMatches matches = PersonMatches(id);
    ULONG position = 0;
    EXPECT_TRUE(matches.Next(position)) << id;
    return position;
}

fs::path DataFolder()
{
    return fs::path(KINSCROLL_SHARED_DATA);
}

// The key persons are listed by, compared as unsigned bytes.
std::string SortKeyForTest(std::string_view label)
{
    unsigned char key[MaxSortKeyLength];
    std::size_t length = LabelSortKey(label, key);
    return std::string(reinterpret_cast<const char*>(key), length);
}

class Corpus : public ::testing::Test {
protected:
    void TearDown() override { CloseGedFile(); }

    // Opens the file and waits until its index is complete.
    static bool OpenAndIndex(const fs::path& path)
    {
        if (OpenGedFile(path.c_str()) != 1)
            return false;
        WaitIndexThread();
        return IndexingDone.load(std::memory_order_acquire);
    }

    // Everything a user does to a file's persons: the first person is shown, F8
    // walks every person in label order to the last, and each person's record lists.
    static void BrowseEveryPerson(const std::string& name, ULONG persons)
    {
        ASSERT_EQ(PersonIndexCount, persons) << name;
        ASSERT_TRUE(PersonViewValid.load(std::memory_order_acquire)) << name;
        EXPECT_EQ(PersonView.id.view(), FirstPersonId.view()) << name;
        EXPECT_EQ(FirstPersonId.view(), RecordTable[PersonIndex[0]].id.view()) << name;
        EXPECT_EQ(LastPersonId.view(), RecordTable[PersonIndex[persons - 1]].id.view()) << name;

        // In key order, and persons with equal keys in file order.
        for (ULONG p = 0; p + 1 < persons; ++p) {
            std::string key = SortKeyForTest(RecordTable[PersonIndex[p]].label.view());
            std::string next = SortKeyForTest(RecordTable[PersonIndex[p + 1]].label.view());
            EXPECT_TRUE(key < next || (key == next && PersonIndex[p] < PersonIndex[p + 1])) << name << " at " << p;
        }

        ULONG steps = 0;
        while (PersonView.id.view() != LastPersonId.view() && steps < persons) {
            std::string key(PersonView.id.view());
            ASSERT_EQ(LoadPersonView(SearchAfter, key), 1) << name << " after " << key;
            ++steps;
            ASSERT_EQ(PersonView.id.view(), RecordTable[PersonIndex[steps]].id.view()) << name;
        }
        EXPECT_EQ(steps, persons - 1) << name;
        EXPECT_EQ(LoadPersonView(SearchAfter, std::string(LastPersonId.view())), -1) << name;

        for (ULONG p = 0; p < persons; ++p) {
            std::string id(RecordTable[PersonIndex[p]].id.view());
            ListPersonRecord(id);
            ASSERT_GT(PersonLines.rowCount, 0) << name << " " << id;
            std::string first(PersonLines.rows[0].view());
            EXPECT_NE(first.find(id), std::string::npos) << name << ": " << first;
            EXPECT_NE(first.find("INDI"), std::string::npos) << name << ": " << first;
        }
    }

    // Every family opens and lists from its own first line, and the header lists
    // from the file's first line up to the next record.
    static void ListFamiliesAndHeader(const std::string& name)
    {
        for (ULONG f = 0; f < FamilyIndexCount; ++f) {
            std::string id(RecordTable[FamilyIndex[f]].id.view());
            ASSERT_EQ(FindFamily(id), 1) << name << " " << id;
            ListFamilyRecord(id);
            ASSERT_GT(FamilyLines.rowCount, 0) << name << " " << id;
            std::string first(FamilyLines.rows[0].view());
            EXPECT_NE(first.find(id), std::string::npos) << name << ": " << first;
            EXPECT_NE(first.find("FAM"), std::string::npos) << name << ": " << first;
        }
        ListOtherRecord("HEAD");
        ASSERT_GT(OtherLines.rowCount, 1) << name;
        EXPECT_EQ(OtherLines.rows[0].view(), "0 HEAD") << name;
        for (USHORT row = 1; row < OtherLines.rowCount; ++row)
            EXPECT_NE(OtherLines.rows[row].view().substr(0, 2), " 0") << name << " row " << row;
    }
};

TEST_F(Corpus, EveryAcceptedFileIndexesWithItsPersonCountAndBrowses)
{
    if (!fs::is_directory(DataFolder()))
        GTEST_SKIP() << "no public GEDCOM files at " << DataFolder();
    for (const Accepted& accepted : AcceptedFiles) {
        SCOPED_TRACE(accepted.file);
        fs::path path = DataFolder() / accepted.file;
        ASSERT_TRUE(fs::exists(path)) << path;
        WinClearRecordedMessageBoxes();
        ASSERT_TRUE(OpenAndIndex(path)) << "FileErrorCode " << FileErrorCode;
        BrowseEveryPerson(accepted.file, accepted.persons);
        ListFamiliesAndHeader(accepted.file);
        EXPECT_EQ(RecordTableCount, accepted.records);
        EXPECT_EQ(OtherIndexCount, accepted.others);
        ASSERT_TRUE(RenewHeaderLines());
        EXPECT_EQ(HeaderInfo.submitterCount, accepted.submitterRows);
        EXPECT_EQ(HeaderInfo.submissionCount, accepted.submissionRows);
        EXPECT_EQ(HeaderLineCount, 6 + accepted.submitterRows + accepted.submissionRows);
        if (accepted.wholeTagRow) {
            bool shown = false;
            for (USHORT row = 0; row < HeaderLineCount; ++row)
                shown = shown || HeaderLines.rows[row].view() == accepted.wholeTagRow;
            EXPECT_TRUE(shown) << accepted.wholeTagRow;
        }
        for (const MessageBoxRecord& box : WinRecordedMessageBoxes())
            ADD_FAILURE() << accepted.file << ": box " << box.text << " / " << box.caption;
    }
}

TEST_F(Corpus, RejectedFilesGiveTheirCodeAndMessage)
{
    if (!fs::is_directory(DataFolder()))
        GTEST_SKIP() << "no public GEDCOM files at " << DataFolder();
    for (const Rejected& rejected : RejectedFiles) {
        SCOPED_TRACE(rejected.file);
        fs::path path = DataFolder() / rejected.file;
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(OpenGedFile(path.c_str()), 0);
        EXPECT_EQ(FileErrorCode, rejected.code);
        WinClearRecordedMessageBoxes();
        ShowFileError();
        std::vector<MessageBoxRecord> boxes = WinRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, rejected.message);
        EXPECT_EQ(boxes[0].caption, "Kinscroll file open error");
    }
}

// A file added to the folder later still must open or be refused cleanly, and a
// refused one leaves the file before it current.
TEST_F(Corpus, EveryFileInTheFolderOpensOrIsRefusedCleanly)
{
    if (!fs::is_directory(DataFolder()))
        GTEST_SKIP() << "no public GEDCOM files at " << DataFolder();
    std::map<std::string, LONG> refusals;
    for (const Rejected& rejected : RejectedFiles)
        refusals[rejected.file] = rejected.code;
    fs::path anchor = DataFolder() / "royal92.ged";
    ASSERT_TRUE(OpenAndIndex(anchor));
    for (const fs::directory_entry& entry : fs::directory_iterator(DataFolder())) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
            [](unsigned char c) { return char(std::tolower(c)); });
        if (!entry.is_regular_file() || extension != ".ged")
            continue;
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        if (OpenAndIndex(entry.path())) {
            EXPECT_EQ(refusals.count(name), 0u);
            EXPECT_GT(PersonIndexCount, 0u);
            EXPECT_TRUE(PersonViewValid.load(std::memory_order_acquire));
            ASSERT_TRUE(OpenAndIndex(anchor));
        } else {
            ASSERT_EQ(refusals.count(name), 1u) << "FileErrorCode " << FileErrorCode;
            EXPECT_EQ(FileErrorCode, refusals[name]);
            EXPECT_EQ(PersonIndexCount, 3010u);
            EXPECT_EQ(LoadPersonView(SearchThis, std::string(FirstPersonId.view())), 1);
        }
    }
}

// Persons whose first NAME or FAMC is not their last, whose dates are longer
// than 19 characters or lie beside a citation's, or whose label has letters
// beyond ASCII: what they show.
TEST_F(Corpus, PersonsShowTheirFirstNameAndParentsTheirEventsDatesAndTheirLetters)
{
    if (!fs::is_directory(DataFolder()))
        GTEST_SKIP() << "no public GEDCOM files at " << DataFolder();
    enum Field { Label, Name, Birth, Death, Father, Mother };
    struct Shown {
        const char* file;
        const char* id;
        Field field;
        const char* value;
    } shown[] = {
        { "555SAMPLE.GED", "@I3@", Mother, "@I2@" },
        { "sample-5.51.ged", "@3@", Mother, "@2@" },
        { "TGC55C.ged", "@PERSON1@", Name, "Joseph Tag /Torture/" },
        { "TGC55C.ged", "@PERSON1@", Father, "@PERSON5@" },
        { "TGC55C.ged", "@PERSON1@", Mother, "" },
        { "TGC55C.ged", "@PERSON8@", Birth, "BET MAY 1979 AND AUG 1979" },
        { "TGC55C.ged", "@PERSON8@", Death, "FROM APR 2000 TO 5 MAR 2001" },
        { "TGC55CLF.ged", "@PERSON8@", Birth, "BET MAY 1979 AND AUG 1979" },
        { "allged.ged", "@PERSON1@", Name, "given name /surname/jr." },
        { "allged.ged", "@PERSON1@", Birth, "31 DEC 1997" },
        { "allged.ged", "@PERSON1@", Death, "BET 31 DEC 1997 AND 1 JAN 1998" },
        { "pres2020.ged", "@I1561@", Name, "Elizabeth Ann /Bloomer/" },
        { "pres2020.ged", "@I2186@", Label, "Zeln\xC3\xAD\xC4\x8Dkov\xC3\xA1, Ivana " },
        { "royal92.ged", "@I2148@", Name, "Elizabeth of_Saxe- Hildburghausen/Albertin/" },
    };
    std::string open;
    for (const Shown& s : shown) {
        SCOPED_TRACE(std::string(s.file) + " " + s.id);
        if (open != s.file) {
            ASSERT_TRUE(OpenAndIndex(DataFolder() / s.file));
            open = s.file;
        }
        ASSERT_EQ(LoadPersonView(SearchThis, s.id), 1);
        std::string values[] = { RecordTable[PersonIndex[PersonMatchPosition(s.id)]].label.c_str(), PersonView.name.c_str(),
            PersonView.birth.c_str(), PersonView.death.c_str(), PersonView.fatherId.c_str(),
            PersonView.motherId.c_str() };
        EXPECT_EQ(values[s.field], s.value);
    }
}

TEST_F(Corpus, TheBundledSampleFamilyOpensWithItsPersons)
{
    fs::path path = fs::path(KINSCROLL_SOURCE_DIR) / "resources" / "SampleFamily.ged";
    ASSERT_TRUE(fs::exists(path)) << path;
    WinClearRecordedMessageBoxes();
    ASSERT_TRUE(OpenAndIndex(path)) << "FileErrorCode " << FileErrorCode;
    BrowseEveryPerson("SampleFamily.ged", 300);
    ListFamiliesAndHeader("SampleFamily.ged");
    EXPECT_EQ(HeaderInfo.characterSet.view(), "UTF-8");
    EXPECT_EQ(HeaderInfo.fileName.view(), "SampleFamily.ged");
    EXPECT_EQ(HeaderInfo.submitterCount, 4);
    EXPECT_GT(HeaderInfo.submissionCount, 0);
    // Labels keep their letters, and dates are the events' own, not their citations'.
    EXPECT_EQ(RecordTable[PersonIndex[PersonMatchPosition("@I1@")]].label, "Bj\xC3\xB6rklund, J\xC3\xBCrgen ");
    ASSERT_EQ(LoadPersonView(SearchThis, "@I1@"), 1);
    EXPECT_EQ(PersonView.death, "11 MAY 1869");
    ASSERT_EQ(LoadPersonView(SearchThis, "@I87@"), 1);
    EXPECT_EQ(PersonView.birth, "9 DEC 1871");
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

} // namespace
