// What a paint drew before it ran a modal box reaches the screen while the
// box is up: the screen no longer shows the picture of the paint before.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>

#include "tests/qt/QtDesktopFixture.h"

namespace {

// Pixels of the client as the screen shows them that are not its background.
int InkOnScreen(QWidget* client)
{
    QPoint at = client->mapToGlobal(QPoint(0, 0));
    QImage shown = client->screen()->grabWindow(0, at.x(), at.y(), client->width(), 40).toImage();
    QRgb background = client->palette().color(QPalette::Base).rgb();
    QRgb window = client->palette().color(QPalette::Window).rgb();
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (QRgb pixel = shown.pixel(x, y); pixel != background && pixel != window)
                ++ink;
    return ink;
}

} // namespace

TEST(QtPainting, APaintThatRunsABoxShowsWhatItDrewSoFar)
{
    desk::Desktop desktop;
    QWidget* client = desktop.Widget(desktop.client);
    ASSERT_NE(client, nullptr);
    ASSERT_GT(InkOnScreen(client), 0); // the first paint's line of text

    // The next paint erases, then asks the user before it draws anything.
    int inkWhileAsked = -1;
    desk::Got.paintText = false;
    desk::Got.duringPaint = [&](HWND hwnd) {
        WhenModalOpens([&](QWidget* modal) {
            QApplication::processEvents();
            inkWhileAsked = InkOnScreen(client);
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
        WinMessageBox(HWND_DESKTOP, hwnd, "Indexing GEDCOM file", "", 0, MB_OK);
    };
    WinInvalidateRect(desktop.client, nullptr, FALSE);
    desktop.Settle();
    EXPECT_EQ(inkWhileAsked, 0);
}
