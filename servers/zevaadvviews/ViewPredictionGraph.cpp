#include "servers/zevaadvviews/ViewPredictionGraph.h"

#include <algorithm>
#include <cfloat>

#include "foundation/base/NumberFormat.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ISynaptorData.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/Messages.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevaadvviews/GraphMenu.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/MenuExt.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr UINT kZoomTimer = 40;
constexpr UINT kZoomTimerMs = 40;
constexpr UINT kDropTimer = 10;
constexpr UINT kDropRetryMs = 1000;
constexpr UINT kDropHiddenMs = 5 * 60 * 1000;
constexpr DWORD kWaitStepMs = 5;
constexpr DWORD kBusyGraceMs = 100;
constexpr int kFloatingWidth = 500;
constexpr int kFloatingHeight = 370;
constexpr double kZoomFactor = 3.0;
constexpr double kSplitMinimum = 0.1;
constexpr double kSplitMaximum = 0.9;
constexpr COLORREF kFrameWhite = 0xFFFFFF;
constexpr int kSecurityIndex = 2;
// Posted by a worker: the controls follow the busy state, or the solution number is cleared.
constexpr UINT kWorkerNoticeMessage = WM_APP + 0x2D1;
enum eWorkerNotice : int { kNoticeBusy, kNoticeClearNumber };

const char* const kInputItems[] = {"All Best Solutions", "Combined Best Solutions", "Current Solution"};
const char* const kSizeItems[] = {"1.0 : 1", "1.5 : 1", "2.0 : 1", "2.5 : 1", "3.0 : 1",
                                  "3.5 : 1", "4.0 : 1", "4.5 : 1", "5.0 : 1"};
const char* const kReadoutNames[CViewPredictionGraph::kReadoutRows] = {
    "Date", "Time", "Close", "Forecast", "", "Open", "High", "Low", "Volume"};

constexpr DISPID kDispidCheckValue = 1; // the hosted check box's state

BOOL GetCheckValue(CWnd& box)
{
    BOOL value = FALSE;
    if (!box.GetSafeHwnd()) return FALSE;
    try {
        box.GetProperty(kDispidCheckValue, VT_BOOL, &value);
    } catch (...) {
        // A control without the property reads as unchecked.
    }
    return value ? TRUE : FALSE;
}

void SetCheckValue(CWnd& box, BOOL value)
{
    if (!box.GetSafeHwnd()) return;
    try {
        box.SetProperty(kDispidCheckValue, VT_BOOL, value ? TRUE : FALSE);
    } catch (...) {
        // A control without the property keeps its state.
    }
}

bool IsWindowThread(HWND hwnd)
{
    return hwnd && GetWindowThreadProcessId(hwnd, nullptr) == QxCurrentThreadId();
}

double ScaleOf(int selection)
{
    return (selection + 2) * 0.5;
}

// Sets the wait cursor for the scope of a handler.
class CWaitCursorScope {
public:
    CWaitCursorScope() : m_previous(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~CWaitCursorScope() { ::SetCursor(m_previous); }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    HCURSOR m_previous;
};

// A worker's step that meets a missing engine ends quietly: the view shows what it has.
template <class F> void Guarded(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CViewPredictionGraph, CAdvViewsBase)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SYSCOLORCHANGE()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CViewPredictionGraph::OnGraphMouseMove)
ON_MESSAGE(UM_DATALOADED, &CViewPredictionGraph::OnDataLoaded)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewPredictionGraph::OnFileInitialized)
ON_MESSAGE(UM_SOLUTIONEVALUATED, &CViewPredictionGraph::OnSolutionEvaluated)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CViewPredictionGraph::OnPreparePopupMenu)
ON_MESSAGE(UM_OPENINGFILE, &CViewPredictionGraph::OnOpeningFile)
ON_MESSAGE(UM_TRAININGSTARTED, &CViewPredictionGraph::OnTrainingStarted)
ON_MESSAGE(UM_PREDSYSTRAINING, &CViewPredictionGraph::OnPredSysTraining)
ON_MESSAGE(UM_APPCLOSING, &CViewPredictionGraph::OnAppClosing)
ON_MESSAGE(UM_DATARELOADQUERY, &CViewPredictionGraph::OnDataReloadQuery)
ON_MESSAGE(UM_SPINDELTA, &CViewPredictionGraph::OnSpinDelta)
ON_MESSAGE(UM_SOLUTIONLOADED, &CViewPredictionGraph::OnSolutionLoaded)
ON_MESSAGE(kWorkerNoticeMessage, &CViewPredictionGraph::OnWorkerNotice)
ON_COMMAND_RANGE(ID_PREDGRAPH_SHOW_HORZ_LINES, ID_PREDGRAPH_ZIGZAG, &CViewPredictionGraph::OnGraphCommand)
ON_COMMAND_RANGE(ID_PREDGRAPH_LINEAR, ID_PREDGRAPH_LOGARITHMIC, &CViewPredictionGraph::OnGraphCommand)
ON_COMMAND_RANGE(ID_PREDGRAPH_BAR, ID_PREDGRAPH_LINE, &CViewPredictionGraph::OnGraphCommand)
ON_CONTROL(CBN_SELCHANGE, IDC_PREDGRAPH_INPUT, &CViewPredictionGraph::OnInputChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_PREDGRAPH_SIZE, &CViewPredictionGraph::OnRatioChanged)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CViewPredictionGraph, CAdvViewsBase)
ON_EVENT(CViewPredictionGraph, IDC_PREDGRAPH_LIVE, DISPID_CLICK, OnLiveClicked, VTS_NONE)
END_EVENTSINK_MAP()

CViewPredictionGraph::CViewPredictionGraph(int group, int index, CWnd* parent)
    : CAdvViewsBase(1, IDD_PREDICTION_GRAPH, group, index, 450, 330, parent)
{
    m_hSizeCursor = ::LoadCursor(nullptr, IDC_SIZENS);
    m_hWaitCursor = ::LoadCursor(nullptr, IDC_WAIT);
}

CViewPredictionGraph::~CViewPredictionGraph()
{
    m_bClosing = 1;
    m_bStop = 1;
    JoinWorkers();
    if (GetSafeHwnd()) DestroyWindow();
}

