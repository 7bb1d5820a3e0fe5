#include "servers/zevatools/tools/ToolQuickAnalysis.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ProcessLaunch.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/SystemMetrics.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/tools/QuickAnalysisMath.h"
#include "uilib/DCGuards.h"
#include "uilib/Dib.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/FileDialogExt.h"
#include "uilib/GraphFrame.h"
#include "uilib/MenuExt.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr int kQuickAnalysisKind = 3;
constexpr int kProgressBarNumber = 7;
constexpr int kGaugeBarNumber = 6;
constexpr const char* kCaption = "ZEVA Tools";
constexpr const char* kTaskName = "ZEVATools.dll (Quick Analysis)";
constexpr const char* kEmptyListText = "Select or Enter a Symbol to Analyze";
constexpr const char* kEnterSymbol = "Please enter symbol";
constexpr const char* kExportFilter =
    "Web Page (*.htm;*.html)|*.htm|CSV (Comma Delimited)(*.csv)|*.csv|Text (Tab Delimited)(*.txt)|*.txt||";
constexpr int kProgressSteps = 6;
constexpr int kGaugeRange = 100;
constexpr double kColoredTerm = 0.6999;
// A quote of the streaming feed carries the security's own price format.
constexpr int kQuoteWithPriceFormat = 1;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDarkGreen = RGB(0, 127, 0);
constexpr COLORREF kDarkRed = RGB(127, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(245, 0, 0);
constexpr COLORREF kPurple = RGB(94, 0, 104);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kGrey = RGB(127, 127, 127);

const struct {
    const char* heading;
    int format;
    double share; // of the list's width; column 2 takes the rest
    int most;
} kColumns[] = {{"Analysis", LVCFMT_LEFT, 0.01202, 6},
                {"Date/Value", LVCFMT_RIGHT, 0.15625, 82},
                {"Information", LVCFMT_LEFT, 0, 0},
                {"Description", LVCFMT_LEFT, 0.2524, 132},
                {"Extra", LVCFMT_LEFT, 0.27885, 146}};

std::function<void(const CString&)>& LinkOpener()
{
    static std::function<void(const CString&)> open = [](const CString& link) { ExecuteProcess(link, TRUE); };
    return open;
}

CString Percent(double term)
{
    CString text;
    text.Format("%0.2f%%", term * 100);
    return text;
}

CString Titled(const char* format, double score)
{
    CString text;
    text.Format(format, score * 100);
    return text;
}

COLORREF TermColor(double score)
{
    return score < -kColoredTerm ? kDarkRed : score > kColoredTerm ? kDarkGreen : kBlack;
}

// A row of a scored section: shown when its flag is set.
struct TScoredRow {
    int TStockAnalysisValues::*flag;
    const char* information;
    const char* description;
    double TStockAnalysisValues::*term;
};

} // namespace

BEGIN_MESSAGE_MAP(CToolQuickAnalysis, CToolsBase)
ON_CONTROL(CBN_SELCHANGE, IDC_TOOL_SYMBOL_BOX, &CToolQuickAnalysis::OnSymbolSelChange)
ON_MESSAGE(UM_TOOLRUNDONE, &CToolQuickAnalysis::OnRunDone)
ON_MESSAGE(UM_APPCLOSING, &CToolQuickAnalysis::OnAppClosing)
ON_MESSAGE(UM_MAINVIEWKEY, &CToolQuickAnalysis::OnSymbolKey)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CToolQuickAnalysis::OnPrepareMenu)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CToolQuickAnalysis::OnPortfolioNotice)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CToolQuickAnalysis::OnPortfolioNotice)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CToolQuickAnalysis::OnPortfolioNotice)
ON_MESSAGE(UM_LISTCLICK, &CToolQuickAnalysis::OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_QA_REPORT, &CToolQuickAnalysis::OnListDoubleClick)
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_SYSCOLORCHANGE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CToolQuickAnalysis, CToolsBase)
ON_EVENT(CToolQuickAnalysis, IDC_QA_ANALYZE, DISPID_CLICK, OnAnalyze, VTS_NONE)
ON_EVENT(CToolQuickAnalysis, IDC_QA_EXPORT, DISPID_CLICK, OnExport, VTS_NONE)
END_EVENTSINK_MAP()

CToolQuickAnalysis::CToolQuickAnalysis()
    : CToolsBase(IDD_TOOL_QUICK_ANALYSIS, kQuickAnalysisKind, nullptr), m_ProgressBar(kProgressBarNumber),
      m_Gauge(kGaugeBarNumber)
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
    m_hWaitCursor = ::LoadCursor(nullptr, IDC_WAIT);
}

CToolQuickAnalysis::~CToolQuickAnalysis()
{
    // A tool destroyed without its window still has to let its worker finish.
    StopAndJoin();
}

void CToolQuickAnalysis::SetLinkOpener(std::function<void(const CString&)> open)
{
    LinkOpener() = open ? std::move(open) : [](const CString& link) { ExecuteProcess(link, TRUE); };
}

void CToolQuickAnalysis::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_QA_SYMBOL_LABEL, m_SymbolLabel);
    DDX_Control(pDX, IDC_TOOL_SYMBOL_BOX, m_SymbolBox);
    DDX_Control(pDX, IDC_QA_ANALYZE, m_AnalyzeButton);
    DDX_Control(pDX, IDC_QA_EXPORT, m_ExportButton);
    DDX_Control(pDX, IDC_QA_PROGRESS, m_ProgressBar);
    DDX_Control(pDX, IDC_QA_BEARISH_LABEL, m_BearishLabel);
    DDX_Control(pDX, IDC_QA_NEUTRAL_LABEL, m_NeutralLabel);
    DDX_Control(pDX, IDC_QA_BULLISH_LABEL, m_BullishLabel);
    DDX_Control(pDX, IDC_QA_GAUGE, m_Gauge);
    DDX_Control(pDX, IDC_QA_GROUP, m_Group);
    DDX_Control(pDX, IDC_QA_REPORT, m_List);
    DDX_Control(pDX, IDC_QA_GRAPH, m_Graph);
}

