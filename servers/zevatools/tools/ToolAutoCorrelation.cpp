/*
 * Loads the closes of the chosen symbol and draws their autocorrelation by lag. A symbol change
 * leads through OnSymbolChange to LoadData, which hands the closes to the graph window and then
 * sets the lag count; SetMaxLag computes the coefficients and draws them into the memory DC.
 * Moving the slider repeats only that last part on the closes the window has kept. The mouse goes
 * the other way: the window turns x into a lag and sends it to the tool, which writes the
 * coefficient below the curve.
 */
#include "servers/zevatools/tools/ToolAutoCorrelation.h"

#include <algorithm>
#include <vector>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/base/SafeArray.h"
#include "foundation/programs/TViewRequest.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/WinMessages.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/tools/AutoCorrelationMath.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr int kAutoCorrelationKind = 10;
// Added to the graph's own margin of 5, so the text ends 10 pixels from the right edge.
constexpr int kTextInset = 5;
BOOL g_bAutoCorrelationRegistered = FALSE;

} // namespace

// ---- the curve ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAutoCorrelationWnd, CGraphicsWnd)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CAutoCorrelationWnd::CAutoCorrelationWnd() : CGraphicsWnd(TRUE)
{
    RegisterWindowClass(nullptr, "CAutoCorrelationWnd", &g_bAutoCorrelationRegistered, nullptr);
    m_crText = RGB(255, 255, 255);
}

// The window owns both arrays. The tool's m_pCloses is borrowed from the loaded data and is not
// freed by the tool.
CAutoCorrelationWnd::~CAutoCorrelationWnd()
{
    DeleteArray(&m_pCloses);
    DeleteArray(&m_pCoefs);
}

void CAutoCorrelationWnd::SetData(const double* closes, int n)
{
    // Cleared first so that a failed allocation cannot leave the old count beside a missing array.
    // The coefficients stay those of the old closes until SetMaxLag runs.
    m_nCloses = 0;
    DeleteArray(&m_pCloses);
    if (!closes || n < 1 || !AllocDoubleArray(&m_pCloses, n, 0)) return;
    m_nCloses = n;
    std::reverse_copy(closes, closes + n, m_pCloses);
}

void CAutoCorrelationWnd::SetMaxLag(int lags)
{
    m_nLags = lags;
    DeleteArray(&m_pCoefs);
    if (lags < 1 || !AllocDoubleArray(&m_pCoefs, lags, 0)) return;
    CalculateCorrelations();
}

void CAutoCorrelationWnd::CalculateCorrelations()
{
    // The :: reaches the free function, which the member of the same name hides. When it fails,
    // the earlier picture stays.
    if (::CalculateCorrelations(m_pCloses, m_nCloses, m_pCoefs, m_nLags)) DrawGraph();
}

double CAutoCorrelationWnd::GetCorrelation(int lag) const
{
    if (!m_pCoefs || m_nLags < 1) return 0.0;
    return m_pCoefs[std::clamp(lag, 0, m_nLags - 1)];
}

void CAutoCorrelationWnd::DrawGraph()
{
    if (!m_hWnd || !m_pCoefs || m_nLags < 1) return;
    if (!m_bMemDCCreated) ResizeMemoryDC(FALSE);
    PaintBackground(FALSE);
    CRect inner;
    GetClientRect(&inner);
    inner.DeflateRect(m_nMargin, m_nMargin);
    double minimum = 1.7976931348623157e308;
    double maximum = -1.7976931348623157e308;
    GetMinMax(m_pCoefs, m_pCoefs + m_nLags, &minimum, &maximum, -1);
    CDC& dc = m_MemDC;
    dc.SetTextColor(m_crText);
    const int previousMode = dc.SetBkMode(TRANSPARENT);

    CString lagRange, correlationRange;
    lagRange.Format("Lag Range: 0 to %i", m_nLags - 1);
    correlationRange.Format("Correlation Range: %0.4g%% to %0.4g%%", maximum * 100, minimum * 100);
    CRect text(inner.left, inner.top, inner.right, inner.top);
    // DT_CALCRECT only measures. The longer text sets the rectangle, which is then moved to the
    // right edge and used for both lines.
    dc.DrawText(correlationRange, &text, DT_RIGHT | DT_SINGLELINE | DT_CALCRECT);
    text.OffsetRect(inner.right - kTextInset - text.right, inner.top - text.top);
    dc.DrawText(lagRange, &text, DT_RIGHT | DT_SINGLELINE);
    text.OffsetRect(0, text.Height());
    dc.DrawText(correlationRange, &text, DT_RIGHT | DT_SINGLELINE);
    dc.SetBkMode(previousMode);

    // Pixels per lag: 400 pixels for 200 lags give 2, so lag 50 lies 100 right of the inner edge.
    // OnMouseMove uses the same scale to turn x back into a lag.
    m_dHScale = static_cast<double>(inner.Width()) / m_nLags;
    m_Points.resize(static_cast<size_t>(m_nLags));
    for (int k = 0; k < m_nLags; ++k)
        m_Points[static_cast<size_t>(k)] =
            POINT{inner.left + static_cast<int>(k * m_dHScale),
                  CorrelationToY(m_pCoefs[k], minimum, inner.top, inner.bottom)};
    CPen curve(PS_SOLID, 1, kCurveColor);
    CPen zero(PS_SOLID, 1, kZeroLineColor);
    CPen* previous = dc.SelectObject(&curve);
    dc.Polyline(m_Points.data(), m_nLags);
    dc.SelectObject(&zero);
    // Uses the same minimum and edges as the curve, or the line would not mark the curve's zero.
    const int y0 = CorrelationToY(0.0, minimum, inner.top, inner.bottom);
    dc.MoveTo(inner.left - m_nMargin, y0);
    dc.LineTo(inner.right + m_nMargin, y0);
    // The old pen goes back before curve and zero are destroyed at the end of the function, as a
    // GDI pen must not be deleted while selected.
    dc.SelectObject(previous);
    Invalidate(FALSE);
    UpdateWindow();
}

void CAutoCorrelationWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_pOwnerWnd || !m_pOwnerWnd->GetSafeHwnd()) {
        CGraphicsWnd::OnMouseMove(nFlags, point);
        return;
    }
    const int lag = LagAtX(point.x, m_nMargin, m_dHScale, m_nLags);
    m_pOwnerWnd->SendMessage(UM_CONTROLMOUSEMOVE, static_cast<WPARAM>(lag), 0);
}

// ---- the tool -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToolAutoCorrelation, CToolsBase)
ON_CONTROL(CBN_SELCHANGE, IDC_TOOL_SYMBOL_BOX, &CToolAutoCorrelation::OnSymbolSelChange)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CToolAutoCorrelation::OnGraphMouse)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CToolAutoCorrelation::OnPortfolioNotice)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CToolAutoCorrelation::OnPortfolioNotice)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CToolAutoCorrelation::OnPortfolioNotice)
ON_COMMAND(ID_GRAPH_SAVE, &CToolAutoCorrelation::OnSaveGraph)
ON_COMMAND(ID_GRAPH_PRINT, &CToolAutoCorrelation::OnPrintGraph)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CToolAutoCorrelation, CToolsBase)
ON_EVENT(CToolAutoCorrelation, IDC_AC_SLIDER, DISPID_QXSLIDEREVENTS_Position, OnLagPosition, VTS_I4)
ON_EVENT(CToolAutoCorrelation, IDC_AC_SLIDER, DISPID_QXSLIDEREVENTS_StopSliding, OnLagStopSliding, VTS_NONE)
END_EVENTSINK_MAP()

CToolAutoCorrelation::CToolAutoCorrelation()
    : CToolsBase(IDD_TOOL_AUTO_CORRELATION, kAutoCorrelationKind, nullptr)
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
}

CToolAutoCorrelation::~CToolAutoCorrelation() = default;

void CToolAutoCorrelation::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AC_GRAPH, m_Graph);
    DDX_Control(pDX, IDC_TOOL_SYMBOL_BOX, m_SymbolBox);
    DDX_Control(pDX, IDC_AC_DETAILS, m_Details);
    DDX_Control(pDX, IDC_AC_SLIDER, m_Slider);
    DDX_Control(pDX, IDC_AC_DETAILS_LABEL, m_DetailsLabel);
    DDX_Control(pDX, IDC_TOOL_SYMBOL_LABEL, m_SymbolLabel);
    DDX_Control(pDX, IDC_AC_MAXLAG_LABEL, m_MaxLagLabel);
}

int CToolAutoCorrelation::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                                 CCOMContainer* container, RECT* clientRect)
{
    // A second call must not push the controls into the face lists again.
    if (m_bCreated == 1) return 1;
    CRect client;
    if (CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client) != 1) return 0;
    if (clientRect) *clientRect = client;
    m_SlidersOnFace.push_back(&m_Slider);
    for (CQXStaticCtrl* label : {&m_DetailsLabel, &m_MaxLagLabel, &m_SymbolLabel})
        m_StaticsOnFace.push_back(label);
    ApplyColorScheme();
    m_Graph.SetPopupMenu(TRUE, IDR_GRAPH_POPUP, this);
    m_Graph.m_pOwnerWnd = this;
    const CSize grow = GetSizeToView(client);
    Layout(grow.cx, grow.cy);
    DrawToolMessage(&m_Graph, kToolSelectSymbol, kToolPromptColor);
    m_bCreated = 1;
    return 1;
}

void CToolAutoCorrelation::Layout(int dx, int dy)
{
    LayOutBelowGraph(&m_Graph,
                     {&m_Slider, &m_MaxLagLabel, &m_DetailsLabel, &m_Details, &m_SymbolLabel, &m_SymbolBox},
                     dx, dy);
}

