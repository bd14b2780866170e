// Fixture files for the engine's and the queries' tests: each test writes the
// GEDCOM text it needs into a temporary folder of its own and opens it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/FileOpening.h"
#include "engine/IndexThread.h"
#include "engine/LineReader.h"
#include "engine/RecordIndex.h"
#include "platform/base/DosFile.h"
#include "platform/win/WinCore.h"
#include "tests/OrdinaryUser.h"

class FixtureFolder {
public:
    FixtureFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kinscroll-test-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data()))
            path = made;
    }
    ~FixtureFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    FixtureFolder(const FixtureFolder&) = delete;
    FixtureFolder& operator=(const FixtureFolder&) = delete;

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::string file = path + "/" + name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }

    std::string path;
};

// Turns lines written with \n into the given line end.
inline std::string WithLineEnds(const std::string& lines, const std::string& end)
{
    std::string out;
    for (char c : lines) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

// Waits a bounded time for the indexing of the file just opened.
inline bool WaitForIndex(int milliseconds = 10000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!IndexingDone.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WaitIndexThread();
    return true;
}

// Opens a fixture through OpenGedFile and waits for its index.
inline bool OpenAndIndex(const std::string& path)
{
    return OpenGedFile(path.c_str()) == 1 && WaitForIndex();
}

// Makes a fixture the file the line reader reads, without the header checks.
inline HFILE ReadFrom(const std::string& path)
{
    if (GedFile != 0)
        DosClose(GedFile);
    GedFile = 0;
    HFILE file = 0;
    ULONG action = 0;
    DosOpen(path.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY,
        nullptr);
    GedFile = file;
    CurrentLine = GedLine {};
    return file;
}


// Positions from here on do not fit a signed 32-bit number.
constexpr std::uint64_t TwoGiB = std::uint64_t(1) << 31;

// Writes a file that begins with head and holds tail from offset on. The bytes
// between are a hole, which costs no disk, so offset may lie past 2 GiB.
inline std::string WriteSparse(
    const FixtureFolder& folder, const std::string& name, const std::string& head, std::uint64_t offset,
    const std::string& tail)
{
    std::string path = folder.Write(name, head);
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    bool written = descriptor >= 0
        && ::pwrite(descriptor, tail.data(), tail.size(), off_t(offset)) == ssize_t(tail.size());
    if (descriptor >= 0)
        ::close(descriptor);
    return written ? path : std::string();
}

// Makes the file the one the readers read and indexes it from offset on, as the
// indexing pass does, then builds the lookups: the records after a hole are
// indexed without reading the hole.
inline bool IndexFrom(const std::string& path, std::uint64_t offset)
{
    if (path.empty() || ReadFrom(path) == 0)
        return false;
    RenewIndexTables(65536);
    ULONG position = 0;
    if (DosSetFilePtr(GedFile, std::int64_t(offset), FILE_BEGIN, &position) != NO_ERROR)
        return false;
    IndexLines();
    return BuildIdLookups();
}

// The positions a lookup gives for its key, in the order it gives them.
inline std::vector<ULONG> MatchPositions(IndexMatches matches)
{
    std::vector<ULONG> found;
    ULONG position = 0;
    while (matches.Next(position))
        found.push_back(position);
    return found;
}

// What a lookup must give: every position of the list whose entry has the key, in list order.
inline std::vector<ULONG> WalkPositions(const ULONG* list, ULONG count, std::string_view key)
{
    std::vector<ULONG> found;
    for (ULONG position = 0; position < count; ++position) {
        if (RecordTable[list[position]].id == key)
            found.push_back(position);
    }
    return found;
}
