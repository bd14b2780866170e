// Inside the window layer: the record of each window and the few services
// that its files share. Nothing outside platform/win includes this.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/Painting.h"
#include "platform/win/Resources.h"
#include "platform/win/Windows.h"

struct FILEDLG;

struct Window {
    WindowView view;
    PFNWP proc = nullptr;
    ULONG classStyle = 0;
    bool registeredClass = false; // a window of the program's own class: it paints
    std::vector<HWND> children = {}; // in the order made

    // Frames: the accelerator table and the help instance tied to it.
    const AcceleratorTable* accelerators = nullptr;
    HWND_HELP helpInstance = 0;

    bool invalid = false;
    bool destroying = false;
    int modalLocks = 0; // a modal dialog or box owned by this top-level window is up

    // Dialogs and file dialogs.
    bool dismissed = false;
    ULONG result = DID_ERROR;
    FILEDLG* fileDialog = nullptr;
    std::string chosenFile = {}; // the file dialog's answer until its procedure takes it
    bool chosenFileOk = false;

    // Change notices not yet handed to the desktop.
    bool announced = false;
    bool internal = false; // never shown (a help instance)
    ULONG changes = 0;
};

Window* FindWindowRecord(HWND hwnd);

// Makes a window record and its handle; the caller fills it and then calls
// AttachWindow to link it to its parent.
Window& NewWindowRecord(WinKind kind, HWND parent, HWND owner, USHORT id);
void NoteChange(Window& window, ULONG changes);
// Hands the gathered creations and changes to the desktop.
void FlushDesktop();
// A paint that runs a modal dialog or box before its WinEndPaint: what it
// drew so far is shown while the dialog is up.
void ShowUnfinishedPaints();

// The top-level window (child of the desktop) that holds `hwnd`.
HWND TopLevelOf(HWND hwnd);
// False while a modal dialog or box keeps the user away from the window.
bool AcceptsInput(HWND hwnd);
void LockForModal(HWND owner, int delta);
// Nested modal loops: a WM_QUIT taken inside one waits for the outermost.
void EnterModal();
void LeaveModal();
bool KeepQuitForOuterLoop();
bool TakeWaitingQuit();
// Invalid windows, in the order made, for WM_PAINT.
bool TakeInvalidWindow(HWND& hwnd);
void ValidateWindow(HWND hwnd);
// Runs the layer's own loop until `done` returns true.
template <typename Done> void RunModalLoop(Done done)
{
    EnterModal();
    QMSG message;
    while (!done()) {
        WinGetMsg(0, &message, 0, 0, 0);
        WinDispatchMsg(0, &message);
    }
    LeaveModal();
}

// Pixels of the desktop's default font, and the dialog-unit conversions.
FontInfo DesktopFont();
LONG MeasureDesktopText(std::string_view text);
LONG DialogUnitsToPixelsX(LONG units);
LONG DialogUnitsToPixelsY(LONG units);

// Built-in window procedures.
MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Places a frame's client, menu and scroll bar inside it.
void LayOutFrame(HWND frame);
// A frame's child by id; 0 when it has none.
HWND FrameChild(HWND frame, USHORT id);

// Input a control performs for the user.
void ListBoxUserSelect(HWND listBox, LONG row);
void ListBoxUserEnter(HWND listBox);
void ScrollBarUserScroll(HWND scrollBar, USHORT command, SHORT position);
void EntryFieldUserText(HWND entryField, std::string_view text);

// Menus and accelerators.
void LoadMenuItems(Window& menu, const MenuTemplate& source);
// True when the item exists and neither it nor a submenu holding it is
// disabled; an id the menu does not hold is not blocked.
bool MenuCommandAllowed(HWND menu, USHORT id);
bool MenuItemChoosable(HWND menu, USHORT id);
// The command of the table's entry that the key matches, or -1.
LONG MatchAccelerator(const AcceleratorTable& table, USHORT flags, USHORT character, USHORT virtualKey);

// Help through the help tables: F1 in a frame or dialog (the control with the
// focus in `itemId`) and F1 on a highlighted menu item.
void HelpForWindow(HWND frameOrDialog, USHORT itemId);
void HelpForMenuItem(HWND menu, USHORT itemId);
void ForgetHelpAssociations(HWND hwnd);

// Painting state of a window that goes away.
void ForgetPaintingOf(HWND hwnd);
