/*
 * Provides a chart surface that draws into a memory DC and copes with being used before its window
 * exists. Attach must run once the window is there, because it sizes the memory DC; measuring and
 * drawing test that DC first. CalcPlotArea sets the margins that BarIndexAt relies on to turn a
 * mouse position into a bar. Drawing stays in memory until Repaint shows it.
 */
#include "graphs/TechAnalysisWnd.h"

#include <algorithm>

#include "uilib/GraphFrame.h"

namespace {

BOOL g_bTechAnalysisClassRegistered = FALSE;

constexpr int kTitleFontHeight = 15;
// FF_SWISS | DEFAULT_PITCH.
constexpr BYTE kChartPitchAndFamily = 16;

void MakeChartFont(CFont& font, int height, int weight)
{
    font.CreateFont(-height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, kChartPitchAndFamily, "Arial");
}

} // namespace

BEGIN_MESSAGE_MAP(CTechAnalysisWnd, CGraphicsWnd)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CTechAnalysisWnd::CTechAnalysisWnd() : CGraphicsWnd(FALSE)
{
    m_crBack = m_crTop;
    SetBackgroundColors(m_crTop, m_crBottom);
    MakeChartFont(m_LabelFont, m_nLabelFontHeight, FW_NORMAL);
    MakeChartFont(m_TitleFont, kTitleFontHeight, FW_BOLD);
    RegisterWindowClass(nullptr, kClassName, &g_bTechAnalysisClassRegistered, nullptr);
}

CTechAnalysisWnd::~CTechAnalysisWnd() = default;

void CTechAnalysisWnd::Attach(CZEVAProgMngr* programManager)
{
    // The program manager is replaced on every call, but the rest runs once; a call before the
    // window exists leaves it for a later one.
    m_pProgMngr = programManager;
    if (m_bAttached || !m_hWnd) return;
    m_bAttached = TRUE;
    ResizeMemoryDC(FALSE);
    m_pParentWnd = GetParent();
}

// With the default spacing of 15 and label height of 12, the left margin is at least 45 and the
// top one 27. A 60-pixel text widens the left to 70; a 30-pixel text needs only 40, so 45 stays.
void CTechAnalysisWnd::CalcPlotArea(RECT* rect, const CString& axisText, BOOL withAxes)
{
    if (!rect) return;
    GetClientRect(rect);
    if (!withAxes) return;
    const CString& text = axisText.IsEmpty() ? m_strAxisText : axisText;
    int left = 3 * m_nAxisSpacing;
    SIZE size{};
    if (!text.IsEmpty() && m_MemDC.GetSafeHdc()) {
        CFont* old = m_MemDC.SelectObject(&m_LabelFont);
        size = m_MemDC.GetTextExtent(text);
        m_MemDC.SelectObject(old);
    }
    left = std::max(left, static_cast<int>(size.cx) + kLeftLabelRoom);
    rect->left += left;
    rect->top += m_nLabelFontHeight + m_nAxisSpacing;
    rect->right -= m_nAxisSpacing;
    rect->bottom -= m_nAxisSpacing;
}

// Only stores the colours; PaintBack applies them.
void CTechAnalysisWnd::SetBackground(COLORREF top, COLORREF bottom)
{
    m_crTop = top;
    m_crBottom = bottom;
}

void CTechAnalysisWnd::PaintBack(BOOL repaint)
{
    SetBackgroundColors(m_crTop, m_crBottom);
    m_crBack = m_crTop;
    m_bGradient = m_crTop != m_crBottom;
    PaintBackground(repaint);
}

void CTechAnalysisWnd::DrawTitle()
{
    if (!m_MemDC.GetSafeHdc() || m_strTitle.IsEmpty()) return;
    CRect r;
    GetClientRect(&r);
    r.top += 2;
    const int mode = m_MemDC.SetBkMode(TRANSPARENT);
    CFont* old = m_MemDC.SelectObject(&m_TitleFont);
    m_MemDC.DrawText(m_strTitle, &r, DT_CENTER | DT_TOP | DT_SINGLELINE);
    m_MemDC.SelectObject(old);
    m_MemDC.SetBkMode(mode);
}

void CTechAnalysisWnd::SetBarTimes(const LONGLONG* times, int count)
{
    if (times && count > 0)
        m_BarTimes.assign(times, times + count);
    else
        m_BarTimes.clear();
}

void CTechAnalysisWnd::DrawFrame(stGraphFrame& frame)
{
    if (!m_MemDC.GetSafeHdc()) return;
    // This overwrites the caller's fonts with a pointer into this window.
    for (stGraphAxis& axis : frame.Axes)
        axis.Font = &m_LabelFont;
    DrawChartFrame(&m_MemDC, frame);
}

// The margins come from the stored axis text, so the chart must be drawn with that text for hits
// to match. With a plot from 45 to 445 and 100 bars, x = 145 gives 100 * 100 / 400 = bar 25.
int CTechAnalysisWnd::BarIndexAt(int x, int bars)
{
    if (bars < 1) return -1;
    RECT plot{};
    CalcPlotArea(&plot, CString(), TRUE);
    const int width = plot.right - plot.left;
    if (width <= 0 || x < plot.left || x >= plot.right) return -1;
    return std::min(bars - 1, static_cast<int>(static_cast<double>(x - plot.left) * bars / width));
}

void CTechAnalysisWnd::Repaint()
{
    if (!m_hWnd) return;
    Invalidate(FALSE);
    UpdateWindow();
}

void CTechAnalysisWnd::OnMouseMove(UINT flags, CPoint point)
{
    CWnd* parent = m_pParentWnd ? m_pParentWnd : GetParent();
    if (!parent || !parent->GetSafeHwnd()) {
        Default();
        return;
    }
    // Converted by way of the screen: a child at (100, 50) in its parent turns (10, 20) into (110,
    // 70).
    CPoint at = point;
    ClientToScreen(&at);
    parent->ScreenToClient(&at);
    parent->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(at.x, at.y));
}
