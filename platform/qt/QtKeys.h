// A Qt key event as the window layer's keyboard input: the KC_ flags, the
// character and the virtual key.
#pragma once

#include "platform/win/PmTypes.h"

class QKeyEvent;

struct KeyStroke {
    USHORT flags = 0;
    USHORT character = 0;
    USHORT virtualKey = 0;
};

// The virtual key of a Qt key, 0 when it has none.
USHORT VirtualKeyOf(int qtKey, bool keypad);

KeyStroke KeyStrokeOf(const QKeyEvent& event);
