// The non-client half of the skinned dialog: the rounded frame in the dialog's scheme, cached per
// activation state and window size, with the caption icon, text and buttons drawn anew on every
// paint, and the mouse in the frame turned into the usual window commands.
#include <algorithm>

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Surface.h"
#include "uilib/DCGuards.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/Guarded.h"
#include "uilib/QXDialog.h"

namespace {

constexpr COLORREF kInactiveCaptionFrom = RGB(0x41, 0x41, 0x41);
constexpr COLORREF kInactiveCaptionTo = RGB(0xC8, 0xC8, 0xC8);

// CreateRoundRectRgn takes the width and height of the corner ellipse, so a `corner` of 12 rounds
// with a radius of 6. Code that needs the real extent of a corner therefore halves m_nTopRadius.
// The old region is deleted first because a CRgn that still holds a handle cannot be created
// again.
void SetRoundRect(CRgn& region, const CRect& r, int corner)
{
    region.DeleteObject();
    if (corner > 0)
        region.CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, corner, corner);
    else
        region.CreateRectRgnIndirect(&r);
}

// Also used with an empty rectangle: CombineRgn needs a destination that already exists as a
// region, so the callers create an empty one first.
void SetRect(CRgn& region, const CRect& r)
{
    region.DeleteObject();
    region.CreateRectRgnIndirect(&r);
}

template <class T> void GuardedDelete(T*& p)
{
    // The pointer is cleared even when the delete fails, so a second release finds null and does
    // nothing.
    RunGuarded([&] { delete p; });
    p = nullptr;
}

// Selects the image into the DC; the DC's first bitmap is remembered in `old`.
void SelectImage(CDC* into, CBitmap* image, HBITMAP& old)
{
    CBitmap* previous = into->SelectObject(image);
    // Only the first exchange is remembered. Later ones swap one cached image for another, and
    // keeping those would lose the DC's own bitmap, which must go back before the images are
    // deleted.
    if (!old && previous) old = static_cast<HBITMAP>(previous->GetSafeHandle());
}

// Puts the DC's first bitmap back.
void RestoreImage(CDC* dc, HBITMAP old)
{
    if (dc && old) dc->SelectObject(CBitmap::FromHandle(old));
}

// A memory bitmap of the size, compatible with the DC, selected into `into`; the DC's first
// bitmap is remembered in `old`.
bool MakeImage(CBitmap*& image, CDC* reference, CDC* into, const CSize& size, HBITMAP& old)
{
    // An existing image is reused whatever `size` says; BuildFrameImage empties the cache on a new
    // size before it calls this. On failure `image` stays null and the next paint tries again.
    if (!image) {
        auto* bitmap = new CBitmap;
        if (!bitmap->CreateCompatibleBitmap(reference, size.cx, size.cy)) {
            delete bitmap;
            return false;
        }
        image = bitmap;
    }
    SelectImage(into, image, old);
    return true;
}

} // namespace

// The top and right sizing borders count as caption because the buttons sit close to those edges,
// where the hit test can report a border instead of HTCAPTION.
bool CQXDialog::IsCaptionHit(UINT hitTest)
{
    return hitTest == HTCAPTION || hitTest == HTTOP || hitTest == HTRIGHT || hitTest == HTTOPRIGHT;
}

int CQXDialog::GetBorderWidth() const
{
    if (!GetSafeHwnd()) return std::max(m_nBorderWidth, 0);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // The drawn border cannot be wider than the real one: with a window 206 wide and a client area
    // of 200, `half` is 3, and a setting of 5 yields 3. Before the window exists the setting
    // itself is returned, and a negative setting counts as 0.
    const int half = (window.Width() - client.Width()) / 2;
    return std::max(std::min(m_nBorderWidth, half), 0);
}

void CQXDialog::CreateFrameDCs(CDC* windowDC)
{
    for (CDC** dc : {&m_pFrameDC, &m_pWorkDC, &m_pCompositeDC}) {
        // DCs that exist are kept, so after the first paint this costs nothing. One that cannot be
        // made stays null; BuildFrameImage then gives up and a later paint tries again.
        if (*dc) continue;
        RunGuarded([&] {
            auto* made = new CDC;
            if (made->CreateCompatibleDC(windowDC))
                *dc = made;
            else
                delete made;
        });
    }
}

