// The program's command line, read before the desktop starts: --help and
// --version answer without a display, and a missing desktop session is told
// in one line instead of the window system's own abort.
#pragma once

#include <string>
#include <vector>

enum class CommandLineAction { Run, Help, Version, Unknown };

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    // The program's name and its one argument (the file), options taken out;
    // the unknown option itself when action is Unknown.
    std::vector<char*> arguments;
    std::string unknownOption;
};

CommandLine ReadCommandLine(int argc, char** argv);

// The texts the program prints for each answer.
std::string UsageText();
std::string HelpText();
std::string VersionText();
std::string NoDesktopText();

// True when DISPLAY or WAYLAND_DISPLAY names a session, or Qt was told which
// platform to use (the tests' offscreen one needs no session).
bool DesktopSessionNamed();

// The whole answer before the desktop starts: prints what the command line
// asks for and returns the exit status, or -1 when the program is to run.
int AnswerCommandLine(const CommandLine& line);
