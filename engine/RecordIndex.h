// The record index: one entry for every level-0 line of the file, and the lists
// of entry numbers that divide them into persons, families and other records.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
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

// A record tag too long for its entry, kept beside the table under the offset of
// the record's line. The entry keeps the tag's first three characters and a
// blank, which no tag holds, so it equals no tag of four characters or fewer.
struct LongTag {
    ULONG offset = 0;
    TagText tag;
};
// In file order, as the entries are.
extern std::vector<LongTag> LongRecordTags;
// Puts a record's id, from a field of at least 24 bytes, into its entry, cut at
// IdLength with zeros after it, and returns its hash (IdHash). The entry's id
// field reads as zeros before, as every new entry does, so this leaves what
// copying the id would.
ULONG StoreRecordId(IndexEntry& entry, const char* recordId);
// Puts a record's tag into its entry, whose offset is set; a longer one also
// goes into longTags.
void StoreRecordTag(IndexEntry& entry, const TagText& tag, std::vector<LongTag>& longTags);
// The whole tag of an entry.
std::string_view RecordTag(const IndexEntry& entry);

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

// For indexing on several threads, which write entries anywhere in the reserved
// table and move them into place afterwards. None of these reports an error:
// a false result makes the indexing start again on one thread, which does.
//
// How many entries the table's reservation holds.
ULONG RecordTableRoom();
// Commits the pages of entries [first, first + count); false when refused.
bool CommitRecordEntries(ULONG first, ULONG count);
// Decommits the whole pages of entries [first, first + count), so that they read as zeros.
void DecommitRecordEntries(ULONG first, ULONG count);
// Moves the entries [from, from + count) down to [to, to + count), a place that
// ends at or before from, both committed. The whole pages of the old place move
// without being copied and leave zeros behind; the bytes that share a page with
// other entries are copied, so that threads may move entries beside each other.
// False, with nothing moved, when they fill no whole page or the pages could not
// be moved: the caller copies them.
bool MoveRecordEntries(ULONG to, ULONG from, ULONG count);
// With the entries [0, count) in place and nothing of the table in use beyond
// entry touched: leaves committed what adding count entries one by one leaves,
// with zeros after them, and sets RecordTableCount.
bool SettleRecordTable(ULONG count, ULONG touched);
// Raises the count of the list of persons (1), families (2) or others (3) by
// count, committing as adding that many numbers one by one would, and returns
// where those numbers go, for the caller to write; nullptr when refused.
ULONG* GrowEntryNumbers(int list, ULONG count);
// Back to the state RenewIndexTables leaves, the entries up to touched forgotten.
void ForgetIndexTables(ULONG touched);

// Lookups by id, built once the lists are complete: each gives the positions in
// its list of the entries with an id, in list order, exactly as a walk of the
// list from its start would meet them. A slot holds one id, however many
// entries carry it: its first position, from which the others are chained, so
// that a file whose records all share one id is looked up as fast as any.
struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};
struct IdLookup {
    // First position + 1 in the bits of positionMask and, above them, the same
    // bits of the id's hash, so that most other ids met on the way are passed
    // over without reading their entries; 0 for an empty slot. mask + 1 of them.
    std::unique_ptr<ULONG[], FreeBlock> slots;
    // Per position: the next position with its id + 1, 0 after the last.
    std::unique_ptr<ULONG[], FreeBlock> next;
    ULONG mask = 0;
    ULONG positionMask = 0;
    bool built = false;
};
// The hash by which a lookup places an id: its home slot is the hash's low
// bits, and the bits above a position are kept beside it.
ULONG IdHash(std::string_view id);
extern IdLookup PersonIdLookup;
extern IdLookup FamilyIdLookup;
extern IdLookup OtherIdLookup;
// How many threads the index shares its work among: as many as the processors
// this process may run on (a program kept to one core by taskset starts no
// helpers), at most 12.
unsigned IndexThreadCount();

// Does work(k) for every k below count on up to threads threads, this one
// among them, each k taken up by the next thread that is free; false when any
// of them returned false.
template <typename Work> bool EachOnThreads(std::size_t count, unsigned threads, const Work& work)
{
    std::atomic<std::size_t> next { 0 };
    std::atomic<bool> failed { false };
    auto share = [&] {
        for (std::size_t k = next++; k < count; k = next++) {
            if (!work(k))
                failed = true;
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (unsigned t = 1; t < threads && t < count; ++t)
            helpers.emplace_back(share);
    } catch (const std::system_error&) {
        // Fewer threads do the same work.
    }
    share();
    for (std::thread& helper : helpers)
        helper.join();
    return !failed;
}

// Asked now and then while a long piece of work runs; true ends the work early.
using StopCheck = bool (*)();
// Long pieces of work look at the stop request once every this many items, so
// that a stop is seen within a few milliseconds wherever it comes.
constexpr ULONG StopInterval = 16384;
// Whether the item numbered done is one to look at, and stop says stop.
inline bool StopSeen(StopCheck stop, ULONG done)
{
    return stop && done % StopInterval == 0 && stop();
}
// Each returns false when stop said so or memory could not be had: the lookups
// not built then are walked as the lists are before indexing ends, with the
// same results.
bool BuildIdLookups(StopCheck stop = nullptr);
// The same in two parts: the family and other lookups need not wait for the
// person sort. They take the hashes of every entry's id that the indexing kept
// (KeepEntryHashes), or else hash them, reading the table once in file order,
// and keep the hashes for the person lookup, which takes them when it
// runs after them (never beside them) on the same table; without them it
// hashes the ids itself.
bool BuildFamilyAndOtherLookups(StopCheck stop = nullptr);
// Keeps the hashes of the ids of the entries [0, RecordTableCount), made as the
// entries were, in entry order, for the next BuildFamilyAndOtherLookups to take
// instead of reading every entry again. Nothing is kept when they are not one
// for each entry or memory is refused: the lookups then hash the ids themselves.
void KeepEntryHashes(const std::vector<ULONG>& hashes);
// The same kept in room for RecordTableCount hashes that the caller fills, in
// entry order, before the lookups are built; null, with nothing kept, when
// memory is refused.
ULONG* KeepRoomForEntryHashes();
bool BuildPersonLookup(StopCheck stop = nullptr);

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
    ULONG hash = 0;
    ULONG cursor = 0;
    // Once the key's slot is found: the next position with the key + 1, 0 after the last.
    ULONG following = 0;
    bool inChain = false;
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
    std::vector<LongTag> longTags;
};
void SetIndexAside(SavedIndex& saved);
void TakeIndexBack(SavedIndex& saved);
void ReleaseSavedIndex(SavedIndex& saved);

// The shown form of an id: its first and last characters (the @ signs) become blanks.
IdText IdBlank(std::string_view id);
