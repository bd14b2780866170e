// Indexing on several threads against the one pass over the lines, and the
// passes that skim the lines the index does not need against the one that takes
// every line in full: all run on the same files, and the tables, the reader's
// state, the file position and the last formatted name must agree byte for byte.
#include "engine/ChunkedIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/IndexThread.h"
#include "engine/NameFormatting.h"
#include "engine/RecordIndex.h"
#include "engine/TextDecoding.h"
#include "queries/PersonLookup.h"
#include "tests/engine/GedFixture.h"
#include "tools/gedgen/GedGen.h"

namespace {

// Everything the pass leaves behind that anything reads later.
struct Outcome {
    std::vector<char> entries;
    std::vector<ULONG> persons;
    std::vector<ULONG> families;
    std::vector<ULONG> others;
    ULONG offset = 0;
    LONG level = 0;
    bool endOfFile = false;
    std::string recordId;
    std::string tag;
    std::string value;
    std::string text;
    std::string words[2];
    bool firstWordHasAt = false;
    bool repeated = false;
    ULONG continuesAt = 0;
    ULONG pieceAt = 0;
    std::vector<std::string> longTags;
    ULONG position = 0;
    std::string formattedName;

    bool operator==(const Outcome&) const = default;
};

Outcome Take()
{
    Outcome outcome;
    const char* bytes = reinterpret_cast<const char*>(RecordTable);
    outcome.entries.assign(bytes, bytes + std::size_t(RecordTableCount) * sizeof(IndexEntry));
    outcome.persons.assign(PersonIndex, PersonIndex + PersonIndexCount);
    outcome.families.assign(FamilyIndex, FamilyIndex + FamilyIndexCount);
    outcome.others.assign(OtherIndex, OtherIndex + OtherIndexCount);
    outcome.offset = CurrentLine.offset;
    outcome.level = CurrentLine.level;
    outcome.endOfFile = CurrentLine.endOfFile;
    outcome.recordId = CurrentLine.recordId.c_str();
    outcome.tag = CurrentLine.tag.c_str();
    outcome.value = CurrentLine.value.c_str();
    outcome.text = CurrentLine.text.c_str();
    outcome.words[0] = CurrentLine.words[0].c_str();
    outcome.words[1] = CurrentLine.words[1].c_str();
    outcome.firstWordHasAt = CurrentLine.firstWordHasAt;
    outcome.repeated = CurrentLine.repeated;
    outcome.continuesAt = CurrentLine.continuesAt;
    outcome.pieceAt = CurrentLine.pieceAt;
    for (const LongTag& tag : LongRecordTags)
        outcome.longTags.push_back(std::to_string(tag.offset) + " " + tag.tag.c_str());
    DosSetFilePtr(GedFile, 0, FILE_CURRENT, &outcome.position);
    outcome.formattedName = FormattedName.c_str();
    return outcome;
}

bool NeverStop()
{
    return false;
}

std::atomic<int> LinesBeforeStop { 0 };
bool StopSoon()
{
    return LinesBeforeStop.fetch_sub(1) <= 0;
}

class ChunkedIndexTest : public ::testing::Test {
protected:
    void SetUp() override { WinClearRecordedMessageBoxes(); }
    void TearDown() override
    {
        ChunkedIndexMinimumSize = 1u << 20;
        ChunkedIndexReadSize = 1u << 20;
        ChunkedIndexThreads = 0;
        IndexSkimsLines = true;
        CloseGedFile();
        ReleaseIndexTables();
    }

    // Renews the tables and puts the reader where the header scan leaves it:
    // at the first person, having read the lines before it.
    static void Begin(const std::string& path)
    {
        ReadFrom(path);
        ULONG size = 0;
        DosQueryFileSize(GedFile, &size);
        RenewIndexTables(size);
        CurrentLine = GedLine {};
        while (ReadGedLine() && !(CurrentLine.level == 0 && CurrentLine.tag == "INDI"))
            ;
        CurrentLine.endOfFile = false;
        ULONG position = 0;
        DosSetFilePtr(GedFile, 0, FILE_BEGIN, &position);
        CurrentLine.recordId.Clear();
        FormattedName = "before";
    }

    static Outcome OneThread(const std::string& path)
    {
        Begin(path);
        IndexLines();
        return Take();
    }

