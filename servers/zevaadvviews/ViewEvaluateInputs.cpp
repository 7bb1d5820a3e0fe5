/*
 * Evaluates how the inputs serve one solution, or the best solutions together, and shows the
 * result as a list, bars or a plot. A single solution is evaluated on the window's thread; the
 * best solutions are evaluated on a worker that reports back by SendMessage. Both write m_Eval,
 * from which the displays and the mouse read-outs are filled. While m_bWorkerRunning is set, new
 * requests are therefore parked in m_Pending and the mouse is ignored. OnWorkerDone lowers the
 * flag, fills the displays and runs the parked request.
 */
#include "servers/zevaadvviews/ViewEvaluateInputs.h"

#include <algorithm>

#include "foundation/files/PathHelpers.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ExceptionExt.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/_DQXRadio.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Surface.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/MoneyFlowData.h"
#include "uilib/TGraphLine.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr const char* kEvaluatePlacement = "EvaluateInputsWndPos";
constexpr const char* kNoItemsText = "There are no items to show in this view";
// The strings go into the combo in this order, and GetEntryGroupMask passes on the index of the
// choice, so reordering them would change what a choice selects.
constexpr const char* kEntrySets[] = {"Training Entries", "Testing Entries", "Evaluation Entries",
                                      "All Entries"};
// Counted from 0, so the view starts with "Evaluation Entries".
constexpr int kDefaultEntrySet = 2;
constexpr int kEvalMessageWidth = 150;
constexpr int kEvalMessageHeight = 60;
constexpr COLORREF kViewMessageColor = 0x0000FF;
// The worker's calls into the window's thread.
constexpr UINT kEvaluationProgress = WM_APP + 0x2E1;
constexpr UINT kEvaluationDone = WM_APP + 0x2E2;

} // namespace

BEGIN_MESSAGE_MAP(CViewEvaluateInputs, CAdvViewsBase)
ON_WM_DESTROY()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_CONTROL(CBN_SELCHANGE, IDC_EVALINPUTS_ENTRIES, &CViewEvaluateInputs::OnEntriesChanged)
ON_MESSAGE(UM_SPINDELTA, &CViewEvaluateInputs::OnSpinDelta)
ON_MESSAGE(UM_LISTCOLUMNCLICK, &CViewEvaluateInputs::OnColumnClick)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CViewEvaluateInputs::OnPointerInfo)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewEvaluateInputs::OnFileOpened)
ON_MESSAGE(UM_GENERATIONDONE, &CViewEvaluateInputs::OnGenerationDone)
ON_MESSAGE(UM_SOLUTIONSELECTED, &CViewEvaluateInputs::OnSolutionSelected)
ON_MESSAGE(kEvaluationProgress, &CViewEvaluateInputs::OnWorkerProgress)
ON_MESSAGE(kEvaluationDone, &CViewEvaluateInputs::OnWorkerDone)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CViewEvaluateInputs, CAdvViewsBase)
ON_EVENT(CViewEvaluateInputs, IDC_EVALINPUTS_BEST, DISPID_CLICK, OnBestClicked, VTS_NONE)
ON_EVENT(CViewEvaluateInputs, IDC_EVALINPUTS_SINGLE, DISPID_CLICK, OnSingleClicked, VTS_NONE)
ON_EVENT(CViewEvaluateInputs, IDC_EVALINPUTS_HISTOGRAM_RADIO, DISPID_CLICK, OnHistogramClicked, VTS_NONE)
ON_EVENT(CViewEvaluateInputs, IDC_EVALINPUTS_PLOT_RADIO, DISPID_CLICK, OnPlotClicked, VTS_NONE)
END_EVENTSINK_MAP()

CViewEvaluateInputs::CViewEvaluateInputs(CWnd* parent)
    : CAdvViewsBase(4, IDD_EVALUATE_INPUTS, kAnalysisGroup, 4, 561, 300, parent)
{
    // A shared system cursor, which must not be destroyed with the view.
    m_hWaitCursor = ::LoadCursor(nullptr, IDC_WAIT);
    m_MessageFont.CreateFont(25, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "Arial");
}

CViewEvaluateInputs::~CViewEvaluateInputs()
{
    // Raised before the wait: EvaluateBest is given this flag, and with it up the handlers start
    // no further evaluation.
    m_bClosing = 1;
    WaitForWorker();
    if (GetSafeHwnd()) DestroyWindow();
}

