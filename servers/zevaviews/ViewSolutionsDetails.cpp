/*
 * Presents one solution of the genetic optimiser at a time: its figures and errors in two lists,
 * the course of its errors in one graph, and real against predicted values in another. An index
 * arrives from the spin, from the program manager or in a message. RequestSolution asks the engine
 * to evaluate it, while ShowSolution fills the lists from the engine's interfaces. The curves take
 * their data from records carried by UM_SOLUTIONVALUES, not from the request itself.
 * m_nShownSolution is zero-based while the spin counts from 1, and m_nPendingSolution is -1 unless
 * a requested solution is holding off the figures of others. Create must succeed before the
 * message handlers have controls and engines to work with.
 */
#include "servers/zevaviews/ViewSolutionsDetails.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "foundation/base/NumberFormat.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenomeNN.h"
#include "interfaces/ISynaptorData.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/Profile.h"
#include "servers/zevaviews/ViewControls.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "uilib/MenuExt.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr const char* kCurrentStatsSection = "CurrentStats";
// A COLORREF holds its bytes as 0x00BBGGRR, so this is red, the next one green and 0x00FFFF
// yellow. The error lines and the swatches that explain them share these constants and must keep
// doing so.
constexpr COLORREF kTestErrorSwatch = 0x0000FF;
constexpr COLORREF kEvalErrorSwatch = 0x00FF00;
constexpr COLORREF kLowErrorSwatch = 0x00FFFF;
constexpr COLORREF kComparisonLow = 0x0000FF;
constexpr COLORREF kComparisonHigh = 0x00FF00;
constexpr int kInitialErrorMaximum = 1000;
// The error graph stores integers, so errors are multiplied by this on the way in: an error of
// 0.25 is plotted as 250.
constexpr double kErrorGraphScale = 1000;
// Raises a line's maximum with a tenth to spare: an error of 1.5 plots at 1500 and lifts the
// maximum to 1650, so a slightly larger error does not force the next change of scale.
constexpr double kRaisedErrorMaximum = 1100;
constexpr int kPlotMargin = 3;
constexpr double kWalkForwardShare = 0.33;
constexpr int kSolutionListIndent = 5;

// Reads one COM property through a pointer to its getter. A null object or a failed call gives the
// fallback, so callers need no test of their own. T is deduced from both the getter and the
// fallback, which must agree exactly: 0 for an int property, 0.0 for a double.
template <class I, class T>
T ReadSolutionValue(I* object, HRESULT (STDMETHODCALLTYPE I::*get)(T*), T fallback = T{})
{
    T value = fallback;
    if (!object || FAILED((object->*get)(&value))) return fallback;
    return value;
}

// A message of the optimiser or the user while the file's engines are gone changes nothing.
template <class F> LRESULT WithEngines(F&& f)
{
    try {
        return f();
    } catch (const _com_error&) {
        // Engine() and RequestSolution raise _com_error when an interface they need is null, and
        // it ends here as an ordinary 0. Other exceptions pass through, and whatever the handler
        // did before the raise stays done.
        return 0;
    }
}

} // namespace

// The limits are inclusive upper bounds after the first: 49 is "Poor", 50 and 66 are "Marginal",
// 67 is "Average" and 90 is "Superior".
const char* CViewSolutionsDetails::GetRatingText(int score)
{
    if (score < 50) return "Poor";
    if (score <= 66) return "Marginal";
    if (score <= 74) return "Average";
    if (score <= 84) return "Above Average";
    if (score <= 89) return "Excellent";
    return "Superior";
}

// MFC searches this map before the base class's. A handler that takes over a message the base also
// needs must therefore call the base itself, as OnDestroy, OnTimer, OnDataNotify and OnFileOpened
// do.
BEGIN_MESSAGE_MAP(CViewSolutionsDetails, CViewsBase)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(UM_SHOWSOLUTION, &CViewSolutionsDetails::OnShowSolution)
ON_MESSAGE(UM_SOLUTIONEVALUATED, &CViewSolutionsDetails::OnSolutionEvaluated)
ON_MESSAGE(UM_TRAININGSTARTED, &CViewSolutionsDetails::OnTrainingStarted)
ON_MESSAGE(UM_PREDSYSTRAINING, &CViewSolutionsDetails::OnPredSysTraining)
ON_MESSAGE(UM_SOLUTIONSRESET, &CViewSolutionsDetails::OnSolutionsReset)
ON_MESSAGE(UM_SOLUTIONPROGRESS, &CViewSolutionsDetails::OnSolutionProgress)
ON_MESSAGE(UM_GENERATIONPROGRESS, &CViewSolutionsDetails::OnGenerationProgress)
ON_MESSAGE(UM_PROGRESSRANGE, &CViewSolutionsDetails::OnProgressRange)
ON_MESSAGE(UM_SHOWVIEWINFO, &CViewSolutionsDetails::OnShowViewInfo)
ON_MESSAGE(UM_SPINDELTA, &CViewSolutionsDetails::OnSpinChanged)
ON_MESSAGE(UM_SOLUTIONVALUES, &CViewSolutionsDetails::OnSolutionValues)
ON_MESSAGE(UM_DATALOADED, &CViewSolutionsDetails::OnDataNotify)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewSolutionsDetails::OnFileOpened)
ON_MESSAGE(UM_DISPLAYSETTINGSCHANGED, &CViewSolutionsDetails::OnDisplaySettingsChanged)
ON_MESSAGE(UM_REFRESHERRORGRAPH, &CViewSolutionsDetails::OnRefreshErrorGraph)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CViewSolutionsDetails::OnPreparePopupMenu)
ON_COMMAND(ID_ERROR_GRAPH_FIXED_RANGE, &CViewSolutionsDetails::OnFixedRange)
ON_COMMAND(ID_ERROR_GRAPH_HORZ_LINES, &CViewSolutionsDetails::OnHorzLines)
ON_COMMAND(ID_ERROR_GRAPH_VERT_LINES, &CViewSolutionsDetails::OnVertLines)
ON_COMMAND(ID_ERROR_GRAPH_NO_UPDATES, &CViewSolutionsDetails::OnNoUpdates)
ON_COMMAND(ID_SOLUTION_CURRENT_NET, &CViewSolutionsDetails::OnCurrentNet)
ON_COMMAND(ID_SOLUTION_WALK_FORWARD, &CViewSolutionsDetails::OnWalkForward)
END_MESSAGE_MAP()

