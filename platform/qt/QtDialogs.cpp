// Dialogs: the window of a dialog from a template, which hands the close
// button to the window layer and draws a dialog border when it has no title bar.
#include "platform/qt/QtDialogs.h"

#include <QCloseEvent>
#include <QPainter>

#include "platform/qt/QtPlacement.h"
#include "platform/win/WinBackend.h"

namespace {

// A dialog from a template: a top-level window whose controls the layer placed.
class QtDialogFrame : public QWidget {
public:
    QtDialogFrame(HWND hwnd, bool titleBar)
        : QWidget(nullptr, titleBar ? Qt::Dialog : Qt::Dialog | Qt::FramelessWindowHint)
        , hwnd(hwnd)
        , titleBar(titleBar)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        WinInputClose(hwnd);
    }
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (titleBar)
            return;
        // A dialog border without a title bar: the desktop draws none, so draw it.
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(2, height() - 2, width() - 2, height() - 2);
        painter.drawLine(width() - 2, 2, width() - 2, height() - 2);
    }

private:
    HWND hwnd;
    bool titleBar;
};

} // namespace

QWidget* MakeDialogFrame(HWND hwnd, bool titleBar, QWidget* owner)
{
    auto* dialog = new QtDialogFrame(hwnd, titleBar);
    // The desktop keeps a dialog above the window that owns it.
    if (owner)
        dialog->setParent(owner->window(), dialog->windowFlags());
    return dialog;
}

void PlaceDialog(QWidget* dialog, const SWP& pos, QWidget* owner)
{
    QWidget* frame = OwnerWindow(owner);
    QRect screen = ScreenAreaFor(frame);
    // A dialog not framed yet will be framed like its owner; one without a
    // title bar draws its own border.
    QMargins decoration;
    if (!(dialog->windowFlags() & Qt::FramelessWindowHint))
        decoration = dialog->isVisible() ? Decoration(dialog) : Decoration(frame);
    QRect from = frame ? frame->frameGeometry() : screen;
    int height = int(pos.cy) + decoration.top() + decoration.bottom();
    QPoint at(from.left() + int(pos.x), from.bottom() + 1 - int(pos.y) - height);
    PlaceFrameAt(dialog, at, decoration, screen);
}
