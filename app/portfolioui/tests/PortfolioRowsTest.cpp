/*
 * Checks what the portfolio list shows by sending cell requests straight to the view and reading
 * back the text, colours, image, font and answer code. A table of cases covers single cells: each
 * case alters the portfolio, asks for one cell and compares the whole reply. The remaining tests
 * handle what doesn't fit a table, such as pixels drawn for the trend cell, backgrounds that
 * depend on options, and the painted position of neighbouring texts. They rest on one small
 * portfolio with known row numbers and on a column set in which the list column equals the column
 * kind.
 */
#include "app/portfolioui/PortfoliosView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/portfolioui/TrendChart.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "platform/core/Clock.h"
#include "platform/gui/DC.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/TextOutHook.h"
#include "uilib/ColorScheme.h"

namespace {

// Names the row instead of numbering it, so the cases don't depend on the layout; RowOf turns the
// name into a list row.
enum class ERowsCaseRow { ExpandedGroup, Investment, Totals, CollapsedGroup };

// A COLORREF holds blue, green and red from the high byte down, so 0x0000F5 is a red and 0x00D6FF
// is full red with much green, an amber.
constexpr COLORREF kRowsGreen = 0x007F00;
constexpr COLORREF kRowsRed = 0x0000F5;
constexpr COLORREF kRowsNa = 0x414141;
constexpr COLORREF kRowsAmber = 0x00D6FF;
constexpr COLORREF kRowsPink = 0x7D7DFF;
constexpr COLORREF kRowsYellow = 0x00FFFF;
// Lies outside the 24 bits of a real colour, so it can't be mistaken for an expected one. The
// image marker is -100 because -1 is itself an expected value, a cell without an image.
constexpr COLORREF kAnyBackground = 0xFFFFFFFF;
constexpr int kAnyImage = -100;

// One cell and its expected reply. Id is the column kind and, with the identity order, the list
// column too. A null Text skips the text check, while an empty one demands a blank cell. The last
// two fields have defaults, so most cases leave them out.
struct TRowsCase {
    const char* Name;
    ERowsCaseRow Row;
    int Id;
    std::function<void(CZEVAPortfolioInvestment&, CPortfolioGroup&)> Setup;
    const char* Text;
    COLORREF Colour;
    int Image;
    BOOL Bold;
    int Alignment;
    LRESULT Answer;
    COLORREF Background = kAnyBackground;
    BOOL Selected = FALSE;
};

// Lets gtest name a failing case; without it the parameter would be printed as raw bytes.
std::ostream& operator<<(std::ostream& out, const TRowsCase& c)
{
    return out << c.Name;
}

// Every kind shown, list column = kind.
bool RowsAllShown(int)
{
    return true;
}

class PortfolioRowsFixture : public pvtest::ViewFixture {
protected:
    // Group 1 (expanded) with AAA and BBB, group 2 (collapsed) with CCC.
    void MakeRowsView()
    {
        m_aaa = pvtest::AddInvestment(m_portfolio, 0, "AAA");
        pvtest::AddInvestment(m_portfolio, 0, "BBB");
        pvtest::AddInvestment(m_portfolio, 1, "CCC");
        m_portfolio.GetGroup(1)->SetExpanded(0);
        MakeView();
        ASSERT_TRUE(
            m_view->InstallColumnSet(FormatShownColumns(RowsAllShown), FormatIdentityColumnOrder(), "All"));
        m_view->RebuildColumns();
    }
    // The fixed numbers hold for the portfolio of MakeRowsView; a further investment in group 1
    // would move the totals and the second group down.
    int RowOf(ERowsCaseRow row)
    {
        switch (row) {
        case ERowsCaseRow::ExpandedGroup: return 0;
        case ERowsCaseRow::Investment: return m_portfolio.GetInvestmentRow(m_aaa);
        case ERowsCaseRow::Totals: return 3;
        case ERowsCaseRow::CollapsedGroup: return 4;
        }
        return -1;
    }
    // The font is cleared each time, so one found afterwards was set by this request. The tests
    // expect 1 for a cell with its contents filled in, 2 for one the view has drawn itself, and 3
    // for one left to the list.
    LRESULT Ask(stListCellRequest& request, int row, int column, BOOL selected = FALSE)
    {
        request.nItem = row;
        request.nSubItem = column;
        request.bSelected = selected;
        request.pFont = nullptr;
        return m_view->UpdateListRows(&request);
    }
    CZEVAPortfolioInvestment* m_aaa = nullptr;
};

// A Wednesday, 11:00 in New York: bar counts and day ages run from a fixed now.
constexpr int64_t kRowsNow = 1700064000;

// WithParamInterface adds the parameter without a second gtest base class, so the ordinary fixture
// can be reused for the table.
class PortfolioRowsTable : public PortfolioRowsFixture, public ::testing::WithParamInterface<TRowsCase> {
protected:
    pvtest::ScopedNewYorkTime m_zone;
    QxFixedNowScope m_now{kRowsNow};
};

// One-minute bars and a training time counted back from the current time. With 0 seconds the
// confidence shows unreduced, and the cases use that to test the colour limits: 66 is red, 67
// amber and 75 green.
void WithPredictionTrained(CZEVAPortfolioInvestment& inv, int confidence, int secondsAgo)
{
    inv.DataBarSpan = CTimeSpan(60);
    inv.PredSysResults.StatInt = confidence;
    inv.PredSysResults.ResultTime = CTime(CTime::GetCurrentTime().GetTime() - secondsAgo);
}

// Trained as far back as the bar count of the investment's one-minute bars makes the given number.
void WithPredictionTrainedBarsAgo(CZEVAPortfolioInvestment& inv, int confidence, int bars)
{
    WithPredictionTrained(inv, confidence, 0);
    // Goes back a minute at a time and asks the investment's own count, so no assumption is made
    // here about which minutes count as bars. Five bars take a confidence of 80 down to 78 in the
    // table.
    for (int seconds = 60; inv.PredSysResults.GetBarsSinceTraining(inv.DataBarSpan) != bars; seconds += 60) {
        // Ends the search after a day, so a bar count that is never reached fails the test instead
        // of looping for ever.
        ASSERT_LT(seconds, 86400);
        inv.PredSysResults.ResultTime = CTime(CTime::GetCurrentTime().GetTime() - seconds);
    }
}

const auto kNoSetup = [](CZEVAPortfolioInvestment&, CPortfolioGroup&) {};

// The volume cases sit on both sides of the colour limits and show that rounding comes first: 1114
// of 1000 is 111.4, shown as 111.00% in green, while 1104 gives 110.00% without a colour. Likewise
// 896 rounds up to a plain 90.00% and 894 down to a red 89.00%. Flat days and equal yearly figures
// leave a range of 0 to divide by. The group named with per cent signs shows that a name is never
// used as a format string.
const TRowsCase kRowsCases[] = {
    {"ExpandedGroupLeavesOtherIdsBlank", ERowsCaseRow::ExpandedGroup, 3, kNoSetup, "", 0, -1, FALSE, 0, 1},
    {"ExpandedGroupName", ERowsCaseRow::ExpandedGroup, 1, kNoSetup, "Group 1", 0, -1, TRUE, 0, 1},
    {"ExpandedGroupImage", ERowsCaseRow::ExpandedGroup, 0, kNoSetup, "", 0, 2, FALSE, 0, 1},
    {"CollapsedGroupNameAndCount", ERowsCaseRow::CollapsedGroup, 1, kNoSetup, "Group 2 (1)", 0, -1, TRUE, 0,
     1},
    {"CollapsedGroupNameWithPercentShowsLiterally", ERowsCaseRow::CollapsedGroup, 1,
     [](CZEVAPortfolioInvestment&, CPortfolioGroup& g) { g.Name = "100%s %d"; }, "100%s %d (1)", 0, -1, TRUE,
     0, 1},
    {"ArchiveGroupIsGreyNotBold", ERowsCaseRow::CollapsedGroup, 1,
     [](CZEVAPortfolioInvestment&, CPortfolioGroup& g) { g.Name = "Old Archive"; }, "Old Archive (1)",
     0x5F5F5F, -1, FALSE, 0, 1},
    {"GroupTotalsWithoutSharesStayBlank", ERowsCaseRow::CollapsedGroup, 51, kNoSetup, "", 0, -1, FALSE, 2, 1},
    {"TotalsRowTitle", ERowsCaseRow::Totals, 1, kNoSetup, " Totals:", 0, -1, TRUE, 0, 1},
    {"UnknownEarningsAreNa", ERowsCaseRow::Investment, 38,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { i.QuoteStatusB = 1; }, "na", kRowsNa, -1, FALSE, 2,
     1},
    {"TimeWithoutLastPriceIsNa", ERowsCaseRow::Investment, 8, kNoSetup, "na", kRowsNa, -1, FALSE, 1, 1},
    {"DaysPositionOfAFlatDay", ERowsCaseRow::Investment, 19,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { i.Low = i.High = i.LastPrice = 5; }, "0.00%", 0, -1,
     FALSE, 2, 1},
    {"WeekPositionOfEqualFigures", ERowsCaseRow::Investment, 36,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { i.Week52Low = i.Week52High = i.LastPrice = 10; },
     "-100.00%", kRowsRed, -1, FALSE, 2, 1},
    {"EstVolume1114", ERowsCaseRow::Investment, 25,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { i.EstVolume = 1114, i.AvgVolume = 1000; }, "111.00%",
     kRowsGreen, -1, FALSE, 2, 1},
    {"EstVolume1104", ERowsCaseRow::Investment, 25,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { i.EstVolume = 1104, i.AvgVolume = 1000; }, "110.00%",
     0, -1, FALSE, 2, 1},
    {"EstVolume896", ERowsCaseRow::Investment, 25,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { i.EstVolume = 896, i.AvgVolume = 1000; }, "90.00%",
     0, -1, FALSE, 2, 1},
    {"EstVolume894", ERowsCaseRow::Investment, 25,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { i.EstVolume = 894, i.AvgVolume = 1000; }, "89.00%",
     kRowsRed, -1, FALSE, 2, 1},
    {"RealTimePredictorUp", ERowsCaseRow::Investment, 26,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) {
         // Both flags are set here, the use of the predictor and its readiness; the flat case
         // below sets them too and keeps a signal of 0.
         i.UseRealTimeNet = i.RealTimeNetReady = 1;
         // 0.45 is half of 0.9, so the text is +50.00% and the colour lies halfway between amber
         // and green.
         i.RealTimeNetSignal = 0.45f;
     },
     "+50.00%", BlendColors(kRowsAmber, 0x00FF00, 0.45f / 0.9f), -1, TRUE, 2, 1},
    {"RealTimePredictorFlat", ERowsCaseRow::Investment, 26,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { i.UseRealTimeNet = i.RealTimeNetReady = 1; },
     "0.00%", kRowsAmber, -1, TRUE, 2, 1},
    {"Confidence66", ERowsCaseRow::Investment, 53,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { WithPredictionTrained(i, 66, 0); }, "66%", kRowsRed,
     20, TRUE, 1, 1},
    {"Confidence67", ERowsCaseRow::Investment, 53,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { WithPredictionTrained(i, 67, 0); }, "67%",
     kRowsAmber, 21, TRUE, 1, 1},
    {"Confidence75", ERowsCaseRow::Investment, 53,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { WithPredictionTrained(i, 75, 0); }, "75%",
     kRowsGreen, 22, TRUE, 1, 1},
    {"ConfidenceFiveBarsOld", ERowsCaseRow::Investment, 53,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { WithPredictionTrainedBarsAgo(i, 80, 5); }, "78%",
     kRowsGreen, 22, TRUE, 1, 1},
    {"TrainingOneDayOldIsYellow", ERowsCaseRow::Investment, 60,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { WithPredictionTrained(i, 80, 86400 + 60); }, nullptr,
     0, -1, FALSE, 2, 1, kRowsYellow},
    {"TrainingTwoDaysOldIsPink", ERowsCaseRow::Investment, 60,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { WithPredictionTrained(i, 80, 2 * 86400 + 60); },
     nullptr, 0, -1, FALSE, 2, 1, kRowsPink},
    {"NoTradeResultsWithAFileIsNa", ERowsCaseRow::Investment, 61,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { i.PredictionFile = "/tmp/a.zvn"; }, "na", kRowsNa,
     -1, FALSE, 0, 1},
    {"NoTradeResultsWithoutAFileIsBlank", ERowsCaseRow::Investment, 61, kNoSetup, "", 0, -1, FALSE, 0, 1},
    {"ANewBuySignalIsMarked", ERowsCaseRow::Investment, 61,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) {
         // The result time and the transaction's date are both the fixed now, which makes the
         // signal a new one. The transaction's action is left at its default, and the cell shows
         // it as a buy.
         i.TradeSysResults.HoldingLimit = 50;
         i.TradeSysResults.SetResultsTime(CTime::GetCurrentTime().GetTime());
         TTransaction t;
         t.Date = CTime::GetCurrentTime();
         i.TradeSysResults.Transactions.AddTransaction(t);
     },
     "Buy on AAA", kRowsGreen, 6, TRUE, 0, 1},
    {"TradeConfidenceWithoutResultsNeedsAFile", ERowsCaseRow::Investment, 62,
     [](CZEVAPortfolioInvestment& i, CPortfolioGroup&) { i.PredictionFile = "/tmp/a.zvn"; }, "0%", 0, 20,
     TRUE, 1, 1},
};

} // namespace

