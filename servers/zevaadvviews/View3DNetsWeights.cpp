/*
 * Fetches one solution's input weights and shows them as a surface, with a note on top when the
 * net's state gives a message. ShowSolutionWeights reads the counts through a short-lived
 * interface, hands the weights to the plot and then calls DrawMessage. The note is painted into
 * the plot's own buffer, so replotting covers it and OnViewAreaResized paints it again from the
 * stored state message. Resizing, printing and teardown wait for the worker before they touch the
 * plot or its window.
 */
#include "servers/zevaadvviews/View3DNetsWeights.h"

#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ISynaptor.h"
#include "platform/core/StockDispIds.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr const char* k3DTrackSection = "View3DNetsWeights";
constexpr const char* k3DPlacement = "3DNetsWeightsWndPos";
constexpr int kMessageWidth = 150;
constexpr int kMessageHeight = 40;
constexpr COLORREF kMessageColor = 0x0000FF;

} // namespace

BEGIN_EVENTSINK_MAP(CView3DNetsWeights, CNetsWeightsView)
ON_EVENT(CView3DNetsWeights, IDC_WEIGHTS_TRACK, DISPID_CLICK, OnTrackClicked, VTS_NONE)
END_EVENTSINK_MAP()

CView3DNetsWeights::CView3DNetsWeights(CWnd* parent)
    : CNetsWeightsView(10, IDD_NETS_WEIGHTS_3D, 10, 451, 370, k3DTrackSection, parent)
{}

CView3DNetsWeights::~CView3DNetsWeights()
{
    // The worker is waited for here and not in a base destructor: m_Plot is a member of this class
    // and is already destroyed when the base destructors run.
    m_bStopping = 1;
    WaitForWorker();
    if (GetSafeHwnd()) DestroyWindow();
}

void CView3DNetsWeights::DoDataExchange(CDataExchange* pDX)
{
    CAdvViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WEIGHTS_TRACK, m_Track);
    DDX_Control(pDX, IDC_WEIGHTS_SPIN, m_Spin);
    DDX_Control(pDX, IDC_WEIGHTS_SOLUTION, m_Solution);
    DDX_Control(pDX, IDC_NETS_3D_SOLUTION_TEXT, m_SolutionText);
    DDX_Control(pDX, IDC_NETS_3D_PLOT, m_Plot);
}

BOOL CView3DNetsWeights::CreateView(const TAdvViewArgs& args)
{
    if (IsViewCreated()) return TRUE;
    // Registered before the dialog is created, because a template control with an unknown window
    // class makes dialog creation fail.
    C3DContourPlotWnd::RegisterWindowClass();
    if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, nullptr)) return FALSE;
    m_ChecksOnFace.push_back(&m_Track);
    m_StaticsOnFace.push_back(&m_SolutionText);
    ApplyColorScheme();
    SetSizeTracking(TRUE);
    if (IsDocked())
        CheckViewAreaSize();
    else
        PlaceFloating(k3DPlacement, 451, 370, IDI_NETS_WEIGHTS_3D, LoadAdvViewsString(IDS_NETS_WEIGHTS_3D));
    CDC3D& dc = m_Plot.GetDC3D();
    dc.m_dMarginDivisor = -40;
    dc.m_bIntegerLabels = TRUE;
    dc.m_bGradientMode = TRUE;
    m_Plot.SetAxisTitle(0, "Input  Neuron");
    m_Plot.SetAxisTitle(1, "Scaled  Weight");
    m_Plot.SetAxisTitle(2, "Hidden  Neuron");
    // The buffer is made here, on the window's thread, before any worker draws.
    m_Plot.Plot();
    SetupControls();
    m_bViewCreated.store(1);
    SetupSolutionRange();
    return TRUE;
}

