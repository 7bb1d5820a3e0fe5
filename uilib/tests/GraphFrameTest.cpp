/*
 * Checks the default values of a graph frame and how Normalize rewrites its axes. The second test
 * gives the same input to each axis, so an axis that Normalize skipped would show up.
 */
#include "uilib/GraphFrame.h"

#include <gtest/gtest.h>

TEST(GraphFrameTest, DefaultsByAxis)
{
    stGraphFrame frame;
    EXPECT_EQ(frame.BorderWidth, 1);
    EXPECT_EQ(frame.Axes[0].LabelSide, 3);
    EXPECT_EQ(frame.Axes[1].LabelSide, 1);
    EXPECT_EQ(frame.Axes[0].LabelFormat, "%0.0f");
    EXPECT_EQ(frame.Axes[2].LabelFormat, "%0.2f");
    EXPECT_EQ(frame.Axes[2].Index, 2);
    EXPECT_EQ(frame.Axes[1].GridColor, 0x7F7F7Fu);
}

TEST(GraphFrameTest, NormalizeOrdersRangesAndClampsShownLabels)
{
    struct Case {
        double first, second;
        int count, shown;
        double maximum, minimum;
        int shownAfter;
    };
    // In the second row 5 and 1 keep their order, larger end first, and 12 shown labels are cut to
    // the count of 10. A shown value of -1 becomes 0, and so does 3 when the count is -1.
    const Case cases[] = {
        {1, 5, 10, -1, 5, 1, 0},
        {5, 1, 10, 12, 5, 1, 10},
        {3, 3, 10, 4, 3, 3, 4},
        {0, 2, -1, 3, 2, 0, 0},
    };
    for (const Case& c : cases) {
        stGraphFrame frame;
        for (stGraphAxis& axis : frame.Axes) {
            axis.RangeFirst = c.first;
            axis.RangeSecond = c.second;
            axis.TimeCount = c.count;
            axis.TimesShown = c.shown;
        }
        frame.Normalize();
        for (const stGraphAxis& axis : frame.Axes) {
            EXPECT_EQ(axis.RangeFirst, c.maximum);
            EXPECT_EQ(axis.RangeSecond, c.minimum);
            EXPECT_EQ(axis.TimesShown, c.shownAfter) << c.shown;
        }
    }
}
