// The dialog procedures. None of them looks anything up: a selection puts an
// id into a key and posts the work to the main window, which does it after the
// dialog has closed.
#include "shell/Dialogs.h"

#include <string>

#include "engine/IndexThread.h"
#include "engine/RecordIndex.h"
#include "platform/win/Win.h"
#include "queries/PersonLookup.h"
#include "resources/Pmkins.h"
#include "shell/DisplayText.h"
#include "shell/Help.h"
#include "shell/MainWindow.h"
#include "trace/TraceChannel.h"

namespace {

bool IsCommand(ULONG msg, MPARAM mp1, USHORT id)
{
    return msg == WM_COMMAND && SHORT1FROMMP(mp1) == id;
}

// What makes one selection list differ from another.
struct SelectionList {
    USHORT listBox;
    // The index the rows come from, and its length.
    const ULONG* index;
    ULONG count;
    std::string (*rowText)(const IndexEntry& entry);
    void (*choose)(const IndexEntry& entry);
};

// The lists show labels in the file's own letters, as the other windows show its text.
std::string LabelRow(const IndexEntry& entry)
{
    return DecodeForDisplay(entry.label.view());
}

std::string TagAndLabelRow(const IndexEntry& entry)
{
    std::string row = std::string(RecordTag(entry)) + " " + std::string(entry.label.view());
    return DecodeForDisplay(row.substr(0, 45));
}

void ChoosePerson(const IndexEntry& entry)
{
    SearchKey = entry.id;
    SearchDirection = SearchThis;
    WinPostMsg(MainClient, UM_FINDPERSON, 0, 0);
}

void ChooseFamily(const IndexEntry& entry)
{
    FamilyKey = entry.id;
    WinPostMsg(MainClient, UM_FAMILYDETAILS, 0, 0);
}

void ChooseRecord(const IndexEntry& entry)
{
    OtherKey = entry.id;
    WinPostMsg(MainClient, UM_RECORDDETAILS, 0, 0);
}

// Takes the selected row's entry and closes the list. An empty list has no
// selected row: there is nothing to take.
MRESULT TakeSelection(const SelectionList& list, HWND hwnd)
{
    HWND listBox = WinWindowFromID(hwnd, list.listBox);
    // Row numbers are 32-bit: a list may hold a million names.
    LONG row = LONG(ULONG(WinSendMsg(listBox, LM_QUERYSELECTION, MPFROMLONG(ULONG(LONG(LIT_FIRST))), 0)));
    if (row >= 0 && ULONG(row) < list.count)
        list.choose(RecordTable[list.index[row]]);
    WinDismissDlg(hwnd, FALSE);
    return 0;
}

MRESULT FillSelectionList(const SelectionList& list, HWND hwnd)
{
    for (ULONG n = 0; n < list.count; ++n) {
        std::string row = list.rowText(RecordTable[list.index[n]]);
        WinSendDlgItemMsg(hwnd, list.listBox, LM_INSERTITEM, MPFROMLONG(n), MPFROMP(row.c_str()));
    }
    WinSendDlgItemMsg(hwnd, list.listBox, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    return 0;
}

MRESULT RunSelectionList(const SelectionList& list, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        return FillSelectionList(list, hwnd);
    case WM_CONTROL:
        if (SHORT2FROMMP(mp1) == LN_ENTER)
            return TakeSelection(list, hwnd);
        break;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK)
            return TakeSelection(list, hwnd);
        if (SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(hwnd, FALSE);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

} // namespace

MRESULT AboutDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (IsCommand(msg, mp1, DID_OK) || IsCommand(msg, mp1, DID_CANCEL)) {
        WinDismissDlg(hwnd, TRUE);
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT IndexingDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (IsCommand(msg, mp1, DID_OK) || IsCommand(msg, mp1, DID_CANCEL)) {
        CancelIndexing();
        WinDismissDlg(hwnd, TRUE);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void CancelIndexing()
{
    ULONG rc = StopIndexThread();
    if (rc != 0) {
        TracePrintf("Kill thread error %ld \n", long(rc));
        return;
    }
    SetMenuState(false);
    IndexingDone.store(true, std::memory_order_release);
}

MRESULT FindIdDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        WinSetDlgItemText(hwnd, IDC_FINDTEXT, FindText.c_str());
        return 0;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            WinQueryDlgItemText(hwnd, IDC_FINDTEXT, 40, FindText.data());
            WinDismissDlg(hwnd, FindText.empty() ? FALSE : TRUE);
            return 0;
        }
        if (SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(hwnd, FALSE);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT SelectNameDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return RunSelectionList(
        { IDC_NAMELIST, PersonIndex, PersonIndexCount, LabelRow, ChoosePerson }, hwnd, msg, mp1, mp2);
}

MRESULT SelectFamilyDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return RunSelectionList(
        { IDC_FAMILYSELECTLIST, FamilyIndex, FamilyIndexCount, LabelRow, ChooseFamily }, hwnd, msg, mp1, mp2);
}

MRESULT SelectRecordDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return RunSelectionList(
        { IDC_RECORDLIST, OtherIndex, OtherIndexCount, TagAndLabelRow, ChooseRecord }, hwnd, msg, mp1, mp2);
}

MRESULT FileDialogHook(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_HELP) {
        ShowHelpPanel(PANEL_FILEDIALOG);
        return 0;
    }
    return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}
