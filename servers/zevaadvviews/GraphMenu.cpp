#include "servers/zevaadvviews/GraphMenu.h"

#include "platform/gui/Menus.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/MenuExt.h"

namespace {

constexpr UINT kPropertiesPosition = 6;
constexpr UINT kRangePosition = 0;

// The pop-up and position of a command anywhere in a menu: the layer's by-command calls do not
// look inside pop-ups.
bool FindMenuCommand(HMENU menu, UINT id, HMENU* owner, UINT* position)
{
    const int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        if (const HMENU sub = ::GetSubMenu(menu, i)) {
            if (FindMenuCommand(sub, id, owner, position)) return true;
        } else if (::GetMenuItemID(menu, i) == id) {
            *owner = menu;
            *position = static_cast<UINT>(i);
            return true;
        }
    }
    return false;
}

} // namespace

void SetMenuCommand(HMENU menu, UINT id, BOOL checked, BOOL enabled)
{
    HMENU owner = nullptr;
    UINT position = 0;
    if (!FindMenuCommand(menu, id, &owner, &position)) return;
    ::CheckMenuItem(owner, position, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
    ::EnableMenuItem(owner, position, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

HMENU PrepareGraphMenu(CMenuExt* menu, int scaling, int graphType, BOOL ohlc)
{
    CMenuExt* popup = menu ? menu->GetSubMenu(0) : nullptr;
    if (!popup) return nullptr;
    popup->RemoveMenu(kPropertiesPosition, MF_BYPOSITION);
    popup->RemoveMenu(kRangePosition, MF_BYPOSITION);
    const HMENU items = popup->GetSafeHmenu();
    SetMenuCommand(items, ID_PREDGRAPH_LINEAR, scaling == 0, TRUE);
    SetMenuCommand(items, ID_PREDGRAPH_LOGARITHMIC, scaling == 1, TRUE);
    SetMenuCommand(items, ID_PREDGRAPH_LINE, graphType == 0, ohlc);
    SetMenuCommand(items, ID_PREDGRAPH_BAR, graphType == 1, ohlc);
    SetMenuCommand(items, ID_PREDGRAPH_CANDLE, graphType == 2, ohlc);
    return items;
}
