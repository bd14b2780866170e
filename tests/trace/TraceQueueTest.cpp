// The trace queue's socket: where it lies, when a writer finds a viewer, the
// bytes of a datagram, and the viewer's side that creates and removes it.
#include "platform/base/TraceQueue.h"

#include "PrivateQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <string>
#include <thread>

#include "tests/OrdinaryUser.h"

namespace {

// Gives the path under the current XDG_RUNTIME_DIR, or a fixed text when TraceQueuePath returns
// false, so that a refusal can be compared like any other result.
std::string QueuePath()
{
    char path[TraceQueuePathSize];
    return TraceQueuePath(path, sizeof path) ? path : "(does not fit)";
}

TEST(TraceQueuePathTest, ATrustedRuntimeDirectoryOrTheUsersOwnDirectoryInTmp)
{
    PrivateQueue queue;
    std::string runtime = queue.root + "/runtime";
    std::string trusted = runtime + "/QUEUES/PRINTF32";
    // The folder in /tmp carries the effective user id in its name, so the expected path is worked
    // out at run time and differs from user to user.
    std::string own = "/tmp/QUEUES-" + std::to_string(geteuid()) + "/PRINTF32";
    struct Case {
        const char* what;
        const char* variable; // XDG_RUNTIME_DIR, or null for unset; "@" stands for the runtime folder
        mode_t mode;
        // Runs after the folder is made and has its mode, to turn it into something else; null
        // leaves the folder as it is.
        void (*spoil)(const std::string& runtime);
        std::string expected;
    } cases[] = {
        { "ours and closed to others", "@", 0700, nullptr, trusted },
        { "readable by others", "@", 0755, nullptr, trusted },
        { "writable by the group", "@", 0770, nullptr, own },
        { "writable by everybody", "@", 0777, nullptr, own },
        { "sticky and writable by everybody, as /tmp", "@", 01777, nullptr, own },
        { "a link to a folder of ours",
            "@", 0700,
            [](const std::string& runtime) {
                // The runtime path becomes a link whose target keeps our ownership and mode 0700,
                // so being a link is all that can send the queue to /tmp.
                ASSERT_EQ(rename(runtime.c_str(), (runtime + "-real").c_str()), 0);
                ASSERT_EQ(symlink((runtime + "-real").c_str(), runtime.c_str()), 0);
            },
            own },
        { "a file", "@", 0700,
            [](const std::string& runtime) {
                ASSERT_EQ(rmdir(runtime.c_str()), 0);
                // close gets -1 and fails when open failed, so this one comparison checks both
                // calls.
                ASSERT_EQ(close(open(runtime.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
            },
            own },
        { "missing", "/nonexistent/run/user", 0700, nullptr, own },
        { "unset", nullptr, 0700, nullptr, own },
        { "empty", "", 0700, nullptr, own },
        { "relative", "relative/dir", 0700, nullptr, own },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        // The umask cuts the mode given to mkdir but not the one given to chmod. With a umask of
        // 022, mkdir with 0777 would give 0755, which is one of the trusted cases.
        ASSERT_EQ(chmod(runtime.c_str(), c.mode), 0);
        if (c.spoil)
            c.spoil(runtime);
        if (!c.variable)
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", std::string(c.variable) == "@" ? runtime.c_str() : c.variable, 1);
        EXPECT_EQ(QueuePath(), c.expected);
        // A case leaves a folder, a file, or a link with its "-real" target. unlink takes the file
        // or link, rmdir takes a folder, and the calls that don't apply fail without harm. The
        // next round's mkdir needs the name to be free.
        unlink(runtime.c_str());
        rmdir(runtime.c_str());
        rmdir((runtime + "-real").c_str());
    }

    // A folder of someone else's is not trusted either.
    if (RunningAsRoot()) {
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        // Only root may give a folder away, hence the condition. The mode stays 0700, so the owner
        // is the one difference from the first case of the table.
        ASSERT_EQ(chown(runtime.c_str(), NobodyId, NobodyId), 0);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        EXPECT_EQ(QueuePath(), own);
        rmdir(runtime.c_str());
    }

    // A socket's path has a fixed room; a longer one is refused, not cut.
    std::string deep = queue.root + "/" + std::string(100, 'd');
    // The folder is private and would be trusted, so length alone decides. The slash and 100
    // letters, with the 16 characters of "/QUEUES/PRINTF32", make 117 even before the root is
    // counted, and Linux has 108 bytes for a socket's path. The answer is a refusal and not a fall
    // back to /tmp.
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    EXPECT_EQ(QueuePath(), "(does not fit)");
    rmdir(deep.c_str());
    setenv("XDG_RUNTIME_DIR", queue.root.c_str(), 1);
}

// Without a trusted runtime folder the viewer and the writer meet in /tmp. Under
// root this runs as the user nobody, so that the folder is nobody's own.
TEST(TraceQueuePathTest, TheFolderInTmpIsMadeAndUsedWhenTheRuntimeFolderIsNotTrusted)
{
    PrivateQueue queue;
    // A folder that everybody may write to is not trusted, as the table in the test above shows,
    // so both sides have to agree on the folder in /tmp.
    ASSERT_EQ(chmod(queue.root.c_str(), 0777), 0);
    ExpectAsOrdinaryUser(queue.root, [] {
        TraceQueueOwner owner;
        TraceQueue writer;
        TraceElement element;
        // The && chain keeps the order create, open, write, read and stops at the first failure.
        // The 3 bytes are "ok" and its zero.
        bool met = CreateTraceQueue(owner) == TraceQueueCreate::Created
            && OpenTraceQueue(writer) == TraceQueueOpen::Opened && WriteTraceQueue(writer, 7, 3, "ok", 3)
            && ReadTraceQueue(owner, element) == TraceQueueRead::Element && element.request == 7;
        std::string folder = "/tmp/QUEUES-" + std::to_string(geteuid());
        struct stat status { };
        // lstat looks at the name itself, so a link to a directory would not pass S_ISDIR.
        met = met && lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)
            && (status.st_mode & 0777) == 0700;
        CloseTraceQueue(writer);
        DestroyTraceQueue(owner);
        // rmdir removes only an empty folder, so the lock file beside the socket has to go first.
        unlink((folder + "/PRINTF32.lock").c_str());
        rmdir(folder.c_str());
        return met;
    });
    ASSERT_EQ(chmod(queue.root.c_str(), 0700), 0);
}

// Tests the writer against a reader that PrivateQueue starts and stops. TearDown closes the writer
// before the members are destroyed, so the queue's folder still exists at that moment.
class TraceQueueTest : public ::testing::Test {
protected:
    // Opens the writer and checks on each call that its socket is a valid descriptor exactly when
    // the result is Opened, so the failing results must leave it negative.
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
    // Read and search rights for the group are enough for a refusal here, though the runtime
    // folder above it may be 0755. The result is Failed and not Missing, which is kept for a queue
    // without a viewer.
    ASSERT_EQ(chmod(queue.directory.c_str(), 0750), 0);
    EXPECT_EQ(Open(), TraceQueueOpen::Failed);
    ASSERT_EQ(chmod(queue.directory.c_str(), 0700), 0);

    // QUEUES as a link to a private directory that holds a live socket.
    std::string real = queue.root + "/real";
    // A bound socket belongs to its file and not to the path, so the reader stays reachable after
    // the folder is moved away and back. The last Open depends on that.
    ASSERT_EQ(rename(queue.directory.c_str(), real.c_str()), 0);
    ASSERT_EQ(symlink(real.c_str(), queue.directory.c_str()), 0);
    EXPECT_EQ(Open(), TraceQueueOpen::Failed);
    // rename cannot put a directory in the place of a link, so the link is removed first.
    unlink(queue.directory.c_str());
    ASSERT_EQ(rename(real.c_str(), queue.directory.c_str()), 0);
    EXPECT_EQ(Open(), TraceQueueOpen::Opened);
}

// Another socket waits behind a link; the queue folder is swapped for the link
// and back as fast as can be while the writer opens the queue again and again.
// Checked and used in one step, the folder never leads the writer to that socket.
TEST_F(TraceQueueTest, AFolderSwappedInAfterTheCheckIsNeverUsed)
{
    ASSERT_TRUE(queue.StartReader());
    std::string other = queue.root + "/other";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    int stranger = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/PRINTF32", other.c_str());
    // Binding creates a live socket under the same file name in the other folder, so a writer that
    // followed the link would connect without any error.
    ASSERT_EQ(bind(stranger, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::string link = queue.root + "/link";
    std::string aside = queue.root + "/aside";
    ASSERT_EQ(symlink(other.c_str(), link.c_str()), 0);

    std::atomic<bool> stop { false };
    std::thread swapper([&] {
        // The flag is looked at only between whole rounds. When join returns, the real folder is
        // back under its own name and the link under its own, as the cleanup needs.
        while (!stop) {
            // In one round the queue's name is missing, then the link, then missing, then the real
            // folder again. Any single open may therefore fail, and the loop below counts only
            // those that succeed.
            rename(queue.directory.c_str(), aside.c_str());
            rename(link.c_str(), queue.directory.c_str());
            rename(queue.directory.c_str(), link.c_str());
            rename(aside.c_str(), queue.directory.c_str());
        }
    });
    int opened = 0;
    for (int i = 0; i < 20000; ++i) {
        if (OpenTraceQueue(writer) == TraceQueueOpen::Opened && WriteTraceQueue(writer, 1, 1, "", 1))
            ++opened;
        CloseTraceQueue(writer);
        char drained[16];
        // Empties the reader after each write. Otherwise its buffer would fill up, writes would
        // fail, and later rounds would test nothing.
        while (recv(queue.reader, drained, sizeof drained, MSG_DONTWAIT) > 0) { }
    }
    stop = true;
    swapper.join();
    char stolen[16];
    // One stray write would give 9 bytes here, 8 of header and 1 of data. The socket does not
    // block, so an empty one gives -1. The count checked next shows that the writer did get
    // through to the real queue.
    EXPECT_EQ(recv(stranger, stolen, sizeof stolen, MSG_DONTWAIT), -1);
    EXPECT_GT(opened, 0);
    close(stranger);
    unlink(address.sun_path);
    rmdir(other.c_str());
    unlink(link.c_str());
}

TEST_F(TraceQueueTest, DatagramIsLittleEndianHeaderThenTheBytes)
{
    ASSERT_TRUE(queue.StartReader());
    ASSERT_EQ(Open(), TraceQueueOpen::Opened);
    // The length is sent as given, sign included, and apart from the byte count: -3 is 0xFFFFFFFD
    // and goes out as FD FF FF FF. With 8 bytes of header and "ab" with its zero, the datagram has
    // 11 bytes.
    ASSERT_TRUE(WriteTraceQueue(writer, 0x01020304u, -3, "ab", 3));

    unsigned char datagram[64];
    ssize_t received = recv(queue.reader, datagram, sizeof datagram, 0);
    ASSERT_EQ(received, 11);
    const unsigned char expected[] = { 4, 3, 2, 1, 0xFD, 0xFF, 0xFF, 0xFF, 'a', 'b', 0 };
    EXPECT_EQ(std::memcmp(datagram, expected, sizeof expected), 0);

    // 103 letters without their closing zero, under a length of 104, are refused.
    EXPECT_FALSE(WriteTraceQueue(writer, 0, 104, std::string(103, 'x').c_str(), 103));
}

TEST_F(TraceQueueTest, FullBufferFailsAtOnce)
{
    ASSERT_TRUE(queue.StartReader());
    ASSERT_EQ(Open(), TraceQueueOpen::Opened);
    int accepted = 0;
    // Nobody reads, so the buffer must fill up, and a write that waited for room would hang the
    // test. The limit of 100000 ends the loop if no write ever fails, and the check below then
    // reports it.
    while (accepted < 100000 && WriteTraceQueue(writer, 0, 1, "", 1))
        accepted += 1;
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 100000);
}

class TraceQueueOwnerTest : public ::testing::Test {
protected:
    // Runs whether a test created both owners, one or none, and also after a test has destroyed
    // them itself, so DestroyTraceQueue has to accept all of these.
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
    // The datagram's bytes hold only request, length and data, so the writer's process id has to
    // come from the system. Both ends run in this process, hence getpid.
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
    // Copies as many bytes as sun_path holds, so owner.path must have at least that much room.
    std::memcpy(address.sun_path, owner.path, sizeof address.sun_path);
    ASSERT_EQ(connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const unsigned char shortHeader[] = { 1, 2, 3 };
    // Claims 9 bytes and brings 2. The next one claims its true 2 bytes, but the last of them is
    // not zero.
    const unsigned char wrongLength[] = { 0, 0, 0, 0, 9, 0, 0, 0, 'a', 0 };
    const unsigned char noZero[] = { 0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b' };
    // 36 + 1 * 256 = 292, and 292 + 8 = 300, so the claim is true and the data ends in a zero.
    // Only its size is wrong.
    unsigned char tooLong[300] = { 0, 0, 0, 0, 36, 1, 0, 0 }; // claims 292 bytes
    for (auto [bytes, size] : { std::pair<const void*, std::size_t> { shortHeader, sizeof shortHeader },
             { wrongLength, sizeof wrongLength }, { noZero, sizeof noZero }, { tooLong, sizeof tooLong } }) {
        ASSERT_EQ(send(sender, bytes, size, 0), static_cast<ssize_t>(size));
        TraceElement element;
        // A malformed datagram still counts as an element, so a caller has to look at wellFormed
        // before using the fields. dataBytes stays within the element's room even for the 292
        // bytes.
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
    // Takes away only the name. The first owner keeps its open socket while the second binds a new
    // file at the same path, so destroying the first must tell the two files apart.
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
    // Sets the mode whatever the umask: 077 would have left 0700 from mkdir, which is acceptable.
    // The folder is the caller's own, so the mode alone causes the refusal.
    ASSERT_EQ(chmod(queue.directory.c_str(), 0755), 0);
    EXPECT_EQ(CreateTraceQueue(owner), TraceQueueCreate::BadDirectory);
    EXPECT_EQ(owner.socket, -1);
}

} // namespace
