// What the data retrieval program checks as it starts: the main program's data servers, which
// every download goes through, must be installed in a version that knows this program's calls.
#pragma once

#include "foundation/system/DesktopIntegration.h"
#include "platform/core/String.h"
#include "platform/core/wintypes.h"

namespace fdstartup {

constexpr double kLowestFetchlinkVersion = 3.03;
constexpr double kLowestIngestorVersion = 3.06;
constexpr const char* kFetchlinkFile = "Fetchlink.dll";
constexpr const char* kIngestorFile = "Ingestor.dll";
constexpr const char* kDownloadPath = "/Download.aspx";
constexpr const char* kUpdateSection = "SoftwareUpdate";
// The updater reads the numbered "QXAUFile" values of every key below the maker's.
constexpr const char* kUpdateEntry = "QXAUFile1";
constexpr const char* kUpdateFileName = "Fetchdesk;Fetch Desk";

} // namespace fdstartup

// The main program's download page on the maker's site; empty while no maker host is set.
CString GetFetchdeskDownloadPage();
// What the user is told when the servers are missing or too old.
CString GetMainProgramMissingMessage();
// TRUE when Fetchlink and Ingestor can be created (with one retry the creation-error handler may
// ask for) in at least their lowest versions; otherwise the message has been shown.
BOOL CheckMainProgramInstalled();
// Writes this program's software-update entry, then lets the updater install an update it has
// waiting (with the download page set first). An updater that is missing says nothing; the start
// goes on whatever it did.
void ApplyWaitingUpdate();
// The list's form is made of the suite's controls, which come with the program: each installed
// control module whose class the store does not name at its installed path is registered, so the
// form can be made on a home where the main program never ran. Cheap when they are: only the
// store is read.
void CheckFormControlsRegistered();

// The program's place on the desktop: "fetchdesk.desktop" starting programPath with the file
// opened, and the list files (*.fdk, told by their tag) as "application/x-fetchdesk-list".
TDesktopIntegration GetFetchdeskDesktopIntegration(const CString& programPath);