void CViewPredictionGraph::DoDataExchange(CDataExchange* pDX)
{
    CAdvViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREDGRAPH_SIZE, m_SizeCombo);
    DDX_Control(pDX, IDC_PREDGRAPH_INPUT, m_InputCombo);
    DDX_Control(pDX, IDC_PREDGRAPH_GRAPH, m_Graph);
    DDX_Control(pDX, IDC_PREDGRAPH_READOUT, m_Readout);
    DDX_Control(pDX, IDC_PREDGRAPH_LIVE, m_Live);
    DDX_Control(pDX, IDC_PREDGRAPH_SOLUTION, m_SolutionNumber);
    DDX_Control(pDX, IDC_PREDGRAPH_INPUT_TEXT, m_InputText);
    DDX_Control(pDX, IDC_PREDGRAPH_SIZE_TEXT, m_SizeText);
    DDX_Control(pDX, IDC_PREDGRAPH_SOLUTION_TEXT, m_SolutionText);
    DDX_Control(pDX, IDC_PREDGRAPH_SPIN, m_Spin);
    DDX_Control(pDX, IDC_PREDGRAPH_ZOOM, m_Zoom);
}

// ---- engines ------------------------------------------------------------------------------------------

BOOL CViewPredictionGraph::IsTraining() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine) _com_issue_error(E_POINTER);
    return ReadEngineValue(engine, &IGeneticNN::get_IsTraining, FALSE);
}

int CViewPredictionGraph::Population() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine) _com_issue_error(E_POINTER);
    return ReadEngineValue(engine, &IGeneticNN::get_Population, 0);
}

int CViewPredictionGraph::GetCurrentSolution() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (m_bLinked && m_nOutputMode == kCurrent && engine &&
        ReadEngineValue(engine, &IGeneticNN::get_IsTraining, FALSE))
        return ReadEngineValue(engine, &IGeneticNN::get_CurrentTrainingSolution, 0);
    return m_pProgMngr ? std::max(m_pProgMngr->GetSelectedSolution(), 0) : 0;
}

void CViewPredictionGraph::ReadTradeSystemType()
{
    ITradeSystemBase* trade = m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
    INT type = 0;
    if (trade && SUCCEEDED(trade->get_TradeSystemType(&type))) m_nTradeSystemType = type;
}

// ---- creation -----------------------------------------------------------------------------------------

BOOL CViewPredictionGraph::CreateView(const TAdvViewArgs& args)
{
    if (IsViewCreated()) return TRUE;
    m_pManager = args.manager;
    m_Args = args;
    CRect designed;
    if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, &designed))
        return FALSE;
    CWaitCursorScope wait;
    ReadTradeSystemType();
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (!book) _com_issue_error(E_POINTER);
    void *high = nullptr, *low = nullptr, *open = nullptr;
    book->get_OriginalHighPtr(&high);
    book->get_OriginalLowPtr(&low);
    book->get_OriginalOpenPtr(&open);
    m_bHasOhlc = (high || m_Graph.m_pHigh) && (low || m_Graph.m_pLow) && (open || m_Graph.m_pOpen);
    m_bTraining = IsTraining();

    m_Graph.SetOwner(this);
    m_Graph.SetSources(m_pCOMContainer, m_pProgMngr);
    m_Graph.SetMenu(TRUE, IDR_PREDICTION_GRAPH_MENU, this);
    m_nOutputMode =
        std::clamp(static_cast<int>(GetProfileInt(kPredGraphSection, "LGGraphOutput", kCombined)), 0, 2);
    m_nScaling = GetProfileInt(kPredGraphSection, "LGGraphScaling", 0) == 1 ? 1 : 0;
    m_nGraphType = std::clamp(static_cast<int>(GetProfileInt(kPredGraphSection, "LGGraphType", 0)), 0, 2);
    m_nSizeSelection = std::clamp(static_cast<int>(GetProfileInt(kPredGraphSection, "LGRatio", 0)), 0, 8);
    m_Graph.SetScaling(m_nScaling);
    m_Graph.m_nGraphType = m_nGraphType;
    m_Graph.m_dHScale = ScaleOf(m_nSizeSelection);
    if (!m_bHasOhlc) m_nGraphType = 0;

    m_ChecksOnFace.push_back(&m_Live);
    for (CQXStaticCtrl* text : {&m_InputText, &m_SizeText, &m_SolutionText})
        m_StaticsOnFace.push_back(text);
    m_OtherLists.push_back(&m_Readout);
    ApplyColorScheme();
    m_Graph.m_Frame.BorderColor = kFrameWhite;
    for (stGraphAxis& axis : m_Graph.m_Frame.Axes)
        axis.LabelColor = axis.OptionColor2 = kFrameWhite;
    for (const char* item : kInputItems)
        m_InputCombo.AddString(item);
    for (const char* item : kSizeItems)
        m_SizeCombo.AddString(item);
    SetSizeTracking(TRUE);
    if (IsDocked())
        FitToViewArea();
    else
        PlaceFloating("LGGraphWndPos", kFloatingWidth, kFloatingHeight, IDI_GRAPH, kPredGraphTitle);
    m_Graph.RefreshLayout();
    TakeGraphRect();
    CBitmap strip;
    if (strip.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_PREDICTION_GRAPH_IMAGES))) &&
        m_Images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 9, 1) && m_Images.Add(&strip, RGB(255, 0, 255)) >= 0)
        m_Readout.SetImageList(&m_Images, LVSIL_SMALL);
    m_Zoom.CreateBuffer();
    if (m_Zoom.GetSafeHwnd()) m_Zoom.ShowWindow(SW_HIDE);
    // A docked view grows its controls to the view area before the graph is laid out.
    if (IsDocked()) CheckViewAreaSize();

    LoadGraphData();
    InitReadout();
    m_Graph.m_bShowZigZag = GetProfileInt(kPredGraphSection, "LGShowZigZagLine", 0) != 0;
    m_Graph.m_bVolumeTrend = GetProfileInt(kPredGraphSection, "LGShowVolumeTrend", 0) != 0;
    m_Graph.m_bShowHorzLines = GetProfileInt(kPredGraphSection, "LGShowHorizontalLines", 1) != 0;
    m_Graph.m_bShowVertLines = GetProfileInt(kPredGraphSection, "LGShowVerticalLines", 1) != 0;
    m_SizeCombo.SetCurSel(m_nSizeSelection);

    m_Spin.Setup(&m_SolutionNumber, "%0.0f", 1.0, 2, 0.5);
    m_nCurrentSolution = GetCurrentSolution();
    m_bNotTraining = !m_bTraining;
    m_Spin.SetRange(1, std::max(Population(), 1));
    if (m_bNotTraining) {
        m_Spin.SetPos(m_nCurrentSolution + 1);
        AddSpinAcceleration(&m_Spin, 0, 1, FALSE);
    } else {
        m_bAllBestStarted = 0;
        m_nOutputMode = kCurrent;
        m_Spin.ShowWindow(SW_HIDE);
    }
    m_InputCombo.SetCurSel(m_nOutputMode);
    m_bViewCreated.store(1);
    StartWorker(&CViewPredictionGraph::StartupWorker, THREAD_PRIORITY_NORMAL);
    return TRUE;
}

