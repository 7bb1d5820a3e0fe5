// The tech chart in use: the commands of its popup menu, the menu's preparation, the customisation
// dialog's round trip and the cursor that hides over an idle chart.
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

using TechWnd = CAdvGraphTechChartWnd;

// A Show flag's command: the flag, the flag that blocks it (none for the grid lines) and its value.
struct TechToggle {
    UINT id;
    int& (*flag)(TechWnd&);
    const int* (*blocking)(const TechWnd&);
    LPCSTR valueName;
};

#define TECH_SHOW(position) [](TechWnd& w) -> int& { return w.m_IndicatorSettings.Selection[position]; }
#define TECH_BLOCK(position)                                                                                 \
    [](const TechWnd& w) -> const int* { return &w.m_InsufficientData.Selection[position]; }
#define TECH_INDICATOR(id, position, name)                                                                   \
    {                                                                                                        \
        id, TECH_SHOW(position), TECH_BLOCK(position), name                                                  \
    }

const TechToggle kTechToggles[] = {
    TECH_INDICATOR(ID_TC_CLOSE, IND_CLOSE, "ShowClose"),
    TECH_INDICATOR(ID_TC_OPEN, IND_OPEN, "ShowOpen"),
    TECH_INDICATOR(ID_TC_HIGH, IND_HIGH, "ShowHigh"),
    TECH_INDICATOR(ID_TC_LOW, IND_LOW, "ShowLow"),
    TECH_INDICATOR(ID_TC_VOLUME, IND_VOLUME, "ShowVolume"),
    TECH_INDICATOR(ID_TC_MA1, kTechMA1, "ShowMA1"),
    TECH_INDICATOR(ID_TC_MA2, kTechMA2, "ShowMA2"),
    {ID_TC_MA3, [](TechWnd& w) -> int& { return w.m_bShowMA3; },
     [](const TechWnd& w) -> const int* { return &w.m_bMA3Insufficient; }, "ShowMA3"},
    TECH_INDICATOR(ID_TC_AROON, kTechAroon, "ShowAO"),
    TECH_INDICATOR(ID_TC_AVGTRUERANGE, kTechAvgTrueRange, "ShowAvgTrueRange"),
    TECH_INDICATOR(ID_TC_BBANDS, kTechBollinger, "ShowBBands"),
    TECH_INDICATOR(ID_TC_CHAIKIN, kTechChaikin, "ShowChaikinsVolatility"),
    {ID_TC_DAYSRANGE, [](TechWnd& w) -> int& { return w.m_bShowDaysPerctRange; },
     [](const TechWnd& w) -> const int* { return &w.m_bDaysRangeInsufficient; }, "ShowShowDaysPerctRange"},
    TECH_INDICATOR(ID_TC_MACD, kTechMACD, "ShowMACD"),
    TECH_INDICATOR(ID_TC_MACDH, kTechMACDH, "ShowMACDH"),
    TECH_INDICATOR(ID_TC_MASSINDEX, kTechMassIndex, "ShowMassIndex"),
    TECH_INDICATOR(ID_TC_MEDIANPRICE, kTechMedianPrice, "ShowMedianPrice"),
    TECH_INDICATOR(ID_TC_MFI, kTechMoneyFlowIndex, "ShowMoneyFlowIndex"),
    TECH_INDICATOR(ID_TC_RSI, kTechRSI, "ShowRSI"),
    TECH_INDICATOR(ID_TC_STOCHASTIC, kTechStochastic, "ShowStochOsc"),
    TECH_INDICATOR(ID_TC_ZIGZAG, kTechZigZag, "ShowZigZag"),
    {ID_TC_HLINES, [](TechWnd& w) -> int& { return w.m_bHLines; }, nullptr, "HLines"},
    {ID_TC_VLINES, [](TechWnd& w) -> int& { return w.m_bVLines; }, nullptr, "VLines"},
};

#undef TECH_INDICATOR
#undef TECH_BLOCK
#undef TECH_SHOW

// The position of Online Resources in the popup once Period is gone.
constexpr int kOnlinePopup = 11;

// The two entries that are not one line's colour each.
constexpr int kBBLinesEntry = 10;
constexpr int kDragLinesEntry = 27;

