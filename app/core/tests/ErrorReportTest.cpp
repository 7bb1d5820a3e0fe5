// The error report: its blocks as texts of their inputs, the machine's block over replaced system
// sources, the handling of exceptions that escape a window procedure (the fatal ones in a child
// process, which the report ends), the crash report of the last run and the restart.
#include "app/core/ErrorReport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/CoreDialogs.h"
#include "app/core/ZEVAApp.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/net/TEmailSettings.h"
#include "foundation/system/CrashReport.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/SystemInfo.h"
#include "foundation/system/TaskCrashChecker.h"
#include "platform/core/Clock.h"
#include "platform/core/ElfNote.h"
#include "platform/core/Exception.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Process.h"
#include "platform/core/SpecialFolders.h"
#include "platform/core/Wnd.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"

namespace {

namespace fs = std::filesystem;

// A file that is missing or can't be opened gives an empty string, just as an empty file does.
// Checks that compare the result with "" therefore pass in both cases, and a test that needs real
// content has to ask for some of it first.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The search is byte for byte and minds the case, which is why the password checks look for both
// the lower-case and the upper-case spelling of a fragment.
bool Contains(const CString& text, const std::string& part)
{
    return text.str().find(part) != std::string::npos;
}

// The error dialog that records what it was given and answers the restart choice it is told to;
// in a child process it also says so on standard error, for the parent to read.
class RecordingDialogs : public CStandInCoreDialogs {
public:
    // Stores the arguments before answering, so a test can look at the report, the flags and the
    // password after the call. The return value is the restart choice, FALSE unless the test sets
    // Restart.
    BOOL RunProgramErrorDialog(const CString& report, const TEmailSettings* email, const CString&, UINT flags,
                               CWnd*) override
    {
        Reports.push_back(report);
        Flags.push_back(flags);
        Password = email ? email->SMTPPassword : CString();
        // What a child process stores in these vectors is lost to the parent when the child ends,
        // so the findings go out as one line of text that the death test matches.
        // CheckAndReset(FALSE) answers true when no marker is set. "clear" therefore needs both
        // markers gone by the time the dialog runs, not just by the end of the process.
        if (Tell) {
            const CTaskCrashChecker brokerage(CTaskCrashChecker::kBrokerageRatingsAnalysis);
            const CTaskCrashChecker earnings(CTaskCrashChecker::kEarningsAnalysis);
            fprintf(stderr, "[report shown: %s; markers %s]\n",
                    Contains(report, "Caller:\t\tZEVA.exe (Menu)") ? "caller named" : "no caller",
                    brokerage.CheckAndReset(FALSE) && earnings.CheckAndReset(FALSE) ? "clear" : "set");
        }
        return Restart;
    }
    std::vector<CString> Reports;
    std::vector<UINT> Flags;
    CString Password;
    BOOL Restart = FALSE;
    bool Tell = false;
};

// The application without a start, on the program's settings store, with a recording dialog.
class ErrorReportTest : public ::testing::Test {
protected:
    // The module state is copied before the application object is constructed and written back
    // after it is destroyed, so whatever the object changes there does not reach the next test.
    // The path and version are fixed texts because the expected reports quote them.
    void SetUp() override
    {
        m_savedState = *AfxGetStaticModuleState();
        m_previousDialogs = SetCoreDialogs(&m_dialogs);
        m_app = std::make_unique<CZEVAApp>();
        m_app->m_strExePath = "/opt/zeva/bin/zeva";
        m_app->m_strVersion = "3.71.0.0";
    }
    // The application goes first, while the recording dialogs are still installed. The dialogs
    // must then be taken out here, because m_dialogs is a member of the fixture and the installed
    // pointer would outlive it.
    void TearDown() override
    {
        m_app.reset();
        SetCoreDialogs(m_previousDialogs);
        *AfxGetStaticModuleState() = m_savedState;
    }

    RecordingDialogs m_dialogs;
    std::unique_ptr<CZEVAApp> m_app;
    // Message boxes are counted here instead of shown. Tests compare the count before and after a
    // step, so a box that appears too often fails as well as one that is absent.
    ScopedMessageBoxRecorder m_boxes;

private:
    AFX_MODULE_STATE m_savedState;
    ICoreDialogs* m_previousDialogs = nullptr;
};

// A fault's records over a stack of our own: its words, the frames and a text in the middle.
struct TFakeFault {
    // The secret starts at word 4, which is byte 32 of the 128-byte stack, so it may be at most 96
    // bytes long. No terminator is copied; the zeroed words behind it serve as one as long as the
    // text is shorter than that.
    explicit TFakeFault(const char* secret = "")
    {
        std::memset(stack, 0, sizeof stack);
        std::memcpy(reinterpret_cast<char*>(stack + 4), secret, std::strlen(secret));
        record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
        // The address of a real function of the program, so the fault lies in mapped code. The
        // parameters themselves keep the zeros that the record was initialised with.
        record.ExceptionAddress = reinterpret_cast<PVOID>(&GetProgramFile);
        record.NumberParameters = 2;
        // Frame pointer, stack pointer and lower limit all point at the first word and StackBase
        // one past the last, so a reader that respects the limits stays inside the array. By the
        // x86-64 convention the word at Rbp is the caller's saved frame pointer; it is zero here,
        // which leaves no further frame to follow.
        context.Rbp = context.Rsp = context.StackLimit = reinterpret_cast<uintptr_t>(stack);
        context.StackBase = reinterpret_cast<uintptr_t>(stack) + sizeof stack;
        // These are pointers to the object's own members. A copy of the struct would still point
        // into the original, so a fake fault has to stay where it was built and outlive the
        // exception that uses it.
        pointers = {&record, &context};
    }
    alignas(16) uintptr_t stack[16];
    EXCEPTION_RECORD record{};
    CONTEXT context{};
    EXCEPTION_POINTERS pointers{};
};

} // namespace

