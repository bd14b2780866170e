// The synthetic GEDCOM writer: its files open and index with the persons it
// wrote, its families hold together, and the same options give the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileOpening.h"
#include "engine/IndexThread.h"
#include "engine/RecordIndex.h"
#include "platform/win/WinCore.h"
#include "queries/PersonLookup.h"
#include "tools/gedgen/GedGen.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder to write in. The process id in its name keeps test processes
// that run at the same time out of each other's files.
class GedGen : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("gedgen-test-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // A test can end with its file still open, after a failed ASSERT for example, so the file
        // is closed before its folder goes.
        CloseGedFile();
        fs::remove_all(folder);
    }

    // Returns the path even when writing failed: EXPECT_TRUE records the failure and the test goes
    // on. A second call with the same name writes to the same path, so read the first result
    // before calling again.
    std::string Write(const GedGenOptions& options, const std::string& name, GedGenSummary& summary)
    {
        std::string path = (folder / name).string();
        std::string error;
        EXPECT_TRUE(WriteGedGenFile(options, path, summary, error)) << error;
        return path;
    }

    fs::path folder;
};

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps CR and LF as they stand, which the byte counts and line end checks depend
    // on.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// CR LF, a lone CR and a lone LF each end one line, so one reader serves files of every line end.
// Blank lines are kept as empty strings.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // Steps over the LF of a pair; otherwise "a\r\nb" would give an empty line between a
            // and b.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    // A last line without an end still counts, while a text that ends in a line end gets no empty
    // line after it. The check that the last line is "0 TRLR" relies on this.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The links of a file, read straight from its lines: who names which family as
// spouse or child, and whom each family names.
struct Links {
    std::set<std::string> persons;
    // The pairs lead with the record that holds the line, so the person comes first here and in
    // childOf, but the family comes first in partners and children. Looking up the link back means
    // swapping the two.
    std::set<std::pair<std::string, std::string>> spouseOf; // person, family (FAMS)
    std::set<std::pair<std::string, std::string>> childOf; // person, family (FAMC)
    std::set<std::pair<std::string, std::string>> partners; // family, person (HUSB, WIFE)
    std::set<std::pair<std::string, std::string>> children; // family, person (CHIL)
    std::set<std::string> families;
    std::map<std::string, int> recordTags;
};

// Remembers the id and tag of the latest level-0 line and credits the level-1 lines after it to
// that record. Deeper lines are passed over, so a tag repeated at level 2 makes no link.
Links ReadLinks(const std::vector<std::string>& lines)
{
    Links links;
    std::string record, kind;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        // Declared anew for each line, so a word the line lacks stays empty instead of keeping the
        // one before.
        std::string level, first, second;
        words >> level >> first >> second;
        if (level == "0") {
            // "0 @I1@ INDI" gives the record @I1@ of kind INDI; "0 HEAD" has no id, so the record
            // is empty and HEAD itself is the kind.
            record = first.find('@') == std::string::npos ? "" : first;
            kind = record.empty() ? first : second;
            ++links.recordTags[kind];
            if (kind == "INDI")
                links.persons.insert(record);
            if (kind == "FAM")
                links.families.insert(record);
        } else if (level == "1") {
            if (kind == "INDI" && first == "FAMS")
                links.spouseOf.insert({ record, second });
            if (kind == "INDI" && first == "FAMC")
                links.childOf.insert({ record, second });
            if (kind == "FAM" && (first == "HUSB" || first == "WIFE"))
                links.partners.insert({ record, second });
            if (kind == "FAM" && first == "CHIL")
                links.children.insert({ record, second });
        }
    }
    return links;
}

struct LineEndCase {
    LineEnd lineEnd;
    const char* name;
    const char* ending;
};

const LineEndCase LineEndCases[] = {
    { LineEnd::CrLf, "crlf", "\r\n" },
    { LineEnd::Lf, "lf", "\n" },
    { LineEnd::Cr, "cr", "\r" },
};

