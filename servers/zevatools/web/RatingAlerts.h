// The rating tools' alerts: once per symbol and calendar day of the page, the held securities that
// received a rating change or reported earnings, and the strong long and short opportunities, in
// a message box of their own thread; and the report mail after a crash of a tool's background task.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"
#include "servers/zevatools/web/RatingToolState.h"

class CZEVAProgMngr;

// The tools' view identifiers of the alert's view switch.
constexpr DWORD kBrokerageRatingsView = 0x40007;
constexpr DWORD kEarningsAnalysisView = 0x50007;

// "A", "A and B", "A, B and C".
CString JoinAlertSymbols(const std::vector<CString>& symbols);
// The portfolio, long and short texts of the tool's kind for the symbols; empty for no symbols.
CString FormatPortfolioAlert(int kind, const std::vector<CString>& symbols);
CString FormatLongAlert(int kind, const std::vector<CString>& symbols);
CString FormatShortAlert(int kind, const std::vector<CString>& symbols);

// Where an alert goes: whether the tool is on screen, and the program manager through which the
// main view is asked to switch to the tool.
struct TRatingAlertHost {
    bool ToolShown = false;
    CZEVAProgMngr* ProgMngr = nullptr;
};

// After the last record retrieval of a refresh: the message of what is new, its symbols added to
// the alerted ones, and the alert shown. The message is returned (empty when nothing alerts).
CString BuildRatingAlerts(TRatingToolState& state, const TRatingAlertHost& host);
// Posts the view switch when the tool is hidden and the program wants it, then starts the alert
// thread. False when the thread could not start.
bool ShowRatingAlert(int kind, const CString& text, const TRatingAlertHost& host);
// The box, "ZEVA Tools" / "BRA-Alerts", 300 s countdown; one at a time in the process: an alert
// that comes while one is shown is dropped (false).
bool RatingAlertThread(const CString& text);
// Alert threads still running; tests wait for them.
int GetRunningRatingAlerts();

// The crash-report mail to the support address, on its own thread; nothing without an address.
// False when no mail went.
bool CriticalErrorReportThread(int kind, HWND parent);
// Starts it on a thread of its own.
void StartCriticalErrorReport(int kind, HWND parent);