    // Indexes in chunks; chunksUsed gets how many counted, 0 when one thread had to do it.
    static Outcome InChunks(const std::string& path, unsigned chunks, unsigned& chunksUsed)
    {
        Begin(path);
        ChunkedIndexMinimumSize = 0;
        ChunkedIndexThreads = chunks;
        ChunkedIndexChunksUsed = 0;
        ChunkedResult result = IndexInChunks(NeverStop);
        chunksUsed = result == ChunkedResult::Done ? ChunkedIndexChunksUsed : 0;
        if (result == ChunkedResult::NotDone)
            IndexLines();
        return Take();
    }

    static void ExpectSame(const Outcome& got, const Outcome& expected)
    {
        EXPECT_EQ(got.entries.size(), expected.entries.size());
        EXPECT_TRUE(got.entries == expected.entries);
        EXPECT_EQ(got.persons, expected.persons);
        EXPECT_EQ(got.families, expected.families);
        EXPECT_EQ(got.others, expected.others);
        EXPECT_TRUE(got == expected) << "offset " << got.offset << "/" << expected.offset << " text ["
                                     << got.text << "]/[" << expected.text << "] words [" << got.words[0]
                                     << "] [" << got.words[1] << "]/[" << expected.words[0] << "] ["
                                     << expected.words[1] << "] position " << got.position << "/"
                                     << expected.position;
    }

    // The one pass that takes every line in full is the reference: the one pass
    // that skims lines, and the chunks both ways for every number of them, agree
    // with it. Returns the most chunks that counted.
    static unsigned ExpectSameOutcome(const std::string& path)
    {
        IndexSkimsLines = false;
        Outcome expected = OneThread(path);
        IndexSkimsLines = true;
        // Reads of a few sizes end at every place: inside a line, a run of
        // lines, a line as long as the text and a CR LF pair.
        for (ULONG readSize : { 1u << 20, 134u, 141u, 211u, 4099u }) {
            SCOPED_TRACE("one thread, skimming, reads of " + std::to_string(readSize));
            ChunkedIndexReadSize = readSize;
            ExpectSame(OneThread(path), expected);
        }
        unsigned most = 0;
        for (bool skims : { false, true }) {
            IndexSkimsLines = skims;
            for (unsigned chunks : { 2u, 3u, 5u, 8u, 13u }) {
                for (ULONG readSize : { 1u << 20, 157u }) {
                    SCOPED_TRACE("chunks " + std::to_string(chunks) + (skims ? ", skimming" : "")
                        + ", reads of " + std::to_string(readSize));
                    ChunkedIndexReadSize = readSize;
                    unsigned used = 0;
                    ExpectSame(InChunks(path, chunks, used), expected);
                    most = std::max(most, used);
                }
            }
        }
        IndexSkimsLines = true;
        ChunkedIndexReadSize = 1u << 20;
        EXPECT_TRUE(WinRecordedMessageBoxes().empty());
        return most;
    }

    // A file of the generator's with this many persons, its path in path.
    void Generate(unsigned persons, std::string& path)
    {
        GedGenOptions options;
        options.persons = persons;
        GedGenSummary summary;
        std::string error;
        path = folder.path + "/gen.ged";
        ASSERT_TRUE(WriteGedGenFile(options, path, summary, error)) << error;
    }

    FixtureFolder folder;
};

TEST_F(ChunkedIndexTest, AgreesOnEveryPublicFile)
{
    std::filesystem::path data(KINSCROLL_SHARED_DATA);
    if (!std::filesystem::exists(data))
        GTEST_SKIP() << "no public files here";
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(data)) {
        std::string extension = item.path().extension().string();
        if (extension != ".ged" && extension != ".GED")
            continue;
        SCOPED_TRACE(item.path().filename().string());
        ExpectSameOutcome(item.path().string());
        ++files;
    }
    EXPECT_GT(files, 0);
}

// A large file of one's own, named by KINSCROLL_CHUNKED_FILE, is compared the same way.
TEST_F(ChunkedIndexTest, AgreesOnTheFileNamedByTheEnvironment)
{
    const char* path = std::getenv("KINSCROLL_CHUNKED_FILE");
    if (!path || !*path)
        GTEST_SKIP() << "KINSCROLL_CHUNKED_FILE names no file";
    EXPECT_GT(ExpectSameOutcome(path), 1u);
    // And the persons of a large file, sorted on several threads, stand as a stable sort puts them.
    std::vector<ULONG> expected(PersonIndex, PersonIndex + PersonIndexCount);
    auto key = [](const IndexEntry& entry) {
        unsigned char bytes[MaxSortKeyLength];
        std::size_t length = LabelSortKey(entry.label.view(), bytes);
        return std::string(reinterpret_cast<const char*>(bytes), length);
    };
    std::stable_sort(expected.begin(), expected.end(),
        [&](ULONG a, ULONG b) { return key(RecordTable[a]) < key(RecordTable[b]); });
    SortPersons();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), PersonIndex));
}

