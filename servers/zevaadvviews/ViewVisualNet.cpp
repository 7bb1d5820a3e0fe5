/*
 * Shows one solution's neural network as a picture with its neuron counts, a colour legend, a spin
 * for the solution and a combo for the picture's width. A solution arrives from the spin, from a
 * selection message or from an opened file; the handler reads its counts through LoadCounts and,
 * if that works, asks m_Drawing for a new picture. A worker draws it, and OnNetDrawn then takes
 * over the counts of the network drawn. Once the view exists, changing the ratio, resizing,
 * printing, saving and closing wait for that worker first, as they touch what it uses. m_nSolution
 * counts from 0, while the spin and the printed title count from 1.
 */
#include "servers/zevaadvviews/ViewVisualNet.h"

#include <algorithm>

#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ISynaptor.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/WindowLayout.h"

namespace {

// The entry holds the combo's index, 0 to 8, not the factor itself, so reordering or inserting
// entries in kRatios changes what a stored setting selects.
constexpr const char* kRatioEntry = "VNRatio";
constexpr const char* kVisualNetPlacement = "VisualNetWndPos";
constexpr const char* kVisualNetTitle = "Visual Neural Networks";
// The texts must stay in step with VisualNetScale, which computes the factor from the index and
// never reads them.
constexpr const char* kRatios[] = {"1.0 : 1", "1.5 : 1", "2.0 : 1", "2.5 : 1", "3.0 : 1",
                                   "3.5 : 1", "4.0 : 1", "4.5 : 1", "5.0 : 1"};
constexpr int kRatioCount = static_cast<int>(std::size(kRatios));
// The order is significant: DoDataExchange binds entry i to m_Labels[i], and OnViewAreaResized
// moves the labels from index 4 on with the bottom edge, while the first four stay in place.
constexpr UINT kLabelIds[10] = {IDC_VISUALNET_INPUTS_TEXT,   IDC_VISUALNET_HIDDEN_TEXT,
                                IDC_VISUALNET_OUTPUTS_TEXT,  IDC_VISUALNET_INPUT_SIZE_TEXT,
                                IDC_VISUALNET_OUTPUT_TEXT,   IDC_VISUALNET_NEGATIVE_TEXT,
                                IDC_VISUALNET_ZERO_TEXT,     IDC_VISUALNET_POSITIVE_TEXT,
                                IDC_VISUALNET_SOLUTION_TEXT, IDC_VISUALNET_SIZE_TEXT};
// The legend's squares are lighter than the drawn neurons, all but the inputs'.
constexpr COLORREF kInputSwatchColor = 0x2E2EAB;
// COLORREF keeps blue in the high byte and red in the low one, so this is RGB(184, 4, 196).
constexpr COLORREF kHiddenSwatchColor = 0xC404B8;
constexpr COLORREF kOutputSwatchColor = 0xB8FF08;

// The returned object takes over the GDI handle. ShowLegend checks the handle before using it, so
// a picture without one is left out of the legend.
std::unique_ptr<CQXBitmap> LoadLegendBitmap(UINT id)
{
    auto bitmap = std::make_unique<CQXBitmap>();
    bitmap->Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(id)));
    return bitmap;
}

void ShowNumber(CQXStaticCtrl& control, int value)
{
    if (!control.GetSafeHwnd()) return;
    CString text;
    text.Format("%i", value);
    control.SetCaption(text);
}

} // namespace

// Index 0 gives (0 + 2) * 0.5 = 1.0, index 3 gives 2.5 and the last, 8, gives 5.0. Indexes outside
// the list are clamped to its ends.
double VisualNetScale(int ratioIndex)
{
    return (std::clamp(ratioIndex, 0, kRatioCount - 1) + 2) * 0.5;
}

BEGIN_MESSAGE_MAP(CViewVisualNet, CAdvViewsBase)
ON_WM_DESTROY()
ON_WM_SYSCOLORCHANGE()
ON_CONTROL(CBN_SELCHANGE, IDC_VISUALNET_RATIO, &CViewVisualNet::OnRatioChanged)
ON_COMMAND(ID_VISUALNET_SIGNIFICANT_ONLY, &CViewVisualNet::OnSignificantOnly)
ON_COMMAND(ID_VISUALNET_EVALUATE_THIS, &CViewVisualNet::OnEvaluateThis)
ON_COMMAND(ID_VISUALNET_EVALUATE_BEST, &CViewVisualNet::OnEvaluateBest)
ON_MESSAGE(UM_SOLUTIONSELECTED, &CViewVisualNet::OnSolutionSelected)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewVisualNet::OnFileOpened)
ON_MESSAGE(UM_SPINDELTA, &CViewVisualNet::OnSpinDelta)
ON_MESSAGE(kVisualNetDrawn, &CViewVisualNet::OnNetDrawn)
END_MESSAGE_MAP()

