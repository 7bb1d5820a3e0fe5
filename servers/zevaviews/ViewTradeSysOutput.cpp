/*
 * Shows a trade system's results in three controls: a summary list, a list about the last
 * position, and a price graph. Messages reach the window's thread, which hands the slower ones to
 * short request threads; these change shared state under the view's lock and then ask for an
 * update. A single update worker runs passes that value the results and copy the prices into an
 * outcome record, which is posted back so that the window's thread fills the lists and paints
 * without that lock. Atomic flags tie the threads together: a stop ends work early, and a repeat
 * request makes the worker run another pass. Threads have to end before the window or the members
 * they use go.
 */
#include "servers/zevaviews/ViewTradeSysOutput.h"

#include <algorithm>

#include "foundation/data/PriceDataFile.h"
#include "foundation/files/FileTypes.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/time/TimeEx.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "interfaces/IData.h"
#include "interfaces/ITradeSignalGN.h"
#include "interfaces/ITradeSignalMA.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/SystemMetrics.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevaviews/TradeSysOutputLists.h"
#include "servers/zevaviews/ViewControls.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "uilib/FileDialogExt.h"
#include "uilib/MenuExt.h"

namespace {

constexpr BYTE kProofFontQuality = 2;
// Both messages are posted by this view's own threads, so that lists and graph are changed on the
// window's thread. UpdatePass posts the first with an outcome as payload, RunRequest the second
// with its request code.
constexpr UINT kPassDoneMessage = WM_APP + 0x2C1;
constexpr UINT kRequestDoneMessage = WM_APP + 0x2C2;
// The wParam of UM_SETTINGCHANGED for which lParam points to the confidence as a double.
constexpr int kSettingConfidence = 4;
// Pixels from the client area's corner at which a menu opened from the keyboard appears.
constexpr int kKeyboardMenuOffset = 5;
constexpr const char* kNoFileText = "Please Open a File to See the Trade System's Results";
constexpr const char* kExportFilter =
    "Web Page (*.htm;*.html)|*.htm|CSV (Comma Delimited)(*.csv)|*.csv|Text (Tab Delimited)(*.txt)|*.txt||";
} // namespace

// What a pass worked out under the view's lock, for the window's thread to show.
struct CViewTradeSysOutput::TPassOutcome : QxMessagePayload {
    // Stays false when the pass found nothing to value; OnPassDone then writes no more than the
    // training time.
    bool summary = false;     // the summary rows were worked out
    bool clearValues = false; // the results were not there: every value goes
    // Decided once in ComputeSummary and used both to build the rows and to write them, so the two
    // agree on the layout.
    bool breakdown = false;
    std::vector<TSummaryRow> rows;
    // False when there is no last transaction or trade; the cells that come from position are then
    // left as they are.
    bool positions = false;
    TPositionValues position;
    int generationsSurvived = -1;
    int generations = 0;
    // Empty when the trade system gave no time, in which case the cell keeps its text.
    CString trainingTime;
    // What the graph draws, copied so that the window's thread paints without the lock.
    TTransactionsGroup trades;
    bool tradeSystemReady = false;
    // Copies of the price file's arrays. A vector stays empty when its array is missing, and
    // GraphData turns that into a null pointer.
    std::vector<__int64> times;
    std::vector<float> close, open, high, low, volume;
    bool ohlc = false, intraday = false;
    // The fraction values keep these defaults unless an investment is linked and supplies its own
    // price format.
    int decimals = 2, fractionMode = -1, fractionDecimals = 2;
};

const char* TradeSysStatusText(int generations)
{
    // Zero generations, which is also what a caller has when no trade system is there, gives the
    // prompt to train.
    return generations > 0 ? "Retrieving Results...Please be Patient"
                           : "Please Train the Trade System to See Results";
}

BEGIN_MESSAGE_MAP(CViewTradeSysOutput, CViewsBase)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SETCURSOR()
ON_WM_CONTEXTMENU()
ON_MESSAGE(UM_FILECLEARED, &CViewTradeSysOutput::OnFileClosed)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewTradeSysOutput::OnFileOpened)
ON_MESSAGE(UM_ENGINESLINKED, &CViewTradeSysOutput::OnEnginesLinked)
ON_MESSAGE(UM_OPENINGFILE, &CViewTradeSysOutput::OnFileOpening)
ON_MESSAGE(UM_GENERATIONDONE, &CViewTradeSysOutput::OnGenerationDone)
ON_MESSAGE(UM_TRADESYSTEMTYPE, &CViewTradeSysOutput::OnParamsChanged)
ON_MESSAGE(UM_TRADESYSRESET, &CViewTradeSysOutput::OnReset)
ON_MESSAGE(UM_SETTINGCHANGED, &CViewTradeSysOutput::OnSettingChanged)
ON_MESSAGE(UM_TRAININGSTATECHANGED, &CViewTradeSysOutput::OnTrainingStateChanged)
ON_MESSAGE(UM_TRADESYSRESULTS, &CViewTradeSysOutput::OnTradeSysResults)
ON_MESSAGE(UM_TRADESYSDATALOADED, &CViewTradeSysOutput::OnDataFileLoaded)
ON_MESSAGE(kPassDoneMessage, &CViewTradeSysOutput::OnPassDone)
ON_MESSAGE(kRequestDoneMessage, &CViewTradeSysOutput::OnRequestDone)
ON_COMMAND(ID_TRADESYS_EXPORT, &CViewTradeSysOutput::OnExport)
ON_COMMAND(ID_TRADESYS_PRINT_GRAPH, &CViewTradeSysOutput::OnPrintGraph)
ON_COMMAND(ID_TRADESYS_SAVE_GRAPH, &CViewTradeSysOutput::OnSaveGraph)
END_MESSAGE_MAP()

CViewTradeSysOutput::CViewTradeSysOutput() : CViewsBase("CViewTradeSysOutput", IDD_VIEW_TRADESYS_OUTPUT)
{
    // A positive height asks for the height of the character cell, not of the letters alone. This
    // font labels the price axis, m_FontMedium the time axis, and m_FontHeavy draws the section
    // headings of the summary list.
    m_Font1.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, kProofFontQuality, 0,
                       "Microsoft Sans Serif");
    m_Font2.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, kProofFontQuality, 0,
                       "Microsoft Sans Serif");
    m_FontMedium.CreateFont(12, 0, 0, 0, FW_MEDIUM, 0, 0, 0, ANSI_CHARSET, 0, 0, kProofFontQuality, 0,
                            "Microsoft Sans Serif");
    m_FontHeavy.CreateFont(18, 0, 0, 0, FW_HEAVY, 0, 0, 0, ANSI_CHARSET, 0, 0, kProofFontQuality, 0,
                           "Microsoft Sans Serif");
    m_hWaitCursor = ::LoadCursor(nullptr, IDC_WAIT);
    // The price frame is set up on its value axis and the time frame on its time axis;
    // PaintOutcome hands both frames to PaintGraph for each painting.
    stGraphAxis& value = m_PriceFrame.Axes[1];
    value.Font = &m_Font1;
    value.LabelColor = RGB(255, 255, 255);
    value.GridColor = RGB(220, 220, 220);
    value.LabelSide = 1;
    m_PriceFrame.BorderColor = RGB(255, 255, 255);
    stGraphAxis& time = m_TimeFrame.Axes[0];
    time.Font = &m_FontMedium;
    time.LabelColor = RGB(255, 255, 255);
    time.GridColor = RGB(220, 220, 220);
    time.OptionColors[0] = time.OptionColors[1] = RGB(200, 200, 200);
    m_VolumeLine.m_crColor = RGB(245, 0, 0);
    m_VolumeLine.m_crUp = RGB(0, 200, 0);
    m_VolumeLine.m_crDown = RGB(245, 0, 0);
    m_VolumeLine.m_crUnchanged = RGB(255, 255, 255);
    m_VolumeLine.m_crBarOutline = 0;
}

