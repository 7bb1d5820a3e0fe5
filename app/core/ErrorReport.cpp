// The error report: what the program was doing when an exception escaped a window procedure, the
// machine it ran on and the exception's own sections, shown in the program-error dialog before
// the process ends; and the crash report a processor fault of the last run left behind.
#include "app/core/ErrorReport.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/core/CoreDialogs.h"
#include "app/core/MainFrame.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "foundation/base/EnumNames.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/MainViewQuery.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CrashReport.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/SystemInfo.h"
#include "foundation/system/TaskCrashChecker.h"
#include "foundation/time/MarketCalendar.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Clock.h"
#include "platform/core/Com.h"
#include "platform/core/Crash.h"
#include "platform/core/Process.h"
#include "platform/core/SpecialFolders.h"
#include "platform/core/Time.h"
#include "platform/core/WinMessages.h"

namespace {

constexpr const char* kDateTimeFormat = "%m/%d/%Y %H:%M:%S";
constexpr const char* kToolsServerModule = "ZEVATools";
// Kept in lower case, since IsProgramModule lowers the name before it compares.
constexpr const char* kProgramModule = "zeva.exe";
// Data ranges are only worth telling for more entries than this.
constexpr int kRangeMinimumEntries = 10;
// The texts of the framework's help ids, for an exception that has none of its own.
constexpr const char* kInternalFailureText = "Internal application error.";
constexpr const char* kCommandFailureText = "Command failed.";

// Guards the two replaceable functions below. Their callers copy the function under the lock and
// call it after letting go, so a replacement may itself call the setters without a deadlock.
std::mutex g_seamLock;
TConnectionProbe g_connectionProbe;
TRestartStarter g_restartStarter;

BOOL ProbeConnection(CString& text, BOOL nameFlag)
{
    TConnectionProbe probe;
    {
        std::lock_guard hold(g_seamLock);
        probe = g_connectionProbe;
    }
    // The text of a replacement is used as it stands, so it must bring its own leading tab;
    // FormatSystemInfoText puts nothing between the label and this text.
    if (probe) return probe(text, nameFlag);
    // The connection's words stand after a tab, as every other value of the block.
    const BOOL connected = GetConnectionType(text, nameFlag);
    if (!text.IsEmpty()) text = "\t" + text;
    return connected;
}

CString FormatTime(int64_t time)
{
    return CTime(static_cast<__time64_t>(time)).Format(kDateTimeFormat);
}

// The file name without its type, lower case: how the report compares module names.
CString ModuleStem(const CString& name)
{
    CString stem = GetFileNameFromPath(name);
    // "ZEVATools.dll" becomes "zevatools"; a dot in first place is kept as part of the name.
    const int dot = stem.ReverseFind('.');
    if (dot > 0) stem = stem.Left(dot);
    stem.MakeLower();
    return stem;
}

bool IsModule(const CString& name, const char* module)
{
    return !name.IsEmpty() && ModuleStem(name) == ModuleStem(module);
}

// The program itself: "zeva.exe", or the file name the running program has.
bool IsProgramModule(const CString& name)
{
    if (name.IsEmpty()) return false;
    CString lower = name;
    lower.MakeLower();
    return lower == kProgramModule || name == GetFileNameFromPath(GetProgramFile());
}

// The module that holds the failing address, as a file name; empty when none is known.
CString FaultModuleName(const CExceptionExt* ext)
{
    if (!ext) return CString();
    const CString path = ext->GetFaultModule();
    // "Unknown" counts as no module, so the report leaves out the module lines and
    // ReportFatalException doesn't take the fault for the program's own.
    return path.IsEmpty() || path == "Unknown" ? CString() : GetFileNameFromPath(path);
}

// The exception's stack words, with every word that is no address inside a module zeroed, as the
// crash capture writes them: nothing from the stack's data leaves the machine.
CString FilteredStackDump(const CExceptionExt* ext)
{
    const EXCEPTION_POINTERS* pointers = ext ? ext->GetExceptionPointers() : nullptr;
    // The dump runs from the captured stack pointer to the stack base, so without a context there
    // is nothing to write.
    if (!pointers || !pointers->ContextRecord) return CString();
    const CONTEXT& c = *pointers->ContextRecord;
    CStringReportSink out;
    WriteStackDump(out, static_cast<uintptr_t>(c.Rsp), static_cast<uintptr_t>(c.StackBase), true);
    return out.GetText();
}

// A block's text, or nothing when building it failed: the report goes on with what it has.
template <class Build> CString Guarded(Build build)
{
    try {
        return build();
    } catch (...) {
        return CString();
    }
}

CString WithBreak(const CString& block, const char* tail)
{
    // An empty block gets no tail, so blocks left out leave no stray blank lines.
    return block.IsEmpty() ? block : block + tail;
}

// The message of an exception that is shown rather than reported.
CString ShownText(const CException* e, UINT helpId)
{
    CString text = e ? e->GetErrorText() : CString();
    if (text.IsEmpty()) text = helpId == kHelpCommandFailure ? kCommandFailureText : kInternalFailureText;
    return text;
}

// The window procedures' exceptions go to the program's application.
LRESULT RouteWndProcException(CException* e, const MSG* msg)
{
    CZEVAApp* app = GetZEVAApp();
    return app ? app->ProcessWndProcException(e, msg) : 0;
}

// Stays open while the crash capture may write to it; OpenCrashReportFile closes it after a newer
// file has taken its place. -1 means none is open.
int g_crashReportFd = -1;

} // namespace

