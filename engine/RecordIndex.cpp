// The record index tables: reserved once per file to fit it, committed in growing
// steps as they fill, and looked up by id through hash tables built at the end.
#include "engine/RecordIndex.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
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

ULONG HashId(std::string_view id)
{
    ULONG hash = 2166136261u;
    for (unsigned char c : id) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash ^ (hash >> 15);
}

// The hashes of the ids of list[begin, end), into hashes.
void HashIds(const ULONG* list, ULONG begin, ULONG end, ULONG* hashes, StopCheck stop)
{
    for (ULONG position = begin; position < end; ++position) {
        if (StopSeen(stop, position - begin))
            return;
        // The persons are in label order, so their entries are read far apart.
        if (position + 16 < end)
            __builtin_prefetch(&RecordTable[list[position + 16]]);
        hashes[position] = HashId(RecordTable[list[position]].id.view());
    }
}

// A long list has its ids hashed on several threads, the slowest part, since
// every entry is read from wherever it lies; the slots are filled on one.
constexpr ULONG ManyIds = 65536;

struct LookupWork {
    IdLookup& lookup;
    const ULONG* list;
    const ULONG* hashes;
    ULONG count;
    // Beside each filled slot, eight more bits of its id's hash: most ids that
    // meet in a probe differ in them, which spares fetching their hashes.
    std::uint8_t* tags;
    StopCheck stop;
};

inline std::uint8_t TagOf(ULONG hash)
{
    return std::uint8_t(hash >> 24);
}

// Whether the filled slot holds the id of position: the tags and hashes decide
// nearly always, the ids themselves only when the hashes agree.
inline bool HoldsIdOf(const LookupWork& work, ULONG slot, ULONG position)
{
    ULONG hash = work.hashes[position];
    if (work.tags[slot] != TagOf(hash))
        return false;
    ULONG first = work.lookup.slots[slot] - 1;
    return work.hashes[first] == hash && RecordTable[work.list[first]].id == RecordTable[work.list[position]].id;
}

// Puts position into slot, which is empty or holds its id. The positions go in
// from the last to the first, so each one is put before those of its id put in
// earlier: the slot ends with the first, and the chain runs in list order.
inline void PutInSlot(const LookupWork& work, ULONG slot, ULONG position)
{
    IdLookup& lookup = work.lookup;
    lookup.next[position] = lookup.slots[slot];
    lookup.slots[slot] = position + 1;
    work.tags[slot] = TagOf(work.hashes[position]);
}

// Puts the positions with their home slot in [first, end) into the slots, from
// the last position to the first, never probing past end; those that would are
// left in deferred, last first. False when stopped.
bool FillSlotRange(const LookupWork& work, ULONG first, ULONG end, std::vector<ULONG>& deferred)
{
    IdLookup& lookup = work.lookup;
    ULONG* slots = lookup.slots.get();
    const ULONG* hashes = work.hashes;
    // Every thread passes over every position: the stop is looked at between
    // stretches of them, so that the pass itself stays as short as it can be.
    for (ULONG stretchEnd = work.count; stretchEnd > 0;) {
        if (work.stop && work.stop())
            return false;
        ULONG stretchStart = stretchEnd > StopInterval ? stretchEnd - StopInterval : 0;
        for (ULONG position = stretchEnd; position-- > stretchStart;) {
            ULONG slot = hashes[position] & lookup.mask;
            if (slot < first || slot >= end)
                continue;
            while (slot < end && slots[slot] != 0 && !HoldsIdOf(work, slot, position))
                ++slot;
            if (slot == end)
                deferred.push_back(position);
            else
                PutInSlot(work, slot, position);
        }
        stretchEnd = stretchStart;
    }
    return true;
}

// Every id has one slot, the first one from its home slot on that is empty or
// already holds it, so a probe passes over as many slots as there are other
// ids near, never over the entries of one id. On several threads each fills
// the positions whose home slot lies in its part of the table. A probe that
// would run into the next part goes in afterwards, where plain probing puts it:
// all positions of one id probe alike, so they are all left for then, and they
// go in from the last to the first like the rest.
bool FillSlots(const LookupWork& work, unsigned threads)
{
    ULONG size = work.lookup.mask + 1;
    if (threads < 2 || size < 1024)
        threads = 1;
    std::vector<std::vector<ULONG>> deferred(threads);
    std::vector<std::thread> helpers;
    std::atomic<bool> helpersFilled { true };
    unsigned started = 1;
    try {
        for (; started < threads; ++started) {
            ULONG first = ULONG(std::uint64_t(size) * started / threads);
            ULONG end = ULONG(std::uint64_t(size) * (started + 1) / threads);
            helpers.emplace_back([&work, &helpersFilled, &deferred, first, end, started] {
                if (!FillSlotRange(work, first, end, deferred[started]))
                    helpersFilled = false;
            });
        }
    } catch (const std::system_error&) {
    }
    // The parts no thread took are filled here, as one part.
    bool filled = true;
    if (started < threads)
        filled = FillSlotRange(work, ULONG(std::uint64_t(size) * started / threads), size, deferred[0]);
    std::vector<ULONG> own;
    filled = filled && FillSlotRange(work, 0, ULONG(std::uint64_t(size) * 1 / threads), own);
    for (std::thread& helper : helpers)
        helper.join();
    if (!filled || !helpersFilled)
        return false;
    std::vector<ULONG> late = std::move(own);
    for (std::vector<ULONG>& part : deferred)
        late.insert(late.end(), part.begin(), part.end());
    std::sort(late.begin(), late.end(), [](ULONG a, ULONG b) { return a > b; });
    IdLookup& lookup = work.lookup;
    for (ULONG done = 0; done < late.size(); ++done) {
        if (StopSeen(work.stop, done))
            return false;
        ULONG position = late[done];
        ULONG slot = work.hashes[position] & lookup.mask;
        while (lookup.slots[slot] != 0 && !HoldsIdOf(work, slot, position))
            slot = (slot + 1) & lookup.mask;
        PutInSlot(work, slot, position);
    }
    return true;
}

