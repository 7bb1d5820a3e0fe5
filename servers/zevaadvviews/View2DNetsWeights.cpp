/*
 * Shows one solution's first-layer weights as a grid, one row per hidden neuron and one column per
 * weight, with the newest bar at the right edge. CreateView binds the controls and asks for the
 * current solution. ShowSolutionWeights reads the network, publishes its sizes and input order
 * under m_DataLock, and draws grid, dividers and any note into the plot's memory buffer.
 * OnCellHovered uses the same sizes to turn a cell back into bar, neuron and indicator. Code that
 * redraws, resizes or prints that buffer on the window's side first waits for the worker.
 */
#include "servers/zevaadvviews/View2DNetsWeights.h"

#include <algorithm>
#include <cmath>

#include "foundation/files/PathHelpers.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ISynaptor.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Surface.h"
#include "platform/module/Profile.h"
#include "servers/zevaadvviews/IndicatorNames.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr const char* k2DTrackSection = "View2DNetsWeights";
constexpr const char* k2DPlacement = "2DNetsWeightsWndPos";
constexpr const char* kDividersEntry = "ShowDayDividers";
constexpr int kPlainIndicatorLimit = 116;
constexpr int kNoteWidth = 150;
constexpr int kNoteHeight = 40;
void SetStaticText(CQXStaticCtrl& control, const CString& text)
{
    if (control.GetSafeHwnd()) control.SetCaption(text);
}

} // namespace

// Values up to 116 are plain codes; larger ones pack three fields. 0x0A05002C gives code 44 from
// the low 16 bits, period 5 from the next byte and movingAverage 10 from the top byte. A negative
// descriptor takes the plain branch, so the top byte is at most 127 here.
TIndicatorRef DecodeInputDescriptor(int descriptor, BOOL intraday)
{
    TIndicatorRef ref;
    ref.bars = intraday ? 1 : 0;
    if (descriptor > kPlainIndicatorLimit) {
        const auto d = static_cast<unsigned>(descriptor);
        ref.code = static_cast<int>(d & 0xFFFF);
        ref.period = static_cast<int>((d >> 16) & 0xFF);
        ref.movingAverage = static_cast<int>((d >> 24) & 0xFF);
    } else {
        ref.code = descriptor;
    }
    return ref;
}

BEGIN_MESSAGE_MAP(CView2DNetsWeights, CNetsWeightsView)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CView2DNetsWeights::OnCellHovered)
ON_MESSAGE(UM_DATALOADED, &CView2DNetsWeights::OnDataLoaded)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CView2DNetsWeights, CNetsWeightsView)
ON_EVENT(CView2DNetsWeights, IDC_WEIGHTS_TRACK, DISPID_CLICK, OnTrackClicked, VTS_NONE)
ON_EVENT(CView2DNetsWeights, IDC_NETS_2D_DIVIDERS, DISPID_CLICK, OnDividersClicked, VTS_NONE)
END_EVENTSINK_MAP()

CView2DNetsWeights::CView2DNetsWeights(CWnd* parent)
    : CNetsWeightsView(9, IDD_NETS_WEIGHTS_2D, 9, 506, 300, k2DTrackSection, parent)
{}

// The stop flag goes up before the wait so that the worker can end early, and the window goes last
// because the worker may still be drawing into its plot.
CView2DNetsWeights::~CView2DNetsWeights()
{
    m_bStopping = 1;
    WaitForWorker();
    if (GetSafeHwnd()) DestroyWindow();
}

void CView2DNetsWeights::DoDataExchange(CDataExchange* pDX)
{
    CAdvViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WEIGHTS_TRACK, m_Track);
    DDX_Control(pDX, IDC_WEIGHTS_SPIN, m_Spin);
    DDX_Control(pDX, IDC_WEIGHTS_SOLUTION, m_Solution);
    DDX_Control(pDX, IDC_NETS_2D_SOLUTION_TEXT, m_SolutionText);
    DDX_Control(pDX, IDC_NETS_2D_PLOT, m_Plot);
    DDX_Control(pDX, IDC_NETS_2D_DIVIDERS, m_Dividers);
    DDX_Control(pDX, IDC_NETS_2D_STATS, m_Stats);
    DDX_Control(pDX, IDC_NETS_2D_INPUT, m_Input);
    DDX_Control(pDX, IDC_NETS_2D_STATS_TEXT, m_StatsText);
    DDX_Control(pDX, IDC_NETS_2D_INPUT_TEXT, m_InputText);
}

int CView2DNetsWeights::GetInputsPerBar() const
{
    // The count is rewritten whenever a solution is shown, hence the lock even for reading one
    // number.
    std::lock_guard lock(m_DataLock);
    return m_nInputsPerBar;
}

