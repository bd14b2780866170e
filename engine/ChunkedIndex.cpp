// The indexing pass on several threads. What the reader carries from line to
// line is the level, the id, the first two words and whether the first word has
// an @ (the third word is read only by the line that stores it). A level-0 line
// with an id and a tag, "0 @I1@ INDI", sets all of them, so a chunk that begins
// at such a line is indexed the same whatever came before it, once the
// sequential pass would start a line there. That is checked, not assumed: the
// thread of the chunk before reads on until it starts a line exactly there (the
// chunk counts) or passes it (the whole file is then indexed on one thread).
// Each chunk writes its entries into the table from the entry number equal to
// its first byte's offset: every entry has a line, and so a byte, of its own,
// so those places are free and no chunk's entries reach the next chunk's. The
// entries are moved down into place at the end, releasing what they leave.
// The pass on one thread is the same loop over one chunk, the whole file, with
// its entries written straight into the tables.
#include "engine/ChunkedIndex.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/FileOpening.h"
#include "engine/LineReader.h"
#include "engine/NameFormatting.h"
#include "engine/RecordIndex.h"
#include "platform/base/DosFile.h"

ULONG ChunkedIndexMinimumSize = 1u << 20;
ULONG ChunkedIndexReadSize = 1u << 20;
unsigned ChunkedIndexThreads = 0;
unsigned ChunkedIndexChunksUsed = 0;

