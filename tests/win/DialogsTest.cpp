// Dialogs from templates: what WM_INITDLG sees, how Enter, Esc, buttons and
// the close button end them, and what WinDlgBox returns.
#include "WinTestSupport.h"

#include <chrono>
#include <thread>

namespace {

// What the dialog procedure saw and how it should behave. A window procedure has no argument for
// the test's own data, so it shares this with the tests through a global.
struct DialogRun {
    std::vector<std::pair<ULONG, USHORT>> messages; // WM_INITDLG and WM_COMMAND with their ids
    void* createParams = nullptr;
    bool dismissOwnWay = false;
};
DialogRun Seen;

// Notes the two messages and hands them on to WinDefDlgProc, which ends the dialog on a command.
// With dismissOwnWay set, it ends the dialog itself.
MRESULT RecordingDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_INITDLG) {
        Seen.messages.push_back({ msg, 0 });
        Seen.createParams = PVOIDFROMMP(mp2);
        WinSetDlgItemText(dialog, 301, "I7");
    }
    if (msg == WM_COMMAND) {
        Seen.messages.push_back({ msg, SHORT1FROMMP(mp1) });
        if (Seen.dismissOwnWay) {
            // 77 is no control's id, so a result of 77 can only come from here. Returning at once
            // keeps the default handling from acting on the same command.
            WinDismissDlg(dialog, 77);
            return 0;
        }
    }
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

} // namespace

class Dialogs : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // The record outlives a single test, so it is cleared before each one.
        Seen = DialogRun {};
        // Dialog 300 has a default button, FIND with id 1, and 302 has none; the tests of the
        // Enter key depend on this difference.
        resources.dialogs = {
            { 300, 0, "Find ID", FCF_TITLEBAR | FCF_DLGBORDER, 0, 32, 50, 200, 55,
                { { WC_STATIC, "Enter ID", DID_STATIC, 5, 40, 60, 8, SS_TEXT | DT_LEFT, 0, 0 },
                    { WC_ENTRYFIELD, "", 301, 65, 40, 120, 8, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 0, 0 },
                    { WC_BUTTON, "FIND", 1, 40, 5, 40, 12, BS_DEFAULT | WS_TABSTOP, 0, 0 },
                    { WC_BUTTON, "CANCEL", 2, 120, 5, 40, 12, WS_TABSTOP, 0, 0 } } },
            { 302, 302, "Select Name", FCF_TITLEBAR | FCF_SYSMENU, WS_VISIBLE, 13, 7, 176, 149,
                { { WC_LISTBOX, "", 901, 3, 41, 172, 107, WS_TABSTOP, 0, 0 },
                    { WC_BUTTON, "OK", 1, 24, 12, 40, 14, WS_TABSTOP, 0, 0 } } },
        };
    }

    // Runs dialog `id` with `act` as the user's part once it is up.
    ULONG RunDialog(USHORT id, std::function<void(HWND)> act, void* params = nullptr)
    {
        // WinDlgBox returns only when the dialog has ended, so the user's part is queued
        // beforehand. It returns false while the dialog isn't up yet and true once `act` has run.
        // `act` has to end the dialog or queue something that does.
        session.backend.Then([id, act] {
            HWND dialog = HeadlessOpenDialog(id);
            if (dialog == 0)
                return false;
            act(dialog);
            return true;
        });
        return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, RecordingDialogProc, 0, id, params);
    }
};

TEST_F(Dialogs, TheTemplateBecomesControlsPlacedInDialogUnits)
{
    int marker = 0;
    RunDialog(
        300,
        [](HWND dialog) {
            const WindowView* view = WinQueryView(dialog);
            EXPECT_EQ(view->text, "Find ID");
            EXPECT_EQ(view->pos.x, 64); // 32 units of a quarter of 8 pixels
            EXPECT_EQ(view->pos.cy, 110); // 55 units of an eighth of 16 pixels
            HWND entry = WinWindowFromID(dialog, 301);
            // 65 units of 2 pixels make 130, counted from the dialog: from the desktop it would be
            // 64 + 130 = 194.
            EXPECT_EQ(WinQueryView(entry)->pos.x, 130);
            EXPECT_EQ(WinQueryView(entry)->textLimit, 32);
            char text[40];
            EXPECT_EQ(WinQueryDlgItemText(dialog, 301, sizeof text, text), 2u);
            EXPECT_STREQ(text, "I7");
            // The entry field is the first control with WS_TABSTOP, as the static text before it
            // has none.
            EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
            WinInputButton(WinWindowFromID(dialog, 2));
        },
        &marker);
    EXPECT_EQ(Seen.createParams, &marker);
    ASSERT_FALSE(Seen.messages.empty());
    EXPECT_EQ(Seen.messages[0].first, WM_INITDLG);
}