// ---- the blocks as texts ----------------------------------------------------------------------------

CString FormatRunTime(int64_t seconds)
{
    // A clock set back can make the span negative; it is then shown as zero.
    if (seconds < 0) seconds = 0;
    CString text;
    // Each part is the total in its unit less what the larger units hold: 93784 seconds are 1 day,
    // 26 - 24 = 2 hours, 1563 - 1560 = 3 minutes and 4 seconds, shown as 1:2:3:4.
    text.Format("%i:%i:%i:%i (Days:Hours:Min:Sec)", static_cast<int>(seconds / 86400),
                static_cast<int>(seconds / 3600 - 24 * (seconds / 86400)),
                static_cast<int>(seconds / 60 - 60 * (seconds / 3600)),
                static_cast<int>(seconds - 60 * (seconds / 60)));
    return text;
}

CString FormatCurrentStateText(const TCurrentState& state)
{
    const CString runTime = FormatRunTime(state.RunSeconds);
    CString out;
    // Before the main window exists the text holds just the run time and the startup step, and the
    // other fields aren't read.
    if (!state.HasMainWindow) {
        out.Format("Total Runtime:\t%s\r\nCurrent Status:\t%s\r\n", runTime.GetString(),
                   state.StartupStep.IsEmpty() ? "Starting" : state.StartupStep.GetString());
        return out;
    }
    static const char* const kTraining[] = {"", "Training Prediction System", "Training Trade System",
                                            "Training Prediction System and Trade System"};
    // Prediction training counts 1 and trade training 2, so 0 is the empty text and 3 the one that
    // names both.
    const char* training = kTraining[(state.TrainingPrediction ? 1 : 0) + (state.TrainingTrade ? 2 : 0)];
    CString status = state.StatusText;
    CString suffix;
    // A status that already speaks of training has that word replaced by the full wording; another
    // status keeps its text and gets a suffix, as in "Ready (and Training Trade System)".
    if (status.Find("Training") >= 0) {
        if (*training) status.Replace("Training", training);
    } else if (*training) {
        suffix.Format(" (and %s)", training);
    }
    CString trainingTime;
    if (state.TrainingSeconds >= 0)
        trainingTime.Format("Training Runtime:\t%s\r\n", FormatRunTime(state.TrainingSeconds).GetString());
    out.Format("Total Runtime:\t%s\r\nCurrent Status:\t%s%s\r\n%s", runTime.GetString(), status.GetString(),
               suffix.GetString(), trainingTime.GetString());
    CString line;
    if (!state.Symbol.IsEmpty()) out += "Current Symbol:\t" + state.Symbol + "\r\n";
    if (!state.TradeSystem.IsEmpty()) out += "Trade System:\t" + state.TradeSystem + "\r\n";
    if (state.Entries > 0) {
        line.Format("Data Entries:\t%i\r\n", state.Entries);
        out += line;
    }
    // The extra line break ends the whole block, because BuildErrorReport adds no separator of its
    // own after the state block.
    if (!state.DataRange.IsEmpty()) out += "Data Interval:\t" + state.DataRange + "\r\n\r\n";
    return out;
}

