// Times the program as a user meets it, on the headless desktop: from start to
// the first painted person, and the Select Name list opened on every person.
//
//   kinscroll_shell_bench FILE.ged
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>

#include "engine/IndexThread.h"
#include "engine/RecordIndex.h"
#include "platform/headless/HeadlessBackend.h"
#include "queries/PersonLookup.h"
#include "resources/Pmkins.h"
#include "resources/ProgramResources.h"
#include "shell/Help.h"
#include "shell/MainWindow.h"
#include "shell/Settings.h"
#include "shell/Startup.h"

namespace {

using Clock = std::chrono::steady_clock;

// The clock is steady, so a change of the system time does not disturb a measurement.
double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The main window's last paint drew the current person's value.
bool PersonPainted()
{
    // PersonView is read only once its flag says that it holds a person.
    if (!PersonViewValid.load())
        return false;
    const WindowView* view = WinQueryView(MainClient);
    if (!view)
        return false;
    // Copied into a string of its own, so that it outlasts the result of IdBlank.
    std::string shown = std::string(IdBlank(PersonView.id.view()).view());
    // rfind from position 0 tests only the beginning of the text: for "I7", a text "I7 Smith"
    // counts and "see I7" does not.
    for (const DrawOp& op : view->picture)
        if (op.kind == DrawOp::Kind::Text && op.text.rfind(shown, 0) == 0)
            return true;
    return false;
}

long PeakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200.
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kinscroll_shell_bench FILE.ged\n");
        return 2;
    }
    std::filesystem::path scratch = std::filesystem::temp_directory_path() / "kinscroll-shell-bench";
    std::filesystem::create_directories(scratch);
    HeadlessSession session;
    session.backend.stallMilliseconds = 120000;

    LoadSettings((scratch / "kinscroll").c_str());
    SetUpFileDialog();
    WinSetResources(&ProgramResources);
    AnchorBlock = WinInitialize(0);
    MessageQueue = WinCreateMsgQueue(AnchorBlock, 0);
    TakeStartupFile(argc, argv);

    // Settings, resources and the message queue are ready by now; the time covers the window's
    // creation, the indexing and the paint.
    Clock::time_point start = Clock::now();
    double painted = 0;
    // Set up before the window exists, so that it is waiting when indexing ends. It gives false
    // until the person is painted, and the time is taken before the box is closed, which is
    // therefore not counted.
    session.backend.Then([&] {
        if (!IndexingDone.load())
            return false;
        if (HWND box = HeadlessOpenDialog(IDD_INDEXING)) {
            // The paint inside the box shows the person once indexing has ended.
            if (!PersonPainted())
                return false;
            painted = MillisecondsSince(start);
            WinInputButton(WinWindowFromID(box, DID_OK));
            return true;
        }
        // Without an Indexing box there is nothing to close, and the paint alone completes the
        // step.
        if (!PersonPainted())
            return false;
        painted = MillisecondsSince(start);
        return true;
    });
    RegisterWindowClasses();
    CreateMainWindow();
    HeadlessRunUntilIdle();
    std::printf(
        "start to first painted person: %.1f ms (%lu persons)\n", painted, (unsigned long)PersonIndexCount);

    Clock::time_point asked = Clock::now();
    double listed = 0;
    LONG rows = 0;
    // The step must be in place before the command below is posted, since it is what closes the
    // dialog again. If no dialog opens, listed and rows keep their 0.
    session.backend.Then([&] {
        HWND dialog = HeadlessOpenDialog(IDD_SELECTNAME);
        if (!dialog)
            return false;
        listed = MillisecondsSince(asked);
        rows = WinQueryView(WinWindowFromID(dialog, IDC_NAMELIST))->rows.Count();
        WinInputButton(WinWindowFromID(dialog, DID_CANCEL));
        return true;
    });
    WinPostMsg(MainClient, WM_COMMAND, MPFROMSHORT(IDM_BYNAME), 0);
    HeadlessRunUntilIdle();
    std::printf("Select Name open with %ld rows: %.1f ms\n", long(rows), listed);

    Clock::time_point stepping = Clock::now();
    // Each command is worked off until idle before the next is posted; posted together, several
    // steps could share one paint. The total is divided by the same 1000: 250 ms in all prints as
    // 0.250 ms each.
    for (int i = 0; i < 1000; ++i) {
        WinPostMsg(MainClient, WM_COMMAND, MPFROMSHORT(IDM_NEXT), 0);
        HeadlessRunUntilIdle();
    }
    std::printf("next person, repainted: %.3f ms each\n", MillisecondsSince(stepping) / 1000);
    std::printf("peak memory: %ld MB\n", PeakMegabytes());

    // The settings path lies in the scratch directory, so the directory is removed only after
    // ShutDown.
    MakeSettingsFileName((scratch / "kinscroll").c_str());
    ShutDown();
    std::filesystem::remove_all(scratch);
    return 0;
}