CViewVisualNet::CViewVisualNet(CWnd* parent)
    : CAdvViewsBase(3, IDD_VISUAL_NET, kAnalysisGroup, 3, 558, 300, parent)
{}

// The worker must be finished before the members go, since it draws through m_Drawing. The window
// is destroyed here, while the child control objects still exist.
CViewVisualNet::~CViewVisualNet()
{
    m_Drawing.WaitForWorker();
    if (GetSafeHwnd()) DestroyWindow();
}

void CViewVisualNet::DoDataExchange(CDataExchange* pDX)
{
    CAdvViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VISUALNET_RATIO, m_Ratio);
    DDX_Control(pDX, IDC_VISUALNET_INPUTS, m_Inputs);
    DDX_Control(pDX, IDC_VISUALNET_HIDDEN, m_Hidden);
    DDX_Control(pDX, IDC_VISUALNET_OUTPUTS, m_Outputs);
    DDX_Control(pDX, IDC_VISUALNET_INPUT_SIZE, m_InputSize);
    DDX_Control(pDX, IDC_VISUALNET_SOLUTION, m_Solution);
    DDX_Control(pDX, IDC_VISUALNET_INPUT_SWATCH, m_InputSwatch);
    DDX_Control(pDX, IDC_VISUALNET_HIDDEN_SWATCH, m_HiddenSwatch);
    DDX_Control(pDX, IDC_VISUALNET_OUTPUT_SWATCH, m_OutputSwatch);
    for (int i = 0; i < 10; ++i)
        DDX_Control(pDX, static_cast<int>(kLabelIds[i]), m_Labels[i]);
    DDX_Control(pDX, IDC_VISUALNET_SPIN, m_Spin);
    DDX_Control(pDX, IDC_VISUALNET_ZERO_PICTURE, m_ZeroPicture);
    DDX_Control(pDX, IDC_VISUALNET_POSITIVE_PICTURE, m_PositivePicture);
    DDX_Control(pDX, IDC_VISUALNET_NEGATIVE_PICTURE, m_NegativePicture);
    DDX_Control(pDX, IDC_VISUALNET_DRAWING, m_Drawing);
}

// Builds the dialog, then the legend, the scale, the spin and the counts, and sets the created
// flag only at the very end, so a failed attempt can be made again. A second call on a finished
// view returns TRUE at once. It requests no drawing itself; ShowViewWindow does so when the view
// becomes visible.
BOOL CViewVisualNet::CreateView(const TAdvViewArgs& args)
{
    if (IsViewCreated()) return TRUE;
    m_Drawing.Initialize(args.progMngr, args.container);
    m_pManager = args.manager;
    if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, nullptr)) return FALSE;
    m_Spin.Setup(&m_Solution, "%0.0f", 1.0, 2, 0.5);
    m_pZero = LoadLegendBitmap(IDB_VISUAL_NET_ZERO);
    m_pPositive = LoadLegendBitmap(IDB_VISUAL_NET_POSITIVE);
    m_pNegative = LoadLegendBitmap(IDB_VISUAL_NET_NEGATIVE);
    // The lists take plain pointers; the bitmaps stay owned by m_pZero, m_pPositive and
    // m_pNegative, which must not be replaced while the lists refer to them.
    for (CQXBitmap* bitmap : {m_pZero.get(), m_pPositive.get(), m_pNegative.get()})
        m_Bitmaps1.push_back(bitmap);
    for (CQXStaticCtrl& label : m_Labels)
        m_StaticsOnFace.push_back(&label);
    ApplyColorScheme();
    ShowLegend();
    SetDrawingColors();
    // The stored index may be out of range, so it is clamped before it selects both the scale and
    // the combo's entry.
    const int ratio =
        std::clamp(static_cast<int>(GetProfileInt(kAdvViewsSettings, kRatioEntry, 0)), 0, kRatioCount - 1);
    m_Drawing.m_dHScale = VisualNetScale(ratio);
    for (const char* text : kRatios)
        m_Ratio.AddString(text);
    m_Ratio.SetCurSel(ratio);
    // A negative selection falls back to solution 0.
    const int solution = m_pProgMngr ? std::max(m_pProgMngr->GetSelectedSolution(), 0) : 0;
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    // The range runs from 1 to the population and never becomes empty: with no engine or a
    // population of 0 it is 1 to 1.
    m_Spin.SetRange(1, std::max(ReadEngineValue(engine, &IGeneticNN::get_Population, 0), 1));
    m_Spin.SetPos(solution + 1);
    AddSpinAcceleration(&m_Spin, 0, 1, FALSE);
    if (!LoadCounts(solution)) {
        // The manager takes the item out as for every view that cannot be made.
        DestroyWindow();
        return FALSE;
    }
    m_nSolution = solution;
    SetBusy(FALSE);
    SetSizeTracking(TRUE);
    // The picture is made here, on the window's thread, before the worker draws.
    m_Drawing.ResizeMemoryDC(FALSE);
    if (IsDocked())
        CheckViewAreaSize();
    else
        PlaceFloating(kVisualNetPlacement, 449, 370, IDI_VISUAL_NET, kVisualNetTitle);
    m_bViewCreated.store(1);
    return TRUE;
}

