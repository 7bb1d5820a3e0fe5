// The document with the built servers: the engine verification and what a module that cannot be
// made does, the trade-system engine's creation and replacement, deleting the open file, the
// critical-error mail and handing portfolio files over.
#include "app/core/ZEVADoc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/ZEVAApp.h"
#include "app/core/tests/MainFrameTestKit.h"
#include "foundation/base/EnumNames.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/RegistryAccess.h"
#include "graphs/ChartCtrl.h"
#include "interfaces/IGenetics.h"
#include "platform/core/Bstr.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/module/RecentFileList.h"

namespace fs = std::filesystem;

namespace {

// One call of the engine creator. The step text is copied at the time of the call, because it
// changes as soon as the next module is verified.
struct Creation {
    CLSID clsid;
    std::string serverFile;
    std::string displayName;
    std::string step;
};

// The main view as the program manager reaches it: keeps the wParam of every UM_ENGINESLINKED.
std::vector<WPARAM> g_linked;

// Notes the message and still passes it on, so the window otherwise behaves like a plain one.
LRESULT CALLBACK ViewProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == UM_ENGINESLINKED) g_linked.push_back(w);
    return DefWindowProc(h, m, w, l);
}

// A mail program that records its arguments, one per line.
const char kMailer[] = R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done >> "$MAILER_LOG"
)";

// Runs the document on real, registered servers but without starting the application. The fixture
// supplies the manager, the container and the recent file list that the document reaches through
// the application object.
class ZEVADocTest : public comtest::RegisteredModulesTest {
protected:
    ZEVADocTest()
        : RegisteredModulesTest(
              {"Ingestor.so", "Tickerbook.so", "Synaptor.so", "Evolvia.so", "Cuewright.so", "Cognitor.so"})
    {}

