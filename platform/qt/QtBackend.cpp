// The desktop backend: the application object, the wake-up that lets any
// thread's post end the UI thread's wait, and the widgets that mirror the
// window layer's windows, boxes, dialogs and help.
#include "platform/qt/QtBackend.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>
#include <functional>

#include "platform/qt/QtFileDialog.h"
#include "platform/qt/QtFileWatch.h"
#include "platform/qt/QtHelpWindow.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtListRows.h"
#include "platform/qt/QtMenu.h"
#include "platform/qt/QtPicture.h"
#include "platform/win/Resources.h"
#include "platform/win/Windows.h"

namespace {

constexpr const char* HandleProperty = "kinscrollHwnd";
// The program's own icon, which its About box shows too.
constexpr USHORT ProgramIconId = 1;
int Applying = 0;

// Widgets' own signals while the backend changes them are not the user's doing.
struct ApplyingScope {
    ApplyingScope() { ++Applying; }
    ~ApplyingScope() { --Applying; }
    ApplyingScope(const ApplyingScope&) = delete;
    ApplyingScope& operator=(const ApplyingScope&) = delete;
};

void MarkWidget(QWidget* widget, HWND hwnd)
{
    widget->setProperty(HandleProperty, QVariant::fromValue(hwnd));
}

// The window a widget stands for: its own, or the nearest one above it in
// the same desktop window. A box or dialog of Qt's own that an owner holds
// stands for none.
HWND HandleOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        QVariant hwnd = widget->property(HandleProperty);
        if (hwnd.isValid())
            return hwnd.value<HWND>();
        if (widget->isWindow())
            return 0;
    }
    return 0;
}

LONG ParentHeight(const WindowView& window)
{
    if (window.parent == HWND_DESKTOP || window.parent == 0)
        return WinCurrentBackend() ? WinCurrentBackend()->QueryDesktopSize().cy : 768;
    const WindowView* parent = WinQueryView(window.parent);
    return parent ? parent->pos.cy : 0;
}

// A point of a window in Qt's pixels, as the layer counts it.
POINTL LayerPoint(const QPoint& at, int height)
{
    return POINTL { at.x(), height - 1 - at.y() };
}

QPixmap IconPixmap(USHORT id)
{
    QPixmap pixmap;
    if (const IconResource* icon = FindIcon(id)) {
        if (icon->imageData && icon->imageSize > 0) {
            pixmap.loadFromData(icon->imageData, uint(icon->imageSize));
        } else if (icon->imageFile) {
            // Icons lie next to the executable.
            QString beside
                = QCoreApplication::applicationDirPath() + "/" + QFile::decodeName(icon->imageFile);
            if (!pixmap.load(beside))
                pixmap.load(QFile::decodeName(icon->imageFile));
        }
    }
    if (pixmap.isNull())
        pixmap = QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(32, 32);
    return pixmap;
}

QString ButtonText(const std::string& text)
{
    return MenuText(text);
}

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
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        if (!QtApplyingChanges() && WinQueryFocus(HWND_DESKTOP) != hwnd)
            WinInputFocus(hwnd);
    }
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
    void focusInEvent(QFocusEvent* event) override
    {
        QMdiArea::focusInEvent(event);
        if (!QtApplyingChanges() && WinQueryFocus(HWND_DESKTOP) != hwnd)
            WinInputFocus(hwnd);
    }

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

// What a frame tells the window layer when the user moves, sizes, minimises,
// maximises or restores it. A change of state is told once Qt has laid the
// frame out in its new state, with the place it then has; the moves and
// sizes on the way there are not told on their own.
class FramePlaceReport {
public:
    // The state the layer knows of: SWP_MINIMIZE, SWP_MAXIMIZE or 0.
    ULONG told = 0;
    // Reports again once the frame has settled.
    std::function<void()> again;