namespace {

// Entries are committed this many at a time.
constexpr ULONG CommitStep = 65536;
// How far past a cut the first line that can begin a chunk is looked for: in a
// short read first, which nearly always holds one.
constexpr ULONG SearchSize = 64u << 10;
constexpr ULONG ShortSearchSize = 4u << 10;
// Tables of fewer entries are moved and listed on one thread: starting helpers
// would cost more than they save.
constexpr ULONG ManyEntries = 65536;
// A chunk's entries move by pages only when they fill this many: each move of
// pages holds up every thread of the process a moment.
constexpr ULONG EntriesToMovePages = 1024;
// A file is cut into this many chunks for each thread.
constexpr unsigned ChunksPerThread = 4;
// A small file is shared among fewer threads, each taking this much of it at
// least: starting a thread costs about as much as indexing a few thousand lines.
constexpr ULONG BytesPerThread = 512u << 10;
constexpr std::uint64_t NoNextChunk = std::uint64_t(1) << 32;

// A reader of its own over the open file, in blocks: the same lines as
// ReadGedLine reads. Without a buffer it is ReadGedLine itself, one line after
// another into CurrentLine, each taken in full.
struct ChunkReader {
    // The buffer of the thread that reads, size bytes.
    char* buffer = nullptr;
    ULONG size = 0;
    ULONG bufferStart = 0;
    ULONG bufferLength = 0;
    bool bufferHasEnd = false;
    bool filled = false;
    ULONG position = 0;
    // Where the reader's lines end, as far as is known: a read reaches little
    // further than that, so that a small chunk does not read a large buffer.
    std::uint64_t until = std::uint64_t(1) << 32;
    // Where the bytes of the line read last begin, for the value of a skimmed line.
    const char* lineBytes = nullptr;
};

// Every read has room for a whole line and the byte after it.
ULONG ReaderSize()
{
    return std::max(ChunkedIndexReadSize, LineTextLength + 2);
}

// Reads the buffer again where the reader's next line is not in it whole, and
// passes over a UTF-8 byte order mark at the very start of the file. Returns
// false, with line.offset set, when the read fails or no bytes are left.
bool FillChunkReader(ChunkReader& reader, GedLine& line)
{
    // A chunk that ends on a skimmed line leaves it as the full take does.
    ULONG last = line.offset;
    for (int pass = 0; pass < 2; ++pass) {
        ULONG end = reader.bufferStart + reader.bufferLength;
        bool inside = reader.filled && reader.position >= reader.bufferStart && reader.position <= end;
        // A buffer whose bytes are all read is read again at its end: only that
        // read tells the end of the file from a read that fails there.
        bool nearEnd
            = end - reader.position < LineTextLength + 1 && (!reader.bufferHasEnd || reader.position == end);
        if (!inside || nearEnd) {
            // A few lines past the end, for the line that may run across it.
            ULONG length = reader.size;
            std::uint64_t wanted = reader.until + 3 * LineTextLength;
            if (wanted > reader.position && wanted - reader.position < length)
                length = ULONG(std::max<std::uint64_t>(wanted - reader.position, LineTextLength + 2));
            ULONG got = 0;
            if (DosReadAt(GedFile, reader.position, reader.buffer, length, &got) != NO_ERROR) {
                RestoreSkimmedLine(line, last);
                line.offset = reader.position;
                reader.filled = false;
                return false;
            }
            reader.filled = true;
            reader.bufferStart = reader.position;
            reader.bufferLength = got;
            reader.bufferHasEnd = got < length;
        }
        const char* bytes = reader.buffer + (reader.position - reader.bufferStart);
        ULONG readable = reader.bufferStart + reader.bufferLength - reader.position;
        line.offset = reader.position;
        if (pass == 0 && reader.position == 0 && readable >= 3
            && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
            // A read at the very start of the file passes over a UTF-8 byte order mark.
            reader.position = 3;
            continue;
        }
        if (readable == 0) {
            RestoreSkimmedLine(line, last);
            line.endOfFile = true;
            return false;
        }
        return true;
    }
    return false;
}

// Returns false, with line.offset set, when the read fails or no bytes are left.
// When the index skims lines, a run of the lines it does not need is passed over
// in one go; while a person's label is looked for (looking) the lines are skimmed
// one at a time, and the label search finds the value of a level-1 NAME or TITL
// line in the bytes the line was skimmed from.
bool ReadChunkLine(ChunkReader& reader, GedLine& line, bool looking)
{
    if (!reader.buffer)
        return ReadGedLine();
    // Nearly every line lies whole in the buffer, past the file's first bytes:
    // it is read from there at once.
    std::uint64_t at = std::uint64_t(reader.position) - reader.bufferStart;
    bool whole = reader.filled && reader.position != 0 && at + LineTextLength + 1 <= reader.bufferLength;
    if (!whole && !FillChunkReader(reader, line))
        return false;
    const char* bytes = reader.buffer + (reader.position - reader.bufferStart);
    ULONG readable = reader.bufferStart + reader.bufferLength - reader.position;
    line.offset = reader.position;
    ULONG got = std::min(readable, LineTextLength + 1);
    reader.lineBytes = bytes;
    if (!IndexSkimsLines) {
        reader.position = TakeGedLine(line, bytes, got, readable, looking);
        return true;
    }
    if (!looking) {
        // A record's first line is taken at once: a run would stop before it.
        ULONG passed = BeginsWithZero(bytes, got) ? reader.position
                                                  : SkimPlainLines(line, reader.position, bytes, readable);
        reader.position = passed != reader.position ? passed : SkimGedLine(line, bytes, got, readable);
        return true;
    }
    reader.position = SkimGedLine(line, bytes, got, readable);
    return true;
}

// Met: it read up to the first line of the next chunk. Ended: at the end of the
// file or after TRLR. Lost: the sequential pass cannot be shown to agree with it.
// Abandoned: a chunk before it settled the matter, so it is not needed.
enum class ChunkEnd { Running, Met, Ended, Lost, Abandoned, Stopped };

struct Chunk {
    ULONG start = 0;
    // The first line of the next chunk; reading there means this chunk is complete.
    // The last chunk has none: its mark lies past every position of a file.
    std::uint64_t next = NoNextChunk;
    unsigned number = 0;
    GedLine own;
    // The line the chunk reads: its own, or CurrentLine for the one pass.
    GedLine* line = &own;
    // The one pass writes its entries and numbers into the tables as they
    // grow, one after another; a chunk writes them where IndexInChunks says.
    bool inPlace = false;
    ChunkReader reader;
    ULONG count = 0;
    ULONG committed = 0;
    std::vector<ULONG> persons;
    std::vector<ULONG> families;
    std::vector<ULONG> others;
    // The hashes of the ids of its entries, made while each id is at hand;
    // none once memory for them was refused, and the lookups hash the ids then.
    std::vector<ULONG> hashes;
    bool hashing = true;
    PersonLabelSearch labelSearch;
    std::vector<LongTag> longTags;
    ChunkEnd end = ChunkEnd::Running;
    // Set once its thread has left it, end and all.
    std::atomic<bool> finished { false };
    // In place already, moved while the last chunks were read.
    bool moved = false;
};

struct Scan {
    std::vector<std::unique_ptr<Chunk>> chunks;
    bool (*stopRequested)() = nullptr;
    // The next chunk a thread takes up: they are taken in file order.
    std::atomic<unsigned> nextChunk { 0 };
    // The first chunk that ended or was lost: the chunks after it are not needed.
    std::atomic<unsigned> settledAt { UINT_MAX };
    ULONG room = 0;
    // The chunks move into place in file order as soon as those before them
    // have finished: the next one to move, where it goes, and whether a move
    // was stopped or refused memory.
    std::mutex moveLock;
    unsigned nextMove = 0;
    ULONG movePlace = 0;
    std::atomic<bool> moveFailed { false };
};

IndexEntry* ChunkEntry(Chunk& chunk, Scan& scan)
{
    if (chunk.inPlace)
        return NextRecordEntry();
    ULONG number = chunk.start + chunk.count;
    if (number >= scan.room)
        return nullptr;
    if (number >= chunk.committed) {
        ULONG step = std::min(CommitStep, scan.room - number);
        if (!CommitRecordEntries(number, step))
            return nullptr;
        chunk.committed = number + step;
    }
    return &RecordTable[number];
}

enum class RecordList { None, Persons, Families, Others };

bool ListEntry(Chunk& chunk, RecordList list, ULONG number)
{
    switch (list) {
    case RecordList::Persons:
        return chunk.inPlace ? AddPersonNumber(number) : (chunk.persons.push_back(number), true);
    case RecordList::Families:
        return chunk.inPlace ? AddFamilyNumber(number) : (chunk.families.push_back(number), true);
    case RecordList::Others:
        return chunk.inPlace ? AddOtherNumber(number) : (chunk.others.push_back(number), true);
    case RecordList::None:
        break;
    }
    return true;
}

// The entry of the level-0 line just read, its number on its list; false when
// there is no room for either, which ends the chunk.
bool AddEntry(Chunk& chunk, Scan& scan)
{
    ULONG number = chunk.inPlace ? RecordTableCount : chunk.count;
    IndexEntry* entry = ChunkEntry(chunk, scan);
    if (!entry)
        return false;
    const GedLine& line = *chunk.line;
    const TagText& tag = line.tag;
    RecordList list = TagIs(tag, "INDI") ? RecordList::Persons
        : TagIs(tag, "FAM")              ? RecordList::Families
        : TagIs(tag, "TRLR")             ? RecordList::None
                                         : RecordList::Others;
    ULONG hash = StoreRecordId(*entry, line.recordId.c_str());
    if (!ListEntry(chunk, list, number))
        return false;
    if (list == RecordList::Others && TagIs(tag, "HEAD")) {
        entry->id = "HEAD";
        hash = IdHash("HEAD");
    } else if (list == RecordList::Families || list == RecordList::Others)
        entry->label = LabelFromId(line.recordId);
    entry->offset = line.offset;
    StoreRecordTag(*entry, tag, chunk.longTags);
    if (!line.value.empty())
        AppendToLabel(entry->label, line.value);
    else if (list == RecordList::Persons)
        chunk.labelSearch.Begin(entry->label);
    if (chunk.hashing) {
        try {
            chunk.hashes.push_back(hash);
        } catch (const std::bad_alloc&) {
            chunk.hashing = false;
            std::vector<ULONG>().swap(chunk.hashes);
        }
    }
    if (chunk.inPlace)
        AddRecordEntry();
    ++chunk.count;
    return true;
}

// The loop of the sequential pass over one chunk.
void IndexChunk(Chunk& chunk, Scan& scan)
{
    GedLine& line = *chunk.line;
    bool first = chunk.number > 0;
    chunk.end = ChunkEnd::Ended;
    while (!TagIs(line.tag, "TRLR") && !line.endOfFile) {
        if (scan.stopRequested()) {
            chunk.end = ChunkEnd::Stopped;
            return;
        }
        if (chunk.number > scan.settledAt.load(std::memory_order_relaxed)) {
            chunk.end = ChunkEnd::Abandoned;
            return;
        }
        if (chunk.reader.position >= chunk.next) {
            // Arriving in the middle of a long line is not arriving at the next chunk's line.
            bool met = chunk.reader.position == chunk.next && line.continuesAt != chunk.next;
            chunk.end = met ? ChunkEnd::Met : ChunkEnd::Lost;
            break;
        }
        if (!ReadChunkLine(chunk.reader, line, chunk.labelSearch.Looking()))
            break;
        // Only a line that sets everything the reader carries may begin a chunk.
        if (first && (line.repeated || line.level != 0 || line.items < 3 || !line.firstWordHasAt)) {
            chunk.end = ChunkEnd::Lost;
            break;
        }
        first = false;
        if (line.level != 0 || line.repeated) {
            if (chunk.labelSearch.Looking())
                chunk.labelSearch.Look(line, chunk.reader.lineBytes);
            continue;
        }
        // A line with a level 0 of its own ends the record before it.
        chunk.labelSearch.End();
        if (!AddEntry(chunk, scan)) {
            chunk.end = ChunkEnd::Lost;
            break;
        }
    }
    if (chunk.end == ChunkEnd::Lost || chunk.end == ChunkEnd::Ended) {
        unsigned settled = scan.settledAt.load(std::memory_order_relaxed);
        while (chunk.number < settled && !scan.settledAt.compare_exchange_weak(settled, chunk.number))
            ;
    }
}

bool MoveChunk(const Chunk& chunk, ULONG place, bool committed, StopCheck stop);

// While the last chunks are read, a thread that has none left to take up moves
// the chunks whose places are known, those after chunks that have all finished
// and counted, instead of waiting for the last one to finish. A chunk moves so
// only when its new place lies below the old place of the second chunk, which
// no chunk reads into or moves from; the rest move once all have finished.
void MoveFinishedChunks(Scan& scan)
{
    for (;;) {
        std::unique_lock<std::mutex> hold(scan.moveLock);
        unsigned k = scan.nextMove;
        if (k >= scan.chunks.size())
            return;
        Chunk& chunk = *scan.chunks[k];
        if (!chunk.finished.load(std::memory_order_acquire)) {
            hold.unlock();
            chunk.finished.wait(false, std::memory_order_acquire);
            continue;
        }
        ULONG place = scan.movePlace;
        bool counts = chunk.end == ChunkEnd::Met || chunk.end == ChunkEnd::Ended;
        if (!counts || std::uint64_t(place) + chunk.count > scan.chunks[1]->start) {
            scan.nextMove = unsigned(scan.chunks.size());
            return;
        }
        scan.movePlace += chunk.count;
        scan.nextMove = chunk.end == ChunkEnd::Ended ? unsigned(scan.chunks.size()) : k + 1;
        hold.unlock();
        if (CommitRecordEntries(place, chunk.count) && MoveChunk(chunk, place, true, scan.stopRequested))
            chunk.moved = true;
        else
            scan.moveFailed = true;
    }
}

// A thread's share of the scan: chunks, one after another, until none is left.
void IndexChunks(Scan& scan, char* buffer)
{
    for (;;) {
        unsigned k = scan.nextChunk.fetch_add(1);
        if (k >= scan.chunks.size()) {
            MoveFinishedChunks(scan);
            return;
        }
        Chunk& chunk = *scan.chunks[k];
        chunk.reader.buffer = buffer;
        chunk.reader.size = ReaderSize();
        chunk.reader.until = chunk.next;
        chunk.reader.filled = false;
        IndexChunk(chunk, scan);
        chunk.finished.store(true, std::memory_order_release);
        chunk.finished.notify_all();
    }
}

// The first place at or after cut where a chunk may begin: the start of a line
// after a CR, or after an LF that has no CR before it, that reads as
// "0 @id@ TAG"; 0 when there is none in the size bytes from there. (In CR LF
// files a line begins at its LF.)
ULONG FindChunkStart(ULONG cut, ULONG fileSize, char* window, ULONG size)
{
    ULONG got = 0;
    if (cut < 2 || DosReadAt(GedFile, cut - 2, window, size, &got) != NO_ERROR)
        return 0;
    ULONG first = cut - 2;
    for (ULONG i = 2; i < got; ++i) {
        char before = window[i - 1];
        if (before != '\r' && !(before == '\n' && window[i - 2] != '\r'))
            continue;
        ULONG readable = got - i;
        if (readable < LineTextLength + 1 && first + got < fileSize)
            return 0;
        GedLine line;
        line.offset = first + i;
        TakeGedLine(line, window + i, std::min(readable, LineTextLength + 1), readable, false);
        if (line.level == 0 && line.items >= 3 && line.firstWordHasAt)
            return first + i;
    }
    return 0;
}

// Moves a chunk's entries down to place a slice at a time, releasing the pages
// of its old place behind it, so that moving costs little more memory than a
// slice. With committed false the new place is committed slice by slice too.
// False when stopped or refused memory.
bool MoveChunk(const Chunk& chunk, ULONG place, bool committed, StopCheck stop)
{
    constexpr ULONG Slice = StopInterval;
    if (chunk.count == 0 || chunk.start == place || chunk.moved)
        return true;
    // Below its old place, the new one is filled by moving pages rather than
    // their bytes: no page is faulted in twice. What is left of the old place,
    // and the old place of a small chunk, is released once, as the table settles.
    if (committed && place + chunk.count <= chunk.start) {
        if (StopSeen(stop, 0))
            return false;
        if (chunk.count >= EntriesToMovePages && MoveRecordEntries(place, chunk.start, chunk.count))
            return true;
        if (chunk.count < EntriesToMovePages) {
            std::memmove(&RecordTable[place], &RecordTable[chunk.start],
                std::size_t(chunk.count) * sizeof(IndexEntry));
            return true;
        }
    }
    ULONG freed = chunk.start;
    for (ULONG done = 0; done < chunk.count; done += Slice) {
        if (StopSeen(stop, done))
            return false;
        ULONG length = std::min(Slice, chunk.count - done);
        if (!committed && !CommitRecordEntries(place + done, length))
            return false;
        std::memmove(&RecordTable[place + done], &RecordTable[chunk.start + done],
            std::size_t(length) * sizeof(IndexEntry));
        // Only what no entry's new place reaches may be released.
        ULONG from = std::max(freed, place + done + length);
        ULONG to = chunk.start + done + length;
        if (to > from) {
            DecommitRecordEntries(from, to - from);
            freed = to;
        }
    }
    return true;
}

// One chunk after another, for files so dense in entries that a chunk's new
// place may reach into the old place of a chunk after it.
bool MoveChunksInTurn(const std::vector<Chunk*>& chain, const std::vector<ULONG>& places, StopCheck stop)
{
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (!MoveChunk(*chain[k], places[k], false, stop))
            return false;
    }
    return true;
}

