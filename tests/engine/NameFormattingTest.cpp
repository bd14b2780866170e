// Name formatting: the label a NAME value is listed and sorted under, the cut
// of every label, the person label found among a record's lines, and the key
// persons sort by.
#include "engine/NameFormatting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/TextDecoding.h"

namespace {

using E = DisplayEncoding;

// Formatting reads the global LabelEncoding to tell where a character ends, and some tests set it.
// TearDown puts Windows-1252 back after each test, so a test that sets nothing does not depend on
// which one ran before it.
class NameFormattingTest : public ::testing::Test {
protected:
    void TearDown() override { LabelEncoding = E::Windows1252; }
};

// Empty pieces between slashes are skipped; the first piece left is the given name, the second the
// surname, and later ones are dropped. So "//Anna//Berg//" gives "Berg, Anna", while the lone
// piece of "/Lindqvist/" lands in the given name's place behind "?". Spaces are not trimmed, hence
// the labels ending in one. The long name is cut at 22 + 2 + 16 = 40 bytes.
TEST_F(NameFormattingTest, FormatsTheLabelTable)
{
    struct Case {
        std::string name;
        std::string label;
    } cases[] = {
        { "Anna Maria /Berg/", "Berg, Anna Maria " },
        { "Karl_Otto /von_Hallen/ Jr.", "von Hallen, Karl Otto " },
        { "/Lindqvist/", "?, Lindqvist" },
        { "Per Olof Nilsson", "?, Per Olof Nilsson" },
        { "Ida /Ek/ /x/", "Ek, Ida " },
        { "Wilhelmina Theodora Augusta /Fredriksson-Lindstroem/",
            "Fredriksson-Lindstroem, Wilhelmina Theod" },
        // Letters beyond ASCII stay, in whatever encoding; control characters go.
        { "J\x94rgen /M\x81ller/", "M\x81ller, J\x94rgen " },
        { "Fran\xC3\xA7ois /Capet/", "Capet, Fran\xC3\xA7ois " },
        { "Hans\x7F /M\x1Bu\x01ller/", "Muller, Hans " },
        { "", "?, " },
        { "Karl\tJohan /Berg/", "Berg, KarlJohan " },
        { "//Anna//Berg//", "Berg, Anna" },
        { "Anna /Berg", "Berg, Anna " },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatName(c.name), c.label) << c.name;
        // The call leaves its result in the shared FormattedName as well as returning it, and both
        // must hold the label.
        EXPECT_EQ(FormattedName, c.label);
    }
}

TEST_F(NameFormattingTest, DropsControlCharactersWhereverTheyStandAndKeepsEveryOtherByte)
{
    // The label has 20 bytes, so one byte more is still far from the cut at 40 and cannot be
    // hidden by it.
    const std::string name = "Anna_Maria /Berg_Ek/ x";
    const std::string label = "Berg Ek, Anna Maria ";
    for (std::size_t at = 0; at <= name.size(); ++at) {
        // 0x1F is the last control character below the space and 0x7F stands alone above '~'; the
        // kept bytes further down include the neighbours of both, so a range off by one shows.
        for (char dropped : { '\x01', '\t', '\x1F', '\x7F' }) {
            std::string value = name;
            value.insert(at, 1, dropped);
            EXPECT_EQ(FormatName(value), label) << at << " " << int(dropped);
        }
        // The suffix after the surname never reaches the label.
        for (char kept : { ' ', '~', '\x80', '\xA0', '\xFF' }) {
            // A byte inserted at the closing slash's own position goes in before the slash and so
            // still belongs to the surname; only positions after it fall in the suffix.
            if (at > name.rfind('/'))
                break;
            std::string value = name;
            value.insert(at, 1, kept);
            EXPECT_NE(FormatName(value), label) << at << " " << int(kept);
        }
    }
}

TEST_F(NameFormattingTest, FindsAControlCharacterInANameOfAnyLength)
{
    // The bytes are looked at eight at a time and the last few in the last eight.
    for (std::size_t length = 1; length <= 26; ++length) {
        // With one slash in front there is at most one piece, so the label is "?, " and up to 25
        // letters, never long enough to be cut.
        std::string name = "/" + std::string(length - 1, 'b');
        // A view owns no bytes, so the label is copied out before the calls below format again.
        std::string label(FormatName(name).view());
        // The position equal to the size appends the byte. The values tried are 2 to 27 bytes
        // long: shorter than one group of eight, exact multiples of eight, and every remainder
        // between.
        for (std::size_t at = 0; at <= name.size(); ++at) {
            std::string value = name;
            value.insert(at, 1, '\x1F');
            EXPECT_EQ(FormatName(value).view(), label) << length << " " << at;
        }
    }
}

