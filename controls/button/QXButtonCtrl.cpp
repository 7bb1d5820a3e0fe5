#include "controls/button/QXButtonCtrl.h"

#include <algorithm>

#include "controls/common/PropertySheet.h"
#include "controls/common/TextEffects.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/ModuleState.h"
#include "uilib/ColorScheme.h"
#include "uilib/StretchDrawHQ.h"

namespace qxctl {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDisabledTint = RGB(127, 127, 127);

class CQXButtonPropPage : public CComEarlyBoundObject<IDispatch> {};

COLORREF Darker(COLORREF c, int by)
{
    auto ch = [by](int v) { return static_cast<BYTE>(std::max(0, v - by)); };
    return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

COLORREF Lighter(COLORREF c, int by)
{
    auto ch = [by](int v) { return static_cast<BYTE>(std::min(255, v + by)); };
    return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

// A new bitmap of w x h in a memory DC of its own.
struct Canvas {
    std::unique_ptr<CDC> dc = std::make_unique<CDC>();
    std::unique_ptr<CBitmap> bitmap = std::make_unique<CBitmap>();
    CBitmap* previous = nullptr;

    bool Create(int w, int h)
    {
        if (!dc->CreateCompatibleDC(nullptr)) return false;
        if (!bitmap->CreateBitmap(w, h, 1, 32, nullptr)) return false;
        previous = dc->SelectObject(bitmap.get());
        return true;
    }
};

} // namespace

const QXControlModuleInfo kQXButtonInfo = {
    &kQXButtonIdentity,
    3.05,
    "QX Button Ctrl",
    "QXButton Control",
    "QXButton Property Page",
    1,
    QX_OLEMISC_CONTROL | QX_OLEMISC_ACTSLIKEBUTTON,
    &CreateComObject<CQXButtonCtrl>,
    &CreateComObject<CQXButtonPropPage>,
};

// ---- free helpers -------------------------------------------------------------------------------

void QXButtonSplitCaption(const CString& caption, CString& display, CString& tooltip)
{
    CString copy = caption;
    if (copy.Find("\\\\n") >= 0) {
        copy.Replace("\\\\n", "\n");
        display = copy;
        return;
    }
    const int p = copy.Find("\\n");
    if (p >= 0) {
        tooltip = copy.Mid(p + 2);
        display = copy.Left(p);
        return;
    }
    tooltip.Empty();
    display = copy;
}

SIZE QXButtonExtent(SIZE px, LONG alignment)
{
    if (px.cy < 17) px.cy = 17;
    int minimum = 0;
    if (alignment == QXBUTTON_MIDDLE)
        minimum = 4;
    else if (alignment == QXBUTTON_LEFT || alignment == QXBUTTON_RIGHT)
        minimum = px.cy == 23 ? 28 : px.cy == 17 ? 22 : 0;
    else
        minimum = px.cy == 23 ? 49 : px.cy == 17 ? 37 : 0;
    if (px.cx < minimum) px.cx = minimum;
    return px;
}

QXButtonTemplates QXButtonTemplateIds(LONG style, LONG sides)
{
    switch (style) {
    case QXBUTTON_EMBOSSED: return sides != 0 ? QXButtonTemplates{221, 222} : QXButtonTemplates{223, 224};
    case QXBUTTON_GLASS:
    case QXBUTTON_METAL:
    case QXBUTTON_SOFT: return sides != 0 ? QXButtonTemplates{225, 226} : QXButtonTemplates{227, 228};
    default: return sides == 1 ? QXButtonTemplates{229, 230} : QXButtonTemplates{219, 220};
    }
}

int QXButtonCornerEllipse(int w, int h)
{
    return std::min(std::max(h / 6, 3), std::max(w * 20 / 311, 3));
}

void QXButtonCleanRowEnds(CDC* dc, int w, int h)
{
    // One walk inward from an edge; answers whether it stopped inside the row.
    auto walk = [&](int y, int from, int step) {
        int light = 0;
        for (int x = from; x >= 0 && x < w; x += step) {
            const COLORREF c = dc->GetPixel(x, y);
            const int level = GetGrayLevel(c);
            if (level > 220) {
                light = 0;
                if ((c & 0xFFFFFF) != kWhite) dc->SetPixel(x, y, kWhite);
                continue;
            }
            if (level < 191 || ++light > 2) return true;
            const int inner = x + step;
            if (inner >= 0 && inner < w) dc->SetPixel(x, y, dc->GetPixel(inner, y));
        }
        return false;
    };
    for (int y = 0; y < h; ++y)
        if (walk(y, 0, 1)) walk(y, w - 1, -1);
}

// ---- maps ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQXButtonCtrl, CQXControlFrame)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_MESSAGE(OCM_DRAWITEM, &CQXButtonCtrl::OnOcmDrawItem)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CQXButtonCtrl, COleControl)
DISP_STOCKPROP_BACKCOLOR()
DISP_STOCKPROP_CAPTION()
DISP_STOCKPROP_ENABLED()
DISP_STOCKPROP_FONT()
DISP_STOCKPROP_FORECOLOR()
DISP_PROPERTY_EX_ID(CQXButtonCtrl, "Color Button Face", DISPID_QXBUTTON_ColorBtnFace, GetColorBtnFace,
                    SetColorBtnFace, VT_COLOR)
DISP_PROPERTY_EX_ID(CQXButtonCtrl, "Color Text Highlight", DISPID_QXBUTTON_ColorTextHighlight,
                    GetColorTextHighlight, SetColorTextHighlight, VT_COLOR)
DISP_PROPERTY_EX_ID(CQXButtonCtrl, "Color Text Shadow", DISPID_QXBUTTON_ColorTextShadow, GetColorTextShadow,
                    SetColorTextShadow, VT_COLOR)
DISP_PROPERTY_EX_ID(CQXButtonCtrl, "Alignment", DISPID_QXBUTTON_Alignment, GetAlignment, SetAlignment, VT_I4)
DISP_PROPERTY_EX_ID(CQXButtonCtrl, "Show Text Highlight", DISPID_QXBUTTON_ShowTextHighlight,
                    GetShowTextHighlight, SetShowTextHighlight, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXButtonCtrl, "Show Text Shadow", DISPID_QXBUTTON_ShowTextShadow, GetShowTextShadow,
                    SetShowTextShadow, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXButtonCtrl, "Picture", DISPID_QXBUTTON_Picture, GetPicture, SetPicture, VT_DISPATCH)
DISP_PROPERTY_EX_ID(CQXButtonCtrl, "Picture Alignment", DISPID_QXBUTTON_PictureAlignment, GetPictureAlignment,
                    SetPictureAlignment, VT_I4)
DISP_PROPERTY_EX_ID(CQXButtonCtrl, "DefaultButton", DISPID_QXBUTTON_DefaultButton, GetDefaultButton,
                    SetDefaultButton, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXButtonCtrl, "ButtonStyle", DISPID_QXBUTTON_ButtonStyle, GetButtonStyle, SetButtonStyle,
                    VT_I4)
DISP_PROPERTY_EX_ID(CQXButtonCtrl, "ButtonSides", DISPID_QXBUTTON_ButtonSides, GetButtonSides, SetButtonSides,
                    VT_I4)
DISP_PROPERTY_EX_ID(CQXButtonCtrl, "Transparent", DISPID_QXBUTTON_Transparent, GetTransparent, SetTransparent,
                    VT_BOOL)
DISP_FUNCTION_ID(CQXButtonCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
DISP_FUNCTION_ID(CQXButtonCtrl, "ShowWindow", DISPID_QXBUTTON_ShowWindow, ShowWindow, VT_BOOL, VTS_I4)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CQXButtonCtrl, COleControl)
EVENT_STOCK_CLICK()
EVENT_CUSTOM_ID("RightClick", DISPID_QXBUTTONEVENTS_RightClick, FireRightClick, VTS_NONE)
END_EVENT_MAP()

// ---- life ---------------------------------------------------------------------------------------

CQXButtonCtrl::CQXButtonCtrl()
    : CQXControlFrame(kQXButtonInfo), m_clrBtnFace(GetSysColor(COLOR_ACTIVECAPTION))
{
    m_bTransparent = TRUE;
    for (int i = 0; i < kFaceCount; ++i)
        m_faces[i].index = i;
    SetInitialSize(75, 23);
    if (!StartStretchDrawHQ(&m_token)) m_token = 0;
}

CQXButtonCtrl::~CQXButtonCtrl()
{
    DiscardFaces();
    FreeSlices();
    ShutdownStretchDrawHQ(m_token);
    m_token = 0;
    if (m_memDC && m_memPrevious) m_memDC->SelectObject(m_memPrevious);
}

// ---- properties ---------------------------------------------------------------------------------

void CQXButtonCtrl::SetColorBtnFace(OLE_COLOR color)
{
    ChangeFaces(m_clrBtnFace, color);
}

void CQXButtonCtrl::SetAlignment(LONG alignment)
{
    ChangeFaces(m_lAlignment, std::clamp<LONG>(alignment, QXBUTTON_NORMAL, QXBUTTON_MIDDLE));
}

IDispatch* CQXButtonCtrl::GetPicture()
{
    return m_picture.GetPictureDispatch();
}

void CQXButtonCtrl::SetPicture(IDispatch* picture)
{
    m_picture.SetPictureDispatch(picture);
    DiscardFaces();
    OnPropertyChanged();
}

void CQXButtonCtrl::SetPictureAlignment(LONG alignment)
{
    ChangeProperty(m_lPictureAlignment,
                   std::clamp<LONG>(alignment, QXPICTURE_NORMAL, QXQXPICTURE_MIDDLE_RIGHT));
}

void CQXButtonCtrl::SetDefaultButton(BOOL on)
{
    ChangeFaces(m_bDefaultButton, on ? TRUE : FALSE);
}

void CQXButtonCtrl::SetButtonStyle(LONG style)
{
    ChangeFaces(m_lButtonStyle, std::clamp<LONG>(style, QXBUTTON_ORIGINAL, QXBUTTON_SOFT));
}

void CQXButtonCtrl::SetButtonSides(LONG sides)
{
    ChangeFaces(m_lButtonSides, std::clamp<LONG>(sides, QXBUTTON_CAPSULE, QXBUTTON_RECTANGLE));
}

void CQXButtonCtrl::SetTransparent(BOOL on)
{
    // Marked modified even when unchanged.
    m_bTransparent = on ? TRUE : FALSE;
    DiscardFaces();
    OnPropertyChanged();
}

void CQXButtonCtrl::OnBackColorChanged()
{
    DiscardFaces();
    OnPropertyChanged();
}

BOOL CQXButtonCtrl::ShowWindow(LONG command)
{
    m_nShowCommand = command;
    if (!m_hWnd) return FALSE;
    if (command == SW_SHOW) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        ::UpdateWindow(m_hWnd);
    }
    return ::ShowWindow(m_hWnd, static_cast<int>(command));
}

// ---- persistence --------------------------------------------------------------------------------

BOOL CQXButtonCtrl::ExchangeCustom(CPropExchange* pPX)
{
    const DWORD version = pPX->GetVersion();
    const bool loading = pPX->IsLoading() != FALSE;
    BOOL ok = TRUE;
    LONG showHighlight = m_bShowTextHighlight;
    LONG showShadow = m_bShowTextShadow;
    // 1.0
    ok &= PX_Picture(pPX, "Picture", m_picture);
    ok &= PX_Color(pPX, "Color Text Highlight", m_clrTextHighlight, RGB(252, 254, 40));
    ok &= PX_Color(pPX, "Color Button Face", m_clrBtnFace, GetSysColor(COLOR_ACTIVECAPTION));
    ok &= PX_Color(pPX, "Color Text Shadow", m_clrTextShadow, RGB(0, 0, 0));
    if (loading && version < 0x00030004) ok &= PX_Long(pPX, "Style", m_lAlignment, QXBUTTON_NORMAL);
    ok &= PX_Long(pPX, "Show Text Highlight", showHighlight, FALSE);
    ok &= PX_Long(pPX, "Show Shadow", showShadow, TRUE);
    ok &= PX_Long(pPX, "Picture Alignment", m_lPictureAlignment, QXQXPICTURE_MIDDLE_LEFT);
    // 2.0 and 3.0
    if (version >= 0x00020000) ok &= PX_Bool(pPX, "Default Button", m_bDefaultButton, FALSE);
    if (version >= 0x00030000) {
        if (loading && version < 0x00030004)
            ok &= PX_Long(pPX, "ButtonType", m_lButtonStyle, QXBUTTON_ORIGINAL);
        ok &= PX_Long(pPX, "ButtonSides", m_lButtonSides, QXBUTTON_CAPSULE);
    }
    // 3.2: a missing value means transparent.
    ExchangeTransparent(pPX, 0x00030002);
    // 3.4
    if (version >= 0x00030004) {
        bool got = false;
        try {
            const BOOL a = PX_Long(pPX, "Alignment", m_lAlignment, QXBUTTON_NORMAL);
            const BOOL b = PX_Long(pPX, "ButtonStyle", m_lButtonStyle, QXBUTTON_ORIGINAL);
            got = a || b;
        } catch (...) {
            got = false;
        }
        if (!got) m_lAlignment = m_lButtonStyle = 0;
    }
    if (loading) {
        m_bShowTextHighlight = showHighlight ? TRUE : FALSE;
        m_bShowTextShadow = showShadow ? TRUE : FALSE;
        m_lAlignment = std::clamp<LONG>(m_lAlignment, QXBUTTON_NORMAL, QXBUTTON_MIDDLE);
        m_lButtonStyle = std::clamp<LONG>(m_lButtonStyle, QXBUTTON_ORIGINAL, QXBUTTON_SOFT);
        m_lButtonSides = std::clamp<LONG>(m_lButtonSides, QXBUTTON_CAPSULE, QXBUTTON_RECTANGLE);
        m_lPictureAlignment =
            std::clamp<LONG>(m_lPictureAlignment, QXPICTURE_NORMAL, QXQXPICTURE_MIDDLE_RIGHT);
        DiscardFaces();
    }
    return ok;
}

void CQXButtonCtrl::OnResetState()
{
    CQXControlFrame::OnResetState();
    m_picture.CreateEmpty();
    DiscardFaces();
}

// ---- the window ---------------------------------------------------------------------------------

BOOL CQXButtonCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    return PreCreateButtonWindow(cs, BS_PUSHBUTTON);
}

