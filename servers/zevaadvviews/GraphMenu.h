// The graph views' context menus: a command's check and enabled state, found anywhere in the menu.
#pragma once

#include "platform/core/wintypes.h"

// Checks or clears and enables or greys the item of the command, inside any pop-up; nothing when
// the menu has no such command.
void SetMenuCommand(HMENU menu, UINT id, BOOL checked, BOOL enabled);