TEST_F(NameFormattingTest, WritesEveryByteOfTheLabel)
{
    LabelEncoding = E::Utf8;
    // 37 letters and ", " make 39 bytes, so the two-byte letter that follows would end at 41 and
    // must go whole.
    const std::string surname(37, 's');
    struct Case {
        std::string name;
        std::string label;
    } cases[] = {
        { "Ida /Ek/", "Ek, Ida " },
        { "", "?, " },
        { std::string(60, 'g') + " /Berg/", "Berg, " + std::string(34, 'g') },
        // Cut before a letter of two bytes, with bytes of it already joined.
        { "\xC3\xA9mile /" + surname + "/", surname + ", " },
    };
    for (const Case& c : cases) {
        LabelText label;
        // The filling covers the terminator's place too, so a byte that FormatNameInto fails to
        // write stays 'x' and is caught by the loop below.
        std::memset(label.data(), 'x', LabelText::Capacity + 1);
        FormatNameInto(c.name, label);
        EXPECT_EQ(label.view(), c.label) << c.name;
        for (std::size_t i = c.label.size(); i <= LabelText::Capacity; ++i)
            EXPECT_EQ(label[i], '\0') << c.name << " " << i;
    }
}

// The label as the rule reads, step by step, for names of single-byte letters.
std::string LabelByTheRule(const std::string& name)
{
    std::string filtered;
    // The bytes are taken as unsigned because a signed char from 0x80 up is negative, would
    // compare below 0x20 and be dropped with the control characters.
    for (unsigned char c : name) {
        if (c >= 0x20 && c != 0x7F)
            filtered += char(c);
    }
    std::vector<std::string> tokens;
    // Without a further slash, find returns npos and min turns it into the end of the text. Two
    // slashes in a row give end == at, and no token is added.
    for (std::size_t at = 0; at < filtered.size();) {
        std::size_t end = std::min(filtered.find('/', at), filtered.size());
        if (end > at)
            tokens.push_back(filtered.substr(at, end - at));
        at = end + 1;
    }
    std::string joined = (tokens.size() >= 2 ? tokens[1] : "?") + ", " + (tokens.empty() ? "" : tokens[0]);
    for (char& c : joined)
        c = c == '_' ? ' ' : c;
    // A cut by bytes is right only where each byte is a character. The limit of 255 characters on
    // a value is not modelled here, so names checked against this function must stay below it.
    return joined.substr(0, 40);
}

// Names about as long as the ones formatted in one look at their bytes, with
// their slashes, underscores and control characters anywhere in them.
TEST_F(NameFormattingTest, NamesOfEveryLengthAndShapeFollowTheRule)
{
    for (std::size_t length = 0; length <= 70; ++length) {
        // The longest name built here has 76 bytes. Lengths around 40 move the cut through the
        // surname, the separator and the given name.
        const std::string shapes[] = { std::string(length, 'g'), "/" + std::string(length, 's') + "/",
            std::string(length / 2, 'g') + " /" + std::string(length - length / 2, 's') + "/ Jr",
            "//" + std::string(length, '_') + "//x/", std::string(length, 'a') + "/",
            std::string(length / 3, 'g') + "/" + std::string(length / 3, 's') + "/" + std::string(length / 3, 't'),
            std::string(length, 'g') + "\x01/b/", "/" + std::string(length, 's') + "\x7F/g" };
        for (const std::string& name : shapes) {
            LabelText label;
            std::memset(label.data(), 'x', LabelText::Capacity + 1);
            FormatNameInto(name, label);
            std::string expected = LabelByTheRule(name);
            EXPECT_EQ(label.view(), expected) << name;
            // The view stops at the label's end; this comparison takes in the zeros after it, up
            // to and including the byte at Capacity.
            EXPECT_EQ(std::string(label.c_str(), LabelText::Capacity + 1),
                expected + std::string(LabelText::Capacity + 1 - expected.size(), '\0'))
                << name;
        }
    }
}

