// The desktop backend's application object, message boxes, alarms, pointers and
// the wake-up that lets any thread's post end the UI thread's wait.
#include "platform/qt/QtBackend.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

namespace {

QMessageBox::Icon BoxIcon(ULONG style)
{
    if ((style & MB_ERROR) == MB_ERROR)
        return QMessageBox::Critical;
    if ((style & MB_INFORMATION) == MB_INFORMATION)
        return QMessageBox::Information;
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(ULONG style)
{
    switch (style & 0x000F) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

ULONG BoxResult(int button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return MBID_CANCEL;
    case QMessageBox::Yes:
        return MBID_YES;
    case QMessageBox::No:
        return MBID_NO;
    default:
        return MBID_OK;
    }
}

std::unique_ptr<QMessageBox> MakeBox(const MessageBoxRecord& box, QWidget* owner)
{
    auto dialog = std::make_unique<QMessageBox>(BoxIcon(box.style), QString::fromLocal8Bit(box.caption),
        QString::fromLocal8Bit(box.text), BoxButtons(box.style), owner);
    // The text is the program's own, never markup.
    dialog->setTextFormat(Qt::PlainText);
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

} // namespace

QtBackend::QtBackend(int& argc, char** argv)
{
    if (!QApplication::instance())
        ownApplication = std::make_unique<QApplication>(argc, argv);
    uiThread = QApplication::instance()->thread();
    WinSetBackend(this);
}

QtBackend::~QtBackend()
{
    if (WinCurrentBackend() == this)
        WinSetBackend(nullptr);
    if (waitCursorShown)
        QApplication::restoreOverrideCursor();
}

ULONG QtBackend::ShowMessageBox(const MessageBoxRecord& box)
{
    if (QThread::currentThread() != uiThread) {
        // Widgets live on the UI thread only: show the box there, without waiting
        // for its answer, and let this thread go on as after OK.
        QMetaObject::invokeMethod(
            QApplication::instance(),
            [box] {
                QMessageBox* dialog = MakeBox(box, nullptr).release();
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->show();
            },
            Qt::QueuedConnection);
        return MBID_OK;
    }
    std::unique_ptr<QMessageBox> dialog = MakeBox(box, QApplication::activeWindow());
    QPointer<QMessageBox> watch(dialog.get());
    int answer = -1;
    QObject::connect(dialog.get(), &QMessageBox::finished, [&answer, &dialog](int) {
        QAbstractButton* clicked = dialog->clickedButton();
        answer = clicked ? dialog->standardButton(clicked) : QMessageBox::Ok;
    });
    dialog->open();
    // The box's own loop: posted messages keep arriving while it is up.
    while (answer < 0 && watch)
        WaitForInput();
    return BoxResult(answer);
}

void QtBackend::SoundAlarm(ULONG)
{
    QApplication::beep();
}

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
