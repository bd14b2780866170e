// trace-viewer: owns the trace queue while it runs and prints every line that
// a tracing program sends, with its time, the writer's process id and a mark
// for a line that rang the bell. Ends on Ctrl+C or a termination signal.
#include "platform/base/TraceQueue.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <poll.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int)
{
    stopRequested = 1;
}

// The stop signals stay blocked except while waiting for the next element, so
// one that comes between two waits ends the next wait at once.
void CatchStopSignals(sigset_t& waitMask)
{
    struct sigaction action { };
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int signal : { SIGINT, SIGTERM, SIGHUP }) {
        sigaction(signal, &action, nullptr);
        sigaddset(&stopSignals, signal);
    }
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
}

// 1 when an element is ready, 0 when a stop signal came, -1 on failure.
int WaitForElement(const TraceQueueOwner& owner, const sigset_t& waitMask)
{
    pollfd ready { owner.socket, POLLIN, 0 };
    int result = ppoll(&ready, 1, nullptr, &waitMask);
    if (result < 0)
        return errno == EINTR ? 0 : -1;
    return 1;
}

// The text up to its zero byte; bytes that would steer the terminal are shown
// by their code.
void PrintText(const TraceElement& element)
{
    for (std::size_t i = 0; i < element.dataBytes && element.data[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(element.data[i]);
        if (c < 0x20 || c == 0x7F)
            std::printf("\\x%02X", c);
        else
            std::putchar(c);
    }
}

void PrintElement(const TraceElement& element)
{
    char stamp[32] = "(no time)";
    std::time_t when = static_cast<std::time_t>(element.request);
    std::tm local;
    if (localtime_r(&when, &local))
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::printf(
        "%s  pid %-7ld %s ", stamp, static_cast<long>(element.writer), element.length < 0 ? "BEL" : "   ");
    if (element.wellFormed)
        PrintText(element);
    else
        std::printf("(malformed element: %zu data bytes, length %ld)", element.dataBytes,
            static_cast<long>(element.length));
    std::putchar('\n');
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s\nPrints the lines that programs send to the trace queue.\n", argv[0]);
        return 2;
    }
    sigset_t waitMask;
    CatchStopSignals(waitMask);

    TraceQueueOwner owner;
    switch (CreateTraceQueue(owner)) {
    case TraceQueueCreate::Created:
        break;
    case TraceQueueCreate::InUse:
        std::fprintf(stderr, "trace-viewer: another trace viewer is running on %s\n", owner.path);
        return 1;
    case TraceQueueCreate::BadDirectory:
        std::fprintf(stderr,
            "trace-viewer: the queue directory of %s is not a private directory of this user\n", owner.path);
        return 1;
    case TraceQueueCreate::Failed:
        std::perror("trace-viewer: cannot create the trace queue");
        return 1;
    }
    std::fprintf(stderr, "trace-viewer: reading %s (Ctrl+C ends)\n", owner.path);

    int status = 0;
    while (!stopRequested) {
        int waited = WaitForElement(owner, waitMask);
        if (waited == 0)
            continue;
        TraceElement element;
        TraceQueueRead read = waited > 0 ? ReadTraceQueue(owner, element) : TraceQueueRead::Failed;
        if (read == TraceQueueRead::Element) {
            PrintElement(element);
        } else if (read == TraceQueueRead::Failed) {
            std::perror("trace-viewer: reading the trace queue failed");
            status = 1;
            break;
        }
    }
    DestroyTraceQueue(owner);
    return status;
}
