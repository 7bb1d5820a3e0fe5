// TProfitAndLoss, the result of simulating a trade system over a security's history, with its
// three performance summaries (TPnLDetails), the signal of every bar and the equity curve. The
// trade-system server fills it, the investment keeps it and the views read it by pointer, so the
// member order is fixed.
#pragma once

#include <cstdint>

#include "foundation/TFinancialQuote.h"
#include "foundation/TRange.h"
#include "foundation/TTransaction.h"
#include "platform/core/Sync.h"

struct TTradeSysParams;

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

    // Stores version 2, loads 1 and 2.
    void Serialize(CArchive& ar);
    void LoadV1(CArchive& ar);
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

    TProfitAndLoss();
    TProfitAndLoss(const TProfitAndLoss& other);
    ~TProfitAndLoss();
    TProfitAndLoss& operator=(const TProfitAndLoss& other);

    void Reset(int full);
    void ClearPrices();
    BOOL AllocSignalArrays(int count, int zero);
    BOOL AllocEquityCurve(int count, int spanA, int spanB, int zero);
    int GetTestDays() const;
    float CalcAnnualReturn();
    float CalcBuyHoldAnnualReturn();
    void ClampRangedValue(float value);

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

private:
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

// Create a record into an empty pointer; delete it and clear the pointer.
BOOL NewProfitAndLoss(TProfitAndLoss*& p);
BOOL DeleteProfitAndLoss(TProfitAndLoss*& p);
