// The main view's update check, its web commands and the tool commands: the updater asked for
// new files by the user or, once in a while, by a worker after start-up; the maker's pages, the
// link table's pages and the favourites opened in a browser; the tools' views shown through the
// view handler.
#include "app/core/ZEVAView.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "app/core/MainFrameResource.h"
#include "app/core/ZEVACommands.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/system/UpdaterClient.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/ModuleState.h"

// One automatic check, shared by the view and its worker so that either may go first. The worker
// only ever reaches the view through its window handle.
struct TAutoUpdateRun {
    HWND view = nullptr;
    int autoUpdate = 1;
    int intervalDays = 15;
    std::atomic<int> running{1};
    std::atomic<bool> cancelled{false};
    std::mutex lock;
    ComPtr<IDispatch> updater; // the worker's own, while it calls it

    void Hold(const ComPtr<IDispatch>& object)
    {
        std::lock_guard guard(lock);
        updater = object;
    }
    void Drop()
    {
        std::lock_guard guard(lock);
        updater.Release();
    }
    // From the view: the worker's next step is its last, and a call it is inside ends.
    void Cancel()
    {
        cancelled = true;
        ComPtr<IDispatch> object;
        {
            std::lock_guard guard(lock);
            object = updater;
        }
        if (object) CUpdaterClient(object.Get()).EndDialog();
    }
};

namespace {

constexpr LPCSTR kUpdateTaskName = "ZEVA.exe (Auto Update Check)";
constexpr LPCSTR kSoftwareUpdate = "SoftwareUpdate";
constexpr LPCSTR kUpdateSettings = "Settings";
constexpr LPCSTR kDownloadPage = "/Download.aspx?REF=ZEVA";
constexpr UINT IDS_UPDATER_MISSING = 7037;
constexpr UINT IDS_UPDATE_CONTACT = 7012;
constexpr UINT IDS_UPDATE_AVAILABLE = 7102;
constexpr UINT IDS_UPDATE_WAITING = 7103;
constexpr int kSecondsPerDay = 86400;

// What the updater is told of the product, from its version 2.09 on.
constexpr double kProductInfoVersion = 2.09;
constexpr short kProductCode = 0;
constexpr LONG kProductVersion = 371;
constexpr short kBaseProductCode = 0;
constexpr short kBaseProductVersion = 3;

constexpr WORD kToolViewGroup = 7;
struct TToolCommand {
    UINT command;
    WORD item;
};
constexpr TToolCommand kToolCommands[] = {
    {ID_TOOLS_ADVCHARTING, 2},        {ID_TOOLS_QUICKANALYSIS, 3},    {ID_TOOLS_BROKERAGE_RATINGS, 4},
    {ID_TOOLS_EARNINGS, 5},           {ID_TOOLS_PROFITLOSS, 6},       {ID_TOOLS_MAX_DRAWDOWN, 7},
    {ID_TOOLS_STOPS_EXITS, 8},        {ID_TOOLS_PRICE_DIFFERENCE, 9}, {ID_TOOLS_AUTOCORRELATION, 10},
    {ID_TOOLS_CROSSCORRELATION, 11},  {ID_TOOLS_VOLATILITY, 12},      {ID_TOOLS_CYCLEANALYSIS, 13},
    {ID_TOOLS_CHANCE_OF_SUCCESS, 14}, {ID_TOOLS_PRESCREENER, 16},     {ID_TOOLS_WEBBROWSER, 17},
};

struct TCommandText {
    UINT command;
    int link;         // of the link table
    LPCSTR path;      // on the maker's host
    LPCSTR name = ""; // as the user is told of the page
};
constexpr TCommandText kWebLinkCommands[] = {
    {ID_ONLINE_LOOKUP_SYMBOL, 27, nullptr},
    {ID_ONLINE_SECTOR_ANALYSIS, 32, nullptr},
    {ID_ONLINE_STOCK_SCREENER, 34, nullptr},
};
constexpr TCommandText kMakerPages[] = {
    {ID_HELP_FAQ, -1, "/ZEVAFAQ.aspx", "the ZEVA FAQ"},
    {ID_HELP_CURRENT_ISSUES, -1, "/CurrentIssues.aspx?REF=ZEVA", "the Current Issues page"},
    {ID_HELP_MAKER_ONLINE, -1, "", "Quarvex Technologies Online"},
};

template <class Entry, size_t N> const Entry* FindCommand(const Entry (&table)[N], UINT command)
{
    const Entry* found = std::find_if(std::begin(table), std::end(table),
                                      [command](const Entry& e) { return e.command == command; });
    return found == std::end(table) ? nullptr : found;
}

CString StringText(UINT id)
{
    const char* text = QxFindStringResource(AfxFindResourceHandle(), id);
    return CString(text ? text : "");
}

const CRegistrySection& ProgramSettings()
{
    static const CRegistrySection zeva(CZEVAProgMngr::kRegistryBasePath);
    return zeva;
}

// The time of the first update check, kept from then on.
ULONG FirstUpdateCheckTime()
{
    DWORD first = ProgramSettings().ReadSettingDWORD(kUpdateSettings, "SetupConfig3", 0);
    if (first == 0) {
        first = static_cast<DWORD>(QxNow());
        ProgramSettings().WriteSettingDWORD(kUpdateSettings, "SetupConfig3", first);
    }
    return first;
}

// The updater's object, told of the window that gets its UM_UPDATERCLOSED (none: it tells
// nobody), of the download page and of the product.
ComPtr<IDispatch> PrepareUpdater(CCoInitializer* apartment, HWND parent)
{
    ComPtr<IDispatch> updater = CreateUpdater(apartment);
    if (!updater) return updater;
    const CUpdaterClient client(updater.Get());
    if (parent) client.SetParentWnd(parent);
    const CString host = GetServiceHost(HOST_MAKER);
    if (!host.IsEmpty()) client.PutUpdateWebsite(host + kDownloadPage);
    double version = 0;
    if (SUCCEEDED(client.GetVersion(version)) && version >= kProductInfoVersion - 1e-9)
        client.SetProductInfo(kProductCode, kProductVersion, FirstUpdateCheckTime());
    return updater;
}

// Question 7102, shown on the view's thread while the worker waits; no once the view goes.
int AskToUpdateNow(const std::shared_ptr<TAutoUpdateRun>& run)
{
    const LRESULT answer = QxRunOnWindowThread(run->view, [run]() -> LRESULT {
        if (run->cancelled) return IDNO;
        return AfxMessageBox(StringText(IDS_UPDATE_AVAILABLE), MB_YESNO | MB_ICONSTOP);
    });
    return answer == IDYES ? IDYES : IDNO;
}

UINT AutoUpdateWorker(LPVOID param)
{
    const std::unique_ptr<std::shared_ptr<TAutoUpdateRun>> run(
        static_cast<std::shared_ptr<TAutoUpdateRun>*>(param));
    InstallExceptionTranslator(kUpdateTaskName);
    struct TDone {
        TAutoUpdateRun& run;
        ~TDone() { run.running = 0; }
    } done{**run};
    CZEVAView::AutoUpdateCheck(*run);
    return 0;
}

} // namespace

