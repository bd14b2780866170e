// Controls on the desktop: letters typed into a list box reach the window
// layer's list, and the row it selects is the one the user sees selected.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <string>

#include "tests/qt/QtDesktopFixture.h"

namespace {

// The row is counted from 0 in the five names that each case loads into the dialog.
struct TypedCase {
    const char* typed;
    int shownRow;
};

} // namespace

TEST(QtControls, LettersTypedIntoAListSelectTheRowThatBeginsWithThem)
{
    desk::Desktop desktop;
    // Letter case does not matter: "b" stops at row 1, "baker, Bob", and "BAX" goes on to row 2.
    // No name begins with "bb", yet the second b moves on from row 1 to row 2, the next name with
    // that letter. The comma and space in "smith, j" count as typed text. Nothing begins with "q",
    // so row 0 stays, which DialogProc selected when the dialog opened.
    const TypedCase cases[] = {
        { "b", 1 },
        { "BAX", 2 },
        { "bb", 2 },
        { "smith, j", 4 },
        { "q", 0 },
    };
    for (const TypedCase& c : cases) {
        desk::Got.rows = { "Adams, Ann", "baker, Bob", "Baxter, Cy", "Brown, Di", "Smith, John" };
        // DialogProc sets this handle anew at WM_INITDLG. Without the reset, WhenDialogShows would
        // find the handle of the previous case's dialog and could act on that one.
        desk::Got.openDialog = 0;
        int shown = -1;
        // This has to be set up before WinDlgBox, which returns only when the dialog is dismissed.
        // The timer fires inside the dialog's own loop.
        desktop.WhenDialogShows([&](QWidget* dialog) {
            auto* list = dialog->findChild<QTableView*>();
            ASSERT_NE(list, nullptr);
            list->setFocus();
            QTest::keyClicks(list, c.typed);
            // The layer answers in its own loop; the view shows it after.
            QTimer::singleShot(50, dialog, [list, &shown] {
                shown = list->currentIndex().row();
                // Escape ends the dialog through DialogProc's WM_COMMAND, which asks the layer's
                // list for its selection before dismissing. So chosenRow holds the layer's answer,
                // while shown holds the view's.
                QTest::keyClick(list, Qt::Key_Escape);
            });
        });
        WinDlgBox(HWND_DESKTOP, desktop.client, desk::DialogProc, 0, desk::ListBox, nullptr);
        EXPECT_EQ(shown, c.shownRow) << c.typed;
        EXPECT_EQ(desk::Got.chosenRow, c.shownRow) << c.typed;
    }
}

namespace {

// Where the user sees a row: inside the list's window, whole.
bool ShownWhole(QAbstractItemView* list, int row)
{
    // An index the model does not have, such as row -1, gives an empty rectangle and counts as not
    // shown. A row cut off at the edge of the viewport fails the second test.
    QRect place = list->visualRect(list->model()->index(row, 0));
    return place.isValid() && list->viewport()->rect().contains(place);
}

} // namespace

