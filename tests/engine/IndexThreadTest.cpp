// The indexing thread: entries and labels for every level-0 line, the person
// sort, the first person, and stopping it.
#include "engine/IndexThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/NameFormatting.h"
#include "engine/RecordIndex.h"
#include "queries/PersonLookup.h"
#include "tests/FileChanges.h"
#include "tests/engine/GedFixture.h"

namespace {

class IndexThreadTest : public ::testing::Test {
protected:
    void SetUp() override { WinClearRecordedMessageBoxes(); }
    void TearDown() override { CloseGedFile(); }

    // Indexes lines written with \n, with CR line ends.
    void Index(const std::string& lines)
    {
        ASSERT_TRUE(OpenAndIndex(folder.Write("index.ged", WithLineEnds(lines, "\r")))) << FileErrorCode;
    }

    static std::vector<std::string> PersonLabels()
    {
        std::vector<std::string> labels;
        for (ULONG p = 0; p < PersonIndexCount; ++p)
            labels.push_back(RecordTable[PersonIndex[p]].label.c_str());
        return labels;
    }

    static std::vector<std::string> PersonIds()
    {
        std::vector<std::string> ids;
        for (ULONG p = 0; p < PersonIndexCount; ++p)
            ids.push_back(RecordTable[PersonIndex[p]].id.c_str());
        return ids;
    }

    // Whether PersonIndex stands as a stable sort of the persons in file order
    // by key(entry), compared as unsigned bytes, puts them.
    template <typename Key> static bool IsStableSortBy(Key key)
    {
        std::vector<ULONG> expected(PersonIndex, PersonIndex + PersonIndexCount);
        std::sort(expected.begin(), expected.end());
        std::stable_sort(expected.begin(), expected.end(), [&](ULONG a, ULONG b) { return key(a) < key(b); });
        return std::equal(expected.begin(), expected.end(), PersonIndex);
    }

    // Indexes persons whose labels are their level-0 values: up to maxPieces
    // pieces drawn at random, after 0, 16 or 32 m's when longBeginnings is set.
    void IndexRandomLabels(int persons, unsigned seed, const std::string& header,
        const std::vector<std::string>& pieces, int maxPieces, bool longBeginnings)
    {
        std::mt19937 random(seed);
        std::string lines = header;
        for (int i = 0; i < persons; ++i) {
            std::string label = longBeginnings ? std::string(random() % 3 * 16, 'm') : std::string();
            int length = int(random() % unsigned(maxPieces));
            for (int j = 0; j < length; ++j)
                label += pieces[random() % pieces.size()];
            lines += "0 @I" + std::to_string(i) + "@ INDI " + label + "\n";
        }
        Index(lines + "0 TRLR\n");
    }

    void ExpectStableFoldedOrder(int persons);
    void ExpectStableKeyOrder(int persons);

