/*
 * Checks the trade system output view, whose passes run in the background, take three groups of
 * trades from a fake signal and fill the summary list, the position list and the count of
 * generations survived. OutputColumn builds one such group, and the fixture hands three of them to
 * a script that the fake signal reads. The script's callback doubles as a brake: with the latch
 * closed a pass stops there, and the tests can send requests, closing messages or destruction into
 * the middle of it. The script outlives a test but holds plain pointers into the fixture, so
 * TearDown has to end the passes first and clear the script afterwards.
 */
#include "servers/zevaviews/ViewTradeSysOutput.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTradeSysParams.h"
#include "platform/core/Sync.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevaviews/tests/ViewsServerFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr __time64_t kOutputDay = 86400;
constexpr __time64_t kOutputT0 = 1700000000;

// One result column of the fake signal: a group of trades with its record.
struct OutputColumn {
    // The record is given the address of params and the group that of the record. Members are
    // destroyed in reverse order, so the group goes before the two it points to.
    TTradeSysParams params;
    TProfitAndLoss pnl;
    TTransactionsGroup group;

    explicit OutputColumn(bool withShort)
    {
        params.StartingValue = 10000;
        pnl.AttachParams(&params);
        pnl.TotalBars = 20;
        group.SetProfitAndLoss(&pnl, FALSE);
        // The long trade runs from bar 1 to 4 and gains 100 * (12 - 10) = 200. The short one runs
        // from bar 6 to 9 and gains 100 * (13 - 11) = 200, so the positions never overlap and the
        // last exit is on bar 9.
        Add(kActionBuyLong, 100, 10, 1);
        Add(kActionSellLong, 100, 12, 4);
        if (withShort) {
            Add(kActionShortSell, 100, 13, 6);
            Add(kActionCoverShort, 100, 11, 9);
        }
        // The signal's records come with their statistics.
        group.ComputeStatistics();
    }
    // Bar index and date both come from bar, one day to a bar, so they cannot disagree.
    void Add(int action, float shares, float price, int bar)
    {
        TTransaction t;
        t.Action = action;
        t.Shares = shares;
        t.Price = price;
        t.BarIndex = bar;
        t.TradePoint = 1;
        t.Date = CTime(kOutputT0 + bar * kOutputDay);
        group.AddTransaction(t);
    }
};

class TradeSysOutputViewTest : public viewsserver::ViewsServerTest {
protected:
    void SetUp() override
    {
        ViewsServerTest::SetUp();
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        viewtest::RegisterFakeTradeSignals();
        h.trade->generations = 5;
        CZEVAPortfolioInvestment* inv = h.portfolio.Investment();
        inv->PredictionFile = "trade.zpf";
        inv->TradeSysResults.BarInterval = CTimeSpan(kOutputDay);
        inv->TradeSysResults.RangeA.m_Max = CTime(4102444800);
        UseColumns(true);
    }
    void TearDown() override
    {
        // The latch is opened before the view goes, because the view's destruction waits for a
        // running pass and a held pass would never end.
        Release();
        view.reset();
        viewtest::TradeSignalScript& script = viewtest::GetTradeSignalScript();
        // The callback captures the fixture and the groups belong to its columns, while the script
        // stays for the next test.
        script.onTransactions = nullptr;
        for (auto*& g : script.groups)
            g = nullptr;
        ViewsServerTest::TearDown();
    }
    // The first column has long and short trades when withShort, the other two only long ones.
    void UseColumns(bool withShort)
    {
        // The old columns are freed before the script gets the new pointers, so this may be called
        // only while no pass is running.
        all = std::make_unique<OutputColumn>(withShort);
        evaluation = std::make_unique<OutputColumn>(false);
        test = std::make_unique<OutputColumn>(false);
        viewtest::TradeSignalScript& script = viewtest::GetTradeSignalScript();
        script.groups[0] = &all->group;
        script.groups[1] = &evaluation->group;
        script.groups[2] = &test->group;
    }
    // Holds every pass where it asks for the signal's groups.
    void Hold()
    {
        // The latch is closed and the count cleared before the callback is installed, so held
        // counts just the passes that begin after this.
        latch.ResetEvent();
        held.store(0);
        viewtest::GetTradeSignalScript().onTransactions = [this] {
            ++held;
            WaitForSingleObject(latch, INFINITE);
        };
    }
    // The event is manual-reset and stays open: passes after this one still add to held but do not
    // stop.
    void Release() { latch.SetEvent(); }
    CViewTradeSysOutput& Open()
    {
        view = std::make_unique<CViewTradeSysOutput>();
        EXPECT_TRUE(view->Initialize(&h.parent, &h.viewArea, &h.engines, &h.progMngr));
        view->ShowViewWindow(SW_SHOW);
        return *view;
    }
    void Settle()
    {
        ASSERT_TRUE(qxtest::WaitUntil([&] {
            PumpUntilIdle();
            return !view->IsUpdating();
        }));
        PumpUntilIdle();
    }
    // The pass asks the window's thread for the investment: the wait serves it.
    bool WaitHeld()
    {
        return qxtest::WaitUntil([&] {
            PumpUntilIdle();
            return held.load() == 1;
        });
    }
    bool Filled()
    {
        // Opening the view leads to a pass without a request. The row count is tested as well,
        // since a view whose first pass has not begun is not updating either.
        return qxtest::WaitUntil([&] {
            PumpUntilIdle();
            return view->GetSummaryList().GetItemCount() > 0 && !view->IsUpdating();
        });
    }

