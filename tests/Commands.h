// Running a shell command from a test: its exit status and what it printed,
// caught in files of the test's temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

inline std::string ReadWholeFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool Installed(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

struct CommandOutcome {
    int status = -1; // the exit status; -1 when the command did not end by itself
    std::string out, err;
};

// command runs with no input; its output is not shown.
inline CommandOutcome RunCommand(const std::string& command)
{
    std::filesystem::path base
        = std::filesystem::temp_directory_path() / ("command-" + std::to_string(getpid()));
    std::string out = base.string() + ".out", err = base.string() + ".err";
    int status = std::system((command + " </dev/null >" + out + " 2>" + err).c_str());
    CommandOutcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadWholeFile(out);
    outcome.err = ReadWholeFile(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return outcome;
}
