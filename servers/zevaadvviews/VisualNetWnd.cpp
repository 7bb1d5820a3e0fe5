/*
 * Draws one network into the window's memory picture on a worker thread, while the window's own
 * thread takes requests, menus and error messages. RequestDraw leaves a solution number in a slot
 * and starts a worker unless one is busy; RunRequests empties the slot and hands each number to
 * Draw, which loads counts and weights before it paints. What both threads touch, such as the
 * counts and flags, is atomic, while the weight vectors are used by the worker alone. Initialize
 * has to come before the first drawing, since the engine is reached through its container, and the
 * worker must have ended before the window goes.
 */
#include "servers/zevaadvviews/VisualNetWnd.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ExceptionExt.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ISynaptor.h"
#include "platform/core/Messages.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/ColorScheme.h"
#include "uilib/MenuExt.h"

namespace {

BOOL g_bVisualNetRegistered = FALSE;
constexpr const char* kSignificantEntry = "ShowSigWeightsOnly";
constexpr int kNotTrainedWidth = 150;
constexpr int kNotTrainedHeight = 60;
// A COLORREF holds its bytes as 0x00BBGGRR, so this is red.
constexpr COLORREF kNotTrainedColor = 0x0000FF;
// Posted by the worker: the window's thread shows the interface error.
constexpr UINT kVisualNetInterfaceError = WM_APP + 0x2E5;

// The layer's weights into `weights`: zeroed when they fit, else grown with room to spare.
BOOL FetchLayer(ISynaptor* net, int layer, std::vector<float>& weights)
{
    // The first call passes no buffer and only asks for the count; the second fills the buffer.
    // With a count of 0 the second call is skipped and the vector ends up empty.
    int n = 0;
    if (FAILED(net->GetLayersWeights(layer, nullptr, &n)) || n < 0) return FALSE;
    if (static_cast<int>(weights.size()) >= n)
        std::fill(weights.begin(), weights.end(), 0.0f);
    else
        weights.assign(static_cast<size_t>(n) + 100, 0.0f);
    int filled = n;
    if (n > 0 && FAILED(net->GetLayersWeights(layer, weights.data(), &filled))) return FALSE;
    // Cuts the vector to the weights really delivered, so that its size can serve as their count.
    // For n = 12 an empty vector first grows to 112 and ends at 12, keeping its capacity for the
    // next network.
    weights.resize(static_cast<size_t>(std::clamp(filled, 0, n)));
    return TRUE;
}

} // namespace

TWeightLine SignificantWeightLine(float w, float minimum, float maximum)
{
    // A maximum (or minimum) of 0 gives the fraction 0: no NaN reaches the colour or the width.
    double fraction = 0, width = 0;
    if (w >= 0) {
        fraction = maximum == 0 ? 0.0 : w / static_cast<double>(maximum);
        // Runs from -2 for a weight of 0 to 8 for the maximum: half the maximum gives 0.5 * 10 - 2
        // = 3.
        width = fraction * 10 - 2;
    } else {
        fraction = minimum == 0 ? 0.0 : w / static_cast<double>(minimum);
        // The mirror image for negative weights: w = minimum gives 8, and w = -0.5 with a minimum
        // of -1 gives 8 - 0.5 * 10 = 3.
        width = minimum == 0
                    ? 8.0
                    : 8 - (w - static_cast<double>(minimum)) / (0 - static_cast<double>(minimum)) * 10;
    }
    const COLORREF color =
        BlendColors(RGB(0, 0, 0), w >= 0 ? kPositiveWeightColor : kNegativeWeightColor, fraction);
    // The cast drops the fraction, so 1.9 becomes 1 and is not drawn. A weight needs about 0.4 of
    // its extreme to reach width 2.
    return {color, static_cast<int>(width)};
}

BEGIN_MESSAGE_MAP(CVisualNetWnd, CGraphicsWnd)
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CVisualNetWnd::OnPreparePopupMenu)
ON_MESSAGE(kVisualNetInterfaceError, &CVisualNetWnd::OnInterfaceError)
ON_MESSAGE(kVisualNetDrawn, &CVisualNetWnd::OnDrawn)
END_MESSAGE_MAP()