void CViewEvaluateInputs::DoDataExchange(CDataExchange* pDX)
{
    CAdvViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EVALINPUTS_ENTRIES, m_Entries);
    DDX_Control(pDX, IDC_EVALINPUTS_PLOT, m_Plot);
    DDX_Control(pDX, IDC_EVALINPUTS_BARS, m_Bars);
    DDX_Control(pDX, IDC_EVALINPUTS_LIST, m_List);
    DDX_Control(pDX, IDC_EVALINPUTS_BEST, m_Best);
    DDX_Control(pDX, IDC_EVALINPUTS_SINGLE, m_Single);
    DDX_Control(pDX, IDC_EVALINPUTS_PLOT_RADIO, m_PlotRadio);
    DDX_Control(pDX, IDC_EVALINPUTS_HISTOGRAM_RADIO, m_HistogramRadio);
    DDX_Control(pDX, IDC_EVALINPUTS_NAME, m_Name);
    DDX_Control(pDX, IDC_EVALINPUTS_VALUE, m_Value);
    DDX_Control(pDX, IDC_EVALINPUTS_SOLUTION, m_Solution);
    DDX_Control(pDX, IDC_EVALINPUTS_BLOCK_TEXT, m_BlockText);
    DDX_Control(pDX, IDC_EVALINPUTS_NAME_TEXT, m_NameText);
    DDX_Control(pDX, IDC_EVALINPUTS_VALUE_TEXT, m_ValueText);
    DDX_Control(pDX, IDC_EVALINPUTS_PROGRESS, m_Progress);
    DDX_Control(pDX, IDC_EVALINPUTS_SPIN, m_Spin);
    DDX_Control(pDX, IDC_EVALINPUTS_GROUP, m_Group);
}

IGeneticNN* CViewEvaluateInputs::Engine() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    // Throws _com_error, so the returned pointer needs no null test. OnGenerationDone looks at the
    // container itself because it has to pass over a missing engine quietly.
    if (!engine) _com_issue_error(E_POINTER);
    return engine;
}

BOOL CViewEvaluateInputs::IsIntraday() const
{
    return m_pCOMContainer && m_pCOMContainer->IsIntradayData();
}

BOOL CViewEvaluateInputs::CreateView(const TAdvViewArgs& args)
{
    if (IsViewCreated()) return TRUE;
    if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, nullptr)) return FALSE;
    m_Spin.Setup(&m_Solution, "%0.0f", 1.0, 2, 0);
    for (CQXRadioCtrl* radio : {&m_Best, &m_Single, &m_PlotRadio, &m_HistogramRadio})
        m_RadiosOnFace.push_back(radio);
    for (CQXStaticCtrl* text : {&m_BlockText, &m_NameText, &m_ValueText})
        m_StaticsOnFace.push_back(text);
    m_RowColoredLists.push_back(&m_List);
    ApplyColorScheme();
    SetSizeTracking(TRUE);
    if (IsDocked())
        CheckViewAreaSize();
    else
        PlaceFloating(kEvaluatePlacement, 500, 370, IDI_EVALUATE_INPUTS,
                      LoadAdvViewsString(IDS_EVALUATED_INPUTS));
    m_List.InsertColumn(0, "Input#", LVCFMT_LEFT, 60);
    m_List.InsertColumn(1, "Effectiveness", LVCFMT_RIGHT, 100);
    m_List.InsertColumn(2, "Indicator's Name", LVCFMT_LEFT, 300);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    for (const char* entrySet : kEntrySets)
        m_Entries.AddString(entrySet);
    // Chosen before InitSolutionEvaluation runs below, since the first evaluation already takes
    // its entry mask from the combo.
    m_Entries.SetCurSel(kDefaultEntrySet);
    if (m_Name.GetSafeHwnd()) {
        CRect r;
        m_Name.GetClientRect(&r);
        // The width to which OnPointerInfo shortens long names, a tenth more than the control: 200
        // pixels give 220. At 0 names are not shortened.
        m_nReadoutWidth = static_cast<int>(1.1 * r.Width());
    }
    m_Bars.ResizeMemoryDC(FALSE);
    m_Plot.ResizeMemoryDC(FALSE);
    SetDisplayType(m_nDisplayType);
    InitSolutionEvaluation();
    CRect client;
    m_List.GetClientRect(&client);
    // The name column takes what the other two leave: a 480 pixel client less 60 and 100 gives
    // 320, with 20 as the minimum. Measured after the list is filled, so a vertical scroll bar is
    // already taken off the client width.
    m_List.SetColumnWidth(2,
                          std::max(client.Width() - m_List.GetColumnWidth(0) - m_List.GetColumnWidth(1), 20));
    m_bViewCreated.store(1);
    return TRUE;
}

void CViewEvaluateInputs::OnDestroy()
{
    // The window can go before the object does, so the worker is stopped here as well. It sends
    // its messages to this window, which must last until the worker has ended.
    m_bClosing = 1;
    WaitForWorker();
    KillTimer(kEvaluateInputsRetryTimer);
    CAdvViewsBase::OnDestroy();
}

void CViewEvaluateInputs::WaitForWorker()
{
    m_Workers.Join();
}

BOOL CViewEvaluateInputs::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (IsBusy() && m_hWaitCursor) {
        ::SetCursor(m_hWaitCursor);
        // TRUE ends the handling, so the default handler does not put the ordinary cursor back.
        return TRUE;
    }
    return CAdvViewsBase::OnSetCursor(pWnd, nHitTest, message);
}

