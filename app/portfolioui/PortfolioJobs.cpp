// The portfolio view's background jobs and the program notifications it follows: the export to
// the web portfolio service, the news check, alert mail, changed settings and training.
#include <algorithm>
#include <chrono>
#include <mutex>

#include "app/portfolioui/PortfolioExport.h"
#include "app/portfolioui/PortfolioWebUploader.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/data/DataTable.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/SMTPConnection.h"
#include "foundation/net/SMTPMessage.h"
#include "foundation/net/TEmailSettings.h"
#include "foundation/net/TWebLinkQuery.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/system/ThreadPool.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Thread.h"
#include "platform/module/Profile.h"
#include "portfolio/LogFile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/ProgMngrInvestmentAdapter.h"

// Builds the uploader on the first call and hands back the same object afterwards. The program
// manager is given to it just that once, so m_pProgMngr has to be set before the first export.
CPortfolioWebUploader& CPortfoliosView::GetWebUploader()
{
    if (!m_pWebUploader) {
        m_pWebUploader = std::make_unique<CPortfolioWebUploader>();
        m_pWebUploader->SetProgramManager(m_pProgMngr);
    }
    return *m_pWebUploader;
}

BOOL CPortfoliosView::StartWebExport()
{
    if (m_bStop.load()) return FALSE;
    // Both getters run here, before the thread exists: the worker dereferences m_pWebUploader
    // without a null test, and creating it lazily from two threads at once would be a race.
    GetViewExport();
    GetWebUploader();
    // Counted before the thread starts. A quick worker could otherwise finish and subtract first,
    // taking the count to -1; a start that fails takes its own count back.
    m_nExportJobs.fetch_add(1);
    if (BeginThreadWithAffinity(&WebExportWorker, this, THREAD_PRIORITY_NORMAL, FALSE)) return TRUE;
    m_nExportJobs.fetch_sub(1);
    return FALSE;
}

// Runs one export for the view passed as param. The thread has no hold on the view except the job
// count that StartWebExport raised, so the view has to stay alive until that count falls.
UINT CPortfoliosView::WebExportWorker(LPVOID param)
{
    SetThreadTaskName("ZEVA.exe (Portfolios View Export View)");
    InstallExceptionTranslator("Portfolios View Export View");
    auto* const view = static_cast<CPortfoliosView*>(param);
    try {
        // The page width is estimated from the text: no window DC is used off its thread.
        if (!view->m_bStop.load()) view->GetViewExport().ExportToWebPortfolio(*view->m_pWebUploader, nullptr);
    } catch (...) {
        // A failed export leaves the last page as it was; the next one tries again.
    }
    // Placed after the catch so that a failed export is counted off too. It is the thread's last
    // use of the view, because the view may be gone once the count is down.
    view->m_nExportJobs.fetch_sub(1);
    return 0;
}

// ---- program notifications -----------------------------------------------------------------------

namespace {

constexpr UINT_PTR kDataStatusTimer = 24;
constexpr UINT kDataStatusDelayMs = 3000;
// The list of a portfolio's first investment: its group, the investment and the totals.
constexpr int kFirstInvestmentRows = 3;
constexpr int kDefaultNewsInterval = 3;
constexpr int kTradeConfidenceKind = 62;
constexpr int kFirstEstimateKind = 55;
constexpr int kDirectionKind = 58;
constexpr int kFirstTimeColumnKind = 27;
constexpr int kLastTimeColumnKind = 32;

// The wParam codes OnSettingChanged acts on. The values are shared with whoever sends the notice,
// so they can't be renumbered here alone; a code not listed falls to the switch's default and is
// ignored.
enum eSettingCode : int {
    kSettingOpenFileValues = 0,
    kSettingDataLocation = 2,
    kSettingConfidence = 4,
    kSettingPredictionPoints = 5,
    kSettingTimeColumns = 6,
    kSettingQuoteInterval = 8,
    kSettingInvestmentRow = 12,
};

} // namespace

void CPortfoliosView::AfterPortfolioChange()
{
    if (!m_pPortfolio) return;
    m_pPortfolio->UpdateStreamingSymbols();
    // Setting a timer that is already running restarts it, so a burst of portfolio changes gives
    // one tick, three seconds after the last of them.
    if (GetSafeHwnd()) SetTimer(kDataStatusTimer, kDataStatusDelayMs, nullptr);
    // The immediate export belongs to a list of exactly three rows and needs the stored export
    // option. A change that leaves the list at any other length starts no export from here.
    if (m_pPortfolio->GetListRowCount() == kFirstInvestmentRows &&
        GetProfileInt(kViewKey, "ExportToLWK", 0)) {
        StartWebExport();
        GetViewExport().ScheduleWebPortfolioExport();
    }
}

