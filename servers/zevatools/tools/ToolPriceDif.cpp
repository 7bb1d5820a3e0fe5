/*
 * Shows how price changes over a chosen number of bars are distributed, as a histogram with a
 * hover text. A new symbol, a new period and the percent check each lead to LoadData, which reads
 * the closes of m_strPath again, computes the changes into m_pChanges and hands the usable part to
 * the histogram. Cutting outliers is the exception: it is a flag of the histogram and needs only a
 * redraw. The three choices are stored as they change and read back in Create. Until Create has
 * set m_bCreated, the period and percent handlers do nothing.
 */
#include "servers/zevatools/tools/ToolPriceDif.h"

#include "foundation/base/NumberFormat.h"
#include "foundation/base/SafeArray.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "interfaces/_DQXCheck.h"
#include "platform/core/WinMessages.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/tools/PriceDifMath.h"
#include "uilib/MenuExt.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr int kPriceDifKind = 9;
constexpr const char* kRemoveOutliersValue = "RemoveOutliers";
constexpr const char* kPercentChangeValue = "PercentChange";
constexpr const char* kDifPeriodValue = "DifPeriod";
constexpr int kMaxBins = 100;
constexpr int kMinBins = 10;
constexpr int kBinning = 4;
constexpr int kBuddyStrip = 2;
constexpr double kSpinWidthFactor = 0.75;
// Room the change buffer keeps beyond the bars of a load, so that small growth reuses it.
constexpr int kChangeSlack = 100;

} // namespace

BEGIN_MESSAGE_MAP(CToolPriceDif, CToolsBase)
ON_CONTROL(CBN_SELCHANGE, IDC_TOOL_SYMBOL_BOX, &CToolPriceDif::OnSymbolSelChange)
ON_MESSAGE(UM_SPINDELTA, &CToolPriceDif::OnSpinDelta)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CToolPriceDif::OnHistogramMouse)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CToolPriceDif::OnHistogramMenu)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CToolPriceDif::OnPortfolioNotice)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CToolPriceDif::OnPortfolioNotice)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CToolPriceDif::OnPortfolioNotice)
ON_COMMAND(ID_HISTOGRAM_REMOVE_OUTLIERS, &CToolPriceDif::OnRemoveOutliers)
ON_COMMAND(ID_GRAPH_SAVE, &CToolPriceDif::OnSaveGraph)
ON_COMMAND(ID_GRAPH_PRINT, &CToolPriceDif::OnPrintGraph)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CToolPriceDif, CToolsBase)
ON_EVENT(CToolPriceDif, IDC_PD_PERCENT, DISPID_CLICK, OnPercentChange, VTS_NONE)
END_EVENTSINK_MAP()

CToolPriceDif::CToolPriceDif() : CToolsBase(IDD_TOOL_PRICE_DIF, kPriceDifKind, nullptr)
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
}

CToolPriceDif::~CToolPriceDif()
{
    // This class owns the change buffer; LoadData allocates it and replaces it when it grows.
    DeleteArray(&m_pChanges);
}

void CToolPriceDif::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PD_INFO, m_Info);
    DDX_Control(pDX, IDC_PD_PERIOD, m_PeriodDisplay);
    DDX_Control(pDX, IDC_PD_SPIN, m_Spin);
    DDX_Control(pDX, IDC_PD_HISTOGRAM, m_Histogram);
    DDX_Control(pDX, IDC_PD_PERCENT, m_PercentCheck);
    DDX_Control(pDX, IDC_PD_SYMBOL_LABEL, m_SymbolLabel);
    DDX_Control(pDX, IDC_PD_PERIOD_LABEL, m_PeriodLabel);
    DDX_Control(pDX, IDC_TOOL_SYMBOL_BOX, m_SymbolBox);
}

