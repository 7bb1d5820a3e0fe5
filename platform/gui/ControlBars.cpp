// Control bars: the status bar and the tool bar, laid out along their frame's sides.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gui/CommonControls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/ToolBarCustomize_p.h"
#include "platform/gui/Windows.h"

namespace qxbars {

// The longest grip line that CStatusBar::PaintBar draws starts 4 * 2 + 3 = 11 pixels from the
// right edge, so 12 pixels keep the panes clear of it.
constexpr int kGripWidth = 12;
constexpr int kPaneGap = 2;
// Room a separator takes along the bar, in place of the button's width (or its height on a side).
constexpr int kSeparatorWidth = 8;

// The tip text of a command: its string's part after the line break.
std::string TipText(HINSTANCE instance, UINT id)
{
    // A null instance, a string that is not found and a string without a line break give an empty
    // text, which RelayToTip takes as "no tip". "Open a file\nOpen" gives "Open".
    const char* text = instance ? QxFindStringResource(instance, id) : nullptr;
    const char* newline = text ? std::strchr(text, '\n') : nullptr;
    return newline ? std::string(newline + 1) : std::string();
}

CRect ClientOf(HWND hwnd)
{
    CRect r;
    ::GetClientRect(hwnd, &r);
    return r;
}

// Draws a one-pixel frame inside r. The top and left lines stop one pixel short, so the top-right
// and bottom-left corners take the second colour: for a 10 by 10 rectangle they are 9 pixels long,
// the other two 10. Swapping the colours turns a raised frame into a sunken one.
void Frame3d(CDC* dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    dc->FillSolidRect(r.left, r.top, r.Width() - 1, 1, topLeft);
    dc->FillSolidRect(r.left, r.top, 1, r.Height() - 1, topLeft);
    dc->FillSolidRect(r.right - 1, r.top, 1, r.Height(), bottomRight);
    dc->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, bottomRight);
}

// A bar docked on its frame's left or right side runs top to bottom.
bool OnSide(DWORD barStyle)
{
    // A style that carries a side bit together with a top or bottom bit, as a bar dockable
    // anywhere does, counts as horizontal.
    const DWORD align = barStyle & CBRS_ALIGN_ANY;
    return (align & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) && !(align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM));
}

// The standard font of bars.
HGDIOBJ BarFont()
{
    // A stock object is not ours, so callers select it and never delete it.
    return ::GetStockObject(DEFAULT_GUI_FONT);
}

} // namespace qxbars

// ---- CControlBar --------------------------------------------------------------------------------------

CControlBar::CControlBar() = default;

// Takes the bar off its frame's list if it still has a window here; without one GetParentFrame
// answers null and nothing is done. The list holds plain pointers, so an entry left behind would
// dangle.
CControlBar::~CControlBar()
{
    if (CFrameWnd* frame = GetParentFrame()) std::erase(frame->m_listControlBars, this);
}

// Looks at the direct parent alone: null when the bar has no window yet or sits in something other
// than a CFrameWnd.
CFrameWnd* CControlBar::GetParentFrame() const
{
    if (!m_hWnd) return nullptr;
    return dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

// Splits dwStyle in two: the CBRS bits stay in m_dwStyle for layout and drawing, the rest becomes
// the window style. m_dwStyle is set before the window is made, because messages sent during
// creation may already read it.
BOOL CControlBar::CreateBar(DWORD dwStyle, CWnd* pParentWnd, UINT nID)
{
    m_dwStyle = dwStyle & CBRS_ALL;
    const DWORD windowStyle = (dwStyle & ~CBRS_ALL) | WS_CHILD;
    if (!CreateEx(0, nullptr, nullptr, windowStyle, 0, 0, 0, 0, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))))
        return FALSE;
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd)) {
        // The window was made with no size. The bar has to be on the list before the frame lays
        // out again, since that is how it gets its place; under a parent that is not a frame
        // nothing here sizes it.
        frame->m_listControlBars.push_back(this);
        frame->RecalcLayout();
    }
    return TRUE;
}

// Keeps the bar's present thickness and answers 32767 along its length, meaning as long as the
// frame has room for.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    const CRect r = qxbars::ClientOf(m_hWnd);
    return bHorz ? CSize(32767, r.Height()) : CSize(r.Width(), 32767);
}

// Draws the edges asked for in the style and shrinks rect past each one, so the next edge fits in
// what is left. The top edge costs 2 pixels and the others 1: a height of 30 with top and bottom
// edges leaves 2 to 29. CToolBar::Layout and CalcFixedLayout count with the same 2 and 1, so
// change them together.
void CControlBar::DrawBorders(CDC* pDC, CRect& rect)
{
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    if (m_dwStyle & CBRS_BORDER_TOP) {
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
        pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, light);
        rect.top += 2;
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, shadow);
        rect.bottom -= 1;
    }
    if (m_dwStyle & CBRS_BORDER_LEFT) {
        pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), light);
        rect.left += 1;
    }
    if (m_dwStyle & CBRS_BORDER_RIGHT) {
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), shadow);
        rect.right -= 1;
    }
}

void CControlBar::EraseBar(CDC* pDC, const CRect& client)
{
    pDC->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
}

