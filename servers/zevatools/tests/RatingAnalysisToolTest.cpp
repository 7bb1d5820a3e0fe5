/*
 * Drives the brokerage and earnings tools as real windows, by the messages and clicks a running
 * program would send them, and checks their settings, timers, files and crash markers. Settings,
 * results and markers have to be written before Make, since the tool reads them while it is
 * created or when UM_STARTUPCOMPLETE arrives. The first group of tests replaces the online check
 * and the timer clock, so that no page is fetched. The e2e part runs a whole refresh on a worker
 * thread against loopback servers and waits for it by serving the tool's posted notices.
 */
#include "servers/zevatools/web/RatingAnalysisTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/analysis/tests/KeyStatisticsPage.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "foundation/programs/TAddSymbolsRequest.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "foundation/time/tests/NewYorkMarket.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/_DQXCheck.h"
#include "platform/core/Clock.h"
#include "platform/core/ComModule.h"
#include "platform/core/WndLayer.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/CommonDialogs.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/tests/ToolsTestRig.h"
#include "servers/zevatools/web/RatingList.h"
#include "uilib/MenuExt.h"
#include "uilib/QXMessageBox.h"

namespace {

namespace fs = std::filesystem;

// The clock stands still, so no time passes between setting a timer and asking for it.
// QxNextTimerDelay then gives the full interval, for example exactly 60000.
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
        // Answers offline and counts the question. A refresh that gets as far as the online check
        // raises the count by one and goes no further.
        CToolsBase::SetOnlineChecks(
            [this] {
                ++m_onlineProbes;
                return FALSE;
            },
            nullptr);
        // These are static members shared by all tools in the process, so TearDown has to put them
        // back.
        CRatingAnalysisTool::s_nRecordPauseMs = 1;
        CRatingAnalysisTool::s_nStopUnitMs = 1;
    }
    void TearDown() override
    {
        // The window goes before the object that handles its messages. A test that destroyed its
        // tool itself leaves nothing to do here.
        if (m_tool && m_tool->GetSafeHwnd()) m_tool->DestroyWindow();
        m_tool.reset();
        // The check installed in SetUp captures this fixture, so it must not stay behind when the
        // fixture is gone.
        CToolsBase::SetOnlineChecks(nullptr, nullptr);
        // The values are written out rather than saved beforehand, so they have to be kept equal
        // to the tool's own defaults.
        CRatingAnalysisTool::s_nRecordPauseMs = 250;
        CRatingAnalysisTool::s_nStopUnitMs = 1000;
        QxSetTimerClockForTesting(m_previousClock);
        toolsrig::ToolsTest::TearDown();
    }
    // Creates the tool with its window over the rig's view. Create answers 1 when it succeeded.
    void Make(bool earnings)
    {
        if (earnings)
            m_tool = std::make_unique<CToolEarningsAnalysis>();
        else
            m_tool = std::make_unique<CToolBrokerageRatingsAnalysis>();
        ASSERT_EQ(m_tool->Create(&m_view, &m_area, &m_portfolio, &m_progMngr, &m_engines), 1);
    }
    // A results file of the tool's kind with two scored records.
    void WriteResults(bool earnings)
    {
        TRatingToolState state;
        state.Kind = earnings ? RATING_TOOL_EARNINGS : RATING_TOOL_BROKERAGE;
        for (const char* symbol : {"AAA", "BBB"}) {
            // Both the rating type and the surprise class are filled in, so the same record serves
            // either kind. The key statistics score must not be 0, because a record without an
            // analysis score is not saved.
            auto record = std::make_unique<CStockRatingInfo>();
            record->Symbol = symbol;
            record->Type = RATING_UPGRADE;
            record->SurpriseClass = SURPRISE_POSITIVE;
            record->Broker = "Big Broker";
            record->FinalScore = 0.7;
            record->Analysis.KeyStatisticsScore = 0.5;
            state.Records.push_back(std::move(record));
        }
        fs::create_directories(GetProgramDataFolder().GetString());
        const CString path = GetProgramDataFolder() + (earnings ? "Earnings.csv" : "BR.csv");
        ASSERT_TRUE(SaveResultsFile(state, path));
    }
    // A value that is not stored reads as -7, which keeps it apart from a stored 0 or 1.
    static int Setting(const char* section, const char* name)
    {
        return CToolsBase::ReadToolSetting(section, name, -7);
    }

    // The tool is given the address of the portfolio. Declared before m_tool, the portfolio is
    // destroyed after it.
    CPortfolio m_portfolio;
    std::unique_ptr<CRatingAnalysisTool> m_tool;
    int m_onlineProbes = 0;
    QxTimerClock m_previousClock = nullptr;
};

