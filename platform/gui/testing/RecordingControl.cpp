/*
 * Two OLE controls that keep a record of what their container does to them, and the class
 * factories that make them creatable by class id. The first control logs property puts on their
 * way through Invoke, counts its draws and live instances, and remembers whether its last property
 * exchange was a failed load. Its setters mark it modified and ask for a redraw, which OnDraw
 * answers from the same members the dispatch map exposes. The second wraps the system button class
 * and records the command and draw messages reflected back to it. QxRegisterRecordingControls has
 * to run before either can be created through its registered factory.
 */
#include "platform/gui/testing/RecordingControl.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/DialogStyles.h"
#include "platform/gui/SystemMetrics.h"

// In the dispatch map below, Value and Label go through setters, which do their own marking and
// redrawing. Ratio, Flag, Small and Accent are written straight into their members and followed by
// OnNotifyChanged, while TagA and TagB change with no notification.
BEGIN_MESSAGE_MAP(CRecordingControl, COleControl)
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CRecordingControl, COleControl)
DISP_PROPERTY_EX_ID(CRecordingControl, "Value", kRecValue, GetValue, SetValue, VT_I4)
DISP_PROPERTY_EX_ID(CRecordingControl, "Label", kRecLabel, GetLabel, SetLabel, VT_BSTR)
DISP_PROPERTY_NOTIFY_ID(CRecordingControl, "Ratio", kRecRatio, m_dRatio, OnNotifyChanged, VT_R8)
DISP_PROPERTY_NOTIFY_ID(CRecordingControl, "Flag", kRecFlag, m_bFlag, OnNotifyChanged, VT_BOOL)
DISP_PROPERTY_NOTIFY_ID(CRecordingControl, "Small", kRecSmall, m_sSmall, OnNotifyChanged, VT_I2)
DISP_PROPERTY_NOTIFY_ID(CRecordingControl, "Accent", kRecAccent, m_clrAccent, OnNotifyChanged, VT_COLOR)
DISP_PROPERTY_ID(CRecordingControl, "TagA", kRecTagA, m_strTagA, VT_BSTR)
DISP_PROPERTY_ID(CRecordingControl, "TagB", kRecTagB, m_strTagB, VT_BSTR)
DISP_FUNCTION_ID(CRecordingControl, "Add", kRecAdd, Add, VT_I4, VTS_I4 VTS_I4)
DISP_FUNCTION_ID(CRecordingControl, "FireChanged", kRecFireChanged, FireChanged, VT_EMPTY, VTS_NONE)
DISP_STOCKPROP_BACKCOLOR()
DISP_STOCKPROP_FORECOLOR()
DISP_STOCKPROP_CAPTION()
DISP_STOCKPROP_FONT()
DISP_STOCKPROP_ENABLED()
DISP_STOCKFUNC_REFRESH()
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CRecordingControl, COleControl)
EVENT_STOCK_CLICK()
EVENT_CUSTOM_ID("Changed", kRecChangedEvent, FireChanged, VTS_I4)
END_EVENT_MAP()

int CRecordingControl::s_nLive = 0;

CRecordingControl::CRecordingControl()
{
    // Balanced by the destructor, so a count that stays up after a container has gone shows a
    // control still referenced.
    ++s_nLive;
    InitializeIIDs(&DIID_DRecordingControl, &DIID_DRecordingControlEvents);
    SetInitialSize(120, 40);
}

CRecordingControl::~CRecordingControl()
{
    --s_nLive;
}

STDMETHODIMP CRecordingControl::Invoke(DISPID id, REFIID reserved, LCID locale, WORD flags,
                                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                       UINT* argError)
{
    // Logged before the base class handles the put, so a put that is then refused is recorded too.
    // Automation passes the new value of a simple put as rgvarg[0]; its type is kept as the caller
    // sent it, before any conversion to the property's type.
    if ((flags & DISPATCH_PROPERTYPUT) && params && params->cArgs >= 1)
        m_puts.push_back({id, params->rgvarg[0].vt, CComVariant(params->rgvarg[0])});
    return COleControl::Invoke(id, reserved, locale, flags, params, result, exception, argError);
}

