/*
 * Drives the trade system details view through its report timer, its background build, the cell
 * questions of its list and the export of transactions to a file. A test puts transactions into
 * the fake portfolio's investment, opens the view, sends WM_TIMER and pumps messages until the
 * build has ended, and then reads what the list shows. The view under test is a subclass that can
 * stop a build on a latch or make the thread start or the file writing fail. The view holds
 * pointers into the harness, so it has to be gone before the harness is.
 */
#include "servers/zevaviews/ViewTradeSysDetails.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "servers/zevaviews/tests/ViewsServerFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// In seconds, as CTime counts: day 2 becomes 1700000000 + 2 * 86400 = 1700172800.
constexpr __time64_t kReportDay = 86400;
constexpr __time64_t kReportT0 = 1700000000;

// Commission and Equity are not set here; a test whose expected values depend on them sets them on
// the returned copy.
TTransaction ReportTransaction(int action, float shares, float price, int day)
{
    TTransaction t;
    t.Action = action;
    t.Shares = shares;
    t.Price = price;
    t.TradePoint = 1;
    t.Date = CTime(kReportT0 + day * kReportDay);
    return t;
}

// A details view whose build can be held on a latch, whose thread can fail to start and whose
// transaction file writing can fail halfway.
class HeldDetailsView : public CViewTradeSysDetails {
public:
    // The wait in OnResultsCopied has no time limit, so a latch left closed by a test would keep a
    // build from ending.
    ~HeldDetailsView() override { Release(); }
    void Hold() { m_Latch.ResetEvent(); }
    void Release() { m_Latch.SetEvent(); }
    // Counted on the build's thread and read on the test's, hence atomic. A test takes the value 1
    // as the sign that the build has reached the latch.
    std::atomic<int> copies{0};
    bool failThreadStart = false;
    bool failWrite = false;

protected:
    // With the flag set proc is not run at all, so such a build neither counts in copies nor
    // reaches the latch.
    BOOL BeginReportThread(UINT (*proc)(LPVOID)) override
    {
        return failThreadStart ? FALSE : CViewTradeSysDetails::BeginReportThread(proc);
    }
    // Counts before it waits: the other way round the count would become visible only after
    // Release, and a test could not tell that the build is being held.
    void OnResultsCopied() override
    {
        ++copies;
        WaitForSingleObject(m_Latch, INFINITE);
    }
    // Lets the base class write the whole group first and throws afterwards, so the failure comes
    // at a moment when data have already gone into the archive.
    void WriteTransactions(CArchive& ar, TTransactionsGroup& group) override
    {
        CViewTradeSysDetails::WriteTransactions(ar, group);
        if (failWrite) AfxThrowFileException(CFileException::diskFull, 112, "");
    }

private:
    // Signaled at first and manual-reset: builds pass until Hold closes the latch, and one Release
    // lets through the held build and later ones too. An auto-reset event would let a single wait
    // pass.
    CEvent m_Latch{TRUE, TRUE};
};