CViewSolutionsDetails::CViewSolutionsDetails()
    : CViewsBase("CViewSolutionsDetails", IDD_VIEW_SOLUTION_DETAILS)
{}

// The window has to go while this object is still whole. In the base destructor the virtual
// message map would already be the base's, so this class's OnDestroy would not run and the timers
// and the manager's registration would stay behind.
CViewSolutionsDetails::~CViewSolutionsDetails()
{
    if (GetSafeHwnd()) DestroyWindow();
}

// A FALSE from Create gives a null pointer and the half-made view is destroyed on return. The
// _com_error that Create raises for absent engines is not caught here and reaches the caller.
std::unique_ptr<CViewsBase> CViewSolutionsDetails::MakeView(const TViewCreateArgs& args)
{
    auto view = std::make_unique<CViewSolutionsDetails>();
    if (!view->Create(args.parent, args.viewArea, args.container, args.progMngr)) return nullptr;
    return view;
}

// DDX_Control attaches each member to its dialog control. Until that has happened the members have
// no window, which is why methods that may run early test GetSafeHwnd first.
void CViewSolutionsDetails::DoDataExchange(CDataExchange* pDX)
{
    CViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SOLUTION_LIST, m_SolutionList);
    DDX_Control(pDX, IDC_SOLUTION_ERROR_LIST, m_ErrorList);
    DDX_Control(pDX, IDC_SOLUTION_ERROR_GRAPH, m_ErrorGraph);
    DDX_Control(pDX, IDC_SOLUTION_VALUES_GRAPH, m_ValuesGraph);
    DDX_Control(pDX, IDC_SOLUTION_SPIN, m_Spin);
    DDX_Control(pDX, IDC_SOLUTION_NUMBER, m_Number);
    DDX_Control(pDX, IDC_SOLUTION_CURRENT_TEXT, m_CurrentText);
    DDX_Control(pDX, IDC_SOLUTION_REAL_TEXT, m_RealText);
    DDX_Control(pDX, IDC_SOLUTION_PREDICTED_TEXT, m_PredictedText);
    DDX_Control(pDX, IDC_SOLUTION_TEST_TEXT, m_TestText);
    DDX_Control(pDX, IDC_SOLUTION_EVAL_TEXT, m_EvalText);
    DDX_Control(pDX, IDC_SOLUTION_LOW_TEXT, m_LowText);
    DDX_Control(pDX, IDC_SOLUTION_REAL_SWATCH, m_RealSwatch);
    DDX_Control(pDX, IDC_SOLUTION_PREDICTED_SWATCH, m_PredictedSwatch);
    DDX_Control(pDX, IDC_SOLUTION_TEST_SWATCH, m_TestSwatch);
    DDX_Control(pDX, IDC_SOLUTION_EVAL_SWATCH, m_EvalSwatch);
    DDX_Control(pDX, IDC_SOLUTION_LOW_SWATCH, m_LowSwatch);
}

// Raises E_POINTER instead of returning null, so callers use the result untested but must stand
// inside WithEngines or a try block of their own. The pointer is borrowed from the container: no
// reference is added, and callers must not release it.
IGeneticNN* CViewSolutionsDetails::Engine() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine) _com_issue_error(E_POINTER);
    return engine;
}

// Unlike Engine(), this never raises for an absent engine: it answers -1. Callers therefore test
// for less than 1, or clamp the result, before using it as a count.
int CViewSolutionsDetails::Population() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    int population = 0;
    if (!engine || FAILED(engine->get_Population(&population))) return -1;
    return population;
}

// A property that fails to read counts as solution 0, but an absent engine still raises through
// Engine().
int CViewSolutionsDetails::CurrentTrainingSolution() const
{
    return ReadSolutionValue(Engine(), &IGeneticNN::get_CurrentTrainingSolution, 0);
}

BOOL CViewSolutionsDetails::Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container,
                                   CZEVAProgMngr* progMngr)
{
    // A second call leaves the view as it is and reports success, so the columns, rows and graph
    // lines are not added twice.
    if (m_bCreated) return TRUE;
    // The view shows the optimiser's solutions over the security's data: without both it cannot be.
    if (!container || !container->m_pGeneticNN || !container->m_pTickerbook) _com_issue_error(E_POINTER);
    CRect designed;
    if (!CViewsBase::Create(parent, viewArea, container, progMngr, &designed)) return FALSE;
    for (CQXStaticCtrl* text :
         {&m_CurrentText, &m_RealText, &m_PredictedText, &m_TestText, &m_EvalText, &m_LowText})
        m_StaticsOnFace.push_back(text);
    m_OtherLists.push_back(&m_SolutionList);
    m_OtherLists.push_back(&m_ErrorList);
    ApplyColorScheme();
    for (CListCtrlExt* list : {&m_SolutionList, &m_ErrorList}) {
        list->SetTextIndent(kSolutionListIndent);
        list->Invalidate();
    }

    // The spin beside its number.
    m_Spin.Setup(&m_Number, "%0.0f", 1.0, 1, 0);
    AddSpinAcceleration(&m_Spin, 2, 5, FALSE);
    // The range comes before the position. Its upper end is held at 1 or more, since Population()
    // gives -1 on failure and 0 for an empty population, either of which would turn the range
    // upside down.
    m_Spin.SetRange(1, std::max(Population(), 1));
    // A negative selection in the manager is taken as the first solution.
    m_nShownSolution = progMngr ? std::max(progMngr->GetSelectedSolution(), 0) : 0;
    SetSpinPosition(m_nShownSolution + 1);
    m_Number.SetWindowText("");

    m_ErrorGraph.m_bHorzLines = progMngr ? progMngr->m_bEGHLine : TRUE;
    m_ErrorGraph.m_bVertLines = progMngr ? progMngr->m_bEGVLine : TRUE;
    m_ErrorGraph.SetContextMenu(TRUE, IDR_ERROR_GRAPH_MENU, this);
    m_ErrorGraph.SetBackgroundColor(progMngr ? progMngr->m_GradientEnd2 : 0);
    m_ErrorGraph.PrepareBuffer();
    // The starting maximum of 1000 corresponds to an error of 1.0 under kErrorGraphScale.
    // ApplyErrorGraphSettings may replace it with a fixed range, and OnSolutionProgress may raise
    // it later.
    m_ErrorGraph.AddLine(kEvalErrorSwatch, kInitialErrorMaximum, 0);
    m_ErrorGraph.AddLine(kTestErrorSwatch, kInitialErrorMaximum, 0);

    m_bCurrentSolution = progMngr ? progMngr->m_bShowCurrentNet : FALSE;
    m_bWalkForward = progMngr ? progMngr->m_bUseWalkForwardResults : FALSE;
    const int penWidth = static_cast<int>(GetProfileInt(kCurrentStatsSection, "GraphLinesPenWidth", 2));
    // A profile value of zero or less would be no usable pen width, so both curves get at least
    // one pixel.
    m_Real.m_nPenWidth = m_Predicted.m_nPenWidth = std::max(penWidth, 1);
    ApplyGraphBackgrounds();
    m_ValuesGraph.SetPopupMenu(TRUE, IDR_VALUES_GRAPH_MENU, this);
    m_ValuesGraph.ResizeMemoryDC(FALSE);
    SetSwatchColors();

    FitControlsFrom(designed);
    ApplyErrorGraphSettings();
    InitSolutionList();
    InitErrorList();
    m_ErrorGraph.m_bNoUpdates = progMngr ? progMngr->m_bNoUpdates : FALSE;

    m_bCreated = TRUE;
    // The manager is given a plain pointer to this view, which OnDestroy takes back. Registration
    // comes after the controls are ready, so whatever the manager sends finds a complete view.
    if (progMngr) progMngr->AddSolutionView(this);
    RequestSolution(m_nShownSolution);
    return TRUE;
}

