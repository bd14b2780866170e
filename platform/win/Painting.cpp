// Presentation spaces, device contexts and the drawing calls, recorded into
// each window's picture in pixels.
#include "platform/win/Painting.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/win/WindowTable.h"

namespace {

// Turns drawing calls into DrawOp records appended to the target window's picture, keeping
// positions in whole pixels. A PresentationSpace holds the state between calls: its window, units,
// colours and how it must end. WinGetPS, WinBeginPaint and GpiCreatePS hand out handles to spaces
// kept in one table, and the other calls look the handle up and fail when it is unknown. Drawing
// only fills the picture; ShowPicture, reached through WinReleasePS, WinEndPaint or
// ShowUnfinishedPaints, then reports the change. Several spaces on one window share its picture,
// so an erase through one clears what the others drew.
struct PresentationSpace {
    HWND window = 0;
    LONG scale = 1; // units per pixel: 15 for twips
    LONG foreground = CLR_NEUTRAL;
    LONG background = CLR_BACKGROUND;
    bool cached = false; // from WinGetPS or WinBeginPaint
    bool painting = false; // made by WinBeginPaint: ends with the paint
};

// Entries stay at a fixed address while others come and go, so a pointer from FindSpace holds
// until its own entry is erased.
std::unordered_map<HPS, PresentationSpace> Spaces;
// Maps each device context to its window; entries leave only through ForgetPaintingOf.
std::unordered_map<HDC, HWND> Contexts;
// Counting starts at 1 because 0 means failure, and in WinBeginPaint "no space given". Freed
// numbers are not handed out again until the counter wraps, so a stale handle finds nothing.
ULONG NextSpace = 1;
ULONG NextContext = 1;

PresentationSpace* FindSpace(HPS hps)
{
    auto found = Spaces.find(hps);
    return found == Spaces.end() ? nullptr : &found->second;
}

// Looks the window up afresh each time, since a space stores only the handle; null when the window
// has no record.
std::vector<DrawOp>* PictureOf(const PresentationSpace& space)
{
    Window* window = FindWindowRecord(space.window);
    return window ? &window->view.picture : nullptr;
}

void ShowPicture(HWND hwnd)
{
    if (Window* window = FindWindowRecord(hwnd))
        NoteChange(*window, ChangePicture);
}

// With 15 units to a pixel, 16 gives 1, -1 gives -1 and -16 gives -2. Plain division would turn -1
// into 0.
LONG ToPixels(LONG units, LONG scale)
{
    // Rounds towards minus infinity, so that negative places stay below zero.
    return units >= 0 ? units / scale : -((-units + scale - 1) / scale);
}

RECTL ToPixels(const RECTL& rect, LONG scale)
{
    return RECTL { ToPixels(rect.xLeft, scale), ToPixels(rect.yBottom, scale), ToPixels(rect.xRight, scale),
        ToPixels(rect.yTop, scale) };
}

// A negative count means the text ends at its NUL. Otherwise count is an upper limit, and an
// earlier NUL still ends the text.
size_t TextLength(LONG count, const char* text)
{
    if (text == nullptr)
        return 0;
    if (count < 0)
        return std::strlen(text);
    return strnlen(text, size_t(count));
}

HPS NewSpace(HWND hwnd, LONG scale, bool cached)
{
    HPS hps = NextSpace++;
    Spaces[hps] = PresentationSpace { hwnd, scale, CLR_NEUTRAL, CLR_BACKGROUND, cached, false };
    return hps;
}

} // namespace

// Covers paints begun with hps 0 and not yet ended; a paint on the caller's own space is not
// marked as painting and is passed over.
void ShowUnfinishedPaints()
{
    for (const auto& [hps, space] : Spaces)
        if (space.painting)
            ShowPicture(space.window);
}

HPS WinGetPS(HWND hwnd)
{
    if (FindWindowRecord(hwnd) == nullptr)
        return 0;
    return NewSpace(hwnd, 1, true);
}

BOOL WinReleasePS(HPS hps)
{
    // Spaces from GpiCreatePS are refused here; they end with GpiDestroyPS.
    PresentationSpace* space = FindSpace(hps);
    if (space == nullptr || !space->cached)
        return FALSE;
    // Must come before the erase, which destroys the record that space points to.
    ShowPicture(space->window);
    Spaces.erase(hps);
    return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* rect)
{
    if (FindWindowRecord(hwnd) == nullptr)
        return 0;
    if (hps == 0) {
        hps = NewSpace(hwnd, 1, true);
        // Lets WinEndPaint tell this space from one the caller brought along.
        Spaces[hps].painting = true;
    } else if (FindSpace(hps) == nullptr) {
        return 0;
    }
    ValidateWindow(hwnd);
    if (rect != nullptr)
        WinQueryWindowRect(hwnd, rect);
    return hps;
}

BOOL WinEndPaint(HPS hps)
{
    PresentationSpace* space = FindSpace(hps);
    if (space == nullptr)
        return FALSE;
    ShowPicture(space->window);
    // A space the caller passed to WinBeginPaint survives the paint, with its colours, and can
    // serve the next one.
    if (space->painting)
        Spaces.erase(hps);
    return TRUE;
}