// Runs at creation and again on each system colour change. Controls without a window and bitmaps
// without a handle are skipped, so it does not depend on all of them being there.
void CViewVisualNet::ShowLegend()
{
    const struct {
        CStatic* picture;
        CQXBitmap* bitmap;
    } pictures[] = {{&m_ZeroPicture, m_pZero.get()},
                    {&m_PositivePicture, m_pPositive.get()},
                    {&m_NegativePicture, m_pNegative.get()}};
    for (const auto& p : pictures)
        if (p.picture->GetSafeHwnd() && p.bitmap && p.bitmap->GetSafeHandle())
            p.picture->SetBitmap(static_cast<HBITMAP>(p.bitmap->GetSafeHandle()));
    const struct {
        CQXStaticCtrl* swatch;
        COLORREF color;
    } swatches[] = {{&m_InputSwatch, kInputSwatchColor},
                    {&m_HiddenSwatch, kHiddenSwatchColor},
                    {&m_OutputSwatch, kOutputSwatchColor}};
    for (const auto& s : swatches)
        if (s.swatch->GetSafeHwnd()) {
            try {
                s.swatch->SetProperty(DISPID_BACKCOLOR, VT_UI4, s.color);
            } catch (...) {
                // A square without the property keeps its colour.
            }
        }
}

void CViewVisualNet::SetDrawingColors()
{
    if (!m_pProgMngr) return;
    m_Drawing.SetBackgroundColors(m_pProgMngr->m_GradientStart2, m_pProgMngr->m_GradientEnd2);
    m_Drawing.m_bGradient = TRUE;
}

void CViewVisualNet::OnSysColorChange()
{
    CAdvViewsBase::OnSysColorChange();
    SetDrawingColors();
    ShowLegend();
}

// WM_DESTROY reaches the dialog before its children are destroyed, so waiting here lets the worker
// finish while the drawing window still exists.
void CViewVisualNet::OnDestroy()
{
    m_Drawing.WaitForWorker();
    CAdvViewsBase::OnDestroy();
}

// Gets the solution's network from the engine into a local container and copies its four sizes to
// the members and the controls. On failure it reports the error, returns FALSE and leaves the
// former counts in place; the callers then request no drawing.
BOOL CViewVisualNet::LoadCounts(int solution)
{
    ++m_nCountLoads;
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    CCOMContainer local;
    if (!engine || FAILED(engine->GetSolutionsInterface(solution, &local)) || !local.m_pSynaptor) {
        local.ReleaseAll();
        ReportInterfaceError("");
        return FALSE;
    }
    // The pointer is borrowed from the local container, so every size has to be read before
    // ReleaseAll.
    ISynaptor* net = local.m_pSynaptor;
    m_nInputs = ReadEngineValue(net, &ISynaptor::get_InputNeurons, 0);
    if (FAILED(net->GetHiddenNeurons(0, &m_nHidden))) m_nHidden = 0;
    m_nOutputs = ReadEngineValue(net, &ISynaptor::get_OutputNeurons, 0);
    m_nInputSet = ReadEngineValue(net, &ISynaptor::get_InputSet, 0);
    local.ReleaseAll();
    ShowCounts();
    return TRUE;
}

