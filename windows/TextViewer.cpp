// The text viewer windows. One design serves all four classes; they differ only
// in the rows they show, how they fill them, whether WM_QUIT closes them and
// the smallest frame whose position they remember.
#include "windows/TextViewer.h"

#include <string>

#include "engine/FileOpening.h"
#include "platform/win/Win.h"
#include "queries/PersonLookup.h"
#include "queries/RecordListings.h"
#include "shell/DisplayText.h"
#include "shell/MainWindow.h"
#include "shell/Settings.h"
#include "shell/Startup.h"

// Draws lists of text rows with one shared window procedure, ViewerProc, which gets a ViewerClass
// describing the rows, state and globals of the window at hand. Creation prepares a presentation
// space in twips, measures the font and fills the rows, so it has to come before painting.
// Painting records the last row it drew, and scrolling uses that to work out a page. Scrolling,
// keys and refreshes change topLine and invalidate the window, and the next paint shows the
// result.
TextViewer HeaderViewer;
TextViewer PersonRecordViewer;
TextViewer FamilyDetailsViewer;
TextViewer RecordDetailsViewer;
SWP PositionSnapshot;

namespace {

// Binds one window class to its globals. The objects are const, but the reference members still
// let the shared functions change the state, handles and open flag they refer to.
struct ViewerClass {
    TextViewer& state;
    const char* (*row)(USHORT i);
    USHORT (*rowCount)();
    void (*fill)(); // null: the rows are there already
    // A class that sets this needs a fill function, since Refresh calls it without a null check.
    bool refillsOnRefresh;
    bool closesOnQuit;
    LONG widthLimit;
    SWP& slot;
    HWND& frame;
    HWND& client;
    bool& open;
};

const char* HeaderRow(USHORT i)
{
    // The row functions do not check i; Paint keeps it below the matching row count.
    return HeaderLines.rows[i].c_str();
}
USHORT HeaderRowCount()
{
    return HeaderLineCount;
}
const char* PersonRow(USHORT i)
{
    return PersonLines.rows[i].c_str();
}
USHORT PersonRowCount()
{
    return PersonLines.rowCount;
}
const char* FamilyRow(USHORT i)
{
    return FamilyLines.rows[i].c_str();
}
USHORT FamilyRowCount()
{
    return FamilyLines.rowCount;
}
const char* OtherRow(USHORT i)
{
    return OtherLines.rows[i].c_str();
}
USHORT OtherRowCount()
{
    return OtherLines.rowCount;
}
void FillPersonRows()
{
    // The id is read when the window is created. This class does not refill on UM_REFRESH, so an
    // open window keeps its rows when PersonView changes.
    ListPersonRecord(PersonView.id.view());
}
void FillFamilyRows()
{
    ListFamilyRecord(FamilyKey.view());
}
void FillOtherRows()
{
    ListOtherRecord(OtherKey.view());
}
// Once indexing has ended the rows may hold a submitter the index found.
void FillHeaderRows()
{
    RenewHeaderLines();
}

const ViewerClass HeaderClass { HeaderViewer, HeaderRow, HeaderRowCount, FillHeaderRows, true, false, 100,
    SettingsBlock.headerWindow, HeaderFrame, HeaderClient, HeaderWindowOpen };
const ViewerClass PersonRecordClass { PersonRecordViewer, PersonRow, PersonRowCount, FillPersonRows, false,
    true, 150, SettingsBlock.personRecordWindow, PersonRecordFrame, PersonRecordClient,
    PersonRecordWindowOpen };
const ViewerClass FamilyDetailsClass { FamilyDetailsViewer, FamilyRow, FamilyRowCount, FillFamilyRows, true,
    true, 150, SettingsBlock.familyDetailsWindow, FamilyDetailsFrame, FamilyDetailsClient,
    FamilyDetailsWindowOpen };
const ViewerClass RecordDetailsClass { RecordDetailsViewer, OtherRow, OtherRowCount, FillOtherRows, true,
    true, 150, SettingsBlock.recordDetailsWindow, RecordDetailsFrame, RecordDetailsClient,
    RecordDetailsWindowOpen };

HWND FrameOf(HWND client)
{
    return WinQueryWindow(client, QW_PARENT);
}

MRESULT Create(const ViewerClass& c, HWND hwnd)
{
    TextViewer& v = c.state;
    // The scroll bar is a child of the frame, not of the client, so it is looked up through the
    // parent.
    v.scrollBar = WinWindowFromID(FrameOf(hwnd), FID_VERTSCROLL);
    v.windowDc = WinOpenWindowDC(hwnd);
    SIZEL page { 0, 0 };
    // GPIA_ASSOC ties the space to the window's device context. PU_TWIPS makes the font metrics
    // and drawing positions below come out in twips, not pixels.
    v.presentationSpace
        = GpiCreatePS(AnchorBlock, v.windowDc, &page, PU_TWIPS | GPIF_DEFAULT | GPIT_MICRO | GPIA_ASSOC);
    GpiQueryFontMetrics(v.presentationSpace, sizeof v.fontMetrics, &v.fontMetrics);
    // Ascender, descender and leading add up to the distance between baselines: 200, 50 and 10
    // give 260 twips.
    v.lineHeight = v.fontMetrics.lMaxAscender + v.fontMetrics.lMaxDescender + v.fontMetrics.lExternalLeading;
    v.topLine = 0;
    if (c.fill)
        c.fill();
    return 0;
}

MRESULT Paint(const ViewerClass& c, HWND hwnd)
{
    TextViewer& v = c.state;
    USHORT rowCount = c.rowCount();
    // Invalidating before WinBeginPaint makes the whole window the update region, so drawing is
    // not clipped to a newly exposed strip. WinEndPaint's matching begin call validates it again.
    WinInvalidateRect(hwnd, nullptr, FALSE);
    GpiErase(v.presentationSpace);
    WinBeginPaint(hwnd, v.presentationSpace, nullptr);
    RECTL client;
    WinQueryWindowRect(hwnd, &client);
    // The origin is at the bottom left, so yTop is the upper edge and y falls from row to row. The
    // point is in pixels until GpiConvert turns it into twips.
    v.paintPoint = POINTL { 5, client.yTop };
    GpiConvert(v.presentationSpace, CVTC_DEVICE, CVTC_WORLD, 1, &v.paintPoint);
    // A font that reports no height would divide by zero; such a window shows nothing.
    v.linesFit = v.lineHeight > 0 ? USHORT(v.paintPoint.y / v.lineHeight) : 0;
    // Text is placed by its baseline, so the first row starts one line height below the edge. With
    // 5300 twips and a line height of 260, linesFit is 20 and the baselines run from 5040 down to
    // 100.
    v.paintPoint.y -= v.lineHeight;
    for (USHORT i = v.topLine; v.lineHeight > 0 && i < rowCount; ++i) {
        // Once y reaches 0 or less it stops changing, so the remaining rows are skipped too and
        // lastVisibleLine stays at the last row drawn.
        if (v.paintPoint.y <= 0)
            continue;
        std::string text = DecodeForDisplay(c.row(i));
        GpiCharStringAt(v.presentationSpace, &v.paintPoint, LONG(text.size()), text.c_str());
        v.paintPoint.y -= v.lineHeight;
        v.lastVisibleLine = i;
    }
    WinEndPaint(v.presentationSpace);
    WinSendMsg(v.scrollBar, SBM_SETSCROLLBAR, MPFROMSHORT(v.topLine), MPFROM2SHORT(0, rowCount));
    WinSendMsg(v.scrollBar, SBM_SETTHUMBSIZE, MPFROM2SHORT(v.linesFit, rowCount), 0);
    WinSendMsg(v.scrollBar, SBM_SETPOS, MPFROMSHORT(v.topLine), 0);
    return 0;
}

MRESULT Scroll(const ViewerClass& c, HWND hwnd, MPARAM mp2)
{
    TextViewer& v = c.state;
    // For WM_VSCROLL the low half of mp2 is the slider position and the high half the command.
    v.topLine
        = ScrolledTopLine(v.topLine, v.lastVisibleLine, c.rowCount(), SHORT2FROMMP(mp2), SHORT1FROMMP(mp2));
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

MRESULT Key(const ViewerClass& c, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    TextViewer& v = c.state;
    switch (SHORT2FROMMP(mp2)) {
    case VK_UP:
    case VK_DOWN:
    case VK_PAGEUP:
    case VK_PAGEDOWN:
        // The scroll bar turns these keys into WM_VSCROLL messages, so keyboard and mouse
        // scrolling both end in ScrolledTopLine.
        return WinSendMsg(v.scrollBar, msg, mp1, mp2);
    case VK_END: {
        USHORT rowCount = c.rowCount();
        // End puts the last row at the top: with 30 rows topLine becomes 29 and one row shows. The
        // test keeps an empty list from wrapping to 65535.
        v.topLine = rowCount > 0 ? USHORT(rowCount - 1) : USHORT(0);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    }
    case VK_HOME:
        if (v.topLine != 0) {
            v.topLine = 0;
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT KeepPosition(const ViewerClass& c, HWND hwnd)
{
    HWND frame = FrameOf(hwnd);
    WinQueryWindowPos(frame, &PositionSnapshot);
    // The width limit is 100 for the header and 150 for the other classes; a smaller frame leaves
    // the stored position unchanged.
    if (PositionSnapshot.cx > c.widthLimit && PositionSnapshot.cy > 100)
        WinQueryWindowPos(frame, &c.slot);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

MRESULT Close(const ViewerClass& c, HWND hwnd)
{
    // WM_DESTROY is handled during this call, so the presentation space is released before the
    // handles are cleared.
    WinDestroyWindow(FrameOf(hwnd));
    c.frame = NULLHANDLE;
    c.client = NULLHANDLE;
    c.open = false;
    return 0;
}

MRESULT Refresh(const ViewerClass& c, HWND hwnd)
{
    WinInvalidateRect(hwnd, nullptr, FALSE);
    // The new rows may be fewer than the old ones, so the view returns to the first row.
    c.state.topLine = 0;
    c.fill();
    return 0;
}

MRESULT ViewerProc(const ViewerClass& c, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        return Create(c, hwnd);
    case WM_PAINT:
        return Paint(c, hwnd);
    case WM_VSCROLL:
        return Scroll(c, hwnd, mp2);
    case WM_CHAR:
        return Key(c, hwnd, msg, mp1, mp2);
    case WM_MOVE:
    case WM_SIZE:
    case WM_MINMAXFRAME:
        return KeepPosition(c, hwnd);
    case WM_CLOSE:
        return Close(c, hwnd);
    case WM_QUIT:
        // The header class leaves WM_QUIT to the default procedure.
        if (c.closesOnQuit)
            return Close(c, hwnd);
        break;
    case WM_DESTROY:
        // Releases what Create made. The window's device context needs no closing call, as the
        // system closes it with the window.
        GpiDestroyPS(c.state.presentationSpace);
        c.state.presentationSpace = NULLHANDLE;
        return 0;
    case WM_ERASEBACKGROUND:
        return TRUE;
    case UM_REFRESH:
        if (c.refillsOnRefresh)
            return Refresh(c, hwnd);
        break;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

// A window procedure's fixed signature has no room for a ViewerClass, so each class has its own
// entry point that supplies one.
MRESULT HeaderWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return ViewerProc(HeaderClass, hwnd, msg, mp1, mp2);
}

MRESULT PersonRecordWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return ViewerProc(PersonRecordClass, hwnd, msg, mp1, mp2);
}

MRESULT FamilyDetailsWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return ViewerProc(FamilyDetailsClass, hwnd, msg, mp1, mp2);
}

MRESULT RecordDetailsWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return ViewerProc(RecordDetailsClass, hwnd, msg, mp1, mp2);
}

USHORT ScrolledTopLine(
    USHORT topLine, USHORT lastVisibleLine, USHORT rowCount, USHORT command, USHORT sliderPosition)
{
    // A page is the rows the last paint showed below the top one; at least one.
    USHORT pageStep = topLine < lastVisibleLine ? USHORT(lastVisibleLine - topLine) : USHORT(1);
    USHORT lastRow = rowCount > 0 ? USHORT(rowCount - 1) : USHORT(0);
    switch (command) {
    case SB_LINEUP:
        return topLine > 0 ? USHORT(topLine - 1) : topLine;
    case SB_LINEDOWN:
        return topLine < rowCount ? USHORT(topLine + 1) : topLine;
    case SB_PAGEUP:
        // With rows 40 to 59 showing, a page is 19 and the new top is 21, so row 40 can stay in
        // view at the bottom.
        return topLine > pageStep ? USHORT(topLine - pageStep) : USHORT(0);
    case SB_PAGEDOWN:
        // Rows 40 to 59 of 100 lead to top row 60, with no overlap. lastRow is used when
        // lastVisibleLine, left from an earlier paint, is not below the present row count.
        return lastVisibleLine < rowCount ? USHORT(lastVisibleLine + 1) : lastRow;
    case SB_SLIDERTRACK:
        return sliderPosition;
    case SB_SLIDERPOSITION:
        // While dragged, the slider may reach rowCount and show an empty window; on release that
        // position becomes the last row.
        return sliderPosition == rowCount ? lastRow : sliderPosition;
    default:
        return topLine;
    }
}
