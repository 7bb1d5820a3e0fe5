// The application object: its start-up on a temporary settings store and data folder, the
// embedded start, the crash guard, the registration of the servers and file types, and its small
// rules (recent files, message boxes, training time).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/AutoUpdateCheck.h"
#include "app/core/CoreDialogs.h"
#include "app/core/DesktopIntegration.h"
#include "app/core/ErrorReport.h"
#include "app/core/MainFrame.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ProtectedSetting.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/ServerCreation.h"
#include "platform/core/ComPtr.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Process.h"
#include "platform/core/SpecialFolders.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/tests/ControlHost.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"

namespace {

namespace fs = std::filesystem;
using comtest::TempDir;

// Returns the bytes without line-end translation, so texts with \r\n can be compared exactly. A
// file that cannot be opened gives an empty string, and the caller's search or comparison then
// fails instead of this helper.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Converts to std::string so that InOrder can compare the texts and gtest can print them when a
// check fails.
std::vector<std::string> Names(const std::vector<CString>& texts)
{
    std::vector<std::string> names;
    for (const CString& t : texts)
        names.push_back(t.str());
    return names;
}

// Whether `wanted` appears in `seen` in this order (other entries may lie between).
bool InOrder(const std::vector<std::string>& seen, const std::vector<std::string>& wanted)
{
    auto at = seen.begin();
    for (const std::string& w : wanted) {
        // The search goes on from the place of the last match. With seen {A, B, C}, wanted {A, C}
        // succeeds, while {C, A} fails because the search for A begins behind C and reaches the
        // end.
        at = std::find(at, seen.end(), w);
        if (at == seen.end()) return false;
        // Steps past the match, so a text wanted twice must also have been seen twice.
        ++at;
    }
    return true;
}

// A start of the program on a fresh settings store and data folder. The desktop's cache tools
// are recorded instead of run; message boxes are recorded and answered by their default.
class ZEVAStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static module state outlives each application object, so it is copied before a test
        // makes one and written back in TearDown.
        m_savedState = *AfxGetStaticModuleState();
        // A recorded tool leaves the cache it builds, as the real one does.
        m_previousRunner = SetDesktopToolRunner([this](const std::vector<CString>& argv) {
            // argv[0] is the tool and argv[1] the folder it works on. A call without a folder
            // reports failure and is not recorded.
            if (argv.size() < 2) return false;
            const std::string tool = argv[0].str();
            m_toolRuns.push_back(tool);
            // The unnamed stream creates an empty file and closes it within the statement: globs2
            // for update-mime-database, mimeinfo.cache for any other tool.
            std::ofstream(argv[1].str() + (tool == "update-mime-database" ? "/globs2" : "/mimeinfo.cache"))
                << "";
            return true;
        });
    }
    void TearDown() override
    {
        // The application goes first, while the recording tool runner is still in place and the
        // module state is still the one it ran with. The settings store and the data folder are
        // fixture members and outlive it.
        m_app.reset();
        SetDesktopToolRunner(m_previousRunner);
        *AfxGetStaticModuleState() = m_savedState;
        // Handles the messages still queued after the windows are gone, so that they do not reach
        // the next test.
        PumpUntilIdle();
    }

    // A new application object, started with the arguments; its InitInstance result.
    BOOL Start(std::vector<CString> arguments = {})
    {
        // Destroys the previous application before the next is constructed. The assignment below
        // would otherwise construct the new one while the old one still exists.
        m_app.reset();
        m_app = std::make_unique<CZEVAApp>();
        m_app->SetArguments(std::move(arguments));
        // Must be set before Start, because the start writes the desktop entry and the file types
        // below this folder.
        m_app->SetDesktopDataHome(m_dataHome.Path().c_str());
        return m_app->Start();
    }
    // Ends the running application as the program does when its loop ends.
    int Exit() { return m_app->ExitInstance(); }

    // The store and the data folder live as long as the fixture, not the application, so a second
    // Start in one test finds what the first one wrote.
    TempRegistry m_registry;
    TempDir m_dataHome;
    ScopedMessageBoxRecorder m_boxes;
    std::unique_ptr<CZEVAApp> m_app;
    std::vector<std::string> m_toolRuns;

