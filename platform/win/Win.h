// Everything the window procedures call: windows and messages, frames, menus,
// controls, dialogs, painting, message boxes, the file dialog, file watches,
// help and the program's resources.
#pragma once

#include "platform/win/Controls.h"
#include "platform/win/Dialogs.h"
#include "platform/win/FileDialog.h"
#include "platform/win/FileWatch.h"
#include "platform/win/Frames.h"
#include "platform/win/HelpManager.h"
#include "platform/win/Menus.h"
#include "platform/win/Painting.h"
#include "platform/win/Resources.h"
#include "platform/win/WinCore.h"
#include "platform/win/Windows.h"