// The grip is 3 pixels thick and starts 2 pixels in from the edges, which fits in the 8 pixels
// CToolBar::Layout sets aside for it.
void CControlBar::DrawGripper(CDC* pDC, const CRect& rect)
{
    if (!(m_dwStyle & CBRS_GRIPPER)) return;
    // A bar docked on a side carries its grip across its top.
    const CRect grip = qxbars::OnSide(m_dwStyle)
                           ? CRect(rect.left + 2, rect.top + 2, rect.right - 2, rect.top + 5)
                           : CRect(rect.left + 2, rect.top + 2, rect.left + 5, rect.bottom - 2);
    qxbars::Frame3d(pDC, grip, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

// The common end of the bars' message handling: the derived bars deal with their own messages
// first and pass the rest here, where the virtual EraseBar, DrawBorders and PaintBar lead back to
// them.
LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        const HDC hdc = ::BeginPaint(m_hWnd, &ps);
        if (hdc) {
            CDC dc;
            dc.Attach(hdc);
            CRect client = qxbars::ClientOf(m_hWnd);
            // The order matters: the background goes under everything, and DrawBorders shrinks
            // client before the grip is placed in it.
            if (ps.fErase) EraseBar(&dc, client);
            DrawBorders(&dc, client);
            DrawGripper(&dc, client);
            PaintBar(&dc, client);
            // The DC belongs to BeginPaint and EndPaint. Without the detach the CDC's destructor
            // would delete it.
            dc.Detach();
        }
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        if (dc && dc->m_hDC) EraseBar(dc, qxbars::ClientOf(m_hWnd));
        // Answering 1 says the background is done, so BeginPaint leaves fErase clear and it is not
        // erased a second time.
        return 1;
    }
    // Hidden bars skip the update. wParam says whether commands without a handler are to be
    // disabled.
    case WM_IDLEUPDATECMDUI:
        if (IsWindowVisible()) {
            CFrameWnd* frame = GetParentFrame();
            if (frame) OnUpdateCmdUI(frame, static_cast<BOOL>(wParam));
        }
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
        // What the bar's own items say goes to the frame that owns the bar.
        if (HWND owner = ::GetParent(m_hWnd)) return ::SendMessage(owner, message, wParam, lParam);
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Runs when the window is gone. The parent is asked for again here so that the frame's list loses
// the bar before the object may go.
void CControlBar::PostNcDestroy()
{
    if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
        std::erase(frame->m_listControlBars, this);
    // Has to stay last: after it the object may no longer exist.
    if (m_bAutoDelete) delete this;
}

// ---- CStatusBar ---------------------------------------------------------------------------------------

// A status pane asked for its state: Enable greys its text, SetText sets it.
class QxStatusPaneCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override
    {
        // Tells CCmdUI that a handler has decided the state, so the update does not apply its own
        // default for commands nobody handles.
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        const UINT updated = bOn ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
        // Written on a change alone, because SetPaneStyle repaints the pane and this runs at idle
        // time again and again.
        if (updated != style) bar->SetPaneStyle(static_cast<int>(m_nIndex), updated);
    }
    // A checked pane is shown raised instead of sunken: SBPS_POPOUT swaps the frame colours in
    // PaintBar. Any value but 0 counts as checked.
    void SetCheck(int nCheck) override
    {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        const UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        const UINT updated = nCheck ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
        if (updated != style) bar->SetPaneStyle(static_cast<int>(m_nIndex), updated);
    }
    void SetText(LPCSTR lpszText) override
    {
        // SetPaneText compares with the present text itself, so an unchanged text causes no
        // repaint.
        static_cast<CStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }
};

CStatusBar::CStatusBar()
{
    m_cxLeftBorder = 0;
    // Layout moves the panes down by this border without looking at CBRS_BORDER_TOP; 2 pixels is
    // just what DrawBorders needs for its two top lines.
    m_cyTopBorder = 2;
}

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, nID);
}

// Starts the bar with a single empty pane. Panes and grip are settled before CreateBar, because
// creating the bar makes the frame lay out, and the resulting WM_SIZE calls Layout, which reads
// both.
BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    m_panes.assign(1, Pane{});
    // The grip is decided now, from the frame as it is while the bar is made.
    const HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    const auto parentStyle = parent ? static_cast<DWORD>(::GetWindowLongPtr(parent, GWL_STYLE)) : 0u;
    // A frame with a sizing border gives the bar a grip even when SBARS_SIZEGRIP was not asked
    // for.
    m_grip = (dwCtrlStyle & SBARS_SIZEGRIP) || (parentStyle & WS_THICKFRAME);
    return CreateBar(dwStyle, pParentWnd, nID);
}

// Reads the parent's style afresh on each call. Layout and PaintBar both ask here, so the room
// kept free and the grip drawn agree.
bool CStatusBar::HasGrip() const
{
    // A bar with a grip hides it while the frame is maximised.
    const HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!parent || !m_grip) return false;
    const auto style = static_cast<DWORD>(::GetWindowLongPtr(parent, GWL_STYLE));
    return !(style & WS_MAXIMIZE);
}

// A bar given its own colour with SB_SETBKCOLOR is drawn flat, without the border lines. rect then
// stays unshrunk.
void CStatusBar::DrawBorders(CDC* pDC, CRect& rect)
{
    if (m_background == CLR_DEFAULT) CControlBar::DrawBorders(pDC, rect);
}

void CStatusBar::EraseBar(CDC* pDC, const CRect& client)
{
    if (m_background == CLR_DEFAULT)
        CControlBar::EraseBar(pDC, client);
    else
        pDC->FillSolidRect(&client, m_background);
}

// Replaces the panes with one for each id, its text loaded from the string resources and its width
// measured from that text. FALSE, with the old panes kept, when there are no ids.
BOOL CStatusBar::SetIndicatorsFrom(HINSTANCE instance, const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 1 || !lpIDArray) return FALSE;
    m_panes.assign(static_cast<size_t>(nIDCount), Pane{});
    const HGDIOBJ font = qxbars::BarFont();
    // Without a window there is no DC to measure with; the texts are still loaded but the widths
    // stay 0.
    const HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
    const HGDIOBJ old = dc ? ::SelectObject(dc, font) : nullptr;
    for (int i = 0; i < nIDCount; ++i) {
        Pane& pane = m_panes[static_cast<size_t>(i)];
        pane.id = lpIDArray[i];
        // The first pane is the message area: no frame, and it takes the room the others leave.
        pane.style = i == 0 ? SBPS_NOBORDERS | SBPS_STRETCH : SBPS_NORMAL;
        pane.width = 0;
        if (pane.id != ID_SEPARATOR) {
            char text[256] = {};
            // An id without a string keeps an empty text and width 0. Strings are cut to the
            // buffer, 255 characters and the NUL.
            if (::LoadString(instance, pane.id, text, sizeof text) > 0) {
                pane.text = text;
                if (dc) {
                    SIZE extent{};
                    ::GetTextExtentPoint32(dc, text, static_cast<int>(strlen(text)), &extent);
                    pane.width = extent.cx;
                }
            }
        }
    }
    // The font that was there goes back before the DC is released.
    if (dc) {
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    // Tells Layout that the widths are widths of text and not the right edges SB_SETPARTS gives.
    m_indicatorWidths = true;
    Layout();
    return TRUE;
}

