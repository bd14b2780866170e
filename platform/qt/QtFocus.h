// Focus and stacking on the desktop: the window layer's focus window and the
// frame brought to the top, shown on the widgets, and the user's own moves of
// the focus handed back to the layer.
#pragma once

class QObject;
class QWidget;

// The widget of a window the layer brought to the top of its siblings.
void ShowRaised(QWidget* widget);
// The widget of the window that took the focus in the layer: its frame
// comes forward with it, and its desktop window takes the keyboard.
void ShowFocus(QWidget* widget);

// From now on, for as long as `context` lives, a focus the user moves on the
// desktop (Tab among a dialog's controls, a click into a window) is the
// layer's focus too, so that Enter and F1 go where the user sees the focus.
void WatchFocus(QObject* context);
