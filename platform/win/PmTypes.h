// The types, message parameters and constants of our window system, named as
// the Presentation Manager names them so that window code reads like its design.
#pragma once

#include <cstdint>

using ULONG = std::uint32_t;
using LONG = std::int32_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using BOOL = ULONG;
using UCHAR = std::uint8_t;

// Handles are 32-bit, so that an SWP record keeps its 36-byte layout.
using HWND = ULONG;
using HAB = ULONG;
using HMQ = ULONG;
using HPS = ULONG;
using HPOINTER = ULONG;
using HDC = ULONG;
using HMODULE = ULONG;
using HACCEL = ULONG;
using HWND_HELP = ULONG;
using HAPP = ULONG;
using CHAR = char;
using PSZ = char*;
using PCSZ = const char*;

// Message parameters are wide enough to carry a pointer.
using MPARAM = std::uintptr_t;
using MRESULT = std::uintptr_t;

using PFNWP = MRESULT (*)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr HWND NULLHANDLE = 0;
constexpr HWND HWND_DESKTOP = 1;
constexpr MPARAM MPVOID = 0;

constexpr HWND HWND_TOP = 3;
constexpr HWND HWND_BOTTOM = 4;

constexpr MPARAM MPFROMSHORT(USHORT s)
{
    return s;
}
constexpr MPARAM MPFROM2SHORT(USHORT s1, USHORT s2)
{
    return MPARAM(s1) | (MPARAM(s2) << 16);
}
constexpr MPARAM MPFROMLONG(ULONG l)
{
    return l;
}
constexpr USHORT SHORT1FROMMP(MPARAM mp)
{
    return USHORT(mp & 0xFFFF);
}
constexpr USHORT SHORT2FROMMP(MPARAM mp)
{
    return USHORT((mp >> 16) & 0xFFFF);
}
constexpr ULONG LONGFROMMP(MPARAM mp)
{
    return ULONG(mp);
}
inline MPARAM MPFROMP(const void* p)
{
    return reinterpret_cast<MPARAM>(p);
}
inline void* PVOIDFROMMP(MPARAM mp)
{
    return reinterpret_cast<void*>(mp);
}
constexpr MRESULT MRFROMLONG(ULONG l)
{
    return l;
}
constexpr MRESULT MRFROMSHORT(USHORT s)
{
    return s;
}
constexpr USHORT SHORT1FROMMR(MRESULT mr)
{
    return USHORT(mr & 0xFFFF);
}
constexpr USHORT SHORT2FROMMR(MRESULT mr)
{
    return USHORT((mr >> 16) & 0xFFFF);
}
constexpr MRESULT MRFROM2SHORT(USHORT s1, USHORT s2)
{
    return MRESULT(s1) | (MRESULT(s2) << 16);
}
inline MRESULT MRFROMP(const void* p)
{
    return reinterpret_cast<MRESULT>(p);
}
constexpr UCHAR CHAR3FROMMP(MPARAM mp)
{
    return UCHAR((mp >> 16) & 0xFF);
}
constexpr UCHAR CHAR4FROMMP(MPARAM mp)
{
    return UCHAR((mp >> 24) & 0xFF);
}

// Messages.
constexpr ULONG WM_NULL = 0x0000;
constexpr ULONG WM_CREATE = 0x0001;
constexpr ULONG WM_DESTROY = 0x0002;
constexpr ULONG WM_ENABLE = 0x0004;
constexpr ULONG WM_SHOW = 0x0005;
constexpr ULONG WM_MOVE = 0x0006;
constexpr ULONG WM_SIZE = 0x0007;
constexpr ULONG WM_SETFOCUS = 0x000F;
constexpr ULONG WM_COMMAND = 0x0020;
constexpr ULONG WM_SYSCOMMAND = 0x0021;
constexpr ULONG WM_HELP = 0x0022;
constexpr ULONG WM_PAINT = 0x0023;
constexpr ULONG WM_CLOSE = 0x0029;
constexpr ULONG WM_QUIT = 0x002A;
constexpr ULONG WM_CONTROL = 0x0030;
constexpr ULONG WM_VSCROLL = 0x0031;
constexpr ULONG WM_HSCROLL = 0x0032;
constexpr ULONG WM_INITDLG = 0x003B;
constexpr ULONG WM_MINMAXFRAME = 0x0046;
constexpr ULONG WM_ERASEBACKGROUND = 0x004F;
constexpr ULONG WM_MOUSEMOVE = 0x0070;
constexpr ULONG WM_BUTTON1DOWN = 0x0071;
constexpr ULONG WM_BUTTON1UP = 0x0072;
constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
constexpr ULONG WM_CHAR = 0x007A;
constexpr ULONG WM_USER = 0x1000;

