/*
 * Keeps a label's text, colours and font, draws them into the base class's memory DC and then
 * invalidates the window. The setters for text, colours and layout leave early when nothing
 * changes, store the new value and call Redraw, which prepares the DC on first need. The font
 * setters refresh m_lf from the live font, change the fields they own and rebuild the font through
 * RecreateFont. The handles the DC held before are kept, so that the label's brush and font can be
 * taken out before they are deleted.
 */
#include "uilib/StaticExt.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/base/SafeArray.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/SystemMetrics.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kNegative = RGB(255, 0, 0);

COLORREF Resolve(COLORREF background)
{
    return background == CLR_INVALID ? ::GetSysColor(COLOR_BTNFACE) : background;
}

// Moves the rectangle one pixel towards the shadow with sign 1 and back with -1. Direction 2 gives
// (1, 1), down and right; a direction outside 0..3 is treated as 2.
void OffsetShadow(RECT& r, int direction, int sign)
{
    static constexpr int kDx[4] = {1, -1, 1, -1};
    static constexpr int kDy[4] = {-1, -1, 1, 1};
    const int d = direction >= 0 && direction < 4 ? direction : 2;
    ::OffsetRect(&r, sign * kDx[d], sign * kDy[d]);
}

} // namespace

BEGIN_MESSAGE_MAP(CStaticExt, CGraphicsWnd)
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(WM_GETTEXT, &CStaticExt::OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, &CStaticExt::OnGetTextLength)
END_MESSAGE_MAP()

CStaticExt::CStaticExt(COLORREF background) : CGraphicsWnd(TRUE)
{
    const COLORREF back = Resolve(background);
    // The base versions are named explicitly because this class's own setters would call Redraw
    // from the constructor.
    CGraphicsWnd::SetBkColor(back);
    CGraphicsWnd::SetTextColor(kBlack);
    m_brBack.CreateSolidBrush(back);
    // A font that cannot be created leaves m_pFont null, and the text is then drawn in whatever
    // font the DC already holds.
    if (SafeNew(m_pFont) &&
        !m_pFont->CreateFont(m_nFontHeight, 0, 0, 0, m_nFontWeight, static_cast<BYTE>(m_bItalic),
                             static_cast<BYTE>(m_bUnderline), 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, m_strFontFace))
        SafeDelete(m_pFont);
}

CStaticExt::~CStaticExt()
{
    // The DC lets go of the brush and font before they go.
    if (m_MemDC.GetSafeHdc()) {
        // The DC belongs to the base and outlives this class's members, so it must not still hold
        // them when they are destroyed.
        if (m_hOldFont) m_MemDC.SelectObject(m_hOldFont);
        if (m_hOldBrush) m_MemDC.SelectObject(m_hOldBrush);
    }
    SafeDelete(m_pFont);
}

void CStaticExt::SelectDrawingObjects()
{
    if (!m_MemDC.GetSafeHdc()) return;
    HGDIOBJ brush = m_MemDC.SelectObject(m_brBack.m_hObject);
    // Only the first handle is kept: on a later call SelectObject may return the label's own
    // brush, which must not be recorded as the one to restore.
    if (!m_hOldBrush) m_hOldBrush = brush;
    if (m_pFont) {
        HGDIOBJ font = m_MemDC.SelectObject(m_pFont->m_hObject);
        if (!m_hOldFont) m_hOldFont = font;
    }
}

void CStaticExt::PrepareMemoryDC()
{
    if (m_MemDC.GetSafeHdc()) return;
    ResizeMemoryDC(FALSE);
    SelectDrawingObjects();
}

