// The pointer the user sees: the wait pointer over the main window only, the
// arrow over what waits for the user, and the arrow again once the mouse
// moves over the main window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include "tests/qt/QtDesktopFixture.h"

namespace {

// The shape over a widget, as the user sees it: a program-wide override wins.
Qt::CursorShape ShownOver(const QWidget* widget)
{
    if (const QCursor* over = QApplication::overrideCursor())
        return over->shape();
    return widget->cursor().shape();
}

void ShowWait()
{
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
}

} // namespace

TEST(QtPointers, TheWaitPointerShowsOverTheMainWindowAndNeverOverWhatWaitsForTheUser)
{
    desk::Desktop desktop;
    ShowWait();
    EXPECT_EQ(ShownOver(desktop.Main()), Qt::WaitCursor);
    EXPECT_EQ(ShownOver(desktop.Widget(desktop.client)), Qt::WaitCursor);

    Qt::CursorShape overBox = Qt::BlankCursor;
    WhenModalOpens([&overBox](QWidget* modal) {
        overBox = ShownOver(modal);
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    WinMessageBox(HWND_DESKTOP, desktop.client, "I25", "Not Found!", 0, MB_OK | MB_INFORMATION);
    EXPECT_EQ(overBox, Qt::ArrowCursor);

    Qt::CursorShape overDialog = Qt::BlankCursor;
    desktop.WhenDialogShows([&overDialog](QWidget* dialog) {
        overDialog = ShownOver(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    WinDlgBox(HWND_DESKTOP, desktop.frame, desk::DialogProc, 0, desk::FindBox, nullptr);
    EXPECT_EQ(overDialog, Qt::ArrowCursor);

    // Nothing has moved the mouse yet: the main window still waits.
    desktop.Settle();
    EXPECT_EQ(ShownOver(desktop.Main()), Qt::WaitCursor);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), HPOINTER(SPTR_WAIT));
}

TEST(QtPointers, TheArrowComesBackWhenTheMouseNextMovesOverTheMainWindow)
{
    desk::Desktop desktop;
    ShowWait();
    QTest::mouseMove(desktop.Main()->windowHandle(), QPoint(60, 80));
    desktop.Settle();
    EXPECT_EQ(ShownOver(desktop.Main()), Qt::ArrowCursor);
    EXPECT_EQ(ShownOver(desktop.Widget(desktop.client)), Qt::ArrowCursor);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), HPOINTER(SPTR_ARROW));

    // Shown again, and taken back by the layer itself.
    ShowWait();
    EXPECT_EQ(ShownOver(desktop.Main()), Qt::WaitCursor);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    EXPECT_EQ(ShownOver(desktop.Main()), Qt::ArrowCursor);
}