BOOL CQXButtonCtrl::OnSetExtent(LPSIZEL lpSizeL)
{
    if (!lpSizeL) return FALSE;
    *lpSizeL = QxPixelsToHimetric(QXButtonExtent(QxHimetricToPixels(*lpSizeL), m_lAlignment));
    return TRUE;
}

void CQXButtonCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    EnableToolTipsOnce();
    DrawButton(pdc, rcBounds, ODA_DRAWENTIRE, 0);
}

LRESULT CQXButtonCtrl::OnOcmDrawItem(WPARAM, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item && item->hDC)
        DrawButton(CDC::FromHandle(item->hDC), CRect(item->rcItem), item->itemAction, item->itemState);
    return TRUE;
}

// ---- mouse and keys -----------------------------------------------------------------------------

void CQXButtonCtrl::PressAt(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) m_bPressed = true;
    Default();
    if (m_bPressed) SetCapture();
}

void CQXButtonCtrl::ReleaseAt(CPoint point, bool right)
{
    m_bPressed = false;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) {
        POINT before{};
        ::GetCursorPos(&before);
        if (right)
            FireEvent(DISPID_QXBUTTONEVENTS_RightClick, EVENT_PARAM(VTS_NONE));
        else
            FireClick();
        // The pointer stays over the button unless the click's handler ran a window of its own (a
        // dialog) that the pointer went to: the mouse is not kept from where it is now.
        POINT after{};
        ::GetCursorPos(&after);
        if (m_hWnd && after.x == before.x && after.y == before.y) {
            m_bHover = true;
            SetCapture();
        }
    }
    InvalidateControl();
    Default();
}

