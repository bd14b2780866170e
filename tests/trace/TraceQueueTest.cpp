// The trace queue's socket: where it lies, when a writer finds a viewer, the
// bytes of a datagram, and the viewer's side that creates and removes it.
#include "platform/base/TraceQueue.h"

#include "PrivateQueue.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string QueuePath()
{
    char path[TraceQueuePathSize];
    return TraceQueuePath(path, sizeof path) ? path : "(does not fit)";
}

TEST(TraceQueuePathTest, RuntimeDirectoryOrTheUsersOwnDirectoryInTmp)
{
    PrivateQueue queue;
    EXPECT_EQ(QueuePath(), queue.root + "/QUEUES/PRINTF32");

    std::string own = "/tmp/QUEUES-" + std::to_string(geteuid()) + "/PRINTF32";
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(QueuePath(), own);
    setenv("XDG_RUNTIME_DIR", "", 1);
    EXPECT_EQ(QueuePath(), own);
    setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    EXPECT_EQ(QueuePath(), own);

    // A socket's path has a fixed room; a longer one is refused, not cut.
    setenv("XDG_RUNTIME_DIR", ("/" + std::string(100, 'd')).c_str(), 1);
    EXPECT_EQ(QueuePath(), "(does not fit)");
    setenv("XDG_RUNTIME_DIR", queue.root.c_str(), 1);
}

class TraceQueueTest : public ::testing::Test {
protected:
    TraceQueueOpen Open()
    {
        TraceQueueOpen result = OpenTraceQueue(writer);
        EXPECT_EQ(result == TraceQueueOpen::Opened, writer.socket >= 0);
        return result;
    }

    void TearDown() override { CloseTraceQueue(writer); }

    PrivateQueue queue;
    TraceQueue writer;
};

TEST_F(TraceQueueTest, OpensOnlyWhenAViewerHoldsTheSocket)
{
    EXPECT_EQ(Open(), TraceQueueOpen::Missing); // no directory yet
    ASSERT_TRUE(queue.StartReader());
    EXPECT_EQ(Open(), TraceQueueOpen::Opened);
    CloseTraceQueue(writer);
    queue.StopReader(true); // the socket file stays, nobody reads it
    EXPECT_EQ(Open(), TraceQueueOpen::Missing);
    queue.StopReader();
    EXPECT_EQ(Open(), TraceQueueOpen::Missing);
}

TEST_F(TraceQueueTest, RefusesADirectoryThatIsNotPrivateOrIsALink)
{
    ASSERT_TRUE(queue.StartReader());
    ASSERT_EQ(chmod(queue.directory.c_str(), 0750), 0);
    EXPECT_EQ(Open(), TraceQueueOpen::Failed);
    ASSERT_EQ(chmod(queue.directory.c_str(), 0700), 0);

    // QUEUES as a link to a private directory that holds a live socket.
    std::string real = queue.root + "/real";
    ASSERT_EQ(rename(queue.directory.c_str(), real.c_str()), 0);
    ASSERT_EQ(symlink(real.c_str(), queue.directory.c_str()), 0);
    EXPECT_EQ(Open(), TraceQueueOpen::Failed);
    unlink(queue.directory.c_str());
    ASSERT_EQ(rename(real.c_str(), queue.directory.c_str()), 0);
    EXPECT_EQ(Open(), TraceQueueOpen::Opened);
}

TEST_F(TraceQueueTest, DatagramIsLittleEndianHeaderThenTheBytes)
{
    ASSERT_TRUE(queue.StartReader());
    ASSERT_EQ(Open(), TraceQueueOpen::Opened);
    ASSERT_TRUE(WriteTraceQueue(writer, 0x01020304u, -3, "ab", 3));

    unsigned char datagram[64];
    ssize_t received = recv(queue.reader, datagram, sizeof datagram, 0);
    ASSERT_EQ(received, 11);
    const unsigned char expected[] = { 4, 3, 2, 1, 0xFD, 0xFF, 0xFF, 0xFF, 'a', 'b', 0 };
    EXPECT_EQ(std::memcmp(datagram, expected, sizeof expected), 0);

    EXPECT_FALSE(WriteTraceQueue(writer, 0, 104, std::string(103, 'x').c_str(), 103));
}

TEST_F(TraceQueueTest, FullBufferFailsAtOnce)
{
    ASSERT_TRUE(queue.StartReader());
    ASSERT_EQ(Open(), TraceQueueOpen::Opened);
    int accepted = 0;
    while (accepted < 100000 && WriteTraceQueue(writer, 0, 1, "", 1))
        accepted += 1;
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 100000);
}

class TraceQueueOwnerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        DestroyTraceQueue(owner);
        DestroyTraceQueue(other);
    }

    PrivateQueue queue;
    TraceQueueOwner owner;
    TraceQueueOwner other;
};

