// Memory reserved whole and committed page by page.
#include "platform/base/DosMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/base/DosFile.h"

namespace {

TEST(DosMemoryTest, CommittedPagesReadAsZerosAndHoldWhatIsWritten)
{
    void* base = nullptr;
    ASSERT_EQ(DosAllocMem(&base, std::size_t(1) << 36, PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_EQ(DosSetMem(base, 2 * PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    auto* bytes = static_cast<unsigned char*>(base);
    for (std::size_t i = 0; i < 2 * PageSize; ++i)
        ASSERT_EQ(bytes[i], 0);
    std::memset(bytes, 0x5A, 2 * PageSize);
    EXPECT_EQ(bytes[2 * PageSize - 1], 0x5A);
    EXPECT_EQ(DosFreeMem(base), NO_ERROR);
    EXPECT_EQ(DosFreeMem(base), ERROR_INVALID_ADDRESS);
}

TEST(DosMemoryTest, CommitsOnlyInsideTheReservation)
{
    void* base = nullptr;
    ASSERT_EQ(DosAllocMem(&base, 3 * PageSize, PAG_READ | PAG_WRITE), NO_ERROR);
    char* bytes = static_cast<char*>(base);
    EXPECT_EQ(DosSetMem(bytes + 2 * PageSize, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    EXPECT_EQ(
        DosSetMem(bytes + 3 * PageSize, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosSetMem(bytes + 2 * PageSize, 2 * PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE),
        ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosSetMem(bytes + 1, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), ERROR_INVALID_PARAMETER);
    DosFreeMem(base);
}

TEST(DosMemoryDeathTest, AWritePastTheCommittedPartFaults)
{
    void* base = nullptr;
    ASSERT_EQ(DosAllocMem(&base, 4 * PageSize, PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_EQ(DosSetMem(base, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    volatile char* bytes = static_cast<char*>(base);
    bytes[PageSize - 1] = 1;
    EXPECT_DEATH(bytes[PageSize] = 1, "");
    DosFreeMem(base);
}

// A decommitted page gives its memory back: touching it faults, and committed
// again it reads as zeros, while the pages beside it keep what they hold.
TEST(DosMemoryDeathTest, ADecommittedPageFaultsAndComesBackAsZeros)
{
    void* base = nullptr;
    ASSERT_EQ(DosAllocMem(&base, 3 * PageSize, PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_EQ(DosSetMem(base, 3 * PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    volatile char* bytes = static_cast<char*>(base);
    std::memset(base, 0x5A, 3 * PageSize);
    ASSERT_EQ(DosSetMem(const_cast<char*>(bytes) + PageSize, PageSize, PAG_DECOMMIT), NO_ERROR);
    EXPECT_DEATH(bytes[PageSize] = 1, "");
    EXPECT_DEATH((void)bytes[2 * PageSize - 1], "");
    EXPECT_EQ(bytes[PageSize - 1], 0x5A);
    EXPECT_EQ(bytes[2 * PageSize], 0x5A);
    ASSERT_EQ(DosSetMem(const_cast<char*>(bytes) + PageSize, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    const char* page = const_cast<const char*>(bytes) + PageSize;
    EXPECT_EQ(std::count(page, page + PageSize, 0), long(PageSize));
    DosFreeMem(base);
}

} // namespace
