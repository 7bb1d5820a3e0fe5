// CFundamentalData: the fundamental data object of one prediction file. UpdateData checks and
// starts a worker that fills a fresh stock analysis record from a quote and the key statistics
// page, commits it under the object lock and fires DataRetrieved. The worker holds a reference
// to the object until the event has been fired, so a caller's last release never waits.
#pragma once

#include <atomic>

#include "foundation/analysis/StockAnalysis.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/system/DispatchTable.h"
#include "interfaces/IFundamentalData.h"
#include "platform/core/ComConnectionPoint.h"
#include "platform/core/ComModule.h"
#include "platform/core/Sync.h"

inline constexpr const char* kFundamentalDataTask = "Tickerbook.dll (Update Fundamental Data)";
constexpr int kFundamentalDataVersion = 4;

class CFundamentalData : public CComTableDispatchObject<IFundamentalData, IConnectionPointContainer> {
public:
    CFundamentalData();
    ~CFundamentalData() override;

    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

    STDMETHODIMP ClearValues() override;
    STDMETHODIMP UpdateData(BSTR bstrStockSymbol, CCOMContainer* pCOMContainer,
                            stConnectionParams* pConnectionParams, LONG bForceUpdate, int* pSuccess) override;
    STDMETHODIMP Serialize(CArchive* pArchive) override;
    STDMETHODIMP get_CurrentToBookRatio(double* pVal) override;
    STDMETHODIMP put_CurrentToBookRatio(double newVal) override;
    STDMETHODIMP get_LastUpdate(LONGLONG* pVal) override;
    STDMETHODIMP put_LastUpdate(LONGLONG newVal) override;
    STDMETHODIMP get_PERatio(double* pVal) override;
    STDMETHODIMP put_PERatio(double newVal) override;
    STDMETHODIMP get_IsAvailable(LONG* pVal) override;
    STDMETHODIMP get_AnalysisResults(CStockAnalysis** pVal) override;

    int GetUpdateStatus() const { return UpdateStatus; }
    int IsBusy() const { return Busy; }

private:
    static UINT UpdateThread(LPVOID param);
    // The worker's steps; 1 after a commit.
    int RunUpdate();
    void Commit(const CStockAnalysis& fresh, int quoteReceived);
    void FireDataRetrieved(int success);
    // The loaded security is no longer the one the update was started for.
    BOOL LoadedSecurityChanged() const;

    CCriticalSection m_Lock;
    CConnectionPoint m_Events{this, DIID__IFundamentalDataEvents};

    std::atomic<int> Busy{0};
    CCOMContainer* COMContainer = nullptr;
    stConnectionParams* ConnectionParams = nullptr;
    CWebLinks WebLinks;
    CString UpdateSymbol;
    CStockAnalysis Analysis;
    double CurrentToBookRatio = 0;
    double PERatio = 0;
    int UpdateStatus = 1;
    __time64_t LastUpdate = 0;
};

HRESULT CreateFundamentalData(CComServerModule* module, IUnknown* outer, REFIID iid, void** out);
