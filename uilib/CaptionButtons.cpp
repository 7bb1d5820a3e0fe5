/*
 * Keeps up to four caption buttons of a window, draws them and tracks hovering and pressing. The
 * owner sets the style, presence and rectangles, then paints the set; mouse tracking afterwards
 * repaints the buttons whose state changed and then the shared frame. Rectangles are in window
 * coordinates, as drawing goes through a DC of the whole window. A plain window gets one rounded
 * frame with separators around the group, while in a tool window each button has its own outline.
 * The set owns its outline region but only borrows the clip region, and a new layout must go
 * through a reset to drop the old outline.
 */
#include "uilib/CaptionButtons.h"

#include <algorithm>

#include "platform/core/Wnd.h"
#include "platform/gui/Surface.h"
#include "uilib/ColorScheme.h"
#include "uilib/DCGuards.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/Guarded.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kInactiveFace = RGB(127, 127, 127);
constexpr COLORREF kInactivePen = RGB(200, 200, 200);
constexpr COLORREF kGlyphRing = RGB(127, 127, 127);
constexpr COLORREF kCloseLight = RGB(255, 125, 125);
// Both corner values are passed to GDI as the width and height of the corner's ellipse, so the
// radius is about half of them.
constexpr int kGroupCorner = 9;
constexpr int kToolCorner = 3;

COLORREF PenColor(BOOL active, const CColorScheme& scheme)
{
    return active ? scheme.Dark : kInactivePen;
}

// A window DC of the owner for one drawing step, clipped to the region when one is given.
class OwnerDC {
public:
    // Without an owner, a window or a DC the object stays empty and get() answers null, which
    // callers must test. The window DC has its origin at the window's corner, not the client
    // area's.
    OwnerDC(CWnd* owner, CRgn* clip)
    {
        if (!owner || !owner->m_hWnd) return;
        HDC dc = ::GetWindowDC(owner->m_hWnd);
        if (!dc) return;
        m_release.Set(owner->m_hWnd, dc);
        m_pDC = CDC::FromHandle(dc);
        m_nSaved = m_pDC->SaveDC();
        if (clip && clip->GetSafeHandle()) m_pDC->SelectClipRgn(clip);
    }
    // The body runs before m_release is destroyed, so the DC's state is restored while the DC is
    // still held.
    ~OwnerDC()
    {
        if (m_pDC) m_pDC->RestoreDC(m_nSaved);
    }
    OwnerDC(const OwnerDC&) = delete;
    OwnerDC& operator=(const OwnerDC&) = delete;
    CDC* get() const { return m_pDC; }

private:
    CAutoDCRelease m_release;
    CDC* m_pDC = nullptr;
    int m_nSaved = 0;
};

// Selects a pen (and optionally the null brush) for a scope.
class PenScope {
public:
    // The null brush makes Rectangle and RoundRect draw just their outline and leave the painted
    // face alone.
    PenScope(CDC* dc, COLORREF color, bool nullBrush) : m_dc(dc), m_pen(PS_SOLID, 1, color)
    {
        m_oldPen = dc->SelectObject(&m_pen);
        if (nullBrush) m_oldBrush = dc->SelectStockObject(NULL_BRUSH);
    }
    // Puts the old pen back before the member pen is destroyed, as a GDI object must not be
    // deleted while selected. The brush is restored only if it was replaced.
    ~PenScope()
    {
        m_dc->SelectObject(m_oldPen);
        if (m_oldBrush) m_dc->SelectObject(m_oldBrush);
    }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_oldPen = nullptr;
    CGdiObject* m_oldBrush = nullptr;
};

