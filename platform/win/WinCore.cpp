// Posted messages, message boxes, alarms and pointers: the window services that
// work from any thread and need no desktop.
#include "platform/win/WinCore.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

std::atomic<HWND> MainFrame { 0 };
std::atomic<HWND> MainClient { 0 };

namespace {

std::mutex QueueLock;
std::condition_variable QueueSignal;
std::deque<QMSG> PostedMessages;
std::unordered_set<HWND> LiveWindows;
HWND NextWindowHandle = 0x100;

std::mutex BoxLock;
std::vector<MessageBoxRecord> RecordedBoxes;
ULONG AlarmCount = 0;

std::atomic<WinBackend*> Backend { nullptr };

// Answers to modal boxes, by box number, until the box's loop takes them.
std::unordered_map<ULONG, ULONG> BoxAnswers;
std::atomic<HPOINTER> CurrentPointer { SPTR_ARROW };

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
    QueueSignal.notify_all();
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
    return QueueSignal.wait_for(
        hold, std::chrono::milliseconds(timeoutMs), [] { return !PostedMessages.empty(); });
}

ULONG WinMessageBox(HWND parent, HWND owner, const char* text, const char* caption, ULONG id, ULONG style)
{
    MessageBoxRecord box { parent, owner, text ? text : "", caption ? caption : "", id, style, MBID_OK };
    if (WinBackend* backend = Backend.load())
        box.result = backend->ShowMessageBox(box);
    std::lock_guard<std::mutex> hold(BoxLock);
    RecordedBoxes.push_back(box);
    return box.result;
}

std::vector<MessageBoxRecord> WinRecordedMessageBoxes()
{
    std::lock_guard<std::mutex> hold(BoxLock);
    return RecordedBoxes;
}

void WinClearRecordedMessageBoxes()
{
    std::lock_guard<std::mutex> hold(BoxLock);
    RecordedBoxes.clear();
    AlarmCount = 0;
}

ULONG WinRecordedAlarmCount()
{
    std::lock_guard<std::mutex> hold(BoxLock);
    return AlarmCount;
}

BOOL WinAlarm(HWND, ULONG style)
{
    {
        std::lock_guard<std::mutex> hold(BoxLock);
        ++AlarmCount;
    }
    if (WinBackend* backend = Backend.load())
        backend->SoundAlarm(style);
    return TRUE;
}

HPOINTER WinQuerySysPointer(HWND, LONG id, BOOL)
{
    return id == SPTR_WAIT || id == SPTR_ARROW ? HPOINTER(id) : 0;
}

BOOL WinSetPointer(HWND, HPOINTER pointer)
{
    CurrentPointer = pointer;
    if (WinBackend* backend = Backend.load())
        backend->ShowPointer(pointer);
    return TRUE;
}

HPOINTER WinQueryPointer(HWND)
{
    return CurrentPointer.load();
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
    return HaveUiThread && UiThread == std::this_thread::get_id();
}

void WinInputBoxAnswer(ULONG box, ULONG result)
{
    std::lock_guard<std::mutex> hold(BoxLock);
    BoxAnswers[box] = result;
}
