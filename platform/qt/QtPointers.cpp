// The mouse pointer: the wait pointer over the whole program while the window
// layer shows it, the desktop's own pointers otherwise.
#include <QApplication>
#include <QCursor>

#include "platform/qt/QtBackend.h"

void QtBackend::ShowPointer(HPOINTER pointer)
{
    bool wait = pointer == HPOINTER(SPTR_WAIT);
    if (wait == waitCursorShown)
        return;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    waitCursorShown = wait;
}
