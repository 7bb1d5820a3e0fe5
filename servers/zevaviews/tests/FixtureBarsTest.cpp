#include "servers/viewtest/FixtureBars.h"

#include <gtest/gtest.h>

#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/InteractiveGraphWnd.h"

using viewtest::FixturePath;
using viewtest::LoadFixtureBars;

TEST(FixtureBars, TheFiveMinuteBarsSpanTwoDaysAndGetOneSeparatorWhereTheSecondStarts)
{
    const viewtest::TFixtureBars bars = LoadFixtureBars(FixturePath("fiveminute120.csv"));
    ASSERT_EQ(bars.close.size(), 120u);
    EXPECT_EQ(bars.times[1] - bars.times[0], 300);
    EXPECT_FLOAT_EQ(bars.open[0], 1455.25f);
    const viewtest::TFixtureBars daily = LoadFixtureBars(FixturePath("daily60.csv"));
    ASSERT_EQ(daily.close.size(), 60u);
    EXPECT_FLOAT_EQ(daily.close[0], 1455.219971f);

    qxtest::MemoryCanvas canvas(240, 50);
    CDC* dc = CDC::FromHandle(canvas.dc());
    stGraphAxis axis;
    axis.Times = bars.times.data();
    axis.TimeCount = static_cast<int>(bars.times.size());
    axis.GridPenStyle = PS_SOLID;
    axis.GridColor = RGB(0, 128, 0);
    axis.ShowLabels = 0;
    DrawDaySeparators(dc, 0, 0, 240, 50, axis);
    // Bar 78 of 120 opens the second day.
    EXPECT_EQ(canvas.Row(25, RGB(0, 128, 0)), std::string(156, '.') + "#" + std::string(83, '.'));
    CDC::DeleteTempMap();
}
