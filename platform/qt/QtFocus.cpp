// Focus and stacking: which frame is active in its client, which desktop
// window has the keyboard, and which widget has the focus inside it.
#include "platform/qt/QtFocus.h"

#include <QMdiArea>
#include <QWidget>

#include "platform/qt/QtFrames.h"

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
