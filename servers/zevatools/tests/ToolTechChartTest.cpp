// The technical chart tool in its dialog: its commands and what they write, the prepared menu, the
// stock list, loading a security and the background update that brings a missing file.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "graphs/CustomizeTechGraphDlg.h"
#include "graphs/GraphHelpers.h"
#include "graphs/GraphsResource.h"
#include "servers/zevatools/techchart/ToolTechChart.h"
#include "servers/zevatools/tests/AnalysisToolRig.h"
#include "uilib/MenuExt.h"

namespace {

// Adds to the rig what the tests of this tool share: a wait that keeps handling messages while an
// update thread works, and lookups in a prepared menu.
class ToolTechChartTest : public toolsrig::AnalysisToolTest<CToolTechChart> {
protected:
    // Serves the window thread until the condition holds (the update threads post their outcome).
    template <class F> void PumpUntil(F done)
    {
        // The queue is drained before each look at the condition, so an outcome posted by an
        // update thread has been handled when done() reads the tool. The wait has no time limit: a
        // condition that stays false hangs the test instead of failing it.
        WaitServingSentMessages(
            [&] {
                PumpUntilIdle();
                return done();
            },
            2, INFINITE);
    }
    // Searching by command also descends into submenus. An id that the menu lacks gives UINT -1,
    // in which all flag bits are set, so absence is tested by comparing the whole value and not by
    // masking one flag.
    UINT MenuState(HMENU menu, UINT id) { return ::GetMenuState(menu, id, MF_BYCOMMAND); }
    // The text the menu draws for the item.
    static CString MenuText(CMenuExt& menu, UINT id)
    {
        CMenuExt* owner = nullptr;
        // The text comes from the item data kept by CMenuExt, not from the Windows menu. A missing
        // item gives "(none)", which makes a comparison fail with a readable text instead of
        // dereferencing null.
        const TMenuItemData* item = menu.FindItem(id, &owner);
        return item ? item->strText : CString("(none)");
    }
};

// Runs the commands one after another on the same tool and reads each key back from the settings,
// so a row sees the state that the rows before it left.
TEST_F(ToolTechChartTest, EveryCommandWritesItsKey)
{
    MakeTool();
    struct Case {
        UINT id;
        const char* key;
        // A toggle writes its new state, so the 0 of Close, MA1 and MA2 means that they start
        // switched on and the command turned them off. Commands of a group write the number of the
        // choice, such as 3 for six months.
        int written;
    };
    // The order matters where rows share a key: DataRange is first written as 3 and then
    // overwritten with 0, and GraphType goes from 2 to 1.
    const Case cases[] = {
        {ID_TC_CLOSE, "ShowClose", 0},
        {ID_TC_OPEN, "ShowOpen", 1},
        {ID_TC_HIGH, "ShowHigh", 1},
        {ID_TC_LOW, "ShowLow", 1},
        {ID_TC_VOLUME, "ShowVolume", 1},
        {ID_TC_MA1, "ShowMA1", 0},
        {ID_TC_MA2, "ShowMA2", 0},
        {ID_TC_MA3, "ShowMA3", 1},
        {ID_TC_AROON, "ShowAO", 1},
        {ID_TC_AVGTRUERANGE, "ShowAvgTrueRange", 1},
        {ID_TC_BBANDS, "ShowBBands", 1},
        {ID_TC_CHAIKIN, "ShowChaikinsVolatility", 1},
        {ID_TC_DAYSRANGE, "ShowShowDaysPerctRange", 1},
        {ID_TC_MACD, "ShowMACD", 1},
        {ID_TC_MACDH, "ShowMACDH", 1},
        {ID_TC_MASSINDEX, "ShowMassIndex", 1},
        {ID_TC_MEDIANPRICE, "ShowMedianPrice", 1},
        {ID_TC_MFI, "ShowMoneyFlowIndex", 1},
        {ID_TC_RSI, "ShowRSI", 1},
        {ID_TC_STOCHASTIC, "ShowStochOsc", 1},
        {ID_TC_ZIGZAG, "ShowZigZag", 1},
        {ID_TC_HLINES, "HLines", 0},
        {ID_TC_VLINES, "VLines", 0},
        {ID_TC_DRAGLINES, "ShowDragLine", 0},
        {ID_TC_RANGE_6MONTHS, "DataRange", 3},
        {ID_TC_RANGE_1WEEK, "DataRange", 0},
        {ID_TC_PERCENT, "GraphScaling", 2},
        {ID_TC_LOGARITHMIC, "GraphScaling", 1},
        {ID_TC_CANDLE, "GraphType", 2},
        {ID_TC_BAR, "GraphType", 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_tool->RunCommand(c.id)) << c.key;
        // The default of -1 is a value that no row expects, so a key that was not written cannot
        // pass for a written 0.
        EXPECT_EQ(CToolsBase::ReadToolSetting(kTechChartSection, c.key, -1), c.written) << c.key;
    }
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(m_tool->RunCommand(ID_TC_PERIOD_DAILY)) << "the tool has no interval switching";
}

TEST_F(ToolTechChartTest, FailedLineAnswersWithTheMessageAndStaysOff)
{
    MakeTool();
    // The failure is set by hand, so no price data is needed to reach the refusal. Failed and
    // Settings are separate selections with the same index: the first blocks the line, the second
    // says whether it is drawn.
    m_tool->m_State.Failed.Selection[kTechRSI] = 1;
    m_tool->RunCommand(ID_TC_RSI);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find("Insufficient Data Prevents This"), std::string::npos) << m_boxes[0];
    EXPECT_EQ(m_tool->m_State.Settings.Selection[kTechRSI], 0);
    // Getting the default back shows that the key is absent, which differs from a stored 0.
    EXPECT_EQ(CToolsBase::ReadToolSetting(kTechChartSection, "ShowRSI", -1), -1) << "nothing written";
}

