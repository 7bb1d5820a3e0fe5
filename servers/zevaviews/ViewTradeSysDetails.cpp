/*
 * Lists the transactions or the trades of the open security's trade system and exports them to a
 * file. A request empties the list and starts a timer; the timer starts a worker thread, which
 * copies the results into the view, sorts them and posts a message back. The window's thread then
 * waits for the worker, sets the columns and the row count, and the virtual list asks for each
 * cell as it draws. The worker and the window share m_Results, m_AccShares and m_Outcome without a
 * lock, so cells are refused while m_bRunning is set. Stopping and repeating a report go through
 * the flags m_bStop and m_bReRequest, and the worker must have ended before the view or the file's
 * records go.
 */
#include "servers/zevaviews/ViewTradeSysDetails.h"

#include <algorithm>

#include "foundation/files/FileTypes.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/TimeEx.h"
#include "graphs/ChartCtrl.h"
#include "platform/core/Archive.h"
#include "platform/core/Clock.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "uilib/FileDialogExt.h"

namespace {

constexpr const char* kSection = "ViewTradeSysDetails";
constexpr const char* kReportTypeValue = "ReportType";
// The report thread's end, posted to the view.
constexpr UINT kReportDoneMessage = WM_APP + 0x2C0;
// The file kind that sends an export to ExportTransactions instead of the list's own text export.
constexpr int kTransFileKind = 50;
// The last second count below a full day of 86400. Bars of 3600 seconds count as intraday, daily
// bars of 86400 do not.
constexpr LONGLONG kLastIntradaySecond = 86399;

constexpr const char* kCreatingReport = "Creating Report...";
constexpr const char* kNoInstance = "Failed to Retrieve Current Instance";
constexpr const char* kListFilter =
    "Web Page (*.htm;*.html)|*.htm|CSV (Comma Delimited)(*.csv)|*.csv|Text (Tab Delimited)(*.txt)|*.txt||";
constexpr const char* kTransactionsFilter =
    "Web Page (*.htm;*.html)|*.htm|CSV (Comma Delimited)(*.csv)|*.csv|"
    "Text (Tab Delimited)(*.txt)|*.txt|Transaction Files (*.trns)|*.trns||";

struct TColumn {
    const char* name;
    int format;
    int width; // 0: the date width
};

// The position in this table is the column number that the cell requests carry, so the order must
// agree with what TransactionCell returns for each number.
constexpr TColumn kTransactionColumnSet[kTransactionColumns] = {
    {"Date", LVCFMT_LEFT, 0},        {"Trans Type", LVCFMT_LEFT, 100},  {"Shares", LVCFMT_RIGHT, 65},
    {"Price", LVCFMT_RIGHT, 60},     {"Commission", LVCFMT_RIGHT, 65},  {"Total", LVCFMT_RIGHT, 100},
    {"Avg/Share", LVCFMT_RIGHT, 65}, {"Acc. Shares", LVCFMT_RIGHT, 75}, {"Equity", LVCFMT_RIGHT, 90},
};

// The third entry is also known by its index: InsertColumns renames it for intraday data. Moving
// it means changing that test too.
constexpr TColumn kTradeColumnSet[kTradeColumns] = {
    {"Entry Date", LVCFMT_LEFT, 0},   {"Exit Date", LVCFMT_LEFT, 0},    {"Days Held", LVCFMT_RIGHT, 40},
    {"Trans Type", LVCFMT_LEFT, 60},  {"Shares", LVCFMT_RIGHT, 70},     {"Entry Price", LVCFMT_RIGHT, 60},
    {"Exit Price", LVCFMT_RIGHT, 60}, {"Commission", LVCFMT_RIGHT, 60}, {"Avg/Share", LVCFMT_RIGHT, 60},
    {"Gain", LVCFMT_RIGHT, 60},       {"%Gain", LVCFMT_RIGHT, 60},      {"Yearly Profit", LVCFMT_RIGHT, 60},
    {"Total", LVCFMT_RIGHT, 60},      {"Equity", LVCFMT_RIGHT, 90},
};

// The strict comparison is what std::sort requires: with <=, two equal dates would each come
// before the other and the sort's behaviour would be undefined.
bool CompareTransactionDates(const TTransaction& a, const TTransaction& b)
{
    return a.Date < b.Date;
}

} // namespace

