/*
 * Takes an address from the host, hands it to the user's browser and remembers it as a link to
 * draw. Navigate trims and checks the address, then either stores it in m_strLocation and fires
 * the progress and completion events, or fires NavigateError and leaves the stored address as it
 * was. OnDraw turns m_strLocation into a link and records where it drew it in m_rcLink, and the
 * two mouse handlers test the pointer against that rectangle. The rectangle is therefore as recent
 * as the last paint, which is why Navigate asks for a repaint.
 */
#include "controls/webbrowser/WebBrowserCtrl.h"

#include "controls/common/WebLink.h"
#include "foundation/system/ProcessLaunch.h"
#include "platform/core/Shell.h"

namespace qxctl {

namespace {

// Adds nothing to its base; it gives the module record below a class to create for the property
// page.
class CQXWebBrowserPropPage : public CComEarlyBoundObject<IDispatch> {};

// Pixels kept free at the left, top and right; the text rectangle itself runs down to the bottom
// edge.
constexpr int kMargin = 12;
constexpr int kLineGap = 6;

} // namespace

const QXControlModuleInfo kQXWebBrowserInfo = {
    &kWebBrowserIdentity,
    1.01,
    "QX Web Browser",
    "QXWebBrowser Control",
    "QXWebBrowser Property Page",
    1,
    QX_OLEMISC_CONTROL,
    &CreateComObject<CQXWebBrowserCtrl>,
    &CreateComObject<CQXWebBrowserPropPage>,
};

BEGIN_MESSAGE_MAP(CQXWebBrowserCtrl, CQXControlFrame)
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CQXWebBrowserCtrl, COleControl)
DISP_FUNCTION_ID(CQXWebBrowserCtrl, "Navigate", DISPID_WEBBROWSER_Navigate, Navigate, VT_EMPTY,
                 VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT)
DISP_FUNCTION_ID(CQXWebBrowserCtrl, "Refresh", DISPID_WEBBROWSER_Refresh, Refresh, VT_EMPTY, VTS_NONE)
DISP_FUNCTION_ID(CQXWebBrowserCtrl, "Stop", DISPID_WEBBROWSER_Stop, Stop, VT_EMPTY, VTS_NONE)
DISP_PROPERTY_EX_ID(CQXWebBrowserCtrl, "LocationURL", DISPID_WEBBROWSER_LocationURL, GetLocationURL,
                    SetNotSupported, VT_BSTR)
DISP_PROPERTY_EX_ID(CQXWebBrowserCtrl, "Busy", DISPID_WEBBROWSER_Busy, GetBusy, SetNotSupported, VT_BOOL)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CQXWebBrowserCtrl, COleControl)
EVENT_CUSTOM_ID("StatusTextChange", DISPID_WEBBROWSER_StatusTextChange, FireStatusTextChange, VTS_BSTR)
EVENT_CUSTOM_ID("ProgressChange", DISPID_WEBBROWSER_ProgressChange, FireProgressChange, VTS_I4 VTS_I4)
EVENT_CUSTOM_ID("NewWindow2", DISPID_WEBBROWSER_NewWindow2, FireNewWindow2, VTS_PDISPATCH VTS_PBOOL)
EVENT_CUSTOM_ID("DocumentComplete", DISPID_WEBBROWSER_DocumentComplete, FireDocumentComplete,
                VTS_DISPATCH VTS_PVARIANT)
