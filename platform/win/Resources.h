// The program's resources as plain tables: menus, accelerator tables, dialog
// templates, string and message tables, help tables and icons, written the way
// a resource script reads. The program hands its set to the window layer once,
// before it creates a window; everything is then loaded by numeric id.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win/PmTypes.h"

// A menu item. A submenu is an item with MIS_SUBMENU and its own items; a
// separator is MIS_SEPARATOR with id 65535 (MIT_NONE) and no text. Texts mark
// the mnemonic letter with ~ and put the key text after a tab ("E~xit\tF3").
struct MenuItemTemplate {
    const char* text = "";
    USHORT id = 0;
    USHORT style = MIS_TEXT;
    USHORT attribute = 0;
    std::vector<MenuItemTemplate> submenu = {};
};

struct MenuTemplate {
    USHORT id = 0;
    std::vector<MenuItemTemplate> items = {}; // the action bar
};

// One key of an accelerator table. With AF_CHAR the key is a character and
// matches that character exactly (so Ctrl+S and Ctrl+s are two entries); with
// AF_VIRTUALKEY alone it is a VK_ code. AF_CONTROL, AF_SHIFT and AF_ALT name
// the shift keys that must be held.
struct AcceleratorEntry {
    USHORT flags = 0;
    USHORT key = 0;
    USHORT command = 0;
};

struct AcceleratorTable {
    USHORT id = 0;
    std::vector<AcceleratorEntry> entries = {};
};

// A control of a dialog template. Positions and sizes are dialog units,
// relative to the dialog's bottom left: a unit is a quarter of the font's
// average character width across and an eighth of its height up. `style`
// holds WS_ bits and the control's own (SS_, BS_, ES_, LS_). An entry field's
// `textLimit` 0 means the default of 32 characters; an icon's `resourceId`
// names its icon, and its size comes from the icon.
struct DialogControl {
    const char* windowClass = WC_STATIC; // WC_STATIC, WC_BUTTON, WC_ENTRYFIELD, WC_LISTBOX
    const char* text = "";
    USHORT id = DID_STATIC;
    SHORT x = 0;
    SHORT y = 0;
    SHORT cx = 0;
    SHORT cy = 0;
    ULONG style = WS_VISIBLE;
    USHORT textLimit = 0;
    USHORT resourceId = 0;
};

// A dialog template: the frame's id (its help table entry names it), title,
// frame flags (FCF_TITLEBAR, FCF_SYSMENU, FCF_DLGBORDER), window style
// (WS_VISIBLE) and place in dialog units relative to the dialog's parent.
struct DialogTemplate {
    USHORT id = 0;
    USHORT frameId = 0;
    const char* title = "";
    ULONG frameFlags = FCF_DLGBORDER;
    ULONG style = 0;
    SHORT x = 0;
    SHORT y = 0;
    SHORT cx = 0;
    SHORT cy = 0;
    std::vector<DialogControl> controls = {};
};

struct StringEntry {
    USHORT id = 0;
    const char* text = "";
};

// Help table: for a frame or dialog id, the subtable of its items and the
// panel of its extended help.
struct HelpTableEntry {
    USHORT windowId = 0;
    USHORT subtableId = 0;
    USHORT extendedHelpPanel = 0;
};

struct HelpTable {
    USHORT id = 0;
    std::vector<HelpTableEntry> entries = {};
};

// Help subtable: menu item, submenu or control id to the panel shown for it.
struct HelpSubtableEntry {
    USHORT itemId = 0;
    USHORT panel = 0;
};

struct HelpSubtable {
    USHORT id = 0;
    std::vector<HelpSubtableEntry> entries = {};
};

// An icon: an image file (PNG, 32 x 32) named relative to the executable's
// folder, or the encoded image itself.
struct IconResource {
    USHORT id = 0;
    const char* imageFile = nullptr;
    const unsigned char* imageData = nullptr;
    std::size_t imageSize = 0;
};

struct ResourceSet {
    std::vector<MenuTemplate> menus = {};
    std::vector<AcceleratorTable> accelerators = {};
    std::vector<DialogTemplate> dialogs = {};
    std::vector<StringEntry> strings = {};
    std::vector<StringEntry> messages = {};
    std::vector<HelpTable> helpTables = {};
    std::vector<HelpSubtable> helpSubtables = {};
    std::vector<IconResource> icons = {};
};

// The program's resources, kept by the caller for as long as windows exist
// (a static table); null takes them away.
void WinSetResources(const ResourceSet* resources);
const ResourceSet* WinQueryResources();

// A help table given as a resource id: the id in the low 16 bits, all ones in
// the high 16 bits.
constexpr ULONG PMHELPTABLEFROMID(USHORT id)
{
    return 0xFFFF0000u | id;
}

// Lookups by id; null when the program has no such resource.
const MenuTemplate* FindMenuTemplate(USHORT id);
const AcceleratorTable* FindAcceleratorTable(USHORT id);
const DialogTemplate* FindDialogTemplate(USHORT id);
const HelpTable* FindHelpTable(USHORT id);
const HelpSubtable* FindHelpSubtable(USHORT id);
const IconResource* FindIcon(USHORT id);

// Copy string or message `id` into `buffer` of `size` bytes, cut to fit and
// always terminated. The result is the number of characters copied, 0 when
// there is no such entry (the buffer then holds an empty text).
LONG WinLoadString(HAB hab, HMODULE module, ULONG id, LONG size, char* buffer);
LONG WinLoadMessage(HAB hab, HMODULE module, ULONG id, LONG size, char* buffer);
