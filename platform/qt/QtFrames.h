// Frames on the desktop: a top-level frame is a main window, a frame inside a
// client an MDI sub-window. Each tells the window layer when the user moves,
// sizes, minimises, maximises, restores or closes it.
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>

#include <functional>

#include "platform/win/PmTypes.h"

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

    void Report(QWidget* frame, HWND hwnd, int parentHeight, bool settled);

private:
    void Settle(QWidget* frame);

    bool waiting = false;
};

class QtTopFrame : public QMainWindow {
public:
    explicit QtTopFrame(HWND hwnd);
    QWidget* body = nullptr;
    FramePlaceReport place;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Report(bool settled);

    HWND hwnd;
};

class QtChildFrame : public QMdiSubWindow {
public:
    QtChildFrame(HWND hwnd, bool sizable);
    QWidget* body = nullptr;
    FramePlaceReport place;

    // A frame with a thin border keeps its size unless the layer changes it.
    void KeepSize(const QSize& size);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Report(bool settled);

    HWND hwnd;
    bool sizable;
    QSize keptSize;
};

struct QtShown;
struct WindowView;

// The widgets of a frame: a main window on the desktop, an MDI sub-window in
// a client that holds frames, or a plain body inside any other window.
void MakeFrame(const WindowView& window, QWidget* container, QtShown& shown);
