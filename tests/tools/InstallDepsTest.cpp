// The install script, run with stand-ins for id, dpkg-query, sudo and apt-get:
// what it says and does with root, through sudo, and when it cannot become root.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/Commands.h"

namespace fs = std::filesystem;

namespace {

// Counts line feeds, so a last line without one is left out: "a\nb" gives 1.
int Lines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A folder of commands that is the script's whole PATH: the few real tools it
// uses, and stand-ins that write what they were asked into calls.txt.
class InstallScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side apart; a folder left by an
        // earlier process with the same id is cleared first.
        folder = fs::temp_directory_path() / ("kinscroll-install-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "bin");
        // With this folder as the whole PATH, a tool missing from the list is not found by the
        // script, so one it newly needs must be added here. sudo is left out on purpose: a test
        // that wants it writes its own.
        for (const char* tool :
            { "bash", "env", "grep", "dirname", "basename", "mkdir", "tail", "sed", "awk" }) {
            std::string real = Which(tool);
            ASSERT_FALSE(real.empty()) << tool;
            fs::create_symlink(real, folder / "bin" / tool);
        }
        Write("dpkg-query", "exit 1"); // nothing is installed
        // Each call is logged with its arguments and the frontend it sees, then answered by its
        // options. The blanks around $* let an option match at either end. The -s and --print-uris
        // patterns come before install, so a call that has one of them as well as install gets the
        // listing, not the installation.
        Write("apt-get",
            "echo \"apt-get $* frontend=${DEBIAN_FRONTEND:-}\" >>" + Calls()
                + "\n"
                  "case \" $* \" in\n"
                  "  *' -s '*) echo 'Inst cmake (1)'; echo 'Inst g++ (2)'; echo 'Inst libfoo (3)' ;;\n"
                  "  *' --print-uris '*) echo \"'http://x/a.deb' a.deb 1500000 MD5Sum:0\"; "
                  "echo \"'http://x/b.deb' b.deb 500000 MD5Sum:0\" ;;\n"
                  "  *' install '*) echo 'After this operation, 9 MB of additional disk space will be used.';"
                  " echo 'Setting up cmake ...' ;;\n"
                  "  *) echo 'Reading package lists...' ;;\n"
                  "esac");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Looks in two fixed folders, not in PATH, and gives an empty string when neither has the
    // tool.
    static std::string Which(const char* tool)
    {
        for (const char* dir : { "/usr/bin", "/bin" })
            if (::access((std::string(dir) + "/" + tool).c_str(), X_OK) == 0)
                return std::string(dir) + "/" + tool;
        return "";
    }
    std::string Calls() const { return (folder / "calls.txt").string(); }
    void Write(const std::string& name, const std::string& body) const
    {
        fs::path file = folder / "bin" / name;
        std::ofstream(file) << "#!" << Which("bash") << "\n" << body << "\n";
        fs::permissions(file, fs::perms::owner_all);
    }
    void RunAs(const char* uid)
    {
        // Answers "ann" to id -un and the given number to any other call, so "0" makes the script
        // believe it is root.
        Write("id", std::string("[ \"$1\" = -un ] && echo ann || echo ") + uid);
        // DEBIAN_FRONTEND is removed so that a value in the tester's own environment cannot turn
        // up in the recorded calls.
        CommandOutcome run = RunCommand(Which("env") + " -u DEBIAN_FRONTEND PATH=" + (folder / "bin").string()
            + " DEPS_LOG=" + (folder / "deps.log").string() + " " + Which("bash")
            + " " KINSCROLL_SOURCE_DIR "/tools/install-deps.sh");
        exitCode = run.status;
        out = run.out;
        err = run.err;
        calls = ReadWholeFile(Calls());
    }

    fs::path folder;
    int exitCode = -1;
    std::string out, err, calls;
};

// Compared as one piece of text, so order and spacing count. A change to the script's packages
// must be made here and in the longer list of the root test.
const char* const PackageList = "cmake g++ make pkg-config libgtest-dev qt6-base-dev libgl-dev";

} // namespace

