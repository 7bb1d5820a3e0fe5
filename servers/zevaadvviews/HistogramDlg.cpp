/*
 * Fills a histogram from one integer list of the optimiser and keeps it current while the view is
 * open. CreateView builds the window and posts a message whose handler runs Calculate; notices of
 * new files and finished generations reach the same handler once their id matches the view's own
 * optimiser. Calculate copies the list into m_Values and hands it over with a bin count. Pointer
 * notices from the histogram update the two readouts, and resizing, printing and saving act on the
 * histogram already filled.
 */
#include "servers/zevaadvviews/HistogramDlg.h"

#include <algorithm>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr int kHistogramMinimumWidth = 400;
constexpr int kHistogramMinimumHeight = 200;
constexpr int kHistogramFloatingWidth = 500;
constexpr int kHistogramFloatingHeight = 370;
// Not a distance: passed as dy to OnViewAreaResized, it asks for a fit to the whole view area.
constexpr int kHistogramRefit = 10000;
// Posted to the dialog by its creation: the first calculation runs on the window thread.
constexpr UINT kFirstCalculationMessage = WM_APP + 0x2D2;

// The kinds have static storage because the dialog keeps only a reference to the one it is given;
// a temporary would leave m_Kind dangling.
const THistogramViewKind kInputPeriods{5, IDS_INPUT_PERIOD_HISTOGRAM, "InputPeriodWndPos", 1706,
                                       &IGeneticNN::GetSolutionsInputPeriods};
const THistogramViewKind kPredictionPeriods{6, IDS_PREDICTION_RANGE_HISTOGRAM, "PredPeriodWndPos", 1709,
                                            &IGeneticNN::GetSolutionsPredictionPeriods};
// The epochs view shares the prediction range view's stored placement.
const THistogramViewKind kEpochs{7, IDS_EPOCH_HISTOGRAM, "PredPeriodWndPos", 1703,
                                 &IGeneticNN::GetSolutionsEpochPeriods};

} // namespace

BEGIN_MESSAGE_MAP(CHistogramDlg, CAdvViewsBase)
ON_WM_MOUSEMOVE()
ON_MESSAGE(UM_FILEINITIALIZED, &CHistogramDlg::OnFileOpened)
ON_MESSAGE(UM_GENERATIONDONE, &CHistogramDlg::OnOptimizerNotice)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CHistogramDlg::OnPointerInfo)
ON_MESSAGE(kFirstCalculationMessage, &CHistogramDlg::OnFirstCalculation)
END_MESSAGE_MAP()

CHistogramDlg::CHistogramDlg(const THistogramViewKind& kind, CWnd* parent)
    : CAdvViewsBase(kind.index, IDD_HISTOGRAM_VIEW, kAnalysisGroup, kind.index, kHistogramMinimumWidth,
                    kHistogramMinimumHeight, parent),
      m_Kind(kind)
{}

CHistogramDlg::~CHistogramDlg()
{
    // The window goes while the control members still exist; by the time the base destructor runs
    // they are already destroyed.
    if (GetSafeHwnd()) DestroyWindow();
}

CViewInputPeriodHistogram::CViewInputPeriodHistogram(CWnd* parent) : CHistogramDlg(kInputPeriods, parent) {}
CViewPredictionPeriodHistogram::CViewPredictionPeriodHistogram(CWnd* parent)
    : CHistogramDlg(kPredictionPeriods, parent)
{}
CViewEpochsHistogram::CViewEpochsHistogram(CWnd* parent) : CHistogramDlg(kEpochs, parent) {}

void CHistogramDlg::DoDataExchange(CDataExchange* pDX)
{
    CAdvViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HISTOGRAM_GRAPH, m_Histogram);
    DDX_Control(pDX, IDC_HISTOGRAM_PERCENT, m_Percent);
    DDX_Control(pDX, IDC_HISTOGRAM_BIN, m_BinValue);
    DDX_Control(pDX, IDC_HISTOGRAM_BIN_TEXT, m_BinText);
    DDX_Control(pDX, IDC_HISTOGRAM_PERCENT_TEXT, m_PercentText);
}

IGeneticNN* CHistogramDlg::Engine() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    // Throws _com_error, so the callers never see a null engine; OnFirstCalculation catches it.
    if (!engine) _com_issue_error(E_POINTER);
    return engine;
}