TEST_F(ToolTechChartTest, IntradayCandleMenuRenamesTheRangesAndGreysTheBarParts)
{
    MakeTool();
    // One entry is enough here: it is the pointer being set that makes the menu count in intervals
    // instead of calendar ranges.
    LONGLONG times[1] = {1};
    m_tool->m_pTimes = times;
    // 2 is the candle type, the value that ID_TC_CANDLE writes in the command test.
    m_tool->m_State.GraphType = 2;
    m_tool->m_State.Settings.Selection[IND_OPEN] = 1;
    m_tool->m_State.Failed.Selection[kTechMACD] = 1;
    stMenuExtStyle style;
    CMenuExt menu(&style, TRUE);
    ASSERT_TRUE(menu.LoadMenu(IDR_TECHCHART_MENU));
    m_tool->PrepareChartMenu(&menu);
    // The array lives on this test's stack, so the tool must let go of it before the test returns
    // and the tool is torn down.
    m_tool->m_pTimes = nullptr;
    const HMENU popup = ::GetSubMenu(menu.GetSafeHmenu(), 0);
    EXPECT_EQ(MenuText(menu, ID_TC_RANGE_1MONTH), "21  Intervals");
    EXPECT_EQ(MenuText(menu, ID_TC_RANGE_1WEEK), "5   Intervals");
    EXPECT_EQ(MenuText(menu, ID_TC_RANGE_ALL), "All Data");
    // The test chooses no range or scaling, so the checks on one month and linear show the tool's
    // defaults.
    EXPECT_TRUE(MenuState(popup, ID_TC_RANGE_1MONTH) & MF_CHECKED);
    EXPECT_TRUE(MenuState(popup, ID_TC_CANDLE) & MF_CHECKED);
    EXPECT_TRUE(MenuState(popup, ID_TC_LINEAR) & MF_CHECKED);
    const HMENU raw = ::GetSubMenu(popup, 0);
    // In the candle type these three lines cannot be chosen separately, while Close stays
    // available. Greying leaves the selection alone, so Open, switched on above, keeps its check.
    for (UINT id : {ID_TC_OPEN, ID_TC_HIGH, ID_TC_LOW})
        EXPECT_TRUE(MenuState(raw, id) & MF_GRAYED) << id;
    EXPECT_TRUE(MenuState(raw, ID_TC_OPEN) & MF_CHECKED) << "the check stays";
    EXPECT_FALSE(MenuState(raw, ID_TC_CLOSE) & MF_GRAYED);
    EXPECT_TRUE(MenuState(popup, ID_TC_MACD) & MF_GRAYED) << "a failed line";
    EXPECT_TRUE(MenuState(popup, ID_TC_MA1) & MF_CHECKED);
    // Compared with the whole -1, since the item has to be gone and not merely greyed.
    EXPECT_EQ(MenuState(popup, ID_TC_PERIOD_DAILY), static_cast<UINT>(-1)) << "the Period submenu is gone";
    EXPECT_EQ(MenuState(popup, ID_TC_DATATOFILE), static_cast<UINT>(-1));
}

