// CZEVATools: the tools server's object. It makes the hidden tool host once and hands every call
// to it; before the host exists each method does nothing and answers S_OK.
#pragma once

#include <memory>

#include "foundation/system/DispatchTable.h"
#include "interfaces/IZEVATools.h"
#include "platform/core/ComConnectionPoint.h"
#include "platform/core/ComModule.h"
#include "platform/core/Sync.h"

class CZEVAToolsImp;

class CZEVATools : public CComTableDispatchObject<IZEVATools, ISupportErrorInfo, IConnectionPointContainer> {
public:
    CZEVATools();
    ~CZEVATools() override;

    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

    STDMETHODIMP get_Version(double* pVersion) override;
    STDMETHODIMP get_dllFilePath(BSTR* pDllFilePath) override;
    STDMETHODIMP Initialize(HWND pParent, CTreeCtrlExt* pTreeCtrl, CWnd* pViewCtrl, CStaticExt* pMessageCtrl,
                            CPortfolio* pPortfolio, CZEVAProgMngr* pProgramManager,
                            CCOMContainer* pCOMContainer) override;
    STDMETHODIMP AddToolViews(INT nViewConfiguration) override;
    STDMETHODIMP HandleTreeViewChanged(DWORD dwCurrentView) override;
    STDMETHODIMP GetHeaderText(DWORD dwView, BSTR* pText) override;
    STDMETHODIMP Resize(INT nXDif, INT nYDif) override;
    STDMETHODIMP ShowViewInfo(TViewRequest* pInfo) override;
    STDMETHODIMP ActivateWebBrowser(LONG bActivate) override;
    STDMETHODIMP get_IsBrowserAvailable(LONG* pIsBrowserAvailable) override;
    STDMETHODIMP put_URL(BSTR newVal) override;
    STDMETHODIMP IsMyView(DWORD dwView, LONG* pIsMyView) override;

    CZEVAToolsImp* GetImp() const { return m_pImp; }

private:
    // Runs body on the host under the module's state as an exception boundary; S_OK without a host.
    template <class F> HRESULT WithImp(F&& body);

    CCriticalSection m_Lock; // serialises the creation of the host
    CZEVAToolsImp* m_pImp = nullptr;
    CConnectionPoint m_Events{this, DIID__IZEVAToolsEvents};
};
