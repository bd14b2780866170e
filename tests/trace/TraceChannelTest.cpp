// TracePrintf against a receiving socket of the test's own: the elements sent,
// the control characters, the line buffer between calls and the results.
#include "trace/TraceChannel.h"

#include "PrivateQueue.h"
#include "platform/base/ThreadOrdinal.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The data of an element for a line of text: the text and its zero byte.
std::string Sent(const std::string& text)
{
    return text + std::string(1, '\0');
}

TraceLine* OwnLine()
{
    unsigned long ordinal = CurrentThreadOrdinal();
    return ordinal < TraceSlotCount ? TraceSlots[ordinal] : nullptr;
}

// Runs work on a thread of its own, that is, with a line buffer of its own.
template <typename Work> void OnNewThread(Work work)
{
    std::thread thread(work);
    thread.join();
}

class TraceChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(queue.StartReader());
        // Earlier tests of this process may have left text in the main
        // thread's line: send it off, so that every test starts a new line.
        TraceLine* line = OwnLine();
        if (line && (line->column != 0 || line->lastColumn != -1 || line->bell != 0)) {
            ASSERT_GE(TracePrintf("\n"), 0);
            ASSERT_TRUE(queue.Receive());
        }
    }

    PrivateQueue queue;
};

TEST_F(TraceChannelTest, EnabledSendsOneElementOfNineBytesWithTimeAndProcessId)
{
    std::uint32_t before = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_EQ(TracePrintf("Enabled \n"), 9);
    std::uint32_t after = static_cast<std::uint32_t>(std::time(nullptr));

    auto element = queue.Receive();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->length, 9);
    EXPECT_EQ(element->data, Sent("Enabled "));
    EXPECT_GE(element->request, before);
    EXPECT_LE(element->request, after);
    EXPECT_EQ(element->writer, getpid());
    EXPECT_TRUE(queue.Quiet());
}

struct LineCase {
    const char* text;
    std::vector<std::string> lines; // the texts sent, in order
};

void PrintTo(const LineCase& c, std::ostream* out)
{
    for (const char* at = c.text; *at; ++at) {
        if (static_cast<unsigned char>(*at) < 0x20)
            *out << "\\x" << std::hex << int(*at) << std::dec;
        else
            *out << *at;
    }
}

class TraceControlTest : public TraceChannelTest, public ::testing::WithParamInterface<LineCase> { };

TEST_P(TraceControlTest, SendsTheLinesTheControlCharactersMake)
{
    const LineCase& c = GetParam();
    EXPECT_EQ(TracePrintf("%s", c.text), static_cast<int>(std::strlen(c.text)));
    for (const std::string& text : c.lines) {
        auto element = queue.Receive();
        ASSERT_TRUE(element) << "missing line " << text;
        EXPECT_EQ(element->data, Sent(text));
        EXPECT_EQ(element->length, static_cast<std::int32_t>(text.size() + 1));
    }
    EXPECT_TRUE(queue.Quiet());
}

INSTANTIATE_TEST_SUITE_P(Table, TraceControlTest,
    ::testing::Values(LineCase { "a\tb\n", { "a    b" } }, // b at column 5
        LineCase { "abcde\tf\n", { "abcde     f" } }, // a TAB on a multiple of 5 goes to the next one
        LineCase { "ab\t\tc\n", { "ab        c" } }, LineCase { "abc\rx\n", { "xbc" } },
        LineCase { "abcdefg\r\tX\n", { "abcdeXg" } }, // a TAB keeps the characters already written
        LineCase { "abcdef\b\bX\n", { "abcdXf" } }, LineCase { "a\vb\n", { "ab" } },
        LineCase { "ab\fc\n", { "ab", "c" } }, LineCase { "\n", { "" } },
        LineCase { "one\ntwo\n", { "one", "two" } },
        LineCase { "\xE9\x80\x7F\n", { "\xE9\x80\x7F" } })); // other bytes go through unchanged

TEST_F(TraceChannelTest, TextWithoutLineFeedWaitsForTheNextCall)
{
    EXPECT_EQ(TracePrintf("Kill thread error %ld ", 309L), 22);
    EXPECT_TRUE(queue.Quiet());
    EXPECT_EQ(TracePrintf("more\n"), 5);
    auto element = queue.Receive();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->data, Sent("Kill thread error 309 more"));
}

