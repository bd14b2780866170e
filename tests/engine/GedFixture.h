// Fixture files for the engine's and the queries' tests: each test writes the
// GEDCOM text it needs into a temporary folder of its own and opens it.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/FileOpening.h"
#include "engine/IndexThread.h"
#include "engine/LineReader.h"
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