CVisualNetWnd::CVisualNetWnd() : CGraphicsWnd(TRUE)
{
    RegisterWindowClass(nullptr, kClassName, &g_bVisualNetRegistered, nullptr);
    m_MessageFont.CreateFont(23, 0, 0, 0, FW_HEAVY, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "MS Sans Serif");
    // Without a stored setting only the significant weights are shown.
    m_bSignificantOnly = GetProfileInt(kAdvViewsSettings, kSignificantEntry, 1) != 0;
}

CVisualNetWnd::~CVisualNetWnd()
{
    // The worker paints through this object's members, so it has to end before any of them is
    // destroyed.
    Stop();
    if (GetSafeHwnd()) DestroyWindow();
}

void CVisualNetWnd::Stop()
{
    // The flag goes up before the wait, or the worker could go on to another request. It is read
    // between drawings, so a drawing under way is finished first. Nothing lowers it again: after
    // Stop no request starts a worker.
    m_bStopping = 1;
    WaitForWorker();
}

void CVisualNetWnd::OnDestroy()
{
    Stop();
    CGraphicsWnd::OnDestroy();
}

void CVisualNetWnd::WaitForWorker()
{
    // Sent messages must be served during this wait: Draw ends with UpdateWindow, which sends
    // WM_PAINT to the window's thread and would otherwise block the worker while that thread waits
    // for it.
    m_Workers.Join();
}

void CVisualNetWnd::Initialize(CZEVAProgMngr* progMngr, CCOMContainer* container)
{
    m_pProgMngr = progMngr;
    m_pContainer = container;
    // A negative selection, or no program manager, counts as solution 0.
    m_nDrawnSolution = progMngr ? std::max(progMngr->GetSelectedSolution(), 0) : 0;
}

void CVisualNetWnd::SetSignificantOnly(BOOL on)
{
    // Brought to exactly TRUE or FALSE, so that another nonzero value is not taken for a change.
    on = on ? TRUE : FALSE;
    if (on == m_bSignificantOnly.load()) return;
    m_bSignificantOnly = on;
    WriteProfileInt(kAdvViewsSettings, kSignificantEntry, on);
    // The input count is -1 until a network has been loaded; before that there is no picture to
    // redo.
    if (m_nInputs != -1) RequestDraw(m_nDrawnSolution);
}

void CVisualNetWnd::RequestDraw(int solution)
{
    // Stored before the busy test, so that a running worker finds it. The slot keeps only the
    // latest number: 3 followed by 5 before the worker looks draws 5 alone.
    m_nPending = solution;
    if (m_bStopping || m_nShowState != SW_SHOW) return;
    // The exchange claims the worker's role in one step; an old value of true means that a worker
    // is running and will look at the slot itself.
    if (m_bBusy.exchange(true)) return;
    // A failed start gives the role back, or every later request would wait for a worker that does
    // not exist.
    if (!m_Workers.Start(&CVisualNetWnd::DrawingWorker, this, THREAD_PRIORITY_ABOVE_NORMAL)) m_bBusy = false;
}

UINT CVisualNetWnd::DrawingWorker(LPVOID param)
{
    InstallExceptionTranslator("ZEVAAdvViews.dll (Visual Net Drawing Process)");
    // The window is passed as a bare pointer and has to outlive the thread, which the join in Stop
    // ensures.
    static_cast<CVisualNetWnd*>(param)->RunRequests();
    return 0;
}

void CVisualNetWnd::RunRequests()
{
    for (;;) {
        // Reading and emptying are one atomic step, so a number written meanwhile is not wiped
        // out. Here -1 means both an empty slot and a stop.
        const int solution = m_bStopping ? -1 : m_nPending.exchange(-1);
        if (solution == -1) {
            // The order mirrors RequestDraw, which writes the slot and then tests the flag: here
            // the flag is cleared and then the slot is read, so one of the two sees the other's
            // change. If the last exchange finds the flag set again, a new worker has taken over
            // and this one leaves.
            m_bBusy = false;
            // A request written after the slot was found empty found the worker still busy.
            if (m_bStopping || m_nPending.load() == -1 || m_nShowState != SW_SHOW || m_bBusy.exchange(true))
                return;
            continue;
        }
        ::SetThreadPriority(::GetCurrentThread(), m_nShowState == SW_SHOW ? THREAD_PRIORITY_ABOVE_NORMAL
                                                                          : THREAD_PRIORITY_BELOW_NORMAL);
        // A COM error costs only this drawing; the loop goes on with the next request.
        try {
            Draw(solution);
        } catch (const _com_error&) {
            PostMessage(kVisualNetInterfaceError, 0, 0);
        }
    }
}

