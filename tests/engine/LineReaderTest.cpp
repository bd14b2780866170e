// The line reader: how lines end, how the parse splits them, and what carries
// over from one line to the next.
#include "engine/LineReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/GedFixture.h"
#include "tests/engine/PlainLineRuns.h"

namespace {

class LineReaderTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (GedFile != 0)
            DosClose(GedFile);
        GedFile = 0;
    }

    // Reads every line of bytes and returns their texts.
    std::vector<std::string> ReadAll(const std::string& bytes)
    {
        ReadFrom(folder.Write("lines.ged", bytes));
        std::vector<std::string> texts;
        while (ReadGedLine() && texts.size() < 1000)
            texts.push_back(CurrentLine.text.c_str());
        return texts;
    }

    FixtureFolder folder;
};

struct LineCase {
    const char* text;
    LONG level;
    const char* recordId;
    const char* tag;
    const char* value;
};

// Each line is read on its own, after the line "0 @I1@ INDI" set the carried state.
TEST_F(LineReaderTest, ParsesLevelIdTagAndValue)
{
    const LineCase cases[] = {
        { "0 @I1@ INDI", 0, "@I1@", "INDI", "" },
        { "1 NAME John /Smith/", 1, "@I1@", "NAME", "John /Smith/" },
        { "1 NAME  John", 1, "@I1@", "NAME", " John" },
        { "1 BIRT", 1, "@I1@", "BIRT", "" },
        { "0 TRLR", 0, "", "TRLR", "" },
        { "0 HEAD", 0, "@I1@", "HEAD", "" },
        { "1 FAMS @F2@", 1, "@I1@", "FAMS", "@F2@" },
        { "0 @NOTE1@ NOTE Some text", 0, "@NOTE1@", "NOTE", "@ NOTE Some text" },
        { "  2   DATE 1 JAN 1900  ", 2, "@I1@", "DATE", "1 JAN 1900  " },
        { "1\tNOTE\ttabbed value", 1, "@I1@", "NOTE", "tabbed value" },
        { "+3 PLAC x", 3, "@I1@", "PLAC", "x" },
        { "-1 PLAC x", -1, "@I1@", "PLAC", "x" },
        { "12NAME glued", 12, "@I1@", "NAME", "glued" },
        { "99999999999999999999 NOTE x", 2147483647, "@I1@", "NOTE", "x" },
        { "-99999999999999999999 NOTE x", -2147483647 - 1, "@I1@", "NOTE", "x" },
    };
    for (const LineCase& c : cases) {
        CurrentLine = GedLine {};
        CurrentLine.text = "0 @I1@ INDI";
        ParseGedLine();
        CurrentLine.text = c.text;
        ParseGedLine();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CurrentLine.level, c.level);
        EXPECT_EQ(CurrentLine.recordId, c.recordId);
        EXPECT_EQ(CurrentLine.tag, c.tag);
        EXPECT_EQ(CurrentLine.value, c.value);
    }
}

TEST_F(LineReaderTest, ShortLinesTakeWhatEarlierLinesLeft)
{
    ReadFrom(folder.Write("carry.ged", "0 @I1@ INDI\r1 SEX M\r\r1 BIRT\r   \rx y\r2\r0 @F1@\r"));
    ASSERT_TRUE(ReadGedLine());
    ASSERT_TRUE(ReadGedLine());
    // A blank line repeats the line before it, without a value.
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.text, "");
    EXPECT_EQ(CurrentLine.level, 1);
    EXPECT_EQ(CurrentLine.tag, "SEX");
    EXPECT_EQ(CurrentLine.value, "");
    EXPECT_EQ(CurrentLine.items, -1);
    EXPECT_TRUE(CurrentLine.repeated);
    // An earlier line's third word does not become a value.
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.tag, "BIRT");
    EXPECT_EQ(CurrentLine.value, "");
    EXPECT_FALSE(CurrentLine.repeated);
    // White space only, and a line that does not begin with a number.
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.tag, "BIRT");
    EXPECT_EQ(CurrentLine.items, -1);
    EXPECT_TRUE(CurrentLine.repeated);
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.tag, "BIRT");
    EXPECT_EQ(CurrentLine.level, 1);
    EXPECT_EQ(CurrentLine.items, 0);
    EXPECT_TRUE(CurrentLine.repeated);
    // Only a level: the tag word stays, but the line has a level of its own.
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.level, 2);
    EXPECT_EQ(CurrentLine.tag, "BIRT");
    EXPECT_FALSE(CurrentLine.repeated);
    // A level and an id take the tag from an earlier line's second word.
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.recordId, "@F1@");
    EXPECT_EQ(CurrentLine.tag, "M");
    EXPECT_FALSE(CurrentLine.repeated);
    EXPECT_FALSE(ReadGedLine());
    EXPECT_TRUE(CurrentLine.endOfFile);
}

