/*
 * Shows one security's volatility as a coloured surface, time across and span down its rows, with
 * the row of the chosen span and the closing prices drawn over it as lines. Picking a symbol loads
 * its data, has m_Calc compute the matrix and hands that to the plot. The spin control then
 * selects another row without recalculating, and moving the mouse over the plot fills the value
 * list. Drawing and hovering share m_nShown, m_pShownRow and the series pointers, which
 * LoadAndAnalyze must set up first; m_nShown at zero keeps both idle.
 */
#include "servers/zevatools/tools/ToolVolatilityAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "foundation/base/StringHelpers.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/WinMessages.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "uilib/MenuExt.h"
#include "uilib/TGraphLine.h"

namespace {

constexpr int kVolatilityKind = 12;
constexpr const char* kVolatilitySection = "VolatilityAnalysis";
constexpr const char* kSpanValue = "Span";
constexpr int kSpanBuddyStrip = 2;
constexpr double kSpanSpinWidth = 0.7;
constexpr int kOverlayPenWidth = 3;
// FillList repeats these two colours as literals for the rows Volatility and Close, which makes
// the list the legend of the two lines. Change them in both places.
constexpr COLORREF kOverlayColor = RGB(0, 0, 255);
constexpr COLORREF kCloseColor = RGB(255, 255, 0);
constexpr int kVolatilityRow = 11;

// The position of a name is the row number that OnPlotHover passes to SetValue, so inserting or
// moving a name means renumbering there, in FillList and in kVolatilityRow. Rows 4 and 10 never
// receive a value.
const char* const kRowNames[] = {"Date", "Time", "Span", "Value",  "", "Close",
                                 "Open", "High", "Low",  "Volume", "", "Volatility"};

} // namespace

BEGIN_MESSAGE_MAP(CToolVolatilityAnalysis, CToolsBase)
ON_CONTROL(CBN_SELCHANGE, IDC_TOOL_SYMBOL_BOX, &CToolVolatilityAnalysis::OnSymbolSelChange)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CToolVolatilityAnalysis::OnPlotHover)
ON_MESSAGE(UM_SPINDELTA, &CToolVolatilityAnalysis::OnSpanChanged)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CToolVolatilityAnalysis::OnPortfolioNotice)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CToolVolatilityAnalysis::OnPortfolioNotice)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CToolVolatilityAnalysis::OnPortfolioNotice)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CToolVolatilityAnalysis::OnPreparePopup)
ON_COMMAND(ID_GRAPH_SAVE, &CToolVolatilityAnalysis::OnSaveGraph)
ON_COMMAND(ID_GRAPH_PRINT, &CToolVolatilityAnalysis::OnPrintGraph)
END_MESSAGE_MAP()

CToolVolatilityAnalysis::CToolVolatilityAnalysis() : CToolsBase(IDD_TOOL_VOLATILITY, kVolatilityKind, nullptr)
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
}

CToolVolatilityAnalysis::~CToolVolatilityAnalysis() = default;

void CToolVolatilityAnalysis::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VOL_PLOT, m_Plot);
    DDX_Control(pDX, IDC_VOL_LIST, m_List);
    DDX_Control(pDX, IDC_TOOL_SYMBOL_BOX, m_SymbolBox);
    DDX_Control(pDX, IDC_TOOL_SYMBOL_LABEL, m_SymbolLabel);
    DDX_Control(pDX, IDC_VOL_SPAN_LABEL, m_SpanLabel);
    DDX_Control(pDX, IDC_VOL_SPAN, m_SpanDisplay);
    DDX_Control(pDX, IDC_VOL_SPIN, m_Spin);
}

// Returns 1 on success and 0 when the base window can't be created. A repeated call returns 1 at
// once and leaves clientRect untouched. No data is loaded here; that waits for the first ShowTool.
int CToolVolatilityAnalysis::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio,
                                    CZEVAProgMngr* progMngr, CCOMContainer* container, RECT* clientRect)
{
    if (m_bCreated == 1) return 1;
    CRect client;
    if (CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client) != 1) return 0;
    if (clientRect) *clientRect = client;
    m_StaticsOnFace.push_back(&m_SpanLabel);
    m_StaticsOnFace.push_back(&m_SymbolLabel);
    m_RowColoredLists.push_back(&m_List);
    ApplyColorScheme();
    m_Plot.m_crLow = RGB(0, 255, 0);
    m_Plot.m_crHigh = RGB(255, 0, 0);
    m_Plot.m_bSymmetric = FALSE;
    m_Plot.SetPopupMenu(TRUE, IDR_GRAPH_POPUP, this);
    m_nShown = kShownDays;
    m_Spans = TRange<int>(CVolatilityMatrix::kMinSpan, CVolatilityMatrix::kMaxSpan);
    m_Spin.Setup(&m_SpanDisplay, "%0.0f", 1.0, kSpanBuddyStrip, kSpanSpinWidth);
    m_Spin.SetRange(m_Spans.m_Min, m_Spans.m_Max);
    // Restores the span that OnSpanChanged last stored, or the longest one if none was stored. The
    // range is set beforehand so that the position is applied against the right limits.
    m_Spin.SetPos(ReadToolSetting(kVolatilitySection, kSpanValue, CVolatilityMatrix::kMaxSpan));
    FillList();
    const CSize grow = GetSizeToView(client);
    ResizeTool(grow.cx, grow.cy, FALSE);
    DrawPlotMessage(kToolSelectSymbol, kToolPromptColor);
    m_bCreated = 1;
    return 1;
}