int CToolQuickAnalysis::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                               CCOMContainer* container, RECT* clientRect)
{
    if (m_bCreated == 1) return 1;
    CRect client;
    const int made = CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client);
    if (made != 1) return made;
    if (clientRect) *clientRect = client;

    const auto load = [](UINT id) {
        auto bitmap = std::make_unique<CQXBitmap>();
        if (!bitmap->Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(id))))
            return decltype(bitmap)();
        bitmap->m_bUseTransparentBlt = TRUE; // the magenta key of the art
        return bitmap;
    };
    for (UINT place : {IDC_QA_LEFT_BITMAP, IDC_QA_RIGHT_BITMAP})
        if (CWnd* holder = GetDlgItem(place)) holder->ShowWindow(SW_HIDE);
    m_pLeftBitmap = load(IDB_QA_BEARISH);
    m_pRightBitmap = load(IDB_QA_BULLISH);
    ComputeBitmapRects();

    for (CQXButtonCtrl* button : {&m_AnalyzeButton, &m_ExportButton})
        m_Buttons1.push_back(button);
    for (CQXStaticCtrl* label : {&m_SymbolLabel, &m_BearishLabel, &m_NeutralLabel, &m_BullishLabel})
        m_StaticsOnFace.push_back(label);
    m_Groups.push_back(&m_Group);
    m_OtherLists.push_back(&m_List);
    ApplyColorScheme();

    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    m_List.SetEmptyText(kEmptyListText);
    SetUpColumns();

    m_Gauge.SetRange(-kGaugeRange, kGaugeRange);
    m_Gauge.SetBarColors(RGB(255, 60, 0), RGB(100, 255, 0));
    stProgressBar& style = m_Gauge.GetBar();
    style.bCenterMode = TRUE;
    style.crMiddle = RGB(255, 214, 0);
    style.nMiddle = 0;
    m_ProgressBar.SetRange(0, kProgressSteps);
    m_ProgressBar.SetBarColors(RGB(0, 80, 200), RGB(0, 212, 255));
    m_ProgressBar.SetBkColor(RGB(220, 220, 220));
    m_ProgressBar.SetPos(0);

    m_AxisFont.CreateFont(-CTechAnalysisWnd::kLabelFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    m_Graph.Attach(progMngr);
    m_bGraphHidden = m_Graph.GetSafeHwnd() && !m_Graph.IsWindowVisible() ? 1 : 0;

    const CSize grow = GetSizeToView(client);
    if (grow.cx || grow.cy) ResizeTool(grow.cx, grow.cy, FALSE);
    DrawGauge();
    FillSymbolBox(&m_SymbolBox);
    m_SymbolBox.SetFocus();
    m_bCreated = 1;
    return 1;
}

void CToolQuickAnalysis::SetUpColumns()
{
    CRect client;
    m_List.GetClientRect(&client);
    const int width = client.Width() - ::GetSystemMetrics(SM_CXVSCROLL);
    int widths[5] = {};
    int others = 0;
    for (int c = 0; c < 5; ++c) {
        if (c == kInformationColumn) continue;
        widths[c] = std::min(static_cast<int>(width * kColumns[c].share), kColumns[c].most);
        others += widths[c];
    }
    widths[kInformationColumn] = std::max(width - others, 0);
    for (int c = 0; c < 5; ++c)
        m_List.InsertColumn(c, kColumns[c].heading, kColumns[c].format, widths[c]);
    for (int c : {kAnalysisColumn, kInformationColumn, kDescriptionColumn})
        m_List.SetColumnTextSpan(c, TRUE);
}

void CToolQuickAnalysis::ComputeBitmapRects()
{
    // The bitmaps are drawn on the group, which covers their places.
    const auto place = [this](UINT id, CRect& rect) {
        CWnd* holder = GetDlgItem(id);
        if (!holder || !m_Group.GetSafeHwnd()) return;
        holder->GetWindowRect(&rect);
        m_Group.ScreenToClient(&rect);
    };
    place(IDC_QA_LEFT_BITMAP, m_rcLeftBitmap);
    place(IDC_QA_RIGHT_BITMAP, m_rcRightBitmap);
}

BOOL CToolQuickAnalysis::ShowTool(int nCmdShow)
{
    if (nCmdShow == SW_SHOW && m_nLastShow != SW_SHOW) {
        IsFirstShow(nCmdShow, kHelpContext);
        m_SymbolBox.SetFocus();
        RefillSymbolBox(&m_SymbolBox);
        TakeOverSymbol();
    }
    m_nLastShow = nCmdShow;
    return CToolsBase::ShowTool(nCmdShow);
}

void CToolQuickAnalysis::TakeOverSymbol()
{
    if (m_AnalyzeButton.GetSafeHwnd()) m_AnalyzeButton.SetFocus();
    SelectSymbolFromBox(&m_SymbolBox, 0);
}

void CToolQuickAnalysis::OnViewRequest(const TViewRequest* request)
{
    if (!request || request->Text.IsEmpty()) return;
    const BOOL same = request->Text.CompareNoCase(m_strAnalysed) == 0;
    m_SymbolBox.SetCurSel(-1);
    m_SymbolBox.SetWindowText(request->Text);
    TakeOverSymbol();
    if (!same) OnAnalyze();
}

void CToolQuickAnalysis::OnSymbolSelChange()
{
    TakeOverSymbol();
}

LRESULT CToolQuickAnalysis::OnPortfolioNotice(WPARAM, LPARAM)
{
    if (m_nLastShow == SW_HIDE || m_nLastShow < 0) return 0;
    RefillSymbolBox(&m_SymbolBox);
    TakeOverSymbol();
    return 0;
}

