// The clients: the windows of the program's own classes, which show the
// picture their last paint drew and hand clicks, the wheel and the focus back
// to the window layer.
#pragma once

#include <QWidget>

#include "platform/win/PmTypes.h"

// A client that holds frames (that of a top-level frame) is an MDI area; any
// other client is a plain view of its picture.
QWidget* MakeClient(HWND hwnd, bool holdsFrames);