void CQXDialog::ReleaseFrameCache(BOOL withDCs)
{
    // The first bitmaps go back before anything is deleted, since GDI does not delete a bitmap
    // that is still selected into a DC. The remembered handles are then cleared, so that the next
    // SelectImage records them afresh.
    RunGuarded([this] {
        RestoreImage(m_pFrameDC, m_pOldFrameBitmap);
        RestoreImage(m_pWorkDC, m_pOldWorkBitmap);
        RestoreImage(m_pCompositeDC, m_pOldCompositeBitmap);
    });
    m_pOldFrameBitmap = m_pOldWorkBitmap = m_pOldCompositeBitmap = nullptr;
    GuardedDelete(m_pActiveFrame);
    GuardedDelete(m_pInactiveFrame);
    GuardedDelete(m_pWorkImage);
    GuardedDelete(m_pComposite);
    if (withDCs) {
        GuardedDelete(m_pFrameDC);
        GuardedDelete(m_pWorkDC);
        GuardedDelete(m_pCompositeDC);
    }
    // An empty rectangle matches no window size, so the next BuildFrameImage starts over. In a
    // dialog without a caption the same mismatch makes PaintNonClient rebuild the border ring.
    m_rcCachedWindow.SetRectEmpty();
    m_CaptionButtons.ResetLayout();
    m_nCaptionTextLeftInset = 0;
    m_nCaptionTextRightInset = 0;
}

void CQXDialog::SetBottomRadius(int radius)
{
    if (radius == m_nBottomRadius) return;
    m_nBottomRadius = radius;
    // Nothing is repainted here; the new corners appear with the next paint. The DCs do not depend
    // on the radius and are kept.
    ReleaseFrameCache(FALSE);
}

void CQXDialog::SetCloseButtonWidth(int width)
{
    if (width == m_nCloseButtonWidth) return;
    m_nCloseButtonWidth = width;
    // Buttons that have no place yet need no work, because their first layout reads the new width.
    // The cached images stay valid, as the buttons are painted on top of them each time.
    if (m_CaptionButtons.IsPresent(kCaptionClose) && !m_CaptionButtons.IsRectEmpty(kCaptionClose)) {
        m_CaptionButtons.ResetLayout();
        LayoutCaptionButtons();
    }
}

void CQXDialog::SetCaptionButtonWidth(int width)
{
    if (width == m_nCaptionButtonWidth) return;
    m_nCaptionButtonWidth = width;
    // GetLeftmost answers a button index, which LayoutCaptionButtons compares with its loop index.
    // This width applies only to the buttons beside Close, so without one of them the layout
    // stands.
    if (m_CaptionButtons.IsPresent(kCaptionClose) && !m_CaptionButtons.IsRectEmpty(kCaptionClose) &&
        m_CaptionButtons.GetLeftmost() > 0) {
        m_CaptionButtons.ResetLayout();
        LayoutCaptionButtons();
    }
}

void CQXDialog::BuildBorderRing(int minimumWidth)
{
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // The extra pixel makes up for the right and bottom edges that GDI leaves out of a region. The
    // ring is in window coordinates, the ones OnNcMouseMove tests the cursor in.
    const CRect r(0, 0, window.Width() + 1, window.Height() + 1);
    const int w = std::max(minimumWidth, (window.Width() + 1 - client.Width()) / 2);
    const int rt = m_nTopRadius, rb = m_nBottomRadius;
    // Joins two rounded boxes so that the top and bottom corners can differ. With a height of 100,
    // rt 10 and rb 6, the upper box spans 0 to 88 and the lower one 20 to 100, so each covers the
    // unwanted corners of the other. The std::max and std::min keep a low box from turning upside
    // down.
    auto shape = [&](CRgn& out, const CRect& box, int top, int bottom) {
        CRgn upper, lower;
        SetRoundRect(upper, CRect(box.left, box.top, box.right, std::max(box.top, box.bottom - 2 * rb)), top);
        SetRoundRect(lower, CRect(box.left, std::min(box.bottom, box.top + 2 * rt), box.right, box.bottom),
                     bottom);
        SetRect(out, CRect());
        out.CombineRgn(&upper, &lower, RGN_OR);
    };
    CRgn outer, inner;
    shape(outer, r, rt, rb);
    CRect in(r);
    in.DeflateRect(w, w);
    // The inner corners shrink by the ring's width to run parallel to the outer ones; a corner no
    // larger than the ring becomes square.
    shape(inner, in, std::max(rt - w, 0), std::max(rb - w, 0));
    SetRect(m_rgnBorderRing, CRect());
    m_rgnBorderRing.CombineRgn(&outer, &inner, RGN_DIFF);
}

