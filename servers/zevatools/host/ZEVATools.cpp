#include "servers/zevatools/host/ZEVATools.h"

#include "foundation/base/SafeArray.h"
#include "foundation/files/PathHelpers.h"
#include "platform/core/Bstr.h"
#include "platform/module/ModuleState.h"
#include "servers/zevatools/host/ToolFactories.h"
#include "servers/zevatools/host/ZEVAToolsImp.h"

namespace {

// The members of IZEVATools by dispatch id; the ones whose parameters automation has no form
// for (unsigned view ids, the view request record) are early-bound only.
#define DISP_ENTRY(member, name, kind)                                                                       \
    DispatchEntry<&IZEVATools::member>(DISPID_ZEVATOOLS_##name, #name, kind)
#define DISP_GET(name) DISP_ENTRY(get_##name, name, DISPATCH_PROPERTYGET)
#define DISP_PUT(name) DISP_ENTRY(put_##name, name, DISPATCH_PROPERTYPUT)
#define DISP_METHOD(name) DISP_ENTRY(name, name, DISPATCH_METHOD)
const TDispatchMember<IZEVATools> kZEVAToolsDispatch[] = {
    DISP_GET(Version),
    DISP_GET(dllFilePath),
    DISP_METHOD(Initialize),
    DISP_METHOD(AddToolViews),
    DISP_METHOD(Resize),
    DISP_METHOD(ActivateWebBrowser),
    DISP_GET(IsBrowserAvailable),
    DISP_PUT(URL),
};
#undef DISP_METHOD
#undef DISP_PUT
#undef DISP_GET
#undef DISP_ENTRY

} // namespace

CZEVATools::CZEVATools() : CComTableDispatchObject(kZEVAToolsDispatch) {}

CZEVATools::~CZEVATools()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SafeDelete(m_pImp);
}

STDMETHODIMP CZEVATools::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_IZEVATools ? S_OK : S_FALSE;
}

STDMETHODIMP CZEVATools::EnumConnectionPoints(IEnumConnectionPoints** out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CZEVATools::FindConnectionPoint(REFIID iid, IConnectionPoint** out)
{
    CConnectionPoint* points[] = {&m_Events};
    return FindConnectionPointIn(points, 1, iid, out);
}

template <class F> HRESULT CZEVATools::WithImp(F&& body)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ComBoundary([&]() -> HRESULT {
        if (!m_pImp) return S_OK;
        return body(*m_pImp);
    });
}

STDMETHODIMP CZEVATools::get_Version(double* pVersion)
{
    if (!pVersion) return E_POINTER;
    *pVersion = 1.6;
    return S_OK;
}

STDMETHODIMP CZEVATools::get_dllFilePath(BSTR* pDllFilePath)
{
    if (!pDllFilePath) return E_POINTER;
    *pDllFilePath = SysAllocString(GetModulePathOf(reinterpret_cast<const void*>(&CreateZEVAToolsImpObject)));
    return *pDllFilePath ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CZEVATools::Initialize(HWND pParent, CTreeCtrlExt* pTreeCtrl, CWnd* pViewCtrl,
                                    CStaticExt* pMessageCtrl, CPortfolio* pPortfolio,
                                    CZEVAProgMngr* pProgramManager, CCOMContainer* pCOMContainer)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ComBoundary([&]() -> HRESULT {
        if (m_pImp) return S_OK;
        CSingleLock lock(&m_Lock, TRUE);
        if (m_pImp) return S_OK;
        if (!CreateZEVAToolsImpObject(&m_pImp)) return S_FALSE;
        CWnd* parent = pParent ? CWnd::FromHandle(pParent) : nullptr;
        if (m_pImp->Initialize(parent, pTreeCtrl, pViewCtrl, pMessageCtrl, pPortfolio, pProgramManager,
                               pCOMContainer) == 0) {
            SafeDelete(m_pImp);
            return S_FALSE;
        }
        return S_OK;
    });
}

STDMETHODIMP CZEVATools::AddToolViews(INT nViewConfiguration)
{
    return WithImp([&](CZEVAToolsImp& imp) {
        imp.AddToolViews(nViewConfiguration);
        return S_OK;
    });
}

STDMETHODIMP CZEVATools::HandleTreeViewChanged(DWORD dwCurrentView)
{
    return WithImp([&](CZEVAToolsImp& imp) {
        imp.HandleTreeViewChanged(dwCurrentView);
        return S_OK;
    });
}

STDMETHODIMP CZEVATools::GetHeaderText(DWORD dwView, BSTR* pText)
{
    return WithImp([&](CZEVAToolsImp&) {
        if (!pText) return E_POINTER;
        *pText = SysAllocString(CZEVAToolsImp::GetHeaderText(dwView).GetString());
        return *pText ? S_OK : E_OUTOFMEMORY;
    });
}

STDMETHODIMP CZEVATools::Resize(INT nXDif, INT nYDif)
{
    return WithImp([&](CZEVAToolsImp& imp) {
        imp.Resize(nXDif, nYDif);
        return S_OK;
    });
}

STDMETHODIMP CZEVATools::ShowViewInfo(TViewRequest* pInfo)
{
    return WithImp([&](CZEVAToolsImp& imp) {
        imp.ShowViewInfo(pInfo);
        return S_OK;
    });
}

STDMETHODIMP CZEVATools::ActivateWebBrowser(LONG bActivate)
{
    return WithImp([&](CZEVAToolsImp& imp) {
        imp.ActivateWebBrowser(bActivate);
        return S_OK;
    });
}

STDMETHODIMP CZEVATools::get_IsBrowserAvailable(LONG* pIsBrowserAvailable)
{
    return WithImp([&](CZEVAToolsImp& imp) {
        if (!pIsBrowserAvailable) return E_POINTER;
        *pIsBrowserAvailable = imp.IsBrowserAvailable();
        return S_OK;
    });
}

STDMETHODIMP CZEVATools::put_URL(BSTR newVal)
{
    return WithImp([&](CZEVAToolsImp& imp) {
        imp.SetURL(CString(newVal ? newVal : ""));
        return S_OK;
    });
}

STDMETHODIMP CZEVATools::IsMyView(DWORD dwView, LONG* pIsMyView)
{
    if (!pIsMyView) return E_POINTER;
    *pIsMyView = 0;
    return WithImp([&](CZEVAToolsImp&) {
        *pIsMyView = CZEVAToolsImp::IsMyView(dwView);
        return S_OK;
    });
}
