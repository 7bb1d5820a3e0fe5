// The performance figures of a trade system's trades: the three summaries, the runs of winners
// and losers, the drawdowns of the trades and of the whole system, and the measures the ranking
// and the views derive from them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTransactionsGroup.h"

namespace {

constexpr double kDaysPerYear = 365.0;

// A run of consecutive winners or of consecutive losers and the sums over all such runs.
struct TRunTally {
    int Length = 0;
    float Amount = 0;
    float SumOfRuns = 0;
    int Runs = 0;
    int MostConsecutive = 0;
    float Extreme = 0; // the largest winning run, or the most negative losing run

    bool IsOpen() const { return Length > 0; }
    void Add(float profit)
    {
        ++Length;
        Amount += profit;
    }
    void Finish(bool winning)
    {
        // Wins of 100 and 50, a loss, then a win of 30 make winning runs of 150 and 30: an average
        // of 90, an extreme of 150 and two as the most consecutive.
        SumOfRuns += Amount;
        MostConsecutive = std::max(MostConsecutive, Length);
        Extreme = winning ? std::max(Extreme, Amount) : std::min(Extreme, Amount);
        Length = 0;
        Amount = 0;
        ++Runs;
    }
    float Average() const { return Runs > 0 ? SumOfRuns / static_cast<float>(Runs) : SumOfRuns; }
};

// The sums of AddTradeDrawdown become averages over count trades.
void AverageTradeSums(TPnLDetails& d, int count)
{
    if (count <= 0) return;
    d.DetailValue2 /= static_cast<float>(count);
    d.AvgDrawDown /= count;
    d.AvgBarsPerTrade /= count;
}

double FractionOf(float amount, float base)
{
    return base == 0 ? 0.0 : static_cast<double>(amount) / static_cast<double>(base);
}

} // namespace

// ---- TDrawdownInfo and TPnLDetails -----------------------------------------------------------

void TDrawdownInfo::ClearFigures()
{
    // Start and End are left alone, because CalcDrawdown clears the figures first and then reads
    // its range from them.
    MaxDrawdown = RunUp = Fall = 0;
    MaxDrawdownFraction = RunUpFraction = FallFraction = 0;
}

void TDrawdownInfo::TakeLarger(const TDrawdownInfo& o)
{
    RunUp = std::max(RunUp, o.RunUp);
    RunUpFraction = std::max(RunUpFraction, o.RunUpFraction);
    Fall = std::max(Fall, o.Fall);
    FallFraction = std::max(FallFraction, o.FallFraction);
    MaxDrawdown = std::max(MaxDrawdown, o.MaxDrawdown);
    MaxDrawdownFraction = std::max(MaxDrawdownFraction, o.MaxDrawdownFraction);
}

void TPnLDetails::AddTradeDrawdown(const TDrawdownInfo& info, int bars)
{
    // AvgDrawDown and AvgBarsPerTrade hold plain sums until AverageTradeSums divides them, which
    // must happen once per calculation.
    DetailValue2 += info.MaxDrawdown;
    AvgDrawDown += info.MaxDrawdownFraction;
    DetailValue1 = std::max(DetailValue1, info.MaxDrawdown);
    MaxDrawDown = std::max(MaxDrawDown, info.MaxDrawdownFraction);
    AvgBarsPerTrade += bars;
}

void TPnLDetails::AddWinningTrade(float profit, int bars)
{
    ++NumWinners;
    GrossProfit += profit;
    LargestWin = std::max(LargestWin, profit);
    BarsInWinners += bars;
}

void TPnLDetails::AddLosingTrade(float loss, int bars)
{
    ++NumLosers;
    GrossLoss += loss;
    // Losses arrive negative, so the minimum is the largest loss. LargestLoss keeps its sign,
    // while ComputeStatistics later makes GrossLoss positive.
    LargestLoss = std::min(LargestLoss, loss);
    BarsInLosers += bars;
}

void TPnLDetails::UpdateAverages()
{
    AvgWin = NumWinners > 0 ? GrossProfit / static_cast<float>(NumWinners) : 0.0f;
    AvgLoss = NumLosers > 0 ? GrossLoss / static_cast<float>(NumLosers) : 0.0f;
}

float TPnLDetails::GetProfitFactor() const
{
    return std::fabs(GrossProfit / (GrossLoss == 0 ? 1.0f : GrossLoss));
}

float TPnLDetails::GetPercentProfitable() const
{
    // The result is a fraction rather than a percentage: 3 winners in 4 trades give 0.75.
    return SafeDivideF(static_cast<float>(NumWinners), static_cast<float>(NumTrades));
}

