// Scripted answers for boxes and file dialogs, the script's steps, and the
// user's input for tests that drive the program without a display.
#include "platform/headless/HeadlessBackend.h"

#include "platform/win/HelpLibrary.h"
#include "platform/win/WindowTable.h"

namespace {

// Stands in for the desktop: requests from the window layer are recorded or answered through the
// test's functions, and the script runs in WaitForInput. HeadlessRunUntilIdle drains the message
// queue, flushes the desktop and calls WaitForInput, round after round, until no step is left or
// GiveUp has dropped them. Active leads that loop to the session's backend; outside a
// HeadlessSession it is null and the loop ends after one drain.
HeadlessBackend* Active = nullptr;

} // namespace

ULONG HeadlessBackend::ShowMessageBox(const MessageBoxRecord& box)
{
    // The caller needs a result at once, so Later cannot be honoured here and becomes OK, as 0
    // does.
    ULONG answer = answerBox ? answerBox(box) : 0;
    return answer != 0 && answer != Later ? answer : MBID_OK;
}

void HeadlessBackend::OpenMessageBox(ULONG box, const MessageBoxRecord& record)
{
    ULONG answer = answerBox ? answerBox(record) : 0;
    if (answer == Later) {
        openBoxes.push_back(box);
        return;
    }
    WinInputBoxAnswer(box, answer != 0 ? answer : MBID_OK);
}

bool HeadlessBackend::AnswerBox(ULONG result)
{
    if (openBoxes.empty())
        return false;
    WinInputBoxAnswer(openBoxes.back(), result);
    openBoxes.pop_back();
    return true;
}

void HeadlessBackend::OpenFileDialog(HWND dialog, const FileDialogRequest& request)
{
    // Recorded before the callback runs, so the script finds its own request last in the list.
    fileDialogs.push_back(request);
    if (answerFileDialog)
        answerFileDialog(dialog, request);
    else
        WinInputFileDialogAnswer(dialog, false, "");
}

void HeadlessBackend::ShowHelpPanel(
    HWND_HELP instance, const std::string& title, const HelpLibrary&, const HelpPanel& panel)
{
    help.push_back(HelpShown { instance, panel.id, false, title });
}

void HeadlessBackend::ShowHelpIndex(HWND_HELP instance, const std::string& title, const HelpLibrary&)
{
    help.push_back(HelpShown { instance, 0, true, title });
}

void HeadlessBackend::WaitForInput()
{
    auto now = std::chrono::steady_clock::now();
    // A dispatch since the last wait counts as progress, so the stall time measures quiet time and
    // not the length of the run.
    if (WinDispatchCount() != seenDispatches) {
        seenDispatches = WinDispatchCount();
        lastProgress = now;
    }
    // One rule or step acts per wait; the return lets the loop dispatch what it caused before the
    // next is asked.
    for (const auto& rule : rules)
        if (rule()) {
            lastProgress = now;
            return;
        }
    // A step that returns false stays in front and holds back those behind it. It may call Then
    // itself: adding at the end of a deque leaves the running front element in place.
    if (!steps.empty() && steps.front()()) {
        steps.pop_front();
        lastProgress = now;
        return;
    }
    // Another thread may still post (the indexing thread does).
    WinWaitPostedMessage(2);
    if (now - lastProgress > std::chrono::milliseconds(stallMilliseconds))
        GiveUp();
}

void HeadlessBackend::GiveUp()
{
    stalled = true;
    // With no steps left StepsDone is true, so HeadlessRunUntilIdle returns after dispatching what
    // the cancelling below has posted.
    steps.clear();
    lastProgress = std::chrono::steady_clock::now();
    while (AnswerBox(MBID_CANCEL)) { }
    bool modalUp = false;
    for (HWND hwnd : WinAllWindows()) {
        const WindowView* view = WinQueryView(hwnd);
        if (view == nullptr || !view->modal)
            continue;
        modalUp = true;
        if (view->kind == WinKind::FileDialog)
            WinInputFileDialogAnswer(hwnd, false, "");
        else
            WinDismissDlg(hwnd, DID_CANCEL);
    }
    // When no modal window was up to cancel, a WM_QUIT is posted instead, to end a plain message
    // loop.
    std::vector<HWND> windows = WinAllWindows();
    if (!modalUp && !windows.empty())
        WinPostMsg(windows.front(), WM_QUIT, 0, 0);
}

HeadlessSession::HeadlessSession()
{
    Active = &backend;
    WinSetBackend(&backend);
}

HeadlessSession::~HeadlessSession()
{
    // The backend stays installed until the windows are gone and the queue is empty, because
    // destroying still calls it. A handle whose view has gone by its turn is skipped.
    for (HWND hwnd : WinAllWindows())
        if (const WindowView* view = WinQueryView(hwnd); view && view->parent == HWND_DESKTOP)
            WinDestroyWindow(hwnd);
    QMSG message;
    while (WinPeekMsg(0, &message, 0, 0, 0, PM_REMOVE)) { }
    WinSetBackend(nullptr);
    Active = nullptr;
}

void HeadlessPressKey(HWND hwnd, USHORT virtualKey, USHORT flags)
{
    WinInputKey(hwnd, flags, 0, virtualKey);
    WinInputKey(hwnd, USHORT(flags | KC_KEYUP | KC_PREVDOWN), 0, virtualKey);
}

void HeadlessTypeChar(HWND hwnd, char character, USHORT flags)
{
    // Without the cast a signed char such as 0xE4 would be widened as -28 instead of 228.
    WinInputKey(hwnd, flags, static_cast<unsigned char>(character), 0);
    WinInputKey(hwnd, USHORT(flags | KC_KEYUP | KC_PREVDOWN), static_cast<unsigned char>(character), 0);
}

void HeadlessTypeText(HWND hwnd, const char* text)
{
    for (; text && *text; ++text)
        HeadlessTypeChar(hwnd, *text);
}

void HeadlessClick(HWND hwnd, LONG x, LONG y)
{
    WinInputMouse(hwnd, WM_BUTTON1DOWN, x, y);
    WinInputMouse(hwnd, WM_BUTTON1UP, x, y);
}

void HeadlessDoubleClick(HWND hwnd, LONG x, LONG y)
{
    HeadlessClick(hwnd, x, y);
    WinInputMouse(hwnd, WM_BUTTON1DBLCLK, x, y);
    WinInputMouse(hwnd, WM_BUTTON1UP, x, y);
}

void HeadlessRunUntilIdle()
{
    for (;;) {
        QMSG message;
        while (WinPeekMsg(0, &message, 0, 0, 0, PM_REMOVE)) {
            // WM_QUIT is noted but does not end the loop: later messages and remaining steps still
            // run.
            if (message.msg == WM_QUIT) {
                if (Active)
                    Active->quitSeen = true;
                continue;
            }
            WinDispatchMsg(0, &message);
        }
        // What changed is told to the desktop when the loop is idle, as the
        // real loop does before it waits.
        FlushDesktop();
        if (Active == nullptr || Active->StepsDone())
            return;
        Active->WaitForInput();
    }
}

HWND HeadlessOpenDialog(USHORT id)
{
    return WinQueryOpenDialog(id);
}