// What differs between the two tools: the settings section, the name of the crash marker and the
// delay of the first tick in milliseconds.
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
        // Sets the marker without ending the task, as a process that died in the middle would
        // leave it. The temporary object is gone after this line but the marker stays.
        CTaskCrashChecker(c.marker).Begin();
        Make(c.earnings);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], m_tool->Traits().crashMessage);
        // Only the low 16 bits of the box style are compared, so other flags above them do not
        // matter.
        EXPECT_EQ(m_boxStyles[0] & 0xFFFFu, CRatingAnalysisTool::kCrashStyle);
        EXPECT_EQ(Setting(c.settings, "ManualUpdate"), 1);
        EXPECT_TRUE(CToolsBase::IsControlOn(m_tool->m_ManualUpdate, DISPID_QXCHECK_Check));
        EXPECT_TRUE(m_tool->m_UpdateNow.IsWindowEnabled());
        // TRUE means that no marker was found: creating the tool has already used it up.
        EXPECT_TRUE(CTaskCrashChecker(c.marker).CheckAndReset(FALSE)) << "the marker is read once";
        m_tool->DestroyWindow();
        m_tool.reset();
        // The second tool finds manual updates still stored but no marker, so the count of boxes
        // stays at 1.
        Make(c.earnings);
        EXPECT_EQ(m_boxes.size(), 1u) << "no second message";
        m_tool->DestroyWindow();
        m_tool.reset();
        CToolsBase::WriteToolSetting(c.settings, "ManualUpdate", 0);
    }
}

TEST_F(RatingTool, TheEmailAnswerToTheCrashMessageSendsTheReport)
{
    qxtest::TempDir dir;
    // The script logs next to itself, as xdg-email.log, with one argument on each line.
    qxtest::WriteFile(dir / "xdg-email",
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.log\"\n", 0755);
    qxtest::ScopedEnv mailer("QX_MAILER", dir / "xdg-email");
    ASSERT_TRUE(CRegKeyExt(HKEY_CURRENT_USER)
                    .WriteString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, "help@example.org", TRUE));
    // The crash message appears while the tool is being created, so the hook that answers it has
    // to be in place before Make.
    QxSetModalHook([](HWND w) {
        if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(w)))
            box->EndWithResult(CRatingAnalysisTool::kEmailAnswer);
    });
    CTaskCrashChecker(CTaskCrashChecker::kEarningsAnalysis).Begin();
    Make(true);
    // The report's thread may ask this thread for its window meanwhile.
    ASSERT_TRUE(qxtest::WaitUntil([&] {
        PumpUntilIdle();
        return !qxtest::ReadFile(dir / "xdg-email.log").empty();
    }));
    EXPECT_NE(qxtest::ReadFile(dir / "xdg-email.log").find("Earnings Analysis Critical Error"),
              std::string::npos);
}

