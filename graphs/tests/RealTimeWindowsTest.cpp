/*
 * Runs an investment's real-time windows through a whole life: open by kind, feed, set options,
 * hide, clear and close. The fixture installs the window hooks and supplies the arguments; each
 * test opens windows through m_investment and casts the untyped result back to its dialog class.
 * Quotes passed to the investment show up later, so the tests wait for them before checking.
 * Closing takes two steps: the dialog posts a message carrying its identity to the parent, and
 * CloseWindowIf clears the investment's pointer only when that identity matches.
 */
#include "graphs/RealTimeWindows.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphs/BidAskTradeGraph.h"
#include "graphs/LastSaleDlg.h"
#include "graphs/LevelIIDataDlg.h"
#include "graphs/MoneyFlowGraph.h"
#include "graphs/tests/RealTimeTestKit.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// The investment, the parent window and the message pump are inherited; this fixture adds the open
// arguments and the close helpers.
class RealTimeWindows : public rttest::TRealTimeTest<CRealTimeDlgBase> {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the lines below use objects it owns.
        TRealTimeTest::SetUp();
        InstallRealTimeWindows();
        m_investment.SetName("ACME Corp");
        m_args.Parent = &m_parent;
    }
    void TearDown() override
    {
        // Closes whatever a test left open, while the window hooks are still installed: Identity
        // asks them for the number. A kind with no window yields identity 0.
        for (int kind :
             {kLastSaleWindow, kLevelIIWindow, kLevelIIFeedWindow, kBidAskTradeWindow, kMoneyFlowWindow})
            m_investment.CloseWindowIf(kind, Identity(kind));
        SetRealTimeWindows(nullptr);
        TRealTimeTest::TearDown();
    }
    // Picks the investment's pointer for the kind and asks the hooks for that window's identity.
    // Any kind not named in the chain falls through to the Level II feed pointer, and a null
    // pointer gives 0.
    std::uint64_t Identity(int kind)
    {
        void* w = kind == kLastSaleWindow      ? m_investment.LastSaleWnd
                  : kind == kLevelIIWindow     ? m_investment.LevelIIWnd
                  : kind == kBidAskTradeWindow ? m_investment.BidAskTradeWnd
                  : kind == kMoneyFlowWindow   ? m_investment.MoneyFlowWnd
                                               : m_investment.LevelIIFeedWnd;
        return w ? GetRealTimeWindows()->Identity(kind, w) : 0;
    }
    // The close message the dialog of a kind posted once the user closed it.
    WPARAM CloseByUser(void* window, UINT message)
    {
        // IDCANCEL is what a dialog receives when the user dismisses it, so this takes the same
        // path as a real close.
        static_cast<CRealTimeDlgBase*>(window)->SendMessage(WM_COMMAND, IDCANCEL, 0);
        // The close notice is posted, not sent, so the queue must be pumped before the parent has
        // it.
        PumpUntilIdle();
        const auto closed = m_parent.Of(message);
        // Takes the newest message of that number; 0 means that none arrived.
        return closed.empty() ? 0 : closed.back().wParam;
    }

    TRealTimeWindowArgs m_args;
};

