// Fills a list box with a million rows through LM_INSERTITEM, as Select Name
// does for every person, shows it on the desktop and scrolls to its end,
// printing each step's time. Runs offscreen when no display is there.
#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/qt/QtBackend.h"
#include "platform/win/Frames.h"
#include "platform/win/Windows.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

MRESULT BenchClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    long rows = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
    QtBackend backend(argc, argv);
    HAB hab = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "BENCHLIST", BenchClientProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND client = 0;
    HWND frame
        = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "BENCHLIST", "Select Name", 0, 0, 1, &client);
    WinSetWindowPos(frame, HWND_TOP, 40, 40, 420, 520, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    RECTL area;
    WinQueryWindowRect(client, &area);
    HWND list = WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE, 0, 0, area.xRight, area.yTop, client,
        HWND_TOP, 901, nullptr, nullptr);

    Clock::time_point start = Clock::now();
    for (long n = 0; n < rows; ++n) {
        std::string label = "Surname" + std::to_string(n % 5000) + ", Given " + std::to_string(n);
        WinSendMsg(list, LM_INSERTITEM, MPFROMLONG(ULONG(n)), MPFROMP(label.c_str()));
    }
    WinSendMsg(list, LM_SELECTITEM, MPFROMLONG(0), MPFROMLONG(TRUE));
    double fill = MillisecondsSince(start);

    // The loop hands the new rows to the desktop before it waits; the first
    // round of Qt events then shows them.
    Clock::time_point shownFrom = Clock::now();
    double shown = -1;
    double scrolled = -1;
    QTimer::singleShot(0, [&] {
        auto* view = qobject_cast<QAbstractItemView*>(backend.WidgetOf(list));
        if (!view || view->model()->rowCount() != rows) {
            std::fprintf(stderr, "the list box did not show its rows\n");
            WinPostMsg(client, WM_QUIT, 0, 0);
            return;
        }
        view->grab();
        shown = MillisecondsSince(shownFrom);
        Clock::time_point scrollFrom = Clock::now();
        view->scrollToBottom();
        view->grab();
        scrolled = MillisecondsSince(scrollFrom);
        WinPostMsg(client, WM_QUIT, 0, 0);
    });
    QMSG message;
    while (WinGetMsg(hab, &message, 0, 0, 0))
        WinDispatchMsg(hab, &message);

    std::printf("listbox_rows: %ld rows\n", rows);
    std::printf("listbox_fill: %.1f ms\n", fill);
    std::printf("listbox_show: %.1f ms\n", shown);
    std::printf("listbox_scroll_to_end: %.1f ms\n", scrolled);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(queue);
    WinTerminate(hab);
    return shown < 0 ? 1 : 0;
}
