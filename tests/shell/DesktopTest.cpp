// The real program on a real X display: started on the bundled sample under
// Xvfb, stepped with F8 and left with F3, it writes its 504-byte settings file.
// Skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool Installed(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t Spawn(const std::vector<std::string>& words, const std::string& display)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        // The desktop's own libraries (D-Bus) keep memory to the end; the
        // program's leaks are the headless tests' business.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        std::vector<char*> argv;
        for (const std::string& w : words)
            argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int RunOnDisplay(const std::string& command, const std::string& display)
{
    return std::system(("DISPLAY=" + display + " " + command + " >/dev/null 2>&1").c_str());
}

// Waits for the child to end; -1 when it has not within the time.
int WaitFor(pid_t pid, std::chrono::seconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

} // namespace

TEST(Desktop, TheProgramStartsStepsAndExitsWritingItsSettings)
{
    fs::path built = fs::path(KINSCROLL_BINARY_DIR) / "kinscroll";
    if (!fs::exists(built) || !Installed("Xvfb") || !Installed("xdotool"))
        GTEST_SKIP() << "needs the kinscroll program, Xvfb and xdotool";

    // A copy of its own, so that the settings file lands in a scratch folder.
    fs::path dir = fs::temp_directory_path() / ("kinscroll-desktop-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(built, dir / "kinscroll");
    fs::copy_file(fs::path(KINSCROLL_SOURCE_DIR) / "help/PMKINS.HLP", dir / "PMKINS.HLP");

    std::string display = ":" + std::to_string(90 + getpid() % 60);
    pid_t server = Spawn({ "Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp" }, display);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    pid_t program = Spawn(
        { (dir / "kinscroll").string(), std::string(KINSCROLL_SOURCE_DIR) + "/resources/SampleFamily.ged" },
        display);

    EXPECT_EQ(RunOnDisplay("timeout 20 xdotool search --sync --name 'PMKinscroll - '", display), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Click into the main window's panel (bottom left of the screen), then step and leave.
    RunOnDisplay("xdotool search --name 'PMKinscroll - ' windowactivate --sync", display);
    RunOnDisplay("xdotool mousemove 300 600 click 1", display);
    RunOnDisplay("xdotool key F8", display);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RunOnDisplay("xdotool key F3", display);
    int status = WaitFor(program, std::chrono::seconds(10));
    if (status < 0)
        kill(program, SIGKILL), waitpid(program, nullptr, 0);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    EXPECT_EQ(status, 0);
    ASSERT_TRUE(fs::exists(dir / "KINSCROLL.INI"));
    EXPECT_EQ(fs::file_size(dir / "KINSCROLL.INI"), 504u);
    fs::remove_all(dir);
}