// Runs at creation and again when the system colours change. Without a manager the graph keeps the
// background it has.
void CViewSolutionsDetails::ApplyGraphBackgrounds()
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!progMngr) return;
    m_ValuesGraph.SetBackgroundColors(progMngr->m_GradientStart2, progMngr->m_GradientEnd2);
    m_ValuesGraph.m_bGradient = TRUE;
}

// The legend is painted from the same constants as the curves and error lines. SetupValuesGraph
// calls this again after setting the curves' colours.
void CViewSolutionsDetails::SetSwatchColors()
{
    const struct {
        CQXStaticCtrl* swatch;
        COLORREF color;
    } swatches[] = {{&m_RealSwatch, kSolutionRealColor},
                    {&m_PredictedSwatch, kSolutionPredictedColor},
                    {&m_TestSwatch, kTestErrorSwatch},
                    {&m_EvalSwatch, kEvalErrorSwatch},
                    {&m_LowSwatch, kLowErrorSwatch}};
    for (const auto& s : swatches)
        WithControl(*s.swatch, [&] { s.swatch->SetProperty(DISPID_BACKCOLOR, VT_UI4, s.color); });
}

// Rows go in by ascending index so that each row's position equals its kRow constant.
// FillSolutionList addresses cells by that number, so neither sorting nor inserting other rows is
// possible without changing both.
void CViewSolutionsDetails::InitSolutionList()
{
    m_SolutionList.SetExtendedStyle(m_SolutionList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_SolutionList.InsertColumn(0, "Variable    ", LVCFMT_RIGHT, 130);
    m_SolutionList.InsertColumn(1, " Value", LVCFMT_LEFT, 153);
    m_SolutionList.LockColumnWidth(0, FALSE);
    m_SolutionList.LockColumnWidth(1, FALSE);
    for (int row = 0; row < kSolutionRowCount; ++row)
        m_SolutionList.InsertItem(row, SolutionRowName(row));
    // The comparison row shows its value as a bar coloured from red to green. The bar starts at 0,
    // and FillSolutionList moves it whenever it has a comparison to show.
    m_SolutionList.SetCellProgress(kRowComparison, 1, 0, TRUE);
    m_SolutionList.SetCellBkColor(kRowComparison, 1, ::GetSysColor(COLOR_BTNFACE));
    m_SolutionList.SetCellProgressColors(kRowComparison, 1, kComparisonLow, kComparisonHigh);
    if (stListCtrlExtCell* cell = m_SolutionList.GetCell(kRowComparison, 1)) cell->bPercentText = FALSE;
}

void CViewSolutionsDetails::InitErrorList()
{
    m_ErrorList.SetExtendedStyle(m_ErrorList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_ErrorList.InsertColumn(0, "Variable  ", LVCFMT_RIGHT, 75);
    m_ErrorList.InsertColumn(1, "Value   ", LVCFMT_RIGHT, 76);
    m_ErrorList.LockColumnWidth(0, FALSE);
    m_ErrorList.LockColumnWidth(1, FALSE);
    for (int row = 0; row < kErrorRowCount; ++row)
        m_ErrorList.InsertItem(row, ErrorRowName(row));
}

// Takes the spin's own count, starting at 1, so callers holding a solution index add 1. Before the
// spin has a window the call does nothing.
void CViewSolutionsDetails::SetSpinPosition(int position)
{
    if (m_Spin.GetSafeHwnd()) m_Spin.SetPos(position);
}

// Index 4 is written as "5". The index is stored before the manager is told: should the selection
// come back as a message for the same solution, ShowSolution finds it already shown and does not
// select it again.
void CViewSolutionsDetails::SetShown(int index, BOOL notify)
{
    m_nShownSolution = index;
    CString number;
    number.Format("%i", index + 1);
    if (m_Number.GetSafeHwnd()) m_Number.SetWindowText(number);
    if (CZEVAProgMngr* progMngr = GetProgMngr()) progMngr->SelectSolution(index, notify);
}

// Other show commands go straight to ShowView. For SW_SHOW the contents are filled before the
// window appears, except while a request from OnShowViewInfo is outstanding, when the selected
// solution's figures would only be replaced by the requested ones.
BOOL CViewSolutionsDetails::ShowViewWindow(int nCmdShow)
{
    if (nCmdShow != SW_SHOW) return ShowView(nCmdShow);
    CZEVAProgMngr* progMngr = GetProgMngr();
    const int selected = progMngr ? std::max(progMngr->GetSelectedSolution(), 0) : m_nShownSolution;
    WithEngines([&]() -> LRESULT {
        if (!m_bShown) {
            // This must be set before ShowSolution and DrawValuesGraph, as both return at once
            // while the view counts as hidden.
            m_bShown = TRUE;
            if (!m_bShowRequest) {
                ShowSolution(selected, TRUE);
                DrawValuesGraph();
            }
        }
        if (!m_bShowRequest) {
            FillSolutionList(selected, TRUE);
            FillErrorList(selected);
        }
        return 0;
    });
    const BOOL shown = ShowView(nCmdShow);
    // Rows laid out while hidden had no heading above them.
    for (CListCtrlExt* list : {&m_SolutionList, &m_ErrorList})
        if (list->GetSafeHwnd()) list->Invalidate();
    return shown;
}

// Does nothing while the view is hidden or the population is empty. With flag FALSE only the error
// list is refreshed: FillSolutionList returns at once, and the shown index and the manager's
// selection stay as they were.
LRESULT CViewSolutionsDetails::ShowSolution(int index, BOOL flag)
{
    if (!m_bShown || Population() < 1) return 0;
    FillSolutionList(index, flag);
    FillErrorList(index);
    if (flag && index != m_nShownSolution) SetShown(index, TRUE);
    return 0;
}

void CViewSolutionsDetails::SetErrorText(int row, double value)
{
    m_ErrorList.SetItemText(row, 1, ErrorText(value));
}

void CViewSolutionsDetails::FillErrorList(int index)
{
    // While a solution is pending, figures of any other one are turned away, so a late message
    // cannot overwrite what was asked for. -1 lets every index through.
    if (m_nPendingSolution != -1 && index != m_nPendingSolution) return;
    CCOMContainer solution;
    if (FAILED(Engine()->GetSolutionsInterface(index, &solution)) || !solution.m_pSynaptor) {
        solution.ReleaseAll();
        ShowInterfaceError("");
        return;
    }
    // Borrowed from the local container, so it is valid only until ReleaseAll at the end. All
    // properties have to be read before that.
    ISynaptor* net = solution.m_pSynaptor;
    CString passes;
    passes.Format("%i", ReadSolutionValue(net, &ISynaptor::get_TrainCount, 0));
    m_ErrorList.SetItemText(kRowPassCount, 1, passes);
    SetErrorText(kRowHighError, ReadNetError(net, &ISynaptor::get_EvalErrorMax));
    SetErrorText(kRowLowError, ReadNetError(net, &ISynaptor::get_EvalErrorMin));
    SetErrorText(kRowPresentError, ReadNetError(net, &ISynaptor::get_EvalError));
    SetSpinPosition(index + 1);
    solution.ReleaseAll();
}

// Goes from the engine to the genome and from the genome to its networks, since the figures come
// from all three levels. They are collected in a plain structure first, so the interfaces can be
// released before any text is formatted or a cell is changed.
void CViewSolutionsDetails::FillSolutionList(int index, BOOL flag)
{
    if (!flag || !m_bShown || (m_nPendingSolution != -1 && index != m_nPendingSolution)) return;
    IGeneticNN* engine = Engine();
    CCOMContainer genome, nets;
    if (FAILED(engine->GetGenomesInterface(index, &genome)) || !genome.m_pGenomeNN ||
        FAILED(genome.m_pGenomeNN->get_NetsInterface(&nets)) || !nets.m_pSynaptor) {
        genome.ReleaseAll();
        nets.ReleaseAll();
        ShowInterfaceError("");
        return;
    }
    ISynaptor* net = nets.m_pSynaptor;
    TSolutionFigures f;
    f.generations = ReadSolutionValue(engine, &IGeneticNN::get_Generations, 0);
    f.avgValueDif = ReadSolutionValue(engine, &IGeneticNN::get_AvgValueDif, 0.0);
    f.avgCorrelation = ReadSolutionValue(engine, &IGeneticNN::get_AvgEvalCorrelationCoef, 0.0);
    f.avgEvalError = ReadSolutionValue(engine, &IGeneticNN::get_AvgEvalError, 0.0);
    // A null tickerbook is acceptable here: ReadSolutionValue then gives 0 entries and the other
    // figures still appear.
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    f.entries = ReadSolutionValue(book, &ITickerbook::get_Entries, 0);
    f.trainCount = ReadSolutionValue(net, &ISynaptor::get_TrainCount, 0);
    f.survived = ReadSolutionValue(genome.m_pGenomeNN, &IGenomeNN::get_GenerationsSurvived, 0);
    f.inputNeurons = ReadSolutionValue(net, &ISynaptor::get_InputNeurons, 0);
    f.inputSet = ReadSolutionValue(net, &ISynaptor::get_InputSet, 0);
    if (FAILED(net->GetHiddenNeurons(0, &f.hiddenNeurons))) f.hiddenNeurons = 0;
    f.valueDeviation = ReadSolutionValue(net, &ISynaptor::get_ValueDeviationAvg, 0.0);
    f.correlation = ReadSolutionValue(net, &ISynaptor::get_EvalCorrelationCoef, 0.0);
    f.evalError = ReadNetError(net, &ISynaptor::get_EvalError);
    genome.ReleaseAll();
    nets.ReleaseAll();

    CString passes;
    passes.Format("%i", f.trainCount);
    m_ErrorList.SetItemText(kRowPassCount, 1, passes);
    const TSolutionRows rows = SolutionRowTexts(f);
    // A row that SolutionRowTexts leaves unset keeps its earlier text instead of being blanked.
    // The bar follows the same rule and moves only when the comparison row is set.
    for (int row = 0; row < kSolutionRowCount; ++row)
        if (rows.set[row]) m_SolutionList.SetItemText(row, 1, rows.text[row]);
    if (rows.set[kRowComparison]) {
        m_SolutionList.SetCellProgressPos(kRowComparison, 1, rows.comparison.position);
        m_SolutionList.RedrawCell(kRowComparison, 1);
    }
}

// Starts an evaluation and returns without touching the curves, which change when SetValues gets a
// record. Raises E_POINTER without a tickerbook or engine, so handlers call it inside WithEngines.
void CViewSolutionsDetails::RequestSolution(int index)
{
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (!book) _com_issue_error(E_POINTER);
    void* closes = nullptr;
    if (FAILED(book->get_InputClosePtr(&closes)) || !closes) {
        // Without closes there is nothing to evaluate. Clearing the flag also keeps later redraws,
        // after a resize for example, from bringing back the previous solution's curves.
        m_bHasValues = FALSE;
        m_ValuesGraph.PaintBackground(TRUE);
        return;
    }
    Engine()->EvaluateSolution(index, 0);
}

// Sizes both curves for the evaluation period plus the future bars and returns at once if neither
// has changed. The predicted buffer also has room for the prediction offset: period 100, future 5
// and offset 10 give 105 points and a capacity of 115.
void CViewSolutionsDetails::SetupValuesGraph(int period, int future, int offset)
{
    if (period == m_nPeriod && future == m_nFuture) return;
    m_nPeriod = std::max(period, 0);
    m_nFuture = std::max(future, 0);
    const int points = m_nPeriod + m_nFuture;
    const int capacity = points + std::max(offset, 0);
    m_Real.SetSize(nullptr, points, kSolutionRealColor);
    // The buffer is replaced only when it is absent or too small, so going back to a shorter
    // period reuses the larger one.
    if (!m_Predicted.m_pValues || capacity > m_nPredictedCapacity) {
        m_Predicted.SetSize(nullptr, capacity, kSolutionPredictedColor);
        m_nPredictedCapacity = capacity;
    }
    m_Predicted.m_crColor = kSolutionPredictedColor;
    // The count is set to the drawn points whether the buffer is new or reused, because the spare
    // capacity must not be drawn. SetValues also compares this count with the record to decide
    // whether the layout still fits.
    m_Predicted.m_nCount = m_Predicted.m_nShown = points;
    SetSwatchColors();
    LayoutValuesGraph();
}

void CViewSolutionsDetails::LayoutValuesGraph()
{
    if (!m_ValuesGraph.GetSafeHwnd()) return;
    m_ValuesGraph.GetClientRect(&m_rcPlot);
    // The divider's ends are taken before the margin is cut off, so the vertical lines span the
    // full height while the curves stay three pixels inside it.
    m_nDividerTop = m_rcPlot.top;
    m_nDividerBottom = m_rcPlot.bottom;
    m_rcPlot.DeflateRect(0, kPlotMargin);
    const int total = m_nPeriod + m_nFuture;
    // Without a layout the divider stands at the left edge.
    m_nDividerX = total > 0 ? static_cast<int>(static_cast<double>(m_nPeriod) / total * m_rcPlot.Width()) : 0;
    // Moves the second line a third of the way back from the divider. With period 90, future 10
    // and a plot 500 wide, the divider stands at 450 and this line at 450 - 148.5, cut to 301.
    m_nWalkForwardX = static_cast<int>(m_nDividerX - kWalkForwardShare * m_nDividerX);
}

// Takes over one evaluated record. The values are copied, so the record and its arrays need to
// live only for the duration of the call.
void CViewSolutionsDetails::SetValues(const stSolutionOutput& record)
{
    const int entries = record.nEntries;
    const int offset = record.nPredictionOffset;
    if (m_Predicted.m_nCount != entries + kFutureBars) SetupValuesGraph(entries, kFutureBars, offset);
    // Both curves are cleared first, so an absent array or a copy shorter than the curve leaves
    // zeros and not values of the previous solution.
    if (m_Real.m_pValues) std::fill_n(m_Real.m_pValues, m_Real.m_nCount, 0.0f);
    if (m_Predicted.m_pValues) std::fill_n(m_Predicted.m_pValues, m_Predicted.m_nCount, 0.0f);
    // The closes hold the record's entries, the outputs its entries and the future bars: every copy
    // stays inside them and inside the lines.
    const int real = entries == -1 ? m_Real.m_nCount : entries;
    if (record.pCloses && m_Real.m_pValues && real > 0 && real <= m_Real.m_nCount && entries > 0)
        std::copy_n(record.pCloses, real, m_Real.m_pValues);
    if (record.pOutputs && m_Predicted.m_pValues && offset >= 0 && offset < entries) {
        // The outputs are read from the offset onwards and land at the start of the curve. With
        // 100 entries and an offset of 3, output 3 becomes point 0 and the last three points stay
        // zero. The limit keeps the copy inside the curve.
        const int n = std::min(entries + kFutureBars - offset, m_Predicted.m_nCount);
        std::copy_n(record.pOutputs + offset, n, m_Predicted.m_pValues);
    }
    // Must be set before drawing, because DrawValuesGraph paints just the background while it is
    // FALSE.
    m_bHasValues = TRUE;
    DrawValuesGraph();
}

// Moves the predicted curve left by the record's offset and fills the end with zeros: 1 2 3 4 5
// shifted by 2 becomes 3 4 5 0 0. A shift as long as the curve clears it, and a shift of zero or
// less only redraws.
void CViewSolutionsDetails::ShiftPredictedValues(const stSolutionOutput& record)
{
    const int shift = record.nPredictionOffset;
    float* values = m_Predicted.m_pValues;
    const int count = m_Predicted.m_nCount;
    if (shift > 0 && values && count > 0) {
        if (shift >= count) {
            std::fill_n(values, count, 0.0f);
        } else {
            // Source and target overlap, which memmove allows and memcpy does not.
            std::memmove(values, values + shift, static_cast<size_t>(count - shift) * sizeof(float));
            std::fill_n(values + (count - shift), shift, 0.0f);
        }
    }
    DrawValuesGraph();
}

void CViewSolutionsDetails::DrawValuesGraph()
{
    if (m_bOptimizedTraining || !m_bShown || !m_ValuesGraph.GetSafeHwnd()) return;
    // One point makes no line, and curves without a record or a buffer have nothing to show. The
    // background is painted so that no old picture remains.
    if (m_nPeriod + m_nFuture < 2 || !m_bHasValues || !m_Real.m_pValues || !m_Predicted.m_pValues) {
        m_ValuesGraph.PaintBackground(TRUE);
        return;
    }
    // One range is found over both curves, so that they are drawn to the same scale and can be
    // compared by eye.
    float low = FLT_MAX, high = -FLT_MAX;
    // The real curve has slots for the future bars too, but no closes to put there. Stopping at
    // the period keeps their zeros from dragging the lower end of the range down to 0.
    const int realCount = std::min(m_nPeriod, m_Real.m_nCount);
    for (const float* p = m_Real.m_pValues; p != m_Real.m_pValues + realCount; ++p) {
        low = std::min(low, *p);
        high = std::max(high, *p);
    }
    for (const float* p = m_Predicted.m_pValues; p != m_Predicted.m_pValues + m_Predicted.m_nCount; ++p) {
        low = std::min(low, *p);
        high = std::max(high, *p);
    }
    m_ValuesGraph.m_bPainting = TRUE;
    m_ValuesGraph.PaintBackground(FALSE);
    CDC* dc = &m_ValuesGraph.m_MemDC;
    m_Real.Draw(dc, m_rcPlot, low, high, 0, m_nFuture, 0);
    m_Predicted.Draw(dc, m_rcPlot, low, high, 0, 0, 0);
    m_ValuesGraph.DrawLine(CRect(m_nDividerX, m_nDividerTop, m_nDividerX, m_nDividerBottom), kDividerColor,
                           PS_SOLID, 1);
    if (m_bWalkForward)
        m_ValuesGraph.DrawLine(CRect(m_nWalkForwardX, m_nDividerTop, m_nWalkForwardX, m_nDividerBottom),
                               kWalkForwardColor, PS_SOLID, 1);
    // The flag is lowered before UpdateWindow, which sends WM_PAINT immediately instead of leaving
    // it to the queue. Drawing goes to the memory DC up to this point, so the window changes in
    // one step and needs no erasing.
    m_ValuesGraph.m_bPainting = FALSE;
    m_ValuesGraph.Invalidate(FALSE);
    m_ValuesGraph.UpdateWindow();
}

// Records that arrive during optimised training are still stored by SetValues but not drawn.
// Switching it off therefore redraws once, to catch up with the latest.
void CViewSolutionsDetails::SetOptimizedTraining(BOOL value)
{
    m_bOptimizedTraining = value;
    if (!value) DrawValuesGraph();
}

void CViewSolutionsDetails::ApplyErrorGraphSettings()
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!progMngr) return;
    m_ErrorGraph.m_bNoUpdates = progMngr->m_bNoUpdates;
    m_ErrorGraph.m_bFixedRange = progMngr->m_bEGFixedRange;
    m_ErrorGraph.m_nRange = progMngr->m_nEGRange;
    if (progMngr->m_bEGFixedRange != 1) return;
    // The range counts in hundredths of an error: a range of 50 gives a maximum of 500, which is
    // an error of 0.5 under kErrorGraphScale. Leaving the fixed range does not restore earlier
    // maxima; OnSolutionProgress goes on from these.
    for (int key = 0; key < 3; ++key)
        if (CGraphCtrl::TLine* line = m_ErrorGraph.GetLine(m_ErrorGraph.FindLine(key)))
            line->maximum = progMngr->m_nEGRange * 10;
}