// Works out m_rects from m_panes. A pane's width has two meanings, told apart by
// m_indicatorWidths: the width of its text, or the position of its right edge in the client area.
// Call this after a change to the panes' number or widths, or to the bar's size.
void CStatusBar::Layout()
{
    // Done before the window check, so there is a rectangle for each pane, if an empty one, even
    // while the bar has no window. Other methods index m_rects with a pane's index.
    m_rects.assign(m_panes.size(), RECT{});
    if (!m_hWnd) return;
    CRect client = qxbars::ClientOf(m_hWnd);
    client.top += m_cyTopBorder;
    client.bottom -= m_cyBottomBorder;
    // While the frame is maximised HasGrip says no and the panes get these 12 pixels back.
    const int right = client.right - (HasGrip() ? qxbars::kGripWidth : 0);
    if (m_indicatorWidths) {
        // Fixed panes from the right; the stretching pane takes what is left.
        int fixed = 0;
        // The first pane with SBPS_STRETCH wins; a later one is laid out at its own width like the
        // fixed panes.
        int stretch = -1;
        for (size_t i = 0; i < m_panes.size(); ++i) {
            if (m_panes[i].style & SBPS_STRETCH && stretch < 0)
                stretch = static_cast<int>(i);
            else
                fixed += m_panes[i].width + 2 * 3 + qxbars::kPaneGap;
        }
        int x = client.left + m_cxLeftBorder;
        // With 400 pixels, no grip or left border, and panes of stretch, 30 and 40: fixed is (30 +
        // 6 + 2) + (40 + 6 + 2) = 86, the stretch gets 400 - 86 - 2 = 312, and the panes lie at 0
        // to 312, 314 to 350 and 352 to 398. In a bar too narrow the stretch pane falls to 0 and
        // PaintBar skips it.
        const int stretchWidth = std::max(0, right - x - fixed - qxbars::kPaneGap);
        for (size_t i = 0; i < m_panes.size(); ++i) {
            const int w = static_cast<int>(i) == stretch ? stretchWidth : m_panes[i].width + 2 * 3;
            m_rects[i] = RECT{x, client.top, x + w, client.bottom};
            x += w + qxbars::kPaneGap;
        }
    } else {
        int x = client.left;
        for (size_t i = 0; i < m_panes.size(); ++i) {
            // A negative edge means up to the right end, and edges beyond that end are cut to it.
            // With right at 388, edges 100, 200 and -1 give 0 to 100, 102 to 200 and 202 to 388.
            // An edge left of the pane's start gives an empty rectangle, not a reversed one.
            const int edge = m_panes[i].width < 0 ? right : std::min(m_panes[i].width, right);
            m_rects[i] = RECT{x, client.top, std::max(x, edge), client.bottom};
            x = std::max(x, edge) + qxbars::kPaneGap;
        }
    }
}

// The height follows the bar font and not the present window size, so it is right even before the
// bar has been sized. With a text height of 13, a top border of 2 and no bottom border it is 13 +
// 4 + 2 + 0 + 2 = 21.
CSize CStatusBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    const HDC dc = ::GetDC(m_hWnd);
    const HGDIOBJ old = ::SelectObject(dc, qxbars::BarFont());
    TEXTMETRIC tm{};
    ::GetTextMetrics(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    const int height = tm.tmHeight + 2 * 2 + m_cyTopBorder + m_cyBottomBorder + 2;
    return bHorz ? CSize(32767, height) : CSize(height, 32767);
}

// The first match wins when several panes share an id; -1 when none has it.
int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].id == nIDFind) return static_cast<int>(i);
    }
    return -1;
}

// Answers 0 for an index out of range, so a result of 0 alone does not prove that the pane exists.
UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_panes.size()) ? m_panes[static_cast<size_t>(nIndex)].id
                                                                    : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    *lpRect = RECT{};
    if (nIndex >= 0 && nIndex < static_cast<int>(m_rects.size()))
        *lpRect = m_rects[static_cast<size_t>(nIndex)];
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_panes.size())
               ? m_panes[static_cast<size_t>(nIndex)].text
               : CString();
}

// A null text empties the pane. The pane keeps its width whatever the new text; one that is too
// long is cut with an ellipsis when painted.
BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size())) return FALSE;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    const CString text = lpszNewText ? lpszNewText : "";
    // Idle updates set the same text over and over; leaving here keeps the pane from flickering.
    if (pane.text == text) return TRUE;
    pane.text = text;
    // With bUpdate FALSE the text is stored and shows at the next paint that covers the pane.
    if (bUpdate && m_hWnd) ::InvalidateRect(m_hWnd, &m_rects[static_cast<size_t>(nIndex)], TRUE);
    return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    nID = GetItemID(nIndex);
    nStyle = GetPaneStyle(nIndex);
    // Text width or right edge, as last set; it is not the width of the pane on the screen.
    cxWidth = nIndex >= 0 && nIndex < static_cast<int>(m_panes.size())
                  ? m_panes[static_cast<size_t>(nIndex)].width
                  : 0;
}

// cxWidth is the room inside the pane: Layout adds 3 pixels on both sides, so 50 makes a pane 56
// wide, unless it is the stretching one. An index out of range is ignored.
void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size())) return;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    pane.id = nID;
    pane.style = nStyle;
    pane.width = cxWidth;
    m_indicatorWidths = true;
    Layout();
    if (m_hWnd) Invalidate();
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_panes.size())
               ? m_panes[static_cast<size_t>(nIndex)].style
               : 0;
}

// Repaints the pane but does not lay out, so a change of SBPS_STRETCH moves the panes at the next
// Layout, such as the one on WM_SIZE.
void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size())) return;
    m_panes[static_cast<size_t>(nIndex)].style = nStyle;
    if (m_hWnd) ::InvalidateRect(m_hWnd, &m_rects[static_cast<size_t>(nIndex)], TRUE);
}

// Does nothing here; a derived bar overrides it to draw its SBPS_OWNERDRAW panes.
void CStatusBar::DrawItem(LPDRAWITEMSTRUCT) {}

// PaintBar sends WM_DRAWITEM to the parent. When the message is handed back to the bar it arrives
// here and goes to DrawItem, with the pane's index in itemID.
BOOL CStatusBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM) return CControlBar::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    QxStatusPaneCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_panes.size());
    // The loop counter is the CCmdUI's own m_nIndex, since the overrides of QxStatusPaneCmdUI read
    // it to know which pane to change.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[state.m_nIndex].id;
        // Panes are not commands: without a handler they stay as they are.
        state.DoUpdate(pTarget, FALSE);
    }
    (void)bDisableIfNoHndler;
}

