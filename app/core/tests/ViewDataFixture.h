// The main view on its document with the registered engine servers, whose open-file engines the
// test then replaces by scripted doubles; a window of the broker's table that records what the
// view passes on; a portfolio whose message boxes are recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/CoreDialogs.h"
#include "app/core/MainFrame.h"
#include "app/core/MainFrameResource.h"
#include "app/core/PortfolioDocument.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAView.h"
#include "app/core/tests/ViewDataFakes.h"
#include "app/core/tests/ViewServerFakes.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"
#include "portfolio/PortfolioInvestment.h"

// The main view that also records the timers it receives and serves its version of the file.
class QX_MODULE_LOCAL RecordingView : public CZEVAView {
    DECLARE_DYNCREATE(RecordingView)
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER) timers.push_back(static_cast<UINT_PTR>(wParam));
        return CZEVAView::WindowProc(message, wParam, lParam);
    }
    void SetInvalidSymbol(int invalid) { m_bInvalidSymbol = invalid; }
    CFavoritesMenu& Favorites() { return m_FavoritesMenu; }
    std::vector<UINT_PTR> timers;

    // ---- downloads and fundamental data
    void ScheduleNextUpdate(stFetchlinkUpdateParams& job) override
    {
        scheduled.push_back(job.m_strSymbol.str());
    }
    // The sink follows a fundamental-data object the test put into the container.
    void ReconnectFundamentalSink()
    {
        DisconnectFundamentalSink();
        ConnectFundamentalSink();
    }
    void SetIntraday(int intraday, int minutes)
    {
        m_bIntradayData = intraday;
        m_nIntradayMinutes = minutes;
    }
    std::vector<std::string> scheduled;
    // The data-location worker starts unless a test only counts its starts.
    void StartDataLocationChanged() override
    {
        ++dataLocationStarts;
        if (runDataLocationWorker) CZEVAView::StartDataLocationChanged();
    }
    int dataLocationStarts = 0;
    bool runDataLocationWorker = true;
};

// A document read from a file of the version given.
class QX_MODULE_LOCAL VersionedDoc : public CZEVADoc {
    DECLARE_DYNCREATE(VersionedDoc)
public:
    void SetVersion(double version) { m_dFileVersion = version; }
};

namespace viewdata {

// The system-wide offline mode, as the "Work Offline" command sets it.
inline void SetOfflineMode(int offline)
{
    TOnlineCheck check;
    check.m_nSetMode = offline;
    CheckOnlineStatus(&check);
}

// A timer clock the test moves on (QxSetTimerClockForTesting(&TestTimerTicks)).
inline ULONGLONG g_testTimerTicks = 0;
inline ULONGLONG TestTimerTicks()
{
    return g_testTimerTicks;
}

struct Heard {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Heard&) const = default;
};

// Records the view's broadcasts; answers the loading question with `loadAnswer`.
class Listener : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_DATARELOADQUERY) return static_cast<LRESULT>(loadAnswer);
        if (message == UM_DATALOADED || message == UM_FILEINITIALIZED || message == UM_TRADESYSTEMTYPE ||
            message == UM_FUNDAMENTALDATARETRIEVED || message == UM_RELOADREQUEST ||
            message == UM_FUNDAMENTALVIEWCHECKED || message == UM_SETTINGCHANGED)
            heard.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Heard> Of(UINT message) const
    {
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (h.message == message) out.push_back(h);
        return out;
    }
    std::vector<Heard> heard;
    UINT loadAnswer = 0;
};

// No dialog of the tests waits for a user: a file dialog the test did not script is cancelled.
class UnansweredDialogs : public CStandInCoreDialogs {
public:
    BOOL ChooseFile(BOOL, LPCSTR, const CString&, LPCSTR, DWORD, CWnd*, CString&) override { return FALSE; }
};

class QX_MODULE_LOCAL ViewDataTest : public comtest::RegisteredModulesTest {
protected:
    ViewDataTest()
        : RegisteredModulesTest({"Ingestor.so", "Tickerbook.so", "Synaptor.so", "Evolvia.so", "Cuewright.so"})
    {}
    void SetUp() override
    {
        RegisteredModulesTest::SetUp();
        m_saved = *AfxGetStaticModuleState();
        m_app = std::make_unique<CZEVAApp>();
        m_app->SetRegistryKey("Quarvex Tech");
        m_app->m_pProgMngr = &m_programManager;
        m_app->m_pCOMContainer = &m_engines;
        m_app->m_pPortfolioDoc = &m_portfolio;
        m_portfolio.MessageShower = [this](const MessageBoxCall& call, int, const CString&) {
            m_portfolioTexts.push_back(call.text.str());
            return IDOK;
        };
        m_previousHost = CMainFrame::SetDefaultHost(m_app.get());
        m_viewServers = std::make_unique<viewfakes::RegisteredViewServers>(m_log);
        ASSERT_TRUE(m_viewServers->Registered());
        m_dialogsBeforeTest = SetCoreDialogs(&m_unanswered);
    }
    void TearDown() override
    {
        if (m_view) m_view->WaitForReloadWorker(qxtest::kHangGuardMs);
        if (m_listener.GetSafeHwnd()) {
            m_programManager.UnregisterWindow(&m_listener, "listener");
            m_listener.DestroyWindow();
        }
        if (m_frame && ::IsWindow(m_frameHwnd)) m_frame->DestroyWindow();
        PumpUntilIdle();
        m_template.reset();
        CMainFrame::SetDefaultHost(m_previousHost);
        m_app->m_pProgMngr = nullptr;
        m_app->m_pCOMContainer = nullptr;
        m_app->m_pPortfolioDoc = nullptr;
        m_app.reset();
        m_engines.ReleaseAll();
        m_viewServers.reset();
        *AfxGetStaticModuleState() = m_saved;
        QxResetSystemTables();
        PumpUntilIdle();
        SetCoreDialogs(m_dialogsBeforeTest);
    }

