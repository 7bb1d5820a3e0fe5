/*
 * Keeps a scrolling chart picture in a memory device context and adds one narrow strip to it per
 * step. SetLineValue shifts a line's newest value into its previous one, DrawStep joins the two
 * with a segment, and Advance puts the result on screen. PrepareBuffer has to run once the window
 * exists, because DrawStep does nothing without a memory picture. ResetErrorLines empties the
 * slots and refills them through AddLine, so slot numbers held from before must not be reused
 * blindly.
 */
#include "servers/zevaviews/GraphCtrl.h"

#include <algorithm>

#include "foundation/system/COMContainer.h"
#include "interfaces/ISynaptor.h"
#include "platform/core/Com.h"

namespace {

BOOL g_bGraphCtrlRegistered = FALSE;
// Every strip chart of the process draws its vertical grid line on the same steps.
BOOL g_bGridStep = FALSE;

constexpr COLORREF kTestErrorColor = RGB(255, 0, 0);
constexpr COLORREF kEvalErrorColor = RGB(0, 255, 0);
constexpr COLORREF kHighErrorColor = RGB(255, 255, 0);
constexpr int kErrorScale = 110;
constexpr int kMinimumErrorMaximum = 10;

} // namespace

float ReadNetError(ISynaptor* net, HRESULT (STDMETHODCALLTYPE ISynaptor::*get)(void*))
{
    float value = 0.0f;
    // The null test has to come first, as the getter is called through the pointer. The getter
    // receives the address of a float as void*, so only properties that write a float may be
    // passed.
    if (!net || FAILED((net->*get)(&value))) return 0.0f;
    return value;
}

BEGIN_MESSAGE_MAP(CGraphCtrl, CGraphicsWnd)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CGraphCtrl::CGraphCtrl(int capacity)
    : CGraphicsWnd(FALSE), m_Lines(static_cast<size_t>(std::max(capacity, 0))),
      m_nCapacity(std::max(capacity, 0))
{
    RegisterWindowClass(nullptr, "CGraphCtrl", &g_bGraphCtrlRegistered, nullptr);
    m_GridPen.CreatePen(PS_SOLID, 1, kGraphGridColor);
    m_HorzHatch.CreateHatchBrush(HS_HORIZONTAL, kGraphGridColor);
    m_Background.CreateSolidBrush(m_crBack);
}

CGraphCtrl::~CGraphCtrl()
{
    // The window is destroyed here, while the pens, brushes and line table its handlers may use
    // still exist; members are destroyed only after this body ends.
    if (GetSafeHwnd()) DestroyWindow();
}

int CGraphCtrl::AddLine(COLORREF color, int maximum, int minimum)
{
    // One slot stays free: with a capacity of 4 the fourth call finds m_nCount at 3 and is
    // refused. The three error lines therefore need a capacity of at least 4.
    if (m_nCount + 1 >= m_nCapacity) return -1;
    int slot = 0;
    for (int i = 0; i <= m_nCount && i < m_nCapacity; ++i)
        if (!m_Lines[i].used) {
            slot = i;
            break;
        }
    // The structure takes minimum before maximum, the reverse of the parameters. Value and
    // previous start at 0, so a line's first segment starts from the height of 0.
    m_Lines[slot] = TLine{color, minimum, maximum, 0, 0, slot, TRUE};
    ++m_nCount;
    if (GetSafeHwnd()) Invalidate();
    return slot;
}

int CGraphCtrl::SetLineValue(int index, int value)
{
    if (index < 0 || index >= m_nCount) return 0;
    TLine& line = m_Lines[index];
    const int previous = line.value;
    // DrawStep starts the segment at previous, so a new value is due before each step; without one
    // the same segment is drawn again.
    line.previous = previous;
    line.value = value;
    return previous;
}

int CGraphCtrl::FindLine(int key) const
{
    if (m_nCount == 0) return -1;
    for (int slot = 0; slot < m_nCapacity; ++slot)
        if (m_Lines[slot].index == key) return slot;
    return -1;
}

CGraphCtrl::TLine* CGraphCtrl::GetLine(int slot)
{
    return slot >= 0 && slot < m_nCapacity ? &m_Lines[slot] : nullptr;
}

void CGraphCtrl::SetContextMenu(BOOL enabled, UINT menuId, CWnd* target)
{
    m_bMenuEnabled = enabled;
    m_nMenuId = menuId;
    m_pCommandTarget = target;
}

int CGraphCtrl::ScaledY(const TLine& line, int value, int height) const
{
    // A line without a range is scaled over 1, so a value of 0 lies at the bottom.
    const double range = std::max(line.maximum - line.minimum, 1);
    // With a range of 110 and a height of 200, a value of 55 gives y = 100. A value of 0 gives
    // 200, which the clamp brings back to the last visible row, 199.
    const int y = static_cast<int>(height * (range - value) / range);
    return std::clamp(y, 0, std::max(height - 1, 0));
}