TEST_F(TraceChannelTest, LongTextIsCutAt250AndSentInLinesOf101)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('A' + i % 26);
    EXPECT_EQ(TracePrintf("%s", text.c_str()), 250);

    for (int part = 0; part < 2; ++part) {
        auto element = queue.Receive();
        ASSERT_TRUE(element);
        EXPECT_EQ(element->length, 102);
        EXPECT_EQ(element->data, Sent(text.substr(101 * part, 101)));
    }
    EXPECT_TRUE(queue.Quiet());
    ASSERT_TRUE(OwnLine());
    EXPECT_EQ(OwnLine()->column, 48);
    EXPECT_EQ(OwnLine()->lastColumn, 47);

    EXPECT_EQ(TracePrintf("\n"), 1);
    auto rest = queue.Receive();
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->data, Sent(text.substr(202, 48)));
}

TEST_F(TraceChannelTest, TabAtColumn100StoresOneBlankAndSends)
{
    std::string hundred(100, 'h');
    EXPECT_EQ(TracePrintf("%s\t", hundred.c_str()), 101);
    auto element = queue.Receive();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->length, 102);
    EXPECT_EQ(element->data, Sent(hundred + " "));
    EXPECT_EQ(OwnLine()->column, 0);
    EXPECT_EQ(OwnLine()->lastColumn, -1);
}

TEST_F(TraceChannelTest, BellMakesTheLengthNegativeForItsLineOnly)
{
    EXPECT_EQ(TracePrintf("ri\ang\n"), 6);
    auto rung = queue.Receive();
    ASSERT_TRUE(rung);
    EXPECT_EQ(rung->length, -5);
    EXPECT_EQ(rung->data, Sent("ring"));

    EXPECT_EQ(TracePrintf("quiet\n"), 6);
    auto quiet = queue.Receive();
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->length, 6);
}

TEST_F(TraceChannelTest, BackspaceAtLineStartMovesToColumnOne)
{
    // A new line buffer holds a zero in column 0, so the text sent is empty.
    OnNewThread([&] {
        EXPECT_EQ(TracePrintf("\bx\n"), 3);
        auto element = queue.Receive();
        ASSERT_TRUE(element);
        EXPECT_EQ(element->length, 3);
        EXPECT_EQ(element->data, std::string("\0x\0", 3));
    });

    // Otherwise column 0 keeps the first character of an earlier line.
    EXPECT_EQ(TracePrintf("Qrst\n"), 5);
    ASSERT_TRUE(queue.Receive());
    EXPECT_EQ(TracePrintf("\b\by\n"), 4);
    auto element = queue.Receive();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->data, Sent("Qy"));
}

TEST_F(TraceChannelTest, FormatErrorGivesMinus1001OrLessAndSendsNothing)
{
    // In the C locale an accented wide character cannot be converted.
    int result = TracePrintf("before %ls\n", L"\u00e9");
    EXPECT_LE(result, -1001);
    EXPECT_TRUE(queue.Quiet());
}

TEST_F(TraceChannelTest, NoViewerMeansZeroAndNothingKept)
{
    queue.StopReader();
    OnNewThread([&] {
        EXPECT_EQ(TracePrintf("Enabled \n"), 0);
        EXPECT_EQ(TracePrintf("held?"), 0);
        EXPECT_EQ(OwnLine(), nullptr);

        // A socket left behind by a viewer that was killed finds no reader.
        ASSERT_TRUE(queue.StartReader());
        queue.StopReader(true);
        EXPECT_EQ(TracePrintf("held?"), 0);
        EXPECT_EQ(OwnLine(), nullptr);

        // A viewer started later receives only what comes after its start.
        ASSERT_TRUE(queue.StartReader());
        EXPECT_EQ(TracePrintf("now\n"), 4);
        auto element = queue.Receive();
        ASSERT_TRUE(element);
        EXPECT_EQ(element->data, Sent("now"));

        // And once it ends, the calls are silent again.
        queue.StopReader();
        EXPECT_EQ(TracePrintf("later\n"), 0);
    });
}

TEST_F(TraceChannelTest, QueueDirectoryOfAnotherModeIsRefused)
{
    ASSERT_EQ(chmod(queue.directory.c_str(), 0755), 0);
    EXPECT_EQ(TracePrintf("x\n"), -1);
    ASSERT_EQ(chmod(queue.directory.c_str(), 0700), 0);
    EXPECT_TRUE(queue.Quiet());
}

