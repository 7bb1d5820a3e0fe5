/*
 * Tests the last sale window, a list of recent trades with the newest in row 0. Quotes enter one
 * at a time through AddSale, in bulk through FillFromBuffer or from a worker through
 * QueueLevel1Quote, and the tests then read rows, texts and colours. The trade count in a quote
 * decides whether it is new, so each sale meant to be listed needs a count of its own. Columns
 * depend on the investment's security type, which must be set before Make builds the dialog.
 */
#include "graphs/LastSaleDlg.h"

#include <gtest/gtest.h>

#include <memory>

#include "graphs/tests/RealTimeTestKit.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ColorScheme.h"

using rttest::Sale;

namespace {

class LastSaleDlg : public rttest::TRealTimeTest<CLastSaleDlg> {
protected:
    void SetUp() override
    {
        TRealTimeTest::SetUp();
        // Gives the tests a known type with the volume column; a test that wants another
        // overwrites it before calling Make.
        m_investment.SecurityType = 0;
    }
    CLastSaleDlg& Make(const char* title = "ACME Corp", int priceFormat = 0)
    {
        // The dialog keeps its place in m_dialog, so a second Make in one test destroys the first
        // one and leaves references to it dangling.
        m_dialog =
            std::make_unique<CLastSaleDlg>(title, nullptr, &m_investment, priceFormat, 0, 0, &m_parent);
        EXPECT_TRUE(m_dialog->IsCreated());
        return *m_dialog;
    }
    CListCtrlExt& List() { return m_dialog->GetList(); }
    // The cell is used without a null check, so the row and column must exist.
    COLORREF Back(int row, int column) { return List().GetCell(row, column)->crBk; }
    CString Text(int row, int column) { return List().GetItemText(row, column); }
};

TEST_F(LastSaleDlg, SalesBecomeRowsColouredByTheDirectionOfTheChange)
{
    CLastSaleDlg& d = Make();
    ASSERT_EQ(List().GetColumnCount(), 3);
    struct Step {
        float last;
        COLORREF row;
        COLORREF trend;
    };
    constexpr COLORREF A = CLastSaleDlg::kRowColorA, B = CLastSaleDlg::kRowColorB;
    // The row colour alternates when the price changes: 10.0 to 10.5 turns A into B, the repeated
    // 10.5 keeps B, and 10.25 turns it back to A. The price column mixes in the colour of the
    // direction, which the repeated price inherits from the rise before it.
    const Step steps[] = {
        {10.0f, A, A},                         // the first sale has no direction
        {10.5f, B, CLastSaleDlg::kRiseColor},  // a rise
        {10.5f, B, CLastSaleDlg::kRiseColor},  // unchanged: colours stay
        {10.25f, A, CLastSaleDlg::kFallColor}, // a fall
    };
    // Raised before each sale, so the four carry the counts 2 to 5 and none is taken for a repeat.
    int trades = 1;
    for (const Step& s : steps) {
        ++trades;
        d.AddSale(Sale(s.last, 100, trades, 1000 + trades * 100));
        EXPECT_EQ(Back(0, 0), s.row) << s.last;
        EXPECT_EQ(Back(0, 1), s.row) << s.last;
        EXPECT_EQ(Back(0, 2), BlendColors(s.trend, s.row, 0.45)) << s.last;
    }
    EXPECT_EQ(d.GetRowCount(), 4);
    EXPECT_EQ(Text(0, 2), CString("10.2500"));
    EXPECT_EQ(Text(0, 1), CString("100"));
}

TEST_F(LastSaleDlg, ARepeatedTradeCountOrAQuoteWithoutATradeIsNotListed)
{
    CLastSaleDlg& d = Make();
    d.AddSale(Sale(10.0f, 100, 7, 5000));
    // Price and size differ, yet the count is still 7, so this is the trade already listed and the
    // row keeps 10.0000.
    d.AddSale(Sale(10.5f, 200, 7, 5200));
    TFinancialQuote quote = Sale(10.6f, 0, 8, 5300);
    // The quote has a new count and a new price; a zero status marks it as no trade, and that
    // keeps it out.
    quote.QuoteStatusC = 0;
    d.AddSale(quote);
    EXPECT_EQ(d.GetRowCount(), 1);
    EXPECT_EQ(Text(0, 2), CString("10.0000"));
}

TEST_F(LastSaleDlg, WithOnlyChangesARepeatedPriceRewritesOnlyTheTopRow)
{
    CLastSaleDlg& d = Make();
    d.AddSale(Sale(10.0f, 100, 1, 5000, 1000));
    d.ToggleOnlyShowChangeInPrice();
    ASSERT_TRUE(d.IsOnlyShowChange());
    const CString firstTime = Text(0, 0);
    d.AddSale(Sale(10.0f, 300, 2, 5300, 1005));
    EXPECT_EQ(d.GetRowCount(), 1);
    // The shares of the top row sum the trades at its price; its time is the latest.
    EXPECT_EQ(Text(0, 1), CString("400"));
    EXPECT_NE(Text(0, 0), firstTime);
    d.AddSale(Sale(10.1f, 50, 3, 5350, 1006));
    EXPECT_EQ(d.GetRowCount(), 2);
}

TEST_F(LastSaleDlg, TheTwentyFirstSaleRemovesTheOldest)
{
    CLastSaleDlg& d = Make();
    // Prices run from 10.00 to 10.20. With 20 rows kept, the first sale at 10.00 is the one
    // dropped, so the last row is 10.01.
    for (int i = 0; i < 21; ++i)
        d.AddSale(Sale(10.0f + i * 0.01f, 100, i + 1, 1000 + i * 100));
    EXPECT_EQ(d.GetRowCount(), CLastSaleDlg::kDefaultMaxRows);
    EXPECT_EQ(List().GetItemCount(), CLastSaleDlg::kDefaultMaxRows);
    EXPECT_EQ(Text(0, 2), CString("10.2000"));
    EXPECT_EQ(Text(19, 2), CString("10.0100"));
}

TEST_F(LastSaleDlg, AForexInvestmentShowsTimeAndPriceWithFiveDecimals)
{
    // Set before Make, because the dialog already has its two columns when Make returns.
    m_investment.SecurityType = 4;
    CLastSaleDlg& d = Make();
    ASSERT_EQ(List().GetColumnCount(), 2);
    EXPECT_TRUE(d.IsNoVolumeMode());
    // Forex quotes carry no volume; those of another source are always listed.
    d.AddSale(Sale(1.08123f, 0, 1, 0, 1700000000, 0));
    EXPECT_EQ(Text(0, 1), CString("1.08123"));
}

TEST_F(LastSaleDlg, TheCaptionNamesTheInvestmentOrTheTrend)
{
    CString text;
    Make("ACME Corp").GetWindowText(text);
    EXPECT_EQ(text, CString("ACME Corp : Last Sale"));
    Make("").GetWindowText(text);
    EXPECT_EQ(text, CString("Trend Details"));
}

TEST_F(LastSaleDlg, MillisecondsShowOnlyForAFractionalTimeWithTheOptionOn)
{
    CLastSaleDlg& d = Make();
    // A quarter of a second gives the time a fraction to show.
    const CTimeEx time(CTime(1700000000), 0.25);
    const CString plain = time.GetTime().Format("%H:%M:%S");
    d.AddSale(Sale(10.0f, 100, 1, 1000, 1700000000, 1, 0.25));
    EXPECT_EQ(d.FormatSaleTime(time), plain);
    d.SetShowTimeInMilliseconds(1);
    EXPECT_EQ(d.FormatSaleTime(time), time.Format("%H:%M:%S.f"));
    EXPECT_NE(d.FormatSaleTime(time), plain);
    // The option is still on and the formatted time still has its fraction, but the latest sale
    // had none, so times go back to the plain form. The result depends on the last sale added as
    // well as on the option.
    d.AddSale(Sale(10.0f, 100, 2, 1100, 1700000000, 0, 0.0));
    EXPECT_EQ(d.FormatSaleTime(time), plain);
}

TEST_F(LastSaleDlg, FillingFromTheHistoryAddsTheNewestTradesOldestFirst)
{
    CLastSaleDlg& d = Make();
    // Newest first: three trades with a quote between them.
    TFinancialQuote history[4] = {Sale(10.3f, 100, 4, 1300), Sale(10.2f, 100, 3, 1200),
                                  Sale(10.1f, 0, 2, 1100), Sale(10.0f, 100, 1, 1000)};
    history[2].QuoteStatusC = 0;
    // The buffer is walked from its end, so that the newest trade is added last and lands in row
    // 0. Of the four entries the one with zero status is passed over, which leaves three rows.
    d.FillFromBuffer(history, 4, 20);
    ASSERT_EQ(d.GetRowCount(), 3);
    EXPECT_EQ(Text(0, 2), CString("10.3000"));
    EXPECT_EQ(Text(2, 2), CString("10.0000"));
    // A list with rows is left alone.
    d.FillFromBuffer(history, 4, 20);
    EXPECT_EQ(d.GetRowCount(), 3);
}

TEST_F(LastSaleDlg, TheMillisecondsToggleIsStoredAndToldToTheParent)
{
    CLastSaleDlg& d = Make();
    rttest::ExpectMillisecondsToggle(d, m_parent, "LastSaleDlg", 12);
    EXPECT_EQ(d.GetShowTimeInMilliseconds(), 1);
}

TEST_F(LastSaleDlg, QuotesFromTheWorkerReachTheList)
{
    CLastSaleDlg& d = Make();
    const TFinancialQuote sale = Sale(12.5f, 100, 1, 1000);
    d.QueueLevel1Quote(&sale);
    // Queueing returns before the row exists, so the test serves messages until it appears instead
    // of checking at once.
    ASSERT_TRUE(rttest::WaitServing([&] { return d.GetRowCount() == 1; }));
    EXPECT_EQ(Text(0, 2), CString("12.5000"));
}

TEST_F(LastSaleDlg, WithAPortfolioThePlacementKeyNamesSymbolAndChecksum)
{
    // The portfolio name must be in the profile before the key is asked for. The expected key is
    // spelled out in full, so a changed checksum, which would give stored placements another name,
    // fails here.
    WriteProfileString("Open", "PortfolioName", "abcd");
    EXPECT_EQ(Make().GetPositionKey(), CString("ACME-LS-11077"));
}

} // namespace