// ---- controls -------------------------------------------------------------------------------------------

BOOL CViewEvaluateInputs::IsRadioChecked(UINT id)
{
    CWnd* radio = GetDlgItem(static_cast<int>(id));
    BOOL value = FALSE;
    if (!radio || !radio->GetSafeHwnd()) return FALSE;
    try {
        radio->GetProperty(DISPID_QXRADIO_Check, VT_BOOL, &value);
    } catch (...) {
        // A radio without the property reads as unchecked.
    }
    return value ? TRUE : FALSE;
}

void CViewEvaluateInputs::SetRadio(CQXRadioCtrl& radio, BOOL checked)
{
    if (!radio.GetSafeHwnd()) return;
    try {
        radio.SetProperty(DISPID_QXRADIO_Check, VT_BOOL, checked);
    } catch (...) {
        // A radio without the property keeps its look.
    }
}

void CViewEvaluateInputs::EnableStarts(BOOL enable)
{
    for (CWnd* control : std::initializer_list<CWnd*>{&m_Best, &m_Single, &m_Spin, &m_HistogramRadio})
        if (control->GetSafeHwnd()) control->EnableWindow(enable);
    // The plot draws the matrix of a best-solutions evaluation, so its radio comes back only in
    // that mode. m_bBestMode must therefore be up to date before this call.
    if (m_PlotRadio.GetSafeHwnd()) m_PlotRadio.EnableWindow(enable && m_bBestMode);
}

void CViewEvaluateInputs::ShowReadouts(const CString& name, const CString& value)
{
    // The texts are kept even when the controls do not exist.
    m_strNameReadout = name;
    m_strValueReadout = value;
    if (m_Name.GetSafeHwnd()) m_Name.SetCaption(name);
    if (m_Value.GetSafeHwnd()) m_Value.SetCaption(value);
}

void CViewEvaluateInputs::ClearReadouts()
{
    ShowReadouts("", "");
}

int CViewEvaluateInputs::GetEntryGroupMask() const
{
    return EntryGroupMaskOf(m_Entries.GetSafeHwnd() ? m_Entries.GetCurSel() : -1);
}

// Makes one display visible and sets both radios to match; the list is the state with neither
// checked. A type outside the list-to-plot range still changes the radios but leaves the windows
// as they were.
void CViewEvaluateInputs::SetDisplayType(int type)
{
    m_nDisplayType = type;
    SetRadio(m_PlotRadio, type == kInputPlotDisplay);
    SetRadio(m_HistogramRadio, type == kInputBarsDisplay);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_BlockText, &m_Entries})
        if (control->GetSafeHwnd()) control->EnableWindow(TRUE);
    if (type < kInputListDisplay || type > kInputPlotDisplay) return;
    const auto show = [](CWnd& w, bool on) {
        if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    const bool list = type == kInputListDisplay;
    show(m_Plot, type == kInputPlotDisplay);
    show(m_Bars, type == kInputBarsDisplay);
    // The read-outs name what is under the mouse in the bars or the plot; the list carries names
    // and values in its own columns.
    for (CWnd* readout : std::initializer_list<CWnd*>{&m_NameText, &m_ValueText, &m_Name, &m_Value})
        show(*readout, !list);
    show(m_Group, list);
    show(m_List, list);
}

void CViewEvaluateInputs::OnHistogramClicked()
{
    ClearReadouts();
    SetRadio(m_PlotRadio, FALSE);
    if (IsRadioChecked(IDC_EVALINPUTS_HISTOGRAM_RADIO)) {
        if (m_nDisplayType != kInputBarsDisplay) {
            SetDisplayType(kInputBarsDisplay);
            return;
        }
        // Reached when the bars are already showing: a second click on the radio switches it off
        // and returns to the list.
        SetRadio(m_HistogramRadio, FALSE);
    }
    SetDisplayType(kInputListDisplay);
}

void CViewEvaluateInputs::OnPlotClicked()
{
    ClearReadouts();
    SetRadio(m_HistogramRadio, FALSE);
    if (!IsRadioChecked(IDC_EVALINPUTS_PLOT_RADIO)) {
        SetDisplayType(kInputListDisplay);
        return;
    }
    // As with the bars, clicking the radio of the display already showing goes back to the list.
    if (m_nDisplayType == kInputPlotDisplay) {
        SetRadio(m_PlotRadio, FALSE);
        SetDisplayType(kInputListDisplay);
    } else {
        // The plot needs a best-solutions evaluation; the bars stand in for it.
        SetDisplayType(IsRadioChecked(IDC_EVALINPUTS_BEST) ? kInputPlotDisplay : kInputBarsDisplay);
    }
}

void CViewEvaluateInputs::OnBestClicked()
{
    ClearReadouts();
    StartBestEvaluation();
}

void CViewEvaluateInputs::OnSingleClicked()
{
    EvaluateSolutionInputs(m_nCurrentSolution, FALSE);
}