BOOL CHistogramDlg::CreateView(const TAdvViewArgs& args)
{
    // A repeated call succeeds without building a second window or posting another calculation.
    if (IsViewCreated()) return TRUE;
    if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, nullptr)) return FALSE;
    m_StaticsOnFace.push_back(&m_BinText);
    m_StaticsOnFace.push_back(&m_PercentText);
    ApplyColorScheme();
    m_Histogram.SetPopupMenu(TRUE, IDR_HISTOGRAM_MENU, this);
    m_nIDHelp = m_Kind.helpId;
    SetSizeTracking(TRUE);
    if (IsDocked())
        CheckViewAreaSize();
    else
        PlaceFloating(m_Kind.placement, kHistogramFloatingWidth, kHistogramFloatingHeight, IDI_HISTOGRAM,
                      LoadAdvViewsString(m_Kind.title));
    m_Histogram.SetAutoRange(TRUE, FALSE);
    PostMessage(kFirstCalculationMessage, 0, 0);
    m_bViewCreated.store(1);
    return TRUE;
}

void CHistogramDlg::Calculate()
{
    // Throws before anything changes when the engine is missing, so the earlier values and the
    // calculation counter stay as they were.
    IGeneticNN* engine = Engine();
    int n = 0;
    // A failed count is treated as zero and empties the histogram, unlike a failed read further
    // down, which keeps the previous picture.
    if (FAILED(engine->get_BestSolutionCount(&n))) n = 0;
    ++m_nCalculations;
    if (n <= 0) {
        m_Values.clear();
        m_Histogram.SetData(static_cast<const double*>(nullptr), 0, 0, TRUE);
        return;
    }
    std::vector<int> values(static_cast<size_t>(n), 0);
    int* list = values.data();
    if (FAILED((engine->*m_Kind.read)(TRUE, &list, n))) return;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // Both ends count, hence the 1: the values 12, 15, 12 and 20 give 20 - 12 + 1 = 9 bins, and a
    // list of equal values gives one bin. The list is not empty here, so both iterators can be
    // dereferenced.
    m_nBins = *high - *low + 1;
    // The member keeps the converted values alive after this method returns, which the local
    // vector would not.
    m_Values.assign(values.begin(), values.end());
    m_Histogram.Invalidate(FALSE, TRUE);
    m_Histogram.SetData(m_Values.data(), n, m_nBins, TRUE);
}

LRESULT CHistogramDlg::OnFirstCalculation(WPARAM, LPARAM)
{
    try {
        Calculate();
    } catch (const _com_error&) {
        // An optimiser missing from the container leaves the histogram empty.
    }
    return 0;
}

BOOL CHistogramDlg::IsOwnOptimizer(WPARAM wParam) const
{
    // Reads the container directly instead of calling Engine(), so a missing optimiser means "not
    // ours" rather than an exception inside a message handler.
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    ULONGLONG id = 0;
    if (!engine || FAILED(engine->get_ID(&id))) return FALSE;
    const auto value = static_cast<ULONGLONG>(wParam);
    // The notice is compared with the low 32 bits of the 64-bit id: for the id 0x100000005 a
    // wParam of 5 matches, while a wParam with any upper bit set is refused.
    return (value >> 32) == 0 && value == (id & 0xFFFFFFFFull);
}

LRESULT CHistogramDlg::OnOptimizerNotice(WPARAM wParam, LPARAM)
{
    // Goes through the first calculation's handler for its catch block, which keeps a _com_error
    // from leaving the message handler.
    if (IsOwnOptimizer(wParam)) OnFirstCalculation(0, 0);
    return 0;
}

LRESULT CHistogramDlg::OnFileOpened(WPARAM wParam, LPARAM lParam)
{
    // The base class handles every file notice; only the recalculation after it depends on the
    // optimiser's id.
    CAdvViewsBase::OnFileInitialized(wParam, lParam);
    return OnOptimizerNotice(wParam, lParam);
}

