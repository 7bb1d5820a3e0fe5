// The real-time windows an investment opens, made and driven for the portfolio model through its
// window interface. Every window is handed out as its CRealTimeDlgBase pointer.
#pragma once

#include "portfolio/RealTimeWindows.h"

class CRealTimeDlgBase;

class CRealTimeWindows : public IRealTimeWindows {
public:
    // Args: Parent a CWnd*, ProgramManager a CZEVAProgMngr*, Container a CCOMContainer* (level II),
    // Mode the market-time flag, Placement the placement flag.
    void* Create(int kind, CZEVAPortfolioInvestment& investment, const TRealTimeWindowArgs& args) override;
    void Destroy(int kind, void* window) override;
    BOOL Show(int kind, void* window, BOOL show) override;
    void Raise(int kind, void* window) override;
    BOOL HasFocus(int kind, void* window) override;
    void Focus(int kind, void* window) override;
    void QueueQuote(int kind, void* window, const TFinancialQuote& quote) override;
    void QueueLevelII(int kind, void* window, const void* record) override;
    void SetOption(int kind, void* window, int code, int value) override;
    void ApplySetting(int kind, void* window, int value) override;
    void Refresh(int kind, void* window, int argument) override;
    void ClearQuotes(int kind, void* window) override;
    void RefreshTradeMarks(int kind, void* window) override;
    std::uint64_t Identity(int kind, void* window) override;
};

// Installs the program's real-time windows for the portfolio model (once per process).
void InstallRealTimeWindows();
