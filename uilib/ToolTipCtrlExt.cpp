#include "uilib/ToolTipCtrlExt.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "foundation/base/SafeArray.h"
#include "platform/core/MessageMap.h"
#include "platform/core/ProcessObject.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "uilib/ColorScheme.h"
#include "uilib/DCGuards.h"

namespace {

constexpr int kMaxTipWidth = 450;
// A tip narrower than this is drawn afresh even when its picture is current.
constexpr int kNarrowTip = 15;
// How far above its point a tip that passes the screen's bottom goes, beyond its height.
constexpr int kAboveCursor = 32;
constexpr int kRightGap = 3;
constexpr int kSmallestImageSide = 3;

// The first tip of the process is drawn a second time once visible.
std::atomic<bool>& FirstShowDone()
{
    return qx::ProcessObject<std::atomic<bool>, "uilib.tooltip-first-show">();
}

// A rounded region covering the pixels GDI's would: its box without the last column and row.
HRGN RoundRegion(int left, int top, int right, int bottom, int width, int height)
{
    return ::CreateRoundRectRgn(left, top, right - 1, bottom - 1, width, height);
}

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// Regions released at the end of a drawing.
class CRegions {
public:
    ~CRegions()
    {
        for (HRGN r : m_regions)
            if (r) ::DeleteObject(r);
    }
    HRGN Keep(HRGN region)
    {
        m_regions.push_back(region);
        return region;
    }
    HRGN Difference(HRGN a, HRGN b)
    {
        const HRGN out = Keep(::CreateRectRgn(0, 0, 0, 0));
        ::CombineRgn(out, a, b, RGN_DIFF);
        return out;
    }

private:
    std::vector<HRGN> m_regions;
};

void FillRegion(HDC dc, HRGN region, COLORREF color)
{
    const HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRgn(dc, region, brush);
    ::DeleteObject(brush);
}

} // namespace

BEGIN_MESSAGE_MAP(CToolTipCtrlExt, CGraphicsWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CToolTipCtrlExt::CToolTipCtrlExt() : CGraphicsWnd(TRUE) {}

CToolTipCtrlExt::~CToolTipCtrlExt()
{
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CToolTipCtrlExt::Create(DWORD style, CWnd* parent)
{
    if (GetSafeHwnd()) return TRUE;
    const BOOL made = CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, style, 0, 0, 0, 0,
                               parent ? parent->GetSafeHwnd() : nullptr, nullptr);
    if (made) SendMessage(TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
    return made;
}

BOOL CToolTipCtrlExt::AddTool(TOOLINFO* tool)
{
    m_pTool = tool;
    return GetSafeHwnd() && SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(tool)) != 0;
}

BOOL CToolTipCtrlExt::SetToolInfo(TOOLINFO* tool)
{
    m_pTool = tool;
    return GetSafeHwnd() && SendMessage(TTM_SETTOOLINFO, 0, reinterpret_cast<LPARAM>(tool)) != 0;
}

BOOL CToolTipCtrlExt::UpdateTipText(TOOLINFO* tool)
{
    m_pTool = tool;
    if (tool && tool->lpszText && tool->lpszText != LPSTR_TEXTCALLBACK) m_strText = tool->lpszText;
    return GetSafeHwnd() && SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(tool)) != 0;
}

BOOL CToolTipCtrlExt::TrackActivate(BOOL activate, TOOLINFO* tool)
{
    m_pTool = tool;
    if (activate == 1)
        m_bPictureCurrent = FALSE;
    else
        StartHide();
    return GetSafeHwnd() &&
           SendMessage(TTM_TRACKACTIVATE, static_cast<WPARAM>(activate), reinterpret_cast<LPARAM>(tool)) != 0;
}

BOOL CToolTipCtrlExt::TrackPosition(int x, int y)
{
    return GetSafeHwnd() &&
           SendMessage(TTM_TRACKPOSITION, 0, MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))) != 0;
}

BOOL CToolTipCtrlExt::SetMargin(const RECT* margins)
{
    if (!margins) return FALSE;
    m_rcMargins = *margins;
    return GetSafeHwnd() && SendMessage(TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(margins)) != 0;
}

void CToolTipCtrlExt::CopyAppearance(CWnd* other)
{
    if (!other || !other->GetSafeHwnd() || !GetSafeHwnd()) return;
    RECT margins{};
    if (other->SendMessage(TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&margins))) m_rcMargins = margins;
    SendMessage(TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&m_rcMargins));
    m_crBack = static_cast<COLORREF>(other->SendMessage(TTM_GETTIPBKCOLOR));
    SendMessage(TTM_SETTIPBKCOLOR, m_crBack);
    m_crText = static_cast<COLORREF>(other->SendMessage(TTM_GETTIPTEXTCOLOR));
    SendMessage(TTM_SETTIPTEXTCOLOR, m_crText);
}

