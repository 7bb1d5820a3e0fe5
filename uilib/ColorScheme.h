// The colour arithmetic of all drawing code, and the palette of shades every skinned window
// derives from one base colour.
#pragma once

#include "platform/core/wintypes.h"

struct stMenuExtStyle;

// RGB(255 - B, 255 - G, 255 - R): its own inverse; the high byte passes through.
COLORREF InvertColor(COLORREF color);
// (R + G + B) / 3.
int GetGrayLevel(COLORREF color);
// Whole-percent steps from `from` toward `to`; never reaches `to` below a fraction of 1.
COLORREF BlendColors(COLORREF from, COLORREF to, double fraction);
// Fills the style from a scheme built for the colour kind with the usual factors.
void FillMenuStyleFromColor(int colorKind, stMenuExtStyle* style);
// The caption gradient of a colour kind when the user chose none: from halfway between the
// scheme's base and dark shades down to its darkest. The program hands it to its program manager.
void GetDefaultCaptionGradient(int colorKind, COLORREF* start, COLORREF* end);

// The colour kind that reads the legacy appearance key.
constexpr int kLegacyColorKind = 6;

class CColorScheme {
public:
    CColorScheme(double paleTintFactor, double tintFactor);

    // Equal when every field is; owners re-apply their colours only when a rebuilt scheme differs.
    bool operator==(const CColorScheme& other) const = default;

    // Derives every colour from the given base, or from the appearance settings of the kind.
    void Build(int colorKind, const COLORREF* base);
    void EnsureBuilt(int colorKind, const COLORREF* base);
    BOOL HasAccentContrast() const;
    void FillMenuStyle(int colorKind, stMenuExtStyle* style, BOOL createFont, BOOL setBarColors);

    COLORREF Darkest = 0;
    COLORREF Dark = 0;
    COLORREF Base = 0;
    COLORREF Light = 0;
    COLORREF Lighter = 0;
    COLORREF Lightest = 0;
    COLORREF Face = 0;
    COLORREF Tint = 0;
    COLORREF PaleTint = 0;
    COLORREF Accent = 0;
    COLORREF AccentText = 0;
    COLORREF AccentOrLightest = 0;
    COLORREF PaleYellow = 0;
    BOOL AccentContrast = FALSE;
    double TintFactor = 0;
    double PaleTintFactor = 0;
    BOOL Built = FALSE;
};
