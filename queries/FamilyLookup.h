// Family lookup: a family found by id in the index and its husband, wife and
// children read again from the file.
#pragma once

#include <string_view>

#include "engine/LineReader.h"
#include "platform/base/FixedText.h"
#include "platform/win/PmTypes.h"

constexpr LONG MaxChildren = 20;

struct FamilyView {
    IdText id;
    IdText husbandId;
    FixedText<41> husbandName;
    IdText wifeId;
    FixedText<41> wifeName;
    LONG childCount = 0;
    IdText childIds[MaxChildren];
    FixedText<41> childNames[MaxChildren];
};

extern FamilyView FamilyRecord;

void ClearFamily();
// 1 when the family is in the index and has been read into FamilyRecord, -1 when not.
int FindFamily(std::string_view familyId);
void ReadFamily(std::string_view familyId);