HRESULT CRecordingControl::GetClassID(LPCLSID pclsid)
{
    if (!pclsid) return E_POINTER;
    *pclsid = CLSID_RecordingControl;
    return S_OK;
}

void CRecordingControl::SetValue(LONG v)
{
    // Putting the current value again neither marks the control modified nor fires the event.
    if (v == m_lValue) return;
    m_lValue = v;
    SetModifiedFlag();
    InvalidateControl();
    // Fired last, so a handler that reads Value back gets the new one.
    FireChanged();
}

void CRecordingControl::SetLabel(LPCSTR s)
{
    m_strLabel = s;
    SetModifiedFlag();
    InvalidateControl();
}

void CRecordingControl::DoPropExchange(CPropExchange* pPX)
{
    ExchangeVersion(pPX, kRecordingVersion);
    ExchangeExtent(pPX);
    ExchangeStockProps(pPX);
    // The results are joined with & rather than &&, so a property that fails does not keep the
    // others from being exchanged.
    const BOOL ok = AfxExchangeGuarded([&] {
        return PX_Long(pPX, "Value", m_lValue, 0) & PX_String(pPX, "Label", m_strLabel, CString()) &
               PX_Double(pPX, "Ratio", m_dRatio, 0.5) & PX_Bool(pPX, "Flag", m_bFlag, FALSE) &
               PX_Short(pPX, "Small", m_sSmall, 0) & PX_Color(pPX, "Accent", m_clrAccent, RGB(0, 120, 215)) &
               PX_String(pPX, "Tag", m_strTagA, CString()) & PX_String(pPX, "Tag", m_strTagB, CString());
    });
    // A failed save leaves this false, and a later good load clears it.
    m_bLoadFailed = pPX->IsLoading() && !ok;
}

void CRecordingControl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    ++m_nDraws;
    // A disabled control ignores its back colour: the high bit marks an OLE colour as a system
    // colour index, which TranslateColor resolves to the button face.
    const COLORREF back = TranslateColor(GetEnabled() ? GetBackColor() : (0x80000000u | COLOR_BTNFACE));
    pdc->FillSolidRect(rcBounds, back);
    // An accent bar whose length shows Ratio, under a frame in the fore colour.
    CRect bar(rcBounds.left + 4, rcBounds.bottom - 10, rcBounds.left + 4, rcBounds.bottom - 5);
    // The bar starts with no width and grows to at most 4 pixels short of the right edge. At 120
    // pixels wide, a ratio of 0.5 gives 112 * 0.5 = 56 pixels, and 1.7 is clamped to 1 and gives
    // 112.
    bar.right += static_cast<int>((rcBounds.Width() - 8) * std::clamp(m_dRatio, 0.0, 1.0));
    pdc->FillSolidRect(bar, TranslateColor(m_clrAccent));
    CBrush frame;
    frame.CreateSolidBrush(TranslateColor(GetForeColor()));
    pdc->FrameRect(rcBounds, &frame);
    CFont* old = SelectStockFont(pdc);
    pdc->SetBkMode(TRANSPARENT);
    pdc->SetTextColor(TranslateColor(GetForeColor()));
    CRect text(rcBounds.left + 4, rcBounds.top + 2, rcBounds.right - 4, rcBounds.bottom - 12);
    CString shown = InternalGetText();
    if (!m_strLabel.IsEmpty()) shown += " · " + m_strLabel;
    pdc->DrawText(shown, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    // The DC belongs to the caller, so its own font goes back in.
    if (old) pdc->SelectObject(old);
}

INT_PTR CRecordingControl::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    // Answering -1 means no tool here, so an empty label shows no tooltip. Otherwise the whole
    // client area is one tool with the id 1.
    if (m_strLabel.IsEmpty() || !client.PtInRect(point)) return -1;
    pTI->hwnd = m_hWnd;
    pTI->rect = client;
    // By MFC's convention the tooltip code frees this text, so it must be a malloc'ed copy and not
    // the label's own buffer.
    pTI->lpszText = strdup(m_strLabel.GetString());
    return 1;
}

