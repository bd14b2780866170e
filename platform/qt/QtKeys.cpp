// Qt's keys as the window layer's keys.
#include "platform/qt/QtKeys.h"

#include <QKeyEvent>

USHORT VirtualKeyOf(int qtKey, bool keypad)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return USHORT(VK_F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace:
        return VK_BACKSPACE;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Backtab:
        return VK_BACKTAB;
    case Qt::Key_Return:
        return VK_NEWLINE;
    case Qt::Key_Enter:
        return keypad ? VK_ENTER : VK_NEWLINE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CTRL;
    case Qt::Key_Alt:
        return VK_ALT;
    case Qt::Key_Escape:
        return VK_ESC;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PAGEUP;
    case Qt::Key_PageDown:
        return VK_PAGEDOWN;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0;
    }
}

KeyStroke KeyStrokeOf(const QKeyEvent& event)
{
    KeyStroke key;
    Qt::KeyboardModifiers held = event.modifiers();
    key.virtualKey = VirtualKeyOf(event.key(), held & Qt::KeypadModifier);
    int qtKey = event.key();
    if (held & Qt::ControlModifier) {
        // Ctrl+letter carries the letter itself, in the case the shift key gives.
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
            key.character = USHORT((held & Qt::ShiftModifier ? 'A' : 'a') + (qtKey - Qt::Key_A));
    } else if (!event.text().isEmpty()) {
        char16_t c = event.text().at(0).unicode();
        // Control codes come with their own virtual key (Enter, Esc, Tab).
        if (c >= 0x20 && c != 0x7F)
            key.character = USHORT(c);
    }
    if (key.character != 0)
        key.flags |= KC_CHAR;
    if (key.virtualKey != 0)
        key.flags |= KC_VIRTUALKEY;
    if (held & Qt::ShiftModifier)
        key.flags |= KC_SHIFT;
    if (held & Qt::ControlModifier)
        key.flags |= KC_CTRL;
    if (held & Qt::AltModifier)
        key.flags |= KC_ALT;
    if (event.type() == QEvent::KeyRelease)
        key.flags |= KC_KEYUP;
    else if (event.isAutoRepeat())
        key.flags |= KC_PREVDOWN;
    return key;
}
