// Help through the window system's help manager. Whether help works is decided
// once, at start-up; afterwards every help call does nothing without it.
#include "shell/Help.h"

#include "platform/win/Win.h"
#include "resources/Pmkins.h"
#include "shell/Dialogs.h"
#include "shell/Startup.h"

// Starts the help instance, passes menu commands and panel requests to it as messages, and
// destroys it at the end. StartHelp must run once the main frame exists, because it ties the
// instance to that frame. The other calls then depend on two separate facts: HelpAvailable decides
// whether a request is sent, while HelpInstance decides whether there is something to destroy.
HWND_HELP HelpInstance = NULLHANDLE;
bool HelpAvailable = false;
char HelpTitle[20] = {};
char HelpLibraryName[20] = {};

namespace {

void SendHelpCommand(ULONG msg)
{
    if (!HelpAvailable)
        return;
    // The help manager answers 0 for success, so any other result brings up the error box.
    if (WinSendMsg(HelpInstance, msg, 0, 0) != 0)
        ShowResourceMessage(MainClient, IDMSG_HELPDISPLAYERROR, MB_INFORMATION, false);
}

} // namespace

// A text that cannot be loaded sounds the alarm even when alarm is false, since no box appears
// then.
ULONG ShowResourceMessage(HWND owner, ULONG messageId, ULONG style, bool alarm)
{
    char text[50];
    if (WinLoadMessage(AnchorBlock, NULLHANDLE, messageId, sizeof text, text) == 0) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return MBID_ERROR;
    }
    if (alarm)
        WinAlarm(HWND_DESKTOP, WA_ERROR);
    return WinMessageBox(HWND_DESKTOP, owner, text, nullptr, 1001, style);
}

void StartHelp()
{
    // Cleared first, so that each early return below leaves help switched off.
    HelpAvailable = false;
    if (WinLoadString(AnchorBlock, NULLHANDLE, IDS_HELPTITLE, sizeof HelpTitle, HelpTitle) == 0
        || WinLoadString(AnchorBlock, NULLHANDLE, IDS_HELPLIBRARY, sizeof HelpLibraryName, HelpLibraryName)
            == 0) {
        ShowResourceMessage(MainClient, IDMSG_CANNOTLOADSTRING, MB_INFORMATION, false);
        return;
    }
    HELPINIT init;
    init.cb = sizeof(HELPINIT);
    init.ulReturnCode = 0;
    init.pszTutorialName = nullptr;
    init.phtHelpTable = PMHELPTABLEFROMID(IDH_MAINHELPTABLE);
    init.hmodHelpTableModule = NULLHANDLE;
    init.hmodAccelActionBarModule = NULLHANDLE;
    init.idAccelTable = 0;
    init.idActionBar = 0;
    init.pszHelpWindowTitle = HelpTitle;
    init.fShowPanelId = CMIC_HIDE_PANEL_ID;
    init.pszHelpLibraryName = HelpLibraryName;
    HelpInstance = WinCreateHelpInstance(AnchorBlock, &init);
    // A handle alone is not enough: creation can also report an error in ulReturnCode. The handle
    // is kept even then, for EndHelp to destroy.
    if (HelpInstance == NULLHANDLE || init.ulReturnCode != 0) {
        ShowResourceMessage(MainFrame, IDMSG_HELPLOADERROR, MB_INFORMATION, true);
        return;
    }
    if (!WinAssociateHelpInstance(HelpInstance, MainFrame)) {
        ShowResourceMessage(MainFrame, IDMSG_HELPLOADERROR, MB_INFORMATION, true);
        return;
    }
    HelpAvailable = true;
}

void HelpCmdUsing()
{
    // With both parameters 0 this message asks for the help on using help, not for a panel.
    SendHelpCommand(HM_DISPLAY_HELP);
}

void HelpCmdGeneral()
{
    SendHelpCommand(HM_EXT_HELP);
}

void HelpCmdKeys()
{
    SendHelpCommand(HM_KEYS_HELP);
}

void HelpCmdIndex()
{
    SendHelpCommand(HM_HELP_INDEX);
}

// Needs no help instance, so it works even when help failed to start.
void HelpCmdAbout()
{
    WinDlgBox(HWND_DESKTOP, MainClient, AboutDialogProc, NULLHANDLE, IDD_ABOUT, nullptr);
}

void ShowHelpPanel(USHORT panelId)
{
    if (!HelpAvailable)
        return;
    if (WinSendMsg(HelpInstance, HM_DISPLAY_HELP, MPFROMSHORT(panelId), MPFROMSHORT(HM_RESOURCEID)) != 0)
        ShowResourceMessage(MainFrame, IDMSG_HELPDISPLAYERROR, MB_INFORMATION, true);
}

void EndHelp()
{
    // Tests the handle, not HelpAvailable, so an instance that could not be tied to the frame is
    // destroyed too.
    if (HelpInstance != NULLHANDLE)
        WinDestroyHelpInstance(HelpInstance);
    HelpInstance = NULLHANDLE;
    HelpAvailable = false;
}
