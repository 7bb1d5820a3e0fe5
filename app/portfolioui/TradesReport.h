// CTradesReport: every trade of the chosen groups, one list row each, with a sub-total per group
// and a grand total; open trades may be valued at a current quote.
#pragma once

#include "app/portfolioui/PortfolioReportBase.h"
#include "foundation/market/TFinancialQuote.h"

// The sums of a block of trades; two reserved pairs stay 0.
struct TTradeTotals {
    double BarsHeld = 0;
    int LongTrades = 0;
    int ShortTrades = 0;
    int WinningTrades = 0;
    int LosingTrades = 0;
    double Winnings = 0;
    double Losses = 0;
    double LargestGain = 0;
    double LargestLoss = 0;
    double Reserved1[2] = {0, 0};
    double Gain = 0;
    double Total = 0;
    double Commission = 0;
    double Reserved2[2] = {0, 0};

    BOOL IsEmpty() const;
    // Adds every field, the largest gain and loss too.
    TTradeTotals& operator+=(const TTradeTotals& other);
};

class CTradesReport : public CPortfolioReportBase {
public:
    static constexpr COLORREF kGainColor = RGB(0, 127, 0);
    static constexpr COLORREF kLossColor = RGB(245, 0, 0);
    static constexpr COLORREF kEstimateColor = RGB(255, 100, 0);

    using CPortfolioReportBase::CPortfolioReportBase;

    void Build(CTime start, CTime end, const int* excluded, int excludedCount,
               stConnectionParams* connection);
    // Answers the next free row.
    int AddTotalsRows(int row, const TTradeTotals& totals, CTime start, CTime end, const CString& label,
                      BOOL subTotal);

private:
    // Answers the next free row.
    int AddTradeRow(int row, TReportTrade& trade, TTradeTotals& totals, stConnectionParams* connection);
    // Values an open trade at the symbol's quote (one request per run of a symbol).
    BOOL EstimateExit(TReportTrade& trade, stConnectionParams* connection);
    int WriteTradeRow(int row, TReportTrade& trade, TTradeTotals& totals, BOOL estimated);
    int WriteTotalsRows(int row, const TTradeTotals& totals, CTime start, CTime end, const CString& label,
                        BOOL subTotal);
    void SizeColumns();
    void SizeColumnsHere();

    CTime m_Now;
    CTime m_EarliestEntry;
    CTime m_LatestExit;
    TFinancialQuote m_Quote;
};
