// Strings and messages loaded by id into fixed buffers.
#include <gtest/gtest.h>

#include "platform/win/Resources.h"

// Fills a small ResourceSet and checks the lookups by id: text is cut to fit the caller's buffer
// with its terminator, the return value counts the characters copied, and an unknown id gives 0.
TEST(Resources, TextsAreCutToTheBufferAndMissingOnesAreEmpty)
{
    ResourceSet set;
    set.strings = { { 3, "PMKINS.HLP" }, { 5, "PMKinscroll Help" } };
    set.messages = { { 10, "Failed to load help manager." } };
    WinSetResources(&set);
    char buffer[20];
    EXPECT_EQ(WinLoadString(1, 0, 5, sizeof buffer, buffer), 16);
    EXPECT_STREQ(buffer, "PMKinscroll Help");
    char small[8];
    // One of the 8 bytes holds the terminator, so 7 characters fit.
    EXPECT_EQ(WinLoadMessage(1, 0, 10, sizeof small, small), 7);
    EXPECT_STREQ(small, "Failed ");
    EXPECT_EQ(WinLoadString(1, 0, 4, sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(WinLoadMessage(1, 0, 3, sizeof buffer, buffer), 0);
    EXPECT_EQ(WinLoadString(1, 0, 3, 0, buffer), 0);
    WinSetResources(nullptr);
    EXPECT_EQ(WinLoadString(1, 0, 3, sizeof buffer, buffer), 0);
}