void CViewPredictionGraph::TakeGraphRect()
{
    if (!m_Graph.GetSafeHwnd()) return;
    m_Graph.GetClientRect(&m_rcGraph);
    m_nLeftAxisWidth = static_cast<int>(m_Graph.m_dLeftAxisWidth);
    m_nRightGap = static_cast<int>(m_Graph.m_dRightGap);
}

void CViewPredictionGraph::LoadGraphData()
{
    Lock lock = LockServing();
    m_Dates.clear();
    if (!m_Graph.LoadSeries()) {
        m_nEntries = 0;
        m_pClose = m_pOpen = m_pHigh = m_pLow = m_pVolume = nullptr;
        ShowAdvViewsMessage(
            "Failed to create graph data\nPlease contact Quarvex Technologies\nfor further support.", MB_OK);
        return;
    }
    ITickerbook* book = m_pCOMContainer->m_pTickerbook;
    const int offset =
        std::clamp(ReadEngineValue(book, &ITickerbook::get_OriginalDataOffset, 0), 0, m_Graph.m_nEntries);
    const auto advance = [offset](float* p) { return p ? p + offset : nullptr; };
    m_pClose = advance(m_Graph.m_pClose);
    m_pOpen = advance(m_Graph.m_pOpen);
    m_pHigh = advance(m_Graph.m_pHigh);
    m_pLow = advance(m_Graph.m_pLow);
    m_pVolume = advance(m_Graph.m_pVolume);
    m_nEntries = m_Graph.m_nEntries - offset;
    m_bIntraday = m_Graph.m_bIntraday;
    if (m_Graph.m_pTimes)
        m_Dates.assign(m_Graph.m_pTimes + offset,
                       m_Graph.m_pTimes + offset + m_nEntries + kPredictionFutureSlots);
    PrepareLines();
    CopyDataToLines();
}

void CViewPredictionGraph::PrepareLines()
{
    ISynaptorData* data = m_pCOMContainer ? m_pCOMContainer->m_pSynaptorData : nullptr;
    const int extra = std::max(ReadEngineValue(data, &ISynaptorData::get_PredictionOffset, 0), 0);
    const int history = m_nEntries - kPredictionLeadIn;
    m_Graph.SizeLines(kMaxPredictionLines, history, kPredictionFutureSlots, extra);
    const COLORREF predicted = m_pProgMngr ? m_pProgMngr->m_crPredicted : kDefaultPredictedColor;
    const __int64* dates = history > 0 && !m_Dates.empty() ? m_Dates.data() + kPredictionLeadIn : nullptr;
    m_Lines.SetSources(m_pCOMContainer, predicted, dates, history, m_pVolume != nullptr);
    if (m_pVolume) {
        m_Graph.m_dSplitRatio = GetProfileInt(kPredGraphSection, "LGSplit", 270) / 1000.0;
        m_Graph.EnableSplitter(TRUE);
    } else {
        m_Graph.m_dSplitRatio = 0;
        m_Graph.EnableSplitter(FALSE);
    }
}

void CViewPredictionGraph::CopyDataToLines()
{
    const int n = m_nEntries - kPredictionLeadIn;
    if (n <= 0) return;
    if (m_pVolume && m_Graph.m_VolumeLine.m_pValues) {
        std::copy_n(m_pVolume + kPredictionLeadIn, n, m_Graph.m_VolumeLine.m_pValues);
        m_Graph.m_VolumeLine.m_crColor = kVolumeBarColor;
    }
    if (m_pClose && m_Graph.m_PriceLine.m_pValues)
        std::copy_n(m_pClose + kPredictionLeadIn, n, m_Graph.m_PriceLine.m_pValues);
}

// ---- the read-out -------------------------------------------------------------------------------------

void CViewPredictionGraph::InitReadout()
{
    m_Readout.DeleteAllItems();
    while (m_Readout.GetColumnCount() > 0)
        m_Readout.DeleteColumn(0);
    CRect client;
    m_Readout.GetClientRect(&client);
    m_Readout.InsertColumn(0, "Variable", LVCFMT_RIGHT, 60);
    m_Readout.InsertColumn(1, "Value", LVCFMT_LEFT, std::max(static_cast<int>(client.Width()) - 60, 20));
    for (int row = 0; row < kReadoutRows; ++row) {
        m_Readout.InsertItem(row, kReadoutNames[row]);
        m_Readout.SetCellBold(row, 0, TRUE);
    }
    ColorListRows(&m_Readout, 0, 0, -1);
    const COLORREF close = m_pProgMngr ? m_pProgMngr->m_crClose : kDefaultCloseColor;
    const COLORREF predicted = m_pProgMngr ? m_pProgMngr->m_crPredicted : kDefaultPredictedColor;
    const COLORREF volume = m_pProgMngr ? m_pProgMngr->m_crVolume : kDefaultVolumeColor;
    for (int column = 0; column < 2; ++column) {
        m_Readout.SetCellBkColor(kRowClose, column, close);
        m_Readout.SetCellBkColor(kRowForecast, column, predicted);
        m_Readout.SetCellBkColor(kRowVolume, column, volume);
        m_Readout.SetCellTextColor(kRowVolume, column, kFrameWhite);
    }
}

void CViewPredictionGraph::ClearReadout()
{
    for (int row = 0; row < m_Readout.GetItemCount(); ++row)
        m_Readout.SetItemText(row, 1, "");
}

