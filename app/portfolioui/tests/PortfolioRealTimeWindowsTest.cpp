/*
 * Drives a portfolio view's chart, graph and quote windows through a recorder that stands in for
 * the real window layer, so the view's bookkeeping can be checked without any chart on screen. The
 * fixture puts the recorder in the global slot before it makes the view, and gives the view a
 * tiler that logs requests instead of moving windows. Tests open windows through the view's own
 * methods, send it close, tile and timer messages, and compare its open count with what the
 * recorder saw. A window's identity is the address of its memory block, and a close message
 * carries that address in WPARAM.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/SystemMetrics.h"
#include "portfolio/RealTimeWindows.h"

namespace {

// Makes stand-in windows (blocks of memory never used as windows) and records what is done to them.
class CWindowRecorder : public pvtest::CNullRealTimeWindows {
public:
    // Blocks are kept until the recorder itself goes, even after Destroy, so an identity can still
    // be read later and no two windows of one test share an address.
    std::vector<std::unique_ptr<std::array<char, 256>>> made;
    int created = 0;
    int raised = 0;
    int destroyed = 0;
    // When TRUE, Create returns null before it counts or stores anything, so `created` and `made`
    // keep the same length.
    BOOL refuse = FALSE;
    void* Create(int, CZEVAPortfolioInvestment&, const TRealTimeWindowArgs&) override
    {
        if (refuse) return nullptr;
        ++created;
        made.push_back(std::make_unique<std::array<char, 256>>());
        return made.back()->data();
    }
    void Destroy(int, void*) override { ++destroyed; }
    void Raise(int, void*) override { ++raised; }
    std::uint64_t Identity(int, void* window) override { return reinterpret_cast<std::uint64_t>(window); }
};

struct TileCall {
    int count;
    RECT area;
    int minWidth;
    int minHeight;
};

class PortfolioWindowsFixture : public pvtest::ViewFixture {
protected:
    void SetUp() override
    {
        pvtest::ViewFixture::SetUp();
        // The old pointer is saved for TearDown, and the recorder is in place before the view
        // exists, so no window call from the view can reach the previous implementation.
        m_previous = GetRealTimeWindows();
        SetRealTimeWindows(&m_windows);
        MakeView();
        // The window pointers are ignored on purpose: they point at plain character blocks, and
        // calling a CWnd method on one would be undefined.
        m_view->SetWindowTiler([this](CWnd* const*, int count, const RECT& area, int w, int h, BOOL* again) {
            m_tiles.push_back({count, area, w, h});
            *again = FALSE;
        });
        // The investment is added after the view was made, so the list has to be refreshed to take
        // it in.
        m_inv = pvtest::AddInvestment(m_portfolio, 0, "IBM");
        m_view->RefreshList();
    }
    void TearDown() override
    {
        // The base tears down first, while the recorder is still installed, so a window call made
        // during that step still lands here.
        pvtest::ViewFixture::TearDown();
        SetRealTimeWindows(m_previous);
    }
    // `made` counts from 0 in order of creation, whatever the kind of window.
    std::uint64_t IdentityOf(int made) const
    {
        return reinterpret_cast<std::uint64_t>(m_windows.made[made]->data());
    }

    CWindowRecorder m_windows;
    IRealTimeWindows* m_previous = nullptr;
    CZEVAPortfolioInvestment* m_inv = nullptr;
    std::vector<TileCall> m_tiles;
};

} // namespace

TEST_F(PortfolioWindowsFixture, ReopeningCountsAgainAndACloseCountsDownOnce)
{
    ASSERT_TRUE(m_view->OpenTechChart(m_inv, FALSE, FALSE, 0));
    ASSERT_TRUE(m_view->OpenTechChart(m_inv, FALSE, FALSE, 0));
    EXPECT_EQ(m_windows.created, 1) << "the open window is found";
    EXPECT_EQ(m_windows.raised, 2) << "and brought to the top each time";
    // The count follows opens, not distinct windows: two opens of one chart give 2. The single
    // close below takes off 1 and forgets the window, so the count stays at 1 when the same close
    // comes again.
    EXPECT_EQ(m_view->GetOpenWindowCount(), 2);

    // One past the identity is an address inside the same 256-byte block, so it cannot be the
    // identity of another window.
    m_view->SendMessage(UM_TECHCHARTCLOSED, static_cast<WPARAM>(IdentityOf(0) + 1), 0);
    EXPECT_EQ(m_view->GetOpenWindowCount(), 2) << "an unknown identity";
    m_view->SendMessage(UM_TECHCHARTCLOSED, static_cast<WPARAM>(IdentityOf(0)), 0);
    EXPECT_EQ(m_view->GetOpenWindowCount(), 1);
    m_view->SendMessage(UM_TECHCHARTCLOSED, static_cast<WPARAM>(IdentityOf(0)), 0);
    EXPECT_EQ(m_view->GetOpenWindowCount(), 1) << "a forgotten window counts down once";
}

TEST_F(PortfolioWindowsFixture, EachKindAnswersItsOwnCloseMessage)
{
    // The rows must stay in the order of the Open calls below, because `i` picks both the close
    // message here and the recorder's window.
    const struct {
        int kind;
        UINT closed;
    } kinds[] = {{kTechChartWindow, UM_TECHCHARTCLOSED},
                 {kBidAskTradeWindow, UM_ADVGRAPHCLOSED},
                 {kMoneyFlowWindow, UM_MONEYFLOWCLOSED},
                 {kLastSaleWindow, UM_LASTSALECLOSED},
                 {kLevelIIWindow, UM_LEVELIIDLGCLOSED}};
    ASSERT_TRUE(m_view->OpenTechChart(m_inv, FALSE, FALSE, 0));
    ASSERT_TRUE(m_view->OpenAdvancedGraph(m_inv, FALSE, FALSE, 0));
    ASSERT_TRUE(m_view->OpenMoneyFlowGraph(m_inv, FALSE, FALSE, 0));
    ASSERT_TRUE(m_view->OpenLastSale(m_inv, TRUE, 0));
    ASSERT_TRUE(m_view->OpenLevel2(m_inv, FALSE, 0));
    ASSERT_EQ(m_view->GetOpenWindowCount(), 5);
    // For i = 0 the second kind's message leaves the count at 5, then the window's own message
    // brings it to 4. At i = 4 the modulo wraps round to the first kind.
    for (int i = 0; i < 5; ++i) {
        // Another kind's message with this window's identity does nothing.
        m_view->SendMessage(kinds[(i + 1) % 5].closed, static_cast<WPARAM>(IdentityOf(i)), 0);
        EXPECT_EQ(m_view->GetOpenWindowCount(), 5 - i) << kinds[i].kind;
        m_view->SendMessage(kinds[i].closed, static_cast<WPARAM>(IdentityOf(i)), 0);
        EXPECT_EQ(m_view->GetOpenWindowCount(), 4 - i) << kinds[i].kind;
    }
}

TEST_F(PortfolioWindowsFixture, WithoutAutoTileOnlyTheTileMessageTiles)
{
    m_view->SetAutoTile(FALSE);
    ASSERT_TRUE(m_view->OpenAdvancedGraph(m_inv, TRUE, TRUE, 0));
    ASSERT_TRUE(m_view->OpenMoneyFlowGraph(m_inv, FALSE, TRUE, 0));
    EXPECT_TRUE(m_tiles.empty());

    m_view->SendMessage(UM_TILEADVGRAPHS, 0, 0);
    ASSERT_EQ(m_tiles.size(), 1u);
    EXPECT_EQ(m_tiles[0].count, 1) << "money-flow graphs are not moved";
    EXPECT_EQ(m_tiles[0].minWidth, 284);
    EXPECT_EQ(m_tiles[0].minHeight, 120);
    // The work area depends on the desktop the test runs on, so it is read at run time instead of
    // being written as numbers.
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(m_tiles[0].area.left, work.left);
    EXPECT_EQ(m_tiles[0].area.top, work.top);
    EXPECT_EQ(m_tiles[0].area.right, work.right);
    EXPECT_EQ(m_tiles[0].area.bottom, work.bottom) << "the main view here has no bottom bar";
    EXPECT_EQ(m_view->GetOpenWindowCount(), 2) << "tiling recounts the charts and money-flow graphs";

    m_view->SetAutoTile(TRUE);
    // This chart is the third window made, after the advanced graph and the money-flow graph. The
    // tiler is given 2 windows, the graph and this chart; closing window 0, the advanced graph,
    // leaves 1 to tile.
    CZEVAPortfolioInvestment* other = pvtest::AddInvestment(m_portfolio, 0, "MSFT");
    ASSERT_TRUE(m_view->OpenTechChart(other, FALSE, TRUE, 0));
    ASSERT_EQ(m_tiles.size(), 2u);
    EXPECT_EQ(m_tiles[1].count, 2);
    m_view->SendMessage(UM_ADVGRAPHCLOSED, static_cast<WPARAM>(IdentityOf(0)), 0);
    ASSERT_EQ(m_tiles.size(), 3u) << "a closed advanced graph re-tiles";
    EXPECT_EQ(m_tiles[2].count, 1);
}

TEST_F(PortfolioWindowsFixture, AFailedWindowCountsNothing)
{
    // Both opens reach Create and get null. Auto-tile is on, so a tiling request made for a failed
    // chart would show up in `m_tiles`.
    m_windows.refuse = TRUE;
    m_view->SetAutoTile(TRUE);
    EXPECT_FALSE(m_view->OpenTechChart(m_inv, TRUE, TRUE, 0));
    EXPECT_FALSE(m_view->OpenLevel2(m_inv, TRUE, 0));
    EXPECT_EQ(m_view->GetOpenWindowCount(), 0);
    EXPECT_TRUE(m_tiles.empty());
    EXPECT_EQ(m_windows.raised, 0);
}

TEST_F(PortfolioWindowsFixture, ClosingAllSuspendsAutoTileUntilItsTimer)
{
    m_view->SetAutoTile(TRUE);
    ASSERT_TRUE(m_view->OpenTechChart(m_inv, FALSE, FALSE, 0));
    ASSERT_TRUE(m_view->OpenLastSale(m_inv, FALSE, 0));
    m_view->SendMessage(UM_CLOSEALLADVDLGS, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(m_windows.destroyed, 2);
    EXPECT_EQ(m_view->GetOpenWindowCount(), 0);
    EXPECT_FALSE(m_view->IsAutoTileOn()) << "suspended while the closings run";
    // Sending the timer message directly ends the suspension without waiting for a real timer to
    // run out.
    m_view->SendMessage(WM_TIMER, 39, 0);
    EXPECT_TRUE(m_view->IsAutoTileOn());
}

TEST_F(PortfolioWindowsFixture, DeferredRequestsOpenTheRowsWindowsAndReset)
{
    CZEVAPortfolioInvestment* other = pvtest::AddInvestment(m_portfolio, 0, "MSFT");
    m_view->RefreshList();
    // The row is looked up after the refresh, since the second investment was added when the list
    // had already been built.
    const int row = m_portfolio.GetInvestmentRow(other);
    // Held by reference, so the resets the view makes to these fields are seen below.
    auto& deferred = m_view->GetDeferredWindows();

    deferred.TechChartRow = row;
    m_view->OpenDeferredTechCharts();
    EXPECT_EQ(m_view->GetOpenWindowCount(), 1);
    EXPECT_EQ(deferred.TechChartRow, -1);

    deferred.MoneyFlowRow = row;
    deferred.MoneyFlowGroup = 1;
    m_view->OpenDeferredMoneyFlow();
    // One tech chart from the step above plus one money-flow graph for each of the two investments
    // in group 0 makes 3.
    EXPECT_EQ(m_windows.created, 3) << "the whole group's money-flow graphs";
    EXPECT_EQ(m_view->GetOpenWindowCount(), 1) << "and they are not counted";
    EXPECT_EQ(deferred.MoneyFlowRow, -1);
    EXPECT_EQ(deferred.MoneyFlowGroup, 0);

    // The list actions run the same executors.
    deferred.LastSaleRow = row;
    // This row is the group's own row, with no investment behind it. Only the last-sale request
    // opens a window, taking the count from 1 to 2, but both rows are reset to -1.
    deferred.Level2Row = m_portfolio.GetGroupRow(m_portfolio.GetGroup(0));
    m_view->QueueListAction(7);
    m_view->QueueListAction(8);
    m_view->SendMessage(UM_PROCESSLISTACTIONS, 0, 0);
    PumpUntilIdle();
    EXPECT_EQ(m_view->GetOpenWindowCount(), 2) << "a group row opens no level II book";
    EXPECT_EQ(deferred.LastSaleRow, -1);
    EXPECT_EQ(deferred.Level2Row, -1);
}

TEST_F(PortfolioWindowsFixture, RememberedWindowsReopenAndSetTheCount)
{
    m_inv->TechChartWasOpen = 1;
    m_inv->LastSaleWasOpen = 1;
    // The call with the setting off must leave the flags alone, because the second call relies on
    // them still being 1 to open its two windows.
    m_pm.m_bRememberOpenGraphicsWnds = FALSE;
    m_view->ReopenRememberedWindows();
    EXPECT_EQ(m_windows.created, 0) << "the setting is off";
    m_pm.m_bRememberOpenGraphicsWnds = TRUE;
    m_view->ReopenRememberedWindows();
    EXPECT_EQ(m_windows.created, 2);
    EXPECT_EQ(m_view->GetOpenWindowCount(), 2);
    EXPECT_EQ(m_inv->TechChartWasOpen, 0) << "each remembered flag is used once";
}