void CViewEvaluateInputs::OnEntriesChanged()
{
    CWnd& active = m_nDisplayType == kInputPlotDisplay   ? static_cast<CWnd&>(m_Plot)
                   : m_nDisplayType == kInputBarsDisplay ? static_cast<CWnd&>(m_Bars)
                                                         : static_cast<CWnd&>(m_List);
    // Moves the focus off the combo, so that arrow keys and the mouse wheel go to the display and
    // do not change the entry set again.
    if (active.GetSafeHwnd()) active.SetFocus();
    // The evaluation last started is repeated with the new entries, for the best solutions or for
    // the current one.
    if (m_bBestMode) {
        ClearReadouts();
        StartBestEvaluation();
    } else {
        EvaluateSolutionInputs(m_nCurrentSolution, FALSE);
    }
}

LRESULT CViewEvaluateInputs::OnSpinDelta(WPARAM wParam, LPARAM)
{
    if (static_cast<std::uint64_t>(wParam) != m_Spin.GetIdentifier()) return 0;
    const int n = static_cast<int>(m_Spin.GetPos()) - 1;
    // The spin at 5 means solution 4; if that is already current, for instance at the end of the
    // range, nothing is evaluated again.
    if (n == m_nCurrentSolution) return 0;
    if (m_pProgMngr) m_pProgMngr->SelectSolution(n, TRUE);
    EvaluateSolutionInputs(n, FALSE);
    return 0;
}

LRESULT CViewEvaluateInputs::OnSolutionSelected(WPARAM, LPARAM)
{
    return 0;
}

// ---- evaluations ----------------------------------------------------------------------------------------

void CViewEvaluateInputs::InitSolutionEvaluation()
{
    // No selection, or no program manager, falls back to solution 0, which the spin shows as 1.
    m_nCurrentSolution = m_pProgMngr ? std::max(m_pProgMngr->GetSelectedSolution(), 0) : 0;
    m_Spin.SetRange(1, std::max(ReadEngineValue(Engine(), &IGeneticNN::get_Population, 0), 1));
    m_Spin.SetPos(m_nCurrentSolution + 1);
    SetRadio(m_Single, TRUE);
    EvaluateSolutionInputs(m_nCurrentSolution, FALSE);
}

// Evaluates one solution and returns with the displays filled, without a worker. setSpin is FALSE
// where the spin already holds the number and TRUE for a parked request, since the spin may show
// something else by then.
void CViewEvaluateInputs::EvaluateSolutionInputs(int solution, BOOL setSpin)
{
    if (m_bClosing) return;
    if (m_bWorkerRunning) {
        // There is one parking place and the newest request wins: asking for 3 and then 7 during a
        // run evaluates only 7. Nothing on screen changes until then.
        m_bPending = true;
        m_Pending = {false, solution};
        return;
    }
    ClearReadouts();
    // Marks that no best-solutions result is current, so that ShowViewInfo will start a new one
    // when asked.
    m_nKind = 0;
    if (m_PlotRadio.GetSafeHwnd()) m_PlotRadio.EnableWindow(FALSE);
    // The matrix behind the plot does not belong to a single solution, so an open plot gives way
    // to the list.
    if (m_nDisplayType == kInputPlotDisplay) SetDisplayType(kInputListDisplay);
    m_bBestMode = FALSE;
    SetRadio(m_Single, TRUE);
    SetRadio(m_Best, FALSE);
    m_nCurrentSolution = solution;
    if (setSpin) m_Spin.SetPos(solution + 1);
    ++m_nSingleEvaluations;
    eInputEvaluation result = eInputEvaluation::kNoInterface;
    try {
        result = m_Eval.EvaluateSolution(Engine(), solution, GetEntryGroupMask());
    } catch (const _com_error&) {
        result = eInputEvaluation::kNoInterface;
    }
    switch (result) {
    case eInputEvaluation::kNoInterface: ReportInterfaceError(""); return;
    case eInputEvaluation::kNotTrained:
    case eInputEvaluation::kUnsuccessful: ShowFailure(result); return;
    default: break;
    }
    ShowReadouts("", "");
    m_List.SetEmptyText(kNoItemsText);
    // A result that is neither done nor one of the failures above leaves the existing rows and
    // bars in place.
    if (result != eInputEvaluation::kDone) return;
    FillInputList();
    ShowInputBars(m_Eval.m_BarValues);
}

// Puts the reason wherever the user may be looking: over the bars, in the name read-out and in the
// empty list. The bars are cleared before the message is drawn, because clearing afterwards would
// wipe it.
void CViewEvaluateInputs::ShowFailure(eInputEvaluation result)
{
    const CString text = EvaluationFailureText(result);
    m_Bars.SetData(static_cast<const float*>(nullptr), 0, 0, TRUE);
    m_Bars.ClearToBackground(FALSE);
    DrawViewMessage(text);
    ShowReadouts("Solution is " + text, "");
    m_List.SetEmptyText("Solution is " + text);
    m_List.DeleteAllItems();
    // Emptied along with the list; OnColumnClick would otherwise sort the old rows back into view.
    m_Rows.clear();
    if (m_Bars.GetSafeHwnd()) {
        m_Bars.Invalidate(TRUE);
        m_Bars.UpdateWindow();
    }
}