TEST_F(TraceQueueOwnerTest, CreatesAPrivateDirectoryAndReadsElementsWithTheWriter)
{
    ASSERT_EQ(CreateTraceQueue(owner), TraceQueueCreate::Created);
    struct stat status;
    ASSERT_EQ(lstat(queue.directory.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(std::string(owner.path), queue.path);

    TraceQueue writer;
    ASSERT_EQ(OpenTraceQueue(writer), TraceQueueOpen::Opened);
    ASSERT_TRUE(WriteTraceQueue(writer, 1234, -4, "bel", 4));
    CloseTraceQueue(writer);

    TraceElement element;
    ASSERT_EQ(ReadTraceQueue(owner, element), TraceQueueRead::Element);
    EXPECT_TRUE(element.wellFormed);
    EXPECT_EQ(element.request, 1234u);
    EXPECT_EQ(element.length, -4);
    EXPECT_STREQ(element.data, "bel");
    EXPECT_EQ(element.writer, getpid());

    DestroyTraceQueue(owner);
    EXPECT_NE(access(queue.path.c_str(), F_OK), 0);
}

TEST_F(TraceQueueOwnerTest, MalformedDatagramsAreReadAsSuch)
{
    ASSERT_EQ(CreateTraceQueue(owner), TraceQueueCreate::Created);
    int sender = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, owner.path, sizeof address.sun_path);
    ASSERT_EQ(connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const unsigned char shortHeader[] = { 1, 2, 3 };
    const unsigned char wrongLength[] = { 0, 0, 0, 0, 9, 0, 0, 0, 'a', 0 };
    const unsigned char noZero[] = { 0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b' };
    unsigned char tooLong[300] = { 0, 0, 0, 0, 36, 1, 0, 0 }; // claims 292 bytes
    for (auto [bytes, size] : { std::pair<const void*, std::size_t> { shortHeader, sizeof shortHeader },
             { wrongLength, sizeof wrongLength }, { noZero, sizeof noZero }, { tooLong, sizeof tooLong } }) {
        ASSERT_EQ(send(sender, bytes, size, 0), static_cast<ssize_t>(size));
        TraceElement element;
        ASSERT_EQ(ReadTraceQueue(owner, element), TraceQueueRead::Element);
        EXPECT_FALSE(element.wellFormed) << size << " bytes";
        EXPECT_LE(element.dataBytes, TraceElementDataSize);
    }
    close(sender);
}

TEST_F(TraceQueueOwnerTest, StaleSocketIsReplacedButALiveOneIsLeftAlone)
{
    ASSERT_TRUE(queue.StartReader());
    EXPECT_EQ(CreateTraceQueue(owner), TraceQueueCreate::InUse);
    TraceQueue writer;
    ASSERT_EQ(OpenTraceQueue(writer), TraceQueueOpen::Opened);
    ASSERT_TRUE(WriteTraceQueue(writer, 0, 1, "", 1));
    CloseTraceQueue(writer);
    EXPECT_TRUE(queue.Receive()); // the running viewer still gets its lines

    queue.StopReader(true); // killed: its socket file is left behind
    ASSERT_EQ(CreateTraceQueue(owner), TraceQueueCreate::Created);
    ASSERT_EQ(OpenTraceQueue(writer), TraceQueueOpen::Opened);
    ASSERT_TRUE(WriteTraceQueue(writer, 7, 1, "", 1));
    CloseTraceQueue(writer);
    TraceElement element;
    ASSERT_EQ(ReadTraceQueue(owner, element), TraceQueueRead::Element);
    EXPECT_EQ(element.request, 7u);
}

TEST_F(TraceQueueOwnerTest, EndingDoesNotRemoveASocketThatReplacedOurs)
{
    ASSERT_EQ(CreateTraceQueue(owner), TraceQueueCreate::Created);
    unlink(owner.path);
    ASSERT_EQ(CreateTraceQueue(other), TraceQueueCreate::Created);
    DestroyTraceQueue(owner);
    EXPECT_EQ(access(queue.path.c_str(), F_OK), 0);
    DestroyTraceQueue(other);
    EXPECT_NE(access(queue.path.c_str(), F_OK), 0);
}

TEST_F(TraceQueueOwnerTest, DirectoryOfOthersIsRefused)
{
    ASSERT_EQ(mkdir(queue.directory.c_str(), 0755), 0);
    ASSERT_EQ(chmod(queue.directory.c_str(), 0755), 0);
    EXPECT_EQ(CreateTraceQueue(owner), TraceQueueCreate::BadDirectory);
    EXPECT_EQ(owner.socket, -1);
}

} // namespace
