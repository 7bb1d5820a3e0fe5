/*
 * Shows the genetic optimiser's state as a two-column list and lets three check boxes show or hide
 * the lines of its history chart. Create attaches the chart, restores the boxes from the profile,
 * builds the list and starts a timer; from then on message handlers drive the view. They get the
 * optimiser from Engine(), which throws when there is none, read its figures through Read and
 * write them to the row whose index is the eDetailsRow value. The two bars follow messages of
 * their own, with m_Range turning a position into a percent.
 */
#include "servers/zevaviews/ViewPredSysDetails.h"

#include <algorithm>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/TimeEx.h"
#include "graphs/ChartCtrl.h"
#include "interfaces/IGeneticNN.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/Profile.h"
#include "servers/zevaviews/ViewControls.h"
#include "servers/zevaviews/ZEVAViewsResource.h"

namespace {

constexpr const char* kDetailsSection = "ViewPredSysDetails";
constexpr COLORREF kProgressBar = 0x960000;

// The order must follow eDetailsRow, since SetupList inserts the names by index and later writes
// address the rows by the enum.
constexpr const char* kRowNames[kDetailsRowCount] = {"Generation  ",
                                                     "Total Passes  ",
                                                     "Avg Survived Gens  ",
                                                     "Tot. Train Time (hh:mm)  ",
                                                     "Avg Eval Error  ",
                                                     "Avg Value Difference  ",
                                                     "Avg Correlation  ",
                                                     "Avg Complexity  ",
                                                     "Min System Convergence  ",
                                                     "Generation's Progress  ",
                                                     "Confidence Level  "};

// The index doubles as the chart's line number, the argument of CheckOf and the number the click
// handlers pass, so a reordering here has to be repeated there. Colours are in COLORREF order:
// green for confidence, red for the value difference, blue for correlation.
constexpr THistoryLine kHistory[kHistoryLines] = {
    {0x00FF00, 0, 100, 75, IDC_DETAILS_SHOW_CONFIDENCE, "ShowConfidenceLevel"},
    {0x0000FF, 0, 25, 75, IDC_DETAILS_SHOW_VALUEDIF, "ShowValueDif"},
    {0xFF0000, 0, 100, 75, IDC_DETAILS_SHOW_CORRELATION, "ShowCorrelation"},
};

// The fallback is returned on a failed call even if the getter has already written to value. T is
// deduced from both arguments, so a double needs -1.0 as its fallback; a plain -1 would not
// compile. engine must not be null.
template <class T>
T Read(IGeneticNN* engine, HRESULT (STDMETHODCALLTYPE IGeneticNN::*get)(T*), T fallback = T{})
{
    T value = fallback;
    if (FAILED((engine->*get)(&value))) return fallback;
    return value;
}

} // namespace

const char* DetailsRowName(int row)
{
    return row >= 0 && row < kDetailsRowCount ? kRowNames[row] : "";
}

// Correlation and complexity are scaled from fractions to percent, while valueDif is printed as it
// comes: correlation 0.873 gives 87.30%, complexity 0.376 is cut to 37%, valueDif 1.25 gives
// 1.250%.
CString DetailsRowValue(int row, const TOptimizerFigures& f)
{
    const bool evaluated = f.complexity != -1;
    CString text;
    switch (row) {
    case kRowGeneration: text.Format("%d", f.generations); break;
    case kRowPasses: text.Format("%d", f.trainCount); break;
    case kRowSurvived: text.Format("%0.2f", f.survived); break;
    case kRowEvalError: evaluated ? text.Format("%0.5f", f.evalError) : void(text = "na"); break;
    case kRowValueDif: evaluated ? text.Format("%0.3f%%", f.valueDif) : void(text = "na"); break;
    case kRowCorrelation: evaluated ? text.Format("%0.2f%%", f.correlation * 100) : void(text = "na"); break;
    case kRowComplexity:
        evaluated ? text.Format("%i%%", static_cast<int>(f.complexity * 100)) : void(text = "na");
        break;
    default: break;
    }
    return text;
}

int ConvergenceImage(int progress)
{
    if (progress <= 66) return 1;
    if (progress <= 74) return 2;
    return 3;
}

// Equal ends are caught first because they would divide by zero. The division is done in double,
// as whole numbers would give 0 inside the range: 37 in 0 to 120 is 30.83 and becomes 30.
int GenerationPercent(int position, const TRange<int>& range)
{
    if (range.m_Min == range.m_Max) return 0;
    return static_cast<int>(static_cast<double>(position - range.m_Min) / (range.m_Max - range.m_Min) * 100);
}