// Any type other than kReportTransactions is titled as trades: "EURUSD" with kReportTrades gives
// "EURUSD's Trade System Trades".
CString TradeReportTitle(const CString& symbol, int reportType)
{
    CString title;
    title.Format("%s's Trade System %s", static_cast<const char*>(symbol),
                 reportType == kReportTransactions ? "Transactions" : "Trades");
    return title;
}

BEGIN_MESSAGE_MAP(CViewTradeSysDetails, CViewsBase)
ON_WM_DESTROY()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_MESSAGE(UM_FILECLEARED, &CViewTradeSysDetails::OnFileClosed)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewTradeSysDetails::OnFileOpened)
ON_MESSAGE(UM_ENGINESLINKED, &CViewTradeSysDetails::OnEnginesLinked)
ON_MESSAGE(UM_OPENINGFILE, &CViewTradeSysDetails::OnFileOpening)
ON_MESSAGE(UM_TRADESYSRESULTS, &CViewTradeSysDetails::OnResultsChanged)
ON_MESSAGE(UM_TRADESYSTEMTYPE, &CViewTradeSysDetails::OnResultsChanged)
ON_MESSAGE(UM_TRADESYSRESET, &CViewTradeSysDetails::OnResultsChanged)
ON_MESSAGE(UM_LISTGETCELL, &CViewTradeSysDetails::OnGetCellText)
ON_MESSAGE(kReportDoneMessage, &CViewTradeSysDetails::OnReportDone)
ON_CONTROL(CBN_SELCHANGE, IDC_TRADE_DETAILS_TYPE, &CViewTradeSysDetails::OnReportTypeChanged)
ON_NOTIFY(NM_CLICK, IDC_TRADE_DETAILS_LIST, &CViewTradeSysDetails::OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_TRADE_DETAILS_LIST, &CViewTradeSysDetails::OnListClick)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CViewTradeSysDetails, CViewsBase)
ON_EVENT(CViewTradeSysDetails, IDC_TRADE_DETAILS_EXPORT, DISPID_CLICK, OnExport, VTS_NONE)
END_EVENTSINK_MAP()

CViewTradeSysDetails::CViewTradeSysDetails() : CViewsBase("CViewTradeSysDetails", IDD_VIEW_TRADESYS_DETAILS)
{
    // A chart object registers the chart's window class, which the template names.
    CChartCtrl registrar;
    // A predefined system cursor is shared, so the view does not destroy it.
    m_hWaitCursor = ::LoadCursor(nullptr, IDC_WAIT);
}

CViewTradeSysDetails::~CViewTradeSysDetails()
{
    // The report thread works on this view's members: it ends before they go.
    m_bStop.store(1);
    // A pending repeat is dropped, since no further report may start from here on.
    m_bReRequest.store(0);
    m_Worker.StopAndWait();
    // The window is destroyed only after the worker has ended. Its WM_DESTROY leads to OnDestroy,
    // which stops the worker once more, so StopAndWait has to accept a call with nothing running.
    if (GetSafeHwnd()) DestroyWindow();
}

std::unique_ptr<CViewsBase> CViewTradeSysDetails::MakeView(const TViewCreateArgs& args)
{
    auto view = std::make_unique<CViewTradeSysDetails>();
    if (!view->Initialize(args.parent, args.viewArea, args.container, args.progMngr)) return nullptr;
    return view;
}

void CViewTradeSysDetails::DoDataExchange(CDataExchange* pDX)
{
    CViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TRADE_DETAILS_LIST, m_List);
    DDX_Control(pDX, IDC_TRADE_DETAILS_TYPE, m_ReportType);
    DDX_Control(pDX, IDC_TRADE_DETAILS_EXPORT, m_Export);
    DDX_Control(pDX, IDC_TRADE_DETAILS_LABEL, m_Label);
}

