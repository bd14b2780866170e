// The record index tables: reserved once per file to fit it, committed a page at
// a time as they fill, and looked up by id through hash tables built at the end.
#include "engine/RecordIndex.h"

#include <cstring>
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

// Commits the next page; a table that cannot grow keeps its committed part and
// the writers stop at its end.
void CommitNextPage(TableNumber number)
{
    TableStorage& table = Tables[number];
    std::size_t committed = std::size_t(table.committedPages) * PageSize;
    if (!table.base || committed + PageSize > table.reservedBytes
        || DosSetMem(static_cast<char*>(table.base) + committed, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE)
            != NO_ERROR) {
        ShowErrorNumber(Errors[number].grow);
        return;
    }
    ++table.committedPages;
}

std::size_t CommittedBytes(TableNumber number)
{
    return std::size_t(Tables[number].committedPages) * PageSize;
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

void BuildLookup(IdLookup& lookup, const ULONG* list, ULONG count)
{
    ULONG size = 16;
    while (size < count * 2ull && size < 0x80000000u)
        size *= 2;
    lookup.slots.assign(size, 0);
    lookup.mask = size - 1;
    // Positions go in in list order, so along every probe sequence the entries
    // with one id stand in list order too.
    for (ULONG position = 0; position < count; ++position) {
        // The persons are in label order, so their entries are read far apart.
        if (position + 16 < count)
            __builtin_prefetch(&RecordTable[list[position + 16]]);
        ULONG slot = HashId(RecordTable[list[position]].id.view()) & lookup.mask;
        while (lookup.slots[slot] != 0)
            slot = (slot + 1) & lookup.mask;
        lookup.slots[slot] = position + 1;
    }
    lookup.built = true;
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

void BuildIdLookups()
{
    // The three lookups share nothing but the entries they read: the families'
    // and the others' are built beside the persons' when a thread can be had.
    std::thread beside;
    if (PersonIndexCount >= 65536) {
        try {
            beside = std::thread([] {
                BuildLookup(FamilyIdLookup, FamilyIndex, FamilyIndexCount);
                BuildLookup(OtherIdLookup, OtherIndex, OtherIndexCount);
            });
        } catch (const std::system_error&) {
        }
    }
    BuildLookup(PersonIdLookup, PersonIndex, PersonIndexCount);
    if (beside.joinable()) {
        beside.join();
        return;
    }
    BuildLookup(FamilyIdLookup, FamilyIndex, FamilyIndexCount);
    BuildLookup(OtherIdLookup, OtherIndex, OtherIndexCount);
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
    while (ULONG stored = lookup.slots[cursor]) {
        cursor = (cursor + 1) & lookup.mask;
        if (RecordTable[list[stored - 1]].id == key) {
            position = stored - 1;
            return true;
        }
    }
    ended = true;
    return false;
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
    saved.held = true;
    PointAtTables();
    RecordTableCount = PersonIndexCount = FamilyIndexCount = OtherIndexCount = 0;
    PersonIdLookup = IdLookup {};
    FamilyIdLookup = IdLookup {};
    OtherIdLookup = IdLookup {};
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
