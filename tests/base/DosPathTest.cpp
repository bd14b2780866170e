// Full path names.
#include "platform/base/DosPath.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "platform/base/DosFile.h"

namespace {

// The size told to the query is separate from the 512 bytes really there, so a test can claim less
// room. Both outcomes come back as one string, the path or "error " with the code.
std::string FullName(const char* path, std::uint32_t size = 512)
{
    char buffer[512] = {};
    std::uint32_t result = DosQueryPathInfo(path, FIL_QUERYFULLNAME, buffer, size);
    return result == NO_ERROR ? std::string(buffer) : "error " + std::to_string(result);
}

TEST(DosPathTest, WritesAnAbsoluteNormalisedPath)
{
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    // Relative paths resolve against the current directory, so their expected names are built at
    // run time.
    std::string cwd = here;
    struct Case {
        const char* path;
        std::string full;
    } cases[] = {
        { "/a/b/c.ged", "/a/b/c.ged" },
        { "/a/./b//c/../d.ged", "/a/b/d.ged" },
        { "/../x", "/x" },
        { "/", "/" },
        { "file.ged", cwd + "/file.ged" },
        { "./sub/../file.ged", cwd + "/file.ged" },
        { "/a/b/", "/a/b" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FullName(c.path), c.full) << c.path;
}

TEST(DosPathTest, FailsWhenTheResultDoesNotFit)
{
    // The eight characters and their terminator need 9 bytes, so 9 just fits and 8 does not.
    EXPECT_EQ(FullName("/abc/def", 9), "/abc/def");
    EXPECT_EQ(FullName("/abc/def", 8), "error " + std::to_string(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(FullName(""), "error " + std::to_string(ERROR_FILE_NOT_FOUND));
}

} // namespace
