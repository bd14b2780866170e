// The indexing thread: reads the whole file once, makes an entry for every
// level-0 line, sorts the persons by label and loads the first of them.
#pragma once

#include <atomic>

#include "engine/LineReader.h"
#include "engine/RecordIndex.h"
#include "platform/win/PmTypes.h"

extern IdText FirstPersonId;
extern IdText LastPersonId;
// Written with release order after the data they announce; read with acquire order.
extern std::atomic<bool> IndexingDone;
extern std::atomic<bool> PersonViewValid;
extern ULONG IndexThreadId;

// What the indexing thread is doing, for those who measure how soon it stops.
enum class IndexStep { Scanning, Sorting, BuildingLookups, LoadingFirstPerson };
extern std::atomic<IndexStep> CurrentIndexStep;

// What a stop request answers when the thread had already ended.
constexpr ULONG ERROR_THREAD_ENDED = 309;

void IndexThread(ULONG argument);
// Sorts the persons by label; false when stop said so, with the persons in some order.
bool SortPersons(StopCheck stop = nullptr);
// The pass over the lines that makes the entries, one line after another from
// the file position; IndexInChunks gives the same result on several threads.
void IndexLines();

// Starts IndexThread; false when no thread could be started.
bool StartIndexThread();
// Stops a running IndexThread and waits for it: 0 when it was stopped (indexing
// is then over, with PersonViewValid false), ERROR_THREAD_ENDED when it had
// already finished by itself.
ULONG StopIndexThread();
// Waits until the thread of the last file has ended by itself.
void WaitIndexThread();
// For program end: stops the thread if it still runs and waits for it.
void EndIndexThread();