void CToolVolatilityAnalysis::FillList()
{
    m_List.InsertColumn(0, "Variable", LVCFMT_RIGHT, 58);
    m_List.InsertColumn(1, "Value", LVCFMT_RIGHT, 69);
    m_List.LockColumnWidth(0, FALSE);
    m_List.LockColumnWidth(1, FALSE);
    for (int row = 0; row < static_cast<int>(std::size(kRowNames)); ++row) {
        COLORREF text = RGB(0, 0, 0), back = GetRowColor(row);
        if (row == 5) back = RGB(255, 255, 0);
        if (row == kVolatilityRow) {
            text = RGB(255, 255, 255);
            back = RGB(0, 0, 255);
        }
        m_List.InsertItemWithColors(row, kRowNames[row], text, back);
        m_List.SetItemTextWithColors(row, 1, "", text, back);
    }
}

void CToolVolatilityAnalysis::SetValue(int row, const CString& text)
{
    m_List.SetItemText(row, 1, text);
}

// The cast only drops const to reach the list's GetItemText; the list is read, not changed.
CString CToolVolatilityAnalysis::GetValueText(int row) const
{
    return const_cast<CListCtrlExt&>(m_List).GetItemText(row, 1);
}

// The symbol box is filled and the first analysis run on the first show only; later shows keep the
// current plot.
BOOL CToolVolatilityAnalysis::ShowTool(int nCmdShow)
{
    if (IsFirstShow(nCmdShow, kHelpContext)) {
        RefillSymbolBox(&m_SymbolBox);
        OnSymbolSelected();
    }
    return CToolsBase::ShowTool(nCmdShow);
}

// Create calls this with repaint FALSE to stretch the controls from the template to the view,
// which skips the base class and all redrawing. The list keeps to the right edge and grows in
// height, the small controls follow the bottom right corner, and the plot takes up the growth both
// ways.
void CToolVolatilityAnalysis::ResizeTool(int dx, int dy, BOOL repaint)
{
    if (repaint) CToolsBase::ResizeTool(dx, dy, repaint);
    if (!m_Plot.GetSafeHwnd()) return;
    MoveAndGrowChild(&m_List, dx, 0, 0, dy);
    for (CWnd* w :
         {static_cast<CWnd*>(&m_SpanDisplay), static_cast<CWnd*>(&m_SpanLabel),
          static_cast<CWnd*>(&m_SymbolLabel), static_cast<CWnd*>(&m_Spin), static_cast<CWnd*>(&m_SymbolBox)})
        MoveAndGrowChild(w, dx, dy, 0, 0);
    MoveAndGrowChild(&m_Plot, 0, 0, dx, dy);
    // The overlay lines are painted into this memory DC, so it has to get its new size before
    // anything below draws.
    m_Plot.ResizeMemoryDC(FALSE);
    Invalidate(FALSE);
    if (!repaint) return;
    // Three states are told apart: no symbol taken yet, a finished analysis, and a failed one,
    // whose last message is drawn again.
    if (m_strPath.IsEmpty())
        DrawPlotMessage(kToolSelectSymbol, kToolPromptColor);
    else if (m_nShown > 0)
        DrawVolatilityOverlay(TRUE);
    else
        DrawPlotMessage(m_strMessage, kToolFailureColor);
}

void CToolVolatilityAnalysis::OnViewRequest(const TViewRequest* request)
{
    if (TakeRequestedSymbol(&m_SymbolBox, request)) OnSymbolSelected();
}

void CToolVolatilityAnalysis::OnSymbolSelChange()
{
    OnSymbolSelected();
}

void CToolVolatilityAnalysis::OnSymbolSelected()
{
    m_SymbolBox.SetFocus();
    // Works on a copy, so m_strPath still names the former symbol when no path is taken.
    CString path = m_strPath;
    if (!TakeSymbolDataPath(&m_SymbolBox, 1, path)) return;
    const CZEVAPortfolioInvestment* investment = m_nInvestment >= 0 ? GetInvestment(m_nInvestment) : nullptr;
    // Four decimals for security type 4 and OTC issues, otherwise two, also when the symbol has no
    // investment in the portfolio.
    m_nDecimals = investment && (investment->SecurityType == 4 || investment->IsOtc) ? 4 : 2;
    m_strPath = path;
    LoadAndAnalyze(path);
}

