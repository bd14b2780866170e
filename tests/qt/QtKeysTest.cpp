// Qt's key events as the window layer's keys.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "platform/qt/QtKeys.h"

// Each row gives one Qt event and the three values KeyStrokeOf must make of it. A release adds
// KC_KEYUP and an automatic repeat adds KC_PREVDOWN, while the keypad modifier adds no flag. Space
// is the one row with both a character and a virtual key, and an unknown key gives zeros
// throughout.
TEST(QtKeys, KeysBecomeFlagsCharacterAndVirtualKey)
{
    struct Case {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers held;
        // The text Qt delivers with the key. For Ctrl+S it is the control code \x13, so the
        // expected 's' or 'S' cannot be taken from it and has to come from the key and the shift
        // state.
        const char* text;
        bool repeat;
        USHORT flags;
        USHORT character;
        USHORT virtualKey;
    } cases[] = {
        { QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier, "", false, KC_VIRTUALKEY, 0, VK_F8 },
        { QEvent::KeyRelease, Qt::Key_F8, Qt::NoModifier, "", false, KC_VIRTUALKEY | KC_KEYUP, 0, VK_F8 },
        { QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier, "", true, KC_VIRTUALKEY | KC_PREVDOWN, 0, VK_F8 },
        // Ctrl+letter carries the letter, in the case the shift key gives.
        { QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "\x13", false, KC_CHAR | KC_CTRL, 's', 0 },
        { QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "\x13", false,
            KC_CHAR | KC_CTRL | KC_SHIFT, 'S', 0 },
        { QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier, "", false, KC_VIRTUALKEY | KC_CTRL, 0,
            VK_HOME },
        { QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", false, KC_CHAR, 'a', 0 },
        { QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", false, KC_CHAR | KC_VIRTUALKEY, ' ',
            VK_SPACE },
        // Control codes come as their virtual keys alone.
        { QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", false, KC_VIRTUALKEY, 0, VK_NEWLINE },
        { QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, "\r", false, KC_VIRTUALKEY, 0, VK_ENTER },
        { QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b", false, KC_VIRTUALKEY, 0, VK_ESC },
        { QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, "", false, KC_VIRTUALKEY, 0, VK_PAGEDOWN },
        { QEvent::KeyPress, Qt::Key_F12, Qt::AltModifier, "", false, KC_VIRTUALKEY | KC_ALT, 0, VK_F12 },
        { QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "", false, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        // Latin-1 maps each byte to the same code point, so "\x13" and "\x1b" reach the event
        // unchanged.
        QKeyEvent event(c.type, c.key, c.held, QString::fromLatin1(c.text), c.repeat);
        KeyStroke stroke = KeyStrokeOf(event);
        // F8 and S occur in several rows, so the key printed on failure does not name the row
        // alone; the expected value beside it helps to tell which one failed.
        EXPECT_EQ(stroke.flags, c.flags) << c.key;
        EXPECT_EQ(stroke.character, c.character) << c.key;
        EXPECT_EQ(stroke.virtualKey, c.virtualKey) << c.key;
    }
}
