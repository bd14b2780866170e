// Making a dialog from its template, its modal loop, and its default
// processing.
#include "platform/win/Dialogs.h"

#include <cstring>

#include "platform/win/WindowTable.h"

namespace {

// Turns a dialog template into window records and runs the result as a modal dialog. WinDlgBox
// builds the dialog and its controls through MakeDialog, sends WM_INITDLG, then stays in
// RunModalLoop until the record is gone or marked dismissed. WinDismissDlg sets that mark and the
// result, which WinDlgBox reads before it destroys the window. WinDefDlgProc turns Esc, Enter and
// commands into such a dismissal. The window records are the shared state, looked up again by
// handle after WM_INITDLG and after the loop.
struct ControlClass {
    const char* name;
    WinKind kind;
    PFNWP proc;
};

// Icons are drawn at their own size.
constexpr LONG IconSize = 32;

// Returns the kind and puts the matching procedure in proc. A null or unknown class name falls
// through to the static kinds, so proc is set on each path.
WinKind KindOf(const DialogControl& control, PFNWP& proc)
{
    const ControlClass classes[] = {
        { WC_BUTTON, WinKind::PushButton, ButtonProc },
        { WC_ENTRYFIELD, WinKind::EntryField, EntryFieldProc },
        { WC_LISTBOX, WinKind::ListBox, ListBoxProc },
        { WC_SCROLLBAR, WinKind::ScrollBar, ScrollBarProc },
    };
    for (const ControlClass& known : classes)
        if (control.windowClass && std::strcmp(control.windowClass, known.name) == 0) {
            proc = known.proc;
            return known.kind;
        }
    proc = StaticProc;
    // The low seven bits of a static control's style hold its type; the bits above them are flags
    // and must be masked off before comparing.
    if ((control.style & 0x7F) == SS_ICON)
        return WinKind::Icon;
    if ((control.style & 0x7F) == SS_GROUPBOX)
        return WinKind::GroupBox;
    return WinKind::StaticText;
}

HWND MakeDialog(const DialogTemplate& source, HWND parent, HWND owner, PFNWP proc)
{
    Window& dialog = NewWindowRecord(WinKind::Dialog, parent, owner, source.frameId);
    HWND hwnd = dialog.view.hwnd;
    dialog.proc = proc;
    dialog.view.className = WC_FRAME;
    dialog.view.text = source.title ? source.title : "";
    // Visibility is kept in view.visible, not in the style. The dialog stays hidden here even if
    // its template says visible, and WinDlgBox shows it after WM_INITDLG has filled it in.
    dialog.view.style = source.style & ~WS_VISIBLE;
    dialog.view.frameFlags = source.frameFlags;
    dialog.view.resourceId = source.id;
    dialog.view.dialogTemplate = &source;
    // SWP takes the height before the width and y before x, so the template's values go in that
    // order, converted from dialog units to pixels.
    dialog.view.pos = SWP { 0, DialogUnitsToPixelsY(source.cy), DialogUnitsToPixelsX(source.cx),
        DialogUnitsToPixelsY(source.y), DialogUnitsToPixelsX(source.x), 0, hwnd, 0, 0 };
    for (const DialogControl& control : source.controls) {
        PFNWP controlProc = nullptr;
        WinKind kind = KindOf(control, controlProc);
        Window& item = NewWindowRecord(kind, hwnd, hwnd, control.id);
        item.proc = controlProc;
        item.view.className = control.windowClass ? control.windowClass : WC_STATIC;
        item.view.text = control.text ? control.text : "";
        item.view.style = control.style & ~WS_VISIBLE;
        item.view.resourceId = control.resourceId;
        // Controls of a template always show; their place is the template's.
        item.view.visible = true;
        LONG cx = DialogUnitsToPixelsX(control.cx);
        LONG cy = DialogUnitsToPixelsY(control.cy);
        // One missing dimension is enough to replace both: an icon given as 0 by 20 becomes 32 by
        // 32.
        if (kind == WinKind::Icon && (cx == 0 || cy == 0))
            cx = cy = IconSize;
        item.view.pos = SWP { 0, cy, cx, DialogUnitsToPixelsY(control.y), DialogUnitsToPixelsX(control.x), 0,
            item.view.hwnd, 0, 0 };
        if (kind == WinKind::EntryField) {
            // A limit of 0 in the template means the default limit. The initial text is cut to the
            // limit as well, so the field never starts out longer than it allows.
            item.view.textLimit = control.textLimit ? control.textLimit : EntryFieldDefaultLimit;
            if (item.view.text.size() > item.view.textLimit)
                item.view.text.resize(item.view.textLimit);
        }
    }
    return hwnd;
}

// Takes the first child in the order of the children list, which MakeDialog fills from the
// template. Returns 0 when no control has WS_TABSTOP, and WinDlgBox then leaves the focus where it
// was.
HWND FirstTabStop(HWND dialog)
{
    Window* window = FindWindowRecord(dialog);
    if (window == nullptr)
        return 0;
    for (HWND child : window->children)
        if (Window* control = FindWindowRecord(child); control && (control->view.style & WS_TABSTOP))
            return child;
    return 0;
}

// A focused push button wins over the one marked BS_DEFAULT, but only if it is a direct child of
// this dialog; a focused button in another window is ignored.
HWND DefaultButton(HWND dialog)
{
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (Window* window = FindWindowRecord(focus);
        window && window->view.kind == WinKind::PushButton && window->view.parent == dialog)
        return focus;
    Window* window = FindWindowRecord(dialog);
    if (window == nullptr)
        return 0;
    for (HWND child : window->children)
        if (Window* control = FindWindowRecord(child);
            control && control->view.kind == WinKind::PushButton && (control->view.style & BS_DEFAULT))
            return child;
    return 0;
}

} // namespace

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE, ULONG id, void* createParams)
{
    const DialogTemplate* source = FindDialogTemplate(USHORT(id));
    if (source == nullptr || dialogProc == nullptr)
        return DID_ERROR;
    if (parent != HWND_DESKTOP && FindWindowRecord(parent) == nullptr)
        parent = HWND_DESKTOP;
    // Remembered before the dialog takes the focus, so that it can be given back at the end.
    HWND focusBefore = WinQueryFocus(HWND_DESKTOP);
    HWND dialog = MakeDialog(*source, parent, owner, dialogProc);
    HWND first = FirstTabStop(dialog);
    if (first != 0)
        WinSetFocus(HWND_DESKTOP, first);
    // The focus is already on the first tab stop when this is sent, so a focus the procedure sets
    // itself is not overwritten afterwards.
    WinSendMsg(dialog, WM_INITDLG, MPFROMLONG(first), MPFROMP(createParams));
    // The procedure may have destroyed the dialog during WM_INITDLG, so the record is looked up
    // anew. Leaving here comes before LockForModal, which keeps its +1 and -1 in pairs.
    Window* window = FindWindowRecord(dialog);
    if (window == nullptr)
        return DID_ERROR;
    window->view.modal = true;
    NoteChange(*window, ChangeModal);
    WinShowWindow(dialog, TRUE);
    LockForModal(owner, +1);
    // A vanished record ends the loop too; otherwise a dialog destroyed without WinDismissDlg
    // would keep its caller waiting forever.
    RunModalLoop([dialog] {
        Window* record = FindWindowRecord(dialog);
        return record == nullptr || record->dismissed;
    });
    LockForModal(owner, -1);
    window = FindWindowRecord(dialog);
    // Must be read before WinDestroyWindow, since the result lives in the window record.
    ULONG result = window ? window->result : DID_ERROR;
    WinDestroyWindow(dialog);
    if (FindWindowRecord(focusBefore))
        WinSetFocus(HWND_DESKTOP, focusBefore);
    return result;
}

