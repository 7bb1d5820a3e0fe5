// Keeping a CSV price file current: whether a newer bar should exist than the file's last one,
// and the download and merge of what is missing, inline or on a worker thread.
#include <filesystem>
#include <memory>

#include "foundation/data/PriceDataFile.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileTypes.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/Bstr.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "servers/fetchlink/FetchlinkImp.h"
#include "servers/fetchlink/MergeCsvDataFiles.h"

namespace {

constexpr int kDailyUpdateEntries = 3500;
constexpr int kIntradayUpdateEntries = 10000;
constexpr int kLoadEntries = 100;
constexpr int kFloatDataType = 10;
const CTimeSpan kDailyGrace(0, 0, 15, 0);

BOOL FileExists(const CString& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path.GetString()), error);
}

BOOL FolderExists(const CString& path)
{
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(path.GetString()), error);
}

void PostUpdateDone(stFetchlinkUpdateParams* params, BOOL result)
{
    const HWND hwnd = params->m_pNotifyWnd ? params->m_pNotifyWnd->GetSafeHwnd() : nullptr;
    if (hwnd) PostMessage(hwnd, UM_FETCHDONE, static_cast<WPARAM>(result), reinterpret_cast<LPARAM>(params));
}

UINT AutoUpdateThread(LPVOID param)
{
    InstallExceptionTranslator("Fetchlink.dll (Auto Update Data File)");
    auto* params = static_cast<stFetchlinkUpdateParams*>(param);
    // The receiver of the message releases the container.
    PostUpdateDone(params, RunAutoUpdate(params));
    return 0;
}

} // namespace

void ResetUpdateResult(stFetchlinkUpdateParams* params)
{
    params->m_bNeedsUpdate = 0;
    params->m_bMetaStock = 0;
    params->m_bSpecialized = 0;
    params->m_nResult = UPDATE_NOT_RUN;
    params->m_EndTime = CTime();
    params->m_LastDate = CTime();
    params->m_ExpectedTime = CTime();
    params->m_StartTime = CTime();
}

BOOL CFetchlinkImp::FillRecordFromFile(stFetchlinkUpdateParams* params, BOOL checkExistence)
{
    if (!params) return FALSE;
    ResetUpdateResult(params);
    if (checkExistence && !FileExists(params->m_strDataFilePath)) return TRUE;

    CPriceDataFile file;
    if (!file.CreateServers()) return FALSE;
    file.m_pIngestor->put_ShowMessages(0);
    BOOL loaded = FALSE;
    try {
        loaded = file.Load(params->m_pConnectionParams, kFloatDataType, params->m_strDataFilePath,
                           params->m_strSymbol, kLoadEntries);
    } catch (const std::exception&) {
        loaded = FALSE;
    }
    if (loaded && file.GetEntries() > 0) {
        LONGLONG last = 0;
        file.m_pData->LastDate(&last);
        params->m_LastDate = CTime(last);
        int value = 0;
        file.m_pData->get_IsMetaStockData(&value);
        params->m_bMetaStock = value;
        value = -1;
        file.m_pData->get_SecurityType(&value);
        params->m_nSecurityType = value;
        value = 0;
        file.m_pData->get_SpecializedData(&value);
        params->m_bSpecialized = value;
        value = 0;
        file.m_pData->get_IsIntradayData(&value);
        params->m_bIntraday = value;
        int minutes = 0;
        file.m_pData->get_IntervalPeriod(&minutes);
        params->m_BarInterval = params->m_bIntraday ? CTimeSpan(0, 0, minutes, 0) : CTimeSpan(1, 0, 0, 0);
    }
    file.ReleaseAll();
    return loaded;
}