private:
    AFX_MODULE_STATE m_savedState;
    DesktopToolRunner m_previousRunner;
};

} // namespace

TEST_F(ZEVAStart, StepsRunInOrderAndTheWindowShowsAnUntitledDocument)
{
    // The hook keeps a reference to this local vector, so the previous hook is put back as soon as
    // the frame has been painted.
    std::vector<std::string> drawn;
    const QxTextOutHook previous =
        QxSetTextOutHook([&](const QxTextOutRecord& r) { drawn.push_back(r.text.str()); });
    ASSERT_TRUE(Start());
    using namespace startup_step;
    // The history keeps the texts of steps already passed; the current step text is empty by the
    // time the window is up.
    const std::vector<std::string> steps = Names(m_app->m_strStartupStep.GetHistory());
    EXPECT_TRUE(InOrder(steps, {kInitCommonControls, kOleInit, kInitATL, kSocketInit, kCheckAutoUpdate,
                                kCreatingDoc, kParseCommandLine, kCreatePortfolioDocument,
                                kProcessAutoRunCommands, "InitInstance::ProcessShellCommand 0"}))
        << ::testing::PrintToString(steps);
    // The document verifies its engines while the shell command makes it.
    const auto shell = std::find(steps.begin(), steps.end(), "InitInstance::ProcessShellCommand 0");
    // rfind with position 0 can match at the first character alone, which makes it a prefix test.
    // Iterators into one vector compare by position, so greater means later. If the shell command
    // were not in the history, shell would be the end and every such entry would fail.
    for (auto it = steps.begin(); it != steps.end(); ++it)
        if (it->rfind("CZEVADoc::", 0) == 0) {
            EXPECT_GT(it, shell) << *it;
        }
    // The loop above places the document's steps behind the shell command; this list also fixes
    // their order among themselves.
    EXPECT_TRUE(
        InOrder(steps, {"InitInstance::ProcessShellCommand 0", "CZEVADoc::Verifying Tickerbook Module",
                        "CZEVADoc::Verifying Synaptor Module", "CZEVADoc::Verifying Prediction System Module",
                        "CZEVADoc::Verifying Fundamental Data Module",
                        "CZEVADoc::Finished Verifying Fundamental Data Module"}))
        << ::testing::PrintToString(steps);
    EXPECT_TRUE(m_app->m_strStartupStep.IsEmpty()) << "the window exists";

    // Asserted rather than expected, because the next lines dereference the pointer.
    ASSERT_NE(m_app->m_pMainWnd, nullptr);
    EXPECT_TRUE(m_app->m_pMainWnd->IsWindowVisible());
    ASSERT_NE(m_app->m_pDocument, nullptr);
    EXPECT_TRUE(m_app->m_pDocument->GetPathName().IsEmpty());
    EXPECT_NE(m_app->m_pPortfolioDoc, nullptr);
    EXPECT_GE(m_app->m_nInstanceIndex, 0);
    // The default of -1 cannot be confused with a stored 0 or 1, so a value that was not written
    // fails as well.
    EXPECT_EQ(m_app->GetProfileInt("Settings", "SuccessfulStart", -1), 1u);

    // A wParam of 1 asks for the entire frame to be painted, not just an update region. That draws
    // the title, which the hook then records.
    m_app->m_pMainWnd->SendMessage(WM_NCPAINT, 1, 0);
    m_app->m_pMainWnd->UpdateWindow();
    QxSetTextOutHook(previous);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "ZEVA - Untitled"), drawn.end())
        << ::testing::PrintToString(drawn);

    // The desktop knows the program and both file types, the entry starting this very program.
    const fs::path data = m_dataHome.Path();
    const std::string entry = ReadFile(data / "applications/zeva.desktop");
    // The expected line goes through QuoteExecLine too, so a program path that needs quoting still
    // matches. In a desktop entry %f is replaced by the one file to open.
    EXPECT_NE(entry.find("Exec=" + std::string(QuoteExecLine({GetProgramFile()}).str()) + " %f"),
              std::string::npos)
        << entry;
    EXPECT_TRUE(fs::exists(data / "mime/packages/zeva.xml"));
    EXPECT_EQ(Exit(), 0);
    // ExitInstance leaves the application object itself alive until the next Start or TearDown, so
    // its cleared pointers can still be read here.
    EXPECT_EQ(m_app->m_pPortfolioDoc, nullptr);
    EXPECT_EQ(m_app->m_pProgMngr, nullptr);
}

