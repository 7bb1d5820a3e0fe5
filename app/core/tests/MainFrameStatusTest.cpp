/*
 * Checks the status bar panes and the idle message that the main frame refreshes on its clock
 * timer. Tick sends that timer message directly, so a test needs no real second to pass; where the
 * time matters, it is held by QxFixedNowScope and moved with QxSetFixedNow. Panes are read by
 * index: 1 shows the data source, 2 the market clock, 3 the market state and 4 the local clock.
 * The data source pane also depends on the online mode, which outlives a test and is therefore
 * reset in SetUp.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/tests/MainFrameTestKit.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/time/MarketCalendar.h"
#include "interfaces/testing/FakeTickerbook.h"

using namespace mainframe_test;

namespace {

// Takes 1 for offline and 0 for online. The mode is kept outside the local check object, so it
// lasts until the next call.
void SetOffline(int offline)
{
    TOnlineCheck check;
    check.m_nSetMode = offline;
    CheckOnlineStatus(&check);
}

} // namespace

class MainFrameStatus : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        // The data status test ends offline; without this reset the tests after it would begin
        // that way.
        SetOffline(0);
    }
    void TearDown() override
    {
        m_container.m_pTickerbook = nullptr; // the fake is not the container's to release
        MainFrameTest::TearDown();
    }
    // Sent, not posted, so the panes are up to date when the call returns.
    static void Tick(CMainFrame* frame) { frame->SendMessage(WM_TIMER, CMainFrame::kClockTimer, 0); }
    static CString Pane(CMainFrame* frame, int pane) { return frame->m_wndStatusBar.GetPaneText(pane); }
    static int PaneWidth(CMainFrame* frame, int pane)
    {
        UINT id = 0, style = 0;
        int width = 0;
        frame->m_wndStatusBar.GetPaneInfo(pane, id, style, width);
        return width;
    }

    CCOMContainer m_container;
    FakeTickerbook m_security;
};

TEST_F(MainFrameStatus, TheMarketIsOpenAtTheCloseSecondAndClosedOneSecondLater)
{
    // Fixed before Make, so that the trading hours held by the frame belong to a known moment.
    QxFixedNowScope clock(1800000000);
    TestFrame* frame = Make();
    const CTime close = frame->m_TradingHours.m_Max;
    ASSERT_LT(frame->m_TradingHours.m_Min, close);
    // Both ends of the trading hours count as open: m_Max and m_Min themselves show open, m_Max
    // plus one second shows closed.
    QxSetFixedNow(close.GetTime());
    Tick(frame);
    EXPECT_EQ(Pane(frame, 3), " Market Open");
    QxSetFixedNow(close.GetTime() + 1);
    Tick(frame);
    EXPECT_EQ(Pane(frame, 3), " Market Closed");
    QxSetFixedNow(frame->m_TradingHours.m_Min.GetTime());
    Tick(frame);
    EXPECT_EQ(Pane(frame, 3), " Market Open");
}

TEST_F(MainFrameStatus, TheTradingHoursRollOverAfterTheLastSecondOfTheCloseDay)
{
    QxFixedNowScope clock(1800000000);
    TestFrame* frame = Make();
    const CTime close = frame->m_TradingHours.m_Max;
    // The last second of the day on which the market closes, 23:59:59.
    const CTime dayEnd = GetPeriodBoundary(close, 0, 2);
    QxSetFixedNow(dayEnd.GetTime());
    Tick(frame);
    EXPECT_EQ(frame->m_TradingHours.m_Max, close) << "23:59:59 still belongs to the day";
    QxSetFixedNow(dayEnd.GetTime() + 1);
    Tick(frame);
    EXPECT_GT(frame->m_TradingHours.m_Max, close);
    // Both ends must move: the new opening also lies after the old day, not just the new close.
    EXPECT_GT(frame->m_TradingHours.m_Min, dayEnd);
}

TEST_F(MainFrameStatus, TheClocksShowTheLocalAndTheMarketTime)
{
    QxFixedNowScope clock(1800000000);
    TestFrame* frame = Make();
    Tick(frame);
    // Read from the same held clock as the tick, so the second cannot change between the two.
    const CTime now(QxNow());
    EXPECT_EQ(Pane(frame, 4), now.Format(" %I:%M:%S %p - %a"));
    EXPECT_EQ(Pane(frame, 2), ApplyMarketTimeOffset(now).Format(" US Market %I:%M:%S %p"));
}

TEST_F(MainFrameStatus, AMarketNameWithPercentSignsShowsLiterally)
{
    QxFixedNowScope clock(1800000000);
    TestFrame* frame = Make();
    frame->SetMarket("A%dB");
    // The name is stored as given, with a single percent sign. The zeros are sample digits, from
    // which the pane's width is measured.
    EXPECT_EQ(frame->m_strMarketClockTemplate, " A%dB Market 00:00:00 AM");
    Tick(frame);
    const CString shown = Pane(frame, 2);
    EXPECT_EQ(shown.Find(" A%dB Market "), 0) << shown.GetString();
    // Here the text does pass through Format, so the sign is doubled to come out once.
    EXPECT_EQ(shown, ApplyMarketTimeOffset(CTime(QxNow())).Format(" A%%dB Market %I:%M:%S %p"));
}

TEST_F(MainFrameStatus, TrainingMessagesGrowADotEachSecondUpTo24Characters)
{
    TestFrame* frame = Make();
    frame->SetIdleMessage("Training");
    std::vector<std::string> seen;
    // "Training" has 8 characters, so after tick i the text has 9 + i. Index 15 reaches 24, which
    // is still allowed to grow; index 16 has 25, so the next tick cuts it back to 8 and the dots
    // start again.
    for (int i = 0; i < 20; ++i) {
        Tick(frame);
        seen.emplace_back(frame->m_strIdleMessage);
    }
    EXPECT_EQ(seen[0], "Training.");
    EXPECT_EQ(seen[16], "Training.................") << "24 characters, then one more";
    EXPECT_EQ(seen[17], "Training") << "longer than 24: the dots go";
    EXPECT_EQ(seen[18], "Training.");

    // Dots already in the message do not stop it from growing.
    frame->SetIdleMessage("Loading...");
    Tick(frame);
    EXPECT_EQ(frame->m_strIdleMessage, "Loading....");
    // At 27 characters this one is over the limit from the start, yet it neither grows nor loses
    // its dots.
    frame->SetIdleMessage("Stopping System Training...");
    for (int i = 0; i < 3; ++i)
        Tick(frame);
    EXPECT_EQ(frame->m_strIdleMessage, "Stopping System Training...");
    frame->SetIdleMessage("Ready");
    Tick(frame);
    EXPECT_EQ(frame->m_strIdleMessage, "Ready");
}

TEST_F(MainFrameStatus, TheDataStatusPaneShowsTheSourceAndItsState)
{
    struct Case {
        const char* name;
        int offline;
        bool security;
        int state;
        LONG realTime;
        const char* text;
        int image;
        // Expected only when the bar cannot measure the text.
        int defaultWidth;
        int provider;         // the program manager's
        int securityProvider; // given to the security data; -1 not told
    };
    // Being offline wins over a connected source, and the security data is then told nothing.
    // State 4 gives the connection texts, with realTime choosing between real time and delayed.
    // State 6 and missing security data both fall back to provider 0 and the Yahoo text.
    const Case cases[] = {
        {"offline", 1, true, 4, 1, " Working Offline", 0, 105, -2, -1},
        {"IQFeed connected, real time", 0, true, 4, 1, " IQFeed Real Time Connection Status", 4, 200, 1, 1},
        {"IQFeed connected, delayed", 0, true, 4, 0, " IQFeed Delayed Connection Status", 4, 200, 1, 1},
        {"IQFeed streaming delayed", 0, true, 2, 0, " IQFeed Streaming Delayed Quote Data Status", 2, 234, 1,
         1},
        {"IQFeed not in use", 0, true, 6, 1, " Yahoo Delayed Quote Data Status", 2, 217, 0, 0},
        {"no security data", 0, false, 4, 1, " Yahoo Delayed Quote Data Status", 2, 217, 0, -1},
    };
    TestFrame* frame = Make();
    m_host.container = &m_container;
    // No row expects 5, so the first row already proves that the update changes the provider.
    m_pm->SetDataProvider(5, TRUE);
    for (const Case& c : cases) {
        SetOffline(c.offline);
        // A new fake for each row, so a provider told to it in one row cannot pass for one told in
        // the next.
        m_security = FakeTickerbook{};
        m_security.streamingState = c.state;
        m_security.realTime = c.realTime;
        m_container.m_pTickerbook = c.security ? &m_security : nullptr;
        frame->UpdateDataStatusPane();
        EXPECT_EQ(Pane(frame, 1), c.text) << c.name;
        EXPECT_EQ(frame->m_wndStatusBar.GetPaneRecord(1)->nImage, c.image) << c.name;
        // Repeats the frame's own choice: the measured width, or the default when measuring gives
        // -1.
        const int measured = frame->m_wndStatusBar.CalcPaneWidth(1, c.text);
        EXPECT_EQ(PaneWidth(frame, 1), measured == -1 ? c.defaultWidth : measured) << c.name;
        EXPECT_EQ(m_pm->m_nDataProvider, c.provider) << c.name;
        EXPECT_EQ(m_security.dataProvider, c.securityProvider) << c.name;
        if (c.security && c.offline == 0) {
            EXPECT_EQ(m_security.askedProvider, 1) << c.name;
        }
    }
    // The provider is never saved.
    CZEVAProgMngr reloaded(5, 5, 5, 30, 3);
    // The table left m_pm at provider 0, yet a manager that loads the settings afterwards has 5.
    reloaded.LoadSettings();
    EXPECT_EQ(reloaded.m_nDataProvider, 5);

    // Without a document the pane keeps its text.
    SetOffline(1);
    // Offline mode would change the text if the update ran, so the unchanged text shows that it
    // stops early without a document.
    m_host.hasDocument = FALSE;
    frame->UpdateDataStatusPane();
    EXPECT_EQ(Pane(frame, 1), " Yahoo Delayed Quote Data Status");
}

TEST_F(MainFrameStatus, BeforeTheBarCanMeasureTheRealTimeConnectionTakesItsDefaultWidth)
{
    m_host.container = &m_container;
    m_security.streamingState = 4;
    m_security.realTime = 1;
    m_container.m_pTickerbook = &m_security;
    // Not yet painted, the bar cannot measure.
    auto* frame = new TestFrame(&m_host);
    ASSERT_TRUE(frame->Create(nullptr, "ZEVA", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1024, 768)));
    m_windows.push_back(frame->m_hWnd);
    // A precondition of the test: if the bar could measure here, the width of 200 below would not
    // show that the default was used.
    ASSERT_EQ(frame->m_wndStatusBar.CalcPaneWidth(1, " IQFeed Real Time Connection Status"), -1);
    frame->UpdateDataStatusPane();
    EXPECT_EQ(Pane(frame, 1), " IQFeed Real Time Connection Status");
    EXPECT_EQ(PaneWidth(frame, 1), 200);
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneRecord(1)->nImage, 4);
    // Nor are the pane widths fixed yet; the next tick tries again.
    Tick(frame);
    EXPECT_FALSE(frame->m_bPaneWidthsSet);
    EXPECT_EQ(PaneWidth(frame, 2), 122);
}

TEST_F(MainFrameStatus, PaneWidthsAreFixedOnceTheBarCanMeasure)
{
    TestFrame* frame = Make();
    // The bar measures once it has painted its panes.
    frame->m_wndStatusBar.Invalidate();
    frame->m_wndStatusBar.UpdateWindow();
    PumpUntilIdle();
    Tick(frame);
    CRect bar;
    frame->m_wndStatusBar.GetWindowRect(&bar);
    // The bar's rectangle and visibility are printed on failure because they bear on whether it
    // has painted and can measure.
    ASSERT_TRUE(frame->m_bPaneWidthsSet)
        << bar.left << "," << bar.top << "," << bar.right << "," << bar.bottom << " visible "
        << frame->m_wndStatusBar.IsWindowVisible();
    // Measured from the sample text, not from the running time, so the width does not shift as the
    // digits change.
    const int clock = frame->m_wndStatusBar.CalcPaneWidth(2, frame->m_strMarketClockTemplate);
    EXPECT_EQ(PaneWidth(frame, 2), clock);
    EXPECT_EQ(PaneWidth(frame, 4), frame->m_wndStatusBar.CalcPaneWidth(4, " 00:00:00 AM - Wed"));
    // A longer market name later does not widen the pane again.
    frame->SetMarket("A Very Long Market Name");
    Tick(frame);
    EXPECT_EQ(PaneWidth(frame, 2), clock);
    // The market state pane takes the width of its text.
    EXPECT_EQ(PaneWidth(frame, 3), frame->m_wndStatusBar.CalcPaneWidth(3, frame->m_strMarketState));
}