// Extra height goes to the values graph and pushes the error graph and its legend down; extra
// width goes to both graphs. With bRedraw FALSE the base's Resize is skipped and the controls move
// without repainting.
BOOL CViewSolutionsDetails::ResizeView(int nXDif, int nYDif, BOOL bRedraw)
{
    if (bRedraw) CViewsBase::Resize(nXDif, nYDif);
    if (!GetSafeHwnd()) return FALSE;
    auto moveBy = [&](CWnd& control, int dy, int dw, int dh) {
        if (!control.GetSafeHwnd()) return;
        CRect r;
        control.GetWindowRect(&r);
        ScreenToClient(&r);
        control.MoveWindow(r.left, r.top + dy, r.Width() + dw, r.Height() + dh, bRedraw);
    };
    for (CWnd* below : {static_cast<CWnd*>(&m_TestSwatch), static_cast<CWnd*>(&m_EvalSwatch),
                        static_cast<CWnd*>(&m_LowSwatch), static_cast<CWnd*>(&m_TestText),
                        static_cast<CWnd*>(&m_EvalText), static_cast<CWnd*>(&m_LowText)})
        moveBy(*below, nYDif, 0, 0);
    moveBy(m_ErrorGraph, nYDif, nXDif, 0);
    moveBy(m_ValuesGraph, 0, nXDif, nYDif);
    // The memory DC has to follow the control's new size before the layout is computed and the
    // curves are drawn into it.
    if (m_ValuesGraph.GetSafeHwnd()) m_ValuesGraph.ResizeMemoryDC(FALSE);
    LayoutValuesGraph();
    if (bRedraw) DrawValuesGraph();
    m_ErrorGraph.PrepareBuffer();
    // Posted, not called, so the error graph refreshes once the messages of the current resize
    // have been dealt with.
    PostMessage(UM_REFRESHERRORGRAPH, 0, 0);
    return TRUE;
}

