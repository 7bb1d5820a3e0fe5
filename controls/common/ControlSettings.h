// The appearance settings every control reads once when it is made, and the decisions that
// follow from them: text and background colours, text shadows and the font forced on load.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

struct stQXControlSettings {
    DWORD UseCustomControls = 1; // 1: the control draws its own look
    SHORT FontCharSet = 0;       // 0: the stock font keeps its character set
    SHORT FontWeight = 700;

    bool CustomLook() const { return UseCustomControls == 1; }
};

// One read per value of HKEY_CURRENT_USER\Software\Quarvex Tech\QXControls; a missing key or
// value gives its default. The static text does not read FontWeight.
stQXControlSettings ReadQXControlSettings(bool readFontWeight = true);

// What a load forces on the stock font: nothing while FontCharSet is 0, else that character set
// and weight 400 with the custom look, FontWeight (700 for 0) otherwise.
struct stQXFontOnLoad {
    bool apply = false;
    BYTE charSet = 0;
    SHORT weight = 0;
};
stQXFontOnLoad GetFontOnLoad(const stQXControlSettings& settings);

// The colour text is drawn in. foreColor is the translated ForeColor.
COLORREF GetControlTextColor(const stQXControlSettings& settings, BOOL enabled, BOOL userMode,
                             COLORREF foreColor);
// Whether a text shadow is drawn for the shadow mode (eQXShadowModes).
bool ShouldDrawTextShadow(const stQXControlSettings& settings, LONG shadowMode, COLORREF shadowColor,
                          COLORREF textColor);
// The colour of the shadow: white for a disabled control.
COLORREF GetTextShadowColor(BOOL enabled, COLORREF shadowColor);
// The back colour with the custom look, the container's ambient back colour otherwise.
COLORREF GetControlBackColor(const stQXControlSettings& settings, COLORREF backColor,
                             COLORREF ambientBackColor);
