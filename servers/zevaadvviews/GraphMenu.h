// The graph views' context menus: a command's check and enabled state.
#pragma once

#include "platform/core/wintypes.h"

class CMenuExt;

// Checks or clears and enables or greys the item of the command; nothing when the menu has no such
// command.
void SetMenuCommand(HMENU menu, UINT id, BOOL checked, BOOL enabled);
// The graph views' menu before it opens: "Properties..." (item 6) and then "Range" (item 0) leave its
// first pop-up, the scale and type items are checked, and the types greyed without opens, highs
// and lows. The pop-up, or null for a menu without one.
HMENU PrepareGraphMenu(CMenuExt* menu, int scaling, int graphType, BOOL ohlc);