void CViewVisualNet::ShowCounts()
{
    ShowNumber(m_Inputs, m_nInputs);
    ShowNumber(m_Hidden, m_nHidden);
    ShowNumber(m_Outputs, m_nOutputs);
    ShowNumber(m_InputSize, m_nInputSet);
}

// wParam carries the index of the solution drawn. If the user has moved from solution 2 to 3
// meanwhile, the late message for 2 is dropped and cannot overwrite the counts of 3.
LRESULT CViewVisualNet::OnNetDrawn(WPARAM wParam, LPARAM)
{
    // Training may have put a network of another shape in the solution's place since the sizes
    // were read: the numbers follow the network drawn.
    if (static_cast<int>(wParam) != m_nSolution) return 0;
    m_nInputs = m_Drawing.GetInputs();
    m_nHidden = m_Drawing.GetHidden();
    m_nOutputs = m_Drawing.GetOutputs();
    m_nInputSet = m_Drawing.GetInputSet();
    ShowCounts();
    return 0;
}

BOOL CViewVisualNet::ShowViewWindow(int nCmdShow)
{
    // The former state must be read before ShowView changes it. Only the step from hidden to shown
    // requests a drawing; showing a visible view again does not.
    const BOOL wasShown = GetLastShowCommand() == SW_SHOW;
    const BOOL done = ShowView(nCmdShow);
    m_Drawing.m_nShowState = GetLastShowCommand();
    if (!wasShown && nCmdShow == SW_SHOW) m_Drawing.RequestDraw(m_nSolution);
    return done;
}

LRESULT CViewVisualNet::OnSolutionSelected(WPARAM wParam, LPARAM)
{
    const int solution = static_cast<int>(wParam);
    // A selection the spin already shows needs no work: index 4 is ignored while the spin stands
    // at 5. This also ends the round if a choice made with the spin comes back as a message.
    if (static_cast<int>(m_Spin.GetPos()) == solution + 1) return 0;
    m_nSolution = solution;
    if (LoadCounts(solution)) m_Drawing.RequestDraw(solution);
    m_Spin.SetPos(solution + 1);
    return 0;
}

LRESULT CViewVisualNet::OnFileOpened(WPARAM wParam, LPARAM lParam)
{
    CAdvViewsBase::OnFileInitialized(wParam, lParam);
    const int solution = m_pProgMngr ? std::max(m_pProgMngr->GetSelectedSolution(), 0) : 0;
    return OnSolutionSelected(static_cast<WPARAM>(solution), 0);
}

LRESULT CViewVisualNet::OnSpinDelta(WPARAM wParam, LPARAM)
{
    // Messages from other spins are ignored. For this one, position 3 means solution 2, which is
    // passed to the program manager before the counts are loaded.
    if (static_cast<std::uint64_t>(wParam) != m_Spin.GetIdentifier()) return 0;
    m_nSolution = static_cast<int>(m_Spin.GetPos()) - 1;
    if (m_pProgMngr) m_pProgMngr->SelectSolution(m_nSolution, TRUE);
    if (LoadCounts(m_nSolution)) m_Drawing.RequestDraw(m_nSolution);
    return 0;
}

void CViewVisualNet::OnRatioChanged()
{
    const int ratio = m_Ratio.GetCurSel();
    // GetCurSel returns CB_ERR, which is -1, when nothing is selected; that is neither stored nor
    // applied.
    if (ratio < 0) return;
    WriteProfileInt(kAdvViewsSettings, kRatioEntry, ratio);
    // The worker has to be idle before the scale and the memory picture change. The picture is
    // resized after the scale is set and before the new drawing is requested.
    m_Drawing.WaitForWorker();
    m_Drawing.m_dHScale = VisualNetScale(ratio);
    m_Drawing.ResizeMemoryDC(FALSE);
    m_Drawing.RequestDraw(m_nSolution);
}

void CViewVisualNet::OnSignificantOnly()
{
    m_Drawing.SetSignificantOnly(!m_Drawing.IsSignificantOnly());
}

