// What the portfolio view's tests share: a fresh settings store, a portfolio of named groups, a
// recording main view registered with the program manager, and the view made over them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/portfolioui/PortfoliosView.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/time/MarketCalendar.h"
#include "foundation/time/tests/NewYorkMarket.h"
#include "graphs/tests/RealTimeTestKit.h"
#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXGroup.h"
#include "interfaces/_DQXRadio.h"
#include "interfaces/_DQXSlider.h"
#include "interfaces/_DQXStatic.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/RealTimeWindows.h"
#include "portfolio/tests/NullRealTimeWindows.h"
#include "uilib/QXMessageBox.h"
#include "uilib/testing/FakeQXControls.h"

namespace pvtest {

// Runs a test body on New York's clock (local zone and no market-time offset).
using ScopedNewYorkTime = NewYorkMarketScope;

using ::CNullRealTimeWindows;

// The suite's controls as stand-ins for a scope (with COM on this thread); afterwards the message
// boxes of the other tests run without them again.
class ScopedFakeQXControls {
public:
    ScopedFakeQXControls() { QxRegisterFakeQXControls(); }
    ~ScopedFakeQXControls()
    {
        for (const CLSID* clsid : {&CLSID_QXStatic, &CLSID_QXGroup, &CLSID_QXButton, &CLSID_QXCheck,
                                   &CLSID_QXRadio, &CLSID_QXSlider})
            QxRevokeFakeQXControl(*clsid);
    }
    ScopedFakeQXControls(const ScopedFakeQXControls&) = delete;
    ScopedFakeQXControls& operator=(const ScopedFakeQXControls&) = delete;

private:
    comtest::ComScope m_com;
};

// For a modal hook: a message box keeps its text and ends with the answer; FALSE for another window.
inline bool AnswerMessageBox(HWND window, std::vector<std::string>& texts, int answer)
{
    auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(window));
    if (!box) return false;
    texts.push_back(box->m_strMessage.str());
    box->EndWithResult(answer);
    return true;
}

inline void ResetStore()
{
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Quarvex Tech");
    SetRegistryKey("Quarvex Tech");
}

// An optimiser that says whether it trains, and nothing else.
class CTrainingOptimiser : public enginestubs::StubGeneticNN<> {
public:
    BOOL training = FALSE;
    STDMETHODIMP QueryInterface(REFIID, void** out) override
    {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP get_IsTraining(BOOL* value) override
    {
        *value = training;
        return S_OK;
    }
};

inline CZEVAPortfolioInvestment* AddInvestment(CPortfolio& portfolio, int group, const char* symbol)
{
    while (portfolio.GroupCount <= group) {
        auto* g = new CPortfolioGroup();
        g->Name.Format("Group %d", portfolio.GroupCount + 1);
        g->SetExpanded(1);
        portfolio.AddGroup(g);
    }
    auto* inv = new CZEVAPortfolioInvestment();
    inv->SetSymbol(symbol);
    portfolio.GetGroup(group)->AddInvestment(inv);
    return inv;
}

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetStore();
        ASSERT_TRUE(m_main.Make());
        ASSERT_TRUE(m_area.Make());
        m_pm.SetMainView(&m_main);
        m_pm.RegisterWindow(&m_main, "Main View");
    }
    void TearDown() override
    {
        m_view.reset();
        m_pm.UnregisterWindow(&m_main, "Main View");
        m_pm.ClearMainView();
        m_area.DestroyWindow();
        m_main.DestroyWindow();
        PumpUntilIdle();
    }
    // The view over the portfolio, created in the view area.
    CPortfoliosView& MakeView(BOOL create = TRUE)
    {
        m_view = std::make_unique<CPortfoliosView>(&m_pm);
        m_view->SetPortfolio(&m_portfolio);
        m_view->SetModifiedMarker([this] { ++m_modified; });
        m_view->SetCellRepaintObserver([this](int row, int kind) {
            std::lock_guard<std::mutex> lock(m_repaintLock);
            m_repainted.push_back({row, kind});
        });
        if (create) {
            EXPECT_EQ(m_view->Create(nullptr, &m_area, &m_engines, &m_pm), 1);
        }
        return *m_view;
    }
    std::vector<std::pair<int, int>> Repainted()
    {
        std::lock_guard<std::mutex> lock(m_repaintLock);
        return m_repainted;
    }
    void ClearRepainted()
    {
        std::lock_guard<std::mutex> lock(m_repaintLock);
        m_repainted.clear();
    }

    CZEVAProgMngr m_pm{5, 5, 5, 30, 3};
    rttest::CRecordingParent m_main;
    rttest::CRecordingParent m_area;
    CCOMContainer m_engines;
    CPortfolio m_portfolio;
    std::unique_ptr<CPortfoliosView> m_view;
    int m_modified = 0;
    std::mutex m_repaintLock;
    std::vector<std::pair<int, int>> m_repainted;
};

} // namespace pvtest
