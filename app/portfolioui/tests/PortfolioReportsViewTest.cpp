/*
 * Drives the portfolio reports view through real windows, with fake skinned controls, a fake quote
 * source and a fixed clock, and checks the texts, colours and files that come out. The tests share
 * one rig: they fill its portfolio, choose a report through the view's settings, build it, and
 * read the result back from the list or the pie chart. The view is created on first use and keeps
 * its settings between builds, so a test can build several reports in a row. A second rig adds a
 * temporary folder, a scripted file dialog and a recording opener for the export tests. Expected
 * amounts are worked by hand from a few small trades.
 */
#include "app/portfolioui/PortfolioReportsView.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/portfolioui/PortfolioViewFactory.h"
#include "app/portfolioui/TradesReport.h"
#include "app/portfolioui/TransactionsReport.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "interfaces/testing/FakeTickerbook.h"
#include "platform/core/Clock.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

namespace fs = std::filesystem;

// A security data object that answers every quote with one last price and counts the requests.
class CQuoteBook : public FakeTickerbook {
public:
    // The price handed out for any symbol; with 10 shares bought at 10 it makes an open trade
    // worth 150.
    float last = 15;
    int requests = 0;
    // Runs inside GetQuote, before the price is filled in, which gives a test a look at the view
    // in the middle of a build.
    std::function<void()> during;
    STDMETHOD(GetQuote)(int, stConnectionParams*, TFinancialQuote* quote) override
    {
        ++requests;
        if (during) during();
        quote->Last = last;
        return S_OK;
    }
};

// Noon keeps the date clear of midnight, and -1 leaves it to the C runtime to decide whether
// daylight saving applies on that day.
CTime Day(int y, int m, int d)
{
    return CTime(y, m, d, 12, 0, 0, -1);
}

// Prices and costs are given separately: commission and fees are amounts for the whole
// transaction, not per share. A dividend puts its amount in the price and leaves the shares at 0.
void AddTransaction(CZEVAPortfolioInvestment* inv, int action, CTime date, float shares, float price,
                    float commission, float fees = 0)
{
    TTransaction t;
    t.Action = action;
    t.Date = date;
    t.Shares = shares;
    t.Price = price;
    t.Commission = commission;
    t.Fees = fees;
    inv->Transactions.AddTransaction(t);
}

class ReportsViewRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stored settings are reset before a view exists, so each test's view starts from the
        // defaults. The C locale then fixes how numbers are formatted.
        pvtest::ResetStore();
        setlocale(LC_ALL, "C");
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
        // The area is offset inside the owner and smaller than it, so a view laid over the wrong
        // window would show up as a different rectangle.
        ASSERT_TRUE(m_area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, 200, 30, 560, 400,
                                    m_owner.GetSafeHwnd(), nullptr));
        m_pm.SetUseDataFeedPriceFormat(0);
        m_engines.m_pTickerbook = &m_book;
    }
    void TearDown() override
    {
        m_view.reset();
        // The settings dialog replacement is static, so one left in place would carry over into
        // the next test, along with references to locals that are gone.
        CPortfolioReportsView::SetSettingsDialog({});
        m_engines.m_pTickerbook = nullptr;
        m_area.DestroyWindow();
        m_owner.DestroyWindow();
        // Lets the messages left by the destroyed windows run out before the fake controls are
        // revoked.
        PumpUntilIdle();
        // Message boxes of the other tests run without the skinned controls.
        for (const CLSID* clsid : {&CLSID_QXStatic, &CLSID_QXGroup, &CLSID_QXButton, &CLSID_QXCheck,
                                   &CLSID_QXRadio, &CLSID_QXSlider})
            QxRevokeFakeQXControl(*clsid);
    }
    // The path source reads m_portfolioPath at each call, so a test can change the path after the
    // view exists. The creation check is an EXPECT because gtest's ASSERT macros return without a
    // value and can't be used in a function that returns one.
    CPortfolioReportsView& MakeView(CZEVAProgMngr* pm)
    {
        m_view = std::make_unique<CPortfolioReportsView>();
        m_view->SetPortfolioPathSource([this] { return m_portfolioPath; });
        EXPECT_EQ(m_view->Create(&m_owner, &m_area, &m_portfolio, pm, &m_engines), 1);
        return *m_view;
    }
    // Creates the view on first use with the rig's program manager. A test that wants another
    // manager, or none, has to call MakeView first.
    CPortfolioReportsView& View() { return m_view ? *m_view : MakeView(&m_pm); }
    // Sets the type, grouping, date filter and estimate option on every call, so nothing from an
    // earlier build leaks into the next. The filter is forced to 0, all dates; a test of another
    // filter sets the fields itself and calls UpdateReport. The list can be read as soon as this
    // returns.
    void Build(int type, int grouping, int estimate = 0)
    {
        auto& s = View().GetSettings();
        s.ReportType = type;
        s.ReportGrouping = grouping;
        s.DateFilter = 0;
        s.EstOpenTrades = estimate;
        View().UpdateReport();
    }
    // Columns count from 0 in the order of the export heading. In the trades report 2 is the exit
    // date, 7 the exit price, 8 the commission, 9 the average per share, 10 the gain, 11 the per
    // cent gain, 12 the yearly profit and 13 the total.
    CString Cell(int row, int column) { return View().GetList().GetItemText(row, column); }
    // Finds the first row whose first cell equals the whole text, including the leading space that
    // sub-total titles carry. Gives -1 when there is none, so callers that need the row check it
    // or count the matches first.
    int RowOf(const char* text)
    {
        for (int r = 0; r < View().GetList().GetItemCount(); ++r)
            if (Cell(r, 0) == text) return r;
        return -1;
    }
    // Counts matches where RowOf stops at the first, so a total that appears twice is noticed.
    int CountRows(const char* text)
    {
        int n = 0;
        for (int r = 0; r < View().GetList().GetItemCount(); ++r)
            n += Cell(r, 0) == text ? 1 : 0;
        return n;
    }
    COLORREF TextColour(int row, int column) { return View().GetList().GetCell(row, column)->crText; }
    // AAA: bought 100 at 10 and sold at 12, 5 commission each way.
    CZEVAPortfolioInvestment* HandWorked(int group = 0, const char* symbol = "AAA")
    {
        auto* inv = pvtest::AddInvestment(m_portfolio, group, symbol);
        AddTransaction(inv, kActionBuyLong, Day(2019, 3, 4), 100, 10, 5);
        AddTransaction(inv, kActionSellLong, Day(2019, 6, 3), 100, 12, 5);
        return inv;
    }

    // The fakes have to be in place before any view creates its buttons, hence the first position.
    pvtest::ScopedFakeQXControls m_controls;
    pvtest::ScopedNewYorkTime m_zone;
    // Depends on m_zone being declared above it: the local noon is turned into a time stamp here,
    // and members are initialised in the order of declaration.
    QxFixedNowScope m_now{CTime(2020, 6, 15, 12, 0, 0, -1).GetTime()};
    CZEVAProgMngr m_pm{5, 5, 5, 30, 3};
    CWnd m_owner;
    CWnd m_area;
    CQuoteBook m_book;
    CCOMContainer m_engines;
    CPortfolio m_portfolio;
    CString m_portfolioPath;
    std::unique_ptr<CPortfolioReportsView> m_view;
};

