#include "servers/zevaadvviews/ViewTradeSysGraph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"
#include "servers/zevaadvviews/tests/TradeSysGraphFixture.h"
#include "uilib/ColorScheme.h"
#include "uilib/MenuExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// Milliseconds for the timers. The value only grows and is not reset between tests, so what counts
// is the time added since a timer was started.
std::atomic<ULONGLONG> g_clockMs{1000};
ULONGLONG TestClock()
{
    return g_clockMs.load();
}

// The state of a command's item anywhere in the menu.
UINT StateOf(HMENU menu, UINT id)
{
    // Submenus are searched in depth. 0xFFFFFFFF means not found, the value GetMenuState itself
    // gives for a missing item, and then the search goes on with the next item.
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        if (const HMENU sub = ::GetSubMenu(menu, i)) {
            if (const UINT state = StateOf(sub, id); state != 0xFFFFFFFF) return state;
        } else if (::GetMenuItemID(menu, i) == id) {
            return ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        }
    }
    return 0xFFFFFFFF;
}

// The manager window: keeps the views' closing notices.
class ManagerWnd : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> closed;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The notice is recorded and answered here instead of being passed on. Its two parameters
        // are the group and the item of the view that wants to close.
        if (message == UM_ADVVIEWCLOSED) {
            closed.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ViewTradeSysGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.ready);
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        // The clock is replaced before any view exists, so a timer never starts on one clock and
        // ends on the other. TearDown restores it last for the same reason, after the view has
        // gone.
        QxSetTimerClockForTesting(&TestClock);
        h.Fill("btg");
        // The symbol is set before the results are stored, because results are accepted only for
        // the symbol that is current.
        h.book->stockSymbol = "IBM";
        bars.Make(60, false);
        // Uses the bars generated just above, so the order of the two calls matters.
        SetResults(60, 60);
        ASSERT_TRUE(manager.CreateEx(0, nullptr, "TradeGraphManager", WS_CHILD, 0, 0, 0, 0, h.parent.m_hWnd,
                                     nullptr));
    }
    void TearDown() override
    {
        // The view goes before the manager window, which receives its notices and is its parent
        // when it floats.
        view.reset();
        manager.DestroyWindow();
        PumpUntilIdle();
        QxSetTimerClockForTesting(nullptr);
    }
    void SetResults(int barCount, int curveCount)
    {
        ASSERT_NE(h.portfolio.Investment(), nullptr);
        tradegraphtest::SetResults(*h.portfolio.Investment(), bars, barCount, curveCount);
    }
    tradegraphtest::TestTradeGraph& Open(bool docked = true)
    {
        view = std::make_unique<tradegraphtest::TestTradeGraph>(bars);
        // Floating has to be chosen before the window is created, and the parent then changes from
        // the harness window to the manager.
        if (!docked) view->MakeFloating();
        EXPECT_TRUE(view->CreateView(TAdvViewArgs{docked ? static_cast<CWnd*>(&h.parent) : &manager, &manager,
                                                  &h.viewArea, &h.engines, &h.progMngr}));
        // The bars are loaded after creation, so without this pump the view would still be empty
        // when it is returned.
        PumpUntilIdle();
        return *view;
    }
    std::string Cell(int row) { return view->GetReadout().GetItemText(row, 1).GetString(); }
    // Reads out the bar under the middle of bar i.
    void ReadBar(int i)
    {
        // Aims at the middle of the bar, away from the rounding at its edges: with left 10 and
        // width 10, bar 3 is read at x = 45. The point then goes through screen coordinates, since
        // the layout is in the graph's coordinates and the view expects its own.
        const auto& plot = view->GetPlotLayout();
        ASSERT_GT(plot.barWidth, 0);
        CPoint p(static_cast<int>(plot.left + plot.barWidth * (i + 0.5)), 40);
        view->GetGraph().ClientToScreen(&p);
        view->ScreenToClient(&p);
        view->SetMousePosition(p);
        view->UpdateReadout();
    }
    COLORREF At(int x, int y) { return ::GetPixel(view->GetGraph().m_MemDC.GetSafeHdc(), x, y); }
    // The default of -1 keeps a missing entry apart from an option stored as 0.
    static int Option(const char* entry) { return static_cast<int>(GetProfileInt("PredGraph", entry, -1)); }

    viewtest::ViewHarness h;
    predgraph::ScopedLocalZone zone{"America/New_York"};
    tradegraphtest::Bars bars;
    ManagerWnd manager;
    std::unique_ptr<tradegraphtest::TestTradeGraph> view;
};

