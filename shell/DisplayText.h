// Decodes the bytes of a GEDCOM file into UTF-8 for the screen: UTF-8 files as
// they are, ANSEL files by their table, everything else as Windows-1252.
#pragma once

#include <string>
#include <string_view>

enum class DisplayEncoding { Windows1252, Utf8, Ansel };

// The encoding of the file open now; set each time a file opens.
extern DisplayEncoding CurrentDisplayEncoding;

// UTF-8 when the file begins with a byte order mark or its header says
// CHAR UTF-8; ANSEL when it says CHAR ANSEL; otherwise Windows-1252.
DisplayEncoding ChooseDisplayEncoding(bool fileHasBom, std::string_view characterSet);

// True when the file at path begins with the UTF-8 byte order mark.
bool FileStartsWithBom(const char* path);

// The text as UTF-8. A byte sequence that is not valid in the encoding is
// shown as Windows-1252 rather than dropped, so nothing the file holds vanishes.
std::string DecodeForDisplay(std::string_view text, DisplayEncoding encoding);
inline std::string DecodeForDisplay(std::string_view text)
{
    return DecodeForDisplay(text, CurrentDisplayEncoding);
}
