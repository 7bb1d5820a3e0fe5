// TProfitAndLoss, the result of simulating a trade system over a security's history, with its
// three performance summaries (TPnLDetails), the signal of every bar and the equity curve. The
// trade-system server fills it, the investment keeps it and the views read it by pointer, so the
// member order is fixed.
#pragma once

#include <cstdint>

#include "foundation/market/TFinancialQuote.h"
#include "foundation/trading/TTransaction.h"
#include "interfaces/TRange.h"
#include "platform/core/Sync.h"

struct TPassCriteria;
struct TTradeSysParams;

// The drawdown figures of one stretch of an equity curve, from Start to End (bar indices). Every
// fraction is relative to the equity at the start of the stretch.
struct TDrawdownInfo {
    int Start = 0;
    int End = 0;
    float MaxDrawdown = 0;
    double MaxDrawdownFraction = 0;
    float RunUp = 0;
    double RunUpFraction = 0;
    float Fall = 0; // the largest fall below the starting equity
    double FallFraction = 0;

    void ClearFigures();
    // Each figure becomes the larger of its own and other's.
    void TakeLarger(const TDrawdownInfo& other);
};

struct TPnLDetails {
    double AvgBarsPerTrade = 0;
    float DetailValue1 = 0;
    double MaxDrawDown = 0; // a fraction
    float DetailValue2 = 0;
    double AvgDrawDown = 0;
    float LargestLoss = 0;
    float LargestWin = 0;
    float GrossLoss = 0;
    float GrossProfit = 0;
    int NumTrades = 0;
    int NumLosers = 0;
    int NumWinners = 0;
    int BarsInWinners = 0;
    int BarsInLosers = 0;
    float AvgLoss = 0;
    float AvgWin = 0;

    // The trade statistics keep the drawdown amounts of the trades here.
    float GetLargestTradeDrawdown() const { return DetailValue1; }
    float GetAvgTradeDrawdown() const { return DetailValue2; }

    // Sums of one trade; ComputeStatistics turns the drawdown and bar sums into averages.
    void AddTradeDrawdown(const TDrawdownInfo& info, int bars);
    void AddWinningTrade(float profit, int bars);
    void AddLosingTrade(float loss, int bars);
    void UpdateAverages();
    // |gross profit / gross loss|, a gross loss of 0 counting as 1.
    float GetProfitFactor() const;
    float GetPercentProfitable() const;
    // |average win / average loss|, an average loss of 0 counting as 1.
    double GetPayoffRatio() const;
    // Winning trades / trades; 0 without trades.
    double GetWinnerShare() const;

    // Stores version 2, loads 1 and 2.
    void Serialize(CArchive& ar);
    void LoadV1(CArchive& ar);
};

// Every field but the average bars and the bars in winners and in losers, exactly.
bool operator==(const TPnLDetails& a, const TPnLDetails& b);

// The four rule thresholds, indexed by the action they trigger.
enum eRuleThreshold {
    kThresholdBuyLong = kActionBuyLong,
    kThresholdSellLong = kActionSellLong,
    kThresholdShortSell = kActionShortSell,
    kThresholdCoverShort = kActionCoverShort,
    kRuleThresholdCount
};

// The trade statistics kept in ExtraStats.
enum eRunStat {
    kStatAvgLosingRun,
    kStatAvgWinningRun,
    kStatLargestLosingRun,
    kStatLargestWinningRun,
    kStatSystemDrawdown,
    kRunStatCount
};

constexpr int kProfitAndLossVersion = 10;
constexpr int kPnLDetailsVersion = 2;

class TProfitAndLoss {
public:
    float AnnualReturn = 0;
    float BuyHoldReturn = 0;
    float StartingCapital = 0;
    float EndingEquity = 0;
    float TradeCommission = 0;
    float ExtraValue = 0;
    TPnLDetails AllTrades;
    TPnLDetails LongTrades;
    TPnLDetails ShortTrades;
    int NumLongTrades = 0;
    int NumShortTrades = 0;
    int TotalBarsHeld = 0;
    float ExtraStats[5] = {};
    double MaxSystemDrawDown = 0;
    int MaxConsecLosers = 0;
    int MaxConsecWinners = 0;
    int ExtraInt1 = 0;
    int ExtraInt2 = 1;
    int ExtraInt3 = 0;
    TTransaction LastSignal;
    TPriceFormat PriceFormat;
    // Not owned; Reset takes EndingEquity from its starting value.
    TTradeSysParams* Params = nullptr;
    float* OwnedArray1 = nullptr;
    float* OwnedArray2 = nullptr;
    int ExtraInt4 = 0;
    int TotalBars = 0;
    int SignalCapacity = 0;
    int* Signals = nullptr;
    float* SignalValues = nullptr;
    float ExtraStats2[4] = {};
    float RangedValue = 0.33f;
    int PriceCount = 0;
    // The price series of the test, not owned; the first and last give the buy-and-hold figure.
    const float* Prices = nullptr;
    const float* OpenPrices = nullptr;
    const float* HighPrices = nullptr;
    const float* LowPrices = nullptr;
    const float* Volumes = nullptr;
    int EquityCount = 0;
    int EquityCapacity = 0;
    int EquitySpanA = 0;
    int EquitySpanB = 0;
    float* EquityCurve = nullptr;
    TRange<float> Range{0.005f, 0.33f};
    CCriticalSection m_Lock;
    // The bar dates of the prices, not owned.
    const __time64_t* PricesSet = nullptr;
    CTime TestStart;
    CTime TestEnd;
    // Entries of OwnedArray1 and OwnedArray2, the fit buffer of the ranking.
    int FitCapacity = 0;

