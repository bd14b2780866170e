// Indexes the open file on a thread of its own. A stop request is seen at every
// line read; one atomic state decides whether the thread finished or was
// stopped, so that a stopped thread never announces an index.
#include "engine/IndexThread.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <malloc.h>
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

// Sixteen bytes of a label's sort key from depth on, packed so that comparing
// the numbers compares those bytes; a key that ends packs zeros, so the shorter
// key comes first. A label of plain ASCII is its own key once A to Z are
// folded, read straight from the label; any other is decoded into its key.
struct SortKey {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    ULONG entry = 0;
    bool plain = true;
};
static_assert(sizeof(SortKey) == 24, "the plain mark lives in what would be padding");
constexpr std::size_t LabelLength = 40;
constexpr std::size_t KeyLength = 16;

inline bool IsPlainLabel(const char* label)
{
    for (std::size_t i = 0; i < LabelLength && label[i]; ++i) {
        if (static_cast<unsigned char>(label[i]) >= 0x80)
            return false;
    }
    return true;
}

void PackKey(SortKey& key, const unsigned char* bytes, std::size_t length)
{
    key.high = key.low = 0;
    for (std::size_t i = 0; i < KeyLength && i < length && bytes[i]; ++i) {
        std::uint64_t c = bytes[i];
        if (i < 8)
            key.high |= c << (56 - 8 * i);
        else
            key.low |= c << (56 - 8 * (i - 8));
    }
}

void FillKey(SortKey& key, std::size_t depth)
{
    const char* label = RecordTable[key.entry].label.c_str();
    if (depth == 0)
        key.plain = IsPlainLabel(label);
    if (!key.plain) {
        unsigned char bytes[MaxSortKeyLength];
        std::size_t length = LabelSortKey(label, bytes);
        PackKey(key, bytes + std::min(depth, length), length - std::min(depth, length));
        return;
    }
    key.high = key.low = 0;
    if (depth >= LabelLength)
        return;
    label += depth;
    std::size_t room = LabelLength - depth;
    for (std::size_t i = 0; i < KeyLength && i < room && label[i]; ++i) {
        std::uint64_t c = Fold(static_cast<unsigned char>(label[i]));
        if (i < 8)
            key.high |= c << (56 - 8 * i);
        else
            key.low |= c << (56 - 8 * (i - 8));
    }
}

using KeyGroup = std::pair<SortKey*, SortKey*>;