void CToolVolatilityAnalysis::DrawPlotMessage(const CString& text, COLORREF color)
{
    m_strMessage = text;
    DrawToolMessage(&m_Plot, text, color);
}

void CToolVolatilityAnalysis::LoadAndAnalyze(const CString& path)
{
    CToolWaitCursor wait;
    // Cleared before the first possible return, so that after a failure OnPlotHover and
    // DrawVolatilityOverlay don't use the former symbol's results.
    m_nShown = 0;
    m_pShownRow = nullptr;
    if (InitDataHandlers() != 1) return;
    m_Spans = TRange<int>(CVolatilityMatrix::kMinSpan, CVolatilityMatrix::kMaxSpan);
    CString failure;
    // Asks for the entries skipped below plus kShownDays, which leaves kShownDays columns to show
    // when the full count is loaded.
    if (!LoadToolData(path, m_Spans.m_Max + 1 + kShownDays, &failure)) {
        if (!failure.IsEmpty()) DrawPlotMessage(failure, kToolFailureColor);
        return;
    }
    IData* data = m_COMContainer.m_pData;
    // Starting from zero sends a failed get_Entries into the branch for too few entries.
    int entries = 0;
    data->get_Entries(&entries);
    if (entries <= 24) {
        CString text;
        text.Format("Analysis requires a\nminimum of 25 entries\nOnly %i entries loaded", entries);
        DrawPlotMessage(text, kToolFailureColor);
        return;
    }
    m_bIntraday = IsLoadedDataIntraday();
    // The leading entries serve only as history for the longest span. Moving every series pointer
    // past them makes index 0 the first shown column, so one column number fits the matrix, the
    // prices and the times.
    const int skip = m_Spans.m_Max + 1;
    // Yields null when the getter fails or has no array; the users of these pointers test for that
    // and show "na" or omit the line. The pointers refer to the data object's own arrays, not to
    // copies.
    const auto series = [data, skip](HRESULT (IData::*get)(void**)) -> const double* {
        void* p = nullptr;
        if (FAILED((data->*get)(&p)) || !p) return nullptr;
        return static_cast<const double*>(p) + skip;
    };
    const LONGLONG* times = GetLoadedTimes();
    m_pTimes = times ? times + skip : nullptr;
    m_pClose = series(&IData::get_ClosePtr);
    m_pOpen = series(&IData::get_OpenPtr);
    m_pHigh = series(&IData::get_HighPtr);
    m_pLow = series(&IData::get_LowPtr);
    m_pVolume = series(&IData::get_VolumePtr);
    if (!m_Calc.CalculateFromData(&m_COMContainer, m_Spans)) {
        DrawPlotMessage(m_Calc.m_bIndex
                            ? "This is an Index\nCannot Perform Complex Volatility\nAnalysis on Indexes"
                            : "Error Analyzing Data\nFailed to Perform Complex Volatility Analysis",
                        kToolFailureColor);
        return;
    }
    // With a longest span of 50 and 300 entries, 51 are skipped and 249 columns remain.
    m_nShown = entries - m_Spans.m_Max - 1;
    m_Spin.SetRange(m_Spans.m_Min, m_Spans.m_Max);
    int size = 0, columns = 0;
    TRange<int> range;
    const double* matrix = m_Calc.GetVolatilityMatrix(&size, &columns, &range);
    if (!matrix) return;
    m_Plot.SetData(matrix, size, columns, range.m_Max - range.m_Min + 1, TRUE);
    DrawVolatilityOverlay(FALSE);
}

// Draws the chosen span's row and the closes over the surface. Pass TRUE when lines are already on
// the plot, since redrawing the surface is what removes them; LoadAndAnalyze passes FALSE because
// it has just set new data.
void CToolVolatilityAnalysis::DrawVolatilityOverlay(BOOL redraw)
{
    int size = 0, columns = 0;
    TRange<int> range;
    const double* matrix = m_Calc.GetVolatilityMatrix(&size, &columns, &range);
    if (!matrix || m_nShown < 1) return;
    if (redraw) m_Plot.Draw(FALSE);
    const int span = std::min(static_cast<int>(m_Spin.GetPos()), range.m_Max);
    // Row 0 holds the shortest span: in a range of 5 to 50, span 20 is row 15. The clamp keeps the
    // pointer below inside the matrix.
    const int row = std::clamp(span - range.m_Min, 0, range.m_Max - range.m_Min);
    // Points into the matrix obtained from m_Calc, so it must not be used past the next
    // calculation.
    m_pShownRow = matrix + static_cast<size_t>(row) * static_cast<size_t>(columns);
    CRect client;
    m_Plot.GetClientRect(&client);
    const auto draw = [this, &client](const double* values, COLORREF color) {
        if (!values) return;
        TGraphLine<double> line;
        line.SetSize(values, m_nShown, color);
        line.m_nPenWidth = kOverlayPenWidth;
        line.Draw(&m_Plot.m_MemDC, client, 0.0, 0.0, 0, 0, 0);
    };
    draw(m_pShownRow, kOverlayColor);
    // Drawn last, so the closes lie on top where the lines cross.
    draw(m_pClose, kCloseColor);
    m_Plot.Invalidate(FALSE);
}