// Screen coordinates let windows with different parents be compared directly.
CRect WindowRect(CWnd& w)
{
    CRect r;
    w.GetWindowRect(&r);
    return r;
}

} // namespace

// ---- the view
// ----------------------------------------------------------------------------------------------

TEST_F(ReportsViewRig, TheViewLiesOverTheViewAreaAndRefitsOnTheMarker)
{
    CPortfolioReportsView& view = MakeView(&m_pm);
    EXPECT_EQ(WindowRect(view), WindowRect(m_area));
    EXPECT_EQ(view.GetBroker(), &m_pm);
    EXPECT_EQ(view.GetList().GetEmptyText(), CPortfolioReportsView::kStartText);
    const HWND before = view.GetSafeHwnd();
    // A second creation through the base class succeeds but must keep the existing window, and the
    // null arguments must not replace the portfolio.
    EXPECT_TRUE(view.CBaseView::Create(&m_owner, &m_area, nullptr, nullptr, nullptr));
    EXPECT_EQ(view.GetSafeHwnd(), before);
    EXPECT_EQ(view.GetPortfolio(), &m_portfolio);

    // Refitting through the view handler's call takes the list and the buttons along.
    m_area.MoveWindow(150, 40, 500, 450, TRUE);
    // With the marker as the height, the view takes the current rectangle of the area instead of
    // adding a difference to its own size.
    view.ResizeView(0, CBaseView::kRefitHeight);
    EXPECT_EQ(WindowRect(view), WindowRect(m_area));
    EXPECT_EQ(WindowRect(view.GetList()).right, WindowRect(view).right);
    EXPECT_EQ(WindowRect(view.GetButton(CPortfolioReportsView::kExportId)).right, WindowRect(view).right - 9);
    m_area.MoveWindow(100, 50, 600, 500, TRUE);
    int dx = 0, dy = CBaseView::kRefitHeight;
    EXPECT_TRUE(view.CBaseView::ResizeView(&dx, &dy));
    // The marker is used up by the refit; left in dy, it would be read as a height difference by
    // whoever resizes next.
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(WindowRect(view), WindowRect(m_area));
    // The list and the buttons follow a size change.
    const CRect list = WindowRect(view.GetList());
    const CRect exportButton = WindowRect(view.GetButton(CPortfolioReportsView::kExportId));
    // Here 20 and 10 are ordinary differences: the list grows by them, while the export button
    // keeps its size and moves, staying in its corner.
    view.ResizeView(20, 10);
    EXPECT_EQ(WindowRect(view.GetList()).Width(), list.Width() + 20);
    EXPECT_EQ(WindowRect(view.GetButton(CPortfolioReportsView::kExportId)).TopLeft(),
              exportButton.TopLeft() + CPoint(20, 10));

    // A view that was never created has no window to size, so the call has to report failure.
    CBaseView bare(CPortfolioReportsView::IDD, nullptr);
    int x = 5, y = 5;
    EXPECT_FALSE(bare.ResizeView(&x, &y));
}