void CQXButtonCtrl::OnLButtonDown(UINT, CPoint point)
{
    PressAt(point);
}

void CQXButtonCtrl::OnLButtonUp(UINT, CPoint point)
{
    ReleaseAt(point, false);
}

void CQXButtonCtrl::OnRButtonDown(UINT, CPoint point)
{
    PressAt(point);
}

void CQXButtonCtrl::OnRButtonUp(UINT, CPoint point)
{
    ReleaseAt(point, true);
}

void CQXButtonCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        if (m_bHover || m_bPressed) {
            m_bHover = m_bPressed = false;
            if (::GetCapture() == m_hWnd) ::ReleaseCapture();
            InvalidateControl();
        }
    } else if (!m_bHover) {
        m_bHover = true;
        SetCapture();
        InvalidateControl();
    }
    if (const HWND parent = ::GetParent(m_hWnd)) {
        POINT p = point;
        ::ClientToScreen(m_hWnd, &p);
        ::ScreenToClient(parent, &p);
        ::SendMessage(parent, WM_MOUSEMOVE, nFlags, MAKELPARAM(p.x, p.y));
    }
}

void CQXButtonCtrl::DrawNow(UINT action, UINT state)
{
    if (!m_hWnd) return;
    const HDC dc = ::GetDC(m_hWnd);
    if (!dc) return;
    CRect client;
    GetClientRect(&client);
    DrawButton(CDC::FromHandle(dc), client, action, state);
    ::ReleaseDC(m_hWnd, dc);
}

