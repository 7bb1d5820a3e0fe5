/*
 * Turns spin moves, selections and training messages into requests for one solution's weights, and
 * lets a single worker thread serve them. The message handlers settle which solution is wanted and
 * call RequestSolution, which queues it and starts a worker if none runs; RunRequests then drains
 * the queue and calls the derived class's ShowSolutionWeights. m_bTracking decides whether a
 * request without force may change the shown solution. Solution numbers count from zero inside and
 * from one in the spin and the title. m_bStopping has to be set before the worker is joined, or it
 * would go on through the queue.
 */
#include "servers/zevaadvviews/NetsWeightsView.h"

#include <algorithm>

#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Messages.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"

namespace {

constexpr int kNetsWeightsSpare = 1000;
constexpr DISPID kNetsCheckValue = 1;
// Posted by the worker: the window thread shows the interface error.
constexpr UINT kNetsInterfaceError = WM_APP + 0x2D4;

} // namespace

BOOL CNetsWeightsView::CheckValue(CWnd& box)
{
    BOOL value = FALSE;
    if (!box.GetSafeHwnd()) return FALSE;
    try {
        box.GetProperty(kNetsCheckValue, VT_BOOL, &value);
    } catch (...) {
        // A box without the property reads as unchecked.
    }
    // Folds any non-zero value to TRUE, so callers get exactly 0 or 1.
    return value ? TRUE : FALSE;
}

void CNetsWeightsView::SetCheckValue(CWnd& box, BOOL value)
{
    if (!box.GetSafeHwnd()) return;
    try {
        box.SetProperty(kNetsCheckValue, VT_BOOL, value);
    } catch (...) {
        // A box without the property keeps its look.
    }
}

CString NetStateMessage(int trained, int best)
{
    if (trained == 0) return kNotTrainedText;
    // A best of -1 means no best pass: with trained above 0 the note is "Unsuccessful!", with a
    // negative trained it stays "Not Trained!".
    if (best == -1) return trained > 0 ? kUnsuccessfulText : kNotTrainedText;
    return "";
}

BEGIN_MESSAGE_MAP(CNetsWeightsView, CAdvViewsBase)
ON_WM_DESTROY()
ON_MESSAGE(UM_SOLUTIONSELECTED, &CNetsWeightsView::OnSolutionSelected)
ON_MESSAGE(UM_FILEINITIALIZED, &CNetsWeightsView::OnFileOpened)
ON_MESSAGE(UM_SOLUTIONEVALUATED, &CNetsWeightsView::OnSolutionEvaluated)
ON_MESSAGE(UM_TRAININGSTARTED, &CNetsWeightsView::OnTrainingStarted)
ON_MESSAGE(UM_APPCLOSING, &CNetsWeightsView::OnAppClosing)
ON_MESSAGE(UM_SOLUTIONLOADED, &CNetsWeightsView::OnSolutionLoaded)
ON_MESSAGE(UM_SPINDELTA, &CNetsWeightsView::OnSpinDelta)
ON_MESSAGE(kNetsInterfaceError, &CNetsWeightsView::OnInterfaceError)
END_MESSAGE_MAP()

CNetsWeightsView::CNetsWeightsView(int viewNumber, UINT templateId, int item, int width, int height,
                                   LPCSTR trackSection, CWnd* parent)
    : CAdvViewsBase(viewNumber, templateId, kAnalysisGroup, item, width, height, parent),
      m_strTrackSection(trackSection)
{
    m_MessageFont.CreateFont(23, 0, 0, 0, FW_SEMIBOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "MS Sans Serif");
}

CNetsWeightsView::~CNetsWeightsView()
{
    m_bStopping = 1;
    WaitForWorker();
}

// Never returns null: without a container or engine it raises _com_error, which RunRequests
// catches for the worker. Handlers that must tolerate a missing engine read the container
// themselves.
IGeneticNN* CNetsWeightsView::Engine() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine) _com_issue_error(E_POINTER);
    return engine;
}

int CNetsWeightsView::Population() const
{
    return ReadEngineValue(Engine(), &IGeneticNN::get_Population, 0);
}

int CNetsWeightsView::CurrentSolution() const
{
    // A negative selection counts as the first solution, so the result can be used as an index
    // without a further test for -1.
    return m_pProgMngr ? std::max(m_pProgMngr->GetSelectedSolution(), 0) : 0;
}

CString CNetsWeightsView::GetStateMessage() const
{
    std::lock_guard lock(m_DataLock);
    return m_strState;
}

void CNetsWeightsView::SetStateMessage(const CString& text)
{
    std::lock_guard lock(m_DataLock);
    m_strState = text;
}

void CNetsWeightsView::SetupControls()
{
    m_Spin.Setup(&m_Solution, "%0.0f", 1.0, 2, 0.5);
    // Only a stored value of exactly 1 turns tracking on; a missing entry reads as 0.
    m_bTracking = GetProfileInt(m_strTrackSection, "TrackCurrentNet", 0) == 1 ? 1 : 0;
    if (m_bTracking) SetCheckValue(m_Track, TRUE);
}

