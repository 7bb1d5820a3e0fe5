// TTradeSimulator: turns the rule signals of a run into a simulated account. Bar by bar it decides
// whether to buy long, sell long, sell short or cover, sizes each order from the cash and the
// position, applies the stop loss and records every order in the security's transactions group,
// whose linked TProfitAndLoss carries the prices, the signals, the equity curve and the results.
#pragma once

#include <memory>
#include <vector>

#include "foundation/trading/TTransactionsGroup.h"

struct TTradeSysParams;

// What the simulator does on a bar: the transaction types 0..3, then Hold, Wait and invalid.
enum eSimAction {
    kSimBuyLong = 0,
    kSimSellLong = 1,
    kSimShortSell = 2,
    kSimCoverShort = 3,
    kSimHold = 4,
    kSimWait = 5,
    kSimInvalid = 6,
};

// The trade point written for exits triggered by the stop loss.
inline constexpr int kTradePointStopLoss = 13;
inline constexpr int kSecurityTypeForex = 4;

// 0..3 stay, Hold -1, Wait -2, anything else -3.
int ActionToTransactionType(int action);
// Buy Long and Cover Short +1, Sell Long and Short Sell -1, others 0.
int ActionToDirection(int action);

class TTradeSimulator {
public:
    TTradeSimulator() = default;
    TTradeSimulator(const TTradeSimulator&) = delete;
    TTradeSimulator& operator=(const TTradeSimulator&) = delete;

    // Cash 0; full 1 destroys the groups, otherwise each is cleared and kept.
    void Reset(BOOL full);
    // 1 when a group of that name was added; an existing one only takes the Forex flag.
    int AddGroup(const CString& name, int securityType);
    TTransactionsGroup* FindGroup(const CString& name, int* index = nullptr) const;
    void SetParams(TTradeSysParams* params);
    // Held within [0.005, 0.33].
    void SetStopPercent(float percent);
    void SetPriceDecimals(int decimals) { m_PriceDecimals = decimals; }
    // Simulates the group over its record; 1 on completion, 0 on failure.
    int Run(const CString& name);

    float GetBuyingPower() const;
    float GetShortValue() const;
    float GetEquity(TTransactionsGroup* group, int bar, int mode) const;

    float GetCash() const { return m_Cash; }
    float GetStopPercent() const { return m_StopPercent; }
    int GetPriceDecimals() const { return m_PriceDecimals; }
    int GetGroupCount() const { return static_cast<int>(m_Groups.size()); }

private:
    int DecideAction(const TProfitAndLoss& r, int bar, float held) const;
    int ValidateAction(TTransactionsGroup& g, int action, float* price, float* held);
    void CheckStops(TTransactionsGroup& g, int* action, float* price, float held, int bar);
    BOOL Step(TTransactionsGroup& g, int bar, int action);
    BOOL GetTradeShares(TTransactionsGroup& g, int* shares, int action, float price, float held) const;
    BOOL ExecuteAction(TTransactionsGroup& g, int action, float price, BOOL* executed);
    void Finish(TTransactionsGroup& g, int bar, float held);
    const TTradeSysParams* ParamsOf(const TProfitAndLoss& r) const;

    float m_Cash = 0;
    std::vector<std::unique_ptr<TTransactionsGroup>> m_Groups;
    TTradeSysParams* m_Params = nullptr;
    float m_StopPercent = 0.33f;
    TTransaction m_Spare;
    int m_CurrentBar = 0;
    int m_PriceDecimals = 2;
    BOOL m_StopHit = FALSE;
};
