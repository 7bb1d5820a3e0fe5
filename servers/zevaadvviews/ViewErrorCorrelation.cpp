/*
 * Hosts the error correlation chart and keeps it in step with the selected or trained solution.
 * The spin counts solutions from 1 while messages and the program manager count from 0, so the
 * handlers convert between them. Changes of solution or data end in Recalculate(1), while a new
 * size or print colours use Recalculate(0). m_bResizing holds back most recalculations during
 * creation and resizing. The chart's runs are waited for before its memory DC is resized, its
 * picture is printed or its window goes.
 */
#include "servers/zevaadvviews/ViewErrorCorrelation.h"

#include <algorithm>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/ColorScheme.h"
#include "uilib/MenuExt.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr const char* kChartTitle = "Error Correlation Chart";
constexpr const char* kChartPlacement = "ErrorCorrelationWndPos";
constexpr int kChartFloatingWidth = 500;
constexpr int kChartFloatingHeight = 370;

} // namespace

BEGIN_MESSAGE_MAP(CViewErrorCorrelation, CAdvViewsBase)
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_MESSAGE(UM_SOLUTIONSELECTED, &CViewErrorCorrelation::OnSolutionSelected)
ON_MESSAGE(UM_DATALOADED, &CViewErrorCorrelation::OnTitleNotice)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewErrorCorrelation::OnFileOpened)
ON_MESSAGE(UM_FETCHDONE, &CViewErrorCorrelation::OnFetchDone)
ON_MESSAGE(UM_SOLUTIONEVALUATED, &CViewErrorCorrelation::OnTrainedSolution)
ON_MESSAGE(UM_SOLUTIONLOADED, &CViewErrorCorrelation::OnTrainedSolution)
ON_MESSAGE(UM_TRAININGSTARTED, &CViewErrorCorrelation::OnTrainingStarted)
ON_MESSAGE(UM_PREDSYSTRAINING, &CViewErrorCorrelation::OnTrainingStopped)
ON_MESSAGE(UM_SPINDELTA, &CViewErrorCorrelation::OnSpinDelta)
END_MESSAGE_MAP()

CViewErrorCorrelation::CViewErrorCorrelation(CWnd* parent)
    : CAdvViewsBase(2, IDD_ERROR_CORRELATION, kAnalysisGroup, 2, 332, 300, parent)
{}

CViewErrorCorrelation::~CViewErrorCorrelation()
{
    // Destroying the window here lets WM_DESTROY still reach this class's OnDestroy, which waits
    // for the chart's runs while m_Chart exists.
    if (GetSafeHwnd()) DestroyWindow();
}

void CViewErrorCorrelation::DoDataExchange(CDataExchange* pDX)
{
    CAdvViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ERRCORR_EVAL_SWATCH, m_EvalSwatch);
    DDX_Control(pDX, IDC_ERRCORR_SOLUTION, m_SolutionNumber);
    DDX_Control(pDX, IDC_ERRCORR_TRAIN_TEXT, m_TrainText);
    DDX_Control(pDX, IDC_ERRCORR_TEST_TEXT, m_TestText);
    DDX_Control(pDX, IDC_ERRCORR_EVAL_TEXT, m_EvalText);
    DDX_Control(pDX, IDC_ERRCORR_SOLUTION_TEXT, m_SolutionText);
    DDX_Control(pDX, IDC_ERRCORR_TEST_SWATCH, m_TestSwatch);
    DDX_Control(pDX, IDC_ERRCORR_TRAIN_SWATCH, m_TrainSwatch);
    DDX_Control(pDX, IDC_ERRCORR_SPIN, m_Spin);
    DDX_Control(pDX, IDC_ERRCORR_CHART, m_Chart);
}

