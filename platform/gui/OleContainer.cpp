#include "platform/gui/OleContainer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/core/File.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/OleDispatchDriver.h"
#include "platform/gui/SystemMetrics.h"

namespace {

// Every open site, for validating the pointers CWnd objects hold and for finding a window's site.
struct OleSiteTable {
    std::recursive_mutex mu;
    std::vector<COleControlSite*> open; // creation order
    std::set<COleControlSite*> live;
};
OleSiteTable& OleSites()
{
    static auto* t = new OleSiteTable; // outlives every window
    return *t;
}

bool IsLiveOleSite(COleControlSite* site)
{
    std::lock_guard lk(OleSites().mu);
    return OleSites().live.count(site) != 0;
}

void ReleaseOleWrapperSite(CWnd* wnd)
{
    auto* site = wnd->m_pCtrlSite;
    if (!site || !IsLiveOleSite(site)) return;
    ComPtr<IQxControlSite> hold(site);
    site->OnWrapperDestroyed(wnd);
}

// The dialog layer asks this layer for the controls its templates name by CLSID.
const bool g_oleHostingInstalled = [] {
    QxSetDialogControlFactory(&QxCreateDialogControl);
    QxSetControlSiteReleaser(&ReleaseOleWrapperSite);
    return true;
}();

// The persisted data of a template item: [WORD message][DWORD count][bytes]…
bool FindOlePersisted(const std::vector<BYTE>& data, std::vector<BYTE>& stream)
{
    size_t at = 0;
    while (at + 6 <= data.size()) {
        WORD message;
        DWORD count;
        std::memcpy(&message, &data[at], 2);
        std::memcpy(&count, &data[at + 2], 4);
        at += 6;
        if (count > data.size() - at) return false;
        if (message == WM_OCC_LOADFROMSTREAM || message == WM_OCC_LOADFROMSTREAM_EX) {
            stream.assign(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + count));
            return true;
        }
        at += count;
    }
    return false;
}

} // namespace

// ---- the site ---------------------------------------------------------------------------------------

COleControlSite::COleControlSite(HWND container, UINT id, REFCLSID clsid)
    : m_hWndContainer(container), m_nID(id), m_clsid(clsid)
{
    m_sink.site = this;
}

COleControlSite::~COleControlSite() = default;

COleControlSite* COleControlSite::Create(REFCLSID clsid, CWnd* wrapper, LPCSTR windowName, DWORD style,
                                         const RECT& rect, HWND container, UINT id, const BYTE* persist,
                                         size_t persistSize)
{
    if (!container || !::IsWindow(container)) return nullptr;
    if (wrapper && wrapper->m_hWnd) return nullptr;
    auto* site = new (std::nothrow) COleControlSite(container, id, clsid);
    if (!site) return nullptr;
    site->AddRef(); // the open site's own reference, until Close
    {
        std::lock_guard lk(OleSites().mu);
        OleSites().live.insert(site);
    }
    if (FAILED(site->Init(wrapper, windowName, style, rect, persist, persistSize))) {
        site->Close();
        return nullptr;
    }
    return site;
}