TEST_F(LineReaderTest, LineEndsOfEveryKindGiveTheSameLines)
{
    const std::string lines = "0 HEAD\n1 SOUR X\n0 @I1@ INDI\n1 NAME A /B/\n0 TRLR\n";
    for (const char* end : { "\r", "\n", "\n\r" }) {
        SCOPED_TRACE(testing::PrintToString(end));
        std::vector<std::string> texts = ReadAll(WithLineEnds(lines, end));
        EXPECT_EQ(texts,
            (std::vector<std::string> { "0 HEAD", "1 SOUR X", "0 @I1@ INDI", "1 NAME A /B/", "0 TRLR" }));
    }
    // In CR LF files each text begins with the LF of the line before it.
    std::vector<std::string> texts = ReadAll(WithLineEnds(lines, "\r\n"));
    EXPECT_EQ(texts,
        (std::vector<std::string> {
            "0 HEAD", "\n1 SOUR X", "\n0 @I1@ INDI", "\n1 NAME A /B/", "\n0 TRLR", "\n" }));
}

TEST_F(LineReaderTest, OffsetIsWhereTheTextBegins)
{
    ReadFrom(folder.Write("crlf.ged", "0 HEAD\r\n1 SOUR X\r\n"));
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.offset, 0u);
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.offset, 7u); // the LF after the first CR
    EXPECT_EQ(CurrentLine.text, "\n1 SOUR X");
    EXPECT_EQ(CurrentLine.value, "X");

    ReadFrom(folder.Write("lfcr.ged", "0 HEAD\n\r1 SOUR X\n\r"));
    ASSERT_TRUE(ReadGedLine());
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.offset, 8u);
    EXPECT_EQ(CurrentLine.text, "1 SOUR X");
    EXPECT_FALSE(ReadGedLine());
}

TEST_F(LineReaderTest, ReadsLineAfterLinePast2GiB)
{
    std::uint64_t far = TwoGiB + 100;
    ASSERT_NE(ReadFrom(WriteSparse(folder, "far.ged", "0 HEAD\r", far, "0 @I1@ INDI\r1 NAME A /B/\r0 TRLR\r")), 0u);
    ULONG position = 0;
    ASSERT_EQ(DosSetFilePtr(GedFile, std::int64_t(far), FILE_BEGIN, &position), NO_ERROR);
    WinClearRecordedMessageBoxes();
    const std::pair<const char*, std::uint64_t> lines[] = { { "INDI", far }, { "NAME", far + 12 }, { "TRLR", far + 25 } };
    for (const auto& [tag, offset] : lines) {
        ASSERT_TRUE(ReadGedLine());
        EXPECT_EQ(CurrentLine.tag, tag);
        EXPECT_EQ(CurrentLine.offset, offset);
    }
    EXPECT_FALSE(ReadGedLine());
    EXPECT_TRUE(CurrentLine.endOfFile);
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(LineReaderTest, Utf8ByteOrderMarkIsPassedOver)
{
    ReadFrom(folder.Write("bom.ged",
        "\xEF\xBB\xBF"
        "0 HEAD\n1 CHAR UTF-8\n"));
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.offset, 3u);
    EXPECT_EQ(CurrentLine.text, "0 HEAD");
    EXPECT_EQ(CurrentLine.tag, "HEAD");
    // Setting the file back to the first line reads it again the same way.
    ULONG position = 0;
    DosSetFilePtr(GedFile, 0, FILE_BEGIN, &position);
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.offset, 3u);
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.value, "UTF-8");
}

TEST_F(LineReaderTest, LastLineWithoutEndIsReadToItsLastByte)
{
    EXPECT_EQ(ReadAll("0 HEAD\r0 TRLR"), (std::vector<std::string> { "0 HEAD", "0 TRLR" }));
    EXPECT_TRUE(CurrentLine.endOfFile);
    EXPECT_EQ(
        ReadAll("0 A LONG FIRST LINE\r1 B"), (std::vector<std::string> { "0 A LONG FIRST LINE", "1 B" }));
    EXPECT_TRUE(ReadAll("").empty());
    EXPECT_TRUE(CurrentLine.endOfFile);
}