// Where a WM_COMMAND came from (low word of mp2).
constexpr USHORT CMDSRC_OTHER = 0;
constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_MENU = 2;
constexpr USHORT CMDSRC_ACCELERATOR = 3;
constexpr USHORT CMDSRC_FILEDLG = 5;

// WM_CHAR: key flags in the low word of mp1; character code in the low word
// of mp2, virtual key in its high word.
constexpr USHORT KC_CHAR = 0x0001;
constexpr USHORT KC_VIRTUALKEY = 0x0002;
constexpr USHORT KC_SCANCODE = 0x0004;
constexpr USHORT KC_SHIFT = 0x0008;
constexpr USHORT KC_CTRL = 0x0010;
constexpr USHORT KC_ALT = 0x0020;
constexpr USHORT KC_KEYUP = 0x0040;
constexpr USHORT KC_PREVDOWN = 0x0080;

// Virtual keys.
constexpr USHORT VK_BACKSPACE = 0x05;
constexpr USHORT VK_TAB = 0x06;
constexpr USHORT VK_BACKTAB = 0x07;
constexpr USHORT VK_NEWLINE = 0x08;
constexpr USHORT VK_SHIFT = 0x09;
constexpr USHORT VK_CTRL = 0x0A;
constexpr USHORT VK_ALT = 0x0B;
constexpr USHORT VK_ESC = 0x0F;
constexpr USHORT VK_SPACE = 0x10;
constexpr USHORT VK_PAGEUP = 0x11;
constexpr USHORT VK_PAGEDOWN = 0x12;
constexpr USHORT VK_END = 0x13;
constexpr USHORT VK_HOME = 0x14;
constexpr USHORT VK_LEFT = 0x15;
constexpr USHORT VK_UP = 0x16;
constexpr USHORT VK_RIGHT = 0x17;
constexpr USHORT VK_DOWN = 0x18;
constexpr USHORT VK_INSERT = 0x1A;
constexpr USHORT VK_DELETE = 0x1B;
constexpr USHORT VK_ENTER = 0x1E;
constexpr USHORT VK_F1 = 0x20;
constexpr USHORT VK_F2 = 0x21;
constexpr USHORT VK_F3 = 0x22;
constexpr USHORT VK_F4 = 0x23;
constexpr USHORT VK_F5 = 0x24;
constexpr USHORT VK_F6 = 0x25;
constexpr USHORT VK_F7 = 0x26;
constexpr USHORT VK_F8 = 0x27;
constexpr USHORT VK_F9 = 0x28;
constexpr USHORT VK_F10 = 0x29;
constexpr USHORT VK_F11 = 0x2A;
constexpr USHORT VK_F12 = 0x2B;

// Window styles.
constexpr ULONG WS_VISIBLE = 0x80000000;
constexpr ULONG WS_DISABLED = 0x40000000;
constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
constexpr ULONG WS_GROUP = 0x00010000;
constexpr ULONG WS_TABSTOP = 0x00020000;

// Class styles.
constexpr ULONG CS_MOVENOTIFY = 0x00000001;
constexpr ULONG CS_SIZEREDRAW = 0x00000004;
constexpr ULONG CS_CLIPCHILDREN = 0x20000000;

// Frame creation flags.
constexpr ULONG FCF_TITLEBAR = 0x00000001;
constexpr ULONG FCF_SYSMENU = 0x00000002;
constexpr ULONG FCF_MENU = 0x00000004;
constexpr ULONG FCF_SIZEBORDER = 0x00000008;
constexpr ULONG FCF_MINBUTTON = 0x00000010;
constexpr ULONG FCF_MAXBUTTON = 0x00000020;
constexpr ULONG FCF_MINMAX = 0x00000030;
constexpr ULONG FCF_VERTSCROLL = 0x00000040;
constexpr ULONG FCF_HORZSCROLL = 0x00000080;
constexpr ULONG FCF_DLGBORDER = 0x00000100;
constexpr ULONG FCF_BORDER = 0x00000200;
constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
constexpr ULONG FCF_TASKLIST = 0x00000800;
constexpr ULONG FCF_ICON = 0x00004000;
constexpr ULONG FCF_ACCELTABLE = 0x00008000;

