// Menus from templates, greyed items and submenus, and accelerator keys that
// become commands for the frame's client.
#include "WinTestSupport.h"

// Feeds menu picks and keystrokes to a frame whose menu and accelerator table share its id, and
// checks which commands reach which client. WinInputMenu, WinInputKey and HeadlessPressKey play
// the user; Commands runs the loop and returns the ids the main client received since the log was
// last cleared. SetDisabled greys items, and a greyed item refuses its accelerator key as well as
// the mouse. The resources have to be in place before MakeFrame, which looks them up by the
// frame's id.
class Menus : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        auto item = [](const char* text, USHORT id) {
            return MenuItemTemplate { text, id, MIS_TEXT, 0, {} };
        };
        resources.menus = {
            { 1,
                { { "~Search", 2, MIS_SUBMENU, 0,
                      { item("~By ID\tCtrl+S", 21), item("~Next Person\tF8", 2301) } },
                    item("~Next", 23), { "~Help", 9000, MIS_SUBMENU, 0, { item("~About", 40) } } } },
            { 701, { item("~More Family Info", 702) } },
        };
        // Ctrl+S is entered in both cases because the character arrives as 'S' or 's', depending
        // on Shift and Caps Lock.
        std::vector<AcceleratorEntry> keys = {
            { AF_VIRTUALKEY, VK_F8, 23 },
            { AF_CHAR | AF_VIRTUALKEY | AF_CONTROL, 'S', 21 },
            { AF_CHAR | AF_VIRTUALKEY | AF_CONTROL, 's', 21 },
            { AF_VIRTUALKEY | AF_CONTROL, VK_HOME, 20 },
        };
        resources.accelerators = { { 1, keys }, { 701, keys } };
        frame = MakeFrame(0x883F, 1, client);
        menu = WinWindowFromID(frame, FID_MENU);
        WinSetFocus(HWND_DESKTOP, frame);
    }

    // Clears the whole log and not only the commands, so a later count of other messages starts
    // from nothing too.
    std::vector<USHORT> Commands()
    {
        HeadlessRunUntilIdle();
        std::vector<USHORT> ids;
        for (const LoggedMessage& entry : Logged(WM_COMMAND))
            if (entry.hwnd == client)
                ids.push_back(SHORT1FROMMP(entry.mp1));
        MessageLog().clear();
        return ids;
    }

    // The TRUE beside the id extends the search into submenus. In the second parameter the first
    // half names the bit to change and the second gives its new value, so 0 there enables the
    // item. The result is false when the id is not found.
    BOOL SetDisabled(USHORT id, bool disabled)
    {
        return BOOL(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
            MPFROM2SHORT(MIA_DISABLED, disabled ? MIA_DISABLED : 0)));
    }

    HWND frame = 0;
    HWND client = 0;
    HWND menu = 0;
};

TEST_F(Menus, KeysOfTheTableBecomeCommandsAndOthersStayKeys)
{
    struct Case {
        USHORT flags, character, virtualKey;
        std::vector<USHORT> commands;
    };
    // Ctrl has to agree with the table: F8 alone gives 23 but Ctrl+F8 nothing, and Home works only
    // with Ctrl. An extra Shift does no harm to Ctrl+S.
    const Case cases[] = {
        { 0, 0, VK_F8, { 23 } },
        { KC_CTRL, 'S', 0, { 21 } },
        { KC_CTRL, 's', 0, { 21 } },
        { KC_CTRL | KC_SHIFT, 'S', 0, { 21 } },
        { KC_CTRL, 0, VK_HOME, { 20 } },
        { 0, 0, VK_HOME, {} },
        { 0, 's', 0, {} },
        { KC_CTRL, 0, VK_F8, {} },
    };
    for (const Case& c : cases) {
        WinInputKey(0, c.flags, c.character, c.virtualKey);
        // The release is sent as well, to show that a press and its release make one command, not
        // two.
        WinInputKey(0, USHORT(c.flags | KC_KEYUP), c.character, c.virtualKey);
        EXPECT_EQ(Commands(), c.commands) << c.character << " " << c.virtualKey;
    }
    // A key that is no accelerator reaches the client as it was typed.
    HeadlessPressKey(0, VK_HOME);
    HeadlessRunUntilIdle();
    // One WM_CHAR for the press and one for the release.
    EXPECT_EQ(Logged(WM_CHAR).size(), 2u);
}