BOOL CViewTradeSysDetails::Initialize(CWnd* parent, CWnd* viewArea, CCOMContainer* container,
                                      CZEVAProgMngr* progMngr)
{
    // A repeated call must not register the controls for colouring twice or request another
    // report.
    if (m_bCreated) return TRUE;
    CRect designed;
    if (!CViewsBase::Create(parent, viewArea, container, progMngr, &designed)) return FALSE;
    // The chart and its check box have no part in this view.
    for (UINT id : {IDC_TRADE_DETAILS_CHART, IDC_TRADE_DETAILS_SHOW_GRAPH})
        if (CWnd* unused = GetDlgItem(id)) unused->ShowWindow(SW_HIDE);
    // Each list tells ApplyColorScheme how to treat a control, so the entries must be in place
    // before it is called.
    m_Buttons1.push_back(&m_Export);
    m_StaticsOnFace.push_back(&m_Label);
    m_OtherLists.push_back(&m_List);
    ApplyColorScheme();
    FitControlsFrom(designed);
    // In virtual mode the list holds no cell texts. It asks this view for them, which arrives as
    // UM_LISTGETCELL in OnGetCellText.
    m_List.SetVirtualMode(TRUE, this);
    // The order of the strings is a rule: StartReport compares the selected index directly with
    // kReportTransactions and kReportTrades.
    if (m_ReportType.GetCount() == 0) {
        m_ReportType.AddString("Transactions");
        m_ReportType.AddString("Trades");
    }
    // The choice of the last session is restored. A stored index outside the two entries leaves
    // nothing selected, and StartReport then builds no report.
    m_ReportType.SetCurSel(GetProfileInt(kSection, kReportTypeValue, 0));
    m_bCreated = TRUE;
    RequestReport(kReportDelayMs);
    return TRUE;
}

BOOL CViewTradeSysDetails::ShowViewWindow(int nCmdShow)
{
    const BOOL shown = ShowView(nCmdShow);
    // Rows laid out while hidden had no heading above them.
    if (nCmdShow == SW_SHOW && m_List.GetSafeHwnd()) m_List.Invalidate();
    return shown;
}

BOOL CViewTradeSysDetails::ResizeView(int nXDif, int nYDif, BOOL bRedraw)
{
    if (bRedraw) CViewsBase::Resize(nXDif, nYDif);
    if (!GetSafeHwnd()) return FALSE;
    // The changes apply to the control's present place, so calls add up. With a change of 50 and
    // 20 the list grows by that much, the export button moves right and down, and the type box and
    // label only move down by 20.
    auto place = [&](CWnd& control, int dx, int dy, int dw, int dh) {
        if (!control.GetSafeHwnd()) return;
        CRect r;
        control.GetWindowRect(&r);
        ScreenToClient(&r);
        control.MoveWindow(r.left + dx, r.top + dy, r.Width() + dw, r.Height() + dh, bRedraw);
    };
    place(m_List, 0, 0, nXDif, nYDif);
    place(m_Export, nXDif, nYDif, 0, 0);
    place(m_ReportType, 0, nYDif, 0, 0);
    place(m_Label, 0, nYDif, 0, 0);
    return TRUE;
}

LRESULT CViewTradeSysDetails::ReleaseEngines()
{
    // Busy is the answer as long as either sign of a report remains: m_bRunning stays set until
    // OnReportDone has handled the result, even when the thread itself is already over.
    return m_bRunning.load() || m_Worker.IsRunning() ? static_cast<LRESULT>(UM_ANSWER_BUSY) : 0;
}

// ---- the report's course ---------------------------------------------------------------------------------

void CViewTradeSysDetails::RequestReport(UINT delayMs)
{
    // The old rows are withdrawn at once. With the row counts at 0 the cell functions refuse a
    // late request, so no text is read from results about to be replaced.
    m_List.SetEmptyText(kCreatingReport);
    m_List.SetItemCount(0);
    m_nTransactionRows = 0;
    m_nTradeRows = 0;
    m_bCreating = TRUE;
    // Setting a timer with the same id restarts it, so several requests within the delay end in
    // one report. If no timer can be had, the report starts directly.
    if (SetTimer(kReportTimerId, delayMs, nullptr)) {
        m_List.Invalidate();
        return;
    }
    StartReport();
    m_bCreating = FALSE;
}