    void SetUp() override
    {
        RegisteredModulesTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; this check stops the
        // derived one as well.
        if (HasFatalFailure()) return;
        m_app = std::make_unique<CZEVAApp>();
        m_app->m_pProgMngr = &m_manager;
        m_app->m_pCOMContainer = &m_container;
        m_app->m_pRecentFileList = std::make_unique<CRecentFileList>(0xE110, "Recent File List", "File%d", 4);
        // Records every creation and what the start-up step said at that moment.
        m_previousCreator =
            CZEVADoc::SetEngineCreator([this](REFCLSID clsid, REFIID iid, void** out, const CString& file,
                                              const CString& name, CCoInitializer* init) -> HRESULT {
                // Recorded before the outcome is decided, so a creation that is made to fail
                // counts as an attempt too.
                m_created.push_back({clsid, file.str(), name.str(), m_app->m_strStartupStep.str()});
                // m_failing is GUID_NULL by default, which none of the engine classes equals, so
                // no creation is refused unless a test asks for it.
                if (clsid == m_failing) {
                    *out = nullptr;
                    return REGDB_E_CLASSNOTREG;
                }
                // Read through this at the time of the call. By then SetEngineCreator has returned
                // and the member holds the previous creator.
                return m_previousCreator(clsid, iid, out, file, name, init);
            });
        // The list is global because a window procedure has no access to the fixture, so it has to
        // be emptied for each test.
        g_linked.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = ViewProc;
        wc.lpszClassName = "ZEVADocTestView";
        RegisterClass(&wc);
        // A message-only window is not shown and serves here to receive UM_ENGINESLINKED.
        m_view.Attach(
            CreateWindowEx(0, "ZEVADocTestView", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    }

    void TearDown() override
    {
        // The document goes first, while the application and the container it works with still
        // exist.
        m_doc.reset();
        // The recording creator captures this fixture, so it must not stay installed after the
        // test.
        CZEVADoc::SetEngineCreator(m_previousCreator);
        // SetUp may have returned before the application was made.
        if (m_app) {
            // The fixture owns what the application would own.
            m_app->m_pProgMngr = nullptr;
            m_app->m_pCOMContainer = nullptr;
            m_app->m_pPortfolioDoc = nullptr;
        }
        m_app.reset();
        // Releases the engines here, after the document that used them and before the base class
        // part of the fixture is destroyed.
        m_container.ReleaseAll();
        // Detach empties the wrapper before the window is destroyed, so m_view does not keep a
        // dead handle.
        if (HWND h = m_view.Detach()) DestroyWindow(h);
    }

    // Constructing the document is what runs the engine verification, so m_failing and queued
    // answers must be set before this call. The fixture keeps ownership; the returned pointer is
    // valid until m_doc is reset or replaced.
    CZEVADoc* MakeDocument()
    {
        m_doc = std::make_unique<CZEVADoc>();
        return m_doc.get();
    }

    // Returns the texts of all boxes since the test began, oldest first. Tests that loop remember
    // the count and look at the later part.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxCall& c : m_boxes.Calls())
            texts.push_back(c.text.str());
        return texts;
    }

    // Needs the container's Tickerbook, which the verification in MakeDocument creates. A fatal
    // failure in here leaves this helper, not the calling test.
    void SetDataFile(const std::string& path)
    {
        CComBSTR value(path.c_str());
        ASSERT_EQ(m_container.m_pTickerbook->put_DataFileLoc(value), S_OK);
    }

    static std::string EngineMissing(const std::string& name)
    {
        return "Failed to create " + name + " Instance\nZEVA cannot function without the " + name +
               " Instance\nZEVA will now exit to prevent crashing";
    }

    // The application holds pointers to the manager and the container. Being declared before it,
    // they are destroyed after it.
    CZEVAProgMngr m_manager{5, 5, 5, 30, 3};
    CCOMContainer m_container;
    std::unique_ptr<CZEVAApp> m_app;
    std::unique_ptr<CZEVADoc> m_doc;
    TEngineCreator m_previousCreator;
    std::vector<Creation> m_created;
    CLSID m_failing = GUID_NULL;
    ScopedMessageBoxRecorder m_boxes;
    CWnd m_view;
    qxtest::TempDir m_dir;
};

TEST_F(ZEVADocTest, VerifiesEachEngineModuleInOrderUnderItsStepText)
{
    // Set before the document is made, because the verification hands this setting to the new
    // Tickerbook; get_UseAdjClose below must then report 0.
    m_manager.m_bUseAdjClose = FALSE;
    CZEVADoc* doc = MakeDocument();

    // The first three servers are created by file and quoted display name. The fundamental data
    // class is created with both texts empty.
    const std::vector<std::string> files = {"Tickerbook.dll", "Synaptor.dll", "Evolvia.dll", ""};
    const std::vector<std::string> names = {"\"Tickerbook\"", "\"Synaptor\"", "\"Evolvia\"", ""};
    const std::vector<std::string> steps = {
        "CZEVADoc::Verifying Tickerbook Module", "CZEVADoc::Verifying Synaptor Module",
        "CZEVADoc::Verifying Prediction System Module", "CZEVADoc::Verifying Fundamental Data Module"};
    const CLSID classes[] = {CLSID_Tickerbook, CLSID_Synaptor, CLSID_GeneticNN, CLSID_FundamentalData};
    // Asserted because the loop indexes four entries.
    ASSERT_EQ(m_created.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(m_created[i].clsid == classes[i]);
        EXPECT_EQ(m_created[i].serverFile, files[i]);
        EXPECT_EQ(m_created[i].displayName, names[i]);
        EXPECT_EQ(m_created[i].step, steps[i]);
    }
    EXPECT_EQ(m_app->m_strStartupStep.str(), "CZEVADoc::Finished Verifying Fundamental Data Module");
    EXPECT_EQ(m_app->m_pDocument, doc);
    // The network object proved its server and is gone; the others stay in the container.
    ASSERT_NE(m_container.m_pTickerbook, nullptr);
    EXPECT_NE(m_container.m_pGeneticNN, nullptr);
    EXPECT_NE(m_container.m_pFundamentalData, nullptr);
    EXPECT_EQ(m_container.m_pSynaptor, nullptr);
    EXPECT_EQ(m_container.m_pTradeSystemBase, nullptr);
    // Starts at -1, so a getter that wrote nothing would not pass for the expected 0.
    LONG adjusted = -1;
    m_container.m_pTickerbook->get_UseAdjClose(&adjusted);
    EXPECT_EQ(adjusted, 0);
    EXPECT_EQ(m_boxes.Count(), 0u);
    EXPECT_EQ(m_app->m_bEngineMissing, 0);
    EXPECT_TRUE(doc->OnNewDocument());
}

TEST_F(ZEVADocTest, AModuleThatCannotBeMadeEndsTheVerificationAndDisablesTheDocument)
{
    struct Case {
        CLSID clsid;
        const char* name;
        size_t attempts; // creations tried, the failing one last
    };
    const Case cases[] = {{CLSID_Tickerbook, "Tickerbook", 1},
                          {CLSID_Synaptor, "Synaptor", 2},
                          {CLSID_GeneticNN, "Prediction System", 3},
                          {CLSID_FundamentalData, "Fundamental Data", 4}};
    const fs::path existing = m_dir / "existing.zvn";
    // The file exists, so the refusal to open it below cannot be put down to a missing path.
    qxtest::WriteFile(existing.string(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record, the application's mark and the failing class are set anew, so each case
        // counts its own attempts.
        m_created.clear();
        m_app->m_bEngineMissing = 0;
        m_failing = c.clsid;
        const size_t before = m_boxes.Count();
        CZEVADoc* doc = MakeDocument();
        // Verification stops at the first failure. For "Prediction System" the record holds
        // Tickerbook, Synaptor and the failing class, which makes 3.
        ASSERT_EQ(m_created.size(), c.attempts);
        EXPECT_TRUE(m_created.back().clsid == c.clsid);
        ASSERT_EQ(m_boxes.Count(), before + 1);
        const MessageBoxCall box = m_boxes.Calls().back();
        EXPECT_EQ(box.text.str(), EngineMissing(c.name));
        EXPECT_EQ(box.type, 0x630u);
        EXPECT_EQ(m_app->m_bEngineMissing, 1);
        // The document keeps its own mark, and both ways of starting a document are refused
        // because of it.
        EXPECT_EQ(doc->IsEngineMissing(), 1);
        EXPECT_FALSE(doc->OnNewDocument());
        EXPECT_FALSE(doc->OnOpenDocument(CString(existing.c_str())));
        // The document is destroyed before its engines are released. The next case then begins
        // with an empty container and has to create every module again.
        m_doc.reset();
        m_container.ReleaseAll();
    }
}

TEST_F(ZEVADocTest, TheEmailAnswerComposesTheReportToTheSupportAddress)
{
    const std::string mailer = m_dir / "xdg-email";
    // Mode 0755 makes the script executable, so it can be run as the mail program named by
    // QX_MAILER.
    qxtest::WriteFile(mailer, kMailer, 0755);
    qxtest::ScopedEnv program("QX_MAILER", mailer);
    qxtest::ScopedEnv log("MAILER_LOG", m_dir / "mail.log");
    CRegKeyExt reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.WriteString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, "help@example.org", TRUE));