// Timers and registration end while the window and the manager can still be reached, ahead of the
// base's own clean-up.
void CViewSolutionsDetails::OnDestroy()
{
    KillTimer(kRequestTimerId);
    KillTimer(kPendingTimerId);
    if (CZEVAProgMngr* progMngr = GetProgMngr()) progMngr->RemoveSolutionView(this);
    CViewsBase::OnDestroy();
}

// Both timers are made one-shot by stopping them on their first tick. The first evaluates the
// pending solution; the second then keeps the pending index in force for a while longer, so that
// FillErrorList and FillSolutionList go on refusing other solutions until it expires.
void CViewSolutionsDetails::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kRequestTimerId) {
        KillTimer(kRequestTimerId);
        if (m_nPendingSolution != -1) {
            // Set directly and not through SetShown, so the manager's selection does not change at
            // this point.
            m_nShownSolution = m_nPendingSolution;
            WithEngines([&] { return RequestSolution(m_nPendingSolution), LRESULT{0}; });
        }
        SetTimer(kPendingTimerId, kPendingTimerMs, nullptr);
        return;
    }
    if (nIDEvent == kPendingTimerId) {
        KillTimer(kPendingTimerId);
        m_nPendingSolution = -1;
        return;
    }
    CViewsBase::OnTimer(nIDEvent);
}