CString FormatDataRange(BOOL intraday, int interval, const int64_t* times, int entries)
{
    CString range;
    // Ten entries or fewer give no range, eleven do. The caller must supply as many times as it
    // states entries, because the last one is read by index.
    if (!times || entries <= kRangeMinimumEntries) return range;
    const CString first = FormatTime(times[0]);
    const CString last = FormatTime(times[entries - 1]);
    if (intraday == 1)
        range.Format("%i Min. Intraday from %s to %s", interval, first.GetString(), last.GetString());
    else
        range.Format("EOD from %s to %s", first.GetString(), last.GetString());
    return range;
}

CString FormatViewHistoryText(const CString& currentView, const std::vector<CString>& visitedViews)
{
    CString out;
    if (currentView.IsEmpty()) return out;
    if (visitedViews.empty()) {
        out.Format("Current View:\t%s\r\n", currentView.GetString());
        return out;
    }
    CString list = "\t";
    // Walks from the end of the vector to its start. Each entry ends with a line break and the
    // tabs that indent the next one; for visits A, B the list is tab, B, break, three tabs, A,
    // break, and three more tabs that TrimRight then removes.
    for (auto it = visitedViews.rbegin(); it != visitedViews.rend(); ++it)
        list += *it + "\r\n\t\t\t";
    list.TrimRight('\t');
    out.Format("Current View:\t%s\r\nVisited Views:%s", currentView.GetString(), list.GetString());
    return out;
}

CString FormatKeyInformationText(const CString& keyInformation)
{
    return keyInformation.IsEmpty() ? CString() : "Key Information:\r\n" + keyInformation;
}

TConnectionProbe SetConnectionProbe(TConnectionProbe probe)
{
    std::lock_guard hold(g_seamLock);
    // After the swap the parameter holds the former probe, which is returned so that the caller
    // can put it back later; setting an empty probe brings back the built-in query.
    std::swap(g_connectionProbe, probe);
    return probe;
}

CString FormatSystemInfoText(const CString& dataProviderName)
{
    CString out;
    const int processors = std::max(1, GetProcessorCount());
    CString cpus, line;
    cpus.Format("Installed CPUs:\t%i\r\n", processors);
    if (processors > 1) {
        for (int i = 0; i < processors; ++i) {
            line.Format("\tCPU %i:\t%s @ %0.0f MHz\r\n", i + 1, GetProcessorNameString(i).GetString(),
                        GetProcessorSpeed(1, i));
            cpus += line;
        }
    } else {
        line.Format("\tCPU:\t%s @ %0.0f MHz\r\n", GetProcessorNameString(0).GetString(),
                    GetProcessorSpeed(1, 0));
        cpus += line;
    }

    CString online;
    try {
        CString connection;
        // The connection line appears only when a connection is reported and described; the
        // provider line doesn't depend on it.
        if (ProbeConnection(connection, TRUE) && !connection.IsEmpty())
            online.Format("Online Connection:%s\r\n", connection.GetString());
        line.Format("Data Provider:\t%s\r\n", dataProviderName.GetString());
        online += line;
    } catch (...) {
        // A failure drops both lines together, so no half-built text reaches the report.
        online.Empty();
    }

    ULONGLONG totalPhysical = 0, availablePhysical = 0, totalPaging = 0, availablePaging = 0,
              totalVirtual = 0, availableVirtual = 0;
    GetMemoryStatus(1, &totalPhysical, &availablePhysical, &totalPaging, &availablePaging, &totalVirtual,
                    &availableVirtual);
    auto size = [](ULONGLONG value) { return FormatDoubleWithCommas(static_cast<double>(value), 0, FALSE); };
    out.Format("Operating System:\t%s\r\n%s%sTot Phys Mem:\t%s MB\r\nAvail Phys Mem:\t%s MB\r\nTot Paging "
               "Mem:\t%s MB\r\nAvail Paging Mem:\t%s MB\r\n",
               GetOSDescription().GetString(), cpus.GetString(), online.GetString(),
               size(totalPhysical).GetString(), size(availablePhysical).GetString(),
               size(totalPaging).GetString(), size(availablePaging).GetString());
    return out;
}