    m_failing = CLSID_Synaptor;
    // The queued answer is taken by the failure box that appears while the document is being
    // constructed, so it must be in place before MakeDocument.
    m_boxes.QueueAnswer(CZEVADoc::kAnswerEmail);
    CZEVADoc* doc = MakeDocument();
    // Choosing the mail does not cancel the failure: the application is still marked as lacking an
    // engine.
    EXPECT_EQ(m_app->m_bEngineMissing, 1);
    // Each argument is on a line of its own, so the log shows both their order and that the
    // subject and the body each arrived as one argument.
    EXPECT_EQ(qxtest::ReadFile(m_dir / "mail.log"), "--utf8\n--subject\nZEVA Critical Error\n--body\n"
                                                    "ZEVA Document Failed to Create Synaptor Instance on "
                                                    "Initialization\nCustomer Support <help@example.org>\n");

    // A report without a subject gets the document's own.
    fs::remove(m_dir / "mail.log");
    // The script appends to its log, which is why the first mail's lines were removed before this
    // second report.
    doc->ReportCriticalError("body text", "");
    EXPECT_EQ(qxtest::ReadFile(m_dir / "mail.log"),
              "--utf8\n--subject\nCZEVADoc Critical Error\n--body\nbody text\nCustomer Support "
              "<help@example.org>\n");
}