    void Report(QWidget* frame, HWND hwnd, int parentHeight, bool settled)
    {
        const WindowView* view = WinQueryView(hwnd);
        if (!view)
            return;
        Qt::WindowStates state = frame->windowState();
        ULONG now = state & Qt::WindowMinimized ? SWP_MINIMIZE
            : state & Qt::WindowMaximized       ? SWP_MAXIMIZE
                                                : 0;
        QRect geometry = frame->geometry();
        LONG x = geometry.x();
        LONG y = parentHeight - geometry.y() - geometry.height();
        LONG cx = geometry.width();
        LONG cy = geometry.height();
        if (now != told) {
            if (!settled) {
                Settle(frame);
                return;
            }
            told = now;
            WinInputFrameMinMax(hwnd, now ? now : SWP_RESTORE, x, y, cx, cy);
            return;
        }
        if (now == 0 && (view->pos.x != x || view->pos.y != y || view->pos.cx != cx || view->pos.cy != cy))
            WinInputFramePos(hwnd, x, y, cx, cy);
    }

private:
    void Settle(QWidget* frame)
    {
        if (waiting)
            return;
        waiting = true;
        QPointer<QWidget> watch(frame);
        QTimer::singleShot(0, frame, [this, watch] {
            waiting = false;
            if (watch && again)
                again();
        });
    }

    bool waiting = false;
};

class QtTopFrame : public QMainWindow {
public:
    explicit QtTopFrame(HWND hwnd)
        : hwnd(hwnd)
    {
        body = new QWidget;
        setCentralWidget(body);
        place.again = [this] { Report(true); };
    }
    QWidget* body = nullptr;
    FramePlaceReport place;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        WinInputClose(hwnd);
    }
    void moveEvent(QMoveEvent* event) override
    {
        QMainWindow::moveEvent(event);
        Report(false);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QMainWindow::resizeEvent(event);
        Report(false);
    }
    void changeEvent(QEvent* event) override
    {
        QMainWindow::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange)
            Report(false);
    }

private:
    void Report(bool settled)
    {
        if (QtApplyingChanges() || !isVisible())
            return;
        place.Report(this, hwnd, WinCurrentBackend()->QueryDesktopSize().cy, settled);
    }

    HWND hwnd;
};

class QtChildFrame : public QMdiSubWindow {
public:
    QtChildFrame(HWND hwnd, bool sizable)
        : hwnd(hwnd)
        , sizable(sizable)
    {
        body = new QWidget;
        setWidget(body);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose, false);
        place.again = [this] { Report(true); };
    }
    QWidget* body = nullptr;
    FramePlaceReport place;

    // A frame with a thin border keeps its size unless the layer changes it.
    void KeepSize(const QSize& size)
    {
        if (sizable)
            return;
        keptSize = size;
        if (!isMinimized() && !isMaximized())
            setFixedSize(size);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        WinInputClose(hwnd);
    }
    void moveEvent(QMoveEvent* event) override
    {
        QMdiSubWindow::moveEvent(event);
        Report(false);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QMdiSubWindow::resizeEvent(event);
        Report(false);
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && !sizable) {
            // Minimised and maximised frames take the size the area gives them;
            // back in the normal state the frame has its own size again.
            if (isMinimized() || isMaximized()) {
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

private:
    void Report(bool settled)
    {
        if (QtApplyingChanges() || !isVisible() || !mdiArea())
            return;
        place.Report(this, hwnd, mdiArea()->viewport()->height(), settled);
    }

    HWND hwnd;
    bool sizable;
    QSize keptSize;
};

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

bool ListUsesKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

bool EntryUsesKey(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        // Clipboard and undo keys stay with the field; other Ctrl keys are the program's.
        return key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Paste)
            || key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Undo)
            || key.matches(QKeySequence::SelectAll);
    }
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
        return true;
    default:
        return !key.text().isEmpty() && key.text().at(0).unicode() >= 0x20;
    }
}

} // namespace

bool QtApplyingChanges()
{
    return Applying > 0;
}

