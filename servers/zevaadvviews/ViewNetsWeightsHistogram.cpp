#include "servers/zevaadvviews/ViewNetsWeightsHistogram.h"

#include <algorithm>
#include <cstring>

#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ISynaptor.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Messages.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr int kHiddenBins = 150;
constexpr int kOutputBins = 50;
constexpr int kWeightsSpare = 1000;
constexpr int kOneTabAbove = 99;
constexpr int kInfoInset = 2;
constexpr int kBottomBand = 35;
constexpr const char* kTrackSection = "ViewNetsWeightsHistogram";
constexpr const char* kWeightsPlacement = "NetsWeightsWndPos";
constexpr DISPID kCheckValue = 1;
// Posted by the worker: the window thread shows the interface error.
constexpr UINT kInterfaceErrorMessage = WM_APP + 0x2D3;

BOOL TrackBoxChecked(CWnd& box)
{
    BOOL value = FALSE;
    if (!box.GetSafeHwnd()) return FALSE;
    try {
        box.GetProperty(kCheckValue, VT_BOOL, &value);
    } catch (...) {
        // A box without the property reads as unchecked.
    }
    return value ? TRUE : FALSE;
}

// The layer's weights into the array, which grows with spare room and never shrinks.
int FetchLayer(IGeneticNN* engine, int solution, int layer, std::vector<float>& weights)
{
    float* none = nullptr;
    int count = 0;
    if (FAILED(engine->GetSolutionsWeights(solution, layer, &none, &count)) || count <= 0) return 0;
    if (static_cast<int>(weights.size()) < count) weights.resize(static_cast<size_t>(count + kWeightsSpare));
    float* buffer = weights.data();
    int filled = static_cast<int>(weights.size());
    if (FAILED(engine->GetSolutionsWeights(solution, layer, &buffer, &filled))) return 0;
    return std::clamp(filled, 0, static_cast<int>(weights.size()));
}

} // namespace

CString WeightsLayerText(bool hidden, int neurons, int weights)
{
    const int perNeuron = neurons > 0 ? weights / neurons : 0;
    const char* name = hidden ? "Hidden" : "Output";
    CString text;
    text.Format(perNeuron > kOneTabAbove
                    ? "%s Neurons: %i\tConnections Per Neuron: %i  \tTotal Weights: %i"
                    : "%s Neurons: %i\tConnections Per Neuron: %i  \t\tTotal Weights: %i",
                name, neurons, perNeuron, weights);
    return text;
}

CString WeightsBinText(double percent, double low, double high)
{
    CString text;
    text.Format("%0.1f%% of the weights range from %0.3f to %0.3f", percent, low, high);
    return text;
}

BEGIN_MESSAGE_MAP(CViewNetsWeightsHistogram, CAdvViewsBase)
ON_WM_DESTROY()
ON_MESSAGE(UM_SOLUTIONSELECTED, &CViewNetsWeightsHistogram::OnSolutionSelected)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewNetsWeightsHistogram::OnFileOpened)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CViewNetsWeightsHistogram::OnPointerInfo)
ON_MESSAGE(UM_SOLUTIONEVALUATED, &CViewNetsWeightsHistogram::OnSolutionEvaluated)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CViewNetsWeightsHistogram::OnPreparePopupMenu)
ON_MESSAGE(UM_TRAININGSTARTED, &CViewNetsWeightsHistogram::OnTrainingStarted)
ON_MESSAGE(UM_APPCLOSING, &CViewNetsWeightsHistogram::OnAppClosing)
ON_MESSAGE(UM_SOLUTIONLOADED, &CViewNetsWeightsHistogram::OnSolutionLoaded)
ON_MESSAGE(UM_SPINDELTA, &CViewNetsWeightsHistogram::OnSpinDelta)
ON_MESSAGE(kInterfaceErrorMessage, &CViewNetsWeightsHistogram::OnInterfaceError)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CViewNetsWeightsHistogram, CAdvViewsBase)
ON_EVENT(CViewNetsWeightsHistogram, IDC_WEIGHTS_TRACK, DISPID_CLICK, OnTrackClicked, VTS_NONE)
END_EVENTSINK_MAP()