TEST(TradeSysGraphEquity, CurvesArePlacedUnderTheLastBars)
{
    const std::vector<float> curve = {1, 2, 3, 4, 5, 6};
    const struct {
        int curveCount, barCount, lineCount;
        std::vector<float> expected;
    } cases[] = {
        {6, 6, 6, {1, 2, 3, 4, 5, 6}}, {6, 4, 6, {0, 0, 3, 4, 5, 6}}, // shorter results: at count - n
        {6, 6, 4, {1, 2, 3, 4}},       // longer results: from index 0, cut at the end
        {3, 5, 6, {0, 1, 2, 3, 0, 0}}, // a short curve starts where the bars do
        {6, 0, 4, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Filled with zeros beforehand, so places the function does not write compare as zero.
        std::vector<float> line(static_cast<size_t>(c.lineCount), 0.0f);
        PlaceEquityCurve(curve.data(), c.curveCount, c.barCount, line.data(), c.lineCount);
        EXPECT_EQ(line, c.expected) << c.curveCount << " " << c.barCount << " " << c.lineCount;
    }
}

TEST(TradeSysGraphReadout, TheBarUnderXRoundsHalfUpAndStaysInside)
{
    // The result is the distance from the left edge in bars, less a half, rounded half up. For x =
    // 20 that is 1.0 - 0.5, which rounds up to bar 1, while 19.999 stays in bar 0. Positions
    // outside are held at the first or last bar, and a width or count of zero gives -1 because
    // there is no bar to name.
    const struct {
        double x, left, width;
        int count, expected;
    } cases[] = {
        {15, 10, 10, 5, 0}, {25, 10, 10, 5, 1},  {19.999, 10, 10, 5, 0}, {20, 10, 10, 5, 1},
        {0, 10, 10, 5, 0},  {500, 10, 10, 5, 4}, {15, 10, 0, 5, -1},     {15, 10, 10, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadoutBarAt(c.x, c.left, c.width, c.count), c.expected) << c.x << " " << c.width;
}

TEST_F(ViewTradeSysGraphTest, WithoutACurrentInvestmentTheViewIsNotMade)
{
    // Creation has to fail cleanly here, and again below when the program manager is missing too.
    h.portfolio.DeleteInvestment();
    tradegraphtest::TestTradeGraph graph(bars);
    EXPECT_FALSE(graph.CreateView(TAdvViewArgs{&h.parent, &manager, &h.viewArea, &h.engines, &h.progMngr}));
    tradegraphtest::TestTradeGraph noBroker(bars);
    EXPECT_FALSE(noBroker.CreateView(TAdvViewArgs{&h.parent, &manager, &h.viewArea, &h.engines, nullptr}));
}

TEST_F(ViewTradeSysGraphTest, TheBarsLoadAfterCreationWithTheEquityUnderThem)
{
    // The results cover 40 bars and the curve has 50 values, so neither count equals the 60 bars
    // loaded.
    SetResults(40, 50);
    tradegraphtest::TestTradeGraph& v = Open();
    EXPECT_EQ(v.extraAsked, 40 + 10);
    ASSERT_EQ(v.GetEntries(), 60);
    EXPECT_TRUE(v.HasOhlc());
    const TGraphLine<float>& equity = v.GetEquityLine();
    ASSERT_EQ(equity.m_nCount, 60);
    // 60 - 40 = 20, so bars 0 to 19 lie before the results and stay at zero. Value k of the curve
    // is 10000 + 10k; bar 20 takes k = 10 and bar 59 takes k = 49.
    EXPECT_EQ(equity.m_pValues[19], 0.0f);
    EXPECT_EQ(equity.m_pValues[20], 10000.0f + 10.0f * 10); // the last 40 of 50 values from bar 20
    EXPECT_EQ(equity.m_pValues[59], 10000.0f + 10.0f * 49);
    // A later clear forgets the bars but keeps the equity.
    v.SendMessage(UM_TRADESYSDATALOADED, 0, 0);
    EXPECT_EQ(v.GetEntries(), 0);
    EXPECT_EQ(v.GetEquityLine().m_pValues[59], 10000.0f + 10.0f * 49);
}

TEST_F(ViewTradeSysGraphTest, OhlcNeedsOpensThatDifferFromTheClosesOnIntradayBars)
{
    const struct {
        bool intraday;
        int differingBar; // -1: opens equal the closes everywhere
        bool expected;
    } cases[] = {
        {false, -1, true}, // daily data need no difference
        {true, -1, false}, //
        {true, 20, true},  // bar 2k of 100 bars (k = 10)
        {true, 21, false}, // between the bars compared
        {true, 0, true},
    };
    for (const auto& c : cases) {
        // The bars are rebuilt before the view opens, because the decision is made from the data
        // it loads.
        bars.Make(100, c.intraday);
        if (c.differingBar != -2) bars.open = bars.close;
        // A single bar is made to differ. On intraday data one difference is enough if it falls on
        // a bar that is compared, such as 0 or 20, and goes unnoticed on bar 21.
        if (c.differingBar >= 0) bars.open[static_cast<size_t>(c.differingBar)] -= 1;
        tradegraphtest::TestTradeGraph& v = Open();
        EXPECT_EQ(v.HasOhlc() != FALSE, c.expected) << c.intraday << " " << c.differingBar;
        // Closed before the next case replaces the bars.
        view.reset();
    }
}

TEST_F(ViewTradeSysGraphTest, DisplayCommandsStoreTheirOptionAndRepaint)
{
    tradegraphtest::TestTradeGraph& v = Open();
    // The cases run in order on one view, each from the state the last one left. Linear follows
    // logarithmic to undo it, and the signal lines appear twice to be switched off and then on
    // again.
    const struct {
        UINT command;
        const char* entry;
        int stored;
    } cases[] = {
        {ID_PREDGRAPH_LOGARITHMIC, "TGGraphScaling", 1},
        {ID_PREDGRAPH_LINEAR, "TGGraphScaling", 0},
        {ID_PREDGRAPH_CANDLE, "TGGraphType", 2},
        {ID_PREDGRAPH_BAR, "TGGraphType", 1},
        {ID_PREDGRAPH_LINE, "TGGraphType", 0},
        {ID_PREDGRAPH_SHOW_HORZ_LINES, "TGShowHorizontalLines", 0},
        {ID_PREDGRAPH_SHOW_VERT_LINES, "TGShowVerticalLines", 0},
        {ID_TSGRAPH_EQUITY_CURVE, "TGShowEquityCurve", 0},
        {ID_PREDGRAPH_SIGNAL_LINES, "TGShowSignalShading", 0},
        {ID_PREDGRAPH_VOLUME_TREND, "TGShowVolumeTrend", 1},
        {ID_PREDGRAPH_ZIGZAG, "TGShowZigZagLine", 1},
        {ID_PREDGRAPH_SIGNAL_LINES, "TGShowSignalShading", 1},
    };
    for (const auto& c : cases) {
        const int draws = v.GetDrawCount();
        v.SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(Option(c.entry), c.stored) << c.entry;
        // Nothing is pumped between the two counts, so the command has to repaint within
        // SendMessage, and exactly once.
        EXPECT_EQ(v.GetDrawCount(), draws + 1) << c.entry;
    }
}

TEST_F(ViewTradeSysGraphTest, TheSizeBoxStretchesThePictureAndKeepsTheRatio)
{
    tradegraphtest::TestTradeGraph& v = Open();
    CRect client, scaled;
    v.GetGraph().GetClientRect(&client);
    // The list index 4 is what gets stored; the picture becomes three times the client width.
    v.GetSizeCombo().SetCurSel(4); // "3.0 : 1"
    v.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PREDGRAPH_SIZE, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(v.GetSizeCombo().m_hWnd));
    EXPECT_EQ(Option("TGRatio"), 4);
    v.GetGraph().GetScaledClientRect(&scaled, TRUE, FALSE);
    EXPECT_EQ(scaled.Width(), 3 * client.Width());
    BITMAP picture{};
    ::GetObject(::GetCurrentObject(v.GetGraph().m_MemDC.GetSafeHdc(), OBJ_BITMAP), sizeof picture, &picture);
    EXPECT_EQ(picture.bmWidth, 3 * client.Width());
    // The stored index again changes nothing.
    const int draws = v.GetDrawCount();
    // The profile is changed behind the view's back while the selection stays at 4. A repeated
    // notification must neither draw nor write, so the 7 has to survive.
    WriteProfileInt("PredGraph", "TGRatio", 7);
    v.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PREDGRAPH_SIZE, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(v.GetSizeCombo().m_hWnd));
    EXPECT_EQ(v.GetDrawCount(), draws);
    EXPECT_EQ(Option("TGRatio"), 7);
}