// The case's setup runs after the view is built, so the reply has to come from the portfolio as it
// stands at the request, not from values copied earlier.
TEST_P(PortfolioRowsTable, Cell)
{
    MakeRowsView();
    const TRowsCase& c = GetParam();
    const int row = RowOf(c.Row);
    CPortfolioGroup* group = nullptr;
    CZEVAPortfolioInvestment* item = nullptr;
    int totals = 0;
    // Fills in the group for investment rows as well as for group rows, so the setup can be given
    // a group in every case.
    ASSERT_TRUE(m_portfolio.GetRowItem(row, &group, &item, &totals));
    c.Setup(*m_aaa, *group);
    stListCellRequest request;
    EXPECT_EQ(Ask(request, row, c.Id, c.Selected), c.Answer);
    // The two training-age cases have no text to compare and are there for the background.
    if (c.Text) {
        EXPECT_EQ(request.strText, c.Text);
    }
    EXPECT_EQ(request.crText, c.Colour);
    if (c.Image != kAnyImage) {
        EXPECT_EQ(request.nImage, c.Image);
    }
    EXPECT_EQ(request.bBold, c.Bold);
    EXPECT_EQ(request.nAlignment, c.Alignment);
    // A cell's background has two colours, the ends of a shading; a plain background has the same
    // value in both.
    if (c.Background != kAnyBackground) {
        EXPECT_EQ(request.crBk, c.Background);
        EXPECT_EQ(request.crBk2, c.Background);
    }
}

