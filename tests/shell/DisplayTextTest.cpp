// Decoding file bytes for the screen: UTF-8, ANSEL with its accents moved, and
// Windows-1252 for everything else and for whatever is not valid.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/DisplayText.h"

namespace {

using E = DisplayEncoding;

// One text in file bytes and the UTF-8 expected on the screen. The first field only names the row
// when it fails.
struct Case {
    const char* what;
    std::string bytes;
    E encoding;
    std::string shown;
};

} // namespace

TEST(DisplayText, DecodesEachEncodingAsItsUsersWroteIt)
{
    // Invalid UTF-8 falls back byte by byte, not as a whole sequence: F4 90 80 80 gives "ô", the
    // replacement character for 90, which Windows-1252 leaves unassigned, and "€" twice. With two
    // ANSEL accents, E3 E2 before "o" become CC 82 and CC 81 after it, in the same order. Some
    // literals are split because a following letter such as "c" would be read as part of the hex
    // escape.
    const Case cases[] = {
        { "plain ASCII in every encoding", "John /Smith/", E::Ansel, "John /Smith/" },
        { "plain ASCII, Windows-1252", "John /Smith/", E::Windows1252, "John /Smith/" },
        { "Müller in UTF-8", "M\xC3\xBCller", E::Utf8, "Müller" },
        { "Müller in ANSEL: the umlaut comes before its letter", "M\xE8uller", E::Ansel, "Müller" },
        { "Müller in Windows-1252", "M\xFCller", E::Windows1252, "Müller" },
        { "ANSEL acute and cedilla", "Fran\xF0\x63ois \xE2\x45tienne", E::Ansel, "François Étienne" },
        { "ANSEL caron on a capital",
            "\xE9Sime\xE9"
            "cek",
            E::Ansel, "Šimeček" },
        { "ANSEL spacing letters", "\xA1\xE2od\xE2z \xB2ster \xA5sa", E::Ansel, "Łódź øster Æsa" },
        { "ANSEL two accents keep their order after the letter", "\xE3\xE2o", E::Ansel, "o\xCC\x82\xCC\x81" },
        { "ANSEL accent on a letter with no composed form", "\xE5q", E::Ansel, "q\xCC\x84" },
        { "ANSEL accent at the very end stands alone", "ab\xE8", E::Ansel, "ab\xCC\x88" },
        { "ANSEL unassigned byte shows as Windows-1252", "x\x80y\xFCz", E::Ansel, "x€yüz" },
        { "ANSEL degree and copyright", "\xC0 \xC3", E::Ansel, "° ©" },
        { "UTF-8 three and four byte sequences", "\xE2\x82\xAC \xF0\x9F\x8C\xB3", E::Utf8, "€ 🌳" },
        { "UTF-8 stray Windows-1252 byte", "M\xFCller", E::Utf8, "Müller" },
        { "UTF-8 cut sequence at the end", "ab\xC3", E::Utf8, "abÃ" },
        { "UTF-8 overlong slash", "\xC0\xAF", E::Utf8, "À¯" },
        { "UTF-8 surrogate half", "\xED\xA0\x80", E::Utf8, "í\xC2\xA0€" },
        { "UTF-8 beyond U+10FFFF", "\xF4\x90\x80\x80", E::Utf8, "ô\xEF\xBF\xBD€€" },
        { "Windows-1252 quotes and dashes", "\x93Hi\x94 \x96 \x85", E::Windows1252, "“Hi” – …" },
        { "Windows-1252 unassigned byte",
            "a\x81"
            "b",
            E::Windows1252,
            "a\xEF\xBF\xBD"
            "b" },
        { "empty text", "", E::Ansel, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeForDisplay(c.bytes, c.encoding), c.shown) << c.what;
}

TEST(DisplayText, EveryByteOfEveryEncodingGivesValidUtf8)
{
    std::string all;
    // Runs from 1 to 255, so the zero byte is left out and the text is 255 bytes long.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    for (E e : { E::Utf8, E::Ansel, E::Windows1252 }) {
        // A byte left invalid would change on the second pass, as a lone FC would turn into C3 BC,
        // so the comparison below finds it.
        std::string shown = DecodeForDisplay(all, e);
        // Decoding the result as UTF-8 again must change nothing.
        EXPECT_EQ(DecodeForDisplay(shown, E::Utf8), shown);
        // At least 255 - 32 = 223 bytes must come out, so a decoder that gave valid UTF-8 by
        // dropping most of its input would fail.
        EXPECT_GE(shown.size(), all.size() - 32);
    }
}

TEST(DisplayText, FindsTheByteOrderMarkAtTheStartOnly)
{
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    // The rows cover a mark at the start, the same three bytes later in the file, and a file that
    // ends after two of them.
    struct File {
        const char* name;
        std::string bytes;
        bool bom;
    } files[] = {
        { "ks-bom.ged",
            "\xEF\xBB\xBF"
            "0 HEAD\n",
            true },
        { "ks-nobom.ged", "0 HEAD\n\xEF\xBB\xBF", false },
        { "ks-short.ged", "\xEF\xBB", false },
    };
    for (const File& f : files) {
        std::string path = (dir / f.name).string();
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before it is read. Binary mode keeps them exactly as given.
        std::ofstream(path, std::ios::binary) << f.bytes;
        EXPECT_EQ(FileStartsWithBom(path.c_str()), f.bom) << f.name;
        std::remove(path.c_str());
    }
    // A file that cannot be opened and a null path both count as having no mark.
    EXPECT_FALSE(FileStartsWithBom((dir / "ks-no-such-file.ged").c_str()));
    EXPECT_FALSE(FileStartsWithBom(nullptr));
}