void CViewSolutionsDetails::OnSysColorChange()
{
    CViewsBase::OnSysColorChange();
    ApplyGraphBackgrounds();
    if (CZEVAProgMngr* progMngr = GetProgMngr()) m_ErrorGraph.SetBackgroundColor(progMngr->m_GradientEnd2);
}

LRESULT CViewSolutionsDetails::OnShowSolution(WPARAM wParam, LPARAM lParam)
{
    return WithEngines(
        [&]() -> LRESULT { return ShowSolution(static_cast<int>(wParam), static_cast<BOOL>(lParam)); });
}

LRESULT CViewSolutionsDetails::OnSolutionEvaluated(WPARAM wParam, LPARAM lParam)
{
    return WithEngines([&]() -> LRESULT {
        const ULONGLONG id = ReadSolutionValue(Engine(), &IGeneticNN::get_ID, ULONGLONG{0});
        // The message carries the engine's 64-bit identifier in wParam, which holds 32 bits on
        // Win32, so only identifiers that fit are accepted. Identifier 7 matches a wParam of 7,
        // while 0x100000007 is refused although its low half is also 7.
        if (static_cast<ULONGLONG>(wParam) == (id & 0xFFFFFFFFu) && (id >> 32) == 0)
            ShowSolution(static_cast<int>(lParam), TRUE);
        return 0;
    });
}

