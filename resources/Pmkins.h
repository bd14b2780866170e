// The numbers by which the program finds its resources, and the ids of the
// menu items and controls its dialogs and windows name.
#pragma once

// Frames: the main window's menu, accelerator table and frame id; the child
// windows' frame ids, which select their icons (and for the family window its
// menu and accelerator table).
constexpr unsigned ID_MAINFRAME = 1;
constexpr unsigned ID_HEADERFRAME = 501;
constexpr unsigned ID_PERSONRECORDFRAME = 601;
constexpr unsigned ID_RECORDDETAILSFRAME = 651;
constexpr unsigned ID_FAMILYFRAME = 701;
constexpr unsigned ID_FAMILYDETAILSFRAME = 801;

// Icons carry the ids of the frames that show them; icon 1 is the program's own.
constexpr unsigned ID_PROGRAMICON = 1;

// Main menu: submenus and items.
constexpr unsigned IDM_FILE = 1;
constexpr unsigned IDM_NEWFILE = 10;
constexpr unsigned IDM_HEADERINFO = 11;
constexpr unsigned IDM_EXIT = 12;
constexpr unsigned IDM_SEARCH = 2;
constexpr unsigned IDM_FIRSTPERSON = 20;
constexpr unsigned IDM_BYID = 21;
constexpr unsigned IDM_BYNAME = 22;
constexpr unsigned IDM_NEXT = 23;
constexpr unsigned IDM_PREVIOUS = 24;
constexpr unsigned IDM_LASTPERSON = 25;
constexpr unsigned IDM_BYFAMILY = 26;
constexpr unsigned IDM_OTHERRECORDS = 27;
constexpr unsigned IDM_NEXTPERSON = 2301;
constexpr unsigned IDM_PREVIOUSPERSON = 2401;
constexpr unsigned IDM_INDIVIDUAL = 5;
constexpr unsigned IDM_FATHER = 50;
constexpr unsigned IDM_MOTHER = 51;
constexpr unsigned IDM_SHOWFAMILY = 52;
constexpr unsigned IDM_FULLRECORD = 53;
constexpr unsigned IDM_ABOUT = 40;
constexpr unsigned IDM_HELP = 9000;
constexpr unsigned IDM_HELPUSING = 9100;
constexpr unsigned IDM_HELPGENERAL = 9200;
constexpr unsigned IDM_HELPKEYS = 9300;
constexpr unsigned IDM_HELPINDEX = 9400;
constexpr unsigned IDM_HELPABOUT = 9600;
constexpr unsigned IDM_SEPARATOR = 65535;

// The family window's menu item.
constexpr unsigned IDM_MOREFAMILYINFO = 702;

// Dialog templates.
constexpr unsigned IDD_ABOUT = 101;
constexpr unsigned IDD_FINDID = 300;
constexpr unsigned IDD_SELECTNAME = 302;
constexpr unsigned IDD_SELECTFAMILY = 303;
constexpr unsigned IDD_SELECTRECORD = 304;
constexpr unsigned IDD_INDEXING = 1100;

// Controls.
constexpr unsigned IDC_FINDTEXT = 301;
constexpr unsigned IDC_FAMILYLIST = 900;
constexpr unsigned IDC_NAMELIST = 901;
constexpr unsigned IDC_FAMILYSELECTLIST = 902;
constexpr unsigned IDC_RECORDLIST = 903;

// String table and message table.
constexpr unsigned IDS_HELPLIBRARY = 3;
constexpr unsigned IDS_HELPTITLE = 5;
constexpr unsigned IDMSG_HELPLOADERROR = 10;
constexpr unsigned IDMSG_CANNOTLOADSTRING = 11;
constexpr unsigned IDMSG_HELPDISPLAYERROR = 13;

// Help tables and the panels named outside them.
constexpr unsigned IDH_MAINHELPTABLE = 1000;
constexpr unsigned IDH_MAINSUBTABLE = 2000;
constexpr unsigned IDH_ABOUTSUBTABLE = 3000;
constexpr unsigned PANEL_MAINWINDOW = 2100;
constexpr unsigned PANEL_KEYS = 2950;
constexpr unsigned PANEL_ABOUTBOX = 3100;
constexpr unsigned PANEL_FILEDIALOG = 4163;
