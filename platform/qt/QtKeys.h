// A Qt key event as the window layer's keyboard input: the KC_ flags, the
// character and the virtual key; and the filter that decides which keys reach
// the layer and which a native control keeps.
#pragma once

#include <QObject>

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

// Keys reach the window layer as WM_CHAR, except those a native control uses
// itself (moving in a list, typing in a field), which it reports as what it
// did; Tab moves the focus among controls as the desktop does.
class QtKeyRouter : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override;
};