void CQXDialog::BuildFrameImage(CDC* windowDC, int active)
{
    CRect window;
    GetWindowRect(&window);
    const CRect r(0, 0, window.Width() + 1, window.Height() + 1);
    // Both rectangles start at 0,0, so moving the window keeps the cache and only a new size
    // discards it. The release also empties m_rcCachedWindow, so the new size is stored after it.
    if (r != m_rcCachedWindow) ReleaseFrameCache(FALSE);
    m_rcCachedWindow = r;
    if (!m_pFrameDC || !m_pWorkDC || !m_pCompositeDC) return;
    if (!MakeImage(m_pWorkImage, windowDC, m_pWorkDC, r.Size(), m_pOldWorkBitmap) ||
        !MakeImage(m_pComposite, windowDC, m_pCompositeDC, r.Size(), m_pOldCompositeBitmap))
        return;
    // A reference to the member itself, so that MakeImage below fills the slot of this activation
    // state.
    CBitmap*& image = active ? m_pActiveFrame : m_pInactiveFrame;
    if (image) {
        SelectImage(m_pFrameDC, image, m_pOldFrameBitmap);
        // The composite still carries the caption text of the previous paint; this copy wipes it
        // before DrawCaptionText writes again.
        m_pCompositeDC->BitBlt(0, 0, r.Width(), r.Height(), m_pFrameDC, 0, 0, SRCCOPY);
        return;
    }
    if (!MakeImage(image, windowDC, m_pFrameDC, r.Size(), m_pOldFrameBitmap)) return;
    ++m_nFrameImageBuilds;

    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // GetClientRect starts at 0,0; the detour over screen coordinates gives the client area's
    // place inside the window, which the regions below are measured in.
    client.OffsetRect(-window.left, -window.top);

    const int b = GetBorderWidth();
    const int rt = m_nTopRadius, rb = m_nBottomRadius;
    const int h = std::max(rt, rb);
    CRect shrunk(r);
    shrunk.DeflateRect(b, b);
    SetRect(m_rgnWhole, r);
    SetRoundRect(m_rgnOutline, r, rt);
    BuildBorderRing(b);
    SetRoundRect(m_rgnInner, shrunk, std::max(rt - b, 0));
    CRgn partA, partB, band, clientRgn;
    SetRoundRect(partA, CRect(r.left, std::min(r.bottom, r.top + h), r.right, r.bottom), rb);
    SetRoundRect(partB, shrunk, std::max(rb - b, 0));
    SetRect(band, CRect(r.left, std::min(r.bottom, r.top + std::max(h, 2 * rb)), r.right, r.bottom));
    SetRect(clientRgn, client);
    // The client area is cut out of every region first, so that neither the fills here nor the
    // final copy to the window can paint over the dialog's content.
    for (CRgn* region : {&m_rgnWhole, &m_rgnOutline, &m_rgnInner, &m_rgnBorderRing, &partA, &partB})
        region->CombineRgn(region, &clientRgn, RGN_DIFF);
    // In the lower band, partA becomes the frame line with the bottom corners and partB the area
    // inside it. Both are merged into the shapes made with the top corners. What neither the
    // outline nor the inner region covers stays in m_rgnWhole: the cut-off corners, filled with
    // the key colour.
    partA.CombineRgn(&partA, &band, RGN_AND);
    partB.CombineRgn(&partB, &band, RGN_AND);
    partA.CombineRgn(&partA, &partB, RGN_DIFF);
    m_rgnOutline.CombineRgn(&m_rgnOutline, &partA, RGN_OR);
    m_rgnOutline.CombineRgn(&m_rgnOutline, &m_rgnInner, RGN_DIFF);
    m_rgnInner.CombineRgn(&m_rgnInner, &partB, RGN_OR);
    m_rgnWhole.CombineRgn(&m_rgnWhole, &m_rgnOutline, RGN_DIFF);
    m_rgnWhole.CombineRgn(&m_rgnWhole, &m_rgnInner, RGN_DIFF);

    CDC* dc = m_pFrameDC;
    {
        // The clip regions must be gone before the icon is drawn below, so the saved state ends
        // with this block.
        CSavedDC saved(dc);
        dc->SelectClipRgn(&m_rgnWhole);
        dc->FillSolidRect(&r, kFrameKeyColor);
        CRect box;
        m_rgnOutline.GetRgnBox(&box);
        dc->SelectClipRgn(&m_rgnOutline);
        dc->FillSolidRect(&box, m_crFrame);
        m_rgnInner.GetRgnBox(&box);
        dc->SelectClipRgn(&m_rgnInner);
        const int bw = box.Width(), bh = box.Height();
        // The triangle is made large enough to cover the whole box. For a box 200 by 100 at 0,0
        // the corners are (0,0), (0,300) and (500,0); at x = 200 the slanted side is at y = 180,
        // well below the box's bottom at 100. The clip region cuts off the rest.
        const POINT vertices[3] = {
            {box.left, box.top}, {box.left, box.top + bw + bh}, {box.right + bw + bh, box.top}};
        FillGradientTriangle(dc, vertices, active ? m_Scheme.Dark : kInactiveCaptionFrom,
                             active ? m_Scheme.Lightest : kInactiveCaptionTo);
    }
    m_rgnOutline.GetRgnBox(&m_rcCaption);
    m_rcCaption.bottom = client.top - 1;
    // Puts the three parts together again, giving the whole window without its client area.
    // PaintNonClient uses this as the clip for copying the image.
    m_rgnWhole.CombineRgn(&m_rgnWhole, &m_rgnOutline, RGN_OR);
    m_rgnWhole.CombineRgn(&m_rgnWhole, &m_rgnInner, RGN_OR);

    m_nCaptionTextLeftInset = 0;
    const int x = DrawCaptionIcon(dc, m_rcCaption);
    // An answer of caption.left means that no icon was drawn. With a top radius of 12 and a
    // caption starting at 0, the text begins at 6 + 5 = 11 without an icon and at 22 + 5 = 27 with
    // one. Centred and right-aligned text keeps an inset of 0.
    if (!(m_nCaptionTextFormat & (DT_CENTER | DT_RIGHT)))
        m_nCaptionTextLeftInset = (x != m_rcCaption.left ? x : rt / 2) + 5;
    m_pCompositeDC->BitBlt(0, 0, r.Width(), r.Height(), dc, 0, 0, SRCCOPY);
}

