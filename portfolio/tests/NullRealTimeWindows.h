// Real-time windows that are never made, for tests of what drives them; a test overrides what it
// records.
#pragma once

#include <cstdint>

#include "portfolio/RealTimeWindows.h"

class CNullRealTimeWindows : public IRealTimeWindows {
public:
    void* Create(int, CZEVAPortfolioInvestment&, const TRealTimeWindowArgs&) override { return nullptr; }
    void Destroy(int, void*) override {}
    BOOL Show(int, void*, BOOL) override { return TRUE; }
    void Raise(int, void*) override {}
    BOOL HasFocus(int, void*) override { return FALSE; }
    void Focus(int, void*) override {}
    void QueueQuote(int, void*, const TFinancialQuote&) override {}
    void QueueLevelII(int, void*, const void*) override {}
    void SetOption(int, void*, int, int) override {}
    void ApplySetting(int, void*, int) override {}
    void Refresh(int, void*, int) override {}
    void ClearQuotes(int, void*) override {}
    void RefreshTradeMarks(int, void*) override {}
    std::uint64_t Identity(int, void*) override { return 0; }
};
