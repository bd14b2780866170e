// Placing top-level windows: from an owner's frame, centred, and always kept
// on the screen.
#include "platform/qt/QtPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

// Computes positions for whole frames, title bar and border included, and only then moves the
// window. CentreOnOwner gathers the owner's frame, the screen and the decoration; CentreOn turns
// them into a corner; PlaceFrameAt pushes that corner back onto the screen and applies it. No
// state is kept, and the window's size must be settled beforehand, since it is read and never
// changed here.
QWidget* OwnerWindow(QWidget* owner)
{
    QWidget* window = owner ? owner->window() : nullptr;
    return window && window->isVisible() ? window : nullptr;
}

QMargins Decoration(const QWidget* like)
{
    if (!like || !like->isVisible())
        return QMargins();
    QRect outer = like->frameGeometry();
    QRect inner = like->geometry();
    // Both right edges are inclusive, so their difference is the border's true width: outer 0 to
    // 107 and inner 4 to 103 give 4 on either side.
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom());
}

QRect KeptOnScreen(QRect frame, const QRect& screen)
{
    if (frame.right() > screen.right())
        frame.moveRight(screen.right());
    if (frame.bottom() > screen.bottom())
        frame.moveBottom(screen.bottom());
    // Left and top come last so that they win when the frame is too large: 1200 wide at 100 on a
    // screen from 0 to 1023, it first goes to -176, then back to 0.
    if (frame.left() < screen.left())
        frame.moveLeft(screen.left());
    if (frame.top() < screen.top())
        frame.moveTop(screen.top());
    return frame;
}

QRect ScreenAreaFor(const QWidget* owner)
{
    QScreen* screen = owner ? owner->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void PlaceFrameAt(QWidget* window, QPoint at, const QMargins& decoration, const QRect& screen)
{
    QRect frame(at, window->size().grownBy(decoration));
    frame = KeptOnScreen(frame, screen);
    // KeptOnScreen only moves the frame, so taking the decoration off again leaves the window's
    // own size.
    QRect inner = frame.marginsRemoved(decoration);
    if (window->isVisible())
        window->move(frame.topLeft()); // a shown window moves by its frame
    else
        window->setGeometry(inner);
}

void CentreOn(QWidget* window, const QRect& area, const QMargins& decoration, const QRect& screen)
{
    QSize outer = window->size().grownBy(decoration);
    // A window larger than the area gets a negative offset and sticks out evenly: 300 wide over an
    // owner 100 wide at 500, it starts at 400.
    QPoint at(
        area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
    PlaceFrameAt(window, at, decoration, screen);
}

void CentreOnOwner(QWidget* window, QWidget* owner)
{
    QWidget* frame = OwnerWindow(owner);
    QRect screen = ScreenAreaFor(frame);
    // A shown window knows its own frame; a new one borrows the owner's, or counts as bare when no
    // owner shows.
    QMargins decoration = window->isVisible() ? Decoration(window) : Decoration(frame);
    CentreOn(window, frame ? frame->frameGeometry() : screen, decoration, screen);
}

void KeepOnScreen(QWidget* window)
{
    QRect frame = window->frameGeometry();
    QRect kept = KeptOnScreen(frame, ScreenAreaFor(window));
    if (kept != frame)
        window->move(kept.topLeft());
}
