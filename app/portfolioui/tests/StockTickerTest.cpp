/*
 * Tests the scrolling strip of investment names and prices, first in a ticker dialog of its own
 * and then as opened by the portfolio view. Each text the strip draws is captured through its
 * TextDrawn hook with position and colour, and the timer messages are sent by hand, so scrolling
 * is checked tick by tick without waiting. The strip refers to investments it does not own, so
 * several tests check that it lets go of them before they are deleted or reloaded. Additions made
 * on another thread show up only after the test thread has pumped its messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/portfolioui/PortfolioTickerResource.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/StockTicker.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/SystemMetrics.h"
#include "uilib/WindowLayout.h"

namespace {

// One text as the strip drew it. x is counted from the strip's left edge and turns negative once
// scrolling has moved a text past it.
struct TDrawn {
    std::string text;
    int x;
    COLORREF color;
};

class StockTicker : public pvtest::ViewFixture {
protected:
    // The ticker is a child of the fixture's main window and may still refer to its portfolio, so
    // it goes before the base class takes those down.
    void TearDown() override
    {
        m_ticker.reset();
        pvtest::ViewFixture::TearDown();
    }
    CStockTickerDlg& MakeTicker()
    {
        m_ticker = std::make_unique<CStockTickerDlg>(&m_main);
        EXPECT_TRUE(m_ticker->Create(&m_main));
        // The hook is set after Create, so nothing drawn during creation is recorded. It writes to
        // the fixture's m_drawn, which is declared after m_ticker and therefore destroyed before
        // it; TearDown resets the ticker while the vector still exists.
        m_ticker->GetTicker().TextDrawn = [this](const CString& text, int x, COLORREF color) {
            m_drawn.push_back({text.str(), x, color});
        };
        return *m_ticker;
    }
    CStockTickerWnd& Ticker() { return m_ticker->GetTicker(); }
    // The texts of the next drawing.
    std::vector<TDrawn> Tick()
    {
        // Cleared first, so the result holds this tick alone. An empty result means that the tick
        // drew nothing.
        m_drawn.clear();
        Ticker().SendMessage(WM_TIMER, CStockTickerWnd::kScrollTimer, 0);
        return m_drawn;
    }
    std::vector<TDrawn> Draw()
    {
        m_drawn.clear();
        // Draws at once, without a timer message, so the first frame can be looked at before any
        // scrolling.
        Ticker().DrawTicker();
        return m_drawn;
    }
    int StripWidth()
    {
        CRect r;
        Ticker().GetClientRect(&r);
        return r.Width();
    }

    std::unique_ptr<CStockTickerDlg> m_ticker;
    std::vector<TDrawn> m_drawn;
};

// The portfolio owns the investment; the returned pointer is only for setting further fields and
// must not be deleted.
CZEVAPortfolioInvestment* Priced(CPortfolio& portfolio, int group, const char* symbol, const char* name,
                                 float last, float change)
{
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(portfolio, group, symbol);
    inv->SetName(name);
    inv->LastPrice = last;
    inv->NetChange = change;
    return inv;
}

TEST_F(StockTicker, TextsAndColoursOfOneInvestment)
{
    struct Case {
        float change;
        BOOL name;
        BOOL symbol;
        const char* namePart;
        const char* pricePart;
        COLORREF color;
    };
    // Each name part ends in a blank because the price follows it directly. A rise gets a plus
    // sign and green, a fall red. Zero has no sign and is light blue, and a NaN, being neither
    // above nor below zero, takes the same colour.
    const Case cases[] = {
        {0.0f, TRUE, TRUE, "Intl Business (IBM) ", "101.50 0.00", CStockTickerWnd::kLightBlue},
        {1.25f, TRUE, FALSE, "Intl Business ", "101.50 +1.25", CStockTickerWnd::kGreen},
        {-0.5f, FALSE, TRUE, "IBM ", "101.50 -0.50", CStockTickerWnd::kRed},
        {NAN, FALSE, TRUE, "IBM ", "101.50 +nan", CStockTickerWnd::kLightBlue},
    };
    for (const Case& c : cases) {
        CZEVAPortfolioInvestment inv;
        inv.SetSymbol("IBM");
        inv.SetName("Intl Business");
        inv.LastPrice = 101.5f;
        inv.NetChange = c.change;
        EXPECT_EQ(CStockTickerWnd::FormatNamePart(inv, c.name, c.symbol), c.namePart);
        // For the NaN row only the name part and the colour are compared, not the price text.
        if (!std::isnan(c.change)) {
            EXPECT_EQ(CStockTickerWnd::FormatPricePart(inv), c.pricePart);
        }
        EXPECT_EQ(CStockTickerWnd::PriceColor(inv), c.color) << c.pricePart;
    }
}

TEST_F(StockTicker, TheSymbolStaysWhileTheNameIsOffAndTheSettingsFollow)
{
    MakeTicker();
    CStockTickerWnd& t = Ticker();
    t.SetShowName(FALSE);
    t.SetShowSymbol(FALSE); // ignored: the strip would show nothing
    EXPECT_FALSE(t.IsShowingName());
    EXPECT_TRUE(t.IsShowingSymbol());
    // Read with the opposite value as default, so a setting that was never written would fail the
    // check. The later profile checks work the same way.
    EXPECT_EQ(GetProfileInt("StockTicker", "ShowName", 1), 0u);
    t.SetShowName(TRUE);
    t.SetShowSymbol(FALSE);
    EXPECT_EQ(GetProfileInt("StockTicker", "ShowSymbol", 1), 0u);
    // The name off with the symbol off brings the symbol back.
    t.SetShowName(FALSE);
    EXPECT_TRUE(t.IsShowingSymbol());
    EXPECT_EQ(GetProfileInt("StockTicker", "ShowSymbol", 0), 1u);

    // The menu commands toggle the same switches.
    m_ticker->SendMessage(WM_COMMAND, ID_TICKER_SHOWNAME, 0);
    EXPECT_TRUE(t.IsShowingName());
    m_ticker->SendMessage(WM_COMMAND, ID_TICKER_ALWAYSONTOP, 0);
    // The switch starts out on, so a single command turns it off.
    EXPECT_FALSE(t.IsAlwaysOnTop());
    EXPECT_EQ(GetProfileInt("StockTicker", "AlwaysOnTop", 1), 0u);
}

TEST_F(StockTicker, SpinPositionsSetTheIntervalAndTheStep)
{
    MakeTicker();
    // The starting position stands for an interval of 15, because the interval is 251 minus the
    // position.
    EXPECT_EQ(m_ticker->GetSpin().GetPos(), 236.0);
    struct Case {
        int position;
        int interval;
        int step;
    };
    // With interval = 251 - position, 250 gives 1, 249 gives 2, 236 gives 15 and 1 gives 250. The
    // shortest intervals also take larger steps: 3 pixels at 1, 2 pixels at 2, and 1 pixel for the
    // two longer ones tested.
    for (const Case& c : {Case{250, 1, 3}, Case{249, 2, 2}, Case{236, 15, 1}, Case{1, 250, 1}}) {
        m_ticker->GetSpin().SetPos(c.position);
        // SetPos only moves the spin here; the dialog takes the new position over when this
        // message arrives, so it is sent by hand.
        m_ticker->SendMessage(UM_SPINDELTA, static_cast<WPARAM>(m_ticker->GetSpin().GetIdentifier()), 0);
        EXPECT_EQ(Ticker().GetUpdateRate(), c.interval) << c.position;
        EXPECT_EQ(CStockTickerWnd::StepOf(c.interval), c.step) << c.position;
        EXPECT_EQ(GetProfileInt("StockTicker", "UpdateRate", 0), static_cast<UINT>(c.interval));
    }
    EXPECT_TRUE(Ticker().IsTimerRunning());
}

TEST_F(StockTicker, ANarrowStripStaysAtTheLeftEdge)
{
    Priced(m_portfolio, 0, "A", "Alpha", 10, 1);
    MakeTicker();
    Ticker().AddPortfolio(&m_portfolio);
    const std::vector<TDrawn> first = Draw();
    // One investment makes two texts, the name part and then the price part.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].text, "Alpha (A) ");
    EXPECT_EQ(first[0].x, 0);
    EXPECT_EQ(first[1].color, CStockTickerWnd::kGreen);
    EXPECT_FALSE(Ticker().IsScrolling());
    const std::vector<TDrawn> later = Tick();
    // Timer ticks move nothing while the strip fits.
    EXPECT_TRUE(later.empty());
    EXPECT_EQ(Ticker().GetOffset(), 0);
}

TEST_F(StockTicker, AWideStripScrollsWithItsSecondCopyAndStartsOver)
{
    // Twelve long names make the strip wider than the window, which is what turns scrolling on.
    for (int i = 0; i < 12; ++i) {
        const std::string symbol = "SYM" + std::to_string(i);
        Priced(m_portfolio, 0, symbol.c_str(), "A Company With A Long Name", 100.0f + i, -1.0f);
    }
    // A triggered alert makes the name change between gold and white. The first drawing must be
    // gold, and a white one must turn up while scrolling.
    m_portfolio.GetGroup(0)->GetInvestment(0)->AlertsTriggered = 1;
    MakeTicker();
    m_ticker->GetSpin().SetPos(250); // 1 ms, 3 pixels a tick
    m_ticker->SendMessage(UM_SPINDELTA, static_cast<WPARAM>(m_ticker->GetSpin().GetIdentifier()), 0);
    Ticker().AddPortfolio(&m_portfolio);
    std::vector<TDrawn> frame = Draw();
    ASSERT_TRUE(Ticker().IsScrolling());
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame[0].x, 0);
    EXPECT_EQ(frame[0].color, CStockTickerWnd::kGold);

    int previous = 0;
    bool sawSecondCopy = false;
    bool startedOver = false;
    bool sawWhiteName = false;
    // Runs until the offset is back at 0, which marks a full round. The bound of 5000 ends the
    // test should that never happen.
    for (int tick = 0; tick < 5000 && !startedOver; ++tick) {
        frame = Tick();
        const int offset = Ticker().GetOffset();
        if (offset == 0) {
            startedOver = true;
            // Over again: the first investment's name at the left edge.
            ASSERT_FALSE(frame.empty());
            EXPECT_EQ(frame[0].text, "A Company With A Long Name (SYM0) ");
            EXPECT_EQ(frame[0].x, 0);
            break;
        }
        // Each tick advances by exactly the 3 pixels of the chosen speed, so no tick may be
        // skipped or counted twice.
        EXPECT_EQ(offset, previous + 3);
        previous = offset;
        // Counts how often the first investment's name appears in this frame. Two means both
        // copies are in view; one, with some other text in front, means the first copy has gone by
        // and the name seen belongs to the second.
        int names = 0;
        for (const TDrawn& d : frame) {
            if (d.text == "A Company With A Long Name (SYM0) ") {
                ++names;
                // The first copy begins at minus the offset: after 4 ticks of 3 pixels its name
                // sits at x = -12.
                if (d.x == -offset && d.color == CStockTickerWnd::kWhite) sawWhiteName = true;
            }
        }
        // The first investment drawn where the first copy has already moved past it.
        if (names == 2 || (names == 1 && frame.front().text != "A Company With A Long Name (SYM0) "))
            sawSecondCopy = true;
    }
    EXPECT_TRUE(startedOver);
    EXPECT_TRUE(sawSecondCopy);
    EXPECT_TRUE(sawWhiteName);
    EXPECT_TRUE(Ticker().IsScrolling());
}

TEST_F(StockTicker, AddingAPortfolioAddsOnlyNewSymbolsAndAnotherThreadsArrivesOnItsOwn)
{
    Priced(m_portfolio, 0, "A", "Alpha", 1, 0);
    // Lower case on purpose: the strip compares symbols without regard to case, so this one counts
    // as the "B" added below.
    Priced(m_portfolio, 1, "b", "Beta", 2, 0);
    MakeTicker();
    CZEVAPortfolioInvestment other;
    // This investment lies outside the portfolio and dies with the test body, before the ticker
    // does. It therefore has to be removed from the strip again.
    other.SetSymbol("B");
    EXPECT_TRUE(Ticker().AddInvestment(&other));
    EXPECT_FALSE(Ticker().AddInvestment(&other));
    Ticker().AddPortfolio(&m_portfolio);
    // B went in first by hand, so the portfolio adds only A, at index 1, and its own "b" is
    // skipped as a duplicate.
    ASSERT_EQ(Ticker().GetInvestments().size(), 2u);
    EXPECT_EQ(Ticker().GetInvestments()[1]->GetSymbol(), "A");
    EXPECT_TRUE(Ticker().RemoveInvestment(&other));
    EXPECT_FALSE(Ticker().RemoveInvestment(&other));

    // Called from a worker, the addition is only handed over: the count stays at 1 after the join
    // and reaches 2 once this thread pumps. By now "B" has been removed, so "b" is new and gets
    // in.
    std::thread worker([&] { Ticker().AddPortfolio(&m_portfolio); });
    worker.join();
    EXPECT_EQ(Ticker().GetInvestments().size(), 1u);
    PumpUntilIdle();
    EXPECT_EQ(Ticker().GetInvestments().size(), 2u);
}

TEST_F(StockTicker, SizeLimitsAndEdges)
{
    MakeTicker();
    MINMAXINFO info{};
    // Filled with large values so that the limits found afterwards must come from the ticker.
    info.ptMaxTrackSize = CPoint(5000, 5000);
    m_ticker->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 85);
    EXPECT_EQ(info.ptMinTrackSize.y, 29);
    // Largest and smallest height are both 29, so the height is fixed and only the width can
    // change.
    EXPECT_EQ(info.ptMaxTrackSize.y, 29);

    CRect w;
    m_ticker->GetWindowRect(&w);
    // The sizing border is two system borders thick in either direction.
    const int bx = 2 * ::GetSystemMetrics(SM_CXBORDER);
    const int by = 2 * ::GetSystemMetrics(SM_CYBORDER);
    const int midY = w.CenterPoint().y;
    struct Case {
        CPoint point;
        LRESULT hit;
    };
    // A rectangle's right and bottom lie just outside it, hence the -1 for the last pixel. The top
    // edge alone gives HTCLIENT, as the height cannot change; it matters only near the left or
    // right side, where it makes a corner. A point beyond the window is HTCLIENT too.
    const Case cases[] = {
        {w.CenterPoint(), HTCLIENT},
        {CPoint(w.right - 1, midY), HTRIGHT},
        {CPoint(w.right - 1, w.top), HTTOPRIGHT},
        {CPoint(w.right - 1, w.bottom - 1), HTBOTTOMRIGHT},
        {CPoint(w.left, midY), HTLEFT},
        {CPoint(w.left, w.top), HTTOPLEFT},
        {CPoint(w.left, w.bottom - 1), HTBOTTOMLEFT},
        {CPoint(w.left + bx, w.top), HTCLIENT},
        {CPoint(w.right + bx + 5, midY), HTCLIENT},
    };
    // Makes sure the window is large enough for its centre, and for the point just inside the left
    // border, to lie clear of the other borders.
    ASSERT_GT(w.Width(), 4 * bx);
    ASSERT_GT(w.Height(), 2 * by);
    for (const Case& c : cases)
        EXPECT_EQ(m_ticker->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(c.point.x, c.point.y)), c.hit)
            << c.point.x << "," << c.point.y;
}

TEST_F(StockTicker, TheClickThatDismissesTheMenuStartsNoDrag)
{
    MakeTicker();
    CStockTickerDlg::SetMenuJustClosed(TRUE);
    m_ticker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The click is spent on the menu: it clears the flag and does not capture the mouse, so no
    // drag begins.
    EXPECT_NE(::GetCapture(), m_ticker->GetSafeHwnd());
    EXPECT_FALSE(CStockTickerDlg::IsMenuJustClosed());

    // The menu's closing keeps the flag for timer 16.
    CStockTickerDlg::SetMenuJustClosed(TRUE);
    m_ticker->SendMessage(UM_MENUCLOSED, 0, 0);
    EXPECT_TRUE(CStockTickerDlg::IsMenuJustClosed());
    m_ticker->SendMessage(WM_TIMER, CStockTickerDlg::kMenuTimer, 0);
    EXPECT_FALSE(CStockTickerDlg::IsMenuJustClosed());

    // A click now drags the ticker by the mouse's way.
    CRect before;
    m_ticker->GetWindowRect(&before);
    m_ticker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(::GetCapture(), m_ticker->GetSafeHwnd());
    // A move to the point of the press itself must not shift the window. The next one, from (5, 5)
    // to (25, 8), moves it by 20 and 3.
    m_ticker->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));
    m_ticker->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(25, 8));
    CRect after;
    m_ticker->GetWindowRect(&after);
    EXPECT_EQ(after.left - before.left, 20);
    EXPECT_EQ(after.top - before.top, 3);
    m_ticker->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(25, 8));
    EXPECT_NE(::GetCapture(), m_ticker->GetSafeHwnd());
}

TEST_F(StockTicker, APlacementRecordOfAnotherSizeIsIgnored)
{
    MakeTicker();
    m_ticker->SetWindowPos(nullptr, 140, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Destroying the window is what writes the position record.
    m_ticker->DestroyWindow();
    std::vector<BYTE> record;
    ASSERT_TRUE(GetProfileBinary("StockTicker", "LastPos", record));
    ASSERT_EQ(record.size(), 44u);
    m_ticker.reset();
    MakeTicker();
    CRect restored;
    m_ticker->GetWindowRect(&restored);
    EXPECT_EQ(restored.TopLeft(), CPoint(140, 90));
    // The second ticker has to be gone before the short record is written, because closing a
    // ticker stores a full record of its own and would overwrite it.
    m_ticker.reset();

    // Four bytes short of the full 44. The stored position is then left unused and the window goes
    // to a place of its own.
    record.resize(40);
    ASSERT_TRUE(WriteProfileBinary("StockTicker", "LastPos", record.data(), 40));
    MakeTicker();
    CRect placed;
    m_ticker->GetWindowRect(&placed);
    EXPECT_NE(placed.TopLeft(), CPoint(140, 90));
}

// ---- the view's ticker ----------------------------------------------------------------------------

TEST_F(StockTicker, TheViewsCommandOpensAndClosesTheTickerOverThePortfolio)
{
    Priced(m_portfolio, 0, "A", "Alpha", 1, 0);
    Priced(m_portfolio, 0, "B", "Beta", 2, 0);
    MakeView();
    m_view->RefreshList();
    m_view->SendMessage(WM_COMMAND, ID_PV_TICKER, 0);
    CStockTickerDlg* ticker = m_view->GetStockTicker();
    ASSERT_NE(ticker, nullptr);
    EXPECT_TRUE(ticker->GetSafeHwnd());
    EXPECT_EQ(ticker->GetTicker().GetInvestments().size(), 2u);

    // A deleted investment leaves the ticker first.
    m_view->GetList().SelectItem(m_portfolio.GetInvestmentRow(m_view->FindSymbolInvestment("A")), TRUE);
    m_view->SendMessage(WM_COMMAND, ID_PV_DELETE, 0);
    // A deletion is queued as a list action, so the queue is worked off by hand, with at most five
    // rounds in case it never empties.
    for (int i = 0; i < 5 && m_view->GetQueuedListActionCount() > 0; ++i)
        m_view->SendMessage(UM_PROCESSLISTACTIONS, 0, 0);
    ASSERT_EQ(ticker->GetTicker().GetInvestments().size(), 1u);
    EXPECT_EQ(ticker->GetTicker().GetInvestments()[0]->GetSymbol(), "B");

    m_view->SendMessage(WM_COMMAND, ID_PV_TICKER, 0);
    // The second command destroys the window at once, but the object lives on until the pump. The
    // pointer may be used here and no longer after PumpUntilIdle.
    EXPECT_FALSE(ticker->GetSafeHwnd());
    PumpUntilIdle();
    EXPECT_EQ(m_view->GetStockTicker(), nullptr);
}

TEST_F(StockTicker, ALoadingPortfolioLeavesNoInvestmentInTheTicker)
{
    Priced(m_portfolio, 0, "A", "Alpha", 1, 0);
    MakeView();
    m_view->SendMessage(WM_COMMAND, ID_PV_TICKER, 0);
    ASSERT_NE(m_view->GetStockTicker(), nullptr);
    // The strip has to be empty before the load starts deleting investments; the ticker itself
    // stays open.
    m_view->SendMessage(UM_STOPTRAINING, 0, 0);
    EXPECT_TRUE(m_view->GetStockTicker()->GetTicker().GetInvestments().empty());
    // The investment goes as a load replaces the groups; the ticker never reads it again.
    m_portfolio.RemoveAllGroups();
    // Drawing and a tick both run after the investment is gone, so a pointer still held by the
    // strip would be followed here.
    m_view->GetStockTicker()->GetTicker().Redraw();
    m_view->GetStockTicker()->GetTicker().SendMessage(WM_TIMER, CStockTickerWnd::kScrollTimer, 0);
    m_view->SendMessage(UM_PORTFOLIOOPENED, 0, 0);
    EXPECT_TRUE(m_view->GetStockTicker()->GetTicker().GetInvestments().empty());
}

TEST_F(StockTicker, TheListRefreshReaddsThePortfolioAndClosingEmptiesIt)
{
    Priced(m_portfolio, 0, "A", "Alpha", 1, 0);
    MakeView();
    m_view->SendMessage(WM_COMMAND, ID_PV_TICKER, 0);
    CStockTickerWnd& strip = m_view->GetStockTicker()->GetTicker();
    ASSERT_EQ(strip.GetInvestments().size(), 1u);
    Priced(m_portfolio, 0, "B", "Beta", 2, 0);
    // The refresh adds the portfolio again: A is already there and is skipped, while B goes to the
    // end.
    m_view->RefreshList();
    ASSERT_EQ(strip.GetInvestments().size(), 2u);
    EXPECT_EQ(strip.GetInvestments()[1]->GetSymbol(), "B");
    // On closing, the strip lets go of its investments while the view and the portfolio still
    // exist.
    m_view->SendMessage(UM_APPCLOSING, 0, 0);
    EXPECT_TRUE(strip.GetInvestments().empty());
}

TEST_F(StockTicker, AnImportThreadsAdditionReachesTheViewsTicker)
{
    Priced(m_portfolio, 0, "A", "Alpha", 1, 0);
    MakeView();
    std::thread before([&] { m_view->AddPortfolioToTicker(); }); // no ticker: nothing happens
    before.join();
    m_view->SendMessage(WM_COMMAND, ID_PV_TICKER, 0);
    CStockTickerWnd& strip = m_view->GetStockTicker()->GetTicker();
    Priced(m_portfolio, 0, "B", "Beta", 2, 0);
    std::thread importer([&] { m_view->AddPortfolioToTicker(); });
    importer.join();
    // The worker has finished, yet the strip is unchanged: only the thread that owns it alters the
    // list, once the pump delivers the request.
    EXPECT_EQ(strip.GetInvestments().size(), 1u);
    PumpUntilIdle();
    EXPECT_EQ(strip.GetInvestments().size(), 2u);
}

TEST_F(StockTicker, WideningTheFrameWidensTheStripAndMovesTheSpin)
{
    MakeTicker();
    CRect strip, spin, frame;
    Ticker().GetWindowRect(&strip);
    m_ticker->GetSpin().GetWindowRect(&spin);
    m_ticker->GetWindowRect(&frame);
    // SWP_NOMOVE keeps the frame's left edge in place, so both spin positions can be measured from
    // the same frame.left.
    m_ticker->SetWindowPos(nullptr, 0, 0, frame.Width() + 60, frame.Height(), SWP_NOMOVE | SWP_NOZORDER);
    CRect strip2, spin2;
    Ticker().GetWindowRect(&strip2);
    m_ticker->GetSpin().GetWindowRect(&spin2);
    EXPECT_EQ(strip2.Width(), strip.Width() + 60);
    EXPECT_EQ(strip2.Height(), strip.Height());
    // The extra 60 pixels all go to the strip; the spin moves right by that amount and keeps its
    // width.
    EXPECT_EQ(spin2.left - frame.left, spin.left - frame.left + 60);
    EXPECT_EQ(spin2.Width(), spin.Width());
}

} // namespace
