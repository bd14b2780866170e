// Family lookup: a family found by id in the index and its husband, wife and
// children read again from the file.
#pragma once

#include <string_view>

#include "engine/LineReader.h"
#include "engine/RecordIndex.h"
#include "platform/base/FixedText.h"
#include "platform/win/PmTypes.h"

constexpr LONG MaxChildren = 20;

// A person's NAME value holds 120 characters, GEDCOM's longest name.
using PersonName = FixedText<121>;

// GEDCOM 7's null pointer: a line that points at it counts as absent.
constexpr std::string_view VoidPointer = "@VOID@";

struct FamilyView {
    IdText id;
    IdText husbandId;
    PersonName husbandName;
    IdText wifeId;
    PersonName wifeName;
    LONG childCount = 0;
    IdText childIds[MaxChildren];
    PersonName childNames[MaxChildren];
};

extern FamilyView FamilyRecord;

// Asked at every line the person and family readers read; true ends the record
// there. The indexing thread sets it while it loads the first person, so that a
// stop is seen there too, however long the records are.
extern StopCheck RecordReadStop;
inline bool RecordReadStopped()
{
    return RecordReadStop && RecordReadStop();
}

void ClearFamily();
// 1 when the family is in the index and has been read into FamilyRecord, -1 when not.
int FindFamily(std::string_view familyId);
void ReadFamily(std::string_view familyId);
