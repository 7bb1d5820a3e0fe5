// The menu records as the pop-up and menu-bar code reads them.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/Menus.h"

struct QxMenuItemView {
    UINT flags;
    UINT_PTR id;
    std::string text;
    ULONG_PTR data;
    HMENU sub;    // the popup of an MF_POPUP item
    RECT barRect; // set by a window that paints its own bar; empty: the layer lays it out
};

// A copy of the menu's items; empty for a stale handle.
std::vector<QxMenuItemView> QxMenuItems(HMENU menu);