HRESULT COleControlSite::Init(CWnd* wrapper, LPCSTR windowName, DWORD style, const RECT& rect,
                              const BYTE* persist, size_t persistSize)
{
    HRESULT hr = CoCreateInstance(m_clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IQxOleControl,
                                  m_control.GetVoidAddressOf());
    if (FAILED(hr)) return hr;
    hr = m_control->QueryInterface(IID_IDispatch, m_dispatch.GetVoidAddressOf());
    if (FAILED(hr)) return hr;
    m_control->CtlGetMiscStatus(&m_dwMiscStatus);
    m_control->CtlSetClientSite(this);
    hr = persist ? m_control->CtlLoad(persist, static_cast<ULONG>(persistSize)) : m_control->CtlInitNew();
    if (FAILED(hr) && persist) m_control->CtlInitNew(); // unreadable data: a fresh control

    // The control may change the size it is given (a button keeps a minimum height, say).
    RECT r = rect;
    SIZEL extent = QxPixelsToHimetric(SIZE{rect.right - rect.left, rect.bottom - rect.top});
    if (SUCCEEDED(m_control->CtlSetExtent(&extent))) {
        const SIZE px = QxHimetricToPixels(extent);
        r.right = r.left + px.cx;
        r.bottom = r.top + px.cy;
    }

    // Events are heard from the start, so none fired while the window is made is lost.
    if (SUCCEEDED(m_control->CtlGetEventInterface(&m_iidEvents))) {
        ComPtr<IConnectionPointContainer> points;
        if (SUCCEEDED(m_control->QueryInterface(IID_IConnectionPointContainer, points.GetVoidAddressOf())) &&
            SUCCEEDED(points->FindConnectionPoint(m_iidEvents, &m_eventPoint)))
            m_eventPoint->Advise(static_cast<IDispatch*>(&m_sink), &m_dwCookie);
    }

    HWND hWnd = nullptr;
    hr = m_control->CtlCreateWindow(m_hWndContainer, &r, m_nID, style & ~WS_VISIBLE, &hWnd);
    if (FAILED(hr) || !hWnd) return FAILED(hr) ? hr : E_FAIL;
    m_hWnd = hWnd;
    {
        std::lock_guard lk(OleSites().mu);
        OleSites().open.push_back(this);
    }
    // A window name given by the creator becomes the control's caption (or its text).
    if (windowName && *windowName) {
        CComVariant text(windowName);
        if (FAILED(DispatchPutProperty(m_dispatch.Get(), DISPID_CAPTION, text)) &&
            FAILED(DispatchPutProperty(m_dispatch.Get(), DISPID_TEXT, text)))
            ::SetWindowText(m_hWnd, windowName);
    }
    if (wrapper) {
        if (!wrapper->Attach(m_hWnd)) return E_FAIL;
        m_pWndCtrl = wrapper;
    } else {
        auto own = std::make_unique<CWnd>();
        if (!own->Attach(m_hWnd)) return E_FAIL;
        m_pWndCtrl = own.release();
        m_bOwnsWrapper = true;
    }
    m_pWndCtrl->m_pCtrlSite = this;
    if (style & WS_VISIBLE) ::ShowWindow(m_hWnd, SW_SHOWNA);
    return S_OK;
}

COleControlSite* COleControlSite::FromWindow(HWND control)
{
    if (!control) return nullptr;
    std::lock_guard lk(OleSites().mu);
    for (COleControlSite* s : OleSites().open)
        if (s->m_hWnd == control) return s;
    return nullptr;
}

std::vector<COleControlSite*> COleControlSite::SitesOf(HWND container)
{
    std::vector<COleControlSite*> out;
    std::lock_guard lk(OleSites().mu);
    for (COleControlSite* s : OleSites().open)
        if (s->m_hWndContainer == container) out.push_back(s);
    return out;
}

STDMETHODIMP COleControlSite::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = (iid == IID_IUnknown || iid == IID_IQxControlSite) ? static_cast<IQxControlSite*>(this) : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) COleControlSite::AddRef()
{
    return ++m_refs;
}

STDMETHODIMP_(ULONG) COleControlSite::Release()
{
    const ULONG left = --m_refs;
    if (left == 0) {
        {
            std::lock_guard lk(OleSites().mu);
            OleSites().live.erase(this);
        }
        delete this;
    }
    return left;
}

STDMETHODIMP COleControlSite::GetAmbientProperty(DISPID id, VARIANT* out)
{
    if (!out) return E_POINTER;
    VariantInit(out);
    if (const auto it = m_ambient.find(id); it != m_ambient.end()) return VariantCopy(out, &it->second);
    CComVariant v;
    const auto flag = [&v](bool b) { v.vt = VT_BOOL, v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE; };
    switch (id) {
    case DISPID_AMBIENT_BACKCOLOR: v.vt = VT_UI4, v.ulVal = 0x80000000u | COLOR_BTNFACE; break;
    case DISPID_AMBIENT_FORECOLOR: v.vt = VT_UI4, v.ulVal = 0x80000000u | COLOR_WINDOWTEXT; break;
    case DISPID_AMBIENT_DISPLAYNAME: v = CComVariant(""); break;
    case DISPID_AMBIENT_LOCALEID: v.vt = VT_UI4, v.ulVal = 0x0409; break;
    case DISPID_AMBIENT_APPEARANCE: v.vt = VT_I2, v.iVal = 1; break;
    case DISPID_AMBIENT_TEXTALIGN: v.vt = VT_I2, v.iVal = 0; break;
    case DISPID_AMBIENT_USERMODE:
    case DISPID_AMBIENT_MESSAGEREFLECT:
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
    case DISPID_AMBIENT_AUTOCLIP: flag(true); break;
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_SHOWHATCHING: flag(false); break;
    case DISPID_AMBIENT_DISPLAYASDEFAULT: {
        const LRESULT def = ::SendMessage(m_hWndContainer, DM_GETDEFID, 0, 0);
        flag(HIWORD(def) == DC_HASDEFID && LOWORD(def) == m_nID);
        break;
    }
    case DISPID_AMBIENT_FONT: {
        // The container's font as a font object (the standard font when it has none).
        LOGFONT lf{};
        const auto font = reinterpret_cast<HFONT>(::SendMessage(m_hWndContainer, WM_GETFONT, 0, 0));
        IDispatch* disp = nullptr;
        if (font && ::GetObject(font, sizeof lf, &lf) == sizeof lf) {
            CString face;
            const FONTDESC d = QxFontDescFromLogFont(lf, face);
            OleCreateFontIndirect(&d, IID_IFontDisp, reinterpret_cast<void**>(&disp));
        } else {
            OleCreateFontIndirect(nullptr, IID_IFontDisp, reinterpret_cast<void**>(&disp));
        }
        if (!disp) return E_OUTOFMEMORY;
        v.vt = VT_DISPATCH, v.pdispVal = disp;
        break;
    }
    default: return DISP_E_MEMBERNOTFOUND;
    }
    return v.Detach(out);
}