BOOL CFetchlinkImp::DoesDataNeedUpdating(stFetchlinkUpdateParams* params)
{
    if (!params) return FALSE;
    const CString& path = params->m_strDataFilePath;
    if (GetFileTypeFromExtension(path, TRUE) != 0) {
        params->m_bSpecialized = 1;
        params->m_bNeedsUpdate = 0;
        return TRUE;
    }
    CString folder = GetFolderFromPath(path);
    if (folder.GetLength() > 4 && (folder.Right(1) == "\\" || folder.Right(1) == "/"))
        folder = folder.Left(folder.GetLength() - 1);
    if (!folder.IsEmpty() && !FolderExists(folder) && !CreateFolderPath(folder)) {
        // Nothing could be written there.
        params->m_bSpecialized = 1;
        params->m_bNeedsUpdate = 0;
        return TRUE;
    }
    if (FileExists(path))
        FillRecordFromFile(params, FALSE);
    else
        params->m_LastDate = CTime();

    if (params->m_bMetaStock || (params->m_bSpecialized && !params->m_bIntraday)) {
        params->m_bNeedsUpdate = 0;
        return TRUE;
    }
    if (params->m_LastDate.GetTime() == 0) {
        params->m_bNeedsUpdate = 1;
        return TRUE;
    }

    const CTime now = CTime::GetCurrentTime();
    // A daily record may carry an interval of 0: it is one day.
    const CTimeSpan interval = params->m_bIntraday && params->m_BarInterval.GetTotalSeconds() > 0
                                   ? params->m_BarInterval
                                   : CTimeSpan(1, 0, 0, 0);
    CMarketTimeFrame frame(CTimeEx(now), interval);
    frame.m_bFuturesForex = params->m_nSecurityType == 3 || params->m_nSecurityType == 4;
    frame.m_MarketID = GetMarketFromSymbol(GetFileNameFromPath(path));
    const BOOL stepping = frame.m_bFuturesForex;
    auto previous = [&] { return stepping ? StepToPreviousBarTime(&frame) : GetPreviousBarTime(&frame); };

    CTime latest = previous();
    frame.m_Time = CTimeEx(latest);
    CTime expected = stepping ? StepToNextBarTime(&frame) : GetNextBarTime(&frame);
    CTime last = params->m_LastDate;
    if (!params->m_bIntraday && expected + kDailyGrace > now) expected += kDailyGrace;
    if (frame.m_MarketID == 0 && params->m_bIntraday) {
        CMarketTimeFrame today(CTimeEx(now), interval);
        if (latest == GetTradingDayClose(&today)) {
            frame.m_Time = CTimeEx(latest);
            latest = previous();
        }
    }
    if (frame.m_MarketID == 0 && !params->m_bIntraday) {
        const CTimeSpan offset = GetMarketTimeOffset();
        last = GetMarketCloseOnDate(&frame, last, &offset);
        params->m_LastDate = last;
    }
    params->m_ExpectedTime = expected;
    params->m_bNeedsUpdate = latest > last || (expected < now && expected > last);
    return TRUE;
}

BOOL CFetchlinkImp::AutoUpdateDataFile(stFetchlinkUpdateParams* params)
{
    if (!params) return FALSE;
    if (params->m_strDataFilePath.IsEmpty()) {
        ResetUpdateResult(params);
        params->m_nResult = UPDATE_FAILED;
        return FALSE;
    }
    DoesDataNeedUpdating(params);
    if (!params->m_bNeedsUpdate) {
        params->m_nResult = UPDATE_UP_TO_DATE;
        return TRUE;
    }
    TOnlineCheck check;
    check.m_bQueryOnly = 1;
    check.m_nSetMode = -1;
    CheckOnlineStatus(&check);
    if (check.m_bOffline) {
        ResetUpdateResult(params);
        params->m_nResult = UPDATE_FAILED;
        return FALSE;
    }

    params->m_nResult = UPDATE_RUNNING;
    if (params->m_bRunInline) {
        const BOOL result = RunAutoUpdate(params);
        params->m_COMContainer.ReleaseAll();
        params->m_COMScope.Uninitialize();
        PostUpdateDone(params, result);
        return result;
    }
    if (!BeginThreadWithAffinity(&AutoUpdateThread, params, THREAD_PRIORITY_BELOW_NORMAL)) {
        params->m_nResult = UPDATE_FAILED;
        return FALSE;
    }
    return TRUE;
}

BOOL RunAutoUpdate(stFetchlinkUpdateParams* params)
{
    IFetchlink* fetchlink = params->m_COMContainer.m_pFetchlink;
    if (!fetchlink) {
        params->m_nResult = UPDATE_FAILED;
        return FALSE;
    }
    const CString& path = params->m_strDataFilePath;
    const BOOL hasLastDate = params->m_LastDate.GetTime() != 0;
    const int entries = hasLastDate ? 0 : params->m_bIntraday ? kIntradayUpdateEntries : kDailyUpdateEntries;
    const CString target = hasLastDate ? GetFolderFromPath(path) + "TMP_" + GetFileNameFromPath(path) : path;
    BOOL ok = FALSE;
    try {
        ok = fetchlink->Initialize(nullptr, entries, PROVIDER_IQFEED, CComBSTR(target), params) == S_OK &&
             fetchlink->RetrieveDataNow() == S_OK;
        if (hasLastDate) {
            if (ok) ok = MergeCsvDataFiles(path, target, params->m_bIntraday) == MERGE_DONE;
            DeleteFileRetry(target, 3, 500, FALSE);
        }
    } catch (...) {
        ok = FALSE;
    }
    params->m_nResult = ok ? UPDATE_DONE : UPDATE_FAILED;
    return ok;
}
