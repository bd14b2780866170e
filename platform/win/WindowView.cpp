// The packed rows of a list box, and the fixed text measure every desktop
// starts from.
#include "platform/win/WindowView.h"

#include <algorithm>

#include "platform/win/WinBackend.h"

// Packs row texts into large character blocks and finds them through two parallel vectors of
// packed starts and lengths. Insert appends the text to the last block but puts its entry at the
// row's index, so row order lives in the vectors alone. Text returns a view into a block, which
// lasts until the blocks are freed. The text measure stands apart from the rows.
std::string_view ListBoxRows::Text(LONG row) const
{
    if (row < 0 || row >= Count())
        return {};
    std::uint32_t start = starts[size_t(row)];
    const char* block = blocks[start >> BlockBits].get();
    return std::string_view(block + (start & ((1u << BlockBits) - 1)), lengths[size_t(row)]);
}

void ListBoxRows::Insert(LONG row, std::string_view text)
{
    constexpr std::uint32_t largestBlock = 1u << BlockBits;
    if (row < 0 || row > Count())
        row = Count();
    if (text.size() > 0xFFFF)
        text = text.substr(0, 0xFFFF);
    if (blocks.empty() || usedInLastBlock + text.size() > lastBlockSize) {
        // Sizes run 65536, 131072 and so on up to 1048576, so even the first holds the longest
        // row, 65535 bytes.
        lastBlockSize = std::min(largestBlock, std::max<std::uint32_t>(0x10000, lastBlockSize * 2));
        blocks.push_back(std::unique_ptr<char[]>(new char[lastBlockSize]));
        usedInLastBlock = 0;
    }
    // Block 2 at offset 5 packs to 2097157; Text shifts right by 20 for the 2 and masks for the 5.
    std::uint32_t start = (std::uint32_t(blocks.size() - 1) << BlockBits) | usedInLastBlock;
    std::copy(text.begin(), text.end(), blocks.back().get() + usedInLastBlock);
    usedInLastBlock += std::uint32_t(text.size());
    starts.insert(starts.begin() + row, start);
    lengths.insert(lengths.begin() + row, std::uint16_t(text.size()));
}

void ListBoxRows::Remove(LONG row)
{
    if (row < 0 || row >= Count())
        return;
    // The row's bytes stay in their block until Clear.
    starts.erase(starts.begin() + row);
    lengths.erase(lengths.begin() + row);
}

void ListBoxRows::Clear()
{
    blocks.clear();
    usedInLastBlock = 0;
    lastBlockSize = 0;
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
