// TPredictionFileRequest: a portfolio window's request for a new prediction file, posted to the
// main view, which hands it to the new-file wizard as the wizard's defaults and frees it after the
// file was made.
#pragma once

#include "platform/core/String.h"

struct TPredictionFileRequest {
    CString Name;
    CString Notes;
    CString DataLocation;
    CString Symbol;
    // 1 when the sender has already started the download of the data file.
    int DownloadStarted = 0;
    // The intraday interval in minutes; 0 for daily data.
    int IntradayInterval = 0;
};
