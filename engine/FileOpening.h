// File opening and header scan: makes a GEDCOM file the current file, reads its
// header, submitter and submission, and starts the indexing.
#pragma once

#include "platform/base/DosFile.h"
#include "platform/base/FixedText.h"
#include "platform/win/PmTypes.h"
#include "queries/RecordListings.h"

extern HFILE GedFile;
extern FixedText<256> CurrentFilePath;
extern LONG FileErrorCode;

// Our own code beside the four of the open: a file of 4 GiB or more.
constexpr LONG FileTooLarge = 5;

struct HeaderRecord {
    FixedText<132> source;
    FixedText<132> destination;
    FixedText<132> date;
    FixedText<132> fileName;
    FixedText<132> characterSet;
    LONG submitterCount = 0;
    FixedText<80> submitterLines[40];
    LONG submissionCount = 0;
    FixedText<80> submissionLines[40];
};

extern HeaderRecord HeaderInfo;
extern RecordLines HeaderLines; // 100 rows
extern USHORT HeaderLineCount;

// The main window's flag that makes it show the wait pointer; cleared when an open ends.
extern bool BusyPointer;

// 1 when the file is now the current file and indexing has started; 0 when it
// was rejected, with FileErrorCode saying why.
int OpenGedFile(const char* path);
void ShowFileError();
int CheckGedHeader();
void ReadHeaderFields();
void ReadSubmitter();
void ReadSubmission();
void ResetIndex();
// For a file whose header scan met no SUBM (or SUBN) record before the first
// person: reads the rows of the first one the index holds into HeaderInfo. Runs
// on the indexing thread, once the index is complete.
void ReadLaterSubmitter();
// Builds HeaderLines again from HeaderInfo once indexing has ended, so that
// rows the index found show; false, changing nothing, while indexing runs.
bool RenewHeaderLines();

// False, and from then on until another file is accepted, once the open file
// has changed on disk: its index no longer fits it and nothing more is read
// from it. The first time, UM_FILECHANGED goes to the main window, which has
// the file opened again. Cheap enough to ask before every lookup and listing;
// a thorough check, for the end of the indexing, looks at the file's path in
// any case.
bool GedFileUnchanged(bool thorough = false);

// For program end: stops the indexing, closes the file and releases the
// per-file storage.
void CloseGedFile();
