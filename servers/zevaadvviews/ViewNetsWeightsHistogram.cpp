/*
 * Shows the weights of one solution's network as two histograms, the hidden layer above the output
 * layer. CreateView builds the window and its controls and then sets up the solution range;
 * ShowSolutionWeights reads both layers from the engine into member arrays, hands them to the
 * histograms and composes the texts. DrawInfoTexts paints those texts over the finished drawing in
 * each histogram's memory DC, so the code that redraws the histograms for a resize or a print
 * calls it again afterwards. Both of those also wait for the worker before they touch the
 * histograms.
 */
#include "servers/zevaadvviews/ViewNetsWeightsHistogram.h"

#include <algorithm>
#include <cstring>

#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ISynaptor.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr int kHiddenBins = 150;
constexpr int kOutputBins = 50;
constexpr int kWeightsSpare = 1000;
// Above this many connections per neuron the line takes one tab fewer before the total, since a
// third digit already widens the text.
constexpr int kOneTabAbove = 99;
constexpr int kInfoInset = 2;
constexpr int kBottomBand = 35;
constexpr const char* kTrackSection = "ViewNetsWeightsHistogram";
constexpr const char* kWeightsPlacement = "NetsWeightsWndPos";
// The layer's weights into the array, which grows with spare room and never shrinks.
int FetchLayer(IGeneticNN* engine, int solution, int layer, std::vector<float>& weights)
{
    // The first call passes no buffer and only asks for the count; the second passes the array and
    // its full size. A failure or an empty layer returns 0, and the array may then still hold an
    // earlier solution's weights, so callers must go by the returned count.
    float* none = nullptr;
    int count = 0;
    if (FAILED(engine->GetSolutionsWeights(solution, layer, &none, &count)) || count <= 0) return 0;
    // With room for 500 and a count of 1200 the array grows to 2200, and later layers of up to
    // 2200 weights need no new allocation.
    if (static_cast<int>(weights.size()) < count) weights.resize(static_cast<size_t>(count + kWeightsSpare));
    float* buffer = weights.data();
    int filled = static_cast<int>(weights.size());
    if (FAILED(engine->GetSolutionsWeights(solution, layer, &buffer, &filled))) return 0;
    // The count the engine reports back is held within the array, so a reader of that many values
    // can't run past its end.
    return std::clamp(filled, 0, static_cast<int>(weights.size()));
}

} // namespace

CString WeightsLayerText(bool hidden, int neurons, int weights)
{
    // Whole-number division: 2000 weights over 20 neurons give 100 and one tab, 1980 give 99 and
    // two. A layer without neurons gives 0 instead of dividing by zero.
    const int perNeuron = neurons > 0 ? weights / neurons : 0;
    const char* name = hidden ? "Hidden" : "Output";
    CString text;
    text.Format(perNeuron > kOneTabAbove
                    ? "%s Neurons: %i\tConnections Per Neuron: %i  \tTotal Weights: %i"
                    : "%s Neurons: %i\tConnections Per Neuron: %i  \t\tTotal Weights: %i",
                name, neurons, perNeuron, weights);
    return text;
}

// For 12.5, -0.25 and 0.1 the text is "12.5% of the weights range from -0.250 to 0.100".
CString WeightsBinText(double percent, double low, double high)
{
    CString text;
    text.Format("%0.1f%% of the weights range from %0.3f to %0.3f", percent, low, high);
    return text;
}

BEGIN_MESSAGE_MAP(CViewNetsWeightsHistogram, CNetsWeightsView)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CViewNetsWeightsHistogram::OnPointerInfo)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CViewNetsWeightsHistogram::OnPreparePopupMenu)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CViewNetsWeightsHistogram, CNetsWeightsView)
ON_EVENT(CViewNetsWeightsHistogram, IDC_WEIGHTS_TRACK, DISPID_CLICK, OnTrackClicked, VTS_NONE)
END_EVENTSINK_MAP()

CViewNetsWeightsHistogram::CViewNetsWeightsHistogram(CWnd* parent)
    : CNetsWeightsView(8, IDD_WEIGHTS_HISTOGRAM, 8, 562, 250, kTrackSection, parent)
{
    m_pszWorkerTask = "ZEVAAdvViews.dll (Net's Weights Histogram Drawing Process)";
    LOGFONT font{};
    font.lfHeight = 20;
    font.lfWeight = FW_SEMIBOLD;
    // The copy stops one byte short, and the structure starts zeroed, so the face name is always
    // terminated.
    std::strncpy(font.lfFaceName, "Arial", sizeof font.lfFaceName - 1);
    m_HistogramFont.CreateFontIndirect(&font);
}

CViewNetsWeightsHistogram::~CViewNetsWeightsHistogram()
{
    // The stop flag goes up before the wait, and the window is destroyed last, while the
    // histograms and controls that are members still exist.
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

void CViewNetsWeightsHistogram::SetDetails(const CString& text)
{
    if (m_Details.GetSafeHwnd()) m_Details.SetCaption(text);
}

BOOL CViewNetsWeightsHistogram::CreateView(const TAdvViewArgs& args)
{
    if (IsViewCreated()) return TRUE;
    if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, nullptr)) return FALSE;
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
    SetupControls();
    m_bViewCreated.store(1);
    SetupSolutionRange();
    return TRUE;
}