TEST_F(LineReaderTest, LongLinesComeInPiecesOf132Bytes)
{
    std::string first = "1 NOTE " + std::string(193, 'a'); // 200 bytes before the CR
    std::vector<std::string> texts = ReadAll(first + "\r1 SEX F\r");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], first.substr(0, 132));
    EXPECT_EQ(texts[1], first.substr(132));
    EXPECT_EQ(texts[2], "1 SEX F");

    // The second piece repeats the NOTE line, marked as a line without a level of its own.
    ReadFrom(folder.Write("piece.ged", first + "\r"));
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.value, std::string(125, 'a'));
    EXPECT_FALSE(CurrentLine.repeated);
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.offset, 132u);
    EXPECT_EQ(CurrentLine.level, 1);
    EXPECT_EQ(CurrentLine.tag, "NOTE");
    EXPECT_EQ(CurrentLine.value, "");
    EXPECT_TRUE(CurrentLine.repeated);

    // Thousands of bytes in one line, with LF ends: pieces, then the next line.
    texts = ReadAll("1 NOTE " + std::string(5000, 'b') + "\n1 SEX M\n");
    ASSERT_EQ(texts.size(), 39u); // 38 pieces of the 5007 bytes
    EXPECT_EQ(texts.back(), "1 SEX M");
}

TEST_F(LineReaderTest, LfAtThePieceBoundaryStillTakesItsCr)
{
    // The LF is the 132nd byte and its CR the 133rd, beyond the text.
    std::string line = "1 NOTE " + std::string(124, 'c');
    ASSERT_EQ(line.size(), 131u);
    std::vector<std::string> texts = ReadAll(line + "\n\r1 SEX F\n\r");
    EXPECT_EQ(texts, (std::vector<std::string> { line, "1 SEX F" }));
}

TEST_F(LineReaderTest, ZeroByteEndsTheText)
{
    std::string bytes = std::string("1 NOTE ab\0cd\r1 SEX F\r", 21);
    ReadFrom(folder.Write("zero.ged", bytes));
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.text, "1 NOTE ab");
    EXPECT_EQ(CurrentLine.value, "ab");
    // No CR was found before the zero, so the read goes on after all the bytes read.
    EXPECT_FALSE(ReadGedLine());
}

// Tags are kept whole up to 31 characters and never equal a shorter tag.
TEST_F(LineReaderTest, TagsAreKeptAndComparedWhole)
{
    const std::string tag40(40, 'T');
    struct TagCase {
        std::string text;
        std::string tag;
        const char* shorter;
        const char* value;
    };
    const TagCase cases[] = {
        { "1 EMAIL x@y.org", "EMAIL", "EMAI", "x@y.org" },
        { "1 _EMAIL a@b.org", "_EMAIL", "_EMA", "a@b.org" },
        { "0 @N1@ SNOTE Shared text", "SNOTE", "SNOT", "Shared text" },
        { "1 NAMES Anna", "NAMES", "NAME", "Anna" },
        { "1 _MYOWNTAG mine", "_MYOWNTAG", "_MYO", "mine" },
        { "1 " + tag40 + " long", tag40.substr(0, 31), "TTTT", "long" },
        { "1 DATE 1900", "DATE", "DAT", "1900" },
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Through the reader as well as the parse: both keep the whole tag.
        ReadFrom(folder.Write("tags.ged", "0 @I1@ INDI\r" + c.text + "\r"));
        ASSERT_TRUE(ReadGedLine());
        ASSERT_TRUE(ReadGedLine());
        EXPECT_EQ(CurrentLine.tag.view(), c.tag);
        EXPECT_FALSE(CurrentLine.tag == c.shorter);
        // The value starts after the whole tag word, however long.
        EXPECT_EQ(CurrentLine.value, c.value);
        CurrentLine = GedLine {};
        CurrentLine.text = c.text;
        ParseGedLine();
        EXPECT_EQ(CurrentLine.tag.view(), c.tag);
    }
    // A short tag after a long one leaves nothing of it behind.
    ReadFrom(folder.Write("after.ged", "1 " + tag40 + "\r1 FAM\r"));
    ASSERT_TRUE(ReadGedLine());
    ASSERT_TRUE(ReadGedLine());
    EXPECT_EQ(CurrentLine.tag, "FAM");
}

