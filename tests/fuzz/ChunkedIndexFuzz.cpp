// The index made on several threads, and the one that skims the lines it does
// not need, each with large reads and with small ones, against the sequential
// pass that reads every line in full, on the same fuzzed bytes: all the indexes
// must agree byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ChunkedIndex.h"
#include "engine/FileOpening.h"
#include "engine/IndexThread.h"
#include "engine/LineReader.h"
#include "engine/RecordIndex.h"
#include "platform/win/WinCore.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

struct Index {
    bool opened = false;
    bool done = false;
    bool personShown = false;
    std::vector<char> entries;
    std::vector<ULONG> persons;
    std::vector<ULONG> families;
    std::vector<ULONG> others;
    std::string firstPerson;
    std::string lastPerson;

    bool operator==(const Index&) const = default;
};

Index OpenAndIndex(const FuzzFile& file, ULONG minimumSize, bool skim)
{
    ChunkedIndexMinimumSize = minimumSize;
    IndexSkimsLines = skim;
    Index index;
    index.opened = OpenGedFile(file.path.c_str()) == 1;
    if (!index.opened)
        return index;
    WaitIndexThread();
    index.done = IndexingDone.load(std::memory_order_acquire);
    index.personShown = PersonViewValid.load(std::memory_order_acquire);
    const char* bytes = reinterpret_cast<const char*>(RecordTable);
    index.entries.assign(bytes, bytes + std::size_t(RecordTableCount) * sizeof(IndexEntry));
    index.persons.assign(PersonIndex, PersonIndex + PersonIndexCount);
    index.families.assign(FamilyIndex, FamilyIndex + FamilyIndexCount);
    index.others.assign(OtherIndex, OtherIndex + OtherIndexCount);
    index.firstPerson = FirstPersonId.c_str();
    index.lastPerson = LastPersonId.c_str();
    return index;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFile file;
    if (!file.Write(data, size))
        return 0;
    // Two threads, eight chunks: enough to meet every way chunks can meet.
    ChunkedIndexThreads = 2;
    Index full = OpenAndIndex(file, 0xFFFFFFFFu, false);
    Index skimmed = OpenAndIndex(file, 0xFFFFFFFFu, true);
    Index chunked = OpenAndIndex(file, 1, true);
    // Reads of a size the input chooses end anywhere in its lines.
    ChunkedIndexReadSize = LineTextLength + 2 + (size > 0 ? data[size - 1] : 0);
    Index skimmedInPieces = OpenAndIndex(file, 0xFFFFFFFFu, true);
    Index chunkedInPieces = OpenAndIndex(file, 1, true);
    ChunkedIndexReadSize = 1u << 20;
    FUZZ_CHECK(full == skimmed);
    FUZZ_CHECK(full == chunked);
    FUZZ_CHECK(full == skimmedInPieces);
    FUZZ_CHECK(full == chunkedInPieces);
    WinClearRecordedMessageBoxes();
    return 0;
}
