/*
 * Drives a real portfolio view through its window messages and checks what its workers, rings and
 * timers leave behind. The fixture fills a portfolio, makes a view over it and forgets the
 * repaints made so far, so a test sees just the cells its own changes cause. Worker threads draw
 * rows and fetch quotes while the test thread owns the window, so the waits have to let calls from
 * those threads through. Fake security data, recording callbacks and profile values are put in
 * place before the step that reads them. Where workers may still use a test's locals, the view is
 * destroyed first.
 */
#include "app/portfolioui/PortfoliosView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <thread>

#include "app/core/ZEVAApp.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/system/RegistryAccess.h"
#include "interfaces/testing/FakeTickerbook.h"
#include "platform/core/Bstr.h"
#include "platform/core/Messages.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/HangGuard.h"

namespace {

// Shown: the expander, the status, Symbol, Last Value (6), Bid Size (11), Day's Change% (16) and the
// totals cells 46 to 52; everything else hidden.
bool LifeTestShown(int kind)
{
    // The exact repaint lists further down rest on this set. A changed last price and bid size can
    // show up as 6, 11 and 16 in the row and 46 to 52 in the totals row, ten cells in all; showing
    // another kind here can change those lists.
    return kind <= 1 || kind == 3 || kind == 6 || kind == 11 || kind == 16 || (kind >= 46 && kind <= 52);
}

// Dispatches posted messages of this thread until the condition holds.
template <class Condition> bool PumpPostedUntil(Condition done)
{
    // The deadline turns a condition that never comes true into a FALSE result instead of a hang.
    // The condition is tested before the clock, so one that already holds succeeds without
    // dispatching anything.
    const auto end = std::chrono::steady_clock::now() + qxtest::kHangGuard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MSG msg{};
        // No window or message filter, so whatever is posted to this thread gets dispatched, one
        // message per turn with the condition tested in between. With the queue empty, the other
        // branch waits briefly on a condition that is never met, which keeps the loop from
        // spinning and still serves calls sent by workers.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        else
            WaitServingSentMessages([] { return false; }, 1, 1);
    }
    return true;
}

// A holding: 100 shares bought at 10.
void BuyHundredAtTen(CZEVAPortfolioInvestment& investment)
{
    // The cost is 100 * 10 = 1000, and at a last price of 12 the holding is worth 1200, the figure
    // a later test looks for.
    TTransaction buy;
    buy.Date = CTime(1700000000);
    buy.Shares = 100;
    buy.Price = 10;
    investment.Transactions.AddTransaction(buy);
}

// Takes one posted UM_PROCESSLISTACTIONS out of the queue; TRUE when there was one.
bool TakePostedListActionMessage(MSG& msg)
{
    // The same message as lower and upper bound leaves other posted messages in the queue. The
    // message is removed but not dispatched, so a caller that drops it simulates a lost post.
    return PeekMessage(&msg, nullptr, UM_PROCESSLISTACTIONS, UM_PROCESSLISTACTIONS, PM_REMOVE) != 0;
}

// A view that records the commands that reach it.
class CCommandRecordingView : public CPortfoliosView {
public:
    using CPortfoliosView::CPortfoliosView;
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The base class is not called, so the delete command is noted without deleting anything.
        // TRUE reports the command as handled.
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// Security data that answers every quote request with a last price of 12.
class CQuotingBook : public FakeTickerbook {
public:
    // Atomic because quote jobs run apart from the test thread that reads the count.
    std::atomic<int> asked{0};
    STDMETHOD(GetQuote)(int, stConnectionParams*, TFinancialQuote* quote) override
    {
        ++asked;
        quote->Last = 12.0f;
        quote->NetChange = 0.5f;
        return S_OK;
    }
};

// The open file's security data while offline: no quote, and it says so with S_FALSE.
class COfflineBook : public FakeTickerbook {
public:
    STDMETHOD(GetQuote)(int, stConnectionParams*, TFinancialQuote* quote) override
    {
        // The reset leaves no price from an earlier use in the quote. S_FALSE passes SUCCEEDED, so
        // a caller that looks at that macro alone would take this for an answered request.
        quote->Reset();
        return S_FALSE;
    }
};

class PortfoliosViewLife : public pvtest::ViewFixture {
protected:
    // A view with the test's column set over one expanded group of AAA and BBB.
    void MakeListedView()
    {
        // Both investments go into group 0 before the view is made. The method returns void
        // because ASSERT_TRUE needs that, and a failed assertion leaves this method, not the
        // calling test.
        m_aaa = pvtest::AddInvestment(m_portfolio, 0, "AAA");
        m_bbb = pvtest::AddInvestment(m_portfolio, 0, "BBB");
        MakeView();
        ASSERT_TRUE(m_view->InstallColumnSet(FormatShownColumns(LifeTestShown), FormatIdentityColumnOrder(),
                                             "Life Test"));
        m_view->RebuildColumns();
        // Drops the cells drawn during the set-up, so that Repainted() starts empty for the test.
        ClearRepainted();
    }
    bool WaitForEmptyListRing()
    {
        // An empty ring means that the updater has taken the rows, not that it has finished them.
        // Tests that check the effect of an update also wait for RowBusy or for the changed flag
        // to fall back to 0.
        return rttest::WaitServing([this] { return m_view->GetQueuedRowUpdates().empty(); });
    }