LRESULT CHistogramDlg::OnPointerInfo(WPARAM wParam, LPARAM)
{
    // wParam carries the id of the control under the pointer; notices from other controls leave
    // the readouts alone.
    if (!m_Histogram.GetSafeHwnd() || static_cast<int>(wParam) != m_Histogram.GetDlgCtrlID()) return 0;
    int bin = -1, count = 0;
    double percent = 0;
    TRange<double> range;
    m_Histogram.GetMouseBinInfo(&bin, &count, &percent, &range);
    CString value, share;
    // Shows the middle of the bin as a whole number; adding 0.5 before the cast rounds it. A range
    // of 11.6 to 12.4 has its middle at 12.0, and 12.5 is cut to 12.
    value.Format("%i", static_cast<int>((range.m_Min + range.m_Max) * 0.5 + 0.5));
    share.Format("%0.4f%%", percent);
    m_BinValue.SetCaption(value);
    m_Percent.SetCaption(share);
    return 0;
}

void CHistogramDlg::OnMouseMove(UINT, CPoint)
{
    // Unlike the other views, the histograms keep their mouse moves to themselves.
    Default();
}

BOOL CHistogramDlg::PreTranslateMessage(MSG* pMsg)
{
    // No Escape handling: the keys go to the dialog as they come.
    return CQXDynamicDialog::PreTranslateMessage(pMsg);
}

void CHistogramDlg::OnViewAreaResized(int dx, int dy, int fromHost)
{
    if (!GetOwnerWnd()) return;
    // The marker must become 0 once handled, or the children below would be moved by 10000.
    // Without the marker, the dialog itself is resized only when fromHost is set, while the
    // children are adjusted either way.
    if (dy == kHistogramRefit) {
        FitToViewArea();
        dy = 0;
    } else if (fromHost) {
        CSize delta(dx, dy);
        ResizeBy(delta);
    }
    SetBusy(TRUE);
    if (m_Histogram.GetSafeHwnd()) {
        GrowChildWindow(this, &m_Histogram, dx, dy, TRUE, TRUE);
        m_Histogram.ResizeMemoryDC(FALSE);
    }
    // The readouts shift by dy and keep their horizontal place, whereas the histogram above takes
    // both dx and dy as growth.
    for (CWnd* text : std::initializer_list<CWnd*>{&m_Percent, &m_BinValue, &m_BinText, &m_PercentText})
        if (text->GetSafeHwnd()) OffsetChildWindow(this, text, 0, dy, FALSE, TRUE);
    m_Histogram.Invalidate(TRUE, FALSE);
    SetBusy(FALSE);
}

CString CHistogramDlg::PrintTitle() const
{
    CString title;
    GetWindowText(title);
    LONGLONG last = 0;
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
        m_pCOMContainer->m_pTickerbook->get_LastDate(&last);
    const CString date = FormatDate(CTime(last), 0);
    if (m_Kind.index == kInputPeriods.index) return title + "  " + date;
    // Selections count from 0 and titles from 1: selection 2 prints as "Solution 3". A negative
    // selection or a missing program manager prints as "Solution 1".
    const int solution = m_pProgMngr ? std::max(m_pProgMngr->GetSelectedSolution(), 0) : 0;
    CString tail;
    tail.Format(": Solution %i  %s", solution + 1, date.GetString());
    return title + tail;
}

void CHistogramDlg::PrintView()
{
    const CString title = PrintTitle();
    // Prints in black on white whatever the screen colours are. The setters return the previous
    // colours, which are put back after Print, followed by another Invalidate so that the screen
    // shows them again.
    const COLORREF back = m_Histogram.SetBkColor(RGB(255, 255, 255));
    const COLORREF text = m_Histogram.SetTextColor(RGB(0, 0, 0));
    m_Histogram.Invalidate(TRUE, FALSE);
    m_Histogram.FrameClientRect(RGB(0, 0, 0));
    m_Histogram.Print(title, FALSE, nullptr);
    m_Histogram.SetBkColor(back);
    m_Histogram.SetTextColor(text);
    m_Histogram.Invalidate(TRUE, FALSE);
}

void CHistogramDlg::SaveToFile()
{
    // The frame is red while the save runs and black afterwards, whatever colour it had before.
    m_Histogram.FrameClientRect(RGB(255, 0, 0));
    m_Histogram.SaveAsBitmap(24, FALSE);
    m_Histogram.FrameClientRect(RGB(0, 0, 0));
}
