#include "uilib/TGraphLine.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// The drawn vertices as (x, y) pairs.
std::vector<std::pair<int, int>> Drawn(const TGraphLine<float>& line, int n)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(line.m_pPoints[i].x, line.m_pPoints[i].y);
    return out;
}

} // namespace

TEST(TGraphLineTest, ThreeValuesInARectangle)
{
    qxtest::MemoryCanvas canvas(310, 110);
    CDC* dc = CDC::FromHandle(canvas.dc());
    for (int mode : {0, 1}) {
        TGraphLine<float> line;
        const float values[3] = {1, 3, 2};
        line.SetSize(values, 3, RGB(255, 0, 0));
        ASSERT_TRUE(line.Draw(dc, RECT{0, 0, 300, 100}, 0, 0, 0, 0, mode));
        const std::vector<std::pair<int, int>> expected = {{50, 100}, {150, 0}, {250, 50}};
        EXPECT_TRUE(Drawn(line, 3) == expected) << mode;
    }
    EXPECT_EQ(canvas.at(100, 50), RGB(255, 0, 0)); // on the first segment
    TGraphLine<float> single;
    const float one = 5;
    single.SetSize(&one, 1, 0);
    EXPECT_FALSE(single.Draw(dc, RECT{0, 0, 300, 100}, 0, 0, 0, 0, 0));
    CDC::DeleteTempMap();
}

TEST(TGraphLineTest, ShiftAndModeCases)
{
    qxtest::MemoryCanvas canvas(400, 110);
    CDC* dc = CDC::FromHandle(canvas.dc());
    struct Case {
        int count, shift, reserved, mode;
        int drawn;
        std::vector<int> xs;
        float firstValue;
    };
    // Values are 0, 10, 20, ...; the rectangle is 600 wide so positions are easy to read.
    const Case cases[] = {
        {5, -2, 0, 0, 3, {100, 300, 500}, 20},   // scrolled: values 2..4 over the width
        {6, 2, 1, 0, 3, {250, 350, 450}, 0},     // shifted: values 0..2 at positions 2..4 of 6
        {4, 0, 0, 0, 4, {75, 225, 375, 525}, 0}, // plain
    };
    for (const Case& k : cases) {
        TGraphLine<float> line;
        std::vector<float> values;
        for (int i = 0; i < k.count; ++i)
            values.push_back(10.0f * i);
        line.SetSize(values.data(), k.count, 0);
        ASSERT_TRUE(line.Draw(dc, RECT{0, 0, 600, 100}, 0, 100, k.shift, k.reserved, k.mode)) << k.shift;
        for (int i = 0; i < k.drawn; ++i)
            EXPECT_EQ(line.m_pPoints[i].x, k.xs[static_cast<size_t>(i)]) << k.shift << " " << i;
        EXPECT_EQ(line.m_pPoints[0].y, static_cast<int>(100 - k.firstValue)) << k.shift;
    }
    TGraphLine<float> tooShort;
    const float two[2] = {1, 2};
    tooShort.SetSize(two, 2, 0);
    EXPECT_FALSE(tooShort.Draw(dc, RECT{0, 0, 100, 100}, 0, 0, 1, 0, 0));
    EXPECT_EQ(dc->GetCurrentPen()->m_hObject, GetStockObject(BLACK_PEN)); // the pen is given back
    CDC::DeleteTempMap();
}

TEST(TGraphLineTest, LogScaleAndResizing)
{
    qxtest::MemoryCanvas canvas(110, 110);
    CDC* dc = CDC::FromHandle(canvas.dc());
    TGraphLine<float> line;
    line.m_bLogScale = TRUE;
    const float values[3] = {0, 10, 100};
    line.SetSize(values, 3, 0);
    ASSERT_TRUE(line.Draw(dc, RECT{0, 0, 90, 100}, 1, 100, 0, 0, 0));
    EXPECT_EQ(line.m_pPoints[0].y, 100); // log10 = 0 sits at the bottom, not skipped
    EXPECT_EQ(line.m_pPoints[1].y, 50);
    EXPECT_EQ(line.m_pPoints[2].y, 0);
    // Shrinking keeps the arrays (and the values beyond the new count).
    float* kept = line.m_pValues;
    line.SetSize(nullptr, 2, 0);
    EXPECT_EQ(line.m_pValues, kept);
    EXPECT_EQ(line.m_pValues[2], 100);
    // Growing starts again from zero.
    line.SetSize(nullptr, 5, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(line.m_pValues[i], 0);
    // Values that would not fit are not copied.
    const float many[4] = {1, 2, 3, 4};
    line.SetSize(many, 5, 0, 4, 2);
    EXPECT_EQ(line.m_pValues[2], 0);
    line.SetSize(many, 5, 0, 3, 2);
    EXPECT_EQ(line.m_pValues[2], 1);
    CDC::DeleteTempMap();
}