TEST_F(ZEVAStart, EmbeddedOrAutomatedStartOpensNoWindowAndNoPortfolio)
{
    // Each pass is a complete program life: Start discards the application of the pass before, and
    // Run ends the new one.
    for (const char* option : {"/Embedding", "-Automation"}) {
        SCOPED_TRACE(option);
        ASSERT_TRUE(Start({option}));
        // In a normal start the portfolio step follows this one. Here the start reports success
        // with the command line still as its current step.
        EXPECT_EQ(m_app->m_strStartupStep.GetName().str(), startup_step::kParseCommandLine);
        EXPECT_EQ(m_app->m_pPortfolioDoc, nullptr);
        EXPECT_EQ(m_app->m_pMainWnd, nullptr);
        EXPECT_EQ(m_app->m_pDocument, nullptr);
        // In-process callers find the document's class object while the program runs, and
        // an object made from it stands for the program's one document.
        ComPtr<IClassFactory> factory;
        // The factory is dereferenced below, so a failed lookup has to stop the test at this
        // point.
        ASSERT_EQ(CoGetClassObject(CLSID_ZEVADocument, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(factory.GetAddressOf())),
                  S_OK);
        ComPtr<IDispatch> document;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch,
                                          reinterpret_cast<void**>(document.GetAddressOf())),
                  S_OK);
        EXPECT_NE(document.Get(), nullptr);
        // The template had not been asked for a document until the factory created the object;
        // m_pDocument was still null above.
        EXPECT_NE(m_app->m_pDocTemplate->GetDocument(), nullptr);
        // The document and then its factory are released before Run, so no reference of the test's
        // own is held while the program ends.
        document = nullptr;
        factory = nullptr;
        // The message loop ends at once, and the class object leaves the table with the program.
        EXPECT_EQ(m_app->Run(), 0);
        // The lookup needs COM on this thread, whatever state Run left it in. SUCCEEDED also
        // accepts S_FALSE for a thread already initialised, and that result must be balanced by
        // CoUninitialize too.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ComPtr<IClassFactory> gone;
        EXPECT_EQ(CoGetClassObject(CLSID_ZEVADocument, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(gone.GetAddressOf())),
                  REGDB_E_CLASSNOTREG);
        CoUninitialize();
    }
}

