#include "servers/zevatools/web/RatingAnalysisTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/files/PathHelpers.h"
#include "foundation/system/RegistryAccess.h"
#include "interfaces/_DQXCheck.h"
#include "platform/core/WndLayer.h"
#include "servers/zevatools/tests/ToolsTestRig.h"
#include "servers/zevatools/web/RatingList.h"

namespace {

namespace fs = std::filesystem;

ULONGLONG g_timerNow = 1'000'000;
ULONGLONG TimerNow()
{
    return g_timerNow;
}

// Both tools over the rig's view area, offline unless a test says otherwise, with the record
// pauses and the stop rounds shrunk.
class RatingTool : public toolsrig::ToolsTest {
protected:
    void SetUp() override
    {
        toolsrig::ToolsTest::SetUp();
        m_previousClock = QxSetTimerClockForTesting(&TimerNow);
        CToolsBase::SetOnlineChecks(
            [this] {
                ++m_onlineProbes;
                return FALSE;
            },
            nullptr);
        CRatingAnalysisTool::s_nRecordPauseMs = 1;
        CRatingAnalysisTool::s_nStopUnitMs = 1;
    }
    void TearDown() override
    {
        if (m_tool && m_tool->GetSafeHwnd()) m_tool->DestroyWindow();
        m_tool.reset();
        CToolsBase::SetOnlineChecks(nullptr, nullptr);
        CRatingAnalysisTool::s_nRecordPauseMs = 250;
        CRatingAnalysisTool::s_nStopUnitMs = 1000;
        QxSetTimerClockForTesting(m_previousClock);
        toolsrig::ToolsTest::TearDown();
    }
    void Make(bool earnings)
    {
        if (earnings)
            m_tool = std::make_unique<CToolEarningsAnalysis>();
        else
            m_tool = std::make_unique<CToolBrokerageRatingsAnalysis>();
        ASSERT_EQ(m_tool->Create(&m_view, &m_area, nullptr, &m_progMngr, &m_engines), 1);
    }
    // A results file of the tool's kind with two scored records.
    void WriteResults(bool earnings)
    {
        TRatingToolState state;
        state.Kind = earnings ? RATING_TOOL_EARNINGS : RATING_TOOL_BROKERAGE;
        for (const char* symbol : {"AAA", "BBB"}) {
            auto record = std::make_unique<CStockRatingInfo>();
            record->Symbol = symbol;
            record->Type = RATING_UPGRADE;
            record->SurpriseClass = SURPRISE_POSITIVE;
            record->Broker = "Big Broker";
            record->FinalScore = 0.7;
            record->Analysis.KeyStatisticsScore = 0.5;
            state.Records.push_back(std::move(record));
        }
        const CString path = GetProgramDataFolder() + (earnings ? "Earnings.csv" : "BR.csv");
        ASSERT_TRUE(SaveResultsFile(state, path));
    }
    static int Setting(const char* section, const char* name)
    {
        return CToolsBase::ReadToolSetting(section, name, -7);
    }

    std::unique_ptr<CRatingAnalysisTool> m_tool;
    int m_onlineProbes = 0;
    QxTimerClock m_previousClock = nullptr;
};

struct ToolCase {
    bool earnings;
    const char* settings;
    const char* marker;
    UINT firstTick;
};
const ToolCase kTools[] = {
    {false, "BRSettings", CTaskCrashChecker::kBrokerageRatingsAnalysis, 60000},
    {true, "EarningsSettings", CTaskCrashChecker::kEarningsAnalysis, 70000},
};

TEST_F(RatingTool, AMarkerLeftByACrashSwitchesToManualUpdatesOnce)
{
    for (const ToolCase& c : kTools) {
        SCOPED_TRACE(c.settings);
        m_boxes.clear();
        m_boxStyles.clear();
        CTaskCrashChecker(c.marker).Begin();
        Make(c.earnings);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], m_tool->Traits().crashMessage);
        EXPECT_EQ(m_boxStyles[0] & 0xFFFFu, CRatingAnalysisTool::kCrashStyle);
        EXPECT_EQ(Setting(c.settings, "ManualUpdate"), 1);
        EXPECT_TRUE(CToolsBase::IsControlOn(m_tool->m_ManualUpdate, DISPID_QXCHECK_Check));
        EXPECT_TRUE(m_tool->m_UpdateNow.IsWindowEnabled());
        EXPECT_TRUE(CTaskCrashChecker(c.marker).CheckAndReset(FALSE)) << "the marker is read once";
        m_tool->DestroyWindow();
        m_tool.reset();
        Make(c.earnings);
        EXPECT_EQ(m_boxes.size(), 1u) << "no second message";
        m_tool->DestroyWindow();
        m_tool.reset();
        CToolsBase::WriteToolSetting(c.settings, "ManualUpdate", 0);
    }
}