CViewNetsWeightsHistogram::CViewNetsWeightsHistogram(CWnd* parent)
    : CAdvViewsBase(8, IDD_WEIGHTS_HISTOGRAM, kAnalysisGroup, 8, 562, 250, parent)
{
    LOGFONT font{};
    font.lfHeight = 20;
    font.lfWeight = FW_SEMIBOLD;
    std::strncpy(font.lfFaceName, "Arial", sizeof font.lfFaceName - 1);
    m_MessageFont.CreateFontIndirect(&font);
}

CViewNetsWeightsHistogram::~CViewNetsWeightsHistogram()
{
    m_bStopping = 1;
    WaitForWorker();
    if (GetSafeHwnd()) DestroyWindow();
}

void CViewNetsWeightsHistogram::DoDataExchange(CDataExchange* pDX)
{
    CAdvViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WEIGHTS_TRACK, m_Track);
    DDX_Control(pDX, IDC_WEIGHTS_SPIN, m_Spin);
    DDX_Control(pDX, IDC_WEIGHTS_SOLUTION, m_Solution);
    DDX_Control(pDX, IDC_WEIGHTS_DETAILS, m_Details);
    DDX_Control(pDX, IDC_WEIGHTS_HIDDEN, m_Hidden);
    DDX_Control(pDX, IDC_WEIGHTS_OUTPUT, m_Output);
    DDX_Control(pDX, IDC_WEIGHTS_DETAILS_TEXT, m_DetailsText);
    DDX_Control(pDX, IDC_WEIGHTS_SOLUTION_TEXT, m_SolutionText);
}

IGeneticNN* CViewNetsWeightsHistogram::Engine() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine) _com_issue_error(E_POINTER);
    return engine;
}

int CViewNetsWeightsHistogram::Population() const
{
    return ReadEngineValue(Engine(), &IGeneticNN::get_Population, 0);
}

int CViewNetsWeightsHistogram::CurrentSolution() const
{
    return m_pProgMngr ? std::max(m_pProgMngr->GetSelectedSolution(), 0) : 0;
}

void CViewNetsWeightsHistogram::SetDetails(const CString& text)
{
    if (m_Details.GetSafeHwnd()) m_Details.SetCaption(text);
}

BOOL CViewNetsWeightsHistogram::CreateView(const TAdvViewArgs& args)
{
    if (IsViewCreated()) return TRUE;
    if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, nullptr)) return FALSE;
    m_Spin.Setup(&m_Solution, "%0.0f", 1.0, 2, 0.5);
    m_ChecksOnFace.push_back(&m_Track);
    m_StaticsOnFace.push_back(&m_DetailsText);
    m_StaticsOnFace.push_back(&m_SolutionText);
    ApplyColorScheme();
    for (CHistogramWnd* histogram : {&m_Hidden, &m_Output}) {
        histogram->SetAutoRange(TRUE, FALSE);
        histogram->m_bSkipZeros = FALSE;
        histogram->m_bShowRange = FALSE;
        histogram->SetPopupMenu(TRUE, IDR_WEIGHTS_HISTOGRAM_MENU, this);
    }
    SetSizeTracking(TRUE);
    if (IsDocked())
        CheckViewAreaSize();
    else
        PlaceFloating(kWeightsPlacement, 500, 370, IDI_HISTOGRAM,
                      LoadAdvViewsString(IDS_NETS_WEIGHTS_HISTOGRAM));
    m_bTracking = GetProfileInt(kTrackSection, "TrackCurrentNet", 0) == 1 ? 1 : 0;
    if (m_bTracking && m_Track.GetSafeHwnd()) {
        try {
            m_Track.SetProperty(kCheckValue, VT_BOOL, TRUE);
        } catch (...) {
            // A box without the property shows unchecked.
        }
    }
    m_bViewCreated.store(1);
    SetupSolutionRange();
    return TRUE;
}

void CViewNetsWeightsHistogram::SetupSolutionRange()
{
    m_Spin.SetRange(1, std::max(Population(), 1));
    const int current = CurrentSolution();
    m_Spin.SetPos(current + 1);
    RequestSolution(current, TRUE);
}

