/*
 * Checks the price changes over a span of bars and the text that describes one bin of their
 * distribution. The changes are written into a caller's buffer from index span on, and the return
 * value says how many there are. Changes in percent mode are fractions, which the text multiplies
 * by 100.
 */
#include "servers/zevatools/tools/PriceDifMath.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<double> Changes(const std::vector<double>& closes, int span, BOOL percent, int* handed)
{
    // The fill of -99 makes a slot that was counted but not written show up in the comparison.
    std::vector<double> buffer(closes.size() + 100, -99.0);
    *handed =
        ComputePriceChanges(closes.data(), static_cast<int>(closes.size()), span, percent, buffer.data());
    // The count can be negative when the span exceeds the bars used, and would then give a
    // reversed iterator range.
    if (*handed <= 0) return {};
    return std::vector<double>(buffer.begin() + span, buffer.begin() + span + *handed);
}

CString PlainPrice(double v)
{
    CString text;
    text.Format("%0.4f", v);
    return text;
}

} // namespace

TEST(PriceDifMath, TheNewestBarIsLeftOutAndTheSpanSetsTheChanges)
{
    const std::vector<double> closes{10, 11, 12, 15, 14};
    int handed = 0;
    // The 14 is left out, so the pairs are 10-11, 11-12 and 12-15. The count is 5 - 1 - span.
    EXPECT_EQ(Changes(closes, 1, FALSE, &handed), (std::vector<double>{1, 1, 3}));
    EXPECT_EQ(handed, 3);
    EXPECT_EQ(Changes(closes, 2, FALSE, &handed), (std::vector<double>{2, 4}));
    const std::vector<double> percent = Changes(closes, 1, TRUE, &handed);
    ASSERT_EQ(percent.size(), 3u);
    EXPECT_DOUBLE_EQ(percent[0], 0.1);
    EXPECT_DOUBLE_EQ(percent[1], 1.0 / 11);
    EXPECT_DOUBLE_EQ(percent[2], 0.25);
}

TEST(PriceDifMath, AZeroCloseGivesNoChangeForThePairsStartingAtIt)
{
    int handed = 0;
    const std::vector<double> percent = Changes({0, 5, 10, 0, 4, 9}, 1, TRUE, &handed);
    // The pairs are 0-5, 5-10, 10-0 and 0-4. Those starting at 0 give 0 instead of a division by
    // zero, but keep their place in the output.
    EXPECT_EQ(percent, (std::vector<double>{0, 1, -1, 0}));
}

TEST(PriceDifMath, TheSpanAgainstTheBarsUsed)
{
    const std::vector<double> closes{10, 11, 12, 15, 14};
    std::vector<double> buffer(200, 0.0);
    const struct {
        int span;
        // The count is not held at zero: 4 bars used less a span of 30 gives -26.
        int handed;
    } cases[] = {{4, 0}, {5, -1}, {30, -26}};
    for (const auto& c : cases)
        EXPECT_EQ(ComputePriceChanges(closes.data(), 5, c.span, FALSE, buffer.data()), c.handed) << c.span;
    EXPECT_EQ(ComputePriceChanges(closes.data(), 1, 1, FALSE, buffer.data()), kNoPriceChanges);
}

TEST(PriceDifMath, TheInfoTextNamesTheBinAndItsTails)
{
    // The bounds may come in either order. The last line starts one displayed step above the tail
    // bound, -2.13% + 0.01%, and takes the remaining 100 - 12.5 percent.
    EXPECT_EQ(FormatPriceDifInfo(-0.0105, -0.0213, 4.5, 12.5, TRUE, PlainPrice),
              " -2.13% to -1.05% occurs 4.50% of the time\n"
              " -2.13% or less occurs 12.50% of the time\n"
              " -2.12% or greater occurs 87.50% of the time");
    // A bin from 0 takes its upper bound for the tails.
    EXPECT_EQ(FormatPriceDifInfo(0.0, 0.01, 10, 60, TRUE, PlainPrice),
              " 0.00% to 1.00% occurs 10.00% of the time\n"
              " 1.00% or less occurs 60.00% of the time\n"
              " 1.01% or greater occurs 40.00% of the time");
    // For prices the step is 0.0001, so -1.5000 is followed by -1.4999.
    EXPECT_EQ(FormatPriceDifInfo(-1.5, -0.5, 20, 25, FALSE, PlainPrice),
              " -1.5000 to -0.5000 occurs 20.00% of the time\n"
              " -1.5000 or less occurs 25.00% of the time\n"
              " -1.4999 or greater occurs 75.00% of the time");
}
