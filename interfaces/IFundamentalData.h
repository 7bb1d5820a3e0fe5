// IFundamentalData: the fundamental data of one prediction file's security: a stock analysis
// record filled from a quote and the key statistics page, the ratios derived from them and the
// time of the last update. Updates run on a worker; DataRetrieved (dispid 1, one VT_I4: 1 when
// new values were stored) follows each one on that worker's thread.
#pragma once

#include "interfaces/TProxySettings.h" // stConnectionParams
#include "platform/core/Dispatch.h"

class CArchive;
class CCOMContainer;
class CStockAnalysis;

inline constexpr IID IID_IFundamentalData = QX_GUID("{4FC97E97-81FF-4E9B-BED2-A58C6237B17B}");
inline constexpr IID DIID__IFundamentalDataEvents = QX_GUID("{7A42908D-AB36-4C28-BF5F-1DEE80DC5A88}");
inline constexpr CLSID CLSID_FundamentalData = QX_GUID("{0E00FEF9-5369-4500-A5B6-37D6F2BDBCE3}");

// What UpdateData writes to pSuccess.
enum eFundamentalDataError : int {
    eFDEFailed = 0,
    eFDESucceeded = 1,
    eFDENotAvailable = 2,
    eFDEAlreadyUpToDate = 3,
    eFDEBusy = 4,
};

enum : DISPID {
    DISPID_FUNDAMENTALDATA_ClearValues = 1,
    DISPID_FUNDAMENTALDATA_UpdateData,
    DISPID_FUNDAMENTALDATA_Serialize,
    DISPID_FUNDAMENTALDATA_CurrentToBookRatio,
    DISPID_FUNDAMENTALDATA_LastUpdate,
    DISPID_FUNDAMENTALDATA_PERatio,
    DISPID_FUNDAMENTALDATA_IsAvailable,
    DISPID_FUNDAMENTALDATA_AnalysisResults,
};

inline constexpr DISPID DISPID_FUNDAMENTALDATAEVENTS_DataRetrieved = 1;

struct IFundamentalData : IDispatch {
    QX_INTERFACE_IID(IID_IFundamentalData)
    STDMETHOD(ClearValues)() PURE;
    // S_OK when a worker was started; S_FALSE with the reason in *pSuccess otherwise. The
    // container and the connection record stay the caller's until DataRetrieved has arrived.
    STDMETHOD(UpdateData)
    (BSTR bstrStockSymbol, CCOMContainer* pCOMContainer, stConnectionParams* pConnectionParams,
     LONG bForceUpdate, int* pSuccess) PURE;
    STDMETHOD(Serialize)(CArchive* pArchive) PURE;
    STDMETHOD(get_CurrentToBookRatio)(double* pVal) PURE;
    STDMETHOD(put_CurrentToBookRatio)(double newVal) PURE;
    // Seconds since 1970; 0 when never updated.
    STDMETHOD(get_LastUpdate)(LONGLONG* pVal) PURE;
    STDMETHOD(put_LastUpdate)(LONGLONG newVal) PURE;
    STDMETHOD(get_PERatio)(double* pVal) PURE;
    STDMETHOD(put_PERatio)(double newVal) PURE;
    STDMETHOD(get_IsAvailable)(LONG* pVal) PURE;
    // The object's own record, valid for as long as the object lives; read by its named members.
    STDMETHOD(get_AnalysisResults)(CStockAnalysis** pVal) PURE;
};
