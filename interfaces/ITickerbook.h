// ITickerbook: the security data object. The members the engine holder reads; the rest arrive
// with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_ITickerbook = QX_GUID("{4081D122-F6B9-4BEA-B4D4-34F813C18C4B}");
inline constexpr CLSID CLSID_Tickerbook = QX_GUID("{D38BA29D-7AF0-471D-A07F-2C5241AB3337}");

struct ITickerbook : IDispatch {
    QX_INTERFACE_IID(IID_ITickerbook)
    STDMETHOD(get_StockSymbol)(BSTR* pStockSymbol) PURE;
    STDMETHOD(get_SecuritysName)(BSTR* pSecuritysName) PURE;
    STDMETHOD(get_Notes)(BSTR* pNotes) PURE;
    STDMETHOD(get_DataFileLoc)(BSTR* pDataFileLoc) PURE;
    STDMETHOD(get_IsIntradayData)(LONG* pIsIntradayData) PURE;
    STDMETHOD(get_IntradayInterval)(INT* pIntradayInterval) PURE;
};