TRange<int> OrderedRange(int a, int b)
{
    return TRange<int>(a, b);
}

const char* ProgressPhaseName(WPARAM phase)
{
    switch (phase) {
    case 1: return "Updating Solution's   ";
    case 2: return "Evaluating Solution's   ";
    default: return "Generation's Progress   ";
    }
}

const THistoryLine& GetHistoryLine(int line)
{
    return kHistory[std::clamp(line, 0, kHistoryLines - 1)];
}

BEGIN_MESSAGE_MAP(CViewPredSysDetails, CViewsBase)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(UM_FILEINITIALIZED, &CViewPredSysDetails::OnFileOpened)
ON_MESSAGE(UM_GENERATIONDONE, &CViewPredSysDetails::OnGenerationDone)
ON_MESSAGE(UM_SOLUTIONSRESET, &CViewPredSysDetails::OnSolutionsReset)
ON_MESSAGE(UM_TRAININGSTARTED, &CViewPredSysDetails::OnTrainingStarted)
ON_MESSAGE(UM_PREDSYSTRAINING, &CViewPredSysDetails::OnTrainingEvent)
ON_MESSAGE(UM_CONFIDENCELEVEL, &CViewPredSysDetails::OnConfidenceLevel)
ON_MESSAGE(UM_SHOWSOLUTION, &CViewPredSysDetails::OnShowSolution)
ON_MESSAGE(UM_GENERATIONPROGRESS, &CViewPredSysDetails::OnGenerationProgress)
ON_MESSAGE(UM_PROGRESSRANGE, &CViewPredSysDetails::OnProgressRange)
ON_MESSAGE(UM_PROGRESSDISPLAY, &CViewPredSysDetails::OnProgressPhase)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CViewPredSysDetails, CViewsBase)
ON_EVENT(CViewPredSysDetails, IDC_DETAILS_SHOW_CONFIDENCE, DISPID_CLICK, OnConfidenceClicked, VTS_NONE)
ON_EVENT(CViewPredSysDetails, IDC_DETAILS_SHOW_VALUEDIF, DISPID_CLICK, OnValueDifClicked, VTS_NONE)
ON_EVENT(CViewPredSysDetails, IDC_DETAILS_SHOW_CORRELATION, DISPID_CLICK, OnCorrelationClicked, VTS_NONE)
END_EVENTSINK_MAP()

CViewPredSysDetails::CViewPredSysDetails() : CViewsBase("CViewPredSysDetails", IDD_VIEW_PREDSYS_DETAILS)
{
    // A chart object registers the chart's window class, which the template names.
    CChartCtrl registrar;
}

CViewPredSysDetails::~CViewPredSysDetails()
{
    if (GetSafeHwnd()) DestroyWindow();
}

std::unique_ptr<CViewsBase> CViewPredSysDetails::MakeView(const TViewCreateArgs& args)
{
    auto view = std::make_unique<CViewPredSysDetails>();
    if (!view->Create(args.parent, args.viewArea, args.chartCtrl, args.container, args.progMngr))
        return nullptr;
    return view;
}

// m_pChart has to be set before this runs, which is why Create stores it ahead of the base class's
// Create.
void CViewPredSysDetails::DoDataExchange(CDataExchange* pDX)
{
    CViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DETAILS_LIST, m_List);
    DDX_Control(pDX, IDC_DETAILS_SHOW_CONFIDENCE, m_ShowConfidence);
    DDX_Control(pDX, IDC_DETAILS_SHOW_CORRELATION, m_ShowCorrelation);
    DDX_Control(pDX, IDC_DETAILS_SHOW_VALUEDIF, m_ShowValueDif);
    // The program's chart object takes the template's chart window; it stays the program's.
    if (m_pChart && !m_pChart->GetSafeHwnd()) {
        DDX_Control(pDX, IDC_DETAILS_CHART, *m_pChart);
        // Remembers that this view did the attaching. A chart that already had a window is left
        // alone, and OnDestroy must not take that window from it.
        m_bChartAttached = m_pChart->GetSafeHwnd() != nullptr;
    }
}

// _com_issue_error throws, so callers use the result without a null test.
IGeneticNN* CViewPredSysDetails::Engine() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine) _com_issue_error(E_POINTER);
    return engine;
}