BOOL CView2DNetsWeights::CreateView(const TAdvViewArgs& args)
{
    // A second call on a finished view changes nothing and succeeds.
    if (IsViewCreated()) return TRUE;
    if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, nullptr)) return FALSE;
    m_ChecksOnFace.push_back(&m_Track);
    m_ChecksOnFace.push_back(&m_Dividers);
    m_StaticsOnFace.push_back(&m_StatsText);
    m_StaticsOnFace.push_back(&m_SolutionText);
    m_StaticsOnFace.push_back(&m_InputText);
    ApplyColorScheme();
    // The hover handler reads the cell through this pointer and ignores messages while it is null.
    m_pHover = &m_Plot.m_Hover;
    SetSizeTracking(TRUE);
    if (IsDocked())
        CheckViewAreaSize();
    else
        PlaceFloating(k2DPlacement, 500, 370, IDI_NETS_WEIGHTS_2D, LoadAdvViewsString(IDS_NETS_WEIGHTS_2D));
    if (m_Input.GetSafeHwnd()) {
        CRect r;
        m_Input.GetClientRect(&r);
        // The width that OnCellHovered fits indicator names to, a third more than the control: 150
        // pixels give 199.
        m_nDescriptionWidth = static_cast<int>(1.33 * r.Width());
    }
    m_Plot.SetPopupMenu(TRUE, IDR_NETS_WEIGHTS_2D_MENU, this);
    // The buffer is made here, on the window's thread, before any worker draws.
    m_Plot.ResizeMemoryDC(FALSE);
    SetupControls();
    ShowDataKind();
    m_bViewCreated.store(1);
    SetupSolutionRange();
    return TRUE;
}

void CView2DNetsWeights::SetupSolutionRange()
{
    // The spin counts from 1 while solutions count from 0, which is why the position set below is
    // current + 1. An empty population still gets the valid range 1 to 1.
    m_Spin.SetRange(1, std::max(Population(), 1));
    // A first value from the security's own indicator count; ShowSolutionWeights replaces it with
    // the input count of the network it reads.
    int perBar = 0;
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
        m_pCOMContainer->m_pTickerbook->get_IndicatorSetCount(1, &perBar);
    {
        std::lock_guard lock(m_DataLock);
        m_nInputsPerBar = std::max(perBar, 0);
    }
    // Dividers are shown until the user's choice has been stored.
    m_bShowDividers = GetProfileInt(kAdvViewsSettings, kDividersEntry, 1) != 0;
    SetCheckValue(m_Dividers, m_bShowDividers);
    const int current = CurrentSolution();
    m_Spin.SetPos(current + 1);
    RequestSolution(current, TRUE);
}

void CView2DNetsWeights::ShowSolutionWeights()
{
    IGeneticNN* engine = Engine();
    const int solution = m_nShownSolution;
    // Receives the interfaces of this one solution. Both ways out release them, and net points
    // into this container, so it must not be used after ReleaseAll.
    CCOMContainer local;
    if (FAILED(engine->GetSolutionsInterface(solution, &local)) || !local.m_pSynaptor) {
        local.ReleaseAll();
        ReportInterfaceFailure();
        return;
    }
    ISynaptor* net = local.m_pSynaptor;
    int hidden = 0, layerWeights = 0, inputs = 0;
    net->GetHiddenNeurons(0, &hidden);
    net->GetLayersNumWeights(1, &layerWeights);
    net->get_InputSet(&inputs);
    std::vector<int> sequence(static_cast<size_t>(std::max(inputs, 0)));
    if (!sequence.empty()) net->GetInputSequence(static_cast<int>(sequence.size()), sequence.data());
    // Columns are counted from the right edge when a cell is looked up, so the order is turned
    // round to let that count index the list directly.
    std::reverse(sequence.begin(), sequence.end());
    const int total = FetchWeights(engine, solution);
    const int best = ReadEngineValue(net, &ISynaptor::get_BestPass, 0);
    const int trained = ReadEngineValue(net, &ISynaptor::get_TrainCount, 0);
    local.ReleaseAll();
    {
        // The engine calls are done by now, so the lock covers just the assignments and readers
        // get sizes and sequence that belong together.
        std::lock_guard lock(m_DataLock);
        m_nHiddenNeurons = std::max(hidden, 0);
        m_nLayerWeights = layerWeights;
        // 120 layer weights over 8 neurons make 15 columns. Zero neurons give 0 instead of a
        // division by zero.
        m_nWeightsPerNeuron = m_nHiddenNeurons > 0 ? layerWeights / m_nHiddenNeurons : 0;
        m_nInputsPerBar = std::max(inputs, 0);
        m_InputSequence = std::move(sequence);
    }
    const CString state = NetStateMessage(trained, best);
    SetStateMessage(state);
    // Without hidden neurons there is no grid: the plot is cleared and keeps only the note.
    if (m_nHiddenNeurons == 0 || m_nWeightsPerNeuron == 0 ||
        !m_Plot.SetData(m_Weights.data(), std::min(total, m_nWeightsPerNeuron * m_nHiddenNeurons),
                        m_nWeightsPerNeuron, m_nHiddenNeurons, !m_bShowDividers))
        m_Plot.ClearToBackground(FALSE);
    // With a note to show, the dividers are drawn without repainting, because DrawMessage repaints
    // once the note is in the buffer too.
    if (state.IsEmpty()) {
        DrawDividers(TRUE);
    } else {
        DrawDividers(FALSE);
        DrawMessage(state);
    }
}

