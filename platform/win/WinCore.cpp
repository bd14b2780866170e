// The posted-message queue, the table of live window handles, the installed
// backend and the UI thread: the window services that work from any thread.
#include "platform/win/WinCore.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

// Carries messages from any thread to whoever takes them, in posting order, and tracks which
// window handles are live. One lock guards the queue, the live handles and the handle counter, so
// no thread can remove a window between the check that it exists and the queuing of its message. A
// handle must therefore be added before anything can be posted to it. The UI thread's identity has
// its own lock, and the backend pointer is atomic.
std::atomic<HWND> MainFrame { 0 };
std::atomic<HWND> MainClient { 0 };

namespace {

std::mutex QueueLock;
std::condition_variable QueueSignal;
std::deque<QMSG> PostedMessages;
std::unordered_set<HWND> LiveWindows;
// Counts up without returning to removed handles, so a stale handle does not name the next window
// made.
HWND NextWindowHandle = 0x100;

std::atomic<WinBackend*> Backend { nullptr };

std::mutex UiThreadLock;
bool HaveUiThread = false;
std::thread::id UiThread;

} // namespace

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    {
        std::lock_guard<std::mutex> hold(QueueLock);
        if (hwnd == 0 || LiveWindows.count(hwnd) == 0)
            return FALSE;
        PostedMessages.push_back(QMSG { hwnd, msg, mp1, mp2, ULONG(std::time(nullptr)) });
    }
    // The queue lock is already released here, so a backend that calls back into these functions
    // does not deadlock on it.
    QueueSignal.notify_all();
    // Loaded once, so the test and the call use the same pointer even if another thread replaces
    // the backend in between.
    if (WinBackend* backend = Backend.load())
        backend->MessagePosted();
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd)
{
    std::lock_guard<std::mutex> hold(QueueLock);
    return hwnd != 0 && LiveWindows.count(hwnd) != 0;
}

HWND WinAddWindowHandle()
{
    std::lock_guard<std::mutex> hold(QueueLock);
    HWND hwnd = NextWindowHandle++;
    LiveWindows.insert(hwnd);
    return hwnd;
}

void WinRemoveWindowHandle(HWND hwnd)
{
    std::lock_guard<std::mutex> hold(QueueLock);
    LiveWindows.erase(hwnd);
    // Messages already posted to a destroyed window go nowhere.
    std::erase_if(PostedMessages, [hwnd](const QMSG& m) { return m.hwnd == hwnd; });
}

bool WinTakePostedMessage(QMSG& message)
{
    std::lock_guard<std::mutex> hold(QueueLock);
    if (PostedMessages.empty())
        return false;
    message = PostedMessages.front();
    PostedMessages.pop_front();
    return true;
}

bool WinWaitPostedMessage(int timeoutMs)
{
    std::unique_lock<std::mutex> hold(QueueLock);
    // The condition is tested before sleeping, so a message posted earlier returns at once; it
    // stays queued for WinTakePostedMessage.
    return QueueSignal.wait_for(
        hold, std::chrono::milliseconds(timeoutMs), [] { return !PostedMessages.empty(); });
}

void WinSetBackend(WinBackend* backend)
{
    Backend = backend;
}
WinBackend* WinCurrentBackend()
{
    return Backend.load();
}

void WinMarkUiThread()
{
    std::lock_guard<std::mutex> hold(UiThreadLock);
    HaveUiThread = true;
    UiThread = std::this_thread::get_id();
}

void WinForgetUiThread()
{
    std::lock_guard<std::mutex> hold(UiThreadLock);
    HaveUiThread = false;
}

bool WinOnUiThread()
{
    std::lock_guard<std::mutex> hold(UiThreadLock);
    // The flag is needed because WinForgetUiThread leaves the old id stored.
    return HaveUiThread && UiThread == std::this_thread::get_id();
}