class TradeSysDetailsViewTest : public viewsserver::ViewsServerTest {
protected:
    void SetUp() override
    {
        ViewsServerTest::SetUp();
        QxRegisterFakeQXControls();
        // Profile values are kept under this key, so it is set before a view can store its report
        // type.
        SetRegistryKey("Quarvex Tech");
        // Timers fire only when the test sends them.
        QxSetTimerClockForTesting(&viewsserver::TimerClock);
        CZEVAPortfolioInvestment* inv = h.portfolio.Investment();
        inv->PredictionFile = "trade.zpf";
        inv->Symbol = "IBM";
        // The open trade is valued at this price: 100 shares bought at 10 stand 200 higher at 12.
        inv->LastPrice = 12;
        inv->TradeSysResults.BarInterval = CTimeSpan(kReportDay);
        // No refresh of the open trade while the tests run.
        inv->TradeSysResults.RangeA.m_Max = CTime(4102444800);
    }
    void TearDown() override
    {
        // The view goes first, while the harness windows it was given still exist and before the
        // base class takes the test clock away.
        view.reset();
        for (const std::string& path : files)
            std::remove(path.c_str());
        ViewsServerTest::TearDown();
    }
    void Add(const TTransaction& t)
    {
        h.portfolio.Investment()->TradeSysResults.Transactions.AddTransaction(t);
    }
    // Uses EXPECT because ASSERT needs a function that returns void. A view whose Initialize
    // failed is therefore still returned, and the test goes on with it.
    HeldDetailsView& Open()
    {
        view = std::make_unique<HeldDetailsView>();
        EXPECT_TRUE(view->Initialize(&h.parent, &h.viewArea, &h.engines, &h.progMngr));
        return *view;
    }
    // Fires the report timer and waits, serving the view, until the report is shown.
    void Fire()
    {
        // Sent and not posted, so the handler has run when the call returns and Finish cannot look
        // at IsReportRunning before the build was started.
        view->SendMessage(WM_TIMER, kReportTimerId, 0);
        Finish();
    }
    void Finish()
    {
        // A failed ASSERT leaves just this function, not the test that called it. The pump after
        // the wait handles messages that arrived between the last idle round and the moment the
        // build ended.
        ASSERT_TRUE(qxtest::WaitUntil([&] {
            PumpUntilIdle();
            return !view->IsReportRunning();
        }));
        PumpUntilIdle();
    }
    void Select(int type)
    {
        // SetCurSel sends no notification by itself, so the CBN_SELCHANGE that a user's choice
        // would cause is sent by hand. The report kinds serve as indexes into the box.
        view->GetReportTypeBox().SetCurSel(type);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRADE_DETAILS_TYPE, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(view->GetReportTypeBox().GetSafeHwnd()));
    }
    struct TAnsweredCell {
        CString strText;
        COLORREF crText, crBk;
        BOOL bBold;
    };
    TAnsweredCell Cell(int row, int column)
    {
        stListCellRequest request;
        request.nItem = row;
        request.nSubItem = column;
        request.pList = &view->GetList();
        // Marker values: a cell that comes back with "?" and these colors was left unanswered,
        // which empty text or black could not show.
        request.crText = 0x123456;
        request.crBk = request.crBk2 = 0x123456;
        request.strText = "?";
        view->SendMessage(UM_LISTGETCELL, reinterpret_cast<WPARAM>(&request), 0);
        return {request.strText, request.crText, request.crBk, request.bBold};
    }
    CString Text(int row, int column) { return Cell(row, column).strText; }
    std::string TempPath(const char* name)
    {
        // The path is noted before any file exists, so TearDown removes the file even when the
        // test stops halfway.
        files.push_back(std::string(::testing::TempDir()) + name);
        return files.back();
    }
    // Binary mode gives the bytes as they are stored. A file that cannot be opened gives an empty
    // string.
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::unique_ptr<HeldDetailsView> view;
    std::vector<std::string> files;
};

} // namespace

TEST_F(TradeSysDetailsViewTest, TransactionsReportSortsByDateAndAccumulatesShares)
{
    // Added out of date order on purpose. By date the rows are 50 bought, 100 bought and 30 sold,
    // so the running count is 50, then 150, then 120.
    Add(ReportTransaction(kActionBuyLong, 100, 10, 2));
    Add(ReportTransaction(kActionSellLong, 30, 11, 4));
    Add(ReportTransaction(kActionBuyLong, 50, 9, 1));
    HeldDetailsView& v = Open();
    EXPECT_STREQ(v.GetList().GetEmptyText(), "Creating Report...");
    EXPECT_TRUE(v.IsCreating());
    Fire();
    EXPECT_EQ(v.GetReportKind(), kReportTransactions);
    ASSERT_EQ(v.GetList().GetItemCount(), 3);
    ASSERT_EQ(v.GetList().GetColumnCount(), kTransactionColumns);
    // The default of -1 keeps a value that was never stored apart from a stored 0.
    EXPECT_EQ(GetProfileInt("ViewTradeSysDetails", "ReportType", -1), 0u);
    // The program shows prices in the investment's own format.
    const char* const prices[] = {"9.00", "10.00", "11.00"};
    const char* const accumulated[] = {"50.00", "150.00", "120.00"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_STREQ(Text(row, 3), prices[row]) << row;
        EXPECT_STREQ(Text(row, 7), accumulated[row]) << row;
    }
    EXPECT_EQ(Cell(0, 1).crText, kDetailsGreen);
    EXPECT_EQ(Cell(0, 2).crText, 0u);
    EXPECT_EQ(Cell(1, 2).crBk, v.GetRowColor(1));
    // Out of the report's rows or columns nothing is answered.
    EXPECT_STREQ(Text(3, 0), "?");
    EXPECT_STREQ(Text(0, kTransactionColumns), "?");
}

