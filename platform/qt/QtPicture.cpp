// Replaying a picture: erase, fill and text steps, turned upside down at the
// edge because the window layer counts from the bottom and Qt from the top.
#include "platform/qt/QtPicture.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>

#include "platform/qt/QtBackend.h"

// Replays recorded drawing steps as QPainter calls and answers the layer's questions about text
// size. PaintPicture takes the steps in order, later ones over earlier ones, and sends each colour
// index through ColourOf and each rectangle through QtRectOf. QueryFont and MeasureText use the
// same PresentationFont as the drawing, so that the layer's layout fits what appears. Nothing is
// kept between calls: a changed desktop font or palette takes effect at the next one.
QFont PresentationFont()
{
    return QApplication::font();
}

QColor ColourOf(LONG index, const QPalette& palette, bool background)
{
    switch (index) {
    case CLR_WHITE:
        return Qt::white;
    case CLR_BLACK:
        return Qt::black;
    case CLR_BLUE:
        return QColor(0, 0, 255);
    case CLR_RED:
        return QColor(255, 0, 0);
    case CLR_PINK:
        return QColor(255, 0, 255);
    case CLR_GREEN:
        return QColor(0, 255, 0);
    case CLR_CYAN:
        return QColor(0, 255, 255);
    case CLR_YELLOW:
        return QColor(255, 255, 0);
    case CLR_DARKGRAY:
        return QColor(128, 128, 128);
    case CLR_DARKBLUE:
        return QColor(0, 0, 128);
    case CLR_DARKRED:
        return QColor(128, 0, 0);
    case CLR_DARKPINK:
        return QColor(128, 0, 128);
    case CLR_DARKGREEN:
        return QColor(0, 128, 0);
    case CLR_DARKCYAN:
        return QColor(0, 128, 128);
    case CLR_BROWN:
        return QColor(128, 128, 0);
    case CLR_PALEGRAY:
        return QColor(204, 204, 204);
    // These two follow the palette whatever `background` says, so text can be drawn in the
    // window's base colour.
    case CLR_NEUTRAL:
        return palette.color(QPalette::Text);
    case CLR_BACKGROUND:
        return palette.color(QPalette::Base);
    default:
        // An index outside the table takes the role being painted: base for an area, text colour
        // for a pen.
        return palette.color(background ? QPalette::Base : QPalette::Text);
    }
}

QRect QtRectOf(const RECTL& rect, int height)
{
    // yTop is the edge above the rectangle's last row: in a window 100 high, yBottom 20 and yTop
    // 30 become Qt's rows 70 to 79.
    return QRect(rect.xLeft, height - rect.yTop, rect.xRight - rect.xLeft, rect.yTop - rect.yBottom);
}

void PaintPicture(
    QPainter& painter, const std::vector<DrawOp>& picture, int width, int height, const QPalette& palette)
{
    painter.setFont(PresentationFont());
    // A window without recorded steps still gets its background painted.
    if (picture.empty())
        painter.fillRect(QRect(0, 0, width, height), ColourOf(CLR_BACKGROUND, palette, true));
    for (const DrawOp& op : picture) {
        switch (op.kind) {
        case DrawOp::Kind::Erase:
            painter.fillRect(QRect(0, 0, width, height), ColourOf(op.background, palette, true));
            break;
        case DrawOp::Kind::Fill:
            painter.fillRect(QtRectOf(op.rect, height), ColourOf(op.background, palette, true));
            break;
        case DrawOp::Kind::Text: {
            // The clip set below holds for this step only; without save and restore it would cut
            // off the steps that follow.
            painter.save();
            QRect clip = QtRectOf(op.rect, height);
            // An empty rectangle is not valid to Qt, and its text is drawn without a clip.
            if (clip.isValid())
                painter.setClipRect(clip);
            painter.setPen(ColourOf(op.foreground, palette, false));
            // The layer's baseline y counts pixel rows from the bottom; Qt's
            // baseline is the row just below the glyphs' body.
            painter.drawText(QPoint(op.at.x, height - op.at.y), QString::fromUtf8(op.text));
            painter.restore();
            break;
        }
        }
    }
}

FontInfo QtBackend::QueryFont()
{
    QFontMetrics fm(PresentationFont());
    FontInfo font;
    font.ascender = fm.ascent();
    font.descender = fm.descent();
    // A font may report a negative leading; the layer is given zero then.
    font.externalLeading = std::max(0, fm.leading());
    font.averageWidth = fm.averageCharWidth();
    font.maxWidth = fm.maxWidth();
    return font;
}

LONG QtBackend::MeasureText(std::string_view text)
{
    QFontMetrics fm(PresentationFont());
    // The length goes along because a string_view need not end in a zero byte.
    return fm.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}
