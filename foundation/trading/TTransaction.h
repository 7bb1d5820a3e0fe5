// TTransaction, one entry of an investment's position (a buy, a sale, a dividend, a split ...),
// and TTrade, an entry matched with its exit or still open. Both are compiled into every
// deliverable that reads an investment's position by pointer, so the member order is fixed.
#pragma once

#include "platform/core/Archive.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/core/wintypes.h"

// Action codes of a transaction; Wait and Hold occur only as signals.
enum eTransactionAction {
    kActionNone = -3,
    kActionWait = -2,
    kActionHold = -1,
    kActionBuyLong = 0,
    kActionSellLong = 1,
    kActionShortSell = 2,
    kActionCoverShort = 3,
    kActionDividend = 4,
    kActionDividendReinvest = 5,
    kActionSharesIn = 6,
    kActionSharesOut = 7,
    kActionSplit = 8,
    kActionMiscIncome = 9,
    kActionMiscExpense = 10,
};

// The record version a transaction is written in; the oldest smallest form takes 52 bytes too.
constexpr int kTransactionVersion = 5;
constexpr ULONGLONG kTransactionMinBytes = 52;

struct TTransaction {
    int Action = kActionBuyLong;
    int TradePoint = -1;
    int Reference = 0;
    float Shares = 0;
    // For Dividend, Misc Income and Misc. Expense the amount of money.
    float Price = 0;
    float Equity = 0;
    float Commission = 0;
    float Fees = 0;
    CTime Date;
    int SplitNewShares = 0;
    int SplitOldShares = 0;
    int BarIndex = -1;
    float Total = 0;
    float AvgSharePrice = 0;

    // Date is the current time.
    TTransaction();

    float CalcAvgSharePrice();
    float CalcTotal();
    // Action -3, TradePoint and BarIndex -1, every other field 0: "no signal".
    void ClearAsNoSignal();
    // Field by field, so padding never makes two equal transactions differ.
    bool SameAs(const TTransaction& other) const;

    // Stores version 5, loads 1 to 5.
    void Serialize(CArchive& ar);
    // Versions 1 to 4, loading only.
    void LoadOld(int version, CArchive& ar);

private:
    float SignedTotal() const;
    void LoadV1(CArchive& ar);
    void LoadV2(CArchive& ar);
    // A fresh Buy Long that takes the values only when the stored date is set.
    void TakeOldValues(float shares, float price, float commission, float fees, CTime date);
    void LoadV3(CArchive& ar);
    void LoadV4(CArchive& ar);
};

// A row of the transactions report: the transaction and the report's own three values.
struct TTransactionEntry {
    TTransaction Transaction;
    int RowFlag = 0;
    int RowIndex = -1;
    CString RowText;
};

constexpr int kTradeVersion = 3;

struct TTrade {
    CTime EntryDate;
    CTime ExitDate; // 0 while the trade is open
    int Reference = 0;
    int EntryBar = -1;
    int ExitBar = -1;
    float Shares = 0;
    float EntryPrice = 0;
    float ExitPrice = 0;
    float EntryCommission = 0;
    float ExitCommission = 0;
    float EntryEquity = 0;
    float ExitEquity = 0;
    int EntryPoint = -1;
    int ExitPoint = -1;
    int Short = 0;

    TTrade() = default;
    explicit TTrade(int isShort) { Init(isShort); }
    void Init(int isShort);

    BOOL IsOpen() const { return ExitDate.GetTime() == 0 ? TRUE : FALSE; }
    // A pending signal holds shares and entry price -1: a trade of the list that no sum counts.
    BOOL IsCounted() const { return Shares > 0 && EntryPrice > 0 ? TRUE : FALSE; }
    // Field by field, so padding never makes two equal trades differ.
    bool SameAs(const TTrade& other) const;

    // price -1 asks for the trade's own exit price.
    float GetProfit(float price) const;
    float GetPercentProfit(float price) const;
    // The entry cost of one share, with the entry commission added (long) or taken off (short)
    // when asked; 0 without shares.
    float GetCostPerShare(int withCommission) const;
    float GetAnnualizedProfit(float price) const;
    int GetBarsHeld(CTime asOf) const;
    // Bars of the interval from entry to exit, or to asOf while open; the days held for an
    // interval of a day or longer.
    int GetIntervalBarsHeld(CTimeSpan interval, const char* symbol, CTime asOf) const;
    // Shares x entry price, plus the entry commission for a long trade, minus it for a short one.
    float GetEntryTotal() const;
    // The entry total (with the commission) or shares x entry price, per share; 0 without shares.
    float GetAvgSharePrice(BOOL withCommission) const;
    BOOL IsValid() const;
    // The entry and exit positions on a pixel span whose ends are the first and the last of the
    // count bar times; a time between bars lies between their positions, offset added before
    // truncating. An exit after the last bar lies beyond the right end by its time, at most
    // overhang pixels; an open trade ends at the last bar. FALSE for fewer than two bars, a
    // trade without an entry time or one entirely outside the bars.
    BOOL GetPlotRange(const __int64* times, int count, double left, double right, double offset, int overhang,
                      int* entryX, int* exitX) const;

    // The tagged header, then version 3; loads 0 to 3.
    void Serialize(CArchive& ar);
    void LoadV1nV2(CArchive& ar);

private:
    float Invested() const;
};

// The smallest stored trade: the 5-byte tag, the version and the version-3 fields.
constexpr ULONGLONG kTradeMinBytes = 5 + 4 + 52;

void MakeTradeFromTransaction(const TTransaction& t, TTrade& trade, int isShort);

// Strict weak order of two transactions under a list column: 0 date (byDay: calendar days;
// equal dates by action code), 1 type text, 2 shares, 3 price, 4 commission and fees, 5 total,
// 6 average per share. Direction 1 ascending, else descending; an unknown key orders nothing.
struct CompareTransactions {
    int Key = 0;
    int Ascending = 1;
    int ByDay = 0;
    bool operator()(const TTransaction& a, const TTransaction& b) const;
};

// Brings every total and average up to date, then sorts; FALSE for no array or no entries.
BOOL SortTransactions(TTransaction* array, int count, int key, int ascending, int byDay);

// Array routines of the trade lists; each catches its own failures.
BOOL AllocTrades(TTrade*& p, int count);
BOOL FreeTrades(TTrade*& p);
BOOL ZeroTrades(TTrade* p, int count);
BOOL MoveTrades(TTrade* dst, const TTrade* src, int count);
