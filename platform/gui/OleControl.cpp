#include "platform/gui/OleControl.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gui/Dialogs_p.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"

namespace {

// Control windows to their controls, for the control's window procedure.
struct OleControlTable {
    std::mutex mu;
    std::unordered_map<HWND, COleControl*> map;
};
OleControlTable& OleControls()
{
    static auto* t = new OleControlTable; // outlives every window
    return *t;
}

const char kOleControlClass[] = "QxOleControl";

// Keeps a reference-counted control alive while its window handles a message; a control that
// was never counted (a test's object on the stack) is left alone.
struct OleKeepAlive {
    explicit OleKeepAlive(COleControl* c) : control(c->RefCount() > 0 ? c : nullptr)
    {
        if (control) control->AddRef();
    }
    ~OleKeepAlive()
    {
        if (control) control->Release();
    }
    OleKeepAlive(const OleKeepAlive&) = delete;
    OleKeepAlive& operator=(const OleKeepAlive&) = delete;
    COleControl* control;
};

} // namespace

LRESULT CALLBACK QxControlWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    COleControl* control = COleControl::FromControlWindow(hWnd);
    if (!control) return ::DefWindowProc(hWnd, message, wParam, lParam);
    OleKeepAlive alive(control);
    const LRESULT result = AfxCallWndProc(control, hWnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        {
            std::lock_guard lk(OleControls().mu);
            OleControls().map.erase(hWnd);
        }
        control->m_hWnd = nullptr;
        control->m_pfnSuper = nullptr;
        control->m_pToolTip.reset();
        control->m_nLastHit = -1;
        if (IQxControlSite* site = control->m_pClientSite) {
            ComPtr<IQxControlSite> hold(site);
            site->OnControlWindowDestroyed();
        }
    }
    return result;
}

// A hosted control that has the keyboard sees its keys before its container's dialog and
// accelerators do, whatever object the container bound to its window (a button control presses
// itself on Enter, where the dialog would press its default button).
BOOL QxOleControlPreTranslate(MSG* msg)
{
    if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    COleControl* control = COleControl::FromControlWindow(msg->hwnd);
    if (!control) return FALSE;
    OleKeepAlive alive(control);
    return control->PreTranslateMessage(msg);
}

namespace {
LPCSTR OleControlClassName()
{
    static const char* const name = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &QxControlWndProc;
        wc.lpszClassName = kOleControlClass;
        RegisterClassEx(&wc);
        return kOleControlClass;
    }();
    return name;
}
} // namespace

BEGIN_MESSAGE_MAP(COleControl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_ENABLE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SETTEXT, &COleControl::OnSetText)
ON_MESSAGE(WM_GETTEXT, &COleControl::OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, &COleControl::OnGetTextLength)
ON_MESSAGE(WM_GETFONT, &COleControl::OnGetFont)
END_MESSAGE_MAP()

const AFX_DISPMAP* COleControl::GetThisDispatchMap()
{
    static const AFX_DISPMAP_ENTRY entries[] = {{nullptr, 0, VT_EMPTY, nullptr, nullptr, nullptr, 0}};
    static const AFX_DISPMAP map{nullptr, entries};
    return &map;
}

const AFX_DISPMAP* COleControl::GetDispatchMap() const
{
    return GetThisDispatchMap();
}

COleControl::COleControl()
    : m_clrBackColor(0x80000000u | COLOR_WINDOW), m_clrForeColor(0x80000000u | COLOR_WINDOWTEXT)
{
    m_cxExtent = QxPixelsToHimetric(SIZE{100, 50});
}

COleControl::~COleControl()
{
    DestroyControlWindow();
    if (m_pClientSite) std::exchange(m_pClientSite, nullptr)->Release();
    if (m_module) m_module->Unlock();
}

// ---- COM -------------------------------------------------------------------------------------------

STDMETHODIMP COleControl::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || (iid == m_iidPrimary && iid != GUID_NULL))
        *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IQxOleControl)
        *out = static_cast<IQxOleControl*>(this);
    else if (iid == IID_IConnectionPointContainer)
        *out = static_cast<IConnectionPointContainer*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) COleControl::AddRef()
{
    return ++m_refs;
}