CString ResolveReportModulePath(const CString& moduleName)
{
    // Accepts bare file names only: a separator or a dot folder could lead out of the module
    // folder, so such a name gives an empty path.
    if (moduleName.IsEmpty() || moduleName.Find('/') >= 0 || moduleName.Find('\\') >= 0 ||
        moduleName == "." || moduleName == "..")
        return CString();
    if (IsProgramModule(moduleName)) return GetProgramFile();
    CString file = moduleName;
    CString lower = file;
    lower.MakeLower();
    // Module names may carry the Windows type: "ZEVATools.dll" is looked up as "ZEVATools.so". The
    // test ignores case, and a bare ".dll" is left alone.
    if (lower.GetLength() > 4 && lower.Right(4) == ".dll") file = file.Left(file.GetLength() - 4) + ".so";
    CString folder = GetComModuleFolder();
    if (!folder.IsEmpty() && folder.Right(1) != "/") folder += "/";
    return folder + file;
}

void ResetToolTaskMarkers(const CString& failingModule)
{
    // A fault inside ZEVATools leaves the two markers in place. A fault elsewhere, or one whose
    // module is unknown, ends both of them.
    if (IsModule(failingModule, kToolsServerModule)) return;
    CTaskCrashChecker(CTaskCrashChecker::kBrokerageRatingsAnalysis).End();
    CTaskCrashChecker(CTaskCrashChecker::kEarningsAnalysis).End();
}

// ---- the crash report file and the restart --------------------------------------------------------

CString OpenCrashReportFile()
{
    const CString folder = GetUserStateFolder();
    CreateFolderPath(folder);
    const CString current = folder + kCrashReportFileName;
    const CString previous = folder + kPreviousCrashReportFileName;
    CString lastRun;
    {
        // The old text is read before the open below truncates the file.
        std::ifstream in(current.GetString(), std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        lastRun = CString(text.str());
    }
    // The last run's report stays readable beside the new one, replacing an older one.
    if (!lastRun.IsEmpty() && ::rename(current, previous) != 0) lastRun.Empty();
    // Mode 0600 keeps the report to its owner, and O_CLOEXEC keeps the descriptor out of a program
    // started from this one.
    const int fd = ::open(current, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // The capture gets the new descriptor before the old one is closed, so it doesn't hold a
        // closed one in between. If the open failed, the former file stays in use.
        SetCrashReportFile(fd);
        if (g_crashReportFd >= 0) ::close(g_crashReportFd);
        g_crashReportFd = fd;
    }
    return lastRun;
}

TRestartStarter SetRestartStarter(TRestartStarter starter)
{
    std::lock_guard hold(g_seamLock);
    std::swap(g_restartStarter, starter);
    return starter;
}

void StartProgramAgain()
{
    TRestartStarter starter;
    {
        std::lock_guard hold(g_seamLock);
        starter = g_restartStarter;
    }
    const std::vector<CString> argv{GetProgramFile()};
    // Without a known program path there is nothing to start, and a replacement starter isn't
    // called either.
    if (argv[0].IsEmpty()) return;
    if (starter)
        starter(argv);
    else
        StartProcess(argv);
}

// ---- the dialog seam's stand-in ------------------------------------------------------------------------

BOOL ICoreDialogs::RunProgramErrorDialog(const CString& report, const TEmailSettings*, const CString&,
                                         UINT flags, CWnd*)
{
    // This version offers no choice: it saves the report to a file in the user's state folder,
    // names the file in a message box and answers FALSE, so the program isn't started again. A
    // later report overwrites the file.
    const CString path = GetUserStateFolder() + "ZEVA Error Report.txt";
    CreateFolderPath(GetUserStateFolder());
    BOOL written = FALSE;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        written =
            CrashWriteAll(fd, report.GetString(), static_cast<size_t>(report.GetLength())) ? TRUE : FALSE;
        // The close stands first so that it runs even after a failed write; its own failure also
        // counts, as some write errors show up only then.
        written = ::close(fd) == 0 && written;
    }
    CString text;
    if (written)
        text.Format("%s\nThe error report was written to\n%s",
                    flags & kErrorReportPreviousRun ? "ZEVA ended unexpectedly the last time it ran."
                                                    : "ZEVA has encountered a problem and needs to close.",
                    path.GetString());
    else
        text = "ZEVA has encountered a problem and could not write its error report.";
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    return FALSE;
}

// ---- the application's report --------------------------------------------------------------------------