void CView2DNetsWeights::Replot()
{
    m_Plot.Draw(!m_bShowDividers);
}

// Draws into the plot's memory buffer on top of the grid, so it has to follow the call that draws
// the cells. With repaint FALSE the screen keeps its old picture until a later call updates it.
void CView2DNetsWeights::DrawDividers(BOOL repaint)
{
    if (m_bShowDividers && m_Plot.m_MemDC.GetSafeHdc()) {
        int perNeuron = 0, perBar = 0;
        {
            // Copies both sizes so that the drawing itself runs without the lock.
            std::lock_guard lock(m_DataLock);
            perNeuron = m_nWeightsPerNeuron;
            perBar = m_nInputsPerBar;
        }
        // Without inputs per bar there are no days to divide.
        if (perBar > 0) {
            CRect r;
            m_Plot.GetClientRect(&r);
            const double w = m_Plot.m_dCellWidth;
            const int bars = perNeuron / perBar + 1;
            CPen pen(PS_SOLID, 1, kDayDividerColor);
            CPen* old = m_Plot.m_MemDC.SelectObject(&pen);
            for (int i = 1; i < bars; ++i) {
                // Lines are placed from the right edge, rounded to whole pixels. With 16 columns
                // of 10 pixels, 5 inputs per bar and a right edge of 160, they fall at 109, 59 and
                // 9, and the odd column is left over on the left.
                const int x = r.right - static_cast<int>(i * perBar * w + 0.5) - 1;
                const POINT line[2] = {{x, r.top}, {x, r.bottom}};
                m_Plot.m_MemDC.Polyline(line, 2);
            }
            // The old pen goes back before the local one is destroyed, since a pen must not be
            // deleted while a device context holds it.
            m_Plot.m_MemDC.SelectObject(old);
        }
    }
    if (repaint) {
        m_Plot.Invalidate(TRUE);
        m_Plot.UpdateWindow();
    }
}

void CView2DNetsWeights::DrawMessage(const CString& text)
{
    if (!m_MessageFont.GetSafeHandle() || !m_Plot.m_MemDC.GetSafeHdc()) return;
    CDC& dc = m_Plot.m_MemDC;
    CRect client;
    m_Plot.GetClientRect(&client);
    CRect box(0, 0, kNoteWidth, kNoteHeight);
    // Centres the box: in a plot of 500 by 300 its corner lies at 175, 130.
    box.OffsetRect((client.Width() - kNoteWidth) / 2, (client.Height() - kNoteHeight) / 2);
    dc.FillSolidRect(&box, RGB(0, 0, 0));
    CFont* oldFont = dc.SelectObject(&m_MessageFont);
    const COLORREF oldColor = dc.SetTextColor(0x0000FF);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The buffer's context is used again for later drawing, so mode, colour and font are put back.
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    if (oldFont) dc.SelectObject(oldFont);
    m_Plot.Invalidate(TRUE);
    m_Plot.UpdateWindow();
}

void CView2DNetsWeights::ClearInfo()
{
    SetStaticText(m_Stats, "");
    SetStaticText(m_Input, "");
}

