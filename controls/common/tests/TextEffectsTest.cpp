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
    DrawControlTextShadow(dc, "Go", CRect(10, 10, 50, 25), 2, RGB(0, 0, 0), 2, 0);
    ASSERT_EQ(recorder.records.size(), 2u);
    EXPECT_EQ(recorder.records[0].rect.left, 11);
    EXPECT_EQ(recorder.records[0].rect.top, 11);
    EXPECT_EQ(recorder.records[1].rect.left, 12);
    EXPECT_EQ(recorder.records[1].rect.top, 12);
    recorder.records.clear();
    DrawControlTextShadow(dc, "Go", CRect(10, 10, 50, 25), 2, RGB(0, 0, 0), 9, 0);
    DrawControlTextOutline(dc, "Go", CRect(10, 10, 50, 25), 0, RGB(0, 0, 0), 0);
    EXPECT_TRUE(recorder.records.empty());
    CDC::DeleteTempMap();
}

} // namespace