void CViewTradeSysDetails::StartReport()
{
    // A running report is not joined by a second one. Setting m_bReRequest makes IsStopping true,
    // so the worker gives up at its next check, and OnReportDone then asks for a new report.
    if (m_bRunning.load()) {
        m_bReRequest.store(1);
        return;
    }
    // The flag goes up before the worker exists, so that no cell is read from m_Results while the
    // worker refills it.
    m_bRunning.store(1);
    m_nClickedRow = -1;
    m_List.SetItemCount(0);
    const int selection = m_ReportType.GetCurSel();
    WriteProfileInt(kSection, kReportTypeValue, selection);
    // With nothing selected there is nothing to build. The flag set above must be taken back, or
    // every later start would only queue itself.
    if (selection != kReportTransactions && selection != kReportTrades) {
        m_bRunning.store(0);
        return;
    }
    // The investment is asked for here, on the window's thread; the thread reaches it by handle.
    LinkInvestment();
    m_hReportInvestment = GetInvestment();
    // The type cannot be changed while the worker builds. EndReport enables the box again, so each
    // way out after this line has to reach it.
    m_ReportType.EnableWindow(FALSE);
    if (BeginReportThread(selection == kReportTransactions ? &TransactionsReportThread : &TradesReportThread))
        return;
    // Nothing runs: the view stays usable and says why there is no report.
    m_bRunning.store(0);
    EndReport("Failed to Create Report");
}

BOOL CViewTradeSysDetails::BeginReportThread(UINT (*proc)(LPVOID))
{
    return m_Worker.Start(proc, this);
}

BOOL CViewTradeSysDetails::IsStopping() const
{
    // The worker polls this between its steps. A request for a new report counts as a reason to
    // stop, because the result would be thrown away.
    return m_bStop.load() || m_bReRequest.load() || m_Worker.StopRequested() ? TRUE : FALSE;
}

UINT CViewTradeSysDetails::TransactionsReportThread(LPVOID param)
{
    // The raw pointer holds for the thread's whole run because the view's destructor waits for the
    // worker before the members go.
    static_cast<CViewTradeSysDetails*>(param)->RunReport(kReportTransactions);
    return 0;
}

UINT CViewTradeSysDetails::TradesReportThread(LPVOID param)
{
    static_cast<CViewTradeSysDetails*>(param)->RunReport(kReportTrades);
    return 0;
}

void CViewTradeSysDetails::RunReport(int kind)
{
    TReportOutcome outcome;
    BOOL built = FALSE;
    // An exception leaving the thread procedure would end the process. A failed build is reported
    // as not built, with an empty outcome in place of a half-filled one.
    try {
        built = kind == kReportTransactions ? BuildTransactionsReport(outcome) : BuildTradesReport(outcome);
    } catch (...) {
        built = FALSE;
        outcome = TReportOutcome();
    }
    // The outcome is stored before the message is posted. The window's thread reads it only after
    // that message and after waiting for the worker, so the two never touch it at once.
    m_Outcome = outcome;
    // The window's thread shows the outcome; a stopped build shows nothing.
    PostMessage(kReportDoneMessage, built ? 1 : 0, 0);
}

LRESULT CViewTradeSysDetails::OnReportDone(WPARAM wParam, LPARAM)
{
    // The thread has posted its last word: wait the moment it takes to return.
    m_Worker.StopAndWait();
    // Cleared only after the worker is gone, because from here on the cell functions may read
    // m_Results again.
    m_bRunning.store(0);
    // The exchange reads and clears the request in one step. The finished report is dropped, since
    // newer results or another type were asked for while it was being built.
    if (m_bReRequest.exchange(0)) {
        RequestReport(kReportDelayMs);
        return 0;
    }
    if (wParam == 1 && !m_bStop.load()) {
        // A build can succeed without rows. The outcome then carries a text such as "No Trades to
        // Report On", which goes into the empty list instead of columns and rows.
        if (m_Outcome.emptyText.IsEmpty()) {
            m_nReportKind = m_Outcome.kind;
            // The kind, its row count and the columns are set before SetItemCount, as the list may
            // ask for cells as soon as it has rows and the cell functions check against these
            // values.
            if (m_nReportKind == kReportTransactions) m_nTransactionRows = m_Outcome.rows;
            if (m_nReportKind == kReportTrades) m_nTradeRows = m_Outcome.rows;
            if (m_nReportKind == kReportTransactions) InitTransactionColumns();
            if (m_nReportKind == kReportTrades) InitTradeColumns();
            m_List.SetItemCount(m_Outcome.rows);
        } else {
            m_List.SetEmptyText(m_Outcome.emptyText);
        }
    }
    // An empty text leaves whatever message the list has just been given.
    EndReport(CString());
    return 0;
}

