#include "controls/common/ControlSettings.h"

#include "interfaces/_DQXCommon.h"
#include "platform/gui/SystemMetrics.h"
#include "uilib/ControlAppearance.h"

stQXControlSettings ReadQXControlSettings(bool readFontWeight)
{
    stQXControlSettings s;
    s.UseCustomControls = static_cast<DWORD>(GetUseCustomControls());
    s.FontCharSet = GetFontCharSet();
    if (readFontWeight) s.FontWeight = GetFontWeight();
    return s;
}

stQXFontOnLoad GetFontOnLoad(const stQXControlSettings& settings)
{
    stQXFontOnLoad f;
    if (settings.FontCharSet == 0) return f;
    f.apply = true;
    f.charSet = static_cast<BYTE>(settings.FontCharSet);
    f.weight =
        settings.CustomLook() ? SHORT(400) : (settings.FontWeight == 0 ? SHORT(700) : settings.FontWeight);
    return f;
}

COLORREF GetControlTextColor(const stQXControlSettings& settings, BOOL enabled, BOOL userMode,
                             COLORREF foreColor)
{
    if (settings.CustomLook()) return enabled ? foreColor : GetSysColor(COLOR_GRAYTEXT);
    return !enabled && userMode ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
}

bool ShouldDrawTextShadow(const stQXControlSettings& settings, LONG shadowMode, COLORREF shadowColor,
                          COLORREF textColor)
{
    if (!settings.CustomLook()) return false;
    return shadowMode == QXSHADOW_ON || (shadowMode == QXSHADOW_AUTO && shadowColor != textColor);
}

COLORREF GetTextShadowColor(BOOL enabled, COLORREF shadowColor)
{
    return enabled ? shadowColor : RGB(255, 255, 255);
}

COLORREF GetControlBackColor(const stQXControlSettings& settings, COLORREF backColor,
                             COLORREF ambientBackColor)
{
    return settings.CustomLook() ? backColor : ambientBackColor;
}
