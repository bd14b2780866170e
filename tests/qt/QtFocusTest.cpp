// Focus on the desktop and in the window layer agree: the control the user
// Tabs to is the one Enter presses.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/qt/QtDesktopFixture.h"

namespace {

struct EnterCase {
    int tabs; // from the entry field
    const char* focused;
    USHORT pressed;
};

} // namespace

TEST(QtFocus, EnterPressesTheFocusedPushButtonElseTheDefaultOne)
{
    desk::Desktop desktop;
    const EnterCase cases[] = {
        { 0, "", desk::FindButton }, // the entry field: the default button
        { 1, "FIND", desk::FindButton },
        { 2, "CANCEL", desk::CancelButton },
    };
    for (const EnterCase& c : cases) {
        desk::Got.commands.clear();
        desk::Got.openDialog = 0;
        QString focused = "?";
        desktop.WhenDialogShows([&c, &focused](QWidget* dialog) {
            auto* entry = dialog->findChild<QLineEdit*>();
            ASSERT_NE(entry, nullptr);
            entry->setFocus();
            for (int n = 0; n < c.tabs; ++n)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
            focused = button ? button->text() : QString();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        WinDlgBox(HWND_DESKTOP, desktop.frame, desk::DialogProc, 0, desk::FindBox, nullptr);
        EXPECT_EQ(focused, c.focused) << c.tabs;
        EXPECT_EQ(desk::Got.commands, (std::vector<USHORT> { c.pressed })) << c.tabs;
    }
}
