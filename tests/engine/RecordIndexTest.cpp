// The record index tables: growth in steps within the reservation, and
// lookups by id that agree with a walk of the lists.
#include "engine/RecordIndex.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/WinCore.h"
#include "tests/engine/GedFixture.h"

namespace {

class RecordIndexTest : public ::testing::Test {
protected:
    void SetUp() override { WinClearRecordedMessageBoxes(); }
    void TearDown() override { ReleaseIndexTables(); }

    // Appends an entry with this id to the record table and to the person list.
    static bool AddPerson(const std::string& id)
    {
        IndexEntry* entry = NextRecordEntry();
        if (!entry)
            return false;
        entry->id = id;
        entry->tag = "INDI";
        if (!AddPersonNumber(RecordTableCount))
            return false;
        AddRecordEntry();
        return true;
    }
};

TEST_F(RecordIndexTest, RenewedTablesAreEmpty)
{
    RenewIndexTables(100000);
    EXPECT_EQ(RecordTableCount + PersonIndexCount + FamilyIndexCount + OtherIndexCount, 0u);
    for (ULONG i = 0; i < 4096 / sizeof(IndexEntry); ++i) {
        EXPECT_TRUE(RecordTable[i].id.empty());
        EXPECT_TRUE(RecordTable[i].label.empty());
        EXPECT_EQ(RecordTable[i].offset, 0u);
    }
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

TEST_F(RecordIndexTest, TablesGrowInStepsAsTheyFill)
{
    RenewIndexTables(1000000);
    for (int i = 0; i < 30000; ++i) {
        ASSERT_TRUE(AddPerson("@I" + std::to_string(i) + "@"));
        ASSERT_TRUE(AddFamilyNumber(ULONG(i)));
        ASSERT_TRUE(AddOtherNumber(ULONG(i)));
    }
    EXPECT_EQ(RecordTableCount, 30000u);
    EXPECT_EQ(PersonIndexCount, 30000u);
    EXPECT_EQ(RecordTable[29999].id, "@I29999@");
    EXPECT_EQ(PersonIndex[29999], 29999u);
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

// A list grown by many numbers at once holds them where it says, after the
// numbers added before, and goes on growing one number at a time after them.
TEST_F(RecordIndexTest, ListsGrownAtOnceHoldTheirNumbersAndGrowOn)
{
    struct GrowCase {
        ULONG before;
        ULONG grown;
    };
    for (GrowCase grow : { GrowCase { 0, 0 }, GrowCase { 0, 1 }, GrowCase { 3, 1024 }, GrowCase { 1023, 1 },
             GrowCase { 5, 300000 } }) {
        SCOPED_TRACE(std::to_string(grow.before) + " then " + std::to_string(grow.grown));
        RenewIndexTables(1000000);
        for (ULONG n = 0; n < grow.before; ++n)
            ASSERT_TRUE(AddFamilyNumber(n));
        ULONG* numbers = GrowEntryNumbers(2, grow.grown);
        ASSERT_NE(numbers, nullptr);
        EXPECT_EQ(numbers, FamilyIndex + grow.before);
        for (ULONG n = 0; n < grow.grown; ++n)
            numbers[n] = grow.before + n;
        EXPECT_EQ(FamilyIndexCount, grow.before + grow.grown);
        for (ULONG n = 0; n < 5000; ++n)
            ASSERT_TRUE(AddFamilyNumber(grow.before + grow.grown + n));
        for (ULONG n = 0; n < FamilyIndexCount; ++n)
            ASSERT_EQ(FamilyIndex[n], n);
        EXPECT_EQ(PersonIndexCount + OtherIndexCount, 0u);
    }
}

TEST_F(RecordIndexTest, AFullTableStopsWithoutWritingPastItsMemory)
{
    // The tables grow in steps; the last one ends where the reservation ends, so
    // every whole entry or number that the reservation holds is written.
    struct FullCase {
        ULONG fileSize;
        bool (*add)();
        int fits;
        const char* box;
    };
    const FullCase cases[] = {
        // One page, whole: 53 entries of 76 bytes fit in it.
        { 10, [] { return AddPerson("@I@"); }, 53, "632" },
        // 5001 entries reserve 93 pages, which hold 5012 of them.
        { 5000, [] { return AddPerson("@I@"); }, 5012, "632" },
        // 5001 numbers reserve 5 pages, which hold 5120 of them.
        { 5000, [] { return AddFamilyNumber(0); }, 5120, "631" },
    };
    for (const FullCase& full : cases) {
        SCOPED_TRACE(full.fits);
        WinClearRecordedMessageBoxes();
        RenewIndexTables(full.fileSize);
        int added = 0;
        while (added < full.fits + 100 && full.add())
            ++added;
        EXPECT_EQ(added, full.fits);
        std::vector<MessageBoxRecord> boxes = WinRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, full.box);
    }
}

// Entries written anywhere in the table, as the indexing on several threads
// writes them, leave nothing behind once the table is settled on the entries
// kept, or forgotten for the one pass to start again: every entry past the kept
// ones starts empty as it is added.
TEST_F(RecordIndexTest, SettledAndForgottenTablesReadAsZerosPastTheirEntries)
{
    constexpr ULONG Written = 60000;
    struct AfterCase {
        const char* name;
        ULONG kept;
    };
    for (AfterCase after : { AfterCase { "settled", 10 }, AfterCase { "forgotten", 0 } }) {
        SCOPED_TRACE(after.name);
        RenewIndexTables(1000000);
        ASSERT_TRUE(CommitRecordEntries(0, Written));
        std::memset(static_cast<void*>(RecordTable), 0xAB, Written * sizeof(IndexEntry));
        if (after.kept > 0) {
            ASSERT_TRUE(SettleRecordTable(after.kept, Written));
            EXPECT_EQ(RecordTable[after.kept - 1].offset, 0xABABABABu);
        } else {
            ForgetIndexTables(Written);
        }
        EXPECT_EQ(RecordTableCount, after.kept);
        for (ULONG n = after.kept; n < Written + 1000; ++n) {
            IndexEntry* entry = NextRecordEntry();
            ASSERT_NE(entry, nullptr);
            const auto* bytes = reinterpret_cast<const unsigned char*>(entry);
            ASSERT_EQ(std::count(bytes, bytes + sizeof(IndexEntry), 0), long(sizeof(IndexEntry))) << n;
            entry->offset = n;
            AddRecordEntry();
        }
    }
    EXPECT_TRUE(WinRecordedMessageBoxes().empty());
}

// Entries moved down, by pages where whole pages hold only them and by copying
// where a page is shared, arrive whole, and the entries beside their new place
// keep what they hold: a shift of less than a page, of pages and a part, of
// whole pages. Entries that fill no whole page of their own are left for the
// caller to copy, untouched.
TEST_F(RecordIndexTest, MovedEntriesArriveWholeAndLeaveTheirNeighboursAlone)
{
    struct MoveCase {
        ULONG to;
        ULONG from;
        ULONG count;
        bool byPages;
    };
    for (MoveCase move : { MoveCase { 100, 1000, 500, true }, MoveCase { 7, 3000, 2993, true },
             MoveCase { 1024, 5120, 1024, true }, MoveCase { 0, 2000, 700, true },
             MoveCase { 90, 4321, 2000, true }, MoveCase { 5, 40, 30, false },
             MoveCase { 61, 9000, 3, false }, MoveCase { 0, 60, 60, false } }) {
        SCOPED_TRACE(
            std::to_string(move.to) + " " + std::to_string(move.from) + " " + std::to_string(move.count));
        RenewIndexTables(1000000);
        ULONG end = move.from + move.count + 200;
        ASSERT_TRUE(CommitRecordEntries(0, end));
        for (ULONG n = 0; n < end; ++n)
            std::memset(static_cast<void*>(&RecordTable[n]), int(n % 251) + 1, sizeof(IndexEntry));
        ASSERT_EQ(MoveRecordEntries(move.to, move.from, move.count), move.byPages);
        auto holds = [](ULONG n, int byte) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(&RecordTable[n]);
            return std::count(bytes, bytes + sizeof(IndexEntry), byte) == long(sizeof(IndexEntry));
        };
        // Where the entries now are, and what each entry there holds.
        auto origin = [&](ULONG n) {
            return move.byPages && n >= move.to && n < move.to + move.count ? move.from + n - move.to : n;
        };
        for (ULONG n = 0; n < std::min(move.from, move.to + move.count + 100); ++n)
            ASSERT_TRUE(holds(n, int(origin(n) % 251) + 1)) << "entry " << n;
        for (ULONG n = move.from + move.count; n < end; ++n)
            ASSERT_TRUE(holds(n, int(n % 251) + 1)) << "past the old place, entry " << n;
    }
}

TEST_F(RecordIndexTest, LookupsReturnExactlyWhatAWalkMeets)
{
    RenewIndexTables(1000000);
    std::mt19937 random(7);
    std::vector<std::string> ids;
    // Enough persons that their ids are hashed on several threads.
    for (int i = 0; i < 100000; ++i) {
        std::string id = "@I" + std::to_string(random() % 40000) + "@";
        ids.push_back(id);
        ASSERT_TRUE(AddPerson(id));
    }
    std::vector<std::string> keys = { "@I5@", "@I39999@", "@I77777@", "", "@i5@", std::string(30, 'x') };
    for (int i = 0; i < 200; ++i)
        keys.push_back(ids[random() % ids.size()]);
    std::vector<std::vector<ULONG>> walked;
    for (const std::string& key : keys)
        walked.push_back(MatchPositions(PersonMatches(key)));
    ASSERT_TRUE(BuildIdLookups());
    ASSERT_TRUE(PersonIdLookup.built);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        EXPECT_EQ(MatchPositions(PersonMatches(keys[k])), walked[k]) << keys[k];
        // And the walk itself is right: every position with the id, in order.
        EXPECT_EQ(walked[k], WalkPositions(PersonIndex, PersonIndexCount, keys[k])) << keys[k];
    }
}

