#include "uilib/CustToolBar.h"

#include <utility>

#include "foundation/base/SafeArray.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "uilib/ColorScheme.h"
#include "uilib/DCGuards.h"
#include "uilib/Dib.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/MenuExt.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kGripperWidth = 8; // the room the framework's layout keeps for a gripper
constexpr int kNcExtendUp = 8;
constexpr int kNcExtendRight = 300;

// Two vertical gradients meeting in the middle: from -> middle, then back to from.
void FillTwoBands(CDC* dc, const RECT& r, COLORREF from, COLORREF middle)
{
    const int half = r.top + (r.bottom - r.top) / 2;
    FillGradientRect(dc, RECT{r.left, r.top, r.right, half}, from, middle, GRADIENT_FILL_RECT_V);
    FillGradientRect(dc, RECT{r.left, half, r.right, r.bottom}, middle, from, GRADIENT_FILL_RECT_V);
}

} // namespace

CCustToolBar::CCustToolBar(int creationValue)
    : m_nCreationValue(creationValue), m_crBackground(::GetSysColor(COLOR_BTNFACE))
{}

CCustToolBar::~CCustToolBar()
{
    SafeDelete(m_pButtonBitmap);
    SafeDelete(m_pSpareObject);
}

BOOL CCustToolBar::LoadToolBar(UINT resource)
{
    m_nToolBarID = resource;
    return CToolBar::LoadToolBar(resource);
}

COLORREF CCustToolBar::SetBkColor(COLORREF color)
{
    const COLORREF previous = std::exchange(m_crBackground, color);
    if (previous != color) {
        if (m_bRebuildImages) RebuildButtonBitmap();
        if (m_hWnd) {
            Invalidate();
            ::SendMessage(m_hWnd, WM_NCPAINT, 1, 0);
        }
    }
    return previous;
}

void CCustToolBar::SetHotColors(COLORREF hot, COLORREF pressed, COLORREF hotGradient,
                                COLORREF pressedGradient, COLORREF frame)
{
    m_crHot = hot;
    m_crPressed = pressed;
    m_crHotGradient = hotGradient == CLR_INVALID ? BlendColors(hot, kWhite, 0.5) : hotGradient;
    m_crPressedGradient =
        pressedGradient == CLR_INVALID ? BlendColors(pressed, kWhite, 0.5) : pressedGradient;
    m_crHotFrame = frame == CLR_INVALID ? BlendColors(hot, kBlack, 0.1) : frame;
}

COLORREF CCustToolBar::SetBorderColor(COLORREF color)
{
    return std::exchange(m_crBorder, color);
}

void CCustToolBar::FillBackground(CDC* dc, const RECT& rect)
{
    if (!m_bGradientBackground) {
        dc->FillSolidRect(&rect, m_crBackground);
        return;
    }
    const COLORREF middle =
        m_crGradientMiddle == CLR_INVALID ? BlendColors(m_crBackground, kWhite, 0.5) : m_crGradientMiddle;
    FillTwoBands(dc, rect, m_crBackground, middle);
}

void CCustToolBar::DrawBorders(CDC* pDC, CRect& rect)
{
    // Tool bars are always docked in their frame's bands.
    if (!m_bBorderOn) {
        CToolBar::DrawBorders(pDC, rect);
        return;
    }
    DrawBorder(pDC, rect, PS_SOLID, m_crBorder, m_nBorderWidth);
    rect.DeflateRect(m_nBorderWidth, m_nBorderWidth);
}

void CCustToolBar::DrawGripper(CDC* pDC, const CRect& rect)
{
    if (!(m_dwStyle & CBRS_GRIPPER)) return;
    const CRect grip(rect.left, rect.top, rect.left + kGripperWidth, rect.bottom);
    FillBackground(pDC, grip);
    if (!m_bBorderOn) return;
    // Up the left side from the bottom-left corner, then along the top to the gripper's right edge.
    const int inset = m_nBorderWidth / 2;
    CPen pen(PS_SOLID, m_nBorderWidth, m_crBorder);
    CPen* old = pDC->SelectObject(&pen);
    const POINT line[] = {{grip.left + inset, grip.bottom - 1},
                          {grip.left + inset, grip.top + inset},
                          {grip.right, grip.top + inset}};
    pDC->Polyline(line, 3);
    pDC->SelectObject(old);
}

