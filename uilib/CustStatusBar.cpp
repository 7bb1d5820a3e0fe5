#include "uilib/CustStatusBar.h"

#include <algorithm>
#include <utility>

#include "foundation/base/SafeArray.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "uilib/DCGuards.h"
#include "uilib/Dib.h"

CCustStatusBar::CCustStatusBar() : m_crBackground(::GetSysColor(COLOR_BTNFACE))
{
    m_cxLeftBorder += 1;
    m_cxRightBorder += 1;
}

CCustStatusBar::~CCustStatusBar()
{
    SafeDelete(m_pMeasuringFont);
    SafeDelete(m_pImageStrip);
}

BOOL CCustStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, nID);
}

BOOL CCustStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    const bool dropFrame =
        m_bNoSizeGrip && pParentWnd && pParentWnd->m_hWnd && (pParentWnd->GetStyle() & WS_THICKFRAME);
    if (dropFrame) pParentWnd->ModifyStyle(WS_THICKFRAME, 0);
    const BOOL made = CStatusBar::CreateEx(pParentWnd, dwCtrlStyle, dwStyle, nID);
    if (dropFrame) pParentWnd->ModifyStyle(0, WS_THICKFRAME);
    return made;
}

BOOL CCustStatusBar::SetPaneText(int pane, LPCSTR text, BOOL update)
{
    if (pane < 0 || static_cast<UINT>(pane) >= static_cast<UINT>(::SendMessage(m_hWnd, SB_GETPARTS, 0, 0)))
        return FALSE;
    const CString newText = text ? text : "";
    if (m_updatePending.size() <= static_cast<size_t>(pane))
        m_updatePending.resize(static_cast<size_t>(pane) + 1);
    if (!m_updatePending[static_cast<size_t>(pane)] && GetPaneText(pane) == newText) return TRUE;
    CStatusBar::SetPaneText(pane, newText, FALSE);
    if (!update) {
        m_updatePending[static_cast<size_t>(pane)] = true;
        return TRUE;
    }
    m_updatePending[static_cast<size_t>(pane)] = false;
    const UINT style = GetPaneStyle(pane);
    const bool disabled = (style & SBPS_DISABLED) != 0;
    if (style & SBPS_OWNERDRAW) {
        // Owner-drawn panes keep their text with the bar; the control only repaints them.
        CStatusBar::SetPaneText(pane, disabled ? "" : static_cast<LPCSTR>(newText), FALSE);
        CRect r;
        GetItemRect(pane, &r);
        InvalidateRect(&r, TRUE);
        return TRUE;
    }
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, SB_SETTEXT, (style & 0xFF00u) | static_cast<UINT>(pane),
                      disabled ? 0 : reinterpret_cast<LPARAM>(static_cast<LPCSTR>(newText))));
}

COLORREF CCustStatusBar::SetBackgroundColor(COLORREF color)
{
    const COLORREF previous = std::exchange(m_crBackground, color);
    if (previous != color && m_hWnd) Invalidate();
    return previous;
}

COLORREF CCustStatusBar::SetPaneBkColor(COLORREF color)
{
    if (color == m_crPaneBackground) return color;
    const auto previous =
        static_cast<COLORREF>(::SendMessage(m_hWnd, SB_SETBKCOLOR, 0, static_cast<LPARAM>(color)));
    m_crPaneBackground = color;
    if (m_hWnd) Invalidate();
    return previous;
}

COLORREF CCustStatusBar::SetPaneTextColor(COLORREF color)
{
    const COLORREF previous = std::exchange(m_crPaneText, color);
    if (previous != color && m_hWnd) Invalidate();
    return previous;
}

void CCustStatusBar::LoadImageStrip(UINT resource)
{
    if (resource == m_nImageStrip && m_pImageStrip) return;
    SafeDelete(m_pImageStrip);
    m_nImageStrip = resource;
    const HBITMAP loaded = ::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(resource));
    if (!loaded || !SafeNew(m_pImageStrip)) {
        if (loaded) ::DeleteObject(loaded);
        m_nImageStrip = static_cast<UINT>(-1);
        return;
    }
    m_pImageStrip->Attach(loaded);
    m_pImageStrip->UpdateBitmapInfo();
    m_pImageStrip->m_bUseTransparentBlt = TRUE;
}

void CCustStatusBar::SetPaneImage(int pane, int image)
{
    GetPaneRecord(pane)->nImage = image;
    if (m_hWnd) Invalidate();
}

void CCustStatusBar::SetPaneMargins(int pane, int left, int, int right, int)
{
    TStatusPaneInfo* record = GetPaneRecord(pane);
    record->nLeftMargin = left;
    record->nTopMargin = 0;
    record->nRightMargin = right;
    record->nBottomMargin = 0;
}