TEST_F(RecordIndexTest, EntriesSharingOneIdAreLookedUpInListOrder)
{
    // One id on every entry, on every other entry, and in long runs between ids of their own.
    struct SharingCase {
        const char* name;
        bool (*shares)(int entry);
    };
    const SharingCase cases[] = {
        { "all", [](int) { return true; } },
        { "every other", [](int entry) { return entry % 2 == 0; } },
        { "runs", [](int entry) { return entry / 5000 % 2 == 1; } },
    };
    for (const SharingCase& sharing : cases) {
        SCOPED_TRACE(sharing.name);
        RenewIndexTables(4000000);
        for (int i = 0; i < 200000; ++i)
            ASSERT_TRUE(AddPerson(sharing.shares(i) ? "@S@" : "@I" + std::to_string(i) + "@"));
        ASSERT_TRUE(BuildIdLookups());
        for (std::string key : { "@S@", "@I1@", "@I199999@", "@I12345@", "@X@", "" })
            EXPECT_EQ(MatchPositions(PersonMatches(key)), WalkPositions(PersonIndex, PersonIndexCount, key)) << key;
    }
}

// Keeps the calling thread, and the threads it starts, to the first cores of
// those it may run on, as taskset does; puts the old set back at its end.
class KeptToCores {
public:
    KeptToCores()
    {
        CPU_ZERO(&before);
        held = sched_getaffinity(0, sizeof before, &before) == 0;
        for (int cpu = 0; held && cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &before))
                allowed.push_back(cpu);
    }
    ~KeptToCores()
    {
        if (held)
            sched_setaffinity(0, sizeof before, &before);
    }
    // The numbers of cores to try: one, a few, and all (as many as the lookups use).
    std::vector<std::size_t> CoreCounts() const
    {
        std::vector<std::size_t> counts;
        for (std::size_t cores : { std::size_t(1), std::size_t(2), std::size_t(3), allowed.size() }) {
            cores = std::min<std::size_t>(cores, 12);
            if (cores <= allowed.size() && (counts.empty() || cores > counts.back()))
                counts.push_back(cores);
        }
        return counts;
    }
    bool KeepTo(std::size_t cores)
    {
        cpu_set_t kept;
        CPU_ZERO(&kept);
        for (std::size_t i = 0; i < cores && i < allowed.size(); ++i)
            CPU_SET(allowed[i], &kept);
        return sched_setaffinity(0, sizeof kept, &kept) == 0 && IndexThreadCount() == cores;
    }

