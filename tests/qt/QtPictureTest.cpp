// A window's picture replayed with QPainter, turned from the bottom-left origin.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPalette>

#include "platform/qt/QtPicture.h"
#include "tests/qt/QtTestApp.h"

namespace {

// The defaults let an erase or a fill leave out the colour, position and text that only a text
// operation needs.
DrawOp Op(DrawOp::Kind kind, RECTL rect, LONG background, LONG foreground = CLR_NEUTRAL, POINTL at = {},
    const char* text = "")
{
    DrawOp op;
    op.kind = kind;
    op.rect = rect;
    op.background = background;
    op.foreground = foreground;
    op.at = at;
    op.text = text;
    return op;
}

QImage Replay(const std::vector<DrawOp>& picture, const QPalette& palette)
{
    QImage image(100, 60, QImage::Format_RGB32);
    // Magenta is in neither the palette nor the pictures, so a pixel that PaintPicture leaves
    // untouched fails the comparisons with white.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    PaintPicture(painter, picture, image.width(), image.height(), palette);
    return image;
}

} // namespace

// In a window 60 high, the layer's top edge 5 becomes Qt's top 60 - 5 = 55 with height 5. The
// second rectangle reaches the window's top, 60 - 60 = 0, and is 25 - 5 = 20 wide.
TEST(QtPicture, RectanglesCountFromTheBottomLeft)
{
    EXPECT_EQ(QtRectOf(RECTL { 0, 0, 10, 5 }, 60), QRect(0, 55, 10, 5));
    EXPECT_EQ(QtRectOf(RECTL { 5, 40, 25, 60 }, 60), QRect(5, 0, 20, 20));
}

TEST(QtPicture, EraseFillAndTextLandWhereTheLayerPutThem)
{
    TestApplication();
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    // A fill in the bottom-left corner, 10 wide and 5 high.
    QImage image = Replay({ Op(DrawOp::Kind::Erase, {}, CLR_BACKGROUND),
                              Op(DrawOp::Kind::Fill, RECTL { 0, 0, 10, 5 }, CLR_DARKBLUE) },
        palette);
    // The fill covers columns 0 to 9 and rows 55 to 59. The checks take two opposite corners
    // inside it, then the first pixel above and the first to the right.
    EXPECT_EQ(image.pixelColor(0, 59), QColor(0, 0, 128));
    EXPECT_EQ(image.pixelColor(9, 55), QColor(0, 0, 128));
    EXPECT_EQ(image.pixelColor(9, 54), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10, 59), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 0), QColor(Qt::white));

    // Text on a baseline 20 rows up from the bottom sits above row 40 from the top.
    image = Replay({ Op(DrawOp::Kind::Erase, {}, CLR_BACKGROUND),
                       Op(DrawOp::Kind::Text, RECTL {}, CLR_BACKGROUND, CLR_RED, POINTL { 5, 20 }, "HHHH") },
        palette);
    // Both start beyond the opposite end, so without any red pixel bottommost stays -1 and the
    // assertion below stops the test.
    int topmost = image.height();
    int bottommost = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 100) {
                topmost = std::min(topmost, y);
                bottommost = std::max(bottommost, y);
            }
    ASSERT_GE(bottommost, 0);
    // Row 39 is the last one above the baseline, and an H has nothing below it.
    EXPECT_EQ(bottommost, 60 - 20 - 1);
    // This puts topmost at row 34 or higher, which the clipping check below relies on: unclipped
    // letters do reach into the rows that must stay white there.
    EXPECT_LT(topmost, bottommost - 4);

    // Text is clipped to its rectangle.
    image = Replay({ Op(DrawOp::Kind::Erase, {}, CLR_BACKGROUND),
                       Op(DrawOp::Kind::Text, RECTL { 0, 0, 100, 25 }, CLR_BACKGROUND, CLR_RED,
                           POINTL { 5, 20 }, "HHHH") },
        palette);
    // The rectangle's top edge 25 is row 60 - 25 = 35 from the top, so rows 0 to 34 lie outside
    // it.
    for (int y = 0; y < 60 - 25; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;

    // Without any drawing the window shows its background.
    image = Replay({}, palette);
    EXPECT_EQ(image.pixelColor(50, 30), QColor(Qt::white));
}