BOOL CQXButtonCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg) return FALSE;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && !m_bPressed) {
        m_bPressed = true;
        DrawNow(ODA_SELECT, ODS_SELECTED);
        FireClick();
        m_bHover = true;
        if (m_hWnd) SetCapture();
        InvalidateControl();
        return TRUE;
    }
    if (pMsg->message == WM_KEYUP && m_bPressed) {
        m_bPressed = false;
        DrawNow(ODA_FOCUS, ODS_FOCUS);
        return TRUE;
    }
    if (m_nShowCommand != SW_SHOW && pMsg->wParam == VK_TAB && m_hWnd) {
        if (const HWND parent = ::GetParent(m_hWnd)) {
            if (const HWND next = ::GetNextDlgTabItem(parent, m_hWnd, FALSE)) ::SetFocus(next);
        }
        return TRUE;
    }
    return CQXControlFrame::PreTranslateMessage(pMsg);
}

// ---- faces --------------------------------------------------------------------------------------

HBITMAP CQXButtonCtrl::LoadTemplateBitmap(UINT id)
{
    return ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}

void CQXButtonCtrl::FreeSlices()
{
    m_left.reset();
    m_tile.reset();
    m_right.reset();
}

BOOL CQXButtonCtrl::LoadFaceTemplate(UINT id, COLORREF tint, bool tintDirect)
{
    const HBITMAP loaded = LoadTemplateBitmap(id);
    if (!loaded) return FALSE;
    CBitmap source;
    source.Attach(loaded);
    BITMAP bm{};
    source.GetBitmap(&bm);
    const int h = bm.bmHeight;
    if (h <= 0 || bm.bmWidth != 2 * h + 4) return FALSE;
    CDC sourceDC;
    if (!sourceDC.CreateCompatibleDC(nullptr)) return FALSE;
    CBitmap* oldSource = sourceDC.SelectObject(&source);
    auto cut = [&](int x, int w) {
        auto slice = std::make_unique<CQXBitmap>();
        CDC dc;
        if (!dc.CreateCompatibleDC(nullptr) || !slice->CreateBitmap(w, h, 1, 32, nullptr)) return slice;
        CBitmap* old = dc.SelectObject(static_cast<CBitmap*>(slice.get()));
        dc.BitBlt(0, 0, w, h, &sourceDC, x, 0, SRCCOPY);
        dc.SelectObject(old);
        return slice;
    };
    auto left = cut(0, h);
    auto tile = cut(h, 4);
    auto right = cut(h + 4, h);
    sourceDC.SelectObject(oldSource);
    left->SetTransparentPoint(0, 0);
    right->SetTransparentPoint(h - 1, h - 1);
    stColorMap map;
    map.BaseColor = tintDirect ? tint : ((tint & 0xFFFFFF) == kWhite ? RGB(253, 253, 253) : tint);
    map.DarkColor = kWhite;
    for (CQXBitmap* slice : {left.get(), tile.get(), right.get()})
        slice->Colorize(map);
    m_left = std::move(left);
    m_tile = std::move(tile);
    m_right = std::move(right);
    return TRUE;
}