// All chunks side by side on the scan's threads, when every new place lies
// below the old place of the second chunk, where the first old place that
// moves begins. The new places are committed in one piece beforehand.
bool MoveChunksAtOnce(
    const std::vector<Chunk*>& chain, const std::vector<ULONG>& places, unsigned threads, StopCheck stop)
{
    if (!CommitRecordEntries(0, places.back() + chain.back()->count))
        return false;
    return EachOnThreads(
        chain.size(), threads, [&](std::size_t k) { return MoveChunk(*chain[k], places[k], true, stop); });
}

// The chunks' numbers on the three lists, each raised by the number of the
// chunk's first entry, written side by side on the scan's threads where the
// lists have grown to hold them; and the hashes of their ids, where hashes
// (when not null) keeps them for the lookups.
bool ListChunkEntries(
    const std::vector<Chunk*>& chain, const std::vector<ULONG>& places, unsigned threads, ULONG* hashes)
{
    std::vector<ULONG> at[3];
    ULONG totals[3] = {};
    for (const Chunk* chunk : chain) {
        const std::vector<ULONG>* lists[3] = { &chunk->persons, &chunk->families, &chunk->others };
        for (int list = 0; list < 3; ++list) {
            at[list].push_back(totals[list]);
            totals[list] += ULONG(lists[list]->size());
        }
    }
    ULONG* numbers[3] = {};
    for (int list = 0; list < 3; ++list) {
        numbers[list] = GrowEntryNumbers(list + 1, totals[list]);
        if (!numbers[list])
            return false;
    }
    return EachOnThreads(chain.size(), threads, [&](std::size_t k) {
        const Chunk& chunk = *chain[k];
        const std::vector<ULONG>* lists[3] = { &chunk.persons, &chunk.families, &chunk.others };
        for (int list = 0; list < 3; ++list) {
            ULONG* into = numbers[list] + at[list][k];
            for (ULONG number : *lists[list])
                *into++ = number + places[k];
        }
        if (hashes && !chunk.hashes.empty())
            std::memcpy(hashes + places[k], chunk.hashes.data(), chunk.hashes.size() * sizeof(ULONG));
        return true;
    });
}