void CViewEvaluateInputs::StartBestEvaluation()
{
    if (m_bClosing) return;
    if (m_bWorkerRunning) {
        m_bPending = true;
        m_Pending = {true, -1};
        return;
    }
    m_bBestMode = TRUE;
    // Kind 2 stands for an engine that optimises its indicators and 1 for one that does not.
    // OnWorkerDone replaces it with the kind the evaluation reports.
    m_nKind = ReadEngineValue(Engine(), &IGeneticNN::get_OptimizeIndicators, FALSE) == 1 ? 2 : 1;
    SetBusy(TRUE);
    EnableStarts(FALSE);
    if (m_PlotRadio.GetSafeHwnd()) m_PlotRadio.EnableWindow(FALSE);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_BlockText, &m_Entries})
        if (control->GetSafeHwnd()) control->EnableWindow(FALSE);
    // Read here because the combo belongs to the window's thread; the worker uses this copy.
    m_nWorkerMask = GetEntryGroupMask();
    if (m_Progress.GetSafeHwnd()) {
        m_Progress.SetPos(0);
        m_Progress.ShowWindow(SW_SHOW);
    }
    // Raised before the thread starts, so that no request can slip in beside a worker already
    // writing m_Eval.
    m_bWorkerRunning = true;
    if (!m_Workers.Start(&CViewEvaluateInputs::InputEvaluationThread, this, THREAD_PRIORITY_NORMAL)) {
        m_bWorkerRunning = false;
        // If no thread starts, the normal ending is run by hand to undo the busy state, the
        // disabled controls and the progress bar. kStopped keeps it from filling the displays.
        OnWorkerDone(static_cast<WPARAM>(eInputEvaluation::kStopped), 0);
    }
}

UINT CViewEvaluateInputs::InputEvaluationThread(LPVOID param)
{
    InstallExceptionTranslator("ZEVAAdvViews.dll");
    // A plain pointer without ownership; it stays valid because OnDestroy and the destructor both
    // wait for the worker.
    auto* view = static_cast<CViewEvaluateInputs*>(param);
    eInputEvaluation result = eInputEvaluation::kStopped;
    try {
        ++view->m_nBestEvaluations;
        result = view->m_Eval.EvaluateBest(
            view->Engine(), view->m_nWorkerMask, view->m_bClosing, [view](int done, int total) {
                // SendMessage returns only after the window's thread has handled it, so the worker
                // pauses at every report and that thread must be able to take messages.
                view->SendMessage(kEvaluationProgress, static_cast<WPARAM>(done), static_cast<LPARAM>(total));
            });
    } catch (...) {
        // An engine that fails ends the evaluation without results.
        result = eInputEvaluation::kStopped;
    }
    // Stands outside the try block, so it is sent after an exception too. Without it
    // m_bWorkerRunning would stay up and later requests would be parked for good.
    view->SendMessage(kEvaluationDone, static_cast<WPARAM>(result), 0);
    return 0;
}

LRESULT CViewEvaluateInputs::OnWorkerProgress(WPARAM wParam, LPARAM lParam)
{
    if (m_Progress.GetSafeHwnd()) {
        // The total comes with every report, so the range follows it: 3 of 12 sets the range 0 to
        // 12 and the position 3.
        m_Progress.SetRange32(0, static_cast<int>(lParam));
        m_Progress.SetPos(static_cast<int>(wParam));
    }
    return 0;
}

LRESULT CViewEvaluateInputs::OnWorkerDone(WPARAM wParam, LPARAM)
{
    // Lowered before anything else, because RunPending at the end would otherwise find a running
    // worker and park its request again.
    m_bWorkerRunning = false;
    // During teardown the message ends here, without touching the controls or starting parked
    // work.
    if (m_bClosing) return 0;
    if (static_cast<eInputEvaluation>(wParam) == eInputEvaluation::kDone) {
        m_nKind = m_Eval.m_nKind;
        FillInputList();
        ShowInputBars(m_Eval.m_BarValues);
        // The matrix is one flat run of values: 20 rows of 48 columns make 960. An empty matrix,
        // or one SetData refuses, clears the plot.
        const int count = m_Eval.m_nMatrixRows * m_Eval.m_nMatrixColumns;
        if (count <= 0 || !m_Plot.SetData(m_Eval.m_Matrix.data(), count, m_Eval.m_nMatrixColumns,
                                          m_Eval.m_nMatrixRows, TRUE))
            m_Plot.ClearToBackground(TRUE);
    }
    if (m_Progress.GetSafeHwnd()) m_Progress.ShowWindow(SW_HIDE);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_BlockText, &m_Entries})
        if (control->GetSafeHwnd()) control->EnableWindow(TRUE);
    SetBusy(FALSE);
    EnableStarts(TRUE);
    // Comes last, since the parked request may start another worker and disable the controls that
    // were just enabled.
    RunPending();
    return 0;
}