LRESULT CToolQuickAnalysis::OnSymbolKey(WPARAM wParam, LPARAM)
{
    if (m_nLastShow != SW_SHOW || wParam != VK_RETURN || IsBusy()) return 0;
    TakeOverSymbol();
    if (m_strSymbol.IsEmpty()) return 0;
    OnAnalyze();
    return 1;
}

LRESULT CToolQuickAnalysis::OnPrepareMenu(WPARAM wParam, LPARAM lParam)
{
    CString text;
    m_SymbolBox.GetWindowText(text);
    text.Trim();
    if ((!m_pSelectedInvestment && m_strSymbol.IsEmpty()) || text.CompareNoCase(m_strSymbol) != 0)
        TakeOverSymbol();
    return CToolsBase::OnPreparePopupMenu(wParam, lParam);
}

// ---- the run ------------------------------------------------------------------------------------------

void CToolQuickAnalysis::OnAnalyze()
{
    if (IsBusy()) return;
    const int entry = m_SymbolBox.GetCurSel();
    CString text;
    if (entry >= 0)
        m_SymbolBox.GetLBText(entry, text);
    else
        m_SymbolBox.GetWindowText(text);
    text.Trim();
    if (text.IsEmpty()) {
        CQXMessageBox::ShowMessage(kEnterSymbol, kCaption, CString(), MB_OK | MB_ICONEXCLAMATION, 0);
        m_SymbolBox.SetFocus();
        return;
    }
    SelectSymbolFromBox(&m_SymbolBox, 0);
    StartAnalysis();
}

void CToolQuickAnalysis::StartAnalysis()
{
    m_bBusy = 1;
    m_bStop = 0;
    m_Analysis.WebRequest.m_bStop.store(0);
    m_strAnalysed = m_strSymbol;
    EnableChild(m_SymbolBox, FALSE);
    EnableChild(m_AnalyzeButton, FALSE);
    EnableChild(m_ExportButton, FALSE);
    m_dFinalScore = -1;
    DrawGauge();
    m_bWorkerAlive = 1;
    if (!BeginThreadWithAffinity(&CToolQuickAnalysis::AnalysisThread, this)) {
        m_bWorkerAlive = 0;
        OnRunDone(0, 0);
    }
}

UINT CToolQuickAnalysis::AnalysisThread(LPVOID param)
{
    InstallExceptionTranslator(kTaskName);
    auto* tool = static_cast<CToolQuickAnalysis*>(param);
    try {
        tool->RunAnalysis();
    } catch (...) {
        // A failed run ends like a stopped one: the rows so far stay.
    }
    tool->PostMessage(UM_TOOLRUNDONE, 0, 0);
    // The last touch of the tool: a destroy waiting on it may go on from here.
    tool->m_bWorkerAlive = 0;
    return 0;
}

void CToolQuickAnalysis::OnWindow(const std::function<void()>& f)
{
    QxRunOnWindowThread(m_hWnd, [&f] {
        f();
        return LRESULT{0};
    });
}

void CToolQuickAnalysis::SetProgress(int step)
{
    OnWindow([this, step] { m_ProgressBar.SetPos(step); });
}

void CToolQuickAnalysis::RunAnalysis()
{
    OnWindow([this] {
        if (m_Graph.GetSafeHwnd()) m_Graph.PaintBack(TRUE);
    });
    CString symbol = m_strAnalysed;
    symbol.Trim();
    m_Analysis.ClearValues();
    m_Analysis.Symbol = symbol;
    CZEVAProgMngr* progMngr = GetProgMngr();
    stConnectionParams connection = progMngr ? progMngr->GetProxySettings() : stConnectionParams();
    m_Analysis.SetProxySettings(connection);
    if (m_Analysis.RetrieveQuote(&connection, m_pHostContainer) != 1) {
        OnWindow([this] {
            CQXMessageBox::ShowMessage(kQuickAnalysisBadQuote, kCaption, CString(),
                                       MB_OK | MB_ICONEXCLAMATION, 0);
            m_SymbolBox.SetFocus();
        });
        return;
    }
    OnWindow([this] {
        m_dFinalScore = -1;
        DrawGauge();
        m_List.DeleteAllItems();
        m_nFirstHeadline = m_nLastHeadline = -1;
        m_ProgressBar.SetPos(1);
        WriteBasics();
    });

    BYTE* buffer = new (std::nothrow) BYTE[kStockAnalysisPageBytes + 1];
    int capacity = buffer ? kStockAnalysisPageBytes : 0;
    int received = 0;
    double sum = 0;
    int count = 0;
    int found = 1;
    int step = 2;
    if (!m_bStop.load()) {
        if (WriteKeyStatistics(&buffer, &capacity, &received, &sum, &count) == 1) {
            SetProgress(step++);
            found = 2;
        } else {
            OnWindow([this] { WriteMarketData(); });
        }
    }
    const std::function<int()> sections[] = {
        [&] { return WriteCompetitors(&buffer, &capacity, &received, &sum, &count); },
        [&] { return WriteIncome(&buffer, &capacity, &received, &sum, &count); },
        [&] { return WriteAnalystOpinion(&buffer, &capacity, &received, &sum, &count); },
        [&] { return WriteHeadlines(&buffer, &capacity, &received); },
    };
    for (const auto& section : sections) {
        if (m_bStop.load()) break;
        if (section() == 1) ++found;
        SetProgress(step++);
    }
    delete[] buffer;
    if (m_bStop.load()) return;

    // The market adjustment comes before the limit and the display, so the text, the gauge and
    // the stored score agree.
    const double score = CalcQuickAnalysisScore(sum, count, m_Analysis);
    OnWindow([this, score, found] {
        m_dFinalScore = score;
        DrawGauge();
        if (m_List.GetItemCount() > 0) {
            CString text;
            text.Format(" %0.2f%% Final Score", score * 100);
            m_List.SetItemText(0, kDescriptionColumn, text);
            m_List.SetCellTextColor(0, kDescriptionColumn,
                                    score > 0   ? kDarkGreen
                                    : score < 0 ? kDarkRed
                                                : kBlack);
            m_List.SetCellBkColor(0, kDescriptionColumn, kWhite);
            m_List.SetCellBold(0, kDescriptionColumn, TRUE);
        }
        WriteNotations(found, kGroups);
        m_ProgressBar.SetPos(0);
        m_List.Invalidate();
    });
}

