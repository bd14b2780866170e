// The real program on a real X display with a window manager: started on the
// bundled sample under Xvfb and openbox, driven by X11 keys as a user drives
// it. The pointer over the main window is the arrow again after a cancelled
// file dialog; while a large file is indexed the panel no longer shows the
// sample's person; F3 leaves it, writing its 504-byte settings file. Skipped
// where Xvfb, openbox or xdotool is not installed.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tools/gedgen/GedGen.h"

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

std::string OutputOnDisplay(const std::string& command, const std::string& display)
{
    std::string output;
    if (FILE* pipe = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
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

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Waits until a window whose title matches shows (or, with `shows` false, is
// gone); false when that has not happened within ten seconds. Asked again and
// again, since a search fails while a window it looks at goes away.
bool WaitForWindow(const std::string& title, const std::string& display, bool shows = true)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        bool found = RunOnDisplay("xdotool search --name '" + title + "'", display) == 0;
        if (found == shows)
            return true;
        Pause(50);
    }
    return false;
}

// The pointer's picture as the X server shows it, through the XFixes
// extension's client library (loaded when it is there).
struct PointerImage {
    unsigned width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const PointerImage&) const = default;
};

struct FixesCursorImage { // the library's XFixesCursorImage
    short x, y;
    unsigned short width, height;
    unsigned short xhot, yhot;
    unsigned long cursor_serial;
    unsigned long* pixels;
};

