// Dialogs from templates. WinDlgBox makes the dialog and its controls, sends
// WM_INITDLG, and runs the layer's own message loop until the dialog procedure
// calls WinDismissDlg: posted messages, paints and other windows' work go on
// meanwhile, and the owner's frame takes no input until the dialog is gone.
#pragma once

#include "platform/win/Windows.h"

// The result is what WinDismissDlg was given, or DID_ERROR when there is no
// such template.
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id, void* createParams);
BOOL WinDismissDlg(HWND dialog, ULONG result);
// The dialog of template `id` that runs modally now, or 0: what a script or
// a benchmark drives the program's dialogs through.
HWND WinQueryOpenDialog(USHORT id);

// Default processing of a dialog: WM_COMMAND dismisses it with the command's
// id; Esc and the close button give WM_COMMAND DID_CANCEL; Enter presses the
// push button with the focus, or else the default push button; F1 (WM_HELP)
// asks the help manager for the help of the control with the focus.
MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

BOOL WinSetDlgItemText(HWND dialog, ULONG id, const char* text);
ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG size, char* buffer);
MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2);
