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

// The one pass over the lines, on this thread: from the file position to TRLR or
// the end of the file, the entries written into the tables as they grow. It reads
// the file in blocks, passing over runs of the lines the index does not need;
// without IndexSkimsLines (and when no block can be had) it reads one line after
// another through ReadGedLine, each taken in full. Leaves CurrentLine and the
// file position after the last line read, as reading line by line does.
void IndexInOneChunk(bool (*stopRequested)());

// Files smaller than this are indexed on one thread; a larger one is indexed by
// this many threads (0: IndexThreadCount(), fewer for a file of a few
// megabytes), four chunks for each. Tests lower the first to cut small files,
// and set the second.
extern ULONG ChunkedIndexMinimumSize;
// How many bytes each reader reads at a time; at least LineTextLength + 2, so
// that every read takes a line. Tests lower it to put the ends of reads anywhere.
extern ULONG ChunkedIndexReadSize;
extern unsigned ChunkedIndexThreads;
// How many chunks the last IndexInChunks that returned Done used.
extern unsigned ChunkedIndexChunksUsed;