int CQXDialog::LayoutCaptionButtons()
{
    // A placed Close button means the layout is still valid; ResetLayout starts a new one. The
    // window styles are read only then, so a changed style shows after the next reset.
    if (!m_CaptionButtons.IsPresent(kCaptionClose) || !m_CaptionButtons.IsRectEmpty(kCaptionClose))
        return m_nCaptionTextRightInset;
    const DWORD style = GetStyle(), exStyle = GetExStyle();
    const BOOL tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
    m_CaptionButtons.SetPresent(kCaptionMaximize, (style & WS_MAXIMIZEBOX) != 0);
    m_CaptionButtons.SetPresent(kCaptionMinimize, (style & WS_MINIMIZEBOX) != 0);
    m_CaptionButtons.SetPresent(kCaptionHelp, (exStyle & WS_EX_CONTEXTHELP) != 0);
    m_CaptionButtons.SetStyle(&m_rgnInner, tool);

    const int captionHeight = m_rcCaption.Height();
    // A caption 30 high with the default ratio of 0.7 gives buttons 21 high; the fraction is
    // dropped.
    const int hb = static_cast<int>(captionHeight * m_dButtonHeightRatio);
    const bool boxes =
        m_CaptionButtons.IsPresent(kCaptionMaximize) || m_CaptionButtons.IsPresent(kCaptionMinimize);
    const int closeWidth = tool ? hb + 1 : m_nCloseButtonWidth - (boxes ? 0 : 1);
    const int otherWidth = tool ? hb + 1 : m_nCaptionButtonWidth;
    const int b = GetBorderWidth();
    const bool zoomed = IsZoomed() != FALSE;
    int topOffset = 0, rightMargin = 0;
    if (tool) {
        topOffset = (captionHeight - hb) / 2;
        rightMargin = m_nTopRadius / 2 + b;
    } else if (zoomed) {
        topOffset = b + 1;
        rightMargin = 4;
    } else {
        topOffset = b;
        rightMargin = m_nTopRadius / 2 + b;
    }
    // With the caption's right edge at 300, a top radius of 12, a border of 1 and a maximize box,
    // a normal window gets a right margin of 7, and Close spans 245 to 293.
    CRect close(m_rcCaption.right - (tool ? 1 : 0) - rightMargin - closeWidth, m_rcCaption.top + topOffset,
                m_rcCaption.right - rightMargin, m_rcCaption.top + topOffset + hb);
    close.OffsetRect(m_ptCaptionButtonOffset);
    m_CaptionButtons.SetRect(kCaptionClose, close);
    const int leftmost = m_CaptionButtons.GetLeftmost();
    int previousLeft = close.left;
    for (int i = kCaptionMaximize; i <= kCaptionHelp; ++i) {
        if (!m_CaptionButtons.IsPresent(i)) continue;
        // Goes from right to left, each button overlapping its neighbour by one pixel so that they
        // share a dividing line. With Close at 245 and a width of 29, maximize spans 215 to 246
        // and a leftmost minimize 186 to 216. As all start from close.left, they follow
        // m_ptCaptionButtonOffset too.
        CRect button(previousLeft - otherWidth, close.top, previousLeft + 1, close.bottom);
        if (!tool && i != leftmost) button.left -= 1;
        if (tool) button.OffsetRect(-2, 0);
        m_CaptionButtons.SetRect(i, button);
        previousLeft = button.left;
    }
    m_nCaptionTextRightInset = 0;
    if (m_nCaptionTextFormat & DT_RIGHT) {
        CRect u;
        m_CaptionButtons.GetUnionRect(&u, FALSE);
        // Right-aligned text must end where the buttons begin: with the caption's edge at 300 and
        // the buttons starting at 186 the inset is 114.
        m_nCaptionTextRightInset = m_rcCaption.right - u.left;
    }
    return m_nCaptionTextRightInset;
}

