// CZEVAConfigurations: the configuration server's object. It makes the hidden page host once and
// hands every call to it; before the host exists each method does nothing and answers S_OK.
#pragma once

#include <memory>

#include "interfaces/IZEVAConfigurations.h"
#include "platform/core/ComConnectionPoint.h"
#include "platform/core/ComModule.h"
#include "platform/core/Sync.h"

class CZEVAConfigImp;

class CZEVAConfigurations
    : public CComEarlyBoundObject<IZEVAConfigurations, ISupportErrorInfo, IConnectionPointContainer> {
public:
    CZEVAConfigurations();
    ~CZEVAConfigurations() override;

    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

    STDMETHODIMP Initialize(HWND pParent, CTreeCtrlExt* pTreeCtrl, CWnd* pViewCtrl, CStaticExt* pMessageCtrl,
                            CZEVAProgMngr* pProgramManager, CCOMContainer* pCOMContainer) override;
    STDMETHODIMP AddConfigViews(INT nViewConfiguration) override;
    STDMETHODIMP HandleTreeViewChanged(DWORD dwCurrentView) override;
    STDMETHODIMP GetHeaderText(DWORD dwView, BSTR* pText) override;
    STDMETHODIMP Resize(INT nXDif, INT nYDif) override;
    STDMETHODIMP LinkTradeSystem(CCOMContainer* pCOMContainer) override;
    STDMETHODIMP IsMyView(DWORD dwView, LONG* pIsMyView) override;

    CZEVAConfigImp* GetImp() const { return m_pImp.get(); }

private:
    // Runs body on the host under the module's state as an exception boundary; S_OK without a host.
    template <class F> HRESULT WithImp(F&& body);

    CCriticalSection m_Lock; // serialises the creation of the host
    std::unique_ptr<CZEVAConfigImp> m_pImp;
    CConnectionPoint m_Events{this, DIID__IZEVAConfigurationsEvents};
};
