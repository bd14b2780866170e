// Reading the file's bytes as characters: which encoding a header chooses, and
// where a cut may fall so that no character is split.
#include "engine/TextDecoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using E = DisplayEncoding;

} // namespace

// The byte order mark outranks the name the header gives: with it even "ANSEL" yields UTF-8.
// Without it the name is matched whatever its case, and "utf-8 " shows that a trailing space does
// no harm. The other names listed, and an empty one, fall to Windows-1252.
TEST(TextDecoding, TheHeaderDecidesTheEncoding)
{
    struct Choice {
        bool bom;
        const char* characterSet;
        E expected;
    } choices[] = {
        { true, "", E::Utf8 },
        { true, "ANSEL", E::Utf8 },
        { false, "UTF-8", E::Utf8 },
        { false, "utf-8 ", E::Utf8 },
        { false, "UTF8", E::Utf8 },
        { false, "ANSEL", E::Ansel },
        { false, "ansel", E::Ansel },
        { false, "ASCII", E::Windows1252 },
        { false, "ANSI", E::Windows1252 },
        { false, "IBMPC", E::Windows1252 },
        { false, "", E::Windows1252 },
    };
    for (const Choice& c : choices)
        EXPECT_EQ(ChooseDisplayEncoding(c.bom, c.characterSet), c.expected) << c.characterSet;
}

// WholeCharacters answers with the number of leading bytes, at most the room, that end between
// characters. In "a\xE2\x82\xAC" with room 3, the second character fills bytes 1 to 3 and would
// end at 4, so only 1 byte is whole.
TEST(TextDecoding, CutsOnlyBetweenCharacters)
{
    // Some literals are split, as in "\xE2" "e", because a hex escape takes in every hex digit
    // that follows it, and the e would become part of the number.
    struct Case {
        const char* what;
        std::string text;
        std::size_t room;
        E encoding;
        std::size_t whole;
    } cases[] = {
        { "text that fits stays whole", "abc", 3, E::Utf8, 3 },
        { "UTF-8: the cut falls before a letter of two bytes", "ab\xC3\xA9", 3, E::Utf8, 2 },
        { "UTF-8: and of three", "a\xE2\x82\xAC", 3, E::Utf8, 1 },
        { "UTF-8: after a whole letter", "\xC3\xA9x", 2, E::Utf8, 2 },
        { "UTF-8: a stray byte is a character of its own", "a\xE9\xE9", 2, E::Utf8, 2 },
        { "ANSEL: an accent goes with its letter", "ab\xE2" "e", 3, E::Ansel, 2 },
        { "ANSEL: two accents with theirs", "a\xE2\xE3" "e", 3, E::Ansel, 1 },
        { "ANSEL: a spacing letter is one byte", "a\xA5" "b", 2, E::Ansel, 2 },
        { "Windows-1252: every byte", "a\xC9\xC9", 2, E::Windows1252, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WholeCharacters(c.text, c.room, c.encoding), c.whole) << c.what;
}

// A letter of two bytes at every place in a longer text of plain letters: the
// cut never falls between its bytes, and falls at the room elsewhere.
TEST(TextDecoding, CutsLongTextsOnlyBetweenCharactersWhereverTheLetterLies)
{
    // Both letters are two bytes long, so one formula for the expected cut serves both encodings.
    for (E encoding : { E::Utf8, E::Ansel }) {
        // In ANSEL an accent goes with the letter after it.
        const std::string letter = encoding == E::Utf8 ? "\xC3\xA9" : "\xE2" "e";
        for (std::size_t room = 1; room <= 45; ++room) {
            for (std::size_t at = 0; at <= room; ++at) {
                // The text is always room + 4 bytes long, so it never fits and a cut has to be
                // found.
                std::string text = std::string(at, 'a') + letter + std::string(room + 2 - at, 'b');
                // Only a letter whose first byte is the last in the room pulls the cut back. With
                // room 5, a letter at 4 covers bytes 4 and 5, so 4 are whole; at 3 it ends at the
                // cut and at 5 it begins there, so 5 are.
                std::size_t whole = at + 1 == room ? at : room;
                EXPECT_EQ(WholeCharacters(text, room, encoding), whole)
                    << (encoding == E::Utf8 ? "UTF-8" : "ANSEL") << ", room " << room << ", letter at " << at;
            }
        }
    }
}

TEST(TextDecoding, KnowsTheTextsThatDecodeToThemselves)
{
    // What decoding the text and writing it out as UTF-8 gives, the long way.
    auto decoded = [](const std::string& text, E encoding) {
        // One place for each byte, so decoding must never give more characters than the text has
        // bytes.
        std::vector<char32_t> characters(text.size());
        std::size_t count = DecodeCodePoints(text, encoding, characters.data());
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            unsigned char bytes[4];
            // EncodeUtf8 fills the bytes and returns how many it used, at most 4, before append
            // reads them.
            out.append(reinterpret_cast<const char*>(bytes), EncodeUtf8(characters[i], bytes));
        }
        return out;
    };
    std::string everyAscii;
    // Zero is included, so the text's length must count, not a terminator.
    for (int b = 0; b < 0x80; ++b)
        everyAscii += static_cast<char>(b);
    struct Case {
        const char* what;
        std::string text;
        E encoding;
        bool itself;
    } cases[] = {
        { "nothing", "", E::Windows1252, true },
        { "ASCII in Windows-1252", everyAscii, E::Windows1252, true },
        { "ASCII in UTF-8", everyAscii, E::Utf8, true },
        { "ASCII in ANSEL", everyAscii, E::Ansel, true },
        { "UTF-8 letters of two, three and four bytes", "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80",
            E::Utf8, true },
        { "UTF-8: a stray byte", "M\xFCller", E::Utf8, false },
        { "UTF-8: a sequence cut short", "ab\xE2\x82", E::Utf8, false },
        { "UTF-8: an overlong form", "\xC0\xAF", E::Utf8, false },
        { "UTF-8: a surrogate", "\xED\xA0\x80", E::Utf8, false },
        { "Windows-1252: a letter above ASCII", "M\xFCller", E::Windows1252, false },
        { "Windows-1252: valid UTF-8 is still Windows-1252", "M\xC3\xBCller", E::Windows1252, false },
        { "ANSEL: an accent", "M\xE8uller", E::Ansel, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodesToItself(c.text, c.encoding), c.itself) << c.what;
        // The long way must agree with the table too, so a wrong expectation cannot pass
        // unnoticed.
        EXPECT_EQ(decoded(c.text, c.encoding) == c.text, c.itself) << c.what;
    }
}