EVENT_CUSTOM_ID("NavigateError", DISPID_WEBBROWSER_NavigateError, FireNavigateError,
                VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
END_EVENT_MAP()

CQXWebBrowserCtrl::CQXWebBrowserCtrl() : CQXControlFrame(kQXWebBrowserInfo)
{
    // The first id is the interface hosts call, the second the one the events go out through.
    InitializeIIDs(&DIID_IWebBrowser2, &DIID_DWebBrowserEvents2);
    SetInitialSize(300, 200);
}

BOOL CQXWebBrowserCtrl::Open(const CString& address)
{
    // ShellExecute returns a number typed as a handle: above 32 means success, 32 and below are
    // error codes, so a result of 2 gives FALSE here.
    return reinterpret_cast<INT_PTR>(
               ShellExecute(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

void CQXWebBrowserCtrl::Navigate(LPCSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
{
    const CString address = CString(url ? url : "").Trim();
    // The check stands left of the ||, so an address it refuses does not reach Open.
    if (!IsWebAddress(address) || !Open(address)) {
        FireNavigateError(address);
        return;
    }
    // Stored before the events go out, so a handler that reads LocationURL gets the new address.
    m_strLocation = address;
    InvalidateControl();
    // Nothing is loaded here, so progress is reported once, as 100 of 100.
    FireEvent(DISPID_WEBBROWSER_ProgressChange, EVENT_PARAM(VTS_I4 VTS_I4), 100, 100);
    // The event carries a pointer to this variant, so it has to live until FireEvent returns.
    CComVariant shown(address.GetString());
    FireEvent(DISPID_WEBBROWSER_DocumentComplete, EVENT_PARAM(VTS_DISPATCH VTS_PVARIANT),
              static_cast<IDispatch*>(this), &shown);
}

void CQXWebBrowserCtrl::FireNavigateError(const CString& address)
{
    CComVariant url(address.GetString());
    CComVariant frame;
    CComVariant status(static_cast<LONG>(0x800C0005)); // the resource was not found
    // The host may write to this flag; it is not read afterwards, as there is no navigation left
    // to cancel.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    FireEvent(DISPID_WEBBROWSER_NavigateError,
              EVENT_PARAM(VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL),
              static_cast<IDispatch*>(this), &url, &frame, &status, &cancel);
}

void CQXWebBrowserCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    pdc->FillSolidRect(rcBounds, kPanelColor);
    CFont* old = SelectStockFont(pdc);
    pdc->SetBkMode(TRANSPARENT);
    // In a panel 400 pixels wide that starts at 0, text runs from 12 to 388.
    CRect line(rcBounds.left + kMargin, rcBounds.top + kMargin, rcBounds.right - kMargin, rcBounds.bottom);
    const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
    pdc->SetTextColor(RGB(0, 0, 0));
    if (m_strLocation.IsEmpty()) {
        // Before any page the host's window text, when it gave one, says why.
        m_rcLink.SetRectEmpty();
        pdc->DrawText(InternalGetText(), line, format);
    } else {
        pdc->DrawText(kPanelHeading, line, format);
        const CSize heading = pdc->GetTextExtent(kPanelHeading);
        CRect link = line;
        link.top += heading.cy + kLineGap;
        const CSize extent = pdc->GetTextExtent(m_strLocation);
        link.bottom = link.top + extent.cy;
        // A short address ends the link at its own width and a long one at the margin, where the
        // ellipsis cuts it. With left at 12 and right at 388, text 100 wide ends at 112 and text
        // 600 wide at 388.
        link.right = std::min(link.right, link.left + extent.cx);
        pdc->SetTextColor(kLinkColor);
        pdc->DrawText(m_strLocation, link, format);
        // The underline of a link.
        pdc->FillSolidRect(CRect(link.left, link.bottom, link.right, link.bottom + 1), kLinkColor);
        m_rcLink = link;
    }
    // The device context belongs to the caller, so it gets its own font back.
    if (old) pdc->SelectObject(old);
}

void CQXWebBrowserCtrl::OnLButtonUp(UINT, CPoint point)
{
    // Calls Open directly rather than Navigate, so a click fires no events and leaves the stored
    // address alone.
    if (!m_strLocation.IsEmpty() && m_rcLink.PtInRect(point)) Open(m_strLocation);
}

BOOL CQXWebBrowserCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // WM_SETCURSOR brings no position, so the pointer is read in screen coordinates and converted
    // to the client coordinates m_rcLink uses.
    CPoint point;
    ::GetCursorPos(&point);
    ::ScreenToClient(m_hWnd, &point);
    if (!m_strLocation.IsEmpty() && m_rcLink.PtInRect(point)) {
        ::SetCursor(LoadHandCursor(nullptr, 0));
        // TRUE ends the handling; passing the message on would let the default cursor replace the
        // hand.
        return TRUE;
    }
    return COleControl::OnSetCursor(pWnd, nHitTest, message);
}

} // namespace qxctl