TEST_F(GedGen, FilesOpenAndIndexWithTheirPersonsInEveryLineEnd)
{
    for (const LineEndCase& test : LineEndCases) {
        SCOPED_TRACE(test.name);
        GedGenOptions options;
        options.persons = 400;
        options.seed = 7;
        options.lineEnd = test.lineEnd;
        GedGenSummary summary;
        std::string path = Write(options, std::string("people-") + test.name + ".ged", summary);
        std::string text = ReadAll(path);
        EXPECT_EQ(text.size(), summary.bytes);
        // The last "0 TRLR" must be the end of the file: 6 is its length, so with CR LF it has to
        // begin 8 bytes before the end.
        EXPECT_EQ(
            text.rfind(std::string("0 TRLR") + test.ending), text.size() - 6 - std::strlen(test.ending));

        WinClearRecordedMessageBoxes();
        ASSERT_EQ(OpenGedFile(path.c_str()), 1) << "FileErrorCode " << FileErrorCode;
        // Indexing runs on its own thread, and the counts below are complete only once it has
        // ended.
        WaitIndexThread();
        ASSERT_TRUE(PersonViewValid.load(std::memory_order_acquire));
        EXPECT_EQ(summary.persons, 400u);
        EXPECT_EQ(PersonIndexCount, summary.persons);
        EXPECT_EQ(FamilyIndexCount, summary.families);
        // HEAD, SUBM and SUBN besides the notes, sources and repositories.
        EXPECT_EQ(OtherIndexCount, 3 + summary.notes + summary.sources + summary.repositories);
        // One entry of the table is expected to stand in none of the three indexes.
        EXPECT_EQ(RecordTableCount, PersonIndexCount + FamilyIndexCount + OtherIndexCount + 1);
        EXPECT_EQ(HeaderInfo.source.view(), "GEDGEN");
        EXPECT_GT(HeaderInfo.submitterCount, 0);
        EXPECT_GT(HeaderInfo.submissionCount, 0);

        // Every person loads with every family the file gives it; a missing
        // spouse family would show an error box.
        for (ULONG p = 0; p < PersonIndexCount; ++p) {
            std::string id(RecordTable[PersonIndex[p]].id.view());
            ASSERT_EQ(LoadPersonView(SearchThis, id), 1) << id;
            for (LONG f = 0; f < PersonView.familyCount; ++f) {
                const FamilyView& family = PersonView.families[f];
                // The families of a person's view are those where the person is a spouse, not the
                // one they were born into.
                EXPECT_TRUE(family.husbandId.view() == id || family.wifeId.view() == id) << id;
            }
        }
        // The boxes were cleared before the file was opened, so one found here comes from opening,
        // indexing or loading this file.
        EXPECT_TRUE(WinRecordedMessageBoxes().empty());
        CloseGedFile();
    }
}

// Checks every link from both ends. The first two loops start from the persons and the last two
// from the families; either half alone would miss a link that only the other side names.
TEST_F(GedGen, EveryFamilyLinkPointsAtARealRecordAndBack)
{
    GedGenOptions options;
    options.persons = 600;
    options.seed = 3;
    GedGenSummary summary;
    Links links = ReadLinks(SplitLines(ReadAll(Write(options, "links.ged", summary))));
    EXPECT_EQ(links.persons.size(), 600u);
    EXPECT_EQ(links.families.size(), summary.families);
    // Together with the check on childOf, this keeps the loops below from passing merely because
    // they have nothing to go through.
    EXPECT_GT(summary.families, 100u);
    EXPECT_FALSE(links.childOf.empty());

    for (const auto& [person, family] : links.spouseOf) {
        EXPECT_EQ(links.families.count(family), 1u) << person << " FAMS " << family;
        EXPECT_EQ(links.partners.count({ family, person }), 1u) << person << " FAMS " << family;
    }
    for (const auto& [person, family] : links.childOf) {
        EXPECT_EQ(links.families.count(family), 1u) << person << " FAMC " << family;
        EXPECT_EQ(links.children.count({ family, person }), 1u) << person << " FAMC " << family;
    }
    for (const auto& [family, person] : links.partners) {
        EXPECT_EQ(links.persons.count(person), 1u) << family << " names " << person;
        EXPECT_EQ(links.spouseOf.count({ person, family }), 1u) << family << " names " << person;
    }
    for (const auto& [family, person] : links.children) {
        EXPECT_EQ(links.persons.count(person), 1u) << family << " CHIL " << person;
        EXPECT_EQ(links.childOf.count({ person, family }), 1u) << family << " CHIL " << person;
    }
}

TEST_F(GedGen, TheSameOptionsGiveTheSameBytesAndAnotherSeedOthers)
{
    GedGenOptions options;
    options.persons = 500;
    options.seed = 11;
    GedGenSummary first, second, third;
    // Each text is read before the next write replaces the file. The shared name keeps a file name
    // written into the header from making a difference of its own.
    std::string a = ReadAll(Write(options, "same.ged", first));
    std::string b = ReadAll(Write(options, "same.ged", second));
    options.seed = 12;
    std::string c = ReadAll(Write(options, "same.ged", third));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(third.persons, 500u);
}