// Fills the keys of every group from depth on. The entries lie anywhere in the
// table, so each is fetched sixteen keys ahead, across the ends of the groups.
// False when stopped.
bool FillGroupKeys(const std::vector<KeyGroup>& groups, std::size_t depth, StopCheck stop)
{
    std::size_t aheadGroup = 0;
    SortKey* ahead = groups.empty() ? nullptr : groups[0].first;
    auto step = [&] {
        if (++ahead == groups[aheadGroup].second)
            ahead = ++aheadGroup < groups.size() ? groups[aheadGroup].first : nullptr;
    };
    for (int i = 0; i < 16 && ahead; ++i)
        step();
    ULONG filled = 0;
    for (const KeyGroup& group : groups) {
        for (SortKey* key = group.first; key != group.second; ++key) {
            if (StopSeen(stop, filled++))
                return false;
            if (ahead) {
                __builtin_prefetch(&RecordTable[ahead->entry].label[depth]);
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
    if (a.high != b.high)
        return a.high < b.high;
    if (a.low != b.low)
        return a.low < b.low;
    return a.entry < b.entry;
}

// Keys up to this many are sorted in one go; larger parts are first split
// around a pivot, the stop request looked at before each split, so that no
// stretch of the sort without a look lasts longer than a few milliseconds.
constexpr std::ptrdiff_t SortPiece = 16384;

// A heap sort, for parts whose splits go badly: as sure to end soon as the
// rest, and looking at the stop request as often.
bool SortByHeap(SortKey* begin, SortKey* end, StopCheck stop)
{
    std::make_heap(begin, end, KeyBefore);
    for (SortKey* last = end; last - begin > 1; --last) {
        if (StopSeen(stop, ULONG(end - last)))
            return false;
        std::pop_heap(begin, last, KeyBefore);
    }
    return true;
}

// Sorts the keys in the order of KeyBefore, in which no two keys are equal;
// false when stopped, with the keys in some order.
bool SortKeys(SortKey* begin, SortKey* end, StopCheck stop)
{
    // Splits that go this deep are going badly: what is left is sorted by heap.
    int splitsLeft = 2 * (64 - __builtin_clzll(std::uint64_t(end - begin) | 1));
    while (end - begin > SortPiece) {
        if (stop && stop())
            return false;
        if (splitsLeft-- == 0)
            return SortByHeap(begin, end, stop);
        // The middle of three keys: at least one key is before it and one is not,
        // so that both sides of the split are smaller than the part.
        const SortKey& a = *begin;
        const SortKey& b = begin[(end - begin) / 2];
        const SortKey& c = end[-1];
        SortKey pivot = KeyBefore(a, b) ? (KeyBefore(b, c) ? b : KeyBefore(a, c) ? c : a)
                                        : (KeyBefore(a, c) ? a : KeyBefore(b, c) ? c : b);
        SortKey* cut = std::partition(begin, end, [&pivot](const SortKey& key) { return KeyBefore(key, pivot); });
        // The smaller side is sorted first, the larger one in its turn.
        if (cut - begin < end - cut) {
            if (!SortKeys(begin, cut, stop))
                return false;
            begin = cut;
        } else {
            if (!SortKeys(cut, end, stop))
                return false;
            end = cut;
        }
    }
    std::sort(begin, end, KeyBefore);
    return true;
}

// Sorts keys filled from depth on; keys that agree in all sixteen bytes are
// sorted by the next sixteen, all such groups of one level filled in one
// pass. Entry numbers grow in file order, so breaking the last ties by them
// keeps equal labels in file order. False when stopped.
bool SortFilledKeys(SortKey* begin, SortKey* end, std::size_t depth, StopCheck stop)
{
    if (!SortKeys(begin, end, stop))
        return false;
    if (depth + KeyLength >= MaxSortKeyLength)
        return true;
    std::vector<KeyGroup> groups;
    for (SortKey* start = begin; start != end;) {
        SortKey* after = start + 1;
        while (after != end && after->high == start->high && after->low == start->low)
            ++after;
        // Only keys that fill all sixteen bytes can differ further on.
        if (after - start > 1 && (start->low & 0xFF) != 0)
            groups.emplace_back(start, after);
        start = after;
    }
    if (!FillGroupKeys(groups, depth + KeyLength, stop))
        return false;
    for (const KeyGroup& group : groups) {
        if (!SortFilledKeys(group.first, group.second, depth + KeyLength, stop))
            return false;
    }
    return true;
}

bool SortByLabel(SortKey* begin, SortKey* end, StopCheck stop)
{
    return FillGroupKeys({ KeyGroup(begin, end) }, 0, stop) && SortFilledKeys(begin, end, 0, stop);
}

// Below this many persons one thread sorts faster than it starts others.
constexpr ULONG ManyPersons = 65536;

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

// Runs work(begin, end) on parts of [0, count) about equal in size, one thread
// each; false, with every started part finished, when a thread could not be had.
template <typename Work> bool OnThreads(unsigned threads, ULONG count, Work work)
{
    ULONG share = count / threads + 1;
    std::vector<std::thread> helpers;
    bool started = true;
    try {
        for (unsigned t = 1; t < threads && share * t < count; ++t)
            helpers.emplace_back(work, share * t, std::min(count, share * (t + 1)));
    } catch (const std::system_error&) {
        started = false;
    }
    if (started)
        work(0, std::min(count, share));
    for (std::thread& helper : helpers)
        helper.join();
    return started;
}

// Deals the persons out by bucket, cuts the buckets into runs of about equal
// size and sorts each run on a thread of its own: since the runs follow one
// another in label order, the sorted runs side by side are the sorted list.
// False, with the persons in some order, when no thread could be started;
// true when sorted or stopped.
bool SortPersonsOnThreads(unsigned threads, StopCheck stop)
{
    constexpr ULONG Buckets = 65536;
    std::vector<ULONG> starts(Buckets + 1, 0);
    std::vector<ULONG> dealt(PersonIndexCount);
    std::vector<std::uint16_t> buckets(PersonIndexCount);
    auto findBuckets = [&buckets, stop](ULONG begin, ULONG end) {
        for (ULONG i = begin; i < end; ++i) {
            if (StopSeen(stop, i - begin))
                return;
            if (i + 16 < end)
                __builtin_prefetch(&RecordTable[PersonIndex[i + 16]]);
            buckets[i] = std::uint16_t(BucketOf(PersonIndex[i]));
        }
    };
    if (!OnThreads(threads, PersonIndexCount, findBuckets))
        return false;
    for (ULONG i = 0; i < PersonIndexCount; ++i) {
        if (StopSeen(stop, i))
            return true;
        ++starts[buckets[i] + 1];
    }
    for (ULONG b = 0; b < Buckets; ++b)
        starts[b + 1] += starts[b];
    std::vector<ULONG> next(starts.begin(), starts.end() - 1);
    for (ULONG i = 0; i < PersonIndexCount; ++i) {
        if (StopSeen(stop, i))
            return true;
        dealt[next[buckets[i]]++] = PersonIndex[i];
    }
    std::vector<std::uint16_t>().swap(buckets);
    // The runs are sorted in place, so that the dealt copy is gone before their keys are made.
    std::memcpy(PersonIndex, dealt.data(), std::size_t(PersonIndexCount) * sizeof(ULONG));
    std::vector<ULONG>().swap(dealt);

    // Runs end at bucket bounds, each about an equal share of the persons.
    std::vector<ULONG> bounds { 0 };
    ULONG share = PersonIndexCount / threads + 1;
    for (ULONG b = 1; b < Buckets; ++b) {
        if (starts[b] - bounds.back() >= share)
            bounds.push_back(starts[b]);
    }
    bounds.push_back(PersonIndexCount);

    auto sortRun = [stop](ULONG begin, ULONG end) {
        std::vector<SortKey> keys(end - begin);
        for (ULONG i = begin; i < end; ++i)
            keys[i - begin].entry = PersonIndex[i];
        if (!SortByLabel(keys.data(), keys.data() + keys.size(), stop))
            return;
        for (ULONG i = begin; i < end; ++i)
            PersonIndex[i] = keys[i - begin].entry;
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t run = 1; run + 1 < bounds.size(); ++run)
            helpers.emplace_back(sortRun, bounds[run], bounds[run + 1]);
    } catch (const std::system_error&) {
        for (std::thread& helper : helpers)
            helper.join();
        return false;
    }
    sortRun(bounds[0], bounds[1]);
    for (std::thread& helper : helpers)
        helper.join();
    return true;
}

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

// The label of the person whose record is being read, while it is looked for.
PersonLabelSearch LabelSearch;

// One level-0 line; false when a table has no room left, which ends the indexing.
bool AddEntry()
{
    IndexEntry* entry = NextRecordEntry();
    if (!entry)
        return false;
    ULONG number = RecordTableCount;
    entry->id = CurrentLine.recordId;
    const TagText& tag = CurrentLine.tag;
    bool person = tag == "INDI";
    if (person) {
        if (!AddPersonNumber(number))
            return false;
    } else if (tag == "FAM") {
        if (!AddFamilyNumber(number))
            return false;
        entry->label = LabelFromId(CurrentLine.recordId);
    } else if (tag != "TRLR") {
        if (!AddOtherNumber(number))
            return false;
        if (tag == "HEAD")
            entry->id = "HEAD";
        else
            entry->label = LabelFromId(CurrentLine.recordId);
    }
    entry->offset = CurrentLine.offset;
    StoreRecordTag(*entry, tag, LongRecordTags);
    if (!CurrentLine.value.empty())
        AppendToLabel(entry->label, CurrentLine.value);
    else if (person)
        LabelSearch.Begin(entry->label);
    AddRecordEntry();
    return true;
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
    LabelSearch = PersonLabelSearch();
    while (CurrentLine.tag != "TRLR" && !CurrentLine.endOfFile) {
        if (StopRequested())
            return;
        // Lines below level 0 are needed only while a person's label is looked for.
        if (!ReadGedLine(IndexSkimsLines && !LabelSearch.Looking()))
            break;
        bool ownLevelZero = CurrentLine.level == 0 && !CurrentLine.repeated;
        if (!ownLevelZero) {
            if (LabelSearch.Looking())
                LabelSearch.Look(CurrentLine);
            continue;
        }
        // A line with a level 0 of its own ends the record before it.
        LabelSearch.End();
        if (!AddEntry())
            break;
    }
    LabelSearch.End();
    if (LabelSearch.formatted)
        FormattedName = LabelSearch.lastFormatted;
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
    if (PersonIndexCount >= ManyPersons) {
        try {
            beside = std::thread(BuildFamilyAndOtherLookups, StopRequested);
        } catch (const std::system_error&) {
        }
    }
    bool sorted = SortPersons(StopRequested);
    CurrentIndexStep.store(IndexStep::BuildingLookups, std::memory_order_relaxed);
    if (sorted)
        BuildPersonLookup(StopRequested);
    if (beside.joinable())
        beside.join();
    else if (sorted)
        BuildFamilyAndOtherLookups(StopRequested);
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
    if (PersonIndexCount >= 2) {
        unsigned helpers = IndexThreadCount();
        bool onThreads
            = PersonIndexCount >= ManyPersons && helpers >= 2 && SortPersonsOnThreads(helpers, stop);
        std::vector<SortKey> keys(onThreads ? 0 : PersonIndexCount);
        for (ULONG i = 0; i < keys.size(); ++i)
            keys[i].entry = PersonIndex[i];
        if (!onThreads && SortByLabel(keys.data(), keys.data() + keys.size(), stop)) {
            for (ULONG i = 0; i < PersonIndexCount; ++i)
                PersonIndex[i] = keys[i].entry;
        }
    }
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
