// Focus and stacking on the desktop: the window layer's focus window and the
// frame brought to the top, shown on the widgets, and the user's own moves of
// the focus handed back to the layer.
#pragma once

#include <QObject>

#include <functional>

#include "platform/win/PmTypes.h"

class QMdiSubWindow;
class QWidget;

// The widget of a window the layer brought to the top of its siblings.
void ShowRaised(QWidget* widget);
// Shows a frame inside a client on top of its sisters. The area would make
// it the active one; the focus stays where the window layer has it, and the
// layer gives it to the new frame itself where it should have it.
void ShowWithoutFocus(QMdiSubWindow* frame, QWidget* layerFocus);
// The widget of the window that took the focus in the layer: its frame
// comes forward with it, and its desktop window takes the keyboard.
void ShowFocus(QWidget* widget);

// Keeps the layer's focus and the desktop's in step: a focus the user moves
// (Tab among a dialog's controls, a click into a window) is the layer's focus
// too, so that Enter and F1 go where the user sees the focus; a window that
// becomes active shows the layer's focus again.
class QtFocusWatch : public QObject {
public:
    explicit QtFocusWatch(std::function<QWidget*(HWND)> widgetOf);
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    void ShowLayerFocusIn(QWidget* window);

    std::function<QWidget*(HWND)> widgetOf;
};
