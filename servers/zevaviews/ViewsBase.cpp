/*
 * Gives the views their common window handling, a worker thread with a stop flag, and the link to
 * the open file's investment. Create makes the window, lays it over the view area, registers it
 * and links the investment; the file messages later drop or renew that link. The worker is stopped
 * and waited for when a file is opening, when the window is destroyed and in the destructor. The
 * reload messages keep one flag that tells derived views whether the price data may be read.
 */
#include "servers/zevaviews/ViewsBase.h"

#include "foundation/base/NumberFormat.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/programs/MainViewQuery.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/Messages.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

constexpr int kRefitHeight = 10000;
constexpr DWORD kWorkerWaitStepMs = 5;

} // namespace

// ---- the worker -----------------------------------------------------------------------------------

CViewWorker::~CViewWorker()
{
    StopAndWait();
}

BOOL CViewWorker::Start(UINT (*proc)(LPVOID), LPVOID param)
{
    // Only an ended or absent worker gets past this check, so the reset below frees a thread
    // object that is no longer in use.
    if (IsRunning()) return FALSE;
    m_pThread.reset();
    // StopAndWait leaves the flag set, so a second worker would see a stop request at its first
    // check if the flag were not cleared here.
    m_bStop.store(false);
    CWinThread* thread = BeginThreadWithAffinity(proc, param, THREAD_PRIORITY_NORMAL, TRUE);
    if (!thread) return FALSE;
    // A thread object deletes itself at the thread's end by default. Here m_pThread owns it and
    // IsRunning needs its handle afterwards, so this is switched off before the thread is resumed.
    thread->m_bAutoDelete = FALSE;
    m_pThread.reset(thread);
    ResumeThreadObject(thread);
    return TRUE;
}

BOOL CViewWorker::IsRunning() const
{
    // A wait of zero milliseconds only polls: it gives WAIT_TIMEOUT until the thread has ended.
    return m_pThread && m_pThread->m_hThread && WaitForSingleObject(m_pThread->m_hThread, 0) == WAIT_TIMEOUT;
}

void CViewWorker::StopAndWait()
{
    if (!m_pThread) return;
    RequestStop();
    // A plain wait could lock up: a worker that sends a message to a window of this thread waits
    // for the answer while this thread waits for the worker.
    WaitServingSentMessages([this] { return !IsRunning(); }, kWorkerWaitStepMs, INFINITE);
    m_pThread.reset();
}

// ---- the view ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CViewsBase, CQXDialog)
ON_WM_DESTROY()
ON_MESSAGE(UM_FILECLEARED, &CViewsBase::OnFileCleared)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewsBase::OnFileInitialized)
ON_MESSAGE(UM_OPENINGFILE, &CViewsBase::OnOpeningFile)
ON_MESSAGE(UM_DATARELOADQUERY, &CViewsBase::OnDataReloadQuery)
ON_MESSAGE(UM_DATALOADED, &CViewsBase::OnDataLoaded)
ON_MESSAGE(UM_APPCLOSING, &CViewsBase::OnReleaseEngines)
END_MESSAGE_MAP()

CViewsBase::CViewsBase(const CString& name, UINT templateId, CWnd* parent)
    : CQXDialog(name, templateId, parent, nullptr, 0)
{}

CViewsBase::~CViewsBase()
{
    m_Worker.StopAndWait();
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CViewsBase::Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr,
                        RECT* clientRect)
{
    if (GetSafeHwnd()) return TRUE;
    m_pViewArea = viewArea;
    m_pParentWnd = parent;
    m_pCOMContainer = container;
    m_pProgMngr = progMngr;
    m_pBroker = progMngr;
    if (!CDialog::Create(m_nTemplateId, parent)) {
        m_pBroker = nullptr;
        return FALSE;
    }
    // Taken before the window is moved, so the caller gets the template's client size, which
    // FitControlsFrom expects as its designed size.
    if (clientRect) GetClientRect(clientRect);
    AlignToViewArea();
    if (m_pBroker) m_pBroker->RegisterWindow(this, m_strDialogName);
    LinkInvestment();
    return TRUE;
}

void CViewsBase::AlignToViewArea()
{
    if (!GetSafeHwnd() || !m_pViewArea || !m_pViewArea->GetSafeHwnd() || !m_pParentWnd) return;
    CRect area;
    m_pViewArea->GetWindowRect(&area);
    // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
    // coordinates.
    m_pParentWnd->ScreenToClient(&area);
    MoveWindow(area, TRUE);
}

void CViewsBase::FitControlsFrom(const CRect& designed)
{
    if (!GetSafeHwnd()) return;
    CRect now;
    GetClientRect(&now);
    // With FALSE the window itself stays as it is and an override can move just its controls. A
    // template of 400 by 300 in a view of 640 by 480 gives the differences 240 and 180.
    ResizeView(now.Width() - designed.Width(), now.Height() - designed.Height(), FALSE);
}