void CViewEvaluateInputs::RunPending()
{
    if (!m_bPending || m_bClosing) return;
    // Cleared before the request runs; left up, it would be run again after the next evaluation.
    m_bPending = false;
    if (m_Pending.best) {
        SetRadio(m_Best, TRUE);
        SetRadio(m_Single, FALSE);
        ClearReadouts();
        StartBestEvaluation();
    } else {
        EvaluateSolutionInputs(m_Pending.solution, TRUE);
    }
}

void CViewEvaluateInputs::ShowViewInfo(const TViewRequest& request)
{
    // -1 asks for the best solutions; another value is the index of one solution. A solution that
    // is already current is not evaluated again.
    const int n = request.nValue2;
    if (n != -1) {
        if (n == m_nCurrentSolution) return;
        m_nCurrentSolution = n;
        m_Spin.SetPos(n + 1);
        if (m_pProgMngr) m_pProgMngr->SelectSolution(n, TRUE);
        SetRadio(m_Best, FALSE);
        SetRadio(m_Single, TRUE);
        EvaluateSolutionInputs(n, FALSE);
        return;
    }
    // Kind 1 is set as soon as such an evaluation starts, so a repeated request neither restarts
    // nor queues it. Kinds 0 and 2 go on to a new evaluation.
    if (m_nKind == 1) return;
    SetRadio(m_Best, TRUE);
    SetRadio(m_Single, FALSE);
    ClearReadouts();
    StartBestEvaluation();
}

// ---- the displays ---------------------------------------------------------------------------------------

void CViewEvaluateInputs::FillInputList()
{
    const int mode = m_Eval.m_nListMode;
    LVCOLUMN column{};
    column.mask = LVCF_TEXT;
    CString heading = mode == kEffectivenessListMode ? "Effectiveness" : "Use Percentage";
    // LVCOLUMN takes a writable pointer, and the buffer has to stay open until SetColumn has used
    // it.
    column.pszText = heading.GetBuffer();
    m_List.SetColumn(1, &column);
    heading.ReleaseBuffer();
    m_Rows = BuildInputRows(m_Eval.m_ListIdentifiers, m_Eval.m_ListValues, mode, IsIntraday());
    if (m_bSorted) {
        // The sort flips the direction again: a refill keeps the column and its direction.
        m_nDirection = m_nDirection ? 0 : 1;
        SortInputList(m_nSortColumn);
    } else {
        InsertRows();
    }
}

void CViewEvaluateInputs::InsertRows()
{
    // The list is rebuilt from m_Rows, which holds the rows in display order; sorting changes
    // m_Rows and then comes back here.
    m_List.DeleteAllItems();
    for (int i = 0; i < static_cast<int>(m_Rows.size()); ++i) {
        const TInputRow& row = m_Rows[static_cast<size_t>(i)];
        m_List.InsertItem(i, row.first);
        m_List.SetItemText(i, 1, row.valueText);
        m_List.SetItemText(i, 2, row.name);
    }
    ColorListRows(&m_List, 0, 0, -1);
    m_List.Invalidate(TRUE);
}

// Each call reverses the direction, whichever column is given: from 0 the first click sorts with
// direction 1 and the next with 0, even on another column.
void CViewEvaluateInputs::SortInputList(int column)
{
    m_nDirection = m_nDirection ? 0 : 1;
    SortInputRows(m_Rows, column, m_nDirection == 1);
    InsertRows();
}

LRESULT CViewEvaluateInputs::OnColumnClick(WPARAM wParam, LPARAM lParam)
{
    const auto* notice = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (!notice || static_cast<std::uint64_t>(wParam) != m_List.GetListId() || m_Rows.empty()) return 0;
    // Stays set, so later refills arrive sorted by the same column.
    m_bSorted = TRUE;
    m_nSortColumn = notice->iSubItem;
    SortInputList(m_nSortColumn);
    return 0;
}

