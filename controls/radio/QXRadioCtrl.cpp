#include "controls/radio/QXRadioCtrl.h"

#include <algorithm>
#include <set>

#include "controls/common/PropertySheet.h"
#include "controls/common/TextEffects.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/ModuleState.h"
#include "uilib/ColorScheme.h"

namespace qxctl {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDisabledTint = RGB(127, 127, 127);

class CQXRadioPropPage : public CComEarlyBoundObject<IDispatch> {};

// A template in a DC of its own, worked on pixel by pixel before it becomes a skinned bitmap.
class RawImage {
public:
    RawImage() = default;
    RawImage(const RawImage&) = delete;
    RawImage& operator=(const RawImage&) = delete;
    ~RawImage()
    {
        if (m_old) m_dc.SelectObject(m_old);
    }

    bool Load(HBITMAP loaded)
    {
        if (!loaded) return false;
        CBitmap source;
        source.Attach(loaded);
        BITMAP bm{};
        source.GetBitmap(&bm);
        if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
        CDC from;
        if (!from.CreateCompatibleDC(nullptr) || !m_dc.CreateCompatibleDC(nullptr) ||
            !m_bitmap.CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 32, nullptr))
            return false;
        m_old = m_dc.SelectObject(&m_bitmap);
        CBitmap* a = from.SelectObject(&source);
        m_dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &from, 0, 0, SRCCOPY);
        from.SelectObject(a);
        m_w = bm.bmWidth;
        m_h = bm.bmHeight;
        return true;
    }
    bool Empty() const { return m_w == 0; }
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y); }
    void Set(int x, int y, COLORREF c) { m_dc.SetPixel(x, y, c); }

    // Each grey g becomes color blended toward white at g / 255; a pure white result is written
    // one step below white.
    void Tint(COLORREF color)
    {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                const COLORREF out = BlendColors(color, kWhite, GetGrayLevel(m_dc.GetPixel(x, y)) / 255.0);
                m_dc.SetPixel(x, y, (out & 0xFFFFFF) == kWhite ? RGB(254, 254, 254) : out);
            }
    }
    // Every pixel of top that differs from its key colour (its top-left pixel), when the sizes match.
    void Overlay(const RawImage& top)
    {
        if (top.m_w != m_w || top.m_h != m_h) return;
        const COLORREF key = top.At(0, 0);
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                if (const COLORREF c = top.At(x, y); c != key) m_dc.SetPixel(x, y, c);
    }
    // A skinned bitmap of the pixels, keyed on the top-left pixel.
    std::unique_ptr<CQXBitmap> Take() const
    {
        if (Empty()) return nullptr;
        auto image = std::make_unique<CQXBitmap>();
        CDC to;
        if (!to.CreateCompatibleDC(nullptr) || !image->CreateBitmap(m_w, m_h, 1, 32, nullptr)) return nullptr;
        CBitmap* b = to.SelectObject(static_cast<CBitmap*>(image.get()));
        to.BitBlt(0, 0, m_w, m_h, const_cast<CDC*>(&m_dc), 0, 0, SRCCOPY);
        to.SelectObject(b);
        image->SetTransparentPoint(0, 0);
        return image;
    }

private:
    mutable CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
    int m_w = 0, m_h = 0;
};

} // namespace

const QXControlModuleInfo kQXRadioInfo = {
    &kQXRadioIdentity,
    1.04,
    "QX Radio Ctrl",
    "QXRadio Control",
    "QXRadio Property Page",
    1,
    QX_OLEMISC_CONTROL,
    &CreateComObject<CQXRadioCtrl>,
    &CreateComObject<CQXRadioPropPage>,
};