BOOL CZEVAApp::GetModuleVersion(const CString& moduleFileName, double* version)
{
    // Set first, so that a caller sees 0 after a failure; the pointer may be null when only the
    // answer matters.
    if (version) *version = 0;
    const CString path = ResolveReportModulePath(moduleFileName);
    DWORD high = 0, low = 0;
    if (path.IsEmpty() || !GetFileVersion(path, &high, &low)) return FALSE;
    // The upper word is the whole part and the lower word the hundredths: a high value of
    // 0x00050019 gives 5 + 25 / 100 = 5.25.
    if (version) *version = HIWORD(high) + LOWORD(high) / 100.0;
    return TRUE;
}

void CZEVAApp::FormatModuleInfo(CString& out, const CString& moduleName, const CString& callerName)
{
    // Read once, so that the local and the New York time name the same moment.
    const CTime now(QxNow());
    CString instance;
    if (m_bOtherInstanceRunning == 1) instance.Format("Instance Index:\t%i\r\n", m_nInstanceIndex);
    CString module;
    if (!moduleName.IsEmpty()) {
        double version = 0;
        if (GetModuleVersion(moduleName, &version) && version > 0)
            module.Format("Module:\t\t%s\r\nModule Version:\t%0.2f\r\n", moduleName.GetString(), version);
        else
            module.Format("Module:\t\t%s\r\n", moduleName.GetString());
    }
    CString caller;
    if (!callerName.IsEmpty()) caller.Format("Caller:\t\t%s\r\n", callerName.GetString());
    out.Format("Date/Time:\t\t%s\r\nNY "
               "Date/Time:\t%s\r\n%sProgram:\t\t%s\r\n%sFilename:\t\t%s\r\nVersion:\t\t%s\r\n%s%s",
               now.Format(kDateTimeFormat).GetString(),
               ApplyMarketTimeOffset(now).Format(kDateTimeFormat).GetString(), "", m_strAppName.GetString(),
               instance.GetString(), m_strExePath.GetString(), m_strVersion.GetString(), module.GetString(),
               caller.GetString());
}

void CZEVAApp::FormatCurrentState(CString& out)
{
    TCurrentState state;
    state.RunSeconds = QxNow() - m_tStart;
    CMainFrame* frame = GetMainFrame();
    state.HasMainWindow = frame && frame->m_hWnd;
    // Returns before the code below uses the frame, which may be null here.
    if (!state.HasMainWindow) {
        state.StartupStep = m_strStartupStep.GetName();
        out = FormatCurrentStateText(state);
        return;
    }
    if (frame->m_wndStatusBar.m_hWnd) state.StatusText = frame->m_wndStatusBar.GetPaneText(0);
    if (m_pCOMContainer) m_pCOMContainer->ReadSymbol(state.Symbol);
    if (CWnd* view = m_pDocument ? m_pDocument->GetFirstView() : nullptr; view && view->m_hWnd) {
        int prediction = 0, trade = 0;
        // SendMessage returns after the view has handled the query, so the addresses of the locals
        // stay valid throughout; a view that doesn't answer leaves them 0, which reads as not
        // training.
        view->SendMessage(UM_QUERYSTATE, kQueryPredictionTraining, reinterpret_cast<LPARAM>(&prediction));
        view->SendMessage(UM_QUERYSTATE, kQueryTradeTraining, reinterpret_cast<LPARAM>(&trade));
        state.TrainingPrediction = prediction != 0;
        state.TrainingTrade = trade != 0;
    }
    if (m_pDocument) state.TradeSystem = GetTradeSystemTypeName(m_pDocument->GetTradeSystemType(), CString());
    if (m_tTrainingStart != 0) state.TrainingSeconds = QxNow() - m_tTrainingStart;
    if (ITickerbook* data = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr) {
        int entries = 0;
        if (SUCCEEDED(data->get_Entries(&entries))) state.Entries = entries;
        LONG intraday = 0;
        int interval = 0;
        LONGLONG* times = nullptr;
        data->get_IsIntradayData(&intraday);
        data->get_IntradayInterval(&interval);
        if (intraday == 1) data->get_TimePtr(&times);
        // Intraday data is asked for its times first; the dates serve for end-of-day data and when
        // no times came back. If both are missing, FormatDataRange gets null and yields no range.
        if (!times) data->get_DatesPtr(&times);
        state.DataRange = FormatDataRange(intraday == 1, interval, times, state.Entries);
    }
    out = FormatCurrentStateText(state);
}