LRESULT CView2DNetsWeights::OnCellHovered(WPARAM wParam, LPARAM)
{
    // The message carries the sender's control id, and those of controls other than the plot are
    // ignored.
    if (!m_pHover || !m_Plot.GetSafeHwnd() || static_cast<int>(wParam) != m_Plot.GetDlgCtrlID()) return 0;
    const stContourHover cell = *m_pHover;
    CString stats, input;
    {
        std::lock_guard lock(m_DataLock);
        if (m_nInputsPerBar <= 0 || m_nHiddenNeurons <= 0) return 0;
        // Counts columns from the right edge. With 15 weights per neuron and 5 inputs per bar,
        // column 14 gives k = 0, which is bar 1, input 0; column 3 gives k = 11, which is bar 3,
        // input 1.
        const int k = m_nWeightsPerNeuron - cell.nColumn - 1;
        const int bar = k / m_nInputsPerBar + 1;
        // A column beyond the current grid makes k negative, and so can the remainder be; the
        // clamp turns that into a valid index.
        int index = std::clamp(k % m_nInputsPerBar, 0, m_nInputsPerBar - 1);
        const int neuron = std::clamp(cell.nRow + 1, 1, m_nHiddenNeurons);
        stats.Format("%i %s, %i Neuron = %0.5f", bar, m_bIntraday ? "Bar" : "Day", neuron, cell.dValue);
        // The security's indicator count may exceed the network's own sequence.
        if (index < static_cast<int>(m_InputSequence.size()))
            input = GetIndicatorName(
                DecodeInputDescriptor(m_InputSequence[static_cast<size_t>(index)], m_bIntraday));
    }
    SetStaticText(m_Stats, stats);
    // Text is measured in the control's own device context, which is released once the name has
    // been fitted.
    if (m_nDescriptionWidth > 0 && m_Input.GetSafeHwnd()) {
        const HDC dc = ::GetDC(m_Input.m_hWnd);
        if (dc) {
            const auto measure = [dc](const char* text, int length) {
                SIZE size{};
                ::GetTextExtentPoint32(dc, text, length, &size);
                return static_cast<int>(size.cx);
            };
            input = CompactPathForDC(measure, input, m_nDescriptionWidth, FALSE);
            ::ReleaseDC(m_Input.m_hWnd, dc);
        }
    }
    SetStaticText(m_Input, input);
    return 0;
}

void CView2DNetsWeights::ShowDataKind()
{
    // Without a container the view uses the daily wording.
    m_bIntraday = m_pCOMContainer && m_pCOMContainer->IsIntradayData();
    if (!m_Dividers.GetSafeHwnd()) return;
    try {
        m_Dividers.SetProperty(DISPID_CAPTION, VT_BSTR,
                               m_bIntraday ? "Show Bar Dividers" : "Show Day Dividers");
    } catch (...) {
        // A box without the property keeps its caption.
    }
}

LRESULT CView2DNetsWeights::OnDataLoaded(WPARAM, LPARAM)
{
    ShowDataKind();
    return 0;
}

void CView2DNetsWeights::OnDividersClicked()
{
    m_bShowDividers = CheckValue(m_Dividers);
    // SetupSolutionRange reads this entry back when a view is next created.
    WriteProfileInt(kAdvViewsSettings, kDividersEntry, m_bShowDividers ? 1 : 0);
    // The worker draws into the same buffer, so it must be finished before the redraw.
    WaitForWorker();
    // Divider lines are part of the buffer's picture, so hiding them takes a full redraw of the
    // cells.
    Replot();
    DrawDividers(TRUE);
}

void CView2DNetsWeights::OnViewAreaResized(int dx, int dy, int fromHost)
{
    // Each way out has to clear the busy state again, including the early return.
    SetBusy(TRUE);
    if (fromHost) {
        CSize delta(dx, dy);
        if (!ResizeBy(delta)) {
            SetBusy(FALSE);
            return;
        }
        // ResizeBy may have changed the delta, so the child windows follow the values it left
        // behind.
        dx = delta.cx;
        dy = delta.cy;
    }
    if (m_Plot.GetSafeHwnd()) {
        // The buffer is about to be resized, which must not happen while the worker draws into it.
        WaitForWorker();
        GrowChildWindow(this, &m_Plot, dx, dy, TRUE, TRUE);
        m_Plot.ResizeMemoryDC(FALSE);
    }
    // The plot takes up the growth in both directions; these controls move by dy alone and keep
    // their size and horizontal place.
    for (CWnd* control : std::initializer_list<CWnd*>{&m_Track, &m_Dividers, &m_StatsText, &m_SolutionText,
                                                      &m_InputText, &m_Spin, &m_Stats, &m_Input, &m_Solution})
        if (control->GetSafeHwnd()) OffsetChildWindow(this, control, 0, dy, FALSE, TRUE);
    if (fromHost) {
        Replot();
        DrawDividers(TRUE);
    }
    SetBusy(FALSE);
}

void CView2DNetsWeights::PrintView()
{
    // Waits so that the printed grid is a finished one.
    WaitForWorker();
    CString title;
    PrintTitle(title);
    m_Plot.Print(title, TRUE, nullptr);
}

void CView2DNetsWeights::SaveToFile()
{
    m_Plot.SaveAsBitmap(24, FALSE);
}