void CQXButtonCtrl::DiscardFaces()
{
    std::lock_guard lock(m_lock);
    for (FaceImage& f : m_faces) {
        if (f.dc && f.previous) f.dc->SelectObject(f.previous);
        f.previous = nullptr;
        f.dc.reset();
        f.bitmap.reset();
    }
}

BOOL CQXButtonCtrl::BuildFaces(CDC* target, const CRect& rect)
{
    CRect rc = rect;
    if (rc.IsRectEmpty() && m_hWnd) GetClientRect(&rc);
    if (rc.IsRectEmpty()) return FALSE;
    m_rcFaces = rc;
    const int W = rc.Width(), H = rc.Height();

    COLORREF base = TranslateColor(m_clrBtnFace);
    if (m_bDefaultButton) base = Darker(base, 51);
    const QXButtonTemplates ids = QXButtonTemplateIds(m_lButtonStyle, m_lButtonSides);
    if (!LoadFaceTemplate(ids.normal, base) && !m_left) return FALSE;
    DiscardFaces();
    m_bCanStretch = target && (target->GetDeviceCaps(RASTERCAPS) & RC_STRETCHBLT) != 0;

    const int hT = m_left->GetHeight();
    const bool leftCap = m_lAlignment == QXBUTTON_NORMAL || m_lAlignment == QXBUTTON_LEFT;
    const bool rightCap = m_lAlignment == QXBUTTON_NORMAL || m_lAlignment == QXBUTTON_RIGHT;
    m_nLeftWidth = leftCap ? m_left->GetWidth() : 0;
    m_nRightWidth = rightCap ? m_right->GetWidth() : 0;
    int w = W, h = H;
    if (m_bCanStretch) {
        h = hT;
        const int caps = m_nLeftWidth + m_nRightWidth;
        if (caps < W) {
            const int v = (W - caps) * hT / H;
            w = caps + (v + 3) / 4 * 4;
        }
    }

    struct Step {
        int face;
        UINT id;
        COLORREF tint;
        bool direct;
    };
    const Step steps[] = {
        {kNormal, ids.normal, base, false},
        {kFocus, ids.normal, base, false},
        {kHover, ids.normal, BlendColors(base, kWhite, 0.10), false},
        {kPressed, ids.pressed, base, false},
        {kDisabled, ids.normal, kDisabledTint, true},
    };
    for (const Step& s : steps) {
        LoadFaceTemplate(s.id, s.tint, s.direct);
        DrawFace(s.face, target, w, h, rc);
    }
    if (m_bCanStretch)
        for (int face : {kNormal, kFocus, kHover, kPressed, kDisabled})
            StretchFace(face, W, H);
    FreeSlices();
    return TRUE;
}

