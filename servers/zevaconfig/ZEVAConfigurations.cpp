/*
 * Forwards COM calls to one CZEVAConfigImp, the window host that does the real work. Initialize
 * builds the host under a lock; until then the forwarding methods answer S_OK without acting.
 * WithImp holds their common steps: switch to this module's state, stop exceptions at the COM
 * boundary and look for the host. GetHeaderText and IsMyView clear their out parameter before
 * that, so it is defined even without a host.
 */
#include "servers/zevaconfig/ZEVAConfigurations.h"

#include "platform/core/Bstr.h"
#include "platform/module/ModuleState.h"
#include "servers/zevaconfig/EditConfigBase.h"
#include "servers/zevaconfig/ZEVAConfigImp.h"

CZEVAConfigurations::CZEVAConfigurations() = default;

CZEVAConfigurations::~CZEVAConfigurations()
{
    // The host's window goes down with this object, so the module's state has to be current while
    // it is destroyed.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    try {
        m_pImp.reset();
    } catch (...) {
        m_pImp.release();
    }
}

STDMETHODIMP CZEVAConfigurations::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_IZEVAConfigurations ? S_OK : S_FALSE;
}

STDMETHODIMP CZEVAConfigurations::EnumConnectionPoints(IEnumConnectionPoints** out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CZEVAConfigurations::FindConnectionPoint(REFIID iid, IConnectionPoint** out)
{
    CConnectionPoint* points[] = {&m_Events};
    return FindConnectionPointIn(points, 1, iid, out);
}

template <class F> HRESULT CZEVAConfigurations::WithImp(F&& body)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ComBoundary([&]() -> HRESULT {
        if (!m_pImp) return S_OK;
        return body(*m_pImp);
    });
}

STDMETHODIMP CZEVAConfigurations::Initialize(HWND pParent, CTreeCtrlExt* pTreeCtrl, CWnd* pViewCtrl,
                                             CStaticExt* pMessageCtrl, CZEVAProgMngr* pProgramManager,
                                             CCOMContainer* pCOMContainer)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ComBoundary([&]() -> HRESULT {
        CSingleLock lock(&m_Lock, TRUE);
        if (m_pImp) return S_OK;
        m_pImp = std::make_unique<CZEVAConfigImp>();
        CWnd* parent = pParent ? CWnd::FromHandle(pParent) : nullptr;
        // S_FALSE still passes SUCCEEDED(), so a caller must compare with S_OK to notice that the
        // window was not made, as happens with a null pParent.
        return m_pImp->Create(parent, pTreeCtrl, pViewCtrl, pMessageCtrl, pProgramManager, pCOMContainer) == 1
                   ? S_OK
                   : S_FALSE;
    });
}

STDMETHODIMP CZEVAConfigurations::AddConfigViews(INT nViewConfiguration)
{
    return WithImp([&](CZEVAConfigImp& imp) {
        imp.AddConfigViews(nViewConfiguration);
        return S_OK;
    });
}

STDMETHODIMP CZEVAConfigurations::HandleTreeViewChanged(DWORD dwCurrentView)
{
    return WithImp([&](CZEVAConfigImp& imp) {
        imp.HandleTreeViewChanged(dwCurrentView);
        return S_OK;
    });
}

STDMETHODIMP CZEVAConfigurations::GetHeaderText(DWORD dwView, BSTR* pText)
{
    if (!pText) return E_POINTER;
    *pText = nullptr;
    return WithImp([&](CZEVAConfigImp&) {
        *pText = SysAllocString(CZEVAConfigImp::GetHeaderText(dwView).GetString());
        // Null means a failed allocation, since an empty CString still gives a zero-length BSTR.
        // The caller frees the string, as COM convention has it.
        return *pText ? S_OK : E_OUTOFMEMORY;
    });
}

STDMETHODIMP CZEVAConfigurations::Resize(INT nXDif, INT nYDif)
{
    return WithImp([&](CZEVAConfigImp& imp) {
        imp.Resize(nXDif, nYDif);
        return S_OK;
    });
}

STDMETHODIMP CZEVAConfigurations::LinkTradeSystem(CCOMContainer* pCOMContainer)
{
    return WithImp([&](CZEVAConfigImp& imp) {
        imp.LinkTradeSystem(pCOMContainer);
        return S_OK;
    });
}

STDMETHODIMP CZEVAConfigurations::IsMyView(DWORD dwView, LONG* pIsMyView)
{
    if (!pIsMyView) return E_POINTER;
    *pIsMyView = 0;
    // The test is static, yet it waits for a host: before Initialize even 0x00050001 (group 1,
    // item 5) answers 0.
    return WithImp([&](CZEVAConfigImp&) {
        *pIsMyView = CZEVAConfigImp::IsMyView(dwView) ? 1 : 0;
        return S_OK;
    });
}