void CNetsWeightsView::SetupSolutionRange()
{
    // The upper end is at least 1, so an empty population still gives the spin a valid range. The
    // spin counts from one: selection 4 is shown as 5.
    m_Spin.SetRange(1, std::max(Population(), 1));
    const int current = CurrentSolution();
    m_Spin.SetPos(current + 1);
    RequestSolution(current, TRUE);
}

void CNetsWeightsView::RequestSolution(int solution, BOOL force)
{
    // Requests made while the view is hidden are dropped, not kept; ShowViewWindow asks again when
    // the view appears.
    if (m_bStopping || GetLastShowCommand() != SW_SHOW) return;
    // Held from the push to the setting of the running mark. A new worker's first look at the
    // queue waits for this lock, so it cannot clear the mark before it has been set here.
    std::lock_guard lock(m_WorkerLock);
    if (solution != m_nPreviousRequest) ClearInfo();
    m_nPreviousRequest = solution;
    if (!PushRequest(solution, force ? 1 : 0) || m_bWorkerRunning) return;
    // If the thread does not start, the mark stays false and the next accepted request tries to
    // start one again.
    if (!m_Workers.Start(&CNetsWeightsView::Worker, this, THREAD_PRIORITY_ABOVE_NORMAL)) return;
    m_bWorkerRunning = true;
}

// Must not be called with m_WorkerLock held, because the worker takes that lock to find its queue
// empty and end.
void CNetsWeightsView::WaitForWorker()
{
    m_Workers.Join();
}

UINT CNetsWeightsView::Worker(LPVOID param)
{
    auto* view = static_cast<CNetsWeightsView*>(param);
    InstallExceptionTranslator(view->m_pszWorkerTask);
    view->RunRequests();
    return 0;
}

void CNetsWeightsView::RunRequests()
{
    for (;;) {
        TAdvViewRequest request;
        {
            std::lock_guard lock(m_WorkerLock);
            // An empty queue, a key of -1 and a set stop flag all end the worker. The mark is
            // cleared under the lock, so a later request sees that it has to start a new one.
            if (!PopRequest(request) || request.key == -1 || m_bStopping) {
                m_bWorkerRunning = false;
                return;
            }
        }
        ::SetThreadPriority(::GetCurrentThread(), GetLastShowCommand() == SW_SHOW
                                                      ? THREAD_PRIORITY_ABOVE_NORMAL
                                                      : THREAD_PRIORITY_BELOW_NORMAL);
        try {
            // The solution already shown is redrawn in any case. Another one replaces it only when
            // tracking is on or the request was forced; otherwise the request is dropped, so
            // training messages cannot move a view whose user has turned tracking off.
            if (request.key == m_nShownSolution) {
                ShowSolutionWeights();
            } else if (m_bTracking || request.flag) {
                m_nShownSolution = request.key;
                m_Spin.SetPos(request.key + 1);
                ShowSolutionWeights();
            }
        } catch (const _com_error&) {
            // The error box belongs to the window thread, so the failure is posted there. The loop
            // goes on, and one failed request does not hold up those behind it.
            PostMessage(kNetsInterfaceError, 0, 0);
        }
    }
}

// Asks the engine twice: first with a null buffer to learn the count, then with m_Weights to be
// filled. Returns 0 when either call fails or there are no weights.
int CNetsWeightsView::FetchWeights(IGeneticNN* engine, int solution)
{
    float* none = nullptr;
    int count = 0;
    if (FAILED(engine->GetSolutionsWeights(solution, 1, &none, &count)) || count <= 0) return 0;
    std::lock_guard lock(m_DataLock);
    // Grows with a reserve, so small changes of size need no new allocation: a count of 2400
    // allocates 3400, which then serves every count up to 3400. Hence the vector's size is a
    // capacity, and m_nTotalWeights tells how many entries are valid.
    if (static_cast<int>(m_Weights.size()) < count)
        m_Weights.assign(static_cast<size_t>(count + kNetsWeightsSpare), 0);
    float* buffer = m_Weights.data();
    int filled = static_cast<int>(m_Weights.size());
    if (FAILED(engine->GetSolutionsWeights(solution, 1, &buffer, &filled))) return 0;
    // The second call may report another count than the first, so it is limited to what the buffer
    // holds.
    m_nTotalWeights = std::clamp(filled, 0, static_cast<int>(m_Weights.size()));
    return m_nTotalWeights;
}

void CNetsWeightsView::ReportInterfaceFailure()
{
    PostMessage(kNetsInterfaceError, 0, 0);
}

void CNetsWeightsView::PrintTitle(CString& title)
{
    GetWindowText(title);
    LONGLONG last = 0;
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
        m_pCOMContainer->m_pTickerbook->get_LastDate(&last);
    CString tail;
    // The number is the program's selected solution counted from one: selection 4 prints "Solution
    // 5".
    tail.Format(": Solution %i  %s", CurrentSolution() + 1, FormatDate(CTime(last), 0).GetString());
    title += tail;
}