TEST_F(RatingTool, ActivationLoadsTheScalesAndTheResultsAndSetsTheFirstTick)
{
    const fs::path data = GetProgramDataFolder().GetString();
    fs::create_directories(data);
    fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "testdata/web/update/DRS.csv", data / "DRS.csv",
                  fs::copy_options::overwrite_existing);
    for (const ToolCase& c : kTools) {
        SCOPED_TRACE(c.settings);
        WriteResults(c.earnings);
        Make(c.earnings);
        m_tool->SendMessage(UM_STARTUPCOMPLETE);
        EXPECT_EQ(m_tool->m_List.GetItemCount(), 2);
        EXPECT_EQ(m_tool->m_bFirstTimer, 1);
        EXPECT_EQ(QxNextTimerDelay(), c.firstTick);
        if (!c.earnings) {
            EXPECT_EQ(m_tool->m_Scales.Entries.size(), 3u) << "the scales and the results both";
        }
        m_tool->DestroyWindow();
        m_tool.reset();
    }
}

TEST_F(RatingTool, ASecondRunningCopyStaysIdleAndSaysWhy)
{
    m_progMngr.m_nInstanceNumber = 1;
    const fs::path results = (GetProgramDataFolder() + "BR.csv").GetString();
    std::error_code ec;
    fs::remove(results, ec);
    CTaskCrashChecker(CTaskCrashChecker::kBrokerageRatingsAnalysis).Begin();
    Make(false);
    EXPECT_TRUE(m_boxes.empty()) << "the first copy's marker is not this copy's";
    EXPECT_EQ(m_tool->m_List.GetEmptyText(), CRatingAnalysisTool::kSecondCopyText);
    EXPECT_FALSE(m_tool->m_UpdateNow.IsWindowEnabled());
    EXPECT_FALSE(m_tool->m_ManualUpdate.IsWindowEnabled());
    EXPECT_FALSE(m_tool->m_Subscription.IsWindowEnabled());
    m_tool->SendMessage(UM_STARTUPCOMPLETE);
    EXPECT_EQ(QxNextTimerDelay(), INFINITE);
    m_tool->StartRefresh();
    EXPECT_EQ(m_onlineProbes, 0);
    m_tool->DestroyWindow();
    m_tool.reset();
    EXPECT_FALSE(fs::exists(results));
    EXPECT_FALSE(CTaskCrashChecker(CTaskCrashChecker::kBrokerageRatingsAnalysis).CheckAndReset(FALSE))
        << "the first copy's marker stays";
}

TEST_F(RatingTool, TurningManualUpdateOffRefreshesAtOnce)
{
    CToolsBase::WriteToolSetting("BRSettings", "ManualUpdate", 1);
    Make(false);
    EXPECT_TRUE(m_tool->m_UpdateNow.IsWindowEnabled());
    CToolsBase::SetControlOn(m_tool->m_ManualUpdate, DISPID_QXCHECK_Check, FALSE);
    m_tool->OnManualUpdateClicked();
    EXPECT_EQ(m_onlineProbes, 1) << "a refresh was tried";
    EXPECT_EQ(Setting("BRSettings", "ManualUpdate"), 0);
    EXPECT_FALSE(m_tool->m_UpdateNow.IsWindowEnabled());
    CToolsBase::SetControlOn(m_tool->m_ManualUpdate, DISPID_QXCHECK_Check, TRUE);
    m_tool->OnManualUpdateClicked();
    EXPECT_EQ(m_onlineProbes, 1);
    EXPECT_TRUE(m_tool->m_UpdateNow.IsWindowEnabled());
}