    std::unique_ptr<OutputColumn> all, evaluation, test;
    std::unique_ptr<CViewTradeSysOutput> view;
    CEvent latch{TRUE, TRUE};
    std::atomic<int> held{0};
};

} // namespace

TEST(TradeSysOutputTexts, StatusBeforeAndAfterTraining)
{
    EXPECT_STREQ(TradeSysStatusText(0), "Please Train the Trade System to See Results");
    EXPECT_STREQ(TradeSysStatusText(3), "Retrieving Results...Please be Patient");
}

TEST_F(TradeSysOutputViewTest, APassFillsTheSummaryThePositionsAndTheGenerations)
{
    CViewTradeSysOutput& v = Open();
    ASSERT_TRUE(Filled());
    CListCtrlExt& summary = v.GetSummaryList();
    EXPECT_EQ(summary.GetItemCount(), kSummaryShortEnd) << "long and short trades in the first column";
    EXPECT_EQ(summary.GetItemText(1, 0), "Performance Summary: All Trades");
    EXPECT_EQ(summary.GetItemText(kSummaryBreakdownMainRows + 1, 0), "Performance Summary: Long Trades");
    EXPECT_EQ(summary.GetItemText(kSummaryLongEnd + 1, 0), "Performance Summary: Short Trades");
    // 100 x 2 on the long trade, 100 x 2 on the short one.
    EXPECT_EQ(summary.GetItemText(6, 0), "Total Net Profit");
    EXPECT_EQ(summary.GetItemText(6, 1), "400.00");
    EXPECT_EQ(summary.GetItemText(6, 2), "200.00");
    CListCtrlExt& positions = v.GetPositionList();
    // The fake trade system reports 5 generations, of which the shown result has survived 4.
    EXPECT_EQ(positions.GetItemText(kPositionGenerationsSurvived, 1), "4");
    EXPECT_EQ(positions.GetItemText(kPositionTotalGenerations, 1), "5");
    // The exit shown is the cover on bar 9, nine days after the start, and not the earlier sale on
    // bar 4.
    EXPECT_EQ(positions.GetItemText(kPositionExitDate, 1), FormatDate(CTime(kOutputT0 + 9 * kOutputDay), 0));
    EXPECT_EQ(v.GetGenerationsSurvived(), 4);
}

TEST_F(TradeSysOutputViewTest, OneDirectionOnlyShowsNoSections)
{
    // Set before the view opens, so its first pass already finds long trades alone.
    UseColumns(false);
    CViewTradeSysOutput& v = Open();
    ASSERT_TRUE(Filled());
    EXPECT_EQ(v.GetSummaryList().GetItemCount(), kSummaryPlainRows);
    EXPECT_EQ(v.GetSummaryList().GetItemText(0, 0), "Start Date/Time");
}

TEST_F(TradeSysOutputViewTest, RequestsDuringAPassGiveExactlyOneMorePass)
{
    CViewTradeSysOutput& v = Open();
    ASSERT_TRUE(Filled());
    // The passes made while opening are not fixed in number, so the test counts from here.
    const int before = v.GetPassCount();
    Hold();
    v.RequestUpdate();
    ASSERT_TRUE(WaitHeld());
    for (int i = 0; i < 4; ++i)
        v.RequestUpdate();
    Release();
    Settle();
    // The held pass is one, and the four requests made during it are merged into a single further
    // one.
    EXPECT_EQ(v.GetPassCount(), before + 2);
    EXPECT_EQ(held.load(), 2) << "the second pass ran through";
}

