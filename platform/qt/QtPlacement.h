// Where the program's top-level windows lie on the desktop. The window
// manager places a new window where it likes; the program's dialogs and
// boxes are placed from the frame of the main window that owns them, and
// every window lies fully on the screen, moved as little as needed.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

// The visible top-level window of an owner widget, or null.
QWidget* OwnerWindow(QWidget* owner);

// The border and title bar the window manager draws around a window: those
// of `like` when it shows (a new window is not framed yet), else none.
QMargins Decoration(const QWidget* like);

// `frame` moved as little as needed to lie within `screen` (a frame larger
// than the screen keeps its top-left corner on it).
QRect KeptOnScreen(QRect frame, const QRect& screen);

// The screen area a window should lie in: that of its owner, else the primary screen's.
QRect ScreenAreaFor(const QWidget* owner);

// Places a window whose size is known: `at` is its frame's top-left corner.
// The window ends up fully on the screen, with `decoration` around it.
void PlaceFrameAt(QWidget* window, QPoint at, const QMargins& decoration, const QRect& screen);

// Centres a window, frame and all, on `area` and keeps it on `screen`.
void CentreOn(QWidget* window, const QRect& area, const QMargins& decoration, const QRect& screen);

// Centres a window on its owner's frame, or on the screen when the owner
// does not show (or there is none), fully on the screen.
void CentreOnOwner(QWidget* window, QWidget* owner);

// Moves a shown window as little as needed to lie fully on its screen.
void KeepOnScreen(QWidget* window);
