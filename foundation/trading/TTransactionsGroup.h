// TTransactionsGroup: one security's transactions, the trades derived from them and the position
// figures the portfolio list, the reports and the trade reports ask for. Every operation takes
// the group's lock, so download threads and the user-interface thread may share a group.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/files/ArchiveReaders.h"
#include "foundation/time/MarketTimeFrame.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTransaction.h"
#include "interfaces/TRange.h"
#include "platform/core/String.h"
#include "platform/core/Sync.h"

constexpr int kGroupModes = 3;
constexpr int kTransactionsGroupVersion = 4;
constexpr int kTransFileVersion = 5;

class TTransactionsGroup {
public:
    float DayGain = 0;
    float SharesHeld = 0;
    float MarketValue = 0;
    float AvgCostPerShare[kGroupModes] = {};
    float PerModeValue5[kGroupModes] = {};
    float Gain[kGroupModes] = {};
    float CostBasis[kGroupModes] = {};
    double PercentGain[kGroupModes] = {};
    float PerModeValue9[kGroupModes] = {};
    float TotalCommissions[kGroupModes] = {};
    // Kept for the trade-system server; the investment record stores the fourth to seventh.
    int Reserved1 = 0;
    // The price an open trade is valued at by the trade statistics.
    float LastPrice = 0;
    int Reserved3 = 0;
    float Reserved4 = 0;
    int Reserved5 = 0;
    int ReservedTimeLow = 0;
    int ReservedTimeHigh = 0;
    CCriticalSection m_Lock;
    TRange<float> StopRange{0.005f, 0.33f};
    TTransaction* Transactions = nullptr;
    int TransactionCount = 0;
    int TransactionCapacity = 0;
    TTrade* Trades = nullptr;
    int TradeCount = 0;
    int TradeCapacity = 0;
    TProfitAndLoss* ProfitAndLoss = nullptr;
    int OwnsProfitAndLoss = 0;
    TTrade LastTrade;
    TTrade* WorkTrades = nullptr;
    int WorkCapacity = 0;
    int WorkElementSize = static_cast<int>(sizeof(TTrade));
    CString Name;
    int HasOpenTrades = 0;
    CTradingDayInfo TradingDay;
    double BuildStamp = 0;
    int Reserved23A = 0;
    int Reserved23B = 0;
    int SummaryState1 = 0;
    int SummaryState2 = 0;
    // 1 once SortTrades ordered the current trade list.
    int TradesSorted = 0;
    int SharesHeldValid = 0;
    int PerModeValue5Valid[kGroupModes] = {};
    int AvgCostValid[kGroupModes] = {};
    int CostBasisValid[kGroupModes] = {};
    int PerModeValue9Valid[kGroupModes] = {};
    int CommissionsValid[kGroupModes] = {};
    float* Table = nullptr; // 30 entries of three floats
    int TableCount = 30;
    float* TableAux1 = nullptr;
    float* TableAux2 = nullptr;
    int TableInt1 = 0;
    int TableInt2 = 0;

    explicit TTransactionsGroup(const CString& name = CString());
    TTransactionsGroup(const TTransactionsGroup& other);
    ~TTransactionsGroup();
    TTransactionsGroup& operator=(const TTransactionsGroup& other);

    int AddTransaction(const TTransaction& t);
    BOOL RemoveTransaction(int i);
    void RemoveAllTransactions();
    void ReserveTransactions(int n);
    int GetTransactionCount();
    // A pointer into the group, valid until the next change; null outside 0..count-1.
    TTransaction* GetTransaction(int i);
    BOOL GetLastTransaction(TTransaction* out, TProfitAndLoss* also = nullptr);

    int BuildTrades(CTime from, CTime to);
    int GetTradeCount();
    TTrade* GetTrade(int i);
    BOOL GetLastTrade(TTrade* out);

    float GetSharesHeld();
    float GetMarketValue(float price, int mode);
    float GetMiscIncome();
    float GetCostBasis(int mode);
    float GetAvgCostPerShare(int mode);
    float GetTotalCommissions(int mode);
    float GetGain(float price, int mode);
    double GetPercentGain(float price, int mode);
    float GetDayGain(float previousClose, float lastPrice, CTime now, int mode);
    // The stop-loss price of a position entered at price: side 0 long, side 2 short.
    float GetBandPrice(TProfitAndLoss* pnl, float price, int side);

    // The trade statistics of the counted trades into pnl, or into the linked record when pnl is
    // null: the three summaries, the runs, the drawdowns, the ending equity and the returns. The
    // record keeps its bars held when it had any. FALSE without a record, without its parameters
    // or without a counted trade.
    BOOL ComputeStatistics(TProfitAndLoss* pnl = nullptr);
    // Closed trades first, then the open ones, each in their own order; caches the last trade.
    void SortTrades();

