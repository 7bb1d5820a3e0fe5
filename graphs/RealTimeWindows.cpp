/*
 * Creates an investment's real-time windows and drives them through untyped handles and a kind
 * code. Create builds the dialog for a kind and returns its base address as void*; the other
 * methods turn that address back and use the kind, a dynamic_cast or both to reach the right
 * class. Where a cast to a particular class fails, the call to that class is skipped. The object
 * keeps no record of the windows, so the caller holds each handle and gives it to Destroy. Quote
 * history stays with the investment and is read under its lock.
 */
#include "graphs/RealTimeWindows.h"

#include <vector>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "graphs/AdvGraphTechChart.h"
#include "graphs/BidAskTradeGraph.h"
#include "graphs/LastSaleDlg.h"
#include "graphs/LevelIIDataDlg.h"
#include "graphs/MoneyFlowGraph.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

constexpr int kLastSaleRows = 20;

// A void* carries no type, so this cast is right only if the pointer was a CRealTimeDlgBase* when
// it became void*. Create therefore converts each dialog to the base first, since the base part of
// an object can lie at another address. Null stays null.
CRealTimeDlgBase* AsDialog(void* window)
{
    return static_cast<CRealTimeDlgBase*>(window);
}

// Checked at run time: the result is null for a null handle or a window that is not a Dialog, so
// callers test it before use.
template <class Dialog> Dialog* As(void* window)
{
    return dynamic_cast<Dialog*>(AsDialog(window));
}

bool IsListKind(int kind)
{
    return kind == kLastSaleWindow || kind == kLevelIIWindow || kind == kLevelIIFeedWindow;
}

// Fills a time-and-sales list from the investment's history, newest first.
void FillLastSale(CLastSaleDlg& dialog, CZEVAPortfolioInvestment& investment)
{
    // Held until the function returns, so the history pointer and its count still belong together
    // while the rows are filled.
    CSingleLock lock(&investment.Lock, TRUE);
    dialog.FillFromBuffer(investment.QuoteHistory, investment.QuoteCount, kLastSaleRows);
    dialog.FitPriceColumn();
}

} // namespace

void* CRealTimeWindows::Create(int kind, CZEVAPortfolioInvestment& investment,
                               const TRealTimeWindowArgs& args)
{
    auto* parent = static_cast<CWnd*>(args.Parent);
    auto* programManager = static_cast<CZEVAProgMngr*>(args.ProgramManager);
    // A null program manager is accepted: the price format is then 1, and the bid/ask graph below
    // takes its own default capacity.
    const int priceFormat = programManager ? programManager->m_bUseDataFeedPriceFormat : 1;
    if (kind == kTechChartWindow)
        return static_cast<CRealTimeDlgBase*>(new CAdvGraphTechChart(
            investment.GetName(), &investment, programManager, args.Mode, args.Placement, parent));
    if (kind == kBidAskTradeWindow) {
        std::vector<TFinancialQuote> history;
        {
            // The quotes are copied in a block of their own so that the lock is released before
            // the window is built. Without history the vector stays empty and the count passed on
            // is 0.
            CSingleLock lock(&investment.Lock, TRUE);
            if (investment.QuoteHistory && investment.QuoteCount > 0)
                history.assign(investment.QuoteHistory, investment.QuoteHistory + investment.QuoteCount);
        }
        const int capacity = programManager ? programManager->GetAdvGraphSettings().MaxQuotes
                                            : CBidAskTradeGraph::kDefaultCapacity;
        // The history pointer refers to a local vector and is valid only until this branch
        // returns.
        auto* dialog =
            new CBidAskTradeGraph(investment.GetName(), programManager, &investment, history.data(),
                                  static_cast<int>(history.size()), capacity, args.Placement, parent);
        dialog->SetUseMarketTime(args.Mode);
        return static_cast<CRealTimeDlgBase*>(dialog);
    }
    if (kind == kMoneyFlowWindow) {
        std::vector<TFinancialQuote> history;
        {
            CSingleLock lock(&investment.Lock, TRUE);
            if (investment.QuoteHistory && investment.QuoteCount > 0)
                history.assign(investment.QuoteHistory, investment.QuoteHistory + investment.QuoteCount);
        }
        auto* dialog = new CMoneyFlowGraph(programManager, &investment, history.data(),
                                           static_cast<int>(history.size()), args.Placement, parent);
        // For this kind Mode carries the view option, the same value ApplySetting changes later.
        dialog->SetViewOption(args.Mode);
        return static_cast<CRealTimeDlgBase*>(dialog);
    }
    if (kind == kLastSaleWindow) {
        auto* dialog = new CLastSaleDlg(investment.GetName(), programManager, &investment, priceFormat,
                                        args.Placement, args.Mode, parent);
        // Rows are filled only when the dialog reports that it was created, but the handle is
        // returned either way and still has to be destroyed.
        if (dialog->IsCreated()) FillLastSale(*dialog, investment);
        return static_cast<CRealTimeDlgBase*>(dialog);
    }
    if (kind == kLevelIIWindow || kind == kLevelIIFeedWindow) {
        auto* dialog = new CLevelIIDataDlg(investment.GetSymbol(), programManager, &investment,
                                           static_cast<CCOMContainer*>(args.Container), args.Placement,
                                           args.Mode, priceFormat, parent);
        return static_cast<CRealTimeDlgBase*>(dialog);
    }
    // An unknown kind allocates nothing, and the caller gets null.
    return nullptr;
}