void CViewVisualNet::OnEvaluateThis()
{
    PostEvaluationRequest(m_nSolution);
}

void CViewVisualNet::OnEvaluateBest()
{
    PostEvaluationRequest(-1);
}

// Posts a request for the view kEvaluateInputsViewId with the network's index, or -1 from
// OnEvaluateBest. Without an owner window nothing is sent, and if the post fails the unique_ptr
// frees the record.
void CViewVisualNet::PostEvaluationRequest(int network)
{
    // The manager passes the request on to the host.
    CWnd* owner = m_pManager ? m_pManager : GetOwnerWnd();
    if (!owner || !owner->GetSafeHwnd()) return;
    auto request = std::make_unique<TViewRequest>();
    request->dwView = kEvaluateInputsViewId;
    request->nValue1 = -1;
    request->nValue2 = network;
    // The owner takes the record over once the post is accepted.
    if (::PostMessage(owner->m_hWnd, UM_SHOWVIEWREQUEST, reinterpret_cast<WPARAM>(request.get()), 0))
        request.release();
}

// ---- printing, saving, resizing
// ----------------------------------------------------------------------------

CString CViewVisualNet::PrintTitle()
{
    CString title;
    GetWindowText(title);
    LONGLONG last = 0;
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
        m_pCOMContainer->m_pTickerbook->get_LastDate(&last);
    CString tail;
    tail.Format(": Solution %i  %s", m_nSolution + 1, FormatDate(CTime(last), 0).GetString());
    return title + tail;
}

// Prints on plain white: the background and gradient are saved and replaced, and the network is
// drawn again. The second wait is essential, because RequestDraw leaves the work to the worker and
// Print needs the finished picture. Afterwards the screen colours are restored and another drawing
// is requested.
void CViewVisualNet::PrintView()
{
    const CString title = PrintTitle();
    m_Drawing.WaitForWorker();
    const COLORREF back = m_Drawing.SetBkColor(RGB(255, 255, 255));
    const BOOL gradient = m_Drawing.m_bGradient;
    m_Drawing.m_bGradient = FALSE;
    m_Drawing.RequestDraw(m_nSolution);
    m_Drawing.WaitForWorker();
    m_Drawing.FrameClientRect(RGB(0, 0, 0));
    m_Drawing.Print(title, FALSE, nullptr);
    m_Drawing.SetBkColor(back);
    m_Drawing.m_bGradient = gradient;
    m_Drawing.RequestDraw(m_nSolution);
}

void CViewVisualNet::SaveToFile()
{
    m_Drawing.WaitForWorker();
    m_Drawing.FrameClientRect(RGB(255, 0, 0));
    m_Drawing.SaveAsBitmap(8, FALSE);
    m_Drawing.FrameClientRect(RGB(0, 0, 0));
}

void CViewVisualNet::OnViewAreaResized(int dx, int dy, int fromHost)
{
    if (fromHost) {
        SetBusy(TRUE);
        CSize delta(dx, dy);
        // ResizeBy may alter the delta, so the controls below are moved by the values it leaves
        // there, not by those the host passed. If it refuses, nothing is moved.
        if (!ResizeBy(delta)) {
            SetBusy(FALSE);
            return;
        }
        dx = delta.cx;
        dy = delta.cy;
    }
    for (int i = 4; i < 10; ++i)
        if (m_Labels[i].GetSafeHwnd()) OffsetChildWindow(this, &m_Labels[i], 0, dy, FALSE, TRUE);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_ZeroPicture, &m_PositivePicture, &m_NegativePicture,
                                                      &m_Ratio, &m_Solution, &m_Spin})
        if (control->GetSafeHwnd()) OffsetChildWindow(this, control, 0, dy, FALSE, TRUE);
    if (m_Drawing.GetSafeHwnd()) {
        // Resizing replaces the size the worker draws to, so it waits first. The legend and the
        // lower controls only shift by dy, while the drawing grows by both dx and dy and is then
        // requested anew.
        m_Drawing.WaitForWorker();
        GrowChildWindow(this, &m_Drawing, dx, dy, TRUE, TRUE);
        m_Drawing.ResizeMemoryDC(FALSE);
        m_Drawing.RequestDraw(m_nSolution);
    }
    SetBusy(FALSE);
}
