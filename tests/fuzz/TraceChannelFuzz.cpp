// The trace formatter with a trace viewer of its own: the fuzzed bytes are cut
// at their zero bytes into texts, each traced through one of a few formats,
// and every element the viewer receives must be a well-formed line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/base/TraceQueue.h"
#include "trace/TraceChannel.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

// A queue folder of the fuzzer's own, so that no real trace viewer is reached.
struct Viewer {
    Viewer()
    {
        char pattern[] = "/tmp/kinscroll-fuzz-trace-XXXXXX";
        if (::mkdtemp(pattern))
            folder = pattern;
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        created = CreateTraceQueue(owner) == TraceQueueCreate::Created;
        if (created)
            ::fcntl(owner.socket, F_SETFL, ::fcntl(owner.socket, F_GETFL) | O_NONBLOCK);
    }
    ~Viewer()
    {
        DestroyTraceQueue(owner);
        std::string queues = folder + "/QUEUES";
        ::unlink((queues + "/PRINTF32.lock").c_str());
        ::rmdir(queues.c_str());
        ::rmdir(folder.c_str());
    }

    // Takes every element that has arrived and checks it.
    void Drain()
    {
        TraceElement element;
        while (ReadTraceQueue(owner, element) == TraceQueueRead::Element) {
            FUZZ_CHECK(element.wellFormed);
            FUZZ_CHECK(element.dataBytes <= std::size_t(TraceLineColumns) + 1);
        }
    }

    std::string folder;
    TraceQueueOwner owner;
    bool created = false;
};

int Trace(unsigned char how, const char* text)
{
    switch (how % 6) {
    case 0:
        return TracePrintf("%s", text);
    case 1:
        return TracePrintf("%s\n", text);
    case 2:
        return TracePrintf("%d:%s", int(std::strlen(text)), text);
    case 3:
        return TracePrintf("%-30s|%5d\t%s\n", text, 7, text);
    case 4:
        return TracePrintf("%c%c", text[0], text[0] ? text[1] : 'x');
    default:
        return TracePrintf("%300s", text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Viewer viewer;
    FUZZ_CHECK(viewer.created);
    // Each input starts on an empty line, so that it traces alike whatever came before it.
    for (TraceLine* line : TraceSlots) {
        if (line)
            *line = TraceLine {};
    }
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    // A few dozen calls reach every state of a line; more would only slow the fuzzer down.
    for (int calls = 0; calls < 64 && start < bytes.size(); ++calls) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string piece = bytes.substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        int result = Trace(static_cast<unsigned char>(piece[0]), piece.c_str() + 1);
        // The count of the cut text, or -4 when one call sent more lines than
        // the viewer's queue holds (the system keeps ten datagrams by default).
        FUZZ_CHECK(result == -4 || (result >= 0 && result <= TraceTextLimit));
        viewer.Drain();
    }
    return 0;
}
