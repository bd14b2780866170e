// Painting into a window's picture: measures in pixels and twips, text drawn
// into rectangles, and a paint that runs a dialog and is entered again.
#include "WinTestSupport.h"

class Painting : public WinTest { };

TEST_F(Painting, MetricsAndTextBoxesFollowTheFixedFontInEitherUnit)
{
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 100, 100, 0, HWND_TOP, 1, nullptr, nullptr);
    HPS pels = WinGetPS(hwnd);
    FONTMETRICS metrics;
    ASSERT_TRUE(GpiQueryFontMetrics(pels, sizeof metrics, &metrics));
    EXPECT_EQ(metrics.lMaxAscender + metrics.lMaxDescender + metrics.lExternalLeading, 16);
    POINTL box[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(pels, 7, "Death: ", TXTBOX_COUNT, box));
    EXPECT_EQ(box[TXTBOX_TOPRIGHT].x - box[TXTBOX_TOPLEFT].x, 56);
    EXPECT_EQ(box[TXTBOX_CONCAT].x, 56);
    EXPECT_EQ(box[TXTBOX_TOPLEFT].y, 12);
    EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].y, -4);
    // A multi-byte character counts once.
    GpiQueryTextBox(pels, 7, "M\xC3\xBCller", TXTBOX_COUNT, box);
    EXPECT_EQ(box[TXTBOX_CONCAT].x, 48);
    WinReleasePS(pels);

    HPS twips = GpiCreatePS(hab, WinOpenWindowDC(hwnd), nullptr, 0x501C);
    ASSERT_NE(twips, 0u);
    GpiQueryFontMetrics(twips, sizeof metrics, &metrics);
    EXPECT_EQ(metrics.lMaxAscender + metrics.lMaxDescender, 240);
    POINTL corner { 5, 100 };
    GpiConvert(twips, CVTC_DEVICE, CVTC_WORLD, 1, &corner);
    EXPECT_EQ(corner.x, 75);
    EXPECT_EQ(corner.y, 1500);
    GpiDestroyPS(twips);
}

TEST_F(Painting, TextIsDrawnWhereTheFlagsPutIt)
{
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 400, 100, 0, HWND_TOP, 1, nullptr, nullptr);
    HPS ps = WinBeginPaint(hwnd, 0, nullptr);
    GpiErase(ps);
    RECTL line { 5, 84, 61, 100 };
    WinDrawText(ps, -1, "Person: ", &line, CLR_BACKGROUND, CLR_BACKGROUND, 0x8840);
    RECTL value { 100, 84, 400, 100 };
    WinDrawText(ps, 3, "I12 and more", &value, CLR_DARKBLUE, CLR_BACKGROUND, DT_RIGHT | DT_BOTTOM);
    WinEndPaint(ps);
    const auto& picture = WinQueryView(hwnd)->picture;
    ASSERT_EQ(picture.size(), 4u);
    EXPECT_EQ(picture[0].kind, DrawOp::Kind::Erase);
    EXPECT_EQ(picture[1].kind, DrawOp::Kind::Fill);
    EXPECT_EQ(picture[1].rect.xRight, 61);
    // The label takes the presentation space's own colours; its lowest point
    // sits on the rectangle's bottom edge.
    EXPECT_EQ(picture[2].text, "Person: ");
    EXPECT_EQ(picture[2].foreground, CLR_NEUTRAL);
    EXPECT_EQ(picture[2].at.x, 5);
    EXPECT_EQ(picture[2].at.y, 88);
    EXPECT_EQ(picture[3].text, "I12");
    EXPECT_EQ(picture[3].foreground, CLR_DARKBLUE);
    EXPECT_EQ(picture[3].at.x, 400 - 24);
}

