// The real-time windows of an investment (technical chart, bid/ask/trade graph, money-flow graph,
// time and sales, level II book and a second level II book) are made and driven through this
// interface, which the real-time window subsystem installs. The investment keeps each window as
// an opaque pointer; without an installed interface no window is ever made.
#pragma once

#include <cstdint>

#include "platform/core/wintypes.h"

class CZEVAPortfolioInvestment;
struct TFinancialQuote;

enum ERealTimeWindowKind : int {
    kAllWindows = -1,
    kTechChartWindow = 0,
    kBidAskTradeWindow = 1,
    kMoneyFlowWindow = 2,
    kNoWindow = 3,
    kLastSaleWindow = 4,
    kLevelIIWindow = 5,
    kLevelIIFeedWindow = 6,
};

// The caller's window arguments (parent, program manager, …), passed on untouched.
struct TRealTimeWindowArgs {
    void* Parent = nullptr;
    void* ProgramManager = nullptr;
    int MaxQuotes = 1000;
    int Mode = 0;
    // 1: the window takes its remembered placement.
    int Placement = 0;
    // The engines' container (CCOMContainer*) the level II windows ask about the data provider.
    void* Container = nullptr;
};

class IRealTimeWindows {
public:
    virtual ~IRealTimeWindows() = default;
    // A new window of a kind for the investment; null when it could not be made.
    virtual void* Create(int kind, CZEVAPortfolioInvestment& investment, const TRealTimeWindowArgs& args) = 0;
    // Closes and deletes the window.
    virtual void Destroy(int kind, void* window) = 0;
    virtual BOOL Show(int kind, void* window, BOOL show) = 0;
    virtual void Raise(int kind, void* window) = 0;
    virtual BOOL HasFocus(int kind, void* window) = 0;
    virtual void Focus(int kind, void* window) = 0;
    virtual void QueueQuote(int kind, void* window, const TFinancialQuote& quote) = 0;
    virtual void QueueLevelII(int kind, void* window, const void* record) = 0;
    virtual void SetOption(int kind, void* window, int code, int value) = 0;
    virtual void ApplySetting(int kind, void* window, int value) = 0;
    virtual void Refresh(int kind, void* window, int argument) = 0;
    virtual void ClearQuotes(int kind, void* window) = 0;
    virtual void RefreshTradeMarks(int kind, void* window) = 0;
    // A process-unique number the window reports when the user closes it.
    virtual std::uint64_t Identity(int kind, void* window) = 0;
};
void SetRealTimeWindows(IRealTimeWindows* windows);
IRealTimeWindows* GetRealTimeWindows();
