// Online help: one help instance for the run, the Help menu's commands, single
// panels on request, and the boxes that report help's failures.
#pragma once

#include "platform/win/PmTypes.h"

extern HWND_HELP HelpInstance;
// Set only when the instance was made and tied to the main frame.
extern bool HelpAvailable;
extern char HelpTitle[20];
extern char HelpLibraryName[20];

// Shows a text of the message table; 0xFFFF when it cannot be loaded.
ULONG ShowResourceMessage(HWND owner, ULONG messageId, ULONG style, bool alarm);

void StartHelp();
void HelpCmdUsing();
void HelpCmdGeneral();
void HelpCmdKeys();
void HelpCmdIndex();
void HelpCmdAbout();
void ShowHelpPanel(USHORT panelId);
void EndHelp();