TEST_F(ViewTradeSysGraphTest, TheReadoutWritesTheBarUnderTheMouse)
{
    // The symbol and the name in the results are changed together; if they differed, the equity
    // would not belong to this security.
    h.book->stockSymbol = "^DJI";
    h.portfolio.Investment()->TradeSysResults.Name = "^DJI";
    h.progMngr.m_nDecimalPrecision = 2;
    bars.close[30] = 12345.6f;
    // The fraction is cut off rather than rounded, so 1234567.8 reads 1,234,567.
    bars.volume[30] = 1234567.8f;
    Open();
    ReadBar(30);
    EXPECT_EQ(Cell(CViewTradeSysGraph::kRowClose), "12,345.60");
    EXPECT_EQ(Cell(CViewTradeSysGraph::kRowVolume), "1,234,567");
    EXPECT_EQ(Cell(CViewTradeSysGraph::kRowTime), "na");
    EXPECT_EQ(Cell(CViewTradeSysGraph::kRowDate),
              FormatDate(CTime(static_cast<time_t>(bars.times[30])), 0).GetString());
    // The curve covers all 60 bars here, so bar 30 holds 10000 + 10 * 30.
    EXPECT_EQ(Cell(CViewTradeSysGraph::kRowEquity), "10,300.00");
    view.reset();

    // The second half uses intraday bars, which have a time of day to show, and no volumes, which
    // turns that cell into "na".
    bars.Make(60, true);
    bars.volume.clear();
    Open();
    ReadBar(0);
    EXPECT_EQ(Cell(CViewTradeSysGraph::kRowTime), "9:35:00 AM");
    EXPECT_EQ(Cell(CViewTradeSysGraph::kRowVolume), "na");
}

