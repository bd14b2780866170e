// The packed rows of a list box, and the fixed text measure every desktop
// starts from.
#include "platform/win/WindowView.h"

#include "platform/win/WinBackend.h"

std::string_view ListBoxRows::Text(LONG row) const
{
    if (row < 0 || row >= Count())
        return {};
    return std::string_view(pool.data() + starts[size_t(row)], lengths[size_t(row)]);
}

void ListBoxRows::Insert(LONG row, std::string_view text)
{
    if (row < 0 || row > Count())
        row = Count();
    std::uint32_t start = std::uint32_t(pool.size());
    pool.insert(pool.end(), text.begin(), text.end());
    starts.insert(starts.begin() + row, start);
    lengths.insert(lengths.begin() + row, std::uint32_t(text.size()));
}

void ListBoxRows::Remove(LONG row)
{
    if (row < 0 || row >= Count())
        return;
    starts.erase(starts.begin() + row);
    lengths.erase(lengths.begin() + row);
}

void ListBoxRows::Clear()
{
    pool.clear();
    pool.shrink_to_fit();
    starts.clear();
    starts.shrink_to_fit();
    lengths.clear();
    lengths.shrink_to_fit();
}

LONG WinBackend::MeasureText(std::string_view text)
{
    // Every character counts once, however many bytes UTF-8 gives it.
    LONG characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++characters;
    return characters * QueryFont().averageWidth;
}