void CZEVAApp::FormatViewHistory(CString& out) const
{
    out = FormatViewHistoryText(m_strCurrentView, m_visitedViews);
}

void CZEVAApp::GetSystemInfoText(CString& out)
{
    CString provider;
    try {
        if (m_pProgMngr) provider = GetDataSourceName(m_pProgMngr->m_nDataProvider);
    } catch (...) {
        provider.Empty();
    }
    out = FormatSystemInfoText(provider);
}

CString CZEVAApp::BuildErrorReport(CException* e)
{
    // Null for a plain exception, which carries no task, registers or stack; those blocks then
    // stay empty and the report still has the rest.
    const auto* ext = dynamic_cast<const CExceptionExt*>(e);
    const CString task = ext ? ext->GetTaskName() : CString();
    const CString module = Guarded([&] { return FaultModuleName(ext); });

    const CString moduleBlock = Guarded([&] {
        CString text;
        FormatModuleInfo(text, module, task);
        return text;
    });
    const CString exceptionBlock = Guarded([&] { return ext ? ext->GetExceptionLines() : CString(); });
    const CString stateBlock = Guarded([&] {
        CString text;
        FormatCurrentState(text);
        return text;
    });
    const CString viewsBlock = Guarded([&] {
        CString text;
        FormatViewHistory(text);
        return text;
    });
    const CString keyBlock = Guarded([&] {
        // The lock is recursive, so a thread that already holds it can still build its report.
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        return FormatKeyInformationText(m_strKeyInformation);
    });
    const CString systemBlock = Guarded([&] {
        CString text;
        GetSystemInfoText(text);
        return text;
    });
    const CString registers = Guarded([&] { return ext ? ext->GetRegisterLines() : CString(); });
    const CString stack = Guarded([&] { return ext ? ext->GetCallChainLines() : CString(); });
    const CString extendedStack = Guarded([&] { return FilteredStackDump(ext); });

    // The module and state blocks are joined without a separator because their texts end in their
    // own line breaks.
    return moduleBlock + WithBreak(exceptionBlock, "\r\n") + stateBlock + WithBreak(viewsBlock, "\r\n") +
           WithBreak(keyBlock, "\r\n\r\n") + WithBreak(systemBlock, "\r\n") + WithBreak(registers, "\r\n") +
           WithBreak(stack, "\r\n") + extendedStack;
}

void CZEVAApp::ReportFatalException(CException* e, BOOL withoutMessage)
{
    // Declared outside the try block because the dialog and the release of the documents need them
    // even when building the report failed; the report is then empty.
    CString report, module;
    try {
        // FormatCurrentState reads the view and the trade system from m_pDocument, so the
        // template's document is fetched before the report is built.
        if (!m_pDocument && m_pDocTemplate)
            m_pDocument = dynamic_cast<CZEVADoc*>(m_pDocTemplate->GetDocument());
        module = FaultModuleName(dynamic_cast<const CExceptionExt*>(e));
        ResetToolTaskMarkers(module);
        report = BuildErrorReport(e);
    } catch (...) {
    }

    BOOL restart = FALSE;
    try {
        const TEmailSettings email = m_pProgMngr ? m_pProgMngr->GetEmailSettings() : TEmailSettings();
        restart = GetCoreDialogs().RunProgramErrorDialog(report, &email, GetSupportAddress(), 0, m_pMainWnd);
    } catch (...) {
        restart = FALSE;
    }
    if (restart) {
        try {
            // The new process is started while this one is still alive; a failure here must not
            // stop the exit below.
            StartProgramAgain();
        } catch (...) {
        }
    }
    // A failure in the program's own code may have left its documents broken: they are released,
    // never saved, before the process ends.
    if (!withoutMessage && IsProgramModule(module)) {
        try {
            CZEVADoc* document = m_pDocument;
            // The member is cleared before the delete, so code run by the destructor finds no
            // document rather than one half destroyed.
            m_pDocument = nullptr;
            delete document;
            SafeDelete(&m_pPortfolioDoc);
        } catch (...) {
        }
    }
    // _exit skips the exit handlers, static destructors and stream flushing, so the streams are
    // flushed by hand. Control doesn't return to the caller.
    std::fflush(nullptr);
    _exit(kErrorReportExitCode);
}