// The index is that of kHistory, not the order in which the members are declared.
CQXCheckCtrl& CViewPredSysDetails::CheckOf(int line)
{
    switch (line) {
    case 0: return m_ShowConfidence;
    case 1: return m_ShowValueDif;
    default: return m_ShowCorrelation;
    }
}

// Builds the view once; a further call returns TRUE and changes nothing. The optimiser must exist
// by then, because SetupList ends in Refresh, which throws without one and leaves m_bCreated
// FALSE.
BOOL CViewPredSysDetails::Create(CWnd* parent, CWnd* viewArea, CChartCtrl* chart, CCOMContainer* container,
                                 CZEVAProgMngr* progMngr)
{
    if (m_bCreated) return TRUE;
    m_pChart = chart;
    CRect designed;
    if (!CViewsBase::Create(parent, viewArea, container, progMngr, &designed)) return FALSE;
    m_RowColoredLists.push_back(&m_List);
    ApplyColorScheme();
    if (m_pChart && progMngr)
        m_pChart->SetBackgroundColors(progMngr->m_GradientStart2, progMngr->m_GradientEnd2);
    SetCheckColors();
    // The boxes get their stored state before SetupChart, which takes the visibility of the lines
    // from them. A value not yet stored counts as 1, so the lines start visible.
    for (int line = 0; line < kHistoryLines; ++line) {
        SetCheckValue(CheckOf(line), GetProfileInt(kDetailsSection, kHistory[line].value, 1) != 0);
    }
    SetupChart();
    SetupList();
    FitControlsFrom(designed);
    SetTimer(kTrainTimeTimerId, kTrainTimeTimerMs, nullptr);
    IGeneticNN* engine = Engine();
    engine->CalculateConfidenceLevel();
    ResetRangeFromPopulation();
    m_bCreated = TRUE;
    return TRUE;
}

void CViewPredSysDetails::SetCheckColors()
{
    for (int line = 0; line < kHistoryLines; ++line) {
        CQXCheckCtrl& box = CheckOf(line);
        WithControl(box, [&] {
            box.SetProperty(kDispidCheckFaceColor, VT_UI4, kHistory[line].color);
            box.SetProperty(DISPID_BACKCOLOR, VT_UI4, GetScheme().Face);
        });
    }
}

void CViewPredSysDetails::SetupChart()
{
    if (!m_pChart || !m_pChart->GetSafeHwnd()) return;
    // Lines are added just when the chart counts none. Otherwise it already holds its history, and
    // adding them again would duplicate the lines.
    if (m_pChart->m_nLineCount == 0) {
        // Index 0 is the next entry after a removal. A refused removal ends the loop, which would
        // otherwise run on.
        while (!m_pChart->m_Lines.empty() && m_pChart->RemoveLine(0)) {
        }
        for (const THistoryLine& line : kHistory)
            m_pChart->AddLine(line.color, line.minimum, line.maximum, line.points);
    }
    m_pChart->SetLineWidth(2);
    for (int line = 0; line < kHistoryLines; ++line)
        m_pChart->ShowLine(line, GetCheckValue(CheckOf(line), TRUE), FALSE);
}

void CViewPredSysDetails::SetupList()
{
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CBitmap strip;
    // TRUE needs three steps to succeed: the strip loaded, the image list made and the strip
    // added, with magenta as the transparent colour. Without images the list still shows its
    // texts, and UpdateConvergence does nothing.
    m_bImages =
        strip.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_PREDSYS_DETAILS_IMAGES))) &&
        m_Images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 1) && m_Images.Add(&strip, RGB(255, 0, 255)) >= 0;
    if (m_bImages) m_List.SetImageList(&m_Images, LVSIL_SMALL);
    m_List.InsertColumn(0, "Variable", LVCFMT_RIGHT, 170);
    m_List.InsertColumn(1, "Results", LVCFMT_LEFT, 267);
    m_List.LockColumnWidth(0, FALSE);
    m_List.LockColumnWidth(1, FALSE);
    for (int row = 0; row < kDetailsRowCount; ++row) {
        m_List.InsertItem(row, kRowNames[row]);
        m_List.SetCellBold(row, 0, TRUE);
    }
    ColorListRows(&m_List, 0, 0, -1);
    for (int row : {kRowProgress, kRowConfidence}) {
        m_List.SetCellProgress(row, 1, 0, TRUE);
        m_List.SetCellBkColor(row, 1, ::GetSysColor(COLOR_BTNFACE));
        if (stListCtrlExtCell* cell = m_List.GetCell(row, 1)) cell->bPercentText = FALSE;
    }
    m_List.SetCellProgressColors(kRowProgress, 1, kProgressBar, kViewWhite);
    Refresh();
}

