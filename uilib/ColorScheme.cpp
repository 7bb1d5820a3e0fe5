/*
 * Turns one base colour into a full palette and copies parts of it into menu styles and caption
 * gradients. Build picks the base from the caller or the settings, derives six shades by blending
 * (greys) or by channel factors (other colours), then computes the tints and accent from those
 * shades. Built guards the lazy paths: FillMenuStyle and EnsureBuilt derive the palette only when
 * that has not happened yet.
 */
#include "uilib/ColorScheme.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/base/SafeArray.h"
#include "platform/gui/SystemMetrics.h"
#include "uilib/ControlAppearance.h"
#include "uilib/MenuExtStyle.h"

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
// A base whose grey level is below this is dark and gets an accent colour.
constexpr int kDarkBase = 75;
// Menu text turns black from this grey level of the base on.
constexpr int kBlackMenuText = 90;

// Rows with capped false have no factor above 1, so their products cannot leave the byte range;
// the brighter rows need the cap.
struct ShadeFactors {
    double red, green, blue;
    bool capped;
};
// Non-grey bases: per-channel factors of the six shades, Darkest to Lightest.
const ShadeFactors kShades[6] = {
    {0.1794, 0.1104, 0.25, false},  {0.6547, 0.3831, 0.5, false},   {1.0, 1.0, 1.0, false},
    {1.0673, 1.1818, 1.5294, true}, {1.1345, 1.3636, 2.0588, true}, {1.139, 1.5649, 3.1568, true},
};
// Grey bases: blends toward black (negative) or white.
const double kGreyBlends[6] = {-0.8392, -0.4616, 0.0, 0.1385, 0.2434, 0.347};

// Truncates, then limits to 255 when capped. A blue of 200 times 3.1568 gives 631, hence 255;
// uncapped, RGB would keep just the low byte, 119.
int Scale(int channel, double factor, bool capped)
{
    const int v = static_cast<int>(channel * factor);
    return capped ? std::min(v, 255) : v;
}

// Grey means every channel lies within 2 of the average. (100, 102, 104) averages 102 and passes;
// (100, 100, 106) also averages 102 but fails on 106.
bool IsGrey(COLORREF c)
{
    const int g = GetGrayLevel(c);
    const int low = std::max(g - 2, 0), high = std::min(g + 2, 255);
    for (int ch : {GetRValue(c), GetGValue(c), GetBValue(c)})
        if (ch < low || ch > high) return false;
    return true;
}

COLORREF BaseFromSettings(int colorKind)
{
    const bool legacy = colorKind == kLegacyColorKind;
    // Only a flag of exactly 1 selects the stored colour; with other values the base follows the
    // system's active caption colour.
    const int use = legacy ? GetLegacyUseBaseColor() : GetUseBaseColor();
    if (use == 1) return legacy ? GetLegacyBaseColor() : GetBaseColor();
    return ::GetSysColor(COLOR_ACTIVECAPTION);
}

} // namespace

COLORREF InvertColor(COLORREF c)
{
    // Red and blue trade places as well as being inverted: (10, 20, 30) becomes (225, 235, 245).
    return (c & 0xFF000000u) | RGB(255 - GetBValue(c), 255 - GetGValue(c), 255 - GetRValue(c));
}

int GetGrayLevel(COLORREF c)
{
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
}

COLORREF BlendColors(COLORREF from, COLORREF to, double fraction)
{
    if (fraction <= 0) return from;
    if (fraction >= 1) return to;
    // The fraction is cut to whole percents and each channel's change is truncated toward zero. At
    // 0.5, 0 toward 255 gives 127, while 255 toward 0 gives 128. A fraction below 0.01 changes
    // nothing.
    const int steps = static_cast<int>(fraction * 100);
    auto channel = [steps](int a, int b) {
        const double step = (b - a) / 100.0;
        return static_cast<BYTE>(a + static_cast<int>(step * steps));
    };
    return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
               channel(GetBValue(from), GetBValue(to)));
}