TEST_F(RatingTool, ActivationLoadsTheScalesAndTheResultsAndSetsTheFirstTick)
{
    const fs::path data = GetProgramDataFolder().GetString();
    fs::create_directories(data);
    // Supplies the rating scales the brokerage tool reads at its start. The three entries expected
    // below come from this file.
    fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "testdata/web/update/DRS.csv", data / "DRS.csv",
                  fs::copy_options::overwrite_existing);
    for (const ToolCase& c : kTools) {
        SCOPED_TRACE(c.settings);
        WriteResults(c.earnings);
        Make(c.earnings);
        m_tool->SendMessage(UM_STARTUPCOMPLETE);
        EXPECT_EQ(m_tool->m_List.GetItemCount(), 2);
        EXPECT_EQ(m_tool->m_bFirstTimer, 1);
        // The first tick is due after 60 seconds for the brokerage tool and after 70 seconds for
        // the earnings tool.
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
    // The instance number has to be set before Make, because the tool already decides while it is
    // created whether it leaves the marker alone and disables its controls.
    m_progMngr.m_nInstanceNumber = 1;
    const fs::path results = (GetProgramDataFolder() + "BR.csv").GetString();
    std::error_code ec;
    // Results of an earlier test must be gone, or the check at the end could not show that this
    // copy wrote none.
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
    // Even a direct call must stop before the online check, so the probe count stays at 0.
    m_tool->StartRefresh();
    EXPECT_EQ(m_onlineProbes, 0);
    m_tool->DestroyWindow();
    m_tool.reset();
    EXPECT_FALSE(fs::exists(results));
    // FALSE means that a marker was found. Had this copy cleared it, a crash of the first copy
    // would go unnoticed at the next start.
    EXPECT_FALSE(CTaskCrashChecker(CTaskCrashChecker::kBrokerageRatingsAnalysis).CheckAndReset(FALSE))
        << "the first copy's marker stays";
}

TEST_F(RatingTool, TurningManualUpdateOffRefreshesAtOnce)
{
    CToolsBase::WriteToolSetting("BRSettings", "ManualUpdate", 1);
    Make(false);
    EXPECT_TRUE(m_tool->m_UpdateNow.IsWindowEnabled());
    // Setting the check mark does not run the click handler, so the test calls it on the next
    // line.
    CToolsBase::SetControlOn(m_tool->m_ManualUpdate, DISPID_QXCHECK_Check, FALSE);
    m_tool->OnManualUpdateClicked();
    // The refresh asked whether the program is online, got FALSE and ended there. One probe is the
    // proof that it was started.
    EXPECT_EQ(m_onlineProbes, 1) << "a refresh was tried";
    EXPECT_EQ(Setting("BRSettings", "ManualUpdate"), 0);
    EXPECT_FALSE(m_tool->m_UpdateNow.IsWindowEnabled());
    CToolsBase::SetControlOn(m_tool->m_ManualUpdate, DISPID_QXCHECK_Check, TRUE);
    m_tool->OnManualUpdateClicked();
    // Switching manual updates on must not refresh, so the count stays at 1.
    EXPECT_EQ(m_onlineProbes, 1);
    EXPECT_TRUE(m_tool->m_UpdateNow.IsWindowEnabled());
}

TEST_F(RatingTool, TheCloseQueryAnswersBusyWhileRecordsRun)
{
    Make(false);
    auto record = std::make_unique<CStockRatingInfo>();
    // The record is moved into the tool's list, so this pointer is kept to change its flags later.
    // The list owns the record.
    CStockRatingInfo* running = record.get();
    m_tool->m_State.Records.push_back(std::move(record));
    // No thread will ever clear this flag, so the close query has to give up waiting. The stop
    // unit of 1 ms set in SetUp keeps that wait short.
    running->Busy = 1; // a retrieval that does not end
    m_tool->m_bBusy = 1;
    CTaskCrashChecker(CTaskCrashChecker::kBrokerageRatingsAnalysis).Begin();
    EXPECT_EQ(static_cast<ULONG>(m_tool->SendMessage(UM_APPCLOSING)), UM_ANSWER_BUSY);
    // The marker is cleared even though a record is still busy, so closing the program now is not
    // taken for a crash at the next start.
    EXPECT_TRUE(CTaskCrashChecker(CTaskCrashChecker::kBrokerageRatingsAnalysis).CheckAndReset(FALSE));
    EXPECT_EQ(running->Stop.load(), 1) << "the record was told to stop";
    running->Busy = 0;
    // With the record idle the same query answers 0 and the tool is no longer busy.
    EXPECT_EQ(m_tool->SendMessage(UM_APPCLOSING), 0);
    EXPECT_EQ(m_tool->m_bBusy.load(), 0);
}

