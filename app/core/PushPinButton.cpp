/*
 * Draws a two-state pin button and turns mouse presses into state changes that its parent hears
 * about. Create and SubclassDlgItem both end in PreSubclassWindow, which loads and recolours the
 * bitmaps and then sizes the window to them. The mouse handlers share the tracking and hot flags,
 * from which DrawItem picks the image to show. A release inside the button flips the pinned state
 * and posts the message; losing the capture first cancels the press.
 */
#include "app/core/PushPinButton.h"

#include <atomic>

#include "foundation/base/SafeArray.h"
#include "platform/core/WndStyles.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/module/ModuleState.h"
#include "uilib/Dib.h"

namespace {

ULONGLONG NextIdentifier()
{
    // fetch_add returns the value before the increment, so the first button gets 1, the next 2,
    // even when threads create them at once.
    static std::atomic<ULONGLONG> next{1};
    return next.fetch_add(1);
}

BOOL InClient(CWnd* wnd, CPoint point)
{
    // PtInRect leaves out the right and bottom edges: in a client area 20 wide, x runs from 0 to
    // 19. Under capture, points may also be negative and count as outside.
    CRect client;
    wnd->GetClientRect(&client);
    return client.PtInRect(point);
}

} // namespace

BEGIN_MESSAGE_MAP(CPushPinButton, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CPushPinButton::CPushPinButton() : m_nIdentifier(NextIdentifier())
{
    m_pPinnedImage = new CQXBitmap;
    m_pUnpinnedImage = new CQXBitmap;
}

CPushPinButton::~CPushPinButton()
{
    DeleteImages();
}

void CPushPinButton::DeleteImages()
{
    for (CQXBitmap** image : {&m_pPinnedImage, &m_pUnpinnedImage})
        if (*image) {
            (*image)->DeleteObject();
            SafeDelete(*image);
        }
    m_bImagesLoaded = FALSE;
}

BOOL CPushPinButton::Create(const RECT& rect, CWnd* parent, UINT id)
{
    // Made layered and transparent from the start, so that what lies under the pin shows
    // through its ground wherever the windows are composed.
    if (!CreateEx(WS_EX_LAYERED | WS_EX_TRANSPARENT, "Button", "", WS_CHILD | BS_OWNERDRAW, rect.left,
                  rect.top, rect.right - rect.left, rect.bottom - rect.top,
                  parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id))))
        return FALSE;
    PreSubclassWindow();
    return TRUE;
}

BOOL CPushPinButton::SubclassDlgItem(UINT id, CWnd* parent)
{
    CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (!item || !SubclassWindow(item->GetSafeHwnd())) return FALSE;
    // The low four bits hold the button type, so the old type is cleared before the owner-draw one
    // goes in; the two values would otherwise mix.
    ModifyStyle(0x0F, BS_OWNERDRAW);
    PreSubclassWindow();
    return TRUE;
}

void CPushPinButton::PreSubclassWindow()
{
    // Images come first because FitToImage takes the window size from the pinned one.
    LoadImages();
    m_bLayered = TRUE;
    ModifyStyleEx(0, WS_EX_LAYERED | WS_EX_TRANSPARENT);
    FitToImage();
}

void CPushPinButton::LoadImages()
{
    const HINSTANCE resources = AfxFindResourceHandle();
    if (m_pPinnedImage) m_pPinnedImage->Attach(::LoadBitmap(resources, MAKEINTRESOURCE(IDB_PUSHPIN_PINNED)));
    if (m_pUnpinnedImage)
        m_pUnpinnedImage->Attach(::LoadBitmap(resources, MAKEINTRESOURCE(IDB_PUSHPIN_UNPINNED)));
    ColorizeImages();
    m_bImagesLoaded = TRUE;
}

void CPushPinButton::ColorizeImages()
{
    if (!m_pPinnedImage || !m_pUnpinnedImage) return;
    // Only the ground (exactly the pinned image's transparent colour) takes the background.
    stColorMap map;
    map.BaseColor = m_bCustomColor ? m_crCustom : GetSysColor(COLOR_BTNFACE);
    map.KeyReplacement = CLR_INVALID;
    map.MatchColor = m_pPinnedImage->GetTransparentColor(nullptr, FALSE);
    map.KeyColor = CLR_INVALID;
    map.DarkColor = RGB(0xFF, 0xFF, 0xFF);
    map.LightColor = RGB(0xFF, 0xFF, 0xFF);
    map.TwoTone = 0;
    map.Threshold = 0.5;
    map.Tolerance = 0;
    m_pPinnedImage->Colorize(map);
    m_pUnpinnedImage->Colorize(map);
    // Set again after Colorize, which may have changed the ground's colour; DrawItem asks for that
    // colour to key the window.
    m_pPinnedImage->SetTransparentPoint(0, 0);
    m_pUnpinnedImage->SetTransparentPoint(0, 0);
}