int CQXDialog::DrawCaptionIcon(CDC* dc, const CRect& caption)
{
    HICON icon = reinterpret_cast<HICON>(SendMessage(WM_GETICON, ICON_SMALL, 0));
    if (!icon || !dc) return caption.left;
    // The list is made from the first icon found and outlives size changes, since
    // ReleaseFrameCache leaves it alone. If it cannot be made, the caption is laid out as if there
    // were no icon.
    if (!m_pCaptionIcons) {
        RunGuarded([&] {
            auto* list = new CImageList;
            if (list->Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1) && list->Add(icon) >= 0)
                m_pCaptionIcons = list;
            else
                delete list;
        });
    }
    if (!m_pCaptionIcons) return caption.left;
    const int top = caption.top + std::max(GetBorderWidth() - 1, 0);
    const int height = caption.bottom - top;
    const int x = caption.left + m_nTopRadius / 2 + (m_bRemoteSession ? 3 : 0);
    const int y = top + (height - 16) / 2;
    m_pCaptionIcons->Draw(dc, 0, CPoint(x, y), ILD_TRANSPARENT);
    return x + 16;
}

void CQXDialog::CreateCaptionFont()
{
    // The font is made once and kept, tool windows getting a smaller and lighter one. If that
    // fails, the pointer stays null and DrawCaptionText uses the font already in the DC.
    if (m_pCaptionFont) return;
    const bool tool = GetSafeHwnd() && (GetExStyle() & WS_EX_TOOLWINDOW);
    RunGuarded([&] {
        auto* font = new CFont;
        if (font->CreateFont(tool ? 15 : 16, 0, 0, 0, tool ? 500 : 700, 0, 0, 0, 0, 0, 0, ANTIALIASED_QUALITY,
                             16, "Arial"))
            m_pCaptionFont = font;
        else
            delete font;
    });
}

void CQXDialog::DrawCaptionText(CDC* dc, const CRect& caption)
{
    if (!dc) return;
    CString text;
    GetWindowText(text);
    text.Trim();
    if (text.IsEmpty()) return;
    const bool hasIcon = SendMessage(WM_GETICON, ICON_SMALL, 0) != 0;
    // In effect this serves right-aligned text beside an icon: left-aligned text already has its
    // inset from BuildFrameImage, and centred text is excluded.
    const int extra =
        m_nCaptionTextLeftInset == 0 && !(m_nCaptionTextFormat & DT_CENTER) && hasIcon ? m_nTopRadius : 0;
    CreateCaptionFont();
    // The composite DC lives on between paints, so its font and colours are put back; otherwise
    // m_pCaptionFont would stay selected in it.
    CSavedDC saved(dc);
    dc->SetBkMode(TRANSPARENT);
    if (m_pCaptionFont) dc->SelectObject(m_pCaptionFont);
    CRect r(caption.left + m_nCaptionTextLeftInset + extra, caption.top,
            caption.right - m_nCaptionTextRightInset, caption.bottom);
    r.OffsetRect(0, 1);
    const UINT format = m_nCaptionTextFormat | DT_VCENTER | DT_SINGLELINE;
    if (m_bCaptionShadow) {
        static const POINT kShadow[4] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
        const POINT step =
            m_nShadowDirection >= 0 && m_nShadowDirection < 4 ? kShadow[m_nShadowDirection] : kShadow[2];
        dc->SetTextColor(m_crCaptionShadow);
        // The shadow is drawn first, one pixel off diagonally, and the rectangle then moved back
        // so that the text lies on top. Direction 2, also used for values out of range, puts the
        // shadow to the lower right.
        r.OffsetRect(step.x, step.y);
        dc->DrawText(text, &r, format);
        r.OffsetRect(-step.x, -step.y);
    }
    dc->SetTextColor(m_crCaptionText);
    dc->DrawText(text, &r, format);
}

