// The resource script: menus, accelerator tables, dialog templates, string and
// message tables, help tables and icons, each with the id the program loads it by.
#include "resources/ProgramResources.h"

#include "resources/IconData.h"
#include "resources/Pmkins.h"

namespace {

// Builds the one constant ResourceSet from plain tables. Helpers shape the menu entries, functions
// return the menu, the keys, the dialogs and the help subtables, and the initializer at the end
// calls them while static objects are being set up. Ids tie the tables together: menu items and
// keys send IDM numbers, a help subtable maps such numbers to panels, and the dialog procedures
// find their controls by the IDC numbers. An entry switched to another constant in one table may
// need the same switch in the others.
MenuItemTemplate Item(const char* text, USHORT id)
{
    return MenuItemTemplate { text, id, MIS_TEXT, 0, {} };
}

// The items arrive by value and are moved on, so the template owns its whole subtree. The submenu
// has an id of its own besides those of its items, and the help subtable lists it too: IDM_FILE
// leads to panel 2210.
MenuItemTemplate Submenu(const char* text, USHORT id, std::vector<MenuItemTemplate> items)
{
    return MenuItemTemplate { text, id, MIS_SUBMENU, 0, std::move(items) };
}

// All separators share one id, the largest a USHORT holds, so a single separator cannot be
// addressed by id. MIA_DISABLED keeps the line from being chosen.
MenuItemTemplate Separator()
{
    return MenuItemTemplate { "", IDM_SEPARATOR, MIS_SEPARATOR, MIA_DISABLED, {} };
}

// The key named after the tab is only text; the key itself works through MainKeys, so the two have
// to be changed together. F7 and F8 send IDM_PREVIOUS and IDM_NEXT, the ids of the two items that
// stand directly on the bar, while the Search menu's entries have ids of their own. A tilde marks
// the letter that picks the item from the keyboard.
MenuTemplate MainMenuTemplate()
{
    return MenuTemplate { ID_MAINFRAME,
        {
            Submenu("~File", IDM_FILE,
                {
                    Item("~New GEDCOM file\tF2", IDM_NEWFILE),
                    Item("~Display Header Information\tCtrl+H", IDM_HEADERINFO),
                    Item("E~xit\tF3", IDM_EXIT),
                }),
            Submenu("~Individual", IDM_INDIVIDUAL,
                {
                    Item("~Father\tCtrl+F", IDM_FATHER),
                    Item("~Mother\tCtrl+M", IDM_MOTHER),
                    Item("~Show Family\tCtrl+G", IDM_SHOWFAMILY),
                    Item("Show Full ~Record\tCtrl+R", IDM_FULLRECORD),
                }),
            Submenu("~Search", IDM_SEARCH,
                {
                    Item("~1st Person\tCtrl+Home", IDM_FIRSTPERSON),
                    Item("~Last Person\tCtrl+End", IDM_LASTPERSON),
                    Item("~Previous Person\tF7", IDM_PREVIOUSPERSON),
                    Item("~Next Person\tF8", IDM_NEXTPERSON),
                    Item("~By ID\tCtrl+S", IDM_BYID),
                    Item("By ~Name\tCtrl+N", IDM_BYNAME),
                    Separator(),
                    Item("By ~Family", IDM_BYFAMILY),
                    Separator(),
                    Item("For ~Other Records", IDM_OTHERRECORDS),
                }),
            Item("~Next", IDM_NEXT),
            Item("P~revious", IDM_PREVIOUS),
            Submenu("~Help", IDM_HELP,
                {
                    Item("Help ~index", IDM_HELPINDEX),
                    Item("~General help", IDM_HELPGENERAL),
                    Item("~Using help", IDM_HELPUSING),
                    Separator(),
                    Item("~About", IDM_ABOUT),
                }),
        } };
}

// The main window's keys; the family window repeats them so that they work
// while it has the focus.
std::vector<AcceleratorEntry> MainKeys()
{
    constexpr USHORT Virtual = AF_VIRTUALKEY;
    constexpr USHORT CtrlVirtual = AF_VIRTUALKEY | AF_CONTROL;
    constexpr USHORT CtrlChar = AF_CHAR | AF_VIRTUALKEY | AF_CONTROL;
    // Each letter is entered in both cases, because 'S' and 's' are different character codes and
    // Shift or Caps Lock decides which one arrives. A new letter key needs both entries. Home and
    // End have no character and go by their virtual key codes.
    return {
        { Virtual, VK_F2, IDM_NEWFILE },
        { Virtual, VK_F3, IDM_EXIT },
        { Virtual, VK_F7, IDM_PREVIOUS },
        { Virtual, VK_F8, IDM_NEXT },
        { CtrlChar, 'S', IDM_BYID },
        { CtrlChar, 's', IDM_BYID },
        { CtrlChar, 'n', IDM_BYNAME },
        { CtrlChar, 'N', IDM_BYNAME },
        { CtrlChar, 'F', IDM_FATHER },
        { CtrlChar, 'f', IDM_FATHER },
        { CtrlChar, 'M', IDM_MOTHER },
        { CtrlChar, 'm', IDM_MOTHER },
        { CtrlChar, 'G', IDM_SHOWFAMILY },
        { CtrlChar, 'g', IDM_SHOWFAMILY },
        { CtrlChar, 'R', IDM_FULLRECORD },
        { CtrlChar, 'r', IDM_FULLRECORD },
        { CtrlChar, 'H', IDM_HEADERINFO },
        { CtrlChar, 'h', IDM_HEADERINFO },
        { CtrlVirtual, VK_HOME, IDM_FIRSTPERSON },
        { CtrlVirtual, VK_END, IDM_LASTPERSON },
    };
}

constexpr ULONG Visible = WS_VISIBLE;
// The low bits of a static control's style pick its kind, here SS_TEXT, and the DT_ flags beside
// it align the text.
constexpr ULONG CentredText = WS_VISIBLE | SS_TEXT | DT_CENTER;
constexpr ULONG LeftText = WS_VISIBLE | SS_TEXT | DT_LEFT;
constexpr ULONG Button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// The default button is the one Enter presses, so a dialog should give this style to one button at
// most.
constexpr ULONG DefaultButton = Button | BS_DEFAULT;
// No multiple selection style is set: TakeSelection asks for the first selected row and takes that
// one alone.
constexpr ULONG ListBox = WS_VISIBLE | WS_TABSTOP;
constexpr ULONG TitledDialog = FCF_TITLEBAR | FCF_DLGBORDER;
constexpr ULONG ListDialog = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;

// The four numbers are x, y, width and height in dialog units, with y counted upwards from the
// bottom edge. In the About box the title at y 72 therefore stands above the line at 60, and the
// OK button at 8 is lowest.
std::vector<DialogTemplate> Dialogs()
{
    // The list boxes start empty and get their rows when WM_INITDLG arrives. The Cancel button of
    // the indexing dialog carries DID_OK, which its procedure treats just like DID_CANCEL: both
    // call CancelIndexing. Labels share DID_STATIC, as no procedure looks them up.
    return {
        { IDD_ABOUT, IDD_ABOUT, "", FCF_DLGBORDER, 0, 75, 22, 200, 93,
            {
                { WC_STATIC, "", DID_STATIC, 10, 58, 0, 0, Visible | SS_ICON, 0, ID_PROGRAMICON },
                { WC_STATIC, "Kinscroll", DID_STATIC, 50, 72, 140, 8, LeftText },
                { WC_STATIC, "GEDCOM genealogy browser", DID_STATIC, 50, 60, 140, 8, LeftText },
                { WC_STATIC, "Version 1.1.0", DID_STATIC, 50, 48, 140, 8, LeftText },
                { WC_BUTTON, "OK", DID_OK, 79, 8, 40, 12, DefaultButton },
            } },
        { IDD_INDEXING, IDD_INDEXING, "", FCF_DLGBORDER, 0, 95, 51, 155, 64,
            {
                { WC_STATIC, "Indexing GEDCOM file", DID_STATIC, 25, 44, 112, 8, CentredText },
                { WC_STATIC, "Select Cancel to Abort", DID_STATIC, 30, 29, 100, 8, CentredText },
                { WC_BUTTON, "Cancel", DID_OK, 57, 11, 40, 12, DefaultButton },
            } },
        { IDD_FINDID, 0, "Find ID", TitledDialog, 0, 32, 50, 200, 55,
            {
                { WC_STATIC, "Enter ID", DID_STATIC, 5, 40, 60, 8, LeftText },
                { WC_ENTRYFIELD, "", IDC_FINDTEXT, 65, 40, 120, 8,
                    Visible | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL },
                { WC_BUTTON, "FIND", DID_OK, 40, 5, 40, 12, DefaultButton },
                { WC_BUTTON, "CANCEL", DID_CANCEL, 120, 5, 40, 12, Button },
            } },
        { IDD_SELECTNAME, IDD_SELECTNAME, "Select Name", ListDialog, WS_VISIBLE, 13, 7, 176, 149,
            {
                { WC_LISTBOX, "", IDC_NAMELIST, 3, 41, 172, 107, ListBox },
                { WC_BUTTON, "OK", DID_OK, 24, 12, 40, 14, Button },
                { WC_BUTTON, "Cancel", DID_CANCEL, 99, 12, 40, 14, Button },
            } },
        { IDD_SELECTFAMILY, IDD_SELECTFAMILY, "Select Family", ListDialog, WS_VISIBLE, 13, 18, 113, 138,
            {
                { WC_LISTBOX, "", IDC_FAMILYSELECTLIST, 3, 30, 106, 107, ListBox },
                { WC_BUTTON, "OK", DID_OK, 7, 5, 40, 14, DefaultButton },
                { WC_BUTTON, "Cancel", DID_CANCEL, 60, 5, 40, 14, Button },
            } },
        { IDD_SELECTRECORD, IDD_SELECTRECORD, "Select Record", ListDialog, WS_VISIBLE, 13, 18, 113, 138,
            {
                { WC_LISTBOX, "", IDC_RECORDLIST, 3, 30, 106, 107, ListBox },
                { WC_BUTTON, "OK", DID_OK, 7, 5, 40, 14, DefaultButton },
                { WC_BUTTON, "Cancel", DID_CANCEL, 60, 5, 40, 14, Button },
            } },
    };
}

// Help goes from window to subtable to panel. For the New item in the main window, frame id 1
// selects subtable 2000, where id 10 gives panel 2220. The panel numbers are grouped by menu: 22xx
// for File, 24xx for Individual, 25xx for Search and 29xx for Help. Each has to match a panel in
// the help library.
std::vector<HelpSubtable> HelpSubtables()
{
    return {
        { IDH_MAINSUBTABLE,
            {
                { IDM_FILE, 2210 },
                { IDM_NEWFILE, 2220 },
                { IDM_HEADERINFO, 2230 },
                { IDM_EXIT, 2240 },
                { IDM_INDIVIDUAL, 2410 },
                { IDM_FATHER, 2420 },
                { IDM_MOTHER, 2430 },
                { IDM_SHOWFAMILY, 2440 },
                { IDM_FULLRECORD, 2450 },
                { IDM_SEARCH, 2510 },
                { IDM_FIRSTPERSON, 2520 },
                { IDM_LASTPERSON, 2530 },
                { IDM_PREVIOUS, 2540 },
                { IDM_NEXT, 2550 },
                { IDM_BYID, 2560 },
                { IDM_BYNAME, 2570 },
                { IDM_BYFAMILY, 2580 },
                { IDM_OTHERRECORDS, 2590 },
                { IDM_HELP, 2910 },
                { IDM_HELPINDEX, 2920 },
                { IDM_HELPGENERAL, 2930 },
                { IDM_HELPUSING, 2940 },
                { IDM_HELPABOUT, 2970 },
            } },
        { IDH_ABOUTSUBTABLE, { { DID_OK, 3110 } } },
    };
}

} // namespace