// Draws the bars into the memory DC and then has the window repainted. An empty set must leave
// early, because the lowest and highest values below are read through iterators.
void CViewEvaluateInputs::ShowInputBars(const std::vector<float>& values)
{
    const int count = static_cast<int>(values.size());
    if (!m_Bars.GetSafeHwnd()) return;
    if (!m_Bars.m_MemDC.GetSafeHdc()) m_Bars.ResizeMemoryDC(FALSE);
    if (count < 1) {
        m_Bars.SetData(static_cast<const float*>(nullptr), 0, 0, TRUE);
        m_Bars.ClearToBackground(TRUE);
        return;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    m_Bars.SetData(values.data(), count, count, TRUE);
    m_Bars.PaintBackground(FALSE);
    TGraphLine<float> line;
    line.SetSize(values.data(), count, kInputBarColor);
    CRect area;
    m_Bars.GetClientRect(&area);
    area.DeflateRect(m_Bars.m_nBorder, m_Bars.m_nBorder);
    stMoneyFlowData style;
    style.pDC = &m_Bars.m_MemDC;
    style.SetRect(area);
    // The scale leaves a tenth of headroom and is cut to whole numbers. A lowest value of -2.5
    // gives -3.75, cut to -3; a lowest of 0 or more keeps the base at 0. A highest of 87 gives
    // 95.7, cut to 95.
    style.minValue = *low < 0 ? static_cast<float>(static_cast<int>(1.1 * *low - 1)) : 0.0f;
    style.maxValue = static_cast<float>(static_cast<int>(1.1 * *high));
    // With 0.5 as the highest value and a base of 0, 0.55 is cut to 0 and the scale would have no
    // height; it becomes 0 to 1.
    if (style.maxValue <= style.minValue) style.maxValue = style.minValue + 1;
    line.DrawBars(&style, 0, 0xFFFFFF);
    m_Bars.Invalidate(FALSE);
    m_Bars.UpdateWindow();
}

// Writes into the memory DC only, so the caller has to invalidate the window, as ShowFailure does.
// In a 450 by 360 client the 150 by 60 box starts at (150, 150).
void CViewEvaluateInputs::DrawViewMessage(const CString& text)
{
    if (!m_Bars.GetSafeHwnd()) return;
    if (!m_Bars.m_MemDC.GetSafeHdc()) m_Bars.ResizeMemoryDC(FALSE);
    CDC& dc = m_Bars.m_MemDC;
    if (!dc.GetSafeHdc()) return;
    CRect client;
    m_Bars.GetClientRect(&client);
    CRect box(0, 0, kEvalMessageWidth, kEvalMessageHeight);
    box.OffsetRect((client.Width() - kEvalMessageWidth) / 2, (client.Height() - kEvalMessageHeight) / 2);
    dc.FillSolidRect(&box, RGB(0, 0, 0));
    CFont* old = dc.SelectObject(&m_MessageFont);
    const COLORREF oldColor = dc.SetTextColor(kViewMessageColor);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    if (old) dc.SelectObject(old);
}

LRESULT CViewEvaluateInputs::OnPointerInfo(WPARAM wParam, LPARAM)
{
    // The worker is writing m_Eval at this time, so the read-outs must not use it.
    if (m_bWorkerRunning) return 0;
    CString name, value;
    if (m_Bars.GetSafeHwnd() && static_cast<int>(wParam) == m_Bars.GetDlgCtrlID()) {
        // The bin is held to the last bar: with 24 bins, a mouse bin of 24 reads bar 23.
        if (!m_Eval.BarReadout(std::min(m_Bars.m_nMouseBin, m_Bars.m_nBins - 1), IsIntraday(), name, value))
            return 0;
    } else if (m_Plot.GetSafeHwnd() && static_cast<int>(wParam) == m_Plot.GetDlgCtrlID()) {
        const stContourHover& cell = m_Plot.m_Hover;
        if (!m_Eval.PlotReadout(cell.nColumn, cell.nRow, cell.dValue, IsIntraday(), name, value)) return 0;
    } else {
        return 0;
    }
    if (m_nReadoutWidth > 0 && m_Name.GetSafeHwnd()) {
        if (const HDC dc = ::GetDC(m_Name.m_hWnd)) {
            const auto measure = [dc](const char* text, int length) {
                SIZE size{};
                ::GetTextExtentPoint32(dc, text, length, &size);
                return static_cast<int>(size.cx);
            };
            name = CompactPathForDC(measure, name, m_nReadoutWidth, FALSE);
            ::ReleaseDC(m_Name.m_hWnd, dc);
        }
    }
    ShowReadouts(name, value);
    return 0;
}

// ---- the file and the optimiser ---------------------------------------------------------------------------

void CViewEvaluateInputs::ClearDisplays()
{
    // Rows, matrix and bar values go together with their pictures, so neither a sort nor a repaint
    // brings back data of the previous file.
    m_List.DeleteAllItems();
    m_Rows.clear();
    m_Plot.SetData(static_cast<const float*>(nullptr), 0, 0, 0, FALSE);
    m_Plot.ClearToBackground(TRUE);
    m_Bars.SetData(static_cast<const float*>(nullptr), 0, 0, TRUE);
    m_Bars.ClearToBackground(TRUE);
}

LRESULT CViewEvaluateInputs::OnFileOpened(WPARAM wParam, LPARAM lParam)
{
    CAdvViewsBase::OnFileInitialized(wParam, lParam);
    // With fewer than two generations there is nothing to evaluate, and the displays are emptied.
    // OnGenerationDone applies the same limit.
    if (ReadEngineValue(Engine(), &IGeneticNN::get_Generations, 0) < 2) {
        ClearDisplays();
        return 0;
    }
    SetBusy(TRUE);
    EnableStarts(FALSE);
    if (m_PlotRadio.GetSafeHwnd()) m_PlotRadio.EnableWindow(FALSE);
    m_nRetries = 0;
    // The ticker book may still be empty at this moment. The timer looks for its entries later,
    // and until it settles the view stays busy with its start controls disabled.
    SetTimer(kEvaluateInputsRetryTimer, kEvaluateInputsRetryPeriod, nullptr);
    return 0;
}

void CViewEvaluateInputs::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kEvaluateInputsRetryTimer) {
        CAdvViewsBase::OnTimer(nIDEvent);
        return;
    }
    // The first two ticks look for entries; the third gives up, empties the displays and unlocks
    // the controls.
    if (m_nRetries == 2) {
        KillTimer(kEvaluateInputsRetryTimer);
        m_nRetries = 0;
        ClearDisplays();
        SetBusy(FALSE);
        EnableStarts(TRUE);
        return;
    }
    ++m_nRetries;
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (ReadEngineValue(book, &ITickerbook::get_Entries, 0) == 0) return;
    // Stopped before the evaluation, so that no further tick can start it a second time.
    KillTimer(kEvaluateInputsRetryTimer);
    m_Spin.SetRange(1, std::max(ReadEngineValue(Engine(), &IGeneticNN::get_Population, 0), 1));
    m_nCurrentSolution = m_pProgMngr ? std::max(m_pProgMngr->GetSelectedSolution(), 0) : 0;
    m_Spin.SetPos(m_nCurrentSolution + 1);
    if (IsRadioChecked(IDC_EVALINPUTS_BEST)) {
        // StartBestEvaluation sets its own busy state, which OnWorkerDone ends, so the one from
        // OnFileOpened is closed first. The start controls stay disabled until then.
        SetBusy(FALSE);
        ClearReadouts();
        StartBestEvaluation();
        return;
    }
    EvaluateSolutionInputs(m_nCurrentSolution, FALSE);
    SetBusy(FALSE);
    EnableStarts(TRUE);
}