// The colour members in the order of the names (the BB Lines entry is the lower band's).
std::vector<COLORREF*> ColorFields(TechWnd& w)
{
    TGraphLine<double>* lines = w.m_IndicatorLines;
    return {&w.m_CloseLine.m_crColor,
            &w.m_OpenLine.m_crColor,
            &w.m_LowLine.m_crColor,
            &w.m_HighLine.m_crColor,
            &w.m_VolumeLine.m_crColor,
            &lines[kLineMA1].m_crColor,
            &lines[kLineMA2].m_crColor,
            &lines[kLineMA3].m_crColor,
            &lines[kLineAroon].m_crColor,
            &lines[kLineAvgTrueRange].m_crColor,
            &lines[kLineLowerBand].m_crColor,
            &lines[kLineChaikin].m_crColor,
            &lines[kLineDaysRange].m_crColor,
            &lines[kLineMACD].m_crColor,
            &lines[kLineMACDH].m_crColor,
            &lines[kLineMassIndex].m_crColor,
            &lines[kLineMedianPrice].m_crColor,
            &lines[kLineMoneyFlowIndex].m_crColor,
            &lines[kLineRSI].m_crColor,
            &lines[kLineStochastic].m_crColor,
            &lines[kLineZigZag].m_crColor,
            &w.m_crVolUp,
            &w.m_crVolDown,
            &w.m_crVolNoChange,
            &w.m_crCandleUp,
            &w.m_crCandleDown,
            &w.m_crGridLines,
            &w.m_crDragLines,
            &w.m_crGraphTop,
            &w.m_crGraphBottom};
}

} // namespace

const char* const kTechChartColorNames[kTechChartColorCount] = {"Close",
                                                                "Open",
                                                                "Low",
                                                                "High",
                                                                "Volume",
                                                                "MA 1",
                                                                "MA 2",
                                                                "MA 3",
                                                                "Aroon Oscillator",
                                                                "Avg True Range",
                                                                "BB Lines",
                                                                "Chaikins Volatility",
                                                                "Day's %Range",
                                                                "MACD",
                                                                "MACDH",
                                                                "Mass Index",
                                                                "Median Price",
                                                                "Money Flow Index",
                                                                "RSI",
                                                                "Stoch Oscillator",
                                                                "Zig Zag",
                                                                "Volume Up",
                                                                "Volume Down",
                                                                "Volume No Change",
                                                                "Candlestick Up",
                                                                "Candlestick Down",
                                                                "Grid Lines",
                                                                "Drag Lines",
                                                                "Graph Top",
                                                                "Graph Bottom"};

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
    for (const TechToggle& t : kTechToggles) {
        if (t.id != id) continue;
        ToggleSetting(t.flag(*this), t.blocking ? *t.blocking(*this) : 0, t.valueName);
        return TRUE;
    }
    int code = 0;
    switch (FindTechMenuChoice(id, &code)) {
    case eTechMenuChoice::Range: SetDataRange(code); return TRUE;
    case eTechMenuChoice::Scale: SetGraphScaling(code); return TRUE;
    case eTechMenuChoice::Type: SetGraphType(code); return TRUE;
    case eTechMenuChoice::None: break;
    }
    switch (id) {
    case ID_TC_DRAGLINES: ToggleDragLine(); return TRUE;
    case ID_TC_CUSTOMIZE: Customize(); return TRUE;
    case ID_BAT_HIDECURSOR: SetHideCursor(!GetHideCursor()); return TRUE;
    default: return FALSE;
    }
}

void CAdvGraphTechChartWnd::ToggleSetting(int& flag, int blocking, LPCSTR valueName)
{
    if (blocking) {
        CQXMessageBox::ShowResourceMessage(kInsufficientDataMessage, kToolsCaption, CString(),
                                           static_cast<UINT>(-1), kInsufficientDataCountdown);
        return;
    }
    m_dOscMax = m_dOscMin = 0;
    flag = flag == 0 ? 1 : 0;
    SaveSetting(valueName, static_cast<DWORD>(flag));
    if (m_nEntries > 0) UpdateChart();
}