void CQXDialog::PaintContrastOutline(const CRect&)
{
    // Translucent frames need the desktop image behind the window, which this platform does not
    // offer: the plain frame is painted instead (see PaintNonClient).
}

void CQXDialog::PaintNonClient(int active)
{
    if (!GetSafeHwnd() || m_bPaintingSuppressed) return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(&placement);
    if (!IsWindowVisible() || (placement.showCmd != SW_SHOWNORMAL && placement.showCmd != SW_SHOWMAXIMIZED &&
                               placement.showCmd != SW_SHOW))
        return;
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    m_ptScreenToWindow = CPoint(-window.left, -window.top);
    const int ncW = window.Width() - client.Width(), ncH = window.Height() - client.Height();
    // Without a non-client area there is nothing to paint.
    if (ncW == 0 && ncH == 0) return;
    const DWORD style = GetStyle();
    if (!(style & (WS_BORDER | WS_THICKFRAME))) return;
    // Translucent mode is not built here: a dialog that asks for it gets the plain frame.
    m_bTranslucent = FALSE;

    HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc) return;
    // Gives the window DC back on every return below. The CDC from FromHandle is only a temporary
    // wrapper and must not be deleted.
    CAutoDCRelease release(m_hWnd, hdc);
    CDC* dc = CDC::FromHandle(hdc);
    const BOOL on = active != 0;
    const int b = GetBorderWidth();

    // A caption adds to the height only: borders of 3 with a caption of 23 give 6 against 29.
    // Equal differences mean a dialog without a caption, handled further down.
    if (ncW != ncH) {
        if (2 * b >= ncW && 2 * b >= ncH) {
            CRect r(0, 0, window.Width() - 1, window.Height() - 1);
            for (int i = 0; i < m_nBorderWidth && r.Width() > client.Width(); ++i) {
                DrawBorder(dc, r, PS_SOLID, m_crFrame, 1);
                r.DeflateRect(1, 1);
            }
            return;
        }
        CreateFrameDCs(dc);
        BuildFrameImage(dc, on);
        if (!m_pComposite || !(on ? m_pActiveFrame : m_pInactiveFrame)) return;
        // Must follow BuildFrameImage, which sets m_rcCaption, and precede DrawCaptionText, which
        // needs the right inset set here.
        LayoutCaptionButtons();
        CSavedDC saved(dc);
        dc->SelectClipRgn(&m_rgnWhole);
        DrawCaptionIcon(m_pFrameDC, m_rcCaption);
        // The text goes into the off-screen composite, so that frame and caption reach the window
        // in a single copy without flicker.
        DrawCaptionText(m_pCompositeDC, m_rcCaption);
        dc->BitBlt(m_rcCachedWindow.left, m_rcCachedWindow.top, m_rcCachedWindow.Width(),
                   m_rcCachedWindow.Height(), m_pCompositeDC, 0, 0, SRCCOPY);
        dc->SelectClipRgn(nullptr);
        // The DC's state is restored while the DC is still held, and the DC is released before
        // PaintAll, which is handed the window rather than this DC.
        saved.Restore();
        release.Release();
        if (m_CaptionButtons.IsPresent(kCaptionClose)) m_CaptionButtons.PaintAll(this, on, m_Scheme);
        return;
    }

    // A dialog without a caption: a rounded outline and, when resizable, the border ring.
    const CRect r(0, 0, window.Width(), window.Height());
    // m_rcCachedWindow records the size the ring was built for, as no frame image is cached on
    // this path. After a resize the ring is dropped and built again below.
    if (m_bBorderRingBuilt && m_rcCachedWindow != CRect(0, 0, window.Width() + 1, window.Height() + 1)) {
        m_rgnBorderRing.DeleteObject();
        m_bBorderRingBuilt = FALSE;
    }
    if ((style & WS_THICKFRAME) && !m_bBorderRingBuilt) {
        m_rcCachedWindow = CRect(0, 0, window.Width() + 1, window.Height() + 1);
        m_bFrameStylesApplied = TRUE;
        m_bResizable = TRUE;
        m_bBorderRingBuilt = TRUE;
        BuildBorderRing(ncW / 2);
    }
    CSavedDC saved(dc);
    if (!m_bGradientBorder) {
        // A line thinner than the frame would leave part of it bare. With a frame of 4 and a line
        // of 1, all 4 pixels are first painted dark and the line is drawn over the outermost one.
        if (b < ncW / 2) {
            CRgn clip;
            clip.CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + 1, m_nBottomRadius,
                                    m_nBottomRadius);
            dc->SelectClipRgn(&clip);
            DrawBorder(dc, CRect(r.left, r.top, r.right - 1, r.bottom - 1), PS_SOLID, m_Scheme.Dark, ncW / 2);
        }
        CPen pen(PS_SOLID, std::max(b, 1), on ? m_crFrame : m_crInactiveFrame);
        CPen* oldPen = dc->SelectObject(&pen);
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        // GDI centres a wide pen on its path, so the path moves in by half the width to keep the
        // line inside the window.
        const int half = b / 2;
        dc->RoundRect(r.left + half, r.top + half, r.right + 1 - half, r.bottom + 1 - half, m_nBottomRadius,
                      m_nBottomRadius);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    } else {
        // A width of 0 stands for the full frame width; the result is stored and used by later
        // paints as well.
        if (m_nRampWidth == 0) m_nRampWidth = ncW / 2;
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        CRect ring(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        for (int i = 0; i < m_nRampWidth; ++i) {
            const COLORREF color =
                i == 0 ? m_crFrame
                       : BlendColors(m_crFrame, m_Scheme.Lightest,
                                     m_nRampWidth > 1 ? double(i - 1) / (m_nRampWidth - 1) : 1.0);
            // The pen is 2 wide while the ring shrinks by 1, so neighbouring strokes overlap and
            // leave no gaps at the round corners.
            CPen pen(PS_SOLID, 2, color);
            CPen* oldPen = dc->SelectObject(&pen);
            dc->RoundRect(ring.left, ring.top, ring.right, ring.bottom, m_nBottomRadius, m_nBottomRadius);
            dc->SelectObject(oldPen);
            ring.DeflateRect(1, 1);
        }
        dc->SelectObject(oldBrush);
    }
    saved.Restore();
    release.Release();
    if (m_CaptionButtons.IsPresent(kCaptionClose)) m_CaptionButtons.PaintAll(this, on, m_Scheme);
}