void CStatusBar::PaintBar(CDC* pDC, const CRect&)
{
    // Catches panes replaced without a Layout since, because the loop below indexes both vectors
    // alike.
    if (m_rects.size() != m_panes.size()) Layout();
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const HGDIOBJ oldFont = pDC->SelectObject(qxbars::BarFont());
    pDC->SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const Pane& pane = m_panes[i];
        CRect r = m_rects[i];
        // Empty panes, such as a stretch pane with no room left, get no frame and no text.
        if (r.IsRectEmpty()) continue;
        if (!(pane.style & SBPS_NOBORDERS)) {
            if (pane.style & SBPS_POPOUT)
                qxbars::Frame3d(pDC, r, light, shadow);
            else
                qxbars::Frame3d(pDC, r, shadow, light);
        }
        // One pixel in on the four sides, so neither the text nor the owner's drawing covers the
        // frame.
        CRect inside = r;
        inside.left += 1;
        inside.top += 1;
        inside.right -= 1;
        inside.bottom -= 1;
        if (pane.style & SBPS_OWNERDRAW) {
            // The message is sent and not posted, so this local structure and the DC in it stay
            // valid while the owner draws. itemData is the lParam that came with SB_SETTEXTA.
            DRAWITEMSTRUCT item{};
            item.CtlID = static_cast<UINT>(GetDlgCtrlID());
            item.itemID = static_cast<UINT>(i);
            item.itemAction = ODA_DRAWENTIRE;
            item.hwndItem = m_hWnd;
            item.hDC = pDC->m_hDC;
            item.rcItem = inside;
            item.itemData = static_cast<ULONG_PTR>(pane.data);
            const HWND parent = ::GetParent(m_hWnd);
            if (parent) ::SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
            continue;
        }
        pDC->SetTextColor(::GetSysColor((pane.style & SBPS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        inside.left += 2;
        // DT_NOPREFIX shows an ampersand in the text as it is instead of underlining the letter
        // after it.
        pDC->DrawText(pane.text, &inside,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    pDC->SelectObject(oldFont);
    if (HasGrip()) {
        const CRect client = qxbars::ClientOf(m_hWnd);
        // Three diagonals of 3, 7 and 11 pixels rise from the bottom edge to the right edge, each
        // shadow pixel with a light one to its right.
        for (int k = 0; k < 3; ++k) {
            const int off = 4 * k + 3;
            for (int d = 0; d < off; ++d) {
                pDC->SetPixel(client.right - off + d, client.bottom - 1 - d, shadow);
                pDC->SetPixel(client.right - off + d + 1, client.bottom - 1 - d, light);
            }
        }
    }
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // SB_SETTEXTA packs the pane's index in the low byte of wParam and the drawing type in the
    // byte above. The messages that carry something else in wParam do not use part.
    const auto part = static_cast<size_t>(LOBYTE(LOWORD(wParam)));
    switch (message) {
    case SB_SETPARTS: {
        const int count = static_cast<int>(wParam);
        const auto* edges = reinterpret_cast<const int*>(lParam);
        if (count < 1 || count > 256 || !edges) return FALSE;
        // Panes that stay keep their text and style; added ones start blank.
        m_panes.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            m_panes[static_cast<size_t>(i)].width = edges[i];
        // From here on the widths are right edges, until SetIndicatorsFrom or SetPaneInfo turns
        // them back into text widths.
        m_indicatorWidths = false;
        Layout();
        Invalidate();
        return TRUE;
    }
    // Gives the edges as laid out, so a pane set with -1 reports its real right edge. The answer
    // is the full number of panes, even if fewer were copied or lParam is null.
    case SB_GETPARTS: {
        auto* edges = reinterpret_cast<int*>(lParam);
        const size_t n = std::min(static_cast<size_t>(wParam), m_panes.size());
        for (size_t i = 0; edges && i < n; ++i)
            edges[i] = m_rects.size() > i ? m_rects[i].right : 0;
        return static_cast<LRESULT>(m_panes.size());
    }
    case SB_SETTEXTA: {
        if (part >= m_panes.size()) return FALSE;
        Pane& pane = m_panes[part];
        const UINT type = static_cast<UINT>(wParam) & 0xFF00u;
        // The type's bits are SBPS bits, so they replace the three drawing flags directly; type 0
        // gives the normal sunken frame. SBPS_DISABLED and SBPS_STRETCH are left as they were.
        pane.style = (pane.style & ~(SBPS_OWNERDRAW | SBPS_NOBORDERS | SBPS_POPOUT)) | type;
        if (type & SBPS_OWNERDRAW) {
            // For an owner-drawn pane lParam is the owner's value and not a string, so it is kept
            // untouched and the text is emptied.
            pane.data = lParam;
            pane.text.Empty();
        } else {
            pane.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        }
        if (part < m_rects.size()) ::InvalidateRect(m_hWnd, &m_rects[part], TRUE);
        return TRUE;
    }
    case SB_GETTEXTLENGTHA:
    case SB_GETTEXTA: {
        if (part >= m_panes.size()) return 0;
        const Pane& pane = m_panes[part];
        // The message carries no buffer size: the caller asks SB_GETTEXTLENGTHA first and provides
        // that length plus one for the NUL. An owner-drawn pane answers with its owner's value
        // instead.
        if (message == SB_GETTEXTA && lParam) {
            if (pane.style & SBPS_OWNERDRAW) return pane.data;
            memcpy(reinterpret_cast<char*>(lParam), static_cast<LPCSTR>(pane.text),
                   static_cast<size_t>(pane.text.GetLength()) + 1);
        }
        // Length in the low word, drawing type in the high word.
        return MAKELONG(pane.text.GetLength(), pane.style & 0xFF00u);
    }
    case SB_GETRECT:
        if (part >= m_rects.size() || !lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = m_rects[part];
        return TRUE;
    // Answers the colour used before. Sending CLR_DEFAULT brings back the button-face background
    // and the borders.
    case SB_SETBKCOLOR: {
        const COLORREF old = m_background;
        m_background = static_cast<COLORREF>(lParam);
        Invalidate();
        return static_cast<LRESULT>(old);
    }
    // Maximising and restoring the frame also arrive here as a change of size, which is when the
    // room for the grip is taken or given back. The whole bar is repainted because the stretching
    // pane moves its neighbours.
    case WM_SIZE: {
        const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
        Layout();
        Invalidate();
        return result;
    }
    default: break;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

// ---- CToolBar -----------------------------------------------------------------------------------------

// A tool-bar button asked for its state: Enable and SetCheck set its state bits.
class QxToolButtonCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        SetState(TBSTATE_ENABLED, bOn != FALSE);
    }
    // Any value but 0, the undetermined one included, shows the button as checked.
    void SetCheck(int nCheck) override { SetState(TBSTATE_CHECKED, nCheck != 0); }
    void SetText(LPCSTR) override {} // buttons show images only

private:
    // Writes the bit straight into the button and repaints that button alone, and just when the
    // bit changes, as this runs at idle time.
    void SetState(BYTE bit, bool on)
    {
        auto* bar = static_cast<CToolBar*>(m_pOther);
        CToolBar::Button& button = bar->m_buttons[m_nIndex];
        const BYTE updated =
            on ? static_cast<BYTE>(button.state | bit) : static_cast<BYTE>(button.state & ~bit);
        if (updated == button.state) return;
        button.state = updated;
        // The buttons may not have been laid out yet, so the index is checked against m_rects too.
        if (bar->m_hWnd && m_nIndex < bar->m_rects.size())
            ::InvalidateRect(bar->m_hWnd, &bar->m_rects[m_nIndex], TRUE);
    }
};

CToolBar::CToolBar()
{
    // Borders are named for a horizontal bar. On a side Layout uses the left border as the space
    // above the first button and the top border as the space to the left.
    m_cxLeftBorder = 4;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 2;
}

CToolBar::~CToolBar()
{
    if (m_ownsBitmap && m_bitmap) ::DeleteObject(m_bitmap);
    // The tip window is owned by the bar's window and may already have gone with it, hence the
    // IsWindow test.
    if (m_tip && ::IsWindow(m_tip)) ::DestroyWindow(m_tip);
}

// The tip window shows the tip of the button under the pointer, after the tip's delay; a press or
// the pointer leaving the bar ends it.
void CToolBar::RelayToTip(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        if (m_tip && ::IsWindow(m_tip)) ::DestroyWindow(m_tip);
        m_tip = nullptr;
        // Forgets the button too, so a tip window made later is given its tool afresh.
        m_tipButton = -1;
        return;
    }
    if (message == WM_MOUSELEAVE) {
        // Without this, coming back to the same button would look like no change.
        m_tipButton = -1;
        if (m_tip) ::SendMessage(m_tip, TTM_POP, 0, 0);
        return;
    }
    // The tip window is made on the first move or press over the bar, so a bar never pointed at
    // has none.
    if (!m_tip) {
        m_tip = ::CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                 m_hWnd, nullptr, nullptr, nullptr);
        if (!m_tip) return;
    }
    if (message == WM_MOUSEMOVE) {
        // A request for WM_MOUSELEAVE is used up once it is sent, so it is renewed on each move.
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int hit = HitButton(at);
        const int button = hit >= 0 && m_buttons[static_cast<size_t>(hit)].id != ID_SEPARATOR ? hit : -1;
        // The tool is replaced when the pointer reaches another button and not on each move, which
        // lets the tip's delay run while the pointer stays on one button.
        if (button != m_tipButton) {
            // One tool, the button under the pointer, with that button's rectangle and text.
            m_tipButton = button;
            TOOLINFO ti{};
            ti.cbSize = sizeof ti;
            ti.hwnd = m_hWnd;
            // The tip window knows a tool by its window and id. Always using 1 means the delete
            // below removes the previous button's tool.
            ti.uId = 1;
            ::SendMessage(m_tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
            // The strings of the bar's module, else its frame's.
            const CFrameWnd* frame = GetParentFrame();
            const HINSTANCE strings = m_strings ? m_strings : frame ? frame->m_hResourceInstance : nullptr;
            const std::string text = button >= 0
                                         ? qxbars::TipText(strings, m_buttons[static_cast<size_t>(button)].id)
                                         : std::string();
            // With no text no tool is added, so a button without a tip and the space between
            // buttons show nothing.
            if (!text.empty()) {
                GetItemRect(button, &ti.rect);
                ti.lpszText = const_cast<char*>(text.c_str());
                ::SendMessage(m_tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
            }
        }
    }
    // Passed on after the tool has been changed, so the tip window checks the position against the
    // new button's rectangle.
    MSG relayed{m_hWnd, message, wParam, lParam, 0, {}};
    ::SendMessage(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateBar(dwStyle, pParentWnd, nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    m_ctrlStyle = dwCtrlStyle;
    // An all-zero rectangle means "not given" and keeps the constructor's borders.
    if (!rcBorders.IsRectNull()) {
        m_cxLeftBorder = rcBorders.left;
        m_cyTopBorder = rcBorders.top;
        m_cxRightBorder = rcBorders.right;
        m_cyBottomBorder = rcBorders.bottom;
    }
    return CreateBar(dwStyle, pParentWnd, nID);
}

// Replaces the buttons; a count of 0 empties the bar. FALSE, with the old buttons kept, for a
// negative count or a missing array.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 0 || (nIDCount > 0 && !lpIDArray)) return FALSE;
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        Button button;
        button.id = lpIDArray[i];
        if (button.id == ID_SEPARATOR) {
            button.style = TBSTYLE_SEP;
        } else {
            // Separators use up no image: ids A, separator, B take images 0, none, 1 from the
            // strip.
            button.image = image++;
        }
        m_buttons.push_back(button);
    }
    // Laid out here and not left to CalcFixedLayout, which does so itself just when the number of
    // buttons or the direction has changed; the same number with other separators would be
    // measured with old rectangles.
    Layout();
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
    return TRUE;
}

BOOL CToolBar::LoadToolBarFrom(HINSTANCE instance, UINT nIDResource)
{
    m_strings = instance;
    // Words: version 1, button image width, height, count, then the ids (0 a separator).
    const QxRcToolbar* bar = QxFindToolbarResource(instance, nIDResource);
    if (!bar || bar->wordCount < 4 || bar->words[0] != 1) return FALSE;
    // The count in the resource is held to the words really there: a count of 10 in a resource of
    // 7 words gives 3 ids. The check above for at least 4 words keeps this subtraction from
    // wrapping.
    const UINT count = std::min<UINT>(bar->words[3], bar->wordCount - 4);
    std::vector<UINT> ids(bar->words + 4, bar->words + 4 + count);
    // Loaded before the bar is changed, so if the strip is missing the present sizes, buttons and
    // images stay.
    const HBITMAP strip = QxLoadSysColorBitmap(instance, MAKEINTRESOURCE(nIDResource));
    if (!strip) return FALSE;
    const SIZE image{bar->words[1], bar->words[2]};
    // Buttons are 7 pixels larger than their image both ways, room for the frame and the shift
    // when pressed: an image of 16 by 15 gives a button of 23 by 22.
    SetSizes(SIZE{image.cx + 7, image.cy + 7}, image);
    SetButtons(ids.data(), static_cast<int>(ids.size()));
    return SetBitmap(strip);
}

// Takes over the strip, so the caller must not delete it. The strip before is deleted, unless the
// same handle is set again.
BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell)
{
    if (m_ownsBitmap && m_bitmap && m_bitmap != hbmImageWell) ::DeleteObject(m_bitmap);
    m_bitmap = hbmImageWell;
    m_ownsBitmap = true; // the bar keeps the image strip it is given
    if (m_hWnd) Invalidate();
    return TRUE;
}

// The rectangles depend on the button size, so they are renewed before the frame asks the bar for
// its size again.
void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_buttonSize = sizeButton;
    m_imageSize = sizeImage;
    Layout();
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
}

bool CToolBar::IsVertical() const
{
    return qxbars::OnSide(m_dwStyle);
}

// Gives each visible button its rectangle, one after the other along the bar. Hidden buttons keep
// an empty rectangle, which HitButton, CalcFixedLayout and PaintBar rely on to pass them over.
void CToolBar::Layout()
{
    m_rects.assign(m_buttons.size(), RECT{});
    // Remembered so that CalcFixedLayout and PaintBar notice when the bar has been docked in the
    // other direction.
    m_laidVertical = IsVertical();
    const int grip = (m_dwStyle & CBRS_GRIPPER) ? 8 : 0;
    if (m_laidVertical) {
        // Docked on a side the buttons stack top to bottom; the borders turn with the bar.
        const int left = m_cyTopBorder + ((m_dwStyle & CBRS_BORDER_LEFT) ? 1 : 0);
        int y = m_cxLeftBorder + grip + ((m_dwStyle & CBRS_BORDER_TOP) ? 2 : 0);
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            const Button& button = m_buttons[i];
            if (button.state & TBSTATE_HIDDEN) continue;
            const int height = (button.style & TBSTYLE_SEP) ? qxbars::kSeparatorWidth : m_buttonSize.cy;
            m_rects[i] = RECT{left, y, left + m_buttonSize.cx, y + height};
            y += height;
        }
    } else {
        // With a left border of 4, a grip and 23-pixel buttons, button, separator, button lie at
        // 12 to 35, 35 to 43 and 43 to 66.
        int x = m_cxLeftBorder + grip;
        const int top = m_cyTopBorder + ((m_dwStyle & CBRS_BORDER_TOP) ? 2 : 0);
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            const Button& button = m_buttons[i];
            if (button.state & TBSTATE_HIDDEN) continue; // hidden buttons take no room
            const int width = (button.style & TBSTYLE_SEP) ? qxbars::kSeparatorWidth : m_buttonSize.cx;
            m_rects[i] = RECT{x, top, x + width, top + m_buttonSize.cy};
            x += width;
        }
    }
    if (m_hWnd) Invalidate();
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The bar lays itself out for the side it is docked on before it is measured.
    if (m_rects.size() != m_buttons.size() || m_laidVertical != IsVertical()) Layout();
    int end = 0; // the far edge of the last button along the bar
    for (const RECT& r : m_rects)
        if (!CRect(r).IsRectEmpty())
            end = std::max(end, bHorz ? static_cast<int>(r.right) : static_cast<int>(r.bottom));
    if (bHorz) {
        // Counts the same edges as DrawBorders, 2 above and 1 below. A button height of 22 with
        // borders of 2 and 2 and both edges gives 22 + 4 + 3 = 29.
        const int borders =
            ((m_dwStyle & CBRS_BORDER_TOP) ? 2 : 0) + ((m_dwStyle & CBRS_BORDER_BOTTOM) ? 1 : 0);
        const int height = m_buttonSize.cy + m_cyTopBorder + m_cyBottomBorder + borders;
        const int length = end + m_cxRightBorder + ((m_dwStyle & CBRS_BORDER_RIGHT) ? 1 : 0);
        // A stretched bar spans the frame's side; otherwise it ends just after its last visible
        // button.
        return CSize(bStretch ? 32767 : length, height);
    }
    // On a side the width takes the top and bottom borders, turned as in Layout.
    const int borders = ((m_dwStyle & CBRS_BORDER_LEFT) ? 1 : 0) + ((m_dwStyle & CBRS_BORDER_RIGHT) ? 1 : 0);
    const int width = m_buttonSize.cx + m_cyTopBorder + m_cyBottomBorder + borders;
    const int length = end + m_cxRightBorder + ((m_dwStyle & CBRS_BORDER_BOTTOM) ? 1 : 0);
    return CSize(width, bStretch ? 32767 : length);
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // Separators are left out, so looking for their id finds nothing. Where two buttons share
        // an id the first is found.
        if (m_buttons[i].id == nIDFind && !(m_buttons[i].style & TBSTYLE_SEP)) return static_cast<int>(i);
    }
    return -1;
}