// Fills the reader's buffer without reading it; the number of lines that got in.
int FillQueue()
{
    for (int i = 0; i < 10000; ++i) {
        int result = TracePrintf("fill %d\n", i);
        if (result == -4)
            return i;
        if (result < 0)
            return -1;
    }
    return -1;
}

TEST_F(TraceChannelTest, FullBufferFailsWithoutWaitingAndKeepsTheLine)
{
    int accepted = FillQueue();
    ASSERT_GT(accepted, 0) << "the reader's buffer never filled";
    // The line that did not fit waits in the buffer, and so does its bell.
    EXPECT_EQ(TracePrintf("\a"), 1);
    std::string waiting = "fill " + std::to_string(accepted);
    EXPECT_EQ(OwnLine()->lastColumn, static_cast<std::int32_t>(waiting.size()) - 1);

    for (int i = 0; i < accepted; ++i) {
        auto element = queue.Receive();
        ASSERT_TRUE(element);
        EXPECT_EQ(element->data, Sent("fill " + std::to_string(i)));
    }
    EXPECT_EQ(TracePrintf("\n"), 1);
    auto element = queue.Receive();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->data, Sent(waiting));
    EXPECT_EQ(element->length, -static_cast<std::int32_t>(waiting.size() + 1));
}

TEST_F(TraceChannelTest, FullLineThatCouldNotBeSentGoesOutBeforeMoreText)
{
    // Another thread fills the reader's buffer, so this thread's line is empty.
    int accepted = 0;
    OnNewThread([&] { accepted = FillQueue(); });
    ASSERT_GT(accepted, 0);

    // The 101st character ends the line, its send fails, the rest is dropped.
    std::string full(101, 'z');
    EXPECT_EQ(TracePrintf("%stail", full.c_str()), -4);
    EXPECT_EQ(OwnLine()->column, 101);
    EXPECT_EQ(OwnLine()->lastColumn, 100);

    for (int i = 0; i < accepted; ++i)
        ASSERT_TRUE(queue.Receive());
    EXPECT_EQ(TracePrintf("y\n"), 2);
    auto first = queue.Receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data, Sent(full));
    auto second = queue.Receive();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data, Sent("y"));
}

// Many threads tracing at once: every line arrives whole and unmixed, each
// thread's lines in its own order.
TEST_F(TraceChannelTest, ThreadsAssembleTheirLinesApart)
{
    constexpr int Threads = 4;
    constexpr int Lines = 50;
    std::vector<std::jthread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < Lines; ++i) {
                TracePrintf("%c%c%c", 'a' + t, 'a' + t, 'a' + t);
                int result = TracePrintf("%c:%d\n", 'a' + t, i);
                // When the reader lags, the finished line waits; a line feed
                // alone sends it later.
                for (int retry = 0; result == -4 && retry < 5000; ++retry) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    result = TracePrintf("\n");
                }
            }
        });
    }
    int next[Threads] = {};
    for (int n = 0; n < Threads * Lines; ++n) {
        auto element = queue.Receive();
        ASSERT_TRUE(element) << "after " << n << " lines";
        int t = element->data[0] - 'a';
        ASSERT_TRUE(t >= 0 && t < Threads) << element->data;
        std::string expected(4, static_cast<char>('a' + t));
        EXPECT_EQ(element->data, Sent(expected + ":" + std::to_string(next[t])));
        next[t] += 1;
    }
    for (std::jthread& writer : writers)
        writer.join();
    EXPECT_TRUE(queue.Quiet());
}

// Runs in a child process, so that using up the thread ordinals leaves those
// of the other tests alone. The child's exit code says what went wrong.
int TraceUpToOrdinal55(PrivateQueue& queue)
{
    unsigned long ordinal = 0;
    int failure = 0;
    while (ordinal < 55 && failure == 0) {
        OnNewThread([&] {
            ordinal = CurrentThreadOrdinal();
            if (ordinal == 54 && (TracePrintf("last\n") != 5 || !queue.Receive()))
                failure = 2;
            if (ordinal >= 55 && (TracePrintf("beyond\n") != 0 || !queue.Quiet()))
                failure = 3;
        });
    }
    return failure != 0 ? failure : ordinal == 55 ? 0 : 4;
}

TEST_F(TraceChannelTest, ThreadWithOrdinal55IsNotTraced)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int code = TraceUpToOrdinal55(queue);
            queue.Remove();
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