void CViewPredictionGraph::UpdateReadout()
{
    if (!IsViewCreated() || m_bStop || m_nEntries <= 0 || !m_pProgMngr) return;
    // The prices are written in the open investment's format: without it nothing is shown.
    if (!GetInvestment()) return;
    // A worker holding the lines: the read-out waits for the next mouse move.
    Lock lock(m_Lock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    const int slots = m_Graph.m_CombinedLine.m_nCount;
    if (!m_Graph.HasSolutionBanks() || slots <= 0 || m_Dates.empty()) {
        ClearReadout();
        return;
    }
    CPoint p = ToGraphPoint(m_ptMouse);
    p.x = std::clamp(static_cast<int>(p.x), m_nLeftAxisWidth,
                     std::max(m_nLeftAxisWidth, static_cast<int>(m_rcGraph.right) - m_nRightGap));
    const int slot = std::clamp(m_Graph.SlotAtX(p.x), 0, slots - 1);
    const bool history = slot < slots - kPredictionFutureSlots;
    const int index = slot + kPredictionLeadIn;

    float forecast = 0, highest = 0, volume = 0;
    bool showHighest = false;
    const auto valueAt = [slot](TGraphLine<float>* line) {
        return line && line->m_pValues && slot < line->m_nCount ? line->m_pValues[slot] : 0.0f;
    };
    if (m_bAllBestStarted) {
        int count = 0;
        Guarded([&] { count = m_Lines.BestCount(); });
        float low = FLT_MAX, high = -FLT_MAX, lowVolume = FLT_MAX;
        for (int k = 0; k < count; ++k) {
            const int s = m_Lines.BestList()[k];
            const float v = valueAt(m_Graph.SolutionLine(s));
            low = std::min(low, v);
            high = std::max(high, v);
            const float vv = valueAt(m_Graph.SolutionVolumeLine(s));
            if (vv != 0) lowVolume = std::min(lowVolume, vv);
        }
        forecast = count > 0 ? low : 0;
        highest = count > 0 ? high : 0;
        volume = lowVolume == FLT_MAX ? 0 : lowVolume;
        showHighest = true;
    } else if (m_bCombinedStarted) {
        forecast = valueAt(&m_Graph.m_CombinedLine);
        volume = valueAt(&m_Graph.m_CombinedVolumeLine);
    } else {
        forecast = valueAt(m_Graph.SolutionLine(m_nCurrentSolution));
        volume = valueAt(m_Graph.SolutionVolumeLine(m_nCurrentSolution));
    }

    const int decimals = m_pProgMngr->m_nDecimalPrecision;
    SHORT type = 0;
    if (m_pCOMContainer->m_pTickerbook) m_pCOMContainer->m_pTickerbook->get_SecurityType(&type);
    const InvestmentHandle investment = GetInvestment();
    const auto price = [&](float value) {
        if (type == kSecurityIndex) return FormatDoubleWithCommas(value, decimals, FALSE);
        CString text;
        if (m_pProgMngr->m_bUseDataFeedPriceFormat == 1 &&
            CZEVAPortfolioInvestment::WithInvestment(
                investment, [&](CZEVAPortfolioInvestment& i) { text = i.FormatPrice(value, 0); }))
            return text;
        return FormatNumberByKind(value, decimals, 0);
    };
    const auto series = [&](const float* values) {
        return history && values ? price(values[index]) : CString("na");
    };
    const CTime time(index < static_cast<int>(m_Dates.size()) ? m_Dates[static_cast<size_t>(index)] : 0);
    m_Readout.SetItemText(kRowDate, 1, FormatDate(time, 0));
    m_Readout.SetItemText(kRowTime, 1, m_bIntraday ? FormatTimeOfDay(time, 1, 1) : CString("na"));
    m_Readout.SetItemText(kRowClose, 1, series(m_pClose));
    m_Readout.SetItemText(kRowOpen, 1, series(m_pOpen));
    m_Readout.SetItemText(kRowHigh, 1, series(m_pHigh));
    m_Readout.SetItemText(kRowLow, 1, series(m_pLow));
    m_Readout.SetItemText(kRowForecast, 1, price(forecast));
    m_Readout.SetItemText(kRowHighForecast, 1, showHighest ? price(highest) : CString());
    CString volumeText = "na";
    if (history && m_pVolume)
        volumeText = FormatWithThousands(static_cast<int>(m_pVolume[index]));
    else if (volume != 0)
        volumeText = FormatWithThousands(static_cast<int>(volume));
    m_Readout.SetItemText(kRowVolume, 1, volumeText);
}

CPoint CViewPredictionGraph::ToGraphPoint(CPoint viewPoint) const
{
    CPoint p = viewPoint;
    ClientToScreen(&p);
    m_Graph.ScreenToClient(&p);
    return p;
}

// ---- busy, the solution number, the mode ------------------------------------------------------------------

void CViewPredictionGraph::SetBusy(BOOL on)
{
    m_bComputing = on ? 1 : 0;
    m_Graph.m_bBusy = on ? 1 : 0;
    if (IsWindowThread(m_hWnd))
        ApplyBusyToControls(on);
    else
        PostWorkerNotice(kNoticeBusy, on);
}

void CViewPredictionGraph::ApplyBusyToControls(BOOL on)
{
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_InputText, &m_SizeText, &m_SolutionText, &m_SolutionNumber,
                                      &m_InputCombo, &m_SizeCombo, &m_Spin, &m_Live})
        if (control->GetSafeHwnd()) control->EnableWindow(!on);
}

void CViewPredictionGraph::SetSolutionNumber()
{
    CString text;
    text.Format("%i", m_nCurrentSolution.load() + 1);
    m_SolutionNumber.SetWindowText(text);
}

void CViewPredictionGraph::PostWorkerNotice(int notice, int value)
{
    if (GetSafeHwnd())
        PostMessage(kWorkerNoticeMessage, static_cast<WPARAM>(notice), static_cast<LPARAM>(value));
}

LRESULT CViewPredictionGraph::OnWorkerNotice(WPARAM wParam, LPARAM lParam)
{
    if (wParam == kNoticeBusy)
        ApplyBusyToControls(m_bComputing.load() != 0 && lParam != 0);
    else if (wParam == kNoticeClearNumber)
        m_SolutionNumber.SetWindowText("");
    return 0;
}

void CViewPredictionGraph::OnInputChanged()
{
    OnOutputChanged();
}