TEST_F(ChunkedIndexTest, AgreesOnGeneratedFilesInEveryLineEndAndCountsItsChunks)
{
    for (LineEnd lineEnd : { LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr }) {
        GedGenOptions options;
        options.persons = 3000;
        options.lineEnd = lineEnd;
        GedGenSummary summary;
        std::string error;
        std::string path = folder.path + "/gen.ged";
        ASSERT_TRUE(WriteGedGenFile(options, path, summary, error)) << error;
        SCOPED_TRACE(int(lineEnd));
        // A clean file is cut where its records begin, and the chunks meet.
        EXPECT_GE(ExpectSameOutcome(path), 8u);
        EXPECT_EQ(PersonIndexCount, 3000u);
    }
}

// Chunks of thousands of entries move into place by whole pages, beside
// the pages they share with the chunks before and after them.
TEST_F(ChunkedIndexTest, AgreesWhenChunksMoveByWholePages)
{
    std::string path;
    ASSERT_NO_FATAL_FAILURE(Generate(12000, path));
    Outcome expected = OneThread(path);
    for (unsigned threads : { 2u, 3u }) {
        SCOPED_TRACE(threads);
        unsigned used = 0;
        ExpectSame(InChunks(path, threads, used), expected);
        EXPECT_GE(used, 4 * threads);
    }
}

std::atomic<int> StopsAsked { 0 };
bool CountStops()
{
    ++StopsAsked;
    return false;
}

// A stop seen at each of the last asks, those after the chunks have met (while
// their entries move into place), stops the indexing with the tables empty,
// and the file indexes as before once they are renewed; one ask later, it is done.
TEST_F(ChunkedIndexTest, AStopWhileTheEntriesMoveLeavesTheTablesEmpty)
{
    std::string path;
    ASSERT_NO_FATAL_FAILURE(Generate(12000, path));
    Outcome expected = OneThread(path);
    Begin(path);
    ChunkedIndexMinimumSize = 0;
    ChunkedIndexThreads = 2;
    StopsAsked = 0;
    ASSERT_EQ(IndexInChunks(CountStops), ChunkedResult::Done);
    int asked = StopsAsked.load();
    // One ask once the chunks have met, and one as each chunk after the first moves.
    for (int late = 0; late <= int(ChunkedIndexChunksUsed); ++late) {
        SCOPED_TRACE(late);
        Begin(path);
        LinesBeforeStop = asked - 1 - late;
        EXPECT_EQ(IndexInChunks(StopSoon), ChunkedResult::Stopped);
        EXPECT_EQ(RecordTableCount + PersonIndexCount + FamilyIndexCount + OtherIndexCount, 0u);
    }
    Begin(path);
    LinesBeforeStop = asked;
    EXPECT_EQ(IndexInChunks(StopSoon), ChunkedResult::Done);
    ExpectSame(Take(), expected);
    ExpectSame(OneThread(path), expected);
}

