// ISynaptorData: a network training data set. The members the engine holder reads; the rest
// arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_ISynaptorData = QX_GUID("{EB8708C7-941D-40EB-9A3B-45B6AE3C0EEC}");
inline constexpr CLSID CLSID_SynaptorData = QX_GUID("{5755E2C4-C40E-4E61-BF0A-67D08369E1ED}");

struct ISynaptorData : IDispatch {
    QX_INTERFACE_IID(IID_ISynaptorData)
    STDMETHOD(get_DataEntries)(LONG* pEntries) PURE;
    STDMETHOD(get_DataFileLoc)(BSTR* pDataFileLoc) PURE;
    STDMETHOD(get_Symbol)(BSTR* pSymbol) PURE;
    // The bar times of the window (seconds since 1970), or null for a daily series.
    STDMETHOD(get_TimePtr)(LONGLONG** ppTimes) PURE;
};