// The glassy two-half face: a pale gradient over the whole face, then the true colours one pixel
// inside.
void FillGlass(CDC* dc, const CRect& face, const COLORREF c[4])
{
    // A face from 0 to 20 splits at 10. Its inner parts run from 1 to 10 and from 10 to 19, so the
    // pale rim shows at the outside but not along the middle. With an odd height the lower half
    // gets the extra row.
    const int middle = face.top + face.Height() / 2;
    const CRect upper(face.left, face.top, face.right, middle);
    const CRect lower(face.left, middle, face.right, face.bottom);
    FillGradientRect(dc, upper, BlendColors(c[0], kWhite, 0.5), BlendColors(c[1], kWhite, 0.5),
                     GRADIENT_FILL_RECT_V);
    FillGradientRect(dc, lower, BlendColors(c[2], kWhite, 0.5), BlendColors(c[3], kWhite, 0.5),
                     GRADIENT_FILL_RECT_V);
    const CRect upperInside(upper.left + 1, upper.top + 1, upper.right - 1, upper.bottom);
    const CRect lowerInside(lower.left + 1, lower.top, lower.right - 1, lower.bottom - 1);
    if (!upperInside.IsRectEmpty()) FillGradientRect(dc, upperInside, c[0], c[1], GRADIENT_FILL_RECT_V);
    if (!lowerInside.IsRectEmpty()) FillGradientRect(dc, lowerInside, c[2], c[3], GRADIENT_FILL_RECT_V);
}

// A filled ring between the outer rectangle and the inner one, outlined with the pen.
void DrawGlyphRing(CDC* dc, const CRect& outer, const CRect& inner, COLORREF pen, const CColorScheme& scheme)
{
    {
        // Clip regions are in device coordinates, so both rectangles are converted first. RGN_AND
        // keeps a clip already set, which the rear window of the maximize glyph needs. The block
        // ends before the outlines, which would otherwise be cut by the ring.
        CSavedDC saved(dc);
        CRect o(outer), i(inner);
        dc->LPtoDP(&o);
        dc->LPtoDP(&i);
        CRgn ring, hole;
        ring.CreateRectRgnIndirect(&o);
        hole.CreateRectRgnIndirect(&i);
        ring.CombineRgn(&ring, &hole, RGN_DIFF);
        dc->SelectClipRgn(&ring, RGN_AND);
        FillGradientRect(dc, outer, scheme.PaleTint, scheme.Tint, GRADIENT_FILL_RECT_V);
    }
    PenScope p(dc, pen, true);
    dc->Rectangle(&outer);
    // In a very small glyph nothing is left inside, and then only the outer line is drawn.
    if (!inner.IsRectEmpty()) dc->Rectangle(&inner);
}

} // namespace

// ---- one button -------------------------------------------------------------------------------------

stCaptionButton::~stCaptionButton()
{
    delete GlyphFont;
}

BOOL stCaptionButton::HitTest(int x, int y) const
{
    // Except on the close button the last column does not count, as DrawFrame puts the separator
    // there. For a rectangle from 10 to 40, close is hit up to x = 39 and the others up to 38.
    const int right = Kind == kCaptionClose ? Rect.right : Rect.right - 1;
    return x >= Rect.left && x < right && y >= Rect.top && y < Rect.bottom;
}

// Made on first use, owned by the button and reused after that, so its height is settled by the
// first call. Answers null when no font could be made; the text is then drawn in the DC's current
// font.
CFont* stCaptionButton::CreateGlyphFont()
{
    if (GlyphFont) return GlyphFont;
    // A set height wins. Otherwise it follows the button: 17 pixels high gives 14 in a tool window
    // and 17 elsewhere.
    const int height = GlyphFontHeight >= 1 ? GlyphFontHeight : Rect.Height() - (ToolWindow ? 3 : 0);
    RunGuarded([&] {
        auto* font = new CFont;
        if (font->CreateFont(height, 0, 0, 0, ToolWindow ? 600 : 700, 0, 0, 0, 0, 0, 0, 0, 16,
                             ToolWindow ? "Arial" : "Arial Black"))
            GlyphFont = font;
        else
            delete font;
    });
    return GlyphFont;
}

