// The clients: a view of a window's picture, or the MDI area of a top-level
// frame that shows its picture behind the frames inside it.
#include "platform/qt/QtClients.h"

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtPicture.h"
#include "platform/qt/QtShown.h"
#include "platform/win/Windows.h"

namespace {

// The client of a frame or dialog: shows its picture, takes clicks.
class QtClientView : public QWidget {
public:
    explicit QtClientView(HWND hwnd)
        : hwnd(hwnd)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (const WindowView* view = WinQueryView(hwnd))
            PaintPicture(painter, view->picture, width(), height(), palette());
    }
    void mousePressEvent(QMouseEvent* event) override { Mouse(event, WM_BUTTON1DOWN); }
    void mouseReleaseEvent(QMouseEvent* event) override { Mouse(event, WM_BUTTON1UP); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Mouse(event, WM_BUTTON1DBLCLK); }
    void wheelEvent(QWheelEvent* event) override
    {
        // The wheel over a client scrolls it as the arrows of its frame's
        // scroll bar do, so many lines a notch as the desktop is set to.
        const WindowView* view = WinQueryView(hwnd);
        HWND bar = view ? WinWindowFromID(view->parent, FID_VERTSCROLL) : 0;
        const WindowView* barView = bar ? WinQueryView(bar) : nullptr;
        int notches = event->angleDelta().y() / 120;
        if (!barView || notches == 0) {
            event->ignore();
            return;
        }
        int lines = std::abs(notches) * std::max(1, QApplication::wheelScrollLines());
        for (int i = 0; i < lines; ++i)
            WinInputScroll(bar, notches > 0 ? SB_LINEUP : SB_LINEDOWN, barView->scroll.position);
        WinInputScroll(bar, SB_ENDSCROLL, barView->scroll.position);
        event->accept();
    }

private:
    void Mouse(QMouseEvent* event, ULONG msg)
    {
        if (event->button() != Qt::LeftButton)
            return;
        POINTL at = LayerPoint(event->position().toPoint(), height());
        WinInputMouse(hwnd, msg, at.x, at.y);
    }

    HWND hwnd;
};

// The client of a top-level frame: shows its picture and holds the frames
// that live inside it.
class QtClientArea : public QMdiArea {
public:
    explicit QtClientArea(HWND hwnd)
        : hwnd(hwnd)
    {
        setFocusPolicy(Qt::StrongFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        MarkWidget(viewport(), hwnd);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(viewport());
        if (const WindowView* view = WinQueryView(hwnd))
            PaintPicture(painter, view->picture, viewport()->width(), viewport()->height(), palette());
    }
    void mousePressEvent(QMouseEvent* event) override { Mouse(event, WM_BUTTON1DOWN); }
    void mouseReleaseEvent(QMouseEvent* event) override { Mouse(event, WM_BUTTON1UP); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Mouse(event, WM_BUTTON1DBLCLK); }

private:
    void Mouse(QMouseEvent* event, ULONG msg)
    {
        if (event->button() != Qt::LeftButton)
            return;
        POINTL at = LayerPoint(event->position().toPoint(), viewport()->height());
        WinInputMouse(hwnd, msg, at.x, at.y);
    }

    HWND hwnd;
};

} // namespace

QWidget* MakeClient(HWND hwnd, bool holdsFrames)
{
    if (holdsFrames)
        return new QtClientArea(hwnd);
    return new QtClientView(hwnd);
}