void GetDefaultCaptionGradient(int colorKind, COLORREF* start, COLORREF* end)
{
    CColorScheme scheme(0.8, 0.6);
    scheme.Build(colorKind, nullptr);
    // Either output pointer may be null when the caller wants only one end.
    if (start) *start = BlendColors(scheme.Base, scheme.Dark, 0.5);
    if (end) *end = scheme.Darkest;
}

void FillMenuStyleFromColor(int colorKind, stMenuExtStyle* style)
{
    CColorScheme scheme(0.8, 0.6);
    scheme.FillMenuStyle(colorKind, style, FALSE, TRUE);
}

CColorScheme::CColorScheme(double paleTintFactor, double tintFactor)
    : PaleYellow(RGB(254, 241, 161)), TintFactor(tintFactor), PaleTintFactor(paleTintFactor)
{}

// Rebuilds unconditionally, replacing all colours but PaleYellow, which the constructor sets. Grey
// 128 gives a Darkest of 22 (83 steps toward black); base (0, 84, 227) gives a Darkest of (0, 9,
// 56) and a Lightest of (0, 131, 255).
void CColorScheme::Build(int colorKind, const COLORREF* base)
{
    const COLORREF c = base ? *base : BaseFromSettings(colorKind);
    COLORREF* shades[6] = {&Darkest, &Dark, &Base, &Light, &Lighter, &Lightest};
    if (IsGrey(c)) {
        for (int i = 0; i < 6; ++i)
            *shades[i] = kGreyBlends[i] < 0 ? BlendColors(c, kBlack, -kGreyBlends[i])
                                            : BlendColors(c, kWhite, kGreyBlends[i]);
        Base = c;
    } else {
        for (int i = 0; i < 6; ++i) {
            const ShadeFactors& f = kShades[i];
            *shades[i] = RGB(Scale(GetRValue(c), f.red, f.capped), Scale(GetGValue(c), f.green, f.capped),
                             Scale(GetBValue(c), f.blue, f.capped));
        }
    }
    Face = ::GetSysColor(COLOR_BTNFACE);
    Tint = BlendColors(Light, kWhite, TintFactor);
    PaleTint = BlendColors(Light, kWhite, PaleTintFactor);
    // An Accent of 0 means "none", and both AccentOrLightest and FillMenuStyle test it that way.
    if (GetGrayLevel(c) < kDarkBase)
        Accent = colorKind == kLegacyColorKind ? BlendColors(PaleTint, kWhite, 0.5) : PaleTint;
    else
        Accent = 0;
    AccentText = 0;
    AccentOrLightest = Accent ? Accent : Lightest;
    // Reads Accent and AccentText, so both must be set before this call.
    AccentContrast = HasAccentContrast();
    Built = TRUE;
}

void CColorScheme::EnsureBuilt(int colorKind, const COLORREF* base)
{
    // Once the scheme is built both arguments are ignored; a changed base needs Build itself.
    if (!Built) Build(colorKind, base);
}

BOOL CColorScheme::HasAccentContrast() const
{
    const int g = GetGrayLevel(Accent);
    for (int ch : {GetRValue(AccentText), GetGValue(AccentText), GetBValue(AccentText)})
        if (std::abs(ch - g) > 5) return TRUE;
    return FALSE;
}

void CColorScheme::FillMenuStyle(int colorKind, stMenuExtStyle* style, BOOL createFont, BOOL setBarColors)
{
    if (!style) return;
    if (!Built) Build(colorKind, nullptr);
    style->TextColor = GetGrayLevel(Base) >= kBlackMenuText ? kBlack : kWhite;
    style->GrayTextColor = RGB(127, 127, 127);
    style->MenuColor = Base;
    style->IconColumnColors[0] = kWhite;
    style->IconColumnColors[1] = Dark;
    style->IconColumnColors[2] = style->TextColor;
    style->HighlightColor = Accent ? Lightest : Light;
    style->HighlightDisabled = TRUE;
    if (setBarColors) {
        style->BarColor = Dark;
        style->BarTextColor = AccentOrLightest;
    }
    // A font already in the style is kept, and if the allocation fails the style goes without one.
    if (createFont && !style->ItemFont && SafeNew(style->ItemFont))
        style->ItemFont->CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                                    "Microsoft Sans Serif");
}