// ---- drawdowns and measures of a record --------------------------------------------------------

BOOL TProfitAndLoss::CalcDrawdown(TDrawdownInfo& info) const
{
    info.ClearFigures();
    if (!EquityCurve || info.End < info.Start) return FALSE;
    // The clamped End is written back to the caller, and UpdateSystemDrawdown starts its next
    // stretch from it.
    info.End = std::min(info.End, std::min(EquityCount, EquityCapacity) - 1);
    if (info.Start < 0 || info.Start >= info.End) return FALSE;
    // Fractions are taken of the equity at the start of the range, not of the peak. For 100, 120,
    // 90, 130 the drawdown is 30 and the fraction 0.3.
    const float base = EquityCurve[info.Start];
    float peak = base;
    float trough = base;
    float drawdown = 0;
    double fraction = 0;
    auto judgeStretch = [&] {
        const float fall = peak - trough;
        if (fall > drawdown) {
            drawdown = fall;
            fraction = std::max(fraction, FractionOf(fall, base));
        }
    };
    for (int i = info.Start; i <= info.End; ++i) {
        const float v = EquityCurve[i];
        if (v > peak) {
            judgeStretch();
            peak = trough = v;
        } else if (v < trough) {
            trough = v;
        }
    }
    // The last stretch has no new peak to close it, so it is judged here.
    judgeStretch();
    info.RunUp = std::max(0.0f, peak - base);
    info.RunUpFraction = FractionOf(info.RunUp, base);
    info.Fall = std::max(0.0f, base - trough);
    info.FallFraction = FractionOf(info.Fall, base);
    info.MaxDrawdown = drawdown;
    info.MaxDrawdownFraction = fraction;
    return TRUE;
}

void TProfitAndLoss::UpdateSystemDrawdown(const TTrade& trade, TDrawdownInfo& system,
                                          TDrawdownInfo& work) const
{
    // Starting no later than the previous stretch's end leaves no gap between trades. If the first
    // trade enters at bar 10 and the breaking trade exits at bar 45, the range is 10 to 45 and the
    // next one starts at 45 or earlier.
    work.Start = std::min(system.Start, trade.EntryBar);
    work.End = trade.ExitBar;
    CalcDrawdown(work);
    system.TakeLarger(work);
    system.Start = work.End;
}

double TProfitAndLoss::GetExposure() const
{
    return SafeDivide(TotalBarsHeld, TotalBars);
}

double TProfitAndLoss::GetRiskAdjustedReturn()
{
    const double exposure = GetExposure();
    return exposure == 0 ? 0.0 : CalcAnnualReturn() / exposure;
}

double TProfitAndLoss::GetTestYears() const
{
    return GetTestDays() / kDaysPerYear;
}

// ---- the statistics of a group -------------------------------------------------------------------

void TTransactionsGroup::SortTrades()
{
    // ComputeStatistics already holds m_Lock when it calls this, so the lock must be one that the
    // same thread can take twice.
    CSingleLock lock(&m_Lock, TRUE);
    if (TradeCount < 2 || TradesSorted) return;
    // Closed trades move ahead of open ones and each group keeps its order. LastTrade is set again
    // below because a different trade may now be at the end.
    std::stable_partition(Trades, Trades + TradeCount, [](const TTrade& t) { return !t.IsOpen(); });
    TradesSorted = 1;
    LastTrade = Trades[TradeCount - 1];
}

