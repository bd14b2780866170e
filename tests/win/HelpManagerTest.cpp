// The help manager: creating an instance, the help table lookups for menu
// items, frames and dialogs, and the four help commands.
#include "WinTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

// Runs the help manager against a small library on disk and small help tables in memory. SetUp
// writes the library, fills the resources and creates the main frame; Start creates the instance
// and ties it to that frame. A test then sends help commands or plays F1, and Shown returns the
// panels the backend was asked for. For F1 the window's id picks a row of table 1000, and that row
// names a subtable to search for the item and an extended panel to fall back on.
class HelpManager : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        folder
            = std::filesystem::temp_directory_path().string() + "/kinscroll-help-" + std::to_string(getpid());
        mkdir(folder.c_str(), 0700);
        std::ofstream(folder + "/PMKINS.HLP") << ":panel 2100 Main window\nText.\n"
                                                 ":panel 2510 Search\nText.\n:panel 2550 Next\nText.\n"
                                                 ":panel 2950 Keys\nText.\n:panel 3100 About\nText.\n"
                                                 ":panel 3110 OK\nText.\n:panel 4163 Files\nText.\n";
        WinSetHelpFolder(folder);
        // A row holds window id, subtable and extended panel: window 1 has subtable 2000 and panel
        // 2100, dialog 101 has 3000 and 3100. Subtable rows pair an item with its panel, so item
        // 23 leads to 2550. Item 2301 has no row on purpose.
        resources.helpTables = { { 1000, { { 1, 2000, 2100 }, { 101, 3000, 3100 } } } };
        resources.helpSubtables = { { 2000, { { 2, 2510 }, { 23, 2550 } } }, { 3000, { { 1, 3110 } } } };
        resources.menus = { { 1,
            { { "~Search", 2, MIS_SUBMENU, 0, { { "~Next Person", 2301, MIS_TEXT, 0, {} } } },
                { "~Next", 23, MIS_TEXT, 0, {} }, { "~Help", 9000, MIS_TEXT, 0, {} } } } };
        resources.dialogs = { { 101, 101, "", FCF_DLGBORDER, 0, 75, 22, 200, 93,
            { { WC_BUTTON, "OK", 1, 79, 8, 40, 12, BS_DEFAULT | WS_TABSTOP, 0, 0 } } } };
        WinRegisterClass(hab, "KEYS", KeysProc, 0, 0);
        ULONG flags = 0x883F;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "KEYS", "", 0, 0, 1, &client);
        WinSetFocus(HWND_DESKTOP, frame);
    }

    void TearDown() override
    {
        // Undoes SetUp backwards. The file has to be gone before rmdir can take the folder, and
        // the base class comes last.
        if (instance)
            WinDestroyHelpInstance(instance);
        WinSetHelpFolder("");
        std::remove((folder + "/PMKINS.HLP").c_str());
        rmdir(folder.c_str());
        WinTest::TearDown();
    }

    // Supplies the panel for HM_KEYS_HELP: the help manager asks the application with
    // HM_QUERY_KEYS_HELP, and the 2950 returned here is what it shows.
    static MRESULT KeysProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
    {
        return msg == HM_QUERY_KEYS_HELP ? 2950 : WinDefWindowProc(hwnd, msg, mp1, mp2);
    }

    HWND_HELP Start(const char* library = "PMKINS.HLP")
    {
        // A member and not a local, because tests read ulReturnCode after the call. It is reset
        // each time so that no code from an earlier start remains.
        init = HELPINIT {};
        init.cb = 44;
        init.phtHelpTable = PMHELPTABLEFROMID(1000);
        init.pszHelpWindowTitle = "PMKinscroll Help";
        init.pszHelpLibraryName = library;
        instance = WinCreateHelpInstance(hab, &init);
        // The association is what leads F1 in this frame to the instance.
        if (instance)
            WinAssociateHelpInstance(instance, frame);
        return instance;
    }

    // Runs the loop first so that queued keys take effect, then empties the backend's list, so
    // each call reports only what was shown since the last. A request for the index has no panel
    // number and appears as 0xFFFF.
    std::vector<USHORT> Shown()
    {
        HeadlessRunUntilIdle();
        std::vector<USHORT> panels;
        for (const auto& shown : session.backend.help)
            panels.push_back(shown.index ? USHORT(0xFFFF) : shown.panel);
        session.backend.help.clear();
        return panels;
    }

    std::string folder;
    HELPINIT init;
    HWND_HELP instance = 0;
    HWND frame = 0;
    HWND client = 0;
};