// Frame styles (of dialog templates).
constexpr ULONG FS_ICON = 0x00000001;
constexpr ULONG FS_ACCELTABLE = 0x00000002;
constexpr ULONG FS_TASKLIST = 0x00000008;
constexpr ULONG FS_DLGBORDER = 0x00000080;
constexpr ULONG FS_BORDER = 0x00000100;
constexpr ULONG FS_SIZEBORDER = 0x00000800;

// Frame control ids.
constexpr USHORT FID_SYSMENU = 0x8002;
constexpr USHORT FID_TITLEBAR = 0x8003;
constexpr USHORT FID_MINMAX = 0x8004;
constexpr USHORT FID_MENU = 0x8005;
constexpr USHORT FID_VERTSCROLL = 0x8006;
constexpr USHORT FID_HORZSCROLL = 0x8007;
constexpr USHORT FID_CLIENT = 0x8008;

// WinQueryWindow relations.
constexpr LONG QW_NEXT = 0;
constexpr LONG QW_PREV = 1;
constexpr LONG QW_TOP = 2;
constexpr LONG QW_BOTTOM = 3;
constexpr LONG QW_OWNER = 4;
constexpr LONG QW_PARENT = 5;

// WinSetWindowPos flags; also the state bits of SWP.fl.
constexpr ULONG SWP_SIZE = 0x0001;
constexpr ULONG SWP_MOVE = 0x0002;
constexpr ULONG SWP_ZORDER = 0x0004;
constexpr ULONG SWP_SHOW = 0x0008;
constexpr ULONG SWP_HIDE = 0x0010;
constexpr ULONG SWP_NOREDRAW = 0x0020;
constexpr ULONG SWP_ACTIVATE = 0x0080;
constexpr ULONG SWP_DEACTIVATE = 0x0100;
constexpr ULONG SWP_MINIMIZE = 0x0400;
constexpr ULONG SWP_MAXIMIZE = 0x0800;
constexpr ULONG SWP_RESTORE = 0x1000;

// Public window classes.
inline constexpr const char* WC_FRAME = "#1";
inline constexpr const char* WC_BUTTON = "#3";
inline constexpr const char* WC_MENU = "#4";
inline constexpr const char* WC_STATIC = "#5";
inline constexpr const char* WC_ENTRYFIELD = "#6";
inline constexpr const char* WC_LISTBOX = "#7";
inline constexpr const char* WC_SCROLLBAR = "#8";

// Dialog results and the id of controls that have none.
constexpr ULONG DID_OK = 1;
constexpr ULONG DID_CANCEL = 2;
constexpr ULONG DID_ERROR = 0xFFFF;
constexpr USHORT DID_STATIC = 0xFFFF;

// Static control styles; the text alignment takes the DT_ flags.
constexpr ULONG SS_TEXT = 0x0001;
constexpr ULONG SS_GROUPBOX = 0x0002;
constexpr ULONG SS_ICON = 0x0003;

// Button styles and messages.
constexpr ULONG BS_PUSHBUTTON = 0x0000;
constexpr ULONG BS_HELP = 0x0100;
constexpr ULONG BS_DEFAULT = 0x0400;
constexpr ULONG BM_CLICK = 0x0120;
constexpr ULONG BM_SETDEFAULT = 0x0126;

// Entry field styles, messages and notifications.
constexpr ULONG ES_LEFT = 0x0000;
constexpr ULONG ES_CENTER = 0x0001;
constexpr ULONG ES_RIGHT = 0x0002;
constexpr ULONG ES_AUTOSCROLL = 0x0004;
constexpr ULONG ES_MARGIN = 0x0008;
constexpr ULONG EM_QUERYCHANGED = 0x0140;
constexpr ULONG EM_SETTEXTLIMIT = 0x0143;
constexpr USHORT EN_CHANGE = 0x0004;
// An entry field holds 32 characters unless told otherwise.
constexpr USHORT EntryFieldDefaultLimit = 32;

