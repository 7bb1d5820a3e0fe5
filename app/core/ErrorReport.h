// The error report's pieces that stand apart from the application object: the texts of its blocks
// as functions of what they show, the crash report file of this run and the last, and the seams
// the report's tests replace (the connection probe, the restart).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// The framework's help ids of a failed message and of a failed command.
inline constexpr UINT kHelpInternalFailure = 61704;
inline constexpr UINT kHelpCommandFailure = 61705;
// The process's exit code after the report.
inline constexpr int kErrorReportExitCode = 3;
// The report of the last run's crash, offered at the next start (the error dialog's flags).
inline constexpr UINT kErrorReportPreviousRun = 1;
// The report of a run that has just ended on a fault, shown by the program that run started for
// it: the user may start the program again from it.
inline constexpr UINT kErrorReportJustEnded = 2;
// The argument that program is started with.
inline constexpr const char* kShowErrorReportSwitch = "/ErrorReport";

// The crash capture's report file in the user's state folder, and where the last run's goes.
inline constexpr const char* kCrashReportFileName = "ZEVA Crash Report.txt";
inline constexpr const char* kPreviousCrashReportFileName = "ZEVA Crash Report (Previous Run).txt";

// "%i:%i:%i:%i (Days:Hours:Min:Sec)" of a run time in seconds.
CString FormatRunTime(int64_t seconds);

// What the state block shows.
struct TCurrentState {
    BOOL HasMainWindow = FALSE;
    CString StartupStep; // without a main window: the step start-up was in
    int64_t RunSeconds = 0;
    CString StatusText; // the main frame's status text
    BOOL TrainingPrediction = FALSE;
    BOOL TrainingTrade = FALSE;
    int64_t TrainingSeconds = -1; // below 0: no training runs
    CString Symbol;
    CString TradeSystem;
    int Entries = 0;
    CString DataRange; // empty: too few entries or no dates
};
CString FormatCurrentStateText(const TCurrentState& state);

// The range of the loaded data for the state block: "%i Min. Intraday from %s to %s" or
// "EOD from %s to %s"; empty without times or with 10 entries or fewer.
CString FormatDataRange(BOOL intraday, int interval, const int64_t* times, int entries);

// "Current View:\t%s\r\n" and the views visited before it, newest first; empty without a view.
CString FormatViewHistoryText(const CString& currentView, const std::vector<CString>& visitedViews);

// The key-information block: "Key Information:\r\n%s", empty without lines.
CString FormatKeyInformationText(const CString& keyInformation);

// The machine's block: the system, the processors, the connection and data provider, the memory.
CString FormatSystemInfoText(const CString& dataProviderName);
// The connection probe of the system block (by default GetConnectionType); answers the previous.
using TConnectionProbe = std::function<BOOL(CString& text, BOOL nameFlag)>;
TConnectionProbe SetConnectionProbe(TConnectionProbe probe);

// The installed module a name of the report stands for: the program itself for "zeva.exe" or the
// program file's own name, else the file of that name in the module folder, a ".dll" name taking
// ".so". Empty for a name that holds a folder.
CString ResolveReportModulePath(const CString& moduleName);

// The tools server's task markers are cleared unless the failing module is the tools server's: a
// failure elsewhere is not theirs.
void ResetToolTaskMarkers(const CString& failingModule);

// The crash capture of this run: a non-empty report of the last run is moved aside, a new report
// file is opened in the user's state folder and handed to the crash capture. The text of the last
// run's report, empty when it ended without one.
CString OpenCrashReportFile();

// How the restart starts the program again (an argument vector, never a shell); null brings back
// StartProcess. Answers the previous starter.
using TRestartStarter = std::function<void(const std::vector<CString>& argv)>;
TRestartStarter SetRestartStarter(TRestartStarter starter);
void StartProgramAgain();
