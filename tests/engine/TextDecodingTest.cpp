// Reading the file's bytes as characters: which encoding a header chooses, and
// where a cut may fall so that no character is split.
#include "engine/TextDecoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using E = DisplayEncoding;

} // namespace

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

TEST(TextDecoding, CutsOnlyBetweenCharacters)
{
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