CViewTradeSysOutput::~CViewTradeSysOutput()
{
    // The threads work on this view's members: they end before the members go.
    m_bStop.store(1);
    // With a repeat request left standing, the worker's loop would still have a reason to go on
    // once the stop ended.
    m_bReRequest.store(0);
    WaitForThreads();
    // Destroying the window here lets its handlers run while the members they use still exist.
    if (GetSafeHwnd()) DestroyWindow();
    // A pass works on the signal object, so it is released after the threads have ended.
    m_SignalContainer.ReleaseAll();
}

std::unique_ptr<CViewsBase> CViewTradeSysOutput::MakeView(const TViewCreateArgs& args)
{
    auto view = std::make_unique<CViewTradeSysOutput>();
    // A view that fails to initialize is destroyed when the pointer goes out of scope, and the
    // caller gets null.
    if (!view->Initialize(args.parent, args.viewArea, args.container, args.progMngr)) return nullptr;
    return view;
}

void CViewTradeSysOutput::DoDataExchange(CDataExchange* pDX)
{
    CViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TRADESYS_POSITION_LIST, m_PositionList);
    DDX_Control(pDX, IDC_TRADESYS_GRAPH, m_Graph);
    DDX_Control(pDX, IDC_TRADESYS_SUMMARY_LIST, m_SummaryList);
}

ITradeSystemBase* CViewTradeSysOutput::TradeSystem() const
{
    // The pointer is borrowed from the container without adding a reference. It is null without a
    // container, so callers test it.
    return m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
}

BOOL CViewTradeSysOutput::Initialize(CWnd* parent, CWnd* viewArea, CCOMContainer* container,
                                     CZEVAProgMngr* progMngr)
{
    // A repeated call changes nothing and reports success.
    if (m_bCreated) return TRUE;
    CRect designed;
    if (!CViewsBase::Create(parent, viewArea, container, progMngr, &designed)) return FALSE;
    ITradeSystemBase* system = TradeSystem();
    if (!system) return FALSE;
    ReadParams();
    // ComputeSummary attaches these parameters to records that have none, so a view without them
    // is not opened.
    if (!m_pParams) return FALSE;
    INT kind = -1;
    // The signal object has to be of the trade system's own type, because results are read through
    // it later.
    if (FAILED(system->get_TradeSystemType(&kind)) || !CreateSignal(kind)) return FALSE;
    if (!LinkInvestment()) return FALSE;
    // Starts from the results the investment already holds, so the first pass has a record before
    // a results message arrives.
    CZEVAPortfolioInvestment::WithInvestment(GetInvestment(), [&](CZEVAPortfolioInvestment& investment) {
        investment.CopyTradeSysResults(&m_Results);
    });

    m_RowColoredLists.push_back(&m_SummaryList);
    m_RowColoredLists.push_back(&m_PositionList);
    ApplyColorScheme();
    SetGraphColors();
    for (CListCtrlExt* list : {&m_SummaryList, &m_PositionList})
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    SetupLists();
    ShowStatusText();
    SetTimer(kTrainingTimeTimerId, kTrainingTimeTimerMs, nullptr);
    FitControlsFrom(designed);
    m_Graph.ResizeMemoryDC(FALSE);
    m_pPriceFile = std::make_unique<CPriceDataFile>();
    // Posted, so the load starts when messages are handled again, and after the price file object
    // exists, without which LoadPriceData returns at once. The load request ends by asking for an
    // update, which brings the first pass. LoadPriceData accepts the codes 1 and 2.
    PostMessage(UM_TRADESYSDATALOADED, 1, 0);
    m_bCreated = TRUE;
    return TRUE;
}

void CViewTradeSysOutput::SetupLists()
{
    m_SummaryList.InsertColumn(0, "Variable", LVCFMT_LEFT, 165);
    // Columns 1 to 3 show the signal's transaction groups 0 to 2 in that order; ComputeSummary
    // depends on it.
    m_SummaryList.InsertColumn(1, "Tot Results", LVCFMT_RIGHT, 120);
    m_SummaryList.InsertColumn(2, "Eval Results", LVCFMT_RIGHT, 120);
    m_SummaryList.InsertColumn(3, "Test Results", LVCFMT_RIGHT, 120);
    m_SummaryList.LockColumnWidth(0, TRUE);
    CRect client;
    m_PositionList.GetClientRect(&client);
    m_PositionList.InsertColumn(0, "Variable", LVCFMT_RIGHT, 130);
    // The second column takes the width the first leaves, but at least 10 pixels: a client width
    // of 300 gives 170, a width of 120 would give -10 and is raised to 10.
    m_PositionList.InsertColumn(1, "Results", LVCFMT_LEFT,
                                std::max(10, static_cast<int>(client.Width()) - 130));
    m_PositionList.LockColumnWidth(0, TRUE);
    m_PositionList.LockColumnWidth(1, TRUE);
    // The rows are fixed and inserted once. Later writes address column 1 by row number, so the
    // order of the row constants has to match this loop.
    for (int row = 0; row < kPositionRowCount; ++row) {
        m_PositionList.InsertItem(row, PositionRowName(row));
        m_PositionList.SetCellBold(row, 0, TRUE);
    }
    m_PositionList.SetCellBold(kPositionCurrent, 1, TRUE);
    ColorListRows(&m_PositionList, 0, 0, -1);
    // The confidence is shown as a progress bar, which is why text updates leave this row out.
    m_PositionList.SetCellProgress(kPositionConfidence, 1, 0, TRUE);
    m_PositionList.SetCellBkColor(kPositionConfidence, 1, ::GetSysColor(COLOR_BTNFACE));
}