// ---- the updater -------------------------------------------------------------------------------------

int CZEVAView::StartUpdater()
{
    OnUpdaterClosed(0, 0);
    m_pUpdater = PrepareUpdater(&m_CoInitializer, m_hWnd);
    return m_pUpdater ? 1 : 0;
}

LRESULT CZEVAView::OnUpdaterClosed(WPARAM, LPARAM)
{
    // Taken first: the end of its dialog may post this again.
    const ComPtr<IDispatch> updater = std::move(m_pUpdater);
    if (updater) CUpdaterClient(updater.Get()).EndDialog();
    return 0;
}

void CZEVAView::OnCheckForUpdates()
{
    if (!StartUpdater()) {
        // Only the install's own updater program is started, never one a data folder holds.
        if (StartUpdaterProgram()) return;
        CString contact;
        contact.Format(StringText(IDS_UPDATE_CONTACT), GetSupportContact().GetString());
        AfxMessageBox(StringText(IDS_UPDATER_MISSING) + "\n" + contact, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const CUpdaterClient client(m_pUpdater.Get());
    int waiting = 0;
    if (SUCCEEDED(client.GetUpdateWaiting(waiting)) && waiting == 1) {
        AfxMessageBox(StringText(IDS_UPDATE_WAITING), MB_OK | MB_ICONINFORMATION);
        int installed = 0;
        client.UpdateFiles(installed);
        return;
    }
    // The updater's dialog goes on by itself and asks to be let go when it closes.
    client.ShowWindow(SW_SHOW);
    int scanned = 0;
    if (SUCCEEDED(client.ScanForFiles(scanned)) && scanned == 1)
        client.CheckOnlineFiles(kBaseProductCode, kBaseProductVersion);
}

// ---- the automatic check -----------------------------------------------------------------------------

BOOL CZEVAView::IsUpdateCheckRunning() const
{
    return m_pAutoUpdateRun && m_pAutoUpdateRun->running.load() != 0;
}

void CZEVAView::StartAutoUpdateCheck()
{
    if (IsUpdateCheckRunning() || m_TrainingFlags.m_bClosing || !IsOnline()) return;
    auto run = std::make_shared<TAutoUpdateRun>();
    run->view = m_hWnd;
    if (m_pProgMngr) {
        run->autoUpdate = m_pProgMngr->m_bAutoUpdate;
        run->intervalDays = m_pProgMngr->m_nAutoUpdateInterval;
    }
    auto* share = new std::shared_ptr<TAutoUpdateRun>(run);
    if (!BeginThreadWithAffinity(&AutoUpdateWorker, share, THREAD_PRIORITY_BELOW_NORMAL)) {
        delete share;
        return;
    }
    m_pAutoUpdateRun = std::move(run);
}

void CZEVAView::AutoUpdateCheck(const std::shared_ptr<TAutoUpdateRun>& run)
{
    if (run->autoUpdate == 0) return;
    const int64_t now = QxNow();
    const DWORD last = ProgramSettings().ReadSettingDWORD(kSoftwareUpdate, "LastUpdateCheck", 0);
    if ((now - static_cast<int64_t>(last)) / kSecondsPerDay < run->intervalDays) return;

    CCoInitializer apartment(COINIT_APARTMENTTHREADED);
    // Without the view's window: its UM_UPDATERCLOSED would end the user's own check.
    const ComPtr<IDispatch> updater = PrepareUpdater(&apartment, nullptr);
    if (!updater) return;
    run->Hold(updater);
    const CUpdaterClient client(updater.Get());
    bool completed = false;
    int available = 0;
    if (!run->cancelled && SUCCEEDED(client.GetUpdateAvailable(available)) && !run->cancelled) {
        if (available != 1) {
            completed = true;
        } else if (AskToUpdateNow(run) == IDYES) {
            int downloaded = 0;
            completed = SUCCEEDED(client.DownloadFiles(FALSE, downloaded)) && downloaded == 1;
        }
    }
    run->Drop();
    client.EndDialog();
    // A declined or broken-off check comes again at the next start.
    if (completed && !run->cancelled)
        ProgramSettings().WriteSettingDWORD(kSoftwareUpdate, "LastUpdateCheck", static_cast<DWORD>(now));
}

BOOL CZEVAView::EndAutoUpdateCheck(DWORD milliseconds)
{
    if (!m_pAutoUpdateRun) return TRUE;
    const std::shared_ptr<TAutoUpdateRun> run = m_pAutoUpdateRun;
    run->Cancel();
    // A question the worker asks meanwhile is answered no without being shown.
    const bool ended = WaitServingSentMessages([&run] { return run->running.load() == 0; }, 5, milliseconds);
    if (ended) m_pAutoUpdateRun.reset();
    return ended ? TRUE : FALSE;
}

// ---- tools and web pages -----------------------------------------------------------------------------

LRESULT CZEVAView::OnShowViewRequest(WPARAM wParam, LPARAM)
{
    const std::unique_ptr<TViewRequest> request(reinterpret_cast<TViewRequest*>(wParam));
    if (request) m_ViewHandler.ShowViewInfo(request.get());
    return 0;
}

void CZEVAView::OnToolCommand(UINT id)
{
    const TToolCommand* tool = FindCommand(kToolCommands, id);
    if (!tool) return;
    TViewRequest request;
    request.dwView = MAKELONG(kToolViewGroup, tool->item);
    m_ViewHandler.ShowViewInfo(&request);
}

void CZEVAView::OnWebLinkCommand(UINT id)
{
    const TCommandText* entry = FindCommand(kWebLinkCommands, id);
    if (!entry) return;
    TWebLinkQuery query(entry->link);
    OpenWebAddress(CWebLinks().GetLinkURL(query));
}

void CZEVAView::OnMakerPageCommand(UINT id)
{
    const TCommandText* entry = FindCommand(kMakerPages, id);
    if (!entry) return;
    const CString host = GetServiceHost(HOST_MAKER);
    OpenNamedPage(entry->name, host.IsEmpty() ? CString() : host + entry->path,
                  GetServiceHostName(HOST_MAKER), QX_SERVICE_HOSTS_KEY);
}

void CZEVAView::OnFavorite(UINT id)
{
    // OpenWebAddress opens nothing for an empty address or one that is not a web page.
    OpenWebAddress(m_FavoritesMenu.GetAddress(id));
}