// Returns the stored interval, with 3 standing in for a missing value and for anything below 1.
// The result is therefore at least 1, which AdvanceUpdateCycle needs because it divides by it.
int CPortfoliosView::GetNewsCheckInterval()
{
    const int stored =
        static_cast<int>(GetProfileInt(kSettingsKey, "CheckForNewNewsInterval", kDefaultNewsInterval));
    return stored < 1 ? kDefaultNewsInterval : stored;
}

// Tells whether this update should also check the news, and moves the counter on. With an interval
// of 3 successive calls see 0, 1, 2, 3, 0, so the first, fourth and fifth calls return TRUE.
// Should the interval be lowered below the counter, the next call wraps it to 0.
BOOL CPortfoliosView::AdvanceUpdateCycle()
{
    const int interval = GetNewsCheckInterval();
    const BOOL check = m_nUpdateCycle % interval == 0;
    // The counter runs 0 .. interval, so the check falls on its first and last value.
    if (++m_nUpdateCycle > interval) m_nUpdateCycle = 0;
    return check;
}

// The message carries the investment's handle instead of its address, since the investment may be
// deleted while the message waits in the queue. WithInvestment reaches it by that handle, and the
// download is started under the investment's own lock.
LRESULT CPortfoliosView::OnCreateRealTimeNet(WPARAM wParam, LPARAM)
{
    CZEVAPortfolioInvestment::WithInvestment(static_cast<InvestmentHandle>(wParam),
                                             [this](CZEVAPortfolioInvestment& investment) {
                                                 CSingleLock lock(&investment.Lock, TRUE);
                                                 investment.StartRealTimeNetDownload(this);
                                             });
    return 0;
}

// Ends the state OpenContextMenu began. The flag is cleared by this notice and not when the menu
// call returns, so m_bMenuShowing stays TRUE until the notice arrives.
LRESULT CPortfoliosView::OnMenuClosed(WPARAM, LPARAM)
{
    m_bMenuShowing = FALSE;
    return 0;
}

// Applies one changed setting. What lParam holds depends on the code: the address of a double for
// the confidence level, an investment's address for a quote request, and nothing that is read for
// the others. Both addresses are used during the call, so they must stay valid until it returns.
LRESULT CPortfoliosView::OnSettingChanged(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<int>(wParam)) {
    case kSettingOpenFileValues: {
        // The current investment takes the open file's symbol; a hidden symbol column draws nothing.
        if (!m_pPortfolio || !m_pPortfolio->ReplaceCurrentSymbol(m_pContainer)) break;
        if (CZEVAPortfolioInvestment* current = m_pPortfolio->GetCurrentInvestment())
            RepaintCell(m_pPortfolio->GetInvestmentRow(current), kColSymbol);
        break;
    }
    case kSettingDataLocation: {
        CZEVAPortfolioInvestment* current = m_pPortfolio ? m_pPortfolio->GetCurrentInvestment() : nullptr;
        CString path;
        if (!current || !m_pContainer || !m_pContainer->GetDataFileLoc(path)) break;
        current->SetDataLocation(path);
        MarkModified();
        break;
    }
    case kSettingConfidence: {
        // A null address ends the case before the level is read. The fraction becomes whole
        // hundredths: 0.5 gives 50, while 0.57 * 100.0 comes out slightly under 57 and gives 56.
        // The cell is repainted just when SetHoldingLimit reports success.
        const auto* level = reinterpret_cast<const double*>(lParam);
        // Cut, not rounded: 0.57 is just below 57 hundredths.
        if (!level || !m_pPortfolio || !m_pPortfolio->SetHoldingLimit(static_cast<int>(*level * 100.0)))
            break;
        if (CZEVAPortfolioInvestment* current = m_pPortfolio->GetCurrentInvestment())
            RepaintCell(m_pPortfolio->GetInvestmentRow(current), kTradeConfidenceKind);
        break;
    }
    case kSettingPredictionPoints: {
        if (!m_pProgMngr) break;
        int count = 3;
        m_pProgMngr->GetNNPredPoints(m_PredictionPoints, &count);
        // The key point counts from 1 while the array counts from 0, so 1 to 3 pick entries 0 to
        // 2. A value outside that range leaves m_nDirectionPoint as it was.
        const int selected = m_pProgMngr->m_nNNPredKeyPt - 1;
        if (selected >= 0 && selected <= 2) m_nDirectionPoint = m_PredictionPoints[selected];
        // The titles of kinds 55 to 58 are built again after the new points are in place, so this
        // loop has to follow GetNNPredPoints. A kind that has no column in the list gives a
        // negative index and is passed over.
        for (int kind = kFirstEstimateKind; kind <= kDirectionKind; ++kind) {
            const int column = GetListColumnOfKind(kind);
            if (column < 0 || !m_List.GetSafeHwnd()) continue;
            CString title = GetColumnTitle(kind, 0);
            LVCOLUMN item{};
            item.mask = LVCF_TEXT;
            // LVCOLUMN takes a writable pointer, hence GetBuffer. The text must stay locked until
            // SetColumn has read it, so ReleaseBuffer comes after that call.
            item.pszText = title.GetBuffer(title.GetLength());
            m_List.SetColumn(column, &item);
            title.ReleaseBuffer();
        }
        break;
    }
    case kSettingTimeColumns:
        for (int kind = kFirstTimeColumnKind; kind <= kLastTimeColumnKind; ++kind)
            RefreshColumn(kind);
        break;
    case kSettingQuoteInterval: ScheduleBarTimer(); break;
    case kSettingInvestmentRow: {
        auto* investment = reinterpret_cast<CZEVAPortfolioInvestment*>(lParam);
        if (!investment || !m_pPortfolio) break;
        RequestQuote(m_pPortfolio->GetInvestmentRow(investment), investment);
        break;
    }
    default: break;
    }
    return 0;
}

