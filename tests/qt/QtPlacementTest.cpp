// Where the program's dialogs, boxes and file dialogs lie on the screen: from
// the owner's frame, centred where asked, and always fully on the screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <cstdio>

#include "tests/qt/QtDesktopFixture.h"

namespace {

QRect Screen()
{
    // The primary screen exists only once there is an application, and one test asks for the
    // screen before it has made a desktop.
    TestApplication();
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The whole frame must be inside, title bar and borders included; touching the edge still counts
// as inside.
bool OnScreen(const QRect& frame)
{
    return Screen().contains(frame);
}

// The main frame's place in the layer's pixels: from the screen's bottom left.
struct MainPlace {
    const char* where;
    // Left, bottom, right, top, with y growing upwards: { 50, -330, 550, 20 } leaves just the top
    // 20 rows of the frame above the screen's bottom edge.
    RECTL place;
};

// Opens the find box over the main window and gives back where it lay.
QRect FindBoxFrame(desk::Desktop& desktop, SWP* layerPos)
{
    QRect frame;
    desk::Got.openDialog = 0;
    // Set up before WinDlgBox, which returns only after the dialog has closed. Both positions are
    // read while the dialog is open, and Escape then ends it.
    desktop.WhenDialogShows([&](QWidget* dialog) {
        frame = dialog->frameGeometry();
        WinQueryWindowPos(desk::Got.openDialog, layerPos);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    WinDlgBox(HWND_DESKTOP, desktop.client, desk::DialogProc, 0, desk::FindBox, nullptr);
    return frame;
}

QRect BoxFrame(desk::Desktop& desktop)
{
    QRect frame;
    // The same order as for the dialog: the handler must be waiting before WinMessageBox blocks,
    // and its click on OK lets the call return.
    WhenModalOpens([&frame](QWidget* modal) {
        frame = modal->frameGeometry();
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    WinMessageBox(HWND_DESKTOP, desktop.client, "I25", "Not Found!", 0, MB_OK | MB_INFORMATION);
    return frame;
}

// A main window that does not show yet, as before the first file is chosen,
// in the screen's bottom-left corner.
HWND HiddenMainWindow(desk::Desktop& desktop)
{
    // Neither these flags nor the style of 0 asks for a visible window, and the caller has to
    // destroy it.
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND hiddenClient = 0;
    HWND hidden
        = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TESTMAIN", "PMKinscroll", 0, 0, 1, &hiddenClient);
    // Without SWP_SHOW the window stays hidden while it gets its size and place, and without
    // SWP_ZORDER the HWND_TOP has no effect.
    WinSetWindowPos(hidden, HWND_TOP, 0, 0, 300, 200, SWP_SIZE | SWP_MOVE);
    desktop.Settle();
    return hidden;
}

} // namespace

// The layer's position is compared with the frame Qt really shows, so both the offset and the
// turned y axis are checked.
TEST(QtPlacement, ADialogCountsItsPlaceFromItsOwnersBottomLeftCorner)
{
    desk::Desktop desktop(RECTL { 120, 90, 620, 490 });
    SWP pos {};
    QRect dialog = FindBoxFrame(desktop, &pos);
    QRect owner = desktop.Main()->frameGeometry();
    EXPECT_EQ(dialog.left(), owner.left() + pos.x);
    // The layer counts y upwards and Qt downwards, hence the minus: a pos.y of 30 puts the
    // dialog's last row 30 pixels above the owner's last row.
    EXPECT_EQ(dialog.bottom(), owner.bottom() - pos.y);

    // The user moves the main window: the dialog comes with it.
    desktop.Main()->move(200, 60);
    desktop.Settle();
    // The dialog is opened anew after the move, so this checks the place it is given on opening
    // and not that an open one follows its owner.
    dialog = FindBoxFrame(desktop, &pos);
    owner = desktop.Main()->frameGeometry();
    EXPECT_EQ(dialog.left(), owner.left() + pos.x);
    EXPECT_EQ(dialog.bottom(), owner.bottom() - pos.y);
}

TEST(QtPlacement, DialogsAndBoxesLieFullyOnTheScreenWhereverTheMainWindowIs)
{
    QRect screen = Screen();
    const MainPlace cases[] = {
        { "in the middle", RECTL { 100, 100, 600, 450 } },
        { "half off the right edge", RECTL { screen.width() - 150, 100, screen.width() + 350, 400 } },
        { "below the bottom edge", RECTL { 50, -330, 550, 20 } },
        { "off the left edge", RECTL { -450, 200, 50, 500 } },
        { "above the top edge", RECTL { 100, screen.height() - 40, 500, screen.height() + 260 } },
    };
    for (const MainPlace& c : cases) {
        // A new desktop for each case, so no position carries over from the one before.
        desk::Desktop desktop(c.place);
        SWP pos {};
        QRect dialog = FindBoxFrame(desktop, &pos);
        EXPECT_TRUE(OnScreen(dialog)) << c.where;
        QRect box = BoxFrame(desktop);
        EXPECT_TRUE(OnScreen(box)) << c.where;
        // Moved as little as needed: a dialog that fits where its owner says stays there.
        QRect owner = desktop.Main()->frameGeometry();
        // The + 1 is there because QRect::bottom() is the last row inside: with the owner's bottom
        // at 500, pos.y 30 and height 200, the dialog's bottom is 470 and its top 271, and 271 +
        // 200 - 1 is 470 again.
        QRect wanted(owner.left() + pos.x, owner.bottom() - pos.y - dialog.height() + 1, dialog.width(),
            dialog.height());
        // If the wanted place does not fit, a dialog moved no further than needed ends up touching
        // at least one edge of the screen.
        if (OnScreen(wanted))
            EXPECT_EQ(dialog, wanted) << c.where;
        else
            EXPECT_TRUE(dialog.left() == screen.left() || dialog.right() == screen.right()
                || dialog.top() == screen.top() || dialog.bottom() == screen.bottom())
                << c.where;
    }
}

TEST(QtPlacement, AMessageBoxIsCentredOnTheMainWindow)
{
    desk::Desktop desktop(RECTL { 60, 80, 560, 420 });
    QRect box = BoxFrame(desktop);
    QPoint middle = desktop.Main()->frameGeometry().center();
    // Centres are whole pixels, so a frame and a box of odd and even widths can differ by one.
    EXPECT_LE(std::abs(box.center().x() - middle.x()), 1);
    EXPECT_LE(std::abs(box.center().y() - middle.y()), 1);
}

TEST(QtPlacement, TheCentredFileDialogLiesInTheMiddleOfItsOwnerOrOfTheScreen)
{
    desk::Desktop desktop(RECTL { 40, 60, 700, 560 });
    struct Case {
        const char* owner;
        HWND hwnd;
        QRect area;
    };
    // Created before the table, which needs its handle.
    HWND hidden = HiddenMainWindow(desktop);
    // Three owners, two outcomes: a visible owner sets the area to centre in, while no owner or a
    // hidden one falls back to the screen.
    const Case cases[] = {
        { "the main window", desktop.frame, desktop.Main()->frameGeometry() },
        { "none", 0, Screen() },
        { "one that does not show", hidden, Screen() },
    };
    for (const Case& c : cases) {
        FILEDLG request;
        request.cbSize = sizeof request;
        request.fl = FDS_CENTER | FDS_OPEN_DIALOG;
        request.pszTitle = "Kinscroll - Select GEDCOM File";
        // snprintf keeps the path within szFullFile and cuts it off if it is too long.
        std::snprintf(request.szFullFile, sizeof request.szFullFile, "%s/*.GED", KINSCROLL_SOURCE_DIR);
        QRect shown;
        WhenModalOpens([&shown](QWidget* modal) {
            shown = modal->frameGeometry();
            // Closes the dialog as Cancel would, so WinFileDlg returns without a file chosen.
            qobject_cast<QFileDialog*>(modal)->reject();
        });
        WinFileDlg(HWND_DESKTOP, c.hwnd, &request);
        EXPECT_TRUE(OnScreen(shown)) << c.owner;
        EXPECT_LE(std::abs(shown.center().x() - c.area.center().x()), 1) << c.owner;
        EXPECT_LE(std::abs(shown.center().y() - c.area.center().y()), 1) << c.owner;
    }
    WinDestroyWindow(hidden);
}

// The hidden owner sits in the bottom-left corner with a size of 300 by 200, so a box centred on
// it would lie far from the middle of the screen and the two outcomes cannot be confused.
TEST(QtPlacement, ABoxWhoseOwnerDoesNotShowYetLiesInTheMiddleOfTheScreen)
{
    desk::Desktop desktop;
    HWND hidden = HiddenMainWindow(desktop);
    QRect box;
    WhenModalOpens([&box](QWidget* modal) {
        box = modal->frameGeometry();
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    WinMessageBox(
        HWND_DESKTOP, hidden, "Not a GEDCOM file", "Kinscroll file open error", 0, MB_OK | MB_ERROR);
    EXPECT_LE(std::abs(box.center().x() - Screen().center().x()), 1);
    EXPECT_LE(std::abs(box.center().y() - Screen().center().y()), 1);
    WinDestroyWindow(hidden);
}