void CQXButtonCtrl::DrawFace(int face, CDC* target, int w, int h, const CRect& client)
{
    FaceImage& f = m_faces[face];
    Canvas canvas;
    if (!canvas.Create(w, h)) return;
    CDC* dc = canvas.dc.get();
    const COLORREF fill = m_bTransparent ? kWhite : OpaqueBackColor();
    dc->FillSolidRect(0, 0, w, h, fill);
    if (m_left && m_tile && m_right) {
        if (m_nLeftWidth) m_left->DrawTransparentBlt(dc, 0, 0, CLR_INVALID);
        int x = m_nLeftWidth;
        if (m_nLeftWidth + m_nRightWidth < w) {
            const int end = m_nLeftWidth + (w - m_nLeftWidth - m_nRightWidth);
            for (; x < end; x += 4)
                m_tile->Draw(dc, x, 0, SRCCOPY);
        }
        if (m_nRightWidth) m_right->DrawTransparentBlt(dc, x, 0, CLR_INVALID);
    }

    // The picture, at client-size offsets, before any stretching.
    m_bPictureShown = false;
    if (m_picture.GetType() == PICTYPE_BITMAP && m_picture.m_pPict) {
        OLE_HANDLE handle = 0;
        m_picture.m_pPict->get_Handle(&handle);
        CQXBitmap picture;
        if (handle) {
            // A copy the picture keeps owning.
            CBitmap* original = CBitmap::FromHandle(reinterpret_cast<HBITMAP>(handle));
            BITMAP pb{};
            original->GetBitmap(&pb);
            CDC from, to;
            if (pb.bmWidth > 0 && from.CreateCompatibleDC(nullptr) && to.CreateCompatibleDC(nullptr) &&
                picture.CreateBitmap(pb.bmWidth, pb.bmHeight, 1, 32, nullptr)) {
                CBitmap* a = from.SelectObject(original);
                CBitmap* b = to.SelectObject(static_cast<CBitmap*>(&picture));
                to.BitBlt(0, 0, pb.bmWidth, pb.bmHeight, &from, 0, 0, SRCCOPY);
                to.SelectObject(b);
                from.SelectObject(a);
                const int W = client.Width(), H = client.Height();
                const int pw = pb.bmWidth, ph = pb.bmHeight;
                CString display, tooltip = m_strTooltip;
                QXButtonSplitCaption(InternalGetText(), display, tooltip);
                int px = 0, py = (H - ph) / 2;
                if (display.IsEmpty()) {
                    px = (W - pw + 1) / 2;
                    py = (H - ph + 1) / 2;
                } else {
                    CSize text(0, 0);
                    if (target) {
                        CFont* old = SelectStockFont(target);
                        text = target->GetTextExtent(display);
                        if (old) target->SelectObject(old);
                    }
                    switch (m_lPictureAlignment) {
                    case QXPICTURE_RIGHT: px = W - pw - m_nRightWidth / 2 - 2; break;
                    case QXQXPICTURE_MIDDLE_LEFT: px = (W - text.cx - pw) / 2; break;
                    case QXQXPICTURE_MIDDLE_RIGHT: px = W - (W - text.cx - pw) / 2 - pw; break;
                    default: px = m_nLeftWidth / 2 + 2; break;
                    }
                }
                m_rcPicture = CRect(px, py, px + pw, py + ph);
                if (face == kPressed) {
                    ++px;
                    ++py;
                }
                picture.DrawTransparent(dc, px, py, m_bShowTextHighlight, TranslateColor(m_clrTextHighlight));
                m_bPictureShown = true;
            }
        }
    }

    std::lock_guard lock(m_lock);
    if (f.dc && f.previous) f.dc->SelectObject(f.previous);
    f.bitmap = std::move(canvas.bitmap);
    f.dc = std::move(canvas.dc);
    f.previous = canvas.previous;
}