// The quick comparison of a tag with a short word agrees with the comparison
// of its text, whatever its field holds after the tag's end.
TEST_F(LineReaderTest, ATagIsItsShortWordOnlyWhenItIsThatWholeWord)
{
    struct TagIsCase {
        const char* before;
        const char* tag;
        bool indi;
    };
    const TagIsCase cases[] = {
        { "", "INDI", true },
        { "", "INDIA", false },
        { "", "IND", false },
        { "", "", false },
        { "", "indi", false },
        { "INDIVIDUAL", "INDI", true },
        { "INDIVIDUAL", "IND", false },
        { "", "INDIVIDUALS_OF_THE_FAMILY_TREE", false },
    };
    for (const TagIsCase& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " then " + c.tag);
        TagText tag;
        tag = std::string_view(c.before);
        tag = std::string_view(c.tag);
        EXPECT_EQ(TagIs(tag, "INDI"), c.indi);
        EXPECT_EQ(TagIs(tag, "INDI"), tag == "INDI");
    }
}

struct PieceCase {
    const char* name;
    std::string bytes;
    // The lines read, in order: text, whether repeated, level, record id, tag.
    struct Line {
        std::string text;
        bool repeated;
        LONG level;
        const char* recordId;
        const char* tag;
    };
    std::vector<Line> lines;
};

// A piece of a long line, and a line without a level number, repeat the line
// before them whatever they begin with; a read that begins with the end of a
// line exactly as long as the text continues nothing.
TEST_F(LineReaderTest, LinesWithoutALevelOfTheirOwnRepeatTheLineBefore)
{
    const std::string note = "1 NOTE " + std::string(125, 'n'); // exactly 132 bytes
    const std::string url = "0 @N1@ NOTE http://" + std::string(113, 'u'); // 132 bytes, then a piece
    const PieceCase cases[] = {
        { "second piece begins with 0", url + "0 @I9@ INDI\r1 SEX F\r",
            { { url, false, 0, "@N1@", "NOTE" }, { "0 @I9@ INDI", true, 0, "@N1@", "NOTE" },
                { "1 SEX F", false, 1, "@N1@", "SEX" } } },
        { "second piece begins with 1 NAME", "0 @I1@ INDI\r" + note + "1 NAME Anna /Berg/\r0 TRLR\r",
            { { "0 @I1@ INDI", false, 0, "@I1@", "INDI" }, { note, false, 1, "@I1@", "NOTE" },
                { "1 NAME Anna /Berg/", true, 1, "@I1@", "NOTE" }, { "0 TRLR", false, 0, "", "TRLR" } } },
        { "blank lines after level-0 and level-1 lines", "0 @I1@ INDI\r\r1 SEX M\r \r0 @I2@ INDI\r",
            { { "0 @I1@ INDI", false, 0, "@I1@", "INDI" }, { "", true, 0, "@I1@", "INDI" },
                { "1 SEX M", false, 1, "@I1@", "SEX" }, { " ", true, 1, "@I1@", "SEX" },
                { "0 @I2@ INDI", false, 0, "@I2@", "INDI" } } },
        { "exactly as long as the text, CR", "0 @I1@ INDI\r" + note + "\r0 @I2@ INDI\r",
            { { "0 @I1@ INDI", false, 0, "@I1@", "INDI" }, { note, false, 1, "@I1@", "NOTE" },
                { "", true, 1, "@I1@", "NOTE" }, { "0 @I2@ INDI", false, 0, "@I2@", "INDI" } } },
        { "exactly as long as the text, LF", "0 @I1@ INDI\n" + note + "\n0 @I2@ INDI\n",
            { { "0 @I1@ INDI", false, 0, "@I1@", "INDI" }, { note, false, 1, "@I1@", "NOTE" },
                { "\n0 @I2@ INDI", false, 0, "@I2@", "INDI" } } },
        { "exactly as long as the text, CR LF", "0 @I1@ INDI\r\n" + note.substr(0, 131) + "\r\n0 @I2@ INDI\r\n",
            { { "0 @I1@ INDI", false, 0, "@I1@", "INDI" }, { "\n" + note.substr(0, 131), false, 1, "@I1@", "NOTE" },
                { "", true, 1, "@I1@", "NOTE" }, { "\n0 @I2@ INDI", false, 0, "@I2@", "INDI" },
                { "\n", true, 0, "@I2@", "INDI" } } },
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReadFrom(folder.Write("pieces.ged", c.bytes));
        for (const PieceCase::Line& line : c.lines) {
            SCOPED_TRACE(line.text);
            ASSERT_TRUE(ReadGedLine());
            EXPECT_EQ(CurrentLine.text.view(), line.text);
            EXPECT_EQ(CurrentLine.repeated, line.repeated);
            EXPECT_EQ(CurrentLine.level, line.level);
            EXPECT_EQ(CurrentLine.recordId, line.recordId);
            EXPECT_EQ(CurrentLine.tag, line.tag);
            if (line.repeated) {
                EXPECT_EQ(CurrentLine.value, "");
            }
        }
        EXPECT_FALSE(ReadGedLine());
    }
}