TEST_F(Dialogs, EachWayOfEndingGivesItsResult)
{
    struct Case {
        const char* how;
        std::function<void(HWND)> act;
        ULONG result;
    };
    const Case cases[] = {
        { "button", [](HWND d) { WinInputButton(WinWindowFromID(d, 2)); }, 2 },
        { "Esc", [](HWND) { HeadlessPressKey(0, VK_ESC); }, DID_CANCEL },
        { "Enter in the entry field presses the default button", [](HWND) { HeadlessPressKey(0, VK_ENTER); },
            1 },
        { "Enter on a focused button presses it",
            [](HWND d) {
                // Button 2 is not the default, so a result of 2 shows that the focused button goes
                // before the default one.
                WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, 2));
                HeadlessPressKey(0, VK_NEWLINE);
            },
            2 },
        { "close button", [](HWND d) { WinInputClose(d); }, DID_CANCEL },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunDialog(300, c.act), c.result) << c.how;
        EXPECT_FALSE(session.backend.stalled) << c.how;
    }
}

TEST_F(Dialogs, WithoutADefaultButtonEnterDoesNothingInTheDialog)
{
    ULONG result = RunDialog(302, [](HWND dialog) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, 1));
        // Takes the focus off the button again, since Enter would press a focused button and end
        // the dialog with 1.
        WinSetFocus(HWND_DESKTOP, dialog);
        HeadlessPressKey(0, VK_ENTER);
        HeadlessPressKey(0, VK_ESC);
    });
    EXPECT_EQ(result, DID_CANCEL);
    // WM_INITDLG and the command from Esc are all that arrived, so Enter made no command.
    ASSERT_EQ(Seen.messages.size(), 2u);
    EXPECT_EQ(Seen.messages[1].second, DID_CANCEL);
}

TEST_F(Dialogs, TheProceduresOwnDismissalIsTheResultAndTheDialogIsGone)
{
    Seen.dismissOwnWay = true;
    // Button 1 would give 1 by default, but the procedure's own 77 is the result.
    EXPECT_EQ(RunDialog(300, [](HWND dialog) { WinInputButton(WinWindowFromID(dialog, 1)); }), 77u);
    EXPECT_EQ(HeadlessOpenDialog(300), 0u);
    for (HWND hwnd : WinAllWindows())
        EXPECT_NE(WinQueryView(hwnd)->kind, WinKind::Dialog);
    // No template has the id 999, so this returns an error without any user's part being queued.
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, RecordingDialogProc, 0, 999, nullptr), DID_ERROR);
}

TEST_F(Dialogs, AQuitInsideADialogWaitsForTheOutermostLoop)
{
    HWND window = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    ULONG result = RunDialog(300, [window](HWND dialog) {
        // The quit is posted first, yet the refresh behind it is still delivered and the button
        // still gives the result. The quit is kept until WinGetMsg below takes it and returns
        // false.
        WinPostMsg(window, WM_QUIT, 0, 0);
        WinPostMsg(window, UM_REFRESH, 0, 0);
        WinInputButton(WinWindowFromID(dialog, 1));
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(Logged(UM_REFRESH).size(), 1u);
    QMSG message;
    EXPECT_FALSE(WinGetMsg(hab, &message, 0, 0, 0));
    EXPECT_EQ(message.msg, WM_QUIT);
}

TEST_F(Dialogs, AStandingRuleAnswersEveryDialogItMatches)
{
    // Unlike a step given to Then, this rule stays in force after it has returned true, so one
    // rule answers all three runs.
    session.backend.Whenever([] {
        HWND dialog = HeadlessOpenDialog(300);
        if (dialog == 0)
            return false;
        WinInputButton(WinWindowFromID(dialog, 2));
        return true;
    });
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, RecordingDialogProc, 0, 300, nullptr), 2u);
    EXPECT_FALSE(session.backend.stalled);
}

TEST_F(Dialogs, APostFromAnotherThreadArrivesWhileTheDialogIsUp)
{
    HWND window = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    std::thread worker;
    ULONG result = RunDialog(300, [&](HWND) {
        // Posts while the dialog is waiting and no input comes, so the post itself has to be
        // handled by the dialog's loop.
        worker = std::thread([window] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            WinPostMsg(window, UM_REFRESH, 0, 0);
        });
        // Queued from inside the first step, this one presses Esc only when the refresh has been
        // logged, so the dialog cannot end before the post arrives.
        session.backend.Then([] {
            if (Logged(UM_REFRESH).empty())
                return false;
            HeadlessPressKey(0, VK_ESC);
            return true;
        });
    });
    // A std::thread that is destroyed without being joined ends the program, so the join comes
    // before the checks.
    worker.join();
    EXPECT_EQ(result, DID_CANCEL);
    EXPECT_EQ(Logged(UM_REFRESH).size(), 1u);
    EXPECT_FALSE(session.backend.stalled);
}