void CViewNetsWeightsHistogram::RequestSolution(int solution, BOOL force)
{
    if (m_bStopping || GetLastShowCommand() != SW_SHOW) return;
    std::lock_guard lock(m_WorkerLock);
    if (solution != m_nPreviousRequest) SetDetails("");
    m_nPreviousRequest = solution;
    if (!PushRequest(solution, force ? 1 : 0) || m_bWorkerRunning) return;
    if (!m_Workers.Start(&CViewNetsWeightsHistogram::Worker, this,
                         GetLastShowCommand() == SW_SHOW ? THREAD_PRIORITY_ABOVE_NORMAL
                                                         : THREAD_PRIORITY_BELOW_NORMAL))
        return;
    m_bWorkerRunning = true;
}

void CViewNetsWeightsHistogram::WaitForWorker()
{
    m_Workers.Join();
}

UINT CViewNetsWeightsHistogram::Worker(LPVOID param)
{
    InstallExceptionTranslator("ZEVAAdvViews.dll (Net's Weights Histogram Drawing Process)");
    static_cast<CViewNetsWeightsHistogram*>(param)->RunRequests();
    return 0;
}

void CViewNetsWeightsHistogram::RunRequests()
{
    for (;;) {
        TAdvViewRequest request;
        {
            std::lock_guard lock(m_WorkerLock);
            if (!PopRequest(request) || request.key == -1 || m_bStopping) {
                m_bWorkerRunning = false;
                return;
            }
        }
        ::SetThreadPriority(::GetCurrentThread(), GetLastShowCommand() == SW_SHOW
                                                      ? THREAD_PRIORITY_ABOVE_NORMAL
                                                      : THREAD_PRIORITY_BELOW_NORMAL);
        try {
            if (request.key == m_nShownSolution) {
                ShowSolutionWeights();
            } else if (m_bTracking || request.flag) {
                m_nShownSolution = request.key;
                m_Spin.SetPos(request.key + 1);
                ShowSolutionWeights();
            }
        } catch (const _com_error&) {
            PostMessage(kInterfaceErrorMessage, 0, 0);
        }
    }
}

void CViewNetsWeightsHistogram::ShowSolutionWeights()
{
    IGeneticNN* engine = Engine();
    const int solution = m_nShownSolution;
    CCOMContainer local;
    if (FAILED(engine->GetSolutionsInterface(solution, &local)) || !local.m_pSynaptor) {
        local.ReleaseAll();
        PostMessage(kInterfaceErrorMessage, 0, 0);
        return;
    }
    ISynaptor* net = local.m_pSynaptor;
    int hidden = 0, outputs = 0, w1 = 0, w2 = 0;
    net->GetHiddenNeurons(0, &hidden);
    net->get_OutputNeurons(&outputs);
    net->GetLayersNumWeights(1, &w1);
    net->GetLayersNumWeights(2, &w2);
    m_strHiddenInfo = WeightsLayerText(true, hidden, w1);
    m_strOutputInfo = WeightsLayerText(false, outputs, w2);
    const int hiddenCount = FetchLayer(engine, solution, 1, m_HiddenWeights);
    const int outputCount = FetchLayer(engine, solution, 2, m_OutputWeights);
    m_Hidden.SetData(m_HiddenWeights.data(), hiddenCount, kHiddenBins, TRUE);
    m_Output.SetData(m_OutputWeights.data(), outputCount, kOutputBins, TRUE);
    const int best = ReadEngineValue(net, &ISynaptor::get_BestPass, 0);
    const int trained = ReadEngineValue(net, &ISynaptor::get_TrainCount, 0);
    local.ReleaseAll();
    m_strState = trained < 1 ? "Not Trained!" : best == -1 ? "Unsuccessful!" : "";
    DrawInfoTexts();
}