// List box styles, messages, special indexes and notifications.
constexpr ULONG LS_MULTIPLESEL = 0x0001;
constexpr ULONG LS_HORZSCROLL = 0x0008;
constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
constexpr ULONG LM_INSERTITEM = 0x0161;
constexpr ULONG LM_SETTOPINDEX = 0x0162;
constexpr ULONG LM_DELETEITEM = 0x0163;
constexpr ULONG LM_SELECTITEM = 0x0164;
constexpr ULONG LM_QUERYSELECTION = 0x0165;
constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167;
constexpr ULONG LM_QUERYITEMTEXT = 0x0168;
constexpr ULONG LM_QUERYTOPINDEX = 0x016D;
constexpr ULONG LM_DELETEALL = 0x016E;
constexpr ULONG LM_INSERTMULTITEMS = 0x0181;
constexpr SHORT LIT_ERROR = -3;
constexpr SHORT LIT_MEMERROR = -2;
constexpr SHORT LIT_NONE = -1;
constexpr SHORT LIT_FIRST = -1;
constexpr SHORT LIT_END = -1;
constexpr SHORT LIT_SORTASCENDING = -2;
constexpr SHORT LIT_SORTDESCENDING = -3;
// LM_INSERTMULTITEMS: where the rows go (a position, LIT_END or a LIT_SORT
// code) and how many there are; mp2 points to that many texts.
struct LBOXINFO {
    LONG lItemIndex = LIT_END;
    ULONG ulItemCount = 0;
    ULONG reserved = 0;
    ULONG reserved2 = 0;
};
constexpr USHORT LN_SELECT = 1;
constexpr USHORT LN_SETFOCUS = 2;
constexpr USHORT LN_KILLFOCUS = 3;
constexpr USHORT LN_SCROLL = 4;
constexpr USHORT LN_ENTER = 5;

// Scroll bar messages and commands (high word of WM_VSCROLL's mp2).
constexpr ULONG SBS_HORZ = 0x0000;
constexpr ULONG SBS_VERT = 0x0001;
constexpr ULONG SBM_SETSCROLLBAR = 0x01A0;
constexpr ULONG SBM_SETPOS = 0x01A1;
constexpr ULONG SBM_QUERYPOS = 0x01A2;
constexpr ULONG SBM_QUERYRANGE = 0x01A3;
constexpr ULONG SBM_SETTHUMBSIZE = 0x01A6;
constexpr USHORT SB_LINEUP = 1;
constexpr USHORT SB_LINEDOWN = 2;
constexpr USHORT SB_PAGEUP = 3;
constexpr USHORT SB_PAGEDOWN = 4;
constexpr USHORT SB_SLIDERTRACK = 5;
constexpr USHORT SB_SLIDERPOSITION = 6;
constexpr USHORT SB_ENDSCROLL = 7;

// Menus: item styles, attributes and messages.
constexpr USHORT MIT_END = 0xFFFF;
constexpr USHORT MIT_NONE = 0xFFFF;
constexpr USHORT MIS_TEXT = 0x0001;
constexpr USHORT MIS_SEPARATOR = 0x0004;
constexpr USHORT MIS_SUBMENU = 0x0010;
constexpr USHORT MIS_HELP = 0x0080;
constexpr USHORT MIS_STATIC = 0x0100;
constexpr USHORT MIA_NODISMISS = 0x0020;
constexpr USHORT MIA_FRAMED = 0x1000;
constexpr USHORT MIA_CHECKED = 0x2000;
constexpr USHORT MIA_DISABLED = 0x4000;
constexpr USHORT MIA_HILITED = 0x8000;
constexpr ULONG MM_QUERYITEMCOUNT = 0x0184;
constexpr ULONG MM_QUERYITEMTEXT = 0x018B;
constexpr ULONG MM_SETITEMTEXT = 0x018E;
constexpr ULONG MM_QUERYITEMATTR = 0x0191;
constexpr ULONG MM_SETITEMATTR = 0x0192;
constexpr ULONG MM_ISITEMVALID = 0x0193;

// Accelerator flags.
constexpr USHORT AF_CHAR = 0x0001;
constexpr USHORT AF_VIRTUALKEY = 0x0002;
constexpr USHORT AF_SCANCODE = 0x0004;
constexpr USHORT AF_SHIFT = 0x0008;
constexpr USHORT AF_CONTROL = 0x0010;
constexpr USHORT AF_ALT = 0x0020;
constexpr USHORT AF_LONEKEY = 0x0040;
constexpr USHORT AF_SYSCOMMAND = 0x0100;
constexpr USHORT AF_HELP = 0x0200;