void CViewTradeSysDetails::EndReport(const CString& emptyText)
{
    if (!emptyText.IsEmpty()) m_List.SetEmptyText(emptyText);
    m_ReportType.EnableWindow(TRUE);
    m_List.Invalidate();
}

BOOL CViewTradeSysDetails::CopyResults(TTradeSysResults& results)
{
    // The report thread copies into the view's record by the handle its start took.
    const bool report = &results == &m_Results;
    return CZEVAPortfolioInvestment::WithInvestment(report ? m_hReportInvestment : GetInvestment(),
                                                    [&](CZEVAPortfolioInvestment& investment) {
                                                        investment.CopyTradeSysResults(&results);
                                                        if (report) m_strSymbol = investment.GetSymbol();
                                                    });
}

int CViewTradeSysDetails::TakeResults(TReportOutcome& outcome, int kind)
{
    // The return value has three meanings: a positive number of rows, 0 with emptyText saying why
    // there are none, or -1 when the report was told to stop.
    if (!CopyResults(m_Results)) {
        outcome.emptyText = kNoInstance;
        return 0;
    }
    OnResultsCopied();
    if (IsStopping()) return -1;
    TTransactionsGroup& group = m_Results.Transactions;
    const int rows = kind == kReportTransactions ? group.GetTransactionCount() : group.GetTradeCount();
    // The first trade is checked as well as the count because BuildTradesReport passes that
    // pointer on to the sort.
    if (rows == 0 || (kind == kReportTrades && !group.GetTrade(0))) {
        outcome.emptyText =
            kind == kReportTransactions ? "No Transactions to Report On" : "No Trades to Report On";
        return 0;
    }
    // The interval is kept in the view because the columns and cells are made later, on the
    // window's thread.
    m_BarInterval = m_Results.BarInterval;
    m_bIntraday = m_BarInterval.GetTotalSeconds() <= kLastIntradaySecond;
    return IsStopping() ? -1 : rows;
}

BOOL CViewTradeSysDetails::BuildTransactionsReport(TReportOutcome& outcome)
{
    const int rows = TakeResults(outcome, kReportTransactions);
    // No rows still counts as a finished report, so 0 returns TRUE and its text is shown. A stop,
    // -1, returns FALSE and nothing is shown.
    if (rows <= 0) return rows == 0;
    TTransactionsGroup& group = m_Results.Transactions;
    // The array must hold an entry for each row before AccumulateShares writes through the raw
    // pointer.
    ReserveAccShares(rows);
    if (IsStopping()) return FALSE;
    // The sort has to come before the accumulation: the running share count follows the order of
    // the rows, and m_AccShares[i] belongs to the transaction at i after the sort.
    std::sort(group.Transactions, group.Transactions + rows, CompareTransactionDates);
    if (IsStopping()) return FALSE;
    AccumulateShares(group.Transactions, rows, m_AccShares.data());
    if (IsStopping()) return FALSE;
    outcome.kind = kReportTransactions;
    outcome.rows = rows;
    return TRUE;
}

BOOL CViewTradeSysDetails::BuildTradesReport(TReportOutcome& outcome)
{
    const int rows = TakeResults(outcome, kReportTrades);
    // Read as in BuildTransactionsReport: 0 is a finished report with a message, -1 a stopped one.
    if (rows <= 0) return rows == 0;
    TTransactionsGroup& group = m_Results.Transactions;
    // The current time is taken once, so the order stays the same through the sort.
    SortTradesByExit(group.GetTrade(0), rows, CTime(QxNow()));
    if (IsStopping()) return FALSE;
    outcome.kind = kReportTrades;
    outcome.rows = rows;
    return TRUE;
}

void CViewTradeSysDetails::ReserveAccShares(int rows)
{
    // The array only grows, with 100 entries to spare: 40 rows allocate 140, and a later report of
    // 120 rows reuses them. Entries beyond the current rows may be left from earlier, so the row
    // count, not the size, bounds the valid ones.
    if (static_cast<int>(m_AccShares.size()) >= rows) return;
    m_AccShares.assign(static_cast<size_t>(rows) + 100, 0.0f);
}

// ---- columns and cells ---------------------------------------------------------------------------------

