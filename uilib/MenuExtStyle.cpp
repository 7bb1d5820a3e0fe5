#include "uilib/MenuExtStyle.h"

#include "platform/gui/SystemMetrics.h"

namespace {

// A system without a menu-bar brush has no menu-bar colour either.
bool HasMenuBarBrush()
{
    return ::GetSysColorBrush(COLOR_MENUBAR) != nullptr;
}

} // namespace

stMenuExtStyle::stMenuExtStyle()
    : TextShadowOn(FALSE), ItemFont(nullptr), MenuColor(::GetSysColor(COLOR_MENU)),
      GrayTextColor(::GetSysColor(COLOR_GRAYTEXT)), TextColor(::GetSysColor(COLOR_MENUTEXT)),
      TextShadowColor(0), TextMargins{4, 3, 6, 3},
      ShadowDirection(2), IconColumnColors{::GetSysColor(COLOR_MENUBAR), ::GetSysColor(COLOR_MENUBAR),
                                           ::GetSysColor(COLOR_MENUBAR)},
      HighlightFrameColor(::GetSysColor(COLOR_BTNSHADOW)),
      HighlightColor(::GetSysColor(HasMenuBarBrush() ? COLOR_MENUHILIGHT : COLOR_HIGHLIGHT)),
      DisabledHighlightColor(::GetSysColor(COLOR_MENU)), HighlightDisabled(FALSE),
      Owner(nullptr), IconSize{16, 16}, IconMargins{3, 3}, BarShadowOn(FALSE), BarOutlineOn(FALSE),
      BarTransparent(FALSE), BarRoundHighlight(TRUE), BarHotTracking(FALSE), BarOutlineWidth(1),
      BarFont(nullptr), BarColor(::GetSysColor(HasMenuBarBrush() ? COLOR_MENUBAR : COLOR_BTNFACE)),
      BarHighlightColor(CLR_INVALID), BarTextColor(::GetSysColor(COLOR_MENUTEXT)), BarTextShadowColor(0),
      BarOutlineColor(CLR_INVALID), BarItemMargins{2, 2, 2, 2}, BarHotTextOffset{0, 0}, BarShadowDirection(2)
{}