// ---- the news check ------------------------------------------------------------------------------

namespace {

constexpr int kNewsListLink = 31;
constexpr int kNewsBufferBytes = 2000;
constexpr int kHighestNewsType = 2; // futures (3) and forex pairs (4) have no news
constexpr int kStatusIconsKind = 5;
constexpr DWORD kHttpOk = 200;

// Fetches one news list and returns the result of the web request. When the buffer can't be
// allocated it returns 0 and leaves status untouched; the caller starts status at 0, so this
// failure is not mistaken for a successful answer without news.
int FetchNews(const CString& url, const TProxySettings& proxy, std::string& body, DWORD& status)
{
    CWebRequest request;
    if (!request.AllocBuffer(kNewsBufferBytes)) return 0;
    request.m_strURL = url;
    request.m_Proxy = proxy;
    const int answered = CWebLinks().RetrieveWebRequest(&request);
    status = request.m_dwStatus;
    if (request.m_pBuffer && request.m_nBytesRead > 0)
        body.assign(reinterpret_cast<const char*>(request.m_pBuffer),
                    static_cast<size_t>(request.m_nBytesRead));
    return answered;
}

} // namespace

// Turns tab-separated lines into articles, stopping at the first empty line. For "a\r\nb\n\nc" the
// scan moves end to 3 and then to 5, meets the empty line and hands the first five characters to
// the table; "c" is not read. Null or empty text gives an empty list.
std::vector<CNewsArticle> CPortfoliosView::ParseNewsReply(const char* text, int length)
{
    std::vector<CNewsArticle> articles;
    CDataTable table;
    table.SetDelimiter("\t");
    if (!text || length <= 0) return articles;
    // The answer ends at its first empty line (the table would skip it).
    int end = 0;
    while (end < length) {
        int next = end;
        while (next < length && text[next] != '\n')
            ++next;
        // A carriage return before the line feed is not counted, so a line holding nothing else is
        // empty as well. The next > end test keeps the look back inside the current line; at
        // offset 0 it would otherwise read in front of the text.
        const int lineLength = next - end - (next > end && text[next - 1] == '\r' ? 1 : 0);
        if (lineLength == 0) break;
        end = next < length ? next + 1 : next;
    }
    if (end == 0 || table.LoadText(text, end, FALSE) != CGenericDataParser::kRead) return articles;
    for (int i = 0; i < table.m_nLineCount; ++i) {
        const CString line = table.GetLine(i);
        if (line.IsEmpty()) break;
        CNewsArticle article;
        // A line that ParseText refuses is left out, and the lines after it are still read.
        if (article.ParseText(line, FALSE)) articles.push_back(article);
    }
    return articles;
}