TEST_F(ZEVADocTest, TheHeldTypeIsOnlyInitialisedAgain)
{
    CZEVADoc* doc = MakeDocument();
    ASSERT_EQ(m_app->m_bEngineMissing, 0);
    const std::string data = m_dir / "AAA.csv";
    qxtest::WriteFile(data, "");
    SetDataFile(data);
    ASSERT_TRUE(doc->CreateTradeSystem(kTradeSystemTypeMA, 1, 0));
    ITradeSystemBase* engine = m_container.m_pTradeSystemBase;
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(doc->GetTradeSystemType(), 0);
    // The number of creations so far; it must not grow when the same type is asked for again.
    const size_t made = m_created.size();

    // Changed in the document after the engine was made. The engine can report 4.5 only if the
    // second call hands it the parameters again.
    doc->GetTradeSysParams().CostPerTrade = 4.5f;
    // Set after the first creation, so the view could receive nothing but a message from the
    // second call.
    m_manager.SetMainView(&m_view);
    EXPECT_TRUE(doc->CreateTradeSystem(kTradeSystemTypeMA, 0, 0));
    // The same pointer together with an unchanged creation count shows that the engine was kept
    // and not replaced by an equal one.
    EXPECT_EQ(m_container.m_pTradeSystemBase, engine);
    EXPECT_EQ(m_created.size(), made);
    // Initialised with the document's parameters and the container's data file.
    TTradeSysParams* params = nullptr;
    ASSERT_EQ(engine->get_TradeSystemParams(&params), S_OK);
    ASSERT_NE(params, nullptr);
    EXPECT_FLOAT_EQ(params->CostPerTrade, 4.5f);
    EXPECT_EQ(params->DataFileLoc.str(), data);
    // The engines were linked already: the view hears nothing new.
    EXPECT_TRUE(g_linked.empty());
    // The manager lets go of the view before TearDown destroys its window.
    m_manager.ClearMainView();
}

TEST_F(ZEVADocTest, ChangingTheTypeKeepsTheOldEnginesParametersOnlyWhenAsked)
{
    const std::string data = m_dir / "AAA.csv";
    qxtest::WriteFile(data, "");
    for (int keep : {1, 0}) {
        SCOPED_TRACE(keep);
        CZEVADoc* doc = MakeDocument();
        ASSERT_EQ(m_app->m_bEngineMissing, 0);
        SetDataFile(data);
        ASSERT_TRUE(doc->CreateTradeSystem(kTradeSystemTypeMA, 1, 0));
        // Taken without a reference of its own, so it is not used after the replacement below,
        // which may release the engine.
        ITradeSystemBase* ma = m_container.m_pTradeSystemBase;
        INT type = -1;
        ma->get_TradeSystemType(&type);
        ASSERT_EQ(type, 0);
        // These values are put into the old engine and not into the document, so with keep set
        // they can reach the new engine from the old one alone.
        TTradeSysParams distinct;
        distinct.StartingValue = 25000.0f;
        distinct.CostPerTrade = 1.25f;
        distinct.PosAllowed = 2;
        distinct.MaxOpenPos = 3;
        ASSERT_EQ(ma->put_TradeSystemParams(&distinct), S_OK);

        // Cleared, and the view set, after the first engine exists, so that only the replacement
        // is recorded.
        g_linked.clear();
        m_manager.SetMainView(&m_view);
        ASSERT_TRUE(doc->CreateTradeSystem(kTradeSystemTypeGN, 0, keep));
        m_manager.ClearMainView();
        ITradeSystemBase* gn = m_container.m_pTradeSystemBase;
        ASSERT_NE(gn, nullptr);
        gn->get_TradeSystemType(&type);
        EXPECT_EQ(type, 1);
        EXPECT_EQ(doc->GetTradeSystemType(), 1);
        TTradeSysParams* params = nullptr;
        ASSERT_EQ(gn->get_TradeSystemParams(&params), S_OK);
        ASSERT_NE(params, nullptr);
        const TTradeSysParams defaults;
        // With keep 1 the new engine reports 25000, with keep 0 the value of a default-constructed
        // TTradeSysParams. The three checks below follow the same rule.
        EXPECT_FLOAT_EQ(params->StartingValue, keep ? 25000.0f : defaults.StartingValue);
        EXPECT_FLOAT_EQ(params->CostPerTrade, keep ? 1.25f : defaults.CostPerTrade);
        EXPECT_EQ(params->PosAllowed, keep ? 2 : defaults.PosAllowed);
        EXPECT_EQ(params->MaxOpenPos, keep ? 3 : defaults.MaxOpenPos);
        // The data file path comes from the container's Tickerbook, so it is there whether the
        // parameters are kept or not.
        EXPECT_EQ(doc->GetTradeSysParams().DataFileLoc.str(), data);
        // Comparing the whole list demands exactly one message, with a wParam of 1.
        EXPECT_EQ(g_linked, std::vector<WPARAM>{1});
        m_doc.reset();
        m_container.ReleaseAll();
    }
}

