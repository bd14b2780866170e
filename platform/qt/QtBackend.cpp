// The desktop backend: the application object, and the widgets that mirror
// the window layer's windows, made, changed and taken down as the layer says.
// Each subject's mapping lives in its own file: frames, clients, dialogs,
// controls, focus, message boxes, pointers, keys, the message loop.
#include "platform/qt/QtBackend.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QThread>

#include "platform/qt/QtClients.h"
#include "platform/qt/QtControls.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtFileWatch.h"
#include "platform/qt/QtFocus.h"
#include "platform/qt/QtFrames.h"
#include "platform/qt/QtHelpWindow.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtPointers.h"
#include "platform/qt/QtShown.h"

// Mirrors the window layer in Qt: `windows` maps a handle to its widget, which WindowCreated
// makes, WindowChanged updates by change bits and WindowDestroyed takes down. A window without an
// entry, such as one whose parent has no widget, is passed over by later changes. The constructor
// needs the application first, then the event filters, and only then installs the backend, so that
// the first call finds everything ready. ApplyingScope marks the updates, which keeps the widgets'
// signals from being read as user input.
QtBackend::QtBackend(int& argc, char** argv)
{
    if (!QApplication::instance())
        ownApplication = std::make_unique<QApplication>(argc, argv);
    uiThread = QApplication::instance()->thread();
    keyRouter = std::make_unique<QtKeyRouter>();
    QApplication::instance()->installEventFilter(keyRouter.get());
    pointerWatch = std::make_unique<QtPointerWatch>();
    QApplication::instance()->installEventFilter(pointerWatch.get());
    focusWatch = std::make_unique<QtFocusWatch>([this](HWND hwnd) { return WidgetOf(hwnd); });
    QApplication::instance()->installEventFilter(focusWatch.get());
    WinSetBackend(this);
    StartQtFileWatch();
}

QtBackend::~QtBackend()
{
    // The layer lets go of this backend before any widget is deleted, so no call arrives halfway
    // through. A different backend installed in the meantime is left in place. ownApplication is
    // the first data member and therefore destroyed last, after the widgets that need it.
    EndQtFileWatch();
    if (WinCurrentBackend() == this)
        WinSetBackend(nullptr);
    if (QApplication::instance()) {
        QApplication::instance()->removeEventFilter(keyRouter.get());
        QApplication::instance()->removeEventFilter(pointerWatch.get());
        QApplication::instance()->removeEventFilter(focusWatch.get());
    }
    // A box that Qt has already deleted leaves a null QPointer, and deleting null does nothing.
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
    const QtShown& shown = *found->second;
    // An MDI area takes frames itself, to make sub-windows of them; other children go on its
    // viewport, the surface that scrolls and paints.
    if (auto* area = qobject_cast<QMdiArea*>(shown.widget.data()))
        return childKind == WinKind::Frame ? static_cast<QWidget*>(area) : area->viewport();
    return shown.body ? shown.body.data() : shown.widget.data();
}

void QtBackend::WindowCreated(const WindowView& window)
{
    ApplyingScope applying;
    auto shown = std::make_unique<QtShown>();
    shown->kind = window.kind;
    HWND hwnd = window.hwnd;
    bool topLevel = window.parent == HWND_DESKTOP || window.parent == 0;
    const WindowView* parentView = topLevel ? nullptr : WinQueryView(window.parent);
    QWidget* container = topLevel ? nullptr : ContainerFor(window.parent, window.kind);
    if (!topLevel && !container)
        return; // a window under one the desktop does not show

    switch (window.kind) {
    case WinKind::Frame:
        MakeFrame(window, container, *shown);
        break;
    case WinKind::Dialog:
        shown->widget
            = MakeDialogFrame(hwnd, (window.frameFlags & FCF_TITLEBAR) != 0, WidgetOf(window.owner));
        shown->body = shown->widget;
        break;
    case WinKind::Client: {
        // Only the client of a frame directly on the desktop becomes an MDI area. With desktop,
        // frame, client, inner frame, inner client, the first client holds frames and the inner
        // one is a plain view.
        bool holdsFrames = parentView && parentView->kind == WinKind::Frame
            && (parentView->parent == HWND_DESKTOP || parentView->parent == 0);
        shown->widget = MakeClient(hwnd, holdsFrames);
        shown->widget->setParent(container);
        break;
    }
    case WinKind::FileDialog:
        return; // shown by OpenFileDialog
    default:
        // A kind that MakeControl does not know gets no entry, and its later changes end at the
        // lookup in WindowChanged.
        if (!MakeControl(window, container, *shown))
            return;
        break;
    }
    MarkWidget(shown->widget, hwnd);
    // The entry must be in the map before WindowChanged is called, which looks it up there and
    // returns when it is missing. That call gives the new widget its first place, text and state
    // by the same path as later changes.
    windows[hwnd] = std::move(shown);
    WindowChanged(window,
        ChangePosition | ChangeText | ChangeEnabled | ChangeMenu | ChangeRows | ChangeSelection | ChangeScroll
            | ChangeModal | ChangeVisible);
}

void QtBackend::WindowChanged(const WindowView& window, ULONG changes)
{
    auto found = windows.find(window.hwnd);
    if (found == windows.end())
        return;
    ApplyingScope applying;
    QtShown& shown = *found->second;
    QWidget* widget = shown.widget;
    if (!widget)
        return;

    // Qt ignores a new modality while a window is visible, so it is hidden for the change and
    // shown again. Widgets inside another window have no modality of their own and are skipped.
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
    // For example, a child 20 high and 10 above the bottom has its top at 170 in a parent 200
    // high, and at 270 once the parent is 300 high.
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
        if (window.kind == WinKind::Frame || window.kind == WinKind::Dialog)
            widget->setWindowTitle(text);
    }
    // Only captions are set above; the text of controls and their other state are handled here.
    ShowControlChanges(window, shown, changes);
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
    // Raising and focus come last, when the window already has its place and visibility.
    if (changes & ChangeRaised)
        ShowRaised(widget);
    if (changes & ChangeFocus)
        ShowFocus(widget);
}

void QtBackend::WindowDestroyed(HWND hwnd)
{
    // A file dialog that still shows goes with its window, without an answer.
    CloseModalIn(fileDialogs, hwnd);
    // A file dialog has no entry in `windows`, so for one the work ends here.
    auto found = windows.find(hwnd);
    if (found == windows.end())
        return;
    ApplyingScope applying;
    if (QWidget* widget = found->second->widget) {
        widget->hide();
        if (auto* frame = dynamic_cast<QtChildFrame*>(widget); frame && frame->mdiArea())
            frame->mdiArea()->removeSubWindow(frame);
        widget->setParent(nullptr);
        // Deletion waits for the event loop because the window may be destroyed from inside a
        // signal of this very widget, such as a button's click. The entry goes at once, so
        // WidgetOf no longer finds it.
        widget->deleteLater();
    }
    windows.erase(found);
}

SIZEL QtBackend::QueryDesktopSize()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a fixed size is reported, so that callers do not get an empty desktop.
    if (!screen)
        return SIZEL { 1024, 768 };
    QRect area = screen->geometry();
    return SIZEL { area.width(), area.height() };
}