// Starts one news check in the background. The exchange from 0 to 1 lets a single caller through,
// and another gets FALSE while the check runs. A thread that fails to start must put the flag back
// to 0, or no later check could begin.
BOOL CPortfoliosView::StartNewsCheck()
{
    if (m_bStop.load()) return FALSE;
    int idle = 0;
    if (!m_bNewsCheckRunning.compare_exchange_strong(idle, 1)) return FALSE;
    if (BeginThreadWithAffinity(&NewsCheckWorker, this, THREAD_PRIORITY_NORMAL, FALSE)) return TRUE;
    m_bNewsCheckRunning.store(0);
    return FALSE;
}

UINT CPortfoliosView::NewsCheckWorker(LPVOID param)
{
    SetThreadTaskName("ZEVA.exe (Check For New News)");
    InstallExceptionTranslator("Check For New News");
    auto* const view = static_cast<CPortfoliosView*>(param);
    try {
        view->CheckForNewNews();
    } catch (...) {
        // The news stays as it was until the next check.
    }
    // Reached after an exception too, since a flag left at 1 would block further checks and keep
    // the news command disabled in IsNewsCommandEnabled.
    view->m_bNewsCheckRunning.store(0);
    return 0;
}

void CPortfoliosView::CheckForNewNews()
{
    CPortfolio* const portfolio = m_pPortfolio;
    if (!portfolio || m_bStop.load()) return;
    std::vector<CString> symbols;
    // The symbols are copied into strings first, so the slow web requests below work on those and
    // hold no investment while they wait.
    portfolio->CollectSymbols(symbols);
    const TProxySettings proxy = m_pProgMngr ? m_pProgMngr->GetProxySettings() : TProxySettings();
    BOOL anyNew = FALSE;
    BOOL first = TRUE;
    for (const CString& symbol : symbols) {
        if (m_bStop.load()) return;
        if (symbol.IsEmpty() || GetSecurityTypeFromSymbol(symbol) > kHighestNewsType) continue;
        // Pauses fall between requests, not before the first: three symbols that have news links
        // cost two waits. Symbols skipped above come before this test and cost none.
        if (!first && m_nNewsPauseMs > 0) {
            // Spaces the requests out; a stopping view ends the wait.
            std::unique_lock<std::mutex> lock(m_PauseMutex);
            m_PauseChanged.wait_for(lock, std::chrono::milliseconds(m_nNewsPauseMs),
                                    [this] { return m_bStop.load() != 0; });
        }
        first = FALSE;
        TWebLinkQuery query;
        ResetWebLinkQuery(&query);
        SetWebLinkQuery(&query, symbol, kNewsListLink, 0);
        const CString url = m_LinkResolver ? m_LinkResolver(query) : CWebLinks().GetLinkURL(query);
        if (url.IsEmpty()) continue;
        std::string body;
        DWORD status = 0;
        const int answered =
            m_NewsFetcher ? m_NewsFetcher(url, body, status) : FetchNews(url, proxy, body, status);
        // Three outcomes are told apart. An answer of 1 with text brings articles; 0 with no text
        // but HTTP status 200 means the server replied and has none, so the symbol's news is
        // cleared; anything else counts as a failure and leaves the old news alone.
        if (answered == 1 && !body.empty()) {
            for (const CNewsArticle& article : ParseNewsReply(body.data(), static_cast<int>(body.size()))) {
                if (m_bStop.load()) return;
                CString listed;
                if (portfolio->AddNewsItem(listed, symbol, article)) anyNew = TRUE;
            }
        } else if (answered == 0 && body.empty() && status == kHttpOk) {
            portfolio->ClearNews(symbol);
        }
    }
    if (m_bStop.load() || !anyNew) return;
    // Done once after the last symbol, so many new articles cause one redraw and one change mark.
    RefreshColumn(kStatusIconsKind);
    MarkModified();
}

// ---- the investment update -----------------------------------------------------------------------