// Records of every odd shape, many times over, so that the cuts fall into each of them.
std::string OddRecords(int copies, const std::string& end, bool zeros = true)
{
    std::string lines;
    for (int i = 0; i < copies; ++i) {
        std::string n = std::to_string(i);
        lines += "0 @I" + n + "@ INDI" + end + "1 NAME Anna" + n + " /Berg/" + end;
        lines += "0 @I" + n + "b@ INDI" + end; // no lines of its own
        lines += "0 @I" + n + "c@ INDI" + end + end + "1 TITL Baron" + end; // a blank line repeats it
        lines += "0 @F" + n + "@ FAM" + end + "1 HUSB @I" + n + "@" + end;
        lines += "0" + end + "1" + end + "0 @X" + n + "@" + end; // only a level, a level and an id
        lines
            += "1 NOTE " + std::string(300, 'x') + end + "0 @N" + n + "@ NOTE " + std::string(200, 'y') + end;
        lines += "0 NOTE without an id" + end;
        // A zero byte ends the text, and the reader passes over the bytes read after it.
        if (zeros)
            lines += "1 CONT a" + std::string(1, '\0') + "0 @Z@ INDI hidden" + end;
        lines += "0 @I" + n + "d@ INDI" + end + "0 @S" + n + "@ SOUR" + end + "0 @I" + n + "e@ INDI" + end;
        lines += "1 SEX F" + end + "0 @R" + n + "@ REPO" + end;
        // Pieces of long lines that begin like records and like level-1 lines.
        lines += "0 @L" + n + "@ NOTE http://" + std::string(110, 'u') + "0 @Q" + n + "@ INDI" + end;
        lines += "1 NOTE " + std::string(125, 'p') + "1 NAME Piece /Name/" + end;
        lines += "1 NOTE " + std::string(124, 'p') + "0 @Q" + n + "b@ FAM" + end;
        // Lines exactly as long as the text, then their end, and blank lines after level-0 lines.
        lines += "1 NOTE " + std::string(125, 'e') + end + "1 SEX F" + end + "0 @I" + n + "f@ INDI" + end + end
            + "1 SEX M" + end;
        // In LF files the line after one exactly as long as the text begins at its LF, before
        // where a chunk may be cut: the chunk before passes the cut, and one thread indexes.
        if (zeros)
            lines += "1 NOTE " + std::string(125, 'e') + end + "0 @K" + n + "@ INDI" + end;
        lines += "1 NOTE " + std::string(124, 'e') + end + "0 @F" + n + "b@ FAM" + end + "  " + end;
        // Record tags longer than an entry holds.
        lines += "0 @T" + n + "@ SNOTE shared" + end + "0 @U" + n + "@ _MYOWNTAG" + end;
        lines += "0 @V" + n + "@ " + std::string(40, 'V') + end + "1 EMAIL x@y.org" + end;
        // Ids about as long as an entry holds, and tags of four, five and six characters.
        for (std::size_t length : { 22, 23, 24, 45 }) {
            std::string id = "@" + n + std::string(length - 2 - n.size(), 'w') + "@";
            lines += "0 " + id + " INDI" + end + "1 NAME Id /Long/" + end;
            lines += "0 " + id + " FAM" + end + "0 " + id + " OBJE" + end + "0 " + id + " _SHRT" + end;
            lines += "0 " + id + " _CITE" + end + "0 " + id + " _PLACE some value" + end;
        }
        // Names whose control characters and slashes the label leaves out.
        lines += "0 @I" + n + "g@ INDI" + end + "1 NAME A\x01nna\x7F /B\terg/ x" + end;
        lines += "0 @I" + n + "h@ INDI" + end + "1 NAME //Ek///Ida/" + end;
        lines += "0 @I" + n + "i@ INDI" + end + "1 NAME " + std::string(41, '\x1B') + end;
    }
    return lines;
}

// Persons whose labels come from further down their records, in letters of
// several bytes, some cut at 40 inside a character.
std::string LaterLabels(int copies, const std::string& end)
{
    std::string lines;
    for (int i = 0; i < copies; ++i) {
        std::string n = std::to_string(i);
        lines += "0 @I" + n + "@ INDI" + end + "1 RIN " + n + end + "1 SEX M" + end + "1 _UID 9F" + n + end
            + "2 NAME Deep /Name/" + end + "1 NAME Karl" + n + " /\xC3\x89k/" + end + "1 NAME Second /Name/" + end;
        lines += "0 @I" + n + "t@ INDI" + end + "1 SEX F" + end + "1 TITL Countess " + n + end + "1 TITL Other" + end;
        lines += "0 @I" + n + "u@ INDI" + end + "1 BIRT" + end + "2 DATE 1900" + end + "1 DEAT" + end;
        lines += "0 @I" + n + "v@ INDI" + end + "1 NAME " + std::string(30, 'g') + " /\xC3\x98" "berg" + n + "/" + end;
        lines += "0 @I" + n + "w@ INDI" + end + "1 TITL " + std::string(39, 't') + "\xE2\x82\xAC" + end;
        lines += "0 @F" + n + "@ FAM \xC3\xA9" + std::string(40, 'f') + end + "1 HUSB @VOID@" + end;
    }
    return lines;
}