// Sets the range to 0 up to the population and places the current solution in it: 50 of 200 shows
// 25. A failed read counts as 0, and a population of 0 gives equal ends and so 0 percent.
void CViewPredSysDetails::ResetRangeFromPopulation()
{
    IGeneticNN* engine = Engine();
    const int population = Read(engine, &IGeneticNN::get_Population);
    m_Range = OrderedRange(0, population);
    SetProgress(kRowProgress,
                GenerationPercent(Read(engine, &IGeneticNN::get_CurrentTrainingSolution), m_Range));
}

double CViewPredSysDetails::GetProgress(int row)
{
    const stListCtrlExtCell* cell = m_List.GetCell(row, 1);
    return cell ? cell->dPercent : -1;
}

void CViewPredSysDetails::SetProgress(int row, double percent)
{
    m_List.SetCellProgressPos(row, 1, percent);
    m_List.RedrawCell(row, 1);
}

// Reads the full set of figures and lets DetailsRowValue pick the one for the row. A row it has no
// text for would be blanked, so the training time goes through UpdateTrainTime instead.
void CViewPredSysDetails::UpdateRow(int row)
{
    IGeneticNN* engine = Engine();
    TOptimizerFigures f;
    f.generations = Read(engine, &IGeneticNN::get_Generations);
    f.trainCount = Read(engine, &IGeneticNN::get_TrainCount);
    f.survived = Read(engine, &IGeneticNN::get_AvgSurvivalCount);
    f.evalError = Read(engine, &IGeneticNN::get_AvgEvalError);
    f.valueDif = Read(engine, &IGeneticNN::get_AvgValueDif);
    f.correlation = Read(engine, &IGeneticNN::get_AvgEvalCorrelationCoef);
    // With the usual fallback of 0 a failed call would look like an evaluated population; -1 makes
    // the row show "na".
    f.complexity = Read(engine, &IGeneticNN::get_AvgComplexityLevel, -1.0);
    m_List.SetItemText(row, 1, DetailsRowValue(row, f));
}

void CViewPredSysDetails::UpdateTrainTime()
{
    CTimeSpan* span = nullptr;
    if (FAILED(Engine()->get_TotalTrainTime(&span)) || !span) return;
    m_List.SetItemText(kRowTrainTime, 1, FormatTimeSpan(*span, 5, 0, ":"));
}

void CViewPredSysDetails::UpdateConvergence()
{
    if (m_bImages)
        m_List.SetCellImage(kRowConvergence, 1, ConvergenceImage(Read(Engine(), &IGeneticNN::get_Progress)));
}

// Brings the text rows, the convergence image and the chart up to date, but not the two bars,
// which follow their own messages.
void CViewPredSysDetails::Refresh()
{
    UpdateTrainTime();
    UpdateRow(kRowPasses);
    UpdateRow(kRowGeneration);
    if (m_pChart && m_pChart->GetSafeHwnd()) m_pChart->Redraw();
    UpdateConvergence();
    // Relies on these rows being neighbours in eDetailsRow; a row inserted between them would be
    // updated here too.
    for (int row = kRowEvalError; row <= kRowComplexity; ++row)
        UpdateRow(row);
    UpdateRow(kRowSurvived);
}

BOOL CViewPredSysDetails::ShowViewWindow(int nCmdShow)
{
    if (nCmdShow == SW_SHOW && nCmdShow != m_nShowCmd) Refresh();
    const BOOL shown = ShowView(nCmdShow);
    // Rows laid out while hidden had no heading above them.
    if (nCmdShow == SW_SHOW && m_List.GetSafeHwnd()) m_List.Invalidate();
    return shown;
}