// WinDrawText flags.
constexpr ULONG DT_LEFT = 0x0000;
constexpr ULONG DT_TOP = 0x0000;
constexpr ULONG DT_QUERYEXTENT = 0x0002;
constexpr ULONG DT_TEXTATTRS = 0x0040;
constexpr ULONG DT_CENTER = 0x0100;
constexpr ULONG DT_RIGHT = 0x0200;
constexpr ULONG DT_VCENTER = 0x0400;
constexpr ULONG DT_BOTTOM = 0x0800;
constexpr ULONG DT_MNEMONIC = 0x2000;
constexpr ULONG DT_WORDBREAK = 0x4000;
constexpr ULONG DT_ERASERECT = 0x8000;

// Colour indexes.
constexpr LONG CLR_DEFAULT = -3;
constexpr LONG CLR_WHITE = -2;
constexpr LONG CLR_BLACK = -1;
constexpr LONG CLR_BACKGROUND = 0;
constexpr LONG CLR_BLUE = 1;
constexpr LONG CLR_RED = 2;
constexpr LONG CLR_PINK = 3;
constexpr LONG CLR_GREEN = 4;
constexpr LONG CLR_CYAN = 5;
constexpr LONG CLR_YELLOW = 6;
constexpr LONG CLR_NEUTRAL = 7;
constexpr LONG CLR_DARKGRAY = 8;
constexpr LONG CLR_DARKBLUE = 9;
constexpr LONG CLR_DARKRED = 10;
constexpr LONG CLR_DARKPINK = 11;
constexpr LONG CLR_DARKGREEN = 12;
constexpr LONG CLR_DARKCYAN = 13;
constexpr LONG CLR_BROWN = 14;
constexpr LONG CLR_PALEGRAY = 15;

// Presentation spaces.
constexpr ULONG PU_PELS = 0x0008;
constexpr ULONG PU_TWIPS = 0x001C;
constexpr ULONG GPIF_DEFAULT = 0x0000;
constexpr ULONG GPIT_MICRO = 0x1000;
constexpr ULONG GPIT_NORMAL = 0x0000;
constexpr ULONG GPIA_ASSOC = 0x4000;
constexpr ULONG GPIA_NOASSOC = 0x0000;
constexpr LONG CVTC_WORLD = 1;
constexpr LONG CVTC_MODEL = 2;
constexpr LONG CVTC_DEFAULTPAGE = 3;
constexpr LONG CVTC_PAGE = 4;
constexpr LONG CVTC_DEVICE = 5;
// Twips per pixel: the desktop counts 96 pixels to the inch.
constexpr LONG TwipsPerPixel = 15;

// Text box points.
constexpr LONG TXTBOX_TOPLEFT = 0;
constexpr LONG TXTBOX_BOTTOMLEFT = 1;
constexpr LONG TXTBOX_TOPRIGHT = 2;
constexpr LONG TXTBOX_BOTTOMRIGHT = 3;
constexpr LONG TXTBOX_CONCAT = 4;
constexpr LONG TXTBOX_COUNT = 5;

// The program's private messages to the main client; both parameters are 0
// unless a message says otherwise.
constexpr ULONG UM_FINDPERSON = WM_USER;
constexpr ULONG UM_FAMILYDETAILS = WM_USER + 1;
constexpr ULONG UM_REFRESH = WM_USER + 2;
constexpr ULONG UM_RECORDDETAILS = WM_USER + 3;
// An error number found on the indexing thread, handed to the UI thread to show
// (mp1 is the code).
constexpr ULONG UM_ERRORNUMBER = WM_USER + 4;
// The GEDCOM file may have changed on disk: posted by the file watch, and by
// the first lookup that finds it changed.
constexpr ULONG UM_FILECHANGED = WM_USER + 5;

// Message box styles and results.
constexpr ULONG MB_OK = 0x0000;
constexpr ULONG MB_OKCANCEL = 0x0001;
constexpr ULONG MB_YESNO = 0x0004;
constexpr ULONG MB_INFORMATION = 0x0030;
constexpr ULONG MB_ERROR = 0x0040;
constexpr ULONG MB_MOVEABLE = 0x4000;
constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_CANCEL = 2;
constexpr ULONG MBID_YES = 6;
constexpr ULONG MBID_NO = 7;
constexpr ULONG MBID_ERROR = 0xFFFF;

