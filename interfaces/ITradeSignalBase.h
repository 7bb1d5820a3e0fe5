// ITradeSignalBase: a trade signal of either kind, one candidate rule of a trade system. Every
// signal lives in its caller's process: records, archives and other signals' containers are
// passed as in-process pointers, and another signal is reached in place through GetBaseClass.
// S_OK when the work was done, S_FALSE when it was refused or not needed.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr GUID LIBID_CUEWRIGHTCOMLib = QX_GUID("{9EC04D91-8592-4831-80AB-D7B8D4863213}");
inline constexpr IID IID_ITradeSignalBase = QX_GUID("{92F5DCF7-B89E-49DE-BD1D-056D454EC3FA}");
inline constexpr CLSID CLSID_TradeSignalBase = QX_GUID("{BE91A47E-2C87-4035-B8AA-C2496766843C}");
inline constexpr IID DIID__ITradeSignalBaseEvents = QX_GUID("{72DB44B4-EDFC-4987-8427-F2F3B2D4B47F}");

class CArchive;
class CCOMContainer;
class TProfitAndLoss;
class TTransactionsGroup;
struct TComputeProfitParams;
struct TNNMutationParams;
template <class T> class TTradeSysData;

// The evaluation ranges of a trade system; a signal keeps one record and one group of each.
inline constexpr int kPnLTypeCount = 4;
// The rank types 0..10 of Rank.
inline constexpr int kSignalRankCount = 11;

// Rule signals, one per bar.
enum eRuleSignal {
    kRuleEnterLong = 1,
    kRuleLeaveLong = -1,
    kRuleEnterShort = -2,
    kRuleLeaveShort = 2,
    kRuleNoChange = 3,
};

// Dispatch ids, in the interface's member order; a property's get and put share one.
enum eTradeSignalDispId {
    DISPID_TS_Serialize = 1,
    DISPID_TS_IsSame,
    DISPID_TS_GetBaseClass,
    DISPID_TS_Reset,
    DISPID_TS_ComputeProfit,
    DISPID_TS_SetTo,
    DISPID_TS_ProfitAndLoss,
    DISPID_TS_NumberOfTrades,
    DISPID_TS_Profit,
    DISPID_TS_LossThreshold,
    DISPID_TS_GetDetails,
    DISPID_TS_Initialize,
    DISPID_TS_Randomize,
    DISPID_TS_Mutate,
    DISPID_TS_Crossover,
    DISPID_TS_GenerationsSurvived,
    DISPID_TS_Rank,
    DISPID_TS_IncrementGenerationsSurvived,
    DISPID_TS_NULLDataPointers,
    DISPID_TS_Transactions,
    DISPID_TS_ProfitFactor,
    DISPID_TS_InitState,
};

struct ITradeSignalBase : IDispatch {
    QX_INTERFACE_IID(IID_ITradeSignalBase)
    // Stores or loads the signal's record; archive errors pass on to the caller.
    STDMETHOD(Serialize)(CArchive* pArchive) PURE;
    // *pIsSame = 1 when the other signal (in its container) has the same rule.
    STDMETHOD(IsSame)(CCOMContainer* pOtherCOMContainer, INT* pIsSame) PURE;
    // The address of the implementation object.
    STDMETHOD(GetBaseClass)(void** ppBaseClass) PURE;
    STDMETHOD(Reset)() PURE;
    // S_OK when the profit was computed; the outcome is in the request's result code.
    STDMETHOD(ComputeProfit)(TComputeProfitParams* pComputeProfitParams) PURE;
    STDMETHOD(SetTo)(CCOMContainer* pOtherCOMContainer) PURE;
    // Null for a type outside 0..3.
    STDMETHOD(get_ProfitAndLoss)(INT nPNLType, TProfitAndLoss** ppProfitAndLoss) PURE;
    STDMETHOD(get_NumberOfTrades)(INT* pVal) PURE;
    STDMETHOD(get_Profit)(DOUBLE* pVal) PURE;
    // The address of the loss threshold itself.
    STDMETHOD(get_LossThreshold)(float** ppLossThreshold) PURE;
    // The threshold becomes the integer at the address, converted to float.
    STDMETHOD(put_LossThreshold)(INT* pNewVal) PURE;
    // The rule's parameters into the kind's details record.
    STDMETHOD(GetDetails)(void* pDetails) PURE;
    STDMETHOD(Initialize)(TTradeSysData<float>* pTradeSysData) PURE;
    STDMETHOD(Randomize)() PURE;
    // S_OK when anything changed, S_FALSE when nothing did.
    STDMETHOD(Mutate)(TNNMutationParams* pNNMutationParams) PURE;
    STDMETHOD(Crossover)
    (CCOMContainer* pParent1COMContainer, CCOMContainer* pParent2COMContainer, DOUBLE dCrossoverRate) PURE;
    STDMETHOD(get_GenerationsSurvived)(INT* pVal) PURE;
    STDMETHOD(put_GenerationsSurvived)(INT newVal) PURE;
    // A type above 10 (negative ones too) does nothing.
    STDMETHOD(get_Rank)(INT nRankType, INT* pVal) PURE;
    STDMETHOD(put_Rank)(INT nRankType, INT newVal) PURE;
    STDMETHOD(IncrementGenerationsSurvived)(INT* pNewGensSurvived) PURE;
    STDMETHOD(NULLDataPointers)() PURE;
    // Linked to the record of the same type before it is handed out; null outside 0..3.
    STDMETHOD(get_Transactions)(INT nPNLType, TTransactionsGroup** ppTransactions) PURE;
    STDMETHOD(get_ProfitFactor)(DOUBLE* pVal) PURE;
    STDMETHOD(get_InitState)(INT* pVal) PURE;
};