// The case names become parts of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cells, PortfolioRowsTable, ::testing::ValuesIn(kRowsCases),
                         [](const ::testing::TestParamInfo<TRowsCase>& info) { return info.param.Name; });

// The word is found inside the name and in any case. The table has such a group as not bold,
// because the weight comes from the font handed over here and not from the bold flag.
TEST_F(PortfolioRowsFixture, AnArchiveGroupTakesTheHeavyItalicFont)
{
    MakeRowsView();
    m_portfolio.GetGroup(0)->Name = "my ARCHIVE";
    stListCellRequest request;
    Ask(request, 0, 1);
    ASSERT_NE(request.pFont, nullptr);
    LOGFONT lf{};
    request.pFont->GetLogFont(&lf);
    EXPECT_EQ(lf.lfWeight, FW_HEAVY);
    EXPECT_TRUE(lf.lfItalic);
}

// Selection wins over the row's own colour, and the totals cells ignore the row colour. The
// shading option is switched on the live manager, so the next request must already follow it.
TEST_F(PortfolioRowsFixture, BackgroundsFollowSelectionRowAndTotals)
{
    MakeRowsView();
    const CColorScheme& scheme = m_view->GetScheme();
    stListCellRequest request;
    const int row = m_portfolio.GetInvestmentRow(m_aaa);
    Ask(request, row, 3, TRUE);
    EXPECT_EQ(request.crBk, scheme.Lighter);
    Ask(request, row, 3, FALSE);
    EXPECT_EQ(request.crBk, m_view->GetRowColor(row));
    EXPECT_EQ(request.crBk, request.crBk2);
    // Row 4 is the collapsed group, which shows its totals in its own row. With the shading off,
    // both ends have the same tint.
    Ask(request, 4, 46);
    EXPECT_EQ(request.crBk, scheme.Tint);
    EXPECT_EQ(request.crBk2, scheme.Tint);
    m_pm.m_nTotalsShading = 1;
    Ask(request, 4, 46);
    EXPECT_EQ(request.crBk, scheme.PaleTint) << "a collapsed group's row: alternate, then totals";
    EXPECT_EQ(request.crBk2, scheme.Tint);
    Ask(request, 3, 46);
    EXPECT_EQ(request.crBk, scheme.Tint) << "an expanded group's totals row: totals, then alternate";
    EXPECT_EQ(request.crBk2, scheme.PaleTint);
}

