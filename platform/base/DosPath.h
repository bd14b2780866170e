// Full path names: what a path names, written out from the root.
#pragma once

#include <cstdint>

constexpr std::uint32_t FIL_QUERYFULLNAME = 5;

// With FIL_QUERYFULLNAME, writes the absolute, normalised form of path into
// buffer (no "." or ".." parts, no doubled slashes); the file need not exist.
// ERROR_BUFFER_OVERFLOW when the result and its terminator do not fit in size.
std::uint32_t DosQueryPathInfo(const char* path, std::uint32_t level, void* buffer, std::uint32_t size);
