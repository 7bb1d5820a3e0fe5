#include "controls/common/ControlFrame.h"

#include <cstdlib>
#include <cstring>

#include "controls/common/PropertySheet.h"
#include "controls/common/WebLink.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/DialogStyles.h"

BOOL PX_ColorInfo(CPropExchange* pPX, CColorInfo& info)
{
    BOOL show = info.m_bShowColors;
    OLE_COLOR color = info.m_crColor;
    CString colors = pPX->IsLoading() ? CString() : info.GetColorsText();
    CString positions = pPX->IsLoading() ? CString() : info.GetPositionsText();
    LONG direction = info.m_eDirection;
    BOOL ok = PX_Bool(pPX, "Show Colors", show, FALSE);
    ok &= PX_Color(pPX, "Color Default", color, info.m_crDefault);
    ok &= PX_String(pPX, "Colors", colors, CString());
    ok &= PX_String(pPX, "Color Positions", positions, CString());
    ok &= PX_Long(pPX, "Color Direction", direction, QXCOLORDIRECTION_LEFTTORIGHT);
    if (!pPX->IsLoading()) return ok;
    if (!ok) {
        info.ResetToDefault();
        return FALSE;
    }
    info.SetShowColors(show);
    info.SetColor(color);
    info.SetColorsFromText(colors.GetString());
    info.SetPositionsFromText(positions.GetString());
    info.SetDirection(direction);
    return TRUE;
}

BEGIN_MESSAGE_MAP(CQXControlFrame, COleControl)
ON_WM_ERASEBKGND()
ON_WM_GETDLGCODE()
ON_MESSAGE(UM_QUERYVALUE, &CQXControlFrame::OnQueryValue)
END_MESSAGE_MAP()

CQXControlFrame::CQXControlFrame(const QXControlModuleInfo& info, bool readFontWeight)
    : m_info(info), m_settings(ReadQXControlSettings(readFontWeight))
{
    InitializeIIDs(info.identity->diid, info.identity->eventsIid);
}

STDMETHODIMP CQXControlFrame::GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids)
{
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        if (SUCCEEDED(QXDispIdsOfNames(Identity().dispatch, &names[i], 1, &ids[i]))) continue;
        if (FAILED(COleControl::GetIDsOfNames(reserved, &names[i], 1, locale, &ids[i])))
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT CQXControlFrame::GetClassID(LPCLSID pclsid)
{
    if (!pclsid) return E_POINTER;
    *pclsid = *Identity().clsid;
    return S_OK;
}

DWORD CQXControlFrame::GetMiscStatus()
{
    return COleControl::GetMiscStatus() | m_info.miscStatus;
}

DWORD CQXControlFrame::GetControlFlags()
{
    return (COleControl::GetControlFlags() & ~clipPaintDC) | noFlickerActivate | canOptimizeDraw;
}

BOOL CQXControlFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (m_bTransparent) cs.dwExStyle |= WS_EX_TRANSPARENT;
    return COleControl::PreCreateWindow(cs);
}

DWORD CQXControlFrame::CurrentVersion() const
{
    return Identity().PropertyVersion();
}

BOOL CQXControlFrame::ExchangeCustom(CPropExchange*)
{
    return TRUE;
}

void CQXControlFrame::DoPropExchange(CPropExchange* pPX)
{
    const bool resetting = dynamic_cast<CResetPropExchange*>(pPX) != nullptr;
    const BOOL convert = m_bAlwaysConvert || !AmbientUserMode();
    ExchangeVersion(pPX, CurrentVersion(), convert);
    COleControl::ExchangeStockProps(pPX);
    const BOOL ok = AfxExchangeGuarded([&] { return ExchangeCustom(pPX); });
    if (!pPX->IsLoading()) return;
    if (resetting || m_bResetting) {
        ApplyFontOnLoad();
        return;
    }
    m_bLastLoadOk = ok && m_dwVersionLoaded >= OldestLoadableVersion();
    if (!m_bLastLoadOk) {
        // Half of an old or damaged set is worse than none: every property starts afresh.
        m_bResetting = true;
        OnResetState();
        m_bResetting = false;
        return;
    }
    ApplyFontOnLoad();
}

void CQXControlFrame::ExchangeTransparent(CPropExchange* pPX, DWORD since)
{
    if (pPX->GetVersion() >= since) {
        bool got = false;
        try {
            got = PX_Bool(pPX, "Transparent", m_bTransparent, TRUE) != FALSE;
        } catch (...) {
            got = false;
        }
        if (!got) m_bTransparent = TRUE;
    } else if (pPX->IsLoading()) {
        m_bTransparent = TRUE;
    }
}

void CQXControlFrame::ApplyFontOnLoad()
{
    const stQXFontOnLoad force = GetFontOnLoad(m_settings);
    if (!force.apply) return;
    CFontHolder& font = InternalGetFont();
    if (!font.m_pFont) font.InitializeFont();
    if (!font.m_pFont) return;
    font.m_pFont->put_Charset(force.charSet);
    font.m_pFont->put_Weight(force.weight);
}

void CQXControlFrame::OnPropertyChanged()
{
    SetModifiedFlag();
    if (!m_hWnd) return;
    if (m_bTransparent) RepaintParentUnder();
    InvalidateControl();
}