TEST_F(ZEVAStart, AfterAnUnfinishedStartTheFileThatMayHaveBrokenItIsNotOpenedAgain)
{
    TempDir files;
    const std::string portfolio = files.Path() + "/last.nnp";
    const std::string prediction = files.Path() + "/broken.zvn";
    // Neither file has valid content. The empty paths and the message box count of 0 below
    // together show that no attempt was made to open them.
    std::ofstream(portfolio) << "not a portfolio";
    std::ofstream(prediction) << "not a prediction file";

    // The last portfolio is to be reopened, but the last start never finished.
    {
        // The inner scope closes the section before the application starts and reads the same
        // values.
        CRegistrySection zeva(CZEVAProgMngr::kRegistryBasePath);
        // A value of 0 is what a start leaves behind when it does not finish; a finished one
        // leaves 1.
        zeva.WriteSettingDWORD("Settings", "SuccessfulStart", 0);
        zeva.WriteSettingDWORD("Settings", "ReloadLastFile", 1);
        zeva.WriteSettingString("Open", "PortfolioName", portfolio.c_str());
    }
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_app->m_pPortfolioDoc->GetPortfolioPath().IsEmpty());
    EXPECT_TRUE(m_app->m_pDocument->GetPathName().IsEmpty());
    // The reload setting is switched off in the store, not just skipped for this start, so later
    // starts do not reopen the file either.
    EXPECT_EQ(m_app->GetProfileInt("Settings", "ReloadLastFile", -1), 0u);
    // This start did finish and set the mark again, which is why the second half of the test has
    // to write 0 once more.
    EXPECT_EQ(m_app->GetProfileInt("Settings", "SuccessfulStart", -1), 1u);
    // gtest evaluates the streamed message when the check fails, so front() is not called on an
    // empty list.
    EXPECT_EQ(m_boxes.Count(), 0u) << m_boxes.Calls().front().text.str();
    Exit();

    // A file and a run option on the command line after an unfinished start: neither is taken.
    {
        CRegistrySection zeva(CZEVAProgMngr::kRegistryBasePath);
        zeva.WriteSettingDWORD("Settings", "SuccessfulStart", 0);
    }
    // Both the file and the run option would take effect in an ordinary start; the checks below
    // look for a trace of each.
    ASSERT_TRUE(Start({prediction.c_str(), "/run2"}));
    EXPECT_TRUE(m_app->m_pDocument->GetPathName().IsEmpty());
    EXPECT_EQ(m_app->m_AutoRun.m_bAutoRunActive, 0);
    EXPECT_EQ(m_app->m_AutoRun.m_bStartFileGiven, 0);
    EXPECT_FALSE(m_app->m_pDocument->IsModified()) << "no auto-run marks the document";
    EXPECT_EQ(m_boxes.Count(), 0u);
    Exit();
}

