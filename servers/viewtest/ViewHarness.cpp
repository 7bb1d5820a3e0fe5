#include "servers/viewtest/ViewHarness.h"

#include <algorithm>

#include "foundation/programs/MainViewQuery.h"
#include "interfaces/ITradeSignalGN.h"
#include "interfaces/ITradeSignalMA.h"
#include "platform/core/Com.h"
#include "platform/core/WinMessages.h"
#include "servers/viewtest/ViewTestResource.h"

namespace viewtest {

MainView::MainView()
{
    SetHandler(
        [this](UINT message, WPARAM wParam, LPARAM lParam) { return Answer(message, wParam, lParam); });
}

LRESULT MainView::Answer(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_MAINVIEWQUERY: {
        const auto answer = answers.find(static_cast<int>(wParam));
        // An absent code or a null target returns 0 and writes nothing, so the asker's variable
        // keeps its value.
        if (!lParam || answer == answers.end()) return 0;
        *reinterpret_cast<int*>(lParam) = answer->second;
        return 1;
    }
    case UM_SHOWMESSAGEONCE: {
        // Guards the list against ShownTexts, which may copy it from another thread. The text
        // itself is copied too, so the sender's buffer needn't outlive the message; a null text is
        // recorded as an empty one.
        std::lock_guard lock(m_textsLock);
        m_texts.emplace_back(wParam ? reinterpret_cast<const char*>(wParam) : "");
        return IDOK;
    }
    case UM_SHOWVIEWREQUEST: {
        // Takes ownership at once, so the request is freed with or without a handler. The
        // handler's reference is good only during the call; it must copy what it wants to keep.
        std::unique_ptr<TViewRequest> request(reinterpret_cast<TViewRequest*>(wParam));
        if (request && onViewRequest) onViewRequest(*request);
        return 0;
    }
    default: return 0;
    }
}

std::vector<std::string> MainView::ShownTexts() const
{
    std::lock_guard lock(m_textsLock);
    return m_texts;
}

PortfolioStub::PortfolioStub() : m_pInvestment(std::make_unique<CZEVAPortfolioInvestment>())
{
    // Kept apart from the investment so that the query can still be answered once the investment
    // has been deleted.
    m_hHandle = m_pInvestment->GetHandle();
    SetHandler([this](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != UM_MAINVIEWQUERY || wParam != kQueryPortfolioInvestment || !lParam) return 0;
        *reinterpret_cast<InvestmentHandle*>(lParam) = m_hHandle;
        return 1;
    });
}

TestView::TestView() : CViewsBase("CViewTest", IDD_VIEWTEST_VIEW) {}

TestView::~TestView()
{
    // The worker's wait has no timeout, so a worker still held at this point would never end.
    ReleaseWorker();
}

BOOL TestView::StartHeldWorker()
{
    // The latch is a manual-reset event and stays set after an earlier release. Without this
    // reset, a second worker would run straight through instead of being held.
    m_Latch.ResetEvent();
    workerStarted.store(false);
    return m_Worker.Start(&TestView::HeldWorker, this);
}

void TestView::ReleaseWorker()
{
    m_Latch.SetEvent();
}

UINT TestView::HeldWorker(LPVOID param)
{
    auto* view = static_cast<TestView*>(param);
    // Set just before the wait: a test that sees true knows the thread is running, not that it
    // already waits.
    view->workerStarted.store(true);
    WaitForSingleObject(view->m_Latch.m_hObject, INFINITE);
    return 0;
}

void TestView::SetOptimizedTraining(BOOL value)
{
    ++optimizedTrainingCalls;
    CViewsBase::SetOptimizedTraining(value);
}

size_t HostWindow::Received(UINT message) const
{
    return static_cast<size_t>(std::count(m_received.begin(), m_received.end(), message));
}

LRESULT HostWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages below WM_APP aren't recorded. View requests are, even when they can't be passed on.
    if (message >= WM_APP) m_received.push_back(message);
    if (message != UM_SHOWVIEWREQUEST) return CWnd::WindowProc(message, wParam, lParam);
    // The request travels as a raw pointer. A successful post hands it to the main view, which
    // frees it; if there is no main view or the post fails, it is still owned here and has to be
    // deleted.
    if (!mainView || !mainView->GetSafeHwnd() || !mainView->PostMessage(message, wParam, lParam))
        delete reinterpret_cast<TViewRequest*>(wParam);
    return 0;
}

