/*
 * Checks the profit calculator in its two stages: the typed fields are read into a trade, and the
 * trade with an optional quote is turned into result rows. Reading fills in the one computed
 * field, settles commission, target and loss, and hands back the rewritten fields, so its output
 * can be read again. The results are built only from a reading whose Ok is 1, and their rows are
 * found through a table from key to row index.
 */
#include "servers/zevatools/tools/ProfitCalcMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr COLORREF kProfitTestGreen = RGB(0, 127, 0);
constexpr COLORREF kProfitTestRed = RGB(127, 0, 0);

// A consistent long position: 100 * 10 + 10 = 1010. Each test changes only the fields it is about,
// so the others can't cause a failure.
TProfitFields PositionFields()
{
    TProfitFields f;
    f.Shares = "100";
    f.Price = "10";
    f.Commission = "10";
    f.Total = "1010";
    f.Target = "5";
    f.Loss = "2.5";
    return f;
}

TProfitPriceFormat PlainFormat(const char* symbol = "ABC")
{
    TProfitPriceFormat format;
    format.Symbol = symbol;
    return format;
}

// The callback supplies 250 shares and is the source of the count when the shares field holds 0.
TProfitReading Read(const TProfitFields& f, float quote = 0, const char* symbol = "ABC")
{
    return ReadProfitFields(
        f, quote, [](double) { return 250; }, PlainFormat(symbol));
}

TEST(ProfitCalcFields, TheComputedFieldFollowsFromTheOtherThree)
{
    // A long total is shares * price + commission, a short one shares * price - commission. For a
    // commission that gives 1020 - 1000 = 20 when long and 1000 - 980 = 20 when short; for the
    // shares (1010 - 10) / 10 = 100 and (990 + 10) / 10 = 100.
    struct Case {
        int computed, isShort;
        const char* total;
        const char *shares, *price, *commission, *totalAfter;
        float invested;
    } const cases[] = {
        {kProfitTotal, 0, "", "100", "10", "10", "1010.00", 1010},
        {kProfitTotal, 1, "", "100", "10", "10", "990.00", 990},
        {kProfitCommission, 0, "1020", "100", "10", "20.00", "1020", 1020},
        {kProfitCommission, 1, "980", "100", "10", "20.00", "980", 980},
        {kProfitPrice, 0, "1010", "100", "10.00", "10", "1010", 1010},
        {kProfitPrice, 1, "990", "100", "10.00", "10", "990", 990},
        {kProfitShares, 0, "1010", "100", "10", "10", "1010.00", 1010},
        {kProfitShares, 1, "990", "100", "10", "10", "990.00", 990},
    };
    for (const Case& c : cases) {
        TProfitFields f = PositionFields();
        f.Computed = c.computed;
        f.Short = c.isShort;
        f.Total = c.total;
        // The computed field starts with a wrong number, so the expected text can only appear if
        // the reading replaces it.
        if (c.computed == kProfitShares) f.Shares = "7";
        if (c.computed == kProfitPrice) f.Price = "3";
        if (c.computed == kProfitCommission) f.Commission = "1";
        const TProfitReading r = Read(f);
        ASSERT_EQ(r.Ok, 1) << c.computed << c.isShort;
        EXPECT_EQ(r.Fields.Shares, c.shares) << c.computed << c.isShort;
        EXPECT_EQ(r.Fields.Price, c.price) << c.computed << c.isShort;
        EXPECT_EQ(r.Fields.Commission, c.commission) << c.computed << c.isShort;
        // Computing the shares also rewrites the total, to 1010.00, while computing the price or
        // the commission leaves the total as typed.
        EXPECT_EQ(r.Fields.Total, c.totalAfter) << c.computed << c.isShort;
        EXPECT_FLOAT_EQ(r.Invested, c.invested) << c.computed << c.isShort;
    }
}

TEST(ProfitCalcFields, CommissionForms)
{
    // An empty commission becomes 9.99 and a negative one 0. As a percentage, 2 means 0.02 of the
    // 1000 traded, plus the base of 1, which makes 21. The 0.5 is taken as a fraction already and
    // gives 500, not 5. In the percentage cases the typed text stays as it is.
    struct Case {
        const char* commission;
        int percentOfSale;
        const char* base;
        const char* shown;
        float value;
    } const cases[] = {
        {"", 0, "", "9.99", 9.99f},
        {"-5", 0, "", "0.00", 0},
        {"2", 1, "1", "2", 0.02f * 1000 + 1},
        {"0.5", 1, "", "0.5", 0.5f * 1000},
    };
    for (const Case& c : cases) {
        TProfitFields f = PositionFields();
        f.Commission = c.commission;
        f.PercentOfSale = c.percentOfSale;
        f.BaseCommission = c.base;
        const TProfitReading r = Read(f);
        ASSERT_EQ(r.Ok, 1) << c.commission;
        EXPECT_EQ(r.Fields.Commission, c.shown) << c.commission;
        EXPECT_FLOAT_EQ(r.Trade.EntryCommission, c.value) << c.commission;
    }
}