STDMETHODIMP_(ULONG) COleControl::Release()
{
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

void COleControl::AttachModule(CComServerModule* module)
{
    if (m_module || !module) return;
    m_module = module;
    m_module->Lock();
}

STDMETHODIMP COleControl::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP COleControl::GetTypeInfo(UINT, LCID, ITypeInfo** out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

namespace {
const AFX_DISPMAP_ENTRY* FindOleDispEntry(const AFX_DISPMAP* map, DISPID id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e && e->lpszName; ++e)
            if (e->lDispID == id) return e;
    return nullptr;
}
} // namespace

STDMETHODIMP COleControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (const AFX_DISPMAP* map = GetDispatchMap(); map && ids[i] == DISPID_UNKNOWN;
             map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
            for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e && e->lpszName; ++e)
                if (names[i] && strcasecmp(names[i], e->lpszName) == 0) {
                    ids[i] = e->lDispID;
                    break;
                }
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

STDMETHODIMP COleControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO* exception, UINT* argError)
{
    const AFX_DISPMAP_ENTRY* e = FindOleDispEntry(GetDispatchMap(), id);
    if (!e) return DISP_E_MEMBERNOTFOUND;
    const UINT args = params ? params->cArgs : 0;
    return qxdisp::Guard(exception, [&]() -> HRESULT {
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (!e->pfnPut) return DISP_E_MEMBERNOTFOUND;
            if (args < 1) return DISP_E_BADPARAMCOUNT;
            return e->pfnPut(this, &params->rgvarg[0], e->vt);
        }
        if (e->pfnGet && (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) {
            if (args != 0) return DISP_E_BADPARAMCOUNT;
            return e->pfnGet(this, result, e->vt);
        }
        if (e->pfnCall && (flags & DISPATCH_METHOD)) return e->pfnCall(this, params, result, e->vt, argError);
        return DISP_E_MEMBERNOTFOUND;
    });
}