    FixtureFolder folder;
};

TEST_F(IndexThreadTest, MakesAnEntryForEveryLevelZeroLine)
{
    Index("0 HEAD\n1 SOUR X\n0 @U1@ SUBM\n1 NAME S\n0 @I1@ INDI\n1 NAME A /B/\n0 @I2@ INDI\n1 NAME C /D/\n"
          "0 @I3@ INDI\n1 NAME E /F/\n0 @F12@ FAM\n1 HUSB @I1@\n0 @N1@ NOTE Remember the farm\n0 TRLR\n");
    EXPECT_EQ(RecordTableCount, 8u);
    EXPECT_EQ(PersonIndexCount, 3u);
    EXPECT_EQ(FamilyIndexCount, 1u);
    EXPECT_EQ(OtherIndexCount, 3u);
    const IndexEntry& head = RecordTable[0];
    EXPECT_EQ(head.id, "HEAD");
    EXPECT_EQ(head.tag, "HEAD");
    EXPECT_EQ(head.label, "");
    EXPECT_EQ(head.offset, 0u);
    EXPECT_EQ(RecordTable[1].label, " U1 ");
    EXPECT_EQ(RecordTable[5].label, " F12 ");
    EXPECT_EQ(RecordTable[6].label, " N1 Remember the farm");
    EXPECT_EQ(RecordTable[7].id, "");
    EXPECT_EQ(RecordTable[7].tag, "TRLR");
    EXPECT_EQ(RecordTable[2].offset, 37u);
    EXPECT_TRUE(IndexingDone.load());
    EXPECT_TRUE(PersonViewValid.load());
    EXPECT_EQ(FirstPersonId, "@I1@");
    EXPECT_EQ(LastPersonId, "@I3@");
    EXPECT_EQ(PersonView.id, "@I1@");
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(IndexThreadTest, LabelsPersonsFromTheirFirstNameElseTheirFirstTitle)
{
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 @I2@ INDI\n1 TITL Baron of Kent\n0 @I3@ INDI\n1 SEX F\n"
          "0 @I4@ INDI extra\n1 NAME Not /Used/\n0 @I5@ INDI\n2 NAME Deep /Name/\n"
          "0 @I6@ INDI\n1 RIN 6\n1 SEX M\n1 _UID 0A1B\n2 NAME Deep /Name/\n1 NAME Karl /Ek/\n1 NAME Other /Name/\n"
          "0 @I7@ INDI\n1 TITL Earl\n1 BIRT\n2 DATE 1900\n1 NAME Late /Name/\n"
          "0 @I8@ INDI\n1 SEX M\n1 TITL Duke of a very long and winding name of places\n1 TITL Second\n"
          "0 @N1@ NOTE\n1 NAME Not /A Person/\n0 TRLR\n");
    std::vector<std::string> labels;
    for (ULONG e = 1; e <= 9; ++e)
        labels.push_back(RecordTable[e].label.c_str());
    EXPECT_EQ(labels,
        (std::vector<std::string> { "Berg, Anna ", "Baron of Kent", "?", "extra", "?", "Ek, Karl ", "Name, Late ",
            "Duke of a very long and winding name of ", " N1 " }));
}

TEST_F(IndexThreadTest, LabelsKeepTheirLettersAndAreCutBetweenCharacters)
{
    // In a UTF-8 file the 40th byte of each label below begins a character of
    // two or three bytes, which goes whole or not at all.
    Index("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Fran\xC3\xA7ois /" + std::string(31, 's') + "\xC3\xA9/\n"
        + "0 @I2@ INDI\n1 TITL " + std::string(39, 't') + "\xE2\x82\xAC\n"
        + "0 @N1@ NOTE " + std::string(35, 'n') + "\xC3\xA9\n"
        + "0 @I3@ INDI\n1 NAME Ren\xC3\xA9\x01 /M\xC3\xBCller/\n0 TRLR\n");
    EXPECT_EQ(RecordTable[1].label.view(), std::string(31, 's') + "\xC3\xA9, Fran");
    EXPECT_EQ(RecordTable[2].label.view(), std::string(39, 't'));
    EXPECT_EQ(RecordTable[3].label.view(), " N1 " + std::string(35, 'n'));
    EXPECT_EQ(RecordTable[4].label.view(), "M\xC3\xBCller, Ren\xC3\xA9 ");
}

TEST_F(IndexThreadTest, SortsPersonsByFoldedLabelKeepingFileOrderForEqualOnes)
{
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME Ulf /Bergman/\n0 @I2@ INDI\n1 NAME Anna /Berg/\n0 @I3@ INDI\n1 SEX M\n"
          "0 @I4@ INDI\n1 NAME anna /berg/\n0 @I5@ INDI\n1 NAME Anna /Berg/\n0 @I6@ INDI\n1 NAME [x] "
          "/Berg/\n0 TRLR\n");
    // "?" comes before letters; "[" (0x5B) before "A", since A compares as a (0x61).
    EXPECT_EQ(PersonIds(), (std::vector<std::string> { "@I3@", "@I6@", "@I2@", "@I4@", "@I5@", "@I1@" }));
    EXPECT_EQ(FirstPersonId, "@I3@");
    EXPECT_EQ(LastPersonId, "@I1@");
}

