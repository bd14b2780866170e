// Lists the raw lines of a record from the file. Persons and families end where
// the record id changes, other records at the next line with a level 0 of its
// own; every record that carries the id is listed, in index order, one after
// the other. Lines without a level of their own are listed as rows too.
#include "queries/RecordListings.h"

#include <new>

#include "engine/FileOpening.h"
#include "engine/LineReader.h"
#include "engine/RecordIndex.h"
#include "platform/base/DosFile.h"
#include "shell/ErrorNumberBox.h"

RecordLines PersonLines;
RecordLines FamilyLines;
RecordLines OtherLines;

namespace {

// False once the buffer is full, which ends the listing.
bool StoreRow(RecordLines& lines)
{
    if (lines.rowCount >= lines.rowLimit)
        return false;
    RowText& row = lines.rows[lines.rowCount];
    row = CurrentLine.text;
    if (row[0] == '\n')
        row[0] = ' ';
    ++lines.rowCount;
    return true;
}

// False when the record's first line cannot be read (the file was cut short
// after it was indexed): then there is nothing of it to list.
bool ReadRecordAt(ULONG entryNumber)
{
    ULONG position = 0;
    if (DosSetFilePtr(GedFile, RecordTable[entryNumber].offset, FILE_BEGIN, &position) != NO_ERROR)
        ShowErrorNumber(203);
    return ReadGedLine();
}

void ListById(IndexMatches matches, const ULONG* list, std::string_view key, RecordLines& lines)
{
    lines.rowCount = 0;
    // A file changed on disk no longer has its records at the indexed offsets.
    if (!GedFileUnchanged())
        return;
    ULONG position = 0;
    while (matches.Next(position)) {
        if (!ReadRecordAt(list[position]))
            continue;
        while (RecordIdIs(key) && CurrentLine.tag != "TRLR") {
            if (!StoreRow(lines))
                return;
            if (!ReadGedLine())
                break;
        }
    }
}

} // namespace

bool RenewRecordLines(RecordLines& lines, USHORT rows)
{
    lines.rows.reset(new (std::nothrow) RowText[rows]);
    lines.rowLimit = lines.rows ? rows : 0;
    lines.rowCount = 0;
    return lines.rows != nullptr;
}

void ListPersonRecord(std::string_view personId)
{
    ListById(PersonMatches(personId), PersonIndex, personId, PersonLines);
}

void ListFamilyRecord(std::string_view familyId)
{
    ListById(FamilyMatches(familyId), FamilyIndex, familyId, FamilyLines);
}

void ListOtherRecord(std::string_view otherId)
{
    OtherLines.rowCount = 0;
    if (!GedFileUnchanged())
        return;
    IndexMatches matches = OtherMatches(otherId);
    ULONG position = 0;
    while (matches.Next(position)) {
        if (!ReadRecordAt(OtherIndex[position]))
            continue;
        if (!StoreRow(OtherLines))
            return;
        // A line without a level of its own belongs to the record, also after its level-0 line.
        while (ReadGedLine() && (CurrentLine.repeated || CurrentLine.level > 0)) {
            if (!StoreRow(OtherLines))
                return;
        }
    }
}
