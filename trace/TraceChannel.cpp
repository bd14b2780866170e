// TracePrintf: formats a text, applies the control characters to the thread's
// line and sends every completed line to the trace viewer.
#include "trace/TraceChannel.h"

#include "platform/base/ThreadOrdinal.h"
#include "platform/base/TraceQueue.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <new>

TraceLine* TraceSlots[TraceSlotCount] = {};

namespace {

// Each call opens its own connection and closes it before it returns, so
// every thread keeps its own; no thread can close another's.
thread_local TraceQueue traceQueue;

constexpr char Bell = 7;
constexpr char Backspace = 8;
constexpr char Tab = 9;
constexpr char LineFeed = 10;
constexpr char VerticalTab = 11;
constexpr char FormFeed = 12;
constexpr char CarriageReturn = 13;

void StoreChar(TraceLine* line, char c)
{
    line->buffer[line->column] = c;
    if (line->column > line->lastColumn)
        line->lastColumn = line->column;
    line->column += 1;
}

// Moves to the next multiple of 5, filling with blanks only columns that this
// line has not written yet.
void StoreTab(TraceLine* line)
{
    std::int32_t target = line->column - line->column % 5 + 5;
    if (target > TraceLineColumns)
        target = TraceLineColumns;
    while (line->column < target) {
        if (line->column > line->lastColumn) {
            line->buffer[line->column] = ' ';
            line->lastColumn = line->column;
        }
        line->column += 1;
    }
}

// Applies one character of the working text; the result of a send it caused,
// or 0.
int HandleChar(TraceLine* line, char c)
{
    switch (c) {
    case Bell:
        line->bell = 1;
        return 0;
    case Backspace:
        line->column = line->column - 1 < 1 ? 1 : line->column - 1;
        return 0;
    case Tab:
        StoreTab(line);
        return 0;
    case LineFeed:
    case FormFeed:
        return TraceFlush(line);
    case VerticalTab:
        return 0;
    case CarriageReturn:
        line->column = 0;
        return 0;
    default:
        StoreChar(line, c);
        return 0;
    }
}

} // namespace

int TracePrintf(const char* format, ...)
{
    TraceQueueOpen opened = OpenTraceQueue(traceQueue);
    if (opened == TraceQueueOpen::Missing)
        return 0;
    if (opened == TraceQueueOpen::Failed)
        return -1;

    unsigned long thread = CurrentThreadOrdinal();
    if (thread >= TraceSlotCount) {
        CloseTraceQueue(traceQueue);
        return 0;
    }

    TraceLine* line = TraceSlots[thread];
    if (!line) {
        line = new (std::nothrow) TraceLine;
        if (!line) {
            CloseTraceQueue(traceQueue);
            return -1;
        }
        TraceSlots[thread] = line;
    }

    char working[TraceTextLimit + 1];
    va_list arguments;
    va_start(arguments, format);
    int formatted = std::vsnprintf(working, sizeof working, format, arguments);
    va_end(arguments);
    if (formatted < 0) {
        CloseTraceQueue(traceQueue);
        return formatted - 1000;
    }

    int result = formatted > TraceTextLimit ? TraceTextLimit : formatted;
    for (const char* c = working; *c; ++c) {
        // A line left full by a send that failed goes out before anything is
        // added to it, so no character is ever stored past its last column.
        int sent = line->column >= TraceLineColumns ? TraceFlush(line) : 0;
        if (sent == 0)
            sent = HandleChar(line, *c);
        if (sent == 0 && line->column >= TraceLineColumns)
            sent = TraceFlush(line);
        if (sent != 0) {
            result = sent;
            break;
        }
    }
    CloseTraceQueue(traceQueue);
    return result;
}

int TraceFlush(TraceLine* line)
{
    line->buffer[line->lastColumn + 1] = '\0';
    std::int32_t size = line->lastColumn + 2;

    // The text travels inside the datagram itself, so there is no memory to
    // allocate, give to the viewer or free.
    std::int32_t length = line->bell ? -size : size;
    std::uint32_t request = static_cast<std::uint32_t>(std::time(nullptr));
    if (!WriteTraceQueue(traceQueue, request, length, line->buffer, static_cast<std::size_t>(size)))
        return -4;

    line->column = 0;
    line->lastColumn = -1;
    line->bell = 0;
    return 0;
}
