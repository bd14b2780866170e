// The controls: list box, scroll bar, entry field, static text and icon, and
// push button, each with the messages and notifications the program uses.
//
// List box row indexes are full 32-bit values, so a list can hold a million
// rows. The special indexes (LIT_END, LIT_NONE, LIT_FIRST, LIT_SORTASCENDING)
// may be given as 16-bit values as long as the list holds fewer rows than the
// value reads as a number; in longer lists give them as 32-bit values.
// LM_INSERTMULTITEMS puts many rows in with one message, as that many
// LM_INSERTITEMs would, and returns how many went in.
// Every change of the selection, by the program or the user, sends
// WM_CONTROL LN_SELECT to the owner; Enter or a double-click sends LN_ENTER.
//
// A scroll bar only shows its values: a user's action becomes WM_VSCROLL to
// its owner (a frame passes it to its client), and the client sets the new
// position. WM_CHAR with the up, down, page up and page down keys turns into
// the matching WM_VSCROLL.
#pragma once

#include "platform/win/Windows.h"