BOOL CViewErrorCorrelation::CreateView(const TAdvViewArgs& args)
{
    if (IsViewCreated()) return TRUE;
    if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, nullptr)) return FALSE;
    m_Spin.Setup(&m_SolutionNumber, "%0.0f", 1.0, 2, 0);
    for (CQXStaticCtrl* text : {&m_TrainText, &m_TestText, &m_EvalText, &m_SolutionText})
        m_StaticsOnFace.push_back(text);
    ApplyColorScheme();
    const struct {
        CQXStaticCtrl* swatch;
        COLORREF colour;
    } swatches[] = {{&m_TrainSwatch, kTrainingPointColor},
                    {&m_TestSwatch, kTestingPointColor},
                    {&m_EvalSwatch, kEvaluationPointColor}};
    for (const auto& s : swatches)
        if (s.swatch->GetSafeHwnd()) {
            try {
                s.swatch->SetProperty(DISPID_BACKCOLOR, VT_UI4, s.colour);
            } catch (...) {
                // A swatch without the property keeps its colour.
            }
        }
    if (m_pProgMngr) {
        m_Chart.SetBackgroundColors(m_pProgMngr->m_GradientStart2, m_pProgMngr->m_GradientEnd2);
        m_Chart.m_bGradient = TRUE;
    }
    m_Chart.Link(m_pProgMngr, m_pCOMContainer);
    // Nothing is resized yet; the flag serves as a hold, so messages that arrive while the spin is
    // being set up do not start a recalculation.
    m_bResizing = TRUE;
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    // A missing engine leaves by a _com_error exception, not by a FALSE return, and the window
    // already exists by then.
    if (!engine) _com_issue_error(E_POINTER);
    int population = 0;
    BOOL training = FALSE;
    engine->get_Population(&population);
    engine->get_IsTraining(&training);
    // An empty population still gives the range 1 to 1.
    m_Spin.SetRange(1, std::max(population, 1));
    // Index 4 shows as 5; an index of -1 or a missing program manager shows as 1.
    m_Spin.SetPos((m_pProgMngr ? std::max(m_pProgMngr->GetSelectedSolution(), 0) : 0) + 1);
    AddSpinAcceleration(&m_Spin, 0, 1, FALSE);
    if (training) m_Spin.ShowWindow(SW_HIDE);
    m_bResizing = FALSE;
    SetSizeTracking(TRUE);
    if (IsDocked()) {
        if (!CheckViewAreaSize()) Recalculate(1);
    } else {
        PlaceFloating(kChartPlacement, kChartFloatingWidth, kChartFloatingHeight, IDI_ERROR_CORRELATION,
                      kChartTitle);
        Recalculate(1);
    }
    m_bViewCreated.store(1);
    return TRUE;
}

void CViewErrorCorrelation::Recalculate(int recompute)
{
    m_Chart.Recalculate(recompute);
}

void CViewErrorCorrelation::OnDestroy()
{
    // The runs must end before the base class takes the window down, since they work for a chart
    // that is its child.
    m_Chart.WaitForRuns();
    CAdvViewsBase::OnDestroy();
}

BOOL CViewErrorCorrelation::ShowViewWindow(int nCmdShow)
{
    // Read before ShowView, which can change the last show command. A hidden view is recomputed
    // when it comes up, while SW_SHOW on a view already showing recomputes nothing.
    const BOOL wasHidden = GetLastShowCommand() != SW_SHOW;
    const BOOL done = ShowView(nCmdShow);
    m_Chart.m_nShowState = GetLastShowCommand();
    if (wasHidden && nCmdShow == SW_SHOW) Recalculate(1);
    return done;
}

// Does more than set the fixed title: it is also the way in which loaded data and a newly opened
// file reach the chart.
void CViewErrorCorrelation::UpdateTitle()
{
    SetTitle(kChartTitle);
    if (!m_bResizing) Recalculate(1);
}

void CViewErrorCorrelation::OnViewAreaResized(int dx, int dy, int fromHost)
{
    if (fromHost) {
        m_bResizing = TRUE;
        CSize delta(dx, dy);
        if (!ResizeBy(delta)) {
            // Lowered on this way out too; left up, it would keep later selections from being
            // recalculated.
            m_bResizing = FALSE;
            return;
        }
        dx = delta.cx;
        dy = delta.cy;
    }
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_SolutionText, &m_SolutionNumber, &m_TrainText, &m_TestText,
                                      &m_EvalText, &m_TrainSwatch, &m_TestSwatch, &m_EvalSwatch, &m_Spin})
        if (control->GetSafeHwnd()) OffsetChildWindow(this, control, 0, dy, FALSE, TRUE);
    if (m_Chart.GetSafeHwnd()) {
        // ResizeMemoryDC replaces the surface a run may still be drawing on, so the runs end
        // first.
        m_Chart.WaitForRuns();
        GrowChildWindow(this, &m_Chart, dx, dy, TRUE, TRUE);
        m_Chart.ResizeMemoryDC(FALSE);
        Recalculate(0);
    }
    m_bResizing = FALSE;
}