int CToolPriceDif::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                          CCOMContainer* container, RECT* clientRect)
{
    if (m_bCreated == 1) return 1;
    CRect client;
    if (CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client) != 1) return 0;
    if (clientRect) *clientRect = client;
    m_ChecksOnFace.push_back(&m_PercentCheck);
    for (CQXStaticCtrl* label : {&m_Info, &m_PeriodDisplay, &m_SymbolLabel, &m_PeriodLabel})
        m_StaticsOnFace.push_back(label);
    ApplyColorScheme();

    m_Histogram.SetPopupMenu(TRUE, IDR_HISTOGRAM_POPUP, this);
    m_Histogram.SetAutoRange(TRUE, FALSE);
    m_Histogram.SetBinning(TRUE, kMaxBins, kMinBins, kBinning, FALSE);
    m_Histogram.m_bShowBinCount = TRUE;
    m_Histogram.m_pHistogramNotifyWnd = this;
    // Only a stored 1 turns cutting on, while the percent setting below counts any nonzero value
    // as checked.
    m_Histogram.m_bCutOutliers = ReadToolSetting(kPriceDifSection, kRemoveOutliersValue, 1) == 1;
    m_PercentCheck.SetProperty(DISPID_QXCHECK_Check, VT_BOOL,
                               ReadToolSetting(kPriceDifSection, kPercentChangeValue, 1) ? TRUE : FALSE);
    // The display and the range are in place before the stored period is applied, because LoadData
    // uses the position as an offset into the change buffer.
    m_Spin.Setup(&m_PeriodDisplay, "%0.0f", 1.0, kBuddyStrip, kSpinWidthFactor);
    m_Spin.SetRange(1.0, kMaxSpan);
    m_Spin.SetPos(ReadToolSetting(kPriceDifSection, kDifPeriodValue, 1));

    const CSize grow = GetSizeToView(client);
    Layout(grow.cx, grow.cy);
    // Drawn after Layout, so that the prompt is placed in the histogram's final size.
    DrawToolMessage(&m_Histogram, kToolSelectSymbol, kToolPromptColor);
    m_Info.SetCaption("");
    // Set last: if setting the check or the period above raises a notice, its handler returns
    // before it writes a setting or loads data.
    m_bCreated = 1;
    return 1;
}

void CToolPriceDif::Layout(int dx, int dy)
{
    LayOutBelowGraph(
        &m_Histogram,
        {&m_SymbolBox, &m_Info, &m_SymbolLabel, &m_PeriodLabel, &m_PeriodDisplay, &m_Spin, &m_PercentCheck},
        dx, dy);
}

BOOL CToolPriceDif::ShowTool(int nCmdShow)
{
    if (IsFirstShow(nCmdShow, kHelpContext)) {
        // The box is filled first because OnSymbolChange takes the symbol from it.
        RefillSymbolBox(&m_SymbolBox);
        OnSymbolChange();
    }
    return CToolsBase::ShowTool(nCmdShow);
}

void CToolPriceDif::ResizeTool(int dx, int dy, BOOL repaint)
{
    if (repaint) CToolsBase::ResizeTool(dx, dy, repaint);
    // A resize can come before the histogram window exists, and there is nothing to lay out then.
    if (!m_Histogram.GetSafeHwnd()) return;
    Layout(dx, dy);
    if (!repaint) return;
    // An empty path means that no symbol data has been taken yet, so the prompt has to be drawn
    // again at the new size. Otherwise the histogram redraws itself.
    if (m_strPath.IsEmpty())
        DrawToolMessage(&m_Histogram, kToolSelectSymbol, kToolPromptColor);
    else
        m_Histogram.Invalidate(TRUE, FALSE);
}

void CToolPriceDif::OnViewRequest(const TViewRequest* request)
{
    if (TakeRequestedSymbol(&m_SymbolBox, request)) OnSymbolChange();
}

void CToolPriceDif::OnSymbolSelChange()
{
    OnSymbolChange();
}

void CToolPriceDif::OnSymbolChange()
{
    // The path stays in m_strPath, which lets a later change of period or percent reload without
    // asking the box again.
    if (TakeSymbolDataPath(&m_SymbolBox, 1, m_strPath)) LoadData();
}

BOOL CToolPriceDif::IsPercentChecked() const
{
    // The FALSE start value makes the answer "unchecked" while the control has no window.
    BOOL value = FALSE;
    if (m_PercentCheck.GetSafeHwnd()) m_PercentCheck.GetProperty(DISPID_QXCHECK_Check, VT_BOOL, &value);
    return value ? TRUE : FALSE;
}

void CToolPriceDif::LoadData()
{
    CToolWaitCursor wait;
    m_Info.SetCaption("");
    if (!LoadToolData(m_strPath, kLoadEntries, &m_Histogram)) return;
    int entries = 0;
    const double* closes = GetLoadedCloses(&entries);
    // One close fewer than loaded, as a change needs two: 500 closes give n = 499, and a single
    // close gives 0 and ends the load.
    const int n = entries - 1;
    if (!closes || n < 1) return;
    const int span = static_cast<int>(m_Spin.GetPos());
    // The buffer only grows. With n = 1000 it gets 1100 places, so a later n of 1100 still fits
    // and 1101 allocates again.
    if (!m_pChanges || m_nChangeCapacity < n) {
        DeleteArray(&m_pChanges);
        // Zeroed before the allocation, so that after a failure the next load finds the capacity
        // too small and tries again.
        m_nChangeCapacity = 0;
        if (!AllocDoubleArray(&m_pChanges, n + kChangeSlack, 0)) return;
        m_nChangeCapacity = n + kChangeSlack;
    }
    const int handed = ComputePriceChanges(closes, entries, span, IsPercentChecked(), m_pChanges);
    // A negative result empties the histogram, and zero leaves it as it is. The cast gives SetData
    // an element type, which a bare nullptr lacks.
    if (handed < 0)
        m_Histogram.SetData(static_cast<const double*>(nullptr), 0, m_nBins, TRUE);
    else if (handed > 0)
        m_Histogram.SetData(m_pChanges + span, handed, m_nBins, TRUE);
}