BOOL CToolTipCtrlExt::SetFont(CFont* font)
{
    if (!font || !font->GetSafeHandle()) return FALSE;
    LOGFONT lf{};
    font->GetLogFont(&lf);
    CFont* own = nullptr;
    if (!SafeNew(own)) return FALSE;
    own->CreateFontIndirect(&lf);
    SafeDelete(m_pFonts[1]);
    m_pFonts[1] = own;
    if (!GetSafeHwnd()) return FALSE;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), 0);
    return TRUE;
}

void CToolTipCtrlExt::EnsureFont()
{
    if (m_pFonts[1]) return;
    LOGFONT lf{};
    lf.lfHeight = 8;
    lf.lfWeight = 400;
    lf.lfPitchAndFamily = 16;
    std::strncpy(lf.lfFaceName, "Microsoft Sans Serif", sizeof lf.lfFaceName - 1);
    if (SafeNew(m_pFonts[1])) m_pFonts[1]->CreateFontIndirect(&lf);
}

BOOL CToolTipCtrlExt::SetTransparency(BYTE alpha, const COLORREF* key)
{
    if (!GetSafeHwnd()) return FALSE;
    const LONG_PTR old = ::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE);
    ::SetLastError(0);
    const LONG_PTR answered = ::SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, old | WS_EX_LAYERED);
    if (answered != old && ::GetLastError() != 0) return FALSE;
    const BOOL set =
        ::SetLayeredWindowAttributes(m_hWnd, key ? *key : 0, alpha, key ? LWA_COLORKEY : LWA_ALPHA);
    if (set != 1) return set;
    m_nAlpha = alpha;
    m_crKey = key ? *key : 0xFFFFFF;
    return TRUE;
}

BOOL CToolTipCtrlExt::ApplyTransparency()
{
    const COLORREF key = m_crKey;
    return SetTransparency(static_cast<BYTE>(m_nAlpha), &key);
}

BOOL CToolTipCtrlExt::HasImage() const
{
    return m_bShowImage == 1 && m_pOwner && m_nImageWidth >= kSmallestImageSide &&
           m_nImageHeight >= kSmallestImageSide;
}

CSize CToolTipCtrlExt::ImageSize() const
{
    return HasImage() ? CSize(m_nImageWidth, m_nImageHeight) : CSize(0, 0);
}

CString CToolTipCtrlExt::Trimmed(const CString& text)
{
    CString trimmed = text;
    trimmed.Trim();
    return trimmed;
}

