/*
 * Checks that a width function made from a DC measures with the font selected at the time of the
 * call, not the one selected when it was made, and that path compaction built on it keeps to a
 * pixel limit.
 */
#include "uilib/DCTextMeasure.h"

#include <gtest/gtest.h>

#include "platform/gui/tests/OffscreenApplication.h"

TEST(DCTextMeasureTest, WidthsFollowTheSelectedFont)
{
    qxtest::MemoryCanvas canvas(10, 10);
    CDC* dc = CDC::FromHandle(canvas.dc());
    CFont small, large;
    small.CreatePointFont(80, "Arial");
    large.CreatePointFont(200, "Arial");
    CFont* old = dc->SelectObject(&small);
    const TextWidthFunction measure = MakeTextWidthFunction(dc);
    const int narrow = measure("/data/quotes", 12);
    dc->SelectObject(&large);
    EXPECT_GT(measure("/data/quotes", 12), narrow);
    EXPECT_EQ(MakeNewsTextWidthFunc(dc)("/data/quotes"), measure("/data/quotes", 12));
    // The path helper fits a long path into the width with the font's real widths.
    const CString compact = CompactPathForDC(measure, "/home/user/Quotes/daily/2026/IBM.csv", 150, FALSE);
    EXPECT_LE(measure(compact, compact.GetLength()), 150);
    EXPECT_EQ(compact.Right(7), "IBM.csv");
    // The fonts are locals, so neither may still be selected when they are destroyed.
    dc->SelectObject(old);
    CDC::DeleteTempMap();
}
