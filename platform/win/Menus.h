// Menus and accelerators. A frame made with FCF_MENU holds the menu of its id
// as its FID_MENU child; MM_SETITEMATTR and the other MM_ messages act on its
// items (searching the submenus when mp1's high word is TRUE). A greyed
// submenu greys its action-bar entry, and nothing inside it can be chosen,
// neither from the menu nor by an accelerator key.
#pragma once

#include "platform/win/Windows.h"