BOOL CViewsBase::Resize(int nXDif, int& nYDif)
{
    if (!m_pParentWnd) return FALSE;
    // The value is a command, not a distance; it is set to zero so that a caller which goes on to
    // shift controls by nYDif does not move them by 10000.
    if (nYDif == kRefitHeight) {
        AlignToViewArea();
        nYDif = 0;
        return TRUE;
    }
    if (GetSafeHwnd() && (nXDif != 0 || nYDif != 0)) {
        CRect view;
        GetWindowRect(&view);
        m_pParentWnd->ScreenToClient(&view);
        MoveWindow(view.left, view.top, view.Width() + nXDif, view.Height() + nYDif, TRUE);
    }
    return TRUE;
}

BOOL CViewsBase::ResizeView(int nXDif, int nYDif, BOOL bRedraw)
{
    // nYDif is a copy here, so the zero that Resize may write does not reach this method's caller.
    return bRedraw ? Resize(nXDif, nYDif) : TRUE;
}

BOOL CViewsBase::PreTranslateMessage(MSG* pMsg)
{
    if (OfferCtrlKeyToTopLevel(pMsg)) return TRUE;
    return CQXDialog::PreTranslateMessage(pMsg);
}

BOOL CViewsBase::ShowView(int nCmdShow)
{
    m_nShowCmd = nCmdShow;
    if (!GetSafeHwnd()) return FALSE;
    ShowWindow(nCmdShow);
    return TRUE;
}

BOOL CViewsBase::LinkInvestment()
{
    m_hInvestment = QueryOpenInvestment(m_pBroker);
    m_bInvestmentFraction = m_hInvestment != 0 && m_pProgMngr && m_pProgMngr->m_bUseDataFeedPriceFormat == 1;
    return m_hInvestment != 0;
}

int CViewsBase::MeasurePriceText(CDC* dc, CFont* font, float value, LPCSTR format)
{
    if (!dc) return 0;
    TPriceFormat priceFormat;
    bool fraction = false;
    if (m_bInvestmentFraction)
        fraction = CZEVAPortfolioInvestment::WithInvestment(
                       m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
                           priceFormat = investment.CurrentQuote.PriceFormat;
                       }) != FALSE;
    CString text;
    // The flag stays false when fractions are off or the investment gave no format. The price then
    // takes the given format, or two decimals without one: 12.5 is measured as "12.50".
    if (fraction)
        FormatPriceFraction(value, priceFormat.FractionMode, priceFormat.Decimals, text);
    else
        text.Format(format ? format : "%.2f", static_cast<double>(value));
    CFont* previous = font ? dc->SelectObject(font) : nullptr;
    const CSize size = dc->GetTextExtent(text);
    if (previous) dc->SelectObject(previous);
    return size.cx;
}

std::function<CString(float)> CViewsBase::InvestmentPriceFormat(LPCSTR fallback) const
{
    // The handle and the format are captured by value, so the returned function does not depend on
    // the view or on the caller's string staying alive.
    const InvestmentHandle handle = m_hInvestment;
    const CString format = fallback;
    return [handle, format](float price) {
        CString text;
        if (!CZEVAPortfolioInvestment::WithInvestment(handle, [&](CZEVAPortfolioInvestment& investment) {
                text = investment.FormatPrice(price, 0);
            }))
            text.Format(format, static_cast<double>(price));
        return text;
    };
}

BOOL CViewsBase::PostViewRequest(std::unique_ptr<TViewRequest> request)
{
    if (!request || !m_pProgMngr) return FALSE;
    // The request changes owner only once the post has succeeded; on failure the unique_ptr still
    // holds it and frees it on return.
    if (!m_pProgMngr->PostToMainView(UM_SHOWVIEWREQUEST, reinterpret_cast<WPARAM>(request.get()), 0))
        return FALSE;
    (void)request.release();
    return TRUE;
}

LRESULT CViewsBase::ReleaseEngines()
{
    return m_Worker.IsRunning() ? static_cast<LRESULT>(UM_ANSWER_BUSY) : 0;
}

void CViewsBase::OnDestroy()
{
    m_Worker.StopAndWait();
    CQXDialog::OnDestroy();
}

LRESULT CViewsBase::OnFileCleared(WPARAM, LPARAM)
{
    m_hInvestment = 0;
    m_bInvestmentFraction = FALSE;
    return 0;
}

LRESULT CViewsBase::OnFileInitialized(WPARAM, LPARAM)
{
    LinkInvestment();
    return 0;
}

LRESULT CViewsBase::OnOpeningFile(WPARAM, LPARAM)
{
    m_Worker.StopAndWait();
    return 0;
}

LRESULT CViewsBase::OnDataReloadQuery(WPARAM, LPARAM)
{
    // A busy answer leaves the flag alone. Answering 0 gives up the arrays, so CanReadPriceData is
    // FALSE from here until OnDataLoaded.
    if (m_Worker.IsRunning()) return static_cast<LRESULT>(UM_ANSWER_BUSY);
    m_bPriceDataReleased = TRUE;
    return 0;
}

LRESULT CViewsBase::OnDataLoaded(WPARAM, LPARAM)
{
    m_bPriceDataReleased = FALSE;
    return 0;
}

LRESULT CViewsBase::OnReleaseEngines(WPARAM, LPARAM)
{
    return ReleaseEngines();
}
