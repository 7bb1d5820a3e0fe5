/*
 * Passes the calls of a COM interface on to one manager object, keeping C++ exceptions and the
 * host's module state apart from it. Initialize has to succeed first; until then forwarded calls
 * report S_OK without effect, so a caller can't tell from the result that nothing was done. The
 * version and the file path need no manager.
 */
#include "servers/zevaadvviews/ZEVAAdvViews.h"

#include "platform/core/Bstr.h"
#include "platform/module/ModuleState.h"
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"

CZEVAAdvViews::CZEVAAdvViews() = default;

CZEVAAdvViews::~CZEVAAdvViews()
{
    // The manager is destroyed here and not with the members, so that its teardown runs under this
    // module's state and an exception from it does not leave the destructor, which would end the
    // process.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    try {
        m_pImp.reset();
    } catch (...) {
        (void)m_pImp.release();
    }
}

template <class F> HRESULT CZEVAAdvViews::WithImp(F&& body)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ComBoundary([&]() -> HRESULT {
        if (!m_pImp) return S_OK;
        body(*m_pImp);
        return S_OK;
    });
}

STDMETHODIMP CZEVAAdvViews::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_IZEVAAdvViews ? S_OK : S_FALSE;
}

STDMETHODIMP CZEVAAdvViews::EnumConnectionPoints(IEnumConnectionPoints** out)
{
    // Enumeration is not offered; the one connection point is found by its interface id in
    // FindConnectionPoint.
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CZEVAAdvViews::FindConnectionPoint(REFIID iid, IConnectionPoint** out)
{
    CConnectionPoint* points[] = {&m_Events};
    return FindConnectionPointIn(points, 1, iid, out);
}

STDMETHODIMP CZEVAAdvViews::get_Version(double* pVersion)
{
    if (!pVersion) return E_POINTER;
    *pVersion = kZEVAAdvViewsVersion;
    return S_OK;
}

STDMETHODIMP CZEVAAdvViews::get_dllFilePath(BSTR* pDllFilePath)
{
    if (!pDllFilePath) return E_POINTER;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The path is looked up by the address of a function in this module, so it names the DLL and
    // not the host program. The caller owns the returned string.
    return ComBoundary([&]() -> HRESULT {
        *pDllFilePath =
            SysAllocString(GetModulePathOf(reinterpret_cast<const void*>(&GetZEVAAdvViewsModule)));
        return *pDllFilePath ? S_OK : E_OUTOFMEMORY;
    });
}

STDMETHODIMP CZEVAAdvViews::Initialize(HWND pParent, CTreeCtrlExt* pTreeCtrl, CWnd* pViewCtrl,
                                       CStaticExt* pMessageCtrl, CPortfolio* pPortfolio,
                                       CZEVAProgMngr* pProgramManager, CCOMContainer* pCOMContainer)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ComBoundary([&]() -> HRESULT {
        // Tested twice: here to spare later calls the lock, and again under it for a thread that
        // waited while another made the manager.
        if (m_pImp) return S_OK;
        CSingleLock lock(&m_Lock, TRUE);
        if (m_pImp) return S_OK;
        // Kept local until its own Initialize has succeeded, so other methods never meet a
        // half-made manager and a failed attempt can be repeated.
        std::unique_ptr<CZEVAAdvViewsImp> imp;
        try {
            imp = std::make_unique<CZEVAAdvViewsImp>();
        } catch (...) {
            // S_FALSE passes the SUCCEEDED test; a caller has to compare with S_OK to notice the
            // failure.
            return S_FALSE;
        }
        CWnd* parent = pParent ? CWnd::FromHandle(pParent) : nullptr;
        if (!imp->Initialize(parent, pTreeCtrl, pViewCtrl, pMessageCtrl, pPortfolio, pProgramManager,
                             pCOMContainer))
            return S_FALSE;
        m_pImp = std::move(imp);
        return S_OK;
    });
}

STDMETHODIMP CZEVAAdvViews::AddZEVAAdvViews(INT)
{
    return WithImp([&](CZEVAAdvViewsImp& imp) { imp.AddViews(); });
}

STDMETHODIMP CZEVAAdvViews::HandleTreeViewChanged(DWORD dwCurrentView)
{
    return WithImp([&](CZEVAAdvViewsImp& imp) { imp.SelectView(dwCurrentView, TRUE); });
}

STDMETHODIMP CZEVAAdvViews::GetHeaderText(DWORD dwView, BSTR* pText)
{
    if (!pText) return E_POINTER;
    return WithImp(
        [&](CZEVAAdvViewsImp& imp) { *pText = SysAllocString(imp.GetHeaderText(dwView).GetString()); });
}

STDMETHODIMP CZEVAAdvViews::Resize(INT nXDif, INT nYDif)
{
    return WithImp([&](CZEVAAdvViewsImp& imp) { imp.ResizeViews(nXDif, nYDif); });
}

STDMETHODIMP CZEVAAdvViews::get_Attached(LONG* pAttached)
{
    if (!pAttached) return E_POINTER;
    return WithImp([&](CZEVAAdvViewsImp& imp) { *pAttached = imp.GetAttached(); });
}

STDMETHODIMP CZEVAAdvViews::put_Attached(LONG newVal)
{
    return WithImp([&](CZEVAAdvViewsImp& imp) { imp.SetAttached(newVal); });
}

STDMETHODIMP CZEVAAdvViews::put_NetSpinPos(INT newVal)
{
    return WithImp([&](CZEVAAdvViewsImp& imp) { imp.PostShownSolution(newVal); });
}

STDMETHODIMP CZEVAAdvViews::LinkTradeSystem(CCOMContainer* pCOMContainer)
{
    return WithImp([&](CZEVAAdvViewsImp& imp) { imp.LinkTradeSystem(pCOMContainer); });
}

STDMETHODIMP CZEVAAdvViews::IsMyView(DWORD dwView, LONG* pIsMyView)
{
    if (!pIsMyView) return E_POINTER;
    *pIsMyView = 0;
    // Any nonzero answer becomes 1; the 0 set beforehand stands when there is no manager.
    return WithImp([&](CZEVAAdvViewsImp& imp) { *pIsMyView = imp.IsMyView(dwView) ? 1 : 0; });
}

STDMETHODIMP CZEVAAdvViews::ShowViewInfo(TViewRequest* pInfo)
{
    return WithImp([&](CZEVAAdvViewsImp& imp) { imp.ShowViewInfo(pInfo); });
}