TEST_F(TradeSysDetailsViewTest, EmptyResultsAndAMissingInvestmentSayWhy)
{
    HeldDetailsView& v = Open();
    Fire();
    EXPECT_STREQ(v.GetList().GetEmptyText(), "No Transactions to Report On");
    Select(kReportTrades);
    Fire();
    EXPECT_STREQ(v.GetList().GetEmptyText(), "No Trades to Report On");
    h.portfolio.DeleteInvestment();
    // The message makes the view want a new report; the build started by the next timer then finds
    // no investment.
    v.SendMessage(UM_TRADESYSRESULTS, 0, 0);
    Fire();
    EXPECT_STREQ(v.GetList().GetEmptyText(), "Failed to Retrieve Current Instance");
    EXPECT_EQ(v.GetList().GetItemCount(), 0);
    EXPECT_TRUE(v.GetReportTypeBox().IsWindowEnabled());
}

TEST_F(TradeSysDetailsViewTest, TradesReportValuesTheOpenTradeUntilItsInvestmentGoes)
{
    TTransaction buy = ReportTransaction(kActionBuyLong, 100, 10, 1);
    buy.Commission = 5;
    buy.Equity = 10000;
    // The 100 shares are added first but dated a day after the 10, so the row order checked below
    // cannot come from the order of adding.
    Add(buy);
    Add(ReportTransaction(kActionBuyLong, 10, 8, 0));
    Add(ReportTransaction(kActionSellLong, 10, 9, 0));
    HeldDetailsView& v = Open();
    Select(kReportTrades);
    Fire();
    EXPECT_EQ(v.GetReportKind(), kReportTrades);
    ASSERT_EQ(v.GetList().GetItemCount(), 2);
    ASSERT_EQ(v.GetList().GetColumnCount(), kTradeColumns);
    // The closed trade first, the open one at the current time after it.
    EXPECT_STREQ(Text(0, 5), "8.00");
    EXPECT_STREQ(Text(1, 1), "Still Open");
    const TAnsweredCell equity = Cell(1, 13);
    // Equity 10000 plus the open gain of 100 * (12 - 10) = 200 less the commission of 5 gives
    // 10195.
    EXPECT_STREQ(equity.strText, "10195.00");
    EXPECT_EQ(equity.crText, kDetailsOrange);
    EXPECT_TRUE(equity.bBold);

    h.portfolio.DeleteInvestment();
    // No build runs in between: the same rows are asked again and have to answer without the
    // investment, so a cell may not rely on a pointer kept from the build.
    EXPECT_STREQ(Text(1, 9), "-");
    EXPECT_STREQ(Text(1, 10), "-  ");
}

TEST_F(TradeSysDetailsViewTest, ASwitchDuringABuildShowsOnlyTheLastSelection)
{
    Add(ReportTransaction(kActionBuyLong, 100, 10, 1));
    HeldDetailsView& v = Open();
    v.Hold();
    v.SendMessage(WM_TIMER, kReportTimerId, 0);
    // From here on the build stands between copying the results and showing them, which makes the
    // checks below independent of timing.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return v.copies.load() == 1; }));
    EXPECT_TRUE(v.IsReportRunning());
    EXPECT_FALSE(v.GetReportTypeBox().IsWindowEnabled());
    EXPECT_EQ(v.SendMessage(UM_APPCLOSING, 0, 0), static_cast<LRESULT>(UM_ANSWER_BUSY));

    Select(kReportTrades);
    v.SendMessage(WM_TIMER, kReportTimerId, 0);
    v.Release();
    Finish();
    // The held build gave up and asked again; nothing of it was shown.
    EXPECT_EQ(v.GetReportKind(), kReportNone);
    EXPECT_EQ(v.GetList().GetItemCount(), 0);
    EXPECT_TRUE(v.IsCreating());
    Fire();
    // One copy by the held build and one by the last Fire. The timer message sent while the first
    // build was running started none.
    EXPECT_EQ(v.copies.load(), 2);
    EXPECT_EQ(v.GetReportKind(), kReportTrades);
    EXPECT_EQ(v.GetList().GetItemCount(), 1);
    EXPECT_EQ(v.SendMessage(UM_APPCLOSING, 0, 0), 0);
}

TEST_F(TradeSysDetailsViewTest, OpeningAFileStopsReportsUntilItIsInitialized)
{
    Add(ReportTransaction(kActionBuyLong, 100, 10, 1));
    HeldDetailsView& v = Open();
    v.SendMessage(UM_OPENINGFILE, 0, 0);
    Fire();
    EXPECT_EQ(v.GetList().GetItemCount(), 0) << "a build after the opening notice ends at once";
    EXPECT_TRUE(v.GetReportTypeBox().IsWindowEnabled());
    v.SendMessage(UM_FILEINITIALIZED, 0, 0);
    EXPECT_STREQ(v.GetList().GetEmptyText(), "Creating Report...");
    Fire();
    EXPECT_EQ(v.GetList().GetItemCount(), 1);
}