// Deletes through the base pointer whatever the kind; a null handle does nothing. The handle must
// not be used afterwards.
void CRealTimeWindows::Destroy(int kind, void* window)
{
    (void)kind;
    delete AsDialog(window);
}

// Answers FALSE only when there is no dialog or it has no window handle. Lists and the two quote
// graphs go through their own ShowWithState; what is left, such as the tech chart, gets a plain
// ShowWindow.
BOOL CRealTimeWindows::Show(int kind, void* window, BOOL show)
{
    CRealTimeDlgBase* dialog = AsDialog(window);
    if (!dialog || !dialog->GetSafeHwnd()) return FALSE;
    const int command = show ? SW_SHOW : SW_HIDE;
    // Kinds are tested before the graph casts, so a list kind answers TRUE even if its cast fails.
    if (IsListKind(kind)) {
        if (auto* list = As<CAdvDlgsBase>(window)) list->ShowWithState(command);
        return TRUE;
    }
    if (auto* graph = As<CBidAskTradeGraph>(window)) {
        graph->ShowWithState(command);
        return TRUE;
    }
    if (auto* graph = As<CMoneyFlowGraph>(window)) {
        graph->ShowWithState(command);
        return TRUE;
    }
    dialog->ShowWindow(command);
    return TRUE;
}

