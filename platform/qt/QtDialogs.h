// Dialogs from templates on the desktop: top-level dialog windows, kept above
// the window that owns them, whose controls the window layer placed.
#pragma once

#include <QWidget>

#include "platform/win/PmTypes.h"

// A dialog window; with no title bar it draws its own dialog border.
QWidget* MakeDialogFrame(HWND hwnd, bool titleBar, QWidget* owner);

// Places a dialog of the desktop: its place counts from the bottom-left
// corner of its owner's frame (of the screen when it has none), moved as
// little as needed to lie fully on the screen.
void PlaceDialog(QWidget* dialog, const SWP& pos, QWidget* owner);