void CStaticExt::Redraw()
{
    if (!m_MemDC.GetSafeHdc()) PrepareMemoryDC();
    // Still no DC after the attempt: nothing is drawn, but the settings are stored and a later
    // Redraw uses them.
    if (!m_MemDC.GetSafeHdc()) return;
    // With m_bKeepBackground the text goes over whatever the bitmap already shows, which is why
    // the mode below is then forced to TRANSPARENT.
    if (!m_bKeepBackground) PaintBackground(FALSE);
    if (!m_strText.IsEmpty()) {
        RECT target{};
        GetClientRect(&target);
        const COLORREF oldColor = m_MemDC.SetTextColor(m_crText);
        const int oldMode = m_MemDC.SetBkMode(m_bKeepBackground ? TRANSPARENT : m_nBkMode);
        const bool oneLine = m_strText.Find('\n') < 0;
        UINT flags = m_nDrawFlags;
        // DT_VCENTER works only together with DT_SINGLELINE, so text with line breaks is centred
        // vertically by hand in the next branch.
        if (m_bCentered && oneLine) {
            flags |= DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        } else if (m_bCentered) {
            flags |= DT_CENTER;
            RECT block = target;
            // DT_CALCRECT only measures. In a client area 100 high, a block 40 high gets top (100
            // - 0 - 40) / 2 = 30 and bottom 70.
            m_MemDC.DrawText(m_strText, &block, flags | DT_CALCRECT);
            const int height = block.bottom - block.top;
            target.top = (target.bottom - target.top - height) / 2;
            target.bottom = target.top + height;
        } else if (oneLine) {
            flags |= DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE | DT_EXPANDTABS;
        } else {
            flags |= DT_WORDBREAK | DT_EXPANDTABS;
        }
        if (m_bShadow && m_crShadow != m_crText) {
            m_MemDC.SetTextColor(m_crShadow);
            // The shadow is drawn first so that the text covers it; the second offset puts the
            // rectangle back for the text itself.
            OffsetShadow(target, m_nShadowDir, 1);
            m_MemDC.DrawText(m_strText, &target, flags);
            OffsetShadow(target, m_nShadowDir, -1);
            m_MemDC.SetTextColor(m_crText);
        }
        m_MemDC.DrawText(m_strText, &target, flags);
        m_MemDC.SetBkMode(oldMode);
        m_MemDC.SetTextColor(oldColor);
    }
    Invalidate(TRUE);
    UpdateWindow();
}

void CStaticExt::SetText(const CString& text)
{
    if (text == m_strText) return;
    m_strText = text;
    Redraw();
}