TEST_F(RatingTool, TheWatchdogStopsEveryLaterRefresh)
{
    // The check answers online here, so a refresh gets past it and the watchdog remains the only
    // thing that can end it early.
    CToolsBase::SetOnlineChecks(
        [this] {
            ++m_onlineProbes;
            return TRUE;
        },
        nullptr);
    Make(false);
    m_tool->SendMessage(UM_STARTUPCOMPLETE);
    // The timer message is sent by hand, since the test clock never advances.
    m_tool->SendMessage(WM_TIMER, CRatingAnalysisTool::kWatchdogTimer);
    EXPECT_EQ(m_tool->m_bAutoUpdatesStopped, 1);
    EXPECT_EQ(m_tool->m_bCancel.load(), 1);
    EXPECT_EQ(QxNextTimerDelay(), INFINITE) << "no tick is left";
    m_tool->OnUpdateNowClicked();
    // The worker may send messages to this thread's window, so the wait has to serve them.
    // Blocking plainly could leave both threads waiting for each other.
    ASSERT_TRUE(WaitServingSentMessages([this] { return !m_tool->m_bWorkerAlive.load(); }, 1, INFINITE));
    PumpUntilIdle();
    EXPECT_EQ(m_tool->m_bNewData.load(), 0) << "the refresh ended before the page";
    EXPECT_EQ(m_tool->m_bBusy.load(), 0);
    // A cancelled refresh clears its marker too, otherwise the next start would report a crash.
    EXPECT_TRUE(CTaskCrashChecker(CTaskCrashChecker::kBrokerageRatingsAnalysis).CheckAndReset(FALSE));
}

TEST_F(RatingTool, ColumnOrderAndWidthsAreWritten)
{
    Make(false);
    // wParam is the column and lParam its new width, which makes the setting's name Column3Width
    // and its value 77.
    m_tool->SendMessage(UM_LISTCOLUMNWIDTH, 3, 77);
    EXPECT_EQ(Setting("BRView", "Column3Width"), 77);
    m_tool->SendMessage(UM_LISTCOLUMNORDER);
    std::string order;
    // Builds the untouched order as the indexes from 0 upwards, with commas between them and none
    // at the end.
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
        // SetCurSel does not notify the parent window, so the message a user's choice would cause
        // is sent here.
        m_tool->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RT_SUBSCRIPTION, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(m_tool->m_Subscription.GetSafeHwnd()));
        EXPECT_EQ(Setting(c.settings, "SubscriptionLevel"), 1);
        EXPECT_EQ(m_tool->m_State.SubscriptionLevel, 1);
        // A new level puts the tool back into its state after the start: the first-tick flag is
        // set and the short first delay runs again.
        EXPECT_EQ(m_tool->m_bFirstTimer, 1);
        EXPECT_EQ(QxNextTimerDelay(), c.firstTick);
        m_tool->DestroyWindow();
        m_tool.reset();
    }
}