TEST_F(ChunkedIndexTest, AgreesOnOddRecordsWithEveryLineEnd)
{
    for (const char* end : { "\r\n", "\n", "\r", "\n\r" }) {
        SCOPED_TRACE(std::string(end) == "\n\r" ? "LF CR" : end);
        std::string body = "0 HEAD" + std::string(end) + OddRecords(150, end);
        ExpectSameOutcome(folder.Write("odd.ged", body + "0 TRLR" + end + OddRecords(20, end)));
        // Without zero bytes the chunks meet at least for some cuts.
        std::string clean = "0 HEAD" + std::string(end) + OddRecords(150, end, false);
        EXPECT_GT(ExpectSameOutcome(folder.Write("clean.ged", clean + "0 TRLR" + end)), 1u);
        ExpectSameOutcome(folder.Write("notrlr.ged", body));
        ExpectSameOutcome(folder.Write("bom.ged", "\xEF\xBB\xBF" + body + "0 TRLR" + end));
    }
}

TEST_F(ChunkedIndexTest, AgreesOnPersonLabelsFoundFurtherDownInEveryEncoding)
{
    for (DisplayEncoding encoding : { DisplayEncoding::Utf8, DisplayEncoding::Ansel, DisplayEncoding::Windows1252 }) {
        SCOPED_TRACE(int(encoding));
        LabelEncoding = encoding;
        for (const char* end : { "\r\n", "\n" }) {
            std::string body = "0 HEAD" + std::string(end) + LaterLabels(200, end) + OddRecords(20, end, false);
            EXPECT_GT(ExpectSameOutcome(folder.Write("later.ged", body + "0 TRLR" + end)), 1u);
        }
    }
    LabelEncoding = DisplayEncoding::Windows1252;
}

// Lines of every shape below level 0 in records whose label is known or not
// looked for: the lines the skimming pass only skims, and those it must take in
// full because a later line takes something from them.
std::string SkimmedShapes(int copies, const std::string& end)
{
    std::string lines;
    for (int i = 0; i < copies; ++i) {
        std::string n = std::to_string(i);
        lines += "0 @F" + n + "@ FAM" + end + "1 HUSB @I" + n + "@" + end + "2 _X" + end;
        // An id with no tag takes the second word of the last line that had one; a level alone keeps the tag.
        lines += "1 @A" + n + "@" + end + "1" + end + "text with no level" + end + "2 DATE 1 JAN 1900" + end;
        lines += "1 @B" + n + "@ _TAG value" + end + "2" + end + "1 MARR" + end + end + "   " + end;
        lines += "0 @I" + n + "@ INDI Given /Label/" + end + "1 BIRT" + end + "2 DATE 2 FEB 1800" + end;
        lines += "01 SEX M" + end + "+1 SEX F" + end + "-1 NOTE minus" + end + "1234567 DEEP" + end
            + "99999999999 DEEPER" + end + "123456 LEVEL" + end;
        lines += "   3   PLAC   Spaced   words  " + end + "\t2\tTAB\tx" + end + "1A GLUED" + end;
        lines += "1 TRLRX" + end + "1 TRL" + end + "1 FAM@ILY x" + end + "1 N@" + end;
        lines += "1 A_TAG_LONGER_THAN_THIRTY_ONE_CHARACTERS_FOR_SURE value" + end + "1" + end;
        lines += "1 NOTE " + std::string(200, 'n') + end + "1 NOTE " + std::string(125, 'e') + end + "2 CONT x" + end;
        lines += "0 @I" + n + "b@ INDI" + end + "1 SEX M" + end + "1 NAME Later" + n + " /Found/" + end
            + "1 NOTE after the label" + end + "1 @C" + n + "@" + end;
        lines += "0 @N" + n + "@ NOTE" + end + "1 CONC " + std::string(140, 'c') + end + "1 CONT" + end;
    }
    return lines;
}