void CViewErrorCorrelation::PrintView()
{
    CString title;
    GetWindowText(title);
    LONGLONG last = 0;
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
        m_pCOMContainer->m_pTickerbook->get_LastDate(&last);
    CString tail;
    tail.Format(": Solution %i  %s", static_cast<int>(m_Spin.GetPos()),
                FormatDate(CTime(last), 0).GetString());
    // With the spin at 5 the title reads "Error Correlation Chart: Solution 5" followed by the
    // last date of the ticker book.
    title += tail;
    // The chart is redrawn on plain white for paper. Recalculate can return before its run is
    // finished, hence the wait before the frame and the print. Colour and gradient are then
    // restored and the screen picture drawn again.
    const COLORREF back = m_Chart.SetBkColor(RGB(255, 255, 255));
    const BOOL gradient = m_Chart.m_bGradient;
    m_Chart.m_bGradient = FALSE;
    Recalculate(0);
    m_Chart.WaitForRuns();
    m_Chart.FrameClientRect(RGB(0, 0, 0));
    m_Chart.Print(title, FALSE, nullptr);
    m_Chart.SetBkColor(back);
    m_Chart.m_bGradient = gradient;
    Recalculate(0);
}

void CViewErrorCorrelation::SaveToFile()
{
    m_Chart.SaveAsBitmap(24, FALSE);
}

void CViewErrorCorrelation::OnContextMenu(CWnd*, CPoint point)
{
    if (!m_bNewlyCreated) return;
    // The keyboard's menu key sends (-1, -1); the menu then opens 5 pixels inside the client area.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(5, 5);
        ClientToScreen(&point);
    }
    stMenuExtStyle style;
    FillMenuStyleFromColor(0, &style);
    CMenuExt menu(&style, FALSE);
    if (!menu.LoadMenu(IDR_ERROR_CORRELATION_MENU)) return;
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return;
    const UINT command = static_cast<UINT>(::TrackPopupMenu(
        popup->GetSafeHmenu(), TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, 0, m_hWnd, nullptr));
    // TPM_RETURNCMD makes the menu return the choice, 0 if it was dismissed, instead of sending
    // it. Posting it lets the local menu objects go before the command is handled.
    if (command) PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

LRESULT CViewErrorCorrelation::OnSolutionSelected(WPARAM wParam, LPARAM)
{
    const int index = static_cast<int>(wParam);
    // Index 4 with the spin at 5 is no change. A choice made with the spin is therefore not
    // recomputed a second time if it is announced back here.
    if (index + 1 != static_cast<int>(m_Spin.GetPos())) {
        m_Spin.SetPos(index + 1);
        if (!m_bResizing) Recalculate(1);
    }
    return 0;
}

LRESULT CViewErrorCorrelation::OnTitleNotice(WPARAM, LPARAM)
{
    UpdateTitle();
    return 0;
}

LRESULT CViewErrorCorrelation::OnFileOpened(WPARAM wParam, LPARAM lParam)
{
    CAdvViewsBase::OnFileInitialized(wParam, lParam);
    UpdateTitle();
    return 0;
}

LRESULT CViewErrorCorrelation::OnFetchDone(WPARAM wParam, LPARAM)
{
    if (wParam == 1 && !m_bResizing) Recalculate(1);
    return 0;
}

LRESULT CViewErrorCorrelation::OnTrainedSolution(WPARAM, LPARAM lParam)
{
    // There is no test for an unchanged number as in OnSolutionSelected: the same solution can
    // come back with new training and must be recomputed.
    m_Spin.SetPos(static_cast<double>(lParam) + 1);
    if (!m_bResizing) Recalculate(1);
    return 0;
}

LRESULT CViewErrorCorrelation::OnTrainingStarted(WPARAM, LPARAM)
{
    m_Spin.ShowWindow(SW_HIDE);
    // Training starts on the first solution with the spin hidden; OnTrainedSolution then moves the
    // number, and OnTrainingStopped brings the spin back.
    m_Spin.SetPos(1);
    if (!m_bResizing) Recalculate(1);
    return 0;
}

LRESULT CViewErrorCorrelation::OnTrainingStopped(WPARAM, LPARAM)
{
    m_Spin.ShowWindow(SW_SHOW);
    return 0;
}

LRESULT CViewErrorCorrelation::OnSpinDelta(WPARAM wParam, LPARAM)
{
    // The message carries the sender's identifier, and one from another spin is ignored.
    if (static_cast<std::uint64_t>(wParam) != m_Spin.GetIdentifier()) return 0;
    if (m_pProgMngr) m_pProgMngr->SelectSolution(static_cast<int>(m_Spin.GetPos()) - 1, TRUE);
    Recalculate(1);
    return 0;
}
