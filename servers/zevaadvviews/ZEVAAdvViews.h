// CZEVAAdvViews: the advanced views server's object. Initialize makes the view manager once;
// every other method hands its call to the manager and does nothing before it exists. The object
// offers a connection point for its event interface, on which nothing is fired.
#pragma once

#include <memory>

#include "interfaces/IZEVAAdvViews.h"
#include "platform/core/ComConnectionPoint.h"
#include "platform/core/ComModule.h"
#include "platform/core/Sync.h"

class CZEVAAdvViewsImp;

class CZEVAAdvViews
    : public CComEarlyBoundObject<IZEVAAdvViews, ISupportErrorInfo, IConnectionPointContainer> {
public:
    CZEVAAdvViews();
    ~CZEVAAdvViews() override;

    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

    STDMETHODIMP get_Version(double* pVersion) override;
    STDMETHODIMP get_dllFilePath(BSTR* pDllFilePath) override;
    STDMETHODIMP Initialize(HWND pParent, CTreeCtrlExt* pTreeCtrl, CWnd* pViewCtrl, CStaticExt* pMessageCtrl,
                            CPortfolio* pPortfolio, CZEVAProgMngr* pProgramManager,
                            CCOMContainer* pCOMContainer) override;
    STDMETHODIMP AddZEVAAdvViews(INT nViewConfiguration) override;
    STDMETHODIMP HandleTreeViewChanged(DWORD dwCurrentView) override;
    STDMETHODIMP GetHeaderText(DWORD dwView, BSTR* pText) override;
    STDMETHODIMP Resize(INT nXDif, INT nYDif) override;
    STDMETHODIMP get_Attached(LONG* pAttached) override;
    STDMETHODIMP put_Attached(LONG newVal) override;
    STDMETHODIMP put_NetSpinPos(INT newVal) override;
    STDMETHODIMP LinkTradeSystem(CCOMContainer* pCOMContainer) override;
    STDMETHODIMP IsMyView(DWORD dwView, LONG* pIsMyView) override;
    STDMETHODIMP ShowViewInfo(TViewRequest* pInfo) override;

    CZEVAAdvViewsImp* GetImp() const { return m_pImp.get(); }

private:
    // Runs body on the manager under the module's state as an exception boundary; S_OK without one.
    template <class F> HRESULT WithImp(F&& body);

    CCriticalSection m_Lock; // serialises the creation of the manager
    std::unique_ptr<CZEVAAdvViewsImp> m_pImp;
    CConnectionPoint m_Events{this, DIID__IZEVAAdvViewsEvents};
};
