// Focus and stacking on the desktop: the window layer's focus window and the
// frame brought to the top, shown on the widgets, and the user's own moves of
// the focus handed back to the layer.
#pragma once

class QWidget;

// The widget of a window the layer brought to the top of its siblings.
void ShowRaised(QWidget* widget);
// The widget of the window that took the focus in the layer: its frame
// comes forward with it, and its desktop window takes the keyboard.
void ShowFocus(QWidget* widget);