// ---- messages -----------------------------------------------------------------------------------------

BOOL CQXDialog::OnNcActivate(BOOL bActive)
{
    if (!m_bCustomFrame) return CDialog::OnNcActivate(bActive);
    int state = bActive ? 1 : 0;
    // A disabled dialog, such as one behind a modal child, is shown inactive whatever the message
    // says; WF_STAYACTIVE keeps an enabled one active.
    if (!IsWindowEnabled())
        state = 0;
    else if (m_nFlags & WF_STAYACTIVE)
        state = 1;
    // m_nActiveState starts at -1, so the first message gets through; later repeats cause no
    // repaint.
    if (state == m_nActiveState) return TRUE;
    // Without WS_VISIBLE the default handling paints no caption of its own.
    const LONG_PTR style = ::GetWindowLongPtr(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtr(m_hWnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_VISIBLE));
    Default();
    ::SetWindowLongPtr(m_hWnd, GWL_STYLE, style);
    // Stored before the message is sent, because OnNcPaint takes the state from here. The visible
    // style must be back by then too, since PaintNonClient skips hidden windows.
    m_nActiveState = state;
    SendMessage(WM_NCPAINT, 1, 0);
    return TRUE;
}

void CQXDialog::OnNcPaint()
{
    if (!m_bCustomFrame) {
        Default();
        return;
    }
    // Before the first activation message the frame is painted as active.
    PaintNonClient(m_nActiveState < 0 ? 1 : m_nActiveState);
}

void CQXDialog::UpdateCaptionCursor()
{
    if (m_bOverButton) ::SetCursor(m_hCursor);
}

