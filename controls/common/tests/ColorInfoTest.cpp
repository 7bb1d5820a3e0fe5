/*
 * Exercises the colour set of a control: a plain colour with its default, a list of colours with
 * optional positions, a direction and a switch that shows the list. Both lists travel as text and
 * share one count, so a text for one of them can resize the other as well. The later tests follow
 * the set into a painter, which is loaded from it, and into a real fill whose pixels are read
 * back.
 */
#include "controls/common/ColorInfo.h"

#include <gtest/gtest.h>

#include "platform/gui/tests/OffscreenApplication.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(ColorInfo, StartsWithItsColourAndNoList)
{
    CColorInfo set(kBlue);
    EXPECT_FALSE(set.m_bShowColors);
    EXPECT_EQ(set.m_crColor, kBlue);
    EXPECT_EQ(set.m_crDefault, kBlue);
    EXPECT_EQ(set.m_nCount, 0);
    EXPECT_EQ(set.m_eDirection, QXCOLORDIRECTION_LEFTTORIGHT);
    EXPECT_EQ(set.GetColorsText(), "");
    EXPECT_EQ(set.GetPositionsText(), "");
}

TEST(ColorInfo, SettersReportAChange)
{
    CColorInfo set(kBlue);
    EXPECT_FALSE(set.SetColor(kBlue));
    EXPECT_TRUE(set.SetColor(kRed));
    EXPECT_TRUE(set.SetShowColors(TRUE));
    EXPECT_FALSE(set.SetShowColors(TRUE));
    EXPECT_TRUE(set.SetDirection(QXCOLORDIRECTION_TOPTOBOTTOM));
    EXPECT_FALSE(set.SetDirection(QXCOLORDIRECTION_TOPTOBOTTOM));
}

TEST(ColorInfo, ColoursFromTextResizeAndClear)
{
    CColorInfo set(0);
    set.SetColorsFromText("255,0,0;RGB(0,0,255)");
    ASSERT_EQ(set.m_nCount, 2);
    EXPECT_EQ(set.GetColorsText(), "255,0,0;0,0,255;");
    EXPECT_EQ(set.m_positions[1], -1.0); // new positions are unset
    set.SetPositionsFromText("0;0.5");
    set.SetColorsFromText("1,1,1"); // shrinks from the end, the first position stays
    ASSERT_EQ(set.m_nCount, 1);
    EXPECT_EQ(set.GetPositionsText(), "0.0000");
    // An empty text and a lone separator both hold zero entries, so each must bring the count from
    // 2 down to 0.
    for (const char* clear : {"", ";"}) {
        set.SetColorsFromText("1,1,1;2,2,2");
        set.SetColorsFromText(clear);
        EXPECT_EQ(set.m_nCount, 0) << clear;
        EXPECT_EQ(set.m_colors.size(), 2u) << clear; // the arrays stay allocated
    }
}

TEST(ColorInfo, PositionsFromText)
{
    CColorInfo set(0);
    set.SetColorsFromText("1,1,1;2,2,2;3,3,3");
    set.SetPositionsFromText("0.1;0.2;0.3");
    set.SetPositionsFromText("0.5"); // fewer entries: the rest stay as they were
    EXPECT_EQ(set.GetPositionsText(), "0.5000;0.2000;0.3000");
    set.SetPositionsFromText("0;0.25;0.5;1"); // more: both arrays grow, new colours black
    ASSERT_EQ(set.m_nCount, 4);
    EXPECT_EQ(set.GetColorsText(), "1,1,1;2,2,2;3,3,3;0,0,0;");
    EXPECT_EQ(set.GetPositionsText(), "0.0000;0.2500;0.5000;1.0000");
    set.SetPositionsFromText(";");
    EXPECT_EQ(set.GetPositionsText(), "-1.0000;-1.0000;-1.0000;-1.0000");
    EXPECT_EQ(set.m_nCount, 4); // never shrinks here
}

