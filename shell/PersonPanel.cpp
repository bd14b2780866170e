// Painting the person panel: each label in the space's own colours, each value
// in dark blue just after it, line by line from the top of the client area.
#include "shell/PersonPanel.h"

#include <algorithm>
#include <string>

#include "engine/FileOpening.h"
#include "engine/IndexThread.h"
#include "engine/RecordIndex.h"
#include "platform/win/Win.h"
#include "queries/PersonLookup.h"
#include "resources/Pmkins.h"
#include "shell/Dialogs.h"
#include "shell/DisplayText.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

LONG LineHeight = 0;
POINTL PersonLabelBox[TXTBOX_COUNT];
POINTL BirthLabelBox[TXTBOX_COUNT];
POINTL DeathLabelBox[TXTBOX_COUNT];
POINTL FatherLabelBox[TXTBOX_COUNT];
POINTL MotherLabelBox[TXTBOX_COUNT];
POINTL ValueBox[TXTBOX_COUNT];
RECTL LineRect;
RECTL FatherRect;
RECTL MotherRect;
bool AutoOpenFamilyWindow = true;
bool AutoOpenHeaderWindow = true;

namespace {

constexpr ULONG LabelFlags = DT_LEFT | DT_BOTTOM | DT_TEXTATTRS | DT_ERASERECT;
constexpr ULONG ValueFlags = DT_LEFT | DT_BOTTOM | DT_ERASERECT;
static_assert(LabelFlags == 0x8840 && ValueFlags == 0x8800);
// The least room between a long birth value and the death label after it.
constexpr LONG DeathGap = 10;

std::string Shown(const IdText& id)
{
    return std::string(IdBlank(id.view()).view());
}

LONG Width(const POINTL (&box)[TXTBOX_COUNT])
{
    return box[TXTBOX_TOPRIGHT].x - box[TXTBOX_TOPLEFT].x;
}

LONG Concat(const POINTL (&box)[TXTBOX_COUNT])
{
    return box[TXTBOX_CONCAT].x;
}

void MeasureLabel(HPS hps, const char* label, POINTL (&box)[TXTBOX_COUNT])
{
    GpiQueryTextBox(hps, LONG(std::char_traits<char>::length(label)), label, TXTBOX_COUNT, box);
}

void DrawLabel(HPS hps, const char* label, const POINTL (&box)[TXTBOX_COUNT])
{
    LineRect.xLeft = 5;
    LineRect.xRight = 5 + Width(box);
    WinDrawText(hps, -1, label, &LineRect, CLR_BACKGROUND, CLR_BACKGROUND, LabelFlags);
}

// Draws a value from LineRect.xLeft, its rectangle as wide as the text; a
// parent's value leaves that rectangle as the double-click's target.
void DrawValue(HPS hps, const std::string& value, RECTL* target = nullptr)
{
    GpiQueryTextBox(hps, LONG(value.size()), value.c_str(), TXTBOX_COUNT, ValueBox);
    LineRect.xRight = LineRect.xLeft + Width(ValueBox);
    if (target)
        *target = LineRect;
    WinDrawText(hps, -1, value.c_str(), &LineRect, CLR_DARKBLUE, CLR_BACKGROUND, ValueFlags);
}

void MoveDown()
{
    LineRect.yTop -= LineHeight;
    LineRect.yBottom -= LineHeight;
}

// A parent's value: a blank when there is none, else the shown id, three
// blanks and the name.
std::string ParentValue(const IdText& id, const PersonName& name)
{
    if (id.empty())
        return " ";
    return Shown(id) + "   " + DecodeForDisplay(name.view());
}

void PaintLines(HPS hps, const RECTL& client, bool ready)
{
    LineRect.yTop = client.yTop;
    LineRect.yBottom = client.yTop - LineHeight;
    DrawLabel(hps, "Person: ", PersonLabelBox);
    if (ready) {
        LineRect.xLeft = Concat(PersonLabelBox) + 5;
        DrawValue(hps, Shown(PersonView.id) + "   " + DecodeForDisplay(PersonView.name.view()));
    }

    MoveDown();
    DrawLabel(hps, "Birth: ", BirthLabelBox);
    LONG birthEnd = 0;
    if (ready) {
        LineRect.xLeft = Concat(BirthLabelBox) + 5;
        DrawValue(hps, DecodeForDisplay(PersonView.birth.view()));
        birthEnd = LineRect.xRight;
    }
    // The death label stands 200 to the right of where the birth line's last
    // drawing started, the death value at a place that does not depend on it;
    // a birth value too long for that room moves both to the right, past its end.
    LONG shift = std::max<LONG>(0, birthEnd + DeathGap - (LineRect.xLeft + 200));
    LineRect.xLeft += 200 + shift;
    LineRect.xRight = LineRect.xLeft + Width(DeathLabelBox);
    WinDrawText(hps, -1, "Death: ", &LineRect, CLR_BACKGROUND, CLR_BACKGROUND, LabelFlags);
    if (ready) {
        LineRect.xLeft = 200 + Concat(DeathLabelBox) + Width(DeathLabelBox) + shift;
        DrawValue(hps, DecodeForDisplay(PersonView.death.view()));
    }

    MoveDown();
    DrawLabel(hps, "Father: ", FatherLabelBox);
    if (ready) {
        LineRect.xLeft = Concat(FatherLabelBox) + 5;
        DrawValue(hps, ParentValue(PersonView.fatherId, PersonView.fatherName), &FatherRect);
    }

    MoveDown();
    DrawLabel(hps, "Mother: ", MotherLabelBox);
    if (ready) {
        LineRect.xLeft = Concat(MotherLabelBox) + 5;
        DrawValue(hps, ParentValue(PersonView.motherId, PersonView.motherName), &MotherRect);
    }
}

void FindParent(const RECTL& rect, const IdText& id, const POINTL& point)
{
    if (WinPtInRect(AnchorBlock, &rect, &point) && !id.empty()) {
        SearchKey = id;
        SearchDirection = SearchThis;
        WinPostMsg(MainClient, UM_FINDPERSON, 0, 0);
    }
}

} // namespace

