// Qt's keys as the window layer's keys.
#include "platform/qt/QtKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtShown.h"

USHORT VirtualKeyOf(int qtKey, bool keypad)
{
    // The function keys are consecutive in Qt, so the distance from F1 carries over: F5 gives
    // VK_F1 + 4. F13 and above fall through to the switch and give 0.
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
    // Qt names the keypad's key Enter and the main one Return, yet only an Enter that also carries
    // the keypad modifier becomes VK_ENTER.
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

// Character and virtual key are found separately and a stroke can carry both: Space gives the
// character 0x20 as well as VK_SPACE. When neither is found both stay 0, which the router takes as
// a key to leave with Qt.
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
    // A release carries KC_KEYUP alone, even when it comes from auto-repeat; KC_PREVDOWN marks
    // only repeated presses.
    if (event.type() == QEvent::KeyRelease)
        key.flags |= KC_KEYUP;
    else if (event.isAutoRepeat())
        key.flags |= KC_PREVDOWN;
    return key;
}

namespace {

bool ListUsesKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// True means the field keeps the key and the layer gets no WM_CHAR for it.
bool EntryUsesKey(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        // Clipboard and undo keys stay with the field; other Ctrl keys are the program's.
        return key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Paste)
            || key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Undo)
            || key.matches(QKeySequence::SelectAll);
    }
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
        return true;
    default:
        // Printable text is typing. Enter and Esc carry codes below 0x20, and Up, Down and the
        // function keys carry no text, so these go to the layer.
        return !key.text().isEmpty() && key.text().at(0).unicode() >= 0x20;
    }
}

} // namespace

// Returning true consumes the event, and false lets Qt deliver it to the widget. Presses and
// releases take the same path, so a control that keeps a key sees both halves of it.
bool QtKeyRouter::eventFilter(QObject* target, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(target);
    // Menus and their pop-ups take their own keys (arrows, Enter, Esc).
    if (!widget || qobject_cast<QMenuBar*>(widget) || widget->window()->windowType() == Qt::Popup)
        return false;
    HWND hwnd = HandleOf(widget);
    // A widget without a handle, or with one the layer has no view for, keeps its keys.
    const WindowView* view = hwnd ? WinQueryView(hwnd) : nullptr;
    if (!view)
        return false;
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    if (view->kind == WinKind::ListBox) {
        // With Ctrl held these keys go to the layer instead: Home moves in the list, Ctrl+Home
        // becomes a WM_CHAR.
        if (ListUsesKey(key->key()) && !(key->modifiers() & Qt::ControlModifier))
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (event->type() == QEvent::KeyPress)
                WinInputListEnter(hwnd);
            // The release is consumed too, though only the press is reported; otherwise the layer
            // would get a key-up for an Enter it never saw go down.
            return true;
        }
    }
    if (view->kind == WinKind::EntryField && EntryUsesKey(*key))
        return false;
    // Qt's button goes down on the press of Space and clicks on its release, so it needs both.
    if (view->kind == WinKind::PushButton && key->key() == Qt::Key_Space)
        return false;
    KeyStroke stroke = KeyStrokeOf(*key);
    // The layer has no name for such a key, for example Ctrl+1, so Qt handles it.
    if (stroke.character == 0 && stroke.virtualKey == 0)
        return false;
    WinInputKey(hwnd, stroke.flags, stroke.character, stroke.virtualKey);
    return true;
}

LONG QtBackend::QueryTypingInterval()
{
    // The desktop's own pause for finding in a list by typing.
    return LONG(QApplication::keyboardInputInterval());
}