TEST_F(TradeSysDetailsViewTest, AThreadThatCannotStartLeavesTheViewUsable)
{
    Add(ReportTransaction(kActionBuyLong, 100, 10, 1));
    HeldDetailsView& v = Open();
    v.failThreadStart = true;
    // Fire is not needed, since no thread runs that could be waited for; the failure has been
    // dealt with when the call returns.
    v.SendMessage(WM_TIMER, kReportTimerId, 0);
    EXPECT_FALSE(v.IsReportRunning());
    EXPECT_TRUE(v.GetReportTypeBox().IsWindowEnabled());
    EXPECT_STREQ(v.GetList().GetEmptyText(), "Failed to Create Report");
    v.failThreadStart = false;
    v.SendMessage(UM_TRADESYSRESET, 0, 0);
    Fire();
    EXPECT_EQ(v.GetList().GetItemCount(), 1);
}

TEST_F(TradeSysDetailsViewTest, ATransactionFileIsWrittenWhateverTheReportAndReadsBack)
{
    Add(ReportTransaction(kActionBuyLong, 100, 10, 1));
    Add(ReportTransaction(kActionSellLong, 100, 12, 3));
    HeldDetailsView& v = Open();
    // The trades report is chosen because its rows differ from the file's content: one closed
    // trade on the screen, two transactions in the file.
    Select(kReportTrades);
    Fire();
    ScopedMessageBoxRecorder boxes({IDYES});
    const std::string path = TempPath("details.trns");
    ASSERT_TRUE(v.ExportToPath(path.c_str()));
    EXPECT_EQ(boxes.Count(), 0u);

    TTransactionsGroup loaded(h.engines.GetSymbol());
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    {
        CArchive ar(&file, CArchive::load);
        EXPECT_TRUE(loaded.SerializeTransFile(ar, TRUE));
    }
    EXPECT_EQ(loaded.GetTransactionCount(), 2);
    EXPECT_EQ(boxes.Count(), 0u) << "the file names the container's symbol";
    // ASSERT, because the next line dereferences the pointer. Index 1 is the sale at 12.
    ASSERT_NE(loaded.GetTransaction(1), nullptr);
    EXPECT_FLOAT_EQ(loaded.GetTransaction(1)->Price, 12);
}

TEST_F(TradeSysDetailsViewTest, AFailedTransactionExportKeepsTheOldFile)
{
    HeldDetailsView& v = Open();
    Fire();
    const std::string path = TempPath("kept.trns");
    {
        // The block closes the stream, so the old content is on the disk before the export starts.
        std::ofstream out(path, std::ios::binary);
        out << "the old content";
    }
    ScopedMessageBoxRecorder boxes;
    EXPECT_FALSE(v.ExportTransactions(path.c_str()));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_STREQ(boxes.Calls()[0].text, "No Transactions to Export");

    Add(ReportTransaction(kActionBuyLong, 100, 10, 1));
    // Now there is something to export, and the failure comes after the group was written. The old
    // bytes can only survive if the target is not overwritten before the writing has succeeded.
    v.failWrite = true;
    EXPECT_FALSE(v.ExportTransactions(path.c_str()));
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_STREQ(boxes.Calls()[1].text, "Failed to Export Transactions");
    EXPECT_EQ(Bytes(path), "the old content");
}

TEST_F(TradeSysDetailsViewTest, TheViewManagerShowsTheDetailsFilledFromTheFakes)
{
    Add(ReportTransaction(kActionBuyLong, 100, 10, 1));
    Add(ReportTransaction(kActionSellLong, 100, 12, 3));
    Manager& manager = MakeManager();
    manager.AddViews(1);
    manager.HandleTreeViewChanged(viewsserver::View(5, 2));
    auto* details = dynamic_cast<CViewTradeSysDetails*>(manager.GetView(kSlotTradeSysDetails));
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->IsWindowVisible());
    // Fire cannot be used here: it works on the fixture's own view, and this one belongs to the
    // manager.
    details->SendMessage(WM_TIMER, kReportTimerId, 0);
    ASSERT_TRUE(qxtest::WaitUntil([&] {
        PumpUntilIdle();
        return !details->IsReportRunning();
    }));
    EXPECT_EQ(details->GetList().GetItemCount(), 2);
}

TEST(TradeReportTitles, SymbolAndKind)
{
    EXPECT_STREQ(TradeReportTitle("IBM", kReportTransactions), "IBM's Trade System Transactions");
    // An empty symbol gets no special treatment, so the title then begins with the apostrophe.
    EXPECT_STREQ(TradeReportTitle("", kReportTrades), "'s Trade System Trades");
}
