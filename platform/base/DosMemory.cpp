// Reserve with an inaccessible mapping, commit by making its pages readable and
// writable, decommit by giving the pages back and making them inaccessible again;
// the mapping is never backed by memory before it is committed.
#include "platform/base/DosMemory.h"

#include "platform/base/DosFile.h"

#include <map>
#include <mutex>
#include <sys/mman.h>

namespace {

std::mutex ObjectsLock;
std::map<std::uintptr_t, std::size_t> Objects; // base address -> reserved bytes

std::size_t WholePages(std::size_t size)
{
    return (size + PageSize - 1) / PageSize * PageSize;
}

} // namespace

std::uint32_t DosAllocMem(void** base, std::size_t size, std::uint32_t flags)
{
    if (!base || size == 0 || size > (std::size_t(1) << 46))
        return ERROR_INVALID_PARAMETER;
    std::size_t reserved = WholePages(size);
    int protection = (flags & PAG_COMMIT) ? PROT_READ | PROT_WRITE : PROT_NONE;
    void* object = ::mmap(nullptr, reserved, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (object == MAP_FAILED)
        return ERROR_NOT_ENOUGH_MEMORY;
    std::lock_guard<std::mutex> hold(ObjectsLock);
    Objects[reinterpret_cast<std::uintptr_t>(object)] = reserved;
    *base = object;
    return NO_ERROR;
}

std::uint32_t DosSetMem(void* address, std::size_t size, std::uint32_t flags)
{
    auto start = reinterpret_cast<std::uintptr_t>(address);
    if (size == 0 || start % PageSize != 0)
        return ERROR_INVALID_PARAMETER;
    {
        std::lock_guard<std::mutex> hold(ObjectsLock);
        auto object = Objects.upper_bound(start);
        if (object == Objects.begin())
            return ERROR_INVALID_ADDRESS;
        --object;
        if (start + WholePages(size) > object->first + object->second || start + size < start)
            return ERROR_INVALID_ADDRESS;
    }
    if (flags & PAG_DECOMMIT) {
        // The pages are given back first, which threads may do side by side; the
        // protection that makes them fault is then changed over pages no longer there.
        if (::madvise(address, WholePages(size), MADV_DONTNEED) != 0
            || ::mprotect(address, WholePages(size), PROT_NONE) != 0)
            return ERROR_NOT_ENOUGH_MEMORY;
        return NO_ERROR;
    }
    if (!(flags & PAG_COMMIT))
        return ERROR_INVALID_PARAMETER;
    if (::mprotect(address, WholePages(size), PROT_READ | PROT_WRITE) != 0)
        return ERROR_NOT_ENOUGH_MEMORY;
    return NO_ERROR;
}

namespace {

// Whether [address, address + size) lies inside one reserved object.
bool InsideOneObject(std::uintptr_t start, std::size_t size)
{
    std::lock_guard<std::mutex> hold(ObjectsLock);
    auto object = Objects.upper_bound(start);
    if (object == Objects.begin())
        return false;
    --object;
    return start + size >= start && start + size <= object->first + object->second;
}

} // namespace

std::uint32_t DosMovePages(void* to, void* from, std::size_t size)
{
    auto target = reinterpret_cast<std::uintptr_t>(to);
    auto source = reinterpret_cast<std::uintptr_t>(from);
    if (size == 0 || size % PageSize != 0 || target % PageSize != 0 || source % PageSize != 0
        || (target < source + size && source < target + size))
        return ERROR_INVALID_PARAMETER;
    if (!InsideOneObject(target, size) || !InsideOneObject(source, size))
        return ERROR_INVALID_ADDRESS;
    // The page tables move; the source keeps its place in the reservation, empty.
    void* moved = ::mremap(from, size, size, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, to);
    if (moved == to)
        return NO_ERROR;
    // A failed move may have taken the target out of the reservation already:
    // it is mapped again, committed, unless it is still there.
    void* again = ::mmap(to, size, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (again != MAP_FAILED && again != to)
        ::munmap(again, size);
    return ERROR_NOT_ENOUGH_MEMORY;
}

std::uint32_t DosFreeMem(void* base)
{
    auto start = reinterpret_cast<std::uintptr_t>(base);
    std::size_t reserved = 0;
    {
        std::lock_guard<std::mutex> hold(ObjectsLock);
        auto object = Objects.find(start);
        if (object == Objects.end())
            return ERROR_INVALID_ADDRESS;
        reserved = object->second;
        Objects.erase(object);
    }
    ::munmap(base, reserved);
    return NO_ERROR;
}