BEGIN_MESSAGE_MAP(CQXRadioCtrl, CQXControlFrame)
ON_MESSAGE(OCM_COMMAND, &CQXRadioCtrl::OnOcmCommand)
ON_MESSAGE(OCM_DRAWITEM, &CQXRadioCtrl::OnOcmDrawItem)
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_KILLFOCUS()
ON_WM_GETDLGCODE()
ON_MESSAGE(BM_GETCHECK, &CQXRadioCtrl::OnGetCheck)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CQXRadioCtrl, COleControl)
DISP_STOCKPROP_BACKCOLOR()
DISP_STOCKPROP_CAPTION()
DISP_STOCKPROP_ENABLED()
DISP_STOCKPROP_FONT()
DISP_STOCKPROP_FORECOLOR()
DISP_PROPERTY_EX_ID(CQXRadioCtrl, "Check", DISPID_QXRADIO_Check, GetCheck, SetCheck, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXRadioCtrl, "Color Radio Face", DISPID_QXRADIO_ColorRadioFace, GetColorRadioFace,
                    SetColorRadioFace, VT_COLOR)
DISP_PROPERTY_EX_ID(CQXRadioCtrl, "Color Radio Circle", DISPID_QXRADIO_ColorRadioCircle, GetColorRadioCircle,
                    SetColorRadioCircle, VT_COLOR)
DISP_PROPERTY_EX_ID(CQXRadioCtrl, "Color Text Shadow", DISPID_QXRADIO_ColorTextShadow, GetColorTextShadow,
                    SetColorTextShadow, VT_COLOR)
DISP_PROPERTY_EX_ID(CQXRadioCtrl, "Radio Style", DISPID_QXRADIO_RadioStyle, GetRadioStyle, SetRadioStyle,
                    VT_I4)
DISP_PROPERTY_EX_ID(CQXRadioCtrl, "Show Text Shadow", DISPID_QXRADIO_ShowTextShadow, GetShowTextShadow,
                    SetShowTextShadow, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXRadioCtrl, "Transparent", DISPID_QXRADIO_Transparent, GetTransparent, SetTransparent,
                    VT_BOOL)
DISP_FUNCTION_ID(CQXRadioCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CQXRadioCtrl, COleControl)
EVENT_STOCK_CLICK()
END_EVENT_MAP()

CQXRadioCtrl::CQXRadioCtrl() : CQXControlFrame(kQXRadioInfo), m_clrRadioFace(GetSysColor(COLOR_ACTIVECAPTION))
{
    m_bTransparent = TRUE;
    m_bAlwaysConvert = TRUE;
    SetInitialSize(100, 17);
}

CQXRadioCtrl::~CQXRadioCtrl()
{
    DiscardImages();
}

// ---- properties ---------------------------------------------------------------------------------

BOOL CQXRadioCtrl::GetCheck()
{
    return CheckFromWindow(m_bCheck);
}

void CQXRadioCtrl::SetCheck(BOOL check)
{
    check = check ? TRUE : FALSE;
    if (check == m_bCheck) return;
    m_bCheck = check;
    if (Settings().UseCustomControls == 0 && m_hWnd)
        ::SendMessage(m_hWnd, BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED, 0);
    SetModifiedFlag();
    RefreshArea();
    if (!m_bTransparent && m_hWnd) ::UpdateWindow(m_hWnd);
}

void CQXRadioCtrl::SetColorRadioFace(OLE_COLOR color)
{
    m_clrRadioFace = color;
    BuildRadioImages();
    SetModifiedFlag();
    InvalidateControl();
}

void CQXRadioCtrl::SetColorRadioCircle(OLE_COLOR color)
{
    m_clrRadioCircle = color;
    BuildRadioImages();
    SetModifiedFlag();
    InvalidateControl();
}

void CQXRadioCtrl::SetColorTextShadow(OLE_COLOR color)
{
    m_clrTextShadow = color;
    SetModifiedFlag();
    InvalidateControl();
}

void CQXRadioCtrl::OnEnabledChanged()
{
    RefreshArea();
}

// ---- persistence --------------------------------------------------------------------------------

