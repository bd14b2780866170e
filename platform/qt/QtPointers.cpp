// The mouse pointer: the wait pointer over the main windows while the window
// layer shows it, the arrow again at the next move of the mouse over one.
#include "platform/qt/QtPointers.h"

#include <QCursor>
#include <QEvent>
#include <QWindow>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtFrames.h"
#include "platform/qt/QtShown.h"
#include "platform/win/WinCore.h"

void QtPointerWatch::Show(bool wait, const std::vector<QWidget*>& frames)
{
    for (QPointer<QWidget>& frame : waitingFrames)
        if (frame)
            frame->unsetCursor();
    waitingFrames.clear();
    waiting = wait;
    if (!wait)
        return;
    for (QWidget* frame : frames) {
        frame->setCursor(Qt::WaitCursor);
        waitingFrames.emplace_back(frame);
    }
}

bool QtPointerWatch::OverWaitingFrame(QObject* target) const
{
    // The desktop tells the window of a main window of every move; a widget
    // inside it hears of moves only when it tracks the mouse.
    auto* window = qobject_cast<QWindow*>(target);
    auto* widget = qobject_cast<QWidget*>(target);
    for (const QPointer<QWidget>& frame : waitingFrames)
        if (frame && ((window && frame->windowHandle() == window) || (widget && widget->window() == frame)))
            return true;
    return false;
}

bool QtPointerWatch::eventFilter(QObject* target, QEvent* event)
{
    if (waiting && event->type() == QEvent::MouseMove && OverWaitingFrame(target))
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    return false;
}

void QtBackend::ShowPointer(HPOINTER pointer)
{
    bool wait = pointer == HPOINTER(SPTR_WAIT);
    if (wait == pointerWatch->Waiting())
        return;
    std::vector<QWidget*> frames;
    for (auto& [hwnd, shown] : windows)
        if (auto* frame = dynamic_cast<QtTopFrame*>(shown->widget.data()))
            frames.push_back(frame);
    pointerWatch->Show(wait, frames);
}