HDC WinOpenWindowDC(HWND hwnd)
{
    if (FindWindowRecord(hwnd) == nullptr)
        return 0;
    HDC hdc = NextContext++;
    Contexts[hdc] = hwnd;
    return hdc;
}

HPS GpiCreatePS(HAB, HDC hdc, SIZEL*, ULONG options)
{
    auto found = Contexts.find(hdc);
    if (found == Contexts.end() || FindWindowRecord(found->second) == nullptr)
        return 0;
    // Keeps only the unit bits: PU_TWIPS | GPIT_MICRO | GPIA_ASSOC is 0x501C and leaves 0x001C.
    // The other options and the page size have no effect.
    ULONG units = options & 0x00FC;
    if (units != PU_PELS && units != PU_TWIPS)
        return 0;
    return NewSpace(found->second, units == PU_TWIPS ? TwipsPerPixel : 1, false);
}

// Reports no change to the picture, though what was drawn stays in it; WinEndPaint must come
// first, while the handle can still be found.
BOOL GpiDestroyPS(HPS hps)
{
    return Spaces.erase(hps) != 0 ? TRUE : FALSE;
}

// Afterwards the window's old handles are unknown, so calls using them fail.
void ForgetPaintingOf(HWND hwnd)
{
    std::erase_if(Spaces, [hwnd](const auto& entry) { return entry.second.window == hwnd; });
    std::erase_if(Contexts, [hwnd](const auto& entry) { return entry.second == hwnd; });
}

BOOL GpiErase(HPS hps)
{
    PresentationSpace* space = FindSpace(hps);
    std::vector<DrawOp>* picture = space ? PictureOf(*space) : nullptr;
    if (picture == nullptr)
        return FALSE;
    // The drawing calls only append, so this is what keeps the picture from growing with each
    // repaint. The Erase record becomes its sole entry.
    picture->clear();
    DrawOp erase;
    erase.kind = DrawOp::Kind::Erase;
    picture->push_back(erase);
    return TRUE;
}

BOOL GpiSetColor(HPS hps, LONG color)
{
    PresentationSpace* space = FindSpace(hps);
    if (space == nullptr)
        return FALSE;
    // The default is resolved here, so a stored colour is never CLR_DEFAULT and WinDrawText can
    // fall back on it. Text already recorded keeps its own colour.
    space->foreground = color == CLR_DEFAULT ? CLR_NEUTRAL : color;
    return TRUE;
}

BOOL GpiSetBackColor(HPS hps, LONG color)
{
    PresentationSpace* space = FindSpace(hps);
    if (space == nullptr)
        return FALSE;
    space->background = color == CLR_DEFAULT ? CLR_BACKGROUND : color;
    return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG length, FONTMETRICS* metrics)
{
    PresentationSpace* space = FindSpace(hps);
    if (space == nullptr || metrics == nullptr || length <= 0)
        return FALSE;
    FontInfo font = DesktopFont();
    LONG scale = space->scale;
    FONTMETRICS full;
    // Copying one byte less than the size leaves the zeroed last byte as terminator.
    std::strncpy(full.szFamilyname, "System", sizeof full.szFamilyname - 1);
    std::strncpy(full.szFacename, "System", sizeof full.szFacename - 1);
    full.lEmHeight = (font.ascender + font.descender) * scale;
    // Divides before scaling, so the height is a whole number of pixels: an ascender of 10 gives
    // 6, or 90 twips.
    full.lXHeight = font.ascender * 2 / 3 * scale;
    full.lMaxAscender = font.ascender * scale;
    full.lMaxDescender = font.descender * scale;
    full.lLowerCaseAscent = font.ascender * scale;
    full.lLowerCaseDescent = font.descender * scale;
    full.lExternalLeading = font.externalLeading * scale;
    full.lAveCharWidth = font.averageWidth * scale;
    full.lMaxCharInc = font.maxWidth * scale;
    full.lEmInc = font.maxWidth * scale;
    full.lMaxBaselineExt = (font.ascender + font.descender) * scale;
    // A caller may ask for just the first part of the record; no more than length bytes are
    // written.
    std::memcpy(metrics, &full, std::min<size_t>(size_t(length), sizeof full));
    return TRUE;
}

BOOL GpiQueryTextBox(HPS hps, LONG count, const char* text, LONG points, POINTL* box)
{
    PresentationSpace* space = FindSpace(hps);
    if (space == nullptr || box == nullptr || points <= 0 || count < 0)
        return FALSE;
    FontInfo font = DesktopFont();
    LONG scale = space->scale;
    LONG width = MeasureDesktopText(std::string_view(text ? text : "", TextLength(count, text))) * scale;
    // Places are relative to the baseline, with y growing upwards. In twips, an ascender of 12 and
    // a descender of 3 give top 180 and bottom -45.
    LONG top = font.ascender * scale;
    LONG bottom = -font.descender * scale;
    const POINTL all[TXTBOX_COUNT]
        = { { 0, top }, { 0, bottom }, { width, top }, { width, bottom }, { width, 0 } };
    // Fills at most five points and leaves further elements of box untouched.
    for (LONG i = 0; i < points && i < TXTBOX_COUNT; ++i)
        box[i] = all[i];
    return TRUE;
}