void CViewNetsWeightsHistogram::DrawInfoTexts()
{
    const struct {
        CHistogramWnd* histogram;
        const CString* text;
    } panes[] = {{&m_Hidden, &m_strHiddenInfo}, {&m_Output, &m_strOutputInfo}};
    for (const auto& pane : panes) {
        CHistogramWnd& h = *pane.histogram;
        if (!h.m_MemDC.GetSafeHdc()) continue;
        RECT r{};
        h.GetScaledClientRect(&r, TRUE, TRUE);
        CRect rect(r);
        rect.DeflateRect(kInfoInset, kInfoInset);
        const int saved = h.m_MemDC.SaveDC();
        h.m_MemDC.SetBkMode(TRANSPARENT);
        h.m_MemDC.SetTextColor(h.m_crText);
        h.m_MemDC.DrawText(*pane.text, &rect, DT_EXPANDTABS);
        if (!m_strState.IsEmpty()) {
            h.m_MemDC.SetBkMode(OPAQUE);
            h.m_MemDC.SetBkColor(h.m_crBack);
            h.m_MemDC.SetTextColor(0x0000FF);
            h.m_MemDC.SelectObject(&m_MessageFont);
            h.m_MemDC.DrawText(m_strState, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        h.m_MemDC.RestoreDC(saved);
        h.Invalidate(TRUE);
        h.UpdateWindow();
    }
}

LRESULT CViewNetsWeightsHistogram::OnInterfaceError(WPARAM, LPARAM)
{
    ShowInterfaceError("");
    return 0;
}

void CViewNetsWeightsHistogram::OnDestroy()
{
    m_bStopping = 1;
    WaitForWorker();
    CAdvViewsBase::OnDestroy();
}

BOOL CViewNetsWeightsHistogram::ShowViewWindow(int nCmdShow)
{
    const BOOL wasShown = GetLastShowCommand() == SW_SHOW;
    const BOOL done = ShowView(nCmdShow);
    if (!wasShown && nCmdShow == SW_SHOW) RequestSolution(CurrentSolution(), TRUE);
    return done;
}

LRESULT CViewNetsWeightsHistogram::OnSolutionSelected(WPARAM wParam, LPARAM)
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (engine && ReadEngineValue(engine, &IGeneticNN::get_IsTraining, FALSE) && !m_bTracking) return 0;
    if (static_cast<int>(wParam) == m_nShownSolution) return 0;
    SetDetails("");
    RequestSolution(static_cast<int>(wParam), TRUE);
    return 0;
}

LRESULT CViewNetsWeightsHistogram::OnFileOpened(WPARAM wParam, LPARAM lParam)
{
    CAdvViewsBase::OnFileInitialized(wParam, lParam);
    SetDetails("");
    SetupSolutionRange();
    return 0;
}

LRESULT CViewNetsWeightsHistogram::OnPointerInfo(WPARAM wParam, LPARAM)
{
    for (CHistogramWnd* histogram : {&m_Hidden, &m_Output}) {
        if (!histogram->GetSafeHwnd() || static_cast<int>(wParam) != histogram->GetDlgCtrlID()) continue;
        int bin = -1, count = 0;
        double percent = 0;
        TRange<double> range;
        histogram->GetMouseBinInfo(&bin, &count, &percent, &range);
        SetDetails(WeightsBinText(percent, range.m_Min, range.m_Max));
    }
    return 0;
}

LRESULT CViewNetsWeightsHistogram::OnSolutionEvaluated(WPARAM wParam, LPARAM lParam)
{
    ULONGLONG id = 0;
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine || FAILED(engine->get_ID(&id))) return 0;
    const auto value = static_cast<ULONGLONG>(wParam);
    if ((value >> 32) == 0 && value == (id & 0xFFFFFFFFull)) OnTrainingStarted(0, lParam);
    return 0;
}

LRESULT CViewNetsWeightsHistogram::OnPreparePopupMenu(WPARAM, LPARAM lParam)
{
    m_bMenuHidden = static_cast<LONGLONG>(lParam) == m_Hidden.m_nMenuCookie;
    return 0;
}

LRESULT CViewNetsWeightsHistogram::OnTrainingStarted(WPARAM, LPARAM lParam)
{
    m_bTracking = TrackBoxChecked(m_Track);
    const int n = Population();
    if (n <= 0) return 0;
    int solution = static_cast<int>(lParam);
    if (solution >= n) {
        solution = CurrentSolution();
        if (solution >= n) solution = n - 1;
    }
    if (m_bTracking || solution + 1 == static_cast<int>(m_Spin.GetPos())) RequestSolution(solution, TRUE);
    return 0;
}

LRESULT CViewNetsWeightsHistogram::OnAppClosing(WPARAM, LPARAM)
{
    m_bStopping = 1;
    WaitForWorker();
    return 0;
}

LRESULT CViewNetsWeightsHistogram::OnSolutionLoaded(WPARAM, LPARAM lParam)
{
    if (!m_bTracking) return 0;
    // A selection never passes the last solution.
    const int n = Population();
    RequestSolution(std::clamp(static_cast<int>(lParam), 0, std::max(n - 1, 0)), FALSE);
    return 0;
}

