/*
 * Checks text shadows by the draw calls they make rather than by pixels. A TextRecorder stands by
 * while the text functions draw into a memory canvas, and its records show the order, rectangle
 * and colour of each call. Records pile up until cleared, so a test that draws again clears them
 * first.
 */
#include "controls/common/TextEffects.h"

#include <gtest/gtest.h>

#include "platform/gui/tests/OffscreenApplication.h"

namespace {

TEST(TextEffects, ShadowDirectionsMapToTheirFlags)
{
    EXPECT_EQ(ShadowDirectionFlags(0), 0x20u); // upper right
    EXPECT_EQ(ShadowDirectionFlags(1), 0x10u); // upper left
    EXPECT_EQ(ShadowDirectionFlags(2), 0x80u); // lower right
    EXPECT_EQ(ShadowDirectionFlags(3), 0x40u); // lower left
    EXPECT_EQ(ShadowDirectionFlags(4), 0u);
    EXPECT_EQ(ShadowDirectionFlags(-1), 0u);
}

TEST(TextEffects, ShadowStepsMoveOnePixelEachInTheDirection)
{
    qxtest::MemoryCanvas canvas(60, 30);
    CDC* dc = CDC::FromHandle(canvas.dc());
    qxtest::TextRecorder recorder;
    // Two steps toward the lower right move the rectangle from (10, 10) to (11, 11) and then (12,
    // 12).
    DrawControlTextShadow(dc, "Go", CRect(10, 10, 50, 25), 2, RGB(0, 0, 0), 2, 0);
    ASSERT_EQ(recorder.records.size(), 2u);
    EXPECT_EQ(recorder.records[0].rect.left, 11);
    EXPECT_EQ(recorder.records[0].rect.top, 11);
    EXPECT_EQ(recorder.records[1].rect.left, 12);
    EXPECT_EQ(recorder.records[1].rect.top, 12);
    recorder.records.clear();
    // 9 is no known direction, and the outline below has a width of 0, so neither may draw.
    DrawControlTextShadow(dc, "Go", CRect(10, 10, 50, 25), 2, RGB(0, 0, 0), 9, 0);
    DrawControlTextOutline(dc, "Go", CRect(10, 10, 50, 25), 0, RGB(0, 0, 0), 0);
    EXPECT_TRUE(recorder.records.empty());
    CDC::DeleteTempMap();
}

TEST(TextEffects, AShadowedCaptionDrawsItsShadowFirstOnePixelDownAndRight)
{
    qxtest::MemoryCanvas canvas(60, 30);
    CDC* dc = CDC::FromHandle(canvas.dc());
    qxtest::TextRecorder recorder;
    const CRect rect(10, 5, 50, 25);
    // The shadow has to come first, or it would cover the caption.
    DrawShadowedText(dc, "Go", rect, DT_NOCLIP, RGB(200, 0, 0), true, RGB(0, 0, 90));
    ASSERT_EQ(recorder.records.size(), 2u);
    EXPECT_EQ(recorder.records[0].color, RGB(0, 0, 90));
    EXPECT_EQ(CRect(recorder.records[0].rect), CRect(11, 6, 51, 26));
    EXPECT_EQ(recorder.records[1].color, RGB(200, 0, 0));
    EXPECT_EQ(CRect(recorder.records[1].rect), rect);
    // The caption's colour, not the shadow's, is left selected.
    EXPECT_EQ(dc->GetTextColor(), RGB(200, 0, 0));

    recorder.records.clear();
    DrawShadowedText(dc, "Go", rect, DT_NOCLIP, RGB(200, 0, 0), false, RGB(0, 0, 90));
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].color, RGB(200, 0, 0));
    CDC::DeleteTempMap();
}

} // namespace