// Keys reach the window layer as WM_CHAR, except those a native control uses
// itself (moving in a list, typing in a field), which it reports as what it
// did; Tab moves the focus among controls as the desktop does.
class QtKeyRouter : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(target);
        // Menus and their pop-ups take their own keys (arrows, Enter, Esc).
        if (!widget || qobject_cast<QMenuBar*>(widget) || widget->window()->windowType() == Qt::Popup)
            return false;
        HWND hwnd = HandleOf(widget);
        const WindowView* view = hwnd ? WinQueryView(hwnd) : nullptr;
        if (!view)
            return false;
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            break;
        }
        if (view->kind == WinKind::ListBox) {
            if (ListUsesKey(key->key()) && !(key->modifiers() & Qt::ControlModifier))
                return false;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (event->type() == QEvent::KeyPress)
                    WinInputListEnter(hwnd);
                return true;
            }
        }
        if (view->kind == WinKind::EntryField && EntryUsesKey(*key))
            return false;
        if (view->kind == WinKind::PushButton && key->key() == Qt::Key_Space)
            return false;
        KeyStroke stroke = KeyStrokeOf(*key);
        if (stroke.character == 0 && stroke.virtualKey == 0)
            return false;
        WinInputKey(hwnd, stroke.flags, stroke.character, stroke.virtualKey);
        return true;
    }
};

struct QtBackend::Shown {
    WinKind kind = WinKind::Client;
    QPointer<QWidget> widget; // what shows the window
    QPointer<QWidget> body; // where its children go
    QtListRows* rows = nullptr;
};

QtBackend::QtBackend(int& argc, char** argv)
{
    if (!QApplication::instance())
        ownApplication = std::make_unique<QApplication>(argc, argv);
    uiThread = QApplication::instance()->thread();
    keyRouter = std::make_unique<QtKeyRouter>();
    QApplication::instance()->installEventFilter(keyRouter.get());
    WinSetBackend(this);
    StartQtFileWatch();
}