TEST(ProfitCalcFields, TargetsAndLimitsBecomePercentages)
{
    // A percentage may be typed as 5, 5.00% or .05, and the sign of a loss is dropped. Cash is set
    // against the amount invested: 100 / 1000 = 10%, with no commission to alter it. An exit price
    // is set against the entry price: 10.5 / 10 gives 5%. For a short position the target lies
    // below the entry and the loss above it.
    struct Case {
        int isShort;
        const char* commission;
        const char* target;
        int targetUnit;
        const char* loss;
        int lossUnit;
        const char *targetShown, *lossShown;
    } const cases[] = {
        {0, "10", "5", kProfitPercent, "2.5", kProfitPercent, "5.00%", "2.50%"},
        {0, "10", "5.00%", kProfitPercent, "-2.50%", kProfitPercent, "5.00%", "2.50%"},
        {0, "10", ".05", kProfitPercent, ".025", kProfitPercent, "5.00%", "2.50%"},
        {0, "0", "100", kProfitCash, "$25", kProfitCash, "10.00%", "2.50%"},
        {0, "10", "10.5", kProfitExitPrice, "9.75", kProfitExitPrice, "5.00%", "2.50%"},
        {1, "10", "9.5", kProfitExitPrice, "10.25", kProfitExitPrice, "5.00%", "2.50%"},
    };
    for (const Case& c : cases) {
        TProfitFields f = PositionFields();
        f.Short = c.isShort;
        f.Commission = c.commission;
        f.Target = c.target;
        f.TargetUnit = c.targetUnit;
        f.Loss = c.loss;
        f.LossUnit = c.lossUnit;
        const TProfitReading r = Read(f);
        ASSERT_EQ(r.Ok, 1) << c.target;
        EXPECT_EQ(r.Fields.Target, c.targetShown) << c.target;
        EXPECT_EQ(r.Fields.Loss, c.lossShown) << c.target;
        // The unit has to change together with the text; if it stayed at cash, the next reading
        // would take 5.00% for an amount of money.
        EXPECT_EQ(r.Fields.TargetUnit, kProfitPercent);
        EXPECT_EQ(r.Fields.LossUnit, kProfitPercent);
        // A second run over what the first wrote keeps it.
        const TProfitReading again = Read(r.Fields);
        EXPECT_EQ(again.Fields.Target, c.targetShown) << c.target;
        EXPECT_EQ(again.Fields.Loss, c.lossShown) << c.target;
    }
}

TEST(ProfitCalcFields, PriceSharesAndFailures)
{
    TProfitFields f = PositionFields();
    f.Price = "";
    // An empty price is taken from the quote. The symbol decides the decimals: two for ABC, four
    // for ABCD.
    EXPECT_EQ(Read(f, 12.5f, "ABC").Fields.Price, "12.50");
    EXPECT_EQ(Read(f, 12.5f, "ABCD").Fields.Price, "12.5000");
    // With neither a typed price nor a quote the reading fails, and it carries a message and the
    // field that goes with it.
    const TProfitReading noPrice = Read(f, 0);
    EXPECT_EQ(noPrice.Ok, 0);
    EXPECT_STREQ(noPrice.Message, kProfitNoPrice);
    EXPECT_EQ(noPrice.FocusField, 4076);

    f = PositionFields();
    f.Shares = "0";
    // Shares of 0 are no failure: the count comes from the callback and is written back into the
    // field.
    const TProfitReading sized = Read(f);
    EXPECT_EQ(sized.Fields.Shares, "250");
    EXPECT_FLOAT_EQ(sized.Trade.Shares, 250);

    f = PositionFields();
    f.Target = "0";
    const TProfitReading noTarget = Read(f);
    EXPECT_EQ(noTarget.Ok, 0);
    EXPECT_STREQ(noTarget.Message, kProfitNoTarget);
    EXPECT_EQ(noTarget.FocusField, 4042);

    // A price computed over no shares fails without a message.
    f = PositionFields();
    f.Computed = kProfitPrice;
    f.Shares = "0";
    // Read can't be used here because its callback would supply 250 shares. With 0 the division
    // for the price has no result.
    const TProfitReading silent = ReadProfitFields(
        f, 0, [](double) { return 0; }, PlainFormat());
    EXPECT_EQ(silent.Ok, 0);
    // A caller has to expect Ok of 0 with a null message and test the pointer before showing it.
    EXPECT_EQ(silent.Message, nullptr);
}