TEST_F(RatingTool, TheContextMenusExportWritesTheListWhereTheUserChoseAndRemembersTheFolder)
{
    struct Case {
        bool earnings;
        const char* section;
        const char* heading;
        const char* header;
    } cases[] = {
        {false, "BRView", "Brokerage Ratings Analysis on ", "Symbol,Rating Type,"},
        {true, "EarningsView", "Earnings Analysis on ", "Symbol,Surprise Type,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        qxtest::TempDir dir;
        qxtest::WriteRecordingScript(dir / "opener");
        qxtest::ScopedEnv opener("QX_OPENER", dir / "opener");
        CToolsBase::WriteToolText(c.section, "ExportPath", (dir / "before").c_str());
        // The stored folder has to exist, as the dialog is expected to open in it.
        fs::create_directories(dir / "before");
        WriteResults(c.earnings);
        Make(c.earnings);
        m_tool->SendMessage(UM_STARTUPCOMPLETE);
        ASSERT_EQ(m_tool->m_List.GetItemCount(), 2);
        // Both records have the same final score, so the symbol in row 1 is read from the list
        // instead of being assumed.
        const CString second = m_tool->m_List.GetItemText(1, 0);
        m_tool->m_List.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);

        CMenuExt menu(&m_tool->m_MenuStyle, FALSE);
        ASSERT_TRUE(menu.LoadMenu(IDR_TOOLS_POPUP));
        CMenuExt* popup = menu.GetSubMenu(0);
        // The tool adds its own entry to the shared popup when it gets this message, and also
        // takes over the symbol of the selected row.
        m_tool->SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(popup), 0);
        const HMENU items = popup->GetSafeHmenu();
        const int last = ::GetMenuItemCount(items) - 1;
        EXPECT_EQ(::GetMenuItemID(items, last), 38004u);
        char text[32] = {};
        ::GetMenuString(items, static_cast<UINT>(last), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, "Export");
        EXPECT_EQ(m_tool->m_strSymbol, second) << "the selected row's symbol";

        std::string folder, name;
        DWORD filter = 0;
        const std::string target = dir / "chosen/list.csv";
        fs::create_directories(dir / "chosen");
        // Runs while the file dialog is open. It notes the proposed folder, name and filter, then
        // types the target path and presses OK, as a user would.
        QxSetModalHook([&](HWND w) {
            auto* dialog = dynamic_cast<CFileDialog*>(CWnd::FromHandlePermanent(w));
            if (!dialog) return;
            char buffer[1024] = {};
            ::SendMessage(w, CDM_GETFOLDERPATH, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
            folder = buffer;
            ::SendMessage(w, CDM_GETSPEC, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
            name = buffer;
            filter = dialog->m_ofn.nFilterIndex;
            ::SendMessage(w, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(target.c_str()));
            ::SendMessage(w, WM_COMMAND, IDOK, 0);
        });
        m_tool->SendMessage(WM_COMMAND, 38004);
        // The hook refers to variables of this loop pass, so it is removed before they go out of
        // scope.
        QxSetModalHook({});
        EXPECT_EQ(folder, dir / "before");
        // rfind with position 0 tests only the beginning, so the date that follows the heading
        // does not matter.
        EXPECT_EQ(name.rfind(c.heading, 0), 0u) << name;
        // Filter indexes count from 1, so this is the second file type of the dialog.
        EXPECT_EQ(filter, 2u);
        EXPECT_EQ(qxtest::ReadFile(target).rfind(c.header, 0), 0u);
        EXPECT_EQ(CToolsBase::ReadToolText(c.section, "ExportPath", ""), (dir / "chosen").c_str());
        // The opener is a process of its own, so its record appears some time after the export has
        // returned.
        EXPECT_TRUE(qxtest::WaitUntil([&] { return fs::exists(dir / "opener.argc"); }));
        EXPECT_EQ(qxtest::ReadFile(dir / "opener.arg1"), target);
        m_tool->DestroyWindow();
        m_tool.reset();
    }
}

TEST_F(RatingTool, DoubleClickingARowEditsAHeldSymbolAndAddsAnyOther)
{
    auto* group = new CPortfolioGroup();
    m_portfolio.AddGroup(group);
    auto* held = new CZEVAPortfolioInvestment();
    held->SetSymbol("AAA");
    group->AddInvestment(held);
    WriteResults(false);
    Make(false);
    m_tool->SendMessage(UM_STARTUPCOMPLETE);
    ASSERT_EQ(m_tool->m_List.GetItemCount(), 2);

    std::vector<std::string> added;
    std::vector<LPARAM> edited;
    // Stands for the window that receives the portfolio requests. It is registered with the
    // program manager, which is how the tool's messages reach it.
    CRecordingWnd probe;
    probe.SetHandler([&](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message == UM_ADDTOPORTFOLIO && lParam)
            added.push_back(reinterpret_cast<const TAddSymbolsRequest*>(lParam)->Symbol.GetString());
        if (message == UM_EDITINVESTMENT) edited.push_back(lParam);
        return 0;
    });
    ASSERT_TRUE(m_progMngr.RegisterWindow(&probe, "probe"));
    for (int row = 0; row < 2; ++row) {
        // Index -1 addresses every row, so this clears the selection and leaves exactly one row
        // selected for the double click.
        m_tool->m_List.SetItemState(-1, 0, LVIS_SELECTED);
        m_tool->m_List.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        NMHDR hdr{m_tool->m_List.GetSafeHwnd(), IDC_RT_LIST, NM_DBLCLK};
        m_tool->SendMessage(WM_NOTIFY, IDC_RT_LIST, reinterpret_cast<LPARAM>(&hdr));
    }
    // The requests may arrive after the click has returned, so the test waits until two have come,
    // of whichever kind.
    EXPECT_TRUE(CRecordingWnd::WaitFor([&] { return added.size() + edited.size() >= 2; }));
    EXPECT_EQ(edited, std::vector<LPARAM>{0}) << "the held symbol's investment is edited";
    EXPECT_EQ(added, std::vector<std::string>{"BBB"});
    // The probe is a local object while the program manager belongs to the rig, so the
    // registration must end here.
    m_progMngr.UnregisterWindow(&probe, "probe");
}

