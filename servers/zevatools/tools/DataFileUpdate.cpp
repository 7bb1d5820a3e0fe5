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
    TDownloadJob* job = nullptr;
    if (!CreateFetchlinkObject(&job)) return 0;
    ITickerbook* tickerbook = mainContainer ? mainContainer->m_pTickerbook : nullptr;
    if (!tickerbook || !toolData) {
        DeleteFetchlinkObject(&job);
        return 0;
    }
    CCOMContainer& jobContainer = job->m_COMContainer;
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
    tickerbook->LinkDataProvider(kDataProviderType, kDataProviderModule, &jobContainer);

    // The server reads the settings while the call lasts: the job runs before it returns.
    stConnectionParams connection = progMngr ? progMngr->GetProxySettings() : stConnectionParams();
    int intraday = 0, minutes = 0;
    toolData->get_IsIntradayData(&intraday);
    toolData->get_IntervalPeriod(&minutes);
    job->m_strDataFilePath = path;
    job->m_strSymbol = symbol;
    job->m_bRunInline = 1;
    job->m_pConnectionParams = &connection;
    job->m_bIntraday = intraday ? 1 : 0;
    job->m_BarInterval = CTimeSpan(intraday ? static_cast<LONGLONG>(minutes) * 60 : kDailyBarSeconds);

    IFetchlink* fetchlink = jobContainer.m_pFetchlink;
    const BOOL updated = fetchlink->AutoUpdateDataFile(job) == S_OK && job->m_nResult == UPDATE_DONE;
    DeleteFetchlinkObject(&job);
    return updated ? 1 : 0;
}