void CViewPredictionGraph::OnOutputChanged()
{
    if (!IsViewCreated()) return;
    CWaitCursorScope wait;
    const int mode = m_InputCombo.GetCurSel();
    m_nOutputMode = mode < 0 ? kCombined : mode;
    WriteProfileInt(kPredGraphSection, "LGGraphOutput", m_nOutputMode);
    if ((m_bAllBestStarted || m_bCombinedStarted) && m_nOutputMode == kCurrent)
        m_Spin.SetPos(m_nCurrentSolution + 1);
    m_bAllBestStarted = m_bCombinedStarted = 0;
    StartComputing();
    ClearReadout();
}

void CViewPredictionGraph::StartComputing()
{
    if (m_bClosing) return;
    StartWorker(&CViewPredictionGraph::ComputeWorker,
                IsShown() ? THREAD_PRIORITY_ABOVE_NORMAL : THREAD_PRIORITY_BELOW_NORMAL);
}

void CViewPredictionGraph::OnRatioChanged()
{
    const int selection = m_SizeCombo.GetCurSel();
    if (selection < 0 || selection == m_nSizeSelection) return;
    m_nSizeSelection = selection;
    WriteProfileInt(kPredGraphSection, "LGRatio", selection);
    {
        Lock lock = LockServing();
        m_Graph.m_dHScale = ScaleOf(selection);
        m_Graph.RefreshLayout();
    }
    OnOutputChanged();
}

void CViewPredictionGraph::OnLiveClicked()
{
    m_bLinked = GetCheckValue(m_Live) ? 1 : 0;
    if (m_pProgMngr) m_pProgMngr->m_bLinkTraining = m_bLinked.load();
    m_InputCombo.EnableWindow(!m_bLinked);
    m_Spin.ShowWindow(m_bLinked ? SW_HIDE : SW_SHOW);
    if (m_bLinked) {
        m_nOutputMode = kCurrent;
        m_InputCombo.SetCurSel(kCurrent);
        RequestRedraw();
    }
}

void CViewPredictionGraph::Refresh(BOOL reload)
{
    CWaitCursorScope wait;
    if (reload) LoadGraphData();
    if (!IsDocked()) SetTitle(kPredGraphTitle);
    m_nCurrentSolution = GetCurrentSolution();
    m_Spin.SetRange(1, std::max(Population(), 1));
    m_Spin.SetPos(m_nCurrentSolution + 1);
    m_bViewCreated.store(1);
    m_bRefreshPending = TRUE;
    ULONGLONG id = 0;
    if (m_pCOMContainer && m_pCOMContainer->m_pGeneticNN) m_pCOMContainer->m_pGeneticNN->get_ID(&id);
    OnSolutionEvaluated(static_cast<WPARAM>(id & 0xFFFF), 0);
}

void CViewPredictionGraph::PrintGraph()
{
    CString title;
    GetWindowText(title);
    LONGLONG last = 0;
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
        m_pCOMContainer->m_pTickerbook->get_LastDate(&last);
    title += "  " + FormatDate(CTime(last), 0);
    const BOOL gradient = m_Graph.m_bGradient;
    const COLORREF back = m_Graph.m_crBack;
    m_Graph.m_bGradient = FALSE;
    m_Graph.SetBkColor(kFrameWhite);
    m_Graph.RepaintBackground(FALSE);
    OnOutputChanged();
    JoinWorkers();
    m_Graph.Print(title, FALSE, nullptr);
    m_Graph.m_bGradient = gradient;
    m_Graph.SetBkColor(back);
    m_Graph.RepaintBackground(FALSE);
    OnOutputChanged();
}

void CViewPredictionGraph::SaveToFile()
{
    m_Graph.SaveAsBitmap(24, FALSE);
}

// ---- showing, dropping, resizing ----------------------------------------------------------------------

BOOL CViewPredictionGraph::ShowViewWindow(int nCmdShow)
{
    const BOOL wasShown = IsShown();
    const BOOL done = ShowView(nCmdShow);
    // Rows laid out while the list was hidden are placed again.
    if (nCmdShow == SW_SHOW && m_Readout.GetSafeHwnd()) m_Readout.Invalidate();
    if (!wasShown && nCmdShow == SW_SHOW) RequestRedraw();
    return done;
}

BOOL CViewPredictionGraph::CanDrop()
{
    if ((IsBusy() || m_bComputing || AnyWorkerRunning()) && !IsDocked()) {
        SetTimer(kDropTimer, kDropRetryMs, nullptr);
        return FALSE;
    }
    if (IsShown()) return TRUE;
    SetTimer(kDropTimer, kDropHiddenMs, nullptr);
    return FALSE;
}

void CViewPredictionGraph::OnViewAreaResized(int dx, int dy, int fromHost)
{
    if (fromHost) {
        CAdvViewsBase::SetBusy(TRUE);
        CSize delta(dx, dy);
        if (!ResizeBy(delta)) {
            CAdvViewsBase::SetBusy(FALSE);
            return;
        }
        dx = delta.cx;
        dy = delta.cy;
    }
    CAdvViewsBase::SetBusy(TRUE);
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_InputCombo, &m_InputText, &m_SizeText, &m_SolutionText,
                                      &m_SolutionNumber, &m_Live, &m_SizeCombo, &m_Spin})
        if (control->GetSafeHwnd()) OffsetChildWindow(this, control, 0, dy, FALSE, TRUE);
    if (m_Readout.GetSafeHwnd()) GrowChildWindow(this, &m_Readout, 0, dy, FALSE, TRUE);
    if (m_Graph.GetSafeHwnd()) GrowChildWindow(this, &m_Graph, dx, dy, TRUE, TRUE);
    {
        Lock lock = LockServing();
        m_Graph.RefreshLayout();
        TakeGraphRect();
    }
    if (fromHost) OnOutputChanged();
    CAdvViewsBase::SetBusy(FALSE);
}

void CViewPredictionGraph::OnDestroy()
{
    m_bClosing = 1;
    m_bStop = 1;
    JoinWorkers();
    KillTimer(kZoomTimer);
    KillTimer(kDropTimer);
    CAdvViewsBase::OnDestroy();
}