// Help manager messages and values.
constexpr ULONG HM_DISMISS_WINDOW = 0x0221;
constexpr ULONG HM_DISPLAY_HELP = 0x0222;
constexpr ULONG HM_EXT_HELP = 0x0223;
constexpr ULONG HM_SET_ACTIVE_WINDOW = 0x0224;
constexpr ULONG HM_HELP_INDEX = 0x022A;
constexpr ULONG HM_HELP_CONTENTS = 0x022B;
constexpr ULONG HM_KEYS_HELP = 0x022C;
constexpr ULONG HM_ERROR = 0x022E;
constexpr ULONG HM_QUERY_KEYS_HELP = 0x0230;
constexpr ULONG HM_RESOURCEID = 0;
constexpr ULONG HM_PANELNAME = 1;
constexpr ULONG CMIC_HIDE_PANEL_ID = 0;
constexpr ULONG CMIC_SHOW_PANEL_ID = 1;
// Help manager errors, in HELPINIT.ulReturnCode and in results.
constexpr ULONG HMERR_NO_ERROR = 0;
constexpr ULONG HMERR_OPEN_LIB = 0x0000100C;
constexpr ULONG HMERR_LOAD_LIB = 0x0000100D;
constexpr ULONG HMERR_NO_HELP_TABLE = 0x0000100E;
constexpr ULONG HMERR_PANEL_NOT_FOUND = 0x00001101;
constexpr ULONG HMERR_NO_ASSOCIATION = 0x00001102;
constexpr ULONG HMERR_INDEX_NOT_FOUND = 0x00001103;

// Standard file dialog flags.
constexpr ULONG FDS_CENTER = 0x00000001;
constexpr ULONG FDS_HELPBUTTON = 0x00000008;
constexpr ULONG FDS_OPEN_DIALOG = 0x00000100;
constexpr ULONG FDS_SAVEAS_DIALOG = 0x00000200;
constexpr ULONG CCHMAXPATH = 260;

// Alarms.
constexpr ULONG WA_WARNING = 0;
constexpr ULONG WA_NOTE = 1;
constexpr ULONG WA_ERROR = 2;

// System pointers.
constexpr LONG SPTR_ARROW = 1;
constexpr LONG SPTR_WAIT = 3;

// A window's position as WinQueryWindowPos reports it: nine 32-bit fields,
// pixels, origin at the bottom left of the parent.
struct SWP {
    ULONG fl = 0;
    LONG cy = 0;
    LONG cx = 0;
    LONG y = 0;
    LONG x = 0;
    HWND hwndInsertBehind = 0;
    HWND hwnd = 0;
    ULONG ulReserved1 = 0;
    ULONG ulReserved2 = 0;
};
static_assert(sizeof(SWP) == 36, "an SWP record is stored byte for byte");
using PSWP = SWP*;

struct POINTL {
    LONG x = 0;
    LONG y = 0;
};

// A rectangle; the right and top edges lie outside it.
struct RECTL {
    LONG xLeft = 0;
    LONG yBottom = 0;
    LONG xRight = 0;
    LONG yTop = 0;
};

struct SIZEL {
    LONG cx = 0;
    LONG cy = 0;
};

// The metrics of a presentation space's font, 228 bytes as the graphics
// services hand them out; in the space's own units.
struct FONTMETRICS {
    char szFamilyname[32] = {};
    char szFacename[32] = {};
    USHORT idRegistry = 0;
    USHORT usCodePage = 0;
    LONG lEmHeight = 0;
    LONG lXHeight = 0;
    LONG lMaxAscender = 0;
    LONG lMaxDescender = 0;
    LONG lLowerCaseAscent = 0;
    LONG lLowerCaseDescent = 0;
    LONG lInternalLeading = 0;
    LONG lExternalLeading = 0;
    LONG lAveCharWidth = 0;
    LONG lMaxCharInc = 0;
    LONG lEmInc = 0;
    LONG lMaxBaselineExt = 0;
    UCHAR reserved[228 - 116] = {};
};
static_assert(sizeof(FONTMETRICS) == 228, "a font metrics record is 228 bytes");