TEST_F(ZEVADocTest, ATradeSystemThatCannotBeMadeFailsOnlyThatOperation)
{
    struct Case {
        int type;
        CLSID failing;
        std::string name;
    };
    // Types 7 and -1 match no trade system, so they fail without a refused class. Type 1 is known
    // and fails because its class is refused.
    const Case cases[] = {{7, GUID_NULL, "Unknown Trade System"},
                          {-1, GUID_NULL, "Unknown Trade System"},
                          {1, CLSID_TradeSystemGN, GetTradeSystemTypeName(1, "Unknown Trade System").str()}};
    CZEVADoc* doc = MakeDocument();
    ASSERT_EQ(m_app->m_bEngineMissing, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case starts with a working engine. The null pointer checked below then shows that
        // the old engine is gone even though no new one took its place.
        ASSERT_TRUE(doc->CreateTradeSystem(kTradeSystemTypeMA, 1, 0));
        m_failing = c.failing;
        const size_t before = m_boxes.Count();
        EXPECT_FALSE(doc->CreateTradeSystem(c.type, 0, 1));
        ASSERT_EQ(m_boxes.Count(), before + 1);
        EXPECT_EQ(m_boxes.Calls().back().text.str(), EngineMissing(c.name));
        EXPECT_EQ(m_boxes.Calls().back().type, 0x630u);
        EXPECT_EQ(m_container.m_pTradeSystemBase, nullptr);
        // -1 stands for no trade system held, where types 0 and 1 were reported before.
        EXPECT_EQ(doc->GetTradeSystemType(), -1);
        // The program goes on: the document still works and the application was not told to end.
        EXPECT_EQ(m_app->m_bEngineMissing, 0);
        // Must be cleared before the next pass, which creates a working engine first.
        m_failing = GUID_NULL;
    }
    EXPECT_TRUE(doc->CreateTradeSystem(kTradeSystemTypeGN, 1, 0));
    EXPECT_NE(m_container.m_pTradeSystemBase, nullptr);
    EXPECT_TRUE(CZEVADoc::CreateTradeSystemInContainer(&m_container, 0));
    // An unknown type also empties the container: the engine made for type 0 just before is no
    // longer there.
    EXPECT_FALSE(CZEVADoc::CreateTradeSystemInContainer(&m_container, 2));
    EXPECT_EQ(m_container.m_pTradeSystemBase, nullptr);
}

// ---- deleting the open file -------------------------------------------------------------------------

class ZEVADocDeleteTest : public ZEVADocTest {
protected:
    void SetUp() override
    {
        ZEVADocTest::SetUp();
        if (HasFatalFailure()) return;
        m_path = m_dir / "AAA.zvn";
        qxtest::WriteFile(m_path, "prediction file");
        doc = MakeDocument();
        ASSERT_EQ(m_app->m_bEngineMissing, 0);
        // Calls the base class directly, so the document's own handling of a new path does not
        // run. FALSE keeps the path out of the recent file list, which is filled by hand below.
        doc->CDocument::SetPathName(m_path.c_str(), FALSE);
        // Marks the document as changed, so a successful delete has to clear the mark and a failed
        // one has to leave it.
        doc->SetModifiedFlag(TRUE);
        m_app->m_pRecentFileList->Add((m_dir / "other.zvn").c_str());
        m_app->m_pRecentFileList->Add(m_path.c_str());
    }
    // The list keeps empty places for entries it does not have yet; these are left out so that the
    // result can be compared directly.
    std::vector<std::string> Recent() const
    {
        std::vector<std::string> names;
        for (const CString& n : m_app->m_pRecentFileList->m_arrNames)
            if (!n.IsEmpty()) names.push_back(n.str());
        return names;
    }

