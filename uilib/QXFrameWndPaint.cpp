// The painting half of the frame window base: the rounded frame, caption band, icon and text, the
// menu-bar strip and the caption buttons, with one cached frame image per activation state.
#include <algorithm>

#include "foundation/base/SafeArray.h"
#include "platform/core/ProcessObject.h"
#include "platform/gui/Surface.h"
#include "platform/gui/Windows.h"
#include "uilib/DCGuards.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/MenuExt.h"
#include "uilib/QXFrameWnd.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInactiveCaption = RGB(127, 127, 127);
constexpr COLORREF kInactiveGradientFirst = RGB(0x41, 0x41, 0x41);
constexpr COLORREF kInactiveGradientSecond = RGB(0xC8, 0xC8, 0xC8);
// Button indices in m_CaptionButtons. LayoutCaptionButtons places 0 at the right edge and then
// walks 1, 2, 3 to the left, so the numbers also give the order on screen.
constexpr int kClose = 0, kMaximize = 1, kMinimize = 2, kHelp = 3;
constexpr int kIconSize = 16;

// The activation state of the frame painted last, for the whole process.
struct ActiveState {
    // -1 means that no frame has been painted yet. The first PaintNonClient then adopts its own
    // state and sees no change.
    int previous = -1;
};

// Returned by reference because PaintNonClient assigns through it as well as reading it.
int& PreviousActiveState()
{
    return qx::ProcessObject<ActiveState, "uilib.frame-active-state">().previous;
}

// A round rectangle of radius rt over all but the bottom h pixels joined with one of radius rb
// over the part below h.
void RoundedShape(CRgn& shape, const CRect& r, int rt, int rb, int h)
{
    CRgn upper, lower, upperLimit, lowerLimit;
    upper.CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, rt, rt);
    // The two parts overlap in the middle so that the union has no gap. For a height of 100 and h
    // = 10 the upper part covers rows 0 to 90 and the lower one rows 10 to 100, so each end gets
    // its corners from one part only. The max keeps the limit from turning over when the rectangle
    // is lower than h.
    upperLimit.CreateRectRgn(r.left, r.top, r.right, std::max(r.top, r.bottom - h));
    upper.CombineRgn(&upper, &upperLimit, RGN_AND);
    if (rb > 0)
        lower.CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, rb, rb);
    else
        lower.CreateRectRgnIndirect(&r);
    lowerLimit.CreateRectRgn(r.left, std::min(r.bottom, r.top + h), r.right, r.bottom);
    lower.CombineRgn(&lower, &lowerLimit, RGN_AND);
    // CombineRgn writes into an existing region, so the target is first created empty.
    shape.CreateRectRgn(0, 0, 0, 0);
    shape.CombineRgn(&upper, &lower, RGN_OR);
}

// The Create functions of CRgn expect an object without a handle, so a member region is emptied
// here before it is built again.
void ResetRegion(CRgn& region)
{
    region.DeleteObject();
}

void FillRegion(CDC* dc, CRgn& region, COLORREF color)
{
    // A region that was never built has no handle and is skipped.
    if (!region.GetSafeHandle()) return;
    CBrush brush(color);
    dc->FillRgn(&region, &brush);
}

// A gradient triangle over a box: the first colour at its top-left corner, the second at
// (left, top + w + h) and (left + 2w + h, top), clipped to the region.
void FillTriangle(CDC* dc, CRgn& clip, const CRect& box, COLORREF first, COLORREF second)
{
    // The triangle is larger than the box so that it covers all of it. For a box of 100 by 30 at
    // the origin the corners are (0, 0), (0, 130) and (230, 0); the far corner (100, 30) still
    // lies inside, about two thirds of the way to the second colour.
    const int w = box.Width(), h = box.Height();
    const POINT points[3] = {
        {box.left, box.top}, {box.left, box.top + w + h}, {box.left + 2 * w + h, box.top}};
    // The saved state takes the clip region off again, otherwise later painting on this DC would
    // stay clipped to it.
    const int saved = dc->SaveDC();
    dc->SelectClipRgn(&clip);
    FillGradientTriangle(dc, points, first, second);
    dc->RestoreDC(saved);
}

} // namespace