// Moves the window to the top of the Z order without changing its position, size or activation, so
// the keyboard focus stays where it is.
void CRealTimeWindows::Raise(int, void* window)
{
    if (CRealTimeDlgBase* dialog = AsDialog(window); dialog && dialog->GetSafeHwnd())
        ::SetWindowPos(dialog->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

BOOL CRealTimeWindows::HasFocus(int, void* window)
{
    CRealTimeDlgBase* dialog = AsDialog(window);
    if (!dialog || !dialog->GetSafeHwnd()) return FALSE;
    const HWND focus = ::GetFocus();
    // The focus usually sits on a control inside the dialog, so child windows count as well.
    return focus && (focus == dialog->GetSafeHwnd() || ::IsChild(dialog->GetSafeHwnd(), focus));
}

void CRealTimeWindows::Focus(int, void* window)
{
    if (CRealTimeDlgBase* dialog = AsDialog(window); dialog && dialog->GetSafeHwnd()) dialog->SetFocus();
}

void CRealTimeWindows::QueueQuote(int kind, void* window, const TFinancialQuote& quote)
{
    // Every kind that is not a list is tried as a graph; a window that is not a CAdvGraphsBase
    // ignores the quote.
    if (!IsListKind(kind)) {
        if (auto* graph = As<CAdvGraphsBase>(window)) graph->QueueQuote(&quote);
        return;
    }
    if (auto* list = As<CAdvDlgsBase>(window)) list->QueueLevel1Quote(&quote);
}

void CRealTimeWindows::QueueLevelII(int kind, void* window, const void* record)
{
    if (kind != kLevelIIWindow && kind != kLevelIIFeedWindow) return;
    if (auto* list = As<CAdvDlgsBase>(window))
        list->QueueLevel2Data(static_cast<const TLevelIIQuote*>(record));
}

// The graphs receive every code and sort it out themselves, while the lists react to one code
// each: 12 for the last-sale list, 13 for both level II kinds. Other combinations are ignored.
void CRealTimeWindows::SetOption(int kind, void* window, int code, int value)
{
    if (kind == kBidAskTradeWindow || kind == kMoneyFlowWindow) {
        if (auto* graph = As<CAdvGraphsBase>(window)) graph->ApplyOption(code, value);
    } else if (kind == kLastSaleWindow && code == 12) {
        if (auto* dialog = As<CLastSaleDlg>(window)) dialog->SetShowTimeInMilliseconds(value);
    } else if ((kind == kLevelIIWindow || kind == kLevelIIFeedWindow) && code == 13) {
        if (auto* dialog = As<CLevelIIDataDlg>(window)) dialog->SetShowTimeInMilliseconds(value);
    }
}

void CRealTimeWindows::ApplySetting(int kind, void* window, int value)
{
    if (kind == kBidAskTradeWindow) {
        if (auto* graph = As<CBidAskTradeGraph>(window)) graph->SetUseMarketTime(value);
    } else if (kind == kMoneyFlowWindow) {
        if (auto* graph = As<CMoneyFlowGraph>(window)) graph->SetViewOption(value);
    } else if (kind == kLastSaleWindow) {
        auto* dialog = As<CLastSaleDlg>(window);
        // An unchanged flag returns early and spares the refill.
        if (!dialog || dialog->GetMarketTimeFlag() == value) return;
        dialog->SetMarketTime(value);
        // The rows are refilled from the history after the flag has changed, so they are rebuilt
        // under the new setting.
        if (CZEVAPortfolioInvestment* investment = dialog->GetInvestment())
            FillLastSale(*dialog, *investment);
    } else if (kind == kLevelIIWindow || kind == kLevelIIFeedWindow) {
        if (auto* dialog = As<CLevelIIDataDlg>(window)) dialog->SetMarketTimeMode(value);
    }
}

// Reloads a tech chart, or passes the argument to a level II window's message; the argument has no
// use for the chart, and other kinds do nothing.
void CRealTimeWindows::Refresh(int kind, void* window, int argument)
{
    if (kind == kTechChartWindow) {
        if (auto* chart = As<CAdvGraphTechChart>(window)) chart->Reload();
        return;
    }
    if (kind != kLevelIIWindow && kind != kLevelIIFeedWindow) return;
    if (auto* dialog = As<CLevelIIDataDlg>(window)) dialog->ShowUnavailableMessage(argument);
}

void CRealTimeWindows::ClearQuotes(int kind, void* window)
{
    if (kind == kBidAskTradeWindow) {
        if (auto* graph = As<CBidAskTradeGraph>(window)) graph->ClearQuotes();
        return;
    }
    if (kind == kMoneyFlowWindow) {
        if (auto* graph = As<CMoneyFlowGraph>(window)) graph->ClearQuotes();
        return;
    }
    if (kind != kLastSaleWindow) return;
    if (auto* dialog = As<CLastSaleDlg>(window)) dialog->Clear();
}

void CRealTimeWindows::RefreshTradeMarks(int kind, void* window)
{
    if (kind == kTechChartWindow) {
        if (auto* chart = As<CAdvGraphTechChart>(window)) chart->GetGraph().UpdateChart();
        return;
    }
    if (kind != kBidAskTradeWindow) return;
    if (auto* graph = As<CBidAskTradeGraph>(window)) graph->GetGraph().RefreshGain();
}

// 0 stands for a null handle.
std::uint64_t CRealTimeWindows::Identity(int, void* window)
{
    CRealTimeDlgBase* dialog = AsDialog(window);
    return dialog ? dialog->GetIdentity() : 0;
}

void InstallRealTimeWindows()
{
    // A static object outlives this call, so the installed pointer stays valid, and calling again
    // installs the same object.
    static CRealTimeWindows windows;
    SetRealTimeWindows(&windows);
}