BOOL CViewTradeSysOutput::CreateSignal(int kind)
{
    // An object of the same kind is reset and kept, which avoids creating a server again.
    if (kind == m_nSignalKind.load() && m_SignalContainer.m_pTradeSignalBase) {
        m_SignalContainer.m_pTradeSignalBase->Reset();
        return TRUE;
    }
    m_SignalContainer.ReleaseTradeSignalBase();
    // Kind 0 is the MA signal and kind 1 the GN signal. For another value the old object is
    // already gone and the kind becomes -1.
    if (kind != 0 && kind != 1) {
        m_nSignalKind.store(-1);
        return FALSE;
    }
    void* signal = nullptr;
    const HRESULT hr =
        CreateServerInstance(kind == 0 ? CLSID_TradeSignalMA : CLSID_TradeSignalGN, IID_ITradeSignalBase,
                             &signal, "Cuewright.dll", "\"Trade System\"", &m_CoInitializer);
    m_SignalContainer.m_pTradeSignalBase = SUCCEEDED(hr) ? static_cast<ITradeSignalBase*>(signal) : nullptr;
    // The kind is -1 whenever creation failed, so it does not name a type while the pointer is
    // null. It is atomic because passes read it on the worker thread.
    m_nSignalKind.store(m_SignalContainer.m_pTradeSignalBase ? kind : -1);
    return m_SignalContainer.m_pTradeSignalBase != nullptr;
}

void CViewTradeSysOutput::ReadParams()
{
    ITradeSystemBase* system = TradeSystem();
    TTradeSysParams* params = nullptr;
    // The parameters belong to the trade system. A failed call leaves null, not the earlier
    // pointer, which might point at a record that is gone.
    m_pParams = system && SUCCEEDED(system->get_TradeSystemParams(&params)) ? params : nullptr;
}

// ---- threads --------------------------------------------------------------------------------------------

BOOL CViewTradeSysOutput::Stopping() const
{
    // A waiting repeat request counts as a stop too: the running pass gives up and the worker
    // starts afresh with newer data. The same holds while the signal object is being exchanged.
    return m_bStop.load() || m_bReRequest.load() || m_bCreatingSignal.load() ? TRUE : FALSE;
}

void CViewTradeSysOutput::PruneRequests()
{
    // Drops workers whose thread has ended, so the list does not grow with each request. The list
    // has no lock; in this code it is reached from message handlers and the destructor.
    m_Requests.remove_if([](const std::unique_ptr<CViewWorker>& w) { return !w->IsRunning(); });
}

BOOL CViewTradeSysOutput::PostRequest(int code)
{
    // Requests made while the view is stopped are refused. The caller learns it from FALSE, and
    // OnDataFileLoaded uses that to take back its pending mark.
    if (m_bStop.load()) return FALSE;
    PruneRequests();
    auto worker = std::make_unique<CViewWorker>();
    auto request = std::make_unique<TRequest>(TRequest{this, code});
    // Until the thread has started, the unique_ptr owns the request, so a failed start frees it
    // here.
    if (!worker->Start(&RequestThread, request.get())) return FALSE;
    request.release(); // the thread frees it
    m_Requests.push_back(std::move(worker));
    return TRUE;
}

UINT CViewTradeSysOutput::RequestThread(LPVOID param)
{
    // Takes ownership first, so the request is freed whichever way RunRequest ends.
    std::unique_ptr<TRequest> request(static_cast<TRequest*>(param));
    request->view->RunRequest(request->code);
    return 0;
}

void CViewTradeSysOutput::WaitForThreads()
{
    {
        // The start lock keeps a new worker from being started during the wait. The worker itself
        // does not take this lock, so it can finish.
        std::lock_guard start(m_StartLock);
        m_Worker.StopAndWait();
    }
    // The start lock is not held here: a request thread may end by calling RequestUpdate, which
    // needs it, and both sides would wait for each other.
    for (auto& worker : m_Requests)
        worker->StopAndWait();
    m_Requests.clear();
    // A request may have started the update worker meanwhile.
    std::lock_guard start(m_StartLock);
    m_Worker.StopAndWait();
}

void CViewTradeSysOutput::RequestUpdate()
{
    // Request threads ask too: one start at a time.
    std::lock_guard start(m_StartLock);
    if (m_bStop.load()) return;
    // Calls that come during a pass or a price load are folded into one flag. Five of them during
    // one pass lead to one further pass, not five. A finished load asks for its own update.
    if (m_bWorker.load() || m_bLoadPending.load()) {
        m_bReRequest.store(1);
        return;
    }
    // Set before the thread starts, so the next caller already finds the worker busy. The wait
    // cursor follows the same flag.
    m_bWorker.store(1);
    // Stays set until a pass has filled or cleared the summary. A pass that finds the view hidden
    // leaves it set, and ShowViewWindow then makes up for the missed update.
    m_bNeedRefresh.store(1);
    // The last worker may be between its last pass and its return.
    if (m_Worker.IsRunning()) m_Worker.StopAndWait();
    // Without a thread nobody would clear the flag, and later requests would merely mark a repeat.
    if (!m_Worker.Start(&UpdateThread, this)) m_bWorker.store(0);
}

UINT CViewTradeSysOutput::UpdateThread(LPVOID param)
{
    static_cast<CViewTradeSysOutput*>(param)->RunUpdates();
    return 0;
}

void CViewTradeSysOutput::RunUpdates()
{
    UpdatePass();
    // The flag is cleared before the pass, so a request arriving during it brings another round.
    // If the flag was left from a price load, the first UpdatePass returns at its Stopping test,
    // and this loop clears the flag and runs the full pass.
    while (m_bReRequest.load() && !m_bStop.load()) {
        m_bReRequest.store(0);
        UpdatePass();
    }
    m_bReRequest.store(0);
    m_bWorker.store(0);
}

void CViewTradeSysOutput::RunRequest(int code)
{
    if (m_bStop.load()) return;
    // Keeps passes out while a request changes the parameters or the price pointers they read.
    CSingleLock lock(&m_Lock, TRUE);
    bool update = true;
    LPARAM detail = 0;
    switch (code) {
    case kRequestFileOpened:
        m_bStop.store(0);
        m_bNeedRefresh.store(1);
        // Back to the start value: the next finished generation raises it from -1 to 0.
        m_nGenerationsSurvived.store(-1);
        break;
    case kRequestFileClosed:
        m_pParams = nullptr;
        // With the file closed there is nothing to work out; OnRequestDone empties the controls.
        update = false;
        break;
    case kRequestLoadPrices:
        LoadPriceData();
        // Cleared before the update is requested below, since RequestUpdate starts no worker while
        // a load is pending.
        m_bLoadPending.store(0);
        break;
    case kRequestLinkTradeSystem: {
        ReadParams();
        // The signal object is made on the window's thread, which takes no lock meanwhile.
        const bool made = m_pParams && TradeSystem() && SendMessage(UM_TRAININGSTATECHANGED, 0, 0) == 1;
        if (!made) m_pParams = nullptr;
        update = made;
        detail = made ? 1 : 0;
        break;
    }
    // The other requests, such as a reset or linked engines, need no more than the message and the
    // update that follow.
    default: break;
    }
    // Posted while the lock is still held and before the update is asked for. The controls are
    // thus cleared ahead of the next pass's outcome; in the opposite order the clearing could wipe
    // new values.
    PostMessage(kRequestDoneMessage, static_cast<WPARAM>(code), detail);
    // The lock goes before RequestUpdate takes the start lock. WaitForThreads can hold the start
    // lock while it waits for a pass, and that pass needs this lock.
    lock.Unlock();
    if (update) RequestUpdate();
}