void stCaptionButton::DrawFace(CDC* dc, const CRect& face, BOOL active, const CColorScheme& s) const
{
    // A button in an inactive window is flat grey until it is hovered or pressed.
    if (!Pressed && !Hover && !active) {
        dc->FillSolidRect(&face, kInactiveFace);
        return;
    }
    // Top and bottom colours of the upper half, then of the lower half, in the order FillGlass
    // takes them. Pressed is tested before hover, so it wins when both are set.
    COLORREF c[4];
    if (Kind == kCaptionClose) {
        // The state picks a base tone from the scheme, which is then mixed with reds, so the close
        // button stays reddish yet follows the scheme.
        const COLORREF c0 = Pressed ? BlendColors(s.Dark, kBlack, 0.75)
                            : Hover ? BlendColors(s.Base, kWhite, 0.2)
                                    : BlendColors(s.Base, kBlack, 0.5);
        c[0] = BlendColors(kCloseLight, c0, 0.2);
        c[1] = BlendColors(c[0], Hover ? RGB(255, 0, 0) : RGB(127, 0, 0), 0.2);
        c[2] = BlendColors(RGB(255, 0, 0), c0, 0.4);
        c[3] = BlendColors(c[2], kCloseLight, 0.55);
    } else if (Pressed) {
        c[0] = s.Base;
        c[1] = BlendColors(s.Base, s.Dark, 0.2);
        c[2] = BlendColors(c[1], s.Darkest, 0.2);
        c[3] = s.Dark;
    } else if (Hover) {
        c[0] = s.Lighter;
        c[1] = BlendColors(s.Lighter, s.Light, 0.2);
        c[2] = s.Base;
        c[3] = s.Light;
    } else {
        // At rest the upper half has one colour at both ends and so shows no gradient.
        c[0] = c[1] = BlendColors(s.Light, s.Base, 0.2);
        c[2] = BlendColors(s.Dark, s.Base, 0.25);
        c[3] = s.Base;
    }
    FillGlass(dc, face, c);
}

void stCaptionButton::DrawTextGlyph(CDC* dc, const char* glyph, const CColorScheme& scheme)
{
    CSavedDC saved(dc);
    if (CFont* font = CreateGlyphFont()) dc->SelectObject(font);
    dc->SetBkMode(TRANSPARENT);
    CRect r(Rect);
    // These shift the centre of the text: one pixel off the left edge moves it half a pixel right,
    // two off the bottom move it one pixel up.
    r.left += 1;
    if (!ToolWindow) r.bottom -= 2;
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // The outline goes first, so that the text lies on top of it.
    DrawTextOutline(dc, glyph, r, 1, kGlyphRing, format);
    dc->SetTextColor(scheme.PaleTint);
    dc->DrawText(glyph, &r, format);
}

void stCaptionButton::DrawWindowGlyph(CDC* dc, COLORREF pen, const CColorScheme& scheme) const
{
    const int w = Rect.Width(), h = Rect.Height();
    // A 28 by 20 button at the origin gives 7, 4, 21, 16. An even height loses one more row, so
    // the bottom becomes 15 and the glyph is 11 high; the height always comes out odd.
    CRect g(Rect.left + w / 4, Rect.top + h / 5, Rect.right - w / 4, Rect.bottom - h / 5);
    if (h % 2 == 0) g.bottom -= 1;
    if (Zoomed) {
        // Narrows the glyph from both sides until it is no wider than high: 14 by 11 becomes 12,
        // then 10 wide. The second test stops it at a width of 2.
        while (g.Width() > g.Height() && g.Width() > 2)
            g.DeflateRect(1, 0);
        if (ToolWindow) g.OffsetRect(1, -1);
    }
    auto inner = [](const CRect& o) {
        // The border is a sixth of the size but at least one pixel: 14 by 11 gives 2 at the sides
        // and 1 at top and bottom.
        const int dx = std::max(1, o.Width() / 6), dy = std::max(1, o.Height() / 6);
        return CRect(o.left + dx, o.top + dy, o.right - dx, o.bottom - dy);
    };
    if (Zoomed) {
        // The window behind, showing only where the front one does not cover it.
        CRect back(g);
        back.OffsetRect(-2, 2);
        CSavedDC saved(dc);
        CRect front(g);
        dc->LPtoDP(&front);
        dc->ExcludeClipRect(&front);
        DrawGlyphRing(dc, back, inner(back), pen, scheme);
    }
    // Drawn after the block above has ended, so the clipping for the rear window no longer
    // applies.
    DrawGlyphRing(dc, g, inner(g), pen, scheme);
}

void stCaptionButton::DrawMinimizeGlyph(CDC* dc, COLORREF pen, const CColorScheme& scheme) const
{
    const int w = Rect.Width();
    const int middle = Rect.top + Rect.Height() / 2;
    const CRect bar(Rect.left + w / 4, middle, Rect.right - w / 4, middle + (ToolWindow ? 3 : 5));
    FillGradientRect(dc, bar, scheme.PaleTint, scheme.Tint, GRADIENT_FILL_RECT_V);
    PenScope p(dc, pen, true);
    dc->Rectangle(&bar);
}

