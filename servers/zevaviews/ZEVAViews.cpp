/*
 * Puts a COM interface in front of the view manager. Initialize creates the manager; the other
 * view calls go through WithImp, which sets the module state, forwards to the manager inside an
 * exception boundary and returns S_OK when there is none yet. The version and the file path are
 * answered without a manager.
 */
#include "servers/zevaviews/ZEVAViews.h"

#include "platform/core/Bstr.h"
#include "platform/module/ModuleState.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "servers/zevaviews/ZEVAViewsModule.h"

CZEVAViews::CZEVAViews() = default;

CZEVAViews::~CZEVAViews()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    try {
        m_pImp.reset();
    } catch (...) {
        m_pImp.release();
    }
}

template <class F> HRESULT CZEVAViews::WithImp(F&& body)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ComBoundary([&]() -> HRESULT {
        if (!m_pImp) return S_OK;
        body(*m_pImp);
        return S_OK;
    });
}

STDMETHODIMP CZEVAViews::Initialize(HWND pParent, CTreeCtrlExt* pTreeCtrl, CWnd* pViewCtrl,
                                    CChartCtrl* pChartCtrl, CStaticExt* pMessageCtrl, CPortfolio* pPortfolio,
                                    CZEVAProgMngr* pProgramManager, CCOMContainer* pCOMContainer)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ComBoundary([&]() -> HRESULT {
        if (m_pImp) return S_OK;
        CSingleLock lock(&m_Lock, TRUE);
        // Another caller may have made the manager while this one waited for the lock, so the
        // check is repeated before a second one is built.
        if (m_pImp) return S_OK;
        auto imp = std::make_unique<CZEVAViewsImp>();
        CWnd* parent = pParent ? CWnd::FromHandle(pParent) : nullptr;
        if (!imp->Create(parent, pTreeCtrl, pViewCtrl, pChartCtrl, pMessageCtrl, pPortfolio, pProgramManager,
                         pCOMContainer))
            return S_FALSE;
        // Kept only after Create succeeded. A failed manager is destroyed on the S_FALSE return,
        // so Initialize can be called again.
        m_pImp = std::move(imp);
        return S_OK;
    });
}

STDMETHODIMP CZEVAViews::AddZEVAViews(INT nViewConfiguration)
{
    return WithImp([&](CZEVAViewsImp& imp) { imp.AddViews(nViewConfiguration); });
}

STDMETHODIMP CZEVAViews::GetHeaderText(DWORD dwView, BSTR* pText)
{
    if (!pText) return E_POINTER;
    // The caller owns the returned BSTR and has to free it.
    return WithImp(
        [&](CZEVAViewsImp& imp) { *pText = SysAllocString(imp.GetHeaderText(dwView).GetString()); });
}

STDMETHODIMP CZEVAViews::HandleTreeViewChanged(DWORD dwCurrentView)
{
    return WithImp([&](CZEVAViewsImp& imp) { imp.HandleTreeViewChanged(dwCurrentView); });
}

STDMETHODIMP CZEVAViews::IsMyView(DWORD dwView, LONG* pIsMyView)
{
    if (!pIsMyView) return E_POINTER;
    *pIsMyView = 0;
    // The zero written above stands when there is no manager, so no view is claimed before
    // Initialize.
    return WithImp([&](CZEVAViewsImp&) { *pIsMyView = IsViewsServerId(dwView) ? 1 : 0; });
}

STDMETHODIMP CZEVAViews::LinkTradeSystem(CCOMContainer* pCOMContainer)
{
    return WithImp([&](CZEVAViewsImp& imp) { imp.LinkTradeSystem(pCOMContainer); });
}

STDMETHODIMP CZEVAViews::Resize(INT nXDif, INT nYDif)
{
    return WithImp([&](CZEVAViewsImp& imp) { imp.Resize(nXDif, nYDif); });
}

STDMETHODIMP CZEVAViews::put_OptimizedTraining(LONG newVal)
{
    return WithImp([&](CZEVAViewsImp& imp) { imp.SetOptimizedTraining(newVal); });
}

STDMETHODIMP CZEVAViews::get_Version(double* pVersion)
{
    if (!pVersion) return E_POINTER;
    *pVersion = kZEVAViewsVersion;
    return S_OK;
}

STDMETHODIMP CZEVAViews::get_dllFilePath(BSTR* pDllFilePath)
{
    if (!pDllFilePath) return E_POINTER;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ComBoundary([&]() -> HRESULT {
        // The address of a function inside this module identifies the module whose path is wanted.
        CString path = GetModulePathOf(reinterpret_cast<const void*>(&GetZEVAViewsModule));
        // Cuts "current directory" steps out of the path: "/a/./b" becomes "/a/b".
        path.Replace("/./", "/");
        path.Replace("\\.\\", "\\");
        *pDllFilePath = SysAllocString(path.GetString());
        // The path pointer is never null, so a null BSTR can only mean that the allocation failed.
        return *pDllFilePath ? S_OK : E_OUTOFMEMORY;
    });
}
