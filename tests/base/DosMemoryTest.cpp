// Memory reserved whole and committed page by page.
#include "platform/base/DosMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/base/DosFile.h"

namespace {

// Exercises memory that is reserved as an address range first and given usable pages afterwards.
// Each test reserves a range with DosAllocMem, commits pages in it through DosSetMem, looks at the
// bytes directly and frees the range by its base address. Refusals are checked by their error
// codes, while touching a page that is not committed is expected to end the process and so runs as
// a death test.
TEST(DosMemoryTest, CommittedPagesReadAsZerosAndHoldWhatIsWritten)
{
    void* base = nullptr;
    // Reserves 64 GiB but commits two pages, so a reservation must not need that much real memory.
    ASSERT_EQ(DosAllocMem(&base, std::size_t(1) << 36, PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_EQ(DosSetMem(base, 2 * PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    auto* bytes = static_cast<unsigned char*>(base);
    for (std::size_t i = 0; i < 2 * PageSize; ++i)
        ASSERT_EQ(bytes[i], 0);
    std::memset(bytes, 0x5A, 2 * PageSize);
    EXPECT_EQ(bytes[2 * PageSize - 1], 0x5A);
    EXPECT_EQ(DosFreeMem(base), NO_ERROR);
    // The base names no reservation once it is freed, so freeing it again is an error.
    EXPECT_EQ(DosFreeMem(base), ERROR_INVALID_ADDRESS);
}

TEST(DosMemoryTest, CommitsOnlyInsideTheReservation)
{
    void* base = nullptr;
    ASSERT_EQ(DosAllocMem(&base, 3 * PageSize, PAG_READ | PAG_WRITE), NO_ERROR);
    char* bytes = static_cast<char*>(base);
    // The third page can be committed while the first two are not; commits need not run in order
    // from the base.
    EXPECT_EQ(DosSetMem(bytes + 2 * PageSize, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    EXPECT_EQ(
        DosSetMem(bytes + 3 * PageSize, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), ERROR_INVALID_ADDRESS);
    // Starts on the last reserved page but runs one page past the end, so the whole request is
    // refused.
    EXPECT_EQ(DosSetMem(bytes + 2 * PageSize, 2 * PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE),
        ERROR_INVALID_ADDRESS);
    // This address lies inside the range, but it is not on a page boundary, which gives a
    // different error from being outside.
    EXPECT_EQ(DosSetMem(bytes + 1, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), ERROR_INVALID_PARAMETER);
    DosFreeMem(base);
}

// Pages moved without copying hold their bytes in their new place; the old
// place stays committed and reads as zeros, and the pages beside both keep theirs.
TEST(DosMemoryTest, MovedPagesTakeTheirBytesAlongAndLeaveZeros)
{
    void* base = nullptr;
    ASSERT_EQ(DosAllocMem(&base, 16 * PageSize, PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_EQ(DosSetMem(base, 16 * PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    auto* bytes = static_cast<unsigned char*>(base);
    // Each page is filled with its number plus one: page 0 holds 1 and page 9 holds 10. No page
    // starts as zero, so a zero later can only mean an emptied page.
    for (std::size_t i = 0; i < 16 * PageSize; ++i)
        bytes[i] = static_cast<unsigned char>(i / PageSize + 1);
    // Pages 9, 10 and 11 go to 2, 3 and 4. Page 2 must then hold 10 and page 4 hold 12, while 1,
    // 5, 8 and 12 are the untouched neighbours.
    ASSERT_EQ(DosMovePages(bytes + 2 * PageSize, bytes + 9 * PageSize, 3 * PageSize), NO_ERROR);
    struct PageCase {
        std::size_t page;
        unsigned char holds;
    };
    for (PageCase page : { PageCase { 1, 2 }, PageCase { 2, 10 }, PageCase { 4, 12 }, PageCase { 5, 6 },
             PageCase { 8, 9 }, PageCase { 9, 0 }, PageCase { 11, 0 }, PageCase { 12, 13 } }) {
        const unsigned char* at = bytes + page.page * PageSize;
        EXPECT_EQ(std::count(at, at + PageSize, page.holds), long(PageSize)) << page.page;
    }
    // Page 10 was moved away, yet its old place must still accept writes.
    bytes[10 * PageSize] = 7;
    EXPECT_EQ(bytes[10 * PageSize], 7);
    struct RefusedCase {
        std::size_t to;
        std::size_t from;
        std::size_t size;
        std::uint32_t result;
    };
    // In order: pages 0 to 2 overlap 2 to 4, the destination is off a page boundary, the size is
    // not whole pages, and the source runs past page 15, the last one.
    for (RefusedCase refused : { RefusedCase { 0, 2 * PageSize, 3 * PageSize, ERROR_INVALID_PARAMETER },
             RefusedCase { 1, 8 * PageSize, PageSize, ERROR_INVALID_PARAMETER },
             RefusedCase { 0, 8 * PageSize, PageSize + 1, ERROR_INVALID_PARAMETER },
             RefusedCase { 0, 15 * PageSize, 2 * PageSize, ERROR_INVALID_ADDRESS } })
        EXPECT_EQ(DosMovePages(bytes + refused.to, bytes + refused.from, refused.size), refused.result);
    EXPECT_EQ(bytes[0], 1);
    DosFreeMem(base);
}

TEST(DosMemoryDeathTest, AWritePastTheCommittedPartFaults)
{
    void* base = nullptr;
    ASSERT_EQ(DosAllocMem(&base, 4 * PageSize, PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_EQ(DosSetMem(base, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    // Volatile keeps the compiler from dropping the stores whose only purpose is to touch the
    // page.
    volatile char* bytes = static_cast<char*>(base);
    bytes[PageSize - 1] = 1;
    // The faulting store runs in a child process, so this one lives on to free the memory.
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
    // Reading must fault as well as writing, here on the last byte of the decommitted page.
    EXPECT_DEATH((void)bytes[2 * PageSize - 1], "");
    EXPECT_EQ(bytes[PageSize - 1], 0x5A);
    EXPECT_EQ(bytes[2 * PageSize], 0x5A);
    ASSERT_EQ(DosSetMem(const_cast<char*>(bytes) + PageSize, PageSize, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    const char* page = const_cast<const char*>(bytes) + PageSize;
    // The whole page is counted, so a single 0x5A left over from before the decommit would fail
    // the test.
    EXPECT_EQ(std::count(page, page + PageSize, 0), long(PageSize));
    DosFreeMem(base);
}

} // namespace
