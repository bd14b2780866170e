// Name formatting: the label a NAME value is listed and sorted under.
#include "engine/NameFormatting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameFormattingTest, FormatsTheLabelTable)
{
    struct Case {
        std::string name;
        std::string label;
    } cases[] = {
        { "Anna Maria /Berg/", "Berg, Anna Maria " },
        { "Karl_Otto /von_Hallen/ Jr.", "von Hallen, Karl Otto " },
        { "/Lindqvist/", "?, Lindqvist" },
        { "Per Olof Nilsson", "?, Per Olof Nilsson" },
        { "Ida /Ek/ /x/", "Ek, Ida " },
        { "Wilhelmina Theodora Augusta /Fredriksson-Lindstroem/",
            "Fredriksson-Lindstroem, Wilhelmina Theod" },
        { "J\x94rgen /M\x81ller/", "Mller, Jrgen " },
        { "", "?, " },
        { "Karl\tJohan /Berg/", "Berg, KarlJohan " },
        { "//Anna//Berg//", "Berg, Anna" },
        { "Anna /Berg", "Berg, Anna " },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatName(c.name), c.label) << c.name;
        EXPECT_EQ(FormattedName, c.label);
    }
}

TEST(NameFormattingTest, CutsTheLabelAfterForty)
{
    // Surname of 30, ", " and a given name of 8 make exactly 40.
    std::string surname(30, 's');
    EXPECT_EQ(FormatName("Given123 /" + surname + "/").view(), surname + ", Given123");
    EXPECT_EQ(FormatName("Given1234 /" + surname + "/").view(), surname + ", Given123");
    std::string longest(120, 'x');
    EXPECT_EQ(FormatName(longest + " /" + longest + "/").view(), std::string(40, 'x'));
    // Only the first 255 characters of a value are looked at.
    EXPECT_EQ(FormatName(std::string(300, 'y') + " /Berg/").view(), "?, " + std::string(37, 'y'));
}

} // namespace
