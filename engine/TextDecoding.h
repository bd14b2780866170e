// The bytes of a GEDCOM file as Unicode characters: UTF-8 files as they are,
// ANSEL files by their table, everything else as Windows-1252.
#pragma once

#include <cstddef>
#include <string_view>

enum class DisplayEncoding { Windows1252, Utf8, Ansel };

// The encoding the labels of the file being indexed are cut and sorted in; set
// before its indexing starts and only read while it runs.
extern DisplayEncoding LabelEncoding;

// UTF-8 when the file begins with a byte order mark or its header says
// CHAR UTF-8; ANSEL when it says CHAR ANSEL; otherwise Windows-1252.
DisplayEncoding ChooseDisplayEncoding(bool fileHasBom, std::string_view characterSet);

// The characters of text, into out, which needs room for one per byte; returns
// how many. A byte sequence that is not valid in the encoding reads as
// Windows-1252 rather than vanishing. ANSEL's accents, written before their
// letter, come after it, composed with it where Unicode has the pair as one character.
std::size_t DecodeCodePoints(std::string_view text, DisplayEncoding encoding, char32_t* out);

// True when text, decoded and written out as UTF-8, is text itself: plain ASCII
// in every encoding, and any valid UTF-8 in a UTF-8 file. Lets a caller skip
// the decoding for most of a file's labels.
bool DecodesToItself(std::string_view text, DisplayEncoding encoding);

// Writes c in UTF-8 to out, which has room for four bytes, and returns how
// many it took. Inline, since the sort writes every letter of a key with it.
inline std::size_t EncodeUtf8(char32_t c, unsigned char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

// The length of the longest beginning of text, at most room bytes, that ends
// between two characters: never inside a UTF-8 sequence, nor between an ANSEL
// accent and its letter.
std::size_t WholeCharacters(std::string_view text, std::size_t room, DisplayEncoding encoding);