    TProfitAndLoss();
    TProfitAndLoss(const TProfitAndLoss& other);
    ~TProfitAndLoss();
    TProfitAndLoss& operator=(const TProfitAndLoss& other);

    void Reset(int full);
    void ClearPrices();
    BOOL AllocSignalArrays(int count, int zero);
    BOOL AllocEquityCurve(int count, int spanA, int spanB, int zero);
    // The same with the curve's start date as one 64-bit time.
    BOOL AllocEquityCurve(int count, int64_t start, int zero);
    int GetTestDays() const;
    float CalcAnnualReturn();
    float CalcBuyHoldAnnualReturn();
    void ClampRangedValue(float value);
    // Links the parameters and copies their starting value and commission.
    void AttachParams(TTradeSysParams* params);

    // The roles of the fields whose names say nothing. The bar count is TotalBars, the trade count
    // AllTrades.NumTrades, the maximum drawdown MaxSystemDrawDown, the bar dates PricesSet.
    float GetStopPercent() const { return RangedValue; }
    float GetLastTradePrice() const { return ExtraValue; }
    void SetLastTradePrice(float price) { ExtraValue = price; }
    // The network signal's own field; copied and stored with the record.
    int GetNetworkValue() const { return ExtraInt1; }
    void SetNetworkValue(int value) { ExtraInt1 = value; }
    int GetRuleMode() const { return ExtraInt2; }
    void SetRuleMode(int mode) { ExtraInt2 = mode; }
    int GetCurrentAction() const { return ExtraInt3; }
    void SetCurrentAction(int action) { ExtraInt3 = action; }
    int GetRecordSignals() const { return ExtraInt4; }
    void SetRecordSignals(int record) { ExtraInt4 = record; }
    // which: an eRuleThreshold; 0 for any other.
    float GetRuleThreshold(int which) const { return ValidThreshold(which) ? ExtraStats2[which] : 0.0f; }
    void SetRuleThreshold(int which, float value)
    {
        if (ValidThreshold(which)) ExtraStats2[which] = value;
    }
    // which: an eRunStat; 0 for any other.
    float GetRunStat(int which) const { return ValidRunStat(which) ? ExtraStats[which] : 0.0f; }
    void SetRunStat(int which, float value)
    {
        if (ValidRunStat(which)) ExtraStats[which] = value;
    }
    float GetSystemDrawdownAmount() const { return ExtraStats[kStatSystemDrawdown]; }
    float* GetFitBuffer1() const { return OwnedArray1; }
    float* GetFitBuffer2() const { return OwnedArray2; }

    // ---- the trade simulation's operations ----------------------------------------------------
    // Takes the references and the count under the lock; with dates, the first date becomes
    // dates[0] and bars dated 0, negative or later than one day from now are dropped from the
    // top; the last date becomes that of the last bar kept.
    void SetPriceData(const __time64_t* dates, const float* close, const float* open, const float* high,
                      const float* low, const float* volume, int count);
    // The value at a bar; high and low fall back to the close; 0 outside the price count.
    float GetClose(int bar) const;
    float GetHigh(int bar) const;
    float GetLow(int bar) const;
    // The price of a trade point (0..13) at a bar; TRUE only for a positive price.
    BOOL GetPriceByType(int type, int bar, float* price) const;
    // The execution price of an action at a bar: the action's trade point, else the close.
    // FALSE without close prices or for a bar outside the price count.
    BOOL GetActionPrice(int action, int bar, float* price) const;
    // Caps an order at the parameters' share of the bar's volume; FALSE without parameters or
    // for a bar outside the price count.
    BOOL LimitByVolume(int bar, int* shares, BOOL longSide) const;
    // Lets the price and date arrays start at their last TotalBars entries.
    BOOL AlignToBarCount();
    // EquityCount = count and room for the curve; a start date of 0 takes the first date.
    BOOL InitEquityCurve(int count, int64_t start);
    BOOL SetEquityPoint(int bar, float value);
    // The pending order for the bar after the run, from the current action.
    void SetFinalSignal(float commission);
    // The stored date of a bar, else the previous bar's date moved on by one bar interval on
    // the market calendar; 0 when there is no earlier date.
    CTime GetNextBarDate(int bar) const;
    CTimeSpan GetBarInterval() const;