namespace {

constexpr UINT kPostponedUpdateMs = 5000;
constexpr int kSpareDataFileEntries = 10;
constexpr int kUpdatingStatus = 14;
constexpr int kCashKind = 1;
constexpr int kLinkedProviderType = 1;

// The crash report names the part of the update a thread is in.
class CTaskSection {
public:
    static constexpr LPCSTR kUpdateTask = "ZEVA.exe (Update Investments)";
    // Names the running thread for one scope; the destructor puts the outer name back, also when
    // an exception leaves the scope. The previous name is not read from the system, so a nested
    // section has to pass the enclosing one, as Section 1.1 does with kSection1. Only pointers are
    // kept, so both texts must outlive the section.
    explicit CTaskSection(LPCSTR name, LPCSTR outer = kUpdateTask) : m_outer(outer)
    {
        SetThreadTaskName(name);
    }
    ~CTaskSection() { SetThreadTaskName(m_outer); }
    CTaskSection(const CTaskSection&) = delete;
    CTaskSection& operator=(const CTaskSection&) = delete;

private:
    LPCSTR m_outer;
};

// Pairs BeginWork with EndWork for one scope, so an exception in the download still ends the hold.
// Copying is ruled out because a copy would call EndWork a second time for one BeginWork.
class CWorkHold {
public:
    explicit CWorkHold(const CPortfolio& portfolio) : m_portfolio(portfolio) { m_portfolio.BeginWork(); }
    ~CWorkHold() { m_portfolio.EndWork(); }
    CWorkHold(const CWorkHold&) = delete;
    CWorkHold& operator=(const CWorkHold&) = delete;

private:
    const CPortfolio& m_portfolio;
};

// The thread's own retrieval object; a failed creation may register the server again and is
// tried once more.
BOOL CreateRetrievalObject(CCOMContainer& retrieval, CCoInitializer& apartment)
{
    auto** slot = reinterpret_cast<void**>(&retrieval.m_pFetchlink);
    HRESULT hr = CreateRunningObject(CLSID_Fetchlink, IID_IFetchlink, slot);
    if (FAILED(hr) && HandleCreateInstanceError(hr, "Fetchlink.dll", &apartment, FALSE, "\"Fetchlink\"") == 1)
        hr = CreateRunningObject(CLSID_Fetchlink, IID_IFetchlink, slot);
    // Success with a null pointer counts as failure too. On failure the slot is set to null, so
    // the container holds nothing that its later cleanup could try to release.
    if (SUCCEEDED(hr) && retrieval.m_pFetchlink) return TRUE;
    retrieval.m_pFetchlink = nullptr;
    return FALSE;
}

} // namespace

void CPortfoliosView::StartInvestmentUpdate()
{
    // Held for the whole start, so two calls can't both find no update running.
    // ClaimUpdateDataFile takes the same non-recursive mutex: workers started below wait there
    // until this method returns, and nothing called from here may claim a file itself.
    std::lock_guard<std::mutex> lock(m_UpdateLock);
    const BOOL downloading = m_bDownloading.load() || m_nDownloadThreads.load() > 0;
    // A running download of all investments puts the update off; a running update goes on alone.
    if (downloading && GetSafeHwnd()) SetTimer(kBarTimer, kPostponedUpdateMs, nullptr);
    if (m_bStop.load() || m_nUpdateThreads.load() > 0 || downloading) return;
    if (!(m_OnlineCheck ? m_OnlineCheck() : CheckOnlineStatus(nullptr))) {
        // Offline no update runs; investments without a price still get one from their data files.
        PriceUnpricedInvestments();
        return;
    }

    // Both values are fixed before the workers start, and they read them without a lock. An
    // investment counts as stale when its data time lies before m_UpdateStart.
    m_bUpdateKeepsData = m_pProgMngr && m_pProgMngr->m_bKeepDataUpToDate;
    m_UpdateStart = CTime::GetCurrentTime();
    const int count = m_pPortfolio ? m_pPortfolio->GetInvestmentCount() : 0;
    // A table that is big enough is emptied and reused. With 25 investments a new table gets 35
    // entries, and a later run with 30 still fits into it; 36 would bring a new table of 46.
    if (m_UpdateDataFiles.size() >= static_cast<size_t>(count))
        std::fill(m_UpdateDataFiles.begin(), m_UpdateDataFiles.end(), CString());
    else
        m_UpdateDataFiles.assign(static_cast<size_t>(count + kSpareDataFileEntries), CString());
    if (count > 0) {
        m_UpdatePool.SetStop(FALSE);
        m_UpdatePool.SetTaskCount(count);
        // The workers wait for the last start anyway; the window thread does not sleep for them.
        m_UpdatePool.SetStartDelay(0);
        const int wanted = ComputeDownloadThreadCount();
        // The full number is added before any thread runs, because a worker may finish and count
        // itself off at once. Threads that did not start are taken back: with 4 wanted and 3
        // started, 1 is subtracted.
        m_nUpdateThreads.fetch_add(wanted);
        const int started = m_UpdatePool.StartThreads(&UpdateWorker, wanted, this);
        m_nUpdateThreads.fetch_sub(wanted - started);
    }
    // The news cycle moves on even when the portfolio is empty. It does not move when the method
    // returned earlier, as it does offline or during a running update.
    if (AdvanceUpdateCycle()) StartNewsCheck();
}