TEST_F(PortfolioRowsFixture, UnmappedColumnsAreLeftToTheList)
{
    MakeRowsView();
    stListCellRequest request;
    // Kinds count from 0, so their number is the first list column beyond the last kind.
    EXPECT_EQ(Ask(request, 1, kPortfolioColumnKinds), 3);
    EXPECT_EQ(Ask(request, 99, 3), 3) << "a row the portfolio does not have";
    // Kind 68 hidden: list column 68 maps to nothing.
    const CString shown = FormatShownColumns([](int kind) { return kind != 68; });
    ASSERT_TRUE(m_view->InstallColumnSet(shown, FormatIdentityColumnOrder(), "Fewer"));
    m_view->RebuildColumns();
    EXPECT_EQ(Ask(request, 1, 68), 3);
}

TEST_F(PortfolioRowsFixture, TheTrendCellIsDrawnIntoTheRequestsDeviceContext)
{
    MakeRowsView();
    // Up and down again, so the prices span a range and there is a line to draw.
    for (float last : {1.0f, 2.0f, 1.5f}) {
        TFinancialQuote q;
        q.Last = last;
        m_aaa->AddQuoteToHistory(q);
    }
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(60, 20, 1, 32, nullptr));
    // The old bitmap is kept and selected again at the end: the new one is destroyed before the
    // device context, and a bitmap can't be deleted while it is selected.
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 60, 20, 0xFFFFFF);
    stListCellRequest request;
    request.pDC = &dc;
    request.rcCell = CRect(0, 0, 60, 19);
    EXPECT_EQ(Ask(request, m_portfolio.GetInvestmentRow(m_aaa), 14), 2);
    EXPECT_NE(dc.GetPixel(0, 10), 0xFFFFFFu) << "the sunken edge";
    // A point near the top, away from the middle of the cell, to see the fill and not the line.
    EXPECT_EQ(dc.GetPixel(30, 3), 0x000000u) << "the black fill";
    int amber = 0;
    // Counts line pixels inside the sunken edge. The test asks for some and not for an exact
    // number, so it doesn't depend on how the line is rasterised.
    for (int y = 2; y < 19; ++y)
        for (int x = 2; x < 58; ++x)
            amber += dc.GetPixel(x, y) == kTrendLineColour;
    EXPECT_GT(amber, 0);
    dc.SelectObject(old);
}