BOOL CVisualNetWnd::LoadCounts(int solution, int& inputs, int& hidden, int& outputs, int& inputSet)
{
    IGeneticNN* engine = m_pContainer ? m_pContainer->m_pGeneticNN : nullptr;
    CCOMContainer local;
    // On failure the four results stay as the caller set them. The message is posted only if there
    // is a window to receive it.
    if (!engine || FAILED(engine->GetSolutionsInterface(solution, &local)) || !local.m_pSynaptor) {
        local.ReleaseAll();
        if (GetSafeHwnd()) PostMessage(kVisualNetInterfaceError, 0, 0);
        return FALSE;
    }
    ISynaptor* net = local.m_pSynaptor;
    inputs = ReadEngineValue(net, &ISynaptor::get_InputNeurons, 0);
    hidden = 0;
    if (FAILED(net->GetHiddenNeurons(0, &hidden))) hidden = 0;
    outputs = ReadEngineValue(net, &ISynaptor::get_OutputNeurons, 0);
    inputSet = ReadEngineValue(net, &ISynaptor::get_InputSet, 0);
    local.ReleaseAll();
    return TRUE;
}

BOOL CVisualNetWnd::LoadWeights(int solution)
{
    IGeneticNN* engine = m_pContainer ? m_pContainer->m_pGeneticNN : nullptr;
    CCOMContainer local;
    if (!engine || FAILED(engine->GetSolutionsInterface(solution, &local)) || !local.m_pSynaptor) {
        local.ReleaseAll();
        PostMessage(kVisualNetInterfaceError, 0, 0);
        return FALSE;
    }
    // Layer 1 joins inputs to hidden neurons and layer 2 hidden neurons to outputs. A failed fetch
    // returns FALSE without a message; only a missing interface is reported.
    const BOOL loaded =
        FetchLayer(local.m_pSynaptor, 1, m_InputWeights) && FetchLayer(local.m_pSynaptor, 2, m_OutputWeights);
    local.ReleaseAll();
    return loaded;
}