// The braces fill the members by position, so their order must stay that of ResourceSet. A const
// at namespace scope is private to its file unless declared extern first, which the included
// header does. Static objects in other files must not read this one while they are constructed,
// since the order between files is not fixed. The two family frames share one image.
const ResourceSet ProgramResources = {
    { MainMenuTemplate(),
        MenuTemplate { ID_FAMILYFRAME, { Item("~More Family Info", IDM_MOREFAMILYINFO) } } },
    { AcceleratorTable { ID_MAINFRAME, MainKeys() }, AcceleratorTable { ID_FAMILYFRAME, MainKeys() } },
    Dialogs(),
    {
        { IDS_HELPLIBRARY, "PMKINS.HLP" },
        { IDS_HELPTITLE, "PMKinscroll Help" },
    },
    {
        { IDMSG_HELPLOADERROR, "Failed to load help manager." },
        { IDMSG_CANNOTLOADSTRING, "Failed to load string." },
        { IDMSG_HELPDISPLAYERROR, "Failed to display help panel." },
    },
    {
        { IDH_MAINHELPTABLE,
            {
                { ID_MAINFRAME, IDH_MAINSUBTABLE, PANEL_MAINWINDOW },
                { IDD_ABOUT, IDH_ABOUTSUBTABLE, PANEL_ABOUTBOX },
            } },
    },
    HelpSubtables(),
    {
        { ID_PROGRAMICON, nullptr, ProgramIconImage, ProgramIconImageSize },
        { ID_HEADERFRAME, nullptr, HeaderIconImage, HeaderIconImageSize },
        { ID_PERSONRECORDFRAME, nullptr, PersonIconImage, PersonIconImageSize },
        { ID_RECORDDETAILSFRAME, nullptr, RecordIconImage, RecordIconImageSize },
        { ID_FAMILYFRAME, nullptr, FamilyIconImage, FamilyIconImageSize },
        { ID_FAMILYDETAILSFRAME, nullptr, FamilyIconImage, FamilyIconImageSize },
    },
};
