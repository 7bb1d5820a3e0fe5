// A usage event of the program: sent to the maker only while the user allows feedback, and kept
// in the application's key-information log either way.
#pragma once

#include <functional>

#include "foundation/net/UsageReport.h"
#include "platform/core/String.h"

class CZEVAProgMngr;

// fill describes the event in a fresh record (it runs once for the report and once for the log);
// the log line is logPrefix followed by the record's query, its "&" written "; ".
void ReportUsageEvent(CZEVAProgMngr* programManager, const std::function<void(TFeedbackInfo&)>& fill,
                      const CString& logPrefix);
