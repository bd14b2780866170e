// The bytes of a GEDCOM file as Unicode characters: UTF-8 files as they are,
// ANSEL files by their table, everything else as Windows-1252. The screen shows
// text through it, and the person sort orders labels by what it reads.
#include "engine/TextDecoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>

// Turns the bytes of a text into Unicode code points in one of three encodings, and tells callers
// where such a text can be cut. ChooseDisplayEncoding picks the encoding, and DecodeCodePoints
// hands the text to the decoder for it, which writes into the caller's buffer without checking its
// size; one slot per input byte is enough. Bytes the UTF-8 or ANSEL rules can't place fall back to
// the Windows-1252 table, so decoding has no failure result. WholeCharacters and DecodesToItself
// divide text with the same helpers as the decoders, and must stay in step with them. The encoding
// is passed in on each call; nothing here reads LabelEncoding.
DisplayEncoding LabelEncoding = DisplayEncoding::Windows1252;

namespace {


// Windows-1252 0x80..0x9F; the five unassigned bytes show as the replacement mark.
constexpr std::array<char32_t, 32> Windows1252High = {
    0x20AC,
    0xFFFD,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0xFFFD,
    0x017D,
    0xFFFD,
    0xFFFD,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0xFFFD,
    0x017E,
    0x0178,
};

// ANSEL's spacing characters 0xA0..0xDF; 0 marks a byte ANSEL does not assign.
constexpr std::array<char32_t, 64> AnselSpacing = {
    0, 0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9, // A0
    0x00B7, 0x266D, 0x00AE, 0x00B1, 0x01A0, 0x01AF, 0x02BC, 0, // A8
    0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE, 0x00E6, 0x0153, 0x02BA, // B0
    0x0131, 0x00A3, 0x00F0, 0, 0x01A1, 0x01B0, 0x25A1, 0x25A0, // B8
    0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F, 0x00BF, 0x00A1, 0x00DF, // C0
    0x20AC, 0, 0, 0, 0, 0x0065, 0x006F, 0x00DF, // C8
    0, 0, 0, 0, 0, 0, 0, 0, // D0
    0, 0, 0, 0, 0, 0, 0, 0, // D8
};

// ANSEL's combining accents 0xE0..0xFE, as the Unicode marks that follow a letter.
constexpr std::array<char32_t, 32> AnselCombining = {
    0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, // E0
    0x0308, 0x030C, 0x030A, 0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310, // E8
    0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333, 0x0332, 0x0326, // F0
    0x031C, 0x032E, 0xFE22, 0xFE23, 0, 0, 0x0313, 0, // F8
};

// One row of the table Compose searches. The letter is a plain char because DecodeAnsel looks up
// only code points below 0x80.
struct Composition {
    char letter;
    // Holds a Unicode mark as AnselCombining gives it, not the ANSEL byte.
    char32_t mark;
    // Must not be 0, which Compose returns when no row matches.
    char32_t composed;
};

// A letter and one accent that Unicode has as a single character.
constexpr Composition Compositions[] = {
    { 'A', 0x0300, 0x00C0 },
    { 'A', 0x0301, 0x00C1 },
    { 'A', 0x0302, 0x00C2 },
    { 'A', 0x0303, 0x00C3 },
    { 'A', 0x0304, 0x0100 },
    { 'A', 0x0306, 0x0102 },
    { 'A', 0x0307, 0x0226 },
    { 'A', 0x0308, 0x00C4 },
    { 'A', 0x0309, 0x1EA2 },
    { 'A', 0x030A, 0x00C5 },
    { 'A', 0x030C, 0x01CD },
    { 'A', 0x0323, 0x1EA0 },
    { 'A', 0x0325, 0x1E00 },
    { 'A', 0x0328, 0x0104 },
    { 'B', 0x0307, 0x1E02 },
    { 'B', 0x0323, 0x1E04 },
    { 'C', 0x0301, 0x0106 },
    { 'C', 0x0302, 0x0108 },
    { 'C', 0x0307, 0x010A },
    { 'C', 0x030C, 0x010C },
    { 'C', 0x0327, 0x00C7 },
    { 'D', 0x0307, 0x1E0A },
    { 'D', 0x030C, 0x010E },
    { 'D', 0x0323, 0x1E0C },
    { 'D', 0x0327, 0x1E10 },
    { 'E', 0x0300, 0x00C8 },
    { 'E', 0x0301, 0x00C9 },
    { 'E', 0x0302, 0x00CA },
    { 'E', 0x0303, 0x1EBC },
    { 'E', 0x0304, 0x0112 },
    { 'E', 0x0306, 0x0114 },
    { 'E', 0x0307, 0x0116 },
    { 'E', 0x0308, 0x00CB },
    { 'E', 0x0309, 0x1EBA },
    { 'E', 0x030C, 0x011A },
    { 'E', 0x0323, 0x1EB8 },
    { 'E', 0x0327, 0x0228 },
    { 'E', 0x0328, 0x0118 },
    { 'F', 0x0307, 0x1E1E },
    { 'G', 0x0301, 0x01F4 },
    { 'G', 0x0302, 0x011C },
    { 'G', 0x0304, 0x1E20 },
    { 'G', 0x0306, 0x011E },
    { 'G', 0x0307, 0x0120 },
    { 'G', 0x030C, 0x01E6 },
    { 'G', 0x0327, 0x0122 },
    { 'H', 0x0302, 0x0124 },
    { 'H', 0x0307, 0x1E22 },
    { 'H', 0x0308, 0x1E26 },
    { 'H', 0x030C, 0x021E },
    { 'H', 0x0323, 0x1E24 },
    { 'H', 0x0327, 0x1E28 },
    { 'H', 0x032E, 0x1E2A },
    { 'I', 0x0300, 0x00CC },
    { 'I', 0x0301, 0x00CD },
    { 'I', 0x0302, 0x00CE },
    { 'I', 0x0303, 0x0128 },
    { 'I', 0x0304, 0x012A },
    { 'I', 0x0306, 0x012C },
    { 'I', 0x0307, 0x0130 },
    { 'I', 0x0308, 0x00CF },
    { 'I', 0x0309, 0x1EC8 },
    { 'I', 0x030C, 0x01CF },
    { 'I', 0x0323, 0x1ECA },
    { 'I', 0x0328, 0x012E },
    { 'J', 0x0302, 0x0134 },
    { 'K', 0x0301, 0x1E30 },
    { 'K', 0x030C, 0x01E8 },
    { 'K', 0x0323, 0x1E32 },
    { 'K', 0x0327, 0x0136 },
    { 'L', 0x0301, 0x0139 },
    { 'L', 0x030C, 0x013D },
    { 'L', 0x0323, 0x1E36 },
    { 'L', 0x0327, 0x013B },
    { 'M', 0x0301, 0x1E3E },
    { 'M', 0x0307, 0x1E40 },
    { 'M', 0x0323, 0x1E42 },
    { 'N', 0x0300, 0x01F8 },
    { 'N', 0x0301, 0x0143 },
    { 'N', 0x0303, 0x00D1 },
    { 'N', 0x0307, 0x1E44 },
    { 'N', 0x030C, 0x0147 },
    { 'N', 0x0323, 0x1E46 },
    { 'N', 0x0327, 0x0145 },
    { 'O', 0x0300, 0x00D2 },
    { 'O', 0x0301, 0x00D3 },
    { 'O', 0x0302, 0x00D4 },
    { 'O', 0x0303, 0x00D5 },
    { 'O', 0x0304, 0x014C },
    { 'O', 0x0306, 0x014E },
    { 'O', 0x0307, 0x022E },
    { 'O', 0x0308, 0x00D6 },
    { 'O', 0x0309, 0x1ECE },
    { 'O', 0x030B, 0x0150 },
    { 'O', 0x030C, 0x01D1 },
    { 'O', 0x0323, 0x1ECC },
    { 'O', 0x0328, 0x01EA },
    { 'P', 0x0301, 0x1E54 },
    { 'P', 0x0307, 0x1E56 },
    { 'R', 0x0301, 0x0154 },
    { 'R', 0x0307, 0x1E58 },
    { 'R', 0x030C, 0x0158 },
    { 'R', 0x0323, 0x1E5A },
    { 'R', 0x0327, 0x0156 },
    { 'S', 0x0301, 0x015A },
    { 'S', 0x0302, 0x015C },
    { 'S', 0x0307, 0x1E60 },
    { 'S', 0x030C, 0x0160 },
    { 'S', 0x0323, 0x1E62 },
    { 'S', 0x0326, 0x0218 },
    { 'S', 0x0327, 0x015E },
    { 'T', 0x0307, 0x1E6A },
    { 'T', 0x030C, 0x0164 },
    { 'T', 0x0323, 0x1E6C },
    { 'T', 0x0326, 0x021A },
    { 'T', 0x0327, 0x0162 },
    { 'U', 0x0300, 0x00D9 },
    { 'U', 0x0301, 0x00DA },
    { 'U', 0x0302, 0x00DB },
    { 'U', 0x0303, 0x0168 },
    { 'U', 0x0304, 0x016A },
    { 'U', 0x0306, 0x016C },
    { 'U', 0x0308, 0x00DC },
    { 'U', 0x0309, 0x1EE6 },
    { 'U', 0x030A, 0x016E },
    { 'U', 0x030B, 0x0170 },
    { 'U', 0x030C, 0x01D3 },
    { 'U', 0x0323, 0x1EE4 },
    { 'U', 0x0324, 0x1E72 },
    { 'U', 0x0328, 0x0172 },
    { 'V', 0x0303, 0x1E7C },
    { 'V', 0x0323, 0x1E7E },
    { 'W', 0x0300, 0x1E80 },
    { 'W', 0x0301, 0x1E82 },
    { 'W', 0x0302, 0x0174 },
    { 'W', 0x0307, 0x1E86 },
    { 'W', 0x0308, 0x1E84 },
    { 'W', 0x0323, 0x1E88 },
    { 'X', 0x0307, 0x1E8A },
    { 'X', 0x0308, 0x1E8C },
    { 'Y', 0x0300, 0x1EF2 },
    { 'Y', 0x0301, 0x00DD },
    { 'Y', 0x0302, 0x0176 },
    { 'Y', 0x0303, 0x1EF8 },
    { 'Y', 0x0304, 0x0232 },
    { 'Y', 0x0307, 0x1E8E },
    { 'Y', 0x0308, 0x0178 },
    { 'Y', 0x0309, 0x1EF6 },
    { 'Y', 0x0323, 0x1EF4 },
    { 'Z', 0x0301, 0x0179 },
    { 'Z', 0x0302, 0x1E90 },
    { 'Z', 0x0307, 0x017B },
    { 'Z', 0x030C, 0x017D },
    { 'Z', 0x0323, 0x1E92 },
    { 'a', 0x0300, 0x00E0 },
    { 'a', 0x0301, 0x00E1 },
    { 'a', 0x0302, 0x00E2 },
    { 'a', 0x0303, 0x00E3 },
    { 'a', 0x0304, 0x0101 },
    { 'a', 0x0306, 0x0103 },
    { 'a', 0x0307, 0x0227 },
    { 'a', 0x0308, 0x00E4 },
    { 'a', 0x0309, 0x1EA3 },
    { 'a', 0x030A, 0x00E5 },
    { 'a', 0x030C, 0x01CE },
    { 'a', 0x0323, 0x1EA1 },
    { 'a', 0x0325, 0x1E01 },
    { 'a', 0x0328, 0x0105 },
    { 'b', 0x0307, 0x1E03 },
    { 'b', 0x0323, 0x1E05 },
    { 'c', 0x0301, 0x0107 },
    { 'c', 0x0302, 0x0109 },
    { 'c', 0x0307, 0x010B },
    { 'c', 0x030C, 0x010D },
    { 'c', 0x0327, 0x00E7 },
    { 'd', 0x0307, 0x1E0B },
    { 'd', 0x030C, 0x010F },
    { 'd', 0x0323, 0x1E0D },
    { 'd', 0x0327, 0x1E11 },
    { 'e', 0x0300, 0x00E8 },
    { 'e', 0x0301, 0x00E9 },
    { 'e', 0x0302, 0x00EA },
    { 'e', 0x0303, 0x1EBD },
    { 'e', 0x0304, 0x0113 },
    { 'e', 0x0306, 0x0115 },
    { 'e', 0x0307, 0x0117 },
    { 'e', 0x0308, 0x00EB },
    { 'e', 0x0309, 0x1EBB },
    { 'e', 0x030C, 0x011B },
    { 'e', 0x0323, 0x1EB9 },
    { 'e', 0x0327, 0x0229 },
    { 'e', 0x0328, 0x0119 },
    { 'f', 0x0307, 0x1E1F },
    { 'g', 0x0301, 0x01F5 },
    { 'g', 0x0302, 0x011D },
    { 'g', 0x0304, 0x1E21 },
    { 'g', 0x0306, 0x011F },
    { 'g', 0x0307, 0x0121 },
    { 'g', 0x030C, 0x01E7 },
    { 'g', 0x0327, 0x0123 },
    { 'h', 0x0302, 0x0125 },
    { 'h', 0x0307, 0x1E23 },
    { 'h', 0x0308, 0x1E27 },
    { 'h', 0x030C, 0x021F },
    { 'h', 0x0323, 0x1E25 },
    { 'h', 0x0327, 0x1E29 },
    { 'h', 0x032E, 0x1E2B },
    { 'i', 0x0300, 0x00EC },
    { 'i', 0x0301, 0x00ED },
    { 'i', 0x0302, 0x00EE },
    { 'i', 0x0303, 0x0129 },
    { 'i', 0x0304, 0x012B },
    { 'i', 0x0306, 0x012D },
    { 'i', 0x0308, 0x00EF },
    { 'i', 0x0309, 0x1EC9 },
    { 'i', 0x030C, 0x01D0 },
    { 'i', 0x0323, 0x1ECB },
    { 'i', 0x0328, 0x012F },
    { 'j', 0x0302, 0x0135 },
    { 'j', 0x030C, 0x01F0 },
    { 'k', 0x0301, 0x1E31 },
    { 'k', 0x030C, 0x01E9 },
    { 'k', 0x0323, 0x1E33 },
    { 'k', 0x0327, 0x0137 },
    { 'l', 0x0301, 0x013A },
    { 'l', 0x030C, 0x013E },
    { 'l', 0x0323, 0x1E37 },
    { 'l', 0x0327, 0x013C },
    { 'm', 0x0301, 0x1E3F },
    { 'm', 0x0307, 0x1E41 },
    { 'm', 0x0323, 0x1E43 },
    { 'n', 0x0300, 0x01F9 },
    { 'n', 0x0301, 0x0144 },
    { 'n', 0x0303, 0x00F1 },
    { 'n', 0x0307, 0x1E45 },
    { 'n', 0x030C, 0x0148 },
    { 'n', 0x0323, 0x1E47 },
    { 'n', 0x0327, 0x0146 },
    { 'o', 0x0300, 0x00F2 },
    { 'o', 0x0301, 0x00F3 },
    { 'o', 0x0302, 0x00F4 },
    { 'o', 0x0303, 0x00F5 },
    { 'o', 0x0304, 0x014D },
    { 'o', 0x0306, 0x014F },
    { 'o', 0x0307, 0x022F },
    { 'o', 0x0308, 0x00F6 },
    { 'o', 0x0309, 0x1ECF },
    { 'o', 0x030B, 0x0151 },
    { 'o', 0x030C, 0x01D2 },
    { 'o', 0x0323, 0x1ECD },
    { 'o', 0x0328, 0x01EB },
    { 'p', 0x0301, 0x1E55 },
    { 'p', 0x0307, 0x1E57 },
    { 'r', 0x0301, 0x0155 },
    { 'r', 0x0307, 0x1E59 },
    { 'r', 0x030C, 0x0159 },
    { 'r', 0x0323, 0x1E5B },
    { 'r', 0x0327, 0x0157 },
    { 's', 0x0301, 0x015B },
    { 's', 0x0302, 0x015D },
    { 's', 0x0307, 0x1E61 },
    { 's', 0x030C, 0x0161 },
    { 's', 0x0323, 0x1E63 },
    { 's', 0x0326, 0x0219 },
    { 's', 0x0327, 0x015F },
    { 't', 0x0307, 0x1E6B },
    { 't', 0x0308, 0x1E97 },
    { 't', 0x030C, 0x0165 },
    { 't', 0x0323, 0x1E6D },
    { 't', 0x0326, 0x021B },
    { 't', 0x0327, 0x0163 },
    { 'u', 0x0300, 0x00F9 },
    { 'u', 0x0301, 0x00FA },
    { 'u', 0x0302, 0x00FB },
    { 'u', 0x0303, 0x0169 },
    { 'u', 0x0304, 0x016B },
    { 'u', 0x0306, 0x016D },
    { 'u', 0x0308, 0x00FC },
    { 'u', 0x0309, 0x1EE7 },
    { 'u', 0x030A, 0x016F },
    { 'u', 0x030B, 0x0171 },
    { 'u', 0x030C, 0x01D4 },
    { 'u', 0x0323, 0x1EE5 },
    { 'u', 0x0324, 0x1E73 },
    { 'u', 0x0328, 0x0173 },
    { 'v', 0x0303, 0x1E7D },
    { 'v', 0x0323, 0x1E7F },
    { 'w', 0x0300, 0x1E81 },
    { 'w', 0x0301, 0x1E83 },
    { 'w', 0x0302, 0x0175 },
    { 'w', 0x0307, 0x1E87 },
    { 'w', 0x0308, 0x1E85 },
    { 'w', 0x030A, 0x1E98 },
    { 'w', 0x0323, 0x1E89 },
    { 'x', 0x0307, 0x1E8B },
    { 'x', 0x0308, 0x1E8D },
    { 'y', 0x0300, 0x1EF3 },
    { 'y', 0x0301, 0x00FD },
    { 'y', 0x0302, 0x0177 },
    { 'y', 0x0303, 0x1EF9 },
    { 'y', 0x0304, 0x0233 },
    { 'y', 0x0307, 0x1E8F },
    { 'y', 0x0308, 0x00FF },
    { 'y', 0x0309, 0x1EF7 },
    { 'y', 0x030A, 0x1E99 },
    { 'y', 0x0323, 0x1EF5 },
    { 'z', 0x0301, 0x017A },
    { 'z', 0x0302, 0x1E91 },
    { 'z', 0x0307, 0x017C },
    { 'z', 0x030C, 0x017E },
    { 'z', 0x0323, 0x1E93 },
};


// Gives every byte a character, which is why the other decoders can use it as their fallback.
char32_t Windows1252Char(unsigned char byte)
{
    // Only this range differs from Unicode's first 256 code points: 0x80 becomes U+20AC, while
    // 0xE9 is returned below as U+00E9.
    if (byte >= 0x80 && byte < 0xA0)
        return Windows1252High[byte - 0x80];
    return byte;
}

// The length of the valid UTF-8 sequence at text[i], or 0 when there is none:
// no overlong forms, no surrogates, nothing beyond U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    // The cast keeps bytes from 0x80 up positive where char is signed; the range tests below
    // depend on that.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // Reads without a check, so i must be below text.size().
    unsigned char lead = byte(i);
    std::size_t length;
    // The limits for the second byte only. Four lead bytes narrow them, and that alone shuts out
    // overlong forms, surrogates and values that are too large; later bytes have the full range.
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out because they could only spell characters below 0x80 in two bytes.
    // They end in the last else, as do stray continuation bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would spell a value under U+0800, which fits in two
        // bytes.
        if (lead == 0xE0)
            low = 0xA0;
        // ED A0 80 would be U+D800, the first surrogate, so the second byte stops at 9F.
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would spell a value under U+10000, which fits in three
        // bytes.
        if (lead == 0xF0)
            low = 0x90;
        // F4 90 80 80 would be U+110000, one past the last code point.
        if (lead == 0xF4)
            high = 0x8F;
    } else
        return 0;
    // A sequence cut off by the end of the text counts as invalid. This has to come before the
    // reads of the following bytes.
    if (i + length > text.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

// Returns the Unicode mark for an ANSEL accent byte, or 0 when the byte is no accent, so callers
// use it as a test too. FC, FD and FF give 0 and are then treated as letters.
char32_t AnselCombiningMark(unsigned char byte)
{
    return byte >= 0xE0 ? AnselCombining[byte - 0xE0] : 0;
}

// Walks the whole table until a row matches, so the order of the rows doesn't matter. 'e' with
// 0x0301 gives 0x00E9; a pair without a row, such as 'q' with 0x0301, gives 0, and the caller then
// writes letter and mark separately.
char32_t Compose(char letter, char32_t mark)
{
    for (const Composition& c : Compositions)
        if (c.letter == letter && c.mark == mark)
            return c.composed;
    return 0;
}

// Compares without regard to case, byte by byte, after the lengths are found equal. The casts are
// needed because std::toupper is undefined for negative values other than EOF.
bool SameWord(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Returns a view into the same bytes, so it is valid only as long as they are. A text of nothing
// but white space comes back empty.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Writes one code point for each valid sequence and one for each byte that starts none, so the
// result never has more elements than text has bytes.
std::size_t DecodeUtf8(std::string_view text, char32_t* out)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = Utf8SequenceLength(text, i);
        // Goes through unsigned char first so that a high byte isn't sign-extended, and yields
        // char32_t so that the shifts below are unsigned. It reads relative to i, which moves only
        // after the switch.
        auto byte = [&](std::size_t k) { return char32_t(static_cast<unsigned char>(text[i + k])); };
        switch (length) {
        // A byte that starts no valid sequence is shown as Windows-1252, and the length is set to
        // 1 so that the loop moves on. The bytes after it are tried afresh: E9 20 gives U+00E9 and
        // then a blank.
        case 0:
            out[count++] = Windows1252Char(static_cast<unsigned char>(text[i]));
            length = 1;
            break;
        case 1:
            out[count++] = byte(0);
            break;
        case 2:
            // The lead gives its low five bits and the next byte six: C3 A9 is 3 << 6 | 0x29,
            // which is U+00E9.
            out[count++] = (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
            break;
        case 3:
            // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
            out[count++] = (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
            break;
        default:
            out[count++] = (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
            break;
        }
        i += length;
    }
    return count;
}

std::size_t DecodeWindows1252(std::string_view text, char32_t* out)
{
    std::size_t count = 0;
    for (char c : text)
        out[count++] = Windows1252Char(static_cast<unsigned char>(c));
    return count;
}

// The character for a byte that is no accent. Bytes the ANSEL table leaves at 0, and 0x80 to 0x9F,
// which it doesn't cover, are read as Windows-1252: 0xBB becomes U+00BB.
char32_t AnselLetter(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte >= 0xA0 && byte < 0xE0 && AnselSpacing[byte - 0xA0] != 0)
        return AnselSpacing[byte - 0xA0];
    return Windows1252Char(byte);
}

// ANSEL puts accents before their letter and Unicode puts them after it, so accents are held back
// until the letter is read. E2 65 becomes the single U+00E9; E2 E8 65 becomes 'e', U+0301, U+0308.
// Each byte yields at most one code point.
std::size_t DecodeAnsel(std::string_view text, char32_t* out)
{
    std::size_t count = 0;
    // Accents read, waiting for their letter; they are never more than the bytes.
    std::size_t marksFrom = 0;
    std::size_t marks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        // Waiting accents always lie side by side, because any other byte writes them out and
        // resets the count. The position of the first and the count are therefore enough to find
        // them again.
        if (AnselCombiningMark(byte)) {
            if (marks++ == 0)
                marksFrom = i;
            continue;
        }
        char32_t c = AnselLetter(byte);
        // Only a single accent on an ASCII letter is composed. The test against 0x80 must come
        // before the cast to char, which could otherwise turn a larger code point into some
        // unrelated letter.
        char32_t composed = marks == 1 && c < 0x80
            ? Compose(static_cast<char>(c), AnselCombiningMark(static_cast<unsigned char>(text[marksFrom])))
            : 0;
        if (composed) {
            out[count++] = composed;
        } else {
            out[count++] = c;
            // Marks follow the letter in the order their bytes had in the text.
            for (std::size_t m = 0; m < marks; ++m)
                out[count++] = AnselCombiningMark(static_cast<unsigned char>(text[marksFrom + m]));
        }
        marks = 0;
    }
    // Accents at the very end have no letter to follow: they stand on their own.
    for (std::size_t m = 0; m < marks; ++m)
        out[count++] = AnselCombiningMark(static_cast<unsigned char>(text[marksFrom + m]));
    return count;
}

} // namespace