CString CToolVolatilityAnalysis::FormatPrice(const double* series, int day) const
{
    if (!series) return "na";
    CString format, text;
    // Builds the format first: with four decimals the doubled percent sign gives "%0.4f", which
    // then formats the price.
    format.Format("%%0.%if", m_nDecimals);
    text.Format(format, series[day]);
    return text;
}

LRESULT CToolVolatilityAnalysis::OnPlotHover(WPARAM wParam, LPARAM)
{
    if (static_cast<int>(wParam) != m_Plot.GetDlgCtrlID() || !m_pClose || !m_pShownRow || m_nShown < 1)
        return 0;
    // The plot's column may lie outside the shown data, and it indexes every series below.
    const int c = std::clamp(m_Plot.m_Hover.nColumn, 0, m_nShown - 1);
    const int r = m_Plot.m_Hover.nRow;
    CString text;
    SetValue(0, m_pTimes ? FormatDate(CTime(m_pTimes[c]), 0) : CString("na"));
    SetValue(1, m_bIntraday && m_pTimes ? FormatTimeOfDay(CTime(m_pTimes[c]), 1, 1) : CString("na"));
    // Reverses the row calculation of DrawVolatilityOverlay: row 15 with a shortest span of 5
    // reads 20.
    text.Format(m_bIntraday ? "%i Bars" : "%i Days", r + m_Spans.m_Min);
    SetValue(2, text);
    text.Format("%0.2f%%", m_Plot.m_Hover.dValue);
    SetValue(3, text);
    SetValue(5, FormatPrice(m_pClose, c));
    SetValue(6, FormatPrice(m_pOpen, c));
    SetValue(7, FormatPrice(m_pHigh, c));
    SetValue(8, FormatPrice(m_pLow, c));
    SetValue(9, m_pVolume ? FormatInt64WithThousands(static_cast<LONGLONG>(m_pVolume[c])) : CString("na"));
    // Belongs to the span chosen with the spin control, while the Value row above shows the cell
    // under the mouse. Only the displayed text is limited to 0 to 100.
    text.Format("%0.2f%%", std::clamp(m_pShownRow[c], 0.0, 100.0));
    SetValue(kVolatilityRow, text);
    return 0;
}

LRESULT CToolVolatilityAnalysis::OnSpanChanged(WPARAM wParam, LPARAM)
{
    // The message carries the sender's identifier, so other spin controls are ignored.
    if (static_cast<std::uint64_t>(wParam) != m_Spin.GetIdentifier()) return 0;
    WriteToolSetting(kVolatilitySection, kSpanValue, static_cast<int>(m_Spin.GetPos()));
    DrawVolatilityOverlay(TRUE);
    return 0;
}

// Serves three portfolio messages. Before the first show there is nothing to refresh, as ShowTool
// fills the box itself.
LRESULT CToolVolatilityAnalysis::OnPortfolioNotice(WPARAM, LPARAM)
{
    if (!m_bFirstShowDone) return 0;
    RefillSymbolBox(&m_SymbolBox);
    OnSymbolSelected();
    return 0;
}

LRESULT CToolVolatilityAnalysis::OnPreparePopup(WPARAM wParam, LPARAM lParam)
{
    // The base class prepares the menu first; the command is then taken out of the finished menu.
    CToolsBase::OnPreparePopupMenu(wParam, lParam);
    if (auto* popup = reinterpret_cast<CMenuExt*>(wParam))
        ::DeleteMenu(popup->GetSafeHmenu(), ID_TOOL_ADD_TO_PORTFOLIO, MF_BYCOMMAND);
    return 0;
}

void CToolVolatilityAnalysis::OnSaveGraph()
{
    if (!m_strPath.IsEmpty()) SaveGraphToFile(&m_Plot);
}

void CToolVolatilityAnalysis::OnPrintGraph()
{
    if (m_strPath.IsEmpty()) return;
    CString title;
    GetWindowText(title);
    // The callback lets PrintGraph have the surface and both lines drawn afresh.
    PrintGraph(&m_Plot, title, [this] { DrawVolatilityOverlay(TRUE); });
}