STDMETHODIMP COleControlSite::GetContainerWindow(HWND* out)
{
    if (!out) return E_POINTER;
    *out = m_hWndContainer;
    return S_OK;
}

STDMETHODIMP COleControlSite::OnControlWindowDestroyed()
{
    // Destroyed with its parent (or by DestroyWindow): the control site ends with its window.
    Close();
    return S_OK;
}

void COleControlSite::SetAmbientProperty(DISPID id, const VARIANT& value)
{
    m_ambient[id] = value;
    if (m_control) m_control->CtlAmbientChanged(id);
}

void COleControlSite::SetContainerAmbientProperty(HWND container, DISPID id, const VARIANT& value)
{
    for (COleControlSite* s : SitesOf(container)) {
        ComPtr<IQxControlSite> hold(s);
        s->SetAmbientProperty(id, value);
    }
}

void COleControlSite::InvokeHelperV(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* params,
                                    va_list args)
{
    QxInvokeHelperV(m_dispatch.Get(), id, flags, vtRet, pvRet, params, args);
}

void COleControlSite::SetPropertyV(DISPID id, VARTYPE vt, va_list args)
{
    QxSetPropertyV(m_dispatch.Get(), id, vt, args);
}

void COleControlSite::GetProperty(DISPID id, VARTYPE vt, void* pvProp) const
{
    QxGetProperty(m_dispatch.Get(), id, vt, pvProp);
}

BOOL COleControlSite::AttachWrapper(CWnd* wrapper)
{
    if (!wrapper || wrapper->m_hWnd || !m_hWnd || m_bClosed) return FALSE;
    CWnd* old = std::exchange(m_pWndCtrl, nullptr);
    const bool owned = std::exchange(m_bOwnsWrapper, false);
    if (old) {
        old->m_pCtrlSite = nullptr;
        old->Detach();
        if (owned) delete old;
    }
    if (!wrapper->Attach(m_hWnd)) return FALSE;
    m_pWndCtrl = wrapper;
    wrapper->m_pCtrlSite = this;
    return TRUE;
}

void COleControlSite::OnWrapperDestroyed(CWnd* wrapper)
{
    if (wrapper != m_pWndCtrl) {
        wrapper->m_pCtrlSite = nullptr;
        return;
    }
    // The wrapper's own destructor deletes it: the site only lets go.
    m_bOwnsWrapper = false;
    Close();
}

