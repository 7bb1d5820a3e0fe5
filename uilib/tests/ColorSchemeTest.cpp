/*
 * Checks the colour arithmetic, the shades a scheme derives from one base colour, and the menu
 * style and caption gradient filled from it. A scheme is built either from a base passed by
 * pointer or, with a null pointer, from the registry settings of the given colour kind. Tests that
 * expect the default settings keep a temporary registry alive around the build. Many expected
 * shades are computed with BlendColors, so its own cases in the first test carry the rest.
 */
#include "uilib/ColorScheme.h"

#include <gtest/gtest.h>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/SystemMetrics.h"
#include "uilib/ControlAppearance.h"
#include "uilib/MenuExtStyle.h"

TEST(ColorSchemeTest, ColourHelpers)
{
    // The inverse also exchanges red and blue: 255 - 30 = 225 becomes red and 255 - 10 = 245
    // becomes blue. Inverting twice therefore restores the colour, and the top byte passes through
    // unchanged.
    EXPECT_EQ(InvertColor(RGB(10, 20, 30)), RGB(225, 235, 245));
    EXPECT_EQ(InvertColor(InvertColor(RGB(10, 20, 30))), RGB(10, 20, 30));
    EXPECT_EQ(InvertColor(0x12000000u | RGB(10, 20, 30)) & 0xFF000000u, 0x12000000u);
    EXPECT_EQ(GetGrayLevel(RGB(1, 1, 2)), 1);
    struct Case {
        COLORREF from, to;
        double fraction;
        COLORREF expected;
    };
    // A fraction at or below 0 returns the first colour with its top byte, and one at or above 1
    // returns the second. Between them each channel moves by its share: 200 to 0 at 0.25 gives
    // 150. Results are cut, not rounded, so 127.5 becomes 127, and 0.999 yields 252 where a plain
    // product would give 254.
    const Case cases[] = {
        {RGB(0, 0, 0), RGB(255, 255, 255), 0.5, RGB(127, 127, 127)},
        {0x01000000u | RGB(9, 8, 7), RGB(255, 255, 255), 0, 0x01000000u | RGB(9, 8, 7)},
        {0x01000000u | RGB(9, 8, 7), RGB(255, 255, 255), -1, 0x01000000u | RGB(9, 8, 7)},
        {RGB(9, 8, 7), RGB(1, 2, 3), 1, RGB(1, 2, 3)},
        {RGB(9, 8, 7), RGB(1, 2, 3), 2, RGB(1, 2, 3)},
        {RGB(0, 0, 0), RGB(255, 255, 255), 0.999, RGB(252, 252, 252)},
        {RGB(200, 100, 0), RGB(0, 100, 200), 0.25, RGB(150, 100, 50)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendColors(c.from, c.to, c.fraction), c.expected) << c.fraction;
}

TEST(ColorSchemeTest, ShadesOfGreyAndColouredBases)
{
    CColorScheme grey(0.8, 0.6);
    // Channels that differ by 2 still count as grey, and all three are blended by one fixed
    // fraction per shade. The tinted base below differs by 4 and gets separate factors for each
    // channel.
    const COLORREF greyBase = RGB(128, 129, 130);
    grey.Build(0, &greyBase);
    EXPECT_EQ(grey.Light, BlendColors(greyBase, RGB(255, 255, 255), 0.1385));
    EXPECT_EQ(grey.Darkest, BlendColors(greyBase, 0, 0.8392));
    CColorScheme notGrey(0.8, 0.6);
    const COLORREF tinted = RGB(128, 129, 132);
    notGrey.Build(0, &tinted);
    EXPECT_EQ(notGrey.Darkest, RGB(22, 14, 33)); // per-channel factors
    CColorScheme blue(0.8, 0.6);
    const COLORREF navy = RGB(0, 0, 100);
    blue.Build(0, &navy);
    EXPECT_EQ(GetBValue(blue.Lightest), 255);
    EXPECT_EQ(blue.Darkest, RGB(0, 0, 25));
    // The 0.8 and 0.6 given to the constructor are the shares of white in PaleTint and Tint.
    EXPECT_EQ(blue.PaleTint, BlendColors(blue.Light, RGB(255, 255, 255), 0.8));
    EXPECT_EQ(blue.Tint, BlendColors(blue.Light, RGB(255, 255, 255), 0.6));
    EXPECT_TRUE(blue.Built);
    EXPECT_EQ(blue.PaleYellow, RGB(254, 241, 161));
}

TEST(ColorSchemeTest, AccentRule)
{
    struct Case {
        COLORREF base;
        int kind;
        bool accent;
        BOOL contrast;
    };
    // The accent exists only for very dark bases: grey 74 gets one, grey 75 does not. Without it
    // Accent stays 0 and AccentOrLightest falls back to Lightest. Kind 6 lightens the accent
    // halfway from PaleTint to white.
    const Case cases[] = {
        {RGB(0, 0, 0), 0, true, TRUE},
        {RGB(0, 0, 0), 6, true, TRUE},
        {RGB(75, 75, 75), 0, false, FALSE},
        {RGB(74, 74, 74), 0, true, TRUE},
    };
    for (const Case& c : cases) {
        CColorScheme s(0.8, 0.6);
        s.Build(c.kind, &c.base);
        if (!c.accent) {
            EXPECT_EQ(s.Accent, 0u);
            EXPECT_EQ(s.AccentOrLightest, s.Lightest);
        } else if (c.kind == 6) {
            EXPECT_EQ(s.Accent, BlendColors(s.PaleTint, RGB(255, 255, 255), 0.5));
        } else {
            EXPECT_EQ(s.Accent, s.PaleTint);
            EXPECT_EQ(s.AccentOrLightest, s.Accent);
        }
        EXPECT_EQ(s.AccentContrast, c.contrast) << GetRValue(c.base);
    }
    CColorScheme black(0.8, 0.6);
    const COLORREF zero = 0;
    black.Build(0, &zero);
    EXPECT_EQ(black.Darkest, 0u);
    EXPECT_EQ(black.Dark, 0u);
}

TEST(ColorSchemeTest, BaseFromSettingsByColourKind)
{
    TempRegistry registry;
    CColorScheme current(0.8, 0.6), legacy(0.8, 0.6);
    current.Build(0, nullptr);
    legacy.Build(6, nullptr);
    EXPECT_EQ(current.Base, RGB(223, 154, 51));
    EXPECT_EQ(legacy.Base, RGB(0, 127, 0));
    // With UseBaseColor at 0 the configured colour is passed over for the system's active caption
    // colour. The scheme built earlier keeps its old base until Build runs again.
    CRegKeyExt(HKEY_CURRENT_USER).WriteDWORD(kControlsKey, "UseBaseColor", 0, TRUE);
    current.Build(0, nullptr);
    EXPECT_EQ(current.Base, GetSysColor(COLOR_ACTIVECAPTION));
    // A rebuilt scheme compares equal only when nothing changed.
    CColorScheme again(0.8, 0.6);
    again.Build(0, nullptr);
    EXPECT_TRUE(again == current);
    again.Build(6, nullptr);
    EXPECT_TRUE(again != current);
}

TEST(ColorSchemeTest, MenuStyleFromTheScheme)
{
    struct Case {
        int grey;
        COLORREF text;
    };
    // Grey 90 is the darkest grey here that still takes black text; at 89 the text turns white.
    for (const Case& c : {Case{90, RGB(0, 0, 0)}, Case{89, RGB(255, 255, 255)}}) {
        CColorScheme s(0.8, 0.6);
        const COLORREF base = RGB(c.grey, c.grey, c.grey);
        s.Build(0, &base);
        stMenuExtStyle style;
        // With both flags FALSE the bar colours and the item font are left as the style had them,
        // which the comparison with this saved value shows.
        const COLORREF barBefore = style.BarColor;
        s.FillMenuStyle(0, &style, FALSE, FALSE);
        EXPECT_EQ(style.TextColor, c.text) << c.grey;
        EXPECT_EQ(style.IconColumnColors[2], c.text);
        EXPECT_EQ(style.MenuColor, base);
        EXPECT_EQ(style.HighlightColor, s.Light);
        EXPECT_EQ(style.BarColor, barBefore);
        EXPECT_EQ(style.ItemFont, nullptr);
    }
    TempRegistry registry;
    stMenuExtStyle style;
    EXPECT_EQ(style.TextMargins[2], 6);
    EXPECT_EQ(style.BarHighlightColor, CLR_INVALID);
    // This call builds its own scheme from the settings and does fill the bar colours, so the
    // expected values come from a second scheme built from the same settings.
    FillMenuStyleFromColor(0, &style);
    CColorScheme s(0.8, 0.6);
    s.Build(0, nullptr);
    EXPECT_EQ(style.BarColor, s.Dark);
    EXPECT_EQ(style.BarTextColor, s.AccentOrLightest);
    EXPECT_EQ(style.GrayTextColor, RGB(127, 127, 127));
    EXPECT_TRUE(style.HighlightDisabled);
}

TEST(ColorSchemeTest, TheDefaultCaptionGradientRunsFromBetweenBaseAndDarkToDarkest)
{
    for (int kind : {0, kLegacyColorKind}) {
        CColorScheme scheme(0.8, 0.6);
        scheme.Build(kind, nullptr);
        COLORREF start = CLR_NONE, end = CLR_NONE;
        GetDefaultCaptionGradient(kind, &start, &end);
        EXPECT_EQ(start, BlendColors(scheme.Base, scheme.Dark, 0.5)) << kind;
        EXPECT_EQ(end, scheme.Darkest) << kind;
        EXPECT_NE(start, end) << kind;
    }
}