// False, with the lookup not built, when stopped or refused memory.
bool BuildLookup(IdLookup& lookup, const ULONG* list, ULONG count, StopCheck stop)
{
    lookup = IdLookup {};
    ULONG size = 16;
    while (size < count * 2ull && size < 0x80000000u)
        size *= 2;
    lookup.slots.reset(new (std::nothrow) ULONG[size]);
    // Every position is put in exactly once, which writes its place in the chain.
    lookup.next.reset(new (std::nothrow) ULONG[std::max(count, 1u)]);
    std::unique_ptr<std::uint8_t[]> tags(new (std::nothrow) std::uint8_t[size]);
    // Every hash is written before it is read.
    std::unique_ptr<ULONG[]> hashes(new (std::nothrow) ULONG[std::max(count, 1u)]);
    if (!lookup.slots || !lookup.next || !tags || !hashes) {
        lookup = IdLookup {};
        return false;
    }
    lookup.mask = size - 1;
    // A table of many megabytes is emptied a stretch at a time, looking at the stop between.
    for (ULONG done = 0; done < size; done += StopInterval * 64) {
        if (stop && stop()) {
            lookup = IdLookup {};
            return false;
        }
        std::memset(&lookup.slots[done], 0, std::min<std::size_t>(StopInterval * 64, size - done) * sizeof(ULONG));
    }
    unsigned threads = count >= ManyIds ? IndexThreadCount() : 1;
    std::vector<std::thread> helpers;
    ULONG share = count / std::max(threads, 1u) + 1;
    ULONG hashed = 0;
    try {
        for (unsigned t = 1; t < threads; ++t) {
            ULONG begin = std::min(count, share * t);
            ULONG end = std::min(count, share * (t + 1));
            helpers.emplace_back(HashIds, list, begin, end, hashes.get(), stop);
            hashed = end;
        }
    } catch (const std::system_error&) {
    }
    HashIds(list, 0, std::min(count, share), hashes.get(), stop);
    for (std::thread& helper : helpers)
        helper.join();
    if (hashed < count)
        HashIds(list, std::max(hashed, std::min(count, share)), count, hashes.get(), stop);
    LookupWork work { lookup, list, hashes.get(), count, tags.get(), stop };
    if ((stop && stop()) || !FillSlots(work, threads)) {
        lookup = IdLookup {};
        return false;
    }
    lookup.built = true;
    return true;
}

} // namespace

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

bool AppendEntryNumbers(int list, const ULONG* numbers, ULONG count, ULONG base)
{
    TableNumber number = list == 1 ? Persons : list == 2 ? Families : Others;
    ULONG& listCount = list == 1 ? PersonIndexCount : list == 2 ? FamilyIndexCount : OtherIndexCount;
    TableStorage& table = Tables[number];
    ULONG* items = static_cast<ULONG*>(table.base);
    std::size_t total = std::size_t(listCount) + count;
    // As adding them one by one leaves it: committed beyond the last number.
    std::size_t committed = CommittedBeyond(table, total * sizeof(ULONG));
    if (committed == 0 || !CommitBytes(number, 0, committed))
        return false;
    for (ULONG i = 0; i < count; ++i)
        items[listCount + i] = numbers[i] + base;
    listCount = ULONG(total);
    table.committedPages = std::max(table.committedPages, ULONG(committed / PageSize));
    return true;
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
    LongRecordTags.clear();
}

bool BuildFamilyAndOtherLookups(StopCheck stop)
{
    return BuildLookup(FamilyIdLookup, FamilyIndex, FamilyIndexCount, stop)
        && BuildLookup(OtherIdLookup, OtherIndex, OtherIndexCount, stop);
}

bool BuildPersonLookup(StopCheck stop)
{
    return BuildLookup(PersonIdLookup, PersonIndex, PersonIndexCount, stop);
}

bool BuildIdLookups(StopCheck stop)
{
    return BuildPersonLookup(stop) && BuildFamilyAndOtherLookups(stop);
}

IndexMatches::IndexMatches(const IdLookup& lookup, const ULONG* list, ULONG count, std::string_view key)
    : lookup(lookup)
    , list(list)
    , count(count)
    , key(key)
{
    if (!list || count == 0 || key.size() > IdLength)
        ended = true;
    else if (lookup.built)
        cursor = HashId(key) & lookup.mask;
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
            if (RecordTable[list[stored - 1]].id == key) {
                inChain = true;
                following = stored;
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

void StoreRecordTag(IndexEntry& entry, const TagText& tag, std::vector<LongTag>& longTags)
{
    std::size_t size = 0;
    while (size < 5 && tag[size] != '\0')
        ++size;
    if (size < 5) {
        entry.tag = std::string_view(tag.c_str(), size);
        return;
    }
    entry.tag = std::string_view(tag.c_str(), 3);
    entry.tag.Append(" ");
    longTags.push_back(LongTag { entry.offset, tag });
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