// Persons whose label line comes after lines of every shape the label search
// skims, and NAME and TITL lines that only a full parse tells from others.
std::string LabelsAfterShapes(int copies, const std::string& end)
{
    std::string lines;
    for (int i = 0; i < copies; ++i) {
        std::string n = std::to_string(i);
        lines += "0 @I" + n + "@ INDI" + end + "1 RIN " + n + end + "1 @A" + n + "@" + end + "2 NAME Deep /N/"
            + end + " 1 NAME Spaced" + n + " /Lead/" + end;
        lines += "0 @I" + n + "b@ INDI" + end + "1 SEX M" + end + "1\tNAME Tab /Sep/" + end
            + "1 NAME Later /No/" + end;
        lines += "0 @I" + n + "c@ INDI" + end + "1 NOTE " + std::string(125, 'e') + end + "1 NAME" + end;
        lines += "0 @I" + n + "d@ INDI" + end + "1 NOTE " + std::string(125, 'p') + "1 NAME Piece /P/" + end
            + "1 TITL  Two blanks" + end;
        lines += "0 @I" + n + "e@ INDI" + end + "1 TITLE Not a title" + end + "1 NAMES x" + end
            + "01 NAME Zero" + n + " /Lead/" + end;
        lines += "0 @I" + n + "f@ INDI" + end + "1" + end + "text" + end + "   " + end
            + "1 @X@ NAME Id /First/" + end;
        lines += "0 @I" + n + "g@ INDI" + end + "1 SEX F" + end + "+1 NAME Plus /Sign/" + end;
        lines += "0 @I" + n + "h@ INDI" + end + "1 TITL Sir " + n + end + "1" + end + "1 NAME" + end
            + "1 NAME A /B/" + end;
        lines += "0 @I" + n + "i@ INDI" + end + "1 SEX M" + end + "1 NAME " + std::string(140, 'n')
            + " /Long/" + end;
        lines += "0 @I" + n + "j@ INDI" + end + "1 BIRT" + end + "2 DATE 1900" + end + "0 @I" + n + "k@ INDI"
            + end + end + "1 NAME After /Blank/" + end;
    }
    return lines;
}

TEST_F(ChunkedIndexTest, AgreesOnLinesSkimmedInEveryShapeAndOnEveryLastLine)
{
    for (const char* end : { "\r\n", "\n", "\r", "\n\r" }) {
        SCOPED_TRACE(std::string(end) == "\n\r" ? "LF CR" : end);
        std::string body
            = "0 HEAD" + std::string(end) + SkimmedShapes(100, end) + LabelsAfterShapes(40, end);
        EXPECT_GT(ExpectSameOutcome(folder.Write("shapes.ged", body + "0 TRLR" + end)), 1u);
        // A tag TRLR below level 0 ends the index as well.
        ExpectSameOutcome(folder.Write("low.ged", body + "2 TRLR" + end + SkimmedShapes(3, end)));
        // The last line is read in full or skimmed, with or without its end, also
        // while a person's label is looked for.
        const std::string person = "0 @Z@ INDI" + std::string(end);
        for (const std::string& last :
            { std::string("1 SEX M"), "1 SEX M" + std::string(end), std::string("2 DATE 1 JAN 1900"),
                "1 NOTE " + std::string(200, 'n'), "1 NOTE " + std::string(125, 'e'), std::string("text"),
                std::string("1 @X@"), std::string("1"), "1 SEX" + std::string(end) + end, person + "1 SEX M",
                person + "1 NAME Last /One/", person + "1" }) {
            SCOPED_TRACE(last);
            ExpectSameOutcome(folder.Write("last.ged", body + last));
        }
    }
}

// Records whose first lines and label lines lie near the bounds of the forms
// the index takes at once: ids and tags of every length about them, lines
// with no id, two ids or a value, names of one word, of blanks only, and as long
// as the text or longer.
std::string UsualFormBounds(int copies, const std::string& end)
{
    std::string lines;
    for (int i = 0; i < copies; ++i) {
        std::string n = std::to_string(i);
        for (std::size_t length : { 15, 16, 17, 22, 23, 24, 29 }) {
            std::string id = "@" + n + std::string(length - 2 - n.size(), 'u') + "@";
            lines += "0 " + id + " INDI" + end + "1 NAME Id" + n + " /Bound/" + end + "0 " + id + " FAM" + end;
        }
        for (const std::string& tag : { std::string(), std::string("X"), std::string("ABCDEFG"), std::string("ABCDEFGH") })
            lines += "0 @R" + n + "@ " + tag + end + "1 NOTE x" + end;
        lines += "0 @A" + n + "@ @B" + n + "@ INDI" + end + "1 NAME Two /Ids/" + end;
        lines += "0 @I" + n + "@ INDI Given /Value/" + end + "1 NAME Not /Used/" + end;
        lines += "0 NOTE no id" + end + "0 @I" + n + "a@ INDI" + end + "1 NAME One" + end;
        lines += "0 @I" + n + "b@ INDI" + end + "1 NAME " + std::string(20, ' ') + end;
        for (std::size_t length : { 131, 132, 133 }) {
            lines += "0 @I" + n + "c" + std::to_string(length) + "@ INDI" + end + "1 NAME " + std::string(length - 14, 'n')
                + " /Long/" + end + "1 SEX M" + end;
        }
        lines += "0 @I" + n + "d@ INDI" + end + "1 TITL Countess " + n + end + "1 NAME Later /Name/" + end;
    }
    return lines;
}