void CQXControlFrame::DrawForCaller(CDC* dc, RECT* rect, double& scale,
                                    const std::function<void(CDC*, const CRect&)>& paint)
{
    if (!dc || !rect) ThrowError(E_POINTER, "A device context and a rectangle are needed.");
    const CRect r(*rect);
    scale = 1.0;
    if (dc->IsPrinting() && m_hWnd) {
        CRect client;
        GetClientRect(&client);
        if (client.Width() > 0 && client.Height() > 0)
            scale = (double(r.Height()) / client.Height() + double(r.Width()) / client.Width()) / 2.0;
    }
    try {
        paint(dc, r);
    } catch (...) {
        scale = 1.0;
        throw;
    }
    scale = 1.0;
}

void CQXControlFrame::RefreshArea()
{
    InvalidateControl();
    if (m_bTransparent) RepaintParentUnder();
}

void CQXControlFrame::RepaintParentUnder()
{
    if (!m_hWnd) return;
    const HWND parent = ::GetParent(m_hWnd);
    CRect rc;
    if (parent && GetRectInContainer(&rc)) {
        ::InvalidateRect(parent, &rc, TRUE);
        ::UpdateWindow(parent);
    }
}

void CQXControlFrame::AboutBox()
{
    CString text;
    text.Format("%s\nVersion %.2f", m_info.niceName, m_info.version);
    CString caption;
    caption.Format("About %s", m_info.typeName);
    ::MessageBox(m_hWnd, text.GetString(), caption.GetString(), MB_OK | MB_ICONINFORMATION);
}

INT_PTR CQXControlFrame::ShowProperties(HWND owner, std::span<const CLSID> pageIds, const QXOwnPage& own)
{
    auto pages = MakeSheetPages(static_cast<IDispatch*>(this), Identity().dispatch, pageIds,
                                *Identity().pageClsid, own);
    return ShowPropertySheet(owner, m_info.typeName, pages);
}

BOOL CQXControlFrame::PreCreateButtonWindow(CREATESTRUCT& cs, DWORD systemStyle)
{
    cs.lpszClass = "BUTTON";
    cs.dwExStyle |= WS_EX_TRANSPARENT;
    cs.style |= Settings().CustomLook() ? BS_OWNERDRAW : systemStyle;
    return CQXControlFrame::PreCreateWindow(cs);
}

DRAWITEMSTRUCT CQXControlFrame::WholeDrawItem(CDC* pdc, const CRect& rcBounds)
{
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    item.hDC = pdc ? pdc->GetSafeHdc() : nullptr;
    item.rcItem = rcBounds;
    return item;
}

BOOL CQXControlFrame::CheckFromWindow(BOOL& check)
{
    if (Settings().UseCustomControls != 0 || !m_hWnd) return check;
    check = ::SendMessage(m_hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? TRUE : FALSE;
    return check;
}

COLORREF CQXControlFrame::OpaqueBackColor()
{
    return Settings().CustomLook() ? TranslateColor(GetBackColor()) : TranslateColor(AmbientBackColor());
}

CRect CQXControlFrame::CaptionBesideIndicator(const CRect& rect, bool right, int side, UINT& format)
{
    CRect text = rect;
    if (right) {
        format = DT_RIGHT;
        text.right -= side + 5;
    } else {
        text.left += side + 3;
    }
    return text;
}

void CQXControlFrame::SelectCaptionFont(CDC* dc, CFont& fallback)
{
    SelectStockFont(dc);
    LOGFONT lf{};
    if (!InternalGetFont().GetLogFont(&lf)) return;
    const int height = std::abs(lf.lfHeight);
    if (height == 0 || (height >= 5 && height <= 50)) return;
    if (!fallback.GetSafeHandle()) {
        lf.lfHeight = 14;
        fallback.CreateFontIndirect(&lf);
    }
    if (fallback.GetSafeHandle()) dc->SelectObject(&fallback);
}

void CQXControlFrame::EnableToolTipsOnce()
{
    if (m_bToolTipsOn) return;
    m_bToolTipsOn = true;
    EnableToolTips(TRUE);
}

LRESULT CQXControlFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CString* tip = CaptionTip();
    if (tip && !tip->IsEmpty() && m_hWnd) {
        MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
        ::GetCursorPos(&msg.pt);
        FilterToolTipMessage(&msg);
    }
    return COleControl::WindowProc(message, wParam, lParam);
}

INT_PTR CQXControlFrame::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    const CString* tip = CaptionTip();
    if (!tip || tip->IsEmpty() || !pTI || !m_hWnd) return COleControl::OnToolHitTest(point, pTI);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    pTI->hwnd = m_hWnd;
    pTI->uId = 1;
    pTI->rect = client;
    pTI->uFlags = 0;
    const size_t n = static_cast<size_t>(tip->GetLength());
    pTI->lpszText = static_cast<LPSTR>(std::malloc(n + 1));
    if (pTI->lpszText) std::memcpy(pTI->lpszText, tip->GetString(), n + 1);
    return 1;
}

BOOL CQXControlFrame::OnEraseBkgnd(CDC*)
{
    // OnDraw paints every pixel; erasing first would only flicker.
    return TRUE;
}

UINT CQXControlFrame::OnGetDlgCode()
{
    return DLGC_WANTCHARS;
}

LRESULT CQXControlFrame::OnQueryValue(WPARAM wParam, LPARAM lParam)
{
    return AnswerQueryValue(m_hWnd, wParam, lParam);
}