void CQXButtonCtrl::StretchFace(int face, int W, int H)
{
    FaceImage& f = m_faces[face];
    if (!f.dc || !f.bitmap) return;
    BITMAP bm{};
    f.bitmap->GetBitmap(&bm);
    Canvas canvas;
    if (!canvas.Create(W, H)) return;
    CDC* dc = canvas.dc.get();
    dc->FillSolidRect(0, 0, W, H, kWhite);
    const int saved = dc->SaveDC();
    CRgn clip;
    if (m_lButtonSides == QXBUTTON_RECTANGLE) {
        const int e = QXButtonCornerEllipse(W, H);
        if (clip.CreateRoundRectRgn(0, 0, W, H, e, e)) dc->SelectClipRgn(&clip);
    }
    dc->SetStretchBltMode(COLORONCOLOR);
    StretchDrawHQ(dc, 0, 0, W, H, f.dc.get(), 0, 0, bm.bmWidth, bm.bmHeight, &m_token, SRCCOPY,
                  kStretchInterpolationHighQualityBilinear, FALSE, FALSE);
    dc->RestoreDC(saved);
    QXButtonCleanRowEnds(dc, W, H);
    std::lock_guard lock(m_lock);
    if (f.previous) f.dc->SelectObject(f.previous);
    f.bitmap = std::move(canvas.bitmap);
    f.dc = std::move(canvas.dc);
    f.previous = canvas.previous;
}

// ---- painting -----------------------------------------------------------------------------------

void CQXButtonCtrl::UpdateCaption()
{
    QXButtonSplitCaption(InternalGetText(), m_strDisplay, m_strTooltip);
}

void CQXButtonCtrl::DrawButton(CDC* dc, const CRect& rect, UINT action, UINT state)
{
    if (m_nShowCommand != SW_SHOW || !dc || !dc->GetSafeHdc()) return;
    CRect rc = rect;
    if (rc.IsRectEmpty() && m_hWnd) GetClientRect(&rc);
    if (!HasFaces() || rc != m_rcFaces) {
        if (!BuildFaces(dc, rc)) return;
    }
    std::lock_guard lock(m_lock);
    if (m_bBusy) return;
    m_bBusy = true;
    m_nDrawState = (m_bHover && !(state & ODS_SELECTED)) ? 8u : action;
    int face;
    if (!GetEnabled())
        face = kDisabled;
    else if (m_nDrawState == ODA_SELECT)
        face = m_bPressed ? kPressed : kNormal;
    else if (m_nDrawState == ODA_FOCUS)
        face = m_bPressed ? kPressed : kFocus;
    else if (m_nDrawState == 8)
        face = kHover;
    else
        face = m_bPressed ? kPressed : kNormal;
    FaceImage& f = m_faces[face];
    if (!f.dc) {
        m_bBusy = false;
        return;
    }
    BITMAP bm{};
    f.bitmap->GetBitmap(&bm);
    const int W = rc.Width(), H = rc.Height();
    if (!m_memDC || m_rcMem.Width() != W || m_rcMem.Height() != H) {
        if (m_memDC && m_memPrevious) m_memDC->SelectObject(m_memPrevious);
        m_memDC = std::make_unique<CDC>();
        m_memBitmap = std::make_unique<CBitmap>();
        m_memPrevious = nullptr;
        if (!m_memDC->CreateCompatibleDC(dc) || !m_memBitmap->CreateBitmap(W, H, 1, 32, nullptr)) {
            m_memDC.reset();
            m_memBitmap.reset();
            m_bBusy = false;
            return;
        }
        m_memPrevious = m_memDC->SelectObject(m_memBitmap.get());
        m_rcMem = CRect(0, 0, W, H);
    }
    if (m_bTransparent) {
        m_memDC->BitBlt(0, 0, W, H, dc, rc.left, rc.top, SRCCOPY);
        m_memDC->TransparentBlt(0, 0, bm.bmWidth, bm.bmHeight, f.dc.get(), 0, 0, bm.bmWidth, bm.bmHeight,
                                kWhite);
    } else {
        m_memDC->BitBlt(0, 0, bm.bmWidth, bm.bmHeight, f.dc.get(), 0, 0, SRCCOPY);
    }
    bool userFocus = false;
    if (m_hWnd && AmbientUserMode()) userFocus = ::GetFocus() == m_hWnd;
    const bool highlight = (action & ODA_FOCUS) || (state & ODS_SELECTED) || userFocus;
    DrawCaption(m_memDC.get(), CRect(0, 0, W, H), highlight, m_bPressed);
    dc->BitBlt(rc.left, rc.top, bm.bmWidth, bm.bmHeight, m_memDC.get(), 0, 0, SRCCOPY);
    m_bBusy = false;
}