TEST_F(HelpManager, AMissingOrBrokenLibraryOrTableGivesNoInstance)
{
    EXPECT_EQ(Start("NOSUCH.HLP"), 0u);
    EXPECT_EQ(init.ulReturnCode, HMERR_OPEN_LIB);
    std::ofstream(folder + "/BROKEN.HLP") << "no panel line\n";
    // This file exists but does not parse, hence a different code from the missing one above.
    EXPECT_EQ(Start("BROKEN.HLP"), 0u);
    EXPECT_EQ(init.ulReturnCode, HMERR_LOAD_LIB);
    std::remove((folder + "/BROKEN.HLP").c_str());
    // The library is good this time; the table named by id 1000 is what cannot be found.
    resources.helpTables.clear();
    EXPECT_EQ(Start(), 0u);
    EXPECT_NE(init.ulReturnCode, 0u);
}

TEST_F(HelpManager, TheCommandsShowTheirPanels)
{
    ASSERT_NE(Start(), 0u);
    EXPECT_EQ(init.ulReturnCode, 0u);
    EXPECT_EQ(WinSendMsg(instance, HM_DISPLAY_HELP, 0, 0), 0u);
    EXPECT_EQ(WinSendMsg(instance, HM_EXT_HELP, 0, 0), 0u);
    EXPECT_EQ(WinSendMsg(instance, HM_KEYS_HELP, 0, 0), 0u);
    EXPECT_EQ(WinSendMsg(instance, HM_HELP_INDEX, 0, 0), 0u);
    EXPECT_EQ(WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(4163), HM_RESOURCEID), 0u);
    // 0 is the help manager's own panel on using help.
    EXPECT_EQ(Shown(), (std::vector<USHORT> { 0, 2100, 2950, 0xFFFF, 4163 }));
    // A panel the library does not hold gives a nonzero result, and nothing is shown.
    EXPECT_NE(WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(9999), HM_RESOURCEID), 0u);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(HelpManager, F1FindsTheItemsPanelOrTheWindowsExtendedHelp)
{
    ASSERT_NE(Start(), 0u);
    HWND menu = WinWindowFromID(frame, FID_MENU);
    WinInputMenuHelp(menu, 23); // in the subtable
    WinInputMenuHelp(menu, 2); // a submenu in the subtable
    WinInputMenuHelp(menu, 2301); // no row: the window's extended help
    HeadlessPressKey(0, VK_F1); // in the client: no row either
    EXPECT_EQ(Shown(), (std::vector<USHORT> { 2550, 2510, 2100, 2100 }));
}

TEST_F(HelpManager, F1InADialogOwnedByTheMainWindowUsesTheDialogsSubtable)
{
    ASSERT_NE(Start(), 0u);
    // The steps are queued beforehand because WinDlgBox does not return until the dialog has
    // ended. A step that returns false is tried again later; true moves on to the next.
    session.backend.Then([] {
        if (HeadlessOpenDialog(101) == 0)
            return false;
        HeadlessPressKey(0, VK_F1);
        return true;
    });
    // Waits until the help has been shown, since Esc would otherwise close the dialog before F1
    // was handled.
    session.backend.Then([this] {
        if (session.backend.help.empty())
            return false;
        HeadlessPressKey(0, VK_ESC);
        return true;
    });
    auto about = [](HWND d, ULONG m, MPARAM a, MPARAM b) { return WinDefDlgProc(d, m, a, b); };
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client, about, 0, 101, nullptr), DID_CANCEL);
    // The OK button has id 1 and row 1 of the dialog's subtable 3000 gives 3110, although the
    // dialog's owner is the main window.
    EXPECT_EQ(Shown(), std::vector<USHORT> { 3110 });
    // Without an instance, F1 does nothing.
    WinDestroyHelpInstance(instance);
    // Keeps TearDown from destroying the same instance twice.
    instance = 0;
    HeadlessPressKey(0, VK_F1);
    EXPECT_TRUE(Shown().empty());
}