BOOL CToolAutoCorrelation::ShowTool(int nCmdShow)
{
    // The first show fills the box and loads the symbol before the base class handles the showing.
    if (IsFirstShow(nCmdShow, kHelpContext)) {
        RefillSymbolBox(&m_SymbolBox);
        OnSymbolChange();
    }
    return CToolsBase::ShowTool(nCmdShow);
}

void CToolAutoCorrelation::ResizeTool(int dx, int dy, BOOL repaint)
{
    if (repaint) CToolsBase::ResizeTool(dx, dy, repaint);
    if (!m_Graph.GetSafeHwnd()) return;
    Layout(dx, dy);
    if (!repaint) return;
    // Tested before the path, because a symbol with too few bars has a path too and would
    // otherwise have a curve drawn.
    if (m_bInsufficient)
        DrawToolMessage(&m_Graph, kToolInsufficientData, kToolFailureColor);
    else if (!m_strPath.IsEmpty())
        m_Graph.DrawGraph();
    else
        DrawToolMessage(&m_Graph, kToolSelectSymbol, kToolPromptColor);
}

void CToolAutoCorrelation::OnViewRequest(const TViewRequest* request)
{
    if (TakeRequestedSymbol(&m_SymbolBox, request)) OnSymbolChange();
}

void CToolAutoCorrelation::OnSymbolSelChange()
{
    OnSymbolChange();
}

void CToolAutoCorrelation::OnSymbolChange()
{
    if (TakeSymbolDataPath(&m_SymbolBox, 1, m_strPath)) LoadData();
}

void CToolAutoCorrelation::LoadData()
{
    CToolWaitCursor wait;
    if (!LoadToolData(m_strPath, kLoadEntries, &m_Graph)) return;
    m_Details.SetWindowText("");
    int bars = 0;
    m_pCloses = GetLoadedCloses(&bars);
    // m_nLags carries the lag count of the previous symbol into the new limits; it is -1 on the
    // first load.
    const stAutoCorrelationLimits limits = GetAutoCorrelationLimits(bars, m_nLags);
    m_bInsufficient = limits.insufficient || !m_pCloses;
    if (m_bInsufficient) {
        DrawToolMessage(&m_Graph, kToolInsufficientData, kToolFailureColor);
        return;
    }
    m_Graph.SetData(m_pCloses, bars);
    m_nMaxLag = limits.maxLag;
    SetSliderRange(limits.sliderMin, limits.maxLag);
    m_nLags = limits.lags;
    m_Slider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 0);
    m_Slider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, m_nLags);
    m_Graph.SetMaxLag(m_nLags);
    m_bLoaded = 1;
}

void CToolAutoCorrelation::SetSliderRange(LONG low, LONG high)
{
    if (!m_Slider.GetSafeHwnd()) return;
    // One type byte per argument, joined by literal concatenation; InvokeHelper reads low and high
    // by it, so both must stay 4-byte integers.
    static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
    m_Slider.InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs, low, high);
}

void CToolAutoCorrelation::OnLagPosition(LONG position)
{
    // The check for an unchanged position spares a second calculation when StopSliding reports the
    // lag that Position has already delivered. Before the first usable load m_nMaxLag is 0 and the
    // event is dropped.
    if (position == m_nLags || m_nMaxLag <= 0) return;
    m_nLags = position;
    m_Graph.SetMaxLag(position);
}

void CToolAutoCorrelation::OnLagStopSliding()
{
    LONG position = 0;
    m_Slider.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &position);
    OnLagPosition(position);
}

LRESULT CToolAutoCorrelation::OnGraphMouse(WPARAM wParam, LPARAM)
{
    // m_bLoaded stays 1 when a later symbol has too few bars, so m_bInsufficient is tested as
    // well; the graph still holds the earlier coefficients then.
    if (!m_bLoaded || m_strSymbol.IsEmpty() || m_bInsufficient) return 0;
    const int lag = static_cast<int>(wParam);
    m_Details.SetWindowText(FormatLagText(lag, m_Graph.GetCorrelation(lag), IsLoadedDataIntraday()));
    return 0;
}

LRESULT CToolAutoCorrelation::OnPortfolioNotice(WPARAM, LPARAM)
{
    // Before the first show there is nothing to refresh, as ShowTool fills the box and loads the
    // symbol then.
    if (!m_bFirstShowDone) return 0;
    RefillSymbolBox(&m_SymbolBox);
    OnSymbolChange();
    return 0;
}

void CToolAutoCorrelation::OnSaveGraph()
{
    SaveGraphToFile(&m_Graph);
}

void CToolAutoCorrelation::OnPrintGraph()
{
    CString title;
    GetWindowText(title);
    // The callback draws the curve again through SetMaxLag, which computes from the closes the
    // window has kept, without reading the data file.
    PrintGraph(&m_Graph, title, [this] { m_Graph.SetMaxLag(m_nLags); });
}