LRESULT CViewTradeSysOutput::OnRequestDone(WPARAM wParam, LPARAM lParam)
{
    const int code = static_cast<int>(wParam);
    // New prices leave the lists as they are; the pass that follows repaints the graph.
    if (code == kRequestLoadPrices) return 0;
    if (code == kRequestFileClosed) {
        m_SummaryList.SetEmptyText(kNoFileText);
    } else {
        ShowStatusText();
        // When linking made no signal object, the status text changes and the old values stay.
        if (code == kRequestLinkTradeSystem && lParam != 1) return 0;
    }
    m_SummaryList.DeleteAllItems();
    EmptyPositionValues();
    ClearGraph();
    return 0;
}

// ---- the update pass ------------------------------------------------------------------------------------

void CViewTradeSysOutput::UpdatePass()
{
    CSingleLock lock(&m_Lock, TRUE);
    ++m_nPasses;
    {
        // Lock order: the view's lock first, then this one. OnTradeSysResults takes just the
        // pending lock, so delivering results does not wait for a whole pass.
        std::lock_guard pending(m_PendingLock);
        // Taken over ahead of the stop test, so a pass that gives up still leaves the newest
        // results in m_Results for the next one.
        if (m_pPendingResults) {
            m_Results = *m_pPendingResults;
            m_pPendingResults.reset();
        }
    }
    if (Stopping()) return;
    auto outcome = std::make_unique<TPassOutcome>();
    ITradeSystemBase* system = TradeSystem();
    CTimeSpan* span = nullptr;
    if (system && SUCCEEDED(system->get_TotalTrainTime(&span)) && span)
        outcome->trainingTime = FormatTimeSpan(*span, 5, 0, ":");
    // The two later steps read m_DisplayGroup, which ComputeSummary fills, so they run after it
    // has succeeded.
    if (ComputeSummary(*outcome)) {
        ComputePositions(*outcome);
        CopyPriceArrays(*outcome);
    }
    // An outcome that clears the values is posted even when stopping, because ComputeSummary has
    // already marked the refresh as done. Other outcomes are dropped.
    if (Stopping() && !outcome->clearValues) return;
    // Ownership moves into the message. From here on the worker must not touch the outcome.
    QxPostMessageWithPayload(m_hWnd, kPassDoneMessage, 0, std::move(outcome));
}

bool CViewTradeSysOutput::ComputeSummary(TPassOutcome& out)
{
    ITradeSystemBase* system = TradeSystem();
    // A hidden view is not worked out. m_bNeedRefresh keeps its value, so the work is done when
    // the view appears.
    if (m_nShowCmd != SW_SHOW || !system) return false;
    LONG canTrain = 0, training = 0;
    system->get_CanTrain(&canTrain);
    system->get_IsTraining(&training);
    if (!canTrain && !training) return false;
    ITradeSignalBase* signal = m_SignalContainer.m_pTradeSignalBase;
    if (!signal) return false;
    // Results that carry their own engines set the signal from those; otherwise the trade system
    // is asked for its best signal.
    const HRESULT found = m_Results.Engines.m_pTradeSignalBase ? signal->SetTo(&m_Results.Engines)
                                                               : system->GetBestSignal(&m_SignalContainer);
    if (FAILED(found) || !m_SignalContainer.m_pTradeSignalBase || Stopping()) return false;

    if (LinkInvestment())
        CZEVAPortfolioInvestment::WithInvestment(GetInvestment(), [&](CZEVAPortfolioInvestment& investment) {
            // Brings the open trade up to date before the groups are valued.
            investment.RefreshOpenTrade(&m_Results);
        });
    m_bIntraday = m_Results.IsIntraday();
    int survived = -1;
    // Leaves the pass with the refresh still outstanding, so showing the view later tries again.
    if (!ReadGenerationsSurvived(signal, m_nSignalKind.load(), &survived)) return false;
    m_nGenerationsSurvived.store(survived);
    out.generationsSurvived = survived;

    INT generations = 0;
    system->get_Generations(&generations);
    out.generations = generations;
    TTransactionsGroup* groups[kSummaryColumns] = {};
    // The three groups must exist and have a profit and loss record. The loop ends at the first
    // one missing, and with no generation it is not entered.
    bool present = generations >= 1;
    for (int i = 0; i < kSummaryColumns && present; ++i)
        present = SUCCEEDED(signal->get_Transactions(i, &groups[i])) && groups[i] && groups[i]->ProfitAndLoss;
    if (Stopping()) return false;
    if (!present) {
        // Missing results are an outcome of their own: the old values are removed and the refresh
        // counts as settled.
        out.clearValues = true;
        m_bNeedRefresh.store(0);
        return false;
    }
    const TProfitAndLoss* records[kSummaryColumns] = {groups[0]->ProfitAndLoss, groups[1]->ProfitAndLoss,
                                                      groups[2]->ProfitAndLoss};
    out.breakdown = SummaryNeedsBreakdown(records);

    // Each column's group with a record of its own, valued under the view's parameters.
    m_DisplayGroup = *groups[0];
    // Local copies are enough for these two, while the first group stays in m_DisplayGroup for the
    // position values and the graph.
    TTransactionsGroup evaluation(*groups[1]), test(*groups[2]);
    TTransactionsGroup* columns[kSummaryColumns] = {&m_DisplayGroup, &evaluation, &test};
    for (int i = 0; i < kSummaryColumns; ++i) {
        // Attaching parameters and computing statistics change the record, so this works on a copy
        // and leaves the signal's own record alone.
        auto record = std::make_unique<TProfitAndLoss>(*groups[i]->ProfitAndLoss);
        if (!record->Params) record->AttachParams(m_pParams);
        // The raw pointer passes to the group here, and the unique_ptr no longer frees it.
        columns[i]->SetProfitAndLoss(record.release(), TRUE);
        columns[i]->ComputeStatistics();
    }
    // Tested again after the statistics, so a stopped view does not go on to build rows.
    if (Stopping()) return false;
    TSummaryColumn summary[kSummaryColumns];
    for (int i = 0; i < kSummaryColumns; ++i) {
        summary[i].pnl = columns[i]->ProfitAndLoss;
        summary[i].totalFees = columns[i]->GetTotalCommissions(0);
    }
    // The summary entries point into the three groups, two of which end with this method, so the
    // rows have to be built before it returns.
    out.rows = BuildSummaryRows(summary, m_bIntraday != FALSE, out.breakdown);
    out.summary = true;
    m_bNeedRefresh.store(0);
    return true;
}