// Only marks and hides the window; WinDlgBox or WinFileDlg destroys it once its loop ends. The
// dialog procedure can therefore still read its controls after this call. A second call replaces
// the result of the first.
BOOL WinDismissDlg(HWND dialog, ULONG result)
{
    Window* window = FindWindowRecord(dialog);
    if (window == nullptr
        || (window->view.kind != WinKind::Dialog && window->view.kind != WinKind::FileDialog))
        return FALSE;
    window->dismissed = true;
    window->result = result;
    window->view.modal = false;
    window->view.visible = false;
    NoteChange(*window, ChangeModal | ChangeVisible);
    return TRUE;
}

MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        return FALSE;
    case WM_COMMAND:
        WinDismissDlg(dialog, SHORT1FROMMP(mp1));
        return 0;
    case WM_CLOSE:
        // Sent through the dialog's own procedure rather than dismissed here, so a program that
        // handles DID_CANCEL sees the close button and Esc as the same command.
        return WinSendMsg(
            dialog, WM_COMMAND, MPFROMSHORT(USHORT(DID_CANCEL)), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    case WM_CHAR: {
        // A key press gives one message going down and one coming up; acting on both would run the
        // command twice.
        if (SHORT1FROMMP(mp1) & KC_KEYUP)
            return FALSE;
        USHORT key = SHORT2FROMMP(mp2);
        if (key == VK_ESC) {
            WinSendMsg(
                dialog, WM_COMMAND, MPFROMSHORT(USHORT(DID_CANCEL)), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return TRUE;
        }
        if (key == VK_ENTER || key == VK_NEWLINE) {
            // Without a button to press, Enter is reported as not handled.
            if (HWND button = DefaultButton(dialog)) {
                WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(WinQueryWindowUShort(button, QWS_ID)),
                    MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_HELP:
        HelpForWindow(dialog, SHORT1FROMMP(mp1));
        return 0;
    case WM_CONTROL:
        return 0;
    default:
        return WinDefWindowProc(dialog, msg, mp1, mp2);
    }
}

BOOL WinSetDlgItemText(HWND dialog, ULONG id, const char* text)
{
    return WinSetWindowText(WinWindowFromID(dialog, id), text);
}

ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG size, char* buffer)
{
    return ULONG(WinQueryWindowText(WinWindowFromID(dialog, id), size, buffer));
}

MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinSendMsg(WinWindowFromID(dialog, id), msg, mp1, mp2);
}

HWND WinQueryOpenDialog(USHORT id)
{
    // Dismissing clears the modal flag, so a dialog whose loop is about to end is no longer found.
    // If the same template is open twice, the first in the order of WinAllWindows is returned.
    for (HWND hwnd : WinAllWindows()) {
        const WindowView* view = WinQueryView(hwnd);
        if (view && view->kind == WinKind::Dialog && view->modal && view->dialogTemplate
            && view->dialogTemplate->id == id)
            return hwnd;
    }
    return 0;
}
