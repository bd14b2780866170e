// Indexing a large file on several threads, with exactly the result of the one
// sequential pass: the file is cut into chunks at lines that leave nothing of
// the lines before them in the reader, each chunk is indexed on its own, and a
// chunk counts only when the chunk before it, read on past its end, arrives at
// its first line.
#pragma once

#include "platform/win/PmTypes.h"

enum class ChunkedResult { NotDone, Done, Stopped };

// Indexes the open file from its start into the renewed tables, as the
// sequential pass does, on several threads. NotDone, with the tables, the
// counts, CurrentLine and the file position as they were, when the file is too
// small for it, memory for the readers could not be had, or the chunks did not
// meet; the caller then indexes on one thread. Stopped when stopRequested said so.
ChunkedResult IndexInChunks(bool (*stopRequested)());

// Files smaller than this are indexed on one thread; a larger one is indexed by
// this many threads (0: IndexThreadCount()), four chunks for each. Tests lower the first to cut small files, and set the second.
extern ULONG ChunkedIndexMinimumSize;
extern unsigned ChunkedIndexThreads;
// How many chunks the last IndexInChunks that returned Done used.
extern unsigned ChunkedIndexChunksUsed;