void MeasurePanelLabels(HWND hwnd)
{
    HPS hps = WinGetPS(hwnd);
    FONTMETRICS metrics;
    GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
    LineHeight = metrics.lMaxAscender + metrics.lMaxDescender + metrics.lExternalLeading;
    MeasureLabel(hps, "Person: ", PersonLabelBox);
    MeasureLabel(hps, "Birth: ", BirthLabelBox);
    MeasureLabel(hps, "Death: ", DeathLabelBox);
    MeasureLabel(hps, "Mother: ", MotherLabelBox);
    MeasureLabel(hps, "Father: ", FatherLabelBox);
    WinReleasePS(hps);
}

MRESULT PaintPersonPanel(HWND hwnd)
{
    WinInvalidateRect(hwnd, nullptr, FALSE);
    WinSetPointer(HWND_DESKTOP, BusyPointer ? WaitPointer : ArrowPointer);
    RECTL client;
    WinQueryWindowRect(hwnd, &client);
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &client);
    GpiErase(hps);
    PaintLines(hps, client, PersonViewValid.load(std::memory_order_acquire));
    // A file indexed again while the box is up (it changed on disk) keeps the one box.
    static bool indexingBoxUp = false;
    if (!IndexingDone.load(std::memory_order_acquire) && !indexingBoxUp) {
        indexingBoxUp = true;
        WinDlgBox(HWND_DESKTOP, hwnd, IndexingDialogProc, NULLHANDLE, IDD_INDEXING, nullptr);
        indexingBoxUp = false;
    }
    WinEndPaint(hps);
    if (AutoOpenFamilyWindow) {
        WinPostMsg(MainClient, WM_COMMAND, MPFROMSHORT(IDM_SHOWFAMILY), 0);
        AutoOpenFamilyWindow = false;
    }
    if (AutoOpenHeaderWindow) {
        WinPostMsg(MainClient, WM_COMMAND, MPFROMSHORT(IDM_HEADERINFO), 0);
        AutoOpenHeaderWindow = false;
    }
    return 0;
}

MRESULT HitPersonPanel(MPARAM mp1)
{
    POINTL point { LONG(SHORT1FROMMP(mp1)), LONG(SHORT2FROMMP(mp1)) };
    FindParent(FatherRect, PersonView.fatherId, point);
    FindParent(MotherRect, PersonView.motherId, point);
    return 0;
}