    std::string m_path;
    // Borrowed from m_doc, which owns the document.
    CZEVADoc* doc = nullptr;
};

TEST_F(ZEVADocDeleteTest, AConfirmedDeleteRemovesTheFileAndItsRecentEntryAndRefusesSavingThere)
{
    // Answers the question alone; the closing notice takes the recorder's default answer.
    m_boxes.QueueAnswer(IDYES);
    EXPECT_EQ(doc->DeleteOpenFile(), 1);
    EXPECT_FALSE(fs::exists(m_path));
    EXPECT_EQ(doc->GetDeletedFilePath().str(), m_path);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Are you absolutely sure\nyou want to delete\nAAA.zvn?",
                                                 "ZEVA File Deleted"}));
    EXPECT_EQ(m_boxes.Calls()[0].type, 0x2000004u);
    EXPECT_EQ(m_boxes.Calls()[1].caption, "ZEVA");
    EXPECT_EQ(Recent(), std::vector<std::string>{(m_dir / "other.zvn")});

    // Saving to the removed path is refused until a file is opened.
    EXPECT_FALSE(doc->OnSaveDocument(CString(m_path.c_str())));
    // The refusal holds for a path given by the caller as well as for the document's current one.
    EXPECT_FALSE(doc->SaveToCurrentPath());
    EXPECT_FALSE(fs::exists(m_path));
    const std::string other = m_dir / "other.zvn";
    // Any open lifts the refusal, also one whose header is refused (and shown), which opens nothing.
    qxtest::WriteFile(other, "not a prediction file");
    EXPECT_FALSE(doc->OnOpenDocument(CString(other.c_str())));
    // Saving needs the trade-system engine.
    ASSERT_TRUE(doc->CreateTradeSystem(0, 1, 0));
    EXPECT_TRUE(doc->GetDeletedFilePath().IsEmpty());
    // The same path that was refused above is accepted now, and the save creates the file again.
    EXPECT_TRUE(doc->OnSaveDocument(CString(m_path.c_str())));
    EXPECT_TRUE(fs::exists(m_path));
}

TEST_F(ZEVADocDeleteTest, NoOrAReadOnlyFileKeepsTheFile)
{
    m_boxes.QueueAnswer(IDNO);
    // Answering no ends the matter after one box, without a notice.
    EXPECT_EQ(doc->DeleteOpenFile(), 0);
    EXPECT_TRUE(fs::exists(m_path));
    EXPECT_EQ(m_boxes.Count(), 1u);

    ::chmod(m_path.c_str(), 0444);
    m_boxes.QueueAnswer(IDYES);
    EXPECT_EQ(doc->DeleteOpenFile(), 0);
    EXPECT_TRUE(fs::exists(m_path));
    // One box from the refused question, then a second question and the failure notice, which is
    // why the notice has index 2.
    ASSERT_EQ(m_boxes.Count(), 3u);
    EXPECT_EQ(Texts()[2],
              "Failed to delete ZEVA file\nCaused by: Access Violation\nFile is set to read only or is "
              "currently locked by another program");
    // A failed delete leaves everything as it was: no deleted path, the change mark still set and
    // both recent entries present.
    EXPECT_TRUE(doc->GetDeletedFilePath().IsEmpty());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Recent().size(), 2u);
    // Its mode is the user's: the failed delete did not make it writable.
    struct stat st {};
    ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type bits of st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST_F(ZEVADocDeleteTest, AnOpenFileThatIsALinkLosesTheLinkNotItsTarget)
{
    const std::string target = m_dir / "target.zvn";
    qxtest::WriteFile(target, "the real file");
    // create_symlink fails if the name exists, so the plain file made by SetUp is removed first.
    fs::remove(m_path);
    fs::create_symlink(target, m_path);
    m_boxes.QueueAnswer(IDYES);
    EXPECT_EQ(doc->DeleteOpenFile(), 1);
    // is_symlink looks at the entry itself, so it would still find a link whose target was
    // missing.
    EXPECT_FALSE(fs::is_symlink(m_path));
    EXPECT_EQ(qxtest::ReadFile(target), "the real file");
}

