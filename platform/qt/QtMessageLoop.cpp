// The wait for input: the UI thread runs the desktop's events until the user
// does something, or until any thread's post wakes it.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include "platform/qt/QtBackend.h"

void QtBackend::MessagePosted()
{
    // Safe from any thread: ends a processEvents() that waits for more events.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(uiThread))
        dispatcher->wakeUp();
}

void QtBackend::WaitForInput()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
