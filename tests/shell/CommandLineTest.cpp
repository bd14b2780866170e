// The command line: options taken out before the desktop starts, the answers
// printed without a display, and the one-line message when no desktop session is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "shell/CommandLine.h"
#include "tests/Commands.h"

namespace {

// Owns the words and an argv-style array of pointers into them. The array has no null at its end,
// so its length has to be passed along with it. The pointers refer to this object's own strings,
// so keep the object in place while argv is in use.
struct Words {
    explicit Words(std::vector<std::string> w)
        : words(std::move(w))
    {
        // The pointers are taken only once the vector is complete, because a growing vector moves
        // its strings and a short string's characters move with it.
        for (std::string& word : words)
            argv.push_back(word.data());
    }
    std::vector<std::string> words;
    std::vector<char*> argv;
};

// A null pointer becomes "(end)", so a plain vector comparison also checks that the argument array
// is null-terminated.
std::vector<std::string> Texts(const std::vector<char*>& arguments)
{
    std::vector<std::string> texts;
    for (char* a : arguments)
        texts.push_back(a ? a : "(end)");
    return texts;
}

// Sets one variable for the life of the object, restoring the old value after.
class Variable {
public:
    Variable(const char* name, const char* value)
        : name(name)
    {
        // The old value is copied before setenv runs, since getenv's pointer may not survive a
        // change. The flag tells a variable that was empty from one that was not set.
        if (const char* old = std::getenv(name))
            oldValue = old, hadValue = true;
        // Null removes the variable, while "" sets it to empty. The desktop session test needs
        // both states.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~Variable() { hadValue ? ::setenv(name, oldValue.c_str(), 1) : ::unsetenv(name); }

private:
    // Only the pointer is kept, so the name must outlive the object. The callers pass literals.
    const char* name;
    std::string oldValue;
    bool hadValue = false;
};

// Runs the built program with no desktop session in its environment.
CommandOutcome RunWithoutDesktop(const std::string& arguments)
{
    // The three variables are removed for the child only. The arguments are appended unquoted, so
    // one string can carry several words.
    return RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " KINSCROLL_BINARY_DIR
                      "/kinscroll "
        + arguments);
}

} // namespace

TEST(CommandLine, OptionsAreAnsweredAndTheFileStaysTheOneArgument)
{
    using A = CommandLineAction;
    struct Case {
        std::vector<std::string> words;
        A action;
        // Compared only for A::Run. The first "--" is dropped and what follows is kept as it
        // stands: "-- --help" leaves "--help" as a file name.
        std::vector<std::string> arguments; // when the program runs
        std::string unknown;
    } cases[] = {
        { { "kinscroll" }, A::Run, { "kinscroll", "(end)" }, "" },
        { { "kinscroll", "tree.ged" }, A::Run, { "kinscroll", "tree.ged", "(end)" }, "" },
        { { "kinscroll", "a.ged", "b.ged" }, A::Run, { "kinscroll", "a.ged", "b.ged", "(end)" }, "" },
        { { "kinscroll", "-" }, A::Run, { "kinscroll", "-", "(end)" }, "" },
        { { "kinscroll", "--", "-odd.ged" }, A::Run, { "kinscroll", "-odd.ged", "(end)" }, "" },
        { { "kinscroll", "--", "--help" }, A::Run, { "kinscroll", "--help", "(end)" }, "" },
        { { "kinscroll", "--help" }, A::Help, {}, "" },
        { { "kinscroll", "-h" }, A::Help, {}, "" },
        { { "kinscroll", "tree.ged", "--help" }, A::Help, {}, "" },
        { { "kinscroll", "--version" }, A::Version, {}, "" },
        { { "kinscroll", "-V" }, A::Version, {}, "" },
        { { "kinscroll", "--frobnicate", "tree.ged" }, A::Unknown, {}, "--frobnicate" },
        { { "kinscroll", "-platform", "offscreen" }, A::Unknown, {}, "-platform" },
    };
    for (Case& c : cases) {
        Words w(c.words);
        // The array passed in ends without a null, so the expected "(end)" has to come from
        // ReadCommandLine itself.
        CommandLine line = ReadCommandLine(int(w.argv.size()), w.argv.data());
        SCOPED_TRACE(c.words.back());
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.unknownOption, c.unknown);
        if (c.action == A::Run) {
            EXPECT_EQ(Texts(line.arguments), c.arguments);
        }
    }
}

TEST(CommandLine, ADesktopSessionIsNamedByEitherDisplayOrAQtPlatform)
{
    struct Case {
        const char* display;
        const char* wayland;
        const char* platform;
        bool named;
    } cases[] = {
        { nullptr, nullptr, nullptr, false },
        { "", "", "", false },
        { ":0", nullptr, nullptr, true },
        { nullptr, "wayland-0", nullptr, true },
        { nullptr, nullptr, "offscreen", true },
    };
    for (const Case& c : cases) {
        // The objects last for one pass of the loop, so each row starts from the restored
        // environment. A null also hides a value the test machine has set.
        Variable display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland),
            platform("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(DesktopSessionNamed(), c.named)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-");
    }
}

TEST(CommandLine, HelpAndVersionArePrintedWithoutADisplay)
{
    CommandOutcome help = RunWithoutDesktop("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, HelpText());
    EXPECT_EQ(help.err, "");

    CommandOutcome version = RunWithoutDesktop("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, VersionText());
    // The pattern must match the whole output, newline included, which checks the form
    // independently of VersionText.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("kinscroll [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

TEST(CommandLine, AnUnknownOptionGetsOneLineAndTheUsage)
{
    CommandOutcome run = RunWithoutDesktop("--frobnicate tree.ged");
    // Status 2 and not 1, although no desktop is named here either: the option is judged before
    // the desktop session is looked for.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kinscroll: unknown option '--frobnicate'\n" + UsageText());
}

TEST(CommandLine, WithoutADesktopSessionTheProgramSaysSoInOneLine)
{
    CommandOutcome run = RunWithoutDesktop(KINSCROLL_SOURCE_DIR "/resources/SampleFamily.ged");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, NoDesktopText());
    // Counted separately, because the comparison above would also pass if NoDesktopText itself had
    // grown to two lines.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_NE(run.err.find("X11 or Wayland"), std::string::npos);
}