UINT CToolBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].id : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    *lpRect = nIndex >= 0 && nIndex < static_cast<int>(m_rects.size()) ? m_rects[static_cast<size_t>(nIndex)]
                                                                       : RECT{};
}

// Packs a button into one value: the style in the low bits and the state shifted up by 16. The
// enabled bit is turned round into TBBS_DISABLED, so a plain enabled button gives 0 and a checked
// enabled one TBSTATE_CHECKED << 16. SetButtonStyle unpacks the same form; change both together.
UINT CToolBar::GetButtonStyle(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount()) return 0;
    const Button& b = m_buttons[static_cast<size_t>(nIndex)];
    return b.style | (static_cast<UINT>(b.state & ~TBSTATE_ENABLED) << 16) |
           ((b.state & TBSTATE_ENABLED) ? 0u : TBBS_DISABLED);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount()) return;
    Button& b = m_buttons[static_cast<size_t>(nIndex)];
    b.style = static_cast<BYTE>(nStyle & 0xFF);
    // The enabled bit is masked out and then set from the absence of TBBS_DISABLED, so a style
    // that says nothing about it enables the button.
    BYTE state = static_cast<BYTE>((nStyle >> 16) & 0xFF & ~TBSTATE_ENABLED);
    if (!(nStyle & TBBS_DISABLED)) state |= TBSTATE_ENABLED;
    // Hiding or showing a button moves those after it and needs a new layout; other changes
    // repaint the one button.
    const bool reflow = (state & TBSTATE_HIDDEN) != (b.state & TBSTATE_HIDDEN);
    b.state = state;
    if (reflow)
        Layout();
    else if (m_hWnd && static_cast<size_t>(nIndex) < m_rects.size())
        ::InvalidateRect(m_hWnd, &m_rects[static_cast<size_t>(nIndex)], TRUE);
}