TEST_F(ChunkedIndexTest, AgreesOnRecordsNearTheBoundsOfTheUsualForms)
{
    for (const char* end : { "\r\n", "\n", "\r", "\n\r" }) {
        SCOPED_TRACE(std::string(end) == "\n\r" ? "LF CR" : end);
        std::string body = "0 HEAD" + std::string(end) + UsualFormBounds(60, end);
        EXPECT_GT(ExpectSameOutcome(folder.Write("bounds.ged", body + "0 TRLR" + end)), 1u);
        // A person's label line as the last bytes of the file, with and without its end.
        ExpectSameOutcome(folder.Write("lastname.ged", body + "0 @Z@ INDI" + end + "1 NAME Last /One/"));
        ExpectSameOutcome(folder.Write("lastname.ged", body + "0 @Z@ INDI" + end + "1 NAME Last /One/" + end));
    }
}

TEST_F(ChunkedIndexTest, AgreesWhenTheFileIsAllOneLineOrAllBlank)
{
    ExpectSameOutcome(
        folder.Write("one.ged", "0 HEAD\r0 @I1@ INDI\r" + std::string(50000, 'w') + "\r0 TRLR\r"));
    ExpectSameOutcome(folder.Write("blank.ged", "0 HEAD\r0 @I1@ INDI\r" + std::string(50000, '\r')));
    ExpectSameOutcome(
        folder.Write("zeros.ged", "0 HEAD\r0 @I1@ INDI\r" + std::string(50000, '\0') + "0 TRLR\r"));
}

// Records of one line each lie so close that the places of the later chunks
// reach the old place of the second: the first chunks move while the last are
// read, the rest one after another once all have finished.
TEST_F(ChunkedIndexTest, AgreesWhenLaterChunksMoveOnlyOnceAllHaveFinished)
{
    std::string lines = "0 HEAD\n";
    for (int i = 0; i < 40000; ++i)
        lines += "0 @I" + std::to_string(i) + "@ INDI\n";
    EXPECT_GE(ExpectSameOutcome(folder.Write("dense.ged", lines + "0 TRLR\n")), 13u);
}

TEST_F(ChunkedIndexTest, AStopEndsEveryChunkPromptly)
{
    std::string path;
    ASSERT_NO_FATAL_FAILURE(Generate(3000, path));
    Begin(path);
    ChunkedIndexMinimumSize = 0;
    ChunkedIndexThreads = 4;
    LinesBeforeStop = 500;
    EXPECT_EQ(IndexInChunks(StopSoon), ChunkedResult::Stopped);
    EXPECT_EQ(RecordTableCount, 0u);
    EXPECT_EQ(PersonIndexCount, 0u);
    // Each chunk, begun or not, asks once more at most before it gives up.
    EXPECT_GE(LinesBeforeStop.load(), -20);
}

TEST_F(ChunkedIndexTest, IndexesThroughTheIndexingThreadWithTheSameSortAndLookups)
{
    std::string path;
    ASSERT_NO_FATAL_FAILURE(Generate(3000, path));
    auto indexed = [&](ULONG minimum) {
        ChunkedIndexMinimumSize = minimum;
        ChunkedIndexChunksUsed = 0;
        EXPECT_TRUE(OpenAndIndex(path));
        std::vector<std::string> ids;
        for (ULONG p = 0; p < PersonIndexCount; ++p)
            ids.push_back(RecordTable[PersonIndex[p]].id.c_str());
        ids.push_back(FirstPersonId.c_str());
        ids.push_back(LastPersonId.c_str());
        ids.push_back(PersonView.name.c_str());
        return ids;
    };
    std::vector<std::string> expected = indexed(0xFFFFFFFFu);
    EXPECT_EQ(ChunkedIndexChunksUsed, 0u);
    std::vector<std::string> got = indexed(0);
    EXPECT_GT(ChunkedIndexChunksUsed, 1u);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(LoadPersonView(SearchThis, expected[1500]), 1);
    EXPECT_EQ(PersonView.id, expected[1500]);
}

} // namespace