void CView3DNetsWeights::ShowSolutionWeights()
{
    IGeneticNN* engine = Engine();
    const int solution = m_nShownSolution;
    CCOMContainer local;
    // Success with a null synaptor counts as failure too, and what the container did receive is
    // released before the report.
    if (FAILED(engine->GetSolutionsInterface(solution, &local)) || !local.m_pSynaptor) {
        local.ReleaseAll();
        ReportInterfaceFailure();
        return;
    }
    ISynaptor* net = local.m_pSynaptor;
    int hidden = 0;
    net->GetHiddenNeurons(0, &hidden);
    const int total = FetchWeights(engine, solution);
    const int best = ReadEngineValue(net, &ISynaptor::get_BestPass, 0);
    const int trained = ReadEngineValue(net, &ISynaptor::get_TrainCount, 0);
    // net belongs to local, so the values it supplies have to be read before this release.
    local.ReleaseAll();
    {
        std::lock_guard lock(m_DataLock);
        m_nHiddenNeurons = std::max(hidden, 0);
        // 1200 weights over 10 hidden neurons give 120 columns. Zero neurons give zero columns
        // instead of a division by zero.
        m_nWeightsPerNeuron = m_nHiddenNeurons > 0 ? total / m_nHiddenNeurons : 0;
    }
    m_Plot.SetContextMenu(TRUE, IDR_NETS_WEIGHTS_3D_MENU);
    // Without hidden neurons there is no grid: the plot is cleared and keeps only the note.
    if (m_nHiddenNeurons == 0 || m_nWeightsPerNeuron == 0 ||
        !m_Plot.SetData(m_Weights.data(), total, m_nWeightsPerNeuron, m_nHiddenNeurons))
        m_Plot.ClearBackground(FALSE);
    const CString state = NetStateMessage(trained, best);
    SetStateMessage(state);
    if (!state.IsEmpty()) DrawMessage(state);
    m_Plot.Repaint();
}

// Paints the note on a black box centred in the plot: in a 450 by 340 client the 150 by 40 box
// starts at (150, 150). A smaller client gives negative offsets, and the box is cut at the edges.
void CView3DNetsWeights::DrawMessage(const CString& text)
{
    if (!m_MessageFont.GetSafeHandle() || !m_Plot.GetSafeHwnd()) return;
    {
        const auto lock = m_Plot.LockBuffer();
        CDC3D& dc = m_Plot.GetDC3D();
        if (!dc.GetSafeHdc()) return;
        CRect client;
        m_Plot.GetClientRect(&client);
        CRect box(0, 0, kMessageWidth, kMessageHeight);
        box.OffsetRect((client.Width() - kMessageWidth) / 2, (client.Height() - kMessageHeight) / 2);
        dc.FillSolidRect(&box, RGB(0, 0, 0));
        CFont* oldFont = dc.SelectObject(&m_MessageFont);
        const COLORREF oldColor = dc.SetTextColor(kMessageColor);
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        dc.DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The DC belongs to the plot and outlives this call, so the mode, colour and font found
        // there are put back for its next drawing.
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColor);
        if (oldFont) dc.SelectObject(oldFont);
    }
    // Runs after the inner block, when the lock object for the buffer is gone.
    m_Plot.Repaint();
}

void CView3DNetsWeights::OnViewAreaResized(int dx, int dy, int fromHost)
{
    SetBusy(TRUE);
    if (fromHost) {
        CSize delta(dx, dy);
        if (!ResizeBy(delta)) {
            SetBusy(FALSE);
            return;
        }
        // ResizeBy may change delta, so the children follow the values read back from it.
        dx = delta.cx;
        dy = delta.cy;
    }
    if (m_Plot.GetSafeHwnd()) {
        // CreateBuffer must not replace the buffer while a worker is still drawing in it.
        WaitForWorker();
        GrowChildWindow(this, &m_Plot, dx, dy, TRUE, TRUE);
        m_Plot.CreateBuffer();
    }
    for (CWnd* control : std::initializer_list<CWnd*>{&m_Track, &m_Spin, &m_Solution, &m_SolutionText})
        if (control->GetSafeHwnd()) OffsetChildWindow(this, control, 0, dy, FALSE, TRUE);
    if (fromHost) {
        m_Plot.Plot();
        const CString state = GetStateMessage();
        if (!state.IsEmpty()) DrawMessage(state);
    }
    SetBusy(FALSE);
}

void CView3DNetsWeights::PrintView()
{
    WaitForWorker();
    CString title;
    PrintTitle(title);
    m_Plot.Print(title, TRUE, nullptr);
}

void CView3DNetsWeights::SaveToFile()
{
    m_Plot.SaveBitmap(24);
}