LRESULT CViewSolutionsDetails::OnTrainingStarted(WPARAM, LPARAM lParam)
{
    return WithEngines([&]() -> LRESULT {
        // An outstanding view request is settled first, by selecting the solution now in training.
        // Clearing the flag lets ShowViewWindow fill the lists again.
        if (m_bShowRequest) {
            SetShown(CurrentTrainingSolution(), TRUE);
            m_bShowRequest = FALSE;
        }
        // The spin is hidden during training and OnPredSysTraining brings it back.
        if (m_Spin.GetSafeHwnd()) m_Spin.ShowWindow(SW_HIDE);
        const int solution = static_cast<int>(lParam);
        // Stored before ShowSolution, which then sees no change of index and does not pass the
        // selection to the manager again.
        m_nShownSolution = solution;
        SetSpinPosition(solution + 1);
        ShowSolution(solution, TRUE);
        return 0;
    });
}

LRESULT CViewSolutionsDetails::OnPredSysTraining(WPARAM, LPARAM)
{
    return WithEngines([&]() -> LRESULT {
        if (m_Spin.GetSafeHwnd()) m_Spin.ShowWindow(SW_SHOW);
        ShowSolution(CurrentTrainingSolution(), TRUE);
        return 0;
    });
}

LRESULT CViewSolutionsDetails::OnSolutionsReset(WPARAM, LPARAM)
{
    return WithEngines([&]() -> LRESULT {
        ShowSolution(CurrentTrainingSolution(), TRUE);
        return 0;
    });
}

// Adds the current training solution's errors to the error graph. Key 0 is the test error, key 1
// the evaluation error and key 2 the lowest evaluation error. A line not found is skipped.
LRESULT CViewSolutionsDetails::OnSolutionProgress(WPARAM, LPARAM)
{
    return WithEngines([&]() -> LRESULT {
        if (!m_bShown) return 0;
        CCOMContainer solution;
        if (FAILED(Engine()->GetSolutionsInterface(CurrentTrainingSolution(), &solution)) ||
            !solution.m_pSynaptor) {
            solution.ReleaseAll();
            ShowInterfaceError("");
            return 0;
        }
        ISynaptor* net = solution.m_pSynaptor;
        CZEVAProgMngr* progMngr = GetProgMngr();
        CGraphCtrl::TLine* lines[3];
        for (int key = 0; key < 3; ++key)
            lines[key] = m_ErrorGraph.GetLine(m_ErrorGraph.FindLine(key));
        auto raise = [](CGraphCtrl::TLine* line, float error) {
            if (line && line->maximum < error * kErrorGraphScale)
                line->maximum = static_cast<int>(error * kRaisedErrorMaximum);
        };
        // Maxima grow only when the range is not fixed. The lowest evaluation error takes the
        // evaluation line's maximum, so the two can be compared on one scale.
        if (!progMngr || !progMngr->m_bEGFixedRange) {
            raise(lines[0], ReadNetError(net, &ISynaptor::get_TestErrorMax));
            raise(lines[1], ReadNetError(net, &ISynaptor::get_EvalErrorMax));
            if (lines[1] && lines[2]) lines[2]->maximum = lines[1]->maximum;
        }
        const float values[3] = {ReadNetError(net, &ISynaptor::get_TestError),
                                 ReadNetError(net, &ISynaptor::get_EvalError),
                                 ReadNetError(net, &ISynaptor::get_EvalErrorMin)};
        // The errors have been copied to the array by now; the network pointer must not be used
        // after this release.
        solution.ReleaseAll();
        for (int key = 0; key < 3; ++key) {
            const int slot = m_ErrorGraph.FindLine(key);
            // The fraction is cut off, not rounded: an error of 0.2345 is stored as 234. With
            // updates switched off the values are still set, but the graph does not advance.
            if (slot >= 0) m_ErrorGraph.SetLineValue(slot, static_cast<int>(values[key] * kErrorGraphScale));
        }
        if (!m_ErrorGraph.m_bNoUpdates) m_ErrorGraph.Advance();
        return 0;
    });
}

LRESULT CViewSolutionsDetails::OnGenerationProgress(WPARAM wParam, LPARAM)
{
    // wParam counts from 1 like the spin, while the stored position counts from 0: a wParam of 5
    // gives position 4 and spin 5.
    m_nTrainingPosition = static_cast<int>(wParam) - 1;
    SetSpinPosition(static_cast<int>(wParam));
    return 0;
}

LRESULT CViewSolutionsDetails::OnProgressRange(WPARAM, LPARAM)
{
    return WithEngines([&]() -> LRESULT {
        m_Spin.SetRange(1, std::max(Population(), 1));
        return 0;
    });
}

// Answers requests addressed to view (2,4) and leaves the others alone. The solution number is
// copied out, so the request is not needed once the handler returns.
LRESULT CViewSolutionsDetails::OnShowViewInfo(WPARAM wParam, LPARAM)
{
    const auto* request = reinterpret_cast<const TViewRequest*>(wParam);
    if (!request || request->GetGroup() != 2 || request->GetIndex() != 4) return 0;
    const int solution = request->nValue2;
    // A repeat of the pending or shown solution must not restart the timer, or a steady stream of
    // equal requests would keep putting the evaluation off.
    if (solution == m_nPendingSolution || solution == m_nShownSolution) return 0;
    m_bShowRequest = TRUE;
    m_nPendingSolution = solution;
    // SetTimer with the same identifier replaces the running timer, so of several different
    // requests in quick succession only the last is evaluated.
    SetTimer(kRequestTimerId, kRequestTimerMs, nullptr);
    return 0;
}

LRESULT CViewSolutionsDetails::OnSpinChanged(WPARAM wParam, LPARAM)
{
    return WithEngines([&]() -> LRESULT {
        // Notifications from other spins are ignored by comparing the identifier.
        if (static_cast<std::uint64_t>(wParam) != m_Spin.GetIdentifier()) return 0;
        // A choice made at the spin takes precedence over a view request that is still waiting.
        m_bShowRequest = FALSE;
        const int position = static_cast<int>(m_Spin.GetPos());
        m_nShownSolution = std::max(position - 1, 0);
        RequestSolution(m_nShownSolution);
        FillErrorList(m_nShownSolution);
        SetShown(m_nShownSolution, TRUE);
        return 0;
    });
}

// The meaning of lParam depends on wParam: for 0 and 1 it is the error itself as an integer, for 2
// and 3 the address of a record. The record is read during the call, so its sender must keep it
// alive until the message has been handled.
LRESULT CViewSolutionsDetails::OnSolutionValues(WPARAM wParam, LPARAM lParam)
{
    switch (wParam) {
    case 0: SetErrorText(kRowLowError, static_cast<double>(static_cast<int>(lParam))); break;
    case 1: SetErrorText(kRowHighError, static_cast<double>(static_cast<int>(lParam))); break;
    case 2:
        if (lParam) SetValues(*reinterpret_cast<const stSolutionOutput*>(lParam));
        break;
    case 3:
        if (lParam) ShiftPredictedValues(*reinterpret_cast<const stSolutionOutput*>(lParam));
        break;
    default: break;
    }
    return 0;
}

