// Message boxes on the desktop: Qt message boxes with the window layer's text,
// caption, icon and buttons, answered back to the layer's modal loop; and the
// alarm.
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QThread>

#include <algorithm>
#include <memory>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtPlacement.h"
#include "platform/win/Windows.h"

namespace {

// Room the window manager takes beside a caption: the window's icon and its
// buttons, and the ends of the title bar.
constexpr int TitleBarRoom = 160;

// The window manager draws the caption in its own font, bold on most
// desktops: measure with the bold desktop font.
QFontMetrics CaptionMetrics()
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font);
}

// Makes the box wide enough that the title bar shows its whole caption. A
// caption wider than the screen (a long path) is shortened in its middle, so
// that both the start and the file's name stay.
void FitCaption(QMessageBox& box, const QString& caption)
{
    QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    QFontMetrics metrics = CaptionMetrics();
    QString shown = metrics.elidedText(caption, Qt::ElideMiddle, screenWidth - TitleBarRoom);
    box.setWindowTitle(shown);
    int wanted = std::min(screenWidth, metrics.horizontalAdvance(shown) + TitleBarRoom);
    // A message box sizes itself to its text; a spacer across its grid is
    // what holds it wider.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
            0, 1, grid->columnCount());
}

std::unique_ptr<QMessageBox> MakeBox(const MessageBoxRecord& box, QWidget* owner)
{
    QMessageBox::Icon icon = (box.style & MB_ERROR) == MB_ERROR ? QMessageBox::Critical
        : (box.style & MB_INFORMATION) == MB_INFORMATION        ? QMessageBox::Information
                                                                : QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if ((box.style & 0x000F) == MB_OKCANCEL)
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
    else if ((box.style & 0x000F) == MB_YESNO)
        buttons = QMessageBox::Yes | QMessageBox::No;
    auto dialog = std::make_unique<QMessageBox>(
        icon, QString::fromUtf8(box.caption), QString::fromUtf8(box.text), buttons, owner);
    // The text is the program's own, never markup.
    dialog->setTextFormat(Qt::PlainText);
    dialog->setWindowModality(Qt::ApplicationModal);
    FitCaption(*dialog, QString::fromUtf8(box.caption));
    return dialog;
}

ULONG BoxResult(QMessageBox& box)
{
    QAbstractButton* clicked = box.clickedButton();
    switch (clicked ? box.standardButton(clicked) : QMessageBox::NoButton) {
    case QMessageBox::Cancel:
        return MBID_CANCEL;
    case QMessageBox::Yes:
        return MBID_YES;
    case QMessageBox::No:
        return MBID_NO;
    case QMessageBox::Ok:
        return MBID_OK;
    default:
        // Closed without a button: the box's Esc answer.
        return (box.standardButtons() & QMessageBox::Cancel) ? MBID_CANCEL
            : (box.standardButtons() & QMessageBox::No)      ? MBID_NO
                                                             : MBID_OK;
    }
}

} // namespace

void QtBackend::OpenMessageBox(ULONG box, const MessageBoxRecord& record)
{
    QWidget* owner = nullptr;
    if (QWidget* widget = WidgetOf(record.owner))
        owner = widget->window();
    QMessageBox* dialog = MakeBox(record, owner).release();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    boxes[box] = dialog;
    QObject::connect(dialog, &QMessageBox::finished, [this, box, dialog](int) {
        boxes.erase(box);
        WinInputBoxAnswer(box, BoxResult(*dialog));
    });
    dialog->open();
    // The box has its size once it shows.
    CentreOnOwner(dialog, owner);
}

ULONG QtBackend::ShowMessageBox(const MessageBoxRecord& record)
{
    if (QThread::currentThread() != uiThread) {
        // Widgets live on the UI thread only: show the box there, without waiting
        // for its answer, and let this thread go on as after OK.
        QMetaObject::invokeMethod(
            QApplication::instance(),
            [record] {
                QMessageBox* dialog = MakeBox(record, nullptr).release();
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->show();
            },
            Qt::QueuedConnection);
        return MBID_OK;
    }
    // No message loop runs yet (or any more): Qt's own modal loop answers it.
    std::unique_ptr<QMessageBox> dialog = MakeBox(record, nullptr);
    dialog->exec();
    return BoxResult(*dialog);
}

void QtBackend::CloseModal(ULONG boxOrDialog)
{
    CloseModalIn(boxes, boxOrDialog);
    CloseModalIn(fileDialogs, boxOrDialog);
}

void QtBackend::CloseModalIn(std::map<ULONG, QPointer<QWidget>>& modals, ULONG number)
{
    auto found = modals.find(number);
    if (found == modals.end())
        return;
    QPointer<QWidget> modal = found->second;
    modals.erase(found);
    if (modal) {
        // Closed by the layer: no answer goes back.
        QObject::disconnect(modal, nullptr, nullptr, nullptr);
        modal->hide();
        modal->deleteLater();
    }
}

void QtBackend::SoundAlarm(ULONG)
{
    QApplication::beep();
}