void CViewTradeSysOutput::ComputePositions(TPassOutcome& out)
{
    ITradeSystemBase* system = TradeSystem();
    TTransaction last;
    TTrade trade;
    INT generations = 0;
    if (system) system->get_Generations(&generations);
    const bool haveLast = m_DisplayGroup.GetLastTransaction(&last) != FALSE;
    const bool haveTrade = m_DisplayGroup.GetLastTrade(&trade) != FALSE;
    // Without a last transaction, a last trade, a trade count and a generation there is no
    // position to describe. out.positions then stays false.
    if (!system || !haveLast || !haveTrade || generations < 1 || m_DisplayGroup.GetTradeCount() == 0) return;

    TPositionInput in;
    in.hasProfitAndLoss = m_DisplayGroup.ProfitAndLoss != nullptr;
    int code = -1;
    m_Results.GetPositionText(&in.positionText, nullptr, nullptr, &in.textColour, &in.backColour, &code);
    in.code = code;
    // The input points at locals of this method, which holds because BuildPositionValues is called
    // and done before they go.
    in.last = &last;
    // An invalid trade is passed as null, so the builder can tell it from a real one.
    in.trade = trade.IsValid() ? &trade : nullptr;
    TProfitAndLoss* pnl = m_DisplayGroup.ProfitAndLoss;
    // Lets the builder ask for a band price without knowing the group. The lambda reads
    // m_DisplayGroup, so it is meant for use during this pass, under the lock.
    in.stopPrice = [this, pnl](float price, int side) {
        return m_DisplayGroup.GetBandPrice(pnl, price, side);
    };
    if (m_bInvestmentFraction) in.formatPrice = InvestmentPriceFormat("%0.2f");
    in.intraday = m_bIntraday != FALSE;
    in.now = CTime(QxNow());
    system->get_ConfidenceLevel(&in.confidence);
    in.generationsSurvived = m_nGenerationsSurvived.load();
    in.generations = generations;
    CTimeSpan* span = nullptr;
    if (SUCCEEDED(system->get_TotalTrainTime(&span)) && span) in.trainingTime = *span;
    out.position = BuildPositionValues(in);
    out.positions = true;
}

void CViewTradeSysOutput::CopyPriceArrays(TPassOutcome& out)
{
    // Copied before the price test, so the outcome has its trades even when no prices are loaded.
    out.trades = m_DisplayGroup;
    INT generations = 0;
    if (ITradeSystemBase* system = TradeSystem()) system->get_Generations(&generations);
    out.tradeSystemReady = generations >= 1;
    const int n = m_nEntries;
    // Without closes the price vectors stay empty and the graph data has a count of 0.
    if (n <= 0 || !m_pClose) return;
    // Copies n values from an array that must hold at least that many; a null array leaves the
    // vector empty. The source belongs to the price file, and a later load may replace it, so the
    // window's thread gets its own values.
    const auto copy = [n](const auto* from, auto& to) {
        if (from) to.assign(from, from + n);
    };
    copy(m_pTimes, out.times);
    copy(m_pClose, out.close);
    if (m_bOhlc) {
        copy(m_pOpen, out.open);
        copy(m_pHigh, out.high);
        copy(m_pLow, out.low);
    }
    if (m_bVolume) copy(m_pVolume, out.volume);
    out.ohlc = m_bOhlc != FALSE;
    out.intraday = m_bIntraday != FALSE;
    const CString symbol = m_Results.Name;
    int investmentDecimals = 0;
    float priceMax = 0;
    // The highest close is one of the values from which the number of decimals on the graph is
    // chosen.
    for (float c : out.close)
        priceMax = std::max(priceMax, c);
    if (m_bInvestmentFraction)
        CZEVAPortfolioInvestment::WithInvestment(GetInvestment(), [&](CZEVAPortfolioInvestment& investment) {
            out.fractionMode = investment.CurrentQuote.PriceFormat.FractionMode;
            out.fractionDecimals = investment.CurrentQuote.PriceFormat.Decimals;
            investmentDecimals = investment.CurrentQuote.PriceFormat.Decimals;
        });
    out.decimals = GraphPriceDecimals(priceMax, symbol, investmentDecimals);
}

LRESULT CViewTradeSysOutput::OnPassDone(WPARAM, LPARAM lParam)
{
    const auto* outcome = reinterpret_cast<const TPassOutcome*>(lParam);
    if (!outcome) return 0;
    ++m_nShownPasses;
    // Written ahead of the other tests, so a pass that found no results still updates the time.
    if (!outcome->trainingTime.IsEmpty())
        m_PositionList.SetItemText(kPositionTrainingTime, 1, outcome->trainingTime);
    if (outcome->clearValues) {
        EmptySummaryValues(m_SummaryList);
        EmptyPositionValues();
        return 0;
    }
    // An outcome with neither a summary nor a request to clear leaves the lists and the graph as
    // they are.
    if (!outcome->summary) return 0;
    WriteSummaryList(m_SummaryList, outcome->rows, outcome->breakdown);
    ColorListRows(&m_SummaryList, 0, 0, -1);
    StyleHeadings(outcome->rows);
    if (outcome->positions) {
        const TPositionValues& p = outcome->position;
        // Two rows are left out: the confidence is a progress bar set below, and the training time
        // was written above.
        for (int row = 0; row < kPositionRowCount; ++row)
            if (row != kPositionConfidence && row != kPositionTrainingTime)
                m_PositionList.SetItemText(row, 1, p.values[row]);
        if (p.ownColours) {
            m_PositionList.SetCellTextColor(kPositionCurrent, 1, p.textColour);
            m_PositionList.SetCellBkColor(kPositionCurrent, 1, p.backColour);
        }
        m_PositionList.SetCellProgressPos(kPositionConfidence, 1, p.confidence);
        m_PositionList.RedrawCell(kPositionConfidence, 1);
    }
    // The two generation rows are written from the outcome even when it has no position values.
    CString text;
    text.Format("%i", outcome->generationsSurvived);
    m_PositionList.SetItemText(kPositionGenerationsSurvived, 1, text);
    text.Format("%i", outcome->generations);
    m_PositionList.SetItemText(kPositionTotalGenerations, 1, text);
    PaintOutcome(*outcome);
    return 0;
}

void CViewTradeSysOutput::StyleHeadings(const std::vector<TSummaryRow>& rows)
{
    const CColorScheme& scheme = GetScheme();
    // The smaller of the two counts keeps the row number valid for both the list and the vector.
    const int n = std::min(m_SummaryList.GetItemCount(), static_cast<int>(rows.size()));
    // A hidden row is the blank one above a heading, so the heading is at row + 1 and the loop
    // stops one row early. With a hidden row 5, rows 5 and 6 get the colours and the cells of row
    // 6 span two rows.
    for (int row = 0; row + 1 < n; ++row) {
        if (rows[static_cast<size_t>(row)].kind != kSummaryRowHidden) continue;
        // Sections other than long and short take the scheme's colours; long gets a green gradient
        // and short a red one.
        COLORREF top = scheme.Dark, bottom = scheme.Lighter;
        if (rows[static_cast<size_t>(row)].section == kSectionLong)
            top = RGB(0, 127, 0), bottom = RGB(110, 255, 110);
        if (rows[static_cast<size_t>(row)].section == kSectionShort)
            top = RGB(127, 0, 0), bottom = RGB(255, 125, 125);
        // The heading's cells reach up over the blank row: one band, its text across every column.
        for (int column = 0; column <= kSummaryColumns; ++column) {
            m_SummaryList.SetCellBkColors(row, column, top, bottom);
            m_SummaryList.SetCellBkColors(row + 1, column, top, bottom);
            if (stListCtrlExtCell* cell = m_SummaryList.GetCell(row + 1, column)) cell->nRowSpan = 2;
        }
        m_SummaryList.SetCellTextSpan(row + 1, 0, TRUE);
        m_SummaryList.SetCellFont(row + 1, 0, &m_FontHeavy);
        m_SummaryList.SetCellTextColor(row + 1, 0, RGB(255, 255, 255));
        // GetCell may return null, so the shadow is set only on a cell that exists.
        if (stListCtrlExtCell* cell = m_SummaryList.GetCell(row + 1, 0)) {
            cell->bShadow = TRUE;
            cell->nShadowOffset = 1;
            cell->nShadowStrength = 128;
        }
    }
}

