// TPortfolioMessage: a message about an investment on its way to the portfolio, which logs it
// into the current group's log and shows it (CPortfolio::ShowInvestmentMessage).
#pragma once

#include "platform/core/String.h"
#include "portfolio/LogFile.h"

struct TPortfolioMessage {
    CString Text;
    // Empty: a modal box; else the name under which the box remembers the user's answer.
    CString RememberName;
    CString PredictionFile;
    CString Symbol;
    int EntryType = kLogInformation;
    int IncludeFileName = 1;
    int LogOnly = 0;
    // 0 shown when not logged, 1 shown when not log-only, other values never shown unlogged.
    int ShowPolicy = 0;
    UINT Style = 0;
};
