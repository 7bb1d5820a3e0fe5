#include "controls/common/ControlSettings.h"

#include <gtest/gtest.h>

#include "foundation/system/RegistryAccess.h"
#include "interfaces/_DQXCommon.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/SystemMetrics.h"
#include "uilib/ControlAppearance.h"

namespace {

void Write(const char* value, DWORD data)
{
    CRegKeyExt reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.WriteDWORD(kControlsKey, value, data, TRUE));
}

TEST(ControlSettings, AMissingKeyGivesTheDefaults)
{
    TempRegistry registry;
    const stQXControlSettings s = ReadQXControlSettings();
    EXPECT_EQ(s.UseCustomControls, 1u);
    EXPECT_EQ(s.FontCharSet, 0);
    EXPECT_EQ(s.FontWeight, 700);
}

TEST(ControlSettings, ReadsTheStoredValues)
{
    TempRegistry registry;
    Write("UseCustomControls", 0);
    Write("FontCharSet", 0x100CC); // kept to 16 bits
    Write("FontWeight", 300);
    const stQXControlSettings s = ReadQXControlSettings();
    EXPECT_EQ(s.UseCustomControls, 0u);
    EXPECT_EQ(s.FontCharSet, 204);
    EXPECT_EQ(s.FontWeight, 300);
    EXPECT_EQ(ReadQXControlSettings(false).FontWeight, 700); // the static text does not read it
}

TEST(ControlSettings, FontOnLoad)
{
    struct Case {
        DWORD useCustom;
        SHORT charSet, weight;
        bool apply;
        SHORT expectedWeight;
    };
    const Case cases[] = {
        {1, 0, 700, false, 0},                              // no character set forced: nothing
        {1, 204, 700, true, 400},                           // the custom look: normal weight
        {1, 204, 0, true, 400},   {0, 204, 300, true, 300}, // the system look: the FontWeight setting
        {0, 204, 0, true, 700},                             // of which 0 counts as 700
        {2, 238, 600, true, 600},                           // only 1 is the custom look
    };
    for (const Case& c : cases) {
        const stQXFontOnLoad f = GetFontOnLoad({c.useCustom, c.charSet, c.weight});
        EXPECT_EQ(f.apply, c.apply) << c.useCustom << "/" << c.charSet << "/" << c.weight;
        if (!c.apply) continue;
        EXPECT_EQ(f.charSet, static_cast<BYTE>(c.charSet));
        EXPECT_EQ(f.weight, c.expectedWeight) << c.useCustom << "/" << c.weight;
    }
}

TEST(ControlSettings, TextColourShadowAndBackground)
{
    const stQXControlSettings custom{1, 0, 700}, system{0, 0, 700};
    const COLORREF fore = RGB(10, 20, 30);
    EXPECT_EQ(GetControlTextColor(custom, TRUE, TRUE, fore), fore);
    EXPECT_EQ(GetControlTextColor(custom, FALSE, FALSE, fore), GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(GetControlTextColor(system, TRUE, TRUE, fore), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(GetControlTextColor(system, FALSE, TRUE, fore), GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(GetControlTextColor(system, FALSE, FALSE, fore), GetSysColor(COLOR_WINDOWTEXT)); // design mode

    EXPECT_TRUE(ShouldDrawTextShadow(custom, QXSHADOW_ON, fore, fore));
    EXPECT_FALSE(ShouldDrawTextShadow(custom, QXSHADOW_AUTO, fore, fore));
    EXPECT_TRUE(ShouldDrawTextShadow(custom, QXSHADOW_AUTO, 0, fore));
    EXPECT_FALSE(ShouldDrawTextShadow(custom, QXSHADOW_OFF, 0, fore));
    EXPECT_FALSE(ShouldDrawTextShadow(system, QXSHADOW_ON, 0, fore));
    EXPECT_EQ(GetTextShadowColor(FALSE, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetTextShadowColor(TRUE, 7), 7u);

    EXPECT_EQ(GetControlBackColor(custom, 1, 2), 1u);
    EXPECT_EQ(GetControlBackColor(system, 1, 2), 2u);
}

} // namespace