void CGraphCtrl::DrawStep()
{
    if (!m_MemDC.GetSafeHdc()) return;
    CRect client;
    GetClientRect(&client);
    const int right = client.right, height = client.Height();
    // In a client area 200 pixels wide, columns 4 to 199 move to 0 to 195, and columns 196 to 199
    // are then cleared for the new segment.
    m_MemDC.BitBlt(0, 0, right - kGraphStepPixels, height, &m_MemDC, kGraphStepPixels, 0, SRCCOPY);
    const CRect strip(right - kGraphStepPixels, 0, right, height);
    // A hatch brush paints the gaps between its lines in the background colour only in OPAQUE
    // mode; otherwise old pixels would show through the strip.
    m_MemDC.SetBkColor(m_crBack);
    m_MemDC.SetBkMode(OPAQUE);
    if (m_bHorzLines)
        m_MemDC.FillRect(&strip, &m_HorzHatch);
    else
        m_MemDC.FillSolidRect(&strip, m_crBack);
    CPen* oldPen = m_MemDC.SelectObject(&m_GridPen);
    if (m_bVertLines) {
        g_bGridStep = !g_bGridStep;
        if (g_bGridStep) {
            m_MemDC.MoveTo(right - kGraphStepPixels, 0);
            m_MemDC.LineTo(right - kGraphStepPixels, height);
        }
    }
    for (int slot = 0, drawn = 0; slot < m_nCapacity && drawn < m_nCount; ++slot) {
        const TLine& line = m_Lines[slot];
        if (!line.used) continue;
        ++drawn;
        CPen pen(PS_SOLID, 1, line.color);
        m_MemDC.SelectObject(&pen);
        const int y0 = ScaledY(line, line.previous, height), y1 = ScaledY(line, line.value, height);
        m_MemDC.MoveTo(right - kGraphStepPixels - 1, y0);
        // LineTo leaves out its end point, so the last column needs a pixel of its own.
        m_MemDC.LineTo(right - 1, y1);
        // The newest value shows in the last column too.
        m_MemDC.SetPixel(right - 1, y1, line.color);
        // The line's pen is destroyed at the end of this pass and must not be selected in the
        // device context at that moment.
        m_MemDC.SelectObject(&m_GridPen);
    }
    m_MemDC.SelectObject(oldPen);
}

void CGraphCtrl::Advance()
{
    // The picture is updated before the repaint is requested, since UpdateWindow has a pending
    // paint handled at once.
    DrawStep();
    if (GetSafeHwnd()) {
        InvalidateRect(nullptr, FALSE);
        UpdateWindow();
    }
}

void CGraphCtrl::Refresh()
{
    if (!GetSafeHwnd()) return;
    Invalidate(FALSE);
    UpdateWindow();
}

void CGraphCtrl::PrepareBuffer()
{
    if (!GetSafeHwnd()) return;
    // The memory picture is made or remade at the client size, filled with the background.
    ResizeMemoryDC(TRUE);
}

void CGraphCtrl::SetBackgroundColor(COLORREF color)
{
    m_crBack = color;
    m_Background.DeleteObject();
    m_Background.CreateSolidBrush(color);
}

void CGraphCtrl::ResetErrorLines(CCOMContainer* container)
{
    if (m_nCapacity == 0 || m_Lines.empty()) return;
    for (TLine& line : m_Lines)
        line = TLine{};
    m_nCount = 0;
    ISynaptor* net = container ? container->m_pSynaptor : nullptr;
    if (!m_bFixedRange && net) {
        const float testMax = ReadNetError(net, &ISynaptor::get_TestErrorMax);
        const float evalMax = ReadNetError(net, &ISynaptor::get_EvalErrorMax);
        const float high = ReadNetError(net, &ISynaptor::get_HighError);
        // An error maximum of 0.5 gives a scale of 55, while 0.05 gives 5 and is raised to 10, so
        // tiny errors do not fill the chart.
        AddLine(kTestErrorColor, std::max(kMinimumErrorMaximum, static_cast<int>(testMax * kErrorScale)), 0);
        AddLine(kEvalErrorColor, static_cast<int>(evalMax * kErrorScale), 0);
        AddLine(kHighErrorColor, std::max(kMinimumErrorMaximum, static_cast<int>(high * kErrorScale)), 0);
        return;
    }
    for (COLORREF color : {kTestErrorColor, kEvalErrorColor, kHighErrorColor})
        AddLine(color, 10 * m_nRange, 0);
}

void CGraphCtrl::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!m_bMenuEnabled || !m_nMenuId) {
        CWnd::OnContextMenu(pWnd, point);
        return;
    }
    PrepareMenuStyle();
    CWnd* parent = GetParent();
    TrackMenuResource(m_nMenuId, point, parent, static_cast<LPARAM>(m_nMenuCookie),
                      m_pCommandTarget ? m_pCommandTarget : parent);
}
