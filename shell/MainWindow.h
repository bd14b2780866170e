// The main window: the client of the program's one top-level frame. It opens
// the GEDCOM file, carries out every command, and asks the child windows to
// follow the current person.
#pragma once

#include "engine/LineReader.h"
#include "platform/base/FixedText.h"
#include "platform/win/PmTypes.h"

// The ids the next lookup or listing uses, with their @ signs.
extern IdText SearchKey;
extern IdText FamilyKey;
extern IdText OtherKey;

// The system's wait and arrow pointers; the paint shows the wait pointer
// while BusyPointer is set.
extern HPOINTER WaitPointer;
extern HPOINTER ArrowPointer;

// A GEDCOM file has been opened; the guard of the commands that need one.
extern bool FileOpen;
// "PMKinscroll - " and the full path of the current file.
extern FixedText<14 + 260> WindowTitle;
// What the Find ID dialog was given last; it shows it again next time.
extern FixedText<40> FindText;
// The family window's list box exists and has been filled.
extern bool FamilyListCreated;

// One set of handles and an open flag per child window.
extern HWND HeaderFrame, HeaderClient;
extern HWND FamilyFrame, FamilyClient;
extern HWND PersonRecordFrame, PersonRecordClient;
extern HWND FamilyDetailsFrame, FamilyDetailsClient;
extern HWND RecordDetailsFrame, RecordDetailsClient;
extern bool HeaderWindowOpen;
extern bool FamilyWindowOpen;
extern bool PersonRecordWindowOpen;
extern bool FamilyDetailsWindowOpen;
extern bool RecordDetailsWindowOpen;

MRESULT MainWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// A file that OpenGedFile accepted in place of the one before becomes the
// current file as the New GEDCOM file command makes it: the title and the
// file pattern follow it, the panel is painted again, and the windows of the
// file before close, the family and header windows to open again at once.
void AcceptNewFile(const char* path);

// Enables (true) or disables the menu items that need a complete index.
void SetMenuState(bool enable);

// Closes every window that shows something of the current file (header, family,
// person record, family details and record details), when another file takes
// its place.
void ClosePerFileWindows();
