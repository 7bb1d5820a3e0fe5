// The tech chart in use: the commands of its popup menu, the menu's preparation, the customisation
// dialog's round trip and the cursor that hides over an idle chart.
#include <array>
#include <iterator>
#include <vector>

#include "graphs/AdvGraphTechChartWnd.h"
#include "graphs/CustomizeTechGraphDlg.h"
#include "graphs/GraphHelpers.h"
#include "graphs/GraphsResource.h"
#include "graphs/TechChartMenu.h"
#include "platform/core/WinMessages.h"
#include "portfolio/Investment.h"
#include "uilib/ColorScheme.h"
#include "uilib/MenuExt.h"
#include "uilib/QXMessageBox.h"

namespace {

// The position of Online Resources in the popup once Period is gone.
constexpr int kOnlinePopup = 11;

} // namespace

// The pointer, timer and menu messages meet in this map. Mouse moves restart the idle timer, the
// timer arms cursor hiding, and the cursor handler acts on that state.
BEGIN_MESSAGE_MAP(CAdvGraphTechChartWnd, CGraphicsWnd)
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CAdvGraphTechChartWnd::OnPrepareMenuMessage)
END_MESSAGE_MAP()

BOOL CAdvGraphTechChartWnd::RunCommand(UINT id)
{
    // The table of chart choices is tried first and the commands below only if it declines. FALSE
    // lets the hosting dialog try its shared commands.
    if (RunTechChartChoice(*this, m_State, id)) return TRUE;
    switch (id) {
    case ID_TC_DRAGLINES: ToggleDragLine(); return TRUE;
    case ID_TC_CUSTOMIZE: Customize(); return TRUE;
    case ID_BAT_HIDECURSOR: SetHideCursor(!GetHideCursor()); return TRUE;
    default: return FALSE;
    }
}

void CAdvGraphTechChartWnd::ToggleSetting(int& flag, int blocking, LPCSTR valueName)
{
    // A nonzero blocking value shows the message and leaves both the flag and the saved setting
    // unchanged.
    if (blocking) {
        CQXMessageBox::ShowResourceMessage(kInsufficientDataMessage, kToolsCaption, CString(),
                                           static_cast<UINT>(-1), kInsufficientDataCountdown);
        return;
    }
    // Cleared before the redraw, so the oscillator range of the previous selection is not carried
    // over.
    m_dOscMax = m_dOscMin = 0;
    flag = flag == 0 ? 1 : 0;
    SaveSetting(valueName, static_cast<DWORD>(flag));
    if (m_nEntries > 0) UpdateChart();
}

