// Checks of what an ordinary user may not do. Root reads and writes every file
// whatever its mode, so under root the check runs in a child process that has
// given root up for the user nobody.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

constexpr uid_t NobodyId = 65534;

inline bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

// folder is where the check's files lie; nobody may pass through it.
template <typename Check>
void ExpectAsOrdinaryUser(const std::string& folder, Check check)
{
    if (!RunningAsRoot()) {
        EXPECT_TRUE(check());
        return;
    }
    ::chmod(folder.c_str(), 0711);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test's process runs the test afresh and made a folder of its
    // own; it gives root up only in a child of its own, so that it can still
    // remove that folder before it ends.
    EXPECT_EXIT(
        {
            pid_t child = ::fork();
            if (child == 0) {
                if (::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0)
                    std::_Exit(2);
                std::_Exit(check() ? 0 : 1);
            }
            int status = 0;
            bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            std::_Exit(waited && WIFEXITED(status) ? WEXITSTATUS(status) : 3);
        },
        testing::ExitedWithCode(0), "");
}