TEST_F(PortfolioRowsFixture, ATrendCellWithoutALineIsLeftToTheListNotFilledBlack)
{
    MakeRowsView();
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(60, 20, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    // No history, one quote, and two quotes of the same price: no line in any of them.
    for (const std::vector<float>& lasts : {std::vector<float>{}, {51.95f}, {51.95f, 51.95f}}) {
        for (float last : lasts) {
            TFinancialQuote q;
            q.Last = last;
            m_aaa->AddQuoteToHistory(q);
        }
        // White again before each request, so a pixel that is still white proves that this pass
        // drew nothing.
        dc.FillSolidRect(0, 0, 60, 20, 0xFFFFFF);
        stListCellRequest request;
        request.pDC = &dc;
        request.rcCell = CRect(0, 0, 60, 19);
        EXPECT_EQ(Ask(request, m_portfolio.GetInvestmentRow(m_aaa), 14), 1) << lasts.size();
        EXPECT_EQ(dc.GetPixel(30, 10), 0xFFFFFFu) << "nothing drawn";
        EXPECT_TRUE(request.strText.IsEmpty());
    }
    dc.SelectObject(old);
}

// Paints the real list and records each text as it is drawn, then compares the places with the
// cells. Asking for the cell alone would give the right text and say nothing about where it lands.
TEST_F(PortfolioRowsFixture, NeighbouringFiguresKeepApartInsideTheirCells)
{
    MakeRowsView();
    TTransaction buy;
    buy.Date = CTime(1700000000);
    buy.Shares = 90;
    buy.Price = 42.8f;
    buy.Commission = 8;
    m_aaa->Transactions.AddTransaction(buy);
    // With few kinds shown, the list column no longer equals the kind, which is why the loop below
    // looks it up.
    ASSERT_TRUE(m_view->InstallColumnSet(
        FormatShownColumns([](int kind) { return kind == 3 || (kind >= 50 && kind <= 52); }),
        FormatIdentityColumnOrder(), "Gains"));
    m_view->RebuildColumns();
    CListCtrlExt& list = m_view->GetList();
    const int row = m_portfolio.GetInvestmentRow(m_aaa);
    std::vector<QxTextOutRecord> drawn;
    // The hook writes into a local vector. UpdateWindow paints before it returns, so the records
    // are complete when the hook is taken off again.
    QxSetTextOutHook([&](const QxTextOutRecord& r) { drawn.push_back(r); });
    list.Invalidate();
    list.UpdateWindow();
    QxSetTextOutHook({});
    // The gain and the per cent gain, side by side: neither text runs into the other's cell.
    std::vector<CRect> landed;
    for (int kind : {51, 52}) {
        stListCellRequest request;
        request.nItem = row;
        request.nSubItem = m_view->GetListColumnOfKind(kind);
        m_view->UpdateListRows(&request);
        ASSERT_FALSE(request.strText.IsEmpty()) << kind;
        CRect cell;
        ASSERT_TRUE(list.GetSubItemRect(row, request.nSubItem, LVIR_BOUNDS, cell));
        // The same text may be drawn elsewhere in the list, so a match must also touch the cell.
        // The intersection is written to a temporary rectangle to leave the record unchanged.
        const auto found = std::find_if(drawn.begin(), drawn.end(), [&](const QxTextOutRecord& r) {
            return r.text == request.strText && CRect(r.rect).IntersectRect(&r.rect, &cell) != 0;
        });
        ASSERT_NE(found, drawn.end()) << request.strText.str();
        EXPECT_LE(found->rect.right, cell.right) << request.strText.str() << ": drawn in its own cell";
        // The visible end of the text is the nearer of its own extent and its clip rectangle, and
        // it has to stop at least 3 pixels short of the cell's right edge.
        EXPECT_LE(std::min(found->bounds.right, found->rect.right), cell.right - 3) << request.strText.str();
        EXPECT_GE(found->rect.left, cell.left) << request.strText.str() << ": clipped to it, too";
        landed.push_back(CRect(found->rect));
    }
    ASSERT_EQ(landed.size(), 2u);
    // IntersectRect gives 0 for rectangles that merely touch, so neighbours sharing an edge pass.
    EXPECT_FALSE(CRect().IntersectRect(&landed[0], &landed[1])) << "the two texts' rectangles overlap";
}