namespace {

template <size_t N>
void InsertColumns(CListCtrlExt& list, const TColumn (&set)[N], int dateWidth, bool intraday)
{
    if (list.GetColumnCount() == static_cast<int>(N)) return;
    // The first column is removed until none is left. The loop also ends when a deletion fails,
    // which would otherwise repeat forever.
    while (list.GetColumnCount() > 0 && list.DeleteColumn(0)) {
    }
    for (size_t i = 0; i < N; ++i) {
        const char* name = set[i].name;
        // The trades report counts bars rather than days on intraday data.
        if (N == kTradeColumns && i == 2 && intraday) name = "Bars Held";
        // A width of 0 in the table takes the date width, 168 on intraday data and 120 otherwise.
        list.InsertColumn(static_cast<int>(i), name, set[i].format, set[i].width ? set[i].width : dateWidth);
    }
}

} // namespace

void CViewTradeSysDetails::InitTransactionColumns()
{
    InsertColumns(m_List, kTransactionColumnSet, m_bIntraday ? 168 : 120, m_bIntraday);
}

void CViewTradeSysDetails::InitTradeColumns()
{
    InsertColumns(m_List, kTradeColumnSet, m_bIntraday ? 168 : 120, m_bIntraday);
}

TDetailsFormat CViewTradeSysDetails::MakeFormat()
{
    TDetailsFormat format;
    format.intraday = m_bIntraday;
    // A price formatter is set only for investments quoted in fractions; otherwise the format
    // keeps its default.
    if (m_bInvestmentFraction) format.formatPrice = InvestmentPriceFormat("%0.4f");
    return format;
}

void CViewTradeSysDetails::FillCellColours(stListCellRequest* request)
{
    // The clicked row takes the scheme's base colour and the others their row colour. Both
    // background fields get the same value.
    const COLORREF background =
        request->nItem == m_nClickedRow ? GetScheme().Base : GetRowColor(request->nItem);
    request->crBk = background;
    request->crBk2 = background;
    request->crText = 0;
    request->bBold = FALSE;
}

BOOL CViewTradeSysDetails::GetTransactionCellText(stListCellRequest* request)
{
    // While the worker runs or a repeat is due, the results and the share counts may be changing
    // or out of date, so the cell is left unanswered.
    if (m_bRunning.load() || m_bReRequest.load()) return FALSE;
    if (request->nItem < 0 || request->nItem >= m_nTransactionRows) return FALSE;
    if (request->nSubItem < 0 || request->nSubItem >= kTransactionColumns) return FALSE;
    const TTransaction* t = m_Results.Transactions.GetTransaction(request->nItem);
    // The share count lives in a separate array, so its size is checked on its own before the row
    // indexes it.
    if (!t || request->nItem >= static_cast<int>(m_AccShares.size())) return FALSE;
    FillCellColours(request);
    const TDetailsCell cell =
        TransactionCell(*t, m_AccShares[request->nItem], request->nSubItem, MakeFormat());
    request->strText = cell.text;
    request->crText = cell.textColour;
    request->bBold = cell.bold ? TRUE : FALSE;
    return TRUE;
}

BOOL CViewTradeSysDetails::GetTradeCellText(stListCellRequest* request)
{
    // The same refusal as for transactions: the worker may be sorting these trades in place.
    if (m_bRunning.load() || m_bReRequest.load()) return FALSE;
    if (request->nItem < 0 || request->nItem >= m_nTradeRows) return FALSE;
    if (request->nSubItem < 0 || request->nSubItem >= kTradeColumns) return FALSE;
    const TTrade* t = m_Results.Transactions.GetTrade(request->nItem);
    if (!t) return FALSE;
    FillCellColours(request);
    // The values needed for a trade are gathered anew for each cell, so a redraw uses the
    // investment's latest price and the current time.
    TTradeValuation value;
    value.barInterval = m_BarInterval;
    value.symbol = m_strSymbol;
    value.now = CTime(QxNow());
    // An investment deleted meanwhile values nothing, as none linked.
    value.linked =
        CZEVAPortfolioInvestment::WithInvestment(GetInvestment(), [&](CZEVAPortfolioInvestment& investment) {
            value.currentPrice = investment.LastPrice;
        }) != FALSE;
    const TDetailsCell cell = TradeCell(*t, request->nSubItem, MakeFormat(), value);
    request->strText = cell.text;
    request->crText = cell.textColour;
    request->bBold = cell.bold ? TRUE : FALSE;
    return TRUE;
}