class ScreenReader {
public:
    explicit ScreenReader(const std::string& name)
        : display(XOpenDisplay(name.c_str()))
    {
        fixes = dlopen("libXfixes.so.3", RTLD_NOW);
        if (fixes)
            getCursorImage
                = reinterpret_cast<FixesCursorImage* (*)(Display*)>(dlsym(fixes, "XFixesGetCursorImage"));
    }
    ~ScreenReader()
    {
        Close();
        if (fixes)
            dlclose(fixes);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool Open() const { return display != nullptr; }
    // Before the server goes: Xlib ends a program whose server went away.
    void Close()
    {
        if (display)
            XCloseDisplay(display);
        display = nullptr;
    }
    bool SeesPointer() const { return getCursorImage != nullptr; }

    PointerImage Pointer() const
    {
        PointerImage image;
        if (FixesCursorImage* shown = getCursorImage ? getCursorImage(display) : nullptr) {
            image = { shown->width, shown->height, shown->xhot, shown->yhot,
                std::vector<unsigned long>(shown->pixels, shown->pixels + shown->width * shown->height) };
            XFree(shown);
        }
        return image;
    }

    // The place of a window's inside on the screen.
    bool Place(unsigned long window, int& x, int& y, int& width, int& height) const
    {
        XWindowAttributes attributes;
        Window child;
        if (!XGetWindowAttributes(display, window, &attributes)
            || !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
            return false;
        width = attributes.width;
        height = attributes.height;
        return true;
    }

    std::vector<unsigned long> Pixels(int x, int y, int width, int height) const
    {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(
            display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(XGetPixel(image, column, row));
        XDestroyImage(image);
        return pixels;
    }

private:
    Display* display = nullptr;
    void* fixes = nullptr;
    FixesCursorImage* (*getCursorImage)(Display*) = nullptr;
};

// What the test started and made goes when the test ends, however it ends:
// the processes (the last one first) and the scratch folder.
struct Scratch {
    fs::path dir;
    std::vector<pid_t> started;
    ~Scratch()
    {
        for (auto pid = started.rbegin(); pid != started.rend(); ++pid) {
            kill(*pid, SIGKILL);
            waitpid(*pid, nullptr, 0);
        }
        fs::remove_all(dir);
    }
};

int Ink(const std::vector<unsigned long>& pixels)
{
    int ink = 0;
    for (unsigned long pixel : pixels)
        ink += pixel != pixels.front();
    return ink;
}

} // namespace

TEST(Desktop, AUserStepsOpensFilesAndLeavesWritingTheSettings)
{
    fs::path built = fs::path(KINSCROLL_BINARY_DIR) / "kinscroll";
    if (!fs::exists(built) || !Installed("Xvfb") || !Installed("xdotool") || !Installed("openbox"))
        GTEST_SKIP() << "needs the kinscroll program, Xvfb, openbox and xdotool";

    // A copy of its own, so that the settings file lands in a scratch folder.
    Scratch scratch { fs::temp_directory_path() / ("kinscroll-desktop-" + std::to_string(getpid())), {} };
    const fs::path& dir = scratch.dir;
    fs::create_directories(dir);
    fs::copy_file(built, dir / "kinscroll");
    fs::copy_file(fs::path(KINSCROLL_SOURCE_DIR) / "help/PMKINS.HLP", dir / "PMKINS.HLP");
    // Large enough that indexing it takes a while.
    GedGenOptions big;
    big.persons = 300000;
    GedGenSummary summary;
    std::string error;
    std::string bigFile = (dir / "big.ged").string();
    ASSERT_TRUE(WriteGedGenFile(big, bigFile, summary, error)) << error;

    std::string display = ":" + std::to_string(90 + getpid() % 60);
    pid_t server = Spawn({ "Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp" }, display);
    scratch.started.push_back(server);
    Pause(800);
    scratch.started.push_back(Spawn({ "openbox" }, display));
    pid_t program = Spawn(
        { (dir / "kinscroll").string(), std::string(KINSCROLL_SOURCE_DIR) + "/resources/SampleFamily.ged" },
        display);
    scratch.started.push_back(program);
    ScreenReader screen(display);
    ASSERT_TRUE(screen.Open());

    EXPECT_TRUE(WaitForWindow("PMKinscroll - ", display));
    Pause(1500);
    unsigned long main = std::strtoul(
        OutputOnDisplay("xdotool search --name 'PMKinscroll - '", display).c_str(), nullptr, 10);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(screen.Place(main, x, y, width, height));
    auto over = [&](int dx, int dy) {
        RunOnDisplay("xdotool mousemove " + std::to_string(x + dx) + " " + std::to_string(y + dy), display);
        Pause(300);
    };
    // Click into the main window's panel, then step.
    RunOnDisplay("xdotool windowactivate --sync " + std::to_string(main), display);
    over(300, 200);
    RunOnDisplay("xdotool click 1 key F8", display);
    Pause(300);
    over(320, 210);
    PointerImage arrow = screen.Pointer();

    // F2 and Esc: the pointer over the main window is the arrow again.
    RunOnDisplay("xdotool key F2", display);
    EXPECT_TRUE(WaitForWindow("Select GEDCOM File", display));
    Pause(300);
    RunOnDisplay("xdotool key Escape", display);
    EXPECT_TRUE(WaitForWindow("Select GEDCOM File", display, false));
    over(300, 200);
    if (screen.SeesPointer()) {
        EXPECT_FALSE(arrow.pixels.empty());
        EXPECT_TRUE(screen.Pointer() == arrow) << "the pointer over the main window is not the arrow";
    }

    // F2 to the large file: while the Indexing box is up the panel shows
    // nothing of the sample's person (the values right of the labels).
    auto values = [&] { return screen.Pixels(x + 100, y + 28, width - 120, 80); };
    std::vector<unsigned long> sample = values();
    EXPECT_GT(Ink(sample), 0);
    RunOnDisplay("xdotool key F2", display);
    EXPECT_TRUE(WaitForWindow("Select GEDCOM File", display));
    Pause(300);
    RunOnDisplay("xdotool type --delay 2 '" + bigFile + "'", display);
    RunOnDisplay("xdotool key Return", display);
    bool opened = WaitForWindow("big.ged", display);
    if (!opened && WaitForWindow("Select GEDCOM File", display)) {
        // On a busy machine the dialog's completer can take the Return for the
        // folder of the path, and then shows that folder: the name is typed
        // again there, as a user would.
        RunOnDisplay("xdotool type --delay 2 'big.ged'", display);
        RunOnDisplay("xdotool key Return", display);
        opened = WaitForWindow("big.ged", display);
    }
    EXPECT_TRUE(opened);
    EXPECT_TRUE(values() != sample) << "the panel still shows the sample's person";

    // The Indexing box goes with Esc; F3 leaves.
    Pause(300);
    RunOnDisplay("xdotool key Escape", display);
    Pause(500);
    RunOnDisplay("xdotool windowactivate --sync " + std::to_string(main), display);
    RunOnDisplay("xdotool key F3", display);
    int status = WaitFor(program, std::chrono::seconds(10));
    if (status >= 0)
        scratch.started.pop_back(); // the program has ended and been waited for
    // Before the server goes: Xlib ends a program whose server went away.
    screen.Close();

    EXPECT_EQ(status, 0);
    ASSERT_TRUE(fs::exists(dir / "KINSCROLL.INI"));
    EXPECT_EQ(fs::file_size(dir / "KINSCROLL.INI"), 504u);
}