void CAdvGraphTechChartWnd::ToggleDragLine()
{
    // The lines on screen are erased before the flag changes, while the state still matches what
    // is drawn.
    EraseDragLines();
    m_State.ShowDragLine = m_State.ShowDragLine ? FALSE : TRUE;
    SaveSetting("ShowDragLine", static_cast<DWORD>(m_State.ShowDragLine));
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CAdvGraphTechChartWnd::SetGraphType(int type)
{
    // Choosing the current type again neither writes the setting nor redraws.
    if (type == m_State.GraphType) return;
    m_State.GraphType = type;
    SaveSetting("GraphType", static_cast<DWORD>(type));
    UpdateChart();
}

void CAdvGraphTechChartWnd::SetGraphScaling(int scaling)
{
    if (scaling == m_State.GraphScaling) return;
    // Kept because leaving the percent scale matters as much as entering it: 0 to 1 only redraws,
    // while 1 to 2 and 2 to 0 both load again.
    const int previous = m_State.GraphScaling;
    m_State.GraphScaling = scaling;
    SaveSetting("GraphScaling", static_cast<DWORD>(scaling));
    // Percent scaling transforms the loaded values, so it is entered and left by a load.
    if (previous == 2 || scaling == 2)
        LoadData();
    else
        UpdateChart();
}

void CAdvGraphTechChartWnd::SetDataRange(int range)
{
    if (range == m_State.DataRange) return;
    m_State.DataRange = range;
    SaveSetting("DataRange", static_cast<DWORD>(range));
    // Another range needs other bars, so a redraw of the loaded ones would not do.
    LoadData();
}

void CAdvGraphTechChartWnd::SetHideCursor(BOOL hide)
{
    SetHideCursorFlag(hide ? TRUE : FALSE);
    SaveSetting("HideCursor", hide ? 1 : 0);
}

void CAdvGraphTechChartWnd::Customize()
{
    // The dialog edits m_State in place, so the old colours must be copied before it opens to tell
    // afterwards whether they changed.
    const COLORREF oldTop = m_State.GraphTop, oldBottom = m_State.GraphBottom;
    // A cancelled dialog ends here, with nothing saved or loaded again.
    if (!CustomizeTechChart(m_State, kStore, m_pHost ? m_pHost : GetParent())) return;
    if (m_State.GraphTop != oldTop || m_State.GraphBottom != oldBottom) {
        m_crBackTop = m_State.GraphTop;
        m_crBackBottom = m_State.GraphBottom;
        RefreshChart(TRUE);
    }
    SaveSettings();
    // Indicator settings may have changed too, and the lines are calculated as part of a load.
    LoadData();
}

LRESULT CAdvGraphTechChartWnd::OnPrepareMenuMessage(WPARAM wParam, LPARAM)
{
    OnPrepareMenu(reinterpret_cast<CMenuExt*>(wParam));
    return 0;
}

void CAdvGraphTechChartWnd::OnPrepareMenu(CMenuExt* menu)
{
    if (!menu || !menu->GetSafeHmenu()) return;
    const HMENU popup = menu->GetSafeHmenu();
    if (m_State.ShowDragLine) EraseDragLines();

    CheckTechChartToggles(popup, m_State);
    for (int i = 0; i < 3; ++i) {
        // Zero and negative values both check the first item; a value above 2 checks none of the
        // three.
        const int scaling = m_State.GraphScaling <= 0 ? 0 : m_State.GraphScaling;
        const int type = m_State.GraphType <= 0 ? 0 : m_State.GraphType;
        ::CheckMenuItem(popup, kTechScaleItems[i], MenuCheckFlag(scaling == i));
        ::CheckMenuItem(popup, kTechTypeItems[i], MenuCheckFlag(type == i));
    }
    const int range = m_State.DataRange <= 0 ? 0 : m_State.DataRange;
    for (int i = 0; i < static_cast<int>(std::size(kTechRangeItems)); ++i)
        ::CheckMenuItem(popup, kTechRangeItems[i], MenuCheckFlag(range == i));
    ::CheckMenuItem(popup, ID_TC_DRAGLINES, MenuCheckFlag(m_State.ShowDragLine == 1));

    // When the chart has times, the range items are relabelled as intervals; their command ids
    // stay the same.
    if (m_pTimes)
        for (int i = 0; i < static_cast<int>(std::size(kTechIntervalTexts)); ++i)
            menu->SetItemText(kTechRangeItems[i], kTechIntervalTexts[i]);

    // Graph types 1 and 2 grey the entries at positions 1 to 3 of the raw-values popup; the entry
    // at position 0 is left alone.
    if (m_State.GraphType == 1 || m_State.GraphType == 2)
        if (const HMENU raw = ::GetSubMenu(popup, kTechRawValuesPopup))
            for (UINT position = 1; position <= 3; ++position)
                ::EnableMenuItem(raw, position, MF_BYPOSITION | MF_GRAYED);

    // Removal by position shifts the later items, so it comes after the raw-values popup has been
    // looked up by position and before kOnlinePopup is used, which counts without Period.
    menu->RemoveMenu(kTechPeriodPopup, MF_BYPOSITION);
    menu->RemoveMenu(ID_TC_DATATOFILE, MF_BYCOMMAND);
    if (m_pInvestment) PrepareOnlineResources(popup, kOnlinePopup, *m_pInvestment);
}

void CAdvGraphTechChartWnd::ForwardToHost(UINT message, UINT flags, CPoint point)
{
    if (!m_pHost || !m_pHost->GetSafeHwnd()) return;
    // The point goes through screen coordinates into the host's client area: with the chart's
    // origin at (10, 20) in the host, (5, 5) arrives as (15, 25).
    CPoint at = point;
    ClientToScreen(&at);
    m_pHost->ScreenToClient(&at);
    m_pHost->SendMessage(message, flags, MAKELPARAM(at.x, at.y));
}

void CAdvGraphTechChartWnd::OnMouseMove(UINT flags, CPoint point)
{
    ForwardToHost(WM_MOUSEMOVE, flags, point);
    if (m_bSetup && m_nEntries > 0) {
        RECT plot{};
        GetPlotRect(&plot);
        if (::PtInRect(&plot, point) && m_State.ShowDragLine == 1) {
            DrawDragLines(plot, point);
            Invalidate(FALSE);
            UpdateWindow();
        }
    }
    // A move makes the cursor visible again and restarts the countdown. SetTimer with the same id
    // replaces the running timer, so the cursor hides only after kCursorIdleMs without movement.
    SetCursorHideArmed(FALSE);
    SetTimer(kCursorTimer, kCursorIdleMs, nullptr);
}

BOOL CAdvGraphTechChartWnd::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message)
{
    // Hiding needs both the idle state and the user's setting. TRUE ends the handling here, as the
    // default would put a cursor back.
    if (GetCursorHideArmed() && GetHideCursor()) {
        ::SetCursor(nullptr);
        return TRUE;
    }
    return CGraphicsWnd::OnSetCursor(pWnd, hitTest, message);
}

void CAdvGraphTechChartWnd::OnTimer(UINT_PTR id)
{
    if (id != kCursorTimer) {
        Default();
        return;
    }
    // Windows timers repeat, so this one is stopped to fire once per idle spell.
    KillTimer(kCursorTimer);
    SetCursorHideArmed(TRUE);
    // Hidden directly, since a mouse at rest brings no cursor message that would do it.
    if (GetHideCursor()) ::SetCursor(nullptr);
}

void CAdvGraphTechChartWnd::OnLButtonDown(UINT flags, CPoint point)
{
    // The chart does nothing with the buttons itself; press and release both go to the host in its
    // own coordinates.
    ForwardToHost(WM_LBUTTONDOWN, flags, point);
}

void CAdvGraphTechChartWnd::OnLButtonUp(UINT flags, CPoint point)
{
    ForwardToHost(WM_LBUTTONUP, flags, point);
}