STDMETHODIMP COleControl::EnumConnectionPoints(IEnumConnectionPoints** out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::FindConnectionPoint(REFIID iid, IConnectionPoint** out)
{
    CConnectionPoint* points[] = {m_eventPoint.get()};
    return FindConnectionPointIn(points, m_eventPoint ? 1 : 0, iid, out);
}

// ---- the hosting protocol ------------------------------------------------------------------------

STDMETHODIMP COleControl::CtlSetClientSite(IQxControlSite* site)
{
    if (site) site->AddRef();
    if (IQxControlSite* old = std::exchange(m_pClientSite, site)) old->Release();
    OnSetClientSite();
    return S_OK;
}

STDMETHODIMP COleControl::CtlGetMiscStatus(DWORD* status)
{
    if (!status) return E_POINTER;
    *status = GetMiscStatus();
    return S_OK;
}

STDMETHODIMP COleControl::CtlGetClassID(CLSID* clsid)
{
    return GetClassID(clsid);
}

STDMETHODIMP COleControl::CtlGetEventInterface(IID* iid)
{
    if (!iid) return E_POINTER;
    *iid = m_iidEvents;
    return m_eventPoint ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP COleControl::CtlInitNew()
{
    OnResetState();
    m_bInitialized = TRUE;
    m_bModified = FALSE;
    return S_OK;
}

BOOL COleControl::LoadWith(CPropExchange& px)
{
    try {
        DoPropExchange(&px);
    } catch (...) {
        // What the exchange could not read is not half loaded: every property starts afresh.
        OnResetState();
        m_bInitialized = TRUE;
        return FALSE;
    }
    m_bInitialized = TRUE;
    m_bModified = FALSE;
    if (m_hWnd) {
        OnFontChanged();
        InvalidateControl();
    }
    return TRUE;
}

STDMETHODIMP COleControl::CtlLoad(const BYTE* data, ULONG size)
{
    if (!data && size) return E_POINTER;
    CStreamPropExchange px(data, size);
    return LoadWith(px) ? S_OK : E_FAIL;
}

STDMETHODIMP COleControl::CtlSave(HGLOBAL* out, BOOL clearDirty)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    CStreamPropExchange px;
    try {
        DoPropExchange(&px);
    } catch (...) {
        return E_FAIL;
    }
    const std::vector<BYTE>& bytes = px.GetBytes();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return E_OUTOFMEMORY;
    if (!bytes.empty()) {
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    *out = block;
    if (clearDirty) m_bModified = FALSE;
    return S_OK;
}

STDMETHODIMP COleControl::CtlLoadKeyed(IPropertyBag* bag)
{
    if (!bag) return E_POINTER;
    CKeyedPropExchange px(bag, TRUE);
    return LoadWith(px) ? S_OK : E_FAIL;
}

STDMETHODIMP COleControl::CtlSaveKeyed(IPropertyBag* bag, BOOL clearDirty)
{
    if (!bag) return E_POINTER;
    CKeyedPropExchange px(bag, FALSE);
    try {
        DoPropExchange(&px);
    } catch (...) {
        return E_FAIL;
    }
    if (clearDirty) m_bModified = FALSE;
    return S_OK;
}

STDMETHODIMP COleControl::CtlIsDirty()
{
    return m_bModified ? S_OK : S_FALSE;
}

STDMETHODIMP COleControl::CtlSetExtent(SIZEL* himetric)
{
    if (!himetric) return E_POINTER;
    SIZEL proposed = *himetric;
    if (!OnSetExtent(&proposed)) return E_FAIL;
    m_cxExtent = proposed;
    *himetric = proposed;
    return S_OK;
}

STDMETHODIMP COleControl::CtlGetExtent(SIZEL* himetric)
{
    if (!himetric) return E_POINTER;
    *himetric = m_cxExtent;
    return S_OK;
}

STDMETHODIMP COleControl::CtlCreateWindow(HWND parent, const RECT* rect, UINT id, DWORD style, HWND* out)
{
    if (!rect || !out) return E_POINTER;
    *out = nullptr;
    if (!CreateControlWindow(parent, CRect(*rect), id, style)) return E_FAIL;
    *out = m_hWnd;
    return S_OK;
}

STDMETHODIMP COleControl::CtlGetWindow(HWND* out)
{
    if (!out) return E_POINTER;
    *out = m_hWnd;
    return m_hWnd ? S_OK : E_FAIL;
}

STDMETHODIMP COleControl::CtlDraw(HDC dc, const RECT* bounds)
{
    if (!dc || !bounds) return E_POINTER;
    CDC* pDC = CDC::FromHandle(dc);
    if (!pDC) return E_INVALIDARG;
    DrawContent(pDC, CRect(*bounds));
    return S_OK;
}

STDMETHODIMP COleControl::CtlAmbientChanged(DISPID id)
{
    OnAmbientPropertyChange(id);
    return S_OK;
}

STDMETHODIMP COleControl::CtlFreezeEvents(BOOL freeze)
{
    m_nFreezeEvents += freeze ? 1 : (m_nFreezeEvents > 0 ? -1 : 0);
    OnFreezeEvents(freeze);
    return S_OK;
}

STDMETHODIMP COleControl::CtlClose()
{
    // The object may end with the site's reference, so it keeps one of its own meanwhile.
    ComPtr<IQxOleControl> self(static_cast<IQxOleControl*>(this));
    DestroyControlWindow();
    if (IQxControlSite* site = std::exchange(m_pClientSite, nullptr)) site->Release();
    return S_OK;
}

COleControl* COleControl::FromControlWindow(HWND hWnd)
{
    if (!hWnd) return nullptr;
    std::lock_guard lk(OleControls().mu);
    const auto it = OleControls().map.find(hWnd);
    return it == OleControls().map.end() ? nullptr : it->second;
}

// ---- set-up ---------------------------------------------------------------------------------------

void COleControl::InitializeIIDs(const IID* piidPrimary, const IID* piidEvents)
{
    if (piidPrimary) m_iidPrimary = *piidPrimary;
    if (piidEvents) {
        m_iidEvents = *piidEvents;
        m_eventPoint =
            std::make_unique<CConnectionPoint>(static_cast<IConnectionPointContainer*>(this), m_iidEvents);
    }
}

void COleControl::SetInitialSize(int cx, int cy)
{
    m_cxExtent = QxPixelsToHimetric(SIZE{cx, cy});
}

// ---- overridables ---------------------------------------------------------------------------------

void COleControl::OnDraw(CDC*, const CRect&, const CRect&) {}

void COleControl::DoPropExchange(CPropExchange* pPX)
{
    ExchangeVersion(pPX, 0x00010000);
    ExchangeExtent(pPX);
    ExchangeStockProps(pPX);
}

void COleControl::OnResetState()
{
    CResetPropExchange px;
    try {
        DoPropExchange(&px);
    } catch (...) {
        // A reset that raises leaves what it set; there is nothing older to go back to.
    }
}

DWORD COleControl::GetMiscStatus()
{
    DWORD status = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                   OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
    if (m_bSimpleFrame) status |= OLEMISC_SIMPLEFRAME;
    return status;
}

DWORD COleControl::GetControlFlags()
{
    return clipPaintDC;
}

HRESULT COleControl::GetClassID(LPCLSID pclsid)
{
    if (!pclsid) return E_POINTER;
    *pclsid = GUID_NULL;
    return E_NOTIMPL;
}

BOOL COleControl::OnSetExtent(LPSIZEL)
{
    return TRUE;
}

void COleControl::OnAmbientPropertyChange(DISPID dispid)
{
    if (dispid == DISPID_UNKNOWN || dispid == DISPID_AMBIENT_BACKCOLOR ||
        dispid == DISPID_AMBIENT_FORECOLOR || dispid == DISPID_AMBIENT_USERMODE ||
        dispid == DISPID_AMBIENT_FONT)
        InvalidateControl();
}

void COleControl::OnSetClientSite() {}
void COleControl::OnFreezeEvents(BOOL) {}

void COleControl::OnEnabledChanged()
{
    InvalidateControl();
}

void COleControl::OnFontChanged()
{
    InvalidateControl();
}

void COleControl::OnTextChanged()
{
    InvalidateControl();
}

void COleControl::OnForeColorChanged()
{
    InvalidateControl();
}

void COleControl::OnBackColorChanged()
{
    InvalidateControl();
}

void COleControl::OnBorderStyleChanged()
{
    InvalidateControl();
}

void COleControl::OnAppearanceChanged()
{
    InvalidateControl();
}

INT_PTR COleControl::OnToolHitTest(CPoint, TOOLINFO*) const
{
    return -1;
}

// ---- the window -----------------------------------------------------------------------------------

void COleControl::ControlCreateHook(HWND hWnd, void* context)
{
    auto* self = static_cast<COleControl*>(context);
    self->m_hWnd = hWnd;
    {
        std::lock_guard lk(OleControls().mu);
        OleControls().map[hWnd] = self;
    }
    const auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&QxControlWndProc)));
    self->m_pfnSuper = previous == &QxControlWndProc ? nullptr : previous;
}