TEST_F(IndexThreadTest, SortsLabelsByTheirPlainLettersInTheFilesEncoding)
{
    // Each file: its header's character set, then NAME values in file order, and
    // the order they sort in (numbers counting from 1 in file order).
    struct Case {
        const char* what;
        const char* characterSet;
        std::vector<std::string> names;
        std::vector<std::string> ids;
    } cases[] = {
        { "UTF-8: É with E, Ø as o, ß as ss, equal keys in file order", "UTF-8",
            { "Anna /\xC3\x89k/", "Bo /Ek/", "Cy /Ez/", "Per /\xC3\x98" "berg/", "Per /Nord/", "Per /Pa/",
                "Hans /Stra\xC3\x9F" "e/", "Hans /Strasse/", "Hans /Strat/", "Hans /M\xC3\xBCller/",
                "Hans /Muller/", "Hans /MULLER/" },
            { "@I1@", "@I2@", "@I3@", "@I10@", "@I11@", "@I12@", "@I5@", "@I4@", "@I6@", "@I7@", "@I8@", "@I9@" } },
        { "ANSEL: an accent before its letter sorts as the letter", "ANSEL",
            { "Anna /\xE2" "Ek/", "Bo /Ek/", "Cy /Ez/", "Per /\xB2" "berg/", "Ole /Nord/", "Ida /\xE8Oz/" },
            { "@I1@", "@I2@", "@I3@", "@I5@", "@I4@", "@I6@" } },
        { "Windows-1252: the same letters in one byte each", "ANSI",
            { "Anna /\xC9k/", "Bo /Ek/", "Cy /Ez/", "Per /\xD8" "berg/", "Ole /Nord/", "Hans /Stra\xDF" "e/",
                "Hans /Strat/" },
            { "@I1@", "@I2@", "@I3@", "@I5@", "@I4@", "@I6@", "@I7@" } },
        { "a byte order mark says UTF-8 without a character set", "",
            { "Per /\xC3\x98" "berg/", "Ole /Nord/", "Ida /Pa/" }, { "@I2@", "@I1@", "@I3@" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string lines = *c.characterSet ? std::string("0 HEAD\n1 CHAR ") + c.characterSet + "\n"
                                             : std::string("\xEF\xBB\xBF" "0 HEAD\n");
        for (std::size_t i = 0; i < c.names.size(); ++i)
            lines += "0 @I" + std::to_string(i + 1) + "@ INDI\n1 NAME " + c.names[i] + "\n";
        Index(lines + "0 TRLR\n");
        EXPECT_EQ(PersonIds(), c.ids);
        CloseGedFile();
    }
}

TEST_F(IndexThreadTest, SortGivesTheOrderOfAStableSortWithTheFoldedComparison)
{
    // Labels that share long beginnings, differ only in case, or in their last characters;
    // a long list is sorted in runs on several threads, a short one on one.
    for (int persons : { 3000, 70000 }) {
        SCOPED_TRACE(persons);
        ExpectStableFoldedOrder(persons);
    }
}

void IndexThreadTest::ExpectStableFoldedOrder(int persons)
{
    IndexRandomLabels(persons, 11, "0 HEAD\n", { "a", "A", "b", "_", "[", "z", "Z", "~", "?" }, 6, true);
    EXPECT_TRUE(IsStableSortBy([](ULONG entry) {
        std::string text = RecordTable[entry].label.c_str();
        for (char& c : text)
            c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
        return text;
    }));
}

TEST_F(IndexThreadTest, SortOfLettersBeyondAsciiIsAStableSortByTheirKeys)
{
    for (int persons : { 3000, 70000 }) {
        SCOPED_TRACE(persons);
        ExpectStableKeyOrder(persons);
    }
}

void IndexThreadTest::ExpectStableKeyOrder(int persons)
{
    // Letters that sort as others (É, é, ß, Ø), begin a key (Ø at the start goes
    // to the bucket of o), or make the key longer than the label (ß, Æ).
    IndexRandomLabels(persons, 12, "0 HEAD\n1 CHAR UTF-8\n",
        { "e", "E", "\xC3\x89", "\xC3\xA9", "ss", "\xC3\x9F", "o", "\xC3\x98", "ae", "\xC3\x86", "\xE2\x82\xAC", "z" },
        24, false);
    EXPECT_TRUE(IsStableSortBy([](ULONG entry) {
        unsigned char bytes[MaxSortKeyLength];
        std::size_t length = LabelSortKey(RecordTable[entry].label.view(), bytes);
        return std::string(reinterpret_cast<const char*>(bytes), length);
    }));
}

TEST_F(IndexThreadTest, SortOfLabelsThatAgreeLongIsAStableSortByTheirKeys)
{
    // Labels of the lengths where a part of a key may end (16, 20, 24, 32 and
    // the label's 40), labels that agree that far and differ after it, labels
    // beyond ASCII that begin like plain ones or whose keys are longer or
    // shorter than they are, and many equal ones, which fall on both sides of
    // every share of the persons that a thread deals out.
    const std::string m19(19, 'm');
    const std::string m23(23, 'm');
    const std::vector<std::string> labels = { "?", std::string(16, 'a'), std::string(16, 'a') + "b",
        std::string(20, 'a'), std::string(20, 'A') + "a", std::string(20, 'a') + "b", m19 + "\xC3\xA9" "x",
        m19 + "ex", m19 + "e", m19 + "\xC3\x9F", m19 + "ss", m19 + "st",
        std::string(24, 'a'), std::string(24, 'A') + "a", std::string(24, 'a') + "b", std::string(32, 'a'),
        std::string(32, 'a') + "B", std::string(40, 'a'), std::string(39, 'a') + "c", m23 + "\xC3\xA9" "x",
        m23 + "ex", m23 + "Ex", m23 + "e", m23 + "\xC3\x9F", m23 + "ss", m23 + "st", "M\xC3\xBCller", "Muller",
        "MULLER, Anna", "Mueller", std::string(38, 's') + "\xC3\x9F", std::string(39, 's') + "t",
        "\xC3\x86" + std::string(30, 'e'), "ae" + std::string(30, 'e') + "a" };
    // The same in the other encodings, whose letters begin some labels here.
    const std::vector<std::string> ansel = { "\xE2" "Ek", "Ek", "\xB2" "berg", "Oberg", "Ob\xE2" "erg", "\xE8" };
    const std::vector<std::string> windows = { "\xC9k", "Ek", "\xD8" "berg", "Oberg", "Stra\xDF" "e", "\x80", "E" };
    const struct {
        const char* characterSet;
        const std::vector<std::string>& labels;
        int persons;
    } cases[] = { { "UTF-8", labels, 3000 }, { "UTF-8", labels, 70000 }, { "ANSEL", ansel, 70000 },
        { "ANSI", windows, 70000 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.characterSet) + ", " + std::to_string(c.persons));
        std::mt19937 random(13);
        std::string lines = std::string("0 HEAD\n1 CHAR ") + c.characterSet + "\n";
        for (int i = 0; i < c.persons; ++i)
            lines += "0 @I" + std::to_string(i) + "@ INDI " + c.labels[random() % c.labels.size()] + "\n";
        Index(lines + "0 TRLR\n");
        EXPECT_TRUE(IsStableSortBy([](ULONG entry) {
            unsigned char bytes[MaxSortKeyLength];
            std::size_t length = LabelSortKey(RecordTable[entry].label.view(), bytes);
            return std::string(reinterpret_cast<const char*>(bytes), length);
        }));
        CloseGedFile();
    }
}

TEST_F(IndexThreadTest, OnePersonIsFirstAndLast)
{
    Index("0 HEAD\n0 @I9@ INDI\n1 NAME Solo /One/\n");
    EXPECT_EQ(PersonIndexCount, 1u);
    EXPECT_EQ(FirstPersonId, "@I9@");
    EXPECT_EQ(LastPersonId, "@I9@");
    EXPECT_EQ(RecordTableCount, 2u); // no TRLR: indexed to the last line
    EXPECT_EQ(PersonView.name, "Solo /One/");
}

TEST_F(IndexThreadTest, LevelZeroLineWithoutIdTakesTheIdBefore)
{
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME A /B/\n0 NOTE Some text\n0 TRLR\n");
    EXPECT_EQ(RecordTable[2].id, "@I1@");
    EXPECT_EQ(RecordTable[2].tag, "NOTE");
    EXPECT_EQ(RecordTable[2].label, " I1 Some text");
}

TEST_F(IndexThreadTest, PersonWithoutLinesLeavesTheNextRecordItsEntry)
{
    Index("0 HEAD\n0 @I1@ INDI\n0 @I2@ INDI\n1 NAME Anna /Berg/\n0 @F1@ FAM\n0 @I3@ INDI\n0 TRLR\n");
    EXPECT_EQ(RecordTableCount, 6u);
    EXPECT_EQ(PersonIndexCount, 3u);
    EXPECT_EQ(FamilyIndexCount, 1u);
    EXPECT_EQ(RecordTable[5].tag, "TRLR");
    EXPECT_EQ(RecordTable[1].label, "?");
    EXPECT_EQ(RecordTable[2].label, "Berg, Anna ");
    EXPECT_EQ(RecordTable[4].label, "?");
}

// Lines without a level of their own make no entry, whatever they begin with:
// the pieces of long lines and blank lines after level-0 and level-1 lines.
TEST_F(IndexThreadTest, LinesWithoutALevelOfTheirOwnMakeNoEntry)
{
    const std::string url = "0 @N1@ NOTE http://" + std::string(113, 'u'); // 132 bytes, then a piece
    const std::string note = "1 NOTE " + std::string(125, 'n');
    struct EntryCase {
        const char* name;
        std::string lines;
        std::vector<std::string> tags; // of every entry, in file order
    };
    const EntryCase cases[] = {
        { "piece beginning with 0", "0 HEAD\n0 @I1@ INDI\n" + url + "0 @X1@ INDI\n0 TRLR\n",
            { "HEAD", "INDI", "NOTE", "TRLR" } },
        { "piece beginning with 1 NAME", "0 HEAD\n0 @I1@ INDI\n" + note + "1 NAME Anna /Berg/\n0 TRLR\n",
            { "HEAD", "INDI", "TRLR" } },
        { "blank lines", "0 HEAD\n\n0 @I1@ INDI\n1 SEX F\n\n0 @F1@ FAM\n \n0 TRLR\n",
            { "HEAD", "INDI", "FAM", "TRLR" } },
        { "a line exactly as long as the text", "0 HEAD\n0 @I1@ INDI\n" + note + "\n0 @F1@ FAM\n0 TRLR\n",
            { "HEAD", "INDI", "FAM", "TRLR" } },
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Index(c.lines);
        std::vector<std::string> tags;
        for (ULONG e = 0; e < RecordTableCount; ++e)
            tags.push_back(std::string(RecordTag(RecordTable[e])));
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(PersonIndexCount, 1u);
        EXPECT_EQ(FirstPersonId, "@I1@");
        CloseGedFile();
    }
}

// Record tags longer than four characters stay whole beside the table, and
// never equal the four-character tag they begin with.
TEST_F(IndexThreadTest, LongRecordTagsStayWhole)
{
    const std::string tag40(40, 'Z');
    Index("0 HEAD\n0 @I1@ INDI\n0 @N1@ SNOTE Shared\n0 @E1@ EMAIL\n0 @E2@ _EMAIL\n0 @S1@ SNOT\n0 @L1@ " + tag40
        + "\n0 @M1@ _MYOWNTAG\n0 TRLR\n");
    ASSERT_EQ(OtherIndexCount, 7u);
    const std::vector<std::string> expected
        = { "HEAD", "SNOTE", "EMAIL", "_EMAIL", "SNOT", tag40.substr(0, 31), "_MYOWNTAG" };
    for (ULONG o = 0; o < OtherIndexCount; ++o) {
        const IndexEntry& entry = RecordTable[OtherIndex[o]];
        SCOPED_TRACE(expected[o]);
        EXPECT_EQ(RecordTag(entry), expected[o]);
        EXPECT_EQ(entry.tag == "SNOT", expected[o] == "SNOT");
        EXPECT_FALSE(entry.tag == "EMAI");
    }
    EXPECT_EQ(RecordTable[2].label, " N1 Shared");
    EXPECT_EQ(LongRecordTags.size(), 5u);
}

TEST_F(IndexThreadTest, IndexesRecordsPast2GiBAtTheirOffsets)
{
    // A person without lines of its own sets the file back to the next record's line.
    std::uint64_t far = TwoGiB + 4096;
    std::string records
        = "0 @I1@ INDI\r0 @I2@ INDI\r1 NAME Anna /Berg/\r0 @F1@ FAM\r1 HUSB @I2@\r0 @N1@ NOTE Far\r0 TRLR\r";
    ASSERT_TRUE(IndexFrom(WriteSparse(folder, "far.ged", "0 HEAD\r", far, records), far));
    const std::pair<const char*, const char*> entries[]
        = { { "@I1@", "0 @I1@" }, { "@I2@", "0 @I2@" }, { "@F1@", "0 @F1@" }, { "@N1@", "0 @N1@" }, { "", "0 TRLR" } };
    ASSERT_EQ(RecordTableCount, 5u);
    for (ULONG e = 0; e < RecordTableCount; ++e) {
        EXPECT_EQ(RecordTable[e].id, entries[e].first);
        EXPECT_EQ(RecordTable[e].offset, far + records.find(entries[e].second));
    }
    EXPECT_EQ(RecordTable[1].label, "Berg, Anna ");
    EXPECT_EQ(PersonIndexCount, 2u);
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(IndexThreadTest, PostsRefreshToTheMainClient)
{
    HWND client = WinAddWindowHandle();
    MainClient = client;
    Index("0 HEAD\n0 @I1@ INDI\n0 TRLR\n");
    MainClient = 0;
    QMSG message;
    bool refreshed = false;
    while (WinTakePostedMessage(message))
        refreshed |= message.hwnd == client && message.msg == UM_REFRESH;
    WinRemoveWindowHandle(client);
    EXPECT_TRUE(refreshed);
}

// A file large enough that indexing it takes a while.
std::string ManyPersons(int count)
{
    std::string lines = "0 HEAD\r";
    for (int i = 0; i < count; ++i)
        lines += "0 @I" + std::to_string(i) + "@ INDI\r1 NAME Person" + std::to_string(i % 97)
            + " /Name/\r1 BIRT\r2 DATE 1900\r1 NOTE some words to make the line longer\r";
    return lines + "0 TRLR\r";
}

TEST_F(IndexThreadTest, StopEndsTheIndexingWithoutAnnouncingAnIndex)
{
    std::string path = folder.Write("many.ged", ManyPersons(200000));
    // A stop while the lines are read, while the persons are sorted and while the lookups are built.
    for (IndexStep step : { IndexStep::Scanning, IndexStep::Sorting, IndexStep::BuildingLookups }) {
        SCOPED_TRACE(int(step));
        HWND client = WinAddWindowHandle();
        MainClient = client;
        ASSERT_EQ(OpenGedFile(path.c_str()), 1);
        while (CurrentIndexStep.load() < step && !IndexingDone.load())
            std::this_thread::yield();
        ULONG result = StopIndexThread();
        MainClient = 0;
        QMSG message;
        bool refreshed = false;
        while (WinTakePostedMessage(message))
            refreshed |= message.msg == UM_REFRESH;
        WinRemoveWindowHandle(client);
        EXPECT_TRUE(IndexingDone.load());
        if (result == 0) {
            EXPECT_FALSE(PersonViewValid.load());
            EXPECT_FALSE(refreshed);
            EXPECT_TRUE(FirstPersonId.empty());
            EXPECT_TRUE(LastPersonId.empty());
        } else {
            // The thread was quicker than the stop: it finished, as a kill of an ended thread fails.
            EXPECT_EQ(result, ERROR_THREAD_ENDED);
            EXPECT_TRUE(PersonViewValid.load());
            EXPECT_TRUE(refreshed);
        }
        // A stop after the end fails the same way.
        EXPECT_EQ(StopIndexThread(), ERROR_THREAD_ENDED);
        CloseGedFile();
    }
}

// Says stop from its call numbered StopCallsAllowed + 1 on.
std::atomic<int> StopCalls { 0 };
int StopCallsAllowed = 0;
bool StopAfterAllowedCalls()
{
    return ++StopCalls > StopCallsAllowed;
}

TEST_F(IndexThreadTest, AStopEndsTheSortWithThePersonsInSomeOrder)
{
    // Labels that all share their first characters, written last first; a long
    // list is sorted on several threads, a short one on one.
    for (int persons : { 40000, 200000 }) {
        RenewIndexTables(ULONG(persons) * 2);
        for (int i = 0; i < persons; ++i) {
            IndexEntry* entry = NextRecordEntry();
            ASSERT_NE(entry, nullptr);
            entry->label = "Berg, " + std::to_string(1000000 - i);
            ASSERT_TRUE(AddPersonNumber(RecordTableCount));
            AddRecordEntry();
        }
        auto labelOrder = [](ULONG a, ULONG b) { return RecordTable[a].label.view() < RecordTable[b].label.view(); };
        for (int allowed : { 0, 5 }) {
            SCOPED_TRACE(std::to_string(persons) + " persons, stop after " + std::to_string(allowed));
            StopCalls = 0;
            StopCallsAllowed = allowed;
            EXPECT_FALSE(SortPersons(StopAfterAllowedCalls));
            EXPECT_GT(StopCalls.load(), allowed);
            std::vector<ULONG> order(PersonIndex, PersonIndex + PersonIndexCount);
            EXPECT_FALSE(std::is_sorted(order.begin(), order.end(), labelOrder));
            std::sort(order.begin(), order.end());
            for (ULONG p = 0; p < PersonIndexCount; ++p)
                ASSERT_EQ(order[p], p);
        }
        StopCalls = 0;
        StopCallsAllowed = 1 << 30;
        EXPECT_TRUE(SortPersons(StopAfterAllowedCalls));
        EXPECT_TRUE(std::is_sorted(PersonIndex, PersonIndex + PersonIndexCount, labelOrder));
        ReleaseIndexTables();
    }
}

TEST_F(IndexThreadTest, TheSortReadsALabelOnlyToItsEnd)
{
    // Equal labels written over longer ones, which leave their ends behind in the
    // field; labels that end in each of the first three words of eight bytes, and
    // one that ends beyond the first part of its key.
    for (int persons : { 3000, 70000 }) {
        for (const char* label : { "Berg", "Berg, Anna", "Bergman, Anna Maria", "Bergman, Anna Maria Christina" }) {
            SCOPED_TRACE(std::to_string(persons) + " " + label);
            RenewIndexTables(ULONG(persons) * 2);
            for (int i = 0; i < persons; ++i) {
                IndexEntry* entry = NextRecordEntry();
                ASSERT_NE(entry, nullptr);
                entry->label = std::string(40, i % 2 ? 'y' : 'z');
                entry->label = label;
                ASSERT_TRUE(AddPersonNumber(RecordTableCount));
                AddRecordEntry();
            }
            EXPECT_TRUE(SortPersons());
            std::vector<ULONG> fileOrder(PersonIndexCount);
            std::iota(fileOrder.begin(), fileOrder.end(), 0);
            EXPECT_TRUE(std::equal(fileOrder.begin(), fileOrder.end(), PersonIndex));
            ReleaseIndexTables();
        }
    }
}

TEST_F(IndexThreadTest, RecordsSharingOneIdAreFoundInIndexOrder)
{
    // A header followed by a run of CR bytes, persons and notes without ids of their own.
    std::string person = "0 INDI\r\n1 NAME Anna /Berg/\r\n";
    std::string note = "0 NOTE more\r\n";
    std::string crs(100000, '\r');
    std::string persons;
    std::string notes;
    for (int i = 0; i < 200000; ++i) {
        persons += person;
        notes += note;
    }
    const std::pair<std::string, std::vector<std::string>> files[] = {
        { "0 HEAD\r" + crs + "0 @I1@ INDI\r1 NAME A /B/\r0 TRLR\r", { "HEAD", "@I1@", "" } },
        { "0 HEAD\r\n0 @I1@ INDI\r\n1 NAME Anna /Berg/\r\n" + persons + "0 @I2@ INDI\r\n0 TRLR\r\n",
            { "@I1@", "@I2@", "" } },
        { "0 HEAD\r\n0 @I1@ INDI\r\n0 @N1@ NOTE first\r\n" + notes + "0 TRLR\r\n", { "@N1@", "@I1@", "HEAD" } },
    };
    for (const auto& [bytes, keys] : files) {
        SCOPED_TRACE(keys[0]);
        ASSERT_TRUE(OpenAndIndex(folder.Write("shared.ged", bytes)));
        for (const std::string& key : keys) {
            EXPECT_EQ(MatchPositions(PersonMatches(key)), WalkPositions(PersonIndex, PersonIndexCount, key));
            EXPECT_EQ(MatchPositions(OtherMatches(key)), WalkPositions(OtherIndex, OtherIndexCount, key));
        }
        EXPECT_EQ(LoadPersonView(SearchThis, "@I1@"), 1);
        EXPECT_EQ(PersonView.id, "@I1@");
        CloseGedFile();
    }
}

TEST_F(IndexThreadTest, AFileChangedWhileIndexingEndsItWithoutAnIndexAndTellsTheMainWindowOnce)
{
    const std::string many = ManyPersons(200000);
    std::string sameSize = many;
    for (std::size_t at = sameSize.find("Person"); at != std::string::npos; at = sameSize.find("Person", at))
        sameSize.replace(at, 6, "Parson");
    const FileChange changes[] = { FileChange::RewrittenSameSize, FileChange::RewrittenOtherSize,
        FileChange::ReplacedByRename, FileChange::Removed, FileChange::Truncated };
    for (FileChange change : changes) {
        SCOPED_TRACE(NameOf(change));
        HWND client = WinAddWindowHandle();
        MainClient = client;
        std::string path = folder.Write("many.ged", many);
        ASSERT_EQ(OpenGedFile(path.c_str()), 1);
        ChangeFile(
            path, change, change == FileChange::RewrittenSameSize ? sameSize : "0 HEAD\r0 @I1@ INDI\r", 5000);
        ASSERT_TRUE(WaitForIndex());
        EXPECT_FALSE(PersonViewValid.load());
        EXPECT_FALSE(GedFileUnchanged());
        // Nothing more is read at the offsets of the file as it was.
        ULONG reads = ULONG(DosFileSystemReads());
        for (ULONG p = 0; p < PersonIndexCount; p += 997)
            EXPECT_EQ(LoadPersonView(SearchThis, RecordTable[PersonIndex[p]].id), -1);
        EXPECT_EQ(ULONG(DosFileSystemReads()), reads);
        MainClient = 0;
        QMSG message;
        int refreshes = 0, changeNotices = 0;
        while (WinTakePostedMessage(message)) {
            refreshes += message.msg == UM_REFRESH;
            changeNotices += message.hwnd == client && message.msg == UM_FILECHANGED;
        }
        WinRemoveWindowHandle(client);
        EXPECT_EQ(refreshes, 0);
        EXPECT_EQ(changeNotices, 1);
        CloseGedFile();
    }
}

TEST_F(IndexThreadTest, HoldsFarMoreRecordsThan16BitNumbersCount)
{
    std::string lines = "0 HEAD\n";
    for (int i = 0; i < 70000; ++i)
        lines += "0 @I" + std::to_string(i) + "@ INDI\n";
    for (int i = 0; i < 12000; ++i)
        lines += "0 @F" + std::to_string(i) + "@ FAM\n";
    Index(lines + "0 TRLR\n");
    EXPECT_EQ(PersonIndexCount, 70000u);
    EXPECT_EQ(FamilyIndexCount, 12000u);
    EXPECT_EQ(RecordTableCount, 82002u);
    EXPECT_EQ(RecordTable[82000].id, "@F11999@");
    EXPECT_EQ(LoadPersonView(SearchThis, "@I69999@"), 1);
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(IndexThreadTest, FileEndingInsideARecordAndALine)
{
    Index("0 HEAD\n0 @I1@ INDI\n1 NAME Anna /Berg/\n1 BIRT\n2 DA");
    EXPECT_EQ(PersonIndexCount, 1u);
    EXPECT_EQ(PersonView.name, "Anna /Berg/");
}

} // namespace