TStatusPaneInfo* CCustStatusBar::GetPaneRecord(int pane)
{
    for (TStatusPaneInfo& info : m_PaneInfo)
        if (info.nPane == pane) return &info;
    TStatusPaneInfo info;
    info.nPane = pane;
    m_PaneInfo.push_back(info);
    return &m_PaneInfo.back();
}

int CCustStatusBar::CalcPaneWidth(int pane, const CString& text)
{
    if (!m_hWnd || !m_pMeasuringFont) return -1;
    const HDC hdc = ::GetDC(m_hWnd);
    if (!hdc) return -1;
    CAutoDCRelease release(m_hWnd, hdc);
    CDC* dc = CDC::FromHandle(hdc);
    CFont* old = dc->SelectObject(m_pMeasuringFont);
    const CSize extent = dc->GetTextExtent(text);
    dc->SelectObject(old);
    const TStatusPaneInfo* record = GetPaneRecord(pane);
    int width = extent.cx + record->nLeftMargin + record->nRightMargin;
    const int panes = static_cast<int>(::SendMessage(m_hWnd, SB_GETPARTS, 0, 0));
    if (pane == 0) width += m_cxLeftBorder;
    if (pane == panes - 1) width += m_cxRightBorder;
    if (record->nImage >= 0 && m_pImageStrip) width += m_pImageStrip->GetHeight();
    return width;
}

CRect CCustStatusBar::PaneRect(int pane) const
{
    CRect r;
    GetItemRect(pane, &r);
    CRect client;
    GetClientRect(&client);
    const int panes = static_cast<int>(::SendMessage(m_hWnd, SB_GETPARTS, 0, 0));
    if (pane == 0) r.left = std::max<int>(r.left, client.left + m_cxLeftBorder);
    if (pane == panes - 1) r.right = std::min<int>(r.right, client.right - m_cxRightBorder);
    return r;
}

void CCustStatusBar::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    const int pane = static_cast<int>(lpDrawItemStruct->itemID);
    const TStatusPaneInfo record = *GetPaneRecord(pane);
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!dc || !dc->m_hDC) return;
    CRect rect = PaneRect(pane);
    rect.top += 1;
    if (m_crPaneBackground != CLR_INVALID) dc->FillSolidRect(&rect, m_crPaneBackground);

    const CString text = GetPaneText(pane);
    CRect textRect = rect;
    textRect.DeflateRect(record.nLeftMargin, record.nTopMargin, record.nRightMargin, record.nBottomMargin);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(m_crPaneText);
    dc->DrawText(text, &textRect, record.nFormat | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(oldColor);

    if (!m_pMeasuringFont) {
        // The bar's font, kept to measure pane texts between paints.
        LOGFONT font{};
        CFont* current = dc->GetCurrentFont();
        if (!current || !current->GetLogFont(&font) || !SafeNew(m_pMeasuringFont) ||
            !m_pMeasuringFont->CreateFontIndirect(&font))
            SafeDelete(m_pMeasuringFont);
    }

    if (record.nImage >= 0 && m_pImageStrip) {
        const CSize extent = dc->GetTextExtent(text);
        const int h = m_pImageStrip->GetHeight();
        const int x = textRect.left + extent.cx + 3;
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(x, textRect.top, x + h, textRect.bottom);
        m_pImageStrip->DrawTransparent(dc, x - record.nImage * h, textRect.top + extent.cy - h - 1, FALSE, 0);
        dc->RestoreDC(saved);
    }
    dc->SetBkMode(oldMode);
}

BOOL CCustStatusBar::EraseGaps(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // The panes keep the control's own background; only the gaps take the bar's colour.
    CStatusBar::EraseBar(dc, client);
    CRgn gaps;
    gaps.CreateRectRgnIndirect(&client);
    const int panes = static_cast<int>(::SendMessage(m_hWnd, SB_GETPARTS, 0, 0));
    for (int i = 0; i < panes; ++i) {
        CRgn pane;
        const CRect r = PaneRect(i);
        pane.CreateRectRgnIndirect(&r);
        gaps.CombineRgn(&gaps, &pane, RGN_DIFF);
    }
    CBrush brush(m_crBackground);
    dc->FillRgn(&gaps, &brush);
    return TRUE;
}

LRESULT CCustStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND && m_bOwnErase) {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        return dc && dc->m_hDC ? EraseGaps(dc) : FALSE;
    }
    return CStatusBar::WindowProc(message, wParam, lParam);
}