void CViewPredictionGraph::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kZoomTimer) {
        if (GetCapture() != this || !m_bZoomActive) return;
        const CPoint p = ToGraphPoint(m_ptMouse);
        const CPoint c = m_Graph.ToContentX(p);
        m_Zoom.UpdateZoom(&m_Graph.m_MemDC, p.x, p.y, c.x, c.y, kZoomFactor, TRUE, 1, RGB(0, 0, 0));
        CRect inside;
        m_Graph.GetClientRect(&inside);
        inside.OffsetRect(m_Graph.m_nHScrollPos, 0);
        m_Zoom.ShowWindow(inside.PtInRect(c) ? SW_SHOW : SW_HIDE);
        return;
    }
    if (nIDEvent == kDropTimer) {
        if (IsBusy() || m_bComputing || AnyWorkerRunning()) return;
        KillTimer(kDropTimer);
        if (IsDocked() && !IsShown()) {
            if (m_pManager && m_pManager->GetSafeHwnd())
                m_pManager->PostMessage(UM_ADVVIEWCLOSED, static_cast<WPARAM>(GetGroup()),
                                        static_cast<LPARAM>(GetIndex()));
        }
        return;
    }
    Default();
}

void CViewPredictionGraph::OnSysColorChange()
{
    m_Graph.UpdateColors();
    m_Graph.m_Frame.BorderColor = kFrameWhite;
    for (stGraphAxis& axis : m_Graph.m_Frame.Axes)
        axis.LabelColor = axis.OptionColor2 = kFrameWhite;
    RequestRedraw();
}

// ---- the mouse -------------------------------------------------------------------------------------------

BOOL CViewPredictionGraph::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_bComputing || IsBusy()) {
        ::SetCursor(m_hWaitCursor);
        return TRUE;
    }
    return CAdvViewsBase::OnSetCursor(pWnd, nHitTest, message);
}

void CViewPredictionGraph::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetCapture();
    m_ptMouse = point;
    if (m_Graph.IsOverSplitter()) {
        m_bSplitterDrag = TRUE;
        ::SetCursor(m_hSizeCursor);
    } else if ((nFlags & MK_LBUTTON) && !(nFlags & ~MK_LBUTTON)) {
        m_bZoomActive = TRUE;
        SetTimer(kZoomTimer, kZoomTimerMs, nullptr);
    }
}

void CViewPredictionGraph::OnLButtonUp(UINT, CPoint)
{
    ReleaseCapture();
    if (m_bSplitterDrag) {
        m_bSplitterDrag = FALSE;
        RequestRedraw();
        return;
    }
    m_bZoomActive = FALSE;
    if (m_Zoom.GetSafeHwnd()) m_Zoom.ShowWindow(SW_HIDE);
    KillTimer(kZoomTimer);
}

void CViewPredictionGraph::OnMouseMove(UINT nFlags, CPoint point)
{
    m_ptMouse = point;
    if (m_bComputing) {
        ::SetCursor(m_hWaitCursor);
        return;
    }
    if (m_bStop) return;
    if (m_bSplitterDrag) {
        ::SetCursor(m_hSizeCursor);
        CRect graph;
        m_Graph.GetWindowRect(&graph);
        ScreenToClient(&graph);
        const double span = std::max(1, graph.Height());
        const double ratio = std::clamp(1.0 - (point.y + 2 - graph.top) / span, kSplitMinimum, kSplitMaximum);
        WriteProfileInt(kPredGraphSection, "LGSplit", static_cast<int>(ratio * 1000));
        m_Graph.m_dSplitRatio = ratio;
        m_Graph.RedrawSplitter();
        return;
    }
    if (nFlags == 1) UpdateReadout();
}

LRESULT CViewPredictionGraph::OnGraphMouseMove(WPARAM wParam, LPARAM lParam)
{
    if (!m_Graph.GetSafeHwnd() || static_cast<int>(wParam) != m_Graph.GetDlgCtrlID() || !lParam) return 0;
    CPoint p = *reinterpret_cast<const POINT*>(lParam);
    m_Graph.ClientToScreen(&p);
    ScreenToClient(&p);
    OnMouseMove(1, p);
    return 0;
}

// ---- the menu and its commands ----------------------------------------------------------------------

LRESULT CViewPredictionGraph::OnPreparePopupMenu(WPARAM wParam, LPARAM lParam)
{
    auto* menu = reinterpret_cast<CMenuExt*>(wParam);
    if (!menu || static_cast<LONGLONG>(lParam) != m_Graph.m_nMenuCookie) return 0;
    const HMENU items = PrepareGraphMenu(menu, m_nScaling, m_nGraphType, m_bHasOhlc);
    if (!items) return 0;
    const auto check = [&](UINT id, BOOL on) { SetMenuCommand(items, id, on, TRUE); };
    check(ID_PREDGRAPH_SHOW_PREDICTED, m_Graph.m_bShowPredicted);
    check(ID_PREDGRAPH_ZIGZAG, m_Graph.m_bShowZigZag);
    check(ID_PREDGRAPH_VOLUME_TREND, m_Graph.m_bVolumeTrend);
    check(ID_PREDGRAPH_SHOW_HORZ_LINES, m_Graph.m_bShowHorzLines);
    check(ID_PREDGRAPH_SHOW_VERT_LINES, m_Graph.m_bShowVertLines);
    return 0;
}

void CViewPredictionGraph::OnGraphCommand(UINT id)
{
    const auto toggle = [this](BOOL& flag, const char* entry) {
        flag = !flag;
        if (entry) WriteProfileInt(kPredGraphSection, entry, flag ? 1 : 0);
    };
    switch (id) {
    case ID_PREDGRAPH_LINEAR:
    case ID_PREDGRAPH_LOGARITHMIC:
        m_nScaling = id == ID_PREDGRAPH_LOGARITHMIC ? 1 : 0;
        m_Graph.SetScaling(m_nScaling);
        WriteProfileInt(kPredGraphSection, "LGGraphScaling", m_nScaling);
        break;
    case ID_PREDGRAPH_LINE:
    case ID_PREDGRAPH_BAR:
    case ID_PREDGRAPH_CANDLE:
        m_nGraphType = id == ID_PREDGRAPH_LINE ? 0 : id == ID_PREDGRAPH_BAR ? 1 : 2;
        m_Graph.m_nGraphType = m_nGraphType;
        WriteProfileInt(kPredGraphSection, "LGGraphType", m_nGraphType);
        break;
    case ID_PREDGRAPH_SHOW_PREDICTED: toggle(m_Graph.m_bShowPredicted, nullptr); break;
    case ID_PREDGRAPH_ZIGZAG: toggle(m_Graph.m_bShowZigZag, "LGShowZigZagLine"); break;
    case ID_PREDGRAPH_VOLUME_TREND: toggle(m_Graph.m_bVolumeTrend, "LGShowVolumeTrend"); break;
    case ID_PREDGRAPH_SHOW_HORZ_LINES: toggle(m_Graph.m_bShowHorzLines, "LGShowHorizontalLines"); break;
    case ID_PREDGRAPH_SHOW_VERT_LINES: toggle(m_Graph.m_bShowVertLines, "LGShowVerticalLines"); break;
    case ID_PREDGRAPH_SIGNAL_LINES:
        if (!IsViewCreated() || !m_pProgMngr) return;
        m_pProgMngr->m_bShowSignalLines = !m_pProgMngr->m_bShowSignalLines;
        break;
    default: return;
    }
    RequestRedraw();
}

