/*
 * Readies a graph's context menu just before it opens: the first pop-up loses two items, then its
 * scale and type commands are marked through one helper that addresses them by command id.
 */
#include "servers/zevaadvviews/GraphMenu.h"

#include "platform/gui/Menus.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/MenuExt.h"

namespace {

constexpr UINT kPropertiesPosition = 6;
constexpr UINT kRangePosition = 0;

} // namespace

void SetMenuCommand(HMENU menu, UINT id, BOOL checked, BOOL enabled)
{
    ::CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    ::EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

HMENU PrepareGraphMenu(CMenuExt* menu, int scaling, int graphType, BOOL ohlc)
{
    CMenuExt* popup = menu ? menu->GetSubMenu(0) : nullptr;
    if (!popup) return nullptr;
    // Position 6 goes before position 0: removing the first item moves the later ones up, so the
    // reverse order would take the item that began at position 7.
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