CSize CToolTipCtrlExt::CalcTipSize(CDC* dc, BOOL* changed)
{
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const int frameWidth = window.Width() - client.Width();
    const int frameHeight = window.Height() - client.Height();
    const CSize image = ImageSize();
    const RECT& m = m_rcMargins;
    const int width = std::max<int>(window.Width(), m.left + m.right + image.cx + frameWidth);
    const CString text = Trimmed(m_strText);
    int heightPart = m.top + m.bottom + frameHeight;
    if (!text.IsEmpty() && dc) {
        CSavedDC saved(dc);
        EnsureFont();
        dc->SelectObject(m_pFonts[1]);
        CRect measured(0, 0, width - frameWidth - m.left - m.right, 0);
        dc->DrawText(text, &measured, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        heightPart = m.top + 2 * m.bottom + measured.Height() + frameHeight;
    }
    const int height = std::max<int>(window.Height(), image.cy + heightPart);
    if (changed) *changed = width != window.Width() || height != window.Height();
    return CSize(width, height);
}

void CToolTipCtrlExt::FitAndShow(CDC* dc)
{
    BOOL changed = FALSE;
    const CSize size = CalcTipSize(dc, &changed);
    if (!changed) return;
    SetWindowPos(CWnd::FromHandle(HWND_TOPMOST), 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    CRect window;
    GetWindowRect(&window);
    CPoint at = window.TopLeft();
    const int dx = window.right - GetSystemMetrics(SM_CXSCREEN);
    if (dx > 0) at.x -= dx + kRightGap;
    if (window.bottom > GetSystemMetrics(SM_CYSCREEN)) at.y -= kAboveCursor + size.cy;
    if (at != window.TopLeft())
        SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ResizeMemoryDC(FALSE);
    // Shown without taking the activation from the window the tip belongs to.
    ShowWindow(SW_SHOWNA);
}

void CToolTipCtrlExt::DrawTip(CDC* dc, const RECT& client, const RECT& screen, BOOL image)
{
    const HDC hdc = dc->GetSafeHdc();
    const RECT& r = client;
    CRegions regions;
    const HRGN clip = regions.Keep(::CreateRectRgn(0, 0, 0, 0));
    if (::GetClipRgn(hdc, clip) != 1) dc->FillSolidRect(&r, m_crKey);

    const int w = m_nBorderWidth;
    const HRGN outer =
        regions.Keep(RoundRegion(r.left, r.top, r.right + 2, r.bottom + 2, m_nCornerWidth, m_nCornerHeight));
    const HRGN inner = regions.Keep(RoundRegion(r.left + w, r.top + w, r.right + 1 - w, r.bottom + 1 - w,
                                                m_nCornerWidth - w, m_nCornerHeight - w));
    FillRegion(hdc, regions.Difference(outer, inner), m_crBorder);
    FillRegion(hdc, inner, m_crBack);

    if (m_bRingGradient && m_nGradientSteps > 1) {
        const int saved = ::SaveDC(hdc);
        ::SelectClipRgn(hdc, inner);
        CRect ring(r.left + 1, r.top + 1, r.right, r.bottom);
        for (int i = 1; i < m_nGradientSteps; ++i) {
            const HRGN a = regions.Keep(RoundRegion(ring.left, ring.top, ring.right, ring.bottom,
                                                    m_nCornerWidth - w, m_nCornerHeight - w));
            ring.DeflateRect(1, 1);
            const HRGN b = regions.Keep(RoundRegion(ring.left, ring.top, ring.right, ring.bottom,
                                                    m_nCornerWidth - w, m_nCornerHeight - w));
            const double fraction = static_cast<double>(i) / (m_nGradientSteps - 1);
            FillRegion(hdc, regions.Difference(a, b), BlendColors(m_crBorder, m_crBack, fraction));
        }
        ::RestoreDC(hdc, saved);
    }

    if (image) {
        CRect area(0, 0, m_nImageWidth, m_nImageHeight);
        area.OffsetRect(m_rcMargins.left, r.bottom - m_rcMargins.bottom - m_nImageHeight);
        area.DeflateRect(3, 3);
        stTipImageRequest request{this, dc, r, area, m_rcMargins, {m_nOwnerData[0], m_nOwnerData[1]}};
        if (!m_pOwner || !m_pOwner->SendMessage(UM_DRAWTIPIMAGE, reinterpret_cast<WPARAM>(&request), 0)) {
            m_bShowImage = FALSE;
            SetWindowPos(CWnd::FromHandle(HWND_TOPMOST), screen.left, screen.top, Width(screen),
                         Height(screen), SWP_SHOWWINDOW | SWP_NOACTIVATE);
            return;
        }
    }

    const CString text = Trimmed(m_strText);
    if (text.IsEmpty()) return;
    CSavedDC saved(dc);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_crText);
    dc->SetBkColor(m_crBack);
    EnsureFont();
    dc->SelectObject(m_pFonts[1]);
    CRect inside(r);
    inside.left += m_rcMargins.left;
    inside.top += m_rcMargins.top;
    inside.right -= m_rcMargins.right;
    inside.bottom -= m_rcMargins.bottom;
    dc->DrawText(text, &inside, DT_WORDBREAK | DT_EXPANDTABS);
}

void CToolTipCtrlExt::OnPaint()
{
    const auto validate = [this] {
        PAINTSTRUCT ps{};
        ::BeginPaint(m_hWnd, &ps);
        ::EndPaint(m_hWnd, &ps);
    };
    if (!m_bPaintedOnce) {
        m_bPaintedOnce = TRUE;
        validate();
        return;
    }
    CRect client;
    GetScaledClientRect(&client, FALSE, FALSE);
    const bool sizeChanged = client.Width() != Width(m_rcClient) || client.Height() != Height(m_rcClient);
    if (m_bMemDCCreated && sizeChanged) m_bPictureCurrent = FALSE;
    if (m_bPictureCurrent && client.Width() > kNarrowTip) {
        CGraphicsWnd::OnPaint();
    } else if (!m_MemDC.GetSafeHdc()) {
        ResizeMemoryDC(FALSE);
        validate();
        return;
    } else {
        if (sizeChanged) {
            SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ResizeMemoryDC(FALSE);
        }
        {
            CSavedDC saved(&m_MemDC);
            EnsureFont();
            m_MemDC.SelectObject(m_pFonts[1]);
            const BOOL image = HasImage();
            if (image) {
                FitAndShow(&m_MemDC);
                GetScaledClientRect(&client, FALSE, FALSE);
            }
            CRect screen = client;
            ClientToScreen(&screen);
            DrawTip(&m_MemDC, client, screen, image);
        }
        CGraphicsWnd::OnPaint();
    }
    m_bPictureCurrent = IsWindowVisible();
    if (m_bPictureCurrent && !FirstShowDone().exchange(true)) m_bPictureCurrent = FALSE;
}

void CToolTipCtrlExt::HideNow()
{
    if (GetSafeHwnd()) SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(m_pTool));
}

void CToolTipCtrlExt::StartHide()
{
    if (GetSafeHwnd()) SetTimer(kHideTimer, kHideDelay);
}

void CToolTipCtrlExt::OnTimer(UINT_PTR id)
{
    if (id != kHideTimer) {
        CGraphicsWnd::OnTimer(id);
        return;
    }
    KillTimer(kHideTimer);
    HideNow();
}

void CToolTipCtrlExt::OnKillFocus(CWnd* newWnd)
{
    StartHide();
    HideNow();
    CGraphicsWnd::OnKillFocus(newWnd);
}

BOOL CToolTipCtrlExt::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message >= WM_KEYDOWN && msg->message <= 0x0108) {
        StartHide();
        HideNow();
        return TRUE;
    }
    return CGraphicsWnd::PreTranslateMessage(msg);
}