// ---- the price data and the graph -----------------------------------------------------------------------

void CViewTradeSysOutput::LoadPriceData()
{
    const int code = m_nLoadCode.load();
    // Cleared before the tests, so an early return leaves no pointer into the earlier data.
    m_nEntries = 0;
    m_pTimes = nullptr;
    m_pClose = m_pOpen = m_pHigh = m_pLow = m_pVolume = nullptr;
    m_bOhlc = m_bVolume = FALSE;
    if ((code != 1 && code != 2) || !m_pPriceFile || !m_pCOMContainer) return;
    CString path;
    if (!m_pCOMContainer->GetDataFileLoc(path)) return;
    try {
        if (!m_pPriceFile->CreateServers() ||
            !m_pPriceFile->Load(nullptr, 10, path, m_pCOMContainer->GetSymbol(), 125))
            return;
    } catch (...) {
        // An unreadable file leaves the graph without prices.
        return;
    }
    IData* data = m_pPriceFile->m_pData;
    int entries = 0;
    void *close = nullptr, *open = nullptr, *high = nullptr, *low = nullptr, *volume = nullptr;
    // Closes are required. The arrays fetched below may be missing, in which case their pointers
    // stay null.
    if (!data || FAILED(data->get_Entries(&entries)) || entries <= 0 || FAILED(data->get_ClosePtr(&close)) ||
        !close)
        return;
    data->get_HighPtr(&high);
    data->get_LowPtr(&low);
    data->get_VolumePtr(&volume);
    data->get_OpenPtr(&open);
    LONGLONG* times = nullptr;
    // When there are no times, the dates take their place on the time axis.
    if (FAILED(data->get_TimePtr(&times)) || !times) data->get_DatesPtr(&times);
    // These pointers refer to data held by m_pPriceFile and are good until its next load or its
    // release. The count is set together with them, since CopyPriceArrays reads that many values
    // from each.
    m_nEntries = entries;
    m_pClose = static_cast<const float*>(close);
    m_pOpen = static_cast<const float*>(open);
    m_pHigh = static_cast<const float*>(high);
    m_pLow = static_cast<const float*>(low);
    m_pVolume = static_cast<const float*>(volume);
    m_pTimes = times;
    m_bVolume = m_pVolume != nullptr;
    m_bOhlc = HasOhlcPrices(m_Results.IsIntraday() != FALSE, m_pOpen, m_pHigh, m_pLow, m_pClose, entries);
}

TTradeGraphData CViewTradeSysOutput::GraphData(const TPassOutcome& outcome)
{
    TTradeGraphData data;
    // An empty vector becomes null, which tells the painting code that the series is missing.
    const auto array = [](const auto& v) { return v.empty() ? nullptr : v.data(); };
    // The number of closes sets the length for the whole graph. The record points into the
    // outcome, so it must not be kept longer than that.
    data.count = static_cast<int>(outcome.close.size());
    data.times = array(outcome.times);
    data.close = array(outcome.close);
    data.open = array(outcome.open);
    data.high = array(outcome.high);
    data.low = array(outcome.low);
    data.volume = array(outcome.volume);
    data.ohlc = outcome.ohlc;
    data.intraday = outcome.intraday;
    // The graph data has a pointer to a non-const group, hence the cast on the const outcome.
    data.trades = const_cast<TTransactionsGroup*>(&outcome.trades);
    data.tradeSystemReady = outcome.tradeSystemReady;
    data.top = m_Graph.m_crGradientFrom;
    data.bottom = m_Graph.m_crGradientTo;
    data.labelFont = &m_Font1;
    data.decimals = outcome.decimals;
    data.fractionMode = outcome.fractionMode;
    data.fractionDecimals = outcome.fractionDecimals;
    // The flag's address is passed, not its value, so a stop set later can be seen through it.
    data.stop = &m_bStop;
    return data;
}

void CViewTradeSysOutput::PaintOutcome(const TPassOutcome& outcome)
{
    if (!m_Graph.GetSafeHwnd() || m_nShowCmd != SW_SHOW) return;
    const TTradeGraphData data = GraphData(outcome);
    m_PriceLine.SetSize(data.close, data.count, data.ohlc ? kOhlcPriceColour : kClosePriceColour);
    // Without volume the line gets a size of 0 and so has nothing to draw.
    m_VolumeLine.SetSize(data.volume, data.volume ? data.count : 0, m_VolumeLine.m_crColor);
    m_Graph.m_bPainting = TRUE;
    CRect client;
    m_Graph.GetClientRect(&client);
    // Drawn into the memory DC first; the window is then invalidated, and UpdateWindow paints it
    // at once instead of waiting for the next paint message.
    PaintGraph(&m_Graph.m_MemDC, client, data, m_PriceLine, m_VolumeLine, m_PriceFrame, m_TimeFrame, m_Pens);
    m_Graph.m_bPainting = FALSE;
    m_Graph.Invalidate();
    m_Graph.UpdateWindow();
}

void CViewTradeSysOutput::ClearGraph()
{
    if (m_Graph.GetSafeHwnd()) m_Graph.PaintBackground(TRUE);
}

void CViewTradeSysOutput::SetGraphColors()
{
    // Without a program manager the graph keeps the colours it has. GraphData later reads the same
    // two gradient colours for the painting.
    if (CZEVAProgMngr* manager = GetProgMngr())
        m_Graph.SetBackgroundColors(manager->m_GradientStart2, manager->m_GradientEnd2);
    m_Graph.m_bGradient = TRUE;
    ClearGraph();
}

// ---- the lists' texts -------------------------------------------------------------------------------------

void CViewTradeSysOutput::ShowStatusText()
{
    INT generations = 0;
    // Without a trade system the count stays 0, and the list shows the prompt to train.
    if (ITradeSystemBase* system = TradeSystem()) system->get_Generations(&generations);
    m_SummaryList.SetEmptyText(TradeSysStatusText(generations));
}

void CViewTradeSysOutput::WriteTrainingTime()
{
    ITradeSystemBase* system = TradeSystem();
    CTimeSpan* span = nullptr;
    // Runs from the timer as well as on a parameter change, so the time is kept current between
    // passes.
    if (system && SUCCEEDED(system->get_TotalTrainTime(&span)) && span)
        m_PositionList.SetItemText(kPositionTrainingTime, 1, FormatTimeSpan(*span, 5, 0, ":"));
}