// A reader that reads a piece again from its offset, as the record readers do
// with the line that ended what they read, gets the same piece.
TEST_F(LineReaderTest, APieceReadAgainFromItsOffsetStaysAPiece)
{
    std::string first = "1 NOTE " + std::string(125, 'x');
    ReadFrom(folder.Write("again.ged", "0 @I1@ INDI\r" + first + "0 @I2@ INDI\r"));
    ASSERT_TRUE(ReadGedLine());
    ASSERT_TRUE(ReadGedLine());
    ASSERT_TRUE(ReadGedLine());
    ASSERT_TRUE(CurrentLine.repeated);
    ULONG position = 0;
    DosSetFilePtr(GedFile, LONG(CurrentLine.offset), FILE_BEGIN, &position);
    ASSERT_TRUE(ReadGedLine());
    EXPECT_TRUE(CurrentLine.repeated);
    EXPECT_EQ(CurrentLine.level, 1);
    EXPECT_EQ(CurrentLine.recordId, "@I1@");
    // The line the piece belongs to, read again, is a line of its own, and its piece follows.
    DosSetFilePtr(GedFile, 12, FILE_BEGIN, &position);
    ASSERT_TRUE(ReadGedLine());
    EXPECT_FALSE(CurrentLine.repeated);
    ASSERT_TRUE(ReadGedLine());
    EXPECT_TRUE(CurrentLine.repeated);
    EXPECT_EQ(CurrentLine.text, "0 @I2@ INDI");
}

TEST_F(LineReaderTest, IdsLongerThanTheirFieldsStillMatchTheirLines)
{
    std::string id = "@I" + std::string(40, '7') + "@";
    CurrentLine = GedLine {};
    CurrentLine.text = ("0 " + id + " INDI").c_str();
    ParseGedLine();
    EXPECT_EQ(CurrentLine.recordId, id);
    IdText stored(id);
    EXPECT_EQ(stored.size(), IdLength);
    EXPECT_TRUE(RecordIdIs(stored));
    EXPECT_FALSE(RecordIdIs(id));
}

// Reading a line parses it straight from the file's buffer; parsing its text
// again from the state before it must give the same line.
TEST_F(LineReaderTest, ReadingAndParsingTheTextAgree)
{
    std::mt19937 random(3);
    const std::string alphabet = "0123456789 @@  \t\v\f-+NAMEDTI_xyz\x01\x7F\xE9\r\n\n\r";
    std::string bytes;
    for (int line = 0; line < 3000; ++line) {
        int length = int(random() % 40);
        if (random() % 50 == 0)
            length = 150 + int(random() % 150);
        std::string text = std::to_string(int(random() % 4)) + " ";
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        if (random() % 100 == 0)
            text += '\0';
        bytes += text + (random() % 2 ? "\r\n" : "\n");
    }
    ReadFrom(folder.Write("random.ged", bytes));
    GedLine before = CurrentLine;
    int lines = 0;
    while (ReadGedLine() && lines < 100000) {
        ++lines;
        GedLine read = CurrentLine;
        CurrentLine = before;
        CurrentLine.text = read.text;
        ParseGedLine();
        SCOPED_TRACE(lines);
        ASSERT_EQ(CurrentLine.items, read.items);
        ASSERT_EQ(CurrentLine.level, read.level);
        for (int w = 0; w < 3; ++w)
            ASSERT_EQ(CurrentLine.words[w], read.words[w]);
        ASSERT_EQ(CurrentLine.recordId, read.recordId);
        ASSERT_EQ(CurrentLine.tag, read.tag);
        ASSERT_EQ(CurrentLine.value, read.value);
        CurrentLine = read;
        before = read;
    }
    EXPECT_GT(lines, 3000);
}

struct RunCase {
    const char* name;
    std::vector<std::string> lines;
};

