// Thread ordinals: the main thread is 1 whichever thread asks first; every
// other thread takes the next free number at its first request.
#include "platform/base/ThreadOrdinal.h"

#include <atomic>
#include <unistd.h>

namespace {

std::atomic<unsigned long> nextOrdinal { 2 };
thread_local unsigned long ownOrdinal = 0;

} // namespace

unsigned long CurrentThreadOrdinal()
{
    if (ownOrdinal == 0) {
        // The main thread's kernel thread id is the process id.
        if (gettid() == getpid())
            ownOrdinal = 1;
        else
            ownOrdinal = nextOrdinal.fetch_add(1, std::memory_order_relaxed);
    }
    return ownOrdinal;
}
