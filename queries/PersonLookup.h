// Person lookup and navigation: the current person, found by id or as the one
// before or after an id in label order, read from the file with families and parents.
#pragma once

#include <string_view>

#include "engine/LineReader.h"
#include "platform/base/FixedText.h"
#include "platform/win/PmTypes.h"
#include "queries/FamilyLookup.h"

constexpr LONG MaxFamilies = 10;

// Which person a lookup returns, relative to the key's place in PersonIndex.
constexpr LONG SearchThis = 0;
constexpr LONG SearchBefore = 1;
constexpr LONG SearchAfter = 2;
extern LONG SearchDirection;

// A date value holds 35 characters, GEDCOM's longest date.
using DateText = FixedText<36>;

struct PersonRecordData {
    IdText id;
    PersonName name;
    DateText birth;
    DateText death;
    IdText parentFamilyId;
    LONG familyCount = 0;
    IdText spouseFamilyIds[MaxFamilies];
};

struct PersonViewData {
    IdText id;
    PersonName name;
    DateText birth;
    DateText death;
    IdText fatherId;
    PersonName fatherName;
    IdText motherId;
    PersonName motherName;
    LONG familyCount = 0;
    FamilyView families[MaxFamilies];
};

extern PersonRecordData PersonRecord;
extern PersonViewData PersonView;

void ClearPerson();
void ReadPerson(std::string_view personId);
// 1 when the requested person was found and read into PersonRecord, -1 otherwise.
int FindPerson(LONG direction, std::string_view key);
// 1 when PersonView now holds the requested person; -1, with PersonView untouched, when not.
int LoadPersonView(LONG direction, std::string_view key);