TEST_F(ZEVAStart, FirstStartRegistersEachInstalledServerOnceAndTheDesktopFilesOnce)
{
    // The engines are registered for real; the start's own registrations are recorded.
    for (const char* module : {"Ingestor.so", "Tickerbook.so", "Synaptor.so", "Evolvia.so", "Cuewright.so"}) {
        // The start creates its engines through their registered servers. These must be in the
        // store before the registrar that merely records takes over.
        const comtest::RunResult r =
            comtest::Registrar({"/s", ZEVA_BINARY_DIR "/lib/zeva/" + std::string(module)});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    std::vector<std::string> registered;
    // Reports success without registering anything. Calls with a reg value other than 1 succeed
    // too but are not noted.
    const ModuleRegistrar previous = SetModuleRegistrar([&](const CString& path, int reg) {
        if (reg == 1) registered.push_back(fs::path(path.str()).filename().string());
        return 1;
    });
    ASSERT_TRUE(Start());
    Exit();
    // The servers once, and the controls the store does not name yet.
    std::vector<std::string> installed, controls;
    // The expected list comes from the program's own module names, cut down to the servers present
    // in the build folder, so a partial build does not fail the test.
    for (const char* name : GetRegisteredModuleNames()) {
        if (fs::exists(ZEVA_BINARY_DIR "/lib/zeva/" + std::string(name) + ".so"))
            installed.push_back(std::string(name) + ".so");
    }
    for (const char* name : {"QXButton", "QXCheck", "QXRadio", "QXSlider", "QXGroup", "QXProgress",
                             "QXStatic", "QXWebBrowser"}) {
        if (fs::exists(ZEVA_BINARY_DIR "/lib/zeva/" + std::string(name) + ".so"))
            controls.push_back(std::string(name) + ".so");
    }
    // The first start is expected to ask for the servers and the controls; controls is also kept
    // by itself for the second start.
    installed.insert(installed.end(), controls.begin(), controls.end());
    // The order of registration is not part of the rule, so the lists are sorted. Duplicates
    // survive sorting, so a module registered twice makes them differ.
    std::sort(registered.begin(), registered.end());
    std::sort(installed.begin(), installed.end());
    std::sort(controls.begin(), controls.end());
    EXPECT_EQ(registered, installed);
    EXPECT_EQ(m_toolRuns.size(), 2u) << "both caches refreshed after the first writing";

    // The next start registers nothing and rewrites no desktop file.
    registered.clear();
    m_toolRuns.clear();
    // Taken between the two starts: an unchanged time at the end shows that the entry was not
    // written again.
    const auto written = fs::last_write_time(m_dataHome.Path() + "/applications/zeva.desktop");
    ASSERT_TRUE(Start());
    Exit();
    SetModuleRegistrar(previous);
    // The recording registrar wrote nothing, so only the controls are asked for again.
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(registered, controls);
    EXPECT_TRUE(m_toolRuns.empty()) << ::testing::PrintToString(m_toolRuns);
    EXPECT_EQ(fs::last_write_time(m_dataHome.Path() + "/applications/zeva.desktop"), written);
}

TEST_F(ZEVAStart, AMissingEngineEndsTheStartWithCodeOneAfterSayingWhich)
{
    // Refuses the Synaptor class and passes each other class to the real creation, so the start
    // gets as far as that engine.
    const TEngineCreator previous =
        CZEVADoc::SetEngineCreator([](REFCLSID clsid, REFIID iid, void** out, const CString& file,
                                      const CString& name, CCoInitializer* init) {
            if (clsid == CLSID_Synaptor) {
                *out = nullptr;
                return REGDB_E_CLASSNOTREG;
            }
            return CreateServerInstance(clsid, iid, out, file, name, init);
        });
    // The result is kept in a variable so that the previous creator is back before an assertion
    // can end the test.
    const BOOL started = Start();
    CZEVADoc::SetEngineCreator(previous);
    EXPECT_FALSE(started);
    EXPECT_EQ(m_app->m_bEngineMissing, 1);
    // Calls().back() below needs at least one entry.
    ASSERT_GE(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Calls().back().text.str(),
              "Failed to create Synaptor Instance\nZEVA cannot function without the Synaptor Instance\n"
              "ZEVA will now exit to prevent crashing");
    // With 0 left in the store, the next start would count this one as unfinished.
    EXPECT_EQ(m_app->GetProfileInt("Settings", "SuccessfulStart", -1), 0u) << "the start did not finish";
    EXPECT_EQ(Exit(), 1);
}

namespace {

// The program-error dialog, recorded.
class OfferedReports : public CStandInCoreDialogs {
public:
    BOOL RunProgramErrorDialog(const CString& report, const TEmailSettings*, const CString&, UINT flags,
                               CWnd* parent) override
    {
        Reports.push_back({report.str(), flags, parent != nullptr});
        return TRUE; // a restart asked for: the running program does not restart
    }
    // withWindow tells whether a parent was passed. It shows that the offer came when the main
    // window already existed.
    struct Offer {
        std::string report;
        UINT flags;
        bool withWindow;
    };
    std::vector<Offer> Reports;
};

} // namespace

TEST_F(ZEVAStart, TheLastRunsCrashReportIsOfferedOnceTheWindowShowsAndOnlyOnce)
{
    const fs::path folder = GetUserStateFolder().str();
    fs::create_directories(folder);
    const std::string crash =
        "Exception ACCESS_VIOLATION (0xc0000005) at address 0x00401a2c.\r\nTask:\t\t\r\n";
    // The unnamed stream is closed at the end of the statement, so the report is complete on disk
    // before the start looks for it.
    std::ofstream(folder / kCrashReportFileName, std::ios::binary) << crash;
    OfferedReports dialogs;
    ICoreDialogs* const previous = SetCoreDialogs(&dialogs);
    std::vector<CString> restarts;
    // The dialog answers TRUE, so a restart would be attempted if the flags allowed it. Recording
    // the arguments makes that visible without launching a process.
    const TRestartStarter previousStarter =
        SetRestartStarter([&](const std::vector<CString>& argv) { restarts = argv; });

    ASSERT_TRUE(Start());
    ASSERT_EQ(dialogs.Reports.size(), 1u);
    const OfferedReports::Offer& offer = dialogs.Reports[0];
    EXPECT_EQ(offer.flags, kErrorReportPreviousRun);
    EXPECT_TRUE(offer.withWindow);
    EXPECT_NE(offer.report.find("Program:\t\tZEVA\r\n"), std::string::npos) << offer.report;
    // The stored text must stand unchanged between the header and the system part. It ends in \r\n
    // itself, so the \r\n that follows makes an empty line.
    EXPECT_NE(offer.report.find("\r\n" + crash + "\r\nOperating System:\t"), std::string::npos)
        << offer.report;
    EXPECT_TRUE(restarts.empty());
    // The report is kept under a second name with the same bytes, while the next start below finds
    // nothing to offer.
    EXPECT_EQ(ReadFile(folder / kPreviousCrashReportFileName), crash);
    // With the window up the state is the running program's, no longer a start-up step.
    CExceptionExt e(EXCEPTION_INT_DIVIDE_BY_ZERO, nullptr, "ZEVA.exe (Update Report)");
    const std::string report = m_app->BuildErrorReport(&e).str();
    EXPECT_NE(report.find("\r\nTotal Runtime:\t"), std::string::npos) << report;
    EXPECT_EQ(report.find("Current Status:\tStarting"), std::string::npos) << report;
    EXPECT_EQ(Exit(), 0);

    // This run ended without a fault: the next start has nothing to offer.
    ASSERT_TRUE(Start());
    // The same recorder serves both starts, so a count that stays at 1 means the second one
    // offered nothing.
    EXPECT_EQ(dialogs.Reports.size(), 1u);
    EXPECT_EQ(Exit(), 0);
    SetRestartStarter(previousStarter);
    SetCoreDialogs(previous);
    fs::remove(folder / kPreviousCrashReportFileName);
}

// ---- the application's small rules, without a start --------------------------------------------------

namespace {

// For rules that need an application object but no running program. The tests call its methods
// directly, so no data folder and no tool runner are set up.
class ZEVAAppRules : public ::testing::Test {
protected:
    void SetUp() override { m_savedState = *AfxGetStaticModuleState(); }
    // The application is a local of each test body and is already destroyed when the module state
    // is written back.
    void TearDown() override { *AfxGetStaticModuleState() = m_savedState; }
    TempRegistry m_registry;
    AFX_MODULE_STATE m_savedState;
};

} // namespace

TEST_F(ZEVAAppRules, OnlyPredictionFilesEnterTheRecentFileList)
{
    CZEVAApp app;
    // The key names the place in the settings store, so it has to be set before the recent files
    // are loaded from there.
    app.SetRegistryKey("Quarvex Tech");
    app.LoadStdProfileSettings(9);
    const struct {
        const char* path;
        bool added;
    } cases[] = {
        {"/data/msft.zvn", true}, {"/data/IBM.ZVN", true},    {"/data/book.nnp", false},
        {"/data/old.NNB", false}, {"/data/notes.txt", false}, {"vn", false},
    };
    // The newest entry is at index 0, and the extension is compared without regard to case. After
    // the first two cases /data/IBM.ZVN is in front and stays there through the four refused
    // paths. "vn" covers a path shorter than the extension.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const CString before = (*app.m_pRecentFileList)[0];
        app.AddToRecentFileList(c.path);
        EXPECT_EQ((*app.m_pRecentFileList)[0] == CString(c.path), c.added);
        if (!c.added) {
            EXPECT_EQ((*app.m_pRecentFileList)[0], before);
        }
    }
}