TEST_F(ZEVADocDeleteTest, TheDataFileIsNamedAndDeletedOnlyAsAFileOrALink)
{
    struct Case {
        const char* kind;
        int answer;
        bool removed; // the data path's entry is gone
    };
    const Case cases[] = {
        {"file", IDYES, true}, {"file", IDNO, false}, {"link", IDYES, true}, {"folder", IDYES, false}};
    const std::string target = m_dir / "kept.csv";
    qxtest::WriteFile(target, "prices");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.answer == IDYES ? " yes" : " no"));
        // Written again for each pass, since the pass before deleted it.
        qxtest::WriteFile(m_path, "prediction file");
        // The result is not checked: the content is no valid prediction file, but opening also
        // clears the deleted path left by the previous pass.
        doc->OnOpenDocument(CString(m_path.c_str()));
        const std::string data = m_dir / "DATA.csv";
        // Handles a missing entry, a file, a folder and a link alike. For a link it removes the
        // link and leaves the target alone.
        fs::remove_all(data);
        if (std::string(c.kind) == "file") qxtest::WriteFile(data, "prices");
        if (std::string(c.kind) == "link") fs::create_symlink(target, data);
        if (std::string(c.kind) == "folder") fs::create_directory(data);
        SetDataFile(data);
        // Taken after the open above, which may show a box of its own for the invalid file.
        const size_t before = m_boxes.Count();
        // The answers are used in order: the delete question, the notice that follows it, then the
        // question about the data file.
        m_boxes.QueueAnswer(IDYES);
        m_boxes.QueueAnswer(IDOK);
        m_boxes.QueueAnswer(c.answer);
        // The result speaks for the prediction file alone; it is 1 even when the data file is kept
        // or is a folder.
        EXPECT_EQ(doc->DeleteOpenFile(), 1);
        const std::vector<std::string> texts = Texts();
        std::vector<std::string> expected = {"Are you absolutely sure\nyou want to delete\nAAA.zvn?",
                                             "ZEVA File Deleted",
                                             "Do You Want to Delete\nthe Data File Also?\n\n" + data};
        // A folder answered with yes gives no further box, so its list ends after the third text.
        if (c.removed) expected.push_back("Data File Deleted");
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(before), texts.end()), expected);
        EXPECT_EQ(m_boxes.Calls()[before + 2].type, 0x2000004u);
        // symlink_status does not follow links. For the link case it reports on the link itself
        // and is not misled by the target, which remains.
        EXPECT_EQ(!fs::exists(fs::symlink_status(data)), c.removed);
        EXPECT_EQ(qxtest::ReadFile(target), "prices");
    }
}

// ---- the rest of the document -------------------------------------------------------------------------

