// Reading help libraries, good and broken.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/win/HelpLibrary.h"

namespace {

// Writes small help libraries to a temporary file and reads them back with LoadHelpLibrary. A good
// text has to come out as panels made of blocks, and blocks made of spans; a broken one has to
// give false, an error that names the line, and no panels. The path depends only on the process
// id, so each call overwrites the file of the one before, and a test removes it once it has loaded
// it.
std::string WriteLibrary(const std::string& text)
{
    std::string path = std::filesystem::temp_directory_path().string() + "/kinscroll-help-"
        + std::to_string(getpid()) + ".hlp";
    // Binary mode keeps "\r\n" and zero bytes as given. The unnamed stream closes at the end of
    // the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

TEST(HelpLibrary, PanelsHoldParagraphsLinesAsTheyStandAndLinks)
{
    std::string path = WriteLibrary("# comment\n"
                                    "\n"
                                    ":panel 2100 Using the main window\r\n"
                                    ":index main window\n"
                                    "The panel shows one person.\n"
                                    "See {2210|finding a person} too.\n"
                                    "\n"
                                    "  F7    previous person\n"
                                    "  F8    next person\n"
                                    "Last words.\n"
                                    ":panel 2210 Finding a person\n"
                                    "Type the id.\n");
    HelpLibrary library;
    std::string error;
    ASSERT_TRUE(LoadHelpLibrary(path, library, error)) << error;
    ASSERT_EQ(library.panels.size(), 2u);
    const HelpPanel* panel = library.Find(2100);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->title, "Using the main window");
    // The title is an index entry of its own and comes before those of the :index lines.
    EXPECT_EQ(panel->indexEntries, (std::vector<std::string> { "Using the main window", "main window" }));
    ASSERT_EQ(panel->blocks.size(), 3u);
    const HelpBlock& paragraph = panel->blocks[0];
    EXPECT_FALSE(paragraph.verbatim);
    // The two source lines join into one paragraph with a space for the line break, then split
    // around the link: text, link, text.
    ASSERT_EQ(paragraph.spans.size(), 3u);
    EXPECT_EQ(paragraph.spans[0].text, "The panel shows one person. See ");
    EXPECT_EQ(paragraph.spans[1].text, "finding a person");
    EXPECT_EQ(paragraph.spans[1].link, 2210);
    EXPECT_EQ(paragraph.spans[2].text, " too.");
    EXPECT_TRUE(panel->blocks[1].verbatim);
    // Indented lines form one verbatim block. The two leading spaces go, the spacing inside stays,
    // and the lines are kept apart by a newline within a single span.
    EXPECT_EQ(panel->blocks[1].spans[0].text, "F7    previous person\nF8    next person");
    EXPECT_EQ(panel->blocks[2].spans[0].text, "Last words.");
    EXPECT_EQ(library.Find(4163), nullptr);
    std::remove(path.c_str());
}

TEST(HelpLibrary, BrokenLibrariesAreRefusedWithTheLine)
{
    using namespace std::string_literals;
    struct Case {
        // A std::string and not a char pointer, because one case holds a zero byte; the s suffix
        // on that literal keeps what follows the zero.
        std::string text;
        const char* line;
    };
    // Each case pairs a text with a piece its error must contain. A repeated panel is reported at
    // the second one, and 70000 is more than the 65535 that 16 bits hold. A file of comments has
    // no line to blame, so its error says "no panel" instead.
    const Case cases[] = {
        { "Text first\n:panel 1 One\n", ":1:" },
        { ":panel 1 One\n:panel 1 Again\n", ":2:" },
        { ":panel x One\n", ":1:" },
        { ":panel 70000 Too big\n", ":1:" },
        { ":panel 5\n", ":1:" },
        { ":panel 1 One\nSee {12 no bar}.\n", ":2:" },
        { ":panel 1 One\nSee {12|unclosed.\n", ":2:" },
        { ":panel 1 One\n:title Other\n", ":2:" },
        { ":panel 1 One\nbinary\0zero\n"s, ":2:" },
        { "# only a comment\n", "no panel" },
    };
    for (const Case& c : cases) {
        std::string path = WriteLibrary(c.text);
        HelpLibrary library;
        std::string error;
        EXPECT_FALSE(LoadHelpLibrary(path, library, error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.text << " gave " << error;
        EXPECT_TRUE(library.panels.empty());
        std::remove(path.c_str());
    }
    HelpLibrary library;
    std::string error;
    EXPECT_FALSE(LoadHelpLibrary("/nonexistent/PMKINS.HLP", library, error));
}