void CVisualNetWnd::Draw(int solution)
{
    IGeneticNN* engine = m_pContainer ? m_pContainer->m_pGeneticNN : nullptr;
    if (!engine || !m_MemDC.GetSafeHdc() || !GetSafeHwnd()) return;
    int inputs = 0, hidden = 0, outputs = 0, inputSet = 0;
    // Both loads come before any painting, so a failure leaves the previous picture and its counts
    // in place.
    if (!LoadCounts(solution, inputs, hidden, outputs, inputSet) || !LoadWeights(solution)) return;
    m_nInputs = inputs, m_nHidden = hidden, m_nOutputs = outputs, m_nInputSet = inputSet;
    m_nDrawnSolution = solution;
    // Stays 0 if the interface can't be had, and the picture is then marked as not trained.
    int trained = 0;
    {
        CCOMContainer local;
        if (SUCCEEDED(engine->GetSolutionsInterface(solution, &local)) && local.m_pSynaptor)
            trained = ReadEngineValue(local.m_pSynaptor, &ISynaptor::get_TrainCount, 0);
        local.ReleaseAll();
    }
    m_bDrawing = TRUE;
    WaitWhileGraphBusy(-1);
    RECT scaled{};
    GetScaledClientRect(&scaled, TRUE, FALSE);
    CRect r(scaled);
    // Taken before the margins are cut off; a lone output neuron is centred on it.
    const int half = static_cast<int>(r.Width() * 0.5);
    r.DeflateRect(5, 10);
    const double w = r.Width(), h = r.Height();
    PaintBackground(FALSE);
    const int widest = std::max(inputs, hidden);
    m_dDiameter = 0;
    // Without neurons to lay out there is nothing to draw.
    if (widest > 0) {
        // The wider of the input and hidden rows sets the size for all rows. With w = 400, 20
        // neurons get (400 - 30) / 20 = 18.5, while 5 would get 74 and are held to 40.
        const double d = std::min(static_cast<double>(kMaxNeuronDiameter), (w - 30) / widest);
        m_dDiameter = d;
        // A row of n neurons has n + 1 equal gaps, counting those at the ends: 3 inputs in a width
        // of 400 have centres 100 apart, the first 100 from the left edge.
        const double inputSpacing = w / (inputs + 1);
        const double hiddenSpacing = w / (hidden + 1);
        const double outputSpacing = w / (outputs + 1);
        const double inputLeft = std::trunc(inputSpacing + r.left - d / 2);
        const double hiddenLeft = hiddenSpacing + r.left - d / 2;
        const int hiddenTop = static_cast<int>(h / 2 - std::trunc(d) / 2);
        const double outputLeft = outputs < 2 ? half - d / 2 : outputSpacing + r.left - d / 2;
        const int outputTop = static_cast<int>(r.bottom - d);
        std::vector<POINT> inputBottoms, hiddenTops, hiddenBottoms, outputTops;
        const auto rows = [&] {
            DrawRow(inputs, d, inputSpacing, inputLeft, r.top, kInputNeuronColor, nullptr, &inputBottoms);
            DrawRow(hidden, d, hiddenSpacing, hiddenLeft, hiddenTop, kHiddenNeuronColor, &hiddenTops,
                    &hiddenBottoms);
            DrawRow(outputs, d, outputSpacing, outputLeft, outputTop, kOutputNeuronColor, &outputTops,
                    nullptr);
        };
        // The first pass is needed for the anchor points that the connections run between. The
        // second repeats it exactly, as DrawRow clears the point lists before filling them.
        rows();
        DrawConnections(inputBottoms, hiddenTops, m_InputWeights, kInputLinkColor);
        DrawConnections(hiddenBottoms, outputTops, m_OutputWeights, kOutputLinkColor);
        // Over the lines.
        rows();
    }
    if (trained == 0) DrawNotTrained();
    m_bDrawing = FALSE;
    // Counted before the message is posted, so its receiver already sees the new number.
    ++m_nDrawings;
    PostMessage(kVisualNetDrawn, static_cast<WPARAM>(solution), 0);
    Invalidate(TRUE);
    UpdateWindow();
}

void CVisualNetWnd::DrawRow(int count, double diameter, double spacing, double firstLeft, int top,
                            COLORREF fill, std::vector<POINT>* tops, std::vector<POINT>* bottoms)
{
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush brush(fill);
    CPen* oldPen = m_MemDC.SelectObject(&pen);
    CBrush* oldBrush = m_MemDC.SelectObject(&brush);
    if (tops) tops->clear();
    if (bottoms) bottoms->clear();
    double x = firstLeft;
    // The position stays a double and is cut to whole pixels only for drawing, so that a spacing
    // such as 57.14 does not drift along the row.
    for (int i = 0; i < count; ++i, x += spacing) {
        m_MemDC.Ellipse(static_cast<int>(x), top, static_cast<int>(x + diameter),
                        static_cast<int>(top + diameter));
        const int centre = static_cast<int>(x + diameter / 2);
        // Anchors lie one pixel inside the circle's edge, so lines meet the circle without a gap.
        if (tops) tops->push_back({centre, top + 1});
        if (bottoms) bottoms->push_back({centre, static_cast<int>(top + diameter - 1)});
    }
    // The old objects go back in first, because a pen or brush must not be deleted while a DC has
    // it selected.
    m_MemDC.SelectObject(oldBrush);
    m_MemDC.SelectObject(oldPen);
}

