// What other programs do to a GEDCOM file that we have open: they write it again
// in place, export a new version over it, rename a new version onto its name,
// remove it or cut it short. For the tests that the change is noticed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A file is mostly opened long after it was last written. A test's file is
// made an hour old, so that writing it again moves its time even within the
// clock's tick.
inline void MakeOld(const std::string& path)
{
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    struct timespec times[2] = { info.st_atim, info.st_mtim };
    times[1].tv_sec -= 3600;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

enum class FileChange { RewrittenSameSize, RewrittenOtherSize, ReplacedByRename, Removed, Truncated };

inline const char* NameOf(FileChange change)
{
    switch (change) {
    case FileChange::RewrittenSameSize:
        return "rewritten in place, same size";
    case FileChange::RewrittenOtherSize:
        return "rewritten, other size";
    case FileChange::ReplacedByRename:
        return "replaced by rename";
    case FileChange::Removed:
        return "removed";
    case FileChange::Truncated:
        return "truncated";
    }
    return "";
}

// Changes the file at path. A rewrite or a replacement puts `text` there (for
// RewrittenSameSize it must be as long as the file, which is written over
// without being cut first); a truncation keeps `keep` bytes.
inline void ChangeFile(const std::string& path, FileChange change, const std::string& text, off_t keep = 0)
{
    switch (change) {
    case FileChange::RewrittenSameSize: {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(0, std::ios::end);
        ASSERT_EQ(std::size_t(out.tellp()), text.size())
            << "a same-size rewrite needs text of the file's size";
        out.seekp(0);
        out.write(text.data(), std::streamsize(text.size()));
        break;
    }
    case FileChange::RewrittenOtherSize:
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        break;
    case FileChange::ReplacedByRename: {
        std::string fresh = path + ".new";
        std::ofstream(fresh, std::ios::binary | std::ios::trunc) << text;
        ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
        break;
    }
    case FileChange::Removed:
        ASSERT_EQ(::unlink(path.c_str()), 0);
        break;
    case FileChange::Truncated:
        ASSERT_EQ(::truncate(path.c_str(), keep), 0);
        break;
    }
}