void Forget(Scan& scan)
{
    ULONG touched = 0;
    for (const auto& chunk : scan.chunks)
        touched = std::max(touched, chunk->committed);
    ForgetIndexTables(touched);
}

} // namespace

ChunkedResult IndexInChunks(bool (*stopRequested)())
{
    ULONG fileSize = 0;
    if (DosQueryFileSize(GedFile, &fileSize) != NO_ERROR || fileSize < ChunkedIndexMinimumSize
        || RecordTableRoom() <= fileSize || RecordTableCount != 0)
        return ChunkedResult::NotDone;
    unsigned threads = ChunkedIndexThreads
        ? ChunkedIndexThreads
        : std::min(IndexThreadCount(), std::max(2u, unsigned(fileSize / BytesPerThread)));
    if (threads < 2)
        return ChunkedResult::NotDone;

    Scan scan;
    scan.stopRequested = stopRequested;
    scan.room = RecordTableRoom();
    std::vector<ULONG> starts { 0 };
    {
        std::unique_ptr<char[]> window(new (std::nothrow) char[SearchSize]);
        if (!window)
            return ChunkedResult::NotDone;
        // Each chunk is smaller than the one before, so that the chunks the
        // threads take up last end soon and the threads finish close together.
        std::uint64_t cuts = threads * ChunksPerThread;
        for (std::uint64_t k = 1; k < cuts; ++k) {
            ULONG cut = ULONG(fileSize - fileSize * (cuts - k) * (cuts - k) / (cuts * cuts));
            ULONG start = FindChunkStart(cut, fileSize, window.get(), ShortSearchSize);
            if (start == 0)
                start = FindChunkStart(cut, fileSize, window.get(), SearchSize);
            if (start > starts.back())
                starts.push_back(start);
        }
    }
    if (starts.size() < 2)
        return ChunkedResult::NotDone;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        auto chunk = std::make_unique<Chunk>();
        chunk->number = unsigned(k);
        chunk->start = starts[k];
        chunk->next = k + 1 < starts.size() ? starts[k + 1] : NoNextChunk;
        chunk->reader.position = starts[k];
        chunk->committed = starts[k];
        // The first chunk goes on from the line the header scan stopped at, as the sequential pass does.
        if (k == 0)
            chunk->own = CurrentLine;
        scan.chunks.push_back(std::move(chunk));
    }

    // Each thread takes up the next chunk whenever it has finished one, so that
    // threads slowed by other work hold the others up less.
    std::vector<std::unique_ptr<char[]>> buffers;
    for (unsigned t = 0; t < threads; ++t) {
        buffers.emplace_back(new (std::nothrow) char[ReaderSize()]);
        if (!buffers.back())
            return ChunkedResult::NotDone;
    }
    // The helpers begin once all are started: the first ones would otherwise
    // hold up the starting of the others.
    std::atomic<bool> begun { false };
    auto help = [&scan, &begun](char* buffer) {
        begun.wait(false);
        IndexChunks(scan, buffer);
    };
    std::vector<std::thread> helpers;
    try {
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(help, buffers[t].get());
    } catch (const std::system_error&) {
        // Fewer threads take up the same chunks.
    }
    begun = true;
    begun.notify_all();
    IndexChunks(scan, buffers[0].get());
    for (std::thread& helper : helpers)
        helper.join();

    // The chunks that count: from the first, each one that the one before it met.
    std::vector<Chunk*> chain;
    for (std::size_t k = 0; k < scan.chunks.size(); ++k) {
        Chunk& chunk = *scan.chunks[k];
        // A stopped scan leaves the pages its chunks filled to the renewal of the
        // tables: giving back a large file's pages would hold up the Cancel button.
        if (chunk.end == ChunkEnd::Stopped)
            return ChunkedResult::Stopped;
        if (chunk.end != ChunkEnd::Met && chunk.end != ChunkEnd::Ended) {
            Forget(scan);
            return ChunkedResult::NotDone;
        }
        chain.push_back(&chunk);
        if (chunk.end == ChunkEnd::Ended)
            break;
    }
    if (stopRequested())
        return ChunkedResult::Stopped;
    if (scan.moveFailed) {
        Forget(scan);
        return ChunkedResult::NotDone;
    }

    // Into place, in file order, those that did not move while the last were
    // read; each chunk's old place is released once it has moved.
    std::vector<ULONG> places;
    std::vector<Chunk*> unmoved;
    std::vector<ULONG> unmovedPlaces;
    ULONG placed = 0;
    for (Chunk* chunk : chain) {
        places.push_back(placed);
        if (!chunk->moved) {
            unmoved.push_back(chunk);
            unmovedPlaces.push_back(placed);
        }
        placed += chunk->count;
    }
    if (placed < ManyEntries)
        threads = 1;
    bool moved = chain.size() < 2 || placed > chain[1]->start
        ? MoveChunksInTurn(chain, places, stopRequested)
        : unmoved.empty() || MoveChunksAtOnce(unmoved, unmovedPlaces, threads, stopRequested);
    if (!moved && stopRequested())
        return ChunkedResult::Stopped;
    if (!moved) {
        Forget(scan);
        return ChunkedResult::NotDone;
    }
    ULONG touched = 0;
    for (const auto& chunk : scan.chunks)
        touched = std::max(touched, chunk->committed);
    bool settled = SettleRecordTable(placed, touched);
    // The hashes are kept only when every chunk could keep its own.
    bool hashed = std::all_of(chain.begin(), chain.end(), [](const Chunk* chunk) { return chunk->hashing; });
    ULONG* hashes = settled && hashed ? KeepRoomForEntryHashes() : nullptr;
    bool appended = settled && ListChunkEntries(chain, places, threads, hashes);
    for (Chunk* chunk : chain)
        LongRecordTags.insert(LongRecordTags.end(), chunk->longTags.begin(), chunk->longTags.end());
    if (!appended) {
        Forget(scan);
        return ChunkedResult::NotDone;
    }

    // What the sequential pass leaves behind: the reader where the last chunk
    // stopped, with the value of its last line, and the last name formatted.
    Chunk& last = *chain.back();
    CurrentLine = last.own;
    ParseGedLine();
    ULONG position = 0;
    DosSetFilePtr(GedFile, last.reader.position, FILE_BEGIN, &position);
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        if ((*at)->labelSearch.formatted) {
            FormattedName = (*at)->labelSearch.lastFormatted;
            break;
        }
    }
    ChunkedIndexChunksUsed = unsigned(chain.size());
    return ChunkedResult::Done;
}