// The byte order mark outranks the named character set, so a file that has one is read as UTF-8
// even if it names ANSEL. Case and surrounding white space in the name are ignored; an empty or
// unknown name gives Windows-1252.
DisplayEncoding ChooseDisplayEncoding(bool fileHasBom, std::string_view characterSet)
{
    std::string_view name = Trimmed(characterSet);
    if (fileHasBom || SameWord(name, "UTF-8") || SameWord(name, "UTF8"))
        return DisplayEncoding::Utf8;
    if (SameWord(name, "ANSEL"))
        return DisplayEncoding::Ansel;
    return DisplayEncoding::Windows1252;
}

// Returns how many code points were written to out, which needs room for text.size() of them. No
// terminator is added.
std::size_t DecodeCodePoints(std::string_view text, DisplayEncoding encoding, char32_t* out)
{
    switch (encoding) {
    case DisplayEncoding::Utf8:
        return DecodeUtf8(text, out);
    case DisplayEncoding::Ansel:
        return DecodeAnsel(text, out);
    case DisplayEncoding::Windows1252:
        // Leaves the switch for the Windows-1252 decoder below, which also takes any value outside
        // the three named ones.
        break;
    }
    return DecodeWindows1252(text, out);
}

// Tells whether the bytes are already the UTF-8 form of what DecodeCodePoints would make of them,
// so that decoding would change nothing. An empty text gives true.
bool DecodesToItself(std::string_view text, DisplayEncoding encoding)
{
    // Collects the bits of all bytes; the top bit ends up set exactly when some byte is 0x80 or
    // above. Text without one reads the same in all three encodings.
    unsigned char high = 0;
    for (char c : text)
        high |= static_cast<unsigned char>(c);
    if (high < 0x80)
        return true;
    // In the other two encodings a high byte becomes a character that UTF-8 spells with several
    // bytes, or a mark that changes places with its letter.
    if (encoding != DisplayEncoding::Utf8)
        return false;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = Utf8SequenceLength(text, i);
        // DecodeUtf8 would replace this byte by a Windows-1252 character, so the text would not
        // stay as it is.
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// The length of the longest beginning of text that fits in room bytes and splits no character, nor
// an ANSEL accent from its letter. It is 0 when even the first character doesn't fit.
std::size_t WholeCharacters(std::string_view text, std::size_t room, DisplayEncoding encoding)
{
    if (text.size() <= room)
        return text.size();
    // Every byte is a character here, so any cut is a good one.
    if (encoding == DisplayEncoding::Windows1252)
        return room;
    // Bytes of plain ASCII are characters of one byte in every encoding: a text
    // all of whose bytes before the cut are is cut there. Eight are looked at at a time.
    std::uint64_t bytes = 0;
    std::size_t at = 0;
    for (; at + 8 <= room; at += 8) {
        std::uint64_t word;
        // Copying avoids an unaligned read. It stays inside the text because room is below
        // text.size() at this point.
        std::memcpy(&word, text.data() + at, 8);
        bytes |= word;
    }
    for (; at < room; ++at)
        bytes |= static_cast<unsigned char>(text[at]);
    // Tests the top bit of all eight bytes at once, so byte order makes no difference. The single
    // bytes added by the loop above land in the lowest of the eight.
    if ((bytes & 0x8080808080808080ull) == 0)
        return room;
    // Walks from the start, character by character, and remembers the last boundary within room.
    // UTF-8 bytes 61 62 C3 A9 with room 3 give 2, since the two-byte character would end at 4.
    std::size_t whole = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        if (encoding == DisplayEncoding::Utf8) {
            // An invalid byte counts as one character, just as DecodeUtf8 treats it; a length of 0
            // would also keep the loop from advancing.
            length = std::max<std::size_t>(Utf8SequenceLength(text, i), 1);
        } else {
            // An ANSEL accent goes with the letter after it.
            while (i + length <= text.size() && AnselCombiningMark(static_cast<unsigned char>(text[i + length - 1])))
                ++length;
            // When the text ends in accents the loop above runs one past the end: a lone E2 leaves
            // length at 2, and this brings it back to 1.
            length = std::min(length, text.size() - i);
        }
        // The walk ends here rather than at the end of the text, because the text is longer than
        // room.
        if (i + length > room)
            break;
        i += length;
        whole = i;
    }
    return whole;
}
