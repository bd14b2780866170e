// Controls on the desktop: letters typed into a list box reach the window
// layer's list, and the row it selects is the one the user sees selected.
#include <gtest/gtest.h>

#include <QListView>
#include <QTest>

#include "tests/qt/QtDesktopFixture.h"

namespace {

struct TypedCase {
    const char* typed;
    int shownRow;
};

} // namespace

TEST(QtControls, LettersTypedIntoAListSelectTheRowThatBeginsWithThem)
{
    desk::Desktop desktop;
    const TypedCase cases[] = {
        { "b", 1 },
        { "BAX", 2 },
        { "bb", 2 },
        { "smith, j", 4 },
        { "q", 0 },
    };
    for (const TypedCase& c : cases) {
        desk::Got.rows = { "Adams, Ann", "baker, Bob", "Baxter, Cy", "Brown, Di", "Smith, John" };
        desk::Got.openDialog = 0;
        int shown = -1;
        desktop.WhenDialogShows([&](QWidget* dialog) {
            auto* list = dialog->findChild<QListView*>();
            ASSERT_NE(list, nullptr);
            list->setFocus();
            QTest::keyClicks(list, c.typed);
            // The layer answers in its own loop; the view shows it after.
            QTimer::singleShot(50, dialog, [list, &shown] {
                shown = list->currentIndex().row();
                QTest::keyClick(list, Qt::Key_Escape);
            });
        });
        WinDlgBox(HWND_DESKTOP, desktop.client, desk::DialogProc, 0, desk::ListBox, nullptr);
        EXPECT_EQ(shown, c.shownRow) << c.typed;
        EXPECT_EQ(desk::Got.chosenRow, c.shownRow) << c.typed;
    }
}
