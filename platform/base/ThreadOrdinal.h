// A small number for each thread of this process: 1 for the main thread, then
// 2, 3, ... in the order in which threads first ask for theirs.
#pragma once

// The calling thread's ordinal. It never changes for a thread and is never
// given to another thread of the same process, even after the first one ends.
unsigned long CurrentThreadOrdinal();
