// The trace queue: a Unix datagram socket named PRINTF32 in the user's own
// queue directory. The trace viewer binds it; a program that traces sends one
// datagram per line to it, and finds no viewer when the socket is not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// The room of a socket address's path, terminator included.
constexpr std::size_t TraceQueuePathSize = 108;

// The longest line text a datagram carries: 101 characters and the zero byte.
constexpr std::size_t TraceElementDataSize = 102;

// The directory of the socket: $XDG_RUNTIME_DIR/QUEUES when that variable
// names an absolute directory (not a link) that belongs to this user and that
// nobody else may write to, otherwise /tmp/QUEUES-<uid>. False when the name
// does not fit into size characters. Writer and viewer check the directory
// and reach the socket through one open descriptor of it, so a directory
// swapped in after the check is never used.
bool TraceQueueDirectory(char* directory, std::size_t size);

// The socket's path: the directory above and PRINTF32.
bool TraceQueuePath(char* path, std::size_t size);

// A writer's connection to the trace viewer, opened for a single call.
struct TraceQueue {
    int socket = -1;
};

enum class TraceQueueOpen {
    Opened,
    Missing, // no trace viewer: no socket, or one that nobody holds
    Failed, // the directory is not ours, or the system refused
};

TraceQueueOpen OpenTraceQueue(TraceQueue& queue);

// Sends one element: the request word, the signed data length and the bytes
// of the data (at most TraceElementDataSize). Never waits: false when the
// viewer's buffer is full or the send fails for any other reason.
bool WriteTraceQueue(
    const TraceQueue& queue, std::uint32_t request, std::int32_t length, const char* data, std::size_t bytes);

void CloseTraceQueue(TraceQueue& queue);

// The trace viewer's side: the bound socket it reads from.
struct TraceQueueOwner {
    int socket = -1;
    int folder = -1; // the queue directory, checked when it was opened
    char path[TraceQueuePathSize] = {};
    dev_t device = 0;
    ino_t inode = 0;
};

enum class TraceQueueCreate {
    Created,
    InUse, // another trace viewer runs and holds the socket
    BadDirectory, // the queue directory is not a private directory of ours
    Failed,
};

// Creates the directory when needed (mode 0700) and binds the socket. A socket
// left behind by a viewer that has ended is removed first; one that a running
// viewer holds is left alone.
TraceQueueCreate CreateTraceQueue(TraceQueueOwner& owner);

// One element as the viewer receives it.
struct TraceElement {
    std::uint32_t request = 0;
    std::int32_t length = 0;
    pid_t writer = 0; // 0 when the system attached no credentials
    char data[TraceElementDataSize + 1] = {};
    std::size_t dataBytes = 0;
    bool wellFormed = false; // the header is complete and the length matches the data
};

enum class TraceQueueRead { Element, Interrupted, Failed };

// Waits for the next element; Interrupted when a signal ends the wait.
TraceQueueRead ReadTraceQueue(const TraceQueueOwner& owner, TraceElement& element);

// Closes the socket and removes it, unless another viewer has replaced it.
void DestroyTraceQueue(TraceQueueOwner& owner);