private:
    cpu_set_t before;
    bool held = false;
    std::vector<int> allowed;
};

// The positions of every id in the person list, as the walk meets them.
using IdPositions = std::map<std::string, std::vector<ULONG>>;

// Appends persons with these ids, and notes their positions in expected.
bool AddPersons(const std::vector<std::string>& ids, IdPositions& expected)
{
    for (const std::string& id : ids) {
        IndexEntry* entry = NextRecordEntry();
        if (!entry)
            return false;
        entry->id = id;
        expected[IdText(id).c_str()].push_back(PersonIndexCount);
        if (!AddPersonNumber(RecordTableCount))
            return false;
        AddRecordEntry();
    }
    return true;
}

// Builds the lookups of persons with these ids on one core, a few and all, and
// expects each key's positions to be those a walk meets; slots, when given, is
// the size the person lookup's table must have.
void ExpectPersonLookupsOnCores(
    const std::vector<std::string>& ids, const std::vector<std::string>& keys, ULONG slots = 0)
{
    KeptToCores cores;
    for (std::size_t count : cores.CoreCounts()) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(cores.KeepTo(count));
        RenewIndexTables(8000000);
        IdPositions expected;
        ASSERT_TRUE(AddPersons(ids, expected));
        ASSERT_TRUE(BuildIdLookups());
        if (slots != 0) {
            EXPECT_EQ(PersonIdLookup.mask + 1, slots);
        }
        for (const std::string& key : keys)
            EXPECT_EQ(MatchPositions(PersonMatches(key)), expected[key]) << key;
    }
}