void CViewTradeSysOutput::EmptyPositionValues()
{
    // The training time stays, because the timer keeps writing it whether or not there are
    // results.
    for (int row = 0; row < m_PositionList.GetItemCount(); ++row)
        if (row != kPositionTrainingTime) m_PositionList.SetItemText(row, 1, "");
    m_PositionList.SetCellProgressPos(kPositionConfidence, 1, 0);
}

// ---- what the view manager calls --------------------------------------------------------------------------

BOOL CViewTradeSysOutput::ShowViewWindow(int nCmdShow)
{
    // Worked out before ShowView, after which the earlier show state could no longer be compared.
    const bool appearing = nCmdShow == SW_SHOW && m_nShowCmd != SW_SHOW;
    const BOOL shown = ShowView(nCmdShow);
    // Asked for after the view is shown, since a pass does nothing while m_nShowCmd is not
    // SW_SHOW.
    if (appearing && m_bNeedRefresh.load()) RequestUpdate();
    return shown;
}

BOOL CViewTradeSysOutput::ResizeView(int nXDif, int nYDif, BOOL bRedraw)
{
    if (bRedraw) CViewsBase::Resize(nXDif, nYDif);
    if (!GetSafeHwnd()) return FALSE;
    // Moves a control by dy and lets it grow by dw and dh. With a change of 40 across and 20 down,
    // the position list moves 20 down, the graph moves 20 down and widens by 40, and the summary
    // list grows by 40 and 20 where it stands.
    auto place = [&](CWnd& control, int dy, int dw, int dh) {
        if (!control.GetSafeHwnd()) return;
        CRect r;
        control.GetWindowRect(&r);
        ScreenToClient(&r);
        control.MoveWindow(r.left, r.top + dy, r.Width() + dw, r.Height() + dh, bRedraw);
    };
    place(m_PositionList, nYDif, 0, 0);
    place(m_Graph, nYDif, nXDif, 0);
    place(m_SummaryList, 0, nXDif, nYDif);
    m_Graph.ResizeMemoryDC(FALSE);
    // The graph is painted from a pass's outcome, so a new size needs a new pass.
    if (bRedraw) RequestUpdate();
    return TRUE;
}

LRESULT CViewTradeSysOutput::ReleaseEngines()
{
    m_bStop.store(1);
    m_bReRequest.store(0);
    KillTimer(kTrainingTimeTimerId);
    bool running = false;
    {
        std::lock_guard start(m_StartLock);
        running = m_Worker.IsRunning() != FALSE;
    }
    // Answers busy instead of waiting. The stop flag is already set, so a running pass ends at its
    // next test, and a later call can go on to the release.
    if (m_bWorker.load() || m_bLoadPending.load() || running) return static_cast<LRESULT>(UM_ANSWER_BUSY);
    m_SignalContainer.ReleaseAll();
    m_nSignalKind.store(-1);
    m_CoInitializer.Uninitialize();
    m_pPriceFile.reset();
    return 0;
}

// ---- messages ---------------------------------------------------------------------------------------------

void CViewTradeSysOutput::OnDestroy()
{
    m_bStop.store(1);
    m_bReRequest.store(0);
    // The threads post to this window, so they end while it still exists.
    WaitForThreads();
    KillTimer(kTrainingTimeTimerId);
    CViewsBase::OnDestroy();
}

void CViewTradeSysOutput::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTrainingTimeTimerId) {
        WriteTrainingTime();
        return;
    }
    CViewsBase::OnTimer(nIDEvent);
}

BOOL CViewTradeSysOutput::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // The wait cursor shows for as long as the update worker runs; returning TRUE ends the cursor
    // handling for this message.
    if (m_bWorker.load()) {
        ::SetCursor(m_hWaitCursor);
        return TRUE;
    }
    return CViewsBase::OnSetCursor(pWnd, nHitTest, message);
}

LRESULT CViewTradeSysOutput::OnFileClosed(WPARAM wParam, LPARAM lParam)
{
    CViewsBase::OnFileCleared(wParam, lParam);
    PostRequest(kRequestFileClosed);
    return 0;
}

LRESULT CViewTradeSysOutput::OnFileOpened(WPARAM, LPARAM)
{
    // Links the newly opened investment before the request, whose update refreshes the open trade
    // from it.
    LinkInvestment();
    // A request is dropped while the view is stopped: the stop ends here, on the window's thread.
    m_bStop.store(0);
    PostRequest(kRequestFileOpened);
    return 0;
}

LRESULT CViewTradeSysOutput::OnEnginesLinked(WPARAM, LPARAM)
{
    PostRequest(kRequestEnginesLinked);
    return 0;
}

LRESULT CViewTradeSysOutput::OnFileOpening(WPARAM, LPARAM)
{
    m_bReRequest.store(0);
    // The stop stays set until OnFileOpened clears it, and requests made in between are refused.
    m_bStop.store(1);
    // The file's records go: every thread ends first.
    WaitForThreads();
    return 0;
}

LRESULT CViewTradeSysOutput::OnGenerationDone(WPARAM wParam, LPARAM lParam)
{
    ITradeSystemBase* system = TradeSystem();
    ULONGLONG id = 0;
    if (!system || FAILED(system->get_ID(&id))) return 0;
    // wParam carries the low 32 bits of the trade system's ID, so a generation finished by another
    // system is ignored.
    if (static_cast<ULONGLONG>(wParam) != (id & 0xFFFFFFFFull) || (id >> 32) != 0) return 0;
    // An atomic step, because passes and requests store this count from their own threads.
    const int survived = ++m_nGenerationsSurvived;
    // The first generation brings the first results and needs a full pass. Later ones just change
    // the two counters: with lParam 7 and a count raised from 2 to 3, the cells show 7 and 3.
    if (lParam == 1) {
        RequestUpdate();
    } else if (m_nShowCmd == SW_SHOW) {
        CString text;
        text.Format("%i", static_cast<int>(lParam));
        m_PositionList.SetItemText(kPositionTotalGenerations, 1, text);
        text.Format("%i", survived);
        m_PositionList.SetItemText(kPositionGenerationsSurvived, 1, text);
    }
    return 0;
}

LRESULT CViewTradeSysOutput::OnParamsChanged(WPARAM, LPARAM)
{
    // Read even while the view is stopped, so that m_pParams does not keep pointing at the earlier
    // parameters.
    ReadParams();
    if (m_bStop.load()) return 0;
    WriteTrainingTime();
    RequestUpdate();
    return 0;
}

LRESULT CViewTradeSysOutput::OnReset(WPARAM, LPARAM)
{
    PostRequest(kRequestReset);
    return 0;
}