// Copies at most size - 1 characters and then the terminator: "Hello" with a size of 5 gives
// "Hell" and returns 4. A size of 0 must leave early, or size - 1 would wrap to a huge count.
LRESULT CStaticExt::OnGetText(WPARAM size, LPARAM buffer)
{
    if (m_strText.IsEmpty()) return Default();
    auto* out = reinterpret_cast<LPSTR>(buffer);
    if (!out || size == 0) return 0;
    const size_t n = std::min(static_cast<size_t>(m_strText.GetLength()), static_cast<size_t>(size) - 1);
    std::memcpy(out, static_cast<LPCSTR>(m_strText), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

// Must use the same source as OnGetText, since callers size their buffer from this length plus one
// for the terminator.
LRESULT CStaticExt::OnGetTextLength(WPARAM, LPARAM)
{
    return m_strText.IsEmpty() ? Default() : static_cast<LRESULT>(m_strText.GetLength());
}

// With m_bColorBySign the sign is shown by colour: -3.5 under "%.1f" becomes "3.5" in red unless
// m_bKeepMinus is set. A null format means "%g".
void CStaticExt::SetNumber(LPCSTR format, double value)
{
    CString text;
    text.Format(format ? format : "%g", value);
    COLORREF color = m_crText;
    if (m_bColorBySign) {
        color = value >= 0 ? kBlack : kNegative;
        if (value < 0 && !m_bKeepMinus) text.Remove('-');
    }
    // Both are compared because 3.5 and -3.5 can give the same text in different colours.
    if (text == m_strText && color == m_crText) return;
    m_strText = text;
    // The base setter is used so that text and colour change in one Redraw instead of two.
    CGraphicsWnd::SetTextColor(color);
    Redraw();
}

COLORREF CStaticExt::SetBkColor(COLORREF color)
{
    if (color == m_crBack) return color;
    const COLORREF previous = CGraphicsWnd::SetBkColor(color);
    Redraw();
    return previous;
}

COLORREF CStaticExt::SetTextColor(COLORREF color)
{
    if (color == m_crText) return color;
    const COLORREF previous = CGraphicsWnd::SetTextColor(color);
    Redraw();
    return previous;
}

BOOL CStaticExt::SetShadow(BOOL shadow)
{
    if (shadow == m_bShadow) return m_bShadow;
    const BOOL previous = std::exchange(m_bShadow, shadow);
    Redraw();
    return previous;
}

COLORREF CStaticExt::SetShadowColor(COLORREF color)
{
    if (color == m_crShadow) return color;
    const COLORREF previous = std::exchange(m_crShadow, color);
    Redraw();
    return previous;
}

void CStaticExt::SetCentered(BOOL centered)
{
    if (centered == m_bCentered) return;
    m_bCentered = centered;
    Redraw();
}

void CStaticExt::SetDrawFlags(UINT flags)
{
    if (flags == m_nDrawFlags) return;
    m_nDrawFlags = flags;
    Redraw();
}

BOOL CStaticExt::ReadFont()
{
    return m_pFont && m_pFont->GetLogFont(&m_lf) > 0;
}

// Returns the previous height, or the current one when nothing changes or no font can be read.
// Reading the live font first keeps its other attributes, such as the angle.
int CStaticExt::SetFontHeight(int height)
{
    if (height == m_nFontHeight || !ReadFont()) return m_nFontHeight;
    m_lf.lfHeight = height;
    const int previous = std::exchange(m_nFontHeight, height);
    RecreateFont(m_lf);
    return previous;
}

int CStaticExt::SetFontWeight(int weight)
{
    if (weight == m_nFontWeight || !ReadFont()) return m_nFontWeight;
    m_lf.lfWeight = weight;
    const int previous = std::exchange(m_nFontWeight, weight);
    RecreateFont(m_lf);
    return previous;
}

CString CStaticExt::SetFontFace(const CString& face)
{
    if (face == m_strFontFace || !ReadFont()) return m_strFontFace;
    std::memset(m_lf.lfFaceName, 0, sizeof m_lf.lfFaceName);
    // One character less than the field holds is copied, so the zeroed last byte ends even a
    // longer name.
    std::strncpy(m_lf.lfFaceName, face, LF_FACESIZE - 1);
    CString previous = std::exchange(m_strFontFace, face);
    RecreateFont(m_lf);
    return previous;
}

int CStaticExt::SetAngle(int degrees)
{
    if (degrees > 360) degrees %= 360;
    if (degrees == m_nAngle || !ReadFont()) return m_nAngle;
    // GDI counts these angles in tenths of a degree: 450 is reduced to 90 and stored as 900.
    m_lf.lfEscapement = m_lf.lfOrientation = degrees * 10;
    m_lf.lfClipPrecision = static_cast<BYTE>(degrees > 0 ? CLIP_LH_ANGLES : 0);
    const int previous = std::exchange(m_nAngle, degrees);
    RecreateFont(m_lf);
    return previous;
}

void CStaticExt::RecreateFont(const LOGFONT& font)
{
    const bool selected = m_MemDC.GetSafeHdc() && m_hOldFont;
    // The font has to leave the DC before it is deleted.
    if (selected) m_MemDC.SelectObject(m_hOldFont);
    SafeDelete(m_pFont);
    if (SafeNew(m_pFont) && !m_pFont->CreateFontIndirect(&font)) SafeDelete(m_pFont);
    if (!m_MemDC.GetSafeHdc()) return;
    // The font replaced here is the DC's earlier one, because the label's own was taken out above.
    if (m_pFont) m_hOldFont = m_MemDC.SelectObject(m_pFont->m_hObject);
    Redraw();
}

void CStaticExt::ResizeBy(CWnd* parent, int dx, int dy)
{
    if (!m_hWnd) return;
    RECT r{};
    GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates, while a child window is positioned in its
    // parent's client coordinates.
    if (parent && parent->GetSafeHwnd()) parent->ScreenToClient(&r);
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left + dx, r.bottom - r.top + dy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ResizeMemoryDC(FALSE);
    SelectDrawingObjects();
    Redraw();
}

void CStaticExt::OnSysColorChange()
{
    CGraphicsWnd::OnSysColorChange();
    // Following is on by default, so a label built with its own background also changes to the
    // button-face colour here unless SetFollowSysColor(FALSE) was called.
    if (m_bFollowSysColor) SetBkColor(::GetSysColor(COLOR_BTNFACE));
}