// ---- the blocks --------------------------------------------------------------------------------------

TEST(ErrorReportBlocks, RunTimesCountDaysHoursMinutesAndSeconds)
{
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit. 86399 is the last second before a day is
    // counted. The numbers are not padded with zeros, and days are printed even when there are
    // none.
    const struct {
        int64_t seconds;
        const char* text;
    } cases[] = {{90061, "1:1:1:1 (Days:Hours:Min:Sec)"},
                 {0, "0:0:0:0 (Days:Hours:Min:Sec)"},
                 {59, "0:0:0:59 (Days:Hours:Min:Sec)"},
                 {86399, "0:23:59:59 (Days:Hours:Min:Sec)"},
                 {3 * 86400 + 7200 + 180 + 4, "3:2:3:4 (Days:Hours:Min:Sec)"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatRunTime(c.seconds).str(), c.text) << c.seconds;
}

TEST(ErrorReportBlocks, TheStateTellsTheTrainingInTheStatusOrAfterIt)
{
    TCurrentState base;
    base.HasMainWindow = TRUE;
    base.RunSeconds = 61;
    // The 61 seconds of the base state come out as 0:0:1:1.
    const char* const kRun = "Total Runtime:\t0:0:1:1 (Days:Hours:Min:Sec)\r\nCurrent Status:\t";
    // All four combinations of the two flags are tried against both kinds of status. "Training..."
    // is completed with the name of the system in training, any other status gets it in brackets,
    // and with neither flag set the status stays as it is.
    const struct {
        const char* status;
        BOOL prediction, trade;
        const char* expect; // after the run time's line
    } cases[] = {
        {"Training...", TRUE, FALSE, "Training Prediction System...\r\n"},
        {"Training...", FALSE, TRUE, "Training Trade System...\r\n"},
        {"Training...", TRUE, TRUE, "Training Prediction System and Trade System...\r\n"},
        {"Training...", FALSE, FALSE, "Training...\r\n"},
        {"Ready", TRUE, FALSE, "Ready (and Training Prediction System)\r\n"},
        {"Ready", FALSE, TRUE, "Ready (and Training Trade System)\r\n"},
        {"Ready", TRUE, TRUE, "Ready (and Training Prediction System and Trade System)\r\n"},
        {"Ready", FALSE, FALSE, "Ready\r\n"},
    };
    for (const auto& c : cases) {
        // A new copy for each row, so the flags of one row can't leak into the next.
        TCurrentState state = base;
        state.StatusText = c.status;
        state.TrainingPrediction = c.prediction;
        state.TrainingTrade = c.trade;
        EXPECT_EQ(FormatCurrentStateText(state).str(), std::string(kRun) + c.expect)
            << c.status << c.prediction << c.trade;
    }

    // Without a main window: the step start-up was in.
    TCurrentState starting;
    // A default state has no main window and no start-up step, and then the status reads
    // "Starting".
    EXPECT_EQ(FormatCurrentStateText(starting).str(),
              "Total Runtime:\t0:0:0:0 (Days:Hours:Min:Sec)\r\nCurrent Status:\tStarting\r\n");
    starting.StartupStep = "InitInstance::CheckAutoUpdate";
    starting.Symbol = "MSFT"; // nothing of the file is told before the window exists
    EXPECT_EQ(FormatCurrentStateText(starting).str(),
              "Total Runtime:\t0:0:0:0 (Days:Hours:Min:Sec)\r\nCurrent "
              "Status:\tInitInstance::CheckAutoUpdate\r\n");
}

TEST(ErrorReportBlocks, TheStateAddsTrainingTimeAndTheFilesLinesOnlyWhenKnown)
{
    // With every optional field filled, the file's lines follow the training time and the block
    // ends in an empty line. The entry count is printed without a thousands separator, unlike the
    // memory sizes of the machine's block.
    TCurrentState state;
    state.HasMainWindow = TRUE;
    state.StatusText = "Ready";
    state.TrainingSeconds = 90061;
    state.Symbol = "MSFT";
    state.TradeSystem = "Genetically Trained Synaptors (Advanced)";
    state.Entries = 2500;
    state.DataRange = "EOD from 01/02/2015 00:00:00 to 12/18/2026 00:00:00";
    EXPECT_EQ(
        FormatCurrentStateText(state).str(),
        "Total Runtime:\t0:0:0:0 (Days:Hours:Min:Sec)\r\nCurrent Status:\tReady\r\n"
        "Training Runtime:\t1:1:1:1 (Days:Hours:Min:Sec)\r\n"
        "Current Symbol:\tMSFT\r\nTrade System:\tGenetically Trained Synaptors (Advanced)\r\n"
        "Data Entries:\t2500\r\nData Interval:\tEOD from 01/02/2015 00:00:00 to 12/18/2026 00:00:00\r\n\r\n");
    // The same state without the optional values: zero training seconds, zero entries and empty
    // texts leave out their lines, labels included, and the closing empty line goes with them.
    TCurrentState bare;
    bare.HasMainWindow = TRUE;
    bare.StatusText = "Ready";
    EXPECT_EQ(FormatCurrentStateText(bare).str(),
              "Total Runtime:\t0:0:0:0 (Days:Hours:Min:Sec)\r\nCurrent Status:\tReady\r\n");
}

TEST(ErrorReportBlocks, TheDataRangeNeedsTimesAndMoreThanTenEntries)
{
    // Eleven days, from the 1st to the 11th of December, are the smallest number of entries that
    // yields a range.
    std::vector<int64_t> times;
    for (int i = 0; i < 11; ++i)
        times.push_back(CTime(2026, 12, 1 + i, 9, 30, 0).GetTime());
    // The expected texts are formatted from the same time values through CTime rather than written
    // out, so they go through the same local-time conversion.
    const CString first = CTime(times.front()).Format("%m/%d/%Y %H:%M:%S");
    const CString last = CTime(times.back()).Format("%m/%d/%Y %H:%M:%S");
    EXPECT_EQ(FormatDataRange(FALSE, 0, times.data(), 11).str(),
              "EOD from " + first.str() + " to " + last.str());
    EXPECT_EQ(FormatDataRange(TRUE, 5, times.data(), 11).str(),
              "5 Min. Intraday from " + first.str() + " to " + last.str());
    // The array is the same as before and only the count drops to 10, which shows that the limit
    // is taken from the count: 11 gives a range, 10 an empty text. A null array gives an empty
    // text even when the count is high enough.
    EXPECT_TRUE(FormatDataRange(FALSE, 0, times.data(), 10).IsEmpty());
    EXPECT_TRUE(FormatDataRange(TRUE, 5, nullptr, 11).IsEmpty());
}

TEST(ErrorReportBlocks, TheViewsAreListedNewestFirstAfterTheCurrentOne)
{
    EXPECT_TRUE(FormatViewHistoryText(CString(), {}).IsEmpty());
    EXPECT_EQ(FormatViewHistoryText("Portfolio", {}).str(), "Current View:\tPortfolio\r\n");
    // The history is kept oldest first, each entry holding the view, a tab and the time. The text
    // turns the order round: the newest entry stands next to the label and the older ones follow,
    // indented by three tabs.
    const std::vector<CString> visited{"Portfolio\t10:00", "Chart\t10:05", "Predictions\t10:09"};
    EXPECT_EQ(FormatViewHistoryText("Predictions", visited).str(),
              "Current View:\tPredictions\r\nVisited Views:\tPredictions\t10:09\r\n\t\t\tChart\t10:05\r\n"
              "\t\t\tPortfolio\t10:00\r\n");
}

TEST_F(ErrorReportTest, KeyInformationIsNewestFirstOneLineAnEvent)
{
    EXPECT_TRUE(FormatKeyInformationText(m_app->m_strKeyInformation).IsEmpty());
    // With the clock held still both events carry the same stamp, so their order in the text can
    // come only from the order in which they were added.
    const QxFixedNowScope now(CTime(2026, 12, 19, 10, 30, 0).GetTime());
    const std::string stamp = CTime(QxNow()).Format("%m/%d/%Y %H:%M:%S").str();
    m_app->AddKeyInformation("Portfolio Opened: a.nnp");
    m_app->AddKeyInformation("");
    m_app->AddKeyInformation("New File Created: MSFT");
    // The empty event has left neither a line nor a stamp, and the last line has no line break of
    // its own; whoever appends a block has to supply it.
    EXPECT_EQ(FormatKeyInformationText(m_app->m_strKeyInformation).str(),
              "Key Information:\r\n" + stamp + "\tNew File Created: MSFT\r\n" + stamp +
                  "\tPortfolio Opened: a.nnp");
}

TEST_F(ErrorReportTest, TheModuleBlockNamesTheModuleItsVersionAndTheCaller)
{
    const QxFixedNowScope now(CTime(2026, 12, 19, 10, 30, 0).GetTime());
    const std::string stamp = CTime(QxNow()).Format("%m/%d/%Y %H:%M:%S").str();
    FileVersionInfo note;
    // The expected version is read from the module file itself, so the test needs no change when
    // the module's version does. Major and minor are joined as a decimal number: 2 and 5 would
    // give 2.05.
    ASSERT_TRUE(ReadFileVersionNote(ResolveReportModulePath("Cuewright.dll"), &note));
    char version[32];
    std::snprintf(version, sizeof version, "%0.2f", note.major + note.minor / 100.0);
    // A note of 0 and 0 would make the comparison below say little, so the test stops here in that
    // case.
    ASSERT_GT(note.major + note.minor, 0u);

    // The New York time is only checked for its label. Its value is skipped by searching for the
    // "Program:" line and comparing from there on.
    const std::string head = "Date/Time:\t\t" + stamp + "\r\nNY Date/Time:\t";
    const struct {
        const char* module;
        const char* caller;
        int otherInstance;
        std::string tail; // from "Program:"
    } cases[] = {
        {"Cuewright.dll", "ZEVA.exe (Auto Update Check)", 0,
         "Program:\t\tZEVA\r\nFilename:\t\t/opt/zeva/bin/"
         "zeva\r\nVersion:\t\t3.71.0.0\r\nModule:\t\tCuewright.dll\r\n"
         "Module Version:\t" +
             std::string(version) + "\r\nCaller:\t\tZEVA.exe (Auto Update Check)\r\n"},
        {"libstranger.so", "", 0,
         "Program:\t\tZEVA\r\nFilename:\t\t/opt/zeva/bin/"
         "zeva\r\nVersion:\t\t3.71.0.0\r\nModule:\t\tlibstranger.so\r\n"},
        {"", "", 1,
         "Program:\t\tZEVA\r\nInstance "
         "Index:\t2\r\nFilename:\t\t/opt/zeva/bin/zeva\r\nVersion:\t\t3.71.0.0\r\n"},
    };
    // The index is 2 in all three rows, yet only the last row, with another instance running,
    // prints it. The index alone must not bring up the line.
    m_app->m_nInstanceIndex = 2;
    for (const auto& c : cases) {
        m_app->m_bOtherInstanceRunning = c.otherInstance;
        CString out;
        m_app->FormatModuleInfo(out, c.module, c.caller);
        const std::string text = out.str();
        EXPECT_EQ(text.rfind(head, 0), 0u) << text;
        const size_t program = text.find("\r\nProgram:");
        ASSERT_NE(program, std::string::npos) << text;
        // Skips the line break that the search included. The rest is compared as a whole, so an
        // extra line fails too, such as a version for the module that has none or an empty
        // "Caller:".
        EXPECT_EQ(text.substr(program + 2), c.tail) << c.module;
    }
}

TEST(ErrorReportModules, AVersionIsReadFromTheFileWithoutLoadingIt)
{
    // On Linux /proc/self/maps lists the files mapped into the process, so a library that was
    // loaded shows up there with its path.
    const auto mapped = [](const std::string& path) {
        const std::string maps = ReadText("/proc/self/maps");
        return maps.find(path) != std::string::npos;
    };
    const std::string path = ResolveReportModulePath("Cognitor.dll").str();
    ASSERT_TRUE(fs::exists(path)) << path;
    // Compared before and after rather than expected to be false, because something else in the
    // test program may have mapped the module already.
    const bool mappedBefore = mapped(path);
    double version = 0;
    EXPECT_TRUE(CZEVAApp::GetModuleVersion("Cognitor.dll", &version));
    EXPECT_GT(version, 0.0);
    EXPECT_EQ(mapped(path), mappedBefore) << "the module was loaded to read its version";
    EXPECT_TRUE(CZEVAApp::GetModuleVersion("Cognitor.so", &version));

    EXPECT_FALSE(CZEVAApp::GetModuleVersion("NoSuchServer.dll", &version));
    // The first call left a positive number in the variable, so a zero here shows that a failed
    // lookup resets the output instead of leaving the old version in it.
    EXPECT_EQ(version, 0.0);
    // A name never leaves the module folder.
    EXPECT_FALSE(CZEVAApp::GetModuleVersion("../zeva/Cognitor.so", &version));
    // The program's own name is the exception to the module folder: it resolves to the file that
    // is running.
    EXPECT_EQ(ResolveReportModulePath("zeva.exe").str(), GetProgramFile().str());
}

// ---- the machine's block ---------------------------------------------------------------------------

namespace {

class SystemInfoBlock : public ::testing::Test {
protected:
    // The sources and the connection probe are replaced for the whole process, so both earlier
    // values are kept for TearDown. With files and a probe of its own the block no longer depends
    // on the machine that runs the test.
    void SetUp() override
    {
        m_saved = GetSystemSources();
        TSystemSources s;
        s.cpuInfo = CString(m_dir.Path() + "/cpuinfo");
        s.memInfo = CString(m_dir.Path() + "/meminfo");
        s.osRelease = CString(m_dir.Path() + "/os-release");
        SetSystemSources(s);
        Write("meminfo", "MemTotal:       16777216 kB\nMemAvailable:    9876543 kB\n"
                         "CommitLimit:    20582012 kB\nCommitted_AS:   16486012 kB\n");
        Write("os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
        m_previousProbe = SetConnectionProbe([](CString& text, BOOL) {
            text = "\teth0 (LAN)";
            return TRUE;
        });
    }
    void TearDown() override
    {
        SetConnectionProbe(m_previousProbe);
        SetSystemSources(m_saved);
    }
    void Write(const char* name, const std::string& text)
    {
        // The stream is a temporary: it truncates the old file, and by the end of the statement it
        // is flushed and closed. The next reader therefore sees the complete new text.
        std::ofstream(m_dir.Path() + "/" + name) << text;
    }
    // Each call replaces the list. The models are numbered so that a mix-up of two processors
    // would show, and 2394.560 MHz is expected as 2395 because the report rounds to whole numbers.
    void Processors(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "processor\t: " + std::to_string(i) + "\nmodel name\t: Xeon " + std::to_string(i) +
                    "\ncpu MHz\t\t: 2394.560\n\n";
        Write("cpuinfo", text);
    }

    comtest::TempDir m_dir;
    TSystemSources m_saved;
    TConnectionProbe m_previousProbe;
};

} // namespace

TEST_F(SystemInfoBlock, OneProcessorIsTheCpuTwoAreNumberedAndMemoryIsGrouped)
{
    ULONGLONG total = 0, available = 0, paging = 0, availablePaging = 0, v1 = 0, v2 = 0;
    GetMemoryStatus(1, &total, &available, &paging, &availablePaging, &v1, &v2);
    // The unit is pinned down first and with an ASSERT, so a change to it fails here with a plain
    // number instead of inside the long texts below.
    ASSERT_EQ(total, 15988u) << "16 GiB in the report's units";
    const std::string os = GetOSDescription().str();
    // The physical sizes are written out, while the paging sizes are formatted from what
    // GetMemoryStatus returned, so only their grouping and place are checked here.
    const std::string memory =
        "Tot Phys Mem:\t15,988 MB\r\nAvail Phys Mem:\t9,412 MB\r\nTot Paging Mem:\t" +
        std::string(FormatDoubleWithCommas(static_cast<double>(paging), 0, FALSE).str()) +
        " MB\r\nAvail Paging Mem:\t" +
        FormatDoubleWithCommas(static_cast<double>(availablePaging), 0, FALSE).str() + " MB\r\n";
    const std::string online = "Online Connection:\teth0 (LAN)\r\nData Provider:\tIQFeed\r\n";

    Processors(1);
    EXPECT_EQ(FormatSystemInfoText("IQFeed").str(),
              "Operating System:\t" + os + "\r\nInstalled CPUs:\t1\r\n\tCPU:\tXeon 0 @ 2395 MHz\r\n" +
                  online + memory);
    // The file changes between two calls and the second text follows it, so the processors must be
    // read again for each report. With more than one of them the label gets a number, counted from
    // 1.
    Processors(2);
    EXPECT_EQ(FormatSystemInfoText("IQFeed").str(),
              "Operating System:\t" + os +
                  "\r\nInstalled CPUs:\t2\r\n\tCPU 1:\tXeon 0 @ 2395 MHz\r\n\tCPU 2:\tXeon 1 @ 2395 MHz\r\n" +
                  online + memory);

    // A probe that fails drops the connection and the data provider, nothing else.
    SetConnectionProbe([](CString&, BOOL) -> BOOL { throw CNotSupportedException(); });
    // The exception from the probe must not leave FormatSystemInfoText. A report that failed
    // because of its own network check would lose the fault it was meant to describe.
    EXPECT_EQ(FormatSystemInfoText("IQFeed").str(),
              "Operating System:\t" + os +
                  "\r\nInstalled CPUs:\t2\r\n\tCPU 1:\tXeon 0 @ 2395 MHz\r\n\tCPU 2:\tXeon 1 @ 2395 MHz\r\n" +
                  memory);
    // Offline: the data provider alone.
    SetConnectionProbe([](CString& text, BOOL) {
        text.Empty();
        return FALSE;
    });
    // "Data Provider:" directly after the last processor's line shows that the connection line is
    // left out altogether, label included.
    EXPECT_NE(FormatSystemInfoText("IQFeed").str().find("MHz\r\nData Provider:\tIQFeed\r\nTot Phys Mem:"),
              std::string::npos);
}

// ---- the whole report --------------------------------------------------------------------------------

TEST_F(ErrorReportTest, TheReportRunsInItsBlocksOrderWithItsSeparators)
{
    m_app->SetCurrentView("Portfolio");
    m_app->AddKeyInformation("Portfolio Opened: a.nnp");
    TFakeFault fault;
    CExceptionExt e(EXCEPTION_ACCESS_VIOLATION, &fault.pointers, "ZEVA.exe (Update Report)");
    // The expected blocks further down are taken from this same exception object, so the call
    // chain is filled before the report is built from it.
    e.FillCallChain();
    const std::string report = m_app->BuildErrorReport(&e).str();

    // The machine's block is checked on its own (its free memory changes from one look to the next).
    const std::vector<std::string> inOrder{
        "Date/Time:\t\t",
        "Caller:\t\tZEVA.exe (Update Report)\r\n" + e.GetExceptionLines().str() + "\r\nTotal Runtime:\t",
        "Current Status:\tStarting\r\nCurrent View:\tPortfolio\r\nVisited Views:\tPortfolio\t",
        "\r\n\r\nKey Information:\r\n",
        "Portfolio Opened: a.nnp\r\n\r\nOperating System:\t",
        "Avail Paging Mem:\t",
        " MB\r\n\r\n" + e.GetRegisterLines().str() + "\r\n" + e.GetCallChainLines().str() +
            "\r\nExt. Stack Trace:\r\n"};
    // Each search starts where the previous hit ended. A part that exists but stands too early is
    // therefore not found, which turns a list of texts into a check of their order. Values that
    // vary, like the run time, lie in the gaps between the parts.
    size_t at = 0;
    for (const std::string& part : inOrder) {
        const size_t found = report.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing after " << at << ":\n" << part << "\nin:\n" << report;
        at = found + part.size();
    }
    EXPECT_EQ(report.rfind("Date/Time:\t\t", 0), 0u);

    // Without a view or key information those blocks leave no line of their own.
    CZEVAApp fresh;
    // An exception without fault records must still give a report. There is no stack, context or
    // address to read behind the null pointer.
    CExceptionExt bare(EXCEPTION_INT_DIVIDE_BY_ZERO, nullptr);
    const std::string plain = fresh.BuildErrorReport(&bare).str();
    EXPECT_NE(plain.find("Current Status:\tStarting\r\nOperating System:\t"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("Current View:"), std::string::npos);
}

TEST_F(ErrorReportTest, TheReportCarriesNoStackDataAndNoPassword)
{
    const char* const kPassword = "s3cr3t-smtp-Pa55word";
    TFakeFault fault(kPassword);
    CExceptionExt e(EXCEPTION_ACCESS_VIOLATION, &fault.pointers);
    // The unfiltered words would carry it: the test can see it when it is there.
    ASSERT_TRUE(Contains(e.GetStackDump(), "S3CR3T-SMTP"));
    const CString report = m_app->BuildErrorReport(&e);
    EXPECT_TRUE(Contains(report, "Ext. Stack Trace:\r\n"));
    // Short fragments are used because a dump may cut the password into words. Counted from the
    // start of the text, they cover bytes 0 to 3 and 12 to 15, so each lies within a single 8-byte
    // word and would survive such a cut.
    for (const char* part : {"s3cr", "Pa55", "S3CR", "PA55"})
        EXPECT_FALSE(Contains(report, part)) << part;
}

TEST(ErrorReportMarkers, TheToolsMarkersAreClearedUnlessTheToolsServerFailed)
{
    const CTaskCrashChecker brokerage(CTaskCrashChecker::kBrokerageRatingsAnalysis);
    const CTaskCrashChecker earnings(CTaskCrashChecker::kEarningsAnalysis);
    const struct {
        const char* module;
        bool cleared;
    } cases[] = {{"ZEVATools.so", false}, {"ZEVATools.dll", false}, {"Cuewright.so", true}, {"", true}};
    for (const auto& c : cases) {
        // Both markers are set again in each round, since the checks at the end of the round reset
        // them.
        brokerage.Begin();
        earnings.Begin();
        ResetToolTaskMarkers(c.module);
        // True means that no marker was found. When the tools' module itself failed, under either
        // file ending, the markers must survive; for another module, or none, they must be gone.
        EXPECT_EQ(brokerage.CheckAndReset(FALSE), c.cleared) << c.module;
        EXPECT_EQ(earnings.CheckAndReset(FALSE), c.cleared) << c.module;
    }
    brokerage.End();
    earnings.End();
}

// ---- exceptions that escape a window procedure -----------------------------------------------------------

namespace {

// A window whose procedure throws what the test gives it.
class ThrowingWnd : public CWnd {
public:
    // Throw is still empty while the window is created, so messages sent during creation go to the
    // base class.
    ThrowingWnd() { CreateMessageWindow("thrower"); }
    ~ThrowingWnd() override { DestroyWindow(); }
    std::function<void()> Throw;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only application messages, commands and timers throw. Creation, destruction and the like
        // are left alone, so the window can still be set up and taken down while Throw is set.
        if (message >= WM_USER || message == WM_COMMAND || message == WM_TIMER)
            if (Throw) Throw();
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

const MSG kPaint{nullptr, WM_PAINT, 0, 0, 0, POINT{0, 0}};
const MSG kCreate{nullptr, WM_CREATE, 0, 0, 0, POINT{0, 0}};

} // namespace

TEST_F(ErrorReportTest, ExceptionsThatDoNotEndTheProgramAreShownAsTheirKindAsks)
{
    m_app->InstallErrorReport();
    ThrowingWnd window;
    // The rows show three rules. A WM_COMMAND answers 1 and other messages 0. The help id is 61705
    // only for a command whose lParam is zero, as menus and accelerators send it; the 77 stands in
    // for a control's handle and gives 61704. A CUserException shows nothing, since by MFC's
    // convention the user has already been told.
    const struct {
        UINT message;
        LPARAM lParam;
        std::function<void()> raise;
        LRESULT result;
        bool shown;
        UINT type;
        UINT helpId;
    } cases[] = {
        {WM_COMMAND, 0, [] { throw CMemoryException(); }, 1, true, MB_ICONEXCLAMATION | MB_SYSTEMMODAL,
         61705},
        {WM_COMMAND, 0, [] { throw CUserException(); }, 1, false, 0, 0},
        {WM_COMMAND, 0, [] { throw COleException(E_FAIL, "The disk is full"); }, 1, true, MB_ICONSTOP, 61705},
        {WM_COMMAND, 77, [] { throw COleException(E_FAIL, "The disk is full"); }, 1, true, MB_ICONSTOP,
         61704},
        {WM_TIMER, 0, [] { throw COleException(E_FAIL, "The disk is full"); }, 0, true, MB_ICONSTOP, 61704},
        {WM_USER + 5, 0, [] { throw CMemoryException(); }, 0, true, MB_ICONEXCLAMATION | MB_SYSTEMMODAL,
         61704},
    };
    for (const auto& c : cases) {
        const size_t before = m_boxes.Count();
        window.Throw = c.raise;
        EXPECT_EQ(window.SendMessage(c.message, 1, c.lParam), c.result) << c.message;
        ASSERT_EQ(m_boxes.Count(), before + (c.shown ? 1 : 0)) << c.message;
        // Without a new box the last recorded one belongs to an earlier row, so it must not be
        // checked.
        if (!c.shown) continue;
        const MessageBoxCall box = m_boxes.Calls().back();
        EXPECT_EQ(box.type & (MB_ICONMASK | MB_SYSTEMMODAL), c.type) << c.message;
        EXPECT_EQ(box.helpId, c.helpId) << c.message;
        EXPECT_FALSE(box.text.IsEmpty());
    }
    // None of these exceptions may open the error report; it is kept for the ones that end the
    // program.
    EXPECT_TRUE(m_dialogs.Reports.empty());

    // Painting and creating keep the framework's handling, even for a translated fault.
    TFakeFault fault;
    // The handler is called directly with the message. It has to return 0 and show the exception's
    // own text, whereas the same kind of exception without such a message ends the process.
    for (const MSG* msg : {&kPaint, &kCreate}) {
        CExceptionExt e(EXCEPTION_ACCESS_VIOLATION, &fault.pointers);
        const size_t before = m_boxes.Count();
        EXPECT_EQ(m_app->ProcessWndProcException(&e, msg), 0);
        ASSERT_EQ(m_boxes.Count(), before + 1);
        EXPECT_EQ(m_boxes.Calls().back().text.str(), e.GetErrorText().str());
    }
    EXPECT_TRUE(m_dialogs.Reports.empty());

    // Gone, the application hands the window procedures' exceptions back to their callers.
    m_app.reset();
    window.Throw = [] { throw CMemoryException(); };
    EXPECT_THROW(window.SendMessage(WM_COMMAND, 1, 0), CMemoryException);
}

using ErrorReportDeathTest = ErrorReportTest;

TEST_F(ErrorReportDeathTest, AFaultFromAMenuCommandShowsTheReportAndEndsWithThree)
{
    // In this style the test program is started anew for the child and runs this test up to the
    // statement, so SetUp has run there too. The parent's own objects see nothing of what the
    // child does.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            m_dialogs.Tell = true;
            CTaskCrashChecker(CTaskCrashChecker::kBrokerageRatingsAnalysis).Begin();
            CTaskCrashChecker(CTaskCrashChecker::kEarningsAnalysis).Begin();
            m_app->InstallErrorReport();
            ThrowingWnd window;
            TFakeFault fault;
            window.Throw = [&] {
                // Thrown as a pointer to a heap object, in the MFC manner, unlike the exceptions
                // thrown by value above. If SendMessage came back, the child would exit with 0 and
                // the expected code 3 would be missed.
                auto* e = new CExceptionExt(EXCEPTION_ACCESS_VIOLATION, &fault.pointers, "ZEVA.exe (Menu)");
                throw e;
            };
            window.SendMessage(WM_COMMAND, 32800, 0);
            fprintf(stderr, "[still running]\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "\\[report shown: caller named; markers clear\\]");
    // Any exception that comes without a message ends the program the same way.
    EXPECT_EXIT(
        {
            m_dialogs.Tell = true;
            COleException e(E_FAIL, "lost");
            m_app->ProcessWndProcException(&e, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "\\[report shown: no caller; markers clear\\]");
}

TEST_F(ErrorReportDeathTest, TheRestartChoiceStartsTheProgramFileWithoutArguments)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            m_dialogs.Restart = TRUE;
            SetRestartStarter([](const std::vector<CString>& argv) {
                // The starter is replaced, so no second program is launched. If argv[0] is
                // something other than the program file, its text is printed instead and appears
                // in the failure message.
                fprintf(stderr, "[restart: %zu argument, %s]\n", argv.size(),
                        argv[0] == GetProgramFile() ? "the program file" : argv[0].GetString());
            });
            CExceptionExt e(EXCEPTION_INT_DIVIDE_BY_ZERO, nullptr);
            m_app->ProcessWndProcException(&e, &kPaint); // the framework's: no restart
            m_app->ProcessWndProcException(&e, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "\\[restart: 1 argument, the program file\\]");
}

// ---- the crash report of the last run ---------------------------------------------------------------------

namespace {

// Holds the password in the words of its own frame while it faults.
[[gnu::noinline]] void FaultWithPasswordOnTheStack(const CString& password)
{
    // Volatile, so the compiler has to carry out the writes and the password really lies in this
    // frame when the fault happens. The function is kept out of line for the same reason.
    volatile char copy[64] = {};
    // Stops at 63 characters, so the last byte of the zeroed array stays a terminator. The first
    // character then picks the address 8 or 16, both in the unmapped first page; reading it ties
    // the array to the faulting write.
    for (int i = 0; i < password.GetLength() && i < 63; ++i)
        copy[i] = password[i];
    *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(copy[0] == 0 ? 8 : 16)) = 1;
}

// Given to EXPECT_EXIT as its condition on the wait status. An ordinary exit, whatever its code,
// does not count: after writing the file the process must still die of the signal.
bool DiedOfASignal(int status)
{
    return WIFSIGNALED(status);
}

} // namespace

TEST_F(ErrorReportDeathTest, AFaultWritesTheCrashFileWhichTheNextStartOffersOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child and this process share the user's state folder, which is how the file written
    // during the crash can be read here afterwards.
    const fs::path folder = GetUserStateFolder().str();
    const fs::path crashFile = folder / kCrashReportFileName;
    const fs::path asideFile = folder / kPreviousCrashReportFileName;
    const CString password = "s3cr3t-smtp-Pa55word";
    EXPECT_EXIT(
        {
            TEmailSettings email;
            email.SMTPPassword = password;
            m_app->InstallErrorReport();
            FaultWithPasswordOnTheStack(email.SMTPPassword);
        },
        DiedOfASignal, "");
    const std::string crash = ReadText(crashFile);
    // Asserted before the search for the password, since an empty or missing file would pass every
    // check that something is absent.
    ASSERT_NE(crash.find("Ext. Stack Trace:\r\n"), std::string::npos) << crash;
    for (const char* part : {"s3cr", "Pa55", "S3CR", "PA55"})
        EXPECT_EQ(crash.find(part), std::string::npos) << part;

    // The next start moves it aside and offers it, with this machine's blocks, once.
    m_app->InstallErrorReport();
    // ReadText gives "" for a file that is gone, so together with the next check this shows a move
    // with the content unchanged.
    EXPECT_EQ(ReadText(crashFile), "");
    EXPECT_EQ(ReadText(asideFile), crash);
    // The second call must find nothing left to offer; the size check below expects one report for
    // both.
    m_app->OfferPreviousCrashReport();
    m_app->OfferPreviousCrashReport();
    ASSERT_EQ(m_dialogs.Reports.size(), 1u);
    EXPECT_EQ(m_dialogs.Flags[0], kErrorReportPreviousRun);
    const std::string offered = m_dialogs.Reports[0].str();
    EXPECT_EQ(offered.rfind("Date/Time:\t\t", 0), 0u);
    // The crash text follows the version line unchanged, without a module or caller line between
    // them.
    EXPECT_NE(offered.find("Version:\t\t3.71.0.0\r\n" + crash), std::string::npos) << offered;
    EXPECT_NE(offered.find("Operating System:\t"), std::string::npos);

    // A later start finds nothing to offer.
    CZEVAApp later;
    // The file set aside still exists at this point. It must not be offered again: only a crash
    // file found at the start counts as news.
    later.InstallErrorReport();
    later.OfferPreviousCrashReport();
    EXPECT_EQ(m_dialogs.Reports.size(), 1u);
    std::error_code ec;
    // With the error code the removal does not throw, so a file that is already gone does not fail
    // the test.
    fs::remove(asideFile, ec);
}

TEST_F(ErrorReportTest, UntilTheDialogExistsTheReportGoesToAFileTheBoxNames)
{
    // The base class is used directly here, because RecordingDialogs overrides the very method
    // under test.
    CStandInCoreDialogs standIn;
    TEmailSettings email;
    email.SMTPPassword = "s3cr3t-smtp-Pa55word";
    const CString report = "Date/Time:\t\t12/19/2026 10:30:00\r\nCaller:\t\tZEVA.exe (Menu)\r\n";
    EXPECT_FALSE(standIn.RunProgramErrorDialog(report, &email, "support@example.com", 0, nullptr))
        << "no restart";
    const fs::path file = fs::path(GetUserStateFolder().str()) / "ZEVA Error Report.txt";
    // The file equals the report exactly, so nothing from the mail settings, the password
    // included, has been added to it.
    EXPECT_EQ(ReadText(file), report.str());
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_TRUE(Contains(m_boxes.Calls()[0].text, file.string()));
    // No permission bit may be set for the group or for others: the report describes the user's
    // machine and work, and it lies on disk until someone deletes it.
    EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    fs::remove(file);
}
