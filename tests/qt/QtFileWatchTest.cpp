// The desktop's file watch: a file written, replaced or removed by another
// program while the window layer's loop waits is told to the watching window.
#include "platform/qt/QtFileWatch.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/qt/QtBackend.h"
#include "platform/win/Win.h"
#include "tests/FileChanges.h"
#include "tests/qt/QtTestApp.h"

namespace {

constexpr ULONG UM_WATCHED = WM_USER + 60;
constexpr ULONG UM_WAITED = WM_USER + 61;
int Notices = 0;
bool Waited = false;

MRESULT WatcherProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == UM_WATCHED)
        ++Notices;
    else if (msg == UM_WAITED)
        Waited = true;
    else
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    return 0;
}

// Runs the layer's loop, as the program waits for the user, for `wait`
// milliseconds or, when untilNotice, until a notice comes; `during` runs a
// little after the waiting began. The notices that came are in Notices.
void RunLoop(HAB hab, HWND window, int wait, bool untilNotice, std::function<void()> during)
{
    Notices = 0;
    Waited = false;
    QTimer act, end;
    act.setSingleShot(true);
    end.setSingleShot(true);
    QObject::connect(&act, &QTimer::timeout, during);
    QObject::connect(&end, &QTimer::timeout, [window] { WinPostMsg(window, UM_WAITED, 0, 0); });
    act.start(50);
    end.start(wait);
    QMSG message;
    while (!(untilNotice && Notices > 0) && !Waited && WinGetMsg(hab, &message, 0, 0, 0))
        WinDispatchMsg(hab, &message);
}

// Waits for the notice of what `during` does, after the notices of what came
// before it have been let through.
void WaitForNotice(HAB hab, HWND window, std::function<void()> during)
{
    RunLoop(hab, window, 200, false, [] {});
    RunLoop(hab, window, 10000, true, std::move(during));
}

} // namespace

TEST(QtFileWatch, TellsTheWatchingWindowOfAChangeWhileTheProgramWaits)
{
    TestApplication();
    TestArguments arguments;
    QtBackend backend(arguments.argc, arguments.argv);
    HAB hab = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "WATCHER", WatcherProc, 0, 0);
    HWND window
        = WinCreateWindow(HWND_DESKTOP, "WATCHER", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    std::string folder = (std::filesystem::temp_directory_path() / "kinscroll-watch-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    std::string path = folder + "/family.ged";

    for (FileChange change : { FileChange::RewrittenSameSize, FileChange::RewrittenOtherSize,
             FileChange::ReplacedByRename, FileChange::Removed, FileChange::Truncated }) {
        SCOPED_TRACE(NameOf(change));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "0 HEAD\n0 TRLR\n";
        EXPECT_TRUE(WinWatchFile(window, path.c_str(), UM_WATCHED));
        WaitForNotice(hab, window, [&] { ChangeFile(path, change, "0 HEAD\n0 ENDS\n", 3); });
        EXPECT_GT(Notices, 0);
    }

    // Renewed after the file was replaced, as the program does when it opens the
    // file again, the watch goes on telling of the new file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "0 HEAD\n0 TRLR\n";
    WinWatchFile(window, path.c_str(), UM_WATCHED);
    WaitForNotice(hab, window, [&] { ChangeFile(path, FileChange::ReplacedByRename, "0 HEAD\n"); });
    ASSERT_GT(Notices, 0);
    WinWatchFile(window, path.c_str(), UM_WATCHED);
    WaitForNotice(hab, window, [&] { ChangeFile(path, FileChange::Removed, ""); });
    EXPECT_GT(Notices, 0);

    // A watch that has ended tells nothing more (once what it told before has come).
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "0 HEAD\n0 TRLR\n";
    WinWatchFile(window, path.c_str(), UM_WATCHED);
    WinWatchFile(window, nullptr, 0);
    RunLoop(hab, window, 200, false, [] {});
    RunLoop(hab, window, 500, false, [&] { ChangeFile(path, FileChange::RewrittenOtherSize, "0 HEAD\n"); });
    EXPECT_EQ(Notices, 0);

    WinDestroyWindow(window);
    WinDestroyMsgQueue(queue);
    WinTerminate(hab);
    std::filesystem::remove_all(folder);
}
