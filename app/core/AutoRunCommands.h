// The start-up options on the program's command line: a file to open (or the word "LastFile"),
// a run option ("/run<n>") that makes the main view train as soon as the file is loaded, and the
// word "debug" that switches the debug tracer on. The autostart entry writes them as
// `ZEVA <file> /run<n>`.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/module/CommandLineInfo.h"

class CZEVAProgMngr;

// Run modes: which systems an auto-run trains.
enum eAutoRunMode {
    eAutoRunNone = 0,
    eAutoRunBoth = 1,
    eAutoRunPredictionSystem = 2,
    eAutoRunTradeSystem = 3,
};

// What the command line asked of the main view; the application object keeps it.
struct TAutoRunState {
    int m_bAutoRunActive = 0;  // 1 while an auto-run training waits for the main view
    int m_nAutoRunMode = 1;    // eAutoRunMode, or any other number given
    int m_bStartFileGiven = 0; // 1 when a file is to be opened at start
};

// The profile values the command line consults.
struct TStartupProfile {
    int ReloadLastFile = 0;    // "Settings"/"ReloadLastFile"
    CString LastPortfolioFile; // "Open"/"PortfolioName"
};

// Reads them from the application's profile.
TStartupProfile ReadStartupProfile();

// The command line as one text, the way the Run entry wrote it: the first argument in double
// quotes unless it is "debug" or a run option, then the others, each after a blank.
CString BuildRawCommandLine(const std::vector<CString>& arguments);

// Reads the raw command line: the file to open becomes cmd's shell command (a file that is not
// there, or none, leaves a new document), and the run option sets the auto-run state. With
// crashGuardFired (the previous start did not finish) only "debug" is honoured: the file and the
// run option that may have broken that start are not taken again. The state's start-file flag
// ends up telling whether cmd opens a file.
void ProcessAutoRunCommands(const CString& rawCommandLine, CCommandLineInfo& cmd, TAutoRunState& state,
                            const TStartupProfile& profile, bool crashGuardFired);

// After a failed start or a failed shell command: the start-up file is dropped (cmd, when given,
// makes a new document), "ReloadLastFile" is switched off and no auto-run waits. A raw command
// line of one character is emptied and the auto-run settings (and with them the autostart entry)
// are reset.
void ClearStartupOptions(CString& rawCommandLine, CCommandLineInfo* cmd, TAutoRunState& state,
                         CZEVAProgMngr& manager);