LRESULT CViewTradeSysDetails::OnGetCellText(WPARAM wParam, LPARAM)
{
    // The list passes the address of its request in wParam, and the answer is written into that
    // same structure. Returning 0 means that the cell was not filled.
    auto* request = reinterpret_cast<stListCellRequest*>(wParam);
    if (!request) return 0;
    switch (m_nReportKind) {
    case kReportTransactions: return GetTransactionCellText(request);
    case kReportTrades: return GetTradeCellText(request);
    default: return 0;
    }
}

// ---- messages ---------------------------------------------------------------------------------------------

void CViewTradeSysDetails::OnDestroy()
{
    // The stop flag precedes the wait so that the worker leaves at its next check instead of
    // finishing the whole report.
    m_bStop.store(1);
    m_bReRequest.store(0);
    m_Worker.StopAndWait();
    KillTimer(kReportTimerId);
    CViewsBase::OnDestroy();
}

BOOL CViewTradeSysDetails::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // The three flags cover the whole course: waiting for the timer, building, and a repeat that
    // is still to come. Returning TRUE keeps the cursor from being set again by default handling.
    if (m_bCreating || m_bRunning.load() || m_bReRequest.load()) {
        ::SetCursor(m_hWaitCursor);
        return TRUE;
    }
    return CViewsBase::OnSetCursor(pWnd, nHitTest, message);
}

void CViewTradeSysDetails::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kReportTimerId) {
        CViewsBase::OnTimer(nIDEvent);
        return;
    }
    // A window timer repeats until it is killed, and each request needs only one start.
    KillTimer(kReportTimerId);
    StartReport();
    // Cleared after StartReport, which has set m_bRunning by then if a report began, so the wait
    // cursor has no gap between the two phases.
    m_bCreating = FALSE;
}

LRESULT CViewTradeSysDetails::OnFileClosed(WPARAM wParam, LPARAM lParam)
{
    CViewsBase::OnFileCleared(wParam, lParam);
    // A row number from the closed file would otherwise highlight an unrelated row of the next
    // one.
    m_nClickedRow = -1;
    m_bInvestmentFraction = FALSE;
    m_List.SetItemCount(0);
    return 0;
}

LRESULT CViewTradeSysDetails::OnFileOpened(WPARAM wParam, LPARAM lParam)
{
    CViewsBase::OnFileInitialized(wParam, lParam);
    // OnFileOpening leaves the stop flag set. Without this reset each report for the new file
    // would stop at its first check and show nothing.
    m_bStop.store(0);
    m_nClickedRow = -1;
    RequestReport(kReportAfterOpenMs);
    return 0;
}

LRESULT CViewTradeSysDetails::OnEnginesLinked(WPARAM, LPARAM)
{
    m_List.SetItemCount(0);
    return 0;
}

LRESULT CViewTradeSysDetails::OnFileOpening(WPARAM, LPARAM)
{
    m_nClickedRow = -1;
    // With the repeat cleared and the stop set, a message the worker posted before ending is
    // harmless later: OnReportDone neither asks for a new report nor shows the old one, and only
    // ends the course.
    m_bReRequest.store(0);
    m_bStop.store(1);
    // The file's records go: the report thread ends first.
    m_Worker.StopAndWait();
    return 0;
}

LRESULT CViewTradeSysDetails::OnResultsChanged(WPARAM, LPARAM)
{
    // New results, a changed system type and a reset all come here; when they arrive in a burst,
    // the timer merges them into one report.
    RequestReport(kReportDelayMs);
    return 0;
}

void CViewTradeSysDetails::OnReportTypeChanged()
{
    // The focus leaves the type box before RequestReport, since StartReport will disable that box.
    SetFocus();
    RequestReport(kReportDelayMs);
}

void CViewTradeSysDetails::OnListClick(NMHDR*, LRESULT* pResult)
{
    CPoint point;
    ::GetCursorPos(&point);
    m_List.ScreenToClient(&point);
    // The horizontal position is replaced by one near the left edge, so a click in any column
    // finds its row. A click below the rows gives -1, which removes the highlight.
    point.x = 2;
    m_nClickedRow = m_List.HitTest(point);
    m_List.Invalidate();
    if (pResult) *pResult = 0;
}

