// The records the loader and the retrieval server share: the proxy settings of every web request
// and the caller-owned record of one data file to keep current.
#pragma once

#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "interfaces/TProxySettings.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

class CWnd;

// Results of an update.
enum eFetchlinkUpdateResult : int {
    UPDATE_NOT_RUN = -1,
    UPDATE_UP_TO_DATE = 0,
    UPDATE_DONE = 1,
    UPDATE_RUNNING = 2,
    UPDATE_FAILED = 3,
};

// Owned by the caller, who keeps it alive until UM_FETCHDONE arrives: the server keeps a pointer.
struct stFetchlinkUpdateParams {
    int m_bRunInline = 0; // 1: the update runs on the caller's thread
    // Its IFetchlink slot holds the caller's second Fetchlink object, which downloads.
    CCOMContainer m_COMContainer;
    // COM on the thread that uses the container; undone after an inline update.
    CCoInitializer m_COMScope{TRUE, COINIT_APARTMENTTHREADED};
    stConnectionParams* m_pConnectionParams = nullptr;
    CString m_strDataFilePath;
    CString m_strSymbol;
    CWnd* m_pNotifyWnd = nullptr; // receives UM_FETCHDONE
    int m_nReserved = 0;
    int m_bIntraday = 0;
    int m_bMetaStock = 0;
    int m_bNeedsUpdate = 0;
    int m_bSpecialized = 0;
    CTime m_EndTime;      // 0: the expected time
    CTime m_LastDate;     // 0: no file or no data
    CTime m_ExpectedTime; // when the next bar is expected
    CTime m_StartTime;    // 0: the last date
    CTimeSpan m_BarInterval{86400};
    int m_nResult = UPDATE_NOT_RUN;
    int m_nSecurityType = -1; // -1 unknown
};
