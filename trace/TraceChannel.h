// The trace channel: printf-style lines, assembled in one line buffer per
// thread and sent line by line to a running trace viewer. When no viewer runs
// every call returns at once and nothing is kept.
#pragma once

#include <cstdint>

// A line holds columns 0 to 100; reaching column 101 sends it.
constexpr std::int32_t TraceLineColumns = 101;
// Threads with ordinals 0 to 54 trace; later ones do not.
constexpr unsigned long TraceSlotCount = 55;
// A formatted text is cut after this many characters.
constexpr int TraceTextLimit = 250;

// The line one thread is assembling.
struct TraceLine {
    std::int32_t column = 0; // where the next character is stored
    std::int32_t lastColumn = -1; // highest column written since the last send; -1 when none
    std::int32_t bell = 0; // non-zero when a BEL came since the last send
    char buffer[TraceLineColumns + 1] = {}; // the characters by column; not cleared by a send
};

// One line per thread ordinal, made at the thread's first call that finds a
// viewer and kept for the whole run. Only the thread with that ordinal ever
// touches its slot, so the slots need no lock.
extern TraceLine* TraceSlots[TraceSlotCount];

// Formats as printf does and traces the result. Returns 0 when no viewer runs
// (or the thread's ordinal is above 54), -1 when the queue cannot be opened or
// the line buffer not made, n - 1000 for a formatter error n, -4 when a line
// could not be sent (what is left of the text is dropped; the line waits),
// otherwise the number of characters formatted, after the cut at 250.
int TracePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sends line as one element and starts a new line: 0, or -4 when the send
// failed, in which case line keeps everything it held.
int TraceFlush(TraceLine* line);