QtBackend::~QtBackend()
{
    EndQtFileWatch();
    if (WinCurrentBackend() == this)
        WinSetBackend(nullptr);
    if (QApplication::instance())
        QApplication::instance()->removeEventFilter(keyRouter.get());
    for (auto& [number, modal] : boxes)
        delete modal.data();
    for (auto& [hwnd, modal] : fileDialogs)
        delete modal.data();
    helpWindows.clear();
    // Top-level widgets own the rest.
    for (auto& [hwnd, shown] : windows)
        if (shown->widget && shown->widget->isWindow())
            delete shown->widget.data();
    windows.clear();
    if (waitCursorShown)
        QApplication::restoreOverrideCursor();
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

QWidget* QtBackend::WidgetOf(HWND hwnd) const
{
    auto found = windows.find(hwnd);
    return found == windows.end() ? nullptr : found->second->widget.data();
}

QWidget* QtBackend::ContainerFor(HWND parent, WinKind childKind) const
{
    auto found = windows.find(parent);
    if (found == windows.end())
        return nullptr;
    const Shown& shown = *found->second;
    if (auto* area = qobject_cast<QMdiArea*>(shown.widget.data()))
        return childKind == WinKind::Frame ? static_cast<QWidget*>(area) : area->viewport();
    return shown.body ? shown.body.data() : shown.widget.data();
}

void QtBackend::WindowCreated(const WindowView& window)
{
    ApplyingScope applying;
    auto shown = std::make_unique<Shown>();
    shown->kind = window.kind;
    HWND hwnd = window.hwnd;
    bool topLevel = window.parent == HWND_DESKTOP || window.parent == 0;
    const WindowView* parentView = topLevel ? nullptr : WinQueryView(window.parent);
    QWidget* container = topLevel ? nullptr : ContainerFor(window.parent, window.kind);
    if (!topLevel && !container)
        return; // a window under one the desktop does not show

    switch (window.kind) {
    case WinKind::Frame: {
        if (topLevel) {
            auto* frame = new QtTopFrame(hwnd);
            shown->widget = frame;
            shown->body = frame->body;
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
            shown->widget = frame;
            shown->body = frame->body;
        } else {
            auto* body = new QWidget(container);
            shown->widget = body;
            shown->body = body;
        }
        if (window.frameFlags & FCF_ICON)
            shown->widget->setWindowIcon(QIcon(IconPixmap(window.resourceId)));
        else if (topLevel && FindIcon(ProgramIconId))
            // The desktop shows a top-level window's icon in its task list.
            shown->widget->setWindowIcon(QIcon(IconPixmap(ProgramIconId)));
        break;
    }
    case WinKind::Dialog: {
        auto* dialog = new QtDialogFrame(hwnd, (window.frameFlags & FCF_TITLEBAR) != 0);
        // The desktop keeps a dialog above the window that owns it.
        if (QWidget* owner = WidgetOf(window.owner))
            dialog->setParent(owner->window(), dialog->windowFlags());
        shown->widget = dialog;
        shown->body = dialog;
        break;
    }
    case WinKind::Client: {
        bool holdsFrames = parentView && parentView->kind == WinKind::Frame
            && (parentView->parent == HWND_DESKTOP || parentView->parent == 0);
        if (holdsFrames)
            shown->widget = new QtClientArea(hwnd);
        else
            shown->widget = new QtClientView(hwnd);
        shown->widget->setParent(container);
        break;
    }
    case WinKind::Menu: {
        auto* menu = new QtMenuBar(hwnd, container);
        shown->widget = menu;
        break;
    }
    case WinKind::ListBox: {
        auto* list = new QListView(container);
        list->setUniformItemSizes(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Columns made of blanks line up only in a fixed-pitch font.
        list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        shown->rows = new QtListRows(
            [hwnd] {
                const WindowView* view = WinQueryView(hwnd);
                return view ? int(view->rows.Count()) : 0;
            },
            [hwnd](int row) {
                const WindowView* view = WinQueryView(hwnd);
                return view ? std::string(view->rows.Text(row)) : std::string();
            },
            list);
        list->setModel(shown->rows);
        QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged,
            [hwnd](const QModelIndex& current, const QModelIndex&) {
                if (!QtApplyingChanges() && current.isValid())
                    WinInputListSelect(hwnd, current.row());
            });
        QObject::connect(list, &QListView::doubleClicked, [hwnd](const QModelIndex& index) {
            if (index.isValid())
                WinInputListEnter(hwnd);
        });
        shown->widget = list;
        break;
    }
    case WinKind::ScrollBar: {
        auto* bar = new QScrollBar(Qt::Vertical, container);
        bar->setFocusPolicy(Qt::NoFocus);
        QObject::connect(bar, &QScrollBar::actionTriggered, [hwnd, bar](int action) {
            if (QtApplyingChanges())
                return;
            const WindowView* view = WinQueryView(hwnd);
            if (!view)
                return;
            USHORT command = 0;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
                command = SB_LINEDOWN;
                break;
            case QAbstractSlider::SliderSingleStepSub:
                command = SB_LINEUP;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                command = SB_PAGEDOWN;
                break;
            case QAbstractSlider::SliderPageStepSub:
                command = SB_PAGEUP;
                break;
            case QAbstractSlider::SliderMove:
                WinInputScroll(hwnd, SB_SLIDERTRACK, SHORT(bar->sliderPosition()));
                return;
            case QAbstractSlider::SliderToMinimum:
            case QAbstractSlider::SliderToMaximum:
                WinInputScroll(hwnd, SB_SLIDERPOSITION, SHORT(bar->sliderPosition()));
                return;
            default:
                return;
            }
            WinInputScroll(hwnd, command, view->scroll.position);
            // The window decides where the slider goes; it says so at its next paint.
            bar->setSliderPosition(view->scroll.position);
        });
        QObject::connect(bar, &QScrollBar::sliderReleased, [hwnd, bar] {
            if (QtApplyingChanges())
                return;
            WinInputScroll(hwnd, SB_SLIDERPOSITION, SHORT(bar->sliderPosition()));
            WinInputScroll(hwnd, SB_ENDSCROLL, SHORT(bar->sliderPosition()));
        });
        shown->widget = bar;
        break;
    }
    case WinKind::EntryField: {
        auto* edit = new QLineEdit(container);
        QObject::connect(edit, &QLineEdit::textEdited, [hwnd](const QString& text) {
            if (!QtApplyingChanges())
                WinInputEntryText(hwnd, text.toStdString());
        });
        shown->widget = edit;
        break;
    }
    case WinKind::StaticText: {
        auto* label = new QLabel(container);
        label->setTextFormat(Qt::PlainText);
        Qt::Alignment align = window.style & DT_CENTER ? Qt::AlignHCenter
            : window.style & DT_RIGHT                  ? Qt::AlignRight
                                                       : Qt::AlignLeft;
        label->setAlignment(align | Qt::AlignVCenter);
        shown->widget = label;
        break;
    }
    case WinKind::GroupBox:
        shown->widget = new QGroupBox(container);
        break;
    case WinKind::Icon: {
        auto* label = new QLabel(container);
        label->setPixmap(IconPixmap(window.resourceId));
        shown->widget = label;
        break;
    }
    case WinKind::PushButton: {
        auto* button = new QPushButton(container);
        button->setAutoDefault(false);
        button->setDefault((window.style & BS_DEFAULT) != 0);
        QObject::connect(button, &QPushButton::clicked, [hwnd] {
            if (!QtApplyingChanges())
                WinInputButton(hwnd);
        });
        shown->widget = button;
        break;
    }
    case WinKind::FileDialog:
        return; // shown by OpenFileDialog
    }
    MarkWidget(shown->widget, hwnd);
    windows[hwnd] = std::move(shown);
    WindowChanged(window,
        ChangePosition | ChangeText | ChangeEnabled | ChangeMenu | ChangeRows | ChangeSelection | ChangeScroll
            | ChangeModal | ChangeVisible);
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
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.show();
    frame->show();
    QCoreApplication::sendPostedEvents();
    QRect content = inside->geometry();
    mdiInsets = QMargins(content.left(), content.top(), frame->width() - content.right() - 1,
        frame->height() - content.bottom() - 1);
    haveMdiInsets = true;
    return mdiInsets;
}