// The manager is optional: the window is still created and the broker is simply null.
TEST_F(ReportsViewRig, WithoutAProgramManagerTheViewHasNoBroker)
{
    CPortfolioReportsView& view = MakeView(nullptr);
    ASSERT_NE(view.GetSafeHwnd(), nullptr);
    EXPECT_EQ(view.GetBroker(), nullptr);
}

// Uses the view through its interface, as a caller of the factory does. The installed factory is
// shared by the whole process, so the previous one is kept and put back after the view is gone.
TEST_F(ReportsViewRig, TheFactoryMakesTheReportsViewAndItShowsAndHides)
{
    IPortfolioViewFactory* const before = GetPortfolioViewFactory();
    InstallPortfolioViews();
    std::unique_ptr<IPortfolioReportsView> view = GetPortfolioViewFactory()->NewReportsView();
    ASSERT_NE(dynamic_cast<CPortfolioReportsView*>(view.get()), nullptr);
    // There is no window until Create, which is why GetWnd is checked before and after it.
    EXPECT_EQ(view->GetWnd(), nullptr);
    ASSERT_EQ(view->Create(&m_owner, &m_area, &m_portfolio, &m_pm, &m_engines), 1);
    ASSERT_NE(view->GetWnd(), nullptr);
    EXPECT_EQ(WindowRect(*view->GetWnd()), WindowRect(m_area));
    view->ShowView(TRUE);
    EXPECT_TRUE(view->GetWnd()->IsWindowVisible());
    view->ShowView(FALSE);
    EXPECT_FALSE(view->GetWnd()->IsWindowVisible());
    view.reset();
    SetPortfolioViewFactory(before);
}

// The filters are 0 for all dates, 1 and 2 for this and the previous month, 3 and 4 for this and
// the previous year, and 5 for the user's own range. The cases pick the awkward edges: the month
// before January 2019 is December 2018, and February ends on the 29th in 2020 but on the 28th in
// 2019.
TEST_F(ReportsViewRig, DateRanges)
{
    struct Case {
        CTime now;
        int filter;
        CTime start, end;
    };
    const Case cases[] = {
        {Day(2019, 1, 10), 2, CTime(2018, 12, 1, 0, 0, 0, -1), CTime(2018, 12, 31, 23, 59, 59, -1)},
        {Day(2020, 2, 10), 1, CTime(2020, 2, 1, 0, 0, 0, -1), CTime(2020, 2, 29, 23, 59, 59, -1)},
        {Day(2019, 2, 10), 1, CTime(2019, 2, 1, 0, 0, 0, -1), CTime(2019, 2, 28, 23, 59, 59, -1)},
        {Day(2019, 7, 10), 3, CTime(2019, 1, 1, 0, 0, 0, -1), CTime(2019, 12, 31, 23, 59, 59, -1)},
        {Day(2019, 7, 10), 4, CTime(2018, 1, 1, 0, 0, 0, -1), CTime(2018, 12, 31, 23, 59, 59, -1)},
        {Day(2019, 7, 10), 5, Day(2017, 3, 3), Day(2017, 4, 4)},
        {Day(2019, 7, 10), 0, CTime(0), CTime(2500, 1, 1, 0, 0, 0, -1)},
    };
    CPortfolioReportsView& view = View();
    // Set once before the loop because just filter 5 uses them. It returns them as they are, at
    // noon, without widening them to whole days as the month and year filters do.
    view.GetSettings().StartTime = Day(2017, 3, 3);
    view.GetSettings().EndTime = Day(2017, 4, 4);
    for (const Case& c : cases) {
        // Overrides the rig's fixed time for one case, since the month and year ranges are counted
        // from now.
        QxFixedNowScope now(c.now.GetTime());
        view.GetSettings().DateFilter = c.filter;
        CTime start, end;
        view.GetDateRange(&start, &end);
        EXPECT_EQ(start, c.start) << c.filter;
        EXPECT_EQ(end, c.end) << c.filter;
    }
}

