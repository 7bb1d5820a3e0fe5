// What the trade system graph's tests and the showcase share: bars as a price file holds them, the
// view with those bars in place of its data file, and an investment's trade-system results with a
// rising equity curve and one long trade.
#pragma once

#include <vector>

#include "foundation/trading/TTransaction.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/viewtest/FixtureBars.h"
#include "servers/zevaadvviews/ViewTradeSysGraph.h"

namespace tradegraphtest {

// Bars as a price file holds them: daily from Monday 2 January 2023 at 16:00, or intraday every
// 5 minutes from 9:35; closes rise from 100, opens 0.5 below, highs and lows 2 around.
struct Bars {
    void Make(int n, bool intraday)
    {
        times.clear(), close.clear(), open.clear(), high.clear(), low.clear(), volume.clear();
        CTime t = intraday ? CTime(2023, 1, 3, 9, 35, 0) : CTime(2023, 1, 2, 16, 0, 0);
        for (int i = 0; i < n; ++i) {
            if (!intraday)
                while (t.GetDayOfWeek() == 1 || t.GetDayOfWeek() == 7)
                    t += CTimeSpan(1, 0, 0, 0);
            times.push_back(t.GetTime());
            const float c = 100.0f + static_cast<float>(i % 7) + static_cast<float>(i) * 0.5f;
            close.push_back(c);
            open.push_back(c - 0.5f);
            high.push_back(c + 2);
            low.push_back(c - 2);
            volume.push_back(1000.0f + 100.0f * static_cast<float>(i % 4));
            t += intraday ? CTimeSpan(0, 0, 5, 0) : CTimeSpan(1, 0, 0, 0);
        }
        this->intraday = intraday;
    }
    // The fixture's daily bars.
    void Use(const viewtest::TFixtureBars& f)
    {
        times.assign(f.times.begin(), f.times.end());
        close = f.close, open = f.open, high = f.high, low = f.low;
        volume.assign(f.volume.begin(), f.volume.end());
        intraday = false;
    }
    std::vector<LONGLONG> times;
    std::vector<float> close, open, high, low, volume;
    bool intraday = false;
};

// The view with the bars of the test in place of the data file.
class TestTradeGraph : public CViewTradeSysGraph {
public:
    explicit TestTradeGraph(Bars& bars) : m_bars(bars) {}
    int extraAsked = -1;

protected:
    BOOL ReadPriceFile(int extraEntries, TTradeGraphBars& out) override
    {
        extraAsked = extraEntries;
        if (m_bars.close.empty()) return FALSE;
        const auto array = [](const std::vector<float>& v) { return v.empty() ? nullptr : v.data(); };
        out = TTradeGraphBars{static_cast<int>(m_bars.close.size()),
                              m_bars.times.data(),
                              array(m_bars.close),
                              array(m_bars.open),
                              array(m_bars.high),
                              array(m_bars.low),
                              array(m_bars.volume),
                              m_bars.intraday};
        return TRUE;
    }

private:
    Bars& m_bars;
};

// The investment's results: a P&L record of barCount bars with an equity curve rising from
// 10000 by 10 a bar, and a long trade over bars 10 to 20.
inline void SetResults(CZEVAPortfolioInvestment& investment, const Bars& bars, int barCount, int curveCount)
{
    investment.PredictionFile = "IBM.zva";
    TTradeSysResults& r = investment.TradeSysResults;
    r.Name = "IBM";
    // Refreshed results: the copy does not recompute the open trade.
    r.RangeA.m_Max = CTime(2099, 1, 1, 0, 0, 0);
    r.Transactions.ResetAll();
    TTransaction t;
    t.Shares = 100;
    t.Action = kActionBuyLong;
    t.Price = bars.close[10];
    t.Date = CTime(static_cast<time_t>(bars.times[10]));
    r.Transactions.AddTransaction(t);
    t.Action = kActionSellLong;
    t.Price = bars.close[20];
    t.Date = CTime(static_cast<time_t>(bars.times[20]));
    r.Transactions.AddTransaction(t);
    // The trades' group works on the record: the curve goes in after them.
    r.ProfitAndLoss.TotalBars = barCount;
    if (!r.ProfitAndLoss.AllocEquityCurve(curveCount, 0, 0, 1)) return;
    r.ProfitAndLoss.EquityCount = curveCount;
    for (int i = 0; i < curveCount; ++i)
        r.ProfitAndLoss.EquityCurve[i] = 10000.0f + 10.0f * static_cast<float>(i);
}

} // namespace tradegraphtest