LRESULT CToolQuickAnalysis::OnRunDone(WPARAM, LPARAM)
{
    EnableChild(m_SymbolBox, TRUE);
    EnableChild(m_ExportButton, TRUE);
    EnableChild(m_AnalyzeButton, TRUE);
    m_bBusy = 0;
    return 0;
}

LRESULT CToolQuickAnalysis::OnAppClosing(WPARAM, LPARAM)
{
    m_bStop = 1;
    m_Analysis.WebRequest.Stop();
    return 0;
}

void CToolQuickAnalysis::StopAndJoin()
{
    m_bStop = 1;
    m_Analysis.WebRequest.Stop();
    while (m_bWorkerAlive.load())
        WaitServingSentMessages([this] { return !m_bWorkerAlive.load(); }, kJoinStepMs, INFINITE);
}

void CToolQuickAnalysis::OnDestroy()
{
    // The worker writes its rows through calls sent to this thread: they are served while it ends.
    StopAndJoin();
    CToolsBase::OnDestroy();
}

// ---- the report's rows --------------------------------------------------------------------------------

int CToolQuickAnalysis::AddTitleRow(const CString& text, COLORREF color)
{
    const int row = m_List.InsertItem(m_List.GetItemCount(), text);
    if (row < 0) return row;
    const COLORREF back = GetRowColor(row);
    for (int c = 0; c < 5; ++c)
        m_List.SetCellBkColor(row, c, back);
    m_List.SetCellTextColor(row, kAnalysisColumn, color);
    m_List.SetCellBold(row, kAnalysisColumn, TRUE);
    return row;
}

void CToolQuickAnalysis::SetRowTitle(int row, const CString& text)
{
    if (row < m_List.GetItemCount()) m_List.SetItemText(row, kAnalysisColumn, text);
}

int CToolQuickAnalysis::AddAnalysisRow(double score, const CString& value, const CString& information,
                                       const CString& description, const CString& extra, int position,
                                       const CString& link)
{
    const int at = position < 0 ? m_List.GetItemCount() : position;
    const int row = m_List.InsertItem(at, "");
    if (row < 0) return row;
    const COLORREF color = TermColor(score);
    const COLORREF back = GetRowColor(row);
    m_List.SetItemTextWithColors(row, kAnalysisColumn, "", kBlack, back);
    m_List.SetItemTextWithColors(row, kValueColumn, value, color, back);
    m_List.SetItemTextWithColors(row, kInformationColumn, information, link.IsEmpty() ? color : kBlue, back);
    m_List.SetItemTextWithColors(row, kDescriptionColumn,
                                 description.IsEmpty() ? CString() : " " + description, kBlack, back);
    m_List.SetItemTextWithColors(row, kExtraColumn, extra, color, back);
    if (color != kBlack) {
        m_List.SetCellBold(row, kValueColumn, TRUE);
        m_List.SetCellBold(row, kInformationColumn, TRUE);
    }
    if (!link.IsEmpty()) {
        m_List.SetCellBold(row, kInformationColumn, TRUE);
        for (int c = 0; c < 5; ++c)
            m_List.SetCellHyperlink(row, c, TRUE, link);
    }
    return row;
}

int CToolQuickAnalysis::AddBlankRow()
{
    const int row = m_List.InsertItem(m_List.GetItemCount(), "");
    if (row < 0) return row;
    const COLORREF back = GetRowColor(row);
    for (int c = 0; c < 5; ++c)
        m_List.SetCellBkColor(row, c, back);
    return row;
}

// ---- the price texts ------------------------------------------------------------------------------------

BOOL CToolQuickAnalysis::IsFractionQuote() const
{
    return m_Analysis.Quote.QuoteSource == kQuoteWithPriceFormat ? TRUE : FALSE;
}

CString CToolQuickAnalysis::PriceFormat() const
{
    const CString& symbol = m_Analysis.Symbol;
    CString format;
    GetPriceFormat(GetSecurityTypeFromSymbol(symbol), symbol, &format, m_Analysis.Quote.Last);
    return format.IsEmpty() ? CString("%0.2f") : format;
}

CString CToolQuickAnalysis::Price(double value, const char* prefix) const
{
    CString text;
    if (IsFractionQuote()) {
        FormatPriceFraction(static_cast<float>(value), m_Analysis.Quote.PriceFormat.FractionMode,
                            m_Analysis.Quote.PriceFormat.Decimals, text);
        return prefix + text;
    }
    text.Format("  " + PriceFormat(), value);
    return text;
}

// ---- the section steps ----------------------------------------------------------------------------------

void CToolQuickAnalysis::WriteBasics()
{
    const TFinancialQuote& q = m_Analysis.Quote;
    AddTitleRow(" Basics for " + m_Analysis.Symbol, kBlue);
    AddAnalysisRow(0, "Last Value", Price(q.Last, " "), "", "", -1, "");

    CString change;
    if (IsFractionQuote()) {
        change = Price(q.NetChange, q.NetChange > 0 ? "+" : q.NetChange == 0 ? " " : "");
    } else {
        CString format = "  " + PriceFormat();
        if (q.NetChange != 0) format.Replace("%", "%+");
        change.Format(format, static_cast<double>(q.NetChange));
    }
    const int row = AddAnalysisRow(0, "Change", change, "", "", -1, "");
    if (q.NetChange != 0 && row >= 0) {
        m_List.SetCellBold(row, kInformationColumn, TRUE);
        m_List.SetCellTextColor(row, kInformationColumn, q.NetChange > 0 ? kDarkGreen : kDarkRed);
    }
    if (q.Open != 0) AddAnalysisRow(0, "Open", Price(q.Open, "  "), "", "", -1, "");
    if (q.QuoteStatusB == 1) {
        AddAnalysisRow(0, "Bid", Price(q.Bid, "  "), "", "", -1, "");
        AddAnalysisRow(0, "Ask", Price(q.Ask, "  "), "", "", -1, "");
    }
    if (q.Low != 0 && q.High != 0) {
        CString range;
        if (IsFractionQuote())
            range = "  " + Price(q.Low, "") + " - " + Price(q.High, "");
        else
            range = Price(q.Low, "") + " - " + Price(q.High, "");
        AddAnalysisRow(0, "Day's Range", range, "", "", -1, "");
    }
}