TEST_F(ReportsViewRig, CancelChangesNothingAndOkSavesAndBuilds)
{
    HandWorked();
    CPortfolioReportsView& view = View();
    EXPECT_EQ(view.GetSettings().ReportType, 2); // the defaults as loaded
    int runs = 0;
    CPortfolioReportsView::SetSettingsDialog(
        [&](stPortfolioReportSettings& s, const CRect&, CPortfolio* p, CWnd*) {
            ++runs;
            EXPECT_EQ(p, &m_portfolio);
            s.ReportType = 1;
            s.ReportGrouping = 5;
            return FALSE;
        });
    view.OnCreateReport();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(view.GetSettings().ReportType, 2);
    // The fallback of -1 is no valid type, so reading it back proves that no value was stored.
    EXPECT_EQ(GetProfileInt(CPortfolioReportsView::kSettingsSection, "ReportType", -1), -1);
    EXPECT_FALSE(view.IsBusy());
    EXPECT_EQ(view.GetList().GetItemCount(), 0);
    EXPECT_TRUE(view.GetButton(CPortfolioReportsView::kCreateId).GetStyle() & WS_VISIBLE);

    CPortfolioReportsView::SetSettingsDialog(
        [](stPortfolioReportSettings& s, const CRect&, CPortfolio*, CWnd*) {
            s.ReportType = 1;
            s.ReportGrouping = 5;
            return TRUE;
        });
    view.OnCreateReport();
    // OnCreateReport just starts the build; the rows may be read once the wait has ended.
    ASSERT_TRUE(view.WaitForReport(qxtest::kHangGuardMs));
    EXPECT_EQ(GetProfileInt(CPortfolioReportsView::kSettingsSection, "ReportType", -1), 1);
    EXPECT_EQ(GetProfileInt(CPortfolioReportsView::kSettingsSection, "ReportGrouping", -1), 5);
    EXPECT_EQ(GetProfileInt(CPortfolioReportsView::kSettingsSection, "DateFilter", -1), 0);
    EXPECT_GT(view.GetList().GetItemCount(), 0);
    EXPECT_EQ(view.GetList().GetColumnCount(), 8);
}

