// What a desktop reads of a window: its kind, place, text and state, and for
// each kind of control what it shows. The window layer owns these records; a
// backend only reads them, on the UI thread, when it is told that they changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/PmTypes.h"

struct DialogTemplate;

enum class WinKind {
    Frame, // a standard frame: title bar, borders, menu, scroll bar around a client
    Dialog, // the frame of a dialog from a template
    Client, // a window of a registered class; it shows its picture
    Menu, // a frame's menu bar (FID_MENU)
    ListBox,
    ScrollBar, // a frame's FID_VERTSCROLL, or one made on its own
    EntryField,
    StaticText,
    GroupBox,
    Icon,
    PushButton,
    FileDialog, // the standard file dialog while it runs
};

// One drawing step of a window's picture. Coordinates are pixels of the
// window, origin at its bottom left; colours are CLR_ indexes, CLR_BACKGROUND
// and CLR_NEUTRAL meaning the desktop's window background and window text.
struct DrawOp {
    enum class Kind {
        Erase, // fill the whole window with the background
        Fill, // fill `rect` with `background`
        Text, // draw `text` (UTF-8) with its baseline starting at `at`, clipped to `rect`
    };
    Kind kind = Kind::Erase;
    RECTL rect {};
    POINTL at {};
    LONG foreground = CLR_NEUTRAL;
    LONG background = CLR_BACKGROUND;
    std::string text = {};
};

// One item of a menu as it stands now: the template's text, id and style, the
// current attributes (MIA_DISABLED and the rest) and the items of a submenu.
struct MenuItemView {
    USHORT id = 0;
    USHORT style = MIS_TEXT;
    USHORT attribute = 0;
    std::string text = {}; // "~" before the mnemonic letter, "\t" before the key text
    std::vector<MenuItemView> submenu = {};
};

// The rows of a list box, kept packed: a million rows cost their text and six
// bytes each. Texts go into blocks that never move (a small one first, each
// next one twice as large, up to a megabyte), so a long list grows without
// copying what it holds; inserting in the middle moves offsets only. A row
// keeps at most 65535 bytes of its text.
class ListBoxRows {
public:
    LONG Count() const { return LONG(starts.size()); }
    std::string_view Text(LONG row) const;
    void Insert(LONG row, std::string_view text);
    void Remove(LONG row);
    void Clear();

private:
    static constexpr std::uint32_t BlockBits = 20;
    std::vector<std::unique_ptr<char[]>> blocks;
    std::uint32_t usedInLastBlock = 0;
    std::uint32_t lastBlockSize = 0;
    std::vector<std::uint32_t> starts; // block number in the high bits, offset in the low 20
    std::vector<std::uint16_t> lengths;
};

struct ScrollBarView {
    SHORT position = 0;
    SHORT first = 0;
    SHORT last = 0;
    SHORT visible = 0; // thumb size: rows shown out of `total`
    SHORT total = 0;
};

struct WindowView {
    WinKind kind = WinKind::Client;
    HWND hwnd = 0;
    HWND parent = 0; // HWND_DESKTOP for top-level frames and dialogs
    HWND owner = 0;
    USHORT id = 0;
    std::string className = {};
    std::string text = {}; // title of a frame or dialog, text of a control
    ULONG style = 0; // WS_ bits and the control's own style bits
    ULONG frameFlags = 0; // frames and dialogs: FCF_ bits
    USHORT resourceId = 0; // frames: menu, icon and accelerator id; icons: the icon; dialogs: template
    // Pixels relative to the parent, origin at its bottom left. `fl` holds
    // SWP_MINIMIZE or SWP_MAXIMIZE while the frame is in that state.
    SWP pos {};
    bool visible = false;
    bool enabled = true;
    bool modal = false; // a dialog or file dialog that runs modally now

    std::vector<DrawOp> picture = {}; // clients
    std::vector<MenuItemView> menu = {}; // menus: the action bar
    ListBoxRows rows; // list boxes
    LONG selection = LIT_NONE; // list boxes
    LONG topRow = 0; // list boxes
    ScrollBarView scroll; // scroll bars
    USHORT textLimit = 0; // entry fields
    const DialogTemplate* dialogTemplate = nullptr; // dialogs: the template they came from
};