void CRecordingControl::OnLButtonUp(UINT, CPoint)
{
    if (GetEnabled()) FireClick();
}

BOOL CRecordingControl::PreTranslateMessage(MSG* pMsg)
{
    // Return counts as a click and is consumed here, so the base class does not see it.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        FireClick();
        return TRUE;
    }
    return COleControl::PreTranslateMessage(pMsg);
}

void CRecordingControl::OnMouseMove(UINT nFlags, CPoint point)
{
    // The tooltip filter takes a whole message, so one is rebuilt from the handler's arguments,
    // the point packed back into lParam in client coordinates.
    MSG msg{m_hWnd, WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y), 0, {}};
    FilterToolTipMessage(&msg);
}

// ---- the button -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRecordingButton, COleControl)
ON_MESSAGE(OCM_COMMAND, &CRecordingButton::OnOcmCommand)
ON_MESSAGE(OCM_DRAWITEM, &CRecordingButton::OnOcmDrawItem)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CRecordingButton, COleControl)
DISP_STOCKPROP_CAPTION()
DISP_STOCKPROP_BACKCOLOR()
DISP_STOCKPROP_ENABLED()
END_DISPATCH_MAP()

CRecordingButton::CRecordingButton()
{
    InitializeIIDs(&DIID_DRecordingControl, &DIID_DRecordingControlEvents);
    SetInitialSize(75, 23);
}

HRESULT CRecordingButton::GetClassID(LPCLSID pclsid)
{
    if (!pclsid) return E_POINTER;
    *pclsid = CLSID_RecordingButton;
    return S_OK;
}

BOOL CRecordingButton::PreCreateWindow(CREATESTRUCT& cs)
{
    // Set before the base call so that they are in place when the window is made. The owner-draw
    // style is what makes the button send WM_DRAWITEM, which comes back as OCM_DRAWITEM.
    cs.dwExStyle |= WS_EX_TRANSPARENT;
    cs.lpszClass = "BUTTON";
    cs.style |= BS_OWNERDRAW;
    return COleControl::PreCreateWindow(cs);
}

BOOL CRecordingButton::OnSetExtent(LPSIZEL lpSizeL)
{
    // A button is never lower than 17 pixels.
    SIZE px = QxHimetricToPixels(*lpSizeL);
    if (px.cy < 17) px.cy = 17;
    *lpSizeL = QxPixelsToHimetric(px);
    return TRUE;
}

void CRecordingButton::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    pdc->FillSolidRect(rcBounds, TranslateColor(GetBackColor()));
}

LRESULT CRecordingButton::OnOcmCommand(WPARAM wParam, LPARAM)
{
    // The high word is the button's notification code. Each one is recorded, but just BN_CLICKED
    // becomes a Click event.
    m_commands.push_back(HIWORD(wParam));
    if (HIWORD(wParam) == BN_CLICKED) FireClick();
    return 0;
}

LRESULT CRecordingButton::OnOcmDrawItem(WPARAM, LPARAM lParam)
{
    ++m_nDrawItems;
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item) {
        CDC* dc = CDC::FromHandle(item->hDC);
        // The item's rectangle serves as both the bounds and the invalid area, so the button is
        // painted whole each time.
        OnDraw(dc, CRect(item->rcItem), CRect(item->rcItem));
    }
    return TRUE;
}

void QxRegisterRecordingControls()
{
    // The static's initialiser runs once, so further calls register nothing again.
    static const bool registered = [] {
        ComPtr<IClassFactory> control(new CComClassFactoryT<CRecordingControl>());
        ComPtr<IClassFactory> button(new CComClassFactoryT<CRecordingButton>());
        RegisterInprocFactory(CLSID_RecordingControl, control.Get());
        RegisterInprocFactory(CLSID_RecordingButton, button.Get());
        return true;
    }();
    (void)registered;
}
