// Browses the fuzzed bytes as a user would: opens them as a GEDCOM file, lets
// the indexing thread index them, walks every person forwards and backwards,
// finds every id, lists every record and reads the header window's lines.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "engine/FileOpening.h"
#include "engine/IndexThread.h"
#include "engine/RecordIndex.h"
#include "platform/win/WinCore.h"
#include "queries/FamilyLookup.h"
#include "queries/PersonLookup.h"
#include "queries/RecordListings.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

// Every distinct id of a list, in list order: a thousand records that share an
// id are found and listed once, as a user would look them up once.
std::set<std::string> IdsOf(const ULONG* list, ULONG count)
{
    std::set<std::string> ids;
    for (ULONG i = 0; i < count; ++i)
        ids.insert(RecordTable[list[i]].id.c_str());
    return ids;
}

// Next or Previous from the first (or last) person until there is no more;
// persons that share an id can send the walk round in a circle, so it stops
// after as many steps as there are persons.
void Walk(LONG direction, const IdText& start)
{
    if (LoadPersonView(SearchThis, start.view()) != 1)
        return;
    for (ULONG steps = 0; steps <= PersonIndexCount; ++steps) {
        IdText here = PersonView.id;
        if (LoadPersonView(direction, here.view()) != 1)
            break;
    }
}

void ReadRows(const RecordLines& lines, USHORT count)
{
    FUZZ_CHECK(count <= lines.rowLimit);
    std::size_t total = 0;
    for (USHORT row = 0; row < count; ++row)
        total += lines.rows[row].size();
    FUZZ_CHECK(total <= std::size_t(count) * RowLength);
}

void Browse()
{
    ReadRows(HeaderLines, HeaderLineCount);
    WaitIndexThread();
    if (!IndexingDone.load(std::memory_order_acquire) || !PersonViewValid.load(std::memory_order_acquire))
        return;
    FUZZ_CHECK(PersonIndexCount + FamilyIndexCount + OtherIndexCount <= RecordTableCount);
    Walk(SearchAfter, FirstPersonId);
    Walk(SearchBefore, LastPersonId);
    for (const std::string& id : IdsOf(PersonIndex, PersonIndexCount)) {
        FUZZ_CHECK(id.empty() || FindPerson(SearchThis, id) == 1);
        ListPersonRecord(id);
        ReadRows(PersonLines, PersonLines.rowCount);
    }
    for (const std::string& id : IdsOf(FamilyIndex, FamilyIndexCount)) {
        FUZZ_CHECK(id.empty() || FindFamily(id) == 1);
        ListFamilyRecord(id);
        ReadRows(FamilyLines, FamilyLines.rowCount);
    }
    for (const std::string& id : IdsOf(OtherIndex, OtherIndexCount)) {
        ListOtherRecord(id);
        ReadRows(OtherLines, OtherLines.rowCount);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFile file;
    if (!file.Write(data, size))
        return 0;
    if (OpenGedFile(file.path.c_str()) == 1)
        Browse();
    // Nobody answers the boxes of a run without a desktop; they must not pile up.
    WinClearRecordedMessageBoxes();
    return 0;
}