// The shape the benchmark relies on: a million persons make about 250 MB in
// about 16 million lines, so a smaller file has the same bytes and lines per person.
TEST_F(GedGen, FilesHaveTheShapeOfARealExport)
{
    GedGenOptions options;
    options.persons = 20000;
    GedGenSummary summary;
    std::string text = ReadAll(Write(options, "shape.ged", summary));
    // The target is 250 bytes and 16 lines per person, with room of 15 bytes and one line either
    // way. For 20000 persons that means between 4.7 and 5.3 million bytes.
    double bytesPerPerson = double(summary.bytes) / summary.persons;
    double linesPerPerson = double(summary.lines) / summary.persons;
    EXPECT_GT(bytesPerPerson, 235);
    EXPECT_LT(bytesPerPerson, 265);
    EXPECT_GT(linesPerPerson, 15);
    EXPECT_LT(linesPerPerson, 17);
    // Surnames vary enough that sorting has real work to do.
    std::set<std::string> surnames;
    for (const std::string& line : SplitLines(text)) {
        std::size_t slash = line.find('/');
        // Keeps the text from the first slash on, so "1 NAME Anna /Berg/" adds "/Berg/" and given
        // names do not raise the count.
        if (line.rfind("1 NAME ", 0) == 0 && slash != std::string::npos)
            surnames.insert(line.substr(slash));
    }
    EXPECT_GT(surnames.size(), 1000u);
}

// The shipped file is compared byte for byte, so a change to what the sample mode writes, or to
// the default options used here, needs the file written again.
TEST_F(GedGen, TheShippedSampleIsWhatTheSampleModeWrites)
{
    GedGenOptions options;
    options.sample = true;
    options.persons = 300;
    GedGenSummary summary;
    std::string written = ReadAll(Write(options, "SampleFamily.ged", summary));
    std::string shipped = ReadAll(std::string(KINSCROLL_SOURCE_DIR) + "/resources/SampleFamily.ged");
    EXPECT_EQ(written, shipped) << "regenerate with: gedgen --sample --persons 300 --output "
                                   "resources/SampleFamily.ged";
}

TEST_F(GedGen, TheSampleCarriesWhatTheBrowserShows)
{
    std::string text = ReadAll(std::string(KINSCROLL_SOURCE_DIR) + "/resources/SampleFamily.ged");
    // CR LF throughout: no CR without its LF and no LF without its CR.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR looks ahead and an LF looks back, each within the bounds of the text, so a CR as
        // the last byte or an LF as the first counts as unpaired.
        bool paired = text[i] == '\r' ? i + 1 < text.size() && text[i + 1] == '\n'
            : text[i] == '\n'         ? i > 0 && text[i - 1] == '\r'
                                      : true;
        ASSERT_TRUE(paired) << "at byte " << i;
    }
    std::vector<std::string> lines = SplitLines(text);
    Links links = ReadLinks(lines);
    // Looking up a tag that never occurred gives 0, so a missing record fails its check here like
    // a wrong count.
    EXPECT_EQ(links.recordTags["HEAD"], 1);
    EXPECT_EQ(links.recordTags["SUBM"], 1);
    EXPECT_EQ(links.recordTags["SUBN"], 1);
    EXPECT_EQ(links.recordTags["INDI"], 300);
    EXPECT_GT(links.recordTags["FAM"], 50);
    EXPECT_GT(links.recordTags["NOTE"], 0);
    EXPECT_GT(links.recordTags["SOUR"], 0);
    EXPECT_GT(links.recordTags["REPO"], 0);
    EXPECT_EQ(links.recordTags["TRLR"], 1);
    EXPECT_EQ(lines.back(), "0 TRLR");

    // Counts the families each person names with FAMS. At least one person must have three, so
    // that the sample shows somebody with several marriages.
    std::map<std::string, int> marriages;
    for (const auto& link : links.spouseOf)
        ++marriages[link.first];
    int most = 0;
    for (const auto& entry : marriages)
        most = std::max(most, entry.second);
    EXPECT_GE(most, 3);

    bool utf8 = false, mueller = false, aasa = false;
    for (const std::string& line : lines) {
        utf8 = utf8 || line == "1 CHAR UTF-8";
        // The escapes are the UTF-8 bytes of Müller, looked for as a surname between slashes, and
        // below of Åsa, looked for as the first given name.
        mueller
            = mueller || (line.rfind("1 NAME ", 0) == 0 && line.find("/M\xC3\xBCller/") != std::string::npos);
        aasa = aasa || line.rfind("1 NAME \xC3\x85sa ", 0) == 0;
    }
    EXPECT_TRUE(utf8);
    EXPECT_TRUE(mueller);
    EXPECT_TRUE(aasa);
}

TEST_F(GedGen, AFileThatCannotBeWrittenIsReported)
{
    GedGenOptions options;
    GedGenSummary summary;
    std::string error;
    // The folder "missing" was never made, so the file cannot be created, and the error has to
    // name the path.
    EXPECT_FALSE(WriteGedGenFile(options, (folder / "missing" / "x.ged").string(), summary, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    // This folder does exist, so it is the count of no persons that must be refused.
    options.persons = 0;
    EXPECT_FALSE(WriteGedGenFile(options, (folder / "none.ged").string(), summary, error));
}

} // namespace