// Ids that the lookups place alike: their whole hashes agree, so only the
// ids themselves tell them apart. Among some hundred thousand ids a few such
// pairs are bound to be.
TEST_F(RecordIndexTest, IdsWhoseHashesAgreeAreToldApartByTheirIds)
{
    std::vector<std::pair<ULONG, int>> hashes;
    for (int n = 0; n < 400000; ++n)
        hashes.emplace_back(IdHash("@H" + std::to_string(n) + "@"), n);
    std::sort(hashes.begin(), hashes.end());
    std::vector<std::string> alike;
    for (std::size_t i = 0; i + 1 < hashes.size(); ++i) {
        if (hashes[i].first == hashes[i + 1].first) {
            alike.push_back("@H" + std::to_string(hashes[i].second) + "@");
            alike.push_back("@H" + std::to_string(hashes[i + 1].second) + "@");
        }
    }
    ASSERT_GE(alike.size(), 2u);
    // Enough persons that the work is shared among threads where there are cores
    // for them, with each id met twice, far apart.
    std::vector<std::string> ids;
    for (int i = 0; i < 70000; ++i)
        ids.push_back("@F" + std::to_string(i) + "@");
    for (std::size_t i = 0; i < alike.size(); ++i) {
        ids[100 + i * 7] = alike[i];
        ids[60000 - i * 11] = alike[alike.size() - 1 - i];
    }
    ExpectPersonLookupsOnCores(ids, alike);
}