// The offline part of an update: asks for a quote for each investment whose last price is still 0.
// Cash is left out, and investments that have a price keep it.
void CPortfoliosView::PriceUnpricedInvestments()
{
    const int count = m_pPortfolio ? m_pPortfolio->GetInvestmentCount() : 0;
    for (int i = 0; i < count && !m_bStop.load(); ++i)
        if (CZEVAPortfolioInvestment* investment = m_pPortfolio->GetInvestmentAt(i);
            investment && investment->LastPrice == 0 && investment->Kind != kCashKind)
            RequestQuote(m_pPortfolio->GetInvestmentRow(investment), investment);
}

UINT CPortfoliosView::UpdateWorker(LPVOID param)
{
    InstallExceptionTranslator(CTaskSection::kUpdateTask);
    auto* const view = static_cast<CPortfoliosView*>(param);
    try {
        view->UpdateInvestments();
    } catch (...) {
        // The investments not reached wait for the next update.
    }
    // The view waits for this count before it goes; it never falls below 0.
    for (int running = view->m_nUpdateThreads.load();
         running > 0 && !view->m_nUpdateThreads.compare_exchange_weak(running, running - 1);) {
    }
    return 0;
}

void CPortfoliosView::UpdateInvestments()
{
    // Declared before the retrieval container, so it is destroyed after it: COM objects have to be
    // released while the thread's apartment still exists.
    CCoInitializer apartment;
    CCOMContainer retrieval;
    if (!CreateRetrievalObject(retrieval, apartment)) return;
    if (ITickerbook* book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr)
        book->LinkDataProvider(kLinkedProviderType, 0, &retrieval);
    CProgMngrInvestmentAdapter settings(m_pProgMngr);
    stConnectionParams* const params = m_pProgMngr ? settings.GetRetrievalSettings() : nullptr;
    // Each worker claims the next index from the shared pool until none is left, which is a
    // negative result. The index is looked up afresh in the portfolio, so one that no longer has
    // an investment is passed over.
    for (int index; !m_bStop.load() && (index = m_UpdatePool.ClaimNextTask(1)) >= 0;) {
        CPortfolio* const portfolio = m_pPortfolio;
        CZEVAPortfolioInvestment* const found = portfolio ? portfolio->GetInvestmentAt(index) : nullptr;
        if (found) UpdateInvestment(*portfolio, found->GetHandle(), params, retrieval);
    }
    retrieval.ReleaseAll();
}