TEST_F(ToolTechChartTest, StockListTextsAndImages)
{
    struct Case {
        const char* file;
        const char* text;
    };
    // The cases cover a plain name, a dropped extension, "~5" turned into a bar length in minutes,
    // and the leading "24H" replaced by "@".
    for (const Case& c :
         {Case{"IBM", "IBM"}, Case{"MSFT.csv", "MSFT"}, Case{"ES~5", "ES (5 min)"}, Case{"24HES", "@ES"}})
        EXPECT_EQ(TechChartStockText(c.file), c.text) << c.file;

    AddInvestment("IBM", "");
    AddInvestment("FUND", "");
    AddInvestment("ES", "");
    m_tool.reset();
    MakeTool();
    // The image depends on the investment's data: 0 with a prediction file, 2 for Kind 1, and 1
    // for the third investment, which has neither.
    m_tool->GetInvestment(0)->PredictionFile = "IBM.zpf";
    m_tool->GetInvestment(1)->Kind = 1;
    EXPECT_EQ(m_tool->GetStockImage(0), 0);
    EXPECT_EQ(m_tool->GetStockImage(1), 2);
    EXPECT_EQ(m_tool->GetStockImage(2), 1);
    EXPECT_EQ(m_tool->m_StockList.GetItemCount(), 3);
}

TEST_F(ToolTechChartTest, LoadsTheRangeWithItsWarmUpAndNotTwice)
{
    // With 31 entries the default month shows the newest 21 and leaves 31 - 21 = 10 as warm-up.
    AddInvestment("WAVE", WritePrices("wave.csv", Wave(31, 12)));
    MakeTool();
    ASSERT_EQ(m_tool->LoadChartData(0), 1);
    EXPECT_EQ(m_tool->m_nEntries, 21);
    EXPECT_EQ(m_tool->m_nWarmUp, 10);
    // The line holds just the displayed entries; the warm-up is not counted in it.
    EXPECT_EQ(m_tool->m_State.CloseLine.m_nCount, 21);
    // The result is 1 only when a chart was loaded. 0 covers both an investment already displayed
    // and, further down, a missing file, so m_nLoads is checked as well.
    EXPECT_EQ(m_tool->LoadChartData(0), 0) << "the displayed investment is not loaded again";
    EXPECT_EQ(m_tool->m_nLoads, 1);
    m_tool->RunCommand(ID_TC_RANGE_1MONTH);
    EXPECT_EQ(m_tool->m_nLoads, 1) << "the range already chosen does not reload";
    m_tool->RunCommand(ID_TC_RANGE_1WEEK);
    EXPECT_EQ(m_tool->m_nLoads, 2);
    EXPECT_EQ(m_tool->m_nEntries, 5);

    // A reload after the file vanished only shows the message.
    int updates = 0;
    // The comma expression counts the call and returns 0, so an update started by mistake would
    // show up in the count.
    m_tool->SetUpdateRunner([&](TDataFileUpdate&) { return ++updates, 0; });
    std::filesystem::remove(m_files.File("wave.csv"));
    // -1 stands for the displayed investment and forces a reload, where passing its index again
    // would return early.
    EXPECT_EQ(m_tool->LoadChartData(-1), 0);
    EXPECT_TRUE(Drew("Data File Missing"));
    // Joining first means that an update thread, had one been started, would have counted by now.
    m_tool->JoinUpdateThreads();
    EXPECT_EQ(updates, 0);
}