// A text that already contains && is passed on as it is; otherwise each & is doubled. "R&D & Q&A"
// gets three pairs, while "Mixed & and &&" keeps even its single one.
TEST_F(ZEVAAppRules, MessageBoxesShowALoneAmpersandAsTyped)
{
    CZEVAApp app;
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Save & Exit", "Save && Exit"},
        {"R&D & Q&A", "R&&D && Q&&A"},
        {"Already && doubled", "Already && doubled"},
        {"Mixed & and &&", "Mixed & and &&"},
        {"No ampersand", "No ampersand"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh recorder for each case keeps the count at 1. The queued IDNO must come back as
        // the result of DoMessageBox.
        ScopedMessageBoxRecorder boxes({IDNO});
        EXPECT_EQ(app.DoMessageBox(c.text, MB_YESNO | MB_ICONQUESTION, 4711), IDNO);
        ASSERT_EQ(boxes.Count(), 1u);
        const MessageBoxCall call = boxes.Calls().front();
        EXPECT_EQ(call.text.str(), c.shown);
        EXPECT_EQ(call.caption.str(), "ZEVA");
        EXPECT_EQ(call.type, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(call.helpId, 4711u);
    }
}

TEST_F(ZEVAAppRules, TrainingStartTimeKeepsTheFirstStartUntilTrainingEnds)
{
    CZEVAApp app;
    app.m_tTrainingStart = 0;
    app.SetTrainingStarted(1);
    const std::time_t first = app.m_tTrainingStart;
    EXPECT_GT(first, 0);
    // Moves the start 100 seconds back. Without this, a second call that wrongly took the current
    // time could store the same second and go unnoticed.
    app.m_tTrainingStart = first - 100; // training has run a while
    app.SetTrainingStarted(1);
    EXPECT_EQ(app.m_tTrainingStart, first - 100);
    app.SetTrainingStarted(0);
    EXPECT_EQ(app.m_tTrainingStart, 0);
    app.SetTrainingStarted(2);
    EXPECT_EQ(app.m_tTrainingStart, 0) << "other values change nothing";
    // The value 2 is tried again with a start time set, since leaving a 0 alone does not show that
    // a running time is left alone.
    app.m_tTrainingStart = 77;
    app.SetTrainingStarted(2);
    EXPECT_EQ(app.m_tTrainingStart, 77);
}

TEST_F(ZEVAAppRules, VisitedViewsRecordEachChangeOfView)
{
    CZEVAApp app;
    for (const char* view : {"Portfolio", "Portfolio", "Chart", "Portfolio"})
        app.SetCurrentView(view);
    // Four calls give three entries, because the second "Portfolio" repeats the current view. The
    // later return from "Chart" counts as a change and is recorded again.
    ASSERT_EQ(app.m_visitedViews.size(), 3u);
    // An entry begins with the view name and a tab, so the six characters compared are the five
    // letters and that tab.
    EXPECT_EQ(app.m_visitedViews[1].Left(6).str(), "Chart\t");
    EXPECT_EQ(app.m_strCurrentView.str(), "Portfolio");
}

TEST(SafeAllocation, HelpersLeaveSetPointersAndBadBlocksAlone)
{
    int* number = nullptr;
    // Takes the address of the pointer, which must be null, and hands the remaining arguments to
    // the constructor.
    EXPECT_TRUE(SafeNew(&number, 5));
    ASSERT_NE(number, nullptr);
    int* kept = number;
    EXPECT_FALSE(SafeNew(&number, 6)) << "a set pointer is not replaced";
    EXPECT_EQ(number, kept);
    EXPECT_EQ(*number, 5);
    // Taking the address lets the helper set the caller's pointer to null after the deletion.
    EXPECT_TRUE(SafeDelete(&number));
    EXPECT_EQ(number, nullptr);

    struct Throws {
        Throws() { throw std::runtime_error("no"); }
    };
    Throws* failed = nullptr;
    // The constructor's exception is caught inside the helper: the caller gets FALSE and a pointer
    // that is still null.
    EXPECT_FALSE(SafeNew(&failed));
    EXPECT_EQ(failed, nullptr);

    // The fill value differs from 0, so each cleared byte can be told from an untouched one.
    std::vector<unsigned char> block(900, 0xAB);
    EXPECT_FALSE(SafeZeroMemory(nullptr, 1, 1));
    EXPECT_FALSE(SafeZeroMemory(block.data(), -1, 1));
    EXPECT_TRUE(SafeZeroMemory(block.data(), 0, 1));
    EXPECT_EQ(block[0], 0xAB) << "a count of 0 writes nothing";
    EXPECT_TRUE(SafeZeroMemory(block.data(), 2, 0)); // two elements of 400 bytes
    // 2 x 400 = 800 bytes, so index 799 is the last one cleared and index 800 must keep its value.
    EXPECT_EQ(block[799], 0);
    EXPECT_EQ(block[800], 0xAB);
}

TEST_F(ZEVAAppRules, WebPortfolioPasswordIsReadProtectedOnlyForItsUse)
{
    CZEVAApp app;
    app.SetRegistryKey("Quarvex Tech");
    // The checks inside the callbacks would pass unnoticed if a callback were not called; this
    // count proves that both ran.
    int uses = 0;
    // With nothing stored the callback still runs and receives two empty texts.
    app.UseWebPortfolioAccount([&](const CString& user, const CString& password) {
        ++uses;
        EXPECT_TRUE(user.IsEmpty());
        EXPECT_TRUE(password.IsEmpty());
    });
    app.WriteProfileString("Settings", "WebPortfolioUser", "trader7");
    ASSERT_TRUE(WriteProtectedProfileString("Settings", "WebPortfolioPassword", "s3cret"));
    // An ordinary read of the same value must not give the password, while the callback below
    // receives it readable again.
    EXPECT_NE(app.GetProfileString("Settings", "WebPortfolioPassword", "").str(), "s3cret")
        << "the password is not stored in clear";
    app.UseWebPortfolioAccount([&](const CString& user, const CString& password) {
        ++uses;
        EXPECT_EQ(user.str(), "trader7");
        EXPECT_EQ(password.str(), "s3cret");
    });
    EXPECT_EQ(uses, 2);
    EXPECT_EQ(app.GetWebPortfolioUser().str(), "trader7");
}

TEST_F(ZEVAAppRules, OneDragImageFollowsThePointerUntilItEnds)
{
    CZEVAApp app;
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 1, 0));
    CBitmap face;
    ASSERT_TRUE(face.CreateBitmap(16, 16, 1, 32, nullptr));
    // Add returns the index of the new image, and the drags below use that index 0.
    ASSERT_EQ(images.Add(&face, static_cast<CBitmap*>(nullptr)), 0);
    qxtest::ControlHost host;
    CWnd* over = CWnd::FromHandle(host.hwnd);

    ASSERT_TRUE(app.BeginDragImage(&images, 0, CPoint(2, 2), over, CPoint(20, 20)));
    const HWND window = QxDragImageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(app.MoveDragImage(CPoint(40, 30)));
    // A new drag replaces the one in progress.
    ASSERT_TRUE(app.BeginDragImage(&images, 0, CPoint(0, 0), over, CPoint(5, 5)));
    EXPECT_NE(QxDragImageWindow(), nullptr);
    // One call ends the drag although two were begun, so the first was replaced and not stacked
    // beneath the second.
    app.EndDragImage();
    EXPECT_EQ(QxDragImageWindow(), nullptr);
    EXPECT_FALSE(app.MoveDragImage(CPoint(1, 1))) << "nothing left to move";
}