    // Opens the untitled document of the class in a main frame, then gives the open file the
    // doubles: the security-data object, the prediction system and, with trade, the trade system.
    RecordingView* Open(CRuntimeClass* documentClass = RUNTIME_CLASS(CZEVADoc), bool trade = true,
                        bool doubles = true)
    {
        m_template = std::make_unique<CSingleDocTemplate>(
            IDR_MAINFRAME_MENU, documentClass, RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(RecordingView));
        m_document = m_template->OpenDocumentFile(nullptr);
        EXPECT_NE(m_document, nullptr);
        if (!m_document || m_document->Views().empty()) return nullptr;
        m_view = dynamic_cast<RecordingView*>(m_document->Views().front());
        m_frame = dynamic_cast<CMainFrame*>(m_view ? m_view->GetParentFrame() : nullptr);
        m_frameHwnd = m_frame ? m_frame->m_hWnd : nullptr;
        PumpUntilIdle();
        EXPECT_TRUE(m_listener.CreateEx(0, nullptr, "listener", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        EXPECT_TRUE(m_programManager.RegisterWindow(&m_listener, "listener"));
        if (!doubles) return m_view;
        m_engines.ReleaseTickerbook();
        m_engines.ReleaseGeneticNN();
        m_engines.ReleaseTradeSystemBase();
        m_engines.m_pTickerbook = &m_book;
        m_book.AddRef();
        m_engines.m_pGeneticNN = &m_genetics;
        m_genetics.AddRef();
        if (trade) {
            m_engines.m_pTradeSystemBase = &m_trade;
            m_trade.AddRef();
        }
        return m_view;
    }
    // Serves the posted messages until the listener heard the message (the limit only guards
    // against a hang); a message that must not come is given a moment (limitMs) instead.
    bool PumpUntilHeard(UINT message, DWORD limitMs = qxtest::kHangGuardMs)
    {
        return WaitServingSentMessages(
            [&] {
                PumpUntilIdle();
                return !m_listener.Of(message).empty();
            },
            5, limitMs);
    }
    bool HeardTimer(UINT_PTR id, DWORD within)
    {
        WaitServingSentMessages(
            [&] {
                PumpUntilIdle();
                return std::find(m_view->timers.begin(), m_view->timers.end(), id) != m_view->timers.end();
            },
            5, within);
        return std::find(m_view->timers.begin(), m_view->timers.end(), id) != m_view->timers.end();
    }
    // Makes the portfolio's current investment one that is trained.
    void MakeTrainingItem()
    {
        m_portfolio.EnsureGroup(nullptr, 1);
        int index = -1;
        CZEVAPortfolioInvestment* item =
            m_portfolio.AddPredictionFileToGroup(m_portfolio.GetGroup(0), &index, "/tmp/item.zvn", 0);
        ASSERT_NE(item, nullptr);
        m_portfolio.SetCurrentGroup(0);
        m_portfolio.SetCurrentInvestment(item);
        item->TrainPredictionSystem = 1;
    }

    AFX_MODULE_STATE m_saved;
    UnansweredDialogs m_unanswered;
    ICoreDialogs* m_dialogsBeforeTest = nullptr;
    ScopedMessageBoxRecorder m_boxes;
    CZEVAProgMngr m_programManager{5, 5, 5, 30, 3};
    CCOMContainer m_engines;
    CPortfolioDocument m_portfolio;
    std::vector<std::string> m_portfolioTexts;
    std::unique_ptr<CZEVAApp> m_app;
    IMainFrameHost* m_previousHost = nullptr;
    viewfakes::Log m_log;
    std::unique_ptr<viewfakes::RegisteredViewServers> m_viewServers;
    std::unique_ptr<CSingleDocTemplate> m_template;
    CDocument* m_document = nullptr;
    RecordingView* m_view = nullptr;
    CMainFrame* m_frame = nullptr;
    HWND m_frameHwnd = nullptr;
    datafakes::FakeBook m_book;
    datafakes::FakeTrade m_trade;
    datafakes::FakeGenetics m_genetics;
    Listener m_listener;
};

} // namespace viewdata