TEST_F(RatingTool, TheEarningsToolDropsAnOldColumnLayoutOnce)
{
    const auto storeLayout = [] {
        CToolsBase::WriteToolText("EarningsView", "ColumnOrder", "1,0");
        CToolsBase::WriteToolSetting("EarningsView", "Column2Width", 99);
    };
    storeLayout();
    // Constructing the object is enough to drop the old layout; no window is needed.
    CToolEarningsAnalysis first;
    EXPECT_EQ(Setting("EarningsView", "ColSetupVer"), 1);
    // The fallback text comes back, which shows that the value was deleted and not just emptied.
    EXPECT_EQ(CToolsBase::ReadToolText("EarningsView", "ColumnOrder", "gone").GetString(),
              std::string("gone"));
    EXPECT_EQ(Setting("EarningsView", "Column2Width"), -7);
    storeLayout();
    // The version stored by the first object is now current, so the second one leaves the
    // rewritten layout alone.
    CToolEarningsAnalysis second;
    EXPECT_EQ(Setting("EarningsView", "Column2Width"), 99) << "a layout of the current version stays";
}

} // namespace

// ---- a refresh on the loopback ratings site and portal ------------------------------------------

namespace e2e {

// Answers each quote request with the same prices, whatever the symbol. Everything else comes from
// the stub.
class QuoteServer : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    STDMETHODIMP GetQuote(SHORT, stConnectionParams*, TFinancialQuote* quote) override
    {
        quote->Last = 25;
        quote->High = 26;
        quote->Low = 24;
        quote->AvgVolume = 1000000;
        return S_OK;
    }
};

