// The family window procedure. Its list is built from the current person when
// the window is made, and its list box is made at the first paint.
#include "windows/FamilyWindow.h"

#include <string>

#include "engine/IndexThread.h"
#include "engine/RecordIndex.h"
#include "platform/win/Win.h"
#include "queries/PersonLookup.h"
#include "resources/Pmkins.h"
#include "shell/DisplayText.h"
#include "shell/MainWindow.h"
#include "shell/Settings.h"
#include "windows/TextViewer.h"

// Fills one array of lines from PersonView and uses a row number of the list box as the index into
// that array, so a selection leads back to the ids behind the shown text. Opening a person or a
// family record is left to the main window: a key goes into a global such as SearchKey or
// FamilyKey, then a message is posted to MainClient. FamilyListCreated decides between making the
// list box and default painting, so it has to go back to false when the window closes.
FamilyListLines FamilyList;
HWND familyListBox = NULLHANDLE;

namespace {

std::string Shown(const IdText& id)
{
    // Copies the characters at once, so the string does not depend on how long the object IdBlank
    // returns lives.
    return std::string(IdBlank(id.view()).view());
}

bool AddLine(const char* personId, const char* familyId, const std::string& text, bool spouse)
{
    // False tells the caller that the list is full and nothing was stored.
    if (FamilyList.entryCount >= MaxFamilyListEntries)
        return false;
    FamilyListEntry& e = FamilyList.entries[FamilyList.entryCount];
    e.personId = personId;
    e.familyId = familyId;
    e.displayText = text;
    FamilyList.spouseLine[FamilyList.entryCount] = spouse ? 1 : 0;
    ++FamilyList.entryCount;
    return true;
}

HWND FrameMenu(HWND client)
{
    return WinWindowFromID(WinQueryWindow(client, QW_PARENT), FID_MENU);
}

void SetMoreFamilyInfo(HWND client, bool enabled)
{
    WinSendMsg(FrameMenu(client), MM_SETITEMATTR, MPFROM2SHORT(IDM_MOREFAMILYINFO, TRUE),
        MPFROM2SHORT(MIA_DISABLED, enabled ? 0 : MIA_DISABLED));
}

// The selected line, or -1 when there is none.
LONG SelectedLine()
{
    // The cast to SHORT makes LIT_NONE come out as a negative number; the check against entryCount
    // keeps the result a valid index into FamilyList.entries.
    SHORT row = SHORT(SHORT1FROMMR(WinSendMsg(familyListBox, LM_QUERYSELECTION, 0, 0)));
    return row == LIT_NONE || row < 0 || row >= FamilyList.entryCount ? -1 : row;
}

MRESULT FirstPaint(HWND hwnd)
{
    RECTL client;
    WinQueryWindowRect(hwnd, &client);
    familyListBox
        = WinCreateWindow(hwnd, WC_LISTBOX, "Family", WS_VISIBLE, 0, 0, client.xRight - client.xLeft,
            client.yTop - client.yBottom, hwnd, HWND_TOP, IDC_FAMILYLIST, nullptr, nullptr);
    // Inserting line k at position k is what keeps row numbers and array indexes equal; a sorted
    // list box would break SelectedLine's callers.
    for (USHORT k = 0; k < FamilyList.entryCount; ++k) {
        // The send returns only after the list box has handled the item, so this local string
        // lives long enough.
        std::string text = DecodeForDisplay(FamilyList.entries[k].displayText.view());
        WinSendMsg(familyListBox, LM_INSERTITEM, MPFROMSHORT(k), MPFROMP(text.c_str()));
    }
    FamilyListCreated = true;
    // A new list box has no selection, so the menu item starts disabled until a spouse line is
    // selected.
    WinSendMsg(FrameMenu(hwnd), MM_SETITEMATTR, MPFROM2SHORT(IDM_MOREFAMILYINFO, TRUE),
        MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    return 0;
}

MRESULT Command(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (SHORT1FROMMP(mp1) == IDM_MOREFAMILYINFO) {
        LONG line = SelectedLine();
        if (line >= 0) {
            // The text viewer's FillFamilyRows reads FamilyKey later, so the key is stored before
            // the message is posted.
            FamilyKey = FamilyList.entries[line].familyId;
            WinPostMsg(MainClient, UM_FAMILYDETAILS, 0, 0);
        }
        return 0;
    }
    // The frame's keys repeat the main window's: the main window carries them out.
    WinPostMsg(MainClient, WM_COMMAND, mp1, 0);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT Control(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    USHORT code = SHORT2FROMMP(mp1);
    // LN_ENTER comes from the Enter key or a double click and works on both spouse and child
    // lines, as both carry a personId.
    if (code == LN_ENTER) {
        LONG line = SelectedLine();
        if (line >= 0) {
            SearchKey = FamilyList.entries[line].personId;
            SearchDirection = SearchThis;
            WinPostMsg(MainClient, UM_FINDPERSON, 0, 0);
        }
    }
    if (code == LN_SELECT) {
        LONG line = SelectedLine();
        SetMoreFamilyInfo(hwnd, line >= 0 && FamilyList.spouseLine[line] != 0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT KeepPosition(HWND hwnd)
{
    HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    WinQueryWindowPos(frame, &PositionSnapshot);
    // A frame has to exceed both limits before its position is kept: 201 by 101 is stored, 200 by
    // 300 is not and leaves the earlier settings alone.
    if (PositionSnapshot.cx > 200 && PositionSnapshot.cy > 100)
        WinQueryWindowPos(frame, &SettingsBlock.familyWindow);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

} // namespace

void BuildFamilyList()
{
    // Clearing comes before the indexing check, so an early return leaves an empty list and not
    // the previous person's lines.
    for (int i = 0; i < MaxFamilyListEntries; ++i) {
        FamilyList.spouseLine[i] = 0;
        FamilyList.entries[i].personId.Clear();
        FamilyList.entries[i].familyId.Clear();
        FamilyList.entries[i].displayText.Clear();
    }
    FamilyList.entryCount = 0;
    // While a file is indexed its thread may be writing the current person; the
    // list stays empty until the end of indexing renews the window.
    if (!IndexingDone.load(std::memory_order_acquire))
        return;
    for (LONG f = 0; f < PersonView.familyCount; ++f) {
        const FamilyView& family = PersonView.families[f];
        // The current person's spouse: the wife when the person is the husband,
        // else the husband (also when the family names the person as neither).
        bool husband = PersonView.id == family.husbandId.view();
        const auto& spouseId = husband ? family.wifeId : family.husbandId;
        const auto& spouseName = husband ? family.wifeName : family.husbandName;
        std::string text = Shown(family.id) + " SPOUSE " + Shown(spouseId) + "   "
            + (spouseName.empty() ? std::string("UNKNOWN") : std::string(spouseName.view()));
        // A full list ends the whole build, not just this family. With 120 children in the first
        // family, the spouse line and 99 children fill the 100 entries.
        if (!AddLine(spouseId.c_str(), family.id.c_str(), text, true))
            return;
        for (LONG j = 0; j < family.childCount; ++j) {
            std::string child
                = "     " + Shown(family.childIds[j]) + "   " + std::string(family.childNames[j].view());
            // The empty family id goes with spouse = false, which makes Control disable the menu
            // item on a child line.
            if (!AddLine(family.childIds[j].c_str(), "", child, false))
                return;
        }
    }
}

MRESULT FamilyWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        BuildFamilyList();
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PAINT:
        if (!FamilyListCreated)
            return FirstPaint(hwnd);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_COMMAND:
        return Command(hwnd, msg, mp1, mp2);
    case WM_CONTROL:
        return Control(hwnd, msg, mp1, mp2);
    case WM_MOVE:
    case WM_SIZE:
    case WM_MINMAXFRAME:
        return KeepPosition(hwnd);
    case WM_CLOSE:
        // Destroying the frame also destroys the client and the list box in it, so the handles and
        // flags are reset for the next window.
        WinDestroyWindow(WinQueryWindow(hwnd, QW_PARENT));
        FamilyFrame = FamilyClient = NULLHANDLE;
        FamilyWindowOpen = false;
        FamilyListCreated = false;
        return 0;
    case WM_ERASEBACKGROUND:
        return TRUE;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