void CQXDialog::OnNcMouseMove(UINT nHitTest, CPoint point)
{
    if (!m_bCustomFrame) {
        Default();
        return;
    }
    // A tracking request ends with the leave message it brings, so OnNcMouseLeave clears the flag
    // and the next move asks again.
    if (!m_bMouseTracked) {
        m_TrackMouse.hwndTrack = m_hWnd;
        ::TrackMouseEvent(&m_TrackMouse);
        m_bMouseTracked = TRUE;
    }
    CRect window;
    GetWindowRect(&window);
    m_ptScreenToWindow = CPoint(-window.left, -window.top);
    // From screen to window coordinates: with the window at (100,50), a cursor at (130,60) becomes
    // (30,10).
    m_ptCursor = point + m_ptScreenToWindow;
    const BOOL on = m_nActiveState != 0;
    if (IsCaptionHit(nHitTest) && m_CaptionButtons.IsPresent(kCaptionClose)) {
        m_CaptionButtons.TrackHover(m_ptCursor.x, m_ptCursor.y, this, on, m_Scheme);
        m_bOverButton = m_CaptionButtons.HitTest(kCaptionAnyButton, m_ptCursor.x, m_ptCursor.y);
        UpdateCaptionCursor();
    } else {
        m_CaptionButtons.ClearHover(this, on, m_Scheme);
        m_CaptionButtons.ClearPressed(this, on, m_Scheme);
        m_bOverButton = FALSE;
    }
    m_bInBorderRing = m_bResizable && !m_bOverButton && m_rgnBorderRing.GetSafeHandle()
                          ? m_rgnBorderRing.PtInRegion(m_ptCursor)
                          : FALSE;
    // The default handling is skipped over a button, so that it does not answer for the same spot.
    if (m_bOverButton) return;
    Default();
}

void CQXDialog::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    if (!m_bCustomFrame) {
        Default();
        return;
    }
    CRect window;
    GetWindowRect(&window);
    const CPoint p = point - window.TopLeft();
    const BOOL on = m_nActiveState != 0;
    if (IsCaptionHit(nHitTest) && m_CaptionButtons.IsPresent(kCaptionClose)) {
        // A press on a button ends here: for a caption hit the default handling would start moving
        // the window, and that loop would take the release OnNcLButtonUp waits for.
        if (m_CaptionButtons.TrackPress(p.x, p.y, this, on, m_Scheme)) return;
    } else {
        m_CaptionButtons.ClearPressed(this, on, m_Scheme);
    }
    m_bLButtonInFrame = TRUE;
    Default();
}

void CQXDialog::OnNcLButtonUp(UINT nHitTest, CPoint point)
{
    if (!m_bCustomFrame) {
        Default();
        return;
    }
    CRect window;
    GetWindowRect(&window);
    const CPoint p = point - window.TopLeft();
    const BOOL on = m_nActiveState != 0;
    if (IsCaptionHit(nHitTest) && m_CaptionButtons.IsPresent(kCaptionClose)) {
        const LPARAM packed = MAKELPARAM(point.x, point.y);
        auto hit = [&](int i) {
            return m_CaptionButtons.IsPresent(i) && m_CaptionButtons.HitTest(i, p.x, p.y);
        };
        if (hit(kCaptionClose)) {
            OnCancel();
        } else if (hit(kCaptionMaximize)) {
            // Posted, so that the size changes only after this handler has finished; the position
            // is passed in screen coordinates.
            PostMessage(WM_SYSCOMMAND, IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, packed);
        } else if (hit(kCaptionMinimize)) {
            PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, packed);
        } else if (hit(kCaptionHelp)) {
            SendMessage(WM_COMMAND, ID_CONTEXT_HELP, 0);
        } else {
            m_CaptionButtons.ClearHover(this, on, m_Scheme);
            m_CaptionButtons.ClearPressed(this, on, m_Scheme);
        }
    }
    Default();
}

void CQXDialog::OnNcMouseLeave()
{
    if (!m_bCustomFrame) {
        Default();
        return;
    }
    m_bMouseTracked = FALSE;
    m_bOverButton = FALSE;
    m_bInBorderRing = FALSE;
    const BOOL on = m_nActiveState != 0;
    m_CaptionButtons.ClearHover(this, on, m_Scheme);
    m_CaptionButtons.ClearPressed(this, on, m_Scheme);
    // After a press in the frame the last position survives one leave message; clearing the flag
    // below lets the next one reset it.
    if (!m_bLButtonInFrame) m_ptCursor = CPoint(-1, -1);
    m_bLButtonInFrame = FALSE;
    Default();
}

void CQXDialog::OnNcRButtonDown(UINT, CPoint)
{
    // The press is only noted here and still gets its default handling, with or without the custom
    // frame.
    m_bRButtonInFrame = TRUE;
    Default();
}