// Delivers both rectangles in window coordinates, the ones a window DC paints in. With the window
// at (200, 100) and the client area starting at (208, 150) on the screen, window starts at (0, 0)
// and client at (8, 50).
void CQXFrameWnd::FrameRects(CRect& window, CRect& client)
{
    CRect screenWindow;
    GetWindowRect(&screenWindow);
    // Kept as a member because PaintNonClient later maps the cursor position with the same offset.
    m_ptScreenToWindow = CPoint(-screenWindow.left, -screenWindow.top);
    GetClientRect(&client);
    ClientToScreen(&client);
    client.OffsetRect(m_ptScreenToWindow);
    window = CRect(0, 0, screenWindow.Width(), screenWindow.Height());
}

// Works before the window exists too: the values are only stored then, and the next PaintNonClient
// applies them.
void CQXFrameWnd::SetTranslucent(BOOL on, int opacity)
{
    m_bTranslucent = on;
    m_nGlassOpacity = opacity;
    if (GetSafeHwnd()) {
        // PaintNonClient sets the opacity only while m_bTranslucent is on, so full opacity has to
        // be restored here.
        if (!on) QxSetFrameTranslucency(m_hWnd, 255);
        RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    }
}

void CQXFrameWnd::PaintBorderOnly(CDC* dc, const CRect& window, const CRect& client)
{
    const COLORREF color = IsActiveState() ? m_crActiveBorder : m_crInactiveBorder;
    CBrush brush(color);
    CRect ring = window;
    for (int i = 0; i < m_nBorderWidth; ++i) {
        // Stops once the ring has shrunk to the client size in both directions, even if the border
        // is set wider. With a window of 200 by 100, a client of 196 by 96 and a width of 4, two
        // rings are drawn and the third pass ends the loop.
        if (ring.Width() <= client.Width() && ring.Height() <= client.Height()) break;
        dc->FrameRect(&ring, &brush);
        ring.DeflateRect(1, 1);
    }
}

// Creates the missing DCs and keeps those that exist. After a failure the DC concerned is null
// again, so the next paint tries once more.
BOOL CQXFrameWnd::EnsureDCs(CDC* reference)
{
    for (CDC** dc : {&m_pWorkDC, &m_pGlassDC, &m_pCompositeDC}) {
        if (*dc) continue;
        if (!SafeNew(*dc)) return FALSE;
        if (!(*dc)->CreateCompatibleDC(reference)) {
            SafeDelete(*dc);
            return FALSE;
        }
    }
    return TRUE;
}

// Drops the images and the layout made for one window size. With all set, the three painting DCs
// and the saved icon background go as well.
void CQXFrameWnd::DropCaches(BOOL all)
{
    // GDI does not delete a bitmap that is still selected into a DC, so the old object goes back
    // before the images are deleted. The pointer is cleared through the reference, because
    // BuildFrameImage takes a set m_pOldWorkObject as a sign that something is still selected.
    const auto deselect = [](CDC* dc, CGdiObject*& old) {
        if (dc && old) dc->SelectObject(old);
        old = nullptr;
    };
    deselect(m_pWorkDC, m_pOldWorkObject);
    deselect(m_pGlassDC, m_pOldGlassObject);
    deselect(m_pCompositeDC, m_pOldCompositeObject);
    SafeDelete(m_pActiveFrameImage);
    SafeDelete(m_pInactiveFrameImage);
    SafeDelete(m_pGlassImage);
    SafeDelete(m_pCompositeImage);
    if (all) {
        SafeDelete(m_pWorkDC);
        SafeDelete(m_pCompositeDC);
        SafeDelete(m_pGlassDC);
        deselect(m_pIconDC, m_pOldIconObject);
        SafeDelete(m_pIconBackground);
    }
    m_rcWindowCache.SetRectEmpty();
    // LayoutCaptionButtons returns early while the close button has a rectangle, so the layout
    // must be dropped along with the images.
    m_CaptionButtons.ResetLayout();
    m_nCaptionTextLeft = m_nCaptionTextRight = 0;
}