// Lays out the curves as soon as the data are loaded, with room for the prediction offset. When a
// record with the same number of entries arrives, SetValues can use the buffers as they are.
LRESULT CViewSolutionsDetails::OnDataNotify(WPARAM wParam, LPARAM lParam)
{
    CViewsBase::OnDataLoaded(wParam, lParam);
    if (wParam != 1 || !m_pCOMContainer || !m_pCOMContainer->m_pSynaptorData ||
        !m_pCOMContainer->m_pGeneticNN)
        return 0;
    const int period = ReadSolutionValue(m_pCOMContainer->m_pGeneticNN, &IGeneticNN::get_EvaluationPeriod, 0);
    const int offset =
        ReadSolutionValue(m_pCOMContainer->m_pSynaptorData, &ISynaptorData::get_PredictionOffset, 0);
    SetupValuesGraph(period, kFutureBars, offset);
    return 0;
}

LRESULT CViewSolutionsDetails::OnFileOpened(WPARAM wParam, LPARAM lParam)
{
    CViewsBase::OnFileInitialized(wParam, lParam);
    try {
        const int current = CurrentTrainingSolution();
        CCOMContainer solution;
        if (FAILED(Engine()->GetSolutionsInterface(current, &solution)) || !solution.m_pSynaptor) {
            // An empty population has no solution to hand out, which is normal for a new file, so
            // the error is reported only when there should have been one.
            if (Population() > 0) ShowInterfaceError("");
        } else {
            // The graph reads its starting errors from this container, so the call has to come
            // before ReleaseAll.
            m_ErrorGraph.ResetErrorLines(&solution);
        }
        solution.ReleaseAll();
        ShowSolution(current, TRUE);
    } catch (const _com_error&) {
        // A file without its engines shows nothing new.
    }
    return 0;
}

LRESULT CViewSolutionsDetails::OnDisplaySettingsChanged(WPARAM, LPARAM)
{
    ApplyErrorGraphSettings();
    return 0;
}

LRESULT CViewSolutionsDetails::OnRefreshErrorGraph(WPARAM, LPARAM)
{
    m_ErrorGraph.Refresh();
    return 0;
}

// Sets the check marks just before a graph's menu opens. Both graphs send the same message, and
// lParam holds the cookie that tells which of them is asking. The commands are in the first
// submenu, and a menu without one is left alone.
LRESULT CViewSolutionsDetails::OnPreparePopupMenu(WPARAM wParam, LPARAM lParam)
{
    auto* menu = reinterpret_cast<CMenuExt*>(wParam);
    CMenuExt* popup = menu ? menu->GetSubMenu(0) : nullptr;
    if (!popup) return 0;
    auto check = [&](UINT id, BOOL on) {
        popup->CheckMenuItem(id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    };
    if (lParam == static_cast<LPARAM>(m_ErrorGraph.m_nMenuCookie)) {
        check(ID_ERROR_GRAPH_HORZ_LINES, m_ErrorGraph.m_bHorzLines);
        check(ID_ERROR_GRAPH_VERT_LINES, m_ErrorGraph.m_bVertLines);
        check(ID_ERROR_GRAPH_FIXED_RANGE, m_ErrorGraph.m_bFixedRange);
        check(ID_ERROR_GRAPH_NO_UPDATES, m_ErrorGraph.m_bNoUpdates);
    } else if (lParam == static_cast<LPARAM>(m_ValuesGraph.m_nMenuCookie)) {
        check(ID_SOLUTION_CURRENT_NET, m_bCurrentSolution);
        popup->EnableMenuItem(ID_SOLUTION_WALK_FORWARD, MF_BYCOMMAND | MF_ENABLED);
        check(ID_SOLUTION_WALK_FORWARD, m_bWalkForward);
    }
    return 0;
}

// The setting belongs to the manager: it is switched there and then read back into the graph.
// Switching it on also resets the maxima of the lines to the manager's range.
void CViewSolutionsDetails::OnFixedRange()
{
    if (CZEVAProgMngr* progMngr = GetProgMngr()) progMngr->SetEGFixedRange(progMngr->m_bEGFixedRange ? 0 : 1);
    ApplyErrorGraphSettings();
}

void CViewSolutionsDetails::OnHorzLines()
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!progMngr) return;
    progMngr->SetEGHLine(progMngr->m_bEGHLine ? 0 : 1);
    // Copied from the manager after the change, not computed here, so the graph follows the value
    // the manager actually holds. The handlers below do the same.
    m_ErrorGraph.m_bHorzLines = progMngr->m_bEGHLine;
}

void CViewSolutionsDetails::OnVertLines()
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!progMngr) return;
    progMngr->SetEGVLine(progMngr->m_bEGVLine ? 0 : 1);
    m_ErrorGraph.m_bVertLines = progMngr->m_bEGVLine;
}

void CViewSolutionsDetails::OnNoUpdates()
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!progMngr) return;
    progMngr->SetNoUpdates(progMngr->m_bNoUpdates ? 0 : 1);
    m_ErrorGraph.m_bNoUpdates = progMngr->m_bNoUpdates;
}

void CViewSolutionsDetails::OnCurrentNet()
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!progMngr) return;
    progMngr->SetShowCurrentNet(progMngr->m_bShowCurrentNet ? 0 : 1);
    m_bCurrentSolution = progMngr->m_bShowCurrentNet;
    // The solution is evaluated again so that a new record can arrive under the changed setting.
    // Without engines the setting is still switched and only the evaluation is dropped.
    WithEngines([&] { return RequestSolution(m_nShownSolution), LRESULT{0}; });
}

void CViewSolutionsDetails::OnWalkForward()
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!progMngr) return;
    progMngr->SetUseWalkForwardResults(progMngr->m_bUseWalkForwardResults ? 0 : 1);
    // DrawValuesGraph consults this for the second vertical line, so the line appears or vanishes
    // at the next drawing, not at the moment of the command.
    m_bWalkForward = progMngr->m_bUseWalkForwardResults;
    WithEngines([&] { return RequestSolution(m_nShownSolution), LRESULT{0}; });
}