BOOL COleControl::CreateControlWindow(HWND hWndParent, const CRect& rcPos, UINT nID, DWORD dwStyle)
{
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, rcPos.left, rcPos.top, rcPos.Width(), rcPos.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    if (!hWndParent) return FALSE;
    CREATESTRUCT cs{nullptr,
                    nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)),
                    hWndParent,
                    rcPos.Height(),
                    rcPos.Width(),
                    rcPos.top,
                    rcPos.left,
                    static_cast<LONG>(dwStyle | WS_CHILD),
                    m_strText.GetString(),
                    nullptr,
                    0};
    if (!PreCreateWindow(cs)) return FALSE;
    m_bSubclassed = cs.lpszClass && strcasecmp(cs.lpszClass, kOleControlClass) != 0;
    const LPCSTR cls = m_bSubclassed ? cs.lpszClass : OleControlClassName();
    m_rcLastPos = rcPos;
    m_nLastId = nID;
    m_dwLastStyle = static_cast<DWORD>(cs.style);
    OleKeepAlive alive(this);
    QxSetCreateWindowHook(&COleControl::ControlCreateHook, this);
    const HWND hWnd =
        ::CreateWindowEx(cs.dwExStyle, cls, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                         cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    QxSetCreateWindowHook(nullptr, nullptr);
    if (!hWnd) return FALSE;
    if (m_bSubclassed && !m_bEnabled) ::EnableWindow(hWnd, FALSE);
    return TRUE;
}

void COleControl::DestroyControlWindow()
{
    const HWND hWnd = m_hWnd;
    if (!hWnd) return;
    if (::GetWindowThreadProcessId(hWnd, nullptr) == QxCurrentThreadId()) ::DestroyWindow(hWnd);
    if (m_hWnd == hWnd) { // a window of another thread: let go of it
        std::lock_guard lk(OleControls().mu);
        OleControls().map.erase(hWnd);
        m_hWnd = nullptr;
    }
}

void COleControl::RecreateControlWindow()
{
    if (!m_hWnd) return;
    const HWND parent = ::GetParent(m_hWnd);
    CRect rc;
    GetRectInContainer(&rc);
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(m_hWnd));
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE));
    IQxControlSite* site = m_pClientSite;
    if (site) site->AddRef();
    // The site hears of the old window's end; the control stays its control.
    m_pClientSite = nullptr;
    DestroyControlWindow();
    m_pClientSite = site;
    CreateControlWindow(parent, rc, id, style);
}

void COleControl::GetControlSize(int* pcx, int* pcy) const
{
    const SIZE px = QxHimetricToPixels(m_cxExtent);
    if (pcx) *pcx = px.cx;
    if (pcy) *pcy = px.cy;
}

