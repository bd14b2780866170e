// Focus and stacking: which frame is active in its client, which desktop
// window has the keyboard, and which widget has the focus inside it.
#include "platform/qt/QtFocus.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtFrames.h"
#include "platform/qt/QtShown.h"

void ShowRaised(QWidget* widget)
{
    widget->raise();
}

void ShowFocus(QWidget* widget)
{
    if (auto* frame = dynamic_cast<QtChildFrame*>(widget)) {
        if (frame->mdiArea())
            frame->mdiArea()->setActiveSubWindow(frame);
    } else if (widget->isWindow()) {
        widget->raise();
        widget->activateWindow();
    } else {
        // A client or control: its frame comes forward with it.
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (auto* frame = dynamic_cast<QtChildFrame*>(up)) {
                if (frame->mdiArea())
                    frame->mdiArea()->setActiveSubWindow(frame);
                break;
            }
        }
        widget->setFocus(Qt::OtherFocusReason);
        // The keyboard comes with the focus, also on a desktop that has no
        // window manager to hand it over.
        if (QWidget* top = widget->window(); top && top->isVisible() && !top->isActiveWindow())
            top->activateWindow();
    }
}

void WatchFocus(QObject* context)
{
    QObject::connect(qApp, &QApplication::focusChanged, context, [](QWidget*, QWidget* now) {
        if (!now || QtApplyingChanges())
            return;
        // Qt's own boxes and dialogs stand for no window of the layer.
        HWND hwnd = HandleOf(now);
        if (hwnd != 0 && WinQueryFocus(HWND_DESKTOP) != hwnd)
            WinInputFocus(hwnd);
    });
    // A main window under a modal dialog or box takes no input, so it never
    // keeps the keyboard: the desktop may hand it back there when a dialog
    // closes just before the next one opens.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, context, [](QWindow* now) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!now || !modal)
            return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == now && dynamic_cast<QtTopFrame*>(top)) {
                QPointer<QWidget> waiting(modal);
                QTimer::singleShot(0, modal, [waiting] {
                    if (waiting && waiting->isVisible())
                        waiting->activateWindow();
                });
                return;
            }
    });
}
