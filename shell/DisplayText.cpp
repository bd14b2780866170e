// Text decoding for display: the file's characters, as the engine reads them,
// written out as UTF-8.
#include "shell/DisplayText.h"

#include <cstdio>
#include <vector>

DisplayEncoding CurrentDisplayEncoding = DisplayEncoding::Windows1252;

bool FileStartsWithBom(const char* path)
{
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    unsigned char head[3] = {};
    std::size_t got = std::fread(head, 1, 3, file);
    std::fclose(file);
    return got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
}

std::string DecodeForDisplay(std::string_view text, DisplayEncoding encoding)
{
    std::vector<char32_t> characters(text.size());
    std::size_t count = DecodeCodePoints(text, encoding, characters.data());
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char bytes[4];
        out.append(reinterpret_cast<const char*>(bytes), EncodeUtf8(characters[i], bytes));
    }
    return out;
}