// The investment is reached by its handle, pinned only while no portfolio lock and no window is
// needed (a deletion holds the portfolio's lock while it waits for the pin); rows are found by
// address, the list touched between the pins.
void CPortfoliosView::UpdateInvestment(CPortfolio& portfolio, InvestmentHandle handle,
                                       stConnectionParams* params, CCOMContainer& retrieval)
{
    // Kept for finding rows and indexes after the pin has ended. By then the investment may be
    // deleted, so the address is compared with the portfolio's entries and not dereferenced here.
    CZEVAPortfolioInvestment* address = nullptr;
    // Starts as TRUE, so a handle whose investment is gone ends the update in the same way as cash
    // or a totals row.
    BOOL skipped = TRUE;
    int status = -1;
    CZEVAPortfolioInvestment::WithInvestment(handle, [&](CZEVAPortfolioInvestment& investment) {
        address = &investment;
        skipped = investment.Kind == kCashKind || investment.IsTotalsRow;
        if (skipped) return;
        status = investment.StatusImage;
        investment.StatusImage = kUpdatingStatus;
    });
    if (skipped) return;
    RepaintCell(portfolio.GetInvestmentRow(address), kColStatus);
    {
        constexpr LPCSTR kSection1 = "ZEVA.exe (Update Investments Section 1)";
        CTaskSection section(kSection1);
        BOOL updated = FALSE;
        CZEVAPortfolioInvestment::WithInvestment(handle, [&](CZEVAPortfolioInvestment& investment) {
            updated = m_CurrentDataRetriever ? m_CurrentDataRetriever(investment, params, retrieval)
                                             : investment.UpdateQuoteFromWeb(params, &retrieval);
            if (!updated) return;
            // Taken after the web request has returned, so this method does not hold the
            // investment's lock while waiting for the network. The result of the recalculation
            // then replaces the download's.
            CSingleLock lock(&investment.Lock, TRUE);
            updated = investment.UpdateSupportResistance();
        });
        // No current data (offline): an investment still without a price takes its data file's
        // last close.
        if (!updated && !m_bStop.load()) PriceFromDataFile(handle);
        // The row is looked up again because the list may have changed during the download. A
        // negative row means the investment is no longer shown, and nothing is drawn for it.
        const int row = portfolio.GetInvestmentRow(address);
        if (updated && row >= 0) {
            RequestQuote(row, nullptr);
        } else if (!updated && row >= 0 && !m_bStop.load()) {
            {
                CTaskSection cells("ZEVA.exe (Update Investments Section 1.1)", kSection1);
                RefreshPredictionColumns(row);
            }
            CTaskSection cells("ZEVA.exe (Update Investments Section 1.2)", kSection1);
            RefreshTradeSystemColumns(row);
        }
    }
    {
        CTaskSection section("ZEVA.exe (Update Investments Section 2)");
        CString location;
        BOOL stale = FALSE;
        CZEVAPortfolioInvestment::WithInvestment(handle, [&](CZEVAPortfolioInvestment& investment) {
            CSingleLock lock(&investment.Lock, TRUE);
            location = investment.DataLocation;
            stale = investment.DataTimeA < m_UpdateStart;
        });
        // The claim stands last on purpose. It enters the path in the table, so an investment that
        // fails an earlier condition must not take the file away from another that would download
        // it.
        if (m_bUpdateKeepsData && stale && !m_bStop.load() && !location.IsEmpty() &&
            ClaimUpdateDataFile(location)) {
            // The portfolio logs under its lock: deletions wait for the worker's hold instead.
            CWorkHold hold(portfolio);
            // Checked under the hold: the address is passed on just when the portfolio still lists
            // it.
            if (portfolio.FindInvestmentIndex(address) >= 0) portfolio.UpdateAndLogDownload(address, 0);
        }
    }
    CZEVAPortfolioInvestment::WithInvestment(
        handle, [&](CZEVAPortfolioInvestment& investment) { investment.StatusImage = status; });
    RepaintCell(portfolio.GetInvestmentRow(address), kColStatus);
}

// Reserves a data file for one worker, so investments that share a file download it once per
// update. With "a" in the first of three entries, claiming "b" fills the second and returns TRUE;
// claiming "b" again returns FALSE.
BOOL CPortfoliosView::ClaimUpdateDataFile(const CString& path)
{
    std::lock_guard<std::mutex> lock(m_UpdateLock);
    // Paths compare exactly: on this system two spellings are two files.
    auto free = m_UpdateDataFiles.end();
    for (auto entry = m_UpdateDataFiles.begin(); entry != m_UpdateDataFiles.end(); ++entry) {
        if (*entry == path) return FALSE;
        if (entry->IsEmpty() && free == m_UpdateDataFiles.end()) free = entry;
    }
    if (free != m_UpdateDataFiles.end())
        *free = path;
    else
        m_UpdateDataFiles.push_back(path); // investments added while the update runs
    return TRUE;
}

// Copies the claimed paths under the lock, so the caller can read them while workers go on
// claiming. The unused entries are empty and left out.
std::vector<CString> CPortfoliosView::GetUpdatedDataFiles() const
{
    std::lock_guard<std::mutex> lock(m_UpdateLock);
    std::vector<CString> taken;
    for (const CString& entry : m_UpdateDataFiles)
        if (!entry.IsEmpty()) taken.push_back(entry);
    return taken;
}

// ---- alert mail ----------------------------------------------------------------------------------

// The notice and the account it points at travel together; the job frees both.
struct CPortfoliosView::TMailJob {
    CPortfoliosView* View = nullptr;
    std::unique_ptr<TMailNotice> Notice;
    // Notice points at this member, so the job has to stay at one address. Handing over the owning
    // pointer does not move it.
    TEmailSettings Account;
    CString CAFile;
};