void CCustToolBar::DrawHotHighlight(CDC* dc)
{
    if (m_rcHot.IsRectEmpty() || m_crHot == CLR_INVALID) return;
    CRect frame = m_rcHot;
    frame.bottom -= 1;
    CBrush frameBrush(m_crHotFrame);
    dc->FrameRect(&frame, &frameBrush);
    const COLORREF fill = m_bPressed ? m_crPressed : m_crHot;
    const COLORREF gradient = m_bPressed ? m_crPressedGradient : m_crHotGradient;
    CRect inside = frame;
    inside.DeflateRect(1, 1);
    if (gradient != fill)
        FillTwoBands(dc, inside, fill, gradient);
    else
        dc->FillSolidRect(&inside, fill);
}

void CCustToolBar::PaintParentArea()
{
    CWnd* parent = GetParent();
    if (!parent || !parent->m_hWnd) return;
    CRect parentClient;
    parent->GetClientRect(&parentClient);
    CRect bar;
    GetWindowRect(&bar);
    parent->ScreenToClient(&bar);
    CRect area = parentClient;
    if (m_bBorderOn) {
        // The border ends the painted area early on the side the bar runs along.
        if (bar.Height() > bar.Width())
            area.bottom -= m_nBorderWidth;
        else
            area.right -= m_nBorderWidth;
    }
    CRgn outside, barRgn;
    outside.CreateRectRgnIndirect(&area);
    barRgn.CreateRectRgnIndirect(&bar);
    outside.CombineRgn(&outside, &barRgn, RGN_DIFF);
    const HDC hdc = ::GetDC(parent->m_hWnd);
    if (!hdc) return;
    CAutoDCRelease release(parent->m_hWnd, hdc);
    CDC* dc = CDC::FromHandle(hdc);
    const int saved = dc->SaveDC();
    dc->SelectClipRgn(&outside);
    FillBackground(dc, area);
    dc->RestoreDC(saved);
}

BOOL CCustToolBar::OnEraseBackground(CDC* dc)
{
    if (m_bPaintParent) PaintParentArea();
    CRect client;
    GetClientRect(&client);
    FillBackground(dc, client);
    DrawHotHighlight(dc);
    return TRUE;
}

void CCustToolBar::ClearHot()
{
    const CRect old = m_rcHot;
    m_nHotButton = -1;
    m_rcHot.SetRectEmpty();
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (!old.IsRectEmpty()) {
        InvalidateRect(&old, TRUE);
        UpdateWindow();
    }
}

void CCustToolBar::OnMouseMoveTracking(CPoint point)
{
    const int count = static_cast<int>(::SendMessage(m_hWnd, TB_BUTTONCOUNT, 0, 0));
    int hot = -1;
    CRect hotRect;
    for (int i = 0; i < count; ++i) {
        CRect item;
        if (!::SendMessage(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)))
            continue;
        if (!item.PtInRect(point)) continue;
        TBBUTTON button{};
        ::SendMessage(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
        const auto state =
            static_cast<UINT>(::SendMessage(m_hWnd, TB_GETSTATE, static_cast<WPARAM>(button.idCommand), 0));
        if (!(button.fsStyle & TBSTYLE_SEP) && (state & TBSTATE_ENABLED)) {
            hot = i;
            hotRect = item;
        }
        break;
    }
    if (hot >= 0) {
        if (::GetCapture() != m_hWnd) SetCapture();
        const CRect old = m_rcHot;
        m_rcHot = hotRect;
        m_nHotButton = hot;
        if (old != hotRect) {
            if (!old.IsRectEmpty()) InvalidateRect(&old, TRUE);
            InvalidateRect(&hotRect, TRUE);
            UpdateWindow();
        }
        return;
    }
    if (m_nHotButton >= 0) {
        // A button the cursor left pressed comes up again.
        TBBUTTON button{};
        if (::SendMessage(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(m_nHotButton),
                          reinterpret_cast<LPARAM>(&button))) {
            const auto state = static_cast<UINT>(
                ::SendMessage(m_hWnd, TB_GETSTATE, static_cast<WPARAM>(button.idCommand), 0));
            if (state != static_cast<UINT>(-1) && (state & TBSTATE_PRESSED))
                ::SendMessage(m_hWnd, TB_SETSTATE, static_cast<WPARAM>(button.idCommand),
                              MAKELONG(state & ~TBSTATE_PRESSED, 0));
        }
    }
    m_bPressed = FALSE;
    ClearHot();
}

void CCustToolBar::OnButtonUp()
{
    // Every release pauses tracking, and the pause always ends with the timer.
    m_bHotTrackingPaused = TRUE;
    if (m_bPressed) {
        m_bPressed = FALSE;
        ClearHot();
    }
    SetTimer(kResumeTimer, kResumeDelay);
}