LRESULT CViewTradeSysOutput::OnSettingChanged(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<int>(wParam) != kSettingConfidence || !lParam) return 0;
    const double confidence = *reinterpret_cast<const double*>(lParam);
    // The setting is a fraction and the bar counts in hundredths, so 0.75 becomes 75.
    m_PositionList.SetCellProgressPos(kPositionConfidence, 1, static_cast<int>(confidence * 100));
    m_PositionList.RedrawCell(kPositionConfidence, 1);
    return 0;
}

LRESULT CViewTradeSysOutput::OnTrainingStateChanged(WPARAM, LPARAM)
{
    ITradeSystemBase* system = TradeSystem();
    INT kind = -1;
    if (!system || FAILED(system->get_TradeSystemType(&kind))) return 0;
    // While this is set, Stopping answers TRUE and a running pass ends at its next test.
    m_bCreatingSignal.store(1);
    const BOOL made = CreateSignal(kind);
    m_bCreatingSignal.store(0);
    // RunRequest sends this message and compares the answer with 1, so success has to be exactly
    // that value.
    return made ? 1 : 0;
}

LRESULT CViewTradeSysOutput::OnTradeSysResults(WPARAM wParam, LPARAM lParam)
{
    const auto* results = reinterpret_cast<const TTradeSysResults*>(lParam);
    ITradeSystemBase* system = TradeSystem();
    ULONGLONG id = 0;
    if (!results || !system || FAILED(system->get_ID(&id)) ||
        static_cast<WPARAM>(id & 0xFFFFFFFFull) != wParam)
        return 0;
    // Results for another symbol, such as those of a file no longer open, are not taken.
    if (m_pCOMContainer->GetSymbol() != results->Name) return 0;
    {
        // The message's record is its own copy; the next pass takes it over under the view's lock.
        std::lock_guard pending(m_PendingLock);
        // Replaces a record no pass has fetched yet, so the newest results count and none queue
        // up.
        m_pPendingResults = std::make_unique<TTradeSysResults>();
        *m_pPendingResults = *results;
    }
    RequestUpdate();
    return 1;
}

LRESULT CViewTradeSysOutput::OnDataFileLoaded(WPARAM wParam, LPARAM)
{
    // One load at a time: a message that comes while a load is pending, or while the view is
    // stopped, is dropped.
    if (m_bLoadPending.load() || m_bStop.load()) return 0;
    m_bLoadPending.store(1);
    // Stored before the request starts, because LoadPriceData reads the code on the request's
    // thread.
    m_nLoadCode.store(static_cast<int>(wParam));
    // If no thread started, nothing else would clear the mark, and RequestUpdate would keep
    // putting updates off.
    if (!PostRequest(kRequestLoadPrices)) m_bLoadPending.store(0);
    return 0;
}

TTradeSysResults CViewTradeSysOutput::CopyResults()
{
    TTradeSysResults copy;
    {
        std::lock_guard pending(m_PendingLock);
        // A record still waiting is newer than m_Results, so it is preferred, and the caller need
        // not wait for a running pass.
        if (m_pPendingResults) {
            copy = *m_pPendingResults;
            return copy;
        }
    }
    // The pending lock was released at the end of the block above. Holding it here would reverse
    // the order UpdatePass uses and could leave both threads waiting.
    CSingleLock lock(&m_Lock, TRUE);
    copy = m_Results;
    return copy;
}

// ---- the context menu and its commands --------------------------------------------------------------------

void CViewTradeSysOutput::OnContextMenu(CWnd* pWnd, CPoint point)
{
    // Kept in a member because the command arrives later without saying which control was clicked:
    // 0 is the graph, 1 the summary list, 2 the position list.
    m_nMenuTarget = pWnd == &m_Graph ? 0 : pWnd == &m_SummaryList ? 1 : pWnd == &m_PositionList ? 2 : -1;
    if (m_nMenuTarget < 0) return;
    // A point of (-1, -1) means the menu was opened from the keyboard. With the client corner at
    // (200, 100) on the screen it appears at (205, 105).
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(kKeyboardMenuOffset, kKeyboardMenuOffset);
    }
    stMenuExtStyle style;
    InitMenuStyle(&style);
    CMenuExt menu(&style, FALSE);
    if (!menu.LoadMenu(IDR_TRADESYS_OUTPUT_MENU)) return;
    menu.MakeOwnerDraw(FALSE);
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return;
    if (m_nMenuTarget == 0) {
        // The graph can be printed or saved and the lists exported, so the commands that do not
        // fit the target are removed.
        popup->RemoveMenu(ID_TRADESYS_EXPORT, MF_BYCOMMAND);
    } else {
        popup->RemoveMenu(ID_TRADESYS_SAVE_GRAPH, MF_BYCOMMAND);
        popup->RemoveMenu(ID_TRADESYS_PRINT_GRAPH, MF_BYCOMMAND);
    }
    ::TrackPopupMenu(popup->GetSafeHmenu(), TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
}

void CViewTradeSysOutput::OnExport()
{
    if (m_nMenuTarget != 1 && m_nMenuTarget != 2) return;
    CListCtrlExt& list = m_nMenuTarget == 1 ? m_SummaryList : m_PositionList;
    const CString symbol = m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString();
    // Dashes separate the date's parts because the text also goes into the file name, where a
    // slash is not allowed.
    const CString today = CTime(QxNow()).Format("%m-%d-%y");
    const char* what = m_nMenuTarget == 1 ? "Results" : "Last Trade Details";
    CString title, fileName;
    if (symbol.IsEmpty()) {
        title.Format("Trade System %s on %s", what, static_cast<const char*>(today));
        fileName = title;
    } else {
        title.Format("%s's Trade System %s on %s", static_cast<const char*>(symbol), what,
                     static_cast<const char*>(today));
        // "EUR/USD" would name a folder.
        fileName.Format("%s's Trade System %s on %s", static_cast<const char*>(MakeSymbolFileName(symbol)),
                        what, static_cast<const char*>(today));
    }
    CFileDialogExt dialog(FALSE, "htm", fileName, OFN_OVERWRITEPROMPT, kExportFilter, nullptr);
    if (dialog.DoModal() != IDOK) return;
    m_ExportOptions.strTitle = title;
    m_ExportOptions.strHeading = title;
    // The format follows the extension of the path finally chosen, not the filter or the suggested
    // name.
    m_ExportOptions.nFormat = GetFileTypeFromExtension(dialog.GetPathName(), TRUE);
    m_ExportOptions.bOpen = TRUE;
    BOOL written = FALSE;
    // A refused export and a thrown one end in the same message below. An MFC exception caught by
    // pointer has to be freed with Delete.
    try {
        written = list.ExportText(dialog.GetPathName(), &m_ExportOptions);
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    if (!written) AfxMessageBox("Failed to Export the Report", MB_OK);
}

void CViewTradeSysOutput::OnPrintGraph()
{
    CString title;
    // The temporary symbol string lives until Format returns, so its text can be passed as a plain
    // pointer.
    title.Format("%s Trade System Graph",
                 static_cast<const char*>(m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString()));
    m_Graph.Print(title, TRUE, nullptr);
}

void CViewTradeSysOutput::OnSaveGraph()
{
    m_Graph.SaveAsBitmap(24, TRUE);
}