void IndexInOneChunk(bool (*stopRequested)())
{
    Scan scan;
    scan.stopRequested = stopRequested;
    Chunk chunk;
    chunk.inPlace = true;
    chunk.line = &CurrentLine;
    ULONG position = 0;
    ULONG fileSize = 0;
    DosSetFilePtr(GedFile, 0, FILE_CURRENT, &position);
    chunk.reader.position = position;
    chunk.reader.size = ReaderSize();
    // A small file needs no more buffer than it has bytes after the position.
    if (DosQueryFileSize(GedFile, &fileSize) == NO_ERROR && fileSize >= position
        && fileSize - position < chunk.reader.size)
        chunk.reader.size = std::max(fileSize - position + 1, LineTextLength + 2);
    std::unique_ptr<char[]> buffer;
    if (IndexSkimsLines)
        buffer.reset(new (std::nothrow) char[chunk.reader.size]);
    chunk.reader.buffer = buffer.get();
    IndexChunk(chunk, scan);
    if (buffer)
        DosSetFilePtr(GedFile, chunk.reader.position, FILE_BEGIN, &position);
    LongRecordTags.insert(LongRecordTags.end(), chunk.longTags.begin(), chunk.longTags.end());
    if (chunk.labelSearch.formatted)
        FormattedName = chunk.labelSearch.lastFormatted;
    if (chunk.end != ChunkEnd::Stopped)
        KeepEntryHashes(chunk.hashes);
}
