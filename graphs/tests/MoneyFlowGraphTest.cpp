/*
 * Runs the money flow window from its first history through the trades queued later to the menus
 * and messages it exchanges with its parent. QueueQuote hands a trade to a worker that fills the
 * quote buffer, so the tests wait for the result and read the buffer under its lock. Commands are
 * sent to the window, and the messages recorded by m_parent then show what was passed on and what
 * was settled locally.
 */
#include "graphs/MoneyFlowGraph.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/programs/ZEVAProgMngr.h"
#include "graphs/GraphsResource.h"
#include "graphs/tests/RealTimeTestKit.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

constexpr __time64_t kFlowGraphDay = 1700000000;

bool FlowMenuChecked(HMENU menu, UINT id)
{
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            // The submenu is first asked whether it holds the command, because the result of the
            // recursion is returned as final; without that test the first submenu would end the
            // search with false.
            if (rttest::MenuHoldsCommand(sub, id)) return FlowMenuChecked(sub, id);
        } else if (::GetMenuItemID(menu, i) == id) {
            return (::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0;
        }
    }
    // A command that isn't in the menu gives the same answer as an unchecked one.
    return false;
}

// n trades newest first, one second apart, alternating at the ask and at the bid.
std::vector<TFinancialQuote> FlowGraphTrades(int n, __time64_t newest = kFlowGraphDay)
{
    std::vector<TFinancialQuote> q;
    for (int i = 0; i < n; ++i) {
        // Trade counts run from n down to 1 and so identify a trade in the buffer. Trade 0 at
        // 10.00 gets bid 9.75 and ask 10.00, trade 1 at 10.25 gets 10.25 and 10.50.
        TFinancialQuote t = rttest::Sale(10.0f + 0.25f * (i % 4), 100 + i, n - i, 1000, newest - i);
        t.Bid = t.Last - (i % 2 ? 0.0f : 0.25f);
        t.Ask = t.Bid + 0.25f;
        q.push_back(t);
    }
    return q;
}

class MoneyFlowGraphDlg : public rttest::TRealTimeTest<CMoneyFlowGraph> {
protected:
    CMoneyFlowGraph& Open(const std::vector<TFinancialQuote>& q, CZEVAProgMngr* programManager = nullptr)
    {
        // Callers often pass a temporary vector, so the pointer is valid only during this
        // construction. The new dialog is built before the old one is destroyed; a test that opens
        // several has to reset m_dialog itself.
        m_dialog = std::make_unique<CMoneyFlowGraph>(programManager, &m_investment, q.data(),
                                                     static_cast<int>(q.size()), 0, &m_parent);
        return *m_dialog;
    }
    int Count()
    {
        CSingleLock lock(&m_dialog->GetBufferLock(), TRUE);
        return m_dialog->GetQuoteCount();
    }
    int Capacity()
    {
        CSingleLock lock(&m_dialog->GetBufferLock(), TRUE);
        return m_dialog->GetQuoteCapacity();
    }
};

TEST_F(MoneyFlowGraphDlg, OnlyPricedTradesReachTheBuffer)
{
    // The initial history loses its quotes without a priced trade too.
    std::vector<TFinancialQuote> q = FlowGraphTrades(4);
    q[1].QuoteStatusC = 0;
    CMoneyFlowGraph& d = Open(q);
    EXPECT_EQ(Count(), 3);

    TFinancialQuote quote = rttest::Quote("ACME", 11.0f, 1, false, kFlowGraphDay + 1);
    TFinancialQuote noPrice = rttest::Sale(0.0f, 100, 9, 1000, kFlowGraphDay + 2);
    TFinancialQuote noSize = rttest::Sale(11.0f, 0, 10, 1000, kFlowGraphDay + 3);
    TFinancialQuote sale = rttest::Sale(11.0f, 100, 11, 1000, kFlowGraphDay + 4);
    for (TFinancialQuote* t : {&quote, &noPrice, &noSize, &sale})
        d.QueueQuote(t);
    // One of the four queued records passes, so 3 grows to 4. It is the last one queued, and its
    // trade count of 11 at index 0 shows that it was this one.
    ASSERT_TRUE(rttest::WaitServing([&] { return d.IsQueueEmpty() && Count() == 4; }));
    CSingleLock lock(&d.GetBufferLock(), TRUE);
    EXPECT_EQ(+d.GetQuotes()[0].NumTrades, 11);
}

