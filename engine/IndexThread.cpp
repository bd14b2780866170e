// Indexes the open file on a thread of its own. A stop request is seen at every
// line, or run of lines, read; one atomic state decides whether the thread
// finished or was stopped, so that a stopped thread never announces an index.
#include "engine/IndexThread.h"

#include <algorithm>
#include <barrier>
#include <bit>
#include <cstdint>
#include <cstring>
#include <latch>
#include <malloc.h>
#include <memory>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/ChunkedIndex.h"
#include "engine/FileOpening.h"
#include "engine/NameFormatting.h"
#include "engine/RecordIndex.h"
#include "engine/TextDecoding.h"
#include "platform/base/DosFile.h"
#include "platform/win/WinCore.h"
#include "queries/PersonLookup.h"
#include "shell/ErrorNumberBox.h"

IdText FirstPersonId;
IdText LastPersonId;
std::atomic<bool> IndexingDone { true };
std::atomic<bool> PersonViewValid { false };
std::atomic<IndexStep> CurrentIndexStep { IndexStep::Scanning };
ULONG IndexThreadId = 0;

namespace {

enum IndexState : int { Idle, Running, Finished, Cancelled };

std::atomic<int> State { Idle };

// Joins whatever thread is left when the program ends without EndIndexThread.
struct ThreadHolder {
    std::thread thread;
    ~ThreadHolder() { EndIndexThread(); }
} Holder;

bool StopRequested()
{
    return State.load(std::memory_order_relaxed) == Cancelled;
}

inline unsigned char Fold(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Twenty bytes of a label's sort key from depth on, packed into three numbers
// so that comparing them in turn compares those bytes and then the entry
// number, which the last number holds in its low half; a key that ends packs
// zeros, so the shorter key comes first. A label of plain ASCII is its own key
// once A to Z are folded, read straight from the label; any other is decoded
// into its key. Most labels differ within their first 20 bytes, so few keys
// are ever filled again further on. Nothing is set until the key is made: a
// million of them are made at once.
struct SortKey {
    std::uint64_t words[3];
    ULONG Entry() const { return ULONG(words[2]); }
};
constexpr unsigned KeyLength = 20;
constexpr std::uint64_t EntryBits = 0xFFFFFFFF;

inline SortKey EntryKey(ULONG entry)
{
    SortKey key;
    key.words[2] = entry;
    return key;
}

void PackKey(SortKey& key, const unsigned char* bytes, std::size_t length)
{
    key.words[0] = key.words[1] = 0;
    key.words[2] &= EntryBits;
    for (std::size_t i = 0; i < KeyLength && i < length && bytes[i]; ++i)
        key.words[i / 8] |= std::uint64_t(bytes[i]) << (56 - 8 * (i % 8));
}

// Labels are read eight bytes at a time, the first byte the lowest.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t EveryByte = 0x0101010101010101;
constexpr std::uint64_t HighBits = 0x8080808080808080;
// A label's 40 bytes in words of eight, and room for a key's length of zeros after them.
constexpr std::size_t LabelWords = 5;
constexpr std::size_t FoldedWords = LabelWords + 3;

// The zero bytes of a word marked by their high bits; the lowest mark is exact,
// those above it may not be.
inline std::uint64_t ZeroBytes(std::uint64_t word)
{
    return (word - EveryByte) & ~word & HighBits;
}

// Every byte below the lowest marked one set: all of them when none is marked.
inline std::uint64_t BytesBelow(std::uint64_t marks)
{
    return ((marks & (~marks + 1)) >> 7) - 1;
}

// A to Z in each byte of a word of bytes below 0x80 folded to a to z.
inline std::uint64_t FoldWord(std::uint64_t word)
{
    // Each byte is below 0x80, so no sum carries into the next byte.
    std::uint64_t upper = (word + 0x3F * EveryByte) & ~(word + 0x25 * EveryByte) & HighBits;
    return word | upper >> 2;
}

// The label's bytes as words with A to Z folded and every byte from the label's
// end on zero; false when a byte before the end is not ASCII.
inline bool FoldPlainLabel(const char* label, std::uint64_t (&words)[FoldedWords])
{
    std::memcpy(words, label, 8 * LabelWords);
    // Every byte is kept until the label's end, its first zero byte, has been met;
    // the bytes after it are whatever the field held before.
    std::uint64_t kept = ~std::uint64_t(0);
    std::uint64_t high = 0;
    for (std::size_t w = 0; w < LabelWords; ++w) {
        std::uint64_t zeros = ZeroBytes(words[w]);
        std::uint64_t word = words[w] & kept & BytesBelow(zeros);
        kept = zeros ? 0 : kept;
        high |= word;
        words[w] = FoldWord(word);
    }
    for (std::size_t w = LabelWords; w < FoldedWords; ++w)
        words[w] = 0;
    return (high & HighBits) == 0;
}

// The key's first bytes when the label's first KeyLength bytes, or all of it,
// are ASCII: each decodes to itself in every encoding, and only A to Z change,
// whatever letters come after them. Only the first 24 bytes of the label are
// read; false when one of those before the end or KeyLength is not ASCII.
inline bool FillPlainStart(SortKey& key, const char* label)
{
    std::uint64_t words[3];
    std::memcpy(words, label, sizeof words);
    // The label's end is its first zero byte; the bytes after it are whatever
    // the field held before.
    std::uint64_t first = ZeroBytes(words[0]);
    std::uint64_t second = ZeroBytes(words[1]);
    words[0] &= BytesBelow(first);
    words[1] &= first ? 0 : BytesBelow(second);
    words[2] &= first | second ? 0 : BytesBelow(ZeroBytes(words[2]));
    if ((words[0] | words[1] | (words[2] & 0xFFFFFFFF)) & HighBits)
        return false;
    key.words[0] = __builtin_bswap64(FoldWord(words[0]));
    key.words[1] = __builtin_bswap64(FoldWord(words[1]));
    key.words[2] = std::uint64_t(__builtin_bswap32(std::uint32_t(FoldWord(words[2])))) << 32 | key.Entry();
    return true;
}

// Fills the key from depth on, a multiple of its length, from the whole label.
void FillKeyFromLabel(SortKey& key, std::size_t depth)
{
    const char* label = RecordTable[key.Entry()].label.c_str();
    std::uint64_t words[FoldedWords];
    if (FoldPlainLabel(label, words)) {
        if (depth + KeyLength > sizeof words) {
            PackKey(key, nullptr, 0);
            return;
        }
        const char* folded = reinterpret_cast<const char*>(words) + depth;
        std::uint64_t high, middle;
        std::uint32_t low;
        std::memcpy(&high, folded, 8);
        std::memcpy(&middle, folded + 8, 8);
        std::memcpy(&low, folded + 16, 4);
        key.words[0] = __builtin_bswap64(high);
        key.words[1] = __builtin_bswap64(middle);
        key.words[2] = std::uint64_t(__builtin_bswap32(low)) << 32 | key.Entry();
        return;
    }
    unsigned char bytes[MaxSortKeyLength];
    std::size_t length = LabelSortKey(label, bytes);
    PackKey(key, bytes + std::min(depth, length), length - std::min(depth, length));
}

// Fills the key from depth on, a multiple of its length; the first bytes of a
// label that begins in ASCII, nearly every one, are read at once.
inline void FillKey(SortKey& key, std::size_t depth)
{
    if (depth == 0 && FillPlainStart(key, RecordTable[key.Entry()].label.c_str()))
        return;
    FillKeyFromLabel(key, depth);
}

// What one thread sorts with: a scratch room, through which parts of keys
// that fit are dealt out by a byte (larger ones are dealt out in place, more
// slowly), and a count of the items it has worked through, by which it looks at
// the stop request each time another StopInterval of them are done. Threads
// sorting side by side share one mark, so that each of them ends once any has
// seen a stop.
class SortWork {
public:
    SortWork(StopCheck stop, std::atomic<bool>& stopped)
        : stop(stop)
        , stopped(stopped)
    {
    }

    void MakeScratch(std::ptrdiff_t keys)
    {
        scratch = std::make_unique_for_overwrite<SortKey[]>(std::size_t(keys));
        scratchKeys = keys;
    }

    // False once a stop has been seen.
    bool Go(ULONG items)
    {
        done += items;
        if (done >= nextLook) {
            nextLook = done - done % StopInterval + StopInterval;
            if (stop && stop())
                stopped.store(true, std::memory_order_relaxed);
        }
        return !Stopped();
    }

    bool Stopped() const { return stopped.load(std::memory_order_relaxed); }

    std::unique_ptr<SortKey[]> scratch;
    std::ptrdiff_t scratchKeys = 0;

private:
    StopCheck stop;
    std::atomic<bool>& stopped;
    std::uint64_t done = 0;
    std::uint64_t nextLook = 0;
};

using KeyGroup = std::pair<SortKey*, SortKey*>;

// Fills the keys of every group from depth on. The entries lie anywhere in the
// table, so each is fetched sixteen keys ahead, across the ends of the groups.
// False when stopped.
bool FillGroupKeys(const std::vector<KeyGroup>& groups, std::size_t depth, SortWork& work)
{
    std::size_t aheadGroup = 0;
    SortKey* ahead = groups.empty() ? nullptr : groups[0].first;
    auto step = [&] {
        if (++ahead == groups[aheadGroup].second)
            ahead = ++aheadGroup < groups.size() ? groups[aheadGroup].first : nullptr;
    };
    for (int i = 0; i < 16 && ahead; ++i)
        step();
    for (const KeyGroup& group : groups) {
        for (SortKey* key = group.first; key != group.second; ++key) {
            if (!work.Go(1))
                return false;
            if (ahead) {
                __builtin_prefetch(RecordTable[ahead->Entry()].label.c_str());
                step();
            }
            FillKey(*key, depth);
        }
    }
    return true;
}

// The order of the keys: by the bytes they pack, then by entry number.
inline bool KeyBefore(const SortKey& a, const SortKey& b)
{
    if (a.words[0] != b.words[0])
        return a.words[0] < b.words[0];
    if (a.words[1] != b.words[1])
        return a.words[1] < b.words[1];
    return a.words[2] < b.words[2];
}

inline bool SameBytes(const SortKey& a, const SortKey& b)
{
    return a.words[0] == b.words[0] && a.words[1] == b.words[1] && (a.words[2] ^ b.words[2]) <= EntryBits;
}

// Byte at of the bytes a key packs.
inline unsigned KeyByte(const SortKey& key, unsigned at)
{
    return unsigned(key.words[at / 8] >> (56 - 8 * (at % 8))) & 0xFF;
}

// Parts of up to this many keys are sorted by insertion: dealing them out by a
// byte costs more than it saves.
constexpr std::ptrdiff_t FewKeys = 16;

void SortFewKeys(SortKey* begin, SortKey* end)
{
    for (SortKey* next = begin + 1; next < end; ++next) {
        SortKey key = *next;
        SortKey* at = next;
        for (; at != begin && KeyBefore(key, at[-1]); --at)
            *at = at[-1];
        *at = key;
    }
}

// Keys that agree in all they pack differ by entry number only; they are often
// in that order already.
void SortByEntry(SortKey* begin, SortKey* end)
{
    if (end - begin <= FewKeys)
        SortFewKeys(begin, end);
    else if (!std::is_sorted(begin, end, KeyBefore))
        std::sort(begin, end, KeyBefore);
}

// The first byte from `at` on in which some key differs from the first one;
// KeyLength when all keys are equal.
unsigned FirstDifference(const SortKey* begin, const SortKey* end, unsigned at)
{
    // Three numbers of their own rather than an array, which would be kept in memory.
    std::uint64_t high = 0, middle = 0, low = 0;
    for (const SortKey* key = begin + 1; key != end; ++key) {
        high |= key->words[0] ^ begin->words[0];
        middle |= key->words[1] ^ begin->words[1];
        low |= key->words[2] ^ begin->words[2];
    }
    const std::uint64_t differ[3] = { high, middle, low & ~EntryBits };
    for (unsigned w = at / 8; w < 3; ++w) {
        if (differ[w])
            return 8 * w + unsigned(__builtin_clzll(differ[w])) / 8;
    }
    return KeyLength;
}

// Notes the runs of sorted keys that agree in every byte they pack and fill all
// of them: only their labels can still differ further on.
void NoteTies(SortKey* begin, SortKey* end, std::vector<KeyGroup>* ties)
{
    if (!ties)
        return;
    for (SortKey* start = begin; start != end;) {
        SortKey* after = start + 1;
        while (after != end && SameBytes(*after, *start))
            ++after;
        if (after - start > 1 && (start->words[2] >> 32 & 0xFF) != 0)
            ties->emplace_back(start, after);
        start = after;
    }
}

// How many keys have each value of one byte, and the lowest and highest value
// found, so that parts of a few letters are not looked for among all 256.
struct ByteCounts {
    ULONG counts[256];
    unsigned lowest;
    unsigned highest;
};

// The lowest and highest value counted; some key has been counted.
void FindCountedRange(ByteCounts& bytes)
{
    bytes.lowest = 0;
    while (bytes.counts[bytes.lowest] == 0)
        ++bytes.lowest;
    bytes.highest = 255;
    while (bytes.counts[bytes.highest] == 0)
        --bytes.highest;
}

// From this many keys on, the keys are counted in two tables, and the lowest
// and highest values are looked for among the counts once.
constexpr std::ptrdiff_t ManyToCount = 1024;

void CountBytes(const SortKey* begin, const SortKey* end, unsigned at, ByteCounts& bytes)
{
    ULONG* counts = bytes.counts;
    std::fill(counts, counts + 256, 0);
    const SortKey* key = begin;
    if (end - begin >= ManyToCount) {
        // Keys side by side mostly share the byte: a count in one table does not
        // wait for the count of the key before it in the other.
        ULONG other[256] = {};
        for (; end - key >= 2; key += 2) {
            ++counts[KeyByte(key[0], at)];
            ++other[KeyByte(key[1], at)];
        }
        if (key != end)
            ++counts[KeyByte(*key, at)];
        for (unsigned c = 0; c < 256; ++c)
            counts[c] += other[c];
        FindCountedRange(bytes);
        return;
    }
    unsigned lowest = 255;
    unsigned highest = 0;
    for (; key != end; ++key) {
        unsigned b = KeyByte(*key, at);
        ++counts[b];
        lowest = std::min(lowest, b);
        highest = std::max(highest, b);
    }
    bytes.lowest = lowest;
    bytes.highest = highest;
}

// Counts already made while the keys were dealt out.
void TakeCounts(const ULONG* counted, ByteCounts& bytes)
{
    std::copy(counted, counted + 256, bytes.counts);
    FindCountedRange(bytes);
}

// Deals the keys out by their byte at, each part in the order its keys had:
// no key waits for the one before it to be moved.
// With nextBytes, the keys of each part are counted by their next byte on the
// way, 256 counts for each value from bytes.lowest on, so that a large part is
// not read once more only to be counted.
void DealThroughScratch(
    SortKey* begin, SortKey* end, unsigned at, const ByteCounts& bytes, SortKey* scratch, ULONG* nextBytes)
{
    SortKey* next[256];
    SortKey* place = scratch;
    for (unsigned c = bytes.lowest; c <= bytes.highest; ++c) {
        next[c] = place;
        place += bytes.counts[c];
    }
    if (nextBytes) {
        ULONG* counts = nextBytes - 256 * bytes.lowest;
        for (const SortKey* key = begin; key != end; ++key) {
            unsigned c = KeyByte(*key, at);
            ++counts[256 * c + KeyByte(*key, at + 1)];
            *next[c]++ = *key;
        }
    } else {
        for (const SortKey* key = begin; key != end; ++key)
            *next[KeyByte(*key, at)]++ = *key;
    }
    std::memcpy(begin, scratch, std::size_t(end - begin) * sizeof(SortKey));
}

// Deals the keys out by their byte at without room to spare: each key goes to
// the next free place of its part, and the key it displaces on to its own,
// until one belongs where the first came from.
void DealInPlace(SortKey* begin, unsigned at, const ByteCounts& bytes, SortKey* const (&ends)[256])
{
    SortKey* next[256];
    SortKey* place = begin;
    for (unsigned c = bytes.lowest; c <= bytes.highest; ++c) {
        next[c] = place;
        place = ends[c];
    }
    for (unsigned c = bytes.lowest; c <= bytes.highest; ++c) {
        while (next[c] != ends[c]) {
            SortKey key = *next[c];
            for (unsigned b = KeyByte(key, at); b != c; b = KeyByte(key, at))
                std::swap(key, *next[b]++);
            *next[c]++ = key;
        }
    }
}

bool SortKeysFrom(SortKey* begin, SortKey* end, unsigned at, SortWork& work, std::vector<KeyGroup>* ties,
    const ULONG* counted = nullptr);

// From this many keys on, a part may be dealt out by two bytes at once.
constexpr std::ptrdiff_t ManyForTwoBytes = 256;

// Deals keys that differ in byte at out by that byte and the next at once,
// when the values the two bytes take make few enough pairs for the keys (labels
// spell with few letters, so a part goes through half as many deals), and sorts
// each part from the byte after them. Each value is ranked among those its byte
// takes, and a pair numbered by the two ranks. Nothing when the pairs are too
// many; otherwise false when stopped. The scratch room holds the keys.
std::optional<bool> SortByTwoBytes(
    SortKey* begin, SortKey* end, unsigned at, SortWork& work, std::vector<KeyGroup>* ties)
{
    std::ptrdiff_t count = end - begin;
    unsigned char seenFirst[256] = {};
    unsigned char seenSecond[256] = {};
    for (const SortKey* key = begin; key != end; ++key) {
        seenFirst[KeyByte(*key, at)] = 1;
        seenSecond[KeyByte(*key, at + 1)] = 1;
    }
    unsigned short rankFirst[256];
    unsigned short rankSecond[256];
    unsigned char valueSecond[256];
    unsigned firsts = 0;
    unsigned seconds = 0;
    for (unsigned v = 0; v < 256; ++v) {
        rankFirst[v] = (unsigned short)firsts;
        rankSecond[v] = (unsigned short)seconds;
        firsts += seenFirst[v];
        if (seenSecond[v])
            valueSecond[seconds++] = (unsigned char)v;
    }
    std::size_t pairs = std::size_t(firsts) * seconds;
    if (std::ptrdiff_t(pairs) * 2 > count)
        return std::nullopt;
    for (unsigned v = 0; v < 256; ++v)
        rankFirst[v] = (unsigned short)(rankFirst[v] * seconds);
    auto pairOf
        = [&](const SortKey& key) { return rankFirst[KeyByte(key, at)] + rankSecond[KeyByte(key, at + 1)]; };
    std::vector<ULONG> ends(pairs, 0);
    for (const SortKey* key = begin; key != end; ++key)
        ++ends[pairOf(*key)];
    std::vector<SortKey*> next(pairs);
    SortKey* place = work.scratch.get();
    for (std::size_t p = 0; p < pairs; ++p) {
        next[p] = place;
        place += ends[p];
        ends[p] = ULONG(place - work.scratch.get());
    }
    for (const SortKey* key = begin; key != end; ++key)
        *next[pairOf(*key)]++ = *key;
    std::memcpy(begin, work.scratch.get(), std::size_t(count) * sizeof(SortKey));
    ULONG start = 0;
    for (std::size_t p = 0; p < pairs; start = ends[p++]) {
        if (ends[p] - start < 2)
            continue;
        SortKey* part = begin + start;
        // A key whose second byte is zero has ended: those keys are equal.
        if (valueSecond[p % seconds] == 0)
            SortByEntry(part, begin + ends[p]);
        else if (!SortKeysFrom(part, begin + ends[p], at + 2, work, ties))
            return false;
    }
    return true;
}

// Sorts keys that agree in their first `at` bytes in the order of KeyBefore:
// the keys are dealt out by the first byte in which they differ (a large part
// by it and the next at once), and each part sorted from the byte after; with
// ties, the runs of keys that agree in all they pack are noted there in order.
// False when stopped, with the keys in some order.
bool SortKeysFrom(SortKey* begin, SortKey* end, unsigned at, SortWork& work, std::vector<KeyGroup>* ties,
    const ULONG* counted)
{
    std::ptrdiff_t count = end - begin;
    if (count <= FewKeys) {
        SortFewKeys(begin, end);
        NoteTies(begin, end, ties);
        return true;
    }
    if (!work.Go(ULONG(count)))
        return false;
    if (at == KeyLength) {
        SortByEntry(begin, end);
        NoteTies(begin, end, ties);
        return true;
    }
    ByteCounts bytes;
    if (counted)
        TakeCounts(counted, bytes);
    // Labels often share long beginnings: when the first, middle and last keys
    // agree in the byte, the bytes all keys agree in are passed over before any
    // is counted, by a quicker look at each key.
    unsigned first = KeyByte(*begin, at);
    if (counted ? bytes.lowest == bytes.highest
                : first == KeyByte(begin[count / 2], at) && first == KeyByte(end[-1], at)) {
        at = FirstDifference(begin, end, at);
        if (at == KeyLength) {
            SortByEntry(begin, end);
            NoteTies(begin, end, ties);
            return true;
        }
        counted = nullptr;
    }
    if (!counted) {
        if (count >= ManyForTwoBytes && at + 1 < KeyLength && count <= work.scratchKeys) {
            std::optional<bool> sorted = SortByTwoBytes(begin, end, at, work, ties);
            if (sorted)
                return *sorted;
        }
        CountBytes(begin, end, at, bytes);
    }
    SortKey* ends[256];
    SortKey* place = begin;
    for (unsigned c = bytes.lowest; c <= bytes.highest; ++c) {
        place += bytes.counts[c];
        ends[c] = place;
    }
    std::vector<ULONG> nextBytes;
    if (count <= work.scratchKeys) {
        if (count >= ManyToCount && at + 1 < KeyLength)
            nextBytes.assign(256 * std::size_t(bytes.highest - bytes.lowest + 1), 0);
        DealThroughScratch(
            begin, end, at, bytes, work.scratch.get(), nextBytes.empty() ? nullptr : nextBytes.data());
    } else {
        DealInPlace(begin, at, bytes, ends);
    }
    SortKey* part = begin;
    for (unsigned c = bytes.lowest; c <= bytes.highest; part = ends[c++]) {
        if (ends[c] - part < 2)
            continue;
        const ULONG* partBytes
            = nextBytes.empty() ? nullptr : &nextBytes[256 * std::size_t(c - bytes.lowest)];
        // A zero byte is the end of the key: those keys are equal.
        if (c == 0)
            SortByEntry(part, ends[c]);
        else if (!SortKeysFrom(part, ends[c], at + 1, work, ties, partBytes))
            return false;
    }
    return true;
}

// Sorts keys filled from depth on that agree in their first `at` bytes; keys
// that agree in all the bytes they pack are sorted by the next ones, all such
// groups of one level filled in one pass. Entry numbers grow in file order, so
// breaking the last ties by them keeps equal labels in file order. False when
// stopped.
bool SortFilledKeys(SortKey* begin, SortKey* end, std::size_t depth, unsigned at, SortWork& work)
{
    bool last = depth + KeyLength >= MaxSortKeyLength;
    std::vector<KeyGroup> groups;
    if (!SortKeysFrom(begin, end, at, work, last ? nullptr : &groups))
        return false;
    if (last)
        return true;
    if (!FillGroupKeys(groups, depth + KeyLength, work))
        return false;
    for (const KeyGroup& group : groups) {
        if (!SortFilledKeys(group.first, group.second, depth + KeyLength, 0, work))
            return false;
    }
    return true;
}

// Sorts a few persons: their keys are filled in file order and sorted in place.
void SortFewPersons(StopCheck stop)
{
    std::atomic<bool> stopped { false };
    SortWork work(stop, stopped);
    work.MakeScratch(PersonIndexCount);
    auto keys = std::make_unique_for_overwrite<SortKey[]>(PersonIndexCount);
    for (ULONG i = 0; i < PersonIndexCount; ++i) {
        if (!work.Go(1))
            return;
        keys[i] = EntryKey(PersonIndex[i]);
        FillKey(keys[i], 0);
    }
    if (!SortFilledKeys(keys.get(), keys.get() + PersonIndexCount, 0, 0, work))
        return;
    for (ULONG i = 0; i < PersonIndexCount; ++i)
        PersonIndex[i] = keys[i].Entry();
}

// Below this many persons one thread sorts faster than it starts others, and
// the keys are sorted without first being dealt out by their first two bytes.
constexpr ULONG ManyPersons = 65536;

// The passes over the persons look at the stop request after each step of this many.
constexpr ULONG PassStep = 4096;

// The first two bytes of a label's sort key: every label of a lower bucket
// sorts before every label of a higher one. Two ASCII characters at the start
// are the key's first two bytes in every encoding.
inline ULONG BucketOf(ULONG entry)
{
    const char* label = RecordTable[entry].label.c_str();
    unsigned char first = static_cast<unsigned char>(label[0]);
    unsigned char second = first ? static_cast<unsigned char>(label[1]) : 0;
    if (first >= 0x80 || second >= 0x80) {
        unsigned char bytes[MaxSortKeyLength] = {};
        std::size_t length = LabelSortKey(label, bytes);
        return length == 0 ? 0 : ULONG(bytes[0]) << 8 | (length > 1 ? bytes[1] : 0);
    }
    first = Fold(first);
    return ULONG(first) << 8 | (first ? Fold(second) : 0);
}

// Sorts many persons on one thread or more, all of them taking each step side
// by side: each counts the buckets of its share of the persons; the counts are
// turned into places, each bucket's range of threads by one of them; each fills
// the keys of its share in file order and deals them to their buckets' places,
// each share after the one before, so that every bucket holds its keys in file
// order; then runs of buckets are sorted, each by whichever thread is free, and
// put back in place.
class BucketSort {
public:
    static constexpr ULONG Buckets = 65536;

    explicit BucketSort(StopCheck stop)
        : stop(stop)
    {
    }

    // Sorts with the calling thread and up to threads - 1 helpers, as many as can be had.
    void Run(unsigned threads)
    {
        std::latch go(1);
        std::vector<std::thread> helpers;
        try {
            for (unsigned t = 1; t < threads; ++t)
                helpers.emplace_back([this, &go, t] {
                    go.wait();
                    Work(t);
                });
        } catch (const std::system_error&) {
        }
        shares = unsigned(helpers.size()) + 1;
        counts.resize(shares);
        steps.emplace(shares, Step { this });
        go.count_down();
        Work(0);
        for (std::thread& helper : helpers)
            helper.join();
    }

private:
    // What the last thread to finish a step does before all go on.
    struct Step {
        BucketSort* sort;
        void operator()() noexcept { sort->BetweenSteps(); }
    };

    ULONG ShareStart(ULONG count, unsigned share) const
    {
        return ULONG(std::uint64_t(count) * share / shares);
    }

    void Work(unsigned share)
    {
        SortWork work(stop, stopped);
        ULONG begin = ShareStart(PersonIndexCount, share);
        ULONG end = ShareStart(PersonIndexCount, share + 1);
        std::vector<ULONG>& places = counts[share];
        places.assign(Buckets, 0);
        // The persons' entries lie among the other records' ones: each label is
        // fetched sixteen persons ahead.
        for (ULONG from = begin; from < end && work.Go(std::min(end - from, PassStep)); from += PassStep) {
            ULONG to = std::min(end, from + PassStep);
            for (ULONG i = from; i < to; ++i) {
                if (i + 16 < end)
                    __builtin_prefetch(RecordTable[PersonIndex[i + 16]].label.c_str());
                ++places[BucketOf(PersonIndex[i])];
            }
        }
        steps->arrive_and_wait();
        if (going)
            PlaceInBuckets(ShareStart(Buckets, share), ShareStart(Buckets, share + 1));
        steps->arrive_and_wait();
        if (going) {
            for (ULONG b = 0; b < Buckets; ++b)
                places[b] += starts[b];
        }
        for (ULONG from = begin; going && from < end && work.Go(std::min(end - from, PassStep));
             from += PassStep) {
            ULONG to = std::min(end, from + PassStep);
            for (ULONG i = from; i < to; ++i) {
                if (i + 16 < end)
                    __builtin_prefetch(RecordTable[PersonIndex[i + 16]].label.c_str());
                SortKey key = EntryKey(PersonIndex[i]);
                FillKey(key, 0);
                // The key's first two bytes are its bucket, as BucketOf found them without the whole key.
                keys[places[key.words[0] >> 48]++] = key;
            }
        }
        std::vector<ULONG>().swap(places);
        steps->arrive_and_wait();
        if (!going)
            return;
        work.MakeScratch(scratchKeys);
        for (std::size_t next = nextRun++; next < runOrder.size(); next = nextRun++) {
            std::size_t run = runOrder[next];
            for (ULONG b = runs[run]; b < runs[run + 1] && !work.Stopped(); ++b) {
                if (starts[b + 1] - starts[b] > 1)
                    SortFilledKeys(&keys[starts[b]], &keys[starts[b + 1]], 0, 2, work);
            }
            // Sorted or not, the keys of the run are the persons of its places.
            for (ULONG i = starts[runs[run]]; i < starts[runs[run + 1]]; ++i)
                PersonIndex[i] = keys[i].Entry();
        }
    }

    // Each share's place in each bucket of [begin, end), counting from the
    // bucket's start; the bucket's size in starts until they are placed.
    void PlaceInBuckets(ULONG begin, ULONG end)
    {
        for (ULONG b = begin; b < end; ++b) {
            ULONG place = 0;
            for (std::vector<ULONG>& places : counts) {
                ULONG count = places[b];
                places[b] = place;
                place += count;
            }
            starts[b] = place;
        }
    }

    void BetweenSteps() noexcept
    {
        going = going && !stopped.load(std::memory_order_relaxed);
        if (!going)
            return;
        if (stepsDone++ == 0)
            starts.assign(Buckets + 1, 0);
        else if (stepsDone == 2)
            PlaceRuns();
    }

    // Places the buckets one after another and cuts them into runs of about
    // equal size, several for each thread.
    void PlaceRuns()
    {
        ULONG place = 0;
        ULONG largest = 0;
        for (ULONG b = 0; b < Buckets; ++b) {
            ULONG size = starts[b];
            starts[b] = place;
            place += size;
            largest = std::max(largest, size);
        }
        starts[Buckets] = place;
        ULONG runSize = PersonIndexCount / (4 * shares) + 1;
        runs.assign(1, 0);
        for (ULONG b = 1; b < Buckets; ++b) {
            if (starts[b] - starts[runs.back()] >= runSize)
                runs.push_back(b);
        }
        runs.push_back(Buckets);
        // The largest runs are taken first, so that no thread begins one late
        // while the others have nothing left.
        runOrder.resize(runs.size() - 1);
        std::iota(runOrder.begin(), runOrder.end(), std::size_t(0));
        std::stable_sort(runOrder.begin(), runOrder.end(), [this](std::size_t a, std::size_t b) {
            return starts[runs[a + 1]] - starts[runs[a]] > starts[runs[b + 1]] - starts[runs[b]];
        });
        // A thread's scratch room holds the largest bucket, or as many keys as the
        // threads' rooms together can hold in a small part of the keys' memory.
        scratchKeys = std::min<std::ptrdiff_t>(largest, PersonIndexCount / (8 * shares) + 1);
        keys = std::make_unique_for_overwrite<SortKey[]>(PersonIndexCount);
    }

    StopCheck stop;
    std::atomic<bool> stopped { false };
    unsigned shares = 1;
    std::optional<std::barrier<Step>> steps;
    // Per share: how many of its persons each bucket holds, then where the next of them goes.
    std::vector<std::vector<ULONG>> counts;
    // Where each bucket begins among the keys, and where the last one ends.
    std::vector<ULONG> starts;
    // The first bucket of each run, and the end of the last run.
    std::vector<ULONG> runs;
    // The runs, the largest first.
    std::vector<std::size_t> runOrder;
    std::atomic<std::size_t> nextRun { 0 };
    std::ptrdiff_t scratchKeys = 0;
    std::unique_ptr<SortKey[]> keys;
    int stepsDone = 0;
    // False from the step in which a stop was seen on.
    bool going = true;
};

// The work areas of the sort, the lookups and the chunk readers are large and
// short-lived, and many come from helper threads. The C library would keep
// them once freed (it raises the size it maps directly after each large free),
// so the next file's index would meet the last one's leftovers: blocks of a
// megabyte or more are always mapped and unmapped instead. Smaller ones, all
// that a file of a few thousand persons needs, and the file's read buffer, come
// from memory used before, which spares the faults of fresh pages at every open.
void MapLargeBlocks()
{
    static const bool set = mallopt(M_MMAP_THRESHOLD, 1024 * 1024) == 1;
    (void)set;
}

// The labels of the file are cut and sorted in the encoding its screen shows.
void ChooseLabelEncoding()
{
    char head[3] = {};
    ULONG got = 0;
    bool bom = DosReadAt(GedFile, 0, head, 3, &got) == NO_ERROR && got == 3
        && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0;
    LabelEncoding = ChooseDisplayEncoding(bom, HeaderInfo.characterSet.view());
}

void RunIndexThread()
{
    IndexThread(0);
}

} // namespace

void IndexLines()
{
    IndexInOneChunk(StopRequested);
}

void IndexThread(ULONG)
{
    ULONG position = 0;
    CurrentIndexStep.store(IndexStep::Scanning, std::memory_order_relaxed);
    bool rewound = DosSetFilePtr(GedFile, 0, FILE_BEGIN, &position) == NO_ERROR;
    if (!rewound)
        ShowErrorNumber(500);
    CurrentLine.recordId.Clear();
    RecordTableCount = PersonIndexCount = FamilyIndexCount = OtherIndexCount = 0;
    LongRecordTags.clear();
    // Large files are indexed on several threads with the same result; when that
    // cannot be done, the one pass over the lines does it.
    ChunkedResult chunked = rewound ? IndexInChunks(StopRequested) : ChunkedResult::NotDone;
    if (chunked == ChunkedResult::Stopped)
        return;
    if (chunked == ChunkedResult::NotDone)
        IndexLines();
    if (StopRequested())
        return;
    // The family and other lookups are built while the persons are sorted.
    CurrentIndexStep.store(IndexStep::Sorting, std::memory_order_relaxed);
    std::thread beside;
    if (PersonIndexCount >= ManyPersons && IndexThreadCount() > 1) {
        try {
            beside = std::thread(BuildFamilyAndOtherLookups, StopRequested);
        } catch (const std::system_error&) {
        }
    }
    bool sorted = SortPersons(StopRequested);
    CurrentIndexStep.store(IndexStep::BuildingLookups, std::memory_order_relaxed);
    // The person lookup takes the ids' hashes that the family and other lookups made.
    if (beside.joinable())
        beside.join();
    else if (sorted)
        BuildFamilyAndOtherLookups(StopRequested);
    if (sorted)
        BuildPersonLookup(StopRequested);
    if (StopRequested())
        return;
    CurrentIndexStep.store(IndexStep::LoadingFirstPerson, std::memory_order_relaxed);
    // The ends of the list become known only with the finished index, so that a
    // stopped indexing leaves them empty.
    IdText first;
    IdText last;
    if (PersonIndexCount > 0) {
        first = RecordTable[PersonIndex[0]].id;
        last = RecordTable[PersonIndex[PersonIndexCount - 1]].id;
    }
    RecordReadStop = StopRequested;
    int loaded = LoadPersonView(SearchThis, first);
    RecordReadStop = nullptr;
    int running = Running;
    // The index of a file that changed while it was read fits neither version:
    // it ends as a stopped one does, and the main window has the file indexed again.
    if (!GedFileUnchanged(true)) {
        if (State.compare_exchange_strong(running, Cancelled, std::memory_order_acq_rel))
            IndexingDone.store(true, std::memory_order_release);
        return;
    }
    if (!State.compare_exchange_strong(running, Finished, std::memory_order_acq_rel))
        return;
    FirstPersonId = first;
    LastPersonId = last;
    ReadLaterSubmitter();
    IndexingDone.store(true, std::memory_order_release);
    // A file whose first person cannot be read has no person to show: the one on
    // screen belongs to the file before.
    PersonViewValid.store(loaded == 1, std::memory_order_release);
    WinPostMsg(MainClient.load(), UM_REFRESH, 0, 0);
}

bool SortPersons(StopCheck stop)
{
    if (PersonIndexCount >= ManyPersons)
        BucketSort(stop).Run(IndexThreadCount());
    else if (PersonIndexCount >= 2)
        SortFewPersons(stop);
    return !(stop && stop());
}

bool StartIndexThread()
{
    EndIndexThread();
    MapLargeBlocks();
    ChooseLabelEncoding();
    CurrentIndexStep.store(IndexStep::Scanning, std::memory_order_relaxed);
    State.store(Running, std::memory_order_release);
    try {
        Holder.thread = std::thread(RunIndexThread);
    } catch (const std::system_error&) {
        State.store(Idle);
        return false;
    }
    ++IndexThreadId;
    return true;
}

ULONG StopIndexThread()
{
    int running = Running;
    bool stopped = State.compare_exchange_strong(running, Cancelled, std::memory_order_acq_rel);
    if (Holder.thread.joinable())
        Holder.thread.join();
    if (!stopped)
        return ERROR_THREAD_ENDED;
    IndexingDone.store(true, std::memory_order_release);
    return 0;
}

void WaitIndexThread()
{
    if (Holder.thread.joinable())
        Holder.thread.join();
}

void EndIndexThread()
{
    int running = Running;
    State.compare_exchange_strong(running, Cancelled, std::memory_order_acq_rel);
    if (Holder.thread.joinable())
        Holder.thread.join();
}
