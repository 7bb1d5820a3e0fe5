/*
 * Runs one download job for one data file and reports whether the file was updated. The overload
 * with a path and symbol reads the bar type from the tool's data and passes a request to the
 * other, which creates the job, gives it a retrieval server of its own, links the data providers,
 * fills in the request and runs it. The job lives only within that call, and each return after its
 * creation deletes it first.
 */
#include "servers/zevatools/tools/DataFileUpdate.h"

#include "foundation/base/SafeArray.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ServerCreation.h"
#include "interfaces/IData.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/ITickerbook.h"

namespace {

constexpr const char* kFetchlinkServerFile = "Fetchlink.dll";
constexpr int kDataProviderType = 1;
constexpr int kDataProviderModule = 0;
constexpr LONGLONG kDailyBarSeconds = 86400;

} // namespace

BOOL CreateFetchlinkObject(TDownloadJob** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL DeleteFetchlinkObject(TDownloadJob** pp)
{
    return pp ? SafeDelete(*pp) : TRUE;
}

int UpdateDataFileOnline(const CString& path, const CString& symbol, CCOMContainer* mainContainer,
                         IData* toolData, CZEVAProgMngr* progMngr, const CString& displayName)
{
    if (!toolData) return 0;
    TDataFileUpdate update;
    update.Path = path;
    update.Symbol = symbol;
    toolData->get_IsIntradayData(&update.Intraday);
    toolData->get_IntervalPeriod(&update.BarMinutes);
    return UpdateDataFileOnline(update, mainContainer, progMngr, displayName);
}

int UpdateDataFileOnline(TDataFileUpdate& update, CCOMContainer* mainContainer, CZEVAProgMngr* progMngr,
                         const CString& displayName)
{
    // Cleared first so that a reused request reports 0 on the early returns; NextUpdate is not
    // touched by those.
    update.Updated = 0;
    TDownloadJob* job = nullptr;
    if (!CreateFetchlinkObject(&job)) return 0;
    ITickerbook* tickerbook = mainContainer ? mainContainer->m_pTickerbook : nullptr;
    if (!tickerbook) {
        DeleteFetchlinkObject(&job);
        return 0;
    }
    CCOMContainer& jobContainer = job->m_COMContainer;
    // The creation below writes into this same pointer, so a reference already held is released
    // first or it would be lost.
    if (jobContainer.m_pFetchlink) {
        jobContainer.m_pFetchlink->Release();
        jobContainer.m_pFetchlink = nullptr;
    }
    // Creation by class through IUnknown, the creation-error handler and its one retry.
    const HRESULT created = CreateServerInstance(CLSID_Fetchlink, IID_IFetchlink,
                                                 reinterpret_cast<void**>(&jobContainer.m_pFetchlink),
                                                 kFetchlinkServerFile, displayName, &job->m_COMScope);
    if (FAILED(created) || !jobContainer.m_pFetchlink) {
        DeleteFetchlinkObject(&job);
        return 0;
    }
    // The providers are linked into the job's container before the update call that needs them.
    tickerbook->LinkDataProvider(kDataProviderType, kDataProviderModule, &jobContainer);

    // The server reads the settings while the call lasts: the job runs before it returns.
    stConnectionParams connection = progMngr ? progMngr->GetProxySettings() : stConnectionParams();
    const BOOL intraday = update.Intraday ? TRUE : FALSE;
    job->m_strDataFilePath = update.Path;
    job->m_strSymbol = update.Symbol;
    job->m_bRunInline = 1;
    // Points at a local variable, which is sound only because the job runs inline and is deleted
    // before this function returns.
    job->m_pConnectionParams = &connection;
    job->m_bIntraday = intraday ? 1 : 0;
    // The span is built from seconds: 5-minute bars give 300, daily bars 86400 whatever BarMinutes
    // says.
    job->m_BarInterval =
        CTimeSpan(intraday ? static_cast<LONGLONG>(update.BarMinutes) * 60 : kDailyBarSeconds);

    IFetchlink* fetchlink = jobContainer.m_pFetchlink;
    // Both the call and the job's own result must report success; S_OK alone does not count as an
    // update.
    update.Updated = fetchlink->AutoUpdateDataFile(job) == S_OK && job->m_nResult == UPDATE_DONE ? 1 : 0;
    // Copied whether or not the update succeeded, and before the job that holds it is deleted.
    update.NextUpdate = job->m_ExpectedTime;
    DeleteFetchlinkObject(&job);
    return update.Updated;
}