void stCaptionButton::Draw(CDC* dc, BOOL active, const CColorScheme& scheme)
{
    // An absent or empty button is skipped here, so callers may pass one without checking.
    if (!dc || !Present || Rect.IsRectEmpty()) return;
    CRect face(Rect.left + 1, Rect.top + (ToolWindow ? 1 : 0), Rect.right - 1, Rect.bottom - 1);
    const COLORREF pen = PenColor(active, scheme);
    if (!face.IsRectEmpty()) DrawFace(dc, face, active, scheme);
    // Only tool window buttons are outlined singly; for the others DrawFrame draws around the
    // whole group.
    if (ToolWindow) {
        PenScope p(dc, pen, true);
        dc->RoundRect(Rect.left, Rect.top, Rect.right, Rect.bottom, kToolCorner, kToolCorner);
    }
    switch (Kind) {
    case kCaptionClose: DrawTextGlyph(dc, "X", scheme); break;
    case kCaptionHelp: DrawTextGlyph(dc, "?", scheme); break;
    case kCaptionMaximize: DrawWindowGlyph(dc, pen, scheme); break;
    case kCaptionMinimize: DrawMinimizeGlyph(dc, pen, scheme); break;
    default: break;
    }
}

// ---- the set --------------------------------------------------------------------------------------

CCaptionButtons::CCaptionButtons()
{
    // A button's index is also its kind, which lets the kind constants serve as indexes everywhere
    // below.
    for (int i = 0; i < 4; ++i)
        m_Buttons[i].Kind = i;
}

CCaptionButtons::~CCaptionButtons()
{
    RunGuarded([this] { delete m_pOutlineRgn; });
    m_pOutlineRgn = nullptr;
}

// The region is kept as a pointer and never deleted here, so it must stay valid for as long as the
// buttons are drawn.
void CCaptionButtons::SetStyle(CRgn* clipRegion, BOOL toolWindow)
{
    m_pClipRgn = clipRegion;
    m_bToolWindow = toolWindow;
    for (auto& b : m_Buttons)
        b.ToolWindow = toolWindow;
}

BOOL CCaptionButtons::IsPresent(int index) const
{
    return index >= 0 && index < 4 ? m_Buttons[index].Present : FALSE;
}

void CCaptionButtons::SetPresent(int index, BOOL present)
{
    if (index >= 0 && index < 4) m_Buttons[index].Present = present;
}

void CCaptionButtons::SetRect(int index, const RECT& rect)
{
    if (index >= 0 && index < 4) m_Buttons[index].Rect = rect;
}

CRect CCaptionButtons::GetRect(int index) const
{
    return index >= 0 && index < 4 ? m_Buttons[index].Rect : CRect();
}

BOOL CCaptionButtons::AnswerRectRequest(WPARAM command, LPARAM rect) const
{
    // Commands for anything but these three, the help button included, give -1. Whenever the
    // answer is FALSE the caller's rectangle is left untouched.
    const int index = command == SC_CLOSE      ? kCaptionClose
                      : command == SC_MAXIMIZE ? kCaptionMaximize
                      : command == SC_MINIMIZE ? kCaptionMinimize
                                               : -1;
    if (index < 0 || !rect || !IsPresent(index) || GetRect(index).IsRectEmpty()) return FALSE;
    *reinterpret_cast<RECT*>(rect) = GetRect(index);
    return TRUE;
}

void CCaptionButtons::OffsetRect(int index, int dx, int dy)
{
    if (index >= 0 && index < 4) m_Buttons[index].Rect.OffsetRect(dx, dy);
}