TEST_F(RealTimeWindows, AnInvestmentOpensFeedsAndClosesItsTimeAndSalesList)
{
    void* window = m_investment.OpenWindow(kLastSaleWindow, m_args);
    ASSERT_NE(window, nullptr);
    // The void pointer goes back to the base type first, since dynamic_cast cannot start from
    // void*; the second cast then proves which dialog class was opened.
    auto* dialog = dynamic_cast<CLastSaleDlg*>(static_cast<CRealTimeDlgBase*>(window));
    ASSERT_NE(dialog, nullptr);
    const std::uint64_t identity = dialog->GetIdentity();
    EXPECT_TRUE(m_investment.HasWindow(kLastSaleWindow, identity));
    // One above the real identity stands for some other window, which must not be taken for this
    // one.
    EXPECT_FALSE(m_investment.HasWindow(kLastSaleWindow, identity + 1));
    CString caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, CString("ACME Corp : Last Sale"));

    const TFinancialQuote sale = rttest::Sale(12.5f, 100, 1, 1000);
    m_investment.PassQuoteToWindows(&sale);
    // The row appears only after the dialog has handled the quote, so the check is repeated until
    // it holds or the wait gives up.
    ASSERT_TRUE(rttest::WaitServing([&] { return dialog->GetRowCount() == 1; }));

    // An unknown identity changes nothing; the dialog's own close message closes it.
    EXPECT_FALSE(m_investment.CloseWindowIf(kLastSaleWindow, identity + 1));
    EXPECT_EQ(m_investment.LastSaleWnd, window);
    const WPARAM closed = CloseByUser(window, UM_LASTSALECLOSED);
    EXPECT_EQ(closed, static_cast<WPARAM>(identity));
    EXPECT_TRUE(m_investment.CloseWindowIf(kLastSaleWindow, closed));
    EXPECT_EQ(m_investment.LastSaleWnd, nullptr);
    // The pointer is already null, so repeating the same identity closes nothing and answers
    // FALSE.
    EXPECT_FALSE(m_investment.CloseWindowIf(kLastSaleWindow, closed));
}

TEST_F(RealTimeWindows, AnInvestmentOpensFeedsAndClearsItsAdvancedGraph)
{
    void* window = m_investment.OpenWindow(kBidAskTradeWindow, m_args);
    ASSERT_NE(window, nullptr);
    auto* graph = dynamic_cast<CBidAskTradeGraph*>(static_cast<CRealTimeDlgBase*>(window));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetQuoteCapacity(), CBidAskTradeGraph::kDefaultCapacity);
    EXPECT_TRUE(graph->IsWindowVisible());
    const TFinancialQuote sale = rttest::Sale(12.5f, 100, 1, 1000);
    m_investment.PassQuoteToWindows(&sale);
    ASSERT_TRUE(rttest::WaitServing([&] {
        // The count is read under the graph's buffer lock because quotes may still be going in
        // while the wait polls.
        CSingleLock lock(&graph->GetBufferLock(), TRUE);
        return graph->GetQuoteCount() == 1;
    }));
    // Option 17 has to travel through the investment into the graph's own settings, where it
    // appears as ShowTransactions.
    m_investment.SetWindowOption(17, 1);
    EXPECT_EQ(graph->GetGraph().GetSettings().ShowTransactions, 1);
    m_investment.ApplyWindowSetting(1);
    // Hiding does not close: the history is cleared and the window closed below while it is
    // hidden.
    EXPECT_TRUE(m_investment.ShowWindows(FALSE, kBidAskTradeWindow));
    EXPECT_EQ(graph->GetGraph().GetHostShowCommand(), SW_HIDE);
    EXPECT_FALSE(graph->IsWindowVisible());
    m_investment.ClearQuoteHistory();
    EXPECT_EQ(graph->GetQuoteCount(), 0);
    const WPARAM closed = CloseByUser(window, UM_ADVGRAPHCLOSED);
    EXPECT_TRUE(m_investment.CloseWindowIf(kBidAskTradeWindow, closed));
    EXPECT_EQ(m_investment.BidAskTradeWnd, nullptr);
}

