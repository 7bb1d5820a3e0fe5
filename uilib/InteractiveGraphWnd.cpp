/*
 * Reports mouse moves to the parent, opens a context menu on a right click, and draws day
 * boundaries on a time axis. The window keeps the last mouse position and the menu settings; until
 * a menu is enabled and its id set, a right click goes to the default handling. DrawDaySeparators
 * is independent of the window and works on the DC and axis it is given.
 */
#include "uilib/InteractiveGraphWnd.h"

#include <ctime>

#include "platform/core/WinMessages.h"
#include "platform/gui/Gdi.h"
#include "uilib/DCGuards.h"

namespace {

BOOL g_bInteractiveGraphRegistered = FALSE;
constexpr int kLabelGap = 4;
constexpr int kMinimumTimes = 3;

// The day of the month of a time in local time; 0 when it cannot be converted.
int DayOfMonth(__int64 time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    return localtime_r(&t, &parts) ? parts.tm_mday : 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CInteractiveGraphWnd, CGraphicsWnd)
ON_WM_MOUSEMOVE()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CInteractiveGraphWnd::CInteractiveGraphWnd() : CGraphicsWnd(TRUE)
{
    RegisterWindowClass(nullptr, "CInteractiveGraphWnd", &g_bInteractiveGraphRegistered, nullptr);
}

CInteractiveGraphWnd::~CInteractiveGraphWnd() = default;

void CInteractiveGraphWnd::SetContextMenu(BOOL enabled, int menuId, CWnd* target)
{
    m_bMenuEnabled = enabled;
    m_nContextMenuId = menuId;
    m_pCommandTarget = target;
}

void CInteractiveGraphWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    m_nMouseX = point.x;
    m_nMouseY = point.y;
    PostMousePosition(GetParent(), point);
    CGraphicsWnd::OnMouseMove(nFlags, point);
}

void CInteractiveGraphWnd::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!m_bMenuEnabled || m_nContextMenuId == kNoMenu) {
        CWnd::OnContextMenu(pWnd, point);
        return;
    }
    CWnd* parent = GetParent();
    PrepareMenuStyle();
    TrackMenuResource(static_cast<UINT>(m_nContextMenuId), point, parent, static_cast<LPARAM>(m_nMenuCookie),
                      m_pCommandTarget ? m_pCommandTarget : parent);
}

void DrawDaySeparators(CDC* dc, int left, int top, int right, int bottom, const stGraphAxis& axis)
{
    if (!dc || !dc->GetSafeHdc() || !axis.Times || axis.TimeCount < kMinimumTimes) return;
    CPen pen(axis.GridPenStyle, axis.GridWidth, axis.GridColor);
    // Declared after the pen, so it is destroyed first and restores the DC while the pen still
    // exists; a pen must not be deleted while it is selected.
    CSavedDC saved(dc);
    if (axis.Font) dc->SelectObject(axis.Font);
    dc->SetTextColor(axis.LabelColor);
    dc->SetBkMode(TRANSPARENT);
    CRect digits(left, top, right, bottom);
    dc->DrawText("00", &digits, DT_CALCRECT | DT_SINGLELINE);
    const int digitsWidth = digits.Width(), digitsHeight = digits.Height();

    dc->SelectObject(&pen);
    const double width = right - left;
    // Starting from the first bar's day means that the left edge gets no line of its own.
    int previous = DayOfMonth(axis.Times[0]);
    for (int k = 1; k < axis.TimeCount; ++k) {
        const int day = DayOfMonth(axis.Times[k]);
        if (day == previous) continue;
        previous = day;
        // Bar 30 of 120 on a width of 600 lies 150 pixels from left.
        const int x = left + static_cast<int>(static_cast<double>(k) / axis.TimeCount * width);
        dc->MoveTo(x, bottom);
        dc->LineTo(x, top);
        if (axis.ShowLabels != 1) continue;
        CString label;
        label.Format(day < 10 && day >= 0 ? "0%i" : "%i", day);
        // Half the pen width plus the gap keeps the digits clear of a thick line: a width of 3
        // puts them 5 pixels right of x.
        const int labelLeft = x + axis.GridWidth / 2 + kLabelGap;
        CRect box(labelLeft, bottom - digitsHeight, labelLeft + 2 * digitsWidth, bottom);
        dc->DrawText(label, &box, DT_SINGLELINE);
    }
}
