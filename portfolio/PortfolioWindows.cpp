// The portfolio investment's real-time windows and its prediction-series lookups.
#include <atomic>

#include "platform/core/Bstr.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/ProcessObject.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"

namespace {
// The program's real-time windows, opened and found from every module.
std::atomic<IRealTimeWindows*>& Windows()
{
    return qx::ProcessObject<std::atomic<IRealTimeWindows*>, "portfolio.realtime-windows">();
}

constexpr char kGraphHint[] = "Options for the Graph are accessed\nby Right Clicking on the Graph with your mouse.";

// The hint of a graph kind, once per user.
void ShowFirstTimeHint(const char* key)
{
    if (!key || GetProfileInt("Messages", key, 0) != 0) return;
    // Written before the box opens, because the modal box runs a message loop: a window of the
    // same kind opened meanwhile finds the hint already marked as shown.
    WriteProfileInt("Messages", key, 1);
    AfxMessageBox(kGraphHint, MB_OK);
}

// Kinds without a hint give null, which ShowFirstTimeHint takes as nothing to show.
const char* HintKey(int kind)
{
    switch (kind) {
    case kTechChartWindow: return "AdvGraphTechChartFirstTimeMsg";
    case kBidAskTradeWindow: return "AdvGraphFirstTimeMsg";
    case kMoneyFlowWindow: return "MoneyFlowGraphFirstTimeMsg";
    default: return nullptr;
    }
}
} // namespace

// Keeps only the pointer and takes no ownership. While it is null, OpenWindow creates nothing and
// quotes are not passed on.
void SetRealTimeWindows(IRealTimeWindows* windows)
{
    Windows() = windows;
}

IRealTimeWindows* GetRealTimeWindows()
{
    return Windows();
}

// Gathers the three fields of a window kind as pointers into this investment, so that one piece of
// code can serve all kinds; writing through a slot changes the fields themselves. An unknown kind
// gives null pointers, so a caller that takes a kind from outside must test slot.window before
// following any of them.
CZEVAPortfolioInvestment::WindowSlot CZEVAPortfolioInvestment::Slot(int kind)
{
    switch (kind) {
    case kTechChartWindow: return {&TechChartWnd, &TechChartOpen, &TechChartWasOpen};
    case kBidAskTradeWindow: return {&BidAskTradeWnd, &BidAskTradeOpen, &BidAskTradeWasOpen};
    case kMoneyFlowWindow: return {&MoneyFlowWnd, &MoneyFlowOpen, &MoneyFlowWasOpen};
    case kLastSaleWindow: return {&LastSaleWnd, &LastSaleOpen, &LastSaleWasOpen};
    case kLevelIIWindow: return {&LevelIIWnd, &LevelIIOpen, &LevelIIWasOpen};
    case kLevelIIFeedWindow: return {&LevelIIFeedWnd, &LevelIIFeedOpen, &LevelIIFeedWasOpen};
    default: return {nullptr, nullptr, nullptr};
    }
}

// The read-only counterpart of Slot for const methods, which cannot hand out writable field
// pointers. A new window kind has to be added to both switches.
const void* CZEVAPortfolioInvestment::WindowOf(int kind) const
{
    switch (kind) {
    case kTechChartWindow: return TechChartWnd;
    case kBidAskTradeWindow: return BidAskTradeWnd;
    case kMoneyFlowWindow: return MoneyFlowWnd;
    case kLastSaleWindow: return LastSaleWnd;
    case kLevelIIWindow: return LevelIIWnd;
    case kLevelIIFeedWindow: return LevelIIFeedWnd;
    default: return nullptr;
    }
}

// Opens at most one window of each kind per investment. The slot is filled in only after Create
// has succeeded, so a failure leaves the investment as it was. The result is null for an unknown
// kind, an empty symbol or a missing window host.
void* CZEVAPortfolioInvestment::OpenWindow(int kind, const TRealTimeWindowArgs& args, CCOMContainer* container)
{
    const WindowSlot slot = Slot(kind);
    if (!slot.window || Symbol.IsEmpty()) return nullptr;
    // A window that already exists is returned as it is, with no hint and with the new arguments
    // unused.
    if (*slot.window) return *slot.window;
    ShowFirstTimeHint(HintKey(kind));
    IRealTimeWindows* windows = Windows();
    TRealTimeWindowArgs withContainer = args;
    // A container already named in the arguments wins; the parameter only fills the gap.
    if (!withContainer.Container) withContainer.Container = container;
    void* window = windows ? windows->Create(kind, *this, withContainer) : nullptr;
    if (!window) return nullptr;
    *slot.window = window;
    *slot.open = 1;
    // Comes after the creation, so a window that could not be made adds no symbol to the ticker
    // book. This step uses the container parameter, not the one in the arguments.
    if (kind == kLevelIIWindow && container && container->m_pTickerbook) {
        CComBSTR symbol(Symbol.GetString());
        LONG ok = 0;
        container->m_pTickerbook->AddLevelIISymbol(1, symbol, 1, &ok);
    }
    return window;
}

