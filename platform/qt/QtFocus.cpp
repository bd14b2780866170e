// Focus and stacking: which frame is active in its client, which desktop
// window has the keyboard, and which widget has the focus inside it.
#include "platform/qt/QtFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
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

void ShowWithoutFocus(QMdiSubWindow* frame, QWidget* layerFocus)
{
    QMdiArea* area = frame->mdiArea();
    QPointer<QMdiSubWindow> active = area ? area->activeSubWindow() : nullptr;
    frame->show();
    if (!area || area->activeSubWindow() == active)
        return;
    if (layerFocus && layerFocus->isVisible() && layerFocus->window() == frame->window())
        ShowFocus(layerFocus);
    else if (active)
        area->setActiveSubWindow(active);
    frame->raise();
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

QtFocusWatch::QtFocusWatch(std::function<QWidget*(HWND)> widgetOf)
    : widgetOf(std::move(widgetOf))
{
    // A main window under a modal dialog or box takes no input, so it never
    // keeps the keyboard: the desktop may hand it back there when a dialog
    // closes just before the next one opens.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [](QWindow* now) {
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

bool QtFocusWatch::eventFilter(QObject* target, QEvent* event)
{
    if (event->type() != QEvent::FocusIn || QtApplyingChanges())
        return false;
    auto* widget = qobject_cast<QWidget*>(target);
    // Qt's own boxes and dialogs stand for no window of the layer.
    HWND hwnd = widget ? HandleOf(widget) : 0;
    if (hwnd == 0)
        return false;
    if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        // A window that becomes active gets back the focus Qt remembers for
        // it; the layer may have moved it since (to a window opened while a
        // dialog was up): the layer's focus wins.
        QPointer<QWidget> window(widget->window());
        QTimer::singleShot(0, this, [this, window] { ShowLayerFocusIn(window); });
        return false;
    }
    if (WinQueryFocus(HWND_DESKTOP) != hwnd)
        WinInputFocus(hwnd);
    return false;
}

void QtFocusWatch::ShowLayerFocusIn(QWidget* window)
{
    QWidget* focus = widgetOf(WinQueryFocus(HWND_DESKTOP));
    if (!window || !focus || focus->window() != window || !focus->isVisible())
        return;
    if (QApplication::focusWidget() == focus)
        return;
    ApplyingScope applying;
    ShowFocus(focus);
}
