// The record index: one entry for every level-0 line of the file, and the lists
// of entry numbers that divide them into persons, families and other records.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/LineReader.h"
#include "platform/base/FixedText.h"
#include "platform/win/PmTypes.h"

struct IndexEntry {
    IdText id;
    FixedText<5> tag;
    FixedText<41> label;
    ULONG offset = 0;
};
static_assert(sizeof(IndexEntry) == 76, "entries are the unit the table grows by");

// Entry numbers are positions in RecordTable, counting from 0.
extern IndexEntry* RecordTable;
extern ULONG* PersonIndex;
extern ULONG* FamilyIndex;
extern ULONG* OtherIndex;
extern ULONG RecordTableCount;
extern ULONG PersonIndexCount;
extern ULONG FamilyIndexCount;
extern ULONG OtherIndexCount;

// Gives the four tables fresh storage, reserved large enough for a file of
// fileSize bytes (a file cannot hold more level-0 lines than bytes) with one page
// committed each, and every count 0.
void RenewIndexTables(ULONG fileSize);
void ReleaseIndexTables();

// The entry that RecordTable[RecordTableCount] is, when it lies in committed memory.
IndexEntry* NextRecordEntry();
// Raises RecordTableCount and commits ahead of it.
void AddRecordEntry();
// Append an entry number, raise the list's count and commit ahead of it; false,
// with nothing written, when the list has no committed room left.
bool AddPersonNumber(ULONG entryNumber);
bool AddFamilyNumber(ULONG entryNumber);
bool AddOtherNumber(ULONG entryNumber);

// Lookups by id, built once the lists are complete: each gives the positions in
// its list of the entries with an id, in list order, exactly as a walk of the
// list from its start would meet them.
struct IdLookup {
    std::vector<ULONG> slots; // position + 1, 0 for an empty slot
    ULONG mask = 0;
    bool built = false;
};
extern IdLookup PersonIdLookup;
extern IdLookup FamilyIdLookup;
extern IdLookup OtherIdLookup;
void BuildIdLookups();

class IndexMatches {
public:
    IndexMatches(const IdLookup& lookup, const ULONG* list, ULONG count, std::string_view key);
    // The next position whose entry has the key; false when there are no more.
    bool Next(ULONG& position);

private:
    const IdLookup& lookup;
    const ULONG* list;
    ULONG count;
    std::string_view key;
    ULONG cursor = 0;
    bool ended = false;
};
IndexMatches PersonMatches(std::string_view key);
IndexMatches FamilyMatches(std::string_view key);
IndexMatches OtherMatches(std::string_view key);

// The index of one file, set aside while another file is tried, so that a
// rejected file leaves the index of the file before it as it was.
struct TableStorage {
    void* base = nullptr;
    std::size_t reservedBytes = 0;
    ULONG committedPages = 0;
};
struct SavedIndex {
    bool held = false;
    TableStorage tables[4];
    ULONG counts[4] = {};
    IdLookup lookups[3];
};
void SetIndexAside(SavedIndex& saved);
void TakeIndexBack(SavedIndex& saved);
void ReleaseSavedIndex(SavedIndex& saved);

// The shown form of an id: its first and last characters (the @ signs) become blanks.
IdText IdBlank(std::string_view id);
