/*
 * Checks the colour translation and the pixel to HIMETRIC conversion on plain values, with no
 * control or window involved.
 */
#include "platform/gui/OleControlTypes.h"

#include <gtest/gtest.h>

#include "platform/gui/SystemMetrics.h"

TEST(OleControlTypes, TranslatesColoursAndRefusesNonsense)
{
    COLORREF c = 0;
    EXPECT_EQ(OleTranslateColor(RGB(10, 20, 30), nullptr, &c), S_OK);
    EXPECT_EQ(c, RGB(10, 20, 30));
    EXPECT_EQ(OleTranslateColor(0x80000000u | COLOR_WINDOW, nullptr, &c), S_OK); // a system colour
    EXPECT_EQ(c, GetSysColor(COLOR_WINDOW));
    // A null output pointer is allowed, which lets a caller merely ask whether a colour is valid.
    EXPECT_EQ(OleTranslateColor(0x80000000u | COLOR_BTNFACE, nullptr, nullptr), S_OK);
    // A marker value: if one of the refused calls below wrote to c, the last check would no longer
    // find 7.
    c = 7;
    EXPECT_EQ(OleTranslateColor(0x80000100u, nullptr, &c), E_INVALIDARG);
    EXPECT_EQ(OleTranslateColor(0x80000000u | 200u, nullptr, &c), E_INVALIDARG); // no such index
    EXPECT_EQ(OleTranslateColor(0x40000000u, nullptr, &c), E_INVALIDARG);
    EXPECT_EQ(c, 7u); // left as it was on failure
}

TEST(OleControlTypes, HimetricIsHundredthsOfAMillimetreAt96Dpi)
{
    const SIZE inch = QxPixelsToHimetric(SIZE{96, 48});
    EXPECT_EQ(inch.cx, 2540);
    EXPECT_EQ(inch.cy, 1270);
    const SIZE back = QxHimetricToPixels(SIZE{2540, 1270});
    EXPECT_EQ(back.cx, 96);
    EXPECT_EQ(back.cy, 48);
    // 44 pixels become 1164 HIMETRIC, and those 43.99 pixels, so only rounding brings 44 back.
    const SIZE round = QxHimetricToPixels(QxPixelsToHimetric(SIZE{93, 44}));
    EXPECT_EQ(round.cx, 93);
    EXPECT_EQ(round.cy, 44);
}
