/*
 * Fetches a solution's outputs on a worker thread, pairs them with the closes and paints the
 * scatter chart into the memory DC. Recalculate either starts a worker or leaves a mark; Run
 * repeats RunOnce while marks keep coming, and Link starts a request that came before the data
 * sources were known. RunOnce chooses the solution, fills the buffers and hands over to
 * ComputePoints and then DrawPoints. The marks change under m_StateLock, and closing the window
 * joins the worker before anything it uses goes away.
 */
#include "servers/zevaadvviews/ErrorCorrelationWnd.h"

#include <algorithm>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ISynaptor.h"
#include "interfaces/ISynaptorData.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Messages.h"
#include "platform/core/Thread.h"
#include "uilib/ColorScheme.h"

namespace {

BOOL g_bErrorCorrelationRegistered = FALSE;
constexpr COLORREF kDiagonalColor = 0x00FF00;
constexpr COLORREF kChartMessageColor = 0x0000FF;
constexpr int kMessagePadding = 26;
constexpr double kBandLightening = 0.2;

} // namespace

BEGIN_MESSAGE_MAP(CErrorCorrelationWnd, CGraphicsWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CErrorCorrelationWnd::CErrorCorrelationWnd() : CGraphicsWnd(TRUE)
{
    RegisterWindowClass(nullptr, kClassName, &g_bErrorCorrelationRegistered, nullptr);
    m_Font.CreateFont(23, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "MS Sans Serif");
}

CErrorCorrelationWnd::~CErrorCorrelationWnd()
{
    // The worker uses this object's members and its window, so it is told to stop repeating and
    // joined before either is destroyed.
    m_bClosing = 1;
    WaitForRuns();
    if (GetSafeHwnd()) DestroyWindow();
}

void CErrorCorrelationWnd::OnDestroy()
{
    // The window can be destroyed before the object is, so the join is needed here too, while the
    // handle still exists.
    m_bClosing = 1;
    WaitForRuns();
    CGraphicsWnd::OnDestroy();
}

BOOL CErrorCorrelationWnd::IsRunning() const
{
    std::lock_guard state(m_StateLock);
    return m_bRunning;
}

void CErrorCorrelationWnd::WaitForRuns()
{
    m_Workers.Join();
}

void CErrorCorrelationWnd::Link(CZEVAProgMngr* progMngr, CCOMContainer* container)
{
    m_pProgMngr = progMngr;
    m_pContainer = container;
    bool pending = false;
    int recompute = 1;
    {
        // The mark is taken inside this scope and Recalculate called after it, because Recalculate
        // locks the same mutex, which is not recursive.
        std::lock_guard state(m_StateLock);
        pending = m_bRerun && !m_bRunning;
        recompute = m_nRecompute;
        if (pending) m_bRerun = false;
    }
    if (pending) Recalculate(recompute);
}

void CErrorCorrelationWnd::Recalculate(int recompute)
{
    // A request for a window that is not shown is dropped and leaves no mark behind.
    if (m_bClosing || m_nShowState != SW_SHOW) return;
    std::lock_guard state(m_StateLock);
    m_nRecompute = recompute;
    // With a run under way, Run finds the mark when it finishes; without a program manager, Link
    // finds it. Several requests merge into one, carrying the last argument.
    if (m_bRunning || !m_pProgMngr) {
        m_bRerun = true;
        return;
    }
    // Started with the lock held: the new thread's Run waits for the same lock, so it cannot
    // finish and clear m_bRunning before it has been set here.
    if (!m_Workers.Start(&CErrorCorrelationWnd::Worker, this, THREAD_PRIORITY_NORMAL)) return;
    m_bRunning = true;
    m_bRerun = false;
}

UINT CErrorCorrelationWnd::Worker(LPVOID param)
{
    InstallExceptionTranslator("ZEVAAdvViews.dll (Error Correlation Drawing Process)");
    static_cast<CErrorCorrelationWnd*>(param)->Run();
    return 0;
}

void CErrorCorrelationWnd::Run()
{
    for (;;) {
        int recompute = 1;
        {
            std::lock_guard state(m_StateLock);
            recompute = m_nRecompute;
            // Cleared before the work, so that a request arriving during RunOnce sets it again and
            // gets its own pass.
            m_bRerun = false;
        }
        // A priority the process may not raise leaves the thread as it is.
        ::SetThreadPriority(::GetCurrentThread(), m_nShowState == SW_SHOW ? THREAD_PRIORITY_ABOVE_NORMAL
                                                                          : THREAD_PRIORITY_BELOW_NORMAL);
        try {
            RunOnce(recompute);
        } catch (const _com_error&) {
            ShowError("Failed to Get Solution Pointer");
        } catch (...) {
            ShowError("Error Calculating Results");
        }
        ++m_nRuns;
        // The test for a new mark and the clearing of m_bRunning share one lock. A request
        // therefore either comes before it and is seen here, or comes after it and starts a new
        // worker; none falls between.
        std::lock_guard state(m_StateLock);
        if (!m_bRerun || m_bClosing) {
            m_bRunning = false;
            m_bRerun = false;
            return;
        }
    }
}

void CErrorCorrelationWnd::RunOnce(int recompute)
{
    IGeneticNN* engine = m_pContainer ? m_pContainer->m_pGeneticNN : nullptr;
    if (!engine || !m_pProgMngr) return;
    if (!m_MemDC.GetSafeHdc()) ResizeMemoryDC(FALSE);
    if (!m_MemDC.GetSafeHdc() || !GetSafeHwnd()) return;
    // A negative selection counts as solution 0. While the engine trains, the solution in training
    // takes the place of the selected one.
    int solution = std::max(m_pProgMngr->GetSelectedSolution(), 0);
    if (ReadEngineValue(engine, &IGeneticNN::get_IsTraining, FALSE))
        solution = ReadEngineValue(engine, &IGeneticNN::get_CurrentTrainingSolution, 0);
    CCOMContainer local;
    if (FAILED(engine->GetSolutionsInterface(solution, &local)) || !local.m_pSynaptor) {
        local.ReleaseAll();
        ShowError("Failed to Get Solution Pointer");
        return;
    }
    const int trainCount = ReadEngineValue(local.m_pSynaptor, &ISynaptor::get_TrainCount, 0);
    // Only the scaling and the drawing are repeated here, for instance after a change of size.
    // Before the first full run m_Points is empty, so a request with 0 fetches the outputs all the
    // same.
    if (recompute == 0 && !m_Points.empty()) {
        ComputePoints();
        DrawPoints(trainCount == 0);
        local.ReleaseAll();
        return;
    }
    ITickerbook* book = m_pContainer->m_pTickerbook;
    if (!book) _com_issue_error(E_POINTER);
    const int entries = ReadEngineValue(book, &ITickerbook::get_Entries, 0);
    if (entries <= 0) {
        local.ReleaseAll();
        ShowError("Error No Data");
        return;
    }
    const int n = CorrelationPointCount(entries, ReadEngineValue(book, &ITickerbook::get_OriginalEntries, 0));
    EnsureCapacity(n);
    if (n > 0) {
        TPredSysNNResults request{};
        request.pValues[0] = m_Outputs.data();
        // The synaptor writes straight into m_Outputs, which is m_nCapacity long; EnsureCapacity
        // has to run first.
        request.nHistory = n;
        request.nCapacity = m_nCapacity;
        if (local.m_pSynaptor->GetResults(&request) != S_OK) {
            local.ReleaseAll();
            ShowError("Error Calculating Results");
            return;
        }
    }
    ComputePoints();
    CCOMContainer data;
    if (FAILED(book->GetNNDataPtr(&data)) || !data.m_pSynaptorData) {
        data.ReleaseAll();
        local.ReleaseAll();
        ShowError("Failed to get Synaptor data pointer");
        return;
    }
    const int eval = ReadEngineValue(data.m_pSynaptorData, &ISynaptorData::get_EvalEntries, 0);
    const int test = ReadEngineValue(data.m_pSynaptorData, &ISynaptorData::get_TestEntries, 0);
    // The parts follow one another as training, testing, evaluation. With n = 1000, eval = 200 and
    // test = 100, testing starts at index 700 and evaluation at 800.
    m_nEvalStart = n - eval;
    m_nTestStart = n - eval - test;
    data.ReleaseAll();
    DrawPoints(trainCount == 0);
    local.ReleaseAll();
}

void CErrorCorrelationWnd::EnsureCapacity(int n)
{
    n = std::max(n, 0);
    // Large enough buffers are reused but zeroed, so that no value of an earlier run remains. The
    // empty test makes the first call allocate even for n = 0.
    if (m_nCapacity >= n && !m_Points.empty()) {
        std::fill(m_Values.begin(), m_Values.end(), 0.0);
        std::fill(m_Outputs.begin(), m_Outputs.end(), 0.0f);
        std::fill(m_Points.begin(), m_Points.end(), POINT{0, 0});
        return;
    }
    // For n = 300 this gives 350 outputs and points and 700 scaled values, two for each point.
    m_nCapacity = n + 50;
    m_Values.assign(static_cast<size_t>(2 * n + 100), 0.0);
    m_Outputs.assign(static_cast<size_t>(m_nCapacity), 0.0f);
    m_Points.assign(static_cast<size_t>(m_nCapacity), POINT{0, 0});
}

CRect CErrorCorrelationWnd::PlotRect() const
{
    CRect plot;
    GetClientRect(&plot);
    plot.DeflateRect(kCorrelationMargin, kCorrelationMargin);
    return plot;
}

void CErrorCorrelationWnd::ComputePoints()
{
    ITickerbook* book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
    if (!book) _com_issue_error(E_POINTER);
    const int originals = ReadEngineValue(book, &ITickerbook::get_OriginalEntries, 0);
    // The counts are read afresh and may have grown since the buffers were sized, which is why n
    // is compared with m_nCapacity below.
    const int n = CorrelationPointCount(ReadEngineValue(book, &ITickerbook::get_Entries, 0), originals);
    void* closes = nullptr;
    book->get_OriginalClosePtr(&closes);
    ISynaptorData* data = m_pContainer->m_pSynaptorData;
    const int offset = std::max(ReadEngineValue(data, &ISynaptorData::get_PredictionOffset, 0), 0);
    const CRect plot = PlotRect();
    // Set to 0 first, so that a missing close pointer or a failed computation leaves a chart
    // without points.
    m_nPoints = 0;
    if (n > 0 && n <= m_nCapacity &&
        ComputeCorrelationPoints(m_Outputs.data(), static_cast<const float*>(closes), originals, n, offset,
                                 plot.Width(), plot.Height(), m_Values.data(), m_Points.data()))
        m_nPoints = n;
}

void CErrorCorrelationWnd::DrawPoints(BOOL notTrained)
{
    m_bDrawing = TRUE;
    WaitWhileGraphBusy(-1);
    const CRect plot = PlotRect();
    PaintBackground(FALSE);
    m_Style = CorrelationPointStyle(plot.Width(), plot.Height());
    DrawCorrelationBand(plot);
    const COLORREF colours[3] = {kTrainingPointColor, kTestingPointColor, kEvaluationPointColor};
    CPen pens[3];
    CBrush brushes[3];
    for (int k = 0; k < 3; ++k) {
        pens[k].CreatePen(PS_SOLID, 1, colours[k]);
        brushes[k].CreateSolidBrush(colours[k]);
    }
    // The saved state brings back the earlier pen and brush before the local ones are destroyed,
    // as GDI objects must not be deleted while selected.
    const int saved = m_MemDC.SaveDC();
    const int h = m_Style.size / 2;
    for (int i = 0; i < m_nPoints; ++i) {
        // With testing from 700 and evaluation from 800, point 750 is part 1.
        const int part = i < m_nTestStart ? 0 : i < m_nEvalStart ? 1 : 2;
        const POINT p = m_Points[static_cast<size_t>(i)];
        if (m_Style.large) {
            m_MemDC.SelectObject(&pens[part]);
            m_MemDC.SelectObject(&brushes[part]);
            m_MemDC.RoundRect(p.x - h, p.y - h, p.x + h, p.y + h, m_Style.corner, m_Style.corner);
        } else {
            m_MemDC.SetPixel(p, colours[part]);
        }
    }
    m_MemDC.RestoreDC(saved);
    m_bDrawing = FALSE;
    if (notTrained) ShowMessage("Not Trained");
    Invalidate(FALSE);
    UpdateWindow();
}

void CErrorCorrelationWnd::DrawCorrelationBand(const CRect& plot)
{
    // Laid over the plot, so that perfect predictions fall on the diagonal.
    POINT corners[7];
    CorrelationBandPolygon(plot.Width(), plot.Height(), corners);
    for (POINT& c : corners)
        c.x += plot.left, c.y += plot.top;
    // The background is painted a second time through the band's region with lighter colours. The
    // members are changed for that one call and must be put back, or later backgrounds would take
    // the band's colours.
    const COLORREF back = m_crBack, from = m_crGradientFrom, to = m_crGradientTo;
    m_crBack = BlendColors(back, 0xFFFFFF, kBandLightening);
    m_crGradientFrom = BlendColors(from, 0xFFFFFF, kBandLightening);
    m_crGradientTo = BlendColors(to, 0xFFFFFF, kBandLightening);
    CRgn band;
    if (band.CreatePolygonRgn(corners, 7, ALTERNATE)) {
        m_MemDC.SelectClipRgn(&band);
        PaintBackground(FALSE);
        // Without this reset the diagonal and the points would be cut off at the band's edge.
        m_MemDC.SelectClipRgn(nullptr);
    }
    m_crBack = back, m_crGradientFrom = from, m_crGradientTo = to;
    CPen pen(PS_SOLID, m_Style.lineWidth, kDiagonalColor);
    CPen* old = m_MemDC.SelectObject(&pen);
    m_MemDC.MoveTo(plot.left, plot.bottom - 1);
    m_MemDC.LineTo(plot.right - 1, plot.top);
    m_MemDC.SelectObject(old);
}

void CErrorCorrelationWnd::ShowMessage(const CString& text)
{
    if (!m_Font.GetSafeHandle() || !m_MemDC.GetSafeHdc()) return;
    m_bDrawing = TRUE;
    CFont* old = m_MemDC.SelectObject(&m_Font);
    const COLORREF oldText = m_MemDC.SetTextColor(kChartMessageColor);
    const int oldMode = m_MemDC.SetBkMode(TRANSPARENT);
    const CSize size = m_MemDC.GetTextExtent(text);
    RECT client{};
    GetScaledClientRect(&client, TRUE, TRUE);
    const CPoint centre((client.left + client.right) / 2, (client.top + client.bottom) / 2);
    // Text of 100 x 23 gets a box of 126 x 49, 13 pixels wider on each side, which is then
    // centred.
    CRect box(0, 0, size.cx + kMessagePadding, size.cy + kMessagePadding);
    box.OffsetRect(centre.x - box.Width() / 2, centre.y - box.Height() / 2);
    m_MemDC.FillSolidRect(&box, RGB(0, 0, 0));
    m_MemDC.DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    m_MemDC.SetBkMode(oldMode);
    m_MemDC.SetTextColor(oldText);
    m_MemDC.SelectObject(old);
    m_bDrawing = FALSE;
}

void CErrorCorrelationWnd::ShowError(const CString& text)
{
    if (!m_MemDC.GetSafeHdc()) return;
    // The old chart is wiped first, so that the message does not stand over points that no longer
    // apply.
    PaintBackground(FALSE);
    ShowMessage(text);
    if (GetSafeHwnd()) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}