void CQXButtonCtrl::DrawCaption(CDC* dc, const CRect& client, bool highlight, bool pressed)
{
    UpdateCaption();
    if (m_strDisplay.IsEmpty()) return;
    const BOOL enabled = GetEnabled();
    const COLORREF highlightColor = TranslateColor(m_clrTextHighlight);
    COLORREF color;
    if (highlight && enabled)
        color = highlightColor;
    else if (enabled)
        color = m_bShowTextHighlight ? highlightColor : TranslateColor(GetForeColor());
    else
        color = kDisabledTint;
    if (m_bDefaultButton && !highlight && enabled) color = Lighter(highlightColor, 51);
    const COLORREF shadowColor = TranslateColor(m_clrTextShadow);
    const bool shadow = (m_bShowTextShadow && color != shadowColor) || (Settings().CustomLook() && !enabled);

    CRect text = client;
    const bool picture = m_bPictureShown;
    if (picture) {
        if (m_lPictureAlignment == QXPICTURE_RIGHT || m_lPictureAlignment == QXQXPICTURE_MIDDLE_RIGHT)
            text.right = m_rcPicture.left - 4;
        else
            text.left = m_rcPicture.right + 2;
    }
    if (pressed) text.OffsetRect(1, 1);
    const bool multiLine = m_strDisplay.Find('\n') >= 0;
    UINT format = DT_NOPREFIX | DT_VCENTER;
    if (!multiLine) format |= DT_SINGLELINE;
    if (picture &&
        (m_lPictureAlignment == QXPICTURE_RIGHT || m_lPictureAlignment == QXQXPICTURE_MIDDLE_RIGHT))
        format |= DT_RIGHT;
    if (!picture) format |= DT_CENTER;
    const int saved = dc->SaveDC();
    SelectStockFont(dc);
    dc->SetBkMode(TRANSPARENT);
    if (multiLine) {
        CRect measure = text;
        const int height = dc->DrawText(m_strDisplay, &measure, format | DT_CALCRECT);
        text.top = (client.Height() - height) / 2 + (pressed ? 1 : 0);
    }
    DrawShadowedText(dc, m_strDisplay, text, format, color, shadow, enabled ? shadowColor : kWhite);
    dc->RestoreDC(saved);
}

INT_PTR CQXButtonCtrl::ShowPropertyPages(HWND owner)
{
    // The page of the module's dialog 100, its caption the string 100.
    const QXOwnPage page{AfxGetResourceHandle(),
                         100,
                         100,
                         {{201, "Text", QXPageFieldKind::Text}, {203, "Enabled", QXPageFieldKind::Check}}};
    static constexpr CLSID kPages[] = {CLSID_QXButtonPropPage, CLSID_StockColorPage, CLSID_StockFontPage,
                                       CLSID_StockPicturePage};
    return ShowProperties(owner, kPages, page);
}

} // namespace qxctl