TEST_F(NameFormattingTest, LabelsFromIdsBlankTheirAtSigns)
{
    // The id with a zero byte is given its length, since a plain literal would end at that byte;
    // its label ends there. The last three ids are 31, 32 and 33 bytes long.
    struct Case {
        std::string id;
        std::string label;
    } cases[] = {
        { "@F1@", " F1 " },
        { "@a@b@", " a b " },
        { "", "" },
        { "HEAD", "HEAD" },
        { "@" + std::string(44, 'f') + "@", " " + std::string(39, 'f') },
        { std::string("@F\0G@", 6), " F" },
        { "@" + std::string(18, 'g') + "@", " " + std::string(18, 'g') + " " },
        { "@" + std::string(29, 'g') + "@", " " + std::string(29, 'g') + " " },
        { "@" + std::string(30, 'g') + "@", " " + std::string(30, 'g') + " " },
        { "@" + std::string(31, 'g') + "@", " " + std::string(31, 'g') + " " },
    };
    for (const Case& c : cases) {
        // From a text, and from an id's field that held a longer id before.
        const std::string before(80, '@');
        // The old '@' signs may still lie after the new id's end. Were they read, they would show
        // up as spaces where the label must hold zeros.
        FixedText<256> field(before);
        field = std::string_view(c.id);
        for (const LabelText& label : { LabelFromId(c.id), LabelFromId(field) }) {
            EXPECT_EQ(label.view(), c.label) << c.id;
            for (std::size_t i = c.label.size(); i <= LabelText::Capacity; ++i)
                EXPECT_EQ(label[i], '\0') << c.id << " " << i;
        }
    }
}

TEST_F(NameFormattingTest, CutsTheLabelAfterForty)
{
    // Surname of 30, ", " and a given name of 8 make exactly 40.
    std::string surname(30, 's');
    EXPECT_EQ(FormatName("Given123 /" + surname + "/").view(), surname + ", Given123");
    EXPECT_EQ(FormatName("Given1234 /" + surname + "/").view(), surname + ", Given123");
    // This value has 120 + 2 + 120 + 1 = 243 characters, so its slashes are within reach and the
    // surname alone fills the label. In the next value the slashes come after 300 letters, so the
    // name counts as one piece.
    std::string longest(120, 'x');
    EXPECT_EQ(FormatName(longest + " /" + longest + "/").view(), std::string(40, 'x'));
    // Only the first 255 characters of a value are looked at.
    EXPECT_EQ(FormatName(std::string(300, 'y') + " /Berg/").view(), "?, " + std::string(37, 'y'));
}

TEST_F(NameFormattingTest, TheCutNeverSplitsACharacter)
{
    // 39 bytes of surname and ", ": the 40th byte begins a character of two.
    std::string surname(37, 's');
    // An ANSEL accent precedes its letter, so one at byte 40 goes together with the letter at 41.
    // Literals are split after a hex escape where the next letter would otherwise be read as
    // another hex digit.
    struct Case {
        const char* what;
        E encoding;
        std::string given;
        std::string label;
    } cases[] = {
        { "UTF-8 letter across the cut", E::Utf8, "\xC3\xA9mile", surname + ", " },
        { "UTF-8 letter before the cut", E::Utf8, "E\xC3\xA9", surname + ", E" },
        { "a stray byte in UTF-8 is a character of its own", E::Utf8, "\xE9mile", surname + ", \xE9" },
        { "ANSEL accent kept with its letter", E::Ansel, "\xE2" "Emile", surname + ", " },
        { "ANSEL letter before the accent", E::Ansel, "E\xE2" "e", surname + ", E" },
        { "Windows-1252: every byte a character", E::Windows1252, "\xC9mile", surname + ", \xC9" },
    };
    for (const Case& c : cases) {
        LabelEncoding = c.encoding;
        EXPECT_EQ(FormatName(c.given + " /" + surname + "/").view(), c.label) << c.what;
    }
    // Ids and values of other records are cut the same way.
    LabelEncoding = E::Utf8;
    // " N1 " and 34 letters make 38 bytes, and the three-byte character would end at 41. The cut
    // goes by the whole label's length, not just the appended part.
    LabelText label = LabelFromId("@N1@");
    AppendToLabel(label, std::string(34, 'v') + "\xE2\x82\xAC");
    EXPECT_EQ(label.view(), " N1 " + std::string(34, 'v'));
    EXPECT_EQ(LabelFromId(std::string(39, 'i') + "\xC3\xA9").view(), std::string(39, 'i'));
}