void CToolQuickAnalysis::WriteMarketData()
{
    const TFinancialQuote& q = m_Analysis.Quote;
    const BOOL extended = q.FundamentalsFlag == 1;
    if (extended || q.Week52Low > 0 || q.Week52High > 0) {
        const CString range = IsFractionQuote()
                                  ? "  " + Price(q.Week52Low, "") + " - " + Price(q.Week52High, "")
                                  : Price(q.Week52Low, "") + " - " + Price(q.Week52High, "");
        AddAnalysisRow(0, "52wk Range", range, "", "", -1, "");
    }
    if (q.Volume > 0) AddAnalysisRow(0, "Volume", "  " + FormatWithThousands(q.Volume), "", "", -1, "");
    CString text;
    if (extended || q.PERatio != 0) {
        text.Format("  %0.2f", static_cast<double>(q.PERatio));
        AddAnalysisRow(0, "P/E Ratio", text, "Price to Earnings Ratio", "", -1, "");
        text.Format("  %0.2f", static_cast<double>(q.Beta));
        AddAnalysisRow(0, "Beta", text, "Price Change vs. S&P500 Change", "", -1, "");
    }
    AddBlankRow();
}

int CToolQuickAnalysis::WriteKeyStatistics(BYTE** buffer, int* capacity, int* received, double* sum,
                                           int* count)
{
    if (m_Analysis.RetrieveKeyStatistics(buffer, capacity, received, sum, count) != 1 ||
        !m_Analysis.KeyStatisticsValid)
        return 0;
    OnWindow([this] {
        const TStockAnalysisValues& a = m_Analysis;
        WriteMarketData();
        if (!m_Analysis.CompanyName.IsEmpty()) {
            CString title;
            title.Format(" Basics for %s (%s)", m_Analysis.CompanyName.GetString(),
                         m_Analysis.Symbol.GetString());
            SetRowTitle(0, title);
        }
        AddTitleRow(Titled(" Key Statistics: %0.2f%%", a.KeyStatisticsScore), kBlue);
        static const TScoredRow rows[] = {
            {&TStockAnalysisValues::MarketCapValid, "  Capitalization Score", "Valuation Measure",
             &TStockAnalysisValues::EnterpriseValueTerm},
            {&TStockAnalysisValues::ReturnOnAssetsValid, "  ROA Score", "Management Effectiveness",
             &TStockAnalysisValues::ReturnOnAssetsTerm},
            {&TStockAnalysisValues::DebtToEquityValid, "  Liquidity Score", "Debt vs. Equity",
             &TStockAnalysisValues::DebtToEquityTerm},
            {&TStockAnalysisValues::BookValueValid, "  Current Value Score", "Book Value vs. Current",
             &TStockAnalysisValues::BookValueTerm},
            {&TStockAnalysisValues::Week52RangeValid, "  Potential Breakout Score",
             "Current vs. 52 Week Range", &TStockAnalysisValues::Week52RangeTerm},
            {&TStockAnalysisValues::AvgVolumesValid, "  Volume Direction Score",
             "Change in Volume over Avg Volume", &TStockAnalysisValues::VolumeTrendTerm},
            {nullptr, "  Short Consensus Score", "Change in Short% over Prior Month",
             &TStockAnalysisValues::SharesShortTerm},
            {nullptr, "  Held by Institutions", "Institutional Support",
             &TStockAnalysisValues::InstitutionsToFloat},
            {nullptr, "  Held by Insiders", "Company's Internal Support",
             &TStockAnalysisValues::HeldByInsiders},
        };
        for (const TScoredRow& r : rows)
            if (!r.flag || a.*r.flag)
                AddAnalysisRow(a.*r.term, Percent(a.*r.term), r.information, r.description, "", -1, "");
        AddBlankRow();
    });
    return 1;
}

int CToolQuickAnalysis::WriteCompetitors(BYTE** buffer, int* capacity, int* received, double* sum, int* count)
{
    if (m_Analysis.RetrieveCompetitors(buffer, capacity, received, sum, count) != 1 ||
        !m_Analysis.CompetitorsValid)
        return 0;
    OnWindow([this] {
        const TStockAnalysisValues& a = m_Analysis;
        AddTitleRow(Titled(" Competitor Comparison: %0.2f%%", a.CompetitorsScore), kBlue);
        static const TScoredRow rows[] = {
            {&TStockAnalysisValues::GrossMarginValid, "  Gross Margin Score", "Efficiency vs. Competitors",
             &TStockAnalysisValues::GrossMarginTerm},
            {&TStockAnalysisValues::RevenueGrowthValid, "  Revenue Growth Score", "Health vs. Competitors",
             &TStockAnalysisValues::RevenueGrowthTerm},
            {&TStockAnalysisValues::EBITDAComparisonValid, "  Profitability Score",
             "Profitability vs. Competitors", &TStockAnalysisValues::EBITDATerm},
            {&TStockAnalysisValues::OperatingMarginValid, "  Operating Capability Score",
             "Management vs. Competitors", &TStockAnalysisValues::OperatingMarginTerm},
            {&TStockAnalysisValues::PriceToSalesValid, "  Price To Sales Score", "Value vs. Competitors",
             &TStockAnalysisValues::PriceToSalesTerm},
            {&TStockAnalysisValues::PEValid, "  Price To Earnings Score", "Risk vs. Competitors",
             &TStockAnalysisValues::PETerm},
            {&TStockAnalysisValues::RevenueComparisonValid, "  Revenue Score", "Income vs. Competitors",
             &TStockAnalysisValues::RevenueTerm},
            {&TStockAnalysisValues::NetIncomeComparisonValid, "  Net Income Score",
             "Effectiveness vs. Competitors", &TStockAnalysisValues::NetIncomeTerm},
        };
        for (const TScoredRow& r : rows)
            if (a.*r.flag)
                AddAnalysisRow(a.*r.term, Percent(a.*r.term), r.information, r.description, "", -1, "");
        AddBlankRow();
    });
    return 1;
}

