/*
 * Turns a symbol choice into a filled statistics list and risk bar. A box selection, a view
 * request, the first show and a portfolio notice all end in OnSymbolChange, which finds the data
 * path and calls LoadData unless that path's results are already listed. LoadData passes the
 * loaded closes and times to the drawdown calculation, and ShowStats writes the outcome. The list
 * holds either its kDrawDownRows statistic rows or one message row, and the row count is what
 * tells the two states apart. Create has to come first, since it makes the columns that both
 * states use.
 */
#include "servers/zevatools/tools/ToolMaxDrawDown.h"

#include "foundation/base/NumberFormat.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/WinMessages.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/ZEVAToolsResource.h"

namespace {

constexpr int kMaxDrawDownKind = 7;
constexpr COLORREF kRiskLow = RGB(200, 255, 110);
constexpr COLORREF kRiskHigh = RGB(255, 0, 0);
constexpr int kRiskNoText = 2;
// The order matters: ShowStats writes dollars to column 1 and percent to column 2 by number, so a
// column moved here must be moved there too.
const struct {
    const char* heading;
    int width;
} kDrawDownColumns[] = {{"Variable", 180}, {"Dollars", 96}, {"Percent", 88}};

} // namespace

BEGIN_MESSAGE_MAP(CToolMaxDrawDown, CToolsBase)
ON_CONTROL(CBN_SELCHANGE, IDC_TOOL_SYMBOL_BOX, &CToolMaxDrawDown::OnSymbolSelChange)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CToolMaxDrawDown::OnPortfolioNotice)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CToolMaxDrawDown::OnPortfolioNotice)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CToolMaxDrawDown::OnPortfolioNotice)
END_MESSAGE_MAP()

CToolMaxDrawDown::CToolMaxDrawDown() : CToolsBase(IDD_TOOL_MAX_DRAWDOWN, kMaxDrawDownKind, nullptr)
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
}

CToolMaxDrawDown::~CToolMaxDrawDown() = default;

void CToolMaxDrawDown::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MDD_LIST, m_List);
    DDX_Control(pDX, IDC_MDD_GROUP, m_Group);
    DDX_Control(pDX, IDC_MDD_RISK_BAR, m_RiskBar);
    DDX_Control(pDX, IDC_MDD_RESULTS_LABEL, m_ResultsLabel);
    DDX_Control(pDX, IDC_MDD_RISK_LABEL, m_RiskLabel);
    DDX_Control(pDX, IDC_MDD_SYMBOL_LABEL, m_SymbolLabel);
    DDX_Control(pDX, IDC_TOOL_SYMBOL_BOX, m_SymbolBox);
}

int CToolMaxDrawDown::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                             CCOMContainer* container, RECT* clientRect)
{
    // A repeated call would register the controls a second time and insert the three columns
    // again. It returns 1 but leaves clientRect unfilled.
    if (m_bCreated == 1) return 1;
    CRect client;
    const int made = CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client);
    if (made != 1) return made;
    if (clientRect) *clientRect = client;
    m_Groups.push_back(&m_Group);
    for (CQXStaticCtrl* label : {&m_ResultsLabel, &m_RiskLabel, &m_SymbolLabel})
        m_StaticsOnFace.push_back(label);
    m_RowColoredLists.push_back(&m_List);
    ApplyColorScheme();

    m_RiskBar.SetBarColors(kRiskLow, kRiskHigh);
    m_RiskBar.SetRange(0, 100);
    m_RiskBar.SetDisplayType(kRiskNoText, FALSE);

    const CSize grow = GetSizeToView(client);
    if (grow.cx || grow.cy) CToolsBase::ResizeTool(grow.cx, grow.cy, FALSE);
    int column = 0;
    for (const auto& c : kDrawDownColumns)
        m_List.InsertColumn(column++, c.heading, LVCFMT_RIGHT, c.width);
    // Set only at the end, so after a failed base Create the tool still counts as not created and
    // the call can be repeated.
    m_bCreated = 1;
    return 1;
}

BOOL CToolMaxDrawDown::ShowTool(int nCmdShow)
{
    // OnPortfolioNotice does nothing until m_bFirstShowDone is set, so this call fills the box
    // only if that flag is already set when IsFirstShow returns.
    if (IsFirstShow(nCmdShow, kHelpContext)) OnPortfolioNotice(0, 0);
    return CToolsBase::ShowTool(nCmdShow);
}

void CToolMaxDrawDown::OnViewRequest(const TViewRequest* request)
{
    // Windows sends no CBN_SELCHANGE for a selection made by code, hence the direct call.
    if (TakeRequestedSymbol(&m_SymbolBox, request)) OnSymbolChange();
}

void CToolMaxDrawDown::OnSymbolSelChange()
{
    OnSymbolChange();
}

LRESULT CToolMaxDrawDown::OnPortfolioNotice(WPARAM, LPARAM)
{
    if (!m_bFirstShowDone) return 0;
    RefillSymbolBox(&m_SymbolBox);
    OnSymbolChange();
    return 0;
}

void CToolMaxDrawDown::OnSymbolChange()
{
    SelectSymbolFromBox(&m_SymbolBox, 1);
    // m_strPath keeps its old value here. Choosing the earlier investment again then matches the
    // path, but the single message row fails the row count test, so the data is loaded anew.
    if (!m_pSelectedInvestment) {
        ShowMessageRow(kToolSelectSymbol);
        return;
    }
    const CString path = m_pSelectedInvestment->GetDataLocation();
    // The same file again keeps its results, but not a message that took their place.
    if (path.CompareNoCase(m_strPath) == 0 && m_List.GetItemCount() == kDrawDownRows) return;
    m_strPath = path;
    LoadData(path);
}

void CToolMaxDrawDown::ShowMessageRow(const CString& text)
{
    m_List.DeleteAllItems();
    m_List.InsertItem(0, text);
}

void CToolMaxDrawDown::LoadData(const CString& path)
{
    CToolWaitCursor wait;
    CString failure;
    if (!LoadToolData(path, kLoadEntries, &failure)) {
        if (!failure.IsEmpty()) ShowMessageRow(failure);
        return;
    }
    int count = 0;
    const double* closes = GetLoadedCloses(&count);
    ShowStats(CalcDrawDownFromHistory(closes, GetLoadedTimes(), count));
}

void CToolMaxDrawDown::ShowStats(const TDrawDownStats& stats)
{
    // The rows are made once and rewritten; a message row in their place goes first.
    if (m_List.GetItemCount() != kDrawDownRows) {
        m_List.DeleteAllItems();
        // Labels go in only here; later calls find the right row count and rewrite just columns 1
        // and 2.
        for (int row = 0; row < kDrawDownRows; ++row)
            m_List.InsertItemWithColors(row, kDrawDownLabels[row], RGB(0, 0, 0), GetRowColor(row));
    }
    m_RiskBar.SetPos(stats.RiskBar);
    TDrawDownRow rows[kDrawDownRows];
    // The two spaces that end the price format keep the right-aligned figures off the column edge.
    FormatDrawDownRows(
        stats, [this](double v) { return FormatInvestmentPrice(v, "%0.3f  "); }, rows);
    for (int row = 0; row < kDrawDownRows; ++row) {
        const COLORREF back = GetRowColor(row);
        m_List.SetItemTextWithColors(row, 1, rows[row].Dollars.Text, rows[row].Dollars.Color, back);
        m_List.SetItemTextWithColors(row, 2, rows[row].Percent.Text, rows[row].Percent.Color, back);
    }
}