LRESULT CZEVAApp::ProcessWndProcException(CException* e, const MSG* msg)
{
    UINT helpId = kHelpInternalFailure;
    LRESULT result = 0;
    if (msg) {
        if (msg->message == WM_CREATE || msg->message == WM_PAINT)
            return CWinApp::ProcessWndProcException(e, msg);
        if (msg->message == WM_COMMAND) {
            result = 1;
            // A zero lParam means a menu or accelerator command, for which "Command failed." is
            // the fallback text; a control's notification keeps the internal-error text.
            if (msg->lParam == 0) helpId = kHelpCommandFailure;
        }
    }
    // This call ends the process, so the message boxes below serve the other exceptions that came
    // with a message. A null msg is fatal whatever the type of the exception.
    if (dynamic_cast<CExceptionExt*>(e) || !msg) ReportFatalException(e, msg ? FALSE : TRUE);
    // A CUserException gets no box, since the framework throws it after the user has been told.
    if (dynamic_cast<CMemoryException*>(e))
        AfxMessageBox(ShownText(e, helpId), MB_ICONEXCLAMATION | MB_SYSTEMMODAL, helpId);
    else if (!dynamic_cast<CUserException*>(e))
        AfxMessageBox(ShownText(e, helpId), MB_ICONSTOP, helpId);
    return result;
}

CString CZEVAApp::TakeLastRunReport()
{
    const CString crash = m_strPreviousCrashReport;
    // Cleared at once, so the same crash isn't offered twice.
    m_strPreviousCrashReport.Empty();
    CString moduleBlock, systemBlock;
    // The block gets no module or caller, and the date and version in it are those of the present
    // run, not of the one that crashed.
    FormatModuleInfo(moduleBlock, CString(), CString());
    GetSystemInfoText(systemBlock);
    CString report = moduleBlock + crash;
    // Ends the crash text with a line break if it lacks one, so that the next break makes a blank
    // line before the system block.
    if (report.Right(2) != "\r\n") report += "\r\n";
    report += "\r\n" + systemBlock;
    return report;
}

void CZEVAApp::OfferPreviousCrashReport()
{
    if (m_strPreviousCrashReport.IsEmpty()) return;
    const CString report = TakeLastRunReport();
    const TEmailSettings email = m_pProgMngr ? m_pProgMngr->GetEmailSettings() : TEmailSettings();
    // The program runs: its restart choice has nothing to restart.
    GetCoreDialogs().RunProgramErrorDialog(report, &email, GetSupportAddress(), kErrorReportPreviousRun,
                                           m_pMainWnd);
}

BOOL CZEVAApp::OfferJustEndedCrashReport()
{
    // Nothing was written: the start goes on as any other.
    if (m_strPreviousCrashReport.IsEmpty()) return TRUE;
    const CString report = TakeLastRunReport();
    const TEmailSettings email = m_pProgMngr ? m_pProgMngr->GetEmailSettings() : TEmailSettings();
    // The dialog's choice is the return value here, unlike in OfferPreviousCrashReport, which
    // ignores it.
    return GetCoreDialogs().RunProgramErrorDialog(report, &email, GetSupportAddress(), kErrorReportJustEnded,
                                                  nullptr);
}

void CZEVAApp::InstallErrorReport()
{
    InstallExceptionTranslator();
    LockExceptionFilter();
    // A second call must not run this part: it would save RouteWndProcException as the previous
    // handler, and RemoveErrorReport would then put back the handler it is meant to remove.
    if (!m_bWndProcHandlerSet) {
        // Without a file of its own the capture writes to standard error, as before.
        m_nPreviousCrashReportFd = SetCrashReportFile(STDERR_FILENO);
        // Comes after the switch to standard error, because a successful open replaces that
        // descriptor and a failed one leaves it in use.
        m_strPreviousCrashReport = OpenCrashReportFile();
        m_pPreviousWndProcHandler = AfxSetWndProcExceptionHandler(&RouteWndProcException);
        m_bWndProcHandlerSet = true;
    }
}

void CZEVAApp::RemoveErrorReport()
{
    // Undoes just the part guarded by the flag; the translator and the filter lock are not
    // touched, and a later InstallErrorReport can set the handler again.
    if (!m_bWndProcHandlerSet) return;
    AfxSetWndProcExceptionHandler(m_pPreviousWndProcHandler);
    // The crash capture writes where it wrote before this application (its file stays open).
    SetCrashReportFile(m_nPreviousCrashReportFd);
    m_bWndProcHandlerSet = false;
}