TEST_F(MoneyFlowGraphDlg, TheBufferHoldsFiveThousandUntilALargerSizeGrowsIt)
{
    // Spanning well over an hour, so that the window asks for no history of its own.
    CMoneyFlowGraph& d = Open(FlowGraphTrades(CMoneyFlowGraph::kCapacity));
    ASSERT_EQ(Count(), CMoneyFlowGraph::kCapacity);
    TFinancialQuote next = rttest::Sale(11.0f, 100, 6000, 1000, kFlowGraphDay + 5);
    d.QueueQuote(&next);
    // The count can't signal the arrival, since a full buffer drops its oldest trade and stays at
    // 5000. The test waits for trade count 6000 at the front, above the 5000 to 1 of the history.
    ASSERT_TRUE(rttest::WaitServing([&] {
        CSingleLock lock(&d.GetBufferLock(), TRUE);
        return d.IsQueueEmpty() && d.GetQuotes()[0].NumTrades == 6000;
    }));
    EXPECT_EQ(Count(), CMoneyFlowGraph::kCapacity);
    d.ApplyOption(26, CMoneyFlowGraph::kCapacity);
    EXPECT_EQ(Capacity(), CMoneyFlowGraph::kCapacity);

    d.ApplyOption(26, 6000);
    next = rttest::Sale(11.0f, 100, 6001, 1000, kFlowGraphDay + 6);
    d.QueueQuote(&next);
    // The requested 6000 come with ten spare records. With room again, the next trade adds to the
    // count: 5001.
    ASSERT_TRUE(rttest::WaitServing([&] { return Capacity() == 6010; }));
    ASSERT_TRUE(
        rttest::WaitServing([&] { return d.IsQueueEmpty() && Count() == CMoneyFlowGraph::kCapacity + 1; }));
}

TEST_F(MoneyFlowGraphDlg, DataUnderAnHourInAFullBufferAsksForMoreHistory)
{
    CMoneyFlowGraph& d = Open(FlowGraphTrades(CMoneyFlowGraph::kCapacity, kFlowGraphDay));
    // 5000 trades over 4999 s would be enough; squeeze them into 100 s.
    {
        CSingleLock lock(&d.GetBufferLock(), TRUE);
        auto* quotes = const_cast<TFinancialQuote*>(d.GetQuotes());
        // i / 50 takes the values 0 to 99, fifty trades each, so the span is 99 s. Should the
        // queued trade push out the oldest one, 49 others keep the span.
        for (int i = 0; i < CMoneyFlowGraph::kCapacity; ++i)
            quotes[i].QuoteTime.Set(CTimeEx(CTime(kFlowGraphDay - i / 50)));
    }
    d.GetGraph().Redraw();
    TFinancialQuote next = rttest::Sale(11.0f, 100, 9000, 1000, kFlowGraphDay);
    d.QueueQuote(&next);
    // span 99 s: trunc(5000 x (3600 - 99) / 99) more, and the slack.
    ASSERT_TRUE(rttest::WaitServing([&] { return Capacity() == 5000 + 176818 + 10; }));
}

TEST_F(MoneyFlowGraphDlg, DrawMoneyFlowLineAsksTheParentAndChangesNothingHere)
{
    CMoneyFlowGraph& d = Open(FlowGraphTrades(10));
    d.SendMessage(WM_COMMAND, ID_MFG_DRAWFLOWLINE, 0);
    PumpUntilIdle();
    const auto options = m_parent.Of(UM_ADVGRAPHOPTION);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].wParam, 28u);
    EXPECT_EQ(options[0].lParam, 1);
    // The command alone leaves the style at 0; it changes when option 28 comes back through
    // ApplyOption. Scaling to the day's range, below, takes effect without the parent.
    EXPECT_EQ(d.GetGraph().GetFlowPanelStyle(), 0);
    d.ApplyOption(28, 1);
    EXPECT_EQ(d.GetGraph().GetFlowPanelStyle(), 1);
    d.SendMessage(WM_COMMAND, ID_MFG_SCALETODAYRANGE, 0);
    EXPECT_EQ(d.GetGraph().GetScaleToDayRange(), 1);
}

