// Focus and stacking on the desktop and in the window layer agree: the
// control the user Tabs to is the one Enter presses, and the child window that
// takes the focus is the active one, on top of the others.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "tests/qt/QtDesktopFixture.h"

namespace {

struct EnterCase {
    int tabs; // from the entry field
    const char* focused;
    USHORT pressed;
};

// The frames inside the main client from the bottom to the top.
std::vector<QWidget*> Stacking(const desk::Desktop& desktop)
{
    std::vector<QWidget*> frames;
    if (auto* area = qobject_cast<QMdiArea*>(desktop.Widget(desktop.client)))
        for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::StackingOrder))
            if (frame->isVisible())
                frames.push_back(frame);
    return frames;
}

QWidget* ActiveFrame(const desk::Desktop& desktop)
{
    auto* area = qobject_cast<QMdiArea*>(desktop.Widget(desktop.client));
    return area ? area->activeSubWindow() : nullptr;
}

// Lets the desktop's own activation and focus settle as well.
void SettleAll(desk::Desktop& desktop)
{
    for (int round = 0; round < 5; ++round) {
        QTest::qWait(10);
        desktop.Settle();
    }
}

} // namespace

TEST(QtFocus, AChildWindowOpenedAsADialogClosesTakesTheFocusAndTheTop)
{
    desk::Desktop desktop;
    desktop.OpenChild("Header Info", RECTL { 10, 10, 300, 250 }, true);
    desktop.OpenChild("Individual info", RECTL { 60, 40, 350, 280 }, true);
    SettleAll(desktop);

    // The dialog's command asks the main window for the window, as a selection list does.
    HWND details = 0;
    HWND detailsClient = 0;
    desk::Got.postRunOnCommand = desktop.client;
    desk::Got.run = [&] {
        details = desktop.OpenChild("Record details", RECTL { 30, 20, 320, 260 }, true, &detailsClient);
    };
    desktop.WhenDialogShows([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    WinDlgBox(HWND_DESKTOP, desktop.client, desk::DialogProc, 0, desk::FindBox, nullptr);
    SettleAll(desktop);

    ASSERT_NE(details, 0u);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), detailsClient);
    EXPECT_EQ(ActiveFrame(desktop), desktop.Widget(details));
    ASSERT_FALSE(Stacking(desktop).empty());
    EXPECT_EQ(Stacking(desktop).back(), desktop.Widget(details));
    EXPECT_EQ(QApplication::focusWidget(), desktop.Widget(detailsClient));
}

TEST(QtFocus, AChildWindowThatTakesNoFocusLeavesItWhereItWas)
{
    desk::Desktop desktop;
    HWND headerClient = 0;
    HWND header = desktop.OpenChild("Header Info", RECTL { 10, 10, 300, 250 }, true, &headerClient);
    SettleAll(desktop);
    HWND family = desktop.OpenChild("Family Info", RECTL { 200, 30, 500, 200 }, false);
    SettleAll(desktop);

    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), headerClient);
    EXPECT_EQ(ActiveFrame(desktop), desktop.Widget(header));
    EXPECT_EQ(QApplication::focusWidget(), desktop.Widget(headerClient));
    // A new window lies on top of its sisters all the same.
    ASSERT_FALSE(Stacking(desktop).empty());
    EXPECT_EQ(Stacking(desktop).back(), desktop.Widget(family));
}

TEST(QtFocus, AWindowBroughtToTheTopLiesAboveTheOthers)
{
    desk::Desktop desktop;
    HWND first = desktop.OpenChild("Record details", RECTL { 10, 10, 300, 250 }, true);
    desktop.OpenChild("Family details", RECTL { 40, 30, 330, 270 }, true);
    SettleAll(desktop);
    WinSetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    SettleAll(desktop);
    ASSERT_FALSE(Stacking(desktop).empty());
    EXPECT_EQ(Stacking(desktop).back(), desktop.Widget(first));
}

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
