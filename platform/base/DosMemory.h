// Memory objects reserved whole and committed page by page: reserved address
// space costs nothing until it is committed, and a write past the committed part
// faults instead of spoiling something else.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::uint32_t PAG_READ = 0x0001;
constexpr std::uint32_t PAG_WRITE = 0x0002;
constexpr std::uint32_t PAG_COMMIT = 0x0010;
constexpr std::uint32_t PAG_DECOMMIT = 0x0020;
constexpr std::size_t PageSize = 4096;

constexpr std::uint32_t ERROR_INVALID_ADDRESS = 487;

// Reserves size bytes (rounded up to whole pages); with PAG_COMMIT they are
// committed at once. Committed memory reads as zeros.
std::uint32_t DosAllocMem(void** base, std::size_t size, std::uint32_t flags);
// Commits (PAG_COMMIT) or decommits (PAG_DECOMMIT) the pages of [address, address + size),
// which must lie inside one reserved object.
std::uint32_t DosSetMem(void* address, std::size_t size, std::uint32_t flags);
// Moves the pages of [from, from + size) to [to, to + size), both committed and
// inside the same object, without copying their bytes; the pages at from stay committed and
// read as zeros, holding no memory. The ranges must not overlap. On an error the
// pages at to are committed but their bytes undefined, and those at from are as
// they were: the caller copies instead.
std::uint32_t DosMovePages(void* to, void* from, std::size_t size);
// Releases an object that DosAllocMem returned.
std::uint32_t DosFreeMem(void* base);