void CAdvGraphTechChartWnd::ToggleDragLine()
{
    EraseDragLines();
    m_bShowDragLine = m_bShowDragLine ? FALSE : TRUE;
    SaveSetting("ShowDragLine", static_cast<DWORD>(m_bShowDragLine));
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CAdvGraphTechChartWnd::SetGraphType(int type)
{
    if (type == m_nGraphType) return;
    m_nGraphType = type;
    SaveSetting("GraphType", static_cast<DWORD>(type));
    UpdateChart();
}

void CAdvGraphTechChartWnd::SetGraphScaling(int scaling)
{
    if (scaling == m_nGraphScaling) return;
    const int previous = m_nGraphScaling;
    m_nGraphScaling = scaling;
    SaveSetting("GraphScaling", static_cast<DWORD>(scaling));
    // Percent scaling transforms the loaded values, so it is entered and left by a load.
    if (previous == 2 || scaling == 2)
        LoadData();
    else
        UpdateChart();
}

void CAdvGraphTechChartWnd::SetDataRange(int range)
{
    if (range == m_nDataRange) return;
    m_nDataRange = range;
    SaveSetting("DataRange", static_cast<DWORD>(range));
    LoadData();
}

void CAdvGraphTechChartWnd::SetHideCursor(BOOL hide)
{
    SetHideCursorFlag(hide ? TRUE : FALSE);
    SaveSetting("HideCursor", hide ? 1 : 0);
}

void CAdvGraphTechChartWnd::Customize()
{
    std::vector<CString> names(std::begin(kTechChartColorNames), std::end(kTechChartColorNames));
    const std::vector<COLORREF*> fields = ColorFields(*this);
    std::vector<COLORREF> colors;
    for (COLORREF* field : fields)
        colors.push_back(*field);
    colors[kDragLinesEntry] = InvertColor(m_crDragLines);

    TTupleInfo<double> record(m_IndicatorSettings);
    record.m_TupleStats = TTupleStats<double>();
    int ma3Period = m_nMA3Period;
    int ma3Type = m_nMA3Type;
    stTechGraphCustomizeData data{&names, &colors, &record, &ma3Period, &ma3Type, &m_bShowZigZagAngle};
    CCustomizeTechGraphDlg dialog(&data, m_pHost ? m_pHost : GetParent());
    dialog.m_nLineWidth = m_nPenWidth;
    dialog.m_nVolumeFillRule = m_nVolumeFillRule;
    if (dialog.DoModal() != IDOK) return;

    m_IndicatorSettings = record;
    m_nMA3Period = ma3Period;
    m_nMA3Type = ma3Type;
    m_nVolumeFillRule = dialog.m_nVolumeFillRule;
    SetPenWidth(dialog.m_nLineWidth);
    const COLORREF oldTop = m_crGraphTop, oldBottom = m_crGraphBottom;
    for (size_t i = 0; i < fields.size(); ++i)
        *fields[i] = colors[i];
    m_IndicatorLines[kLineUpperBand].m_crColor = colors[kBBLinesEntry];
    m_crDragLines = InvertColor(colors[kDragLinesEntry]);
    if (m_crGraphTop != oldTop || m_crGraphBottom != oldBottom) {
        m_crBackTop = m_crGraphTop;
        m_crBackBottom = m_crGraphBottom;
        RefreshChart(TRUE);
    }
    SaveSettings();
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
    if (m_bShowDragLine) EraseDragLines();

    for (const TechToggle& t : kTechToggles)
        ::CheckMenuItem(popup, t.id, MenuCheckFlag(t.flag(*this) == 1));
    for (int i = 0; i < 3; ++i) {
        const int scaling = m_nGraphScaling <= 0 ? 0 : m_nGraphScaling;
        const int type = m_nGraphType <= 0 ? 0 : m_nGraphType;
        ::CheckMenuItem(popup, kTechScaleItems[i], MenuCheckFlag(scaling == i));
        ::CheckMenuItem(popup, kTechTypeItems[i], MenuCheckFlag(type == i));
    }
    const int range = m_nDataRange <= 0 ? 0 : m_nDataRange;
    for (int i = 0; i < static_cast<int>(std::size(kTechRangeItems)); ++i)
        ::CheckMenuItem(popup, kTechRangeItems[i], MenuCheckFlag(range == i));
    ::CheckMenuItem(popup, ID_TC_DRAGLINES, MenuCheckFlag(m_bShowDragLine == 1));

    for (const TechToggle& t : kTechToggles)
        if (t.blocking && t.id != ID_TC_CLOSE)
            ::EnableMenuItem(popup, t.id, MF_BYCOMMAND | (*t.blocking(*this) == 0 ? MF_ENABLED : MF_GRAYED));

    if (m_pTimes)
        for (int i = 0; i < static_cast<int>(std::size(kTechIntervalTexts)); ++i)
            menu->SetItemText(kTechRangeItems[i], kTechIntervalTexts[i]);

    if (m_nGraphType == 1 || m_nGraphType == 2)
        if (const HMENU raw = ::GetSubMenu(popup, kTechRawValuesPopup))
            for (UINT position = 1; position <= 3; ++position)
                ::EnableMenuItem(raw, position, MF_BYPOSITION | MF_GRAYED);

    menu->RemoveMenu(kTechPeriodPopup, MF_BYPOSITION);
    menu->RemoveMenu(ID_TC_DATATOFILE, MF_BYCOMMAND);
    if (m_pInvestment) PrepareOnlineResources(popup, kOnlinePopup, *m_pInvestment);
}

void CAdvGraphTechChartWnd::ForwardToHost(UINT message, UINT flags, CPoint point)
{
    if (!m_pHost || !m_pHost->GetSafeHwnd()) return;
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
        if (::PtInRect(&plot, point) && m_bShowDragLine == 1) {
            DrawDragLines(plot, point);
            Invalidate(FALSE);
            UpdateWindow();
        }
    }
    SetCursorHideArmed(FALSE);
    SetTimer(kCursorTimer, kCursorIdleMs, nullptr);
}

BOOL CAdvGraphTechChartWnd::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message)
{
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
    KillTimer(kCursorTimer);
    SetCursorHideArmed(TRUE);
    if (GetHideCursor()) ::SetCursor(nullptr);
}

void CAdvGraphTechChartWnd::OnLButtonDown(UINT flags, CPoint point)
{
    ForwardToHost(WM_LBUTTONDOWN, flags, point);
}

void CAdvGraphTechChartWnd::OnLButtonUp(UINT flags, CPoint point)
{
    ForwardToHost(WM_LBUTTONUP, flags, point);
}