LRESULT CViewNetsWeightsHistogram::OnSpinDelta(WPARAM wParam, LPARAM)
{
    if (static_cast<std::uint64_t>(wParam) != m_Spin.GetIdentifier()) return 0;
    SetDetails("na");
    const int position = static_cast<int>(m_Spin.GetPos());
    const int s = position - 1;
    if (m_pProgMngr) m_pProgMngr->SelectSolution(s, TRUE);
    if (m_bTracking) {
        m_bTracking = 0;
    } else if (TrackBoxChecked(m_Track)) {
        IGeneticNN* engine = Engine();
        if (ReadEngineValue(engine, &IGeneticNN::get_IsTraining, FALSE) &&
            ReadEngineValue(engine, &IGeneticNN::get_CurrentTrainingSolution, 0) + 1 == position)
            m_bTracking = 1;
    }
    SetDetails("");
    RequestSolution(s, TRUE);
    return 0;
}

void CViewNetsWeightsHistogram::OnTrackClicked()
{
    m_bTracking = TrackBoxChecked(m_Track);
    WriteProfileInt(kTrackSection, "TrackCurrentNet", m_bTracking ? 1 : 0);
}

void CViewNetsWeightsHistogram::OnViewAreaResized(int dx, int dy, int fromHost)
{
    if (fromHost) {
        SetBusy(TRUE);
        CSize delta(dx, dy);
        if (!ResizeBy(delta)) {
            SetBusy(FALSE);
            return;
        }
        dy = delta.cy;
    }
    SetBusy(TRUE);
    CRect client;
    GetClientRect(&client);
    client.bottom -= kBottomBand;
    const int half = client.Height() / 2;
    if (m_Hidden.GetSafeHwnd() && m_Output.GetSafeHwnd()) {
        WaitForWorker();
        m_Hidden.MoveWindow(client.left, client.top, client.Width(), half, TRUE);
        m_Output.MoveWindow(client.left, client.top + half, client.Width(), half, TRUE);
        m_Hidden.ResizeMemoryDC(FALSE);
        m_Output.ResizeMemoryDC(FALSE);
    }
    for (CWnd* control : std::initializer_list<CWnd*>{&m_Track, &m_Spin, &m_Solution, &m_Details,
                                                      &m_DetailsText, &m_SolutionText})
        if (control->GetSafeHwnd()) OffsetChildWindow(this, control, 0, dy, FALSE, TRUE);
    if (fromHost) {
        m_Hidden.Invalidate(TRUE, FALSE);
        m_Output.Invalidate(TRUE, FALSE);
        DrawInfoTexts();
    }
    SetBusy(FALSE);
}

void CViewNetsWeightsHistogram::PrintView()
{
    WaitForWorker();
    CString title;
    GetWindowText(title);
    LONGLONG last = 0;
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
        m_pCOMContainer->m_pTickerbook->get_LastDate(&last);
    CString tail;
    tail.Format(": Solution %i  %s", CurrentSolution() + 1, FormatDate(CTime(last), 0).GetString());
    title += tail;
    COLORREF backs[2], texts[2];
    CHistogramWnd* panes[2] = {&m_Hidden, &m_Output};
    for (int i = 0; i < 2; ++i) {
        backs[i] = panes[i]->SetBkColor(RGB(255, 255, 255));
        texts[i] = panes[i]->SetTextColor(RGB(0, 0, 0));
        panes[i]->Invalidate(TRUE, FALSE);
    }
    DrawInfoTexts();
    for (CHistogramWnd* pane : panes)
        pane->FrameClientRect(RGB(0, 0, 0));
    m_Hidden.Print(title, TRUE, &m_Output);
    for (int i = 0; i < 2; ++i) {
        panes[i]->SetBkColor(backs[i]);
        panes[i]->SetTextColor(texts[i]);
        panes[i]->Invalidate(TRUE, FALSE);
    }
    DrawInfoTexts();
}

void CViewNetsWeightsHistogram::SaveToFile()
{
    m_Hidden.FrameClientRect(RGB(255, 0, 0));
    m_Output.FrameClientRect(RGB(255, 0, 0));
    SaveTarget().SaveAsBitmap(8, FALSE);
    m_Hidden.FrameClientRect(RGB(0, 0, 0));
    m_Output.FrameClientRect(RGB(0, 0, 0));
}