TEST_F(ViewTradeSysGraphTest, TheDrawingShowsTheEquityLineAndTheTradeRegion)
{
    tradegraphtest::TestTradeGraph& v = Open();
    const CRect area = v.GetPaintedLayout().price;
    ASSERT_FALSE(area.IsRectEmpty());
    // A line across the plot colours about one pixel or more in each column. Requiring half the
    // width leaves room for gaps and for things drawn over it.
    int equityPixels = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            equityPixels += At(x, y) == kEquityLineColour;
    EXPECT_GT(equityPixels, area.Width() / 2);
    // Inside the long trade (bars 10 to 20) the background takes the long colour's blend.
    const double width = v.GetPlotLayout().barWidth;
    // 15.5 bar widths is the middle of bar 15, well inside the trade; the 3.5 used below is bar 3,
    // before it began.
    const int x = static_cast<int>(area.left + width * 15.5);
    const auto greenish = [](COLORREF c) {
        // The shading is a blend, so green only has to exceed red by more than 20 and blue by any
        // amount; an exact colour would not match.
        return GetGValue(c) > GetRValue(c) + 20 && GetGValue(c) > GetBValue(c);
    };
    int inside = 0, before = 0;
    for (int y = area.top + 2; y < area.bottom - 2; ++y) {
        inside += greenish(At(x, y));
        before += greenish(At(static_cast<int>(area.left + width * 3.5), y));
    }
    // More than half the height inside against less than a tenth outside, so lines crossing the
    // column do not decide the result.
    EXPECT_GT(inside, area.Height() / 2);
    EXPECT_LT(before, area.Height() / 10);
    // Without shading the region goes.
    v.SendMessage(WM_COMMAND, ID_PREDGRAPH_SIGNAL_LINES, 0);
    int after = 0;
    for (int y = area.top + 2; y < area.bottom - 2; ++y)
        after += greenish(At(x, y));
    EXPECT_LT(after, area.Height() / 10);
}

TEST_F(ViewTradeSysGraphTest, AHiddenDockedViewAsksToBeDroppedFiveMinutesLater)
{
    tradegraphtest::TestTradeGraph& v = Open();
    v.ShowViewWindow(SW_SHOW);
    EXPECT_TRUE(v.CanDrop());
    v.ShowViewWindow(SW_HIDE);
    // While hidden the view refuses to be dropped and waits for its timer instead.
    EXPECT_FALSE(v.CanDrop());
    // The limit is 300 seconds. After 299 nothing may have been sent, and two more bring the total
    // to 301, past the limit.
    g_clockMs += 299 * 1000;
    PumpUntilIdle();
    EXPECT_TRUE(manager.closed.empty());
    g_clockMs += 2 * 1000;
    PumpUntilIdle();
    ASSERT_EQ(manager.closed.size(), 1u);
    EXPECT_EQ(manager.closed[0], (std::pair<WPARAM, LPARAM>{kTradeSystemGroup, kTradeSystemGraphItem}));
    // Shown again in time: nothing.
    EXPECT_FALSE(v.CanDrop());
    v.ShowViewWindow(SW_SHOW);
    // Showing the view has to cancel the wait, so a further 301 seconds must not add a second
    // notice.
    g_clockMs += 301 * 1000;
    PumpUntilIdle();
    EXPECT_EQ(manager.closed.size(), 1u);
}