int CToolQuickAnalysis::WriteIncome(BYTE** buffer, int* capacity, int* received, double* sum, int* count)
{
    const int read = m_Analysis.RetrieveIncomeStatements(buffer, capacity, received, sum, count);
    OnWindow([this, read] {
        const TStockAnalysisValues& a = m_Analysis;
        if (read == 1) {
            AddTitleRow(Titled(" Income: %0.2f%%", a.IncomeScore), kBlue);
            AddAnalysisRow(a.QuarterlyTrend, Percent(a.QuarterlyTrend), "  Quarterly Score",
                           "Quarterly Income Avg Direction", "", -1, "");
            AddAnalysisRow(a.AnnualTrend, Percent(a.AnnualTrend), "  Yearly Score",
                           "Yearly Income Avg Direction", "", -1, "");
            AddBlankRow();
        }
        DrawIncomeGraph();
    });
    return read == 1 ? 1 : 0;
}

int CToolQuickAnalysis::WriteAnalystOpinion(BYTE** buffer, int* capacity, int* received, double* sum,
                                            int* count)
{
    if (m_Analysis.RetrieveAnalystOpinion(buffer, capacity, received, sum, count) != 1 ||
        !m_Analysis.AnalystValid)
        return 0;
    OnWindow([this] {
        const TStockAnalysisValues& a = m_Analysis;
        AddTitleRow(Titled(" Analyst Opinion: %0.2f%%", a.AnalystScore), kBlue);
        static const TScoredRow rows[] = {
            {&TStockAnalysisValues::MeanRecommendationValid, "  Recommendation Score",
             "Broker's Recommendation of Stock", &TStockAnalysisValues::MeanRecommendationTerm},
            {&TStockAnalysisValues::RecommendationChangeValid, "  Recommendation Change Score",
             "Change from Last Month", &TStockAnalysisValues::RecommendationChangeTerm},
            {&TStockAnalysisValues::Reference1Valid, "  Industry Comparison Score",
             "Recommendation vs. Industry Avg. Recommendation", &TStockAnalysisValues::ReferenceTerm1},
            {&TStockAnalysisValues::Reference2Valid, "  Sector Comparison Score",
             "Recommendation vs. Sector Avg. Recommendation", &TStockAnalysisValues::ReferenceTerm2},
        };
        for (const TScoredRow& r : rows)
            if (a.*r.flag)
                AddAnalysisRow(a.*r.term, Percent(a.*r.term), r.information, r.description, "", -1, "");

        CString last;
        last.Format(PriceFormat(), static_cast<double>(m_Analysis.Quote.Last));
        const struct {
            int valid;
            const char* format;
            double target, term;
        } targets[] = {
            {a.MeanTargetValid, "  Mean Target of %0.2f to Current Value of %s Score", a.MeanTarget,
             a.MeanTargetTerm},
            {a.HighTargetValid, "  High Target of %0.2f to Current Value of %s Score", a.HighTarget,
             a.HighTargetTerm},
            {a.LowTargetValid, "  Low Target of %0.2f to Current Value of %s Score", a.LowTarget,
             a.LowTargetTerm},
        };
        for (const auto& t : targets)
            if (t.valid) {
                CString text;
                text.Format(t.format, t.target, last.GetString());
                AddAnalysisRow(t.term, Percent(t.term), text, "", "", -1, "");
            }
        if (a.TrendsValid) {
            double shown = a.TrendTerm;
            ClampValue<double>(&shown, -1.0, 1.0);
            AddAnalysisRow(a.TrendTerm, Percent(shown), "  Analyst Opinion Recommendation Trend Score", "",
                           "", -1, "");
        }
        if (a.MeanTargetValid || a.HighTargetValid || a.LowTargetValid) {
            CString brokers;
            brokers.Format("%i", a.BrokerCount);
            AddAnalysisRow(a.BrokerCount, brokers, "  Brokers Tracking this Stock", "", "", -1, "");
        }
        AddBlankRow();
    });
    return 1;
}

int CToolQuickAnalysis::WriteHeadlines(BYTE** buffer, int* capacity, int* received)
{
    OnWindow([this] { m_nFirstHeadline = m_nLastHeadline = -1; });
    if (m_Analysis.RetrieveNews(buffer, capacity, received) != 1 || m_Analysis.News.empty()) return 0;
    OnWindow([this] {
        AddTitleRow(" Latest Headlines", kBlue);
        m_nFirstHeadline = m_List.GetItemCount();
        for (const CNewsArticle& article : m_Analysis.News)
            m_nLastHeadline = AddAnalysisRow(0, article.m_TimeText + " ", " " + article.m_Headline, "",
                                             "  " + article.m_Source, -1, article.m_Link);
        AddBlankRow();
    });
    return 1;
}

