/*
 * Reads the appearance settings through their getters against a temporary registry: the defaults
 * for empty keys, the fallback between two button values and the narrowing of font numbers. The
 * current and the legacy settings live under separate keys, and several checks confirm that
 * writing one leaves the other at its default.
 */
#include "uilib/ControlAppearance.h"

#include <gtest/gtest.h>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

void Write(const char* key, const char* value, DWORD data)
{
    // A failed assertion here leaves only this helper; the calling test goes on.
    CRegKeyExt reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.WriteDWORD(key, value, data, TRUE));
}

} // namespace

TEST(ControlAppearanceTest, EmptyKeysGiveTheDefaults)
{
    TempRegistry registry;
    EXPECT_EQ(GetUseCustomControls(), 1);
    EXPECT_EQ(GetBaseColor(), RGB(223, 154, 51));
    EXPECT_EQ(GetGroupStyle(), 1);
    EXPECT_EQ(GetButtonStyle(), 0);
    EXPECT_EQ(GetFaceName(), "Microsoft Sans Serif");
    EXPECT_EQ(GetFontHeight(), 8);
    EXPECT_EQ(GetFontWeight(), 700);
    EXPECT_EQ(GetFontCharSet(), 0);
    EXPECT_EQ(GetLegacyBaseColor(), RGB(0, 127, 0));
    EXPECT_EQ(GetLegacyFaceName(), "Microsoft Sans Serif");
}

TEST(ControlAppearanceTest, ButtonStyleFallsBackToTheOlderName)
{
    struct Case {
        DWORD type;
        long style; // -1: absent
        int expected;
    };
    // ButtonStyle wins when present and in range; when absent, or out of range like 2000,
    // ButtonType decides.
    const Case cases[] = {{3, -1, 3}, {3, 1, 1}, {4, 2000, 4}};
    for (const Case& c : cases) {
        // A new registry for each case keeps an earlier ButtonStyle from hiding the fallback.
        TempRegistry registry;
        Write(kControlsKey, "ButtonType", c.type);
        if (c.style >= 0) Write(kControlsKey, "ButtonStyle", static_cast<DWORD>(c.style));
        EXPECT_EQ(GetButtonStyle(), c.expected) << c.style;
        EXPECT_EQ(GetLegacyButtonStyle(), 0); // the other key is untouched
    }
}

TEST(ControlAppearanceTest, FontValuesAreTheirLowSixteenBits)
{
    TempRegistry registry;
    // 0x10190 keeps 0x0190, which is 400. The low half is read as signed, so 0xFFF6 becomes -10,
    // and 0x200CC keeps 0xCC, which is 204.
    Write(kControlsKey, "FontWeight", 0x10190);
    Write(kControlsKey, "FontHeight", 0xFFFFFFF6u);
    Write(kControlsKey, "FontCharSet", 0x200CC);
    Write(kLegacyControlsKey, "BaseColor", RGB(1, 2, 3));
    EXPECT_EQ(GetFontWeight(), 400);
    EXPECT_EQ(GetFontHeight(), -10);
    EXPECT_EQ(GetFontCharSet(), 204);
    EXPECT_EQ(GetLegacyBaseColor(), RGB(1, 2, 3));
    EXPECT_EQ(GetBaseColor(), RGB(223, 154, 51));
    CRegKeyExt reg(HKEY_CURRENT_USER);
    reg.WriteString(kControlsKey, "FaceName", "Liberation Sans", TRUE);
    EXPECT_EQ(GetFaceName(), "Liberation Sans");
}