TEST_F(ViewTradeSysGraphTest, AFloatingViewThatIsNotBusyMayGo)
{
    tradegraphtest::TestTradeGraph& v = Open(false);
    EXPECT_TRUE(v.CanDrop());
    // For a floating view the busy state alone changes the answer; unlike the docked one, it was
    // not shown first.
    v.SetBusy(TRUE);
    EXPECT_FALSE(v.CanDrop());
    v.SetBusy(FALSE);
}

TEST_F(ViewTradeSysGraphTest, ResultsOfAnotherSystemOrSymbolAreIgnored)
{
    tradegraphtest::TestTradeGraph& v = Open();
    TTradeSysResults results;
    results.Name = "IBM";
    results.ProfitAndLoss.TotalBars = 60;
    ASSERT_TRUE(results.ProfitAndLoss.AllocEquityCurve(60, 0, 0, 1));
    // The curve holds a constant 500, which cannot be confused with the fixture's values of 10000
    // and above.
    results.ProfitAndLoss.EquityCount = 60;
    for (int i = 0; i < 60; ++i)
        results.ProfitAndLoss.EquityCurve[i] = 500.0f;
    const LPARAM lp = reinterpret_cast<LPARAM>(&results);
    // Three refusals follow: another system's id, another symbol and a null pointer. Each answers
    // 0 and leaves bar 10 at 10000 + 10 * 10. Only the matching id and symbol together answer 1
    // and replace the curve.
    EXPECT_EQ(v.SendMessage(UM_TRADESYSRESULTS, h.trade->id + 1, lp), 0);
    results.Name = "MSFT";
    EXPECT_EQ(v.SendMessage(UM_TRADESYSRESULTS, h.trade->id, lp), 0);
    EXPECT_EQ(v.SendMessage(UM_TRADESYSRESULTS, h.trade->id, 0), 0);
    EXPECT_EQ(v.GetEquityLine().m_pValues[10], 10000.0f + 100.0f);
    results.Name = "IBM";
    EXPECT_EQ(v.SendMessage(UM_TRADESYSRESULTS, h.trade->id, lp), 1);
    EXPECT_EQ(v.GetEquityLine().m_pValues[10], 500.0f);
}

TEST_F(ViewTradeSysGraphTest, TheMenuGreysTheTypesWithoutOhlcAndChecksTheOptions)
{
    bars.open.clear();
    tradegraphtest::TestTradeGraph& v = Open();
    ASSERT_FALSE(v.HasOhlc());
    // Type 2 needs opens, so the view falls back to the line, type 0, whatever the profile says.
    WriteProfileInt("PredGraph", "TGGraphType", 2);
    EXPECT_EQ(v.GetGraphType(), 0);
    stMenuExtStyle style;
    CMenuExt menu(&style, TRUE);
    ASSERT_TRUE(menu.LoadMenu(IDR_TRADESYS_GRAPH_MENU));
    EXPECT_EQ(v.SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(&menu), 0), 1);
    CMenuExt* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // "Range" and "Properties..." are gone: Scale, Type, Show, the separator and Export remain.
    EXPECT_EQ(popup->GetMenuItemCount(), 5);
    // The view changed the loaded menu in place, so the states are read from the same popup. The
    // equity curve is on by default and the zigzag line is off.
    EXPECT_TRUE(StateOf(popup->GetSafeHmenu(), ID_PREDGRAPH_BAR) & MF_GRAYED);
    EXPECT_TRUE(StateOf(popup->GetSafeHmenu(), ID_TSGRAPH_EQUITY_CURVE) & MF_CHECKED);
    EXPECT_FALSE(StateOf(popup->GetSafeHmenu(), ID_PREDGRAPH_ZIGZAG) & MF_CHECKED);
}

} // namespace