// Splits the window without its client area into the corners outside the rounding, the border of
// width b and the inner frame. The coordinates are those of FrameRects. m_rcMenuBar must be set
// before the call, since the strip region is made from it.
void CQXFrameWnd::BuildRegions(const CRect& window, const CRect& client, int b)
{
    for (CRgn* r : {&m_rgnOutside, &m_rgnBorder, &m_rgnInner, &m_rgnSizingRing, &m_rgnMenuBar})
        ResetRegion(*r);
    const int rt = m_nTopRadius, rb = m_nBottomRadius;
    // The larger radius sets the height of both corner zones, so that neither rounding is cut off
    // by the limits in RoundedShape.
    const int h = std::max(rt, rb);
    CRgn clientRgn, whole, outer;
    clientRgn.CreateRectRgnIndirect(&client);
    whole.CreateRectRgnIndirect(&window);
    RoundedShape(outer, window, rt, rb, h);
    CRect innerRect = window;
    innerRect.DeflateRect(b, b);
    // The radii shrink by the border width to keep the inner curve parallel to the outer one. A
    // bottom radius that would fall below zero becomes 0, which gives square corners.
    RoundedShape(m_rgnInner, innerRect, rt - b, std::max(rb - b, 0), h);
    m_rgnBorder.CreateRectRgn(0, 0, 0, 0);
    m_rgnBorder.CombineRgn(&outer, &m_rgnInner, RGN_DIFF);
    m_rgnBorder.CombineRgn(&m_rgnBorder, &clientRgn, RGN_DIFF);
    m_rgnInner.CombineRgn(&m_rgnInner, &clientRgn, RGN_DIFF);
    m_rgnOutside.CreateRectRgn(0, 0, 0, 0);
    m_rgnOutside.CombineRgn(&whole, &outer, RGN_DIFF);
    m_rgnOutside.CombineRgn(&m_rgnOutside, &clientRgn, RGN_DIFF);
    m_rgnMenuBar.CreateRoundRectRgn(m_rcMenuBar.left, m_rcMenuBar.top, m_rcMenuBar.right, m_rcMenuBar.bottom,
                                    5, 5);

    // The sizing ring, for the cursor tests only.
    const int t = std::max(b, (window.Width() - client.Width()) / 2);
    const auto ringShape = [](CRgn& shape, const CRect& r, int top, int bottom) {
        CRgn a, c;
        a.CreateRoundRectRgn(r.left, r.top, r.right, std::max(r.top, r.bottom - 2 * bottom), top, top);
        if (bottom > 0)
            c.CreateRoundRectRgn(r.left, std::min(r.bottom, r.top + 2 * top), r.right, r.bottom, bottom,
                                 bottom);
        else
            c.CreateRectRgn(r.left, std::min(r.bottom, r.top + 2 * top), r.right, r.bottom);
        shape.CreateRectRgn(0, 0, 0, 0);
        shape.CombineRgn(&a, &c, RGN_OR);
    };
    CRgn outerRing, innerRing;
    ringShape(outerRing, window, rt, rb);
    CRect shrunk = window;
    shrunk.DeflateRect(t, t);
    ringShape(innerRing, shrunk, rt - t, std::max(rb - t, 0));
    m_rgnSizingRing.CreateRectRgn(0, 0, 0, 0);
    m_rgnSizingRing.CombineRgn(&outerRing, &innerRing, RGN_DIFF);
}

// Paints by region, so no area overwrites another apart from the menu strip, which lies on the
// inner frame and therefore comes last.
void CQXFrameWnd::FillFrame(CDC* dc, const CRect& window)
{
    (void)window;
    FillRegion(dc, m_rgnOutside, kColorKey);
    FillRegion(dc, m_rgnBorder, m_crActiveBorder);
    const BOOL active = IsActiveState();
    // The strip is highlighted only if a menu bar exists, is visible, has highlighting on and the
    // window is not full screen.
    const bool menuStrip = m_bMenuBarVisible && !m_bFullScreen && m_bMenuHighlight && m_pMenuBar;
    if (!UseGradientCaption()) {
        const COLORREF caption = active ? m_ColorScheme.Dark : kInactiveCaption;
        FillRegion(dc, m_rgnInner, caption);
        if (menuStrip) FillRegion(dc, m_rgnMenuBar, BlendColors(caption, kWhite, 0.1));
        return;
    }
    const COLORREF first = active ? m_ColorScheme.Dark : kInactiveGradientFirst;
    const COLORREF second = active ? m_ColorScheme.Lightest : kInactiveGradientSecond;
    CRect box;
    // The gradient runs over the bounding box of the inner region, while the region itself does
    // the clipping. The colours thus depend on the size of the frame and not on its rounded
    // outline.
    m_rgnInner.GetRgnBox(&box);
    FillTriangle(dc, m_rgnInner, box, first, second);
    if (menuStrip) {
        const int wm = m_rcMenuBar.Width(), hm = m_rcMenuBar.Height();
        // The end colour is mixed according to the share of the width in the stretched span. A
        // strip of 580 by 20 gives a span of 720 and f = 0.81; an empty strip gives 0 instead of a
        // division by zero.
        const int span = static_cast<int>(1.2 * (wm + hm));
        const double f = span > 0 ? static_cast<double>(wm) / span : 0.0;
        FillTriangle(dc, m_rgnMenuBar, m_rcMenuBar, BlendColors(first, kWhite, 0.085),
                     BlendColors(first, second, f));
    }
}