int CToolBar::HitButton(POINT client) const
{
    for (size_t i = 0; i < m_rects.size(); ++i) {
        // PtInRect leaves out the right and bottom edges, so where two buttons meet at 35, pixel
        // 35 belongs to the second. Disabled buttons are found too, and the caller checks the
        // state.
        if (!(m_buttons[i].style & TBSTYLE_SEP) && CRect(m_rects[i]).PtInRect(client))
            return static_cast<int>(i);
    }
    return -1;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    QxToolButtonCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_buttons.size());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        const Button& button = m_buttons[state.m_nIndex];
        // Separators stand for no command, so no handler is asked about them. For the buttons,
        // unlike the panes of the status bar, the caller's wish to disable commands without a
        // handler is passed on.
        if (button.style & TBSTYLE_SEP) continue;
        state.m_nID = button.id;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

void CToolBar::EraseBar(CDC* pDC, const CRect& client)
{
    // A transparent bar leaves its background to what lies beneath or to its own erase handler.
    if (!(m_ctrlStyle & TBSTYLE_TRANSPARENT)) CControlBar::EraseBar(pDC, client);
}

void CToolBar::PaintBar(CDC* pDC, const CRect&)
{
    // The bar may have changed sides since the last layout, and painting must not use the
    // rectangles of the other direction.
    if (m_rects.size() != m_buttons.size() || m_laidVertical != IsVertical()) Layout();
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    CDC images;
    HGDIOBJ oldImage = nullptr;
    // oldImage stays null when there is no strip or no memory DC, and the drawing from the strip
    // below is then skipped.
    if (m_bitmap && images.CreateCompatibleDC(pDC))
        oldImage = images.SelectObject(static_cast<HGDIOBJ>(m_bitmap));
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& button = m_buttons[i];
        const CRect r = m_rects[i];
        if ((button.state & TBSTATE_HIDDEN) || r.IsRectEmpty()) continue;
        if (button.style & TBSTYLE_SEP) {
            if (m_laidVertical) {
                const int y = (r.top + r.bottom) / 2 - 1;
                pDC->FillSolidRect(r.left + 2, y, r.Width() - 4, 1, shadow);
                pDC->FillSolidRect(r.left + 2, y + 1, r.Width() - 4, 1, light);
            } else {
                // Two lines, dark then light, look like a groove in the middle: a separator at 35
                // to 43 has them at 38 and 39.
                const int x = (r.left + r.right) / 2 - 1;
                pDC->FillSolidRect(x, r.top + 2, 1, r.Height() - 4, shadow);
                pDC->FillSolidRect(x + 1, r.top + 2, 1, r.Height() - 4, light);
            }
            continue;
        }
        // m_pressed is the button held down with the mouse, and it stays drawn down until the
        // release even if the pointer leaves it.
        const bool down =
            (button.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0 || static_cast<int>(i) == m_pressed;
        if (down) qxbars::Frame3d(pDC, r, shadow, light);
        // Centred, and moved one pixel right and down while pressed: a 16-pixel image in a
        // 23-pixel button at 12 starts at 15, or 16 when down.
        const int ix = r.left + (r.Width() - m_imageSize.cx) / 2 + (down ? 1 : 0);
        const int iy = r.top + (r.Height() - m_imageSize.cy) / 2 + (down ? 1 : 0);
        if (button.image < 0) continue;
        // A disabled button uses the disabled images if there are any, else the normal list. An
        // image list goes before the strip from SetBitmap.
        const HIMAGELIST list =
            (button.state & TBSTATE_ENABLED) || !m_disabledImages ? m_imageList : m_disabledImages;
        if (list) {
            ::ImageList_Draw(list, button.image, pDC->m_hDC, ix, iy, ILD_TRANSPARENT);
            continue;
        }
        if (!oldImage) continue;
        if (button.state & TBSTATE_ENABLED) {
            // The strip holds the images side by side, so image 2 of width 16 starts at 32.
            pDC->BitBlt(ix, iy, m_imageSize.cx, m_imageSize.cy, &images, button.image * m_imageSize.cx, 0,
                        SRCCOPY);
        } else {
            // A disabled button shows its image's shape, embossed in the shadow colour.
            for (int y = 0; y < m_imageSize.cy; ++y) {
                for (int x = 0; x < m_imageSize.cx; ++x) {
                    const COLORREF c = images.GetPixel(button.image * m_imageSize.cx + x, y);
                    // Brightness from 0 to 255. Dark pixels make up the shape: black gives 0 and
                    // is kept, a grey of 192 gives 192 and is left out as background.
                    const int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
                    if (lum < 128) {
                        // The light pixel lies one to the right and down, where a later step of
                        // the scan may put a shadow pixel. Going left to right and top to bottom
                        // lets the shadow win, so light shows just along the shape's edges.
                        pDC->SetPixel(ix + x + 1, iy + y + 1, light);
                        pDC->SetPixel(ix + x, iy + y, shadow);
                    }
                }
            }
        }
    }
    // A bitmap still selected into a DC cannot be deleted, which SetBitmap and the destructor need
    // to do later.
    if (oldImage) images.SelectObject(oldImage);
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For many of the TB_ messages wParam is a command id, so the button is looked up once here.
    // For other messages the result means nothing and is not used.
    const int index = CommandToIndex(static_cast<UINT>(wParam));
    Button* button = index >= 0 ? &m_buttons[static_cast<size_t>(index)] : nullptr;
    // Changes one state bit by way of SetButtonStyle, so that hiding lays the bar out again and
    // the rest repaints. FALSE when no button has the id.
    const auto setBit = [&](BYTE bit, bool on) -> LRESULT {
        if (!button) return FALSE;
        UINT style = GetButtonStyle(index);
        const UINT flag = bit == TBSTATE_ENABLED ? TBBS_DISABLED : static_cast<UINT>(bit) << 16;
        // In the packed style the enabled bit is kept as its opposite: enabling clears
        // TBBS_DISABLED, while the other bits are set as asked.
        const bool set = bit == TBSTATE_ENABLED ? !on : on;
        style = set ? (style | flag) : (style & ~flag);
        SetButtonStyle(index, style);
        return TRUE;
    };
    switch (message) {
    case TB_ENABLEBUTTON: return setBit(TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON: return setBit(TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON: return setBit(TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON: return setBit(TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED: return button ? (button->state & TBSTATE_ENABLED) != 0 : FALSE;
    case TB_ISBUTTONCHECKED: return button ? (button->state & TBSTATE_CHECKED) != 0 : FALSE;
    case TB_ISBUTTONHIDDEN: return button ? (button->state & TBSTATE_HIDDEN) != 0 : FALSE;
    // -1 for an unknown id, since 0 is a valid state: disabled with nothing else set.
    case TB_GETSTATE: return button ? button->state : -1;
    case TB_SETSTATE:
        if (!button) return FALSE;
        // Replaces the whole state, unlike the messages above that change one bit, and keeps the
        // button's style.
        SetButtonStyle(index, button->style | (static_cast<UINT>(LOWORD(lParam) & ~TBSTATE_ENABLED) << 16) |
                                  ((LOWORD(lParam) & TBSTATE_ENABLED) ? 0u : TBBS_DISABLED));
        return TRUE;
    case TB_BUTTONCOUNT: return GetCount();
    case TB_GETBUTTON: {
        // Here wParam is a position and not a command id, and separators count as positions.
        const auto at = static_cast<int>(wParam);
        auto* out = reinterpret_cast<TBBUTTON*>(lParam);
        if (at < 0 || at >= GetCount() || !out) return FALSE;
        const Button& b = m_buttons[static_cast<size_t>(at)];
        *out = TBBUTTON{};
        out->iBitmap = b.image;
        out->idCommand = static_cast<int>(b.id);
        out->fsState = b.state;
        out->fsStyle = b.style;
        return TRUE;
    }
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(m_imageList);
    case TB_GETDISABLEDIMAGELIST: return reinterpret_cast<LRESULT>(m_disabledImages);
    case TB_SETIMAGELIST:
    case TB_SETDISABLEDIMAGELIST: {
        HIMAGELIST& slot = message == TB_SETIMAGELIST ? m_imageList : m_disabledImages;
        // The old list goes back to the sender. The bar does not delete image lists, so they stay
        // with whoever made them.
        const HIMAGELIST old = std::exchange(slot, reinterpret_cast<HIMAGELIST>(lParam));
        if (m_hWnd) Invalidate();
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_COMMANDTOINDEX: return index;
    case TB_GETITEMRECT: {
        const auto at = static_cast<int>(wParam);
        if (at < 0 || at >= GetCount() || !lParam) return FALSE;
        GetItemRect(at, reinterpret_cast<LPRECT>(lParam));
        return TRUE;
    }
    case TB_SETBUTTONSIZE: SetSizes(SIZE{LOWORD(lParam), HIWORD(lParam)}, m_imageSize); return TRUE;
    case TB_SETBITMAPSIZE: SetSizes(m_buttonSize, SIZE{LOWORD(lParam), HIWORD(lParam)}); return TRUE;
    case TB_AUTOSIZE: Layout(); return 0;
    case TB_CUSTOMIZE: QxCustomizeToolBar(this); return 0;
    default: break;
    }
    // Comes before the mouse handling below, which returns at once for the left button; a press
    // would otherwise never reach the tip window to end the tip.
    if ((m_dwStyle & CBRS_TOOLTIPS) && m_hWnd &&
        (message == WM_MOUSEMOVE || message == WM_MOUSELEAVE || message == WM_DESTROY ||
         (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK)))
        RelayToTip(message, wParam, lParam);
    switch (message) {
    case WM_LBUTTONDOWN: {
        const int hit = HitButton(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // A press on a disabled button or beside the buttons is swallowed without effect.
        if (hit >= 0 && (m_buttons[static_cast<size_t>(hit)].state & TBSTATE_ENABLED)) {
            m_pressed = hit;
            // With the capture the release comes to the bar even if the pointer has left it, so
            // the button cannot stay stuck down.
            SetCapture();
            ::InvalidateRect(m_hWnd, &m_rects[static_cast<size_t>(hit)], TRUE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const int pressed = m_pressed;
        if (pressed < 0) return 0;
        // Cleared before the command goes out, since its handler may open a modal dialog and the
        // button must not look pressed meanwhile.
        m_pressed = -1;
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        ::InvalidateRect(m_hWnd, &m_rects[static_cast<size_t>(pressed)], TRUE);
        // The command goes out when the button is released over itself and still enabled.
        Button& b = m_buttons[static_cast<size_t>(pressed)];
        if (HitButton(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) == pressed &&
            (b.state & TBSTATE_ENABLED)) {
            // Toggled before the command is sent, so the handler reads the new state.
            if (b.style & TBSTYLE_CHECK) b.state ^= TBSTATE_CHECKED;
            // The bar is not touched after this call, whose handler may change its buttons or
            // close the window. The command carries the bar's handle in lParam to tell it from a
            // menu command.
            if (HWND owner = ::GetParent(m_hWnd))
                ::SendMessage(owner, WM_COMMAND, b.id, reinterpret_cast<LPARAM>(m_hWnd));
        }
        return 0;
    }
    default: break;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}