// Ids crowded into the slots just before the end of each part of the table
// that a thread fills (for every number of threads) and before the end of the
// table itself: their probes run on into the next part, or round to the start.
TEST_F(RecordIndexTest, CrowdedSlotsAtTheEndsOfThePartsAndOfTheTable)
{
    constexpr ULONG Persons = 70000;
    // The table's size: the power of two that holds twice the persons.
    constexpr ULONG Size = 262144;
    std::vector<ULONG> ends;
    for (ULONG threads = 2; threads <= 12; ++threads) {
        for (ULONG part = 1; part <= threads; ++part)
            ends.push_back(ULONG((std::uint64_t(part) * Size + threads - 1) / threads));
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    // Forty ids homed in the sixteen slots before each end.
    std::map<ULONG, std::vector<std::string>> crowds;
    std::vector<std::string> crowded;
    for (int n = 0; n < 4000000 && crowded.size() < ends.size() * 40; ++n) {
        std::string id = "@X" + std::to_string(n) + "@";
        ULONG home = IdHash(id) & (Size - 1);
        auto end = std::upper_bound(ends.begin(), ends.end(), home);
        if (end != ends.end() && *end - home <= 16 && crowds[*end].size() < 40) {
            crowds[*end].push_back(id);
            crowded.push_back(id);
        }
    }
    ASSERT_EQ(crowded.size(), ends.size() * 40);
    std::vector<std::string> ids;
    for (ULONG i = 0; i < Persons; ++i)
        ids.push_back("@F" + std::to_string(i) + "@");
    // Each crowded id twice, once in each half of the list.
    for (std::size_t i = 0; i < crowded.size(); ++i) {
        ids[i * 17] = crowded[i];
        ids[Persons - 1 - i * 13] = crowded[i];
    }
    std::vector<std::string> keys = crowded;
    keys.insert(keys.end(), { "@F1@", "@F69998@", "@X-1@" });
    ExpectPersonLookupsOnCores(ids, keys, Size);
}

// An id is read up to its end and not beyond: one written over a longer one
// keeps that one's bytes after its end, and ids end on every side of the
// eight-byte words they are read in.
TEST_F(RecordIndexTest, IdsAreReadUpToTheirEnd)
{
    RenewIndexTables(100000);
    std::vector<std::string> ids = { "", "@", "@I123@", "@I1234@", "@I12345@", "@I1234567890@",
        "@I123456789012@", "@I1234567890123@", "@I12345678901234567890@", std::string(23, 'x') };
    IdPositions expected;
    for (const std::string& id : ids) {
        IndexEntry* entry = NextRecordEntry();
        ASSERT_NE(entry, nullptr);
        entry->id = std::string(23, '#');
        entry->id = id;
        expected[id].push_back(PersonIndexCount);
        ASSERT_TRUE(AddPersonNumber(RecordTableCount));
        AddRecordEntry();
    }
    ASSERT_TRUE(BuildIdLookups());
    for (const std::string& id : ids)
        EXPECT_EQ(MatchPositions(PersonMatches(id)), expected[id]) << id;
    for (std::string key : { std::string(23, '#'), std::string("@I123@#"), std::string(24, 'x') })
        EXPECT_TRUE(MatchPositions(PersonMatches(key)).empty()) << key;
}

// An id stored from the reader's field, whatever lies after its end there, is
// cut as every id is, with zeros after it, and hashed as a key is; the lookups
// take the hashes kept as the entries were made only when they cover the table.
TEST_F(RecordIndexTest, IdsStoredWithTheirHashesAreLookedUpAsTheyAreStored)
{
    const std::vector<std::string> ids = { "", "@", "@I123@", "@I1234567@", "@I123456789012@",
        "@I1234567890123@", std::string(22, 'y'), std::string(23, 'x'), std::string(24, 'z'), std::string(40, 'w') };
    for (bool covering : { true, false }) {
        SCOPED_TRACE(covering ? "hashes of every entry kept" : "hashes of too few entries kept");
        RenewIndexTables(100000);
        std::vector<ULONG> hashes;
        for (const std::string& id : ids) {
            FixedText<256> field(std::string(100, '#'));
            field = id;
            IndexEntry* entry = NextRecordEntry();
            ASSERT_NE(entry, nullptr);
            hashes.push_back(StoreRecordId(*entry, field.c_str()));
            std::string cut = id.substr(0, IdLength);
            EXPECT_EQ(hashes.back(), IdHash(cut)) << id;
            EXPECT_EQ(std::string(entry->id.c_str(), sizeof(IdText)), cut + std::string(sizeof(IdText) - cut.size(), '\0'));
            ASSERT_TRUE(AddPersonNumber(RecordTableCount));
            AddRecordEntry();
        }
        if (!covering)
            hashes.pop_back();
        KeepEntryHashes(hashes);
        ASSERT_TRUE(BuildIdLookups());
        for (const std::string& id : ids) {
            std::string cut = id.substr(0, IdLength);
            EXPECT_EQ(MatchPositions(PersonMatches(cut)), WalkPositions(PersonIndex, PersonIndexCount, cut)) << id;
            EXPECT_FALSE(MatchPositions(PersonMatches(cut)).empty()) << id;
        }
    }
}

// The person lookup takes the ids' hashes that the family and other lookups
// made, after the sort has put the persons in another order; a table renewed
// since, even one of the same size, has its own ids hashed.
TEST_F(RecordIndexTest, ThePersonLookupTakesTheHashesOfTheTableAsItIs)
{
    auto fill = [](const char* prefix, IdPositions& expected) {
        RenewIndexTables(8000000);
        std::vector<std::string> ids;
        for (int i = 0; i < 100000; ++i)
            ids.push_back(prefix + std::to_string(i % 60000) + "@");
        return AddPersons(ids, expected) && AddFamilyNumber(0);
    };
    IdPositions before;
    ASSERT_TRUE(fill("@A", before));
    ASSERT_TRUE(BuildFamilyAndOtherLookups());
    std::reverse(PersonIndex, PersonIndex + PersonIndexCount);
    ASSERT_TRUE(BuildPersonLookup());
    for (const char* key : { "@A0@", "@A59999@", "@A12345@", "@A60000@" })
        EXPECT_EQ(MatchPositions(PersonMatches(key)), WalkPositions(PersonIndex, PersonIndexCount, key)) << key;

    ASSERT_TRUE(BuildFamilyAndOtherLookups());
    IdPositions after;
    ASSERT_TRUE(fill("@B", after));
    ASSERT_TRUE(BuildPersonLookup());
    for (const char* key : { "@B0@", "@B59999@", "@B12345@" })
        EXPECT_EQ(MatchPositions(PersonMatches(key)), after[key]) << key;
    EXPECT_TRUE(MatchPositions(PersonMatches("@A12345@")).empty());
}

// Says stop from its call numbered StopCallsAllowed + 1 on.
std::atomic<int> StopCalls { 0 };
int StopCallsAllowed = 0;
bool StopAfterAllowedCalls()
{
    return ++StopCalls > StopCallsAllowed;
}

TEST_F(RecordIndexTest, AStopLeavesTheLookupsUnbuiltAndTheWalkAnswers)
{
    RenewIndexTables(4000000);
    for (int i = 0; i < 200000; ++i)
        ASSERT_TRUE(AddPerson("@I" + std::to_string(i % 1000) + "@"));
    // First how often a whole build looks at the stop.
    StopCalls = 0;
    StopCallsAllowed = 1 << 30;
    EXPECT_TRUE(BuildIdLookups(StopAfterAllowedCalls));
    EXPECT_TRUE(PersonIdLookup.built);
    int calls = StopCalls.load();
    // At once, and at moments spread over the whole build: while the ids are
    // hashed, the slots filled, and at the last look.
    for (int allowed : { 0, calls / 4, calls / 2, calls * 3 / 4, calls - 1 }) {
        SCOPED_TRACE(allowed);
        StopCalls = 0;
        StopCallsAllowed = allowed;
        EXPECT_FALSE(BuildIdLookups(StopAfterAllowedCalls));
        EXPECT_FALSE(PersonIdLookup.built);
        EXPECT_GT(StopCalls.load(), allowed);
        EXPECT_EQ(MatchPositions(PersonMatches("@I7@")), WalkPositions(PersonIndex, PersonIndexCount, "@I7@"));
    }
}

TEST_F(RecordIndexTest, SetAsideIndexComesBackWhole)
{
    RenewIndexTables(1000);
    ASSERT_TRUE(AddPerson("@I1@"));
    ASSERT_TRUE(AddPerson("@I2@"));
    BuildIdLookups();
    SavedIndex saved;
    SetIndexAside(saved);
    EXPECT_EQ(PersonIndexCount, 0u);
    RenewIndexTables(1000);
    ASSERT_TRUE(AddPerson("@X@"));
    TakeIndexBack(saved);
    EXPECT_EQ(PersonIndexCount, 2u);
    EXPECT_EQ(RecordTable[PersonIndex[1]].id, "@I2@");
    ULONG position = 0;
    EXPECT_TRUE(PersonMatches("@I2@").Next(position));
    EXPECT_EQ(position, 1u);
    EXPECT_FALSE(PersonMatches("@X@").Next(position));
}

// A tag too long for the entry lives beside the table, found by the entry's
// offset, and comes back with a set-aside index.
TEST_F(RecordIndexTest, LongRecordTagsLiveBesideTheTable)
{
    RenewIndexTables(1000);
    const char* tags[] = { "NOTE", "SNOTE", "FAM", "_MYOWNTAG", "", "ABCD" };
    ULONG offset = 0;
    for (const char* tag : tags) {
        IndexEntry* entry = NextRecordEntry();
        ASSERT_NE(entry, nullptr);
        entry->offset = offset;
        offset += 10;
        StoreRecordTag(*entry, TagText(tag), LongRecordTags);
        AddRecordEntry();
    }
    auto expectTags = [&] {
        for (ULONG e = 0; e < RecordTableCount; ++e) {
            SCOPED_TRACE(tags[e]);
            EXPECT_EQ(RecordTag(RecordTable[e]), tags[e]);
        }
    };
    expectTags();
    EXPECT_EQ(LongRecordTags.size(), 2u);
    EXPECT_FALSE(RecordTable[1].tag == "SNOT");
    EXPECT_FALSE(RecordTable[3].tag == "_MYO");
    SavedIndex saved;
    SetIndexAside(saved);
    EXPECT_TRUE(LongRecordTags.empty());
    RenewIndexTables(1000);
    TakeIndexBack(saved);
    expectTags();
    RenewIndexTables(1000);
    EXPECT_TRUE(LongRecordTags.empty());
}

// A process kept to fewer cores (as taskset keeps it) shares the index's work
// among that many threads; the mask is the calling thread's, put back after.
TEST(IndexThreadCountTest, FollowsTheCoresTheProcessMayRunOn)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before))
            allowed.push_back(cpu);
    EXPECT_EQ(IndexThreadCount(), std::min(unsigned(allowed.size()), 12u));
    for (std::size_t cores = 1; cores <= std::min<std::size_t>(allowed.size(), 2); ++cores) {
        cpu_set_t kept;
        CPU_ZERO(&kept);
        for (std::size_t i = 0; i < cores; ++i)
            CPU_SET(allowed[i], &kept);
        ASSERT_EQ(sched_setaffinity(0, sizeof kept, &kept), 0);
        EXPECT_EQ(IndexThreadCount(), unsigned(cores));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

TEST(IdBlankTest, BlanksTheFirstAndLastCharacters)
{
    EXPECT_EQ(IdBlank("@F12@"), " F12 ");
    EXPECT_EQ(IdBlank(""), "");
    EXPECT_EQ(IdBlank("@"), " ");
}

} // namespace