    // Both stay null until MakeListedView has run.
    CZEVAPortfolioInvestment* m_aaa = nullptr;
    CZEVAPortfolioInvestment* m_bbb = nullptr;
};

} // namespace

TEST_F(PortfoliosViewLife, EachProcessMessageRunsOneActionAndAWorkerPostsForTheNext)
{
    MakeListedView();
    std::vector<int> ran;
    m_view->SetListActionRunner(1, [&] { ran.push_back(1); });
    m_view->SetListActionRunner(2, [&] { ran.push_back(2); });
    m_view->QueueListAction(1);
    m_view->QueueListAction(2);
    EXPECT_TRUE(m_view->AreActionsPending());

    // Both posts are taken out before either is dispatched: this proves that each queued action
    // posted its own message, and leaves the second one undelivered for the step below.
    MSG first{}, second{};
    ASSERT_TRUE(TakePostedListActionMessage(first));
    ASSERT_TRUE(TakePostedListActionMessage(second));
    DispatchMessage(&first);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_TRUE(m_view->AreActionsPending()) << "code 2 still waits";

    // The second post is lost; the list updater, holding a row while actions wait, posts again
    // and keeps its investment in the ring until the action ran.
    m_view->QueueRowUpdate(m_aaa);
    // PM_NOREMOVE only looks at the worker's new post, so it is still there for the pump that runs
    // code 2.
    ASSERT_TRUE(qxtest::WaitUntil([&] {
        MSG msg{};
        return PeekMessage(&msg, nullptr, UM_PROCESSLISTACTIONS, UM_PROCESSLISTACTIONS, PM_NOREMOVE) != 0;
    }));
    EXPECT_EQ(m_view->GetQueuedRowUpdates(), (std::vector<CZEVAPortfolioInvestment*>{m_aaa}));
    // Running code 2 ends the pending state, and only then can the updater let go of the row it
    // kept in the ring.
    ASSERT_TRUE(PumpPostedUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_FALSE(m_view->AreActionsPending());
    EXPECT_TRUE(WaitForEmptyListRing());
}

TEST_F(PortfoliosViewLife, ACodeWithoutRunnerOrOutOfRangeIsDropped)
{
    MakeListedView();
    std::vector<int> ran;
    m_view->SetListActionRunner(11, [&] { ran.push_back(11); });
    // No runner is set for 0 and 12. Code 11 comes last, so its run also shows that the dropped
    // codes do not block the queue. SendMessage handles each code before the next one is queued.
    for (int code : {0, 12, 11}) {
        m_view->QueueListAction(code);
        m_view->SendMessage(UM_PROCESSLISTACTIONS, 0, 0);
    }
    EXPECT_EQ(ran, (std::vector<int>{11}));
    EXPECT_EQ(m_view->GetQueuedListActionCount(), 0);
    EXPECT_FALSE(m_view->AreActionsPending());
}

TEST_F(PortfoliosViewLife, TheUpdaterInvalidatesExactlyTheShownChangedCellsThenTheTotals)
{
    MakeListedView();
    m_view->SetActionsPending(TRUE);  // holds the updater while the ring fills
    m_aaa->Changed[kChLastPrice] = 1; // Last Value, Day's Change (hidden), Day's Pos (hidden) ...
    m_aaa->Changed[kChBidSize] = 1;
    m_aaa->Changed[kChBeta] = 1; // Beta is hidden
    // The ring holds the address of this local, so it has to be emptied before the test ends; the
    // wait for the empty ring sees to that.
    CZEVAPortfolioInvestment unlisted;
    unlisted.Changed[kChLastPrice] = 1;
    for (int burst = 0; burst < 5; ++burst)
        m_view->QueueRowUpdate(m_aaa);
    m_view->QueueRowUpdate(&unlisted);
    // Five requests for the same investment leave one entry, and entries keep the order in which
    // they came.
    EXPECT_EQ(m_view->GetQueuedRowUpdates(), (std::vector<CZEVAPortfolioInvestment*>{m_aaa, &unlisted}))
        << "a waiting investment is refused";
    m_view->SetActionsPending(FALSE);
    ASSERT_TRUE(WaitForEmptyListRing());
    // The ring runs empty before the drawing is done, hence the second wait: three cells of the
    // row plus seven totals cells make ten.
    ASSERT_TRUE(rttest::WaitServing([this] { return m_aaa->RowBusy == 0 && Repainted().size() >= 10; }));

    const int row = m_portfolio.GetInvestmentRow(m_aaa);
    const int totals = m_portfolio.GetLastRowOf(row);
    // The comparison includes the order: the row's cells by rising kind, then the totals cells.
    // The bid size flag accounts for 11, the last price flag for 6 and 16.
    std::vector<std::pair<int, int>> expected{{row, 6}, {row, 11}, {row, 16}};
    for (int kind = 46; kind <= 52; ++kind)
        expected.push_back({totals, kind});
    EXPECT_EQ(Repainted(), expected) << "one refresh for the burst, none for the unlisted investment";
    // The flags of hidden columns, such as Beta's, are cleared as well; otherwise they would still
    // count as changes at the next update.
    for (int flag = 0; flag < kChangedFlags; ++flag)
        EXPECT_EQ(m_aaa->Changed[flag], 0) << flag;
    EXPECT_EQ(unlisted.Changed[kChLastPrice], 1) << "an unlisted investment is left alone";
}

TEST_F(PortfoliosViewLife, ASecondCreateChangesNothing)
{
    MakeListedView();
    const HWND window = m_view->GetSafeHwnd();
    const int columns = m_view->GetList().GetColumnCount();
    const CString set = m_view->GetCurrentColumnSet();
    const std::vector<int> map = m_view->GetColumnLayout().GetVisibleIndexMap();
    // A repeated Create still answers 1, as the first one does, but has to keep the window, the
    // columns, the column set and the index map as they are.
    EXPECT_EQ(m_view->Create(nullptr, &m_area, &m_engines, &m_pm), 1);
    EXPECT_EQ(m_view->GetSafeHwnd(), window);
    EXPECT_EQ(m_view->GetList().GetColumnCount(), columns);
    EXPECT_EQ(m_view->GetCurrentColumnSet(), set);
    EXPECT_EQ(m_view->GetColumnLayout().GetVisibleIndexMap(), map);
}

TEST_F(PortfoliosViewLife, ALastViewNoLongerStoredSelectsNothing)
{
    MakeView(); // stores the default views
    m_view.reset();
    // The name is changed while no view exists, and the next view reads it as it starts. No stored
    // view is called this.
    WriteProfileString("PortfolioView", "LastCustView", "Gone Away");
    MakeView();
    // The box does hold views, so the -1 below means that nothing is selected, not that there was
    // nothing to select.
    EXPECT_GT(m_view->GetViewsBox().GetCount(), 0);
    EXPECT_EQ(m_view->GetViewsBox().GetCurSel(), -1);
    EXPECT_EQ(m_view->GetCurrentColumnSet(), "");

    m_view.reset();
    // The counterpart: a name that is stored gets selected, so the -1 above comes from the missing
    // name.
    WriteProfileString("PortfolioView", "LastCustView", "Market Watch");
    MakeView();
    const int selected = m_view->GetViewsBox().GetCurSel();
    ASSERT_GE(selected, 0);
    CString name;
    m_view->GetViewsBox().GetLBText(selected, name);
    EXPECT_EQ(name, "Market Watch");
}

TEST_F(PortfoliosViewLife, AnOlderLayoutGainsTheTrainingTimeColumnsHidden)
{
    // A version 2 layout of 67 columns, every column shown in its own place.
    CString order, shown;
    // Builds "0,1,...,66" and "1,1,...,1", 67 entries each; the first entry goes without a comma.
    for (int i = 0; i < 67; ++i) {
        CString one;
        one.Format(i ? ",%d" : "%d", i);
        order += one;
        shown += i ? ",1" : "1";
    }
    const CString key = "Software\\Quarvex Tech\\ZEVA\\PortfolioView";
    CRegKeyExt reg(HKEY_CURRENT_USER);
    reg.WriteString(key, "ColumnOrder", order, TRUE);
    reg.WriteString(key, "ColumnShown", shown, TRUE);
    reg.WriteDWORD(key, "ColumnCount", 67, TRUE);
    reg.WriteDWORD(key, "ColSetupVer", 2, TRUE);
    WriteProfileInt("Settings", "DVsCreated", 1);
    WriteProfileString("PortfolioView", "LastCustView", "");

    MakeView();
    const CColumnSetup& layout = m_view->GetColumnLayout();
    // Both positions count in the new numbering, and the 67 columns become 69. Old 0 to 59 keep
    // their number, old 60 to 64 become 61 to 65, and old 65 and 66 become 67 and 68.
    EXPECT_EQ(layout.GetInsertedColumns(), (std::vector<int>{60, 66}));
    EXPECT_EQ(layout.GetInsertedShown(), (std::vector<int>{0, 0}));
    // A hidden column has no place in the list, which is reported as -1. The neighbours 59, 61 and
    // 68 have to be there, so the old columns stayed visible through the move.
    EXPECT_EQ(m_view->GetListColumnOfKind(60), -1);
    EXPECT_EQ(m_view->GetListColumnOfKind(66), -1);
    EXPECT_GE(m_view->GetListColumnOfKind(59), 0);
    EXPECT_GE(m_view->GetListColumnOfKind(61), 0) << "the old column 60 moved on to 61";
    EXPECT_GE(m_view->GetListColumnOfKind(68), 0);
    // After the upgrade the layout carries the current version, no longer the 2 written above.
    EXPECT_EQ(layout.GetStoredVersion(), CPortfoliosView::kColumnSetupVersion);
}

TEST_F(PortfoliosViewLife, EscapeIsSwallowedAndDeleteReachesTheDeleteCommand)
{
    // Made by hand because the test needs the recording subclass. The portfolio is set before
    // Create, and the view goes to the fixture at the end, which then owns it.
    auto view = std::make_unique<CCommandRecordingView>(&m_pm);
    view->SetPortfolio(&m_portfolio);
    ASSERT_EQ(view->Create(nullptr, &m_area, &m_engines, &m_pm), 1);
    MSG key{};
    // The key is addressed to the list, as if the list had the focus. TRUE from
    // PreTranslateMessage means that the key is used up and is not dispatched any further.
    key.hwnd = view->GetList().GetSafeHwnd();
    key.message = WM_KEYDOWN;
    key.wParam = VK_ESCAPE;
    EXPECT_TRUE(view->PreTranslateMessage(&key));
    EXPECT_TRUE(view->commands.empty());
    EXPECT_TRUE(view->GetSafeHwnd()) << "Escape does not close the view";
    key.wParam = VK_DELETE;
    EXPECT_TRUE(view->PreTranslateMessage(&key));
    EXPECT_EQ(view->commands, (std::vector<UINT>{CPortfoliosView::kDeleteCommand}));
    m_view = std::move(view);
}

TEST_F(PortfoliosViewLife, TheBlinkRunsFifteenToNineteenAndTheOldRowGoesBack)
{
    MakeListedView();
    // The mark blinks only in a view that is shown, so the show state is set before any tick is
    // sent.
    m_view->SetShowState(CPortfoliosView::kShowNormal);
    m_view->UpdateCurrentRowMark();
    EXPECT_EQ(m_view->GetMarkedRow(), -1) << "no row blinks while nothing trains";

    m_portfolio.SetCurrentInvestment(m_aaa);
    m_view->SetSystemTraining(TRUE);
    m_view->UpdateCurrentRowMark();
    ASSERT_EQ(m_view->GetMarkedRow(), m_portfolio.GetInvestmentRow(m_aaa));
    std::vector<int> phases;
    // Five phases follow each other in a circle, so six ticks contain the step from 19 back to 15
    // wherever they start, for example 17, 18, 19, 15, 16, 17. Sending WM_TIMER directly makes the
    // ticks independent of the clock.
    for (int tick = 0; tick < 6; ++tick) {
        m_view->SendMessage(WM_TIMER, CPortfoliosView::kBlinkTimer, 0);
        phases.push_back(m_view->GetBlinkPhase());
    }
    bool wrapped = false;
    for (size_t i = 0; i < phases.size(); ++i) {
        EXPECT_GE(phases[i], 15);
        EXPECT_LE(phases[i], 19);
        if (i == 0) continue;
        EXPECT_EQ(phases[i], phases[i - 1] == 19 ? 15 : phases[i - 1] + 1) << i;
        wrapped = wrapped || (phases[i - 1] == 19 && phases[i] == 15);
    }
    EXPECT_TRUE(wrapped);

    // The mark moves to the new row at once, but the phase stays at -1 until a tick comes. The
    // tick sent to the hidden view must leave it there.
    m_portfolio.SetCurrentInvestment(m_bbb);
    m_view->UpdateCurrentRowMark();
    EXPECT_EQ(m_view->GetMarkedRow(), m_portfolio.GetInvestmentRow(m_bbb));
    EXPECT_EQ(m_view->GetBlinkPhase(), -1) << "the old row's phase is gone";
    m_view->SetShowState(SW_HIDE);
    m_view->SendMessage(WM_TIMER, CPortfoliosView::kBlinkTimer, 0);
    EXPECT_EQ(m_view->GetBlinkPhase(), -1) << "a hidden view does not blink";
}

TEST_F(PortfoliosViewLife, ClosingWhileASymbolImportRunsIsVetoed)
{
    MakeListedView();
    m_view->SetImportingSymbols(TRUE);
    // The import flag alone decides here: with it set the view answers that it is not ready, and
    // once it is cleared the same message returns 0.
    EXPECT_EQ(m_view->SendMessage(UM_APPCLOSING, 0, 0), CPortfoliosView::kNotReadyToClose);
    m_view->SetImportingSymbols(FALSE);
    EXPECT_EQ(m_view->SendMessage(UM_APPCLOSING, 0, 0), 0);
    // Checked as soon as the message has returned, so closing has to wait for the workers to end
    // before it answers 0.
    for (int worker = 0; worker <= CPortfoliosView::kListUpdaterWorker; ++worker)
        EXPECT_FALSE(m_view->IsWorkerAlive(worker)) << worker;
}

TEST_F(PortfoliosViewLife, LoadingEmptiesTheListAndTheRings)
{
    MakeListedView();
    // Holds the updater back, so both rows are certain to be in the ring when the message arrives.
    m_view->SetActionsPending(TRUE);
    m_view->QueueRowUpdate(m_aaa);
    m_view->QueueRowUpdate(m_bbb);
    m_view->SendMessage(UM_STOPTRAINING, 0, 0);
    EXPECT_TRUE(m_view->GetQueuedRowUpdates().empty());
    EXPECT_EQ(m_view->GetList().GetItemCount(), 0);
    EXPECT_TRUE(m_view->AreActionsPending()) << "the workers step aside until the portfolio is opened";
    m_view->SendMessage(UM_PORTFOLIOOPENED, 0, 0);
    EXPECT_FALSE(m_view->AreActionsPending());
    EXPECT_EQ(m_view->GetList().GetItemCount(), m_portfolio.GetListRowCount());
    // The updater still serves the ring after the drain.
    ClearRepainted();
    m_bbb->Changed[kChLastPrice] = 1;
    m_view->QueueRowUpdate(m_bbb);
    ASSERT_TRUE(rttest::WaitServing([this] { return !Repainted().empty(); }));
    // Last Value is the lowest shown kind that a changed last price touches, so it is drawn first.
    EXPECT_EQ(Repainted().front(), std::make_pair(m_portfolio.GetInvestmentRow(m_bbb), 6));
}

TEST_F(PortfoliosViewLife, DestroyingTheViewWhileAWorkerWaitsOnACrossThreadCallEndsCleanly)
{
    MakeListedView();
    std::atomic<int> entered{0};
    std::atomic<int> returned{0};
    const HWND view = m_view->GetSafeHwnd();
    const DWORD uiThread = GetCurrentThreadId();
    // The observer is called on the thread that draws. Calls on the window's own thread pass
    // through, and the exchange lets just the first worker call go on to the SendMessage, which
    // blocks until the window's thread serves it.
    m_view->SetCellRepaintObserver([&, view, uiThread](int, int) {
        if (GetCurrentThreadId() == uiThread || entered.exchange(1)) return;
        ::SendMessage(view, WM_NULL, 0, 0);
        returned.store(1);
    });
    m_aaa->Changed[kChLastPrice] = 1;
    m_view->QueueRowUpdate(m_aaa);
    ASSERT_TRUE(qxtest::WaitUntil([&] { return entered.load() == 1; }));
    // Destroying the view has to serve the worker's waiting call and then wait for the worker. If
    // it only waited, both threads would block each other; if it did not wait, the worker could
    // still write to the two locals after the test.
    m_view.reset();
    EXPECT_EQ(returned.load(), 1);
}

TEST_F(PortfoliosViewLife, ARowWithoutAPriceFetchesOneQuoteOthersNone)
{
    CQuotingBook book;
    // The book is a local, so the test holds a reference of its own and no release elsewhere is
    // the last one.
    book.AddRef();
    m_engines.m_pTickerbook = &book;
    MakeListedView();
    const int row = m_portfolio.GetInvestmentRow(m_aaa);

    // None of these may start a job: an investment that already has a price, cash, the totals row,
    // and the group's totals given directly. A row of -1 means that the investment is given by
    // pointer instead.
    m_bbb->LastPrice = 3.0f;
    m_view->RequestQuote(m_portfolio.GetInvestmentRow(m_bbb), nullptr);
    auto* cash = pvtest::AddInvestment(m_portfolio, 0, "CASH");
    cash->Kind = 1;
    m_view->RequestQuote(-1, cash);
    m_view->RequestQuote(m_portfolio.GetLastRowOf(row), nullptr); // the totals row
    m_view->RequestQuote(-1, &m_portfolio.GetGroup(0)->Totals);
    EXPECT_EQ(m_view->GetStartedQuoteJobs(), 0);

    ClearRepainted();
    m_view->RequestQuote(row, nullptr);
    EXPECT_EQ(m_view->GetStartedQuoteJobs(), 1);
    // Looks for the one cell rather than comparing the whole list, because the quote changes other
    // cells too.
    ASSERT_TRUE(rttest::WaitServing([&] {
        const auto repainted = Repainted();
        return std::find(repainted.begin(), repainted.end(), std::make_pair(row, 6)) != repainted.end();
    })) << "the quote reached the list-update ring and the updater drew its last value";
    EXPECT_FLOAT_EQ(m_aaa->LastPrice, 12.0f);
    EXPECT_EQ(book.asked.load(), 1);
    // The view goes before the book is taken away, since its jobs and workers may use the book
    // until they have ended.
    m_view.reset();
    m_engines.m_pTickerbook = nullptr;
}

TEST_F(PortfoliosViewLife, WithoutAQuoteAHoldingIsValuedAtItsDataFilesLastCloseAndSaysSo)
{
    // Offline: the open file's security data has no quote for it.
    COfflineBook book;
    book.AddRef();
    m_engines.m_pTickerbook = &book;
    MakeListedView();
    // Replaces the test's usual set, which hides kind 8; the cells read below need a list column
    // for their kind.
    ASSERT_TRUE(m_view->InstallColumnSet(FormatShownColumns([](int) { return true; }),
                                         FormatIdentityColumnOrder(), "Everything"));
    m_view->RebuildColumns();
    // The cost includes the commission: 90 * 42.8 + 8 = 3860. At a close of 51.95 the value is 90
    // * 51.95 = 4675.50, the gain 815.50, and 815.50 / 3860 gives 21.13%.
    TTransaction buy;
    buy.Date = CTime(1700000000);
    buy.Shares = 90;
    buy.Price = 42.8f;
    buy.Commission = 8;
    m_aaa->Transactions.AddTransaction(buy);
    m_aaa->SetDataLocation("/data/AAA.csv");
    const CTime barTime(1766534400);
    // The reader runs on the quote job's thread while the test reads the list of files, so both
    // take the lock.
    std::mutex readLock;
    std::vector<std::string> read;
    m_view->SetDataFileCloseReader(
        [&](const CString& path, const CString& symbol, float& close, CTime& when) {
            std::lock_guard<std::mutex> guard(readLock);
            read.push_back((path + " " + symbol).str());
            close = 51.95f;
            when = barTime;
            return TRUE;
        });
    const int row = m_portfolio.GetInvestmentRow(m_aaa);
    m_view->RequestQuote(row, nullptr);
    ASSERT_TRUE(
        rttest::WaitServing([&] { return m_aaa->LastPrice != 0 && m_view->GetQueuedRowUpdates().empty(); }));
    {
        std::lock_guard<std::mutex> guard(readLock);
        // Exactly one read, with the investment's own data location and symbol.
        EXPECT_EQ(read, std::vector<std::string>{"/data/AAA.csv AAA"});
    }
    EXPECT_FLOAT_EQ(m_aaa->LastPrice, 51.95f);
    EXPECT_EQ(m_aaa->PricedFromDataFile, 1);

    // Asks for a cell the way the list does, by row and list column. The column is looked up by
    // kind because its place depends on the columns shown.
    auto cell = [&](int kind) {
        stListCellRequest request;
        request.nItem = row;
        request.nSubItem = m_view->GetListColumnOfKind(kind);
        m_view->UpdateListRows(&request);
        return request.strText.str();
    };
    EXPECT_EQ(cell(46), "3860.00") << "the cost";
    EXPECT_EQ(cell(48), "4675.50") << "the value";
    EXPECT_EQ(cell(51), "815.50") << "the gain";
    EXPECT_EQ(cell(52), "21.13%");
    EXPECT_EQ(cell(8), ("Close " + FormatDate(barTime, 0)).str()) << "marked as the data file's close";

    // A quote that comes later replaces the close and the mark.
    TFinancialQuote quote;
    quote.Symbol = CFinancialSymbol("AAA");
    quote.Last = 52.5f;
    quote.QuoteTime.Set(CTimeEx(CTime(1766577000)));
    m_aaa->UpdateFromQuote(&quote);
    EXPECT_EQ(m_aaa->PricedFromDataFile, 0);
    // rfind with position 0 tests the start of the text only, so it returns 0 just when the cell
    // still begins with the mark.
    EXPECT_NE(cell(8).rfind("Close ", 0), 0u);
    m_view.reset();
    m_engines.m_pTickerbook = nullptr;
}

TEST_F(PortfoliosViewLife, AnInvestmentWithAPriceOrAnUnreadableDataFileKeepsItsValue)
{
    MakeListedView();
    std::atomic<int> reads{0};
    const BOOL readable = FALSE;
    // The reader fills in a close of 9 but returns FALSE. The price has to stay 0, so the result
    // counts and not the value left in the parameter.
    m_view->SetDataFileCloseReader([&](const CString&, const CString&, float& close, CTime&) {
        reads.fetch_add(1);
        close = 9;
        return readable;
    });
    m_view->RequestQuote(m_portfolio.GetInvestmentRow(m_aaa), nullptr);
    // The count rises inside the reader, before the job has dealt with its answer. The price is
    // therefore checked only after the view, and the job with it, is gone.
    ASSERT_TRUE(rttest::WaitServing([&] { return reads.load() == 1; }));
    m_view.reset(); // waits for the job
    EXPECT_EQ(m_aaa->LastPrice, 0.0f) << "an unreadable file gives no price";
    EXPECT_EQ(m_aaa->PricedFromDataFile, 0);

    m_aaa->LastPrice = 3;
    EXPECT_FALSE(m_aaa->TakeDataFileClose(9, CTime(1766534400))) << "a price from a quote stays";
    m_aaa->LastPrice = 0;
    // A close is taken only when it is above 0. NaN is listed because every ordering comparison
    // with it is false, so a plain test for "zero or less" would let it through.
    for (float close : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(m_aaa->TakeDataFileClose(close, CTime(1766534400))) << close;
    EXPECT_EQ(m_aaa->LastPrice, 0.0f);
}

TEST_F(PortfoliosViewLife, AChangedPositionRedrawsShownHoldingsAndKeepsHiddenFiguresCurrent)
{
    MakeListedView();
    // Neither the last price (6) nor the value (48) is shown, so the changed price can be seen
    // only in kind 44.
    ASSERT_TRUE(m_view->InstallColumnSet(FormatShownColumns([](int kind) { return kind <= 3 || kind == 44; }),
                                         FormatIdentityColumnOrder(), "Holdings"));
    m_view->RebuildColumns();
    BuyHundredAtTen(*m_aaa);
    m_aaa->LastPrice = 12;
    // Starting from 0 proves that the update worked the figure out: 100 shares * 12 = 1200.
    m_aaa->Transactions.MarketValue = 0;
    m_aaa->Changed[kChLastPrice] = 1;
    ClearRepainted();
    m_view->QueueRowUpdate(m_aaa);
    ASSERT_TRUE(WaitForEmptyListRing());
    ASSERT_TRUE(
        rttest::WaitServing([this] { return m_aaa->Changed[kChLastPrice] == 0 && m_aaa->RowBusy == 0; }));
    const int row = m_portfolio.GetInvestmentRow(m_aaa);
    const auto repainted = Repainted();
    EXPECT_NE(std::find(repainted.begin(), repainted.end(), std::make_pair(row, 44)), repainted.end());
    EXPECT_FLOAT_EQ(m_aaa->Transactions.MarketValue, 1200.0f) << "the hidden Value column's figure";
}

TEST_F(PortfoliosViewLife, AChangedPositionRefreshesTheGraphWindowsOnTheirThreadOnly)
{
    // Notes the thread of each refresh as well as the window kind. The lock is there because a
    // wrong call would come from a worker.
    struct TRecordingWindows : pvtest::CNullRealTimeWindows {
        std::mutex lock;
        std::vector<std::pair<int, std::thread::id>> refreshed;
        void RefreshTradeMarks(int kind, void*) override
        {
            std::lock_guard<std::mutex> guard(lock);
            refreshed.push_back({kind, std::this_thread::get_id()});
        }
    } windows;
    IRealTimeWindows* const previous = GetRealTimeWindows();
    SetRealTimeWindows(&windows);
    MakeListedView();
    // Its address serves as a window handle that is not null. The investments have to drop it
    // before this local ends.
    char chart = 0;
    // The investment without transactions comes first, while the record is still empty, so the
    // check for no refresh is not disturbed by the holding's.
    for (const BOOL holding : {FALSE, TRUE}) {
        SCOPED_TRACE(holding ? "a holding" : "no transactions");
        CZEVAPortfolioInvestment* const inv = holding ? m_aaa : m_bbb;
        inv->TechChartWnd = &chart;
        if (holding) BuyHundredAtTen(*inv);
        inv->LastPrice = 12;
        inv->Changed[kChLastPrice] = 1;
        m_view->QueueRowUpdate(inv);
        ASSERT_TRUE(WaitForEmptyListRing());
        ASSERT_TRUE(
            rttest::WaitServing([inv] { return inv->Changed[kChLastPrice] == 0 && inv->RowBusy == 0; }));
        std::lock_guard<std::mutex> guard(windows.lock);
        if (!holding) {
            EXPECT_TRUE(windows.refreshed.empty());
            continue;
        }
        ASSERT_EQ(windows.refreshed.size(), 1u);
        EXPECT_EQ(windows.refreshed[0].first, kTechChartWindow);
        EXPECT_EQ(windows.refreshed[0].second, std::this_thread::get_id()) << "the window's thread";
    }
    m_aaa->TechChartWnd = nullptr;
    m_bbb->TechChartWnd = nullptr;
    // Ends the workers before the earlier windows are put back, because the recording object is a
    // local that they might still call.
    m_view.reset();
    SetRealTimeWindows(previous);
}

// The window layer reads texts as UTF-8: the empty list's bullets are U+2022, not a stray byte.
TEST_F(PortfoliosViewLife, TheEmptyListsBulletsAreTextTheWindowLayerCanShow)
{
    // Made without any investment, so the list shows its text for an empty portfolio.
    MakeView();
    const std::string text = m_view->GetList().GetEmptyText().GetString();
    EXPECT_EQ(text.rfind("There are no Groups or Investments to show.  To start either:", 0), 0u);
    const std::string bullet = "\xE2\x80\xA2";
    int bullets = 0;
    for (size_t at = text.find(bullet); at != std::string::npos; at = text.find(bullet, at + 1))
        ++bullets;
    EXPECT_EQ(bullets, 5);
    // 0x95 is the bullet in Windows-1252. On its own it is not valid UTF-8.
    EXPECT_EQ(text.find('\x95'), std::string::npos);
}

namespace {

// Security data whose open file names a data file, or none.
class CNamedDataFileBook : public FakeTickerbook {
public:
    const char* dataFile = "";
    // Each call allocates a new string, which the caller has to free, as COM asks for out
    // parameters.
    STDMETHOD(get_DataFileLoc)(BSTR* out) override { return *out = SysAllocString(dataFile), S_OK; }
};

// The cases fill these fields by position, so a field added or moved here has to be followed in
// each of them.
struct OpenedCase {
    const char* name;
    const char* dataFile;      // what the open file's security data names
    const char* bbbFile;       // BBB's prediction file, or none
    const char* currentSymbol; // the current investment, or none
    // With 0 a current file that is already open is left alone; with 1 it is opened again.
    WPARAM wParam;
    // What the opener answers: 1 for an opened file, 0 for a failure.
    int openerResult;
    size_t cleared;          // 0x8023 posts to the main view
    const char* opened;      // the file opened, or none
    const char* currentThen; // the current investment afterwards, or none
};

class PortfolioOpened : public PortfoliosViewLife, public ::testing::WithParamInterface<OpenedCase> {};

} // namespace

TEST_P(PortfolioOpened, LetsGoOfAForeignFileOrOpensAPredictionFile)
{
    const OpenedCase& c = GetParam();
    MakeListedView();
    if (c.bbbFile) m_bbb->PredictionFile = c.bbbFile;
    CNamedDataFileBook book;
    book.dataFile = c.dataFile;
    m_engines.m_pTickerbook = &book;
    // Only the first letter counts: 'A' selects AAA, anything else BBB.
    if (c.currentSymbol) m_portfolio.SetCurrentInvestment(c.currentSymbol[0] == 'A' ? m_aaa : m_bbb);
    std::vector<std::string> opened;
    // Stands in for the real opening: it notes the path and gives the case's answer, so the paths
    // need not exist.
    m_view->SetPredictionFileOpener([&](const CString& path) {
        opened.push_back(path.str());
        return c.openerResult;
    });
    m_view->SendMessage(UM_PORTFOLIOOPENED, c.wParam, 0);
    // The cleared notice is posted, not sent, so it reaches the main view only when the queue is
    // pumped.
    PumpUntilIdle();
    m_engines.m_pTickerbook = nullptr;
    EXPECT_EQ(m_main.Of(UM_FILECLEARED).size(), c.cleared);
    EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
    const CZEVAPortfolioInvestment* current = m_portfolio.GetCurrentInvestment();
    // No current investment is compared as an empty text, the same as a case without a symbol.
    EXPECT_EQ(current ? current->GetSymbol().str() : std::string(), c.currentThen ? c.currentThen : "");
}

// In the second case BBB becomes current although its file fails to open, and the foreign file is
// let go with one post. With no current investment and no prediction file, AAA, the first one,
// becomes current. The names become part of the test names, so they have to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortfolioOpened,
    ::testing::Values(OpenedCase{"AForeignFileIsReplacedByTheFirstFile", "/d/X.csv", "/p/BBB.zvn", nullptr, 0,
                                 1, 0, "/p/BBB.zvn", "BBB"},
                      OpenedCase{"AForeignFileGoesWhenTheFirstFileFailsToOpen", "/d/X.csv", "/p/BBB.zvn",
                                 nullptr, 0, 0, 1, "/p/BBB.zvn", "BBB"},
                      OpenedCase{"AForeignFileGoesWhenNoInvestmentHasAFile", "/d/X.csv", nullptr, "AAA", 0, 1,
                                 1, nullptr, "AAA"},
                      OpenedCase{"NoFileOpenNothingToLetGo", "", nullptr, nullptr, 0, 1, 0, nullptr, "AAA"},
                      OpenedCase{"ACurrentInvestmentWithoutAFileMovesOn", "", "/p/BBB.zvn", "AAA", 0, 1, 0,
                                 "/p/BBB.zvn", "BBB"},
                      OpenedCase{"TheCurrentFileStays", "/d/B.csv", "/p/BBB.zvn", "BBB", 0, 1, 0, nullptr,
                                 "BBB"},
                      OpenedCase{"WParamOneOpensTheCurrentFile", "/d/B.csv", "/p/BBB.zvn", "BBB", 1, 1, 0,
                                 "/p/BBB.zvn", "BBB"}),
    [](const ::testing::TestParamInfo<OpenedCase>& info) { return std::string(info.param.name); });

TEST_F(PortfoliosViewLife, AnOpenedPortfolioIsLoggedWithItsCounts)
{
    // A copy of the module state, put back after the inner block has destroyed the app, so later
    // tests find the state as it was before.
    const AFX_MODULE_STATE saved = *AfxGetStaticModuleState();
    {
        CZEVAApp app;
        MakeListedView();
        // Three investments, of which BBB and CCC have a prediction file and AAA has none: hence
        // "3 Investments; 2 ZEVA Files".
        pvtest::AddInvestment(m_portfolio, 0, "CCC")->PredictionFile = "/p/CCC.zvn";
        m_bbb->PredictionFile = "/p/BBB.zvn";
        m_view->SetPredictionFileOpener([](const CString&) { return 1; });
        m_view->SendMessage(UM_PORTFOLIOOPENED, 0, 0);
        const std::string log = app.m_strKeyInformation.str();
        EXPECT_NE(log.find("\tPortfolio Opened: 3 Investments; 2 ZEVA Files"), std::string::npos) << log;
        // The view is destroyed while the app still exists, not later by the fixture.
        m_view.reset();
    }
    *AfxGetStaticModuleState() = saved;
}

TEST_F(PortfoliosViewLife, TheOrderPagesLinksAreMadeAtStartAndKept)
{
    MakeView();
    const CPortfolioWebLinks* links = m_view->GetBrokerageLinks();
    EXPECT_NE(links, nullptr);
    // A second Create must not make the links anew, or a pointer handed out earlier would no
    // longer be the view's.
    EXPECT_EQ(m_view->Create(nullptr, &m_area, &m_engines, &m_pm), 1);
    EXPECT_EQ(m_view->GetBrokerageLinks(), links);
}
