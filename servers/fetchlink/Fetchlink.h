// CFetchlink: the COM face of the retrieval engine. Every member forwards to the engine, which the
// object owns through a shared_ptr so that a running download keeps it alive after the object goes.
#pragma once

#include <memory>
#include <mutex>

#include "foundation/system/DispatchTable.h"
#include "interfaces/IFetchlink.h"
#include "platform/core/ComModule.h"

class CFetchlinkImp;

constexpr double kFetchlinkVersion = 3.47;

class CFetchlink : public CComTableDispatchObject<IFetchlink, ISupportErrorInfo> {
public:
    CFetchlink();
    ~CFetchlink() override;

    // Null when the engine could not be allocated: every member then answers E_OUTOFMEMORY.
    CFetchlinkImp* GetImp() const { return m_pImp.get(); }

    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

    STDMETHODIMP get_StockSymbol(BSTR* pStockSymbol) override;
    STDMETHODIMP put_StockSymbol(BSTR newVal) override;
    STDMETHODIMP get_FilePath(BSTR* pFilePath) override;
    STDMETHODIMP put_FilePath(BSTR newVal) override;
    STDMETHODIMP get_RetrieveEntries(SHORT* pRetrieveEntries) override;
    STDMETHODIMP put_RetrieveEntries(SHORT newVal) override;
    STDMETHODIMP Initialize(CWnd* pNotifyWnd, LONG nRetrieveEntries, SHORT eDataProvider, BSTR bstrFilePath,
                            stFetchlinkUpdateParams* pAutoUpdateParams) override;
    STDMETHODIMP RetrieveData() override;
    STDMETHODIMP get_Initialized(LONG* pInitialized) override;
    STDMETHODIMP get_MaxThreads(SHORT* pMaxThreads) override;
    STDMETHODIMP put_MaxThreads(SHORT newVal) override;
    STDMETHODIMP get_DataProvider(SHORT* pDataProvider) override;
    STDMETHODIMP put_DataProvider(SHORT newVal) override;
    STDMETHODIMP RetrieveDataNow() override;
    STDMETHODIMP put_UseProgressDlg(LONG newVal) override;
    STDMETHODIMP get_Version(double* pVersion) override;
    STDMETHODIMP get_dllFilePath(BSTR* pVal) override;
    STDMETHODIMP GetDataProviders(SHORT nProviderCount, CWnd* pProviderCB) override;
    STDMETHODIMP MergeDataFiles(CCOMContainer* pCOMContainer, BSTR bstrMergeFileLoc, LONG* pSuccess) override;
    STDMETHODIMP GetIntradayData(TFinancialQuote* pQuote) override;
    STDMETHODIMP GetQuote(SHORT sDataProvider, stConnectionParams* pConnectionParams,
                          TFinancialQuote* pQuote) override;
    STDMETHODIMP get_InvalidSymbol(LONG* pInvalidSymbol) override;
    STDMETHODIMP AttachDataProviderPtr(SHORT sDataProvider, CIQFeedData* pDataProviderPtr) override;
    STDMETHODIMP AutoUpdateDataFile(stFetchlinkUpdateParams* pUpdateParams) override;
    STDMETHODIMP DoesDataNeedUpdating(stFetchlinkUpdateParams* pUpdateParams) override;

private:
    // Initialize, GetQuote and GetIntradayData run one at a time.
    std::mutex m_Lock;
    std::shared_ptr<CFetchlinkImp> m_pImp;
};

HRESULT CreateFetchlink(CComServerModule* module, IUnknown* outer, REFIID iid, void** out);