// Reads a stored page in binary mode, so the server sends its bytes unchanged. A file that cannot
// be opened gives an empty text.
std::string Canned(const std::string& name)
{
    std::ifstream in(std::string(ZEVA_SOURCE_DIR) + "/testdata/web/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class RatingRefresh : public RatingTool {
protected:
    void SetUp() override
    {
        RatingTool::SetUp();
        // With a proxy set in the environment, requests for the loopback servers could be sent to
        // that proxy instead.
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(v);
        WebOfflineMode() = 0;
        // The pauses between web requests and retries become empty functions. The earlier ones are
        // kept for TearDown.
        m_previousSleep = SetWebSleepFunction([](DWORD) {});
        m_previousWait = CStockAnalysis::SetRetryWait([](DWORD) {});
        IClassFactory* factory = new CComClassFactoryT<QuoteServer>();
        // The test holds its own reference while it registers the factory and gives it up
        // afterwards, so the registration alone keeps the factory alive.
        factory->AddRef();
        ASSERT_EQ(RegisterInprocFactory(CLSID_Fetchlink, factory), S_OK);
        factory->Release();
        CToolsBase::SetOnlineChecks([] { return TRUE; }, nullptr);
        const std::string host = m_site.Origin();
        // Points the ratings host name at the loopback site. The size counts the terminating null,
        // as REG_SZ data requires.
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_RATINGS),
                                 REG_SZ, host.c_str(), static_cast<DWORD>(host.size() + 1)),
                  ERROR_SUCCESS);
        m_site.Answer("/investor/calendars/upgrades-downgrades/default.htm",
                      qxtest::Ok(Canned("ratings-free.htm")));
        for (const char* symbol : {"ALP", "BET", "GAM"})
            m_portal.server.Answer(std::string("/q/ks?s=") + symbol, qxtest::Ok(keystats::Page()));
        const fs::path data = GetProgramDataFolder().GetString();
        fs::create_directories(data);
        fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "testdata/web/update/DRS.csv", data / "DRS.csv",
                      fs::copy_options::overwrite_existing);
        std::error_code ec;
        // Old results would be loaded at the start and mix with the records of the refresh.
        fs::remove(data / "BR.csv", ec);
    }
    void TearDown() override
    {
        RevokeInprocFactory(CLSID_Fetchlink);
        CStockAnalysis::SetRetryWait(m_previousWait);
        SetWebSleepFunction(m_previousSleep);
        RatingTool::TearDown();
    }
    // Serves the tool's posted notices until its refresh has ended.
    void WaitForRefresh()
    {
        // The worker reports through messages posted to this thread, so waiting without pumping
        // would never see the end. Both flags must be clear, and the last pump handles notices
        // posted just before that.
        ASSERT_TRUE(qxtest::WaitUntil([this] {
            PumpUntilIdle();
            return !m_tool->m_bBusy.load() && !m_tool->m_bWorkerAlive.load();
        }));
        PumpUntilIdle();
    }
    static bool MarkerSet()
    {
        // CheckAndReset answers TRUE when there is no marker, hence the negation.
        return !CTaskCrashChecker(CTaskCrashChecker::kBrokerageRatingsAnalysis).CheckAndReset(FALSE);
    }

    NewYorkMarketScope m_market;
    // Members are built in the order of declaration, so the market scope is already in place when
    // this local time is converted.
    QxFixedNowScope m_now{CTime(2026, 12, 18, 20, 0, 0).GetTime()};
    qxtest::LoopbackHttpServer m_site;
    keystats::Portal m_portal;
    std::function<void(DWORD)> m_previousSleep;
    CStockAnalysis::RetryWait m_previousWait;
};

TEST_F(RatingRefresh, ATickRefreshesScoresTheRecordsAndKeepsTheResults)
{
    Make(false);
    m_tool->SendMessage(UM_STARTUPCOMPLETE);
    EXPECT_EQ(m_tool->m_Scales.Entries.size(), 3u);
    // Stands for the due tick: the test clock does not move, so the timer would not fire by
    // itself.
    m_tool->SendMessage(WM_TIMER, m_tool->Traits().updateTimer);
    EXPECT_TRUE(MarkerSet()) << "the marker is set while the task runs";
    WaitForRefresh();
    EXPECT_FALSE(MarkerSet()) << "and cleared when it ended";

    // The enabled types of the page (upgrades and downgrades) became records, each scored.
    ASSERT_EQ(m_tool->m_State.Records.size(), 3u);
    EXPECT_EQ(m_tool->m_List.GetItemCount(), 3);
    for (size_t i = 1; i < m_tool->m_State.Records.size(); ++i)
        EXPECT_GE(m_tool->m_State.Records[i - 1]->FinalScore, m_tool->m_State.Records[i]->FinalScore)
            << "sorted by the final score, largest first";
    EXPECT_EQ(m_tool->m_List.GetItemText(0, 0), m_tool->m_State.Records[0]->Symbol);
    EXPECT_FALSE(m_tool->m_Progress.IsWindowVisible());
    // Reads the file into a fresh state, so the three records can come only from what the refresh
    // saved.
    TRatingToolState reread;
    ASSERT_TRUE(LoadResultsFile(reread, GetProgramDataFolder() + "BR.csv"));
    EXPECT_EQ(reread.Records.size(), 3u);

    // The same page again is nothing new: that task ends with the marker cleared too.
    m_tool->StartRefresh();
    EXPECT_TRUE(MarkerSet());
    WaitForRefresh();
    EXPECT_FALSE(MarkerSet());
    EXPECT_EQ(m_tool->m_State.Records.size(), 3u);
}

} // namespace e2e
