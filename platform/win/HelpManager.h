// The help manager: one help instance reads the program's help library and is
// tied to the main frame with a help table. F1 on a highlighted menu item, in a
// frame or in a dialog shows the panel the help tables name for it (or the
// window's extended help); the HM_ messages, sent to the instance, show a panel
// by number, the using-help panel, the active window's extended or keys help,
// or the index. A result that is not 0 is an HMERR_ code.
#pragma once

#include <string>

#include "platform/win/Windows.h"

struct HELPINIT {
    ULONG cb = 0;
    ULONG ulReturnCode = 0;
    const char* pszTutorialName = nullptr;
    ULONG phtHelpTable = 0; // PMHELPTABLEFROMID(id): a help table of the program's resources
    HMODULE hmodHelpTableModule = 0;
    HMODULE hmodAccelActionBarModule = 0;
    ULONG idAccelTable = 0;
    ULONG idActionBar = 0;
    const char* pszHelpWindowTitle = nullptr;
    ULONG fShowPanelId = CMIC_HIDE_PANEL_ID;
    const char* pszHelpLibraryName = nullptr;
};

// Reads the library (a name without a folder is looked for next to the
// executable). 0, with an HMERR_ code in ulReturnCode, when the library is
// missing or broken or the help table does not exist.
HWND_HELP WinCreateHelpInstance(HAB hab, HELPINIT* init);
BOOL WinAssociateHelpInstance(HWND_HELP instance, HWND frame);
BOOL WinDestroyHelpInstance(HWND_HELP instance);

// Where a library named without a folder is looked for; empty: next to the
// executable. For tests and probes.
void WinSetHelpFolder(const std::string& folder);
// Why the last WinCreateHelpInstance failed, in words, for a probe or a trace.
std::string WinLastHelpError();