TEST(ProfitCalcResults, ExitAndStopOfAPosition)
{
    const TProfitReading r = Read(PositionFields());
    ASSERT_EQ(r.Ok, 1);
    EXPECT_FLOAT_EQ(r.Invested, 1010);
    // The commission is added to the wanted gain: 5% + 10 / 1000 = 6%. Selling at 10.60 then
    // brings 1060, which is 50 above the 1010 paid.
    EXPECT_NEAR(r.TargetFraction, 0.06, 1e-6);
    const TProfitResults results = BuildProfitResults(r, {}, PlainFormat());
    EXPECT_NEAR(results.ExitPrice, 10.60, 1e-5);
    // The stop takes no account of the commission: 10 * (1 - 0.025) = 9.75. The loss does, with
    // 975 - 1010 = -35.
    EXPECT_NEAR(results.StopPrice, 9.75, 1e-5);
    // RowOfKey holds an index into Rows and is negative for a key that isn't shown, so it may be
    // cast and used only for rows known to be present.
    const TProfitRow& exit = results.Rows[static_cast<size_t>(results.RowOfKey[8])];
    const TProfitRow& stop = results.Rows[static_cast<size_t>(results.RowOfKey[9])];
    EXPECT_EQ(exit.Dollar.Text, "10.600");
    EXPECT_EQ(exit.Dollar.Color, kProfitTestGreen);
    EXPECT_EQ(stop.Dollar.Text, "9.750");
    EXPECT_EQ(stop.Dollar.Color, kProfitTestRed);
    const TProfitRow& profit = results.Rows[static_cast<size_t>(results.RowOfKey[5])];
    EXPECT_EQ(profit.Dollar.Text, "50.00");
    EXPECT_EQ(profit.Dollar.Color, kProfitTestGreen);
    const TProfitRow& loss = results.Rows[static_cast<size_t>(results.RowOfKey[6])];
    EXPECT_EQ(loss.Dollar.Text, "-35.00");
    EXPECT_EQ(loss.Dollar.Color, kProfitTestRed);
    EXPECT_EQ(results.Rows[static_cast<size_t>(results.RowOfKey[2])].Dollar.Text, "1010.000");
}

TEST(ProfitCalcResults, RowsFollowTheQuote)
{
    const TProfitReading r = Read(PositionFields());
    // A present quote adds the keys 1, 3 and 4, extended data adds 10 to 12, and neither depends
    // on the other. The rows stay in ascending key order.
    struct Case {
        int present, extended;
        std::vector<int> keys;
    } const cases[] = {
        {0, 0, {0, 2, 5, 6, 7, 8, 9}},
        {1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {0, 1, {0, 2, 5, 6, 7, 8, 9, 10, 11, 12}},
        {1, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        TProfitQuote quote;
        quote.Present = c.present;
        // The price is set in all four cases, so the rows must follow the Present flag and not a
        // price other than zero.
        quote.Last = 11;
        quote.Extended = c.extended;
        quote.High52 = 15;
        quote.Low52 = 8;
        const TProfitResults results = BuildProfitResults(r, quote, PlainFormat());
        std::vector<int> keys;
        for (const TProfitRow& row : results.Rows)
            keys.push_back(row.Key);
        EXPECT_EQ(keys, c.keys) << c.present << c.extended;
        for (int key = 0; key < kProfitRowKeys; ++key) {
            const bool shown = std::find(c.keys.begin(), c.keys.end(), key) != c.keys.end();
            EXPECT_EQ(results.RowOfKey[key] >= 0, shown) << key;
        }
    }
    TProfitQuote quote;
    quote.Present = 1;
    quote.Last = 11;
    const TProfitResults withQuote = BuildProfitResults(r, quote, PlainFormat());
    const TProfitRow& current = withQuote.Rows[static_cast<size_t>(withQuote.RowOfKey[4])];
    // 100 shares at 11 are worth 1100, less the 1010 invested.
    EXPECT_EQ(current.Dollar.Text, "90.00");
    EXPECT_EQ(current.Dollar.Color, kProfitTestGreen);
    EXPECT_EQ(withQuote.Rows[static_cast<size_t>(withQuote.RowOfKey[1])].Dollar.Text, "11.000");
}

} // namespace