TEST_F(InstallScript, AsRootItInstallsWithoutQuestionsShowingOneLinePerStep)
{
    RunAs("0");
    EXPECT_EQ(exitCode, 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(calls.find("apt-get -o Dpkg::Use-Pty=0 update frontend=noninteractive"), std::string::npos)
        << calls;
    EXPECT_NE(calls.find(std::string("install -y --no-install-recommends ") + PackageList), std::string::npos)
        << calls;
    // The frontend follows straight after the last package, which shows that nothing else was on
    // the command line.
    EXPECT_NE(
        calls.find("--no-install-recommends cmake g++ make pkg-config libgtest-dev qt6-base-dev libgl-dev "
                   "xvfb xauth xdotool openbox frontend=noninteractive"),
        std::string::npos)
        << calls;
    // apt-get's own output is in the log, not on the screen.
    EXPECT_EQ(Lines(out), 3) << out;
    EXPECT_NE(out.find("3 packages with what they need, 2.0 MB to download"), std::string::npos) << out;
    EXPECT_NE(out.find("Installed 3 packages (9 MB on disk)"), std::string::npos) << out;
    EXPECT_NE(out.find((folder / "deps.log").string()), std::string::npos) << out;
    EXPECT_EQ(out.find("Setting up"), std::string::npos) << out;
    EXPECT_NE(ReadWholeFile(folder / "deps.log").find("Setting up cmake"), std::string::npos);
}

TEST_F(InstallScript, ThroughSudoTheFrontendIsPassedOnItsCommandLine)
{
    // Like the real sudo, the stand-in starts the command in a fresh environment.
    Write("sudo",
        "echo \"sudo $*\" >>" + Calls() + "\n[ \"$1\" = -n ] && exit 0\nexec " + Which("env")
            + " -i PATH=$PATH \"$@\"");
    RunAs("1000");
    EXPECT_EQ(exitCode, 0) << err;
    EXPECT_NE(calls.find("sudo DEBIAN_FRONTEND=noninteractive apt-get -o Dpkg::Use-Pty=0 install"),
        std::string::npos)
        << calls;
    EXPECT_NE(calls.find("update frontend=noninteractive"), std::string::npos) << calls;
    EXPECT_NE(out.find("through sudo"), std::string::npos) << out;
}

TEST_F(InstallScript, WithoutAWayToRootItSaysWhatIsMissingAndHowRootInstallsIt)
{
    struct Case {
        const char* sudo; // the stand-in's body; none when empty
        const char* why;
    } cases[] = {
        { "", "sudo is not installed here" },
        { "echo 'sudo: a password is required' >&2; exit 1", "sudo may not be used here without a password" },
    };
    for (const Case& c : cases) {
        fs::remove(folder / "bin/sudo");
        fs::remove(Calls());
        if (c.sudo[0] != '\0')
            Write("sudo", c.sudo);
        RunAs("1000");
        SCOPED_TRACE(c.why);
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(calls, "");
        EXPECT_NE(err.find(std::string("not installed: ") + PackageList), std::string::npos) << err;
        EXPECT_NE(err.find(std::string("needs root, and ") + c.why), std::string::npos) << err;
        EXPECT_NE(err.find(std::string("apt-get update && apt-get install -y --no-install-recommends ")
                      + PackageList),
            std::string::npos)
            << err;
        // Calling a missing sudo outright would make the shell print this; the script has to check
        // first.
        EXPECT_EQ(err.find("command not found"), std::string::npos) << err;
    }
}

TEST_F(InstallScript, NothingIsDoneWhenEveryPackageIsThere)
{
    Write("dpkg-query", "echo 'install ok installed'");
    RunAs("1000");
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(out + err + calls, "");
}