BOOL CQXRadioCtrl::ExchangeCustom(CPropExchange* pPX)
{
    const bool loading = pPX->IsLoading() != FALSE;
    LONG showShadow = m_bShowTextShadow == 2 ? TRUE : m_bShowTextShadow;
    BOOL ok = PX_Bool(pPX, "Check", m_bCheck, FALSE);
    ok &= PX_Color(pPX, "Color Radio Face", m_clrRadioFace, GetSysColor(COLOR_ACTIVECAPTION));
    ok &= PX_Color(pPX, "Color Radio Circle", m_clrRadioCircle, RGB(0, 0, 0));
    ok &= PX_Color(pPX, "Color Text Shadow", m_clrTextShadow, RGB(0, 0, 0));
    ok &= PX_Long(pPX, "Radio Style", m_lRadioStyle, QXRADIO_LEFT);
    ok &= PX_Long(pPX, "Show Shadow", showShadow, TRUE);
    ExchangeTransparent(pPX, 0x00010003);
    if (loading) {
        m_bShowTextShadow = showShadow ? TRUE : FALSE;
        m_lRadioStyle = std::clamp<LONG>(m_lRadioStyle, QXRADIO_LEFT, QXRADIO_RIGHT);
        DiscardImages();
    }
    return ok;
}

// ---- the window ---------------------------------------------------------------------------------

BOOL CQXRadioCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    return PreCreateButtonWindow(cs, BS_AUTORADIOBUTTON);
}

HWND CQXRadioCtrl::UncheckGroupSibling()
{
    m_nLastWalk = 0;
    const HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!parent) return nullptr;
    // Every window of the group at most once: a walk that never comes back here still ends.
    std::set<HWND> visited;
    for (HWND h = ::GetNextDlgGroupItem(parent, m_hWnd, FALSE); h && h != m_hWnd && visited.insert(h).second;
         h = ::GetNextDlgGroupItem(parent, h, FALSE)) {
        ++m_nLastWalk;
        auto* radio = dynamic_cast<CQXRadioCtrl*>(COleControl::FromControlWindow(h));
        if (!radio || !radio->m_bCheck) continue;
        m_hLastUnchecked = h;
        radio->m_bCheck = FALSE;
        radio->SetModifiedFlag();
        radio->InvalidateControl();
        return h;
    }
    return nullptr;
}

LRESULT CQXRadioCtrl::OnOcmCommand(WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) != BN_CLICKED) return 0;
    if (!m_hWnd || !::GetParent(m_hWnd)) return 0;
    if (!m_bCheck) {
        m_bCheck = TRUE;
        SetModifiedFlag();
        InvalidateControl();
        UncheckGroupSibling();
    }
    FireClick();
    return 0;
}

LRESULT CQXRadioCtrl::OnOcmDrawItem(WPARAM, LPARAM lParam)
{
    if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) DrawRadio(*item);
    return TRUE;
}

void CQXRadioCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    DrawRadio(WholeDrawItem(pdc, rcBounds));
}

void CQXRadioCtrl::OnLButtonUp(UINT, CPoint)
{
    SetTimer(kRepaintTimer, 50);
    Default();
}

void CQXRadioCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kRepaintTimer) {
        Default();
        return;
    }
    KillTimer(kRepaintTimer);
    ++m_nTimerRepaints;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
}

void CQXRadioCtrl::OnKillFocus(CWnd*)
{
    RefreshArea();
    Default();
}

// The dialog takes the control for the radio button it is, though its window draws itself: Tab
// into the group lands on the checked one, an arrow to it chooses it.
UINT CQXRadioCtrl::OnGetDlgCode()
{
    return CQXControlFrame::OnGetDlgCode() | DLGC_BUTTON | DLGC_RADIOBUTTON;
}

// The check the control shows; the window of a system-drawn radio keeps it itself.
LRESULT CQXRadioCtrl::OnGetCheck(WPARAM, LPARAM)
{
    if (Settings().UseCustomControls == 0) return Default();
    return m_bCheck ? BST_CHECKED : BST_UNCHECKED;
}

// ---- images -------------------------------------------------------------------------------------

HBITMAP CQXRadioCtrl::LoadTemplateBitmap(UINT id)
{
    return ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}

