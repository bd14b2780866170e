// A GEDCOM file that changes on disk while it is open: the main window watches
// it, says so when it has changed, and opens it again by its path as a newly
// chosen file is opened.
#pragma once

#include "platform/win/PmTypes.h"

// Starts watching a file that has just been accepted; whatever was noted of
// the file before it is forgotten.
void WatchOpenedFile(const char* path);
// UM_FILECHANGED: when the open file has changed, stops the indexing, tells the
// user and opens the file again. A file that cannot be opened again gets the
// file-open error box; its index stays, but nothing more is read from it
// until another file is accepted.
MRESULT ReopenChangedFile(HWND hwnd);
// The end of the indexing of a file opened again: shows the person shown
// before when the new file still has that id.
void ReturnToEarlierPerson();