TEST_F(MoneyFlowGraphDlg, TheContextMenuFollowsTheInvestmentAndTheSettings)
{
    struct Case {
        int brokerage, securityType;
        bool trade, online, chartOnly;
    };
    // In these cases trading goes with a brokerage setting of 1, type 1 loses the profile link
    // alone, and type 5 loses both links.
    const Case cases[] = {
        {0, 0, false, true, false},
        {1, 1, true, true, true},
        {1, 5, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.securityType);
        CZEVAProgMngr programManager{5, 5, 5, 30, 3};
        programManager.m_nOnlineBrokerage = c.brokerage;
        programManager.m_bDrawMoneyFlowLine = TRUE;
        programManager.m_nRTGraphDateRange = 1;
        m_investment.SecurityType = c.securityType;
        CMoneyFlowGraph& d = Open(FlowGraphTrades(10), &programManager);
        d.GetGraph().SetScaleToDayRange(1);
        rttest::WithTrackedMenu(*m_dialog, [&](HMENU menu) {
            for (UINT id : {ID_BAT_TOTALDOLLARGAIN, ID_BAT_TOTALPERCENTGAIN, ID_BAT_DAYDOLLARGAIN,
                            ID_BAT_DAYPERCENTGAIN})
                EXPECT_FALSE(rttest::MenuHoldsCommand(menu, id));
            EXPECT_EQ(rttest::MenuHoldsCommand(menu, ID_RT_BUY), c.trade);
            EXPECT_EQ(rttest::MenuHoldsCommand(menu, ID_RT_LINK_CHART), c.online);
            EXPECT_EQ(rttest::MenuHoldsCommand(menu, ID_RT_LINK_PROFILE), c.online && !c.chartOnly);
            EXPECT_TRUE(FlowMenuChecked(menu, ID_MFG_DRAWFLOWLINE));
            EXPECT_FALSE(FlowMenuChecked(menu, ID_MFG_DRAWFLOWBARS));
            EXPECT_TRUE(FlowMenuChecked(menu, ID_MFG_SCALETODAYRANGE));
            EXPECT_TRUE(FlowMenuChecked(menu, ID_RT_DISPLAY_DAY));
            EXPECT_FALSE(FlowMenuChecked(menu, ID_BAT_HIDECURSOR));
        });
        // The dialog was given the address of programManager, which ends with this round, so it
        // must be gone before that.
        m_dialog.reset();
        PumpUntilIdle();
    }
}

TEST_F(MoneyFlowGraphDlg, ClearQuotesAsksFirstThenEmptiesAndTellsThePortfolio)
{
    CMoneyFlowGraph& d = Open(FlowGraphTrades(10));
    {
        ScopedMessageBoxRecorder boxes({IDNO});
        d.SendMessage(WM_COMMAND, ID_BAT_CLEARQUOTES, 0);
        PumpUntilIdle();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, CString(CMoneyFlowGraph::kClearQuestion));
    }
    // Answering No leaves all ten trades and sends nothing. After Yes the parent gets the
    // investment's handle in lParam, whereas the edit message of the next test carries it in
    // wParam.
    EXPECT_EQ(Count(), 10);
    EXPECT_TRUE(m_parent.Of(UM_CLEARQUOTES).empty());
    {
        ScopedMessageBoxRecorder boxes({IDYES});
        d.SendMessage(WM_COMMAND, ID_BAT_CLEARQUOTES, 0);
        PumpUntilIdle();
    }
    EXPECT_EQ(Count(), 0);
    const auto cleared = m_parent.Of(UM_CLEARQUOTES);
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].lParam, static_cast<LPARAM>(m_investment.GetHandle()));
}

TEST_F(MoneyFlowGraphDlg, ADoubleClickAsksToEditTheInvestment)
{
    CMoneyFlowGraph& d = Open(FlowGraphTrades(10));
    ASSERT_EQ(d.GetGraph().m_pParent, &d);
    // The click lands on the inner graph, whose parent is the dialog, and the request arrives one
    // level further up, at the dialog's own parent.
    d.GetGraph().SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    PumpUntilIdle();
    const auto edits = m_parent.Of(UM_EDITINVESTMENT);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].wParam, static_cast<WPARAM>(m_investment.GetHandle()));
}

TEST_F(MoneyFlowGraphDlg, TradesArrivingWhileTheWindowResizesAreAllKept)
{
    CMoneyFlowGraph& d = Open({});
    constexpr int kFed = 1500;
    rttest::FeedWhileResizing(d, kFed, [](int i) {
        TFinancialQuote q = rttest::Sale(10.0f + 0.25f * (i % 8), 100 + i, i, 1000, kFlowGraphDay + i);
        q.Bid = q.Last - (i % 2 ? 0.25f : 0.0f);
        q.Ask = q.Bid + 0.25f;
        return q;
    });
    // 1500 trades stay well under the capacity, so none may be dropped.
    ASSERT_TRUE(rttest::WaitServing([&] { return d.IsQueueEmpty() && Count() == kFed; }));
    CSingleLock lock(&d.GetBufferLock(), TRUE);
    // Strictly falling trade counts rule out a lost order as well as a trade stored twice.
    for (int i = 1; i < kFed; ++i)
        ASSERT_GT(+d.GetQuotes()[i - 1].NumTrades, +d.GetQuotes()[i].NumTrades);
}

} // namespace
