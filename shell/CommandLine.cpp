// The program's command line: the options a Linux desktop program answers
// from a terminal, and the check that a desktop session is there to show on.
#include "shell/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Sorts the command line into an action plus the remaining arguments, then answers it before any
// window exists. ReadCommandLine only classifies and prints nothing; AnswerCommandLine takes its
// result, prints the text that fits and turns it into an exit status, or into -1 when the program
// should go on. An environment variable set to an empty string counts as not set.
bool Named(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && value[0] != '\0';
}

} // namespace

// The first option that settles the action ends the reading, so "--version --help" shows the
// version. After "--" every word is an argument: "kinscroll -- -tree.ged" gives the program name
// and "-tree.ged". The arguments point into argv and are not copies.
CommandLine ReadCommandLine(int argc, char** argv)
{
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        char* word = argv[i];
        // A lone "-" is a name, as in most programs; "--" ends the options.
        if (i == 0 || optionsEnded || word[0] != '-' || word[1] == '\0') {
            line.arguments.push_back(word);
        } else if (std::strcmp(word, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
            line.action = CommandLineAction::Help;
            return line;
        } else if (std::strcmp(word, "--version") == 0 || std::strcmp(word, "-V") == 0) {
            line.action = CommandLineAction::Version;
            return line;
        } else {
            line.action = CommandLineAction::Unknown;
            line.unknownOption = word;
            return line;
        }
    }
    // The closing null mirrors argv[argc], so the real count is size() - 1. The early returns
    // above leave it out, as their arguments are not for running.
    line.arguments.push_back(nullptr);
    return line;
}

std::string UsageText()
{
    return "Usage: kinscroll [--help] [--version] [FILE]\n";
}

std::string HelpText()
{
    return UsageText()
        + "Browse the people, families and records of a GEDCOM genealogy file.\n"
          "With no FILE, a file dialog asks for one. The file is only read, never written.\n"
          "\n"
          "  -h, --help     show this help and exit\n"
          "  -V, --version  show the version and exit\n"
          "  --             take the next argument as the file, even when it begins with -\n"
          "\n"
          "Kinscroll needs a desktop session (X11 or Wayland). Window positions are kept\n"
          "in KINSCROLL.INI beside the program, or in ~/.config/kinscroll/ when the\n"
          "program's folder cannot be written.\n";
}

std::string VersionText()
{
    return "kinscroll " KINSCROLL_VERSION "\n";
}

std::string NoDesktopText()
{
    return "kinscroll: needs a desktop session (X11 or Wayland), and neither DISPLAY nor WAYLAND_DISPLAY "
           "is set; start it from a terminal in your desktop as: kinscroll FILE.ged\n";
}

bool DesktopSessionNamed()
{
    return Named("DISPLAY") || Named("WAYLAND_DISPLAY") || Named("QT_QPA_PLATFORM");
}

int AnswerCommandLine(const CommandLine& line)
{
    switch (line.action) {
    case CommandLineAction::Help:
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    case CommandLineAction::Version:
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    case CommandLineAction::Unknown:
        // The user's word is passed as a %s argument, so a percent sign in it is printed and not
        // read as a format.
        std::fprintf(
            stderr, "kinscroll: unknown option '%s'\n%s", line.unknownOption.c_str(), UsageText().c_str());
        return 2;
    case CommandLineAction::Run:
        break;
    }
    // Only Run gets this far, which is why help and version work without a desktop.
    if (!DesktopSessionNamed()) {
        std::fputs(NoDesktopText().c_str(), stderr);
        return 1;
    }
    return -1;
}
