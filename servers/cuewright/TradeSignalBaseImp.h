// CTradeSignalBaseImp: what both kinds of trade signal hold and do alike: the four rule
// thresholds and the loss threshold, the figures of the last computation, the ranks, one
// profit-and-loss record and one transactions group per P&L type, the per-bar rule arrays, the
// simulator and the lock. The kinds add their rule; the COM shells forward to them.
#pragma once

#include <array>
#include <vector>

#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTradeSysData.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "interfaces/ITradeSignalBase.h"
#include "servers/cuewright/ComputeProfitParams.h"
#include "servers/cuewright/TradeSimulator.h"

// InitState codes.
enum eSignalInitState {
    kInitStateReady = 1,
    kInitStateNoData = 3,
    kInitStateTooFewBars = 5,
};

// One evaluation's decision state of a threshold rule.
struct TRuleState {
    int Last = kRuleNoChange;
    BOOL Long = FALSE;
    BOOL Short = FALSE;
};

// The rule signal of one bar's value v by the side allowed, from the four thresholds; a short
// is left at v >= coverLevel. Updates the state.
int ThresholdRuleSignal(TRuleState& state, float v, int posAllowed, float buyLong, float sellLong, float shortSell,
                        float coverLevel);

class CTradeSignalBaseImp {
public:
    CTradeSignalBaseImp();
    CTradeSignalBaseImp(const CTradeSignalBaseImp& other);
    CTradeSignalBaseImp& operator=(const CTradeSignalBaseImp& other);
    virtual ~CTradeSignalBaseImp() = default;

    virtual int GetInitState() const { return -1; }

    // Binds the signal to a data record; 1 when the data has bars.
    int InitializeBase(TTradeSysData<float>* data);
    TProfitAndLoss* GetProfitAndLoss(int type);
    // Links the group to the record of its type first.
    TTransactionsGroup* GetTransactions(int type);
    void NULLDataPointers();
    void ResetResults();
    void ResetBase();
    void ReserveArrays(int count, BOOL clear);
    void StoreTransactions(TTransactionsGroup* from, int type);
    void ResetLastRequests();

    int GetRank(int type) const;
    void SetRank(int type, int value);

    std::array<int, kSignalRankCount> m_Ranks;
    float m_BuyLongThreshold = 0.25f;
    float m_SellLongThreshold = 0.25f;
    float m_ShortSellThreshold = 0.25f;
    float m_CoverShortThreshold = 0.25f;
    float m_LossThreshold = 0.2f;
    float m_Profit = 0;
    float m_ProfitFactor = 0;
    int m_NumberOfTrades = 0;
    int m_GenerationsSurvived = 0;
    TTradeSimulator m_Simulator;
    TProfitAndLoss m_PnL[kPnLTypeCount];
    TTransactionsGroup m_Transactions[kPnLTypeCount];
    TTradeSysParams* m_Params = nullptr;
    float m_EndingEquity = 10000.0f;
    int m_LastDecision = kSimInvalid;
    int m_Computed = 0;
    __time64_t m_LastBarDate = 0;
    std::vector<int> m_Signals;
    std::vector<float> m_Values;
    int m_ArrayCapacity = 0;
    TComputeProfitParams m_LastRequests[kPnLTypeCount];
    TTradeSysData<float>* m_BaseData = nullptr;
    mutable CCriticalSection m_Lock;
    CCoInitializer m_CoInit{TRUE, COINIT_APARTMENTTHREADED};
    CCOMContainer m_Scratch[3];

protected:
    // The shared steps of a computation once the kind's rule has filled the per-bar arrays:
    // the symbol check, the simulator, the record's prices and signals, the run, the pending
    // signal and the stored transactions. The group stays linked to the record until
    // FinishComputation. FALSE when the computation stops.
    struct TSimulationRange {
        TProfitAndLoss* Record = nullptr;
        const __time64_t* Dates = nullptr;
        const float* Close = nullptr;
        const float* Open = nullptr;
        const float* High = nullptr;
        const float* Low = nullptr;
        const float* Volume = nullptr;
        int PriceCount = 0;
        int FirstBar = 0;
        int LastBar = 0;
        // Bars simulated: the signals of FirstBar .. FirstBar + Bars - 1.
        int Bars = 0;
    };
    BOOL ReadSymbol(CString& symbol) const;
    TTransactionsGroup* PrepareSimulator(const CString& symbol);
    BOOL FillRecord(const TSimulationRange& range);
    BOOL RunSimulation(TTransactionsGroup& group, const TSimulationRange& range, const CString& symbol,
                       int pnlType, __time64_t pendingDate);
    void FinishComputation(TTransactionsGroup& group, TProfitAndLoss& record, TComputeProfitParams& request);
    void CopyArraysFrom(const CTradeSignalBaseImp& other, int count);
    void CopyFiguresFrom(const CTradeSignalBaseImp& other);
};

// The in-process implementation behind a signal's interface pointer, or null.
template <class Imp, class I> Imp* GetSignalImp(I* signal)
{
    void* base = nullptr;
    if (!signal || signal->GetBaseClass(&base) != S_OK) return nullptr;
    return static_cast<Imp*>(static_cast<CTradeSignalBaseImp*>(base));
}