// ---- export -----------------------------------------------------------------------------------------------

void CViewTradeSysDetails::ShowMessage(const char* text)
{
    AfxMessageBox(text, MB_OK);
}

void CViewTradeSysDetails::OnExport()
{
    // Anything but the transactions entry, including no selection, is exported as trades.
    const int reportType =
        m_ReportType.GetCurSel() == kReportTransactions ? kReportTransactions : kReportTrades;
    const CString symbol = m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString();
    // "EUR/USD" would name a folder.
    const CString fileName = TradeReportTitle(MakeSymbolFileName(symbol), reportType);
    CFileDialogExt dialog(FALSE, "csv", fileName, OFN_OVERWRITEPROMPT,
                          reportType == kReportTransactions ? kTransactionsFilter : kListFilter, nullptr);
    if (dialog.DoModal() != IDOK) return;
    ExportToPath(dialog.GetPathName());
}

BOOL CViewTradeSysDetails::ExportToPath(const CString& path)
{
    const int kind = GetFileTypeFromExtension(path, TRUE);
    // The extension chosen in the dialog decides. A transaction file is written from the
    // investment's results and not from the list, so it does not depend on which report is shown.
    if (kind == kTransFileKind) return ExportTransactions(path);
    const int reportType =
        m_ReportType.GetCurSel() == kReportTransactions ? kReportTransactions : kReportTrades;
    const CString symbol = m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString();
    const CString title = TradeReportTitle(symbol, reportType);
    m_ExportOptions.strTitle = title;
    m_ExportOptions.strHeading.Format("%s on %s", static_cast<const char*>(title),
                                      static_cast<const char*>(CTime(QxNow()).Format("%b %d, %Y")));
    m_ExportOptions.nFormat = kind;
    m_ExportOptions.bOpen = TRUE;
    BOOL written = FALSE;
    try {
        written = m_List.ExportText(path, &m_ExportOptions);
    } catch (CException* e) {
        // MFC throws these exceptions as pointers, and whoever catches one must free it with
        // Delete. The general handler below takes all other types.
        e->Delete();
        written = FALSE;
    } catch (...) {
        written = FALSE;
    }
    if (!written) ShowMessage("Failed to Export the Report");
    return written;
}

void CViewTradeSysDetails::WriteTransactions(CArchive& ar, TTransactionsGroup& group)
{
    // The failure result is turned into an exception, so that it leaves WriteFileReplacing the
    // same way as a disk error and the old file is kept.
    if (!group.SerializeTransFile(ar, FALSE))
        AfxThrowArchiveException(CArchiveException::genericException, "");
}

BOOL CViewTradeSysDetails::ExportTransactions(const CString& path)
{
    // CopyResults below works through the view's investment, so the link is made first and its
    // failure gets its own message.
    if (!LinkInvestment()) {
        ShowMessage("Failed to Retrieve Current Instance\nCannot Export Transactions");
        return FALSE;
    }
    // The export works on a local record, apart from m_Results, which the report thread may be
    // filling or sorting at this moment.
    TTradeSysResults results;
    if (!CopyResults(results) || results.Transactions.GetTransactionCount() == 0) {
        ShowMessage("No Transactions to Export");
        return FALSE;
    }
    results.Transactions.Name = m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString();
    bool opened = false;
    BOOL written = FALSE;
    try {
        // A failed export leaves a file the user chose to overwrite as it was.
        written = WriteFileReplacing(path, [&](CFile& file) {
            // Set once the callback runs, which means a file was available. It separates a failed
            // write from a file that could not be created when the message is chosen below.
            opened = true;
            CArchive ar(&file, CArchive::store, 4096);
            WriteTransactions(ar, results.Transactions);
            // Flushing and closing here brings out a write error as an exception before true is
            // returned, while the existing file can still be kept.
            ar.Flush();
            ar.Close();
            return true;
        });
    } catch (CException* e) {
        e->Delete();
        written = FALSE;
    } catch (...) {
        written = FALSE;
    }
    if (!written) ShowMessage(opened ? "Failed to Export Transactions" : "Failed to Create File");
    return written;
}
