// The record index tables: reserved once per file to fit it, committed in growing
// steps as they fill, and looked up by id through hash tables built at the end.
#include "engine/RecordIndex.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/base/DosFile.h"
#include "platform/base/DosMemory.h"
#include "shell/ErrorNumberBox.h"

IndexEntry* RecordTable = nullptr;
ULONG* PersonIndex = nullptr;
ULONG* FamilyIndex = nullptr;
ULONG* OtherIndex = nullptr;
ULONG RecordTableCount = 0;
ULONG PersonIndexCount = 0;
ULONG FamilyIndexCount = 0;
ULONG OtherIndexCount = 0;

IdLookup PersonIdLookup;
IdLookup FamilyIdLookup;
IdLookup OtherIdLookup;
std::vector<LongTag> LongRecordTags;

namespace {

enum TableNumber { Records, Persons, Families, Others };

TableStorage Tables[4];

struct TableErrors {
    USHORT reserve;
    USHORT commit;
    USHORT grow;
};
constexpr TableErrors Errors[4]
    = { { 604, 605, 632 }, { 606, 607, 630 }, { 608, 609, 631 }, { 608, 610, 631 } };

void PointAtTables()
{
    RecordTable = static_cast<IndexEntry*>(Tables[Records].base);
    PersonIndex = static_cast<ULONG*>(Tables[Persons].base);
    FamilyIndex = static_cast<ULONG*>(Tables[Families].base);
    OtherIndex = static_cast<ULONG*>(Tables[Others].base);
}

void ReleaseTable(TableStorage& table)
{
    if (table.base)
        DosFreeMem(table.base);
    table = TableStorage {};
}

void RenewTable(TableNumber number, std::size_t bytes)
{
    TableStorage& table = Tables[number];
    ReleaseTable(table);
    void* base = nullptr;
    if (DosAllocMem(&base, bytes, PAG_READ | PAG_WRITE) != NO_ERROR) {
        ShowErrorNumber(Errors[number].reserve);
        return;
    }
    table.base = base;
    table.reservedBytes = (bytes + PageSize - 1) / PageSize * PageSize;
    if (DosSetMem(base, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) {
        ShowErrorNumber(Errors[number].commit);
        return;
    }
    table.committedPages = 1;
}

std::size_t CommittedBytes(TableNumber number)
{
    return std::size_t(Tables[number].committedPages) * PageSize;
}

// A table grows by steps that double its committed part, up to LargestStep at a
// time, and never past its reservation: a large table takes a few dozen commits,
// not one for every page. Committing backs nothing by itself, so memory still
// grows only with the entries written.
constexpr std::size_t LargestStep = std::size_t(2) << 20;

std::size_t CommittedAfter(const TableStorage& table, std::size_t committed)
{
    return std::min(table.reservedBytes, committed + std::clamp(committed, PageSize, LargestStep));
}

// What a table has committed once it has grown step by step from its first
// page until more than used bytes are committed; 0 when its reservation does
// not hold that much.
std::size_t CommittedBeyond(const TableStorage& table, std::size_t used)
{
    std::size_t committed = PageSize;
    while (committed <= used && committed < table.reservedBytes)
        committed = CommittedAfter(table, committed);
    return committed > used ? committed : 0;
}

// Commits the next step; a table that cannot grow keeps its committed part and
// the writers stop at its end.
void CommitNextPage(TableNumber number)
{
    TableStorage& table = Tables[number];
    std::size_t committed = CommittedBytes(number);
    std::size_t grown = table.base ? CommittedAfter(table, committed) : committed;
    if (grown == committed
        || DosSetMem(static_cast<char*>(table.base) + committed, grown - committed,
               PAG_COMMIT | PAG_READ | PAG_WRITE)
            != NO_ERROR) {
        ShowErrorNumber(Errors[number].grow);
        return;
    }
    table.committedPages = ULONG(grown / PageSize);
}

bool AddNumber(TableNumber number, ULONG* list, ULONG& count, ULONG entryNumber)
{
    if ((std::size_t(count) + 1) * sizeof(ULONG) > CommittedBytes(number))
        return false;
    list[count] = entryNumber;
    ++count;
    if (std::size_t(count) * sizeof(ULONG) >= CommittedBytes(number))
        CommitNextPage(number);
    return true;
}

constexpr std::uint64_t LowBits = 0x0101010101010101ull;
constexpr std::uint64_t HighBits = 0x8080808080808080ull;

// The bytes of word before its first zero byte, nothing once kept is zero; kept
// becomes zero when word holds a zero byte. The lowest flag of a zero byte is
// exact: a borrow only ever flags bytes after a real zero.
inline std::uint64_t BytesBeforeZero(std::uint64_t word, std::uint64_t& kept)
{
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    std::uint64_t zeros = (word - LowBits) & ~word & HighBits;
    std::uint64_t before = ((zeros & (0 - zeros)) >> 7) - 1;
    std::uint64_t bytes = word & before & kept;
    kept &= zeros ? 0 : ~std::uint64_t(0);
    return bytes;
}

// The bytes of a word that BytesBeforeZero left, back in the order they lie in memory.
inline std::uint64_t InMemoryOrder(std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// The hash of an id from its three words as ReadIdWords leaves them.
inline ULONG HashIdWords(std::uint64_t first, std::uint64_t second, std::uint64_t third)
{
    std::uint64_t hash = (first + 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
    hash = (hash ^ (hash >> 31) ^ second) * 0x94D049BB133111EBull;
    hash = (hash ^ (hash >> 29) ^ third) * 0xBF58476D1CE4E5B9ull;
    return ULONG(hash >> 32);
}

// The words of the id in the 24 bytes at id, each as BytesBeforeZero leaves it.
struct IdWords {
    std::uint64_t first;
    std::uint64_t second;
    std::uint64_t third;
};
static_assert(sizeof(IdWords) == sizeof(IdText), "an id's words fill its field");
inline IdWords ReadIdWords(const char* id)
{
    std::uint64_t words[3];
    std::memcpy(words, id, sizeof words);
    std::uint64_t kept = ~std::uint64_t(0);
    std::uint64_t first = BytesBeforeZero(words[0], kept);
    std::uint64_t second = BytesBeforeZero(words[1], kept);
    std::uint64_t third = BytesBeforeZero(words[2], kept);
    return { first, second, third };
}

// The hash of the id in the 24 bytes at id, a word at a time: whatever follows
// its terminator does not count, so an entry's id and a key hash alike.
inline ULONG HashIdBytes(const char* id)
{
    IdWords words = ReadIdWords(id);
    return HashIdWords(words.first, words.second, words.third);
}
static_assert(sizeof(IdText) == 24, "an id is hashed as three words");

// Whether the ids in the 24 bytes at a and at b are the same, read alike.
inline bool SameIdBytes(const char* a, const char* b)
{
    std::uint64_t wordsA[3];
    std::uint64_t wordsB[3];
    std::memcpy(wordsA, a, sizeof wordsA);
    std::memcpy(wordsB, b, sizeof wordsB);
    std::uint64_t keptA = ~std::uint64_t(0);
    std::uint64_t keptB = ~std::uint64_t(0);
    bool same = true;
    for (int i = 0; i < 3; ++i)
        same &= BytesBeforeZero(wordsA[i], keptA) == BytesBeforeZero(wordsB[i], keptB);
    return same;
}

// A long list scattered over the table has its slots filled on several threads.
constexpr ULONG ManyIds = 65536;
// How far ahead of its use an id or a slot is asked for: far enough that the
// memory has come when it is needed, near enough that it is still there.
constexpr ULONG IdsAhead = 32;
constexpr ULONG SlotsAhead = 32;

// Part part of [0, count) cut into parts about equal: [first, end).
struct Span {
    ULONG first;
    ULONG end;
};
inline Span PartOfCount(ULONG count, unsigned parts, unsigned part)
{
    return { ULONG(std::uint64_t(count) * part / parts), ULONG(std::uint64_t(count) * (part + 1) / parts) };
}

// Where the hashes of a list's ids come from: the entries themselves, the
// hashes of every entry made beforehand in file order, or those taken from
// them in list order.
struct IdSource {
    const ULONG* list;
    const ULONG* entryHashes = nullptr;
    const ULONG* positionHashes = nullptr;

    // Asks for the memory the hash of position comes from. Inlined always: a
    // function that only prefetches looks to the compiler as if it did
    // nothing, and its calls are dropped.
    [[gnu::always_inline]] void Prefetch(ULONG position) const
    {
        const char* from;
        std::size_t last = 0;
        if (positionHashes)
            from = reinterpret_cast<const char*>(&positionHashes[position]);
        else if (entryHashes)
            from = reinterpret_cast<const char*>(&entryHashes[list[position]]);
        else {
            from = RecordTable[list[position]].id.c_str();
            last = sizeof(IdText) - 1;
        }
        __builtin_prefetch(from);
        __builtin_prefetch(from + last);
    }
    ULONG Hash(ULONG position) const
    {
        if (positionHashes)
            return positionHashes[position];
        return entryHashes ? entryHashes[list[position]] : HashIdBytes(RecordTable[list[position]].id.c_str());
    }
};

struct LookupWork {
    IdLookup& lookup;
    IdSource source;
    ULONG count;
    StopCheck stop;
};

// Whether the slot word stored holds the id of position, whose hash is hash:
// the hash bits kept beside the first position tell nearly every other id
// apart, and the ids themselves decide the rest.
inline bool HoldsId(const LookupWork& work, ULONG stored, ULONG position, ULONG hash)
{
    ULONG positionMask = work.lookup.positionMask;
    if (((stored ^ hash) & ~positionMask) != 0)
        return false;
    const ULONG* list = work.source.list;
    return SameIdBytes(RecordTable[list[(stored & positionMask) - 1]].id.c_str(), RecordTable[list[position]].id.c_str());
}

// Puts position into slot, which is empty or holds its id. The positions go in
// from the last to the first, so each one is put before those of its id put in
// earlier: the slot ends with the first, and the chain runs in list order.
// The chains start as zeros, so only a position with a later one writes there.
inline void PutInSlot(IdLookup& lookup, ULONG slot, ULONG position, ULONG hash)
{
    ULONG later = lookup.slots[slot] & lookup.positionMask;
    if (later != 0)
        lookup.next[position] = later;
    lookup.slots[slot] = (position + 1) | (hash & ~lookup.positionMask);
}

// The slots from the first, emptied a stretch at a time with a look at the
// stop between; emptying them also brings their pages in, by writing. False when stopped.
bool EmptySlots(const LookupWork& work, ULONG first, ULONG end)
{
    constexpr ULONG Stretch = StopInterval * 64;
    for (ULONG done = first; done < end; done += std::min(Stretch, end - done)) {
        if (work.stop && work.stop())
            return false;
        std::memset(&work.lookup.slots[done], 0, std::size_t(std::min(Stretch, end - done)) * sizeof(ULONG));
    }
    return true;
}

// One thread puts every position in, from the last to the first. The id of a
// position some way ahead is asked for, then hashed and its slot asked for,
// so that both have come from memory by the time the position is put.
bool FillAllSlots(const LookupWork& work)
{
    IdLookup& lookup = work.lookup;
    ULONG* slots = lookup.slots.get();
    constexpr ULONG Ring = 2 * SlotsAhead;
    ULONG hashes[Ring];
    auto hashAhead = [&](ULONG position) {
        ULONG hash = work.source.Hash(position);
        hashes[position % Ring] = hash;
        __builtin_prefetch(&slots[hash & lookup.mask], 1);
    };
    ULONG count = work.count;
    for (ULONG position = count; position-- > count - std::min(count, SlotsAhead);)
        hashAhead(position);
    for (ULONG position = count; position-- > 0;) {
        if (StopSeen(work.stop, count - 1 - position))
            return false;
        if (position >= SlotsAhead) {
            if (position >= SlotsAhead + IdsAhead)
                work.source.Prefetch(position - SlotsAhead - IdsAhead);
            hashAhead(position - SlotsAhead);
        }
        ULONG hash = hashes[position % Ring];
        ULONG slot = hash & lookup.mask;
        while (slots[slot] != 0 && !HoldsId(work, slots[slot], position, hash))
            slot = (slot + 1) & lookup.mask;
        PutInSlot(lookup, slot, position, hash);
    }
    return true;
}

// A position with the hash of its id, dealt to the part of the table where
// its home slot lies.
struct Dealt {
    ULONG position;
    ULONG hash;
};
using DealtParts = std::vector<std::vector<Dealt>>;

// On several threads the list is cut into shares and the table into parts,
// one of each per thread. The shares are hashed first, each dealt out to the
// parts keeping list order; once all are dealt, each part is filled, from
// the last position dealt to it to the first, probing only inside the part,
// with no memory touched by another thread. A probe that would run into the next part goes in
// afterwards, where plain probing puts it: all positions of one id probe
// alike, so they are all left for then, and they go in from the last to the
// first like the rest. False when stopped.
bool FillSlotsOnThreads(const LookupWork& work, unsigned threads)
{
    IdLookup& lookup = work.lookup;
    ULONG size = lookup.mask + 1;
    int sizeBits = std::countr_zero(size);
    // The room is had here, before the threads start: memory taken on many
    // threads at once makes them wait for one another.
    std::vector<DealtParts> dealt(threads, DealtParts(threads));
    for (DealtParts& parts : dealt) {
        for (std::vector<Dealt>& part : parts)
            part.reserve(work.count / threads / threads * 5 / 4 + 16);
    }
    std::atomic<bool> stopped { false };
    auto deal = [&](unsigned share) {
        Span span = PartOfCount(work.count, threads, share);
        DealtParts& parts = dealt[share];
        for (ULONG position = span.first; position < span.end; ++position) {
            if (StopSeen(work.stop, position - span.first)) {
                stopped = true;
                return;
            }
            if (position + IdsAhead < span.end)
                work.source.Prefetch(position + IdsAhead);
            ULONG hash = work.source.Hash(position);
            unsigned part = unsigned((std::uint64_t(hash & lookup.mask) * threads) >> sizeBits);
            parts[part].push_back({ position, hash });
        }
    };
    std::vector<std::vector<Dealt>> deferred(threads);
    auto fill = [&](unsigned part) {
        if (stopped)
            return;
        // The first slot whose part is part.
        auto partStart = [&](unsigned p) { return ULONG(((std::uint64_t(p) << sizeBits) + threads - 1) / threads); };
        ULONG first = partStart(part);
        ULONG end = partStart(part + 1);
        if (!EmptySlots(work, first, end)) {
            stopped = true;
            return;
        }
        ULONG* slots = lookup.slots.get();
        ULONG done = 0;
        for (unsigned share = threads; share-- > 0;) {
            const std::vector<Dealt>& items = dealt[share][part];
            for (std::size_t i = items.size(); i-- > 0;) {
                if (StopSeen(work.stop, done++)) {
                    stopped = true;
                    return;
                }
                std::size_t early = i >= SlotsAhead ? i - SlotsAhead : 0;
                __builtin_prefetch(&slots[items[early].hash & lookup.mask], 1);
                Dealt item = items[i];
                ULONG slot = item.hash & lookup.mask;
                while (slot < end && slots[slot] != 0 && !HoldsId(work, slots[slot], item.position, item.hash))
                    ++slot;
                if (slot == end)
                    deferred[part].push_back(item);
                else
                    PutInSlot(lookup, slot, item.position, item.hash);
            }
        }
    };
    // The same threads deal and then fill: a thread with no share left to
    // deal waits for the others' last shares before it fills.
    std::atomic<unsigned> nextShare { 0 };
    std::atomic<unsigned> sharesDealt { 0 };
    std::atomic<unsigned> nextPart { 0 };
    EachOnThreads(threads, threads, [&](std::size_t) {
        for (unsigned share = nextShare++; share < threads; share = nextShare++) {
            deal(share);
            if (++sharesDealt == threads)
                sharesDealt.notify_all();
        }
        for (unsigned seen = sharesDealt.load(); seen < threads; seen = sharesDealt.load())
            sharesDealt.wait(seen);
        for (unsigned part = nextPart++; part < threads; part = nextPart++)
            fill(part);
        return true;
    });
    if (stopped)
        return false;
    std::vector<DealtParts>().swap(dealt);
    std::vector<Dealt> late;
    for (const std::vector<Dealt>& part : deferred)
        late.insert(late.end(), part.begin(), part.end());
    std::sort(late.begin(), late.end(), [](const Dealt& a, const Dealt& b) { return a.position > b.position; });
    for (ULONG done = 0; done < late.size(); ++done) {
        if (StopSeen(work.stop, done))
            return false;
        Dealt item = late[done];
        ULONG slot = item.hash & lookup.mask;
        while (lookup.slots[slot] != 0 && !HoldsId(work, lookup.slots[slot], item.position, item.hash))
            slot = (slot + 1) & lookup.mask;
        PutInSlot(lookup, slot, item.position, item.hash);
    }
    return true;
}

// The hashes of the ids of every entry, in file order, on threads; null when
// stopped or refused memory.
std::unique_ptr<ULONG[], FreeBlock> HashEveryEntry(unsigned threads, StopCheck stop)
{
    std::unique_ptr<ULONG[], FreeBlock> hashes(
        static_cast<ULONG*>(std::malloc(std::max<std::size_t>(RecordTableCount, 1) * sizeof(ULONG))));
    if (!hashes)
        return hashes;
    bool hashed = EachOnThreads(threads, threads, [&](std::size_t part) {
        Span span = PartOfCount(RecordTableCount, threads, unsigned(part));
        for (ULONG entry = span.first; entry < span.end; ++entry) {
            if (StopSeen(stop, entry - span.first))
                return false;
            hashes[entry] = HashIdBytes(RecordTable[entry].id.c_str());
        }
        return true;
    });
    if (!hashed)
        hashes.reset();
    return hashes;
}

// The hashes of the ids of list[0, count) in list order, taken from those of
// every entry; null when stopped or refused memory.
std::unique_ptr<ULONG[], FreeBlock> TakeListHashes(const IdSource& source, ULONG count, StopCheck stop)
{
    std::unique_ptr<ULONG[], FreeBlock> hashes(
        static_cast<ULONG*>(std::malloc(std::max<std::size_t>(count, 1) * sizeof(ULONG))));
    for (ULONG position = 0; hashes && position < count; ++position) {
        if (StopSeen(stop, position))
            hashes.reset();
        else {
            if (position + IdsAhead < count)
                source.Prefetch(position + IdsAhead);
            hashes[position] = source.Hash(position);
        }
    }
    return hashes;
}

// Storage that reads as zeros; a large block comes from the system already
// zeroed, and its pages are not brought in until they are written.
ULONG* ZeroedNumbers(std::size_t count)
{
    return static_cast<ULONG*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(ULONG)));
}

// False, with the lookup not built, when stopped or refused memory. The ids'
// hashes come from entryHashes when given; scattered says that the list's
// entries lie anywhere in the table (the persons in label order).
bool BuildLookup(
    IdLookup& lookup, const ULONG* list, ULONG count, const ULONG* entryHashes, bool scattered, StopCheck stop)
{
    lookup = IdLookup {};
    ULONG size = 16;
    while (size < count * 2ull && size < 0x80000000u)
        size *= 2;
    lookup.slots.reset(static_cast<ULONG*>(std::malloc(std::size_t(size) * sizeof(ULONG))));
    lookup.next.reset(ZeroedNumbers(count));
    if (!lookup.slots || !lookup.next) {
        lookup = IdLookup {};
        return false;
    }
    lookup.mask = size - 1;
    // A position + 1 is at most count.
    int positionBits = std::bit_width(count);
    lookup.positionMask = positionBits >= 32 ? ~ULONG(0) : (ULONG(1) << positionBits) - 1;
    // A list in file order fetches its hashes in order, fast enough on one
    // thread, and is built while the persons are sorted on the others.
    unsigned threads = scattered && count >= ManyIds ? IndexThreadCount() : 1;
    IdSource source { list, entryHashes };
    // One thread fetching hashes from all over and filling slots all over, both
    // at once, leaves memory less room for either: it takes the hashes first.
    std::unique_ptr<ULONG[], FreeBlock> positionHashes;
    if (threads == 1 && scattered && entryHashes) {
        positionHashes = TakeListHashes(source, count, stop);
        if (!positionHashes) {
            lookup = IdLookup {};
            return false;
        }
        source.positionHashes = positionHashes.get();
    }
    LookupWork work { lookup, source, count, stop };
    bool filled = threads > 1 ? FillSlotsOnThreads(work, threads)
                              : EmptySlots(work, 0, size) && FillAllSlots(work);
    if (!filled || (stop && stop())) {
        lookup = IdLookup {};
        return false;
    }
    lookup.built = true;
    return true;
}

// The hashes of every entry's id, made with the family and other lookups and
// kept for the person lookup, which must wait for the sort: so the table is
// read once for all three, and the persons' ids need not be fetched one by one
// in label order. count is RecordTableCount when they were made.
struct KeptEntryHashes {
    std::unique_ptr<ULONG[], FreeBlock> hashes;
    ULONG count = 0;
};
KeptEntryHashes EntryHashes;
// The hashes the indexing made as it made the entries, until the lookups take them.
KeptEntryHashes ScanHashes;

} // namespace

ULONG IdHash(std::string_view id)
{
    char bytes[sizeof(IdText)] = {};
    if (!id.empty())
        std::memcpy(bytes, id.data(), std::min(id.size(), IdLength));
    return HashIdBytes(bytes);
}

void RenewIndexTables(ULONG fileSize)
{
    std::size_t entries = std::size_t(fileSize) + 1;
    RenewTable(Records, entries * sizeof(IndexEntry));
    RenewTable(Persons, entries * sizeof(ULONG));
    RenewTable(Families, entries * sizeof(ULONG));
    RenewTable(Others, entries * sizeof(ULONG));
    PointAtTables();
    RecordTableCount = PersonIndexCount = FamilyIndexCount = OtherIndexCount = 0;
    PersonIdLookup = IdLookup {};
    FamilyIdLookup = IdLookup {};
    OtherIdLookup = IdLookup {};
    EntryHashes = KeptEntryHashes {};
    ScanHashes = KeptEntryHashes {};
    std::vector<LongTag>().swap(LongRecordTags);
}

void ReleaseIndexTables()
{
    for (TableStorage& table : Tables)
        ReleaseTable(table);
    PointAtTables();
    RecordTableCount = PersonIndexCount = FamilyIndexCount = OtherIndexCount = 0;
    PersonIdLookup = IdLookup {};
    FamilyIdLookup = IdLookup {};
    OtherIdLookup = IdLookup {};
    EntryHashes = KeptEntryHashes {};
    ScanHashes = KeptEntryHashes {};
    std::vector<LongTag>().swap(LongRecordTags);
}

IndexEntry* NextRecordEntry()
{
    if ((std::size_t(RecordTableCount) + 1) * sizeof(IndexEntry) > CommittedBytes(Records))
        return nullptr;
    return &RecordTable[RecordTableCount];
}

void AddRecordEntry()
{
    ++RecordTableCount;
    // One entry ahead, so that the entry written next always lies whole in committed memory.
    if ((std::size_t(RecordTableCount) + 1) * sizeof(IndexEntry) >= CommittedBytes(Records))
        CommitNextPage(Records);
}

bool AddPersonNumber(ULONG entryNumber)
{
    return AddNumber(Persons, PersonIndex, PersonIndexCount, entryNumber);
}
bool AddFamilyNumber(ULONG entryNumber)
{
    return AddNumber(Families, FamilyIndex, FamilyIndexCount, entryNumber);
}
bool AddOtherNumber(ULONG entryNumber)
{
    return AddNumber(Others, OtherIndex, OtherIndexCount, entryNumber);
}

ULONG RecordTableRoom()
{
    return ULONG(std::min<std::size_t>(Tables[Records].reservedBytes / sizeof(IndexEntry), 0xFFFFFFFFu));
}

namespace {

// Commits the pages that hold bytes [from, to) of a table; those before committedPages are committed already.
bool CommitBytes(TableNumber number, std::size_t from, std::size_t to)
{
    TableStorage& table = Tables[number];
    if (!table.base || to > table.reservedBytes)
        return false;
    if (to <= from)
        return true;
    std::size_t first = from / PageSize * PageSize;
    std::size_t last = (to + PageSize - 1) / PageSize * PageSize;
    return DosSetMem(static_cast<char*>(table.base) + first, last - first, PAG_COMMIT | PAG_READ | PAG_WRITE)
        == NO_ERROR;
}

// Decommits the whole pages inside bytes [from, to) of a table.
void DecommitBytes(TableNumber number, std::size_t from, std::size_t to)
{
    TableStorage& table = Tables[number];
    std::size_t first = (from + PageSize - 1) / PageSize * PageSize;
    std::size_t last = std::min(to / PageSize * PageSize, table.reservedBytes);
    if (table.base && first < last)
        DosSetMem(static_cast<char*>(table.base) + first, last - first, PAG_DECOMMIT);
}

} // namespace

bool CommitRecordEntries(ULONG first, ULONG count)
{
    return CommitBytes(
        Records, std::size_t(first) * sizeof(IndexEntry), (std::size_t(first) + count) * sizeof(IndexEntry));
}

void DecommitRecordEntries(ULONG first, ULONG count)
{
    DecommitBytes(
        Records, std::size_t(first) * sizeof(IndexEntry), (std::size_t(first) + count) * sizeof(IndexEntry));
}

bool MoveRecordEntries(ULONG to, ULONG from, ULONG count)
{
    char* base = reinterpret_cast<char*>(RecordTable);
    std::size_t source = std::size_t(from) * sizeof(IndexEntry);
    std::size_t target = std::size_t(to) * sizeof(IndexEntry);
    std::size_t length = std::size_t(count) * sizeof(IndexEntry);
    std::size_t shift = source - target;
    // The pages move by the whole pages of the shift, and the bytes they carry
    // are then copied down by the rest of it, inside those pages. Only pages of
    // the old place that hold these entries alone move, and only onto pages of
    // the new place that will hold these entries alone.
    std::size_t pagesShift = shift / PageSize * PageSize;
    std::size_t first = (source + PageSize - 1) / PageSize * PageSize;
    std::size_t last = std::min((source + length) / PageSize * PageSize,
        (target + length) / PageSize * PageSize + pagesShift);
    if (last <= first || pagesShift < last - first
        || DosMovePages(base + first - pagesShift, base + first, last - first) != NO_ERROR)
        return false;
    std::memmove(base + target, base + source, first - source);
    std::memmove(base + first - shift, base + first - pagesShift, last - first);
    std::memmove(base + last - shift, base + last, source + length - last);
    return true;
}

bool SettleRecordTable(ULONG count, ULONG touched)
{
    TableStorage& table = Tables[Records];
    // The entry after the last and one more byte must fit, as AddRecordEntry sees to.
    std::size_t kept = CommittedBeyond(table, (std::size_t(count) + 1) * sizeof(IndexEntry));
    if (kept == 0)
        return false;
    // What lies past the last entry is decommitted and committed afresh, so that
    // it reads as zeros without being written; only the last page is emptied by hand.
    std::size_t used = std::size_t(count) * sizeof(IndexEntry);
    std::size_t whole = (used + PageSize - 1) / PageSize * PageSize;
    std::size_t end = std::max<std::size_t>((std::size_t(touched) + 1) * sizeof(IndexEntry), kept);
    DecommitBytes(Records, whole, std::min(end + PageSize, table.reservedBytes));
    if (!CommitBytes(Records, 0, kept))
        return false;
    std::memset(static_cast<char*>(table.base) + used, 0, whole - used);
    table.committedPages = ULONG(kept / PageSize);
    RecordTableCount = count;
    return true;
}

ULONG* GrowEntryNumbers(int list, ULONG count)
{
    TableNumber number = list == 1 ? Persons : list == 2 ? Families : Others;
    ULONG& listCount = list == 1 ? PersonIndexCount : list == 2 ? FamilyIndexCount : OtherIndexCount;
    TableStorage& table = Tables[number];
    std::size_t total = std::size_t(listCount) + count;
    // As adding them one by one leaves it: committed beyond the last number.
    std::size_t committed = CommittedBeyond(table, total * sizeof(ULONG));
    if (committed == 0 || !CommitBytes(number, 0, committed))
        return nullptr;
    ULONG* items = static_cast<ULONG*>(table.base) + listCount;
    listCount = ULONG(total);
    table.committedPages = std::max(table.committedPages, ULONG(committed / PageSize));
    return items;
}

void ForgetIndexTables(ULONG touched)
{
    std::size_t recordEnd = (std::size_t(touched) + 1) * sizeof(IndexEntry) + PageSize;
    TableNumber numbers[4] = { Records, Persons, Families, Others };
    for (TableNumber number : numbers) {
        TableStorage& table = Tables[number];
        std::size_t end = std::max(CommittedBytes(number), number == Records ? recordEnd : 0);
        DecommitBytes(number, 0, std::min(end, table.reservedBytes));
        if (table.base && DosSetMem(table.base, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE) == NO_ERROR)
            table.committedPages = 1;
    }
    RecordTableCount = PersonIndexCount = FamilyIndexCount = OtherIndexCount = 0;
    EntryHashes = KeptEntryHashes {};
    ScanHashes = KeptEntryHashes {};
    LongRecordTags.clear();
}

ULONG* KeepRoomForEntryHashes()
{
    ScanHashes = KeptEntryHashes {};
    std::unique_ptr<ULONG[], FreeBlock> hashes(
        static_cast<ULONG*>(std::malloc(std::max<std::size_t>(RecordTableCount, 1) * sizeof(ULONG))));
    ULONG* room = hashes.get();
    if (room)
        ScanHashes = KeptEntryHashes { std::move(hashes), RecordTableCount };
    return room;
}

void KeepEntryHashes(const std::vector<ULONG>& hashes)
{
    ScanHashes = KeptEntryHashes {};
    if (hashes.size() != RecordTableCount)
        return;
    ULONG* out = KeepRoomForEntryHashes();
    if (out && !hashes.empty())
        std::memcpy(out, hashes.data(), hashes.size() * sizeof(ULONG));
}

bool BuildFamilyAndOtherLookups(StopCheck stop)
{
    // The person lookup is made again from the hashes made here: until then
    // the list is walked, also when this is stopped.
    PersonIdLookup = IdLookup {};
    EntryHashes = KeptEntryHashes {};
    KeptEntryHashes made = std::exchange(ScanHashes, KeptEntryHashes {});
    std::unique_ptr<ULONG[], FreeBlock> hashes = made.count == RecordTableCount ? std::move(made.hashes)
                                                                                : nullptr;
    if (!hashes)
        hashes = HashEveryEntry(RecordTableCount >= ManyIds ? IndexThreadCount() : 1, stop);
    if (!hashes)
        return false;
    bool built = BuildLookup(FamilyIdLookup, FamilyIndex, FamilyIndexCount, hashes.get(), false, stop)
        && BuildLookup(OtherIdLookup, OtherIndex, OtherIndexCount, hashes.get(), false, stop);
    EntryHashes = KeptEntryHashes { std::move(hashes), RecordTableCount };
    return built;
}

bool BuildPersonLookup(StopCheck stop)
{
    KeptEntryHashes kept = std::exchange(EntryHashes, KeptEntryHashes {});
    if (!kept.hashes || kept.count != RecordTableCount) {
        kept.hashes = HashEveryEntry(RecordTableCount >= ManyIds ? IndexThreadCount() : 1, stop);
        if (!kept.hashes)
            return false;
    }
    return BuildLookup(PersonIdLookup, PersonIndex, PersonIndexCount, kept.hashes.get(), true, stop);
}

bool BuildIdLookups(StopCheck stop)
{
    return BuildFamilyAndOtherLookups(stop) && BuildPersonLookup(stop);
}

IndexMatches::IndexMatches(const IdLookup& lookup, const ULONG* list, ULONG count, std::string_view key)
    : lookup(lookup)
    , list(list)
    , count(count)
    , key(key)
{
    if (!list || count == 0 || key.size() > IdLength)
        ended = true;
    else if (lookup.built) {
        hash = IdHash(key);
        cursor = hash & lookup.mask;
    }
}

bool IndexMatches::Next(ULONG& position)
{
    if (ended)
        return false;
    if (!lookup.built) {
        // Without a lookup (indexing did not finish) the list is walked.
        while (cursor < count) {
            ULONG at = cursor++;
            if (RecordTable[list[at]].id == key) {
                position = at;
                return true;
            }
        }
        ended = true;
        return false;
    }
    if (!inChain) {
        while (ULONG stored = lookup.slots[cursor]) {
            cursor = (cursor + 1) & lookup.mask;
            ULONG first = stored & lookup.positionMask;
            if (((stored ^ hash) & ~lookup.positionMask) == 0 && RecordTable[list[first - 1]].id == key) {
                inChain = true;
                following = first;
                break;
            }
        }
    }
    if (following == 0) {
        ended = true;
        return false;
    }
    position = following - 1;
    following = lookup.next[position];
    return true;
}

IndexMatches PersonMatches(std::string_view key)
{
    return IndexMatches(PersonIdLookup, PersonIndex, PersonIndexCount, key);
}
IndexMatches FamilyMatches(std::string_view key)
{
    return IndexMatches(FamilyIdLookup, FamilyIndex, FamilyIndexCount, key);
}
IndexMatches OtherMatches(std::string_view key)
{
    return IndexMatches(OtherIdLookup, OtherIndex, OtherIndexCount, key);
}

void SetIndexAside(SavedIndex& saved)
{
    ReleaseSavedIndex(saved);
    for (int number = 0; number < 4; ++number) {
        saved.tables[number] = Tables[number];
        Tables[number] = TableStorage {};
    }
    saved.counts[0] = RecordTableCount;
    saved.counts[1] = PersonIndexCount;
    saved.counts[2] = FamilyIndexCount;
    saved.counts[3] = OtherIndexCount;
    saved.lookups[0] = std::move(PersonIdLookup);
    saved.lookups[1] = std::move(FamilyIdLookup);
    saved.lookups[2] = std::move(OtherIdLookup);
    saved.longTags = std::move(LongRecordTags);
    saved.held = true;
    PointAtTables();
    RecordTableCount = PersonIndexCount = FamilyIndexCount = OtherIndexCount = 0;
    PersonIdLookup = IdLookup {};
    FamilyIdLookup = IdLookup {};
    OtherIdLookup = IdLookup {};
    EntryHashes = KeptEntryHashes {};
    ScanHashes = KeptEntryHashes {};
    std::vector<LongTag>().swap(LongRecordTags);
}

void TakeIndexBack(SavedIndex& saved)
{
    if (!saved.held)
        return;
    ReleaseIndexTables();
    for (int number = 0; number < 4; ++number)
        Tables[number] = std::exchange(saved.tables[number], TableStorage {});
    RecordTableCount = saved.counts[0];
    PersonIndexCount = saved.counts[1];
    FamilyIndexCount = saved.counts[2];
    OtherIndexCount = saved.counts[3];
    PersonIdLookup = std::move(saved.lookups[0]);
    FamilyIdLookup = std::move(saved.lookups[1]);
    OtherIdLookup = std::move(saved.lookups[2]);
    LongRecordTags = std::move(saved.longTags);
    PointAtTables();
    saved = SavedIndex {};
}

void ReleaseSavedIndex(SavedIndex& saved)
{
    if (!saved.held)
        return;
    for (TableStorage& table : saved.tables)
        ReleaseTable(table);
    saved = SavedIndex {};
}

ULONG StoreRecordId(IndexEntry& entry, const char* recordId)
{
    IdWords words = ReadIdWords(recordId);
    // Cut where every id is cut: its last byte is always the terminator.
    words.third &= ~(std::uint64_t(0xFF) << 56);
    std::uint64_t stored[3] = { InMemoryOrder(words.first), InMemoryOrder(words.second), InMemoryOrder(words.third) };
    std::memcpy(entry.id.data(), stored, sizeof stored);
    return HashIdWords(words.first, words.second, words.third);
}

namespace {

// A tag too long for its entry, apart from the usual short one, which then
// stores its own without saving and restoring what this needs.
[[gnu::noinline]] void StoreLongRecordTag(
    IndexEntry& entry, const TagText& tag, std::vector<LongTag>& longTags)
{
    entry.tag = std::string_view(tag.c_str(), 3);
    entry.tag.Append(" ");
    longTags.push_back(LongTag { entry.offset, tag });
}

} // namespace

void StoreRecordTag(IndexEntry& entry, const TagText& tag, std::vector<LongTag>& longTags)
{
    std::uint64_t word;
    std::memcpy(&word, tag.c_str(), 8);
    std::uint64_t kept = ~std::uint64_t(0);
    std::uint64_t bytes = BytesBeforeZero(word, kept);
    if (kept == 0 && (bytes >> 32) == 0) {
        // The tag ends within the entry's field: it is copied with the zeros after it.
        bytes = InMemoryOrder(bytes);
        std::memcpy(entry.tag.data(), &bytes, 5);
        return;
    }
    StoreLongRecordTag(entry, tag, longTags);
}

std::string_view RecordTag(const IndexEntry& entry)
{
    if (entry.tag[3] != ' ')
        return entry.tag.view();
    auto found = std::lower_bound(LongRecordTags.begin(), LongRecordTags.end(), entry.offset,
        [](const LongTag& tag, ULONG offset) { return tag.offset < offset; });
    if (found == LongRecordTags.end() || found->offset != entry.offset)
        return entry.tag.view();
    return found->tag.view();
}

IdText IdBlank(std::string_view id)
{
    IdText shown = id;
    std::size_t length = shown.size();
    if (length > 0) {
        shown[0] = ' ';
        shown[length - 1] = ' ';
    }
    return shown;
}

unsigned IndexThreadCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int usable = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    unsigned processors = usable > 0 ? unsigned(usable) : std::thread::hardware_concurrency();
    return std::clamp(processors, 1u, 12u);
}
