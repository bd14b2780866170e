// Fixed texts: a copy from a text of another size keeps what fits and nothing
// past the field.
#include "platform/base/FixedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FixedTextTest, ACopyFromAnotherSizeKeepsWhatFits)
{
    const std::string texts[] = { "", "@I1@", std::string(4, 'x'), std::string(5, 'y'), std::string(255, 'z') };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        FixedText<256> wide(text);
        FixedText<5> narrow;
        narrow = wide;
        EXPECT_EQ(narrow.view(), text.substr(0, 4));
        FixedText<256> back;
        back = narrow;
        EXPECT_EQ(back.view(), text.substr(0, 4));
    }
}

TEST(FixedTextTest, ACopyWritesNothingPastItsTerminator)
{
    FixedText<8> field("ABCDEFG");
    FixedText<256> shorter("xy");
    field = shorter;
    EXPECT_EQ(field.view(), "xy");
    EXPECT_EQ(field[2], '\0');
    EXPECT_EQ(field[3], 'D');
    EXPECT_EQ(field[7], '\0');
}

} // namespace