void COleControlSite::Unregister()
{
    std::lock_guard lk(OleSites().mu);
    auto& open = OleSites().open;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void COleControlSite::Close()
{
    if (m_bClosed) return;
    m_bClosed = true;
    ComPtr<IQxControlSite> hold(this);
    Unregister();
    if (m_eventPoint) {
        if (m_dwCookie) m_eventPoint->Unadvise(m_dwCookie);
        m_eventPoint.Release();
    }
    if (CWnd* wrapper = std::exchange(m_pWndCtrl, nullptr)) {
        wrapper->m_pCtrlSite = nullptr;
        if (wrapper->m_hWnd && wrapper->m_hWnd == m_hWnd) wrapper->Detach();
        if (std::exchange(m_bOwnsWrapper, false)) delete wrapper;
    }
    if (m_control) m_control->CtlClose();
    m_hWnd = nullptr;
    m_dispatch.Release();
    m_control.Release();
    Release(); // the open site's own reference
}

std::vector<BYTE> COleControlSite::SaveControl() const
{
    std::vector<BYTE> out;
    HGLOBAL block = nullptr;
    if (!m_control || FAILED(m_control->CtlSave(&block, FALSE)) || !block) return out;
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    out.assign(p, p + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return out;
}

HRESULT COleControlSite::SinkInvoke(DISPID id, DISPPARAMS* params, EXCEPINFO* info, UINT* argErr)
{
    CWnd* container = CWnd::FromHandlePermanent(m_hWndContainer);
    if (!container) return S_OK;
    AFX_EVENT event{id, params, info, argErr};
    container->OnCmdMsg(m_nID, CN_EVENT, &event, nullptr);
    return event.m_hResult;
}

STDMETHODIMP COleControlSite::EventSink::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = (iid == IID_IUnknown || iid == IID_IDispatch || (iid == site->m_iidEvents && iid != GUID_NULL))
               ? static_cast<IDispatch*>(this)
               : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP COleControlSite::EventSink::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP COleControlSite::EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControlSite::EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP COleControlSite::EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                                VARIANT* result, EXCEPINFO* info, UINT* argErr)
{
    if (result) VariantInit(result);
    ComPtr<IQxControlSite> hold(site);
    return site->SinkInvoke(id, params, info, argErr);
}

// ---- dialog templates ---------------------------------------------------------------------------------

HWND QxCreateDialogControl(HWND dialog, const QxDialogItem& item, const RECT& pixels)
{
    CLSID clsid{};
    if (FAILED(CLSIDFromString(item.windowClass.c_str(), &clsid))) return nullptr;
    std::vector<BYTE> stream;
    const bool persisted = FindOlePersisted(item.data, stream);
    COleControlSite* site =
        COleControlSite::Create(clsid, nullptr, item.text.c_str(), item.style | WS_CHILD, pixels, dialog,
                                item.id, persisted ? stream.data() : nullptr, stream.size());
    if (!site) return nullptr;
    if (item.exStyle)
        ::SetWindowLongPtr(site->GetWindow(), GWL_EXSTYLE,
                           ::GetWindowLongPtr(site->GetWindow(), GWL_EXSTYLE) | item.exStyle);
    return site->GetWindow();
}

// ---- CWnd's hosting members -----------------------------------------------------------------------------

BOOL CWnd::CreateControl(REFCLSID clsid, LPCSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CFile* pPersist, BOOL bStorage, BSTR)
{
    if (!pParentWnd || !pParentWnd->m_hWnd || bStorage) return FALSE;
    std::vector<BYTE> persisted;
    if (pPersist) {
        try {
            const ULONGLONG left = pPersist->GetLength() - pPersist->GetPosition();
            persisted.resize(static_cast<size_t>(left));
            if (left) persisted.resize(pPersist->Read(persisted.data(), static_cast<UINT>(left)));
        } catch (const CException&) {
            return FALSE;
        }
    }
    COleControlSite* site =
        COleControlSite::Create(clsid, this, pszWindowName, dwStyle, rect, pParentWnd->m_hWnd, nID,
                                pPersist ? persisted.data() : nullptr, persisted.size());
    return site ? TRUE : FALSE;
}

BOOL CWnd::CreateControl(LPCSTR pszClass, LPCSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CFile* pPersist, BOOL bStorage, BSTR bstrLicKey)
{
    CLSID clsid{};
    if (!pszClass || FAILED(CLSIDFromString(pszClass, &clsid))) return FALSE;
    return CreateControl(clsid, pszWindowName, dwStyle, rect, pParentWnd, nID, pPersist, bStorage,
                         bstrLicKey);
}

namespace {
COleControlSite* RequireOleSite(const CWnd* wnd)
{
    COleControlSite* site = wnd->m_pCtrlSite;
    if (site && IsLiveOleSite(site)) return site;
    COleDispatchException e("The window hosts no control.", 0, 0);
    e.m_scError = E_NOINTERFACE;
    throw e;
}
} // namespace

void CWnd::SetProperty(LONG dwDispID, UINT vtProp, ...)
{
    COleControlSite* site = RequireOleSite(this);
    va_list args;
    va_start(args, vtProp);
    try {
        site->SetPropertyV(dwDispID, vtProp, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void CWnd::GetProperty(LONG dwDispID, USHORT vtProp, void* pvProp) const
{
    RequireOleSite(this)->GetProperty(dwDispID, vtProp, pvProp);
}

void CWnd::InvokeHelper(LONG dwDispID, WORD wFlags, USHORT vtRet, void* pvRet, const BYTE* pbParamInfo, ...)
{
    COleControlSite* site = RequireOleSite(this);
    va_list args;
    va_start(args, pbParamInfo);
    try {
        site->InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void CWnd::InvokeHelper(LONG dwDispID, WORD wFlags, USHORT vtRet, void* pvRet, const char* pszParamInfo, ...)
{
    COleControlSite* site = RequireOleSite(this);
    va_list args;
    va_start(args, pszParamInfo);
    try {
        site->InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, reinterpret_cast<const BYTE*>(pszParamInfo),
                            args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

IUnknown* CWnd::GetControlUnknown() const
{
    COleControlSite* site = m_pCtrlSite;
    return site && IsLiveOleSite(site) ? site->GetControl() : nullptr;
}
