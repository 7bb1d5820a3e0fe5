// ITradeSystemBase: a trade system, the genetic trainer of a population of trade signals of one
// kind. Its clients and the server share one process: the archive, the parameters, containers,
// times, the parent window and the program manager are passed as in-process pointers, and the
// pointers it hands out point into the engine and stay valid while the engine lives.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_ITradeSystemBase = QX_GUID("{A98D6108-5D3F-4D24-B443-808F5A94BDD0}");
inline constexpr IID IID_ITradeSystemGN = QX_GUID("{F1671D7B-F8B3-40D1-B31C-BEC14C1CCFF7}");
inline constexpr IID IID_ITradeSystemMA = QX_GUID("{E1453DCB-2B37-4CB1-8AB6-E22CCC8E9964}");
inline constexpr IID DIID__ITradeSystemBaseEvents = QX_GUID("{966FE961-76F4-46D3-805D-853E4BE96666}");
inline constexpr IID DIID__ITradeSystemMAEvents = QX_GUID("{2C4D4BBB-B051-4440-8A1C-823D6F24FA38}");
inline constexpr IID DIID__ITradeSystemGNEvents = QX_GUID("{E41A1026-816E-4513-BB65-132D100186AF}");
inline constexpr CLSID CLSID_TradeSystemGN = QX_GUID("{53927FA5-A71C-412D-9BA5-23938B625E30}");
inline constexpr CLSID CLSID_TradeSystemMA = QX_GUID("{E5D2A2F8-F401-43AE-8266-51196CC365B2}");
inline constexpr CLSID CLSID_TradeSystemBase = QX_GUID("{E9194484-2899-413E-A401-315E94ECED3A}");

class CArchive;
class CBaseProgMgr;
class CCOMContainer;
class CTime;
class CTimeSpan;
struct TTradeSysParams;

// The trade-system type codes of TradeSystemType.
inline constexpr int kTradeSystemTypeMA = 0;
inline constexpr int kTradeSystemTypeGN = 1;

// Dispatch ids, in the interface's member order; a property's get and put share one.
enum eTradeSystemDispId {
    DISPID_TSY_IsTraining = 1,
    DISPID_TSY_Generations,
    DISPID_TSY_Reset,
    DISPID_TSY_ConfidenceLevel,
    DISPID_TSY_GetBestSignal,
    DISPID_TSY_Serialize,
    DISPID_TSY_TradeSystemParams,
    DISPID_TSY_Initialize,
    DISPID_TSY_Train,
    DISPID_TSY_StopTraining,
    DISPID_TSY_SetTo,
    DISPID_TSY_StartedTrainingTime,
    DISPID_TSY_ElapsedTime,
    DISPID_TSY_TotalTrainTime,
    DISPID_TSY_ID,
    DISPID_TSY_SetSignalTo,
    DISPID_TSY_TradeSystemType,
    DISPID_TSY_SetParentWnd,
    DISPID_TSY_AttachProgramManager,
    DISPID_TSY_WasEarlyStop,
    DISPID_TSY_CanTrain,
    DISPID_TSY_Clear,
    DISPID_TSY_LoadDataFile,
    DISPID_TSY_TargetCPUUsagePercent,
};

struct ITradeSystemBase : IDispatch {
    QX_INTERFACE_IID(IID_ITradeSystemBase)
    STDMETHOD(get_IsTraining)(LONG* pIsTraining) PURE;
    STDMETHOD(get_Generations)(INT* pGenerations) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(get_ConfidenceLevel)(DOUBLE* pConfidenceLevel) PURE;
    // S_OK when a signal in the caller's container received the best signal.
    STDMETHOD(GetBestSignal)(CCOMContainer* pCOMContainer) PURE;
    // S_FALSE when the engine's section reported a failure; archive errors pass to the caller.
    STDMETHOD(Serialize)(CArchive* pArchive) PURE;
    STDMETHOD(get_TradeSystemParams)(TTradeSysParams** ppTradeSystemParams) PURE;
    STDMETHOD(put_TradeSystemParams)(TTradeSysParams* pTradeSystemParams) PURE;
    STDMETHOD(Initialize)(TTradeSysParams* pTradeSystemParams) PURE;
    STDMETHOD(Train)() PURE;
    STDMETHOD(StopTraining)(LONG bWaitTillStopped) PURE;
    // Not implemented: E_NOTIMPL.
    STDMETHOD(SetTo)(CCOMContainer* pOtherCOMContainer) PURE;
    STDMETHOD(get_StartedTrainingTime)(CTime** ppStartedTrainingTime) PURE;
    STDMETHOD(get_ElapsedTime)(CTimeSpan** ppElapsedTime) PURE;
    STDMETHOD(get_TotalTrainTime)(CTimeSpan** ppTotalTrainTime) PURE;
    STDMETHOD(get_ID)(ULONGLONG* pID) PURE;
    // Not implemented: E_NOTIMPL.
    STDMETHOD(SetSignalTo)(INT nIndex, CCOMContainer* pOtherCOMContainer) PURE;
    // 0 moving average, 1 network; needs no engine.
    STDMETHOD(get_TradeSystemType)(INT* pTradeSystemType) PURE;
    STDMETHOD(SetParentWnd)(HWND* pParentWnd) PURE;
    STDMETHOD(AttachProgramManager)(CBaseProgMgr* pProgramManager) PURE;
    STDMETHOD(get_WasEarlyStop)(LONG* pWasEarlyStop) PURE;
    STDMETHOD(get_CanTrain)(LONG* pCanTrain) PURE;
    STDMETHOD(Clear)() PURE;
    STDMETHOD(LoadDataFile)(BSTR bstrDataFilePath, INT* pDataLoadingCode) PURE;
    // A fraction of the machine's processor capacity, 1.0 = all.
    STDMETHOD(get_TargetCPUUsagePercent)(DOUBLE* pTargetCPUUsagePercent) PURE;
    STDMETHOD(put_TargetCPUUsagePercent)(DOUBLE newVal) PURE;
};

struct ITradeSystemMA : ITradeSystemBase {
    QX_INTERFACE_IID(IID_ITradeSystemMA)
};

struct ITradeSystemGN : ITradeSystemBase {
    QX_INTERFACE_IID(IID_ITradeSystemGN)
};
