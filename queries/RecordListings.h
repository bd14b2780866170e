// Full record listings: the raw lines of one record, one row per line, for the
// windows that show a record exactly as the file has it.
#pragma once

#include <memory>
#include <string_view>

#include "engine/LineReader.h"
#include "platform/base/FixedText.h"
#include "platform/win/PmTypes.h"

// A row holds a whole text as one read delivers it, so that a line longer than
// the text shows whole over several rows, one piece a row.
constexpr ULONG RowLength = LineTextLength + 1;
using RowText = FixedText<RowLength>;

struct RecordLines {
    std::unique_ptr<RowText[]> rows;
    USHORT rowLimit = 0; // rows the storage holds; 0 when there is none
    USHORT rowCount = 0;
};

extern RecordLines PersonLines; // 300 rows
extern RecordLines FamilyLines; // 100 rows
extern RecordLines OtherLines; // 300 rows

// Gives the buffer fresh, empty rows; false, leaving it without storage, when
// they cannot be allocated.
bool RenewRecordLines(RecordLines& lines, USHORT rows);

void ListPersonRecord(std::string_view personId);
void ListFamilyRecord(std::string_view familyId);
void ListOtherRecord(std::string_view otherId);