// ---- messages --------------------------------------------------------------------------------------------

LRESULT CViewPredictionGraph::OnDataLoaded(WPARAM wParam, LPARAM)
{
    if (wParam >= 2 && wParam <= 5) return 0;
    const BOOL wasStopped = m_bStop.exchange(0);
    if (wParam == 1) {
        BOOL unchanged = FALSE;
        if (!wasStopped) Guarded([&] { unchanged = !m_Graph.CheckLoadedData(); });
        if (unchanged) {
            RequestRedraw();
            SetBusy(FALSE);
        } else {
            m_bViewCreated.store(0);
            Guarded([&] { Refresh(TRUE); });
            SetBusy(FALSE);
        }
        return 0;
    }
    Lock lock = LockServing();
    m_bIntraday = FALSE;
    m_pClose = m_pOpen = m_pHigh = m_pLow = m_pVolume = nullptr;
    m_nEntries = 0;
    m_Graph.RepaintBackground(TRUE);
    return 0;
}

LRESULT CViewPredictionGraph::OnFileInitialized(WPARAM wParam, LPARAM lParam)
{
    CAdvViewsBase::OnFileInitialized(wParam, lParam);
    SetTitle(kPredGraphTitle);
    return 0;
}

LRESULT CViewPredictionGraph::OnSolutionEvaluated(WPARAM, LPARAM lParam)
{
    if (m_bRefreshPending) {
        const int mode = m_InputCombo.GetCurSel();
        m_nOutputMode = mode < 0 ? kCombined : mode;
        m_bAllBestStarted = m_bCombinedStarted = 0;
        m_Lines.Invalidate();
        m_bRefreshPending = FALSE;
        StartComputing();
        return 0;
    }
    if (m_bLinked) {
        m_nCurrentSolution = static_cast<int>(lParam);
        m_Spin.SetPos(static_cast<double>(lParam) + 1);
        RefreshCurrent();
        UpdateReadout();
    }
    return 0;
}

LRESULT CViewPredictionGraph::OnOpeningFile(WPARAM, LPARAM)
{
    m_bStop = 1;
    OnFileCleared(0, 0);
    JoinWorkers();
    SetBusy(TRUE);
    ClearReadout();
    m_Graph.RepaintBackground(TRUE);
    return 0;
}

LRESULT CViewPredictionGraph::OnTrainingStarted(WPARAM, LPARAM)
{
    m_Lines.Invalidate();
    m_bTraining = 1;
    if (m_bAllBestStarted || m_bCombinedStarted) {
        m_InputCombo.SetCurSel(kCurrent);
        OnOutputChanged();
    }
    m_Spin.ShowWindow(SW_HIDE);
    m_InputCombo.SetCurSel(kCurrent);
    m_InputCombo.EnableWindow(FALSE);
    SetCheckValue(m_Live, TRUE);
    OnLiveClicked();
    return 0;
}

LRESULT CViewPredictionGraph::OnPredSysTraining(WPARAM, LPARAM)
{
    m_bTraining = 0;
    m_Spin.ShowWindow(SW_SHOW);
    m_InputCombo.EnableWindow(TRUE);
    return 0;
}

LRESULT CViewPredictionGraph::OnAppClosing(WPARAM, LPARAM)
{
    m_bClosing = 1;
    return AnyWorkerRunning() ? static_cast<LRESULT>(UM_ANSWER_BUSY) : 0;
}

LRESULT CViewPredictionGraph::OnDataReloadQuery(WPARAM, LPARAM)
{
    return AnyWorkerRunning() ? static_cast<LRESULT>(UM_ANSWER_BUSY) : 0;
}

LRESULT CViewPredictionGraph::OnSpinDelta(WPARAM wParam, LPARAM)
{
    if (static_cast<std::uint64_t>(wParam) != m_Spin.GetIdentifier()) return 0;
    m_bAllBestStarted = m_bCombinedStarted = 0;
    const int position = static_cast<int>(m_Spin.GetPos());
    if (m_pProgMngr) m_pProgMngr->SelectSolution(position - 1, TRUE);
    m_InputCombo.SetCurSel(kCurrent);
    OnOutputChanged();
    return 0;
}

LRESULT CViewPredictionGraph::OnSolutionLoaded(WPARAM, LPARAM)
{
    if (m_bLinked || m_nOutputMode != kCurrent) {
        m_nCurrentSolution = GetCurrentSolution();
        m_Spin.SetPos(m_nCurrentSolution + 1);
        if (!m_Dates.empty() && !m_bClosing) {
            CAdvViewsBase::SetBusy(TRUE);
            SetSolutionNumber();
            RefreshCurrent();
            CAdvViewsBase::SetBusy(FALSE);
        }
    }
    m_Lines.Invalidate();
    return 0;
}

// ---- the workers -----------------------------------------------------------------------------------------

CViewPredictionGraph::Lock CViewPredictionGraph::LockServing()
{
    Lock lock(m_Lock, std::try_to_lock);
    if (!lock.owns_lock()) WaitServingSentMessages([&] { return lock.try_lock(); }, kWaitStepMs, INFINITE);
    return lock;
}

BOOL CViewPredictionGraph::StartWorker(UINT (*proc)(LPVOID), int priority)
{
    return m_Workers.Start(proc, this, priority);
}

BOOL CViewPredictionGraph::AnyWorkerRunning() const
{
    return m_Workers.AnyRunning();
}

void CViewPredictionGraph::JoinWorkers()
{
    m_Workers.Join();
}

UINT CViewPredictionGraph::StartupWorker(LPVOID param)
{
    InstallExceptionTranslator("Prediction Graph Startup");
    static_cast<CViewPredictionGraph*>(param)->RunStartup();
    return 0;
}