TEST_F(RealTimeWindows, AnInvestmentOpensFeedsAndClosesItsMoneyFlowGraph)
{
    void* window = m_investment.OpenWindow(kMoneyFlowWindow, m_args);
    ASSERT_NE(window, nullptr);
    auto* graph = dynamic_cast<CMoneyFlowGraph*>(static_cast<CRealTimeDlgBase*>(window));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetQuoteCapacity(), CMoneyFlowGraph::kCapacity);
    EXPECT_TRUE(graph->IsWindowVisible());
    const TFinancialQuote sale = rttest::Sale(12.5f, 100, 1, 1000);
    const TFinancialQuote quote = rttest::Quote("ACME", 12.5f);
    m_investment.PassQuoteToWindows(&quote);
    m_investment.PassQuoteToWindows(&sale);
    // Two records were passed but a count of 1 is awaited, so the test relies on one of them not
    // being stored.
    ASSERT_TRUE(rttest::WaitServing([&] {
        CSingleLock lock(&graph->GetBufferLock(), TRUE);
        return graph->GetQuoteCount() == 1;
    }));
    // Option 28 ends as the flow panel style, while the plain setting 3 below ends as the view
    // option.
    m_investment.SetWindowOption(28, 1);
    EXPECT_EQ(graph->GetGraph().GetFlowPanelStyle(), 1);
    m_investment.ApplyWindowSetting(3);
    EXPECT_EQ(graph->GetGraph().GetViewOption(), 3);
    EXPECT_TRUE(m_investment.ShowWindows(FALSE, kMoneyFlowWindow));
    EXPECT_EQ(graph->GetGraph().GetShowState(), SW_HIDE);
    m_investment.ClearQuoteHistory();
    EXPECT_EQ(graph->GetQuoteCount(), 0);
    const WPARAM closed = CloseByUser(window, UM_MONEYFLOWCLOSED);
    // The graph is still read here, so the object must survive the user's close until
    // CloseWindowIf is called.
    EXPECT_EQ(closed, static_cast<WPARAM>(graph->GetIdentity()));
    EXPECT_TRUE(m_investment.CloseWindowIf(kMoneyFlowWindow, closed));
    EXPECT_EQ(m_investment.MoneyFlowWnd, nullptr);
}

TEST_F(RealTimeWindows, BothLevelIIKindsAreBooksFedByTheInvestment)
{
    void* book = m_investment.OpenWindow(kLevelIIWindow, m_args);
    void* feed = m_investment.OpenWindow(kLevelIIFeedWindow, m_args);
    ASSERT_NE(book, nullptr);
    ASSERT_NE(feed, nullptr);
    // Both kinds give the same dialog class; only the investment's pointer and the identity tell
    // them apart.
    auto* bookDialog = dynamic_cast<CLevelIIDataDlg*>(static_cast<CRealTimeDlgBase*>(book));
    auto* feedDialog = dynamic_cast<CLevelIIDataDlg*>(static_cast<CRealTimeDlgBase*>(feed));
    ASSERT_NE(bookDialog, nullptr);
    ASSERT_NE(feedDialog, nullptr);
    EXPECT_TRUE(m_investment.HasWindow(kLevelIIWindow, bookDialog->GetIdentity()));
    EXPECT_TRUE(m_investment.HasWindow(kLevelIIFeedWindow, feedDialog->GetIdentity()));
    EXPECT_FALSE(m_investment.HasWindow(kLevelIIWindow, feedDialog->GetIdentity()));

    TLevelIIQuote record;
    record.Symbol = CString("ACME");
    // Five bytes: the four letters and the terminating null.
    std::memcpy(record.MMID, "NSDQ", 5);
    record.Bid = 10.0f;
    record.BidSize = 100;
    record.Ask = 10.2f;
    record.AskSize = 200;
    m_investment.PassLevelIIRecord(&record);
    ASSERT_TRUE(rttest::WaitServing([&] {
        // One record must reach both windows, so the bid side is checked in one and the ask side
        // in the other.
        return bookDialog->GetBidList().GetItemCount() == 1 && feedDialog->GetAskList().GetItemCount() == 1;
    }));

    EXPECT_FALSE(m_investment.CloseWindowIf(kLevelIIFeedWindow, bookDialog->GetIdentity()));
    const WPARAM closed = CloseByUser(feed, UM_LEVELIIDLGCLOSED);
    EXPECT_TRUE(m_investment.CloseWindowIf(kLevelIIFeedWindow, closed));
    EXPECT_EQ(m_investment.LevelIIFeedWnd, nullptr);
    // Closing the feed must leave the book's pointer alone; TearDown closes the book.
    EXPECT_EQ(m_investment.LevelIIWnd, book);
}

} // namespace
