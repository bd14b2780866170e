// Times Select Name as a user meets it on the desktop: the program opens a
// file, and from the command to the list painted with every person.
//
//   kinscroll_qt_select_bench FILE.ged [RUNS]
//
// Runs offscreen when no display is there.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/IndexThread.h"
#include "engine/RecordIndex.h"
#include "platform/qt/QtBackend.h"
#include "platform/win/Win.h"
#include "queries/PersonLookup.h"
#include "resources/Pmkins.h"
#include "resources/ProgramResources.h"
#include "shell/MainWindow.h"
#include "shell/Settings.h"
#include "shell/Startup.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the bench does next, each step once the one before it is done.
struct Run {
    // Advance moves through these in order, except that Showing goes back to Asking until enough
    // runs are timed.
    enum class Step { Indexing, Asking, Showing, Closing, Done };
    Step step = Step::Indexing;
    unsigned runs = 3;
    std::vector<double> shown;
    long rows = 0;
    Clock::time_point asked {};
};

// Runs on every tick of a one-millisecond timer. A call carries out at most one step, and returns
// at once while the thing it waits for has not happened, so the message loop is never held up by
// waiting here.
void Advance(QtBackend& desktop, Run& run)
{
    switch (run.step) {
    case Run::Step::Indexing:
        if (!IndexingDone.load() || !PersonViewValid.load())
            return;
        // The Indexing box stays until it is closed.
        if (HWND box = WinQueryOpenDialog(IDD_INDEXING))
            WinInputButton(WinWindowFromID(box, DID_OK));
        run.step = Run::Step::Asking;
        return;
    case Run::Step::Asking:
        // Either box may still be open after its button was pressed. Asking before the old Select
        // Name dialog is gone would let the next step time that one instead.
        if (WinQueryOpenDialog(IDD_INDEXING) || WinQueryOpenDialog(IDD_SELECTNAME))
            return;
        // Taken before the post, so the time includes the command's wait in the queue.
        run.asked = Clock::now();
        WinPostMsg(MainClient, WM_COMMAND, MPFROMSHORT(IDM_BYNAME), 0);
        run.step = Run::Step::Showing;
        return;
    case Run::Step::Showing: {
        HWND dialog = WinQueryOpenDialog(IDD_SELECTNAME);
        QWidget* shown = dialog ? desktop.WidgetOf(dialog) : nullptr;
        if (!shown || !shown->isVisible())
            return;
        // Drawn as the screen would draw it, rows and all.
        shown->grab();
        // The time ends after the grab, and so includes the wait for the tick that found the
        // dialog visible.
        run.shown.push_back(std::chrono::duration<double, std::milli>(Clock::now() - run.asked).count());
        run.rows = WinQueryView(WinWindowFromID(dialog, IDC_NAMELIST))->rows.Count();
        WinInputButton(WinWindowFromID(dialog, DID_CANCEL));
        // With 3 runs, sizes 1 and 2 lead back to Asking and size 3 to Closing.
        run.step = run.shown.size() < run.runs ? Run::Step::Asking : Run::Step::Closing;
        return;
    }
    case Run::Step::Closing:
        if (WinQueryOpenDialog(IDD_SELECTNAME))
            return;
        WinPostMsg(MainClient, WM_QUIT, 0, 0);
        run.step = Run::Step::Done;
        return;
    case Run::Step::Done:
        return;
    }
}

// Takes a copy, so sorting leaves the caller's times in the order they were run.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    // For 10, 20, 30 the middle is values[1], 20; for 10, 20, 30, 40 it is (20 + 30) / 2 = 25. No
    // values give -1.
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kinscroll_qt_select_bench FILE.ged [RUNS]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::filesystem::path scratch = std::filesystem::temp_directory_path() / "kinscroll-qt-select-bench";
    std::filesystem::create_directories(scratch);
    // The backend gets the program name alone, so the file and the run count are not taken for
    // Qt's arguments.
    int qtCount = 1;
    char* qtArguments[] = { argv[0], nullptr };
    QtBackend desktop(qtCount, qtArguments);
    Run run;
    // Text that is no number reads as 0, and max raises that and negative counts to one run.
    if (argc > 2)
        run.runs = unsigned(std::max(1L, std::strtol(argv[2], nullptr, 10)));

    LoadSettings((scratch / "kinscroll").c_str());
    SetUpFileDialog();
    WinSetResources(&ProgramResources);
    AnchorBlock = WinInitialize(0);
    MessageQueue = WinCreateMsgQueue(AnchorBlock, 0);
    char* fileArguments[] = { argv[0], argv[1], nullptr };
    // The count of 2 leaves RUNS out of what startup sees.
    TakeStartupFile(2, fileArguments);
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] { Advance(desktop, run); });
    watch.start();
    RegisterWindowClasses();
    CreateMainWindow();
    QMSG message;
    while (WinGetMsg(AnchorBlock, &message, NULLHANDLE, 0, 0))
        WinDispatchMsg(AnchorBlock, &message);
    watch.stop();

    for (double ms : run.shown)
        std::printf("select_name_shown: %.1f ms\n", ms);
    std::printf("select_name_shown_median: %.1f ms\n", Median(run.shown));
    std::printf("select_name_rows: %ld rows\n", run.rows);
    MakeSettingsFileName((scratch / "kinscroll").c_str());
    ShutDown();
    std::filesystem::remove_all(scratch);
    // Fails when the loop ended before a single run was timed.
    return run.shown.empty() ? 1 : 0;
}