UINT CViewPredictionGraph::ComputeWorker(LPVOID param)
{
    InstallExceptionTranslator("Prediction Graph Compute");
    static_cast<CViewPredictionGraph*>(param)->RunCompute();
    return 0;
}

UINT CViewPredictionGraph::DrawWorker(LPVOID param)
{
    InstallExceptionTranslator("Prediction Graph Drawing");
    static_cast<CViewPredictionGraph*>(param)->RunDrawing();
    return 0;
}

void CViewPredictionGraph::RunStartup()
{
    if (m_bClosing || m_bStop) return;
    SetBusy(TRUE);
    Guarded([&] {
        if (m_bTraining) {
            ComputeSolutionResults();
            Lock lock(m_Lock);
            const int current = m_nCurrentSolution;
            Redraw(kAllBest, 1, &current);
        } else {
            PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PREDGRAPH_INPUT, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(m_InputCombo.GetSafeHwnd()));
        }
    });
    SetBusy(FALSE);
}

void CViewPredictionGraph::RunCompute()
{
    if (m_bClosing) return;
    Guarded([&] {
        switch (m_nOutputMode.load()) {
        case kAllBest:
            m_bAllBestStarted = 1;
            ComputeBestSolutions();
            break;
        case kCombined:
            m_bCombinedStarted = 1;
            ComputeCombined();
            break;
        default: ShowCurrentSolution(); break;
        }
    });
}

void CViewPredictionGraph::ComputeSolutionResults()
{
    Lock lock(m_Lock);
    const int population = Population();
    if (!IsViewCreated() || population <= 0 || m_bStop) return;
    const int s = std::clamp(m_nCurrentSolution.load(), 0, population - 1);
    m_Lines.ComputeSolutionResults(s);
}

void CViewPredictionGraph::ComputeBestSolutions()
{
    Lock lock(m_Lock);
    SetBusy(TRUE);
    Guarded([&] { m_Lines.ComputeBestSolutions(&m_bStop); });
    m_nCurrentSolution = GetCurrentSolution();
    SetBusy(FALSE);
    if (m_bAllBestStarted && !m_bStop && !m_bClosing && IsShown()) RequestRedraw();
    PostWorkerNotice(kNoticeClearNumber, 0);
}

void CViewPredictionGraph::ComputeCombined()
{
    Lock lock(m_Lock);
    SetBusy(TRUE);
    Guarded([&] { m_Lines.ComputeCombined(&m_bStop); });
    SetBusy(FALSE);
    if (!m_bStop && !m_bClosing && IsShown()) RequestRedraw();
    PostWorkerNotice(kNoticeClearNumber, 0);
}

void CViewPredictionGraph::ShowCurrentSolution()
{
    m_bAllBestStarted = m_bCombinedStarted = 0;
    m_nCurrentSolution = GetCurrentSolution();
    const COLORREF predicted = m_pProgMngr ? m_pProgMngr->m_crPredicted : kDefaultPredictedColor;
    {
        Lock lock(m_Lock);
        for (TGraphLine<float>* line :
             {m_Graph.SolutionLine(m_nCurrentSolution), m_Graph.SolutionVolumeLine(m_nCurrentSolution)})
            if (line) line->m_crColor = predicted;
    }
    RefreshCurrent();
}

void CViewPredictionGraph::RefreshCurrent()
{
    if (m_Dates.empty() || m_bClosing) return;
    CAdvViewsBase::SetBusy(TRUE);
    if (IsWindowThread(m_hWnd)) SetSolutionNumber();
    m_bDirty = 1;
    RequestRedraw();
    CAdvViewsBase::SetBusy(FALSE);
}

BOOL CViewPredictionGraph::RequestRedraw()
{
    if (m_bStop || m_bClosing || !IsShown()) return TRUE;
    std::lock_guard state(m_DrawStateLock);
    if (m_bDrawingRunning) {
        m_bAgain = true;
        return FALSE;
    }
    m_bDrawingRunning = true;
    m_bAgain = false;
    CAdvViewsBase::SetBusy(TRUE);
    if (!StartWorker(&CViewPredictionGraph::DrawWorker, THREAD_PRIORITY_ABOVE_NORMAL)) {
        m_bDrawingRunning = false;
        CAdvViewsBase::SetBusy(FALSE);
        return TRUE;
    }
    return FALSE;
}

void CViewPredictionGraph::RunDrawing()
{
    if (m_bClosing) {
        std::lock_guard state(m_DrawStateLock);
        m_bDrawingRunning = false;
        CAdvViewsBase::SetBusy(FALSE);
        return;
    }
    Lock lock(m_Lock);
    for (;;) {
        Guarded([&] {
            if (m_bDirty.exchange(0)) ComputeSolutionResults();
            RedrawByOutput();
        });
        ++m_nDrawPasses;
        std::lock_guard state(m_DrawStateLock);
        if (!m_bAgain || m_bClosing) {
            m_bDrawingRunning = false;
            m_bAgain = false;
            CAdvViewsBase::SetBusy(FALSE);
            return;
        }
        m_bAgain = false;
    }
}

void CViewPredictionGraph::RedrawByOutput()
{
    const int mode = m_nOutputMode.load();
    if (mode == kAllBest) {
        Redraw(kAllBest, m_Lines.BestCount(), m_Lines.BestList());
    } else if (mode == kCombined) {
        Redraw(kCombined, 0, nullptr);
    } else {
        const int current = m_nCurrentSolution;
        const COLORREF predicted = m_pProgMngr ? m_pProgMngr->m_crPredicted : kDefaultPredictedColor;
        for (TGraphLine<float>* line : {m_Graph.SolutionLine(current), m_Graph.SolutionVolumeLine(current)})
            if (line) line->m_crColor = predicted;
        Redraw(kAllBest, 1, &current);
    }
}

void CViewPredictionGraph::Redraw(int mode, int count, const int* list)
{
    if (!IsViewCreated() || !m_Graph.GetSafeHwnd()) return;
    m_Graph.m_MemDC.SelectClipRgn(nullptr);
    m_Graph.RepaintBackground(FALSE);
    if (m_nEntries - kPredictionLeadIn > 0) {
        m_Graph.DrawPricePane(mode, count, list);
        if (m_pVolume) m_Graph.DrawVolumePane(mode, count, list);
    }
    m_Graph.Invalidate(TRUE);
    m_Graph.UpdateWindow();
}
