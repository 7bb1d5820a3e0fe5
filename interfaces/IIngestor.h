// IIngestor: fills a Data object with one security's price history from a CSV price file or a
// MetaStock folder.
#pragma once

#include "platform/core/Dispatch.h"

class CCOMContainer;
class CIQFeedData;
#include "interfaces/TProxySettings.h" // stConnectionParams

inline constexpr GUID LIBID_INGESTORCOMLib = QX_GUID("{3014B7AA-18DA-461C-9E65-8308AC860B86}");
inline constexpr IID IID_IIngestor = QX_GUID("{F25BB2DB-CA1C-4798-BBDB-31EE3F760E5E}");
inline constexpr CLSID CLSID_Ingestor = QX_GUID("{CB8E4D08-AB16-4DE2-AA6E-CB1F509D546C}");

// IngestorConstants: the columns of a price file that are recognised.
enum IngestorConstants : int { MAX_COLUMNS = 15 };

enum : DISPID {
    DISPID_INGESTOR_GetFinancialData = 1,
    DISPID_INGESTOR_Version,
    DISPID_INGESTOR_dllFilePath,
    DISPID_INGESTOR_IsMetaStockData,
    DISPID_INGESTOR_UsingAdjClose,
    DISPID_INGESTOR_ShowMessages,
    DISPID_INGESTOR_ValidateData,
};

struct IIngestor : IDispatch {
    QX_INTERFACE_IID(IID_IIngestor)
    // pDataProvider is the IQFeed client object when sProviderType is 1.
    STDMETHOD(GetFinancialData)
    (int nDataType, CCOMContainer* pCOMContainer, stConnectionParams* pConnectionParams,
     CIQFeedData* pDataProvider, SHORT sProviderType) PURE;
    STDMETHOD(get_Version)(double* pVal) PURE;
    STDMETHOD(get_dllFilePath)(BSTR* pVal) PURE;
    STDMETHOD(get_IsMetaStockData)(LONG* pVal) PURE;
    STDMETHOD(get_UsingAdjClose)(LONG* pVal) PURE;
    STDMETHOD(put_ShowMessages)(LONG newVal) PURE;
    STDMETHOD(put_ValidateData)(LONG newVal) PURE;
};
