// The program's dialogs: About, Indexing, Find ID and the three selection
// lists, and the hook that gives the file dialog its help.
#pragma once

#include "platform/win/PmTypes.h"

MRESULT AboutDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT IndexingDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT FindIdDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT SelectNameDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT SelectFamilyDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT SelectRecordDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT FileDialogHook(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Stops the indexing thread if it still runs, and then greys the menu items
// that need a complete index.
void CancelIndexing();
