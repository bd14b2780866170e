// Thread ordinals: the main thread's is 1, other threads count up from 2 in
// the order they first ask, and no two threads share one.
#include "platform/base/ThreadOrdinal.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The join makes the ordinal readable without a race. The thread has ended on return, so repeated
// calls also show that numbers are not reused.
unsigned long OrdinalOfNewThread()
{
    unsigned long ordinal = 0;
    std::thread thread([&] { ordinal = CurrentThreadOrdinal(); });
    thread.join();
    return ordinal;
}

TEST(ThreadOrdinalTest, MainThreadIsOneEvenWhenAnotherThreadAsksFirst)
{
    unsigned long first = OrdinalOfNewThread();
    // Not exactly 2, since earlier tests in the same process may have taken numbers.
    EXPECT_GE(first, 2u);
    EXPECT_EQ(CurrentThreadOrdinal(), 1u);
    EXPECT_EQ(CurrentThreadOrdinal(), 1u);
}

TEST(ThreadOrdinalTest, LaterThreadsTakeTheNextNumbersAndKeepTheirs)
{
    // Later numbers are checked relative to this one: if it is 2, the next are 3 and 4, then 5
    // twice.
    unsigned long first = OrdinalOfNewThread();
    EXPECT_EQ(OrdinalOfNewThread(), first + 1);
    EXPECT_EQ(OrdinalOfNewThread(), first + 2);

    unsigned long again[2] = {};
    std::thread thread([&] {
        again[0] = CurrentThreadOrdinal();
        again[1] = CurrentThreadOrdinal();
    });
    thread.join();
    EXPECT_EQ(again[0], first + 3);
    EXPECT_EQ(again[1], again[0]);
}

TEST(ThreadOrdinalTest, ThreadsAskingTogetherGetDistinctOrdinals)
{
    constexpr int Count = 8;
    std::vector<unsigned long> ordinals(Count);
    std::vector<std::thread> threads;
    // Each thread writes only its own element of a vector already at full size, so no lock is
    // needed.
    for (int i = 0; i < Count; ++i)
        threads.emplace_back([&ordinals, i] { ordinals[i] = CurrentThreadOrdinal(); });
    for (std::thread& thread : threads)
        thread.join();
    std::sort(ordinals.begin(), ordinals.end());
    EXPECT_GE(ordinals.front(), 2u);
    EXPECT_EQ(std::adjacent_find(ordinals.begin(), ordinals.end()), ordinals.end());
    // Eight distinct numbers spanning 7 leave no gap, as in 6 to 13.
    EXPECT_EQ(ordinals.back() - ordinals.front(), static_cast<unsigned long>(Count - 1));
}

} // namespace
