// Menu bars built from the menu templates, their item attributes, and the
// match of a key against an accelerator table.
#include "platform/win/Menus.h"

#include <cstring>

#include "platform/win/WindowTable.h"

namespace {

// Copies a template item with its whole submenu. A separator is greyed whatever its template says,
// and a missing text becomes an empty one.
MenuItemView ItemFrom(const MenuItemTemplate& source)
{
    MenuItemView item;
    item.id = source.id;
    item.style = source.style;
    item.attribute = source.attribute;
    item.text = source.text ? source.text : "";
    if (source.style & MIS_SEPARATOR)
        item.attribute |= MIA_DISABLED;
    for (const MenuItemTemplate& child : source.submenu)
        item.submenu.push_back(ItemFrom(child));
    return item;
}

// The item with `id`, and whether it or a submenu around it is greyed.
MenuItemView* FindItem(std::vector<MenuItemView>& items, USHORT id, bool searchSubmenus, bool& greyedAround)
{
    // Goes depth first, and the first match in menu order wins. Separators are passed over, so one
    // that shares an id with a real item does not hide it.
    for (MenuItemView& item : items) {
        if (item.id == id && !(item.style & MIS_SEPARATOR))
            return &item;
        if (searchSubmenus && !item.submenu.empty()) {
            bool inner = false;
            if (MenuItemView* found = FindItem(item.submenu, id, true, inner)) {
                // Each level adds its own item on the way back out. For an item in Recent inside a
                // greyed File, the level of Recent reports false and the level of File turns it to
                // true. The found item's own grey state is not included, so callers test that
                // themselves.
                greyedAround = inner || (item.attribute & MIA_DISABLED) != 0;
                return found;
            }
        }
    }
    return nullptr;
}

// The pointer leads into the menu's own item list, so it holds only until LoadMenuItems fills that
// list again. A handle that is not a menu gives null.
MenuItemView* FindItemIn(HWND menu, USHORT id, bool searchSubmenus, bool& greyedAround)
{
    Window* window = FindWindowRecord(menu);
    greyedAround = false;
    if (window == nullptr || window->view.kind != WinKind::Menu)
        return nullptr;
    return FindItem(window->view.menu, id, searchSubmenus, greyedAround);
}

} // namespace

void LoadMenuItems(Window& menu, const MenuTemplate& source)
{
    menu.view.menu.clear();
    for (const MenuItemTemplate& item : source.items)
        menu.view.menu.push_back(ItemFrom(item));
}

// True only for an item that would give a command: it exists, nothing greys it, and it does not
// open a submenu.
bool MenuItemChoosable(HWND menu, USHORT id)
{
    bool greyedAround = false;
    MenuItemView* item = FindItemIn(menu, id, true, greyedAround);
    return item != nullptr && !greyedAround && (item->attribute & MIA_DISABLED) == 0
        && (item->style & MIS_SUBMENU) == 0 && item->submenu.empty();
}

// Differs from MenuItemChoosable for an unknown id, which is allowed here: an accelerator may give
// a command that has no menu item.
bool MenuCommandAllowed(HWND menu, USHORT id)
{
    bool greyedAround = false;
    MenuItemView* item = FindItemIn(menu, id, true, greyedAround);
    return item == nullptr || (!greyedAround && (item->attribute & MIA_DISABLED) == 0);
}

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    bool greyedAround = false;
    // The low word of `mp1` is the item. The high word is read as the search flag for the
    // attribute messages, but as the buffer size for MM_QUERYITEMTEXT.
    USHORT id = SHORT1FROMMP(mp1);
    bool searchSubmenus = SHORT2FROMMP(mp1) != 0;
    switch (msg) {
    case MM_SETITEMATTR: {
        MenuItemView* item = FindItemIn(hwnd, id, searchSubmenus, greyedAround);
        if (item == nullptr)
            return FALSE;
        USHORT mask = SHORT1FROMMP(mp2);
        USHORT value = SHORT2FROMMP(mp2);
        // Only the bits in the mask change. With attribute 5, mask 4 and value 0 the result is 1;
        // value bits outside the mask are dropped.
        item->attribute = USHORT((item->attribute & ~mask) | (value & mask));
        // The record can be used without a check, since FindItemIn has just found the item in it.
        NoteChange(*FindWindowRecord(hwnd), ChangeMenu);
        return TRUE;
    }
    case MM_QUERYITEMATTR: {
        MenuItemView* item = FindItemIn(hwnd, id, searchSubmenus, greyedAround);
        return item ? MRESULT(item->attribute & SHORT1FROMMP(mp2)) : 0;
    }
    case MM_ISITEMVALID:
        return MenuItemChoosable(hwnd, id) ? TRUE : FALSE;
    case MM_SETITEMTEXT: {
        // The text messages search the submenus without being asked, unlike those for attributes.
        MenuItemView* item = FindItemIn(hwnd, id, true, greyedAround);
        if (item == nullptr)
            return FALSE;
        const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
        item->text = text ? text : "";
        NoteChange(*FindWindowRecord(hwnd), ChangeMenu);
        return TRUE;
    }
    case MM_QUERYITEMTEXT: {
        MenuItemView* item = FindItemIn(hwnd, id, true, greyedAround);
        char* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
        LONG size = SHORT2FROMMP(mp1);
        if (item == nullptr || buffer == nullptr || size <= 0)
            return 0;
        // One byte is kept for the closing zero, which is why a size of 0 was refused above. Ten
        // characters into a buffer of 5 copy 4 and return 4.
        size_t length = std::min(item->text.size(), size_t(size - 1));
        std::memcpy(buffer, item->text.data(), length);
        buffer[length] = '\0';
        return MRESULT(length);
    }
    case MM_QUERYITEMCOUNT: {
        Window* window = FindWindowRecord(hwnd);
        // Counts the top level only, separators included.
        return window ? MRESULT(window->view.menu.size()) : 0;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Returns the command of the first entry that fits, or -1; 0 is a possible command, so callers
// must test for a negative result. Ctrl and Alt must match exactly: Ctrl+Alt+X does not fit an
// entry for Ctrl+X.
LONG MatchAccelerator(const AcceleratorTable& table, USHORT flags, USHORT character, USHORT virtualKey)
{
    bool control = (flags & KC_CTRL) != 0;
    bool alt = (flags & KC_ALT) != 0;
    bool shift = (flags & KC_SHIFT) != 0;
    for (const AcceleratorEntry& entry : table.entries) {
        if (((entry.flags & AF_CONTROL) != 0) != control || ((entry.flags & AF_ALT) != 0) != alt)
            continue;
        // A character key names its case itself, so Shift is free for it.
        if (entry.flags & AF_CHAR) {
            if (character != 0 && character == entry.key)
                return entry.command;
            continue;
        }
        // For a virtual key Shift counts too, so Shift+F5 does not fit an entry for plain F5. The
        // test against 0 keeps a key press without a virtual key from matching an entry whose key
        // is 0.
        if ((entry.flags & AF_VIRTUALKEY) && ((entry.flags & AF_SHIFT) != 0) == shift && virtualKey != 0
            && virtualKey == entry.key)
            return entry.command;
    }
    return -1;
}