    void InvalidateTotals();
    void InvalidateSummaries();
    BOOL EnsureProfitAndLoss();
    // A record the group owned before is deleted; owned 0 leaves the new one with the caller.
    void SetProfitAndLoss(TProfitAndLoss* pnl, BOOL owned);
    // Links a record the group does not own; refused for null, and for a group that owns its
    // record unless force is 1 (the owned record is then deleted).
    BOOL AttachProfitAndLoss(TProfitAndLoss* pnl, int force);
    void ResetAll();

    BOOL ReserveTrades(int n, int count);
    BOOL ReserveWorkTrades(int n);
    void InsertWorkTrade(int i, int* count);

    // ---- what the trade simulation keeps in the group ------------------------------------------
    BOOL IsForex() const { return Reserved3; }
    void SetForex(BOOL forex) { Reserved3 = forex ? 1 : 0; }
    // The rule's value, signal and date of the bar after a simulated range.
    void SetPendingSignal(float value, int signal, int64_t date)
    {
        Reserved4 = value;
        Reserved5 = signal;
        SetReservedTime(date);
    }
    float GetPendingValue() const { return Reserved4; }
    int GetPendingSignal() const { return Reserved5; }
    int64_t GetPendingDate() const { return GetReservedTime(); }
    // The stop-loss price of a position entered by entryAction (Buy Long or Short Sell).
    float GetStopPrice(TProfitAndLoss* pnl, float entryPrice, int entryAction)
    {
        return GetBandPrice(pnl, entryPrice, entryAction);
    }

    // The sample variance of the returns of the winning (losing) trades; 0 for fewer than two.
    double CalcWinnerVariance();
    double CalcLoserVariance();

    // ---- open positions, first in first out --------------------------------------------------
    // Empties the list and replays every entry and exit.
    void RebuildPositions();
    // Into the first empty slot; the list grows by 30 slots when full (dropped when it cannot).
    void AddPosition(float shares, float price, float commission);
    // Removes q shares first in, first out: q < 0 closes long positions, q > 0 short ones.
    void ReducePositions(float q);
    int GetOpenPositionCount();
    // Derived trades that have no exit yet.
    int GetOpenTradeCount();
    // The average entry price of the open positions; mode 1 counts short positions too.
    float GetAvgCost(int mode, BOOL withCommission);
    // The latest Buy Long or Short Sell; FALSE when there is none.
    BOOL GetLastEntryTransaction(TTransaction* out);
    // The price a stop loss is measured from.
    float GetEntryPrice(const TTradeSysParams* params);
    BOOL IsBelowMaxOpenPositions(const TTradeSysParams* params);
    int GetPositionCapacity() const { return Table ? TableCount : 0; }
    float GetPositionShares(int i) const { return PositionAt(i)[0]; }
    float GetPositionPrice(int i) const { return PositionAt(i)[1]; }
    float GetPositionCommission(int i) const { return PositionAt(i)[2]; }

    // The sixth and seventh reserved members as one 64-bit time, low half first.
    int64_t GetReservedTime() const { return JoinHalves(ReservedTimeLow, ReservedTimeHigh); }
    void SetReservedTime(int64_t t) { SplitHalves(t, ReservedTimeLow, ReservedTimeHigh); }

    // The "\nTransGrp\n" section: stores version 4, loads 1 to 4.
    void Serialize(CArchive& ar);
    void LoadV3(int version, CArchive& ar);

    // The .trns file: storing writes the whole group; loading appends the file's transactions
    // once the whole file was read.
    BOOL SerializeTransFile(CArchive& ar, BOOL throwOnBadTag);
    BOOL SerializeTransFileSelected(CArchive& ar, const std::vector<int>& rows, BOOL throwOnBadTag);

private:
    float* PositionAt(int i) const { return Table + 3 * i; }
    void ReplayPositions(BOOL withShorts);
    void RemovePosition(int i);
    double CalcReturnVariance(bool winners);
    static int ModeIndex(int mode) { return mode >= 0 && mode < kGroupModes ? mode : 0; }
    void Invalidate();
    BOOL GrowTransactions(int capacity);
    void AppendTrade(int& n, const TTransaction& t, int isShort);
    void CloseTrades(const TTransaction& t, int& n, int isShort, int& start);
    void ApplySplit(const TTransaction& t, int n);
    void FilterTrades(int n, CTime from, CTime to);
    int EnsureTrades();
    void ReadTransactions(CArchive& ar, int count);
    void ApplyDefaultTradePoint(TTransaction& t) const;
    void CopyProfitAndLossLink(const TTransactionsGroup& other);
    void WriteTransFileHeader(CArchive& ar);
    BOOL LoadTransFile(CArchive& ar, BOOL throwOnBadTag);
};
