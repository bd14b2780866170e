// Finds a family by id and reads its HUSB, WIFE and CHIL lines; a line that
// points at @VOID@ points at nobody. The record ends at the first line whose
// record id is not the family's; the file is left at the start of that line.
#include "queries/FamilyLookup.h"

#include "engine/FileOpening.h"
#include "engine/RecordIndex.h"
#include "platform/base/DosFile.h"
#include "shell/ErrorNumberBox.h"

FamilyView FamilyRecord;
StopCheck RecordReadStop = nullptr;

void ClearFamily()
{
    FamilyRecord.id.Clear();
    FamilyRecord.husbandId.Clear();
    FamilyRecord.wifeId.Clear();
    FamilyRecord.childCount = 0;
}

int FindFamily(std::string_view familyId)
{
    IndexMatches matches = FamilyMatches(familyId);
    ULONG position = 0;
    // A file changed on disk no longer has its records at the indexed offsets.
    if (!matches.Next(position) || !GedFileUnchanged())
        return -1;
    IdText key = familyId; // the key may be a field that ClearFamily empties
    ClearFamily();
    ULONG ignored = 0;
    // A failed seek is not reported here: the lines are read under the same end tests.
    DosSetFilePtr(GedFile, RecordTable[FamilyIndex[position]].offset, FILE_BEGIN, &ignored);
    ReadGedLine();
    ReadFamily(key);
    return 1;
}

void ReadFamily(std::string_view familyId)
{
    FamilyRecord.childCount = 0;
    FamilyRecord.husbandId.Clear();
    FamilyRecord.wifeId.Clear();
    while (RecordIdIs(familyId) && !RecordReadStopped()) {
        if (!ReadGedLine() || CurrentLine.tag == "TRLR")
            break;
        if (CurrentLine.level != 1 || CurrentLine.repeated || CurrentLine.value == VoidPointer)
            continue;
        if (CurrentLine.tag == "HUSB")
            FamilyRecord.husbandId = CurrentLine.value;
        else if (CurrentLine.tag == "WIFE")
            FamilyRecord.wifeId = CurrentLine.value;
        else if (CurrentLine.tag == "CHIL" && FamilyRecord.childCount < MaxChildren)
            FamilyRecord.childIds[FamilyRecord.childCount++] = CurrentLine.value;
    }
    ULONG position = 0;
    if (DosSetFilePtr(GedFile, CurrentLine.offset, FILE_BEGIN, &position) != NO_ERROR)
        ShowErrorNumber(44);
}