TEST_F(Menus, AGreyedSubmenuKeepsItsItemsFromMenuAndKeys)
{
    // Shows that item 21 works before its submenu is greyed, so that the silence later means
    // something.
    WinInputMenu(menu, 21);
    EXPECT_EQ(Commands(), std::vector<USHORT> { 21 });
    EXPECT_TRUE(SetDisabled(2, true));
    EXPECT_TRUE(SetDisabled(23, true));
    EXPECT_EQ(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(2, TRUE), MIA_DISABLED), MIA_DISABLED);
    // The item inside keeps its own attribute clear; it is refused because the submenu above it is
    // greyed. Enabling the submenu is therefore enough to bring it back.
    const WindowView* view = WinQueryView(menu);
    EXPECT_TRUE(view->menu[0].attribute & MIA_DISABLED);
    EXPECT_FALSE(view->menu[0].submenu[0].attribute & MIA_DISABLED);
    WinInputMenu(menu, 21);
    WinInputKey(0, KC_CTRL, 'S', 0);
    HeadlessPressKey(0, VK_F8);
    EXPECT_TRUE(Commands().empty());
    // The Help menu was never touched.
    WinInputMenu(menu, 40);
    EXPECT_EQ(Commands(), std::vector<USHORT> { 40 });
    EXPECT_TRUE(SetDisabled(2, false));
    EXPECT_TRUE(SetDisabled(23, false));
    WinInputKey(0, KC_CTRL, 's', 0);
    HeadlessPressKey(0, VK_F8);
    EXPECT_EQ(Commands(), (std::vector<USHORT> { 21, 23 }));
    // An id the menu does not hold is reported, not ignored silently.
    EXPECT_FALSE(SetDisabled(4242, true));
    // With FALSE only the top level is searched, and item 21 sits inside a submenu, so it is not
    // found.
    EXPECT_FALSE(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(21, FALSE), MPFROM2SHORT(MIA_DISABLED, 0)));
}

TEST_F(Menus, AChildFrameWithItsOwnMenuAndKeysServesItselfFirst)
{
    HWND familyClient = 0;
    HWND family = MakeFrame(0xC217, 701, familyClient, client);
    HWND familyMenu = WinWindowFromID(family, FID_MENU);
    ASSERT_NE(familyMenu, 0u);
    // Greyed so that the pick on the next line yields nothing; the single command expected below
    // can then only come from F8.
    WinSendMsg(familyMenu, MM_SETITEMATTR, MPFROM2SHORT(702, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    WinInputMenu(familyMenu, 702);
    WinSetFocus(HWND_DESKTOP, family);
    HeadlessPressKey(0, VK_F8);
    HeadlessRunUntilIdle();
    auto commands = Logged(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // The child's own table turned the key into 23 and sent it to the child's client, although the
    // main frame has the same keys.
    EXPECT_EQ(commands[0].hwnd, familyClient);
    EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), 23);
    EXPECT_EQ(SHORT1FROMMP(commands[0].mp2), CMDSRC_ACCELERATOR);
}

TEST_F(Menus, AModalDialogKeepsTheUserAwayFromTheFrame)
{
    resources.dialogs = { { 300, 0, "Find ID", FCF_TITLEBAR, 0, 32, 50, 200, 55,
        { { WC_BUTTON, "FIND", 1, 40, 5, 40, 12, WS_TABSTOP | BS_DEFAULT, 0, 0 } } } };
    // Static so that the captureless dialog procedure can reach it, and cleared because a static
    // outlives the test.
    static std::vector<USHORT> seen;
    seen.clear();
    auto proc = [](HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        if (msg == WM_COMMAND)
            seen.push_back(SHORT1FROMMP(mp1));
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    };
    HWND main = client;
    session.backend.Then([this, main] {
        HWND dialog = HeadlessOpenDialog(300);
        if (!dialog)
            return false;
        // Both inputs aim at the main window while the dialog is up, and both have to be dropped:
        // no command may be logged for its client.
        WinInputMenu(menu, 40);
        WinInputKey(main, 0, 0, VK_F8);
        // Posted work still arrives.
        WinPostMsg(main, UM_REFRESH, 0, 0);
        // Ends the dialog, so WinDlgBox returns the button's id, 1.
        WinInputButton(WinWindowFromID(dialog, 1));
        return true;
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client, proc, 0, 300, nullptr), 1u);
    EXPECT_EQ(seen, std::vector<USHORT> { 1 });
    EXPECT_TRUE(Logged(WM_COMMAND).empty());
    EXPECT_EQ(Logged(UM_REFRESH).size(), 1u);
}
