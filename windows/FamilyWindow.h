// The family window: the current person's families, each a spouse line and
// then a line for each child, from which another person or a family record
// can be opened.
#pragma once

#include "engine/LineReader.h"
#include "platform/base/FixedText.h"
#include "platform/win/PmTypes.h"

constexpr int MaxFamilyListEntries = 100;

struct FamilyListEntry {
    IdText personId; // the other spouse, or the child
    IdText familyId; // on a spouse line; empty on a child line
    // Room for the longest line: the spouse line with ids of 23 characters and a
    // name of 120 (23 + 8 + 23 + 3 + 120).
    FixedText<178> displayText;
};

struct FamilyListLines {
    FamilyListEntry entries[MaxFamilyListEntries];
    USHORT entryCount = 0;
    LONG spouseLine[MaxFamilyListEntries] = {};
};

// The lines of the window, rebuilt each time a family window is made.
extern FamilyListLines FamilyList;
extern HWND familyListBox;

// Builds FamilyList from the current person.
void BuildFamilyList();

MRESULT FamilyWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