// Shows or hides one kind, or all of them for kAllWindows. With several windows the result is that
// of the last Show call, and it is FALSE when no window was there to show. The range test relies
// on kAllWindows being numbered below the window kinds.
BOOL CZEVAPortfolioInvestment::ShowWindows(BOOL show, int kind)
{
    if (kind < kAllWindows || kind > kLevelIIFeedWindow) return FALSE;
    IRealTimeWindows* windows = Windows();
    BOOL result = FALSE;
    for (int k = kTechChartWindow; k <= kLevelIIFeedWindow; ++k) {
        if (kind != kAllWindows && kind != k) continue;
        const WindowSlot slot = Slot(k);
        if (slot.window && *slot.window && windows) result = windows->Show(k, *slot.window, show);
    }
    return result;
}

// Counts window pointers rather than open flags, so a window that CloseKind is still destroying is
// included.
int CZEVAPortfolioInvestment::CountOpenWindows() const
{
    int n = 0;
    for (int k = kTechChartWindow; k <= kLevelIIFeedWindow; ++k) n += WindowOf(k) != nullptr;
    return n;
}

void CZEVAPortfolioInvestment::BringWindowsToTop()
{
    IRealTimeWindows* windows = Windows();
    if (!windows) return;
    // The order matters: each window is raised after the one before it, with the Level II windows
    // last.
    for (int k : {kMoneyFlowWindow, kLastSaleWindow, kTechChartWindow, kBidAskTradeWindow, kLevelIIWindow,
                  kLevelIIFeedWindow})
        if (void* w = *Slot(k).window) windows->Raise(k, w);
}

// Tries the kinds in a fixed order of preference, the technical chart first, and stops at the
// first one that has a window. A window that already has the focus is left alone but still counts
// as success.
BOOL CZEVAPortfolioInvestment::FocusFirstWindow()
{
    IRealTimeWindows* windows = Windows();
    for (int k : {kTechChartWindow, kBidAskTradeWindow, kMoneyFlowWindow, kLastSaleWindow, kLevelIIWindow,
                  kLevelIIFeedWindow}) {
        void* w = *Slot(k).window;
        if (!w || !windows) continue;
        if (!windows->HasFocus(k, w)) windows->Focus(k, w);
        return TRUE;
    }
    return FALSE;
}

// Compares the identity reported by the window host, not the pointer, so a caller can ask about a
// window without holding its address. Without a host the answer is FALSE.
BOOL CZEVAPortfolioInvestment::HasWindow(int kind, std::uint64_t identity) const
{
    if (kind != kTechChartWindow && kind != kBidAskTradeWindow && kind != kMoneyFlowWindow && kind != kLastSaleWindow &&
        kind != kLevelIIWindow && kind != kLevelIIFeedWindow)
        return FALSE;
    const void* w = WindowOf(kind);
    IRealTimeWindows* windows = Windows();
    return w && windows && windows->Identity(kind, const_cast<void*>(w)) == identity;
}

BOOL CZEVAPortfolioInvestment::OwnsWindow(int kind, const void* window) const
{
    // The test for a null window is needed: an empty slot is null too, and the two would otherwise
    // compare as equal.
    return (kind == kBidAskTradeWindow || kind == kMoneyFlowWindow) && window && WindowOf(kind) == window;
}

// The common end of every close: it lowers the open flag, destroys the window, empties the slot
// and then takes the symbol out of the ticker book for the Level II kinds. It returns TRUE only
// when there was a window to close.
BOOL CZEVAPortfolioInvestment::CloseKind(int kind, CCOMContainer* container)
{
    const WindowSlot slot = Slot(kind);
    // The flag is lowered just below, before the window is destroyed. PassQuoteToWindows then
    // queues nothing more for it, and a second close that arrives during Destroy ends here.
    if (!slot.window || !*slot.open) return FALSE;
    *slot.open = 0;
    void* window = *slot.window;
    if (!window) return FALSE;
    {
        // Destroying the window and emptying the slot happen under one lock, so code that takes
        // Lock does not find a pointer to a destroyed window. The slot is emptied even when no
        // host is set.
        CSingleLock lock(&Lock, TRUE);
        if (IRealTimeWindows* windows = Windows()) windows->Destroy(kind, window);
        *slot.window = nullptr;
    }
    if ((kind == kLevelIIWindow || kind == kLevelIIFeedWindow) && container && container->m_pTickerbook) {
        CComBSTR symbol(Symbol.GetString());
        LONG ok = 0;
        container->m_pTickerbook->RemoveLevelIISymbol(1, symbol, &ok);
    }
    return TRUE;
}