// An open trade with estimates switched on forces the build to ask for a quote, and the quote
// book's hook then observes the view while it is still busy.
TEST_F(ReportsViewRig, WhileBuildingTheButtonsAreDisabledAndTheCursorWaits)
{
    auto* inv = pvtest::AddInvestment(m_portfolio, 0, "OPN");
    AddTransaction(inv, kActionBuyLong, Day(2020, 1, 2), 10, 10, 1);
    CPortfolioReportsView& view = View();
    view.GetSettings().EstOpenTrades = 1;
    CFakeQXControl* create =
        CFakeQXControl::FromWindow(view.GetButton(CPortfolioReportsView::kCreateId).GetSafeHwnd());
    ASSERT_NE(create, nullptr);
    std::vector<CComVariant> putsDuring;
    LRESULT cursorAnswer = 0;
    m_book.during = [&] {
        // Copies what the button has been told so far. Later writes are not in the copy, so the
        // state during the build can be told from the state after it.
        putsDuring = create->PutsOf(DISPID_ENABLED);
        cursorAnswer =
            ::SendMessage(view.GetSafeHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(view.GetSafeHwnd()),
                          MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    };
    // The first start is accepted and the second refused while the first still runs.
    ASSERT_TRUE(view.StartUpdate());
    EXPECT_FALSE(view.StartUpdate()); // one build at a time
    ASSERT_TRUE(view.WaitForReport(qxtest::kHangGuardMs));
    ASSERT_EQ(putsDuring.size(), 1u);
    EXPECT_EQ(putsDuring[0].boolVal, VARIANT_FALSE);
    // TRUE in answer to WM_SETCURSOR means the window has set the cursor itself and default
    // handling must not replace it.
    EXPECT_EQ(cursorAnswer, TRUE);
    const auto after = create->PutsOf(DISPID_ENABLED);
    ASSERT_EQ(after.size(), 2u);
    // The second write enables the button again. It is compared with VARIANT_FALSE because a true
    // VARIANT_BOOL is -1, not 1.
    EXPECT_NE(after[1].boolVal, VARIANT_FALSE);
    // The asterisk marks an estimated exit, which proves that the build did go through the quote
    // book.
    EXPECT_EQ(Cell(0, 2), "Open*");
}

// A colour change matters to a report that is already shown; with no rows there is nothing to
// build again.
TEST_F(ReportsViewRig, AColourChangeWithAnEmptyListStartsNothing)
{
    CPortfolioReportsView& view = View();
    view.SendMessage(WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_FALSE(view.IsBusy());
    EXPECT_EQ(view.GetList().GetItemCount(), 0);
}

TEST_F(ReportsViewRig, ThePerformanceReportIsNotImplemented)
{
    HandWorked();
    // A trades report first gives the list rows and columns, so the empty list afterwards shows
    // that the old report was cleared away.
    Build(CPortfolioReportsView::kTradesReport, 0);
    ASSERT_GT(View().GetList().GetItemCount(), 0);
    Build(CPortfolioReportsView::kPerformanceReport, 0);
    EXPECT_EQ(View().GetList().GetItemCount(), 0);
    EXPECT_EQ(View().GetList().GetColumnCount(), 0);
    EXPECT_TRUE(View().GetList().GetStyle() & LVS_NOCOLUMNHEADER);
    EXPECT_EQ(View().GetList().GetEmptyText(), CPortfolioReportsView::kNotImplementedText);
}

// ---- the trades report ------------------------------------------------------------------------------------

TEST_F(ReportsViewRig, AHandWorkedTradeAndItsTotals)
{
    // Built once with an empty portfolio, so the list has to switch from its empty text to rows in
    // the second build.
    Build(CPortfolioReportsView::kTradesReport, 0);
    EXPECT_EQ(View().GetList().GetEmptyText(), CPortfolioReportBase::kNoTradesText);

    HandWorked();
    Build(CPortfolioReportsView::kTradesReport, 0);
    EXPECT_EQ(Cell(0, 0), "AAA");
    EXPECT_EQ(Cell(0, 4), "Long");
    EXPECT_EQ(Cell(0, 5), "100.0000");
    EXPECT_EQ(Cell(0, 8), "10.0000");
    // 1005 / 100 shares: the average per share includes the entry commission but not the exit one.
    EXPECT_EQ(Cell(0, 9), "10.0500");
    EXPECT_EQ(Cell(0, 10), "190.00");
    EXPECT_EQ(TextColour(0, 10), RGB(0, 127, 0));
    EXPECT_EQ(Cell(0, 13), "1005.00");
    EXPECT_EQ(CountRows("Totals:"), 1);
    const int totals = RowOf("Totals:");
    EXPECT_EQ(Cell(totals, 10), "190.00");
    EXPECT_EQ(Cell(totals, 13), "1005.00");
    // 190 / 1005 = 18.905 per cent, measured against the cost with commission.
    EXPECT_EQ(Cell(totals, 11), "18.91%");
    EXPECT_TRUE(View().GetList().GetCell(totals, 0)->bBold);
    // Without grouping there is one block, and its figures belong in the grand total alone.
    for (int r = 0; r < View().GetList().GetItemCount(); ++r)
        EXPECT_EQ(Cell(r, 0).Find("Sub Total:"), -1) << r;
}

TEST_F(ReportsViewRig, SymbolGroupsGetSubTotalsAndOneGrandTotal)
{
    HandWorked(0, "AAA");
    HandWorked(0, "BBB");
    Build(CPortfolioReportsView::kTradesReport, kGroupSymbol);
    EXPECT_EQ(CountRows(" AAA's Sub Total:"), 1);
    EXPECT_EQ(CountRows(" BBB's Sub Total:"), 1);
    EXPECT_EQ(CountRows("Totals:"), 1);
    const int subTotal = RowOf(" AAA's Sub Total:");
    // Built with null arguments since it is just asked for its separator colour; no report is made
    // from it.
    CTradesReport colours(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(View().GetList().GetCell(subTotal - 1, 0)->crBk, colours.GetSubTotalSeparatorColor());
    // Two trades of 1005 each. The sub-totals must not be added in again, or this would come to
    // 4020.
    EXPECT_EQ(Cell(RowOf("Totals:"), 13), "2010.00");
    // One symbol alone is a single block.
    Build(CPortfolioReportsView::kTradesReport, kGroupYear);
    EXPECT_EQ(CountRows("Totals:"), 1);
    EXPECT_EQ(CountRows("2019's Sub Total:"), 0);
}

// The two investments sit in different groups and their symbols differ in case alone, so a single
// request shows that quotes are shared across groups and without regard to case.
TEST_F(ReportsViewRig, OpenTradesStayOpenOrAreEstimatedWithOneQuotePerSymbol)
{
    auto* inv = pvtest::AddInvestment(m_portfolio, 0, "OPN");
    AddTransaction(inv, kActionBuyLong, Day(2020, 1, 2), 10, 10, 1);
    auto* twin = pvtest::AddInvestment(m_portfolio, 1, "opn");
    AddTransaction(twin, kActionBuyLong, Day(2020, 1, 3), 10, 10, 1);
    Build(CPortfolioReportsView::kTradesReport, 0);
    EXPECT_EQ(Cell(0, 2), "Open");
    EXPECT_EQ(Cell(0, 7), "-  ");
    EXPECT_EQ(Cell(0, 10), "-  ");
    EXPECT_EQ(Cell(0, 12), "-  ");
    // Without the estimate option a build must not ask for prices at all.
    EXPECT_EQ(m_book.requests, 0);

    Build(CPortfolioReportsView::kTradesReport, 0, 1);
    EXPECT_EQ(m_book.requests, 1);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(Cell(r, 2), "Open*");
        EXPECT_EQ(TextColour(r, 2), RGB(255, 100, 0));
        EXPECT_TRUE(View().GetList().GetCell(r, 7)->bBold);
        EXPECT_EQ(Cell(r, 10), "48.00"); // 10 x 15 - 10 x 10, less the entry commission both ways
    }
    // Without the security data object the trades stay open.
    m_engines.m_pTickerbook = nullptr;
    Build(CPortfolioReportsView::kTradesReport, 0, 1);
    EXPECT_EQ(Cell(0, 2), "Open");
}

// Shares bought for nothing make the cost 0, and both percentages would divide by it. The cells
// show a plain 0.00 without a per cent sign.
TEST_F(ReportsViewRig, ABlockWithoutTotalShowsZeroPercentages)
{
    auto* inv = pvtest::AddInvestment(m_portfolio, 0, "ZZZ");
    AddTransaction(inv, kActionBuyLong, Day(2019, 3, 4), 100, 0, 0);
    AddTransaction(inv, kActionSellLong, Day(2019, 6, 3), 100, 1, 0);
    Build(CPortfolioReportsView::kTradesReport, 0);
    const int totals = RowOf("Totals:");
    ASSERT_GE(totals, 0);
    EXPECT_EQ(Cell(totals, 11), "0.00");
    EXPECT_EQ(Cell(totals, 12), "0.00");
}

// ---- the transactions report ------------------------------------------------------------------------------

TEST_F(ReportsViewRig, TransactionTotalsAndPortfolioGroupBlocks)
{
    auto* b = pvtest::AddInvestment(m_portfolio, 1, "BBB");
    AddTransaction(b, kActionBuyLong, Day(2019, 1, 2), 10, 20, 2, 1);
    HandWorked(0, "AAA");
    auto* empty = pvtest::AddInvestment(m_portfolio, 2, "NIL");
    AddTransaction(empty, kActionBuyLong, Day(2019, 1, 2), 0, 0, 0);
    Build(CPortfolioReportsView::kTransactionsReport, kGroupPortfolioGroup);
    EXPECT_EQ(Cell(0, 0), "AAA");
    EXPECT_EQ(Cell(0, 6), "1005.00");
    EXPECT_EQ(Cell(1, 6), "1195.00"); // the sale's proceeds after commission
    const int first = RowOf(" Group 1's Sub Total:");
    const int second = RowOf(" Group 2's Sub Total:");
    ASSERT_GE(first, 0);
    EXPECT_GT(second, first);
    // The sub-total row has a separator directly above it, so the last transaction of the block is
    // two rows up.
    EXPECT_EQ(Cell(second - 2, 6), "203.00"); // 10 x 20 + 2 + 1
    // Commission and fees share one column: 2 + 1.
    EXPECT_EQ(Cell(second, 5), "3.00");
    // The empty group gets no sub-total.
    EXPECT_EQ(CountRows(" Group 3's Sub Total:"), 0);
    // 1005 + 1195 + 203: purchases and sales are added together as turnover, not set off against
    // each other.
    EXPECT_EQ(Cell(RowOf("Totals:"), 6), "2403.00");
}

// Opening kinds add commission and fees to shares x price, giving 203, and closing kinds subtract
// them, giving 197. A dividend is its price alone, whatever the shares and costs say. The figures
// are small whole numbers, which a float holds exactly, so plain equality is enough.
TEST(TransactionsReport, RowTotalsByKind)
{
    const struct {
        int action;
        float total;
    } cases[] = {
        {kActionBuyLong, 10 * 20 + 2 + 1},
        {kActionSellLong, 10 * 20 - 2 - 1},
        {kActionShortSell, 10 * 20 + 2 + 1},
        {kActionCoverShort, 10 * 20 - 2 - 1},
        {kActionDividend, 20},
        {kActionMiscIncome, 10 * 20 + 2 + 1},
    };
    for (const auto& c : cases) {
        TTransaction t;
        t.Action = c.action;
        t.Shares = 10;
        t.Price = 20;
        t.Commission = 2;
        t.Fees = 1;
        EXPECT_EQ(CTransactionsReport::RowTotal(t), c.total) << c.action;
    }
}

TEST_F(ReportsViewRig, ADividendRowShowsItsAmount)
{
    auto* inv = pvtest::AddInvestment(m_portfolio, 0, "DIV");
    // With 0 shares, a total worked out as shares x price would be 0; the row has to take the
    // price as the amount.
    AddTransaction(inv, kActionDividend, Day(2019, 3, 4), 0, 42.5f, 0);
    Build(CPortfolioReportsView::kTransactionsReport, 0);
    EXPECT_EQ(Cell(0, 2), "Dividend");
    EXPECT_EQ(Cell(0, 6), "42.50");
    EXPECT_EQ(Cell(RowOf("Totals:"), 6), "42.50");
}

// ---- the allocation report
// ----------------------------------------------------------------------------------

TEST_F(ReportsViewRig, AllocationEmptyTexts)
{
    Build(CPortfolioReportsView::kAllocationReport, 0);
    EXPECT_EQ(View().GetList().GetEmptyText(), "No Investments to Report On");
    pvtest::AddInvestment(m_portfolio, 0, "NON");
    Build(CPortfolioReportsView::kAllocationReport, 0);
    EXPECT_EQ(View().GetList().GetEmptyText(), "No Trades to Report On");
    HandWorked(0, "CLS"); // closed trades never count
    Build(CPortfolioReportsView::kAllocationReport, 0);
    EXPECT_EQ(View().GetList().GetEmptyText(), "No Trade Values to Report On");
    // The text is drawn by the list, so the list must be showing and not hidden behind the chart.
    EXPECT_TRUE(View().GetList().GetStyle() & WS_VISIBLE);
}

// One share at 2000 and 500 units of cash at 1 give 2500 in total. The grouping is 0 by symbol, 1
// by sector and 2 by type. The allocation goes by the last price, not by the price of 10 paid for
// the share.
TEST_F(ReportsViewRig, AllocationByTypeSymbolAndSector)
{
    auto* stock = pvtest::AddInvestment(m_portfolio, 0, "STK");
    stock->LastPrice = 2000;
    stock->SectorCode = 12;
    AddTransaction(stock, kActionBuyLong, Day(2020, 1, 2), 1, 10, 0);
    auto* cash = pvtest::AddInvestment(m_portfolio, 0, "CSH");
    cash->SecurityType = 6;
    cash->LastPrice = 1;
    AddTransaction(cash, kActionBuyLong, Day(2020, 1, 2), 500, 1, 0);

    Build(CPortfolioReportsView::kAllocationReport, 2);
    EXPECT_EQ(View().GetPieChart().m_strTitle, "Allocation Report by Type\nAll Dates");
    EXPECT_EQ(Cell(0, 0), "Stock's");
    EXPECT_EQ(Cell(0, 1), "2,000.00");
    EXPECT_EQ(Cell(1, 0), "Cash's");
    EXPECT_EQ(Cell(2, 0), "");
    EXPECT_EQ(Cell(3, 0), "Totals:");
    EXPECT_EQ(Cell(3, 1), "2500.00");
    EXPECT_EQ(Cell(3, 2), "100%");
    // The chart takes the place of the list, which is still filled because the cells above are
    // read from it.
    EXPECT_FALSE(View().GetList().GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(View().GetPieChart().GetStyle() & WS_VISIBLE);
    std::vector<COLORREF> colours;
    for (const stPieSlice* s : View().GetPieChart().m_Slices)
        colours.push_back(s->crColor);
    // The same report built again must give its slices the same colours, so that a refresh doesn't
    // repaint the chart differently.
    Build(CPortfolioReportsView::kAllocationReport, 2);
    for (size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(View().GetPieChart().m_Slices[i]->crColor, colours[i]);

    Build(CPortfolioReportsView::kAllocationReport, 0);
    ASSERT_EQ(View().GetList().GetItemCount(), 2); // the cash has no slice of its own
    EXPECT_EQ(Cell(0, 0), "STK");
    EXPECT_EQ(Cell(0, 2), "100.00%");
    EXPECT_EQ(Cell(1, 0), "Totals:");

    // Set by hand because Build would put the filter back to all dates. The purchase dates from
    // January and the fixed now is in June, yet the position still counts under the current month.
    View().GetSettings().DateFilter = 1;
    View().GetSettings().ReportGrouping = 1;
    View().GetSettings().ReportType = 0;
    View().UpdateReport();
    EXPECT_EQ(View().GetPieChart().m_strTitle, "Allocation Report by Sector\nCurrent Month");
    EXPECT_EQ(Cell(0, 0), "Unknown"); // sector 12
    EXPECT_EQ(Cell(0, 1), "2,000.00");
}

// ---- export
// -----------------------------------------------------------------------------------------------------

class ReportsExportRig : public ReportsViewRig {
protected:
    void SetUp() override
    {
        ReportsViewRig::SetUp();
        // The process id in the name keeps test processes running at the same time out of each
        // other's folders.
        m_dir = fs::path(testing::TempDir()) / ("reports-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        m_opener = (m_dir / "opener").string();
        qxtest::WriteRecordingScript(m_opener);
        setenv("QX_OPENER", m_opener.c_str(), 1);
    }
    void TearDown() override
    {
        // The hook holds a pointer to this rig, so it is removed before anything it uses is torn
        // down.
        QxSetModalHook({});
        unsetenv("QX_OPENER");
        fs::remove_all(m_dir);
        ReportsViewRig::TearDown();
    }
    // The file dialog answers with the path, or Cancel without one; the proposed name is kept.
    void Answer(const std::string& path)
    {
        // The path is captured by value because the hook runs later, when the dialog opens. The
        // proposed name is read first, since setting the control text below replaces it.
        QxSetModalHook([this, path](HWND d) {
            char name[512] = {};
            SendMessage(d, CDM_GETSPEC, sizeof name, reinterpret_cast<LPARAM>(name));
            m_proposed = name;
            if (path.empty()) {
                SendMessage(d, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(path.c_str()));
            SendMessage(d, WM_COMMAND, IDOK, 0);
        });
    }
    // Binary mode keeps the line ends as written, which matters because the expected texts contain
    // CR LF.
    static std::string Read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path m_dir;
    std::string m_opener;
    std::string m_proposed;
};

TEST_F(ReportsExportRig, CancelWritesNothingAndADatPathIsWrittenAsCsv)
{
    HandWorked();
    Build(CPortfolioReportsView::kTradesReport, 0);
    Answer("");
    View().OnExport();
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1); // the opener only
    EXPECT_EQ(m_proposed, "Trades Report (All Dates)");

    const fs::path target = m_dir / "trades.dat";
    Answer(target.string());
    View().OnExport();
    // The bars held count both end days: 4 March to 3 June is 92. The yearly profit agrees with
    // compounding the gain, 1.18905 to the power 365/92 = 1.9877, hence 98.77%. An empty line
    // stands where the list has its separator row.
    EXPECT_EQ(Read(target), "Symbol,Entry Date,Exit Date,Bars Held,Trans Type,Shares,Entry Price,Exit Price,"
                            "Commission,Avg/Share,Gain,%Gain,Yearly Profit,Total\r\n"
                            "AAA,03/04/19,06/03/19,92,Long,100.0000,10.0000,12.0000,10.0000,10.0500,190.00,"
                            "18.91%,98.77%,1005.00\r\n"
                            "\r\n"
                            "Totals:,,,92,,,,,10.00,,190.00,18.91%,98.77%,1005.00\r\n");
    // The opener is a separate process, so its record may appear some time after OnExport has
    // returned.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(m_opener).empty(); }));
    EXPECT_EQ(qxtest::RecordedArgs(m_opener).back(), target.string());
    EXPECT_EQ(View().GetExportParams().nFormat, 10);
}

// Without a path the titles leave out the portfolio's name. With one, the folder, the extension
// and the stray dot before it are dropped, so "My Stocks..nnp" becomes "My Stocks".
TEST_F(ReportsExportRig, TitlesAndTheProposedName)
{
    CString title, heading;
    View().GetExportTitles(&title, &heading);
    EXPECT_EQ(title, "Portfolio Report on 06-15-20");
    EXPECT_EQ(heading, "Portfolio Report on Jun 15, 2020");
    m_portfolioPath = "/home/user/My Stocks..nnp";
    View().GetExportTitles(&title, &heading);
    EXPECT_EQ(title, "Portfolio Report for My Stocks on 06-15-20");
    EXPECT_EQ(heading, "Portfolio Report for My Stocks on Jun 15, 2020");

    View().GetSettings().ReportType = CPortfolioReportsView::kTradesReport;
    View().GetSettings().DateFilter = 5;
    View().GetSettings().StartTime = Day(2019, 1, 2);
    View().GetSettings().EndTime = Day(2019, 3, 4);
    EXPECT_EQ(View().GetReportTitle(), "Trades Report (01/02/19 to 03/04/19)");
    // Slashes separate folders in a path, so the file name has dashes in the dates where the title
    // has slashes.
    EXPECT_EQ(View().GetProposedFileName(), "Trades Report (01-02-19 to 03-04-19)");
}

TEST_F(ReportsExportRig, TheAllocationReportExportsItsListAndItsChart)
{
    auto* stock = pvtest::AddInvestment(m_portfolio, 0, "STK");
    stock->LastPrice = 20;
    AddTransaction(stock, kActionBuyLong, Day(2020, 1, 2), 10, 10, 0);
    Build(CPortfolioReportsView::kAllocationReport, 0);
    EXPECT_EQ(View().GetReportTitle(), "Allocation Report by Symbol (All Dates)");
    const fs::path text = m_dir / "alloc.txt";
    Answer(text.string());
    View().OnExport();
    EXPECT_EQ(Read(text), "Description\tTotal Value\t% of Total Value\r\nSTK\t200.00\t100.00%\r\n"
                          "Totals:\t200.00\t100%\r\n");

    const fs::path picture = m_dir / "alloc.bmp";
    Answer(picture.string());
    View().OnExport();
    const std::string bmp = Read(picture);
    // A bitmap file starts with a 14-byte file header and a 40-byte info header, so more than 54
    // bytes means there are pixels too. Byte 28 is the low byte of the bits per pixel.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24u);
}