BOOL TTransactionsGroup::ComputeStatistics(TProfitAndLoss* pnl)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (!pnl) pnl = ProfitAndLoss;
    if (!pnl || !pnl->Params) return FALSE;
    TProfitAndLoss& r = *pnl;
    // The group's lock is taken before the record's; code that needs both should take them in the
    // same order to avoid a deadlock.
    CSingleLock recordLock(&r.m_Lock, TRUE);
    // A bar count already in the record survives the reset; the count made in the loop is used
    // only if this one is 0.
    const int keptBarsHeld = r.TotalBarsHeld;
    r.Reset(0);
    r.TotalBarsHeld = keptBarsHeld;
    // From here on a FALSE return leaves the record reset, not with its earlier figures.
    if (BuildTrades(CTime(), CTime()) <= 0) return FALSE;
    SortTrades();

    // A pending signal sits in the list with shares and price -1; no figure counts it.
    const TTrade* first =
        std::find_if(Trades, Trades + TradeCount, [](const TTrade& t) { return t.IsCounted(); });
    if (first == Trades + TradeCount) return FALSE;

    TDrawdownInfo system;
    system.Start = first->EntryBar;
    system.End = -1;
    TDrawdownInfo work;
    TRunTally winning;
    TRunTally losing;
    int counted = 0;
    int runningBars = 0;
    const TTrade* last = first;
    // A run ends with the trade that breaks it, or with the last trade.
    auto finishRun = [&](TRunTally& run, bool isWinning, const TTrade& trade) {
        if (!run.IsOpen()) return;
        run.Finish(isWinning);
        r.UpdateSystemDrawdown(trade, system, work);
    };
    for (const TTrade* t = first; t != Trades + TradeCount; ++t) {
        if (!t->IsCounted()) continue;
        last = t;
        ++counted;
        const float profit = t->ExitDate.GetTime() != 0 ? t->GetProfit(-1.0f) : t->GetProfit(LastPrice);
        // An open trade is counted to the last bar: in a test of 250 bars, one entered at bar 200
        // has 49 bars, and 50 in runningBars, which includes the entry bar.
        const int lastBar = t->ExitBar > 0 ? t->ExitBar : r.TotalBars - 1;
        const int bars = lastBar - t->EntryBar;
        TPnLDetails& side = t->Short ? r.ShortTrades : r.LongTrades;
        ++(t->Short ? r.NumShortTrades : r.NumLongTrades);

        TDrawdownInfo tradeDrawdown;
        tradeDrawdown.Start = t->EntryBar;
        tradeDrawdown.End = t->ExitBar;
        // The result can be ignored, because a range that cannot be measured leaves zero figures,
        // which add nothing to the drawdown sums.
        r.CalcDrawdown(tradeDrawdown);
        r.AllTrades.AddTradeDrawdown(tradeDrawdown, bars);
        side.AddTradeDrawdown(tradeDrawdown, bars);

        // A trade with a profit of exactly 0 neither breaks nor lengthens a run, though it does
        // count in NumTrades.
        if (profit > 0) {
            r.AllTrades.AddWinningTrade(profit, bars);
            side.AddWinningTrade(profit, bars);
            finishRun(losing, false, *t);
            winning.Add(profit);
        } else if (profit < 0) {
            r.AllTrades.AddLosingTrade(profit, bars);
            side.AddLosingTrade(profit, bars);
            finishRun(winning, true, *t);
            losing.Add(profit);
        }
        runningBars += bars + 1;
    }
    // At most one run is still open here, since a winner closes the losing run and a loser the
    // winning one.
    finishRun(losing, false, *last);
    finishRun(winning, true, *last);

    if (keptBarsHeld == 0) r.TotalBarsHeld = runningBars;
    r.ExtraStats[kStatSystemDrawdown] = system.MaxDrawdown;
    r.MaxSystemDrawDown = system.MaxDrawdownFraction;
    // GrossLoss is still negative here, so it is added; the loop below makes it positive, so this
    // line must come first. A start of 10000 with 1500 won and 600 lost ends at 10900.
    r.EndingEquity = r.AllTrades.GrossProfit + r.Params->StartingValue + r.AllTrades.GrossLoss;

    r.AllTrades.NumTrades = counted;
    r.LongTrades.NumTrades = r.NumLongTrades;
    r.ShortTrades.NumTrades = r.NumShortTrades;
    for (TPnLDetails* d : {&r.AllTrades, &r.LongTrades, &r.ShortTrades}) {
        // The sign changes before UpdateAverages, so AvgLoss comes out positive as well.
        d->GrossLoss = std::fabs(d->GrossLoss);
        d->UpdateAverages();
        AverageTradeSums(*d, d->NumTrades);
    }

    r.ExtraStats[kStatAvgLosingRun] = losing.Average();
    r.ExtraStats[kStatAvgWinningRun] = winning.Average();
    r.ExtraStats[kStatLargestLosingRun] = losing.Extreme;
    r.ExtraStats[kStatLargestWinningRun] = winning.Extreme;
    r.MaxConsecLosers = losing.MostConsecutive;
    r.MaxConsecWinners = winning.MostConsecutive;

    // This test needs the EndingEquity set above; a return of 0 is taken as not yet calculated.
    if (r.AnnualReturn == 0 && r.StartingCapital != r.EndingEquity) r.CalcAnnualReturn();
    if (r.BuyHoldReturn == 0 && r.Prices) r.CalcBuyHoldAnnualReturn();
    return TRUE;
}