void CViewNetsWeightsHistogram::ShowSolutionWeights()
{
    IGeneticNN* engine = Engine();
    const int solution = m_nShownSolution;
    CCOMContainer local;
    // When the solution can't be had, the histograms and texts keep what they showed before.
    if (FAILED(engine->GetSolutionsInterface(solution, &local)) || !local.m_pSynaptor) {
        local.ReleaseAll();
        ReportInterfaceFailure();
        return;
    }
    // The pointer belongs to the container, so everything read from the net has to come before
    // ReleaseAll.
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
    // The fetched count is passed, not the array's size, which includes spare room and leftovers
    // of larger layers.
    m_Hidden.SetData(m_HiddenWeights.data(), hiddenCount, kHiddenBins, TRUE);
    m_Output.SetData(m_OutputWeights.data(), outputCount, kOutputBins, TRUE);
    const int best = ReadEngineValue(net, &ISynaptor::get_BestPass, 0);
    const int trained = ReadEngineValue(net, &ISynaptor::get_TrainCount, 0);
    local.ReleaseAll();
    // Lack of training takes precedence: a train count of 0 gives the not-trained text even if the
    // best pass is -1. A count of 3 with -1 gives the unsuccessful text, and otherwise the empty
    // text clears an earlier message.
    SetStateMessage(trained < 1 ? kNotTrainedText : best == -1 ? kUnsuccessfulText : "");
    DrawInfoTexts();
}

void CViewNetsWeightsHistogram::DrawInfoTexts()
{
    const struct {
        CHistogramWnd* histogram;
        const CString* text;
    } panes[] = {{&m_Hidden, &m_strHiddenInfo}, {&m_Output, &m_strOutputInfo}};
    const CString state = GetStateMessage();
    for (const auto& pane : panes) {
        CHistogramWnd& h = *pane.histogram;
        // A histogram that has no memory DC yet is passed over.
        if (!h.m_MemDC.GetSafeHdc()) continue;
        RECT r{};
        h.GetScaledClientRect(&r, TRUE, TRUE);
        CRect rect(r);
        rect.DeflateRect(kInfoInset, kInfoInset);
        // Saving and restoring the DC puts back its colours, background mode and font, so the
        // message font doesn't stay selected in it.
        const int saved = h.m_MemDC.SaveDC();
        h.m_MemDC.SetBkMode(TRANSPARENT);
        h.m_MemDC.SetTextColor(h.m_crText);
        // Without DT_EXPANDTABS the tabs in the layer text would not space out its columns.
        h.m_MemDC.DrawText(*pane.text, &rect, DT_EXPANDTABS);
        if (!state.IsEmpty()) {
            // The opaque background keeps the message readable on top of the bars.
            h.m_MemDC.SetBkMode(OPAQUE);
            h.m_MemDC.SetBkColor(h.m_crBack);
            h.m_MemDC.SetTextColor(0x0000FF);
            h.m_MemDC.SelectObject(&m_HistogramFont);
            h.m_MemDC.DrawText(state, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        h.m_MemDC.RestoreDC(saved);
        h.Invalidate(TRUE);
        h.UpdateWindow();
    }
}

LRESULT CViewNetsWeightsHistogram::OnPointerInfo(WPARAM wParam, LPARAM)
{
    for (CHistogramWnd* histogram : {&m_Hidden, &m_Output}) {
        // The sender's control ID in wParam tells which of the two histograms the pointer is over.
        if (!histogram->GetSafeHwnd() || static_cast<int>(wParam) != histogram->GetDlgCtrlID()) continue;
        int bin = -1, count = 0;
        double percent = 0;
        TRange<double> range;
        histogram->GetMouseBinInfo(&bin, &count, &percent, &range);
        SetDetails(WeightsBinText(percent, range.m_Min, range.m_Max));
    }
    return 0;
}

LRESULT CViewNetsWeightsHistogram::OnPreparePopupMenu(WPARAM, LPARAM lParam)
{
    // Any cookie other than the hidden layer's counts as the output layer.
    m_bMenuHidden = static_cast<LONGLONG>(lParam) == m_Hidden.m_nMenuCookie;
    return 0;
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
        // ResizeBy takes the delta by reference and may change it, so the controls below move by
        // the height it hands back.
        dy = delta.cy;
    }
    SetBusy(TRUE);
    CRect client;
    GetClientRect(&client);
    client.bottom -= kBottomBand;
    // A client height of 336 leaves 301 above the bottom band, so each histogram gets 150 and one
    // row stays free.
    const int half = client.Height() / 2;
    if (m_Hidden.GetSafeHwnd() && m_Output.GetSafeHwnd()) {
        // The worker must have ended before the memory DCs are resized.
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
    PrintTitle(title);
    COLORREF backs[2], texts[2];
    CHistogramWnd* panes[2] = {&m_Hidden, &m_Output};
    for (int i = 0; i < 2; ++i) {
        // The old colours are kept for restoring after the print. DrawInfoTexts reads the
        // histograms' current colours, so it has to run after this loop and again after the
        // restore.
        backs[i] = panes[i]->SetBkColor(RGB(255, 255, 255));
        texts[i] = panes[i]->SetTextColor(RGB(0, 0, 0));
        panes[i]->Invalidate(TRUE, FALSE);
    }
    DrawInfoTexts();
    for (CHistogramWnd* pane : panes)
        pane->FrameClientRect(RGB(0, 0, 0));
    // The output histogram goes along as an argument, so both are printed by one call under one
    // title.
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
