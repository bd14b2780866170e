// Controls on the desktop: Qt's own widgets for the window layer's menu bar,
// list box, scroll bar, entry field, static text, group box, icon and push
// button, kept in line with the layer and reporting what the user did to them.
#pragma once

#include <QWidget>

#include "platform/win/PmTypes.h"

struct QtShown;
struct WindowView;

// The widget of a control, made inside `container`; false for a kind that is
// no control.
bool MakeControl(const WindowView& window, QWidget* container, QtShown& shown);

// Brings a control's text, enabled state, menu, rows, selection and scroll
// bar in line with the layer.
void ShowControlChanges(const WindowView& window, QtShown& shown, ULONG changes);