// The chart takes the change in both directions, the list just the width, which goes to its value
// column. With bRedraw FALSE the base Resize is skipped and the controls alone are moved.
BOOL CViewPredSysDetails::ResizeView(int nXDif, int nYDif, BOOL bRedraw)
{
    if (bRedraw) CViewsBase::Resize(nXDif, nYDif);
    if (!GetSafeHwnd()) return FALSE;
    auto grow = [&](CWnd* control, int dw, int dh) {
        if (!control || !control->GetSafeHwnd()) return;
        CRect r;
        control->GetWindowRect(&r);
        ScreenToClient(&r);
        control->MoveWindow(r.left, r.top, r.Width() + dw, r.Height() + dh, bRedraw);
    };
    CWnd* chart =
        m_pChart && m_pChart->GetSafeHwnd() ? static_cast<CWnd*>(m_pChart) : GetDlgItem(IDC_DETAILS_CHART);
    grow(chart, nXDif, nYDif);
    if (m_pChart && m_pChart->GetSafeHwnd()) {
        m_pChart->ResizeMemoryDC(FALSE);
        if (bRedraw) m_pChart->Redraw();
    }
    grow(&m_List, nXDif, 0);
    if (m_List.GetSafeHwnd() && m_List.GetColumnCount() > 1 && nXDif != 0)
        m_List.SetColumnWidth(1, m_List.GetColumnWidth(1) + nXDif);
    return TRUE;
}

void CViewPredSysDetails::OnHistoryCheck(int line)
{
    const BOOL shown = GetCheckValue(CheckOf(line), TRUE);
    if (m_pChart && m_pChart->GetSafeHwnd()) m_pChart->ShowLine(line, shown ? TRUE : FALSE, TRUE);
    WriteProfileInt(kDetailsSection, kHistory[line].value, shown ? 1 : 0);
}

void CViewPredSysDetails::OnDestroy()
{
    KillTimer(kTrainTimeTimerId);
    // The chart object is the program's: it gets its window back unattached.
    if (m_bChartAttached && m_pChart && m_pChart->GetSafeHwnd()) m_pChart->UnsubclassWindow();
    m_bChartAttached = FALSE;
    CViewsBase::OnDestroy();
}

void CViewPredSysDetails::OnTimer(UINT_PTR nIDEvent)
{
    // The timer id is tested first, so other timers do not reach Engine(), which may throw. A
    // failed read gives 0 and counts as not training.
    if (nIDEvent == kTrainTimeTimerId && Read(Engine(), &IGeneticNN::get_IsTraining) == 1) UpdateTrainTime();
    CViewsBase::OnTimer(nIDEvent);
}

LRESULT CViewPredSysDetails::OnFileOpened(WPARAM, LPARAM)
{
    Refresh();
    return 0;
}

LRESULT CViewPredSysDetails::OnGenerationDone(WPARAM wParam, LPARAM)
{
    // wParam carries the optimiser's id; a generation finished by another one leaves this list
    // alone.
    if (Read(Engine(), &IGeneticNN::get_ID) != static_cast<ULONGLONG>(wParam)) return 0;
    SetProgress(kRowProgress, 0);
    Refresh();
    return 0;
}

LRESULT CViewPredSysDetails::OnSolutionsReset(WPARAM, LPARAM)
{
    ResetRangeFromPopulation();
    if (m_pChart && m_pChart->GetSafeHwnd()) m_pChart->PaintBackground(TRUE);
    Refresh();
    return 0;
}

LRESULT CViewPredSysDetails::OnTrainingStarted(WPARAM, LPARAM)
{
    UpdateTrainTime();
    return 0;
}

LRESULT CViewPredSysDetails::OnTrainingEvent(WPARAM, LPARAM)
{
    UpdateTrainTime();
    UpdateConvergence();
    return 0;
}

LRESULT CViewPredSysDetails::OnConfidenceLevel(WPARAM, LPARAM lParam)
{
    SetProgress(kRowConfidence, static_cast<double>(lParam));
    UpdateConvergence();
    return 0;
}

LRESULT CViewPredSysDetails::OnShowSolution(WPARAM, LPARAM)
{
    if (Read(Engine(), &IGeneticNN::get_Population) > 0) UpdateRow(kRowPasses);
    return 0;
}

LRESULT CViewPredSysDetails::OnGenerationProgress(WPARAM wParam, LPARAM)
{
    // wParam is a position in m_Range, not a percent: 20 in a range of 0 to 80 moves the bar to
    // 25.
    SetProgress(kRowProgress, GenerationPercent(static_cast<int>(wParam), m_Range));
    return 0;
}

LRESULT CViewPredSysDetails::OnProgressRange(WPARAM wParam, LPARAM lParam)
{
    // The bar is not moved here; the new range takes effect with the next progress message.
    m_Range = OrderedRange(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

LRESULT CViewPredSysDetails::OnProgressPhase(WPARAM wParam, LPARAM)
{
    m_List.SetItemText(kRowProgress, 0, ProgressPhaseName(wParam));
    return 0;
}