// A run of plain lines passed over in one call leaves the reader exactly as
// skimming them one at a time does, and stops before the same line: from every
// byte of the bytes, with every line end, with every readable end, and after a
// line whose piece the first line may be.
TEST_F(LineReaderTest, RunsOfPlainLinesLeaveWhatSkimmingLineByLineLeaves)
{
    const std::string zero(1, '\0');
    const RunCase cases[] = {
        { "records as programs write them",
            { "0 @I1@ INDI", "1 NAME Anna /Berg/", "1 SEX F", "1 BIRT", "2 DATE 2 FEB 1800", "2 PLAC Hexham",
                "1 FAMS @F1@", "1 CHAN", "2 DATE 2 DEC 2019", "0 @F1@ FAM", "1 HUSB @I1@", "2 _X", "0 TRLR" } },
        { "lines without a level, or with only a level or an id",
            { "1 SEX M", "1", "2 DATE 1 JAN 1900", "1 @A1@", "text with no level", "1 MARR", "", "   ", "2",
                "1 @B1@ _TAG value", "1 NOTE after" } },
        { "levels of every form",
            { "01 SEX M", "+1 SEX F", "-1 NOTE minus", "1234567 DEEP", "99999999999 DEEPER", "123456 LEVEL",
                "999999 X", "1A GLUED", "0 NOTE zero", "   3   PLAC   Spaced   words  ", "\t2\tTAB\tx",
                "\v4\fFORM\vfeed", "9 X" } },
        { "first words that are not plain, or nearly",
            { "1 TRLRX", "1 TRL", "1 TRLR", "1 FAM@ILY x", "1 N@", "1 @", "1 ABCDEFG x", "1 ABCDEFGH y",
                "1 A_TAG_LONGER_THAN_THIRTY_ONE_CHARACTERS_FOR_SURE value", "1 NOTE a@b c@d", "1 X\x01Y z",
                "1 \x7F\xE9 w" } },
        { "a line of one word after lines of two",
            { "1 NAME Anna /Berg/", "1 BIRT", "2 DATE 1900", "1 DEAT", "1 SEX  M", "1 CHAN", "1 SEX M  ",
                "1 NOTE", "2 CONT" } },
        { "lines about as long as the text and longer",
            { "1 NOTE " + std::string(124, 'a'), "1 SEX M", "1 NOTE " + std::string(125, 'b'), "2 CONT x",
                "1 NOTE " + std::string(126, 'c'), "1 NOTE " + std::string(200, 'd'), "1 CONC " + std::string(140, 'e'),
                "1 CONT", "1 " + std::string(130, 'W'), "1 SEX F" } },
        { "lines about as long as the bytes looked at together",
            { "1 NOTE " + std::string(54, 'a'), "1 NOTE " + std::string(55, 'b'), "1 NOTE " + std::string(56, 'c'),
                "1 NOTE " + std::string(57, 'd'), "1 NOTE " + std::string(58, 'e'), "1 " + std::string(62, 'F'),
                "1 " + std::string(63, 'G') + " x", "1 X " + std::string(70, 'h'), "2 DATE 1900" } },
        { "second words about as long as the bytes looked at together",
            { "2 DATE " + std::string(14, 'a'), "1 BIRT", "2 DATE " + std::string(15, 'b'), "2 PLAC " + std::string(16, 'c'),
                "1 DEAT", "2 DATE " + std::string(17, 'd') + " x", "2 PLAC " + std::string(15, 'e') + "\t" + "y" } },
        { "zero bytes",
            { "1 CONT a" + zero + "0 @Z@ INDI hidden", "1 SEX M", zero + "1 SEX F", "1 " + zero, "2 DATE 1" + zero,
                "1 NOTE x" } },
    };
    // Line ends are found 64 bytes at a time: a long run of lines of every length
    // up to beyond 64 bytes has a line end, and a line's start, at every place in a
    // block, and lines that begin in one block and end in the next or the one after.
    RunCase everyLength { "lines of every length in a long run", {} };
    for (std::size_t n = 0; n < 80; ++n) {
        const std::string shapes[] = { "1 " + std::string(n + 1, 'T'), "2 DATE " + std::string(n, 'd'),
            "3 X" + std::string(n, ' ') + "y", "1 AB" + std::string(n, 'c') + " z" };
        everyLength.lines.push_back(shapes[n % 4]);
    }
    // The lines of 64 bytes are judged together: each shape follows a line of
    // another length, so that it lies at every place in those bytes and across
    // their end, after lines as short as a level alone.
    RunCase everyPlace { "lines of every shape at every place in the bytes judged together", {} };
    const std::string places[] = { "1 TRLR", "1 TRLR x", "1 TRLRS", "1 AB@", "1 @X", "1 A@B C", "1 " + std::string(14, 'W'),
        "2 " + std::string(15, 'X') + " y", "1 " + std::string(16, 'Y'), "2 DATE " + std::string(17, 'z'), "1", "", "2",
        "1 A", "1 ", "2 \t", "3 B C", "1\tTAB", "0 NEXT", "1 SEX M", "1 " + zero + "X", "12 DEEP" };
    for (std::size_t n = 0; n < 66; ++n) {
        everyPlace.lines.push_back(n % 7 == 3 ? "1 X" : "1 " + std::string(n, 'a'));
        everyPlace.lines.push_back(places[n % std::size(places)]);
    }
    // The shapes whose marks reach furthest, and the first line of a record, which
    // a run tells from its first bytes where the bytes looked at end inside it, and
    // a plain level whose second digit is a 0, at every place near the end of the bytes.
    for (std::size_t n = 44; n < 66; ++n) {
        for (const char* edge : { "1 TRLR", "1 AB@", "2 WWWWWWWWWWWWWWW y", "", "1 ", "0 NEXT", "10 TEN" }) {
            everyPlace.lines.push_back("1 " + std::string(n, 'b'));
            everyPlace.lines.push_back(edge);
        }
    }
    CurrentLine = GedLine {};
    CurrentLine.text = "0 @I1@ INDI";
    ParseGedLine();
    CurrentLine.text = "1 NAME Carl Jonas";
    ParseGedLine();
    GedLine before = CurrentLine;
    std::vector<RunCase> all(std::begin(cases), std::end(cases));
    all.push_back(everyLength);
    all.push_back(everyPlace);
    for (const RunCase& c : all) {
        for (const char* end : { "\r\n", "\n", "\r", "\n\r" }) {
            std::string bytes;
            for (const std::string& line : c.lines)
                bytes += line + end;
            // A run stops where too few bytes are left, and judges lines together only
            // further from the end: lines after the case's let it do both with all of them.
            bytes += "0 TRLR" + std::string(end);
            for (int i = 0; i < 5; ++i)
                bytes += "1 CONT " + std::string(50, 'f') + end;
            SCOPED_TRACE(std::string(c.name) + ", line end " + testing::PrintToString(end));
            // Each run is given exactly its readable bytes, so that looking past them is caught.
            auto compare = [&](ULONG from, ULONG readable, const GedLine& start) {
                std::unique_ptr<char[]> copy(new char[readable]);
                std::memcpy(copy.get(), bytes.data() + from, readable);
                GedLine expected = start;
                GedLine got = start;
                ULONG expectedStop = SkimPlainLinesOneByOne(expected, from + 40, copy.get(), readable);
                ULONG stop = SkimPlainLines(got, from + 40, copy.get(), readable);
                EXPECT_EQ(stop, expectedStop) << "from " << from << ", readable " << readable;
                EXPECT_EQ(LineStateDifference(got, expected), "") << "from " << from << ", readable " << readable;
                // What the run leaves for later lines is what taking its lines in full leaves.
                GedLine full = start;
                TakeLinesOneByOne(full, from + 40, copy.get(), readable, stop);
                EXPECT_EQ(CarriedStateDifference(got, full), "") << "from " << from << ", readable " << readable;
            };
            for (ULONG from = 0; from < bytes.size(); ++from) {
                ULONG readable = ULONG(bytes.size()) - from;
                compare(from, readable, before);
                // The first line as the piece of a line before it, or as the bytes after one exactly as long as the text.
                GedLine piece = before;
                piece.continuesAt = from + 40;
                compare(from, readable, piece);
                piece.continuesAt = NoPiece;
                piece.pieceAt = from + 40;
                compare(from, readable, piece);
            }
            for (ULONG readable = 0; readable <= bytes.size(); ++readable)
                compare(0, readable, before);
        }
    }
}