void CQXRadioCtrl::DiscardImages()
{
    for (auto& image : m_images)
        image.reset();
}

void CQXRadioCtrl::BuildRadioImages()
{
    DiscardImages();
    if (Settings().CustomLook()) {
        RawImage dot, ring, dotDisabled, ringDisabled;
        dot.Load(LoadTemplateBitmap(202));
        dotDisabled.Load(LoadTemplateBitmap(202));
        ring.Load(LoadTemplateBitmap(201));
        ringDisabled.Load(LoadTemplateBitmap(201));
        dot.Tint(TranslateColor(m_clrRadioFace));
        ring.Tint(TranslateColor(m_clrRadioCircle));
        dotDisabled.Tint(kDisabledTint);
        ringDisabled.Tint(kDisabledTint);
        dot.Overlay(ring);
        dotDisabled.Overlay(ringDisabled);
        m_images[kChecked] = dot.Take();
        m_images[kCheckedDisabled] = dotDisabled.Take();
        m_images[kUnchecked] = ring.Take();
        m_images[kUncheckedDisabled] = ringDisabled.Take();
        return;
    }
    const struct {
        int image;
        UINT id;
    } system[] = {{kUncheckedPushed, 203}, {kUnchecked, 204}, {kUncheckedDisabled, 204},
                  {kCheckedPushed, 205},   {kChecked, 206},   {kCheckedDisabled, 206}};
    const struct {
        COLORREF placeholder;
        int system;
    } placeholders[] = {{RGB(255, 0, 255), COLOR_BTNFACE},
                        {RGB(0, 0, 255), COLOR_BTNSHADOW},
                        {RGB(0, 255, 255), COLOR_3DLIGHT},
                        {RGB(0, 255, 0), COLOR_3DDKSHADOW},
                        {RGB(255, 0, 0), COLOR_BTNHIGHLIGHT}};
    for (const auto& s : system) {
        RawImage raw;
        if (!raw.Load(LoadTemplateBitmap(s.id))) continue;
        // Each pixel once, so a system colour that equals a later placeholder stays.
        for (int y = 0; y < raw.Height(); ++y)
            for (int x = 0; x < raw.Width(); ++x) {
                const COLORREF c = raw.At(x, y) & 0xFFFFFF;
                for (const auto& p : placeholders)
                    if (c == p.placeholder) {
                        raw.Set(x, y, GetSysColor(p.system));
                        break;
                    }
            }
        m_images[s.image] = raw.Take();
    }
}

// ---- drawing ------------------------------------------------------------------------------------