// Any window that can't be created ends the construction early, with `ready` false and the three
// engine pointers null. Check `ready` before using the harness.
ViewHarness::ViewHarness()
{
    parent.mainView = &mainView;
    progMngr.SetMainView(&mainView);
    progMngr.RegisterWindow(&portfolio, "CPortfolioStub");
    mainView.answers = {{1, 0}, {4, 1}};
    if (!parent.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 0, 0, 780, 480, nullptr, nullptr)) return;
    if (!tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 195, 480), &parent, 100)) return;
    if (!viewArea.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, kViewArea.left, kViewArea.top,
                           kViewArea.Width(), kViewArea.Height(), parent.GetSafeHwnd(), nullptr))
        return;
    // Covers the same rectangle as the view area but is created without WS_VISIBLE, so it starts
    // hidden.
    if (!message.CreateEx(0, nullptr, "message", WS_CHILD, kViewArea.left, kViewArea.top, kViewArea.Width(),
                          kViewArea.Height(), parent.GetSafeHwnd(), nullptr))
        return;
    tree.InsertItemByData(0, 1, "Portfolio", 0, nullptr);
    tree.SetItemBold(tree.InsertItemByData(1, 0, "ZEVA", 51, nullptr), TRUE);
    tree.SetItemBold(tree.InsertItemByData(2, 0, "Prediction System", 13, nullptr), TRUE);
    tree.SetItemBold(tree.InsertItemByData(5, 0, "Trade System", 2, nullptr), TRUE);
    book = new Tickerbook;
    trade = new TradeSystem;
    genetic = new GeneticNN;
    book->AddRef();
    trade->AddRef();
    genetic->AddRef();
    ready = true;
}

ViewHarness::~ViewHarness()
{
    // The container gives up its references before the harness gives up its own. The null checks
    // cover a construction that ended early.
    engines.ReleaseAll();
    if (book) book->Release();
    if (trade) trade->Release();
    if (genetic) genetic->Release();
    message.DestroyWindow();
    viewArea.DestroyWindow();
    tree.DestroyWindow();
    parent.DestroyWindow();
    // The portfolio and main view are declared after the manager and so are destroyed before it;
    // its pointers to them must be cleared first.
    progMngr.UnregisterWindow(&portfolio, "CPortfolioStub");
    progMngr.ClearMainView();
    PumpUntilIdle();
}

void ViewHarness::Fill(const std::string& slots)
{
    engines.ReleaseAll();
    if (slots.find('b') != std::string::npos) (engines.m_pTickerbook = book)->AddRef();
    if (slots.find('t') != std::string::npos) (engines.m_pTradeSystemBase = trade)->AddRef();
    if (slots.find('g') != std::string::npos) (engines.m_pGeneticNN = genetic)->AddRef();
}

std::unique_ptr<TestView> ViewHarness::MakeView(const TViewCreateArgs& args)
{
    auto view = std::make_unique<TestView>();
    // On failure the half-made view is destroyed on return and the caller gets null.
    if (!view->Create(args.parent, args.viewArea, args.container, args.progMngr)) return nullptr;
    return view;
}

std::vector<TreeItem> ItemsUnder(const CTreeCtrlExt& tree, HTREEITEM root)
{
    std::vector<TreeItem> items;
    for (HTREEITEM i = root ? tree.GetChildItem(root) : nullptr; i; i = tree.GetNextSiblingItem(i)) {
        TVITEM tv{};
        tv.mask = TVIF_IMAGE | TVIF_HANDLE;
        tv.hItem = i;
        tree.GetItem(&tv);
        items.push_back({tree.GetItemText(i).GetString(), tv.iImage, static_cast<DWORD>(tree.GetItemData(i)),
                         tree.IsItemEnabled(i) != FALSE});
    }
    return items;
}

} // namespace viewtest

namespace viewtest {

// One script for the whole process, made at the first call. Whatever a test sets stays in place
// for the next one unless it is put back.
TradeSignalScript& GetTradeSignalScript()
{
    static TradeSignalScript script;
    return script;
}

STDMETHODIMP TradeSignal::GetDetails(void* details)
{
    // The buffer is untyped, so `kind` has to match the structure the caller passes. Only
    // GenerationsSurvived is written; other fields keep their content.
    if (!details) return E_POINTER;
    const TradeSignalScript& script = GetTradeSignalScript();
    if (script.kind == 1)
        static_cast<TTradeSignalGNDetails*>(details)->GenerationsSurvived = script.survived;
    else
        static_cast<TTradeSignalMADetails*>(details)->GenerationsSurvived = script.survived;
    return S_OK;
}

STDMETHODIMP TradeSignal::get_Transactions(INT type, TTransactionsGroup** out)
{
    if (!out) return E_POINTER;
    TradeSignalScript& script = GetTradeSignalScript();
    // The hook runs for type 0 only, and before the group is read, so a group it swaps in is the
    // one returned. Types outside 0 to 2, or a group left null, give a null pointer and E_FAIL.
    if (script.onTransactions && type == 0) script.onTransactions();
    *out = type >= 0 && type < 3 ? script.groups[type] : nullptr;
    return *out ? S_OK : E_FAIL;
}

void RegisterFakeTradeSignals()
{
    // Static because the factory's address is registered and must stay valid after this function
    // returns. Both class ids share it, so either one creates the same fake.
    static CComClassFactoryT<TradeSignal> factory;
    RegisterInprocFactory(CLSID_TradeSignalMA, &factory);
    RegisterInprocFactory(CLSID_TradeSignalGN, &factory);
}

} // namespace viewtest