LONG GpiCharStringAt(HPS hps, const POINTL* point, LONG count, const char* text)
{
    PresentationSpace* space = FindSpace(hps);
    std::vector<DrawOp>* picture = space ? PictureOf(*space) : nullptr;
    if (picture == nullptr || point == nullptr || count < 0)
        return GPI_ERROR;
    // The record's rectangle is the whole window, in contrast to WinDrawText, which records the
    // caller's rectangle.
    RECTL whole;
    WinQueryWindowRect(space->window, &whole);
    DrawOp op { DrawOp::Kind::Text, whole,
        { ToPixels(point->x, space->scale), ToPixels(point->y, space->scale) }, space->foreground,
        space->background, std::string(text ? text : "", TextLength(count, text)) };
    picture->push_back(std::move(op));
    return GPI_OK;
}

BOOL GpiConvert(HPS hps, LONG from, LONG to, LONG count, POINTL* points)
{
    PresentationSpace* space = FindSpace(hps);
    if (space == nullptr || points == nullptr || count < 0)
        return FALSE;
    // World, model and page coordinates are all one here; only the device
    // counts pixels.
    bool fromDevice = from == CVTC_DEVICE;
    bool toDevice = to == CVTC_DEVICE;
    if (fromDevice == toDevice)
        return TRUE;
    // Converts in place and loses part pixels on the way to the device: 20 twips become 1 pixel,
    // which converts back to 15.
    for (LONG i = 0; i < count; ++i) {
        if (fromDevice) {
            points[i].x *= space->scale;
            points[i].y *= space->scale;
        } else {
            points[i].x = ToPixels(points[i].x, space->scale);
            points[i].y = ToPixels(points[i].y, space->scale);
        }
    }
    return TRUE;
}

LONG WinDrawText(
    HPS hps, LONG count, const char* text, RECTL* rect, LONG foreground, LONG background, ULONG flags)
{
    PresentationSpace* space = FindSpace(hps);
    std::vector<DrawOp>* picture = space ? PictureOf(*space) : nullptr;
    if (picture == nullptr || rect == nullptr || text == nullptr)
        return 0;
    // Taken before the mnemonic mark is removed, because the result counts the caller's
    // characters: "~File" returns 5 though four are drawn. Only the first tilde is dropped.
    size_t length = TextLength(count, text);
    std::string shown(text, length);
    if (flags & DT_MNEMONIC)
        if (size_t tilde = shown.find('~'); tilde != std::string::npos)
            shown.erase(tilde, 1);
    // Layout is done in pixels; only the measured rectangle goes back to the space's units.
    LONG scale = space->scale;
    FontInfo font = DesktopFont();
    RECTL box = ToPixels(*rect, scale);
    LONG width = MeasureDesktopText(shown);
    LONG x = box.xLeft;
    if (flags & DT_CENTER)
        x = (box.xLeft + box.xRight - width) / 2;
    else if (flags & DT_RIGHT)
        x = box.xRight - width;
    // DT_BOTTOM puts the text's lowest point on the bottom edge, DT_TOP its
    // highest on the top edge.
    LONG baseline = box.yTop - font.ascender;
    // DT_BOTTOM wins over DT_VCENTER when both are set. Centring in a box from 0 to 30 with
    // ascender 12 and descender 3 gives (30 - 12 + 3) / 2 = 10, so the text spans 7 to 22.
    if (flags & DT_BOTTOM)
        baseline = box.yBottom + font.descender;
    else if (flags & DT_VCENTER)
        baseline = (box.yBottom + box.yTop - font.ascender + font.descender) / 2;
    // Returns before anything is recorded, so measuring leaves the picture unchanged, even with
    // DT_ERASERECT.
    if (flags & DT_QUERYEXTENT) {
        *rect = RECTL { x * scale, (baseline - font.descender) * scale, (x + width) * scale,
            (baseline + font.ascender) * scale };
        return LONG(length);
    }
    // DT_TEXTATTRS overrides both colour arguments; without it, each one falls back separately
    // when it is CLR_DEFAULT.
    if ((flags & DT_TEXTATTRS) || foreground == CLR_DEFAULT)
        foreground = space->foreground;
    if ((flags & DT_TEXTATTRS) || background == CLR_DEFAULT)
        background = space->background;
    // The fill goes into the list ahead of the text, which would otherwise be covered by it.
    if (flags & DT_ERASERECT)
        picture->push_back(DrawOp { DrawOp::Kind::Fill, box, {}, foreground, background, {} });
    picture->push_back(DrawOp { DrawOp::Kind::Text, box, { x, baseline }, foreground, background, shown });
    return LONG(length);
}