void CCustToolBar::PaintNonClient()
{
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    client.OffsetRect(-window.left, -window.top);
    window.OffsetRect(-window.left, -window.top);
    if (client == window) return;
    const HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc) return;
    CAutoDCRelease release(m_hWnd, hdc);
    CDC* dc = CDC::FromHandle(hdc);
    CRgn ring, inner;
    ring.CreateRectRgnIndirect(&window);
    inner.CreateRectRgnIndirect(&client);
    ring.CombineRgn(&ring, &inner, RGN_DIFF);
    const int saved = dc->SaveDC();
    dc->SelectClipRgn(&ring);
    FillBackground(
        dc, CRect(window.left, window.top - kNcExtendUp, window.right + kNcExtendRight, window.bottom));
    dc->RestoreDC(saved);
}

void CCustToolBar::RebuildButtonBitmap()
{
    const HINSTANCE instance = AfxFindResourceHandle();
    const LPCSTR name =
        m_strBitmapName.IsEmpty() ? MAKEINTRESOURCE(m_nToolBarID) : static_cast<LPCSTR>(m_strBitmapName);
    if (m_strBitmapName.IsEmpty() && !m_nToolBarID) return;
    const HBITMAP loaded = ::LoadBitmap(instance, name);
    if (!loaded) return;
    CQXBitmap* bitmap = nullptr;
    if (!SafeNew(bitmap)) {
        ::DeleteObject(loaded);
        return;
    }
    bitmap->Attach(loaded);
    bitmap->UpdateBitmapInfo();
    bitmap->SetTransparentPoint(0, 0);
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    CDC work;
    work.CreateCompatibleDC(nullptr);
    CBitmap* selected = work.SelectObject(bitmap);
    const COLORREF key = work.GetPixel(0, 0);
    work.SelectObject(selected);
    if (!m_bGradientBackground) {
        // The bitmap's own background takes the bar's colour.
        stColorMap map;
        map.BaseColor = m_crBackground;
        map.MatchColor = key;
        map.Threshold = 0.5;
        bitmap->Colorize(map);
    } else {
        // The bitmap over the gradient it will stand on, 3 pixels below the top of a taller image;
        // the part under the bitmap becomes the bitmap.
        CBitmap canvas;
        CQXBitmap* rebuilt = nullptr;
        if (canvas.CreateBitmap(w, h + 6, 1, 32, nullptr) && SafeNew(rebuilt)) {
            CBitmap* old = work.SelectObject(&canvas);
            FillBackground(&work, CRect(0, 0, w, h + 6));
            bitmap->DrawTransparentBlt(&work, 0, 3, key);
            if (rebuilt->CreateBitmap(w, h, 1, 32, nullptr)) {
                CDC target;
                target.CreateCompatibleDC(nullptr);
                CBitmap* previous = target.SelectObject(rebuilt);
                target.BitBlt(0, 0, w, h, &work, 0, 3, SRCCOPY);
                target.SelectObject(previous);
                rebuilt->UpdateBitmapInfo();
                rebuilt->SetTransparentPoint(0, 0);
                SafeDelete(bitmap);
                std::swap(bitmap, rebuilt);
            }
            SafeDelete(rebuilt);
            work.SelectObject(old);
        } else {
            SafeDelete(rebuilt);
        }
    }
    // The bar keeps the strip it is given, so it gets its own copy of the rebuilt pixels.
    CBitmap copy;
    if (copy.CreateBitmap(w, h, 1, 32, nullptr)) {
        CBitmap* old = work.SelectObject(&copy);
        bitmap->Draw(&work, 0, 0, SRCCOPY);
        work.SelectObject(old);
        SetBitmap(static_cast<HBITMAP>(copy.Detach()));
    }
    SafeDelete(m_pButtonBitmap);
    m_pButtonBitmap = bitmap;
}

LRESULT CCustToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MEASUREITEM:
        CMenuExt::MeasureMenuItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), this);
        return TRUE;
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        return dc && dc->m_hDC ? OnEraseBackground(dc) : FALSE;
    }
    case WM_NCPAINT: {
        const LRESULT result = CToolBar::WindowProc(message, wParam, lParam);
        PaintNonClient();
        return result;
    }
    case WM_MOUSEMOVE:
        if (!m_bHotTrackingPaused) OnMouseMoveTracking(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        break;
    case WM_LBUTTONDOWN:
        if (m_rcHot.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) m_bPressed = TRUE;
        break;
    case WM_LBUTTONUP: OnButtonUp(); break;
    case WM_TIMER:
        if (wParam == kResumeTimer) {
            KillTimer(kResumeTimer);
            m_bHotTrackingPaused = FALSE;
            return 0;
        }
        break;
    default: break;
    }
    return CToolBar::WindowProc(message, wParam, lParam);
}