TEST_F(ToolTechChartTest, MissingFileIsFetchedAndTheChartLoadsByItself)
{
    // The investment names a path at which no file exists until the update runner writes it.
    const std::string path = m_files.File("late.csv");
    AddInvestment("LATE", path);
    MakeTool();
    // Atomic because the update thread writes it while the window thread is still running.
    std::atomic<bool> ranOnWorker{false};
    const std::thread::id ui = std::this_thread::get_id();
    // Plays the download: it creates the file, then reports through Updated and the result that
    // there is new data, which leads the tool to load again.
    m_tool->SetUpdateRunner([&](TDataFileUpdate& update) {
        ranOnWorker = std::this_thread::get_id() != ui;
        WritePrices("late.csv", Wave(40, 9));
        update.Updated = 1;
        return 1;
    });
    EXPECT_EQ(m_tool->LoadChartData(0), 0);
    EXPECT_TRUE(Drew("Data File Missing"));
    // The second load happens on the window thread when the posted outcome is handled, so just
    // joining the worker here would leave m_nLoads at 0.
    PumpUntil([&] { return m_tool->m_nLoads > 0; });
    m_tool->JoinUpdateThreads();
    EXPECT_TRUE(ranOnWorker);
    EXPECT_EQ(m_tool->m_nEntries, 21) << "the month, with the other 19 entries as history";
    // 60 is the shortest delay that the schedule gives for a next time that is known.
    EXPECT_GE(m_tool->m_nLastUpdateDelay, 60);
}

TEST_F(ToolTechChartTest, TwoRequestsForOneFileStartOneUpdate)
{
    AddInvestment("BUSY", m_files.File("busy.csv"));
    MakeTool();
    std::mutex lock;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> runs{0};
    // The runner blocks until it is released, which keeps the first update in progress while the
    // second request arrives.
    m_tool->SetUpdateRunner([&](TDataFileUpdate&) {
        ++runs;
        std::unique_lock<std::mutex> hold(lock);
        cv.wait(hold, [&] { return release; });
        return 0;
    });
    CZEVAPortfolioInvestment* investment = m_tool->GetInvestment(0);
    EXPECT_TRUE(m_tool->RequestOnlineUpdate(investment));
    // The second request is also answered with true, although it starts no thread: the update
    // already running serves it.
    EXPECT_TRUE(m_tool->RequestOnlineUpdate(investment));
    {
        // The flag changes under the mutex that the waiting thread holds while testing it, so the
        // wake-up cannot fall between its test and its wait.
        std::lock_guard<std::mutex> hold(lock);
        release = true;
    }
    cv.notify_all();
    // The runner uses the mutex, the condition variable and the flag by reference, so its thread
    // must end before they go out of scope.
    m_tool->JoinUpdateThreads();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_FALSE(m_tool->RequestOnlineUpdate(nullptr));
}

TEST(TechChartUpdateDelay, UntilTheNextBarWithTheDataMargin)
{
    const CTime now(2026, 3, 10, 12, 0, 0);
    struct Case {
        LONGLONG ahead;
        BOOL intraday, realTime;
        int delay;
    };
    // Intraday data adds 10 seconds with real-time data and 1210 without: 300 + 1210 = 1510 and
    // 300 + 10 = 310. Results under a minute are raised to 60, as for 20 + 10 = 30 or a time
    // already past. The daily case gets no margin, so 3600 stays 3600.
    const Case cases[] = {
        {300, TRUE, FALSE, 1510},   {300, TRUE, TRUE, 310},  {20, TRUE, TRUE, 60},
        {3600, FALSE, FALSE, 3600}, {-50, FALSE, FALSE, 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TechChartUpdateDelay(now, CTime(now.GetTime() + c.ahead), c.intraday, c.realTime), c.delay)
            << c.ahead << " " << c.intraday << " " << c.realTime;
    // 0 is kept apart from the minimum of 60: it means that there is nothing to wait for.
    EXPECT_EQ(TechChartUpdateDelay(now, CTime(0), TRUE, FALSE), 0) << "no next time sets no timer";
}

TEST_F(ToolTechChartTest, ScheduleUsesTheServersTimeOrTheNextBar)
{
    MakeTool();
    const CTime now(2026, 3, 10, 12, 0, 0);
    // A fixed clock makes the delays exact; with the real time they would shift while the test
    // runs.
    m_tool->SetClock([now] { return now; });
    TDataFileUpdate update;
    update.Symbol = "IBM";
    update.Intraday = 1;
    update.BarMinutes = 5;
    update.NextUpdate = CTime(now.GetTime() + 200);
    m_tool->ScheduleNextDataUpdate(update);
    // The server's time lies 200 seconds ahead, and 200 + 1210 = 1410.
    EXPECT_EQ(m_tool->m_nLastUpdateDelay, 1410) << "no security data object: no real-time data";
    update.NextUpdate = CTime(now.GetTime() - 10);
    m_tool->ScheduleNextDataUpdate(update);
    // The server's time is 10 seconds past, so it is passed over for the next bar. That bar lies
    // after now, hence a delay above the bare margin of 1210.
    EXPECT_GT(m_tool->m_nLastUpdateDelay, 1210) << "the next bar by the market calendar, and the margin";
}

} // namespace

