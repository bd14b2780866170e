// The desktop for tests: nothing is shown. The font has a fixed metric (every
// character 8 pixels wide, ascender 12, descender 4, no external leading), a
// frame's parts have fixed sizes (title bar 20, menu bar 20, sizing border 4,
// thin border 1, dialog border 3, scroll bar 16) and the desktop is 1024 x 768.
// Message boxes and file dialogs are answered by the test's script; the
// script's steps run whenever the message loop has nothing else to do, so a
// step can wait for a condition ("the Indexing dialog is up") and then act as
// the user would.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Win.h"

class HeadlessBackend : public WinBackend {
public:
    // The button the user presses in a box; 0 leaves the default (OK), and
    // Later keeps the box up until a step calls AnswerBox.
    static constexpr ULONG Later = 0xFFFFFFFE;
    std::function<ULONG(const MessageBoxRecord&)> answerBox;
    // Called when a file dialog opens; it answers with
    // WinInputFileDialogAnswer, now or from a later step. Without it the
    // dialog is cancelled.
    std::function<void(HWND dialog, const FileDialogRequest&)> answerFileDialog;

    // Adds a step; a step returns true when it has done its part, false to be
    // asked again once more has happened.
    void Then(std::function<bool()> step) { steps.push_back(std::move(step)); }
    // Adds a standing rule, asked whenever the loop waits, for as long as the
    // backend lives ("whenever the Indexing box is up and indexing is done,
    // press its button"); it returns true when it acted.
    void Whenever(std::function<bool()> rule) { rules.push_back(std::move(rule)); }
    bool StepsDone() const { return steps.empty(); }
    // Answers the innermost box that is up; false when none is.
    bool AnswerBox(ULONG result);

    // A loop that waits this long with nothing dispatched gives up: the steps
    // are dropped, every box and dialog that is up is cancelled and `stalled`
    // is set, so a test fails instead of hanging. A step that waits for a long
    // piece of work on another thread needs a larger value.
    int stallMilliseconds = 20000;
    bool stalled = false;

    // What the desktop was asked to do.
    struct HelpShown {
        HWND_HELP instance = 0;
        USHORT panel = 0;
        bool index = false;
        std::string title;
    };
    std::vector<HelpShown> help = {};
    std::vector<FileDialogRequest> fileDialogs = {};
    std::vector<ULONG> openBoxes = {}; // innermost last
    ULONG alarms = 0;
    HPOINTER pointer = 0;
    std::vector<HWND> raised = {}; // windows brought to the top, latest last
    LONG typingInterval = 1000; // milliseconds
    bool quitSeen = false; // HeadlessRunUntilIdle took a WM_QUIT

    void MessagePosted() override { }
    void WaitForInput() override;
    void WindowCreated(const WindowView&) override { }
    void WindowChanged(const WindowView& window, ULONG changes) override
    {
        if (changes & ChangeRaised)
            raised.push_back(window.hwnd);
    }
    void WindowDestroyed(HWND) override { }
    void OpenMessageBox(ULONG box, const MessageBoxRecord& record) override;
    ULONG ShowMessageBox(const MessageBoxRecord& box) override;
    void OpenFileDialog(HWND dialog, const FileDialogRequest& request) override;
    void ShowHelpPanel(
        HWND_HELP instance, const std::string& title, const HelpLibrary&, const HelpPanel& panel) override;
    void ShowHelpIndex(HWND_HELP instance, const std::string& title, const HelpLibrary&) override;
    void CloseHelp(HWND_HELP) override { }
    void SoundAlarm(ULONG) override { ++alarms; }
    void ShowPointer(HPOINTER shown) override { pointer = shown; }
    LONG QueryTypingInterval() override { return typingInterval; }

private:
    void GiveUp();

    std::deque<std::function<bool()>> steps;
    std::vector<std::function<bool()>> rules;
    ULONG seenDispatches = 0;
    std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
};

// Installs a headless backend for the life of the object; at its end every
// window left is destroyed and whatever is still queued is dropped.
class HeadlessSession {
public:
    HeadlessSession();
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    HeadlessBackend backend;
};

// Input as the user makes it: a key pressed and released (to the focus when
// hwnd is 0), and a character typed.
void HeadlessPressKey(HWND hwnd, USHORT virtualKey, USHORT flags = 0);
void HeadlessTypeChar(HWND hwnd, char character, USHORT flags = 0);
void HeadlessTypeText(HWND hwnd, const char* text);
// Mouse button 1 at a point of a window, in its pixels from the bottom left:
// a click, or a double-click as the mouse makes it (down, up, double, up).
void HeadlessClick(HWND hwnd, LONG x, LONG y);
void HeadlessDoubleClick(HWND hwnd, LONG x, LONG y);

// Dispatches everything there is (posted messages, input, paints), running the
// script's steps until they are done; a WM_QUIT is noted in quitSeen.
void HeadlessRunUntilIdle();
// The modal dialog of template `id` that is up now, or 0.
HWND HeadlessOpenDialog(USHORT id);