BOOL CZEVAPortfolioInvestment::CloseWindow(int kind)
{
    // The Level II kinds are refused here because closing them needs the container whose ticker
    // book holds the symbol; CloseLevelII and CloseLevelIIFeed take it.
    if (kind != kTechChartWindow && kind != kBidAskTradeWindow && kind != kMoneyFlowWindow && kind != kLastSaleWindow)
        return FALSE;
    return CloseKind(kind, nullptr);
}

BOOL CZEVAPortfolioInvestment::CloseLevelII(CCOMContainer* container)
{
    return CloseKind(kLevelIIWindow, container);
}

BOOL CZEVAPortfolioInvestment::CloseLevelIIFeed(CCOMContainer* container)
{
    return CloseKind(kLevelIIFeedWindow, container);
}

BOOL CZEVAPortfolioInvestment::CloseWindowIf(int kind, std::uint64_t identity, CCOMContainer* container)
{
    if (!HasWindow(kind, identity)) return FALSE;
    // Relies on the two Level II kinds being numbered after the others. HasWindow has already
    // turned away unknown kinds.
    return kind >= kLevelIIWindow ? CloseKind(kind, container) : CloseWindow(kind);
}

// Notes which windows exist so that this can be looked up after they are closed. While
// WasOpenCaptured is not 1, each call overwrites the marks; once it is 1, a call can only add to
// them. For example, after a first call with sticky 1 and a chart open, closing the chart and
// calling again leaves TechChartWasOpen at 1.
BOOL CZEVAPortfolioInvestment::RecordOpenWindows(int sticky)
{
    for (int k = kTechChartWindow; k <= kLevelIIFeedWindow; ++k) {
        const WindowSlot slot = Slot(k);
        if (!slot.window) continue;
        const int open = *slot.window != nullptr;
        if (WasOpenCaptured != 1)
            *slot.wasOpen = open;
        else if (open)
            *slot.wasOpen = 1;
    }
    // Set after the loop, so the call that passes sticky 1 still overwrites the old marks itself.
    if (WasOpenCaptured == 0) WasOpenCaptured = sticky;
    return TechChartWasOpen || BidAskTradeWasOpen || MoneyFlowWasOpen || LastSaleWasOpen || LevelIIWasOpen;
}

void CZEVAPortfolioInvestment::PassQuoteToWindows(const TFinancialQuote* quote)
{
    IRealTimeWindows* windows = Windows();
    if (!quote || !windows) return;
    for (int k : {kBidAskTradeWindow, kMoneyFlowWindow, kLastSaleWindow, kLevelIIWindow, kLevelIIFeedWindow}) {
        const WindowSlot slot = Slot(k);
        // Both tests are needed: during a close the flag is already 0 while the pointer is still
        // set.
        if (*slot.open && *slot.window) windows->QueueQuote(k, *slot.window, *quote);
    }
}

void CZEVAPortfolioInvestment::PassLevelIIRecord(const void* record)
{
    IRealTimeWindows* windows = Windows();
    if (!windows || LevelIIOpen != 1) return;
    if (LevelIIWnd) windows->QueueLevelII(kLevelIIWindow, LevelIIWnd, record);
    // The flag is read again, so if the Level II window is closed during the call above, the feed
    // window does not get this record either.
    if (LevelIIOpen == 1 && LevelIIFeedWnd) windows->QueueLevelII(kLevelIIFeedWindow, LevelIIFeedWnd, record);
}

void CZEVAPortfolioInvestment::RefreshLevelIIWindows()
{
    IRealTimeWindows* windows = Windows();
    if (!windows) return;
    if (LevelIIWnd) windows->Refresh(kLevelIIWindow, LevelIIWnd, 1);
    if (LevelIIFeedWnd) windows->Refresh(kLevelIIFeedWindow, LevelIIFeedWnd, 1);
}

void CZEVAPortfolioInvestment::SetWindowOption(int code, int value)
{
    IRealTimeWindows* windows = Windows();
    if (!windows) return;
    // The code decides which windows receive the option: 12 goes to the last sale window, 13 to
    // the Level II window, and any other code to both the bid/ask and the money flow window.
    if (code == 12) {
        if (LastSaleWnd) windows->SetOption(kLastSaleWindow, LastSaleWnd, code, value);
    } else if (code == 13) {
        if (LevelIIWnd) windows->SetOption(kLevelIIWindow, LevelIIWnd, code, value);
    } else {
        if (BidAskTradeWnd) windows->SetOption(kBidAskTradeWindow, BidAskTradeWnd, code, value);
        if (MoneyFlowWnd) windows->SetOption(kMoneyFlowWindow, MoneyFlowWnd, code, value);
    }
}

