// Files behind one read buffer: what is refused, how reads and seeks are served,
// and writing a file whole.
#include "platform/base/DosFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/FileChanges.h"
#include "tests/FileSizeLimit.h"
#include "tests/engine/GedFixture.h"

namespace {

// Runs the file calls of the platform layer against real files, pipes, links and folders, with a
// fresh FixtureFolder for the files of a test. Two wrappers fix the open flags, one for reading
// and one for replacing, and the tests then take the handle through seeks, peeks, reads, writes,
// change checks and the close. Results are compared with the text the test itself put on disk, and
// after replacing writes also with the folder's list of names. The helper headers supply what a
// test cannot easily cause alone: changes by another program, a full disk and an unprivileged
// user.
std::uint32_t OpenForReading(const std::string& path, HFILE& file)
{
    std::uint32_t action = 0;
    // FAIL_IF_NEW makes a missing path an error instead of creating an empty file, which the tests
    // of missing files depend on.
    return DosOpen(path.c_str(), &file, &action, 0, FILE_NORMAL,
        OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE,
        nullptr);
}

std::uint32_t OpenForReplacing(const std::string& path, HFILE& file)
{
    std::uint32_t action = 0;
    // With this pair of flags the open succeeds whether or not the name exists, so a refusal comes
    // from what lies at the path.
    return DosOpen(path.c_str(), &file, &action, 0, FILE_NORMAL,
        OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS, OPEN_ACCESS_WRITEONLY, nullptr);
}

// The names in a folder, to see that a write leaves nothing of its own behind.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order; without the sort, two equal listings could compare
    // as different.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadString(HFILE file, std::uint32_t length)
{
    // The string is made at full length so that DosRead can fill it in place, then cut to the
    // count delivered. A short read therefore gives a shorter string, and a read at the end gives
    // an empty one.
    std::string bytes(length, '\0');
    std::uint32_t got = 0;
    // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_EQ(DosRead(file, bytes.data(), length, &got), NO_ERROR);
    bytes.resize(got);
    return bytes;
}

TEST(DosFileTest, RefusesWhatIsNotAReadableFile)
{
    FixtureFolder folder;
    HFILE file = 0;
    EXPECT_EQ(OpenForReading(folder.path + "/missing.ged", file), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenForReading(folder.path, file), ERROR_ACCESS_DENIED);
    EXPECT_EQ(OpenForReading("", file), ERROR_FILE_NOT_FOUND);
    std::string fifo = folder.path + "/pipe";
    // A plain blocking open of a pipe that has no writer waits for one, so this case also shows
    // that the refusal comes without hanging the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(OpenForReading(fifo, file), ERROR_OPEN_FAILED);
    // One variable served all four refused opens, and none of them may leave a handle in it.
    EXPECT_EQ(file, 0u);
}

TEST(DosFileTest, RefusesAFileWithoutReadPermission)
{
    FixtureFolder folder;
    std::string path = folder.Write("secret.ged", "0 HEAD\r");
    ::chmod(path.c_str(), 0200);
    // The check may run in a forked child, where a failed expectation would not reach the test's
    // report. It therefore folds both conditions into one bool, which travels back as the exit
    // status.
    ExpectAsOrdinaryUser(folder.path, [&] {
        HFILE file = 0;
        return OpenForReading(path, file) == ERROR_ACCESS_DENIED && file == 0;
    });
}

TEST(DosFileTest, RefusesAFileOf4GiBOrMore)
{
    FixtureFolder folder;
    std::string path = folder.Write("huge.ged", "0 HEAD\r");
    // A sparse file: its size costs no disk space.
    ASSERT_EQ(::truncate(path.c_str(), off_t(1) << 32), 0);
    // The limit is tried from both sides: 4294967296 bytes is refused, and one byte less is the
    // largest size that a 32-bit count can hold, 0xFFFFFFFF.
    HFILE file = 0;
    EXPECT_EQ(OpenForReading(path, file), ERROR_FILE_TOO_LARGE);
    ASSERT_EQ(::truncate(path.c_str(), (off_t(1) << 32) - 1), 0);
    ASSERT_EQ(OpenForReading(path, file), NO_ERROR);
    std::uint32_t size = 0;
    EXPECT_EQ(DosQueryFileSize(file, &size), NO_ERROR);
    EXPECT_EQ(size, 0xFFFFFFFFu);
    DosClose(file);
}

TEST(DosFileTest, SeeksAndReadsPast2GiB)
{
    FixtureFolder folder;
    // The offset is too large for a signed 32-bit number but still fits an unsigned one, so a sign
    // error in a seek would show here.
    std::uint64_t far = TwoGiB + TwoGiB / 2;
    // The file holds "start" at 0 and the nine bytes "far bytes" at far, so it ends at far + 9.
    // That is why -9 from the end lands on far.
    std::string path = WriteSparse(folder, "sparse.ged", "start", far, "far bytes");
    HFILE file = 0;
    ASSERT_EQ(OpenForReading(path, file), NO_ERROR);
    struct SeekCase {
        std::int64_t distance;
        std::uint32_t method;
        std::uint64_t position;
    };
    // From far: to the start, past 2 GiB from the start, back, and from the end.
    const SeekCase cases[] = {
        { 0, FILE_BEGIN, 0 },
        { std::int64_t(far), FILE_BEGIN, far },
        { -std::int64_t(far), FILE_CURRENT, 0 },
        { 4, FILE_CURRENT, far + 4 },
        { -9, FILE_END, far },
        { -std::int64_t(far) - 9, FILE_END, 0 },
    };
    std::uint32_t position = 0;
    for (const SeekCase& seek : cases) {
        SCOPED_TRACE(seek.distance);
        // Each case starts again from far, because the FILE_CURRENT distances are reckoned from
        // there and the previous case's read has moved the file.
        ASSERT_EQ(DosSetFilePtr(file, std::int64_t(far), FILE_BEGIN, &position), NO_ERROR);
        ASSERT_EQ(DosSetFilePtr(file, seek.distance, seek.method, &position), NO_ERROR);
        EXPECT_EQ(position, seek.position);
        // The cases end at three positions only, and each has its own four bytes: "star" at 0,
        // "far " at far and "byte" at far + 4.
        EXPECT_EQ(ReadString(file, 4), seek.position == 0 ? "star" : seek.position == far ? "far " : "byte");
    }
    const char* peeked = nullptr;
    std::uint32_t got = 0;
    ASSERT_EQ(DosSetFilePtr(file, std::int64_t(far) + 4, FILE_BEGIN, &position), NO_ERROR);
    // 133 bytes are asked for but only five remain after far + 4, so the peek succeeds with a
    // short count.
    ASSERT_EQ(DosPeek(file, 133, &peeked, &got, &position), NO_ERROR);
    EXPECT_EQ(std::string(peeked, got), "bytes");
    EXPECT_EQ(position, far + 4);
    char bytes[9] = {};
    ASSERT_EQ(DosReadAt(file, std::uint32_t(far), bytes, 9, &got), NO_ERROR);
    EXPECT_EQ(std::string(bytes, got), "far bytes");
    // Every position at 4 GiB and beyond is refused, however far the distance.
    for (std::int64_t distance : { std::int64_t(1) << 32, std::int64_t(1) << 40, INT64_MAX })
        EXPECT_EQ(DosSetFilePtr(file, distance, FILE_BEGIN, &position), ERROR_INVALID_PARAMETER);
    // The file still stands at far + 4, since neither the peek, the read by position nor the
    // refused seeks moved it. Going back far + 5 therefore gives -1, just before the start.
    // INT64_MIN checks that the sum does not wrap round to a valid position.
    for (std::int64_t distance : { -std::int64_t(far) - 5, INT64_MIN })
        EXPECT_EQ(DosSetFilePtr(file, distance, FILE_CURRENT, &position), ERROR_NEGATIVE_SEEK);
    DosClose(file);
}

TEST(DosFileTest, SeeksInsideTheBufferCostNoSystemRead)
{
    FixtureFolder folder;
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += char('a' + i % 26);
    HFILE file = 0;
    ASSERT_EQ(OpenForReading(folder.Write("bytes.ged", bytes), file), NO_ERROR);
    // The count is compared as a difference, so reads made before this point do not matter.
    std::uint64_t before = DosFileSystemReads();
    EXPECT_EQ(ReadString(file, 10), bytes.substr(0, 10));
    std::uint32_t position = 0;
    for (int round = 0; round < 100; ++round) {
        // The rounds touch bytes 5000 to 5101, all of which must already be in the buffer that the
        // first ten-byte read filled.
        ASSERT_EQ(DosSetFilePtr(file, 5000 + round, FILE_BEGIN, &position), NO_ERROR);
        EXPECT_EQ(ReadString(file, 3), bytes.substr(std::size_t(5000 + round), 3));
        // Steps back over the three bytes just read, so the reported position must be the round's
        // start again: 5000 in round 0, 5099 in the last.
        ASSERT_EQ(DosSetFilePtr(file, -3, FILE_CURRENT, &position), NO_ERROR);
        EXPECT_EQ(position, std::uint32_t(5000 + round));
    }
    EXPECT_EQ(DosFileSystemReads() - before, 1u);
    DosClose(file);
}

TEST(DosFileTest, ReadsAcrossBuffersAndStopsAtTheEnd)
{
    FixtureFolder folder;
    std::string bytes;
    for (int i = 0; i < 700000; ++i)
        bytes += char('0' + i % 10);
    HFILE file = 0;
    ASSERT_EQ(OpenForReading(folder.Write("long.ged", bytes), file), NO_ERROR);
    std::uint32_t position = 0;
    // 262140 is four bytes short of 256 KiB (262144), so the ten-byte read that follows takes four
    // bytes before that boundary and six after it.
    ASSERT_EQ(DosSetFilePtr(file, 262140, FILE_BEGIN, &position), NO_ERROR);
    EXPECT_EQ(ReadString(file, 10), bytes.substr(262140, 10));
    // Only 700000 - 262150 = 437850 bytes are left of the 600000 asked for. Running into the end
    // is a short count, not an error.
    EXPECT_EQ(ReadString(file, 600000), bytes.substr(262150));
    EXPECT_EQ(ReadString(file, 10), "");
    const char* peeked = nullptr;
    std::uint32_t got = 0;
    ASSERT_EQ(DosSetFilePtr(file, -4, FILE_END, &position), NO_ERROR);
    ASSERT_EQ(DosPeek(file, 133, &peeked, &got, &position), NO_ERROR);
    EXPECT_EQ(std::string(peeked, got), bytes.substr(bytes.size() - 4));
    EXPECT_EQ(position, std::uint32_t(bytes.size() - 4));
    EXPECT_EQ(DosSetFilePtr(file, -1, FILE_BEGIN, &position), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    // A closed handle stays invalid: a second close and a later read are both refused rather than
    // reaching some other file.
    EXPECT_EQ(DosClose(file), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosRead(file, &got, 1, &got), ERROR_INVALID_HANDLE);
}

TEST(DosFileTest, ReadsAtAPositionWithoutMovingTheFileOrItsBuffer)
{
    FixtureFolder folder;
    std::string bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += char('a' + i % 26);
    HFILE file = 0;
    ASSERT_EQ(OpenForReading(folder.Write("at.ged", bytes), file), NO_ERROR);
    std::uint32_t position = 0;
    ASSERT_EQ(DosSetFilePtr(file, 10, FILE_BEGIN, &position), NO_ERROR);
    // Moves the file on to 15, the place from which the read after the positioned reads must
    // continue.
    EXPECT_EQ(ReadString(file, 5), bytes.substr(10, 5));
    std::string out(200000, '\0');
    std::uint32_t got = 0;
    // The range is larger than what follows it: 300000 - 150000 leaves 150000 bytes of the 200000
    // asked for.
    ASSERT_EQ(DosReadAt(file, 150000, out.data(), 200000, &got), NO_ERROR);
    // Short only at the end of the file.
    EXPECT_EQ(got, 150000u);
    EXPECT_EQ(out.substr(0, got), bytes.substr(150000));
    // A position exactly at the end is still valid and yields no bytes without an error.
    ASSERT_EQ(DosReadAt(file, 300000, out.data(), 10, &got), NO_ERROR);
    EXPECT_EQ(got, 0u);
    // The reads by position left the file where it was.
    EXPECT_EQ(ReadString(file, 5), bytes.substr(15, 5));
    EXPECT_EQ(DosClose(file), NO_ERROR);
    EXPECT_EQ(DosReadAt(file, 0, out.data(), 10, &got), ERROR_INVALID_HANDLE);
}

TEST(DosFileTest, WritesCreateAndReplaceAFile)
{
    FixtureFolder folder;
    std::string path = folder.path + "/SETTINGS.INI";
    // The first round creates the file, the second replaces it with a shorter text. Had the old
    // bytes stayed, the final read would show the tail of the 16-byte text after "second".
    for (const char* text : { "first and longer", "second" }) {
        HFILE file = 0;
        std::uint32_t action = 0;
        ASSERT_EQ(
            DosOpen(path.c_str(), &file, &action, 0, FILE_NORMAL,
                OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS, OPEN_ACCESS_WRITEONLY, nullptr),
            NO_ERROR);
        std::uint32_t written = 0;
        ASSERT_EQ(DosWrite(file, text, std::uint32_t(std::strlen(text)), &written), NO_ERROR);
        EXPECT_EQ(written, std::strlen(text));
        // The handle was opened for writing only, so a read through it is refused as if the handle
        // were invalid.
        EXPECT_EQ(DosRead(file, &written, 1, &written), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosClose(file), NO_ERROR);
    }
    HFILE file = 0;
    ASSERT_EQ(OpenForReading(path, file), NO_ERROR);
    EXPECT_EQ(ReadString(file, 100), "second");
    DosClose(file);
}

TEST(DosFileTest, ACheckFindsTheFileChangedOnDiskAndKeepsSayingSo)
{
    const std::string before = "0 HEAD\n0 @I1@ INDI\n0 TRLR\n";
    // Differs from the first text in one digit only, so the file's size gives no hint of the
    // change.
    const std::string sameSize = "0 HEAD\n0 @I2@ INDI\n0 TRLR\n";
    const FileChange changes[] = { FileChange::RewrittenSameSize, FileChange::RewrittenOtherSize,
        FileChange::ReplacedByRename, FileChange::Removed, FileChange::Truncated };
    for (bool checkedBefore : { true, false }) {
        for (FileChange change : changes) {
            SCOPED_TRACE(
                std::string(NameOf(change)) + (checkedBefore ? ", checked before" : ", first check after"));
            FixtureFolder folder;
            std::string path = folder.Write("family.ged", before);
            // Checked from before the change, a write is seen even when the
            // clock has not moved on since the file was made; checked only after
            // it, by the file's time, which a file's age lets move.
            if (!checkedBefore)
                MakeOld(path);
            HFILE file = 0;
            ASSERT_EQ(OpenForReading(path, file), NO_ERROR);
            if (checkedBefore) {
                EXPECT_EQ(DosCheckFile(file), NO_ERROR);
            }
            // The fourth argument matters only to the truncation, which keeps seven bytes, exactly
            // the line "0 HEAD\n".
            ChangeFile(path, change, change == FileChange::RewrittenSameSize ? sameSize : "0 HEAD\n", 7);
            EXPECT_EQ(DosCheckFile(file), ERROR_FILE_CHANGED);
            // Putting the old text back does not make the index fit again.
            folder.Write("family.ged", before);
            EXPECT_EQ(DosCheckFile(file), ERROR_FILE_CHANGED);
            DosClose(file);
        }
    }
}

TEST(DosFileTest, ACheckPassesWhatLeavesTheBytesAlone)
{
    FixtureFolder folder;
    std::string path = folder.Write("family.ged", "0 HEAD\n0 TRLR\n");
    std::string other = folder.Write("other.ged", "0 HEAD\n");
    HFILE file = 0;
    ASSERT_EQ(OpenForReading(path, file), NO_ERROR);
    EXPECT_EQ(DosCheckFile(file), NO_ERROR);
    std::string text = ReadString(file, 100);
    // A chmod moves the file's status-change time but not its contents, so a check must not take
    // that time alone for a change.
    ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
    // Rewriting and then removing a neighbour alters the folder, and this must not count against
    // the open file.
    folder.Write("other.ged", "0 HEAD\n0 TRLR\n");
    ASSERT_EQ(::unlink(other.c_str()), 0);
    // Asked twice, because a passed check must not itself make the next one fail.
    EXPECT_EQ(DosCheckFile(file), NO_ERROR);
    EXPECT_EQ(DosCheckFile(file), NO_ERROR);
    EXPECT_EQ(DosCheckFile(0), ERROR_INVALID_HANDLE);
    DosClose(file);
    EXPECT_EQ(DosCheckFile(file), ERROR_INVALID_HANDLE);
}

TEST(DosFileTest, WritingReplacesOnlyARegularFileAndNeverFollowsALink)
{
    FixtureFolder folder;
    std::string target = folder.path + "/target";
    std::string path = folder.path + "/SETTINGS.INI";
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so both paths are handed
        // in as arguments.
        void (*make)(const std::string& path, const std::string& target);
        std::uint32_t refusal;
    } cases[] = {
        { "a link to a file",
            [](const std::string& path, const std::string& target) {
                std::ofstream(target) << "kept";
                ::symlink(target.c_str(), path.c_str());
            },
            ERROR_ACCESS_DENIED },
        { "a link to nothing",
            [](const std::string& path, const std::string& target) { ::symlink(target.c_str(), path.c_str()); },
            ERROR_ACCESS_DENIED },
        { "a named pipe", [](const std::string& path, const std::string&) { ::mkfifo(path.c_str(), 0600); },
            ERROR_ACCESS_DENIED },
        { "a folder", [](const std::string& path, const std::string&) { ::mkdir(path.c_str(), 0700); },
            ERROR_ACCESS_DENIED },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes a link itself, not what it points to, so the target needs its own removal. If
        // the first case's target stayed, "a link to nothing" would point to a file.
        std::filesystem::remove_all(path);
        std::filesystem::remove(target);
        c.make(path, target);
        std::vector<std::string> before = Names(folder.path);
        HFILE file = 0;
        EXPECT_EQ(OpenForReplacing(path, file), c.refusal);
        EXPECT_EQ(file, 0u);
        // Equal listings rule out a leftover working file and also a target newly created through
        // the dangling link.
        EXPECT_EQ(Names(folder.path), before);
        // The target exists only in the first case; its text must not have been overwritten
        // through the link.
        if (std::filesystem::exists(target)) {
            std::string kept;
            std::ifstream(target) >> kept;
            EXPECT_EQ(kept, "kept");
        }
    }
}

TEST(DosFileTest, AFailedWriteLeavesTheOldFileAndNothingElse)
{
    FixtureFolder folder;
    std::string path = folder.Write("SETTINGS.INI", "the old settings");
    ::chmod(path.c_str(), 0640);
    HFILE file = 0;
    ASSERT_EQ(OpenForReplacing(path, file), NO_ERROR);
    std::string text(200, 'n');
    std::uint32_t written = 0;
    {
        // The limit covers the write alone: 200 bytes against 100 allowed. It is lifted before the
        // close, so the error that the close reports must be remembered from the failed write.
        FileSizeLimit diskFull(100);
        EXPECT_EQ(DosWrite(file, text.data(), std::uint32_t(text.size()), &written), ERROR_WRITE_FAULT);
    }
    EXPECT_EQ(DosClose(file), ERROR_WRITE_FAULT);
    ASSERT_EQ(OpenForReading(path, file), NO_ERROR);
    EXPECT_EQ(ReadString(file, 100), "the old settings");
    DosClose(file);
    EXPECT_EQ(Names(folder.path), std::vector<std::string> { "SETTINGS.INI" });

    // Until it is closed the old file is what readers see; then the new one, with the old permissions.
    ASSERT_EQ(OpenForReplacing(path, file), NO_ERROR);
    ASSERT_EQ(DosWrite(file, "new", 3, &written), NO_ERROR);
    // A second handle reads the path while the writing handle is still open; the close below is
    // what puts the new text under the name.
    HFILE reader = 0;
    ASSERT_EQ(OpenForReading(path, reader), NO_ERROR);
    EXPECT_EQ(ReadString(reader, 100), "the old settings");
    DosClose(reader);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    ASSERT_EQ(OpenForReading(path, file), NO_ERROR);
    EXPECT_EQ(ReadString(file, 100), "new");
    DosClose(file);
    struct stat status { };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask strips the file type bits. 0640 was set by hand above, so finding it again shows
    // that the mode was carried over to the new contents.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(folder.path), std::vector<std::string> { "SETTINGS.INI" });
}

TEST(DosFileTest, AReadThatMayNotFollowALinkRefusesOne)
{
    FixtureFolder folder;
    std::string target = folder.Write("tree.ged", "0 HEAD\r");
    std::string link = folder.path + "/linked.ged";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    HFILE file = 0;
    // Without the flag the same link opens, so the refusal below is due to OPEN_FLAGS_NOFOLLOW and
    // not to the link or its target.
    ASSERT_EQ(OpenForReading(link, file), NO_ERROR);
    DosClose(file);
    std::uint32_t action = 0;
    EXPECT_EQ(DosOpen(link.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                  OPEN_ACCESS_READONLY | OPEN_FLAGS_NOFOLLOW, nullptr),
        ERROR_OPEN_FAILED);
    EXPECT_EQ(file, 0u);
    // The counterpart: the flag must not stop an ordinary file from being opened by its own name.
    ASSERT_EQ(DosOpen(target.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                  OPEN_ACCESS_READONLY | OPEN_FLAGS_NOFOLLOW, nullptr),
        NO_ERROR);
    DosClose(file);
}

} // namespace
