// Text decoding for display: the file's characters, as the engine reads them,
// written out as UTF-8.
#include "shell/DisplayText.h"

#include <cstdio>
#include <iterator>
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

void AppendForDisplay(std::string& out, std::string_view text, DisplayEncoding encoding)
{
    if (DecodesToItself(text, encoding)) {
        out.append(text);
        return;
    }
    // Labels and short texts decode on the stack; only long ones take memory.
    char32_t local[128];
    std::vector<char32_t> large;
    char32_t* characters = local;
    if (text.size() > std::size(local)) {
        large.resize(text.size());
        characters = large.data();
    }
    std::size_t count = DecodeCodePoints(text, encoding, characters);
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char bytes[4];
        out.append(reinterpret_cast<const char*>(bytes), EncodeUtf8(characters[i], bytes));
    }
}

std::string DecodeForDisplay(std::string_view text, DisplayEncoding encoding)
{
    std::string out;
    out.reserve(text.size() + 8);
    AppendForDisplay(out, text, encoding);
    return out;
}