void CZEVAPortfolioInvestment::ApplyWindowSetting(int value)
{
    IRealTimeWindows* windows = Windows();
    if (!windows) return;
    for (int k : {kBidAskTradeWindow, kMoneyFlowWindow, kLastSaleWindow, kLevelIIWindow, kLevelIIFeedWindow})
        if (void* w = *Slot(k).window) windows->ApplySetting(k, w, value);
}

void CZEVAPortfolioInvestment::RefreshTradeMarks()
{
    IRealTimeWindows* windows = Windows();
    if (!windows) return;
    if (TechChartWnd) windows->RefreshTradeMarks(kTechChartWindow, TechChartWnd);
    if (BidAskTradeWnd) windows->RefreshTradeMarks(kBidAskTradeWindow, BidAskTradeWnd);
}

// ---- prediction series ---------------------------------------------------------------------------

BOOL CZEVAPortfolioInvestment::GetPredictionAndTimeAt(int i, float* value, __time64_t* t) const
{
    // Both results are cleared first, so a caller that ignores FALSE reads zeros and not old
    // values.
    if (value) *value = 0;
    if (t) *t = 0;
    const int n = PredSysResults.GetTotalCount();
    if (i < 0 || i >= n || !PredSysResults.Values) return FALSE;
    if (value) *value = PredSysResults.Values[i];
    // Times may be absent although the values are there; the call then still succeeds and the time
    // stays 0.
    if (t && PredSysResults.Times) *t = PredSysResults.Times[i].GetTime();
    return TRUE;
}

BOOL CZEVAPortfolioInvestment::GetPredictionAt(int i, float* value) const
{
    return GetPredictionAndTimeAt(i, value, nullptr);
}

// Moves the caller's index forward to the first prediction that is not before the present time, or
// to the last one. With times 10:00, 10:05, 10:10 and 10:15 and the clock at 10:07, index 0
// becomes 2. It does not step back in time, so the index can be kept and passed in again as the
// clock advances.
void CZEVAPortfolioInvestment::LocatePredictionIndex(int* index) const
{
    if (!index) return;
    if (*index < 0) *index = 0;
    const int n = PredSysResults.GetTotalCount();
    if (n <= 0) return;
    if (*index >= n) {
        *index = n - 1;
        return;
    }
    if (!PredSysResults.Times) return;
    const __time64_t now = QxNow();
    // A time of 0 stops the walk, since it would otherwise count as long past.
    while (*index < n - 1 && PredSysResults.Times[*index].GetTime() != 0 && PredSysResults.Times[*index].GetTime() < now)
        ++*index;
}

// Finds the forecast in force now and says whether it lies above (1) or below (-1) the base price.
// The returned index is meant to be passed in again, which spares walking the series from its
// start.
int CZEVAPortfolioInvestment::GetCurrentPrediction(int index, int* direction, double* change)
{
    if (direction) *direction = 0;
    if (change) *change = 0;
    const TPredSysSection& forecast = PredSysResults.Sections[kPredSysSections - 1];
    if (forecast.Count <= 0 || !forecast.Values) return index;
    if (index < 0) index = 0;
    const __time64_t now = QxNow();
    // A time equal to now is passed over here, unlike in LocatePredictionIndex: at exactly 10:05
    // the entry for 10:10 is taken.
    while (index < forecast.Count - 1 && forecast.Times && forecast.Times[index].GetTime() <= now)
        ++index;
    if (index >= forecast.Count) return index;
    // The first last price seen becomes the base and stays, so the direction does not flip as the
    // price moves towards the forecast.
    if (PredSysResults.BasePrice == 0) PredSysResults.BasePrice = LastPrice;
    const float value = forecast.Values[index];
    const float base = PredSysResults.BasePrice;
    const int dir = value > base ? 1 : value < base ? -1 : 0;
    if (direction) *direction = dir;
    const int againstLast = value > LastPrice ? 1 : value < LastPrice ? -1 : 0;
    // The change is given only while the forecast is still ahead of the last price. With base 100
    // and forecast 103, a last price of 101 gives direction 1 and change 2/101, about 0.0198; at
    // 104 the direction is still 1 but the change stays 0.
    if (change && LastPrice != 0 && againstLast == dir) *change = (value - LastPrice) / static_cast<double>(LastPrice);
    return index;
}

// The returned pointer refers to a member of this investment, so it must not be freed or kept
// beyond the investment's life.
TTradeSysResults* CZEVAPortfolioInvestment::LinkResultsParams()
{
    LinkResultsToParams();
    return &TradeSysResults;
}
