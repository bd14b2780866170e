// A window's picture shown with QPainter: the drawing steps the window layer
// recorded at its last paint, in the window's pixels from its bottom left.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

#include <vector>

#include "platform/win/WindowView.h"

class QPainter;
class QPalette;

// The font every presentation space draws and measures with.
QFont PresentationFont();

// A colour index as the desktop shows it; CLR_BACKGROUND and CLR_NEUTRAL are
// the window colours of the palette.
QColor ColourOf(LONG index, const QPalette& palette, bool background);

// A rectangle of a window `height` pixels high, turned to Qt's top-left origin.
QRect QtRectOf(const RECTL& rect, int height);

void PaintPicture(
    QPainter& painter, const std::vector<DrawOp>& picture, int width, int height, const QPalette& palette);