// Leaves a finished frame without text or buttons in m_pCompositeDC. The image of the current
// state is drawn only if it is missing and is otherwise copied from the cache. The DCs from
// EnsureDCs must exist.
BOOL CQXFrameWnd::BuildFrameImage(CDC* reference, const CRect& windowRect, const CRect& client)
{
    // The images are one pixel larger than the window in each direction: a window of 300 by 200
    // gets 301 by 201. The enlarged rectangle is also the cache key.
    const CRect window(windowRect.left, windowRect.top, windowRect.right + 1, windowRect.bottom + 1);
    if (window != m_rcWindowCache) {
        DropCaches(FALSE);
        // Has to follow DropCaches, which empties this rectangle.
        m_rcWindowCache = window;
    }
    if (!m_pCompositeImage) {
        if (!SafeNew(m_pCompositeImage) ||
            !m_pCompositeImage->CreateCompatibleBitmap(reference, window.Width(), window.Height())) {
            SafeDelete(m_pCompositeImage);
            return FALSE;
        }
        m_pOldCompositeObject = m_pCompositeDC->SelectObject(m_pCompositeImage);
    }
    const BOOL active = IsActiveState();
    // A reference to the pointer, so that the new image lands in the member for this state and the
    // other state keeps its own.
    CBitmap*& image = active ? m_pActiveFrameImage : m_pInactiveFrameImage;
    // The border may take at most half of what the client area leaves free in width, and never
    // less than 0.
    const int b = std::max(0, std::min(m_nBorderWidth, (windowRect.Width() - client.Width()) / 2));
    if (!image) {
        if (!SafeNew(image) || !image->CreateCompatibleBitmap(reference, window.Width(), window.Height())) {
            SafeDelete(image);
            return FALSE;
        }
        ++m_nFrameImageBuilds;
        if (m_pOldWorkObject) m_pWorkDC->SelectObject(m_pOldWorkObject);
        m_pOldWorkObject = m_pWorkDC->SelectObject(image);
        // Set before BuildRegions and FillFrame, which both read it.
        m_rcMenuBar = CRect(client.left + m_MenuStyle.BarItemMargins[0] - 2, client.top - kMenuBarHeight,
                            client.right, client.top);
        BuildRegions(windowRect, client, b);
        FillFrame(m_pWorkDC, windowRect);
        CRect ringBox;
        m_rgnBorder.GetRgnBox(&ringBox);
        // The caption starts out as the bounding box of the border and then ends at the client
        // area, or one pixel above the menu strip. DrawCaptionIcon places the icon by it, so it
        // must be complete first.
        m_rcCaption = ringBox;
        m_rcCaption.bottom =
            (m_bFullScreen || !m_bMenuBarVisible || !m_pMenuBar) ? client.top : m_rcMenuBar.top - 1;
        DrawCaptionIcon(m_pWorkDC, b);
        // A bitmap can be selected into only one DC at a time, and the image is about to be
        // selected into the source DC below.
        m_pWorkDC->SelectObject(m_pOldWorkObject);
        m_pOldWorkObject = nullptr;
    } else {
        m_rcMenuBar.top = client.top - kMenuBarHeight;
        m_rcMenuBar.bottom = client.top;
    }
    CDC source;
    source.CreateCompatibleDC(reference);
    CBitmap* old = source.SelectObject(image);
    // Each paint starts from a clean copy, so the caption text drawn last time does not remain
    // under the new one.
    m_pCompositeDC->BitBlt(0, 0, window.Width(), window.Height(), &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
    // The caption text starts behind the icon for left-aligned captions.
    m_nCaptionTextLeft = 0;
    // The offset is relative to the caption. With a caption starting at 0, a top radius of 10 and
    // no remote session, the icon spans 5 to 21 and the text starts at 26; without an icon it
    // starts at 10 / 2 + 2 = 7.
    if ((m_nCaptionFormat & (DT_CENTER | DT_RIGHT)) == 0)
        m_nCaptionTextLeft =
            !m_rcIcon.IsRectEmpty() ? m_rcIcon.right + 5 - m_rcCaption.left : m_nTopRadius / 2 + 2;
    return TRUE;
}

void CQXFrameWnd::DrawCaptionIcon(CDC* dc, int border)
{
    // A negative border stands for the configured width.
    if (border < 0) border = std::max(0, m_nBorderWidth);
    CImageList* list = nullptr;
    int index = 0;
    if (m_nCurrentIcon >= 0 && m_nCurrentIcon < m_nIconCount && m_pCaptionIconList) {
        list = m_pCaptionIconList;
        index = m_nCurrentIcon;
    } else {
        // The window's own small icon is put into a list once and then reused. While the window
        // has none, the question is asked again at each drawing.
        if (!m_pWindowIconList) {
            const auto small = reinterpret_cast<HICON>(SendMessage(WM_GETICON, ICON_SMALL, 0));
            if (small && SafeNew(m_pWindowIconList)) {
                // A list without its icon is of no use, so a failure in either step drops it and
                // the caption goes without an icon.
                if (!m_pWindowIconList->Create(kIconSize, kIconSize, ILC_COLOR32 | ILC_MASK, 1, 0) ||
                    m_pWindowIconList->Add(small) < 0)
                    SafeDelete(m_pWindowIconList);
            }
        }
        list = m_pWindowIconList;
    }
    if (!list) {
        // The empty rectangle tells BuildFrameImage to start the text near the left corner.
        m_rcIcon.SetRectEmpty();
        return;
    }
    const int top = m_rcCaption.top + std::max(border - 1, 0);
    const int x = m_rcCaption.left + m_nTopRadius / 2 + (m_bRemoteSession ? 5 : 0);
    // Centres the icon between the border and the lower edge of the caption: for a caption from 0
    // to 30 and a border of 4, top is 3 and y is 3 + (27 - 16) / 2 = 8.
    const int y = top + (m_rcCaption.bottom - top - kIconSize) / 2;
    m_rcIcon = CRect(x, y, x + kIconSize, y + kIconSize);
    // The background under the icon is kept, so that the icon can change without a full repaint.
    if (!m_pIconDC && SafeNew(m_pIconDC) && !m_pIconDC->CreateCompatibleDC(dc)) SafeDelete(m_pIconDC);
    if (m_pIconDC) {
        if (!m_pIconBackground) {
            if (SafeNew(m_pIconBackground) &&
                m_pIconBackground->CreateCompatibleBitmap(dc, kIconSize, kIconSize)) {
                if (m_pOldIconObject) m_pIconDC->SelectObject(m_pOldIconObject);
                m_pOldIconObject = m_pIconDC->SelectObject(m_pIconBackground);
                m_pIconDC->BitBlt(0, 0, kIconSize, kIconSize, dc, x, y, SRCCOPY);
            } else {
                SafeDelete(m_pIconBackground);
            }
        } else {
            dc->BitBlt(x, y, kIconSize, kIconSize, m_pIconDC, 0, 0, SRCCOPY);
        }
    }
    list->Draw(dc, index, CPoint(x, y), ILD_TRANSPARENT);
}

void CQXFrameWnd::LayoutCaptionButtons(int b)
{
    // The layout is computed once and kept until DropCaches resets it. Style changes in between do
    // not move the buttons.
    if (!m_CaptionButtons.IsRectEmpty(kClose)) return;
    const DWORD style = GetStyle(), ex = GetExStyle();
    m_CaptionButtons.SetPresent(kMaximize, (style & WS_MAXIMIZEBOX) != 0);
    m_CaptionButtons.SetPresent(kMinimize, (style & WS_MINIMIZEBOX) != 0);
    m_CaptionButtons.SetPresent(kHelp, (ex & WS_EX_CONTEXTHELP) != 0);
    const BOOL zoomed = IsZoomed();
    const int height = m_rcCaption.Height() * 60 / 100;
    const int top = m_rcCaption.top + b + (zoomed ? 5 : 0);
    const int right = m_rcCaption.right - (zoomed ? 4 : m_nTopRadius / 2 + b);
    const bool alone = !m_CaptionButtons.IsPresent(kMaximize) && !m_CaptionButtons.IsPresent(kMinimize) &&
                       !m_CaptionButtons.IsPresent(kHelp);
    CRect r(right - (alone ? 47 : 48), top, right, top + height);
    m_CaptionButtons.SetRect(kClose, r);
    // The remaining buttons are added leftwards and absent ones leave no gap. If the close button
    // spans 242 to 290, maximize gets 214 to 243 and minimize 186 to 215.
    int left = r.left;
    for (int index : {kMaximize, kMinimize, kHelp}) {
        if (!m_CaptionButtons.IsPresent(index)) continue;
        // 28 pixels and one of overlap with the button to the right.
        const CRect button(left - 28, top, left + 1, top + height);
        m_CaptionButtons.SetRect(index, button);
        left = button.left;
    }
    // Only right-aligned text has to end before the buttons by its rectangle; for the other
    // alignments DrawCaptionText limits the room.
    m_nCaptionTextRight = (m_nCaptionFormat & DT_RIGHT) ? m_rcCaption.right - left : 0;
    m_CaptionButtons.SetStyle(&m_rgnInner, FALSE);
}

// Joins title and suffix with a dash only if both are set, so neither a leading nor a trailing
// dash appears.
CString CQXFrameWnd::CaptionTitle() const
{
    if (m_strTitle.IsEmpty()) return m_strTitleSuffix;
    if (m_strTitleSuffix.IsEmpty()) return m_strTitle;
    return m_strTitle + " - " + m_strTitleSuffix;
}

void CQXFrameWnd::DrawCaptionText(CDC* dc)
{
    const CString title = CaptionTitle();
    // The desktop (task bar, window list) names the window by the caption it shows.
    if (title != m_strDesktopTitle) {
        m_strDesktopTitle = title;
        QxSetDesktopTitle(m_hWnd, title.IsEmpty() ? nullptr : static_cast<LPCSTR>(title));
    }
    // Returns only after the desktop title has been updated, so that a cleared caption reaches the
    // desktop too.
    if (title.IsEmpty()) return;
    const UINT format = m_nCaptionFormat | DT_VCENTER | DT_SINGLELINE;
    CRect text = m_rcCaption;
    text.left += m_nCaptionTextLeft;
    text.right -= m_nCaptionTextRight;
    text.OffsetRect(0, IsZoomed() ? 4 : 3);
    if (m_nCaptionFormat & DT_RIGHT)
        text.OffsetRect(-m_rcCaptionMargins.right, 0);
    else if (!(m_nCaptionFormat & DT_CENTER))
        text.OffsetRect(m_rcCaptionMargins.left, 0);
    // The top margin moves the text down. The bottom margin moves it up and counts only when the
    // top one is 0.
    text.OffsetRect(0, m_rcCaptionMargins.top ? m_rcCaptionMargins.top : -m_rcCaptionMargins.bottom);

    CFont* oldFont = m_pCaptionFont ? dc->SelectObject(m_pCaptionFont) : nullptr;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const int leftmost = m_CaptionButtons.GetLeftmost();
    // The room ends 5 pixels before the leftmost button: a button at 186 and text from 26 leave
    // 155. A wider title is shortened, but only for drawing; the desktop keeps the full one.
    const int room = leftmost >= 0 ? m_CaptionButtons.GetRect(leftmost).left - 5 - text.left : text.Width();
    CString shown = title;
    if (dc->GetTextExtent(title).cx > room) shown = CompactCaptionText(dc, title, room, format);
    if (m_bCaptionShadow && !m_ColorScheme.HasAccentContrast()) {
        static const POINT kShadow[] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
        // The direction picks one of four diagonal offsets, and values outside 0 to 3 are clamped.
        // The shadow is drawn first so that the text covers it.
        const POINT d = kShadow[std::clamp(m_nShadowDirection, 0, 3)];
        CRect shadow = text;
        shadow.OffsetRect(d.x, d.y);
        dc->SetTextColor(RGB(0, 0, 0));
        dc->DrawText(shown, &shadow, format);
    }
    dc->SetTextColor(m_ColorScheme.AccentOrLightest);
    dc->DrawText(shown, &text, format);
    // The composite DC outlives this call, so the mode and the font go back.
    dc->SetBkMode(oldMode);
    if (oldFont) dc->SelectObject(oldFont);
}

// Paints the frame in layers: the cached image, the buttons' layout and the caption text go into
// the composite DC, which is then copied to the window in one step. The menu bar and the caption
// buttons follow directly on the window DC.
void CQXFrameWnd::PaintNonClient()
{
    const HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc) return;
    CAutoDCRelease release(m_hWnd, hdc);
    CDC* dc = CDC::FromHandle(hdc);
    CRect window, client;
    FrameRects(window, client);
    // A negative state means that no activation has been recorded, so the foreground window
    // decides.
    if (m_nActiveState < 0) m_nActiveState = ::GetForegroundWindow() == m_hWnd ? 1 : 0;
    // If the client area fills the window up to the border, there is no room for a caption and
    // plain rings are enough.
    if (client.Width() + 2 * m_nBorderWidth >= window.Width() &&
        client.Height() + 2 * m_nBorderWidth >= window.Height()) {
        PaintBorderOnly(dc, window, client);
        return;
    }
    if (!EnsureDCs(dc) || !BuildFrameImage(dc, window, client)) return;
    // Where the desktop cannot blend the frame, translucent mode goes for good.
    if (m_bTranslucent &&
        !QxSetFrameTranslucency(m_hWnd, static_cast<BYTE>(std::clamp(m_nGlassOpacity, 0, 255))))
        m_bTranslucent = FALSE;
    const int b = std::max(0, std::min(m_nBorderWidth, (window.Width() - client.Width()) / 2));
    // Must come before the text, which needs the leftmost button and m_nCaptionTextRight.
    LayoutCaptionButtons(b);
    DrawCaptionText(m_pCompositeDC);
    {
        CSavedDC saved(dc);
        CRgn frame, clientRgn;
        frame.CreateRectRgnIndirect(&window);
        clientRgn.CreateRectRgnIndirect(&client);
        // The client area is cut out of the clip, otherwise the copy would paint over the window's
        // contents.
        frame.CombineRgn(&frame, &clientRgn, RGN_DIFF);
        dc->SelectClipRgn(&frame);
        dc->BitBlt(0, 0, window.Width(), window.Height(), m_pCompositeDC, 0, 0, SRCCOPY);
        if (!m_bFullScreen && m_bMenuBarVisible && m_pMenuBar) {
            POINT cursor{};
            ::GetCursorPos(&cursor);
            CRect bar = m_rcMenuBar;
            m_pMenuBar->DrawMenuBar(dc, m_pCompositeDC, &bar, IsActiveState(),
                                    cursor.x + m_ptScreenToWindow.x, cursor.y + m_ptScreenToWindow.y);
        }
    }
    if (m_CaptionButtons.IsPresent(kClose)) {
        CSavedDC saved(dc);
        dc->SelectClipRgn(&m_rgnInner);
        m_CaptionButtons.PaintAll(this, IsActiveState(), m_ColorScheme);
    }
    // A frame painted in another state than the last one painted repaints itself once more.
    if (PreviousActiveState() < 0) PreviousActiveState() = m_nActiveState;
    if (PreviousActiveState() != m_nActiveState) {
        // Stored before the repaint is requested, because both calls below can lead back here. The
        // nested paint then finds equal states and ends the chain.
        PreviousActiveState() = m_nActiveState;
        CRgn all;
        all.CreateRectRgnIndirect(&window);
        RedrawWindow(nullptr, static_cast<HRGN>(all.GetSafeHandle()), RDW_INVALIDATE | RDW_FRAME);
        SendMessage(WM_NCPAINT, 1, 0);
    }
}