void CVisualNetWnd::DrawConnections(const std::vector<POINT>& from, const std::vector<POINT>& to,
                                    const std::vector<float>& weights, COLORREF plain)
{
    // One weight belongs to each pair of neurons: 2 above and 3 below make 6. The smaller count
    // keeps both the weights and the points in range, and leaving at 0 keeps the minimum and
    // maximum below from being read from an empty range.
    const size_t n = std::min(weights.size(), from.size() * to.size());
    if (n == 0) return;
    // Each call finds its own extremes, so a layer's widths and colours are relative to that layer
    // alone.
    const auto [low, high] =
        std::minmax_element(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(n));
    const float minimum = *low, maximum = *high;
    const BOOL significant = m_bSignificantOnly.load();
    CPen plainPen(PS_SOLID, 1, plain);
    CPen* old = m_MemDC.SelectObject(&plainPen);
    // Weights are ordered by upper neuron, then lower one: with 3 lower neurons, upper 1 to lower
    // 2 (from 0) is weight 1 * 3 + 2 = 5. A skipped line must still use up its weight.
    size_t k = 0;
    for (const POINT& a : from)
        for (const POINT& b : to) {
            if (k >= n) break;
            const float w = weights[k++];
            if (!significant) {
                m_MemDC.MoveTo(a.x, a.y);
                m_MemDC.LineTo(b.x, b.y);
                continue;
            }
            const TWeightLine line = SignificantWeightLine(w, minimum, maximum);
            if (line.width <= 1 || line.color == RGB(0, 0, 0)) continue;
            CPen pen(PS_SOLID, line.width, line.color);
            m_MemDC.SelectObject(&pen);
            m_MemDC.MoveTo(a.x, a.y);
            m_MemDC.LineTo(b.x, b.y);
            // Takes the line's own pen out of the DC before the end of this pass destroys it.
            m_MemDC.SelectObject(&plainPen);
        }
    m_MemDC.SelectObject(old);
}

void CVisualNetWnd::DrawNotTrained()
{
    CRect client;
    GetClientRect(&client);
    CRect box(0, 0, kNotTrainedWidth, kNotTrainedHeight);
    // Centred across, but with a quarter of the free height above it: a client height of 460 gives
    // (460 - 60) / 4 = 100.
    box.OffsetRect((client.Width() - kNotTrainedWidth) / 2, (client.Height() - kNotTrainedHeight) / 4);
    m_MemDC.FillSolidRect(&box, RGB(0, 0, 0));
    CFont* old = m_MemDC.SelectObject(&m_MessageFont);
    const COLORREF oldColor = m_MemDC.SetTextColor(kNotTrainedColor);
    const int oldMode = m_MemDC.SetBkMode(TRANSPARENT);
    m_MemDC.DrawText("Not Trained", &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    m_MemDC.SetBkMode(oldMode);
    m_MemDC.SetTextColor(oldColor);
    if (old) m_MemDC.SelectObject(old);
}

// ---- the context menu -----------------------------------------------------------------------------------

void CVisualNetWnd::OnContextMenu(CWnd*, CPoint point)
{
    PrepareMenuStyle();
    CWnd* parent = GetParent();
    TrackMenuResource(IDR_VISUAL_NET_MENU, point, this, 0, parent ? parent : this);
}

LRESULT CVisualNetWnd::OnInterfaceError(WPARAM, LPARAM)
{
    ShowInterfaceError("");
    return 0;
}

// The worker posts this to the drawing's own window, which passes it on under the same number, so
// the parent's handler runs on the window's thread.
LRESULT CVisualNetWnd::OnDrawn(WPARAM wParam, LPARAM)
{
    // The owning view shows the sizes of the network in the picture.
    if (CWnd* parent = GetParent()) parent->SendMessage(kVisualNetDrawn, wParam, 0);
    return 0;
}

LRESULT CVisualNetWnd::OnPreparePopupMenu(WPARAM wParam, LPARAM)
{
    if (auto* menu = reinterpret_cast<CMenuExt*>(wParam)) PrepareMenu(*menu);
    return 0;
}

void CVisualNetWnd::PrepareMenu(CMenuExt& menu)
{
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return;
    const HMENU items = popup->GetSafeHmenu();
    // Without an engine the two evaluation items keep their state; with one they are grey below 2
    // generations. The check mark is set in either case.
    if (IGeneticNN* engine = m_pContainer ? m_pContainer->m_pGeneticNN : nullptr) {
        const UINT state =
            ReadEngineValue(engine, &IGeneticNN::get_Generations, 0) < 2 ? MF_GRAYED : MF_ENABLED;
        for (UINT id : {ID_VISUALNET_EVALUATE_THIS, ID_VISUALNET_EVALUATE_BEST})
            ::EnableMenuItem(items, id, MF_BYCOMMAND | state);
    }
    ::CheckMenuItem(items, ID_VISUALNET_SIGNIFICANT_ONLY,
                    MF_BYCOMMAND | (m_bSignificantOnly.load() ? MF_CHECKED : MF_UNCHECKED));
}