BOOL CCaptionButtons::IsRectEmpty(int index) const
{
    // An index out of range counts as empty. Otherwise only four zeros do, unlike CRect's own
    // test: 5, 5, 5, 20 has no width, yet is not empty here.
    if (index < 0 || index > 3) return TRUE;
    const CRect& r = m_Buttons[index].Rect;
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

stCaptionButton* CCaptionButtons::GetButton(int index)
{
    return index >= 0 && index < 4 ? &m_Buttons[index] : nullptr;
}

// Higher indexes lie further left, so the first one present from the top is the answer; close, at
// 0, comes last. With no button present it answers -1.
int CCaptionButtons::GetLeftmost() const
{
    for (int i = 3; i >= 1; --i)
        if (m_Buttons[i].Present) return i;
    return m_Buttons[kCaptionClose].Present ? 0 : -1;
}

BOOL CCaptionButtons::HitTest(int index, int x, int y) const
{
    // Asked about one button, it does not look at Present; asked about any button, it passes over
    // the absent ones.
    if (index >= 0 && index < 4) return m_Buttons[index].HitTest(x, y);
    if (index != kCaptionAnyButton) return FALSE;
    for (const auto& b : m_Buttons)
        if (b.Present && b.HitTest(x, y)) return TRUE;
    return FALSE;
}

void CCaptionButtons::GetUnionRect(CRect* rect, BOOL extend) const
{
    if (!rect) return;
    CRect u;
    for (const auto& b : m_Buttons)
        if (b.Present && !b.Rect.IsRectEmpty()) u.UnionRect(&u, &b.Rect);
    // Raises the top so that the group reaches above its buttons: a top of 12 becomes 2, or 8 in a
    // tool window. An empty union is left empty.
    if (extend && !u.IsRectEmpty()) u.top -= m_bToolWindow ? 4 : 10;
    *rect = u;
}

// Has to delete the outline as well, since BuildRegion keeps an existing one and would not follow
// the new rectangles.
void CCaptionButtons::ResetLayout()
{
    for (auto& b : m_Buttons)
        b.Rect.SetRectEmpty();
    RunGuarded([this] { delete m_pOutlineRgn; });
    m_pOutlineRgn = nullptr;
}

void CCaptionButtons::BuildRegion()
{
    // Tool windows have no common outline, and one already built is kept until ResetLayout.
    if (m_bToolWindow || m_pOutlineRgn) return;
    CRect u;
    GetUnionRect(&u, m_bExtendUpward);
    if (u.IsRectEmpty()) return;
    RunGuarded([&] {
        auto* region = new CRgn;
        CRgn limit;
        CRect l(u);
        if (m_bExtendUpward) l.top -= kGroupCorner;
        // Built one pixel larger at the right and bottom, then cut back by the limit: a union of
        // 100 by 30 is rounded as 101 by 31 and trimmed to 100 by 30.
        if (region->CreateRoundRectRgn(u.left, u.top, u.right + 1, u.bottom + 1, kGroupCorner,
                                       kGroupCorner) &&
            limit.CreateRectRgnIndirect(&l)) {
            region->CombineRgn(region, &limit, RGN_AND);
            // Stored only when both regions were made; after a failure the member stays null and
            // the next PaintAll tries again.
            m_pOutlineRgn = region;
        } else {
            delete region;
        }
    });
}

void CCaptionButtons::DrawFrame(CDC* dc, BOOL active, const CColorScheme& scheme)
{
    if (!dc || m_bToolWindow) return;
    CRect u;
    GetUnionRect(&u, m_bExtendUpward);
    if (u.IsRectEmpty()) return;
    CSavedDC saved(dc);
    if (m_pClipRgn && m_pClipRgn->GetSafeHandle()) dc->SelectClipRgn(m_pClipRgn);
    PenScope p(dc, PenColor(active, scheme), true);
    dc->RoundRect(u.left, u.top, u.right, u.bottom, kGroupCorner, kGroupCorner);
    const BOOL close = m_Buttons[kCaptionClose].Present;
    const BOOL max = m_Buttons[kCaptionMaximize].Present;
    const BOOL min = m_Buttons[kCaptionMinimize].Present;
    // Draws along a button's last column, the one HitTest leaves out.
    auto separator = [dc](const CRect& r) {
        dc->MoveTo(r.right - 1, r.top);
        dc->LineTo(r.right - 1, r.bottom);
    };
    // A button gets a separator only if another one is present to its right, so a lone button has
    // none. With minimize and close but no maximize, one line is drawn, after minimize.
    if (max && close) separator(m_Buttons[kCaptionMaximize].Rect);
    if (min && (close || max)) separator(m_Buttons[kCaptionMinimize].Rect);
    if (m_Buttons[kCaptionHelp].Present && (close || max || min)) separator(m_Buttons[kCaptionHelp].Rect);
}

void CCaptionButtons::RedrawButton(CWnd* owner, int index, BOOL active, const CColorScheme& scheme)
{
    // The index is used unchecked and must be 0 to 3; UpdateStates keeps to that.
    stCaptionButton& b = m_Buttons[index];
    // Asked afresh on each redraw, because the glyph depends on whether the window is maximized
    // now.
    if (index == kCaptionMaximize && owner && owner->m_hWnd) b.Zoomed = owner->IsZoomed();
    OwnerDC dc(owner, DrawingClip());
    if (dc.get()) b.Draw(dc.get(), active, scheme);
}

void CCaptionButtons::RedrawFrame(CWnd* owner, BOOL active, const CColorScheme& scheme)
{
    // No clip is passed, as DrawFrame selects the one it needs itself.
    OwnerDC dc(owner, nullptr);
    if (dc.get()) DrawFrame(dc.get(), active, scheme);
}

// The functor changes a button's state and answers true only if something changed, so unchanged
// buttons are not repainted. The answer tells whether any changed.
template <class F>
BOOL CCaptionButtons::UpdateStates(CWnd* owner, BOOL active, const CColorScheme& scheme, F&& newState)
{
    BOOL any = FALSE;
    for (int i = 0; i < 4; ++i) {
        if (i != kCaptionClose && !m_Buttons[i].Present) continue;
        if (!newState(m_Buttons[i])) continue;
        any = TRUE;
        RedrawButton(owner, i, active, scheme);
    }
    // Comes after the buttons, because their faces paint over the frame's lines.
    if (any) RedrawFrame(owner, active, scheme);
    return any;
}

BOOL CCaptionButtons::TrackPress(int x, int y, CWnd* owner, BOOL active, const CColorScheme& scheme)
{
    // A press follows the point: going from minimize to close releases the first and presses the
    // second, and both are redrawn in the same call.
    return UpdateStates(owner, active, scheme, [x, y](stCaptionButton& b) {
        const BOOL hit = b.HitTest(x, y);
        if (b.Pressed == hit) return false;
        b.Pressed = hit;
        return true;
    });
}

BOOL CCaptionButtons::TrackHover(int x, int y, CWnd* owner, BOOL active, const CColorScheme& scheme)
{
    return UpdateStates(owner, active, scheme, [x, y](stCaptionButton& b) {
        const BOOL hit = b.HitTest(x, y);
        bool changed = false;
        if (b.Hover != hit) {
            b.Hover = hit;
            changed = true;
        }
        // Leaving a button also drops its press. Coming back sets only the hover, as a press is
        // set by TrackPress alone.
        if (b.Pressed && !hit) {
            b.Pressed = FALSE;
            changed = true;
        }
        return changed;
    });
}

BOOL CCaptionButtons::ClearHover(CWnd* owner, BOOL active, const CColorScheme& scheme)
{
    // Leaves Pressed alone, just as ClearPressed leaves Hover alone.
    return UpdateStates(owner, active, scheme, [](stCaptionButton& b) {
        if (!b.Hover) return false;
        b.Hover = FALSE;
        return true;
    });
}

BOOL CCaptionButtons::ClearPressed(CWnd* owner, BOOL active, const CColorScheme& scheme)
{
    return UpdateStates(owner, active, scheme, [](stCaptionButton& b) {
        if (!b.Pressed) return false;
        b.Pressed = FALSE;
        return true;
    });
}

void CCaptionButtons::PaintAll(CWnd* owner, BOOL active, const CColorScheme& scheme)
{
    BuildRegion();
    // One DC serves all the buttons here, whereas RedrawButton opens one for each. It is made
    // without a clip, which the loop selects itself.
    OwnerDC dc(owner, nullptr);
    CDC* pDC = dc.get();
    if (!pDC) return;
    CRgn* clip = DrawingClip();
    for (int i = 0; i < 4; ++i) {
        stCaptionButton& b = m_Buttons[i];
        if (!b.Present) continue;
        if (clip && clip->GetSafeHandle()) pDC->SelectClipRgn(clip);
        if (i == kCaptionMaximize && owner->m_hWnd) b.Zoomed = owner->IsZoomed();
        b.Draw(pDC, active, scheme);
    }
    // Lifts the buttons' clip before the frame, which sets its own and lies over the finished
    // faces.
    pDC->SelectClipRgn(nullptr);
    DrawFrame(pDC, active, scheme);
}