// The index takes the first line of a record and skims a person's label line in
// one go when they have their usual form: each leaves the reader as the full
// take does for every later line, the first line of a record with all the full
// take stores, the label line with the value the full take finds. Near and past
// the bounds of the usual forms, with every line end, and with the line's bytes
// the last ones readable.
TEST_F(LineReaderTest, FirstLinesOfRecordsAndLabelLinesLeaveWhatTheFullTakeLeaves)
{
    auto id = [](std::size_t length) { return "@" + std::string(length - 2, 'i') + "@"; };
    const std::string zero(1, '\0');
    const std::vector<std::string> lines = {
        "0 @I1@ INDI", "0 " + id(15) + " INDI", "0 " + id(16) + " INDI", "0 " + id(17) + " FAM",
        "0 " + id(22) + " INDI", "0 " + id(23) + " INDI", "0 " + id(24) + " INDI", "0 " + id(28) + " INDI",
        "0 HEAD", "0 TRLR", "0 @T1@ TRLR", "0 @I1@", "0 @I1@ X", "0 @I1@ ABCDEFG", "0 @I1@ ABCDEFGH",
        "0 @I1@ " + std::string(16, 'T'), "0 @N1@ NOTE Remember the farm", "0 @NOTE1@ NOTE", "0 @A@ @B@ INDI",
        "0 @A@ @B@", "0  @I1@ INDI", "0 @I1@  INDI", "0 @I1@ INDI ", "0\t@I1@\vINDI", "00 @I1@ INDI",
        "0 I1 INDI", "0 X@ FAM", "0 @Z@ INDI" + zero + "1 NAME hidden", "0 @I1@ IND" + zero,
        "1 NAME Anna /Berg/", "1 NAME Anna", "1 NAME", "1 NAME   ", "1 NAME  Two /Blanks/", "1 NAME\tTab /Sep/",
        "1 NAME " + std::string(15, 'a') + " b", "1 NAME " + std::string(16, 'a') + " b",
        "1 NAME " + std::string(17, 'a'), "1 NAME " + std::string(54, 'n') + " /x/",
        "1 NAME " + std::string(57, 'n'), "1 NAME " + std::string(124, 'n'), "1 NAME " + std::string(125, 'n'),
        "1 NAME " + std::string(126, 'n'), "1 NAME " + std::string(40, ' '), "1 NAME a" + zero + "b",
        "1 TITL Baron of Kent", "1 TITL", "1 TITL  Two", "1 NAMES x", "1 TITLE x", "2 NAME Deep /N/",
        "1 @X@ NAME Id /First/", "11 NAME Eleven", "1 NAME@ x",
    };
    CurrentLine = GedLine {};
    CurrentLine.text = "0 @OLD@ INDI";
    ParseGedLine();
    CurrentLine.text = "1 NAME Carl Jonas Erik";
    ParseGedLine();
    const GedLine before = CurrentLine;
    for (const std::string& text : lines) {
        for (const char* end : { "\r\n", "\n", "\r", "\n\r" }) {
            // The line as the file's last bytes without its end, alone, then with
            // lines after it, each in a copy of just its size.
            const std::string tails[] = { "", end, end + ("1 SEX M" + std::string(end)) + std::string(100, 'x') };
            for (const std::string& tail : tails) {
                // In CR LF files a text begins with the LF of the line before.
                std::string bytes = (std::string(end) == "\r\n" ? "\n" : "") + text + tail;
                SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 40)) + ", " + std::to_string(bytes.size()) + " bytes");
                std::unique_ptr<char[]> copy(new char[bytes.size()]);
                std::memcpy(copy.get(), bytes.data(), bytes.size());
                ULONG readable = ULONG(bytes.size());
                ULONG got = std::min(readable, LineTextLength + 1);
                GedLine full = before;
                GedLine skimmed = before;
                full.offset = skimmed.offset = 1000;
                ULONG fullNext = TakeGedLine(full, copy.get(), got, readable, true);
                ULONG skimmedNext = SkimGedLine(skimmed, copy.get(), got, readable);
                EXPECT_EQ(skimmedNext, fullNext);
                EXPECT_EQ(CarriedStateDifference(skimmed, full), "");
                EXPECT_EQ(LineValue(skimmed, copy.get()), full.value.view());
                if (!skimmed.skimmed) {
                    EXPECT_EQ(LineStateDifference(skimmed, full), "");
                }
            }
        }
    }
}

TEST_F(LineReaderTest, ReadingLineByLineCostsOneSystemReadPerBuffer)
{
    std::string bytes;
    for (int i = 0; i < 2000; ++i)
        bytes += "1 NOTE line " + std::to_string(i) + "\r\n";
    ReadFrom(folder.Write("many.ged", bytes));
    std::uint64_t before = DosFileSystemReads();
    int lines = 0;
    while (ReadGedLine())
        ++lines;
    EXPECT_EQ(lines, 2001);
    // 40 KB of lines fit one buffer; the end of the file takes one more read at most.
    EXPECT_LE(DosFileSystemReads() - before, 2u);
}

} // namespace