void CPushPinButton::FitToImage()
{
    if (!GetSafeHwnd()) return;
    // The size never drops below the previous one: after a 20 by 18 image, a 16 by 16 one still
    // gives 20 by 18.
    const int width = std::max(m_pPinnedImage ? m_pPinnedImage->GetWidth() : 0, m_rcButton.Width());
    const int height = std::max(m_pPinnedImage ? m_pPinnedImage->GetHeight() : 0, m_rcButton.Height());
    m_rcButton.SetRect(0, 0, width, height);
    // Leaves the rectangle in the parent's client coordinates, which ReloadImages needs to
    // invalidate the area under the pin.
    ClientToScreen(&m_rcButton);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&m_rcButton);
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void CPushPinButton::ReloadImages()
{
    // A new colour starts from fresh resource bitmaps, as the present ones have already had their
    // ground replaced.
    DeleteImages();
    SafeNew(m_pPinnedImage);
    SafeNew(m_pUnpinnedImage);
    LoadImages();
    FitToImage();
    if (!GetSafeHwnd()) return;
    if (CWnd* parent = GetParent()) parent->InvalidateRect(&m_rcButton, TRUE);
    Invalidate(TRUE);
}

void CPushPinButton::SetPinned(BOOL pinned)
{
    // Setting the state from code posts nothing; the parent is told of clicks only.
    m_bPinned = pinned;
    if (GetSafeHwnd()) Invalidate(TRUE);
}

void CPushPinButton::SetBkColor(BOOL custom, COLORREF color)
{
    m_bCustomColor = custom;
    m_crCustom = color;
    ReloadImages();
}

BOOL CPushPinButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_DRAWITEM) return CButton::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result) *result = TRUE;
    return TRUE;
}

void CPushPinButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis) return;
    // An unpinned button shows the pinned image while pressed and hovered, and reverts when the
    // mouse is dragged off. A pinned one looks the same throughout.
    CQXBitmap* image = m_bPinned || (m_bTracking && m_bHot) ? m_pPinnedImage : m_pUnpinnedImage;
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (!image || !dc) return;
    const COLORREF key = image->GetTransparentColor(nullptr, TRUE);
    if (m_bLayered) SetLayeredWindowAttributes(GetSafeHwnd(), key, 0, LWA_COLORKEY);
    image->Draw(dc, dis->rcItem.left, dis->rcItem.top, SRCCOPY);
}

void CPushPinButton::OnLButtonDown(UINT flags, CPoint point)
{
    SetCapture();
    m_bTracking = TRUE;
    m_bHot = InClient(this, point);
    Default();
    (void)flags;
}

void CPushPinButton::OnMouseMove(UINT flags, CPoint point)
{
    if (m_bTracking) {
        const BOOL hot = InClient(this, point);
        // Repaints only when the mouse crosses the edge, not on each move.
        if (hot != m_bHot) {
            m_bHot = hot;
            Invalidate(TRUE);
        }
    }
    Default();
    (void)flags;
}

void CPushPinButton::OnLButtonUp(UINT flags, CPoint point)
{
    // Cleared before ReleaseCapture, which triggers OnCaptureChanged; with tracking still on, that
    // handler would treat the finished click as a cancelled press.
    m_bTracking = FALSE;
    if (GetCapture() == this) ReleaseCapture();
    if (InClient(this, point)) {
        m_bPinned = !m_bPinned;
        Invalidate(TRUE);
        // Posted after the flip, so the parent reacts once this handler is done and IsPinned
        // already gives the new state.
        if (CWnd* parent = GetParent())
            parent->PostMessage(UM_PUSHPINCLICKED, static_cast<WPARAM>(m_nIdentifier), 0);
    }
    m_bHot = FALSE;
    Default();
    (void)flags;
}

void CPushPinButton::OnCaptureChanged(CWnd* wnd)
{
    // Capture taken by another window ends the press with the pinned state unchanged and no
    // message to the parent.
    if (wnd != this && m_bTracking) {
        m_bTracking = FALSE;
        m_bHot = FALSE;
        if (GetCapture() == this) ReleaseCapture();
        Invalidate(TRUE);
    }
    Default();
}