TEST_F(NameFormattingTest, APersonsLabelComesFromItsFirstNameElseItsFirstTitle)
{
    struct Line {
        int level;
        const char* tag;
        const char* value;
    };
    // A title is only provisional: the search must go on after it, as a later NAME replaces it. It
    // is taken as it stands, without the "?, " of a name in one piece.
    struct Case {
        const char* what;
        std::vector<Line> lines;
        const char* label;
    } cases[] = {
        { "RIN, SEX and _UID before NAME",
            { { 1, "RIN", "12" }, { 1, "SEX", "M" }, { 1, "_UID", "AB12" }, { 1, "NAME", "Karl /Ek/" } },
            "Ek, Karl " },
        { "the first NAME of two", { { 1, "NAME", "Anna /Berg/" }, { 1, "NAME", "Anna /Holm/" } }, "Berg, Anna " },
        { "NAME after TITL", { { 1, "TITL", "Baron" }, { 1, "NAME", "Karl /Ek/" } }, "Ek, Karl " },
        { "the first TITL of two", { { 1, "TITL", "Baron of Kent" }, { 1, "TITL", "Earl" } }, "Baron of Kent" },
        { "a long TITL", { { 1, "TITL", "Duke of a very long and winding name of places" } },
            "Duke of a very long and winding name of " },
        { "NAME below level 1", { { 2, "NAME", "Deep /Name/" }, { 1, "SEX", "F" } }, "?" },
        { "no NAME", { { 1, "SEX", "F" }, { 1, "BIRT", "" }, { 2, "DATE", "1900" } }, "?" },
        { "no lines", {}, "?" },
    };
    for (const Case& c : cases) {
        // The label starts out filled, so the cases that end in "?" also show that Begin writes
        // over what was there.
        LabelText label = LabelFromId("@I1@");
        PersonLabelSearch search;
        // The search writes its findings straight into this label, which therefore has to outlive
        // it.
        search.Begin(label);
        for (const Line& l : c.lines) {
            GedLine line;
            line.level = l.level;
            line.tag = l.tag;
            line.value = l.value;
            if (search.Looking())
                search.Look(line);
        }
        EXPECT_EQ(label.view(), c.label) << c.what;
    }
}

TEST_F(NameFormattingTest, PassesOverLinesWithoutALevelOfTheirOwn)
{
    LabelText label;
    PersonLabelSearch search;
    search.Begin(label);
    GedLine line;
    line.level = 1;
    line.tag = "NAME";
    // Level and tag alone would make this a person's NAME; the flag is what must keep the search
    // from taking it.
    line.repeated = true;
    search.Look(line);
    EXPECT_TRUE(search.Looking());
    EXPECT_EQ(label.view(), "?");
}

// The key comes back as bytes and a length, so the string is built from both. A key can be longer
// than its label: "ß" is one byte in Windows-1252 and becomes "ss".
std::string KeyOf(const std::string& label)
{
    unsigned char key[MaxSortKeyLength];
    std::size_t length = LabelSortKey(label, key);
    return std::string(reinterpret_cast<const char*>(key), length);
}

TEST_F(NameFormattingTest, SortKeysFoldLettersToTheirPlainForm)
{
    // The same letter is given in several encodings and must reach the same key, so that "É" sorts
    // with "E" whatever the file's encoding. Only letters fold: the multiplication sign stays,
    // though its UTF-8 bytes begin like those of "É".
    struct Case {
        const char* what;
        E encoding;
        std::string label;
        std::string key;
    } cases[] = {
        { "ASCII: A to Z folded, nothing else", E::Windows1252, "Berg, Anna [x]_~", "berg, anna [x]_~" },
        { "É with E in UTF-8", E::Utf8, "\xC3\x89tienne", "etienne" },
        { "É with E in Windows-1252", E::Windows1252, "\xC9tienne", "etienne" },
        { "É with E in ANSEL, the accent before its letter", E::Ansel, "\xE2" "Etienne", "etienne" },
        { "Ø as o", E::Utf8, "\xC3\x98sterberg", "osterberg" },
        { "ß as ss", E::Windows1252, "Stra\xDF" "e", "strasse" },
        { "Æ, Œ, Þ, Ð, Ł as ae, oe, th, d, l", E::Utf8,
            "\xC3\x86\xC5\x92\xC3\x9E\xC3\x90\xC5\x81", "aeoethdl" },
        { "Windows-1252 Š and Ÿ", E::Windows1252, "\x8A\x9F", "sy" },
        { "Ǿ goes with Ø", E::Utf8, "\xC7\xBE", "o" },
        { "a combining mark is left out", E::Utf8, "Mu\xCC\x88ller", "muller" },
        { "ANSEL spacing letters Ł and ø", E::Ansel, "\xA1\xB2", "lo" },
        { "other characters stay", E::Utf8, "\xC3\x97\xCE\x91\xE2\x82\xAC", "\xC3\x97\xCE\x91\xE2\x82\xAC" },
        { "a stray byte in UTF-8 reads as Windows-1252", E::Utf8, "M\xFCller", "muller" },
    };
    for (const Case& c : cases) {
        LabelEncoding = c.encoding;
        EXPECT_EQ(KeyOf(c.label), c.key) << c.what;
    }
}

} // namespace
