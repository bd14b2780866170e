// Message boxes, alarms and pointers. A box asked for on the UI thread runs
// modally in the layer's own loop, so posted messages keep flowing while it is
// up; a box from any other thread is recorded and answered at once.
#include <mutex>
#include <unordered_map>

#include "platform/win/WindowTable.h"

namespace {

// Guards the recorded boxes, the alarm count and the answers. It must not be held while the
// backend or a message loop runs, as the loop takes it again to look for an answer.
std::mutex BoxLock;
std::vector<MessageBoxRecord> RecordedBoxes;
ULONG AlarmCount = 0;
// Not under the lock: it is changed only in RunBoxModally, which WinMessageBox calls on the UI
// thread alone.
ULONG LastBox = 0;
std::unordered_map<ULONG, ULONG> BoxAnswers;
std::atomic<HPOINTER> CurrentPointer { SPTR_ARROW };

size_t RecordBox(const MessageBoxRecord& box)
{
    std::lock_guard<std::mutex> hold(BoxLock);
    RecordedBoxes.push_back(box);
    return RecordedBoxes.size() - 1;
}

// The test that ends the modal loop. It takes the answer out, so each is used once.
bool TakeBoxAnswer(ULONG box, ULONG& result)
{
    std::lock_guard<std::mutex> hold(BoxLock);
    auto found = BoxAnswers.find(box);
    if (found == BoxAnswers.end())
        return false;
    result = found->second;
    BoxAnswers.erase(found);
    return true;
}

ULONG RunBoxModally(WinBackend& backend, const MessageBoxRecord& record)
{
    // A fresh number for each box keeps answers apart when a message handled in the loop opens a
    // second box.
    ULONG box = ++LastBox;
    FlushDesktop();
    // Must be matched by the -1 below, or the owner would stay locked after the box is gone.
    LockForModal(record.owner, +1);
    backend.OpenMessageBox(box, record);
    ULONG result = MBID_OK;
    RunModalLoop([&] { return TakeBoxAnswer(box, result); });
    LockForModal(record.owner, -1);
    return result;
}

} // namespace

void WinStoreBoxAnswer(ULONG box, ULONG result)
{
    std::lock_guard<std::mutex> hold(BoxLock);
    BoxAnswers[box] = result;
}

ULONG WinMessageBox(HWND parent, HWND owner, const char* text, const char* caption, ULONG id, ULONG style)
{
    MessageBoxRecord box { parent, owner, text ? text : "", caption ? caption : "", id, style, MBID_OK };
    // Recorded before it is shown, so a box that is still up can already be seen in the list, with
    // MBID_OK as its result for now. Without a backend that stays the answer.
    size_t slot = RecordBox(box);
    WinBackend* backend = WinCurrentBackend();
    if (backend != nullptr && WinOnUiThread())
        box.result = RunBoxModally(*backend, box);
    else if (backend != nullptr)
        box.result = backend->ShowMessageBox(box);
    std::lock_guard<std::mutex> hold(BoxLock);
    // The list may have been cleared while the box was up, so the slot may no longer exist.
    if (slot < RecordedBoxes.size())
        RecordedBoxes[slot].result = box.result;
    return box.result;
}

// Returns a copy made under the lock, so the caller can read it while other threads record boxes.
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
        // The inner block ends the lock before the backend is called.
        std::lock_guard<std::mutex> hold(BoxLock);
        ++AlarmCount;
    }
    if (WinBackend* backend = WinCurrentBackend())
        backend->SoundAlarm(style);
    return TRUE;
}

HPOINTER WinQuerySysPointer(HWND, LONG id, BOOL)
{
    // The id itself serves as the handle, in line with CurrentPointer's first value. Other system
    // pointers give 0.
    return id == SPTR_WAIT || id == SPTR_ARROW ? HPOINTER(id) : 0;
}

BOOL WinSetPointer(HWND, HPOINTER pointer)
{
    CurrentPointer = pointer;
    if (WinBackend* backend = WinCurrentBackend())
        backend->ShowPointer(pointer);
    return TRUE;
}

HPOINTER WinQueryPointer(HWND)
{
    return CurrentPointer.load();
}
