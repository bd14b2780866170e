// Decodes the bytes of a GEDCOM file into UTF-8 for the screen, in the encoding
// the file's header chooses.
#pragma once

#include <string>
#include <string_view>

#include "engine/TextDecoding.h"

// The encoding of the file open now; set each time a file opens.
extern DisplayEncoding CurrentDisplayEncoding;

// True when the file at path begins with the UTF-8 byte order mark.
bool FileStartsWithBom(const char* path);

// The text as UTF-8. A byte sequence that is not valid in the encoding is
// shown as Windows-1252 rather than dropped, so nothing the file holds vanishes.
std::string DecodeForDisplay(std::string_view text, DisplayEncoding encoding);
// The same text appended to out, which a caller filling many rows reuses.
void AppendForDisplay(std::string& out, std::string_view text, DisplayEncoding encoding);
inline std::string DecodeForDisplay(std::string_view text)
{
    return DecodeForDisplay(text, CurrentDisplayEncoding);
}