TEST_F(Painting, CharStringsInTwipsLandOnPixels)
{
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "LOG", "", 0, 0, 0, 200, 50, 0, HWND_TOP, 1, nullptr, nullptr);
    HPS ps = GpiCreatePS(hab, WinOpenWindowDC(hwnd), nullptr, PU_TWIPS | GPIT_MICRO | GPIA_ASSOC);
    GpiErase(ps);
    WinBeginPaint(hwnd, ps, nullptr);
    POINTL at { 75, 510 };
    GpiCharStringAt(ps, &at, 4, "0 HEAD");
    WinEndPaint(ps);
    const auto& picture = WinQueryView(hwnd)->picture;
    ASSERT_EQ(picture.size(), 2u);
    EXPECT_EQ(picture[1].text, "0 HE");
    EXPECT_EQ(picture[1].at.x, 5);
    EXPECT_EQ(picture[1].at.y, 34);
    // A window gone takes its presentation space with it.
    WinDestroyWindow(hwnd);
    EXPECT_FALSE(GpiErase(ps));
}

namespace {

int PaintDepth = 0;
int PaintsDone = 0;
int DeepestPaint = 0;
bool ShowDialogInPaint = true;

MRESULT WaitingProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

// Paints like the main window while a file is indexed: draw, then run a modal
// dialog inside the paint until the user dismisses it.
MRESULT PanelProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_PAINT)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    ++PaintDepth;
    DeepestPaint = std::max(DeepestPaint, PaintDepth);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    RECTL rect;
    WinQueryWindowRect(hwnd, &rect);
    HPS ps = WinBeginPaint(hwnd, 0, &rect);
    GpiErase(ps);
    const char* text = ShowDialogInPaint ? "Person: " : "Person: I1";
    WinDrawText(ps, -1, text, &rect, CLR_BACKGROUND, CLR_BACKGROUND, DT_LEFT | DT_TOP | DT_TEXTATTRS);
    if (ShowDialogInPaint)
        WinDlgBox(HWND_DESKTOP, hwnd, WaitingProc, 0, 1100, nullptr);
    WinEndPaint(ps);
    ++PaintsDone;
    --PaintDepth;
    return 0;
}

} // namespace

TEST_F(Painting, APaintRunningADialogIsPaintedAgainInsideIt)
{
    resources.dialogs = { { 1100, 1100, "", FCF_DLGBORDER, 0, 95, 51, 155, 64,
        { { WC_BUTTON, "Cancel", 1, 57, 11, 40, 12, WS_TABSTOP | BS_DEFAULT, 0, 0 } } } };
    WinRegisterClass(hab, "PANEL", PanelProc, CS_SIZEREDRAW, 0);
    HWND panel = WinCreateWindow(
        HWND_DESKTOP, "PANEL", "", WS_VISIBLE, 0, 0, 300, 100, 0, HWND_TOP, 1, nullptr, nullptr);
    PaintDepth = PaintsDone = DeepestPaint = 0;
    ShowDialogInPaint = true;
    auto& script = session.backend;
    // The indexing ends while the dialog is up: the panel is asked to paint
    // again, and that paint, inside the dialog's loop, needs no dialog.
    script.Then([panel] {
        if (HeadlessOpenDialog(1100) == 0)
            return false;
        ShowDialogInPaint = false;
        WinPostMsg(panel, UM_REFRESH, 0, 0);
        WinInvalidateRect(panel, nullptr, FALSE);
        return true;
    });
    script.Then([] {
        if (PaintsDone < 1)
            return false;
        HeadlessPressKey(0, VK_ESC);
        return true;
    });
    HeadlessRunUntilIdle();
    EXPECT_FALSE(script.stalled);
    EXPECT_EQ(DeepestPaint, 2);
    EXPECT_EQ(PaintsDone, 2);
    EXPECT_EQ(HeadlessOpenDialog(1100), 0u);
    // What shows is the inner paint's picture.
    const auto& picture = WinQueryView(panel)->picture;
    ASSERT_EQ(picture.size(), 2u);
    EXPECT_EQ(picture[1].text, "Person: I1");
}