TEST_F(RatingTool, TheCloseQueryAnswersBusyWhileRecordsRun)
{
    Make(false);
    auto record = std::make_unique<CStockRatingInfo>();
    CStockRatingInfo* running = record.get();
    m_tool->m_State.Records.push_back(std::move(record));
    running->Busy = 1; // a retrieval that does not end
    m_tool->m_bBusy = 1;
    CTaskCrashChecker(CTaskCrashChecker::kBrokerageRatingsAnalysis).Begin();
    EXPECT_EQ(static_cast<ULONG>(m_tool->SendMessage(UM_APPCLOSING)), UM_ANSWER_BUSY);
    EXPECT_TRUE(CTaskCrashChecker(CTaskCrashChecker::kBrokerageRatingsAnalysis).CheckAndReset(FALSE));
    EXPECT_EQ(running->Stop.load(), 1) << "the record was told to stop";
    running->Busy = 0;
    EXPECT_EQ(m_tool->SendMessage(UM_APPCLOSING), 0);
    EXPECT_EQ(m_tool->m_bBusy.load(), 0);
}

TEST_F(RatingTool, TheWatchdogStopsEveryLaterRefresh)
{
    CToolsBase::SetOnlineChecks(
        [this] {
            ++m_onlineProbes;
            return TRUE;
        },
        nullptr);
    Make(false);
    m_tool->SendMessage(UM_STARTUPCOMPLETE);
    m_tool->SendMessage(WM_TIMER, CRatingAnalysisTool::kWatchdogTimer);
    EXPECT_EQ(m_tool->m_bAutoUpdatesStopped, 1);
    EXPECT_EQ(m_tool->m_bCancel.load(), 1);
    EXPECT_EQ(QxNextTimerDelay(), INFINITE) << "no tick is left";
    m_tool->OnUpdateNowClicked();
    ASSERT_TRUE(WaitServingSentMessages([this] { return !m_tool->m_bWorkerAlive.load(); }, 1, INFINITE));
    PumpUntilIdle();
    EXPECT_EQ(m_tool->m_bNewData.load(), 0) << "the refresh ended before the page";
    EXPECT_EQ(m_tool->m_bBusy.load(), 0);
    EXPECT_TRUE(CTaskCrashChecker(CTaskCrashChecker::kBrokerageRatingsAnalysis).CheckAndReset(FALSE));
}

TEST_F(RatingTool, ColumnOrderAndWidthsAreWritten)
{
    Make(false);
    m_tool->SendMessage(UM_LISTCOLUMNWIDTH, 3, 77);
    EXPECT_EQ(Setting("BRView", "Column3Width"), 77);
    m_tool->SendMessage(UM_LISTCOLUMNORDER);
    std::string order;
    for (int i = 0; i < kRatingColumnCount; ++i)
        order += std::to_string(i) + (i + 1 < kRatingColumnCount ? "," : "");
    EXPECT_EQ(CToolsBase::ReadToolText("BRView", "ColumnOrder", "").GetString(), order);
}

TEST_F(RatingTool, ALevelChangeIsStoredAndTicksAgainSoon)
{
    for (const ToolCase& c : kTools) {
        SCOPED_TRACE(c.settings);
        Make(c.earnings);
        m_tool->m_Subscription.SetCurSel(1);
        m_tool->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RT_SUBSCRIPTION, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(m_tool->m_Subscription.GetSafeHwnd()));
        EXPECT_EQ(Setting(c.settings, "SubscriptionLevel"), 1);
        EXPECT_EQ(m_tool->m_State.SubscriptionLevel, 1);
        EXPECT_EQ(m_tool->m_bFirstTimer, 1);
        EXPECT_EQ(QxNextTimerDelay(), c.firstTick);
        m_tool->DestroyWindow();
        m_tool.reset();
    }
}

TEST_F(RatingTool, TheEarningsToolDropsAnOldColumnLayoutOnce)
{
    const auto storeLayout = [] {
        CToolsBase::WriteToolText("EarningsView", "ColumnOrder", "1,0");
        CToolsBase::WriteToolSetting("EarningsView", "Column2Width", 99);
    };
    storeLayout();
    CToolEarningsAnalysis first;
    EXPECT_EQ(Setting("EarningsView", "ColSetupVer"), 1);
    EXPECT_EQ(CToolsBase::ReadToolText("EarningsView", "ColumnOrder", "gone").GetString(),
              std::string("gone"));
    EXPECT_EQ(Setting("EarningsView", "Column2Width"), -7);
    storeLayout();
    CToolEarningsAnalysis second;
    EXPECT_EQ(Setting("EarningsView", "Column2Width"), 99) << "a layout of the current version stays";
}

} // namespace