LRESULT CViewEvaluateInputs::OnGenerationDone(WPARAM wParam, LPARAM)
{
    ULONGLONG id = 0;
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine || FAILED(engine->get_ID(&id))) return 0;
    const auto value = static_cast<ULONGLONG>(wParam);
    // The message carries the low 32 bits of the engine's ID: an ID of 0x100000005 matches the
    // value 5. A value with higher bits set, or from another engine, is ignored.
    if ((value >> 32) == 0 && value == (id & 0xFFFFFFFFull) &&
        ReadEngineValue(engine, &IGeneticNN::get_Generations, 0) > 1)
        InitSolutionEvaluation();
    return 0;
}

// ---- resizing -------------------------------------------------------------------------------------------

void CViewEvaluateInputs::OnViewAreaResized(int dx, int dy, int fromHost)
{
    if (fromHost) {
        m_bResizing = TRUE;
        CSize delta(dx, dy);
        if (!ResizeBy(delta)) {
            m_bResizing = FALSE;
            return;
        }
        // The size change actually made is read back from delta, and the controls move by that
        // amount.
        dx = delta.cx;
        dy = delta.cy;
    }
    for (CWnd* control : std::initializer_list<CWnd*>{
             &m_Progress, &m_Best, &m_Single, &m_PlotRadio, &m_HistogramRadio, &m_Entries, &m_Name, &m_Value,
             &m_Solution, &m_BlockText, &m_NameText, &m_ValueText, &m_Spin})
        if (control->GetSafeHwnd()) OffsetChildWindow(this, control, 0, dy, FALSE, TRUE);
    // The displays share the same growth even while hidden, so changing between them needs no new
    // layout.
    for (CWnd* control : std::initializer_list<CWnd*>{&m_Plot, &m_List, &m_Bars, &m_Group})
        if (control->GetSafeHwnd()) GrowChildWindow(this, control, dx, dy, TRUE, TRUE);
    if (m_Progress.GetSafeHwnd()) GrowChildWindow(this, &m_Progress, dx, 0, TRUE, FALSE);
    // The drawing surfaces and pictures are left alone while the worker runs; the controls
    // themselves have already moved.
    if (!m_bWorkerRunning) {
        m_Plot.ResizeMemoryDC(FALSE);
        m_Bars.ResizeMemoryDC(FALSE);
        if (fromHost) {
            CRect client;
            m_List.GetClientRect(&client);
            m_List.SetColumnWidth(
                2, std::max(client.Width() - m_List.GetColumnWidth(0) - m_List.GetColumnWidth(1), 20));
            m_Plot.Draw(TRUE);
            if (m_Eval.m_nBestCount > 0) ShowInputBars(m_Eval.m_BarValues);
        }
    }
    m_bResizing = FALSE;
}