LRESULT CNetsWeightsView::OnInterfaceError(WPARAM, LPARAM)
{
    ShowInterfaceError("");
    return 0;
}

void CNetsWeightsView::OnDestroy()
{
    // Joined before the base class handles the destruction, as the worker still uses the spin and
    // the derived class's drawing method.
    m_bStopping = 1;
    WaitForWorker();
    CAdvViewsBase::OnDestroy();
}

BOOL CNetsWeightsView::ShowViewWindow(int nCmdShow)
{
    // Read before ShowView, since only a change from hidden to shown needs a fresh request.
    const BOOL wasShown = GetLastShowCommand() == SW_SHOW;
    const BOOL done = ShowView(nCmdShow);
    if (!wasShown && nCmdShow == SW_SHOW) RequestSolution(CurrentSolution(), TRUE);
    return done;
}

LRESULT CNetsWeightsView::OnSolutionSelected(WPARAM wParam, LPARAM)
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    // During training a view that does not track ignores selections and keeps its picture.
    if (engine && ReadEngineValue(engine, &IGeneticNN::get_IsTraining, FALSE) && !m_bTracking) return 0;
    if (static_cast<int>(wParam) == m_nShownSolution) return 0;
    ClearInfo();
    RequestSolution(static_cast<int>(wParam), TRUE);
    return 0;
}

LRESULT CNetsWeightsView::OnFileOpened(WPARAM wParam, LPARAM lParam)
{
    CAdvViewsBase::OnFileInitialized(wParam, lParam);
    ClearInfo();
    SetupSolutionRange();
    return 0;
}

LRESULT CNetsWeightsView::OnSolutionEvaluated(WPARAM wParam, LPARAM lParam)
{
    ULONGLONG id = 0;
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine || FAILED(engine->get_ID(&id))) return 0;
    const auto value = static_cast<ULONGLONG>(wParam);
    // The message carries only the low 32 bits of the engine's identifier, so only those are
    // compared; a message for another engine is ignored.
    if ((value >> 32) == 0 && value == (id & 0xFFFFFFFFull)) OnTrainingStarted(0, lParam);
    return 0;
}

LRESULT CNetsWeightsView::OnTrainingStarted(WPARAM, LPARAM lParam)
{
    m_bTracking = CheckValue(m_Track);
    const int n = Population();
    if (n <= 0) return 0;
    int solution = static_cast<int>(lParam);
    // An index past the population falls back to the selected solution, then to the last one: with
    // 10 solutions, an index of 12 and a selection of 11, solution 9 is used.
    if (solution >= n) {
        solution = CurrentSolution();
        if (solution >= n) solution = n - 1;
    }
    // Without tracking, only news about the solution the spin stands on leads to a request.
    if (m_bTracking || solution + 1 == static_cast<int>(m_Spin.GetPos()))
        RequestSolution(solution, ForceOnTrainingStarted());
    return 0;
}

LRESULT CNetsWeightsView::OnAppClosing(WPARAM, LPARAM)
{
    m_bStopping = 1;
    WaitForWorker();
    return 0;
}

LRESULT CNetsWeightsView::OnSolutionLoaded(WPARAM, LPARAM lParam)
{
    if (!m_bTracking) return 0;
    // A selection never passes the last solution.
    const int n = Population();
    // Not forced: if tracking is switched off before the worker gets to it, the request no longer
    // changes the shown solution.
    RequestSolution(std::clamp(static_cast<int>(lParam), 0, std::max(n - 1, 0)), FALSE);
    return 0;
}

LRESULT CNetsWeightsView::OnSpinDelta(WPARAM wParam, LPARAM)
{
    if (static_cast<std::uint64_t>(wParam) != m_Spin.GetIdentifier()) return 0;
    ClearInfo();
    const int position = static_cast<int>(m_Spin.GetPos());
    const int s = position - 1;
    if (m_pProgMngr) m_pProgMngr->SelectSolution(s, TRUE);
    // Moving the spin by hand suspends tracking though the box stays checked. A later move that
    // lands on the solution in training resumes it: with training at index 6, that is position 7.
    if (m_bTracking) {
        m_bTracking = 0;
    } else if (CheckValue(m_Track)) {
        IGeneticNN* engine = Engine();
        if (ReadEngineValue(engine, &IGeneticNN::get_IsTraining, FALSE) &&
            ReadEngineValue(engine, &IGeneticNN::get_CurrentTrainingSolution, 0) + 1 == position)
            m_bTracking = 1;
    }
    RequestSolution(s, TRUE);
    return 0;
}

void CNetsWeightsView::OnTrackClicked()
{
    m_bTracking = CheckValue(m_Track);
    // Only a click on the box is stored; the suspension in OnSpinDelta does not touch the profile.
    WriteProfileInt(m_strTrackSection, "TrackCurrentNet", m_bTracking ? 1 : 0);
}