TEST(ColorInfo, SetAllCopiesWhatIsGivenAndRefusesANegativeCount)
{
    CColorInfo set(0);
    const OLE_COLOR colors[] = {kRed, kBlue, RGB(1, 2, 3)};
    const double positions[] = {0, 0.4, 1};
    ASSERT_EQ(set.SetAll(TRUE, colors, positions, 3), S_OK);
    EXPECT_TRUE(set.m_bShowColors);
    EXPECT_EQ(set.GetColorsText(), "255,0,0;0,0,255;1,2,3;");
    EXPECT_EQ(set.GetPositionsText(), "0.0000;0.4000;1.0000");
    // A refused call must change nothing: the switch stays TRUE although FALSE was passed, and the
    // three entries stay. The count therefore has to be checked before anything is stored.
    EXPECT_EQ(set.SetAll(FALSE, nullptr, nullptr, -1), E_INVALIDARG);
    EXPECT_TRUE(set.m_bShowColors);
    EXPECT_EQ(set.m_nCount, 3);
    ASSERT_EQ(set.SetAll(FALSE, nullptr, nullptr, 2), S_OK); // shrinks, keeps what it holds
    EXPECT_EQ(set.GetColorsText(), "255,0,0;0,0,255;");
}

TEST(ColorInfo, PainterGetsNoPositionsWhenOneIsUnset)
{
    CColorInfo set(RGB(9, 9, 9));
    set.SetColorsFromText("1,1,1;2,2,2");
    set.SetShowColors(TRUE);
    CShapePainter p;
    set.LoadPainter(p);
    EXPECT_EQ(p.m_nCount, 2);
    // New colours come with positions of -1.0, so the painter gets both colours but a null
    // position pointer until real positions are set below.
    EXPECT_EQ(p.m_pPositions, nullptr);
    EXPECT_EQ(p.m_crFill, RGB(9, 9, 9));
    set.SetPositionsFromText("0;1");
    set.LoadPainter(p);
    EXPECT_NE(p.m_pPositions, nullptr);
    set.SetShowColors(FALSE);
    // The same painter is loaded again, so the count of 2 from the earlier load must be
    // overwritten, though the set still holds both colours.
    set.LoadPainter(p);
    EXPECT_EQ(p.m_nCount, 0);
}

TEST(ColorInfo, FillUsesTheListOnlyWhenShown)
{
    CColorInfo set(kBlue);
    // Both entries are the same red, so whichever way the colours are blended, the pixel read at
    // (4, 4) is exactly kRed.
    set.SetColorsFromText("255,0,0;255,0,0");
    qxtest::MemoryCanvas canvas(8, 8);
    CDC* dc = CDC::FromHandle(canvas.dc());
    set.Fill(dc, CRect(0, 0, 8, 8));
    EXPECT_EQ(canvas.at(4, 4), kBlue);
    set.SetShowColors(TRUE);
    set.Fill(dc, CRect(0, 0, 8, 8));
    EXPECT_EQ(canvas.at(4, 4), kRed);
    EXPECT_EQ(set.m_painter.m_pColors, nullptr); // the painter lets go of the arrays
    // FromHandle made a temporary wrapper around the canvas's device context. It is dropped here
    // while the canvas still exists.
    CDC::DeleteTempMap();
}

TEST(ColorInfo, ResetGivesTheDefaults)
{
    CColorInfo set(kBlue);
    set.SetColor(kRed);
    set.SetShowColors(TRUE);
    set.SetDirection(5);
    set.SetColorsFromText("1,1,1");
    set.ResetToDefault();
    EXPECT_FALSE(set.m_bShowColors);
    // The default is the colour given to the constructor, not the one set last.
    EXPECT_EQ(set.m_crColor, kBlue);
    EXPECT_EQ(set.m_eDirection, QXCOLORDIRECTION_LEFTTORIGHT);
    EXPECT_EQ(set.m_nCount, 0);
    // Clearing by text keeps the arrays allocated; the reset empties them too.
    EXPECT_TRUE(set.m_colors.empty());
}

} // namespace