void QtBackend::Place(const WindowView& window, Shown& shown)
{
    QWidget* widget = shown.widget;
    if (!widget)
        return;
    LONG parentHeight = ParentHeight(window);
    QRect rect(window.pos.x, parentHeight - window.pos.y - window.pos.cy, window.pos.cx, window.pos.cy);
    if (auto* frame = dynamic_cast<QtChildFrame*>(widget)) {
        if (!frame->isMinimized() && !frame->isMaximized()) {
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
        widget->setGeometry(rect);
        return;
    }
    // The menu, scroll bar and client of a frame inside an MDI sub-window sit
    // below its title bar.
    const WindowView* parent = WinQueryView(window.parent);
    if (parent && parent->kind == WinKind::Frame && parent->parent != HWND_DESKTOP && parent->parent != 0) {
        QMargins insets = MdiInsets();
        rect.translate(-insets.left(), -insets.top());
    }
    if (window.kind == WinKind::EntryField) {
        // An entry field's margin lies around its text, as the desktop's own
        // fields draw their frame outside the line of text.
        int missing = widget->sizeHint().height() - rect.height();
        if (missing > 0)
            rect.adjust(0, -missing / 2, 0, missing - missing / 2);
    }
    widget->setGeometry(rect);
}

void QtBackend::ShowState(const WindowView& window, Shown& shown)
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
        frame->place.told = window.pos.fl & (SWP_MINIMIZE | SWP_MAXIMIZE);
        if (!frame->isVisible())
            frame->show();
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

void QtBackend::WindowChanged(const WindowView& window, ULONG changes)
{
    auto found = windows.find(window.hwnd);
    if (found == windows.end())
        return;
    ApplyingScope applying;
    Shown& shown = *found->second;
    QWidget* widget = shown.widget;
    if (!widget)
        return;

    if (changes & ChangeModal && widget->isWindow()) {
        Qt::WindowModality modality = window.modal ? Qt::ApplicationModal : Qt::NonModal;
        if (widget->windowModality() != modality) {
            bool wasVisible = widget->isVisible();
            if (wasVisible)
                widget->hide();
            widget->setWindowModality(modality);
            if (wasVisible)
                widget->show();
        }
    }
    if (changes & ChangePosition) {
        Place(window, shown);
        // Children keep their place from this window's bottom edge, so a new
        // height moves them on Qt's top-down axis.
        for (auto& [child, childShown] : windows)
            if (const WindowView* view = WinQueryView(child); view && view->parent == window.hwnd)
                Place(*view, *childShown);
    }
    if (changes & ChangeText) {
        QString text = QString::fromUtf8(window.text);
        switch (window.kind) {
        case WinKind::Frame:
        case WinKind::Dialog:
            widget->setWindowTitle(text);
            break;
        case WinKind::StaticText:
            static_cast<QLabel*>(widget)->setText(text);
            break;
        case WinKind::GroupBox:
            static_cast<QGroupBox*>(widget)->setTitle(text);
            break;
        case WinKind::PushButton:
            static_cast<QPushButton*>(widget)->setText(ButtonText(window.text));
            break;
        case WinKind::EntryField: {
            auto* edit = static_cast<QLineEdit*>(widget);
            edit->setMaxLength(window.textLimit ? window.textLimit : EntryFieldDefaultLimit);
            if (edit->text() != text)
                edit->setText(text);
            break;
        }
        default:
            break;
        }
    }
    if (changes & ChangeEnabled && window.kind != WinKind::Frame && window.kind != WinKind::Dialog
        && window.kind != WinKind::Client)
        widget->setEnabled(window.enabled);
    if (changes & ChangeMenu && window.kind == WinKind::Menu)
        static_cast<QtMenuBar*>(widget)->Show(window.menu);
    if (window.kind == WinKind::ListBox && changes & (ChangeRows | ChangeSelection)) {
        auto* list = static_cast<QListView*>(widget);
        if (changes & ChangeRows)
            shown.rows->Reload();
        if (window.selection >= 0 && window.selection < window.rows.Count()) {
            QModelIndex row = shown.rows->index(int(window.selection));
            list->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
            list->scrollTo(row);
        } else {
            list->selectionModel()->clear();
        }
    }
    if (changes & ChangeScroll && window.kind == WinKind::ScrollBar) {
        auto* bar = static_cast<QScrollBar*>(widget);
        const ScrollBarView& s = window.scroll;
        bar->setRange(s.first, std::max(s.first, s.last));
        bar->setSingleStep(1);
        // Qt sizes the thumb as page / (range + page); the layer as visible / total.
        int range = bar->maximum() - bar->minimum();
        int page = 1;
        if (s.visible > 0 && s.total > s.visible)
            page = std::max(1, int(qint64(s.visible) * range / (s.total - s.visible)));
        else if (s.visible > 0)
            page = std::max(1, range * 16);
        bar->setPageStep(page);
        bar->setValue(s.position);
    }
    if (changes & ChangePicture) {
        // A client that holds frames paints on its viewport.
        if (auto* area = qobject_cast<QMdiArea*>(widget))
            area->viewport()->update();
        else
            widget->update();
    }
    if (changes & ChangeVisible)
        ShowState(window, shown);
    else if (changes & ChangePosition)
        ShowState(window, shown);
    if (changes & ChangeRaised)
        widget->raise();
    if (changes & ChangeFocus) {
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
}

void QtBackend::WindowDestroyed(HWND hwnd)
{
    // A file dialog that still shows goes with its window, without an answer.
    CloseModalIn(fileDialogs, hwnd);
    auto found = windows.find(hwnd);
    if (found == windows.end())
        return;
    ApplyingScope applying;
    if (QWidget* widget = found->second->widget) {
        widget->hide();
        if (auto* frame = dynamic_cast<QtChildFrame*>(widget); frame && frame->mdiArea())
            frame->mdiArea()->removeSubWindow(frame);
        widget->setParent(nullptr);
        widget->deleteLater();
    }
    windows.erase(found);
}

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

void QtBackend::OpenFileDialog(HWND dialog, const FileDialogRequest& request)
{
    QFileDialog* shown = MakeQtFileDialog(request.title, request.folder, request.pattern, [dialog] {
        WinInputKey(dialog, KC_VIRTUALKEY, 0, VK_F1);
        WinInputKey(dialog, KC_VIRTUALKEY | KC_KEYUP, 0, VK_F1);
    });
    if (const WindowView* view = WinQueryView(dialog))
        if (QWidget* owner = WidgetOf(view->owner))
            shown->setParent(owner->window(), shown->windowFlags());
    fileDialogs[dialog] = shown;
    QObject::connect(shown, &QDialog::finished, [this, dialog, shown](int result) {
        fileDialogs.erase(dialog);
        std::string chosen;
        bool ok = result == QDialog::Accepted && ChosenFile(*shown, chosen);
        WinInputFileDialogAnswer(dialog, ok, chosen);
        shown->deleteLater();
    });
    shown->open();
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

QtHelpWindow* QtBackend::HelpWindowFor(
    HWND_HELP instance, const std::string& title, const HelpLibrary& library)
{
    std::unique_ptr<QtHelpWindow>& window = helpWindows[instance];
    if (!window)
        window = std::make_unique<QtHelpWindow>();
    window->UseLibrary(title, library);
    return window.get();
}

void QtBackend::ShowHelpPanel(
    HWND_HELP instance, const std::string& title, const HelpLibrary& library, const HelpPanel& panel)
{
    HelpWindowFor(instance, title, library)->ShowPanel(panel);
}

void QtBackend::ShowHelpIndex(HWND_HELP instance, const std::string& title, const HelpLibrary& library)
{
    HelpWindowFor(instance, title, library)->ShowIndex();
}

void QtBackend::CloseHelp(HWND_HELP instance)
{
    helpWindows.erase(instance);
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

FrameMetrics QtBackend::QueryFrameMetrics(const WindowView& frame)
{
    FrameMetrics metrics;
    QStyle* style = QApplication::style();
    metrics.scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    QtMenuBar probe(0, nullptr);
    probe.addMenu("~File");
    metrics.menuBar = probe.sizeHint().height();
    bool topLevel = frame.parent == HWND_DESKTOP || frame.parent == 0;
    if (topLevel) {
        // The desktop's window manager draws title bar and borders outside the window.
        metrics.titleBar = 0;
        metrics.sizeBorder = 0;
        metrics.thinBorder = 0;
        metrics.dialogBorder = (frame.kind == WinKind::Dialog && !(frame.frameFlags & FCF_TITLEBAR)) ? 2 : 0;
        return metrics;
    }
    QMargins insets = MdiInsets();
    metrics.sizeBorder = insets.left();
    metrics.thinBorder = insets.left();
    metrics.dialogBorder = insets.left();
    metrics.titleBar = insets.top() - insets.left();
    return metrics;
}

FontInfo QtBackend::QueryFont()
{
    QFontMetrics fm(PresentationFont());
    FontInfo font;
    font.ascender = fm.ascent();
    font.descender = fm.descent();
    font.externalLeading = std::max(0, fm.leading());
    font.averageWidth = fm.averageCharWidth();
    font.maxWidth = fm.maxWidth();
    return font;
}

LONG QtBackend::MeasureText(std::string_view text)
{
    QFontMetrics fm(PresentationFont());
    return fm.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

SIZEL QtBackend::QueryDesktopSize()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return SIZEL { 1024, 768 };
    QRect area = screen->geometry();
    return SIZEL { area.width(), area.height() };
}
