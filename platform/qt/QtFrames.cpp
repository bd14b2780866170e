// Frames: what the user does to a frame told to the window layer, the frame's
// widgets made from its FCF_ flags, where frames and their parts lie, and the
// sizes of a frame's parts as this desktop draws them.
#include "platform/qt/QtFrames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QMdiArea>
#include <QStyle>
#include <QTimer>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtFocus.h"
#include "platform/qt/QtMenu.h"
#include "platform/qt/QtShown.h"
#include "platform/win/Resources.h"

// Compares the frame as the desktop shows it with what the layer last knew and reports only the
// difference, so a frame that already matches causes no call. A change between normal, minimised
// and maximised takes precedence over a move; while it waits to settle, no position goes out
// either.
void FramePlaceReport::Report(QWidget* frame, HWND hwnd, int parentHeight, bool settled)
{
    // Events can still reach a widget whose window the layer no longer knows; there is nothing to
    // compare with then.
    const WindowView* view = WinQueryView(hwnd);
    if (!view)
        return;
    Qt::WindowStates state = frame->windowState();
    ULONG now = state & Qt::WindowMinimized ? SWP_MINIMIZE : state & Qt::WindowMaximized ? SWP_MAXIMIZE : 0;
    QRect geometry = frame->geometry();
    LONG x = geometry.x();
    // Qt counts from the top edge down, the layer from the bottom edge up to the window's lower
    // edge. With a parent 600 high, a frame at y 50 and 200 high gives 600 - 50 - 200 = 350.
    LONG y = parentHeight - geometry.y() - geometry.height();
    LONG cx = geometry.width();
    LONG cy = geometry.height();
    if (now != told) {
        // While Qt is still delivering the events of a state change, the geometry may be that of
        // the old state. The report is put off and made again with settled true, when state and
        // place are read afresh.
        if (!settled) {
            Settle(frame);
            return;
        }
        // Noted before the layer is called, so that a further report of the same state finds no
        // change.
        told = now;
        WinInputFrameMinMax(hwnd, now ? now : SWP_RESTORE, x, y, cx, cy);
        return;
    }
    // The place of a minimised or maximised frame is never sent as an ordinary position, so the
    // layer does not take it for the frame's normal place.
    if (now == 0 && (view->pos.x != x || view->pos.y != y || view->pos.cx != cx || view->pos.cy != cy))
        WinInputFramePos(hwnd, x, y, cx, cy);
}

// Asks for one more report once the event loop runs again. The waiting flag folds the burst of
// move, resize and state events of a single change into one call of again.
void FramePlaceReport::Settle(QWidget* frame)
{
    if (waiting)
        return;
    waiting = true;
    QPointer<QWidget> watch(frame);
    // The frame is the timer's context object: if it is destroyed first, Qt drops the call, and
    // the captured this, which lives in the frame, is not touched.
    QTimer::singleShot(0, frame, [this, watch] {
        waiting = false;
        if (watch && again)
            again();
    });
}

QtTopFrame::QtTopFrame(HWND hwnd)
    : hwnd(hwnd)
{
    body = new QWidget;
    setCentralWidget(body);
    place.again = [this] { Report(true); };
}

void QtTopFrame::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps Qt from closing the window. The user's wish goes to the layer, and
    // the window stays until the layer hides or destroys it.
    event->ignore();
    WinInputClose(hwnd);
}

void QtTopFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    Report(false);
}

void QtTopFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Report(false);
}

void QtTopFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Report(false);
}

void QtTopFrame::Report(bool settled)
{
    // Changes the layer is applying itself must not come back to it as the user's doing.
    if (QtApplyingChanges() || !isVisible())
        return;
    place.Report(this, hwnd, WinCurrentBackend()->QueryDesktopSize().cy, settled);
}

QtChildFrame::QtChildFrame(HWND hwnd, bool sizable)
    : hwnd(hwnd)
    , sizable(sizable)
{
    body = new QWidget;
    setWidget(body);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    place.again = [this] { Report(true); };
}

// Holds a frame without a sizing border at the layer's size. The size is remembered even while the
// frame is minimised or maximised, and changeEvent applies it when the frame is normal again.
void QtChildFrame::KeepSize(const QSize& size)
{
    if (sizable)
        return;
    keptSize = size;
    if (!isMinimized() && !isMaximized())
        setFixedSize(size);
}

void QtChildFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    WinInputClose(hwnd);
}

void QtChildFrame::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    Report(false);
}

void QtChildFrame::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    Report(false);
}

void QtChildFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && !sizable) {
        // Minimised and maximised frames take the size the area gives them;
        // back in the normal state the frame has its own size again.
        if (isMinimized() || isMaximized()) {
            // A fixed size is a minimum and a maximum at once, so both limits are lifted. This
            // comes before the base class handles the state change, as the old limits would
            // otherwise hold the frame at its normal size.
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else if (keptSize.isValid()) {
            setFixedSize(keptSize);
        }
    }
    QMdiSubWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Report(false);
}

void QtChildFrame::Report(bool settled)
{
    if (QtApplyingChanges() || !isVisible() || !mdiArea())
        return;
    // Sub-windows lie in the area's viewport, so its height, not that of the area, turns y around.
    place.Report(this, hwnd, mdiArea()->viewport()->height(), settled);
}

// Makes one of three widgets: a main window for a frame on the desktop, a sub-window when the
// container is an MDI area, and otherwise a plain widget that is its own body and reports nothing
// to the layer. Whatever goes inside the frame belongs in shown.body.
void MakeFrame(const WindowView& window, QWidget* container, QtShown& shown)
{
    HWND hwnd = window.hwnd;
    bool topLevel = window.parent == HWND_DESKTOP || window.parent == 0;
    if (topLevel) {
        auto* frame = new QtTopFrame(hwnd);
        shown.widget = frame;
        shown.body = frame->body;
    } else if (auto* area = qobject_cast<QMdiArea*>(container)) {
        auto* frame = new QtChildFrame(hwnd, (window.frameFlags & FCF_SIZEBORDER) != 0);
        Qt::WindowFlags flags = Qt::SubWindow;
        if (window.frameFlags & FCF_TITLEBAR)
            flags |= Qt::WindowTitleHint;
        if (window.frameFlags & FCF_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (window.frameFlags & FCF_MINBUTTON)
            flags |= Qt::WindowMinimizeButtonHint;
        if (window.frameFlags & FCF_MAXBUTTON)
            flags |= Qt::WindowMaximizeButtonHint;
        frame->setWindowFlags(flags);
        area->addSubWindow(frame, flags);
        shown.widget = frame;
        shown.body = frame->body;
    } else {
        auto* body = new QWidget(container);
        shown.widget = body;
        shown.body = body;
    }
    if (window.frameFlags & FCF_ICON)
        shown.widget->setWindowIcon(QIcon(IconPixmap(window.resourceId)));
    else if (topLevel && FindIcon(ProgramIconId))
        // The desktop shows a top-level window's icon in its task list.
        shown.widget->setWindowIcon(QIcon(IconPixmap(ProgramIconId)));
}

QMargins QtBackend::MdiInsets()
{
    if (haveMdiInsets)
        return mdiInsets;
    // Measured once on a frame that no one sees, since the style decides them.
    QMdiArea area;
    area.resize(400, 300);
    auto* frame = new QMdiSubWindow;
    auto* inside = new QWidget;
    frame->setWidget(inside);
    area.addSubWindow(frame);
    frame->setGeometry(0, 0, 300, 200);
    // Must be set before show: the widgets then count as visible and are laid out, but nothing
    // appears on the screen.
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.show();
    frame->show();
    // Delivers the pending layout events now; without this the inner widget might not have its
    // final geometry yet.
    QCoreApplication::sendPostedEvents();
    QRect content = inside->geometry();
    // QRect's right() and bottom() name the last pixel inside, hence the extra 1. In a frame 300
    // wide, content ending at pixel 295 leaves 300 - 295 - 1 = 4 on the right.
    mdiInsets = QMargins(content.left(), content.top(), frame->width() - content.right() - 1,
        frame->height() - content.bottom() - 1);
    haveMdiInsets = true;
    return mdiInsets;
}

// Puts a widget where the layer has the window, turning the layer's bottom-left origin into Qt's
// top-left one. Minimised and maximised windows are left alone, since the area or the desktop
// decides their place.
void QtBackend::Place(const WindowView& window, QtShown& shown)
{
    QWidget* widget = shown.widget;
    if (!widget)
        return;
    LONG parentHeight = ParentHeight(window);
    QRect rect(window.pos.x, parentHeight - window.pos.y - window.pos.cy, window.pos.cx, window.pos.cy);
    if (auto* frame = dynamic_cast<QtChildFrame*>(widget)) {
        if (!frame->isMinimized() && !frame->isMaximized()) {
            // The new size is fixed before the geometry is set; the limits of the old size would
            // otherwise clamp it.
            frame->KeepSize(rect.size());
            frame->setGeometry(rect);
        }
        return;
    }
    if (widget->isWindow()) {
        if (widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
            return;
        // Dialogs, and frames without a sizing border, keep the size they are given.
        bool sizable = window.kind == WinKind::Frame && (window.frameFlags & FCF_SIZEBORDER);
        if (!sizable)
            widget->setFixedSize(rect.size());
        if (window.kind == WinKind::Dialog)
            PlaceDialog(widget, window.pos, WidgetOf(window.owner));
        else
            widget->setGeometry(rect);
        return;
    }
    // The menu, scroll bar and client of a frame inside an MDI sub-window sit
    // below its title bar.
    const WindowView* parent = WinQueryView(window.parent);
    if (parent && parent->kind == WinKind::Frame && parent->parent != HWND_DESKTOP && parent->parent != 0) {
        QMargins insets = MdiInsets();
        // The layer counts from the outer corner of the frame, the widget from that of the body.
        // With insets of 4 left and 24 top, a client at (4, 24) lands at (0, 0). Frames on the
        // desktop need no shift, as their metrics report no title bar or border.
        rect.translate(-insets.left(), -insets.top());
    }
    if (window.kind == WinKind::EntryField) {
        // An entry field's margin lies around its text, as the desktop's own
        // fields draw their frame outside the line of text.
        int missing = widget->sizeHint().height() - rect.height();
        // The field grows evenly up and down. If 5 pixels are missing, the top moves up 2 and the
        // bottom down 3, so the text stays on its line.
        if (missing > 0)
            rect.adjust(0, -missing / 2, 0, missing - missing / 2);
    }
    widget->setGeometry(rect);
}

// Brings visibility and the minimised or maximised state in line with the layer. If both flags are
// set, minimised wins.
void QtBackend::ShowState(const WindowView& window, QtShown& shown)
{
    QWidget* widget = shown.widget;
    if (!widget)
        return;
    Qt::WindowStates want = window.pos.fl & SWP_MINIMIZE ? Qt::WindowMinimized
        : window.pos.fl & SWP_MAXIMIZE                   ? Qt::WindowMaximized
                                                         : Qt::WindowNoState;
    if (!window.visible) {
        widget->hide();
        return;
    }
    if (auto* frame = dynamic_cast<QtChildFrame*>(widget)) {
        // The state is noted as told before the widget changes, so that a late event about it is
        // not reported to the layer as the user's action.
        frame->place.told = window.pos.fl & (SWP_MINIMIZE | SWP_MAXIMIZE);
        if (!frame->isVisible())
            ShowWithoutFocus(frame, WidgetOf(WinQueryFocus(HWND_DESKTOP)));
        if (want == Qt::WindowMinimized && !frame->isMinimized())
            frame->showMinimized();
        else if (want == Qt::WindowMaximized && !frame->isMaximized())
            frame->showMaximized();
        else if (want == Qt::WindowNoState && (frame->isMinimized() || frame->isMaximized()))
            frame->showNormal();
        return;
    }
    if (widget->isWindow()) {
        if (auto* frame = dynamic_cast<QtTopFrame*>(widget))
            frame->place.told = window.pos.fl & (SWP_MINIMIZE | SWP_MAXIMIZE);
        // Read before the show calls below, which make the widget visible.
        bool appears = !widget->isVisible();
        if (want == Qt::WindowMinimized)
            widget->showMinimized();
        else if (want == Qt::WindowMaximized)
            widget->showMaximized();
        else if (appears || widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
            widget->showNormal();
        // A window that appears takes the keyboard, also on a desktop without a
        // window manager to hand it over (menu mnemonics need an active window).
        if (appears && want != Qt::WindowMinimized)
            widget->activateWindow();
        return;
    }
    widget->show();
}

FrameMetrics QtBackend::QueryFrameMetrics(const WindowView& frame)
{
    FrameMetrics metrics;
    QStyle* style = QApplication::style();
    metrics.scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    QtMenuBar probe(0, nullptr);
    // The bar is measured with one entry in it, as an empty bar's height would not tell that of a
    // filled one.
    probe.addMenu("~File");
    metrics.menuBar = probe.sizeHint().height();
    bool topLevel = frame.parent == HWND_DESKTOP || frame.parent == 0;
    if (topLevel) {
        // The desktop's window manager draws title bar and borders outside the window.
        metrics.titleBar = 0;
        metrics.sizeBorder = 0;
        metrics.thinBorder = 0;
        // Two pixels, for the two nested one-pixel outlines that a dialog without a title bar
        // paints itself.
        metrics.dialogBorder = (frame.kind == WinKind::Dialog && !(frame.frameFlags & FCF_TITLEBAR)) ? 2 : 0;
        return metrics;
    }
    QMargins insets = MdiInsets();
    metrics.sizeBorder = insets.left();
    metrics.thinBorder = insets.left();
    metrics.dialogBorder = insets.left();
    // The top inset holds the border as well as the title bar. With 24 at the top and 4 at the
    // left, the title bar is 20. Place subtracts the same insets, so both must come from
    // MdiInsets.
    metrics.titleBar = insets.top() - insets.left();
    return metrics;
}