void CToolPriceDif::OnPercentChange()
{
    if (!m_bCreated) return;
    m_Histogram.Invalidate(FALSE, TRUE);
    // Written before the load, so the choice is kept even when LoadData returns early.
    WriteToolSetting(kPriceDifSection, kPercentChangeValue, IsPercentChecked());
    LoadData();
}

LRESULT CToolPriceDif::OnSpinDelta(WPARAM wParam, LPARAM)
{
    // The message carries the sender's identifier, and one from another spin control is ignored.
    if (!m_bCreated || static_cast<std::uint64_t>(wParam) != m_Spin.GetIdentifier()) return 0;
    m_Histogram.Invalidate(FALSE, TRUE);
    WriteToolSetting(kPriceDifSection, kDifPeriodValue, static_cast<int>(m_Spin.GetPos()));
    LoadData();
    return 0;
}

CString CToolPriceDif::FormatPrice(double value) const
{
    return FormatInvestmentPrice(value, "%0.4f");
}

void CToolPriceDif::ShowHoverText()
{
    int bin = -1;
    double share = 0;
    TRange<double> range;
    m_Histogram.GetMouseBinInfo(&bin, nullptr, &share, &range);
    // With no bin under the mouse the last text stays in place.
    if (bin < 0) return;
    const double cumulative = m_Histogram.GetBinPercent(bin, TRUE, TRUE);
    m_Info.SetCaption(FormatPriceDifInfo(range.m_Min, range.m_Max, share, cumulative, IsPercentChecked(),
                                         [this](double v) { return FormatPrice(v); }));
}

LRESULT CToolPriceDif::OnHistogramMouse(WPARAM wParam, LPARAM)
{
    if (static_cast<int>(wParam) == m_Histogram.GetDlgCtrlID()) ShowHoverText();
    return 0;
}

LRESULT CToolPriceDif::OnHistogramMenu(WPARAM wParam, LPARAM lParam)
{
    // The cookie tells the histogram's own menu from the tool's other popup menus, which the base
    // class prepares.
    if (lParam != static_cast<LPARAM>(m_Histogram.m_nMenuCookie))
        return CToolsBase::OnPreparePopupMenu(wParam, lParam);
    auto* menu = reinterpret_cast<CMenuExt*>(wParam);
    CMenuExt* popup = menu ? menu->GetSubMenu(0) : nullptr;
    if (popup)
        ::CheckMenuItem(popup->GetSafeHmenu(), ID_HISTOGRAM_REMOVE_OUTLIERS,
                        MF_BYCOMMAND | (m_Histogram.m_bCutOutliers ? MF_CHECKED : MF_UNCHECKED));
    return 0;
}

void CToolPriceDif::OnRemoveOutliers()
{
    m_Histogram.m_bCutOutliers = !m_Histogram.m_bCutOutliers;
    m_Histogram.Invalidate(TRUE, TRUE);
    // Stored as exactly 1 or 0, to suit the test for 1 in Create.
    WriteToolSetting(kPriceDifSection, kRemoveOutliersValue, m_Histogram.m_bCutOutliers ? 1 : 0);
}

LRESULT CToolPriceDif::OnPortfolioNotice(WPARAM, LPARAM)
{
    // Notices before the first show are dropped; ShowTool fills the box itself at that point.
    if (!m_bFirstShowDone) return 0;
    RefillSymbolBox(&m_SymbolBox);
    OnSymbolChange();
    return 0;
}

void CToolPriceDif::OnSaveGraph()
{
    SaveGraphToFile(&m_Histogram);
}

void CToolPriceDif::OnPrintGraph()
{
    CString title;
    // For a symbol ABC the title reads "ABC's Daily Price Difference Histogram", whatever period
    // is set.
    title.Format("%s's Daily Price Difference Histogram", m_strSymbol.GetString());
    PrintGraph(&m_Histogram, title, [this] { m_Histogram.Invalidate(TRUE, FALSE); });
}