TEST_F(ZEVADocTest, PortfolioFilesAreHandedToThePortfolioDocument)
{
    CZEVADoc* doc = MakeDocument();
    // The object is not passed to the call below: its existence is enough for the hand-over to
    // reach it.
    CPortfolioDocument portfolio;
    struct Case {
        const char* name;
        BOOL kept; // the document opens it itself
    };
    // .nnp and .nnb go to the portfolio document whatever their case. The other two extensions,
    // .nnt included, stay with this one.
    const Case cases[] = {{"a.zvn", TRUE}, {"b.NNP", FALSE}, {"c.nnb", FALSE}, {"d.nnt", TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset in each pass, because a file handed over before has set it to 1.
        doc->SetEnginesNotLinked(0);
        const size_t before = m_boxes.Count();
        const std::string path = m_dir / c.name;
        EXPECT_EQ(doc->HandOverPortfolioFile(CString(path.c_str())), c.kept);
        // The portfolio document tried it: the file does not exist.
        EXPECT_EQ(m_boxes.Count(), before + (c.kept ? 0 : 1));
        if (!c.kept) {
            // Compared as a prefix, because the text may continue after the file name.
            EXPECT_EQ(Texts().back().rfind(std::string("Failed to Open Portfolio File:\n") + c.name, 0), 0u);
        }
        // Without a main view the engines are linked later.
        EXPECT_EQ(doc->GetEnginesNotLinked(), c.kept ? 0 : 1);
    }
}

TEST_F(ZEVADocTest, TheGeneticInfoChartGetsItsThreeLines)
{
    CZEVADoc* doc = MakeDocument();
    CChartCtrl* chart = doc->GetGeneticInfoChart();
    ASSERT_NE(chart, nullptr);
    // Five surplus lines first: the reset must discard them, since adding to them would give eight
    // lines instead of three.
    for (int i = 0; i < 5; ++i)
        chart->AddLine(0x123456, 0, 1, 10);
    doc->ResetGeneticInfoChart();
    ASSERT_EQ(chart->m_Lines.size(), 3u);
    // A COLORREF keeps red in the lowest byte, so these are green, red and blue in that order.
    const COLORREF colours[] = {0x00FF00, 0x0000FF, 0xFF0000};
    const double maxima[] = {100, 25, 100};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chart->m_Lines[i].m_crColor, colours[i]);
        EXPECT_EQ(chart->m_Lines[i].m_Range.m_Min, 0);
        EXPECT_EQ(chart->m_Lines[i].m_Range.m_Max, maxima[i]);
        EXPECT_EQ(chart->m_Lines[i].m_nCapacity, 75);
        EXPECT_EQ(chart->m_Lines[i].m_nPenWidth, 2);
    }
}

} // namespace

namespace {

TEST_F(ZEVADocTest, ANewPathNamesTheFileInTheMainFramesTitle)
{
    CZEVADoc* doc = MakeDocument();
    mainframe_test::RecordingHost host;
    CMainFrame frame(&host);
    // Without a main window nothing is titled.
    doc->SetPathName(CString("/data/first.zvn"), FALSE);
    EXPECT_TRUE(frame.m_strPredictionTitle.IsEmpty());
    // From here on the document finds the frame through the application. The frame is a local, so
    // the pointer is cleared again before the test ends.
    m_app->m_pMainWnd = &frame;
    const struct {
        const char* path;
        const char* title;
    } cases[] = {{"/data/AAA & B.zvn", "AAA && B.zvn"}, {"C:\\files\\BBB.zvn", "BBB.zvn"}, {"", ""}};
    // The title is the part after the last separator, either / or \, with & doubled so that it is
    // drawn as a character. An empty path empties the title.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        doc->SetPathName(CString(c.path), FALSE);
        EXPECT_EQ(frame.m_strPredictionTitle, c.title);
        // The doubling affects the title alone; the stored path keeps its single &.
        EXPECT_EQ(doc->GetPathName(), c.path);
    }
    m_app->m_pMainWnd = nullptr;
}

} // namespace

namespace {

TEST(ZEVADocWithoutApplication, HoldsNoEnginesAndStillWorks)
{
    // The case depends on no application object being alive in the process; the fixtures above
    // destroy theirs in TearDown.
    ASSERT_EQ(GetZEVAApp(), nullptr);
    std::vector<CLSID> created;
    // Would record and fail any creation, so an attempt made during construction would show in the
    // list.
    TEngineCreator previous = CZEVADoc::SetEngineCreator(
        [&](REFCLSID clsid, REFIID, void** out, const CString&, const CString&, CCoInitializer*) -> HRESULT {
            created.push_back(clsid);
            *out = nullptr;
            return E_FAIL;
        });
    {
        ScopedMessageBoxRecorder boxes;
        CZEVADoc doc;
        // Without an application the constructor skips the verification, so neither a creation nor
        // a box is seen.
        EXPECT_TRUE(created.empty());
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(doc.IsEngineMissing(), 0);
        EXPECT_TRUE(doc.OnNewDocument());
        // The failure is reported by the return value, and the document can still be destroyed
        // normally at the end of the scope.
        EXPECT_FALSE(doc.CreateTradeSystem(kTradeSystemTypeMA, 0, 0));
    }
    // The creator refers to the local list. It is replaced after the document is gone and before
    // the list is.
    CZEVADoc::SetEngineCreator(previous);
}

} // namespace