namespace {

TEST_F(ToolTechChartTest, PropertiesTakeTheDialogsCopiesAndSaveEverything)
{
    MakeTool();
    // The dialog's OK writes its pages back into the copies; the moving-average page's period 3
    // is the tool's.
    m_tool->m_State.MA3Period = 77;
    m_tool->m_State.Lines[kLineUpperBand].m_crColor = RGB(9, 8, 7);
    m_tool->m_State.SetPenWidth(2);
    m_tool->m_State.VolumeFillRule = 1;
    int offeredWidth = -1, offeredRule = -1;
    // The command opens a modal dialog and returns only after it closes, so the hook has to
    // operate the dialog from inside. The cast leaves other modal windows alone.
    QxSetModalHook([&](HWND w) {
        if (auto* dialog = dynamic_cast<CCustomizeTechGraphDlg*>(CWnd::FromHandlePermanent(w))) {
            offeredWidth = dialog->m_Appearance.m_nLineWidth;
            offeredRule = dialog->m_Appearance.m_nVolumeFillRule;
            // The values go into the controls, not the members, because OK reads the controls back
            // and would overwrite the members.
            dialog->m_Appearance.SetDlgItemText(IDC_TG_LINEWIDTH, "3");
            dialog->m_Appearance.m_VolumeBar.SetCurSel(2);
            dialog->OnOK();
        }
    });
    m_tool->RunCommand(ID_TC_CUSTOMIZE);
    // The hook refers to locals of this test and must not outlive them.
    QxSetModalHook({});
    EXPECT_EQ(offeredWidth, 2) << "the dialog starts from the tool's pen width";
    EXPECT_EQ(offeredRule, 1);
    EXPECT_EQ(m_tool->m_State.PenWidth, 3);
    EXPECT_EQ(m_tool->m_State.CloseLine.m_nPenWidth, 3) << "every line takes the width";
    EXPECT_EQ(m_tool->m_State.VolumeFillRule, 2);
    EXPECT_EQ(CToolsBase::ReadToolSetting(kTechChartSection, "PenWidth", -1), 3);
    EXPECT_EQ(CToolsBase::ReadToolSetting(kTechChartSection, "VolumeFillColorRule", -1), 2);
    EXPECT_EQ(CToolsBase::ReadToolSetting(kTechChartSection, "MA3Period", -1), 77);
    // This value was not touched by the test; finding it stored shows that the whole state is
    // saved and not just the changes.
    EXPECT_EQ(CToolsBase::ReadToolSetting(kTechChartSection, "BBandsOffset", -1), 200);
    EXPECT_EQ(CToolsBase::ReadToolSetting(kTechChartSection, "BBandsColor", -1),
              static_cast<int>(RGB(9, 8, 7)));
    // Only the upper band was given the colour above.
    EXPECT_EQ(m_tool->m_State.Lines[kLineLowerBand].m_crColor, RGB(9, 8, 7)) << "both bands share the colour";
}

} // namespace
