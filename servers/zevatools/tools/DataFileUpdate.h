// Bringing one data file up to date before a tool analyses it: a short-lived download job handed to
// the retrieval server, which runs it at once on the calling thread. The pre-screener's worker and
// the chart tool's update thread use it.
#pragma once

#include "foundation/system/COMContainer.h"
#include "platform/core/String.h"
#include "portfolio/PortfolioInvestment.h"

struct IData;
class CZEVAProgMngr;

// A job into an empty pointer; 0 when the pointer was set or construction failed.
BOOL CreateFetchlinkObject(TDownloadJob** pp);
// Frees the job and empties the pointer; 0 only when its destruction raised.
BOOL DeleteFetchlinkObject(TDownloadJob** pp);

// One update's request and what the retrieval server answered.
struct TDataFileUpdate {
    CString Path;
    CString Symbol;
    int Intraday = 0;
    int BarMinutes = 0;
    // 1 when the file was updated; the time the server expects the next bar (0: none given).
    int Updated = 0;
    CTime NextUpdate;
};

// Updates the request's file through a retrieval server made for the job (below); 1 when updated.
int UpdateDataFileOnline(TDataFileUpdate& update, CCOMContainer* mainContainer, CZEVAProgMngr* progMngr,
                         const CString& displayName);

// Updates the data file of the symbol through a retrieval server made for the job, its data
// providers linked in by the main program's security data object. The intraday flag and bar
// interval come from the tool's loaded series. A failed creation goes to the creation-error
// handler under the display name, which may ask for one retry. 1 when the file was updated; 0
// when the server was missing, failed, found the file current or handed the job on.
int UpdateDataFileOnline(const CString& path, const CString& symbol, CCOMContainer* mainContainer,
                         IData* toolData, CZEVAProgMngr* progMngr, const CString& displayName);
