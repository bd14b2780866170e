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
};

// The person counts of the data folder's README.
const Accepted AcceptedFiles[] = {
    { "555SAMPLE.GED", 3 },
    { "REMARR.GED", 3 },
    { "TGC55C.ged", 15 },
    { "TGC55CLF.ged", 15 },
    { "allged.ged", 8 },
    { "pres2020.ged", 2322 },
    { "royal92.ged", 3010 },
    { "sample-5.51.ged", 3 },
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

fs::path DataFolder()
{
    return fs::path(KINSCROLL_SHARED_DATA);
}

// The order persons are listed in: letters folded to lower case, bytes unsigned.
int CompareLabelsForTest(std::string_view a, std::string_view b)
{
    std::size_t length = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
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

        for (ULONG p = 0; p + 1 < persons; ++p) {
            EXPECT_LE(CompareLabelsForTest(RecordTable[PersonIndex[p]].label.view(),
                          RecordTable[PersonIndex[p + 1]].label.view()),
                0)
                << name << " at " << p;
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
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

} // namespace
