#include "servers/zevaviews/FundamentalsModel.h"

#include <gtest/gtest.h>

namespace {

TFundamentalsFigures AllValid()
{
    TFundamentalsFigures f;
    for (int i = 0; i < kPartialScores; ++i)
        f.PartialValid[i] = 1;
    f.NetProfitMarginValid = f.BookValueValid = f.DebtRatioValid = f.ReturnOnEquityValid = 1;
    f.OperatingMarginValid = f.BetaValid = f.PublicSharesValid = f.AvgDailyVolumeValid = 1;
    f.BookValue = 10;
    f.CurrentToBookRatio = 1.5;
    f.LiquidityRatio = 2;
    f.Beta = 1;
    f.AvgDailyVolume = 1000000;
    return f;
}

} // namespace

TEST(FundamentalsModel, BetaVolumeAndIncomeRules)
{
    struct Case {
        const char* what;
        void (*edit)(TFundamentalsFigures&);
        int row;
        const char* value;
        COLORREF colour;
        const char* remark;
    } cases[] = {
        {"beta 2", [](TFundamentalsFigures& f) { f.Beta = 2; }, 20, "2.00", kFundamentalsGreen, ""},
        {"beta 2.01", [](TFundamentalsFigures& f) { f.Beta = 2.01; }, 20, "2.01", kFundamentalsRed,
         "High Beta, Potentially Greater Risk"},
        {"beta 0.2", [](TFundamentalsFigures& f) { f.Beta = 0.2; }, 20, "0.20", kFundamentalsGreen,
         "Very Low Beta: Potential Slow Mover"},
        {"beta below 0", [](TFundamentalsFigures& f) { f.Beta = -0.5; }, 20, "-0.50", kFundamentalsRed,
         "Very Low Beta: Potential Slow Mover"},
        {"volume 499999", [](TFundamentalsFigures& f) { f.AvgDailyVolume = 499999; }, 26, "499,999",
         kFundamentalsRed, "Low Volume - Potential Slow Mover"},
        {"volume 500000", [](TFundamentalsFigures& f) { f.AvgDailyVolume = 500000; }, 26, "500,000",
         kFundamentalsGreen, ""},
        {"P/E below 0", [](TFundamentalsFigures& f) { f.PERatio = -3; }, 14, "(No Income)", kFundamentalsRed,
         nullptr},
        {"P/E", [](TFundamentalsFigures& f) { f.PERatio = 15.5; }, 14, "15.50%", kFundamentalsBlack, nullptr},
        {"under book", [](TFundamentalsFigures& f) { f.CurrentToBookRatio = 0.8; }, 13, "80.00%",
         kFundamentalsGreen, "Currently Under Book Value"},
        {"under book without book value",
         [](TFundamentalsFigures& f) {
             f.CurrentToBookRatio = 0.8;
             f.BookValue = 0;
         },
         13, "80.00%", kFundamentalsRed, "Currently Over Book Value"},
        {"losing money", [](TFundamentalsFigures& f) { f.NetProfitMargin = -2; }, 11, "-2.00%",
         kFundamentalsRed, "Company is Losing Money!"},
        {"making a little", [](TFundamentalsFigures& f) { f.NetProfitMargin = 0.5; }, 11, "0.50%",
         kFundamentalsBlack, "Company is Making Money"},
        {"no beta", [](TFundamentalsFigures& f) { f.BetaValid = 0; }, 20, "N/A", kFundamentalsBlack, ""},
        {"no partial score", [](TFundamentalsFigures& f) { f.PartialValid[2] = 0; }, 4, "N/A",
         kFundamentalsBlack, nullptr},
        {"strong score", [](TFundamentalsFigures& f) { f.TotalScore = 0.7; }, 0, "70.00%", kFundamentalsGreen,
         nullptr},
        {"weak score", [](TFundamentalsFigures& f) { f.TotalScore = -0.7; }, 0, "-70.00%", kFundamentalsRed,
         nullptr},
        {"short consensus", [](TFundamentalsFigures& f) { f.ShortToPublicRatio = 0.05; }, 25, "5.00%",
         kFundamentalsRed, "May Reflect Negative Consensus"},
        {"no short flag", [](TFundamentalsFigures& f) { f.PartialValid[6] = 0; }, 24, "N/A",
         kFundamentalsBlack, nullptr},
    };
    for (const Case& c : cases) {
        TFundamentalsFigures f = AllValid();
        c.edit(f);
        const auto rows = FundamentalsRows(f);
        const TFundamentalsRow& r = rows[static_cast<size_t>(c.row)];
        EXPECT_EQ(r.value.text, CString(c.value)) << c.what;
        EXPECT_EQ(r.value.colour, c.colour) << c.what;
        EXPECT_EQ(r.hasRemark, c.remark != nullptr) << c.what;
        if (c.remark) {
            EXPECT_EQ(r.remark.text, CString(c.remark)) << c.what;
            EXPECT_EQ(r.remark.colour, *c.remark ? c.colour : kFundamentalsBlack) << c.what;
        }
    }
}

TEST(FundamentalsModel, TheLastUpdateAndTheFixedTexts)
{
    TFundamentalsFigures f = AllValid();
    EXPECT_EQ(FundamentalsRows(f)[29].remark.text, CString("N/A"));
    f.LastUpdate = CTime(2020, 4, 17, 16, 5, 0);
    EXPECT_EQ(FundamentalsRows(f)[29].remark.text, f.LastUpdate.Format("%x %#I:%M %p"));
    EXPECT_STREQ(kFundamentalsDescriptions[10], " Fundamental Details");
    EXPECT_STREQ(kFundamentalsInformation[21], "Percent of Float Held by Institutions");
    EXPECT_STREQ(kFundamentalsDescriptions[29], "Last Update");
}

TEST(FundamentalsModel, TheExportTitleHoldsNoPathCharacters)
{
    EXPECT_EQ(FundamentalsExportTitle("A.B/C Inc", "ABC"), CString("ABC Inc's Fundamentals"));
    EXPECT_EQ(FundamentalsExportTitle("Back\\slash\tCo.", "X"), CString("BackslashCo's Fundamentals"));
    EXPECT_EQ(FundamentalsExportTitle("", "BRK.B"), CString("BRKB's Fundamentals"));
}