TEST(QtControls, AListFarLongerThanItsWindowShowsTheRowTheUserGoesTo)
{
    desk::Desktop desktop;
    constexpr int rows = 200000;
    constexpr int far = 150000;
    desk::Got.rows.clear();
    // Only row 150000 begins with Z, so "zo" has a single match, deep in the list.
    for (int n = 0; n < rows; ++n)
        desk::Got.rows.push_back(n == far ? "Zorn, Eva" : "Person " + std::to_string(n));
    // Each field starts at a value its check rejects, so a step that never ran cannot pass.
    struct Seen {
        int count = -1;
        int first = -1;
        bool firstSelected = false;
        int typed = -1;
        bool typedShown = false;
        int end = -1;
        bool endShown = false;
        QString endText;
        int home = -1;
        bool tabbedTo = false;
        int afterTab = -1;
    } seen;
    desktop.WhenDialogShows([&](QWidget* dialog) {
        auto* list = dialog->findChild<QTableView*>();
        ASSERT_NE(list, nullptr);
        seen.count = list->model()->rowCount();
        seen.first = list->currentIndex().row();
        seen.firstSelected = list->selectionModel()->isSelected(list->model()->index(0, 0));
        list->setFocus();
        QTest::keyClicks(list, "zo");
        // The typed letters need a turn of the loop before the view follows them. The End and Home
        // keys below get no such wait: the current row is read straight after each key.
        QTimer::singleShot(50, dialog, [&, list] {
            seen.typed = list->currentIndex().row();
            seen.typedShown = ShownWhole(list, seen.typed);
            QTest::keyClick(list, Qt::Key_End);
            seen.end = list->currentIndex().row();
            seen.endShown = ShownWhole(list, rows - 1);
            seen.endText = list->model()->index(rows - 1, 0).data().toString();
            QTest::keyClick(list, Qt::Key_Home);
            seen.home = list->currentIndex().row();
            // Tab leaves the list for the next control and moves no row.
            QTest::keyClick(list, Qt::Key_Tab);
            seen.tabbedTo = qobject_cast<QPushButton*>(QApplication::focusWidget()) != nullptr;
            seen.afterTab = list->currentIndex().row();
            // Tab gave the keyboard to a button, so the list must take it back to receive End. The
            // row then moves from 0 to 199999, which tells this last move apart from Home's.
            list->setFocus();
            QTest::keyClick(list, Qt::Key_End);
            QTest::keyClick(list, Qt::Key_Escape);
        });
    });
    WinDlgBox(HWND_DESKTOP, desktop.client, desk::DialogProc, 0, desk::ListBox, nullptr);
    EXPECT_EQ(seen.count, rows);
    EXPECT_EQ(seen.first, 0);
    EXPECT_TRUE(seen.firstSelected);
    EXPECT_EQ(seen.typed, far);
    EXPECT_TRUE(seen.typedShown);
    EXPECT_EQ(seen.end, rows - 1);
    EXPECT_TRUE(seen.endShown);
    EXPECT_EQ(seen.endText, QString("Person %1").arg(rows - 1));
    EXPECT_EQ(seen.home, 0);
    EXPECT_TRUE(seen.tabbedTo);
    EXPECT_EQ(seen.afterTab, 0);
    // The user's last move is the list's selection.
    EXPECT_EQ(desk::Got.chosenRow, rows - 1);
}

TEST(QtControls, AnEmptyListShowsNoRowUntilTheProgramInsertsSome)
{
    desk::Desktop desktop;
    // With no rows, DialogProc neither inserts nor selects anything at WM_INITDLG.
    desk::Got.rows.clear();
    struct Seen {
        int emptyCount = -1;
        bool emptyCurrent = true;
        int count = -1;
        QString text;
        int rowHeight = 0;
        int lineHeight = -1;
        int current = -1;
        bool currentShown = false;
    } seen;
    desktop.WhenDialogShows([&](QWidget* dialog) {
        auto* list = dialog->findChild<QTableView*>();
        ASSERT_NE(list, nullptr);
        list->setFocus();
        // Keys that would move the selection must leave an empty list without a current row.
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Down);
        seen.emptyCount = list->model()->rowCount();
        seen.emptyCurrent = list->currentIndex().isValid();
        HWND rows = WinWindowFromID(desk::Got.openDialog, desk::ListRows);
        for (int n = 0; n < 30; ++n) {
            std::string text = "Later " + std::to_string(n);
            // LIT_END appends, so the rows keep the order of the loop and the last one, row 29,
            // reads "Later 29".
            WinSendMsg(rows, LM_INSERTITEM, MPFROMLONG(ULONG(LONG(LIT_END))), MPFROMP(text.c_str()));
        }
        WinSendMsg(rows, LM_SELECTITEM, MPFROMSHORT(25), MPFROMSHORT(TRUE));
        QTimer::singleShot(50, dialog, [&, list] {
            seen.count = list->model()->rowCount();
            seen.text = list->model()->index(29, 0).data().toString();
            // The distance between the tops of two neighbouring rows includes any gap or grid line
            // between them. It also holds when the list has scrolled, as both tops shift by the
            // same amount.
            seen.rowHeight = list->visualRect(list->model()->index(1, 0)).top()
                - list->visualRect(list->model()->index(0, 0)).top();
            seen.lineHeight = list->sizeHintForIndex(list->model()->index(0, 0)).height();
            seen.current = list->currentIndex().row();
            seen.currentShown = ShownWhole(list, 25);
            QTest::keyClick(list, Qt::Key_Escape);
        });
    });
    WinDlgBox(HWND_DESKTOP, desktop.client, desk::DialogProc, 0, desk::ListBox, nullptr);
    EXPECT_EQ(seen.emptyCount, 0);
    EXPECT_FALSE(seen.emptyCurrent);
    EXPECT_EQ(seen.count, 30);
    EXPECT_EQ(seen.text, "Later 29");
    EXPECT_EQ(seen.rowHeight, seen.lineHeight) << "rows are as high as a line of the list's text";
    EXPECT_EQ(seen.current, 25);
    EXPECT_TRUE(seen.currentShown);
    // No key chose this row: the selection made by LM_SELECTITEM is what the dialog reports when
    // it closes.
    EXPECT_EQ(desk::Got.chosenRow, 25);
}