void CQXRadioCtrl::DrawRadio(const DRAWITEMSTRUCT& item)
{
    CDC* dc = CDC::FromHandle(item.hDC);
    if (!dc) return;
    if (!m_images[kChecked]) BuildRadioImages();
    const int saved = dc->SaveDC();
    CString text = InternalGetText();
    text.Replace("\\n", "\n");
    UINT format = DT_NOCLIP;
    if (text.Find("\\t") >= 0) {
        text.Replace("\\t", "\t");
        format = DT_NOCLIP | DT_EXPANDTABS;
    }
    CRect rect(item.rcItem);
    if (!m_bTransparent) dc->FillSolidRect(&rect, OpaqueBackColor());

    // The pushing preview.
    HWND changed = nullptr;
    if (item.itemAction == ODA_SELECT) {
        if (item.itemState & ODS_SELECTED) {
            m_hLastUnchecked = nullptr;
            if (!m_bCheck) {
                m_bCheck = TRUE;
                changed = UncheckGroupSibling();
            }
        } else if (m_bCheck && m_hLastUnchecked && m_hLastUnchecked != m_hWnd) {
            if (auto* sibling =
                    dynamic_cast<CQXRadioCtrl*>(COleControl::FromControlWindow(m_hLastUnchecked))) {
                m_bCheck = FALSE;
                sibling->m_bCheck = TRUE;
                InvalidateControl();
                sibling->InvalidateControl();
                changed = m_hLastUnchecked;
            }
        }
    }

    const BOOL enabled = GetEnabled();
    CQXBitmap* image;
    COLORREF color;
    if (Settings().CustomLook()) {
        image = enabled ? m_images[m_bCheck ? kChecked : kUnchecked].get()
                        : m_images[m_bCheck ? kCheckedDisabled : kUncheckedDisabled].get();
        color = enabled ? TranslateColor(GetForeColor()) : GetSysColor(COLOR_GRAYTEXT);
    } else if (enabled) {
        const bool pushed = (item.itemState & ODS_SELECTED) != 0;
        image = m_images[m_bCheck ? (pushed ? kCheckedPushed : kChecked)
                                  : (pushed ? kUncheckedPushed : kUnchecked)]
                    .get();
        color = GetSysColor(COLOR_BTNTEXT);
    } else {
        image = m_images[kUncheckedDisabled].get();
        color = GetSysColor(COLOR_GRAYTEXT);
    }
    const int W = rect.Width();
    const int iw = image ? image->GetWidth() : 12, ih = image ? image->GetHeight() : 12;
    const bool right = m_lRadioStyle == QXRADIO_RIGHT;
    if (image) {
        const int x = right ? rect.left + W - iw : rect.left;
        const int y = rect.top + 3;
        CBrush white(kWhite);
        CPen pen(PS_SOLID, 1, kWhite);
        CBrush* oldBrush = dc->SelectObject(&white);
        CPen* oldPen = dc->SelectObject(&pen);
        dc->Chord(x, y, x + iw, y + ih, x, y, x, y);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
        image->DrawTransparentBlt(dc, x, y, CLR_INVALID);
    }

    dc->SetBkMode(TRANSPARENT);
    SelectCaptionFont(dc, m_fallbackFont);
    CRect textRect = CaptionBesideIndicator(rect, right, iw, format);
    textRect.OffsetRect(0, 2);
    if (m_hWnd && AmbientUserMode() && ::GetFocus() == m_hWnd) {
        CPen pen(PS_DOT, 1, TranslateColor(m_clrRadioFace));
        CPen* oldPen = dc->SelectObject(&pen);
        const POINT frame[] = {{textRect.left - 2, textRect.top - 1},
                               {textRect.right - 2, textRect.top - 1},
                               {textRect.right - 2, textRect.bottom - 3},
                               {textRect.left - 2, textRect.bottom - 3},
                               {textRect.left - 2, textRect.top - 1}};
        dc->Polyline(frame, 5);
        dc->SelectObject(oldPen);
    }
    const bool shadow = (m_bShowTextShadow == 1 && color != TranslateColor(m_clrTextShadow)) || !enabled;
    DrawShadowedText(dc, text, textRect, format, color, shadow,
                     enabled ? TranslateColor(m_clrTextShadow) : kWhite);
    dc->RestoreDC(saved);
    if (changed) {
        const HWND parent = ::GetParent(changed);
        RECT r{};
        ::GetWindowRect(changed, &r);
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ::ScreenToClient(parent, &tl);
        ::ScreenToClient(parent, &br);
        const RECT under{tl.x, tl.y, br.x, br.y};
        ::InvalidateRect(parent, &under, TRUE);
        ::UpdateWindow(parent);
    }
}

INT_PTR CQXRadioCtrl::ShowPropertyPages(HWND owner)
{
    // The page of the module's dialog 100, its caption the string 100.
    const QXOwnPage page{AfxGetResourceHandle(),
                         100,
                         100,
                         {{1000, "Caption", QXPageFieldKind::Text},
                          {1001, "Enabled", QXPageFieldKind::Check},
                          {1002, "Value", QXPageFieldKind::Check}}};
    static constexpr CLSID kPages[] = {CLSID_QXRadioPropPage, CLSID_StockColorPage, CLSID_StockFontPage};
    return ShowProperties(owner, kPages, page);
}

} // namespace qxctl
