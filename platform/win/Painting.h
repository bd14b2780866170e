// Presentation spaces and painting. Drawing does not touch a screen: it is
// recorded into the window's picture (a display list), which the desktop shows
// when a paint ends. A paint can therefore run a modal dialog and be entered
// again inside it.
#pragma once

#include "platform/win/Windows.h"

// The window's cached presentation space, in pixels; give it back with
// WinReleasePS, which shows what was drawn.
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);

// Begins a paint and makes the window valid: a WinInvalidateRect from here on
// asks for another paint. With hps 0 the cached presentation space is used.
// `rect`, when given, receives the whole window: every paint redraws it all.
HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* rect);
BOOL WinEndPaint(HPS hps);

HDC WinOpenWindowDC(HWND hwnd);
// A presentation space on a window's device context, in pixels (PU_PELS) or
// twips (PU_TWIPS, 15 to a pixel).
HPS GpiCreatePS(HAB hab, HDC hdc, SIZEL* pageSize, ULONG options);
BOOL GpiDestroyPS(HPS hps);

// Clears the picture to the window background.
BOOL GpiErase(HPS hps);
BOOL GpiSetColor(HPS hps, LONG color);
BOOL GpiSetBackColor(HPS hps, LONG color);
BOOL GpiQueryFontMetrics(HPS hps, LONG length, FONTMETRICS* metrics);
// The box of `count` characters drawn at (0, 0): top left, bottom left, top
// right, bottom right, and the point where the next text would start.
BOOL GpiQueryTextBox(HPS hps, LONG count, const char* text, LONG points, POINTL* box);
constexpr LONG GPI_OK = 1;
constexpr LONG GPI_ERROR = 0;
LONG GpiCharStringAt(HPS hps, const POINTL* point, LONG count, const char* text);
BOOL GpiConvert(HPS hps, LONG from, LONG to, LONG count, POINTL* points);

// Draws text into a rectangle with the DT_ alignment flags; DT_ERASERECT
// fills the rectangle with the background first, DT_TEXTATTRS takes the
// presentation space's own colours, DT_QUERYEXTENT only measures (the
// rectangle receives the text's box). The result is the count of characters.
LONG WinDrawText(
    HPS hps, LONG count, const char* text, RECTL* rect, LONG foreground, LONG background, ULONG flags);