void CToolQuickAnalysis::WriteNotations(int found, int groups)
{
    if (found == groups) return;
    const int row = AddAnalysisRow(0, "  Analysis Notations", "", "", "", 1, "");
    if (row < 0) return;
    if (m_nFirstHeadline >= 0) ++m_nFirstHeadline;
    if (m_nLastHeadline >= 0) ++m_nLastHeadline;
    // The rows below moved: each takes its place's colour.
    for (int r = 1; r < m_List.GetItemCount(); ++r)
        for (int c = 0; c < 5; ++c)
            m_List.SetCellBkColor(r, c, GetRowColor(r));
    m_List.SetCellTextSpan(row, kValueColumn, TRUE);
    m_List.SetCellTextColor(row, kValueColumn, kRed);
    m_List.SetCellBold(row, kValueColumn, TRUE);
    CString text;
    text.Format(" %i out of %i Test Groups Missing", groups - found, groups);
    m_List.SetItemTextWithColors(row, kDescriptionColumn, text, kRed, GetRowColor(row));
    m_List.SetCellBold(row, kDescriptionColumn, TRUE);
}

// ---- the gauge and the income graph -----------------------------------------------------------------

void CToolQuickAnalysis::DrawGauge()
{
    if (!m_Gauge.GetSafeHwnd()) return;
    m_Gauge.SetPos(-kGaugeRange);
    m_Gauge.SetPos(kGaugeRange);
    CDC* dc = m_Gauge.GetMemoryDC();
    if (!dc) return;
    CRect client;
    m_Gauge.GetClientRect(&client);
    const TQuickAnalysisGauge gauge = MakeQuickAnalysisGauge(client, m_dFinalScore);
    CSavedDC saved(dc);
    CPen black(PS_SOLID, 1, kBlack);
    dc->SelectObject(&black);
    for (int x : gauge.TickX) {
        dc->MoveTo(x, client.top);
        dc->LineTo(x, client.top + TQuickAnalysisGauge::kTickLength);
        dc->MoveTo(x, client.bottom - 1);
        dc->LineTo(x, client.bottom - 1 - TQuickAnalysisGauge::kTickLength);
    }
    if (gauge.HasMarker) {
        CPen grey(PS_SOLID, 1, kGrey);
        CBrush fill(kBlack);
        dc->SelectObject(&grey);
        dc->SelectObject(&fill);
        dc->Ellipse(&gauge.MarkerEllipse);
        CPen line(PS_SOLID, 1, kWhite);
        dc->SelectObject(&line);
        dc->MoveTo(gauge.MarkerX, gauge.LineTop);
        dc->LineTo(gauge.MarkerX, gauge.LineBottom);
        dc->SelectObject(&black);
    }
    m_Gauge.Invalidate(FALSE);
    m_Gauge.UpdateWindow();
}

void CToolQuickAnalysis::DrawIncomeGraph()
{
    if (!m_Graph.GetSafeHwnd() || !m_List.GetSafeHwnd()) return;
    CRect graphRect, listRect;
    m_Graph.GetWindowRect(&graphRect);
    m_List.GetWindowRect(&listRect);
    ScreenToClient(&graphRect);
    ScreenToClient(&listRect);
    const TStockAnalysisValues& a = m_Analysis;
    if (m_strAnalysed.IsEmpty() || (!a.AnnualValid && !a.QuarterlyValid)) {
        if (!m_bGraphHidden && m_List.GetItemCount() > 0) {
            m_Graph.ShowWindow(SW_HIDE);
            m_List.MoveWindow(listRect.left, listRect.top, listRect.Width(),
                              listRect.Height() + graphRect.Height());
            m_bGraphHidden = 1;
        }
        return;
    }
    if (m_bGraphHidden) {
        m_List.MoveWindow(listRect.left, listRect.top, listRect.Width(),
                          std::max(listRect.Height() - graphRect.Height(), 0));
        m_Graph.ShowWindow(SW_SHOW);
        m_bGraphHidden = 0;
    }
    if (!m_Graph.m_bMemDCCreated) m_Graph.ResizeMemoryDC(FALSE);
    m_Graph.PaintBack(FALSE);
    CRect client;
    m_Graph.GetClientRect(&client);

    // The labels' room: the wider of the two bounds' labels and 10 pixels.
    TQuickAnalysisIncomeGraph graph = MakeQuickAnalysisIncomeGraph(a, client);
    if (!graph.Valid) return;
    CDC& dc = m_Graph.m_MemDC;
    CFont* previous = dc.SelectObject(&m_AxisFont);
    const int labels =
        std::max(dc.GetTextExtent(graph.SmallestLabel).cx, dc.GetTextExtent(graph.LargestLabel).cx);
    const RECT plot{client.left + labels + 10, client.top + 7, client.right - 6, client.bottom - 7};
    graph = MakeQuickAnalysisIncomeGraph(a, plot);

    stGraphFrame frame;
    frame.Rect = plot;
    frame.BorderColor = kWhite;
    stGraphAxis& x = frame.Axes[0];
    x.ShowLabels = 0;
    x.ShowGrid = 0;
    x.LabelColor = x.GridColor = x.OptionColor1 = kWhite;
    stGraphAxis& y = frame.Axes[1];
    y.RangeFirst = graph.Largest / graph.Divisor;
    y.RangeSecond = graph.Smallest / graph.Divisor;
    y.Divisions = 4;
    y.GridPenStyle = 2;
    y.LabelFormat = "%0.0f" + graph.Unit;
    y.FractionMode = -1;
    y.LabelSide = 1;
    y.GridColor = y.OptionColor1 = kWhite;
    y.Font = &m_AxisFont;
    x.Font = &m_AxisFont;
    DrawChartFrame(&dc, frame);

    const auto line = [&dc](const std::vector<POINT>& points, COLORREF color) {
        if (points.size() < 2) return;
        CPen pen(PS_SOLID, 2, color);
        CPen* old = dc.SelectObject(&pen);
        dc.Polyline(points.data(), static_cast<int>(points.size()));
        dc.SelectObject(old);
    };
    line(graph.AnnualPoints, kBlue);
    line(graph.QuarterlyPoints, kGreen);
    dc.SelectObject(previous);
    m_Graph.Repaint();
}

// ---- painting and the cursor ----------------------------------------------------------------------------

