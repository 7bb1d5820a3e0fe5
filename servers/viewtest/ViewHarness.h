// What the view servers' tests and the showcase share: the main program's view window with its
// navigation tree (the roots (0,1), (1,0), (2,0) and (5,0)), view area and message control; the
// real program manager on a temporary settings store; a main view that answers the queries of
// codes 1 and 4 from a table and records what it receives; a portfolio window that answers code
// 6 with the handle of a real investment; engine stand-ins for the container (EngineDoubles.h);
// and a stand-in
// view whose worker a test holds on a latch.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "platform/core/ComModule.h"
#include "platform/core/Sync.h"
#include "platform/core/tests/ComTestSupport.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/viewtest/EngineDoubles.h"
#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"

namespace viewtest {

// The main program's main view: answers UM_MAINVIEWQUERY from its table (an absent code goes
// unanswered), records every application message, keeps the texts it is asked to show and hands
// view requests to the handler before it frees them.
class MainView : public CRecordingWnd {
public:
    MainView();
    std::map<int, int> answers;
    std::vector<std::string> ShownTexts() const;
    std::function<void(const TViewRequest&)> onViewRequest;

private:
    LRESULT Answer(UINT message, WPARAM wParam, LPARAM lParam);
    mutable std::mutex m_textsLock;
    std::vector<std::string> m_texts;
};

// The portfolio view: answers query code 6 with its investment's handle .
class PortfolioStub : public CRecordingWnd {
public:
    PortfolioStub();
    // The investment goes; the stub still answers its old handle.
    void DeleteInvestment() { m_pInvestment.reset(); }
    InvestmentHandle Handle() const { return m_hHandle; }
    CZEVAPortfolioInvestment* Investment() const { return m_pInvestment.get(); }

private:
    std::unique_ptr<CZEVAPortfolioInvestment> m_pInvestment;
    InvestmentHandle m_hHandle = 0;
};

// A view of the harness's template whose worker waits for the latch before it ends.
class TestView : public CViewsBase {
public:
    TestView();
    ~TestView() override;
    BOOL StartHeldWorker();
    void ReleaseWorker();
    std::atomic<bool> workerStarted{false};
    int optimizedTrainingCalls = 0;
    int tradeSystemLinks = 0;
    void SetOptimizedTraining(BOOL value) override;
    void LinkTradeSystem() override { ++tradeSystemLinks; }

private:
    static UINT HeldWorker(LPVOID param);
    CEvent m_Latch{FALSE, TRUE};
};

// The main program's view window, the parent of the docked views: the view requests posted to it
// go on to the main view.
class HostWindow : public CWnd {
public:
    CWnd* mainView = nullptr;
    // How many of this application message arrived (the views post their own to their parent).
    size_t Received(UINT message) const;
    // Stands for the main window's accelerators: Ctrl+S and Ctrl+O are its keys.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_KEYDOWN) return FALSE;
        offeredKeys.push_back(msg->wParam);
        return msg->wParam == 'S' || msg->wParam == 'O';
    }
    std::vector<WPARAM> offeredKeys;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<UINT> m_received;
};

// One item of the navigation tree as the tests compare it.
struct TreeItem {
    std::string text;
    int image;
    DWORD data;
    bool enabled;
    bool operator==(const TreeItem&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TreeItem& item)
{
    return os << "{" << item.text << ", " << item.image << ", 0x" << std::hex << item.data << std::dec << ", "
              << item.enabled << "}";
}

// The children of root in display order; none without a root.
std::vector<TreeItem> ItemsUnder(const CTreeCtrlExt& tree, HTREEITEM root);

class ViewHarness {
public:
    static constexpr CRect kViewArea{200, 30, 760, 460};

    ViewHarness();
    ~ViewHarness();
    ViewHarness(const ViewHarness&) = delete;
    ViewHarness& operator=(const ViewHarness&) = delete;

    // Fills the container's slots: 'b' the security data, 't' the trade system, 'g' the optimiser.
    void Fill(const std::string& slots);
    // Makes a stand-in view over the view area as the manager's creation would.
    std::unique_ptr<TestView> MakeView(const TViewCreateArgs& args);

    comtest::TempRegistry registry;
    comtest::ComScope com;
    CZEVAProgMngr progMngr{5, 5, 5, 30, 3};
    MainView mainView;
    PortfolioStub portfolio;
    HostWindow parent;
    CTreeCtrlExt tree;
    CWnd viewArea;
    CStaticExt message;
    CCOMContainer engines;
    Tickerbook* book = nullptr;
    TradeSystem* trade = nullptr;
    GeneticNN* genetic = nullptr;
    bool ready = false;
};

} // namespace viewtest
