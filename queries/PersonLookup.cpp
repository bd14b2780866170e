// Finds a person by id in the sorted person list and reads the record: the
// first name, the dates of the birth and death events, the families, the first
// family the person is a child of. Loading the current person then reads each
// family and looks up every name in them.
#include "queries/PersonLookup.h"

#include "engine/FileOpening.h"
#include "engine/RecordIndex.h"
#include "platform/base/DosFile.h"
#include "shell/ErrorNumberBox.h"

LONG SearchDirection = SearchThis;
PersonRecordData PersonRecord;
PersonViewData PersonView;

namespace {

void SetBack(USHORT errorCode)
{
    ULONG position = 0;
    if (DosSetFilePtr(GedFile, CurrentLine.offset, FILE_BEGIN, &position) != NO_ERROR)
        ShowErrorNumber(errorCode);
}

// Reads the structure under a level-1 BIRT or DEAT line: the last DATE line
// directly under it wins. A deeper DATE belongs to something inside the event,
// such as the entry of a source citing it, and is no date of the event.
void ReadEventDate(DateText& date, USHORT errorCode)
{
    while (!RecordReadStopped() && ReadGedLine() && (CurrentLine.level > 1 || CurrentLine.repeated)) {
        if (CurrentLine.level == 2 && !CurrentLine.repeated && CurrentLine.tag == "DATE")
            date = CurrentLine.value;
    }
    // The line that ended the structure is examined in its turn.
    SetBack(errorCode);
}

void ReadPersonAt(ULONG position)
{
    ULONG ignored = 0;
    if (DosSetFilePtr(GedFile, RecordTable[PersonIndex[position]].offset, FILE_BEGIN, &ignored)
        != NO_ERROR)
        ShowErrorNumber(203);
    ReadGedLine();
    IdText personId = CurrentLine.recordId.view().substr(0, IdLength);
    ReadPerson(personId);
}

// The name of the person with this id, or empty when no person has it.
PersonName NameOf(std::string_view personId)
{
    if (FindPerson(SearchThis, personId) == 1)
        return PersonRecord.name;
    return PersonName();
}

} // namespace

void ClearPerson()
{
    PersonRecord.id.Clear();
    PersonRecord.name.Clear();
    PersonRecord.birth.Clear();
    PersonRecord.death.Clear();
    PersonRecord.parentFamilyId.Clear();
    PersonRecord.familyCount = 0;
}

void ReadPerson(std::string_view personId)
{
    PersonRecord.familyCount = 0;
    PersonRecord.name.Clear();
    PersonRecord.birth.Clear();
    PersonRecord.death.Clear();
    PersonRecord.id = CurrentLine.recordId;
    // Later NAME lines are married names and aliases, later FAMC lines adoptive
    // or foster families: the first of each is the one shown.
    bool named = false;
    bool parented = false;
    while (RecordIdIs(personId) && CurrentLine.tag != "TRLR" && !RecordReadStopped()) {
        if (!ReadGedLine())
            break;
        if (CurrentLine.level != 1 || CurrentLine.repeated)
            continue;
        const TagText& tag = CurrentLine.tag;
        bool pointsAtNobody = CurrentLine.value == VoidPointer;
        if (tag == "NAME") {
            if (!named)
                PersonRecord.name = CurrentLine.value;
            named = true;
        } else if (tag == "FAMS") {
            if (PersonRecord.familyCount < MaxFamilies && !pointsAtNobody)
                PersonRecord.spouseFamilyIds[PersonRecord.familyCount++] = CurrentLine.value;
        } else if (tag == "FAMC") {
            if (!parented && !pointsAtNobody)
                PersonRecord.parentFamilyId = CurrentLine.value;
            parented |= !pointsAtNobody;
        } else if (tag == "BIRT")
            ReadEventDate(PersonRecord.birth, 52);
        else if (tag == "DEAT")
            ReadEventDate(PersonRecord.death, 53);
    }
    SetBack(54);
}

int FindPerson(LONG direction, std::string_view key)
{
    // A file changed on disk no longer has its records at the indexed offsets.
    if (key.empty() || key.size() > IdLength || !GedFileUnchanged())
        return -1;
    IdText heldKey = key; // the key may be a field of PersonRecord, which ClearPerson empties
    IndexMatches matches = PersonMatches(heldKey);
    ULONG position = 0;
    while (matches.Next(position)) {
        ClearPerson();
        ULONG last = PersonIndexCount - 1;
        switch (direction) {
        case SearchThis:
            ReadPersonAt(position);
            return 1;
        case SearchBefore:
            // Nobody before the first: the first is read all the same.
            ReadPersonAt(position > 0 ? position - 1 : 0);
            return position > 0 ? 1 : -1;
        case SearchAfter:
            if (position >= last)
                return -1;
            ReadPersonAt(position + 1);
            return 1;
        default:
            // Every entry with the id shows the error again.
            ShowErrorNumber(300);
            break;
        }
    }
    return -1;
}

int LoadPersonView(LONG direction, std::string_view key)
{
    if (FindPerson(direction, key) != 1)
        return -1;
    PersonViewData& view = PersonView;
    view.fatherId.Clear();
    view.fatherName.Clear();
    view.motherId.Clear();
    view.motherName.Clear();
    view.birth.Clear();
    view.death.Clear();
    view.id = PersonRecord.id;
    view.name = PersonRecord.name;
    view.birth = PersonRecord.birth;
    view.death = PersonRecord.death;
    view.familyCount = PersonRecord.familyCount;

    for (LONG i = 0; i < view.familyCount; ++i) {
        FamilyView& family = view.families[i];
        family.id = PersonRecord.spouseFamilyIds[i];
        if (FindFamily(family.id) == 1) {
            family.husbandId = FamilyRecord.husbandId;
            family.wifeId = FamilyRecord.wifeId;
            family.childCount = FamilyRecord.childCount;
            for (LONG j = 0; j < family.childCount; ++j)
                family.childIds[j] = FamilyRecord.childIds[j];
        } else {
            ShowErrorNumber(600);
            family.husbandId.Clear();
            family.wifeId.Clear();
            family.childCount = 0;
        }
    }
    if (!PersonRecord.parentFamilyId.empty()) {
        ClearFamily();
        if (FindFamily(PersonRecord.parentFamilyId) == 1) {
            view.fatherId = FamilyRecord.husbandId;
            view.motherId = FamilyRecord.wifeId;
        }
    }
    // From here on PersonRecord is scratch: every name lookup overwrites it.
    if (!view.fatherId.empty())
        view.fatherName = NameOf(view.fatherId);
    if (!view.motherId.empty())
        view.motherName = NameOf(view.motherId);
    for (LONG i = 0; i < view.familyCount; ++i) {
        FamilyView& family = view.families[i];
        family.husbandName = family.husbandId.empty() ? PersonName() : NameOf(family.husbandId);
        family.wifeName = family.wifeId.empty() ? PersonName() : NameOf(family.wifeId);
        for (LONG j = 0; j < family.childCount; ++j)
            family.childNames[j] = NameOf(family.childIds[j]);
    }
    return 1;
}