TEST_F(TradeSysOutputViewTest, TheReleaseQuestionWhileBusyReleasesNothing)
{
    CViewTradeSysOutput& v = Open();
    ASSERT_TRUE(Filled());
    Hold();
    v.RequestUpdate();
    ASSERT_TRUE(WaitHeld());
    EXPECT_EQ(v.SendMessage(UM_APPCLOSING, 0, 0), static_cast<LRESULT>(UM_ANSWER_BUSY));
    // The busy answer must leave the signal object alone, because the held pass is still using it.
    // Once the pass has ended, releasing brings the kind to -1.
    EXPECT_EQ(v.GetSignalKind(), 0) << "the signal object stays while a pass runs";
    Release();
    Settle();
    EXPECT_EQ(v.ReleaseEngines(), 0);
    EXPECT_EQ(v.GetSignalKind(), -1);
}

TEST_F(TradeSysOutputViewTest, AnOpenedFileUpdatesTheViewAgain)
{
    CViewTradeSysOutput& v = Open();
    ASSERT_TRUE(Filled());
    v.SendMessage(UM_OPENINGFILE, 0, 0);
    EXPECT_TRUE(v.IsStopped());
    const int passes = v.GetPassCount();
    // The request is swallowed, not kept for later: the count is still the same after the view has
    // settled.
    v.RequestUpdate();
    Settle();
    EXPECT_EQ(v.GetPassCount(), passes) << "nothing runs while the file opens";
    v.SendMessage(UM_FILEINITIALIZED, 0, 0);
    EXPECT_FALSE(v.IsStopped());
    // No request is made here; the notice that the file is initialized has to start the pass by
    // itself.
    ASSERT_TRUE(qxtest::WaitUntil([&] {
        PumpUntilIdle();
        return v.GetPassCount() > passes && !v.IsUpdating();
    }));
    PumpUntilIdle();
    EXPECT_EQ(v.GetSummaryList().GetItemCount(), kSummaryShortEnd);
}

TEST_F(TradeSysOutputViewTest, AnotherTradeSystemsGenerationChangesNothing)
{
    CViewTradeSysOutput& v = Open();
    ASSERT_TRUE(Filled());
    CListCtrlExt& positions = v.GetPositionList();
    // An id that is not the view's own trade system. Had the message been accepted, the total
    // would have become 9.
    v.SendMessage(UM_GENERATIONDONE, static_cast<WPARAM>(h.trade->id + 1), 9);
    EXPECT_EQ(v.GetGenerationsSurvived(), 4);
    EXPECT_EQ(positions.GetItemText(kPositionTotalGenerations, 1), "5");
    v.SendMessage(UM_GENERATIONDONE, static_cast<WPARAM>(h.trade->id), 9);
    // Survived goes up by one for the message, from 4 to 5, although the total jumps from 5 to 9.
    EXPECT_EQ(v.GetGenerationsSurvived(), 5);
    EXPECT_EQ(positions.GetItemText(kPositionTotalGenerations, 1), "9");
    EXPECT_EQ(positions.GetItemText(kPositionGenerationsSurvived, 1), "5");
}

TEST_F(TradeSysOutputViewTest, DestructionDuringAPassWaitsForIt)
{
    CViewTradeSysOutput& v = Open();
    ASSERT_TRUE(Filled());
    Hold();
    v.RequestUpdate();
    ASSERT_TRUE(WaitHeld());
    // The pass goes on once the view has begun to go.
    std::thread releaser([&] {
        // Released only after the view reports that it is stopping; an earlier release could let
        // the pass finish before the destruction began, and the test would show nothing.
        qxtest::WaitUntil([&] { return v.IsStopped(); });
        Release();
    });
    // Blocks until the pass has ended, which is why the latch has to be opened from another
    // thread.
    view.reset();
    releaser.join();
    // A count of 1 shows that the destruction did not lead to another pass.
    EXPECT_EQ(held.load(), 1);
}

TEST_F(TradeSysOutputViewTest, TheViewManagerShowsTheOutputFilledFromTheFakes)
{
    Manager& manager = MakeManager();
    manager.AddViews(1);
    manager.HandleTreeViewChanged(viewsserver::View(5, 1));
    auto* output = dynamic_cast<CViewTradeSysOutput*>(manager.GetView(kSlotTradeSysOutput));
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(qxtest::WaitUntil([&] {
        PumpUntilIdle();
        return output->GetSummaryList().GetItemCount() > 0 && !output->IsUpdating();
    }));
    EXPECT_EQ(output->GetSummaryList().GetItemCount(), kSummaryShortEnd);
    EXPECT_TRUE(output->IsWindowVisible());
}