BOOL COleControl::SetControlSize(int cx, int cy)
{
    SIZEL hm = QxPixelsToHimetric(SIZE{cx, cy});
    if (FAILED(CtlSetExtent(&hm))) return FALSE;
    if (m_hWnd) {
        const SIZE px = QxHimetricToPixels(hm);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, px.cx, px.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL COleControl::GetRectInContainer(LPRECT lpRect) const
{
    if (!lpRect || !m_hWnd) return FALSE;
    ::GetWindowRect(m_hWnd, lpRect);
    if (const HWND parent = ::GetParent(m_hWnd)) {
        POINT tl{lpRect->left, lpRect->top}, br{lpRect->right, lpRect->bottom};
        ::ScreenToClient(parent, &tl);
        ::ScreenToClient(parent, &br);
        *lpRect = RECT{tl.x, tl.y, br.x, br.y};
    }
    return TRUE;
}

void COleControl::InvalidateControl(LPCRECT lpRect, BOOL bErase)
{
    if (m_hWnd) ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void COleControl::Refresh()
{
    if (!m_hWnd) return;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
}

void COleControl::DrawContent(CDC* pDC, const CRect& rc)
{
    const int saved = pDC->SaveDC();
    OnDraw(pDC, rc, rc);
    pDC->RestoreDC(saved);
}

void COleControl::OnPaint()
{
    // A system window paints itself (an owner-drawn one through the reflected draw-item message).
    if (m_bSubclassed) {
        Default();
        return;
    }
    PAINTSTRUCT ps{};
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (!dc) return;
    CRect bounds;
    ::GetClientRect(m_hWnd, &bounds);
    if (CDC* pDC = CDC::FromHandle(dc)) {
        const int saved = pDC->SaveDC();
        OnDraw(pDC, bounds, CRect(ps.rcPaint));
        pDC->RestoreDC(saved);
    }
    ::EndPaint(m_hWnd, &ps);
}

BOOL COleControl::OnEraseBkgnd(CDC* pDC)
{
    // A system window draws its own background; the control's own class paints it all in OnDraw.
    if (m_bSubclassed) return static_cast<BOOL>(Default());
    (void)pDC;
    return TRUE;
}

void COleControl::OnSize(UINT, int cx, int cy)
{
    Default();
    m_cxExtent = QxPixelsToHimetric(SIZE{cx, cy});
}

LRESULT COleControl::OnSetText(WPARAM, LPARAM lParam)
{
    const LRESULT result = Default(); // the window keeps the text too (a system button shows it)
    const CString text(reinterpret_cast<LPCSTR>(lParam));
    if (text != m_strText) {
        m_strText = text;
        SetModifiedFlag();
        OnTextChanged();
    }
    return result;
}

LRESULT COleControl::OnGetText(WPARAM wParam, LPARAM lParam)
{
    auto* buffer = reinterpret_cast<LPSTR>(lParam);
    if (!buffer || wParam == 0) return 0;
    const size_t n = std::min(static_cast<size_t>(m_strText.GetLength()), static_cast<size_t>(wParam) - 1);
    std::memcpy(buffer, m_strText.GetString(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT COleControl::OnGetTextLength(WPARAM, LPARAM)
{
    return m_strText.GetLength();
}

LRESULT COleControl::OnGetFont(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(m_font.GetFontHandle());
}

void COleControl::OnEnable(BOOL bEnable)
{
    Default();
    if (!!bEnable != !!m_bEnabled) {
        m_bEnabled = bEnable ? TRUE : FALSE;
        SetModifiedFlag();
        OnEnabledChanged();
    }
}

void COleControl::OnDestroy()
{
    Default();
}

// ---- stock properties ------------------------------------------------------------------------------

void COleControl::SetBackColor(OLE_COLOR color)
{
    if (color == m_clrBackColor) return;
    m_clrBackColor = color;
    SetModifiedFlag();
    OnBackColorChanged();
}

void COleControl::SetForeColor(OLE_COLOR color)
{
    if (color == m_clrForeColor) return;
    m_clrForeColor = color;
    SetModifiedFlag();
    OnForeColorChanged();
}

void COleControl::SetEnabled(BOOL bEnabled)
{
    bEnabled = bEnabled ? TRUE : FALSE;
    if (bEnabled == m_bEnabled) return;
    m_bEnabled = bEnabled;
    if (m_hWnd) ::EnableWindow(m_hWnd, bEnabled);
    SetModifiedFlag();
    OnEnabledChanged();
}

BSTR COleControl::GetText() const
{
    return SysAllocStringLen(m_strText.GetString(), static_cast<UINT>(m_strText.GetLength()));
}

void COleControl::SetText(LPCSTR pszText)
{
    const CString text(pszText);
    if (text == m_strText) return;
    if (m_hWnd) {
        ::SendMessage(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()));
        return;
    }
    m_strText = text;
    SetModifiedFlag();
    OnTextChanged();
}

IDispatch* COleControl::GetFont() const
{
    return m_font.GetFontDispatch();
}

void COleControl::SetFont(IDispatch* pFontDisp)
{
    m_font.SetFontDispatch(pFontDisp);
    SetModifiedFlag();
    OnFontChanged();
}

CFont* COleControl::SelectStockFont(CDC* pDC)
{
    return m_font.Select(pDC);
}

CFont* COleControl::SelectFontObject(CDC* pDC, CFontHolder& fontHolder)
{
    return fontHolder.Select(pDC);
}

void COleControl::SetBorderStyle(short sBorderStyle)
{
    if (sBorderStyle == m_sBorderStyle) return;
    m_sBorderStyle = sBorderStyle;
    SetModifiedFlag();
    OnBorderStyleChanged();
}

void COleControl::SetAppearance(short sAppearance)
{
    if (sAppearance == m_sAppearance) return;
    m_sAppearance = sAppearance;
    SetModifiedFlag();
    OnAppearanceChanged();
}

DWORD COleControl::GetStockPropMask() const
{
    DWORD mask = 0;
    for (const AFX_DISPMAP* map = GetDispatchMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e && e->lpszName; ++e)
            mask |= e->dwStockMask;
    return mask;
}

void COleControl::GetNotSupported()
{
    ThrowError(CTL_E_GETNOTSUPPORTED, "Property is write-only.");
}

void COleControl::SetNotSupported()
{
    ThrowError(CTL_E_SETNOTSUPPORTED, "Property is read-only.");
}

void COleControl::ThrowError(SCODE sc, LPCSTR pszDescription, UINT nHelpID)
{
    COleDispatchException e(pszDescription ? pszDescription : "", nHelpID, 0);
    e.m_scError = sc;
    throw e;
}

// ---- ambient properties ----------------------------------------------------------------------------

BOOL COleControl::GetAmbientProperty(DISPID dispid, VARTYPE vtProp, void* pvProp)
{
    if (!m_pClientSite || !pvProp) return FALSE;
    CComVariant value;
    if (FAILED(m_pClientSite->GetAmbientProperty(dispid, &value))) return FALSE;
    if (vtProp != VT_VARIANT && vtProp != value.vt && FAILED(value.ChangeType(vtProp))) return FALSE;
    return SUCCEEDED(StoreDispatchResult(value, vtProp, pvProp));
}

OLE_COLOR COleControl::AmbientBackColor()
{
    OLE_COLOR c = 0;
    return GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, VT_COLOR, &c) ? c : GetSysColor(COLOR_WINDOW);
}

OLE_COLOR COleControl::AmbientForeColor()
{
    OLE_COLOR c = 0;
    return GetAmbientProperty(DISPID_AMBIENT_FORECOLOR, VT_COLOR, &c) ? c : GetSysColor(COLOR_WINDOWTEXT);
}

CString COleControl::AmbientDisplayName()
{
    BSTR name = nullptr;
    if (!GetAmbientProperty(DISPID_AMBIENT_DISPLAYNAME, VT_BSTR, &name)) return CString();
    CString out(name ? name : "", name ? static_cast<int>(SysStringLen(name)) : 0);
    SysFreeString(name);
    return out;
}

IDispatch* COleControl::AmbientFont()
{
    IDispatch* font = nullptr;
    return GetAmbientProperty(DISPID_AMBIENT_FONT, VT_DISPATCH, &font) ? font : nullptr;
}

LCID COleControl::AmbientLocaleID()
{
    ULONG id = 0;
    return GetAmbientProperty(DISPID_AMBIENT_LOCALEID, VT_UI4, &id) ? id : 0;
}

short COleControl::AmbientAppearance()
{
    short a = 0;
    return GetAmbientProperty(DISPID_AMBIENT_APPEARANCE, VT_I2, &a) ? a : 0;
}

short COleControl::AmbientTextAlign()
{
    short a = 0;
    return GetAmbientProperty(DISPID_AMBIENT_TEXTALIGN, VT_I2, &a) ? a : 0;
}

BOOL COleControl::AmbientUserMode()
{
    BOOL b = TRUE;
    return GetAmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL, &b) ? b : TRUE;
}

BOOL COleControl::AmbientUIDead()
{
    BOOL b = FALSE;
    return GetAmbientProperty(DISPID_AMBIENT_UIDEAD, VT_BOOL, &b) ? b : FALSE;
}

BOOL COleControl::AmbientShowGrabHandles()
{
    BOOL b = TRUE;
    return GetAmbientProperty(DISPID_AMBIENT_SHOWGRABHANDLES, VT_BOOL, &b) ? b : TRUE;
}

BOOL COleControl::AmbientShowHatching()
{
    BOOL b = TRUE;
    return GetAmbientProperty(DISPID_AMBIENT_SHOWHATCHING, VT_BOOL, &b) ? b : TRUE;
}

// ---- colours and events ----------------------------------------------------------------------------

COLORREF COleControl::TranslateColor(OLE_COLOR clrColor, HPALETTE hpal)
{
    COLORREF c = 0;
    return SUCCEEDED(OleTranslateColor(clrColor, hpal, &c)) ? c : (clrColor & 0x00FFFFFFu);
}

void COleControl::FireEventV(DISPID dispid, const BYTE* pbParams, va_list args)
{
    std::vector<CComVariant> natural = qxdisp::BuildArguments(pbParams, args);
    if (AreEventsFrozen() || !m_eventPoint) return;
    // Invoke takes the last argument first.
    std::vector<VARIANT> reversed(natural.rbegin(), natural.rend());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr,
                      static_cast<UINT>(reversed.size()), 0};
    for (const ComPtr<IDispatch>& sink : m_eventPoint->Sinks<IDispatch>())
        sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

void COleControl::FireEvent(DISPID dispid, const BYTE* pbParams, ...)
{
    va_list args;
    va_start(args, pbParams);
    FireEventV(dispid, pbParams, args);
    va_end(args);
}

void COleControl::FireEvent(DISPID dispid, const char* pszParams, ...)
{
    va_list args;
    va_start(args, pszParams);
    FireEventV(dispid, reinterpret_cast<const BYTE*>(pszParams), args);
    va_end(args);
}

void COleControl::FireClick()
{
    FireEvent(DISPID_CLICK, EVENT_PARAM(VTS_NONE));
}

void COleControl::FireDblClick()
{
    FireEvent(DISPID_DBLCLICK, EVENT_PARAM(VTS_NONE));
}

void COleControl::FireKeyDown(USHORT* pnChar, short nShiftState)
{
    FireEvent(DISPID_KEYDOWN, EVENT_PARAM(VTS_PI2 VTS_I2), pnChar, nShiftState);
}

void COleControl::FireKeyUp(USHORT* pnChar, short nShiftState)
{
    FireEvent(DISPID_KEYUP, EVENT_PARAM(VTS_PI2 VTS_I2), pnChar, nShiftState);
}

void COleControl::FireKeyPress(USHORT* pnChar)
{
    FireEvent(DISPID_KEYPRESS, EVENT_PARAM(VTS_PI2), pnChar);
}

void COleControl::FireMouseDown(short nButton, short nShiftState, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y)
{
    FireEvent(DISPID_MOUSEDOWN, EVENT_PARAM(VTS_I2 VTS_I2 VTS_XPOS_PIXELS VTS_YPOS_PIXELS), nButton,
              nShiftState, x, y);
}

void COleControl::FireMouseUp(short nButton, short nShiftState, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y)
{
    FireEvent(DISPID_MOUSEUP, EVENT_PARAM(VTS_I2 VTS_I2 VTS_XPOS_PIXELS VTS_YPOS_PIXELS), nButton,
              nShiftState, x, y);
}

void COleControl::FireMouseMove(short nButton, short nShiftState, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y)
{
    FireEvent(DISPID_MOUSEMOVE, EVENT_PARAM(VTS_I2 VTS_I2 VTS_XPOS_PIXELS VTS_YPOS_PIXELS), nButton,
              nShiftState, x, y);
}

// ---- persistence -----------------------------------------------------------------------------------

BOOL COleControl::ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert)
{
    return pPX->ExchangeVersion(m_dwVersionLoaded, dwVersionDefault, bConvert);
}

BOOL COleControl::ExchangeExtent(CPropExchange* pPX)
{
    LONG cx = m_cxExtent.cx, cy = m_cxExtent.cy;
    const LONG defCx = cx, defCy = cy;
    const BOOL ok = PX_Long(pPX, "_ExtentX", cx, defCx) & PX_Long(pPX, "_ExtentY", cy, defCy);
    if (pPX->IsLoading() && (cx != m_cxExtent.cx || cy != m_cxExtent.cy)) {
        SIZEL hm{cx, cy};
        if (OnSetExtent(&hm)) m_cxExtent = hm;
        if (m_hWnd) {
            const SIZE px = QxHimetricToPixels(m_cxExtent);
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, px.cx, px.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return ok;
}

void COleControl::ExchangeStockProps(CPropExchange* pPX)
{
    const DWORD declared = GetStockPropMask();
    LONG mask = static_cast<LONG>(declared);
    PX_Long(pPX, "_StockProps", mask, static_cast<LONG>(declared));
    const DWORD m = static_cast<DWORD>(mask);
    const BOOL loading = pPX->IsLoading();

    if (m & (STOCKPROP_CAPTION | STOCKPROP_TEXT)) {
        CString text = m_strText;
        PX_String(pPX, (m & STOCKPROP_CAPTION) ? "Caption" : "Text", text, CString());
        if (loading) {
            m_strText = text;
            if (m_hWnd)
                ::DefWindowProc(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_strText.GetString()));
        }
    }
    if (m & STOCKPROP_FORECOLOR) PX_Color(pPX, "ForeColor", m_clrForeColor, AmbientForeColor());
    if (m & STOCKPROP_BACKCOLOR) PX_Color(pPX, "BackColor", m_clrBackColor, AmbientBackColor());
    if (m & STOCKPROP_FONT) {
        ComPtr<IDispatch> ambient;
        ambient.Attach(AmbientFont());
        PX_Font(pPX, "Font", m_font, nullptr, ambient.Get());
    }
    if (m & STOCKPROP_BORDERSTYLE) PX_Short(pPX, "BorderStyle", m_sBorderStyle, 0);
    if (m & STOCKPROP_ENABLED) {
        BOOL enabled = m_bEnabled;
        PX_Bool(pPX, "Enabled", enabled, TRUE);
        if (loading) {
            m_bEnabled = enabled ? TRUE : FALSE;
            if (m_hWnd) ::EnableWindow(m_hWnd, m_bEnabled);
        }
    }
    if (m & STOCKPROP_APPEARANCE) PX_Short(pPX, "Appearance", m_sAppearance, 0);

    // Declared stock properties the data did not carry take their defaults.
    if (loading) {
        const DWORD missing = declared & ~m;
        if (missing & (STOCKPROP_CAPTION | STOCKPROP_TEXT)) m_strText.Empty();
        if (missing & STOCKPROP_FORECOLOR) m_clrForeColor = AmbientForeColor();
        if (missing & STOCKPROP_BACKCOLOR) m_clrBackColor = AmbientBackColor();
        if (missing & STOCKPROP_FONT) {
            ComPtr<IDispatch> ambient;
            ambient.Attach(AmbientFont());
            m_font.InitializeFont(nullptr, ambient.Get());
        }
        if (missing & STOCKPROP_ENABLED) m_bEnabled = TRUE;
        if (missing & STOCKPROP_BORDERSTYLE) m_sBorderStyle = 0;
        if (missing & STOCKPROP_APPEARANCE) m_sAppearance = 0;
    }
}

// ---- tooltips --------------------------------------------------------------------------------------

void COleControl::EnableToolTips(BOOL bEnable)
{
    m_bToolTips = bEnable ? TRUE : FALSE;
    if (!m_bToolTips && m_pToolTip) {
        m_pToolTip->DestroyWindow();
        m_pToolTip.reset();
        m_nLastHit = -1;
    }
}

void COleControl::PrepareToolTip(MSG* pMsg)
{
    const CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
    if (!m_pToolTip) {
        m_pToolTip = std::make_unique<CToolTipCtrl>();
        if (!m_pToolTip->Create(this)) {
            m_pToolTip.reset();
            return;
        }
    }
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    const INT_PTR hit = OnToolHitTest(pt, &ti);
    if (hit != m_nLastHit && m_nLastHit != -1) {
        TOOLINFO old{};
        old.cbSize = sizeof old;
        old.hwnd = m_hWnd;
        old.uId = static_cast<UINT_PTR>(m_nLastHit);
        m_pToolTip->SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&old));
    }
    if (hit != -1) {
        if (!ti.hwnd) ti.hwnd = m_hWnd;
        ti.uId = static_cast<UINT_PTR>(hit);
        m_pToolTip->SendMessage(hit != m_nLastHit ? TTM_ADDTOOL : TTM_UPDATETIPTEXT, 0,
                                reinterpret_cast<LPARAM>(&ti));
    }
    if (ti.lpszText && ti.lpszText != LPSTR_TEXTCALLBACK) std::free(ti.lpszText);
    m_nLastHit = hit;
}

void COleControl::FilterToolTipMessage(MSG* pMsg)
{
    if (!m_bToolTips || !m_hWnd || !pMsg) return;
    const UINT m = pMsg->message;
    const bool mouse = m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN ||
                       m == WM_RBUTTONUP || m == WM_MBUTTONDOWN || m == WM_MBUTTONUP;
    if (!mouse) return;
    PrepareToolTip(pMsg);
    if (m_pToolTip) m_pToolTip->RelayEvent(pMsg);
}