    // ---- scoring a run ----------------------------------------------------------------------------
    // The pass test: the weighted score of the switched-on criteria against threshold.
    // posAllowed -1 takes the parameters' side; someProfit is the engine's flag.
    int PassesCriteria(const TPassCriteria* criteria, int posAllowed, int someProfit, double threshold);
    // The correlation of the equity curve, in percent, with the ideal return curve of the same
    // bars; 0 for anything missing or unusable. Refills the fit buffer.
    double CalcEquityFit(int posAllowed);
    // The fit buffer: the reference curve in OwnedArray1 and the equity in OwnedArray2.
    BOOL PrepareFitBuffer(int n, const float* equity);
    int ComputeFit(double* fit, int n, const float* open, const float* close, int priceCount,
                   int shortsAllowed);
    // Correlates the two arrays as they stand; 0 when one is missing.
    int GetFit(int n, double* fit) const;
    // Trades / (test days / 365); 0 for a record of no days.
    double GetTradesPerYear() const;

    // The drawdown figures of the equity curve from info.Start to info.End (clipped to the curve
    // and written back); FALSE, with all figures 0, when there is no such stretch.
    BOOL CalcDrawdown(TDrawdownInfo& info) const;
    // Widens the system's drawdown by the stretch from its start to the trade's exit.
    void UpdateSystemDrawdown(const TTrade& trade, TDrawdownInfo& system, TDrawdownInfo& work) const;
    // Bars held / bars of the test.
    double GetExposure() const;
    double GetRiskAdjustedReturn();
    double GetTestYears() const;

    // The two equity spans as one 64-bit time, low half first.
    int64_t GetEquityStart() const;
    void SetEquityStart(int64_t value);

    // The "\nP&L\n" section: stores version 10, loads 1 to 10.
    void Serialize(CArchive& ar, int withEquity, int withSignals);
    void LoadV4(int version, CArchive& ar, int withEquity, int withSignals);

    void LoadBodyV1(CArchive& ar, int* pBars, int* pFormat, int* pTrades);
    void LoadBodyV2(CArchive& ar, int* pBars, int* pFormat, int* pTrades);
    void LoadBodyV3(CArchive& ar, int* pBars, int* pUnused, int* pFormat, int* pTrades);
    void LoadBodyV4(CArchive& ar, int* pBars, int* pUnused, int* pFormat, int* pWithEquity,
                    int* pWithSignals);
    void LoadBodyV5(int version, CArchive& ar, int* pBars, int* pUnused, int* pFormat, int* pWithEquity,
                    int* pWithSignals);
    // The annual and buy-and-hold returns when they are missing and can be computed; a record
    // that never ran (no net, no ending equity) keeps 0 rather than a loss of 100 %.
    void FillMissingReturns();

private:
    static bool ValidThreshold(int which) { return which >= 0 && which < kRuleThresholdCount; }
    static bool ValidRunStat(int which) { return which >= 0 && which < kRunStatCount; }
    void CopyFrom(const TProfitAndLoss& other);
    void StoreBody(CArchive& ar, int withEquity, int withSignals);
    void LoadBody(CArchive& ar);
    void LoadEquityBlock(CArchive& ar);
    void LoadSignalBlock(CArchive& ar);
    void LoadBodyV7(int version, CArchive& ar, int* pBars, int* pTrades, int* pWithEquity, int* pWithSignals);
    void LoadOldEquityBlock(CArchive& ar);
    void LoadOldSignalBlock(CArchive& ar, int doubles);
    // Grows the arrays to count entries keeping what they hold; the loaders' last step.
    void EnsureSignalArrays(int count, int zero);
    void EnsureEquityCurve(int count, int zero);
    void FreeArrays();
};

// The results of two runs, exactly: the figures, the counts, the current action, the three
// summaries and the last signal; parameters, arrays, prices and the equity curve do not count.
bool operator==(const TProfitAndLoss& a, const TProfitAndLoss& b);

// Create a record into an empty pointer; delete it and clear the pointer.
BOOL NewProfitAndLoss(TProfitAndLoss*& p);
BOOL DeleteProfitAndLoss(TProfitAndLoss*& p);