LRESULT CPortfoliosView::OnSendAlertMail(WPARAM wParam, LPARAM)
{
    // Takes ownership before the first test, so the notice is freed on each early return as well.
    std::unique_ptr<TMailNotice> notice(reinterpret_cast<TMailNotice*>(wParam));
    if (!notice || !m_pProgMngr || m_bStop.load()) return 0;
    auto job = std::make_unique<TMailJob>();
    job->View = this;
    job->Account = m_pProgMngr->GetEmailSettings();
    job->CAFile = m_strMailCAFile;
    notice->BodyFormat = m_pProgMngr->m_nEmailFormat;
    // The short text replaces the body for a cell phone account, unless it is empty; then the full
    // body is sent.
    if (job->Account.eMailingCellPhone && !notice->ShortText.IsEmpty()) notice->Body = notice->ShortText;
    notice->Account = &job->Account;
    job->Notice = std::move(notice);
    m_nMailJobs.fetch_add(1);
    // The new thread owns the job once it has started, so release just forgets the pointer. If the
    // start fails, the job stays here and is freed on return.
    if (BeginThreadWithAffinity(&MailJobWorker, job.get(), THREAD_PRIORITY_NORMAL, FALSE))
        job.release();
    else
        m_nMailJobs.fetch_sub(1);
    return 0;
}

UINT CPortfoliosView::MailJobWorker(LPVOID param)
{
    SetThreadTaskName("ZEVA.exe (Portfolios View Send eMail Message)");
    InstallExceptionTranslator("Portfolios View Send eMail Message");
    std::unique_ptr<TMailJob> job(static_cast<TMailJob*>(param));
    try {
        SendAlertMail(*job->Notice, job->CAFile);
    } catch (...) {
        AppendTracerLine("Alert mail: the message could not be sent.");
    }
    // The view waits for this count before it goes.
    CPortfoliosView* const view = job->View;
    job.reset();
    view->m_nMailJobs.fetch_sub(1);
    return 0;
}

BOOL CPortfoliosView::SendAlertMail(const TMailNotice& notice, const CString& caFile)
{
    const auto* account = static_cast<const TEmailSettings*>(notice.Account);
    if (!account || !account->IsConfigured() || account->EmailSMTPPort <= 0) return FALSE;
    CSMTPConnection smtp;
    smtp.SetCAFile(caFile);
    CString error;
    if (!smtp.ConnectWithAccount(account, &error)) {
        // The reason may quote the server's reply, which can echo account data: not logged.
        AppendTracerLine("Alert mail: no connection to the mail server.");
        return FALSE;
    }
    CSMTPMessage message;
    message.m_From = CSMTPAddress(account->EmailName, account->EmailAddress);
    // The alert goes to the account's own address, which is also the sender.
    message.AddRecipient(CSMTPAddress(account->EmailAddress));
    message.m_sSubject = notice.Subject;
    // The body is plain text holding the symbol as the portfolio file gave it.
    const BOOL html = notice.BodyFormat != 0;
    message.SetBody(html ? EscapeHtml(notice.Body) : notice.Body, html);
    // The result is kept until after Disconnect, so the connection is closed whether or not the
    // server took the message.
    const BOOL sent = smtp.SendMessage(message, &error);
    smtp.Disconnect();
    if (!sent) AppendTracerLine("Alert mail: the mail server refused the message.");
    return sent;
}

// ---- training ------------------------------------------------------------------------------------

namespace {
constexpr UINT kPrefetchDelayMs = 15000;
} // namespace

LRESULT CPortfoliosView::OnTrainingStarted(WPARAM, LPARAM)
{
    // Prefetching needs the setting that keeps data up to date. With a window it waits 15 seconds
    // on the timer, and training started again within that time restarts the wait.
    if (m_pProgMngr && m_pProgMngr->m_bKeepDataUpToDate && m_pPortfolio) {
        // Without the timer the data is fetched at once rather than not at all.
        if (!GetSafeHwnd() || !SetTimer(kPrefetchTimer, kPrefetchDelayMs, nullptr))
            m_pPortfolio->StartPrefetch();
    }
    if (CZEVAPortfolioInvestment* current = m_pPortfolio ? m_pPortfolio->GetCurrentInvestment() : nullptr) {
        const int row = m_pPortfolio->GetInvestmentRow(current);
        if (row > 0 && m_List.GetSafeHwnd()) m_List.SelectItem(row, m_bAutoScrollToInst ? TRUE : FALSE);
    }
    UpdateCurrentRowMark();
    UpdateCommandStates();
    return 0;
}

// Training can start or end outside the view, and the command for selecting an investment is
// disabled while a system trains, so the states are worked out again on each event.
LRESULT CPortfoliosView::OnTrainingEvent(WPARAM, LPARAM)
{
    UpdateCommandStates();
    UpdateCurrentRowMark();
    return 0;
}