void CToolQuickAnalysis::OnPaint()
{
    Default();
    if (!m_Group.GetSafeHwnd()) return;
    m_Group.InvalidateRect(&m_rcLeftBitmap, FALSE);
    m_Group.InvalidateRect(&m_rcRightBitmap, FALSE);
    m_Group.UpdateWindow();
    CSavedDC dc(static_cast<CWnd*>(&m_Group));
    if (!dc.GetDC()) return;
    if (m_pLeftBitmap)
        m_pLeftBitmap->DrawTransparent(dc.GetDC(), m_rcLeftBitmap.left, m_rcLeftBitmap.top, FALSE, 0);
    if (m_pRightBitmap)
        m_pRightBitmap->DrawTransparent(dc.GetDC(), m_rcRightBitmap.left, m_rcRightBitmap.top, FALSE, 0);
}

BOOL CToolQuickAnalysis::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (IsBusy()) {
        ::SetCursor(m_hWaitCursor);
        return TRUE;
    }
    return CToolsBase::OnSetCursor(pWnd, nHitTest, message);
}

void CToolQuickAnalysis::OnSysColorChange()
{
    CToolsBase::OnSysColorChange();
    for (int r = 0; r < m_List.GetItemCount(); ++r)
        for (int c = 0; c < 5; ++c)
            if (r != 0 || c != kDescriptionColumn) m_List.SetCellBkColor(r, c, GetRowColor(r));
    m_ProgressBar.SetBarColors(RGB(0, 80, 200), RGB(0, 212, 255));
}

// ---- links ------------------------------------------------------------------------------------------------

LRESULT CToolQuickAnalysis::OnListClick(WPARAM, LPARAM lParam)
{
    OnReportClick(static_cast<int>(lParam));
    return 0;
}

void CToolQuickAnalysis::OnReportClick(int row)
{
    if (row < 0 || row >= m_List.GetItemCount()) return;
    stListCtrlExtCell* cell = m_List.GetCell(row, kInformationColumn);
    if (!cell || !cell->bHyperlink || cell->strLinkTarget.IsEmpty()) return;
    m_List.SetCellTextColor(row, kInformationColumn, kPurple);
    m_List.Invalidate(FALSE);
    // The link came from an outside page: only a web address is opened.
    const CString link = cell->strLinkTarget;
    if (IsWebAddress(link)) LinkOpener()(link);
}

void CToolQuickAnalysis::OnListDoubleClick(NMHDR*, LRESULT* result)
{
    if (result) *result = 0;
    OnReportDoubleClick(m_List.GetNextItem(-1, LVNI_SELECTED));
}

void CToolQuickAnalysis::OnReportDoubleClick(int row)
{
    if (m_nFirstHeadline < 0 || row < m_nFirstHeadline || row > m_nLastHeadline) return;
    stListCtrlExtCell* cell = m_List.GetCell(row, kInformationColumn);
    if (cell && IsWebAddress(cell->strLinkTarget)) LinkOpener()(cell->strLinkTarget);
}

// ---- export and resizing ----------------------------------------------------------------------------------

void CToolQuickAnalysis::OnExport()
{
    const CTime today = CTime::GetCurrentTime();
    CString suggested;
    suggested.Format("Quick Analysis for %s on %s", m_strAnalysed.GetString(),
                     today.Format("%m-%d-%y").GetString());
    CFileDialogExt dialog(FALSE, "csv", suggested, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kExportFilter,
                          this);
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    if (path.IsEmpty()) return;
    CString title;
    title.Format("Quick Analysis for %s (%s) on %s", m_Analysis.CompanyName.GetString(),
                 m_strAnalysed.GetString(), today.Format("%b %d, %Y").GetString());
    m_ExportOptions = stListExportOptions();
    m_ExportOptions.strTitle = title;
    m_ExportOptions.strHeading = title;
    m_ExportOptions.nHeadingFontSize = 4;
    m_ExportOptions.nHeaderFontSize = 3;
    m_ExportOptions.nBodyFontSize = 2;
    ExportToolList(m_List, path, m_ExportOptions);
}

void CToolQuickAnalysis::ResizeTool(int dx, int dy, BOOL repaint)
{
    CToolsBase::ResizeTool(dx, dy, repaint);
    if (!m_List.GetSafeHwnd() || (dx == 0 && dy == 0)) return;
    // Moves by (mx, my) and grows by (gx, gy).
    const auto change = [this, repaint](CWnd& w, int mx, int my, int gx, int gy) {
        if (!w.GetSafeHwnd()) return;
        CRect r;
        w.GetWindowRect(&r);
        ScreenToClient(&r);
        w.MoveWindow(r.left + mx, r.top + my, std::max(r.Width() + gx, 0), std::max(r.Height() + gy, 0),
                     repaint);
    };
    change(m_Graph, 0, dy, dx, 0);
    if (m_Graph.GetSafeHwnd()) m_Graph.ResizeMemoryDC(FALSE);
    change(m_List, 0, 0, dx, dy);
    change(m_Group, 0, 0, dx, 0);
    change(m_ProgressBar, 0, 0, dx, 0);
    change(m_Gauge, 0, 0, dx, 0);
    change(m_BullishLabel, dx, 0, 0, 0);
    if (CWnd* right = GetDlgItem(IDC_QA_RIGHT_BITMAP)) change(*right, dx, 0, 0, 0);
    if (m_NeutralLabel.GetSafeHwnd()) {
        CRect dialog, r;
        GetClientRect(&dialog);
        m_NeutralLabel.GetWindowRect(&r);
        ScreenToClient(&r);
        m_NeutralLabel.MoveWindow((dialog.Width() - r.Width()) / 2, r.top, r.Width(), r.Height(), repaint);
    }
    m_List.SetColumnWidth(kInformationColumn, std::max(m_List.GetColumnWidth(kInformationColumn) + dx, 0));
    ComputeBitmapRects();
    m_ProgressBar.Redraw();
    m_Gauge.Redraw();
    if (repaint) {
        DrawGauge();
        DrawIncomeGraph();
    }
}
