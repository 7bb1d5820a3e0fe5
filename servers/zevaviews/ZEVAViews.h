// CZEVAViews: the views server's object. Initialize makes the view manager once; every other
// method hands its call to the manager and does nothing before it exists.
#pragma once

#include <memory>

#include "interfaces/IZEVAViews.h"
#include "platform/core/ComModule.h"
#include "platform/core/Sync.h"

class CZEVAViewsImp;

class CZEVAViews : public CComEarlyBoundObject<IZEVAViews> {
public:
    CZEVAViews();
    ~CZEVAViews() override;

    STDMETHODIMP AddZEVAViews(INT nViewConfiguration) override;
    STDMETHODIMP GetHeaderText(DWORD dwView, BSTR* pText) override;
    STDMETHODIMP HandleTreeViewChanged(DWORD dwCurrentView) override;
    STDMETHODIMP Initialize(HWND pParent, CTreeCtrlExt* pTreeCtrl, CWnd* pViewCtrl, CChartCtrl* pChartCtrl,
                            CStaticExt* pMessageCtrl, CPortfolio* pPortfolio, CZEVAProgMngr* pProgramManager,
                            CCOMContainer* pCOMContainer) override;
    STDMETHODIMP IsMyView(DWORD dwView, LONG* pIsMyView) override;
    STDMETHODIMP LinkTradeSystem(CCOMContainer* pCOMContainer) override;
    STDMETHODIMP Resize(INT nXDif, INT nYDif) override;
    STDMETHODIMP put_OptimizedTraining(LONG newVal) override;
    STDMETHODIMP get_Version(double* pVersion) override;
    STDMETHODIMP get_dllFilePath(BSTR* pDllFilePath) override;

    CZEVAViewsImp* GetImp() const { return m_pImp.get(); }

private:
    // Runs body on the manager under the module's state as an exception boundary; S_OK without one.
    template <class F> HRESULT WithImp(F&& body);

    CCriticalSection m_Lock; // serialises the creation of the manager
    std::unique_ptr<CZEVAViewsImp> m_pImp;
};
