// The main view's new prediction files and templates, through scripted dialogs on scripted engines.
#include "app/core/tests/ViewDataFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/core/CoreDialogs.h"
#include "app/core/ZEVACommands.h"
#include "platform/module/Profile.h"
#include "portfolio/PredictionFileRequest.h"

namespace {

namespace fs = std::filesystem;

// The wizard fills the record with the test's engines and settings; the file dialogs answer the
// scripted path (empty: cancel) and record what they were shown.
class ScriptedDialogs : public ICoreDialogs {
public:
    // A run counts before the answer is looked at, so cancelled wizards show in wizardRuns too.
    // The engines handed out are members of this object and the record receives bare pointers, so
    // each gets an AddRef to balance the release when the record lets go. Without it the count
    // would drop below what this object itself holds.
    INT_PTR RunNewFileWizard(CZEVAProgMngr*, TPredictionFileRequest* request, CWnd*,
                             CNewZEVAFileData& data) override
    {
        ++wizardRuns;
        seenRequest = request;
        if (!wizardAnswer) return IDCANCEL;
        data.Engines.m_pTickerbook = &book;
        book.AddRef();
        data.Engines.m_pGeneticNN = &genetics;
        genetics.AddRef();
        data.CreateTemplate = createTemplate;
        data.CustomData = customData;
        data.TradeSystem = tradeSystem;
        data.StartingValue = 5000.0f;
        return IDOK;
    }
    // Declining keeps a training run from starting inside a test; the count alone tells whether
    // the view made the offer.
    INT_PTR RunStartTrainingDialog(CWnd*) override
    {
        ++startTrainingOffers;
        return IDCANCEL;
    }
    INT_PTR RunGettingStartedDialog(CWnd*) override { return IDOK; }
    // Every call is recorded before the answer is chosen, so a cancelled dialog still leaves its
    // proposal and filter to check. An open dialog takes openAnswer when that is set and otherwise
    // falls through to answer, which the save dialog uses as well. With both empty the result is
    // FALSE and chosen is left alone.
    BOOL ChooseFile(BOOL open, LPCSTR extension, const CString& proposal, LPCSTR filter, DWORD, CWnd*,
                    CString& chosen) override
    {
        shown.push_back({open, extension ? extension : "", proposal.str(), filter ? filter : ""});
        if (open && !openAnswer.empty()) {
            chosen = openAnswer.c_str();
            return TRUE;
        }
        if (answer.empty()) return FALSE;
        chosen = answer.c_str();
        return TRUE;
    }
    struct Shown {
        BOOL open;
        std::string extension, proposal, filter;
    };
    datafakes::FakeBook book;
    datafakes::FakeGenetics genetics;
    bool wizardAnswer = true;
    BOOL createTemplate = FALSE;
    BOOL customData = FALSE;
    int tradeSystem = 1;
    std::string answer;
    std::string openAnswer; // the open dialog's, when not the save dialog's
    std::vector<Shown> shown;
    int wizardRuns = 0;
    int startTrainingOffers = 0;
    TPredictionFileRequest* seenRequest = nullptr;
};

// An item's enabled state as its update handler leaves it.
class EnableProbe : public CCmdUI {
public:
    // This replaces the base class's handling, so the changed flag has to be set here for DoUpdate
    // to know that a handler decided the state.
    void Enable(BOOL on) override
    {
        enabled = on ? 1 : 0;
        m_bEnableChanged = TRUE;
    }
    // Stays -1 when no handler calls Enable, which keeps "not handled" apart from "disabled" (0).
    int enabled = -1;
};

// Runs the view against replaced dialogs, engine creator and template writer, with a documents
// folder of its own. The hooks are set through static or free functions and outlive a test, so
// whatever SetUp installs has to be put back in TearDown.
class ZEVAViewNewFileTest : public viewdata::ViewDataTest {
protected:
    void SetUp() override
    {
        ViewDataTest::SetUp();
        // The process id keeps test processes running side by side out of each other's folder. The
        // removal that follows clears what an earlier process with the same id may have left,
        // since several tests check that a file does not exist.
        m_root = fs::temp_directory_path() / ("zeva_newfile_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "docs");
        m_previousDialogs = SetCoreDialogs(&m_dialogs);
        // Trade systems are the test's.
        m_previousCreator =
            CZEVADoc::SetEngineCreator([this](REFCLSID clsid, REFIID iid, void** out, const CString& file,
                                              const CString& name, CCoInitializer* init) -> HRESULT {
                // Both trade system classes end in the same fake, so createdTypes is what tells
                // them apart: 0 for MA, 1 for GN, in order of creation. QueryInterface fills the
                // out pointer, as a real creation would. Other classes go on to the previous
                // creator, which is stored when SetEngineCreator returns, so no engine may be
                // created before then.
                if (clsid == CLSID_TradeSystemMA || clsid == CLSID_TradeSystemGN) {
                    createdTypes.push_back(clsid == CLSID_TradeSystemMA ? 0 : 1);
                    return m_trade.QueryInterface(iid, out);
                }
                return m_previousCreator(clsid, iid, out, file, name, init);
            });
        m_previousWriter = CZEVAView::SetTemplateWriter(
            [this](const CString& path, short, int type, CCOMContainer* engines, TTradeSysParams& params) {
                // The values are copied into strings at the moment of the call, so later changes
                // to the engines or parameters do not alter the record. Nothing is written to
                // disk. The symbol is taken from the engines and from the parameters separately,
                // because a template needs its placeholder in both.
                written.push_back({path.str(), type, engines->GetSymbol().str(), params.Symbol.str(),
                                   params.DataFileLoc.str(), engines->m_pTradeSystemBase != nullptr});
                CString location;
                engines->GetDataFileLoc(location);
                writtenLocation = location.str();
                return 1;
            });
        // The documents path is the base of the proposed file names and of the "Data" folder.
        // NewUser is set for each test because creating files can change it to 0, which would
        // otherwise carry over to the next test.
        WriteProfileString("Settings", "DocumentsPath", (m_root / "docs").string().c_str());
        WriteProfileInt("Settings", "NewUser", 1);
    }
    // The creator and writer lambdas hold this fixture's address and the dialogs are its member,
    // so all three are taken out while the fixture still exists. The folder goes last, after the
    // base class has finished with the document.
    void TearDown() override
    {
        CZEVAView::SetTemplateWriter(m_previousWriter);
        CZEVADoc::SetEngineCreator(m_previousCreator);
        SetCoreDialogs(m_previousDialogs);
        ViewDataTest::TearDown();
        fs::remove_all(m_root);
    }
    // Gives null when the document is of another class or not open; the tests therefore assert
    // that Open succeeded before they use the result.
    CZEVADoc* Document() const { return dynamic_cast<CZEVADoc*>(m_document); }
    // Returns the boxes recorded so far, in order, not just those of the last command. A test that
    // repeats a command has to compare the count before and after.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxCall& c : m_boxes.Calls())
            texts.push_back(c.text.str());
        return texts;
    }
    // Compares whole texts, line breaks included; a part of a message does not match.
    bool BoxShown(const std::string& text) const
    {
        const auto texts = BoxTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::string Docs(const std::string& name) const { return (m_root / "docs" / name).string(); }
    // Passing FALSE stops DoUpdate from disabling an item merely because it has no handler. A
    // result of 1 therefore means that a handler was found and enabled the item; with no handler
    // the probe's -1 comes back.
    int Enabled(UINT id) const
    {
        EnableProbe probe;
        probe.m_nID = id;
        probe.DoUpdate(m_view, FALSE);
        return probe.enabled;
    }

    struct Written {
        std::string path;
        int type;
        std::string symbol, paramsSymbol, paramsLocation;
        bool tradeSystem;
    };
    fs::path m_root;
    ScriptedDialogs m_dialogs;
    ICoreDialogs* m_previousDialogs = nullptr;
    TEngineCreator m_previousCreator;
    TTemplateWriter m_previousWriter;
    // One entry for each trade system made through the hook; tests that restore the previous
    // creator leave it empty.
    std::vector<int> createdTypes;
    std::vector<Written> written;
    std::string writtenLocation;
};

} // namespace

TEST_F(ZEVAViewNewFileTest, TheProposedNameAndTheSavedPathFollowTheSecurity)
{
    ASSERT_NE(Open(RUNTIME_CLASS(CZEVADoc), false), nullptr);
    struct Case {
        const char* name;
        const char* symbol;
        const char* chosen;   // relative to the documents folder
        const char* proposal; // the save dialog's, relative to the documents folder
        const char* saved;
    };
    // The proposal comes from the name, or from the symbol when the name is empty: "BRK/B" gives
    // "BRK-B". Slashes and backslashes become dashes, and trailing dots and spaces go, so
    // "Back\Slash. " gives "Back-Slash". The saved path gets ".zvn" unless it already ends so in
    // either case: "b.ZVN" stays, while "d.csv" keeps its own ending and becomes "d.csv.zvn".
    const Case cases[] = {
        {"S&P 500/Index", "^GSPC", "a", "S&P 500-Index", "a.zvn"},
        {"Microsoft Corp.", "MSFT", "b.ZVN", "Microsoft Corp", "b.ZVN"},
        {"", "BRK/B", "c.zvn", "BRK-B", "c.zvn"},
        {"Back\\Slash. ", "X", "d.csv", "Back-Slash", "d.csv.zvn"},
    };
    for (const Case& c : cases) {
        m_dialogs.book.name = c.name;
        m_dialogs.book.symbol = c.symbol;
        m_dialogs.answer = Docs(c.chosen);
        // Cleared for each case, so a size of 1 means that this command showed one file dialog.
        // The message is sent, not posted, so the command has finished when the checks begin.
        m_dialogs.shown.clear();
        m_view->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);
        ASSERT_EQ(m_dialogs.shown.size(), 1u) << c.name;
        EXPECT_FALSE(m_dialogs.shown[0].open);
        EXPECT_EQ(m_dialogs.shown[0].extension, "zvn");
        EXPECT_EQ(m_dialogs.shown[0].proposal, Docs(c.proposal)) << c.name;
        EXPECT_EQ(m_dialogs.shown[0].filter, "ZEVA Files (*.zvn)|*.zvn|All Files (*.*)|*.*||");
        EXPECT_EQ(Document()->GetPathName().str(), Docs(c.saved)) << c.name;
        EXPECT_TRUE(fs::is_regular_file(Docs(c.saved))) << c.name << ::testing::PrintToString(BoxTexts());
        EXPECT_FALSE(Document()->IsModified()) << c.name;
        EXPECT_EQ(m_view->IsCreatingFile(), 0) << "the command ends the creation";
    }
    // The intraday proposal names its interval.
    m_dialogs.book.name = "Gold";
    m_dialogs.book.intraday = 1;
    m_dialogs.book.interval = 15;
    // With no answer the save dialog cancels: only the proposal matters here, and no further file
    // is made.
    m_dialogs.answer.clear();
    m_dialogs.shown.clear();
    m_view->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    EXPECT_EQ(m_dialogs.shown[0].proposal, Docs("Gold (15 Minute)"));
}

TEST_F(ZEVAViewNewFileTest, TheOpenFileTakesTheWizardsEnginesAndADataFileUnderData)
{
    ASSERT_NE(Open(RUNTIME_CLASS(CZEVADoc), false), nullptr);
    struct Case {
        const char* symbol;
        int interval;           // the wizard's, 0 for daily data
        const char* wizardFile; // relative to the test folder; empty for none
        const char* location;   // relative to the documents folder
    };
    // The first case has daily data (interval 0) but a file name ending in "~5", so the path is
    // replaced although the symbol matches. For "BRK/B" the slash becomes a dash in the file name,
    // while the symbol itself has to reach the open file's book unchanged.
    const Case cases[] = {
        // A data file of another interval is not the security's: it is rebuilt under "Data".
        {"MSFT", 0, "prices/MSFT~5.csv", "Data/MSFT.csv"},
        {"MSFT", 0, "", "Data/MSFT.csv"},
        // The symbol names a file, never a folder.
        {"BRK/B", 0, "", "Data/BRK-B.csv"},
        {"@ES", 0, "", "Data/24HES.csv"},
    };
    for (const Case& c : cases) {
        m_dialogs.book.symbol = c.symbol;
        m_dialogs.book.interval = c.interval;
        m_dialogs.book.dataFile = *c.wizardFile ? (m_root / c.wizardFile).string().c_str() : "";
        // All cases save to the same path, so from the second one on the command also has to cope
        // with an existing, already open "new.zvn".
        m_dialogs.answer = Docs("new");
        // m_book and m_genetics belong to the open file; the wizard's engines are the ones in
        // m_dialogs. A count of 1 means that the open file's engine took the wizard's values once,
        // and was not swapped for the wizard's object. The listener is emptied as well, or the
        // wait below could end on the previous case's message.
        m_book.setTos = m_genetics.setTos = 0;
        m_listener.heard.clear();
        m_view->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);
        EXPECT_EQ(m_book.setTos, 1) << c.symbol;
        EXPECT_EQ(m_genetics.setTos, 1) << c.symbol;
        EXPECT_EQ(m_book.dataFile.str(), Docs(c.location)) << c.symbol;
        EXPECT_TRUE(fs::is_directory(m_root / "docs" / "Data")) << c.symbol;
        EXPECT_EQ(m_book.symbol.str(), c.symbol);
        PumpUntilHeard(UM_FILEINITIALIZED);
        // Comparing the full list rather than searching it also catches a message that is sent
        // twice for one new file.
        EXPECT_EQ(m_listener.Of(UM_TRADESYSTEMTYPE),
                  (std::vector<viewdata::Heard>{{UM_TRADESYSTEMTYPE, 0, 1}}));
        EXPECT_EQ(m_listener.Of(UM_DATALOADED), (std::vector<viewdata::Heard>{{UM_DATALOADED, 0, 0}}))
            << "no data file: nothing loaded";
        EXPECT_EQ(m_listener.Of(UM_FILEINITIALIZED),
                  (std::vector<viewdata::Heard>{{UM_FILEINITIALIZED, 0, 0}}));
        EXPECT_EQ(Document()->GetPathName().str(), Docs("new.zvn"));
    }
    EXPECT_EQ(Document()->GetTradeSysParams().StartingValue, 5000.0f) << "the wizard's trade settings";
    EXPECT_EQ(Document()->GetTradeSystemType(), 1);
    // The default passed here is 1, so a 0 can come only from a stored value: a missing entry
    // would fail the check.
    EXPECT_EQ(GetProfileInt("Settings", "NewUser", 1), 0u);
    EXPECT_EQ(m_dialogs.startTrainingOffers, 0) << "a security without entries is not offered for training";
}

TEST_F(ZEVAViewNewFileTest, TheTrainingLengthFollowsTheSelectedPeriodOfAdjustedData)
{
    ASSERT_NE(Open(RUNTIME_CLASS(CZEVADoc), false), nullptr);
    fs::create_directories(m_root / "docs" / "Data");
    const std::string data = Docs("Data/MSFT.csv");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the command runs. It holds just a header; the entry counts come from the fake book
    // set up below, but the path has to exist to be kept as the security's file.
    std::ofstream(data) << "Date,Close\n";
    struct Case {
        int type;
        double ratio;
        LONG adjusted;
        int length;
        const char* highOrLow; // the new-highs box, or none
    };
    // The same book gives a different length per case, as the trade system type, the ratio and the
    // adjusted flag change. The sign of the ratio picks the wording: -0.7 warns of new lows and
    // advises waiting until values go back up, 0.65 warns of highs and says down. At 0.1 there is
    // no box.
    const Case cases[] = {
        {1, 0.1, 1, 992, nullptr},
        {0, -0.7, 1, 788, "low"},
        {1, 0.65, 0, 850, "high"},
    };
    m_book.original = 1000;
    m_book.period = 600;
    m_book.entries = 1000;
    for (const Case& c : cases) {
        m_dialogs.book.symbol = "MSFT";
        m_dialogs.book.dataFile = data.c_str();
        m_dialogs.tradeSystem = c.type;
        m_dialogs.answer = Docs("t");
        m_book.ratio = c.ratio;
        m_book.adjusted = c.adjusted;
        m_book.loads = 0;
        // Taken before the command, since the recorded boxes of earlier cases remain: a warning
        // has to add exactly one, and a quiet case none.
        const size_t boxes = m_boxes.Calls().size();
        m_view->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);
        EXPECT_EQ(m_book.dataFile.str(), data) << "the wizard's file is the security's";
        EXPECT_EQ(m_book.loads, 1) << c.type;
        // The length is checked in the document and in the trade system engine, because a value
        // that reached just one of them would make the open file and the stored one disagree.
        EXPECT_EQ(Document()->GetTradeSysParams().TrainingEntries, c.length) << c.type;
        EXPECT_EQ(m_trade.params.TrainingEntries, c.length) << "the engine's, which the file stores";
        const auto texts = BoxTexts();
        if (c.highOrLow) {
            const std::string expected =
                std::string("MSFT is hitting new ") + c.highOrLow +
                "s.\nThis can potentially decrease the accuracy\nof the prediction "
                "system, sometimes substantially.\nConsider waiting until the values go "
                "back " +
                (c.ratio > 0 ? "down" : "up") + "\nor use a different security.";
            ASSERT_EQ(texts.size(), boxes + 1) << c.type;
            EXPECT_EQ(texts.back(), expected);
        } else {
            EXPECT_EQ(texts.size(), boxes) << c.type;
        }
    }
    EXPECT_EQ(createdTypes, (std::vector<int>{1, 0, 1}));
    // A new user with data is offered the first training, each time.
    EXPECT_EQ(m_dialogs.startTrainingOffers, 3);
}

TEST_F(ZEVAViewNewFileTest, AnInvalidSymbolOrAFailedSaveLeavesNoFile)
{
    ASSERT_NE(Open(RUNTIME_CLASS(CZEVADoc), false), nullptr);
    m_dialogs.book.symbol = "QQQQ";
    // The save fails: the path names a folder.
    fs::create_directories(m_root / "docs" / "taken.zvn");
    // A folder already has this name, so writing the file fails whatever rights the test runs
    // with. The document takes the path all the same, which is why the path check below expects it
    // after the error box.
    m_dialogs.answer = Docs("taken.zvn");
    m_view->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);
    EXPECT_TRUE(BoxShown("Error Saving File."));
    EXPECT_TRUE(fs::is_directory(Docs("taken.zvn")));
    EXPECT_EQ(Document()->GetPathName().str(), Docs("taken.zvn")) << "the file stays open, unsaved";

    // A download that found no such symbol: the creation ends before the save.
    fs::create_directories(m_root / "docs" / "Data");
    std::ofstream(Docs("Data/QQQQ.csv")) << "Date,Close\n";
    m_dialogs.book.dataFile = Docs("Data/QQQQ.csv").c_str();
    m_dialogs.answer = Docs("invalid.zvn");
    // Raised before the command, in place of a download that found nothing. The save dialog's
    // answer is a fresh name, so the missing file shows that the creation ended before the save
    // and not that the save failed, as it did above.
    m_view->SetInvalidSymbol(1);
    m_view->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);
    EXPECT_TRUE(BoxShown("Could not retrieve data for QQQQ\nQQQQ appears to be invalid.\nPlease check "
                         "symbol/spelling\nand try again."));
    EXPECT_FALSE(fs::exists(Docs("invalid.zvn")));
}

TEST_F(ZEVAViewNewFileTest, ATemplateGetsPlaceholdersAndATradeSystemAndLeavesTheOpenFile)
{
    ASSERT_NE(Open(RUNTIME_CLASS(CZEVADoc), false), nullptr);
    // This flag sends the same command down the template branch. The wizard's own engines are then
    // stripped for the template: symbol and data location become placeholders, name and notes are
    // emptied. That is why the checks look at m_dialogs.book, while the open file's m_book must
    // see no change.
    m_dialogs.createTemplate = TRUE;
    m_dialogs.tradeSystem = 0;
    m_dialogs.book.symbol = "MSFT";
    m_dialogs.book.name = "Microsoft";
    m_dialogs.book.notes = "notes";
    m_dialogs.book.dataFile = "/data/MSFT.csv";
    m_dialogs.answer = Docs("mine.nnt");
    m_view->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);

    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    EXPECT_EQ(m_dialogs.shown[0].proposal, Docs("Template.nnt"));
    EXPECT_EQ(m_dialogs.shown[0].extension, "nnt");
    EXPECT_EQ(m_dialogs.shown[0].filter, "Template ZEVA Files (*.nnt)|*.nnt|All Files (*.*)|*.*||");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].path, Docs("mine.nnt"));
    EXPECT_EQ(written[0].type, 0);
    EXPECT_EQ(written[0].symbol, "[SYMBOL]");
    EXPECT_EQ(writtenLocation, "[DATALOC]");
    EXPECT_EQ(written[0].paramsSymbol, "[SYMBOL]");
    EXPECT_EQ(written[0].paramsLocation, "[DATALOC]");
    EXPECT_TRUE(written[0].tradeSystem);
    // Trade system 0 was asked for, so one MA engine is made, and it has to exist before the
    // writer runs: the writer recorded that the container already held one.
    EXPECT_EQ(createdTypes, std::vector<int>{0});
    EXPECT_EQ(m_trade.params.Symbol.str(), "[SYMBOL]")
        << "the template's trade system starts on the placeholders";
    EXPECT_EQ(m_dialogs.book.name.str(), "");
    EXPECT_EQ(m_dialogs.book.notes.str(), "");
    EXPECT_EQ(m_dialogs.genetics.initializedWith, std::vector<int>{20});
    // The open file is not touched.
    EXPECT_EQ(m_book.setTos, 0);
    EXPECT_TRUE(Document()->GetPathName().IsEmpty());
}

TEST_F(ZEVAViewNewFileTest, ACancelledWizardOrSaveDialogChangesNothing)
{
    ASSERT_NE(Open(RUNTIME_CLASS(CZEVADoc), false), nullptr);
    m_dialogs.wizardAnswer = false;
    // The request's address travels in the message. Afterwards the test compares that address but
    // neither reads through it nor deletes it, so the check holds even if the handler has freed
    // the request.
    auto* request = new TPredictionFileRequest;
    m_view->SendMessage(UM_CREATEPREDICTIONFILE, reinterpret_cast<WPARAM>(request), 0);
    EXPECT_EQ(m_dialogs.seenRequest, request);
    EXPECT_TRUE(m_dialogs.shown.empty());

    // The second way out: the wizard is accepted, but the scripted answer is still empty, so the
    // save dialog cancels. By then the engines have been handed out, and the book's count has to
    // fall back from 2 to 1.
    m_dialogs.wizardAnswer = true;
    m_dialogs.book.symbol = "MSFT";
    m_view->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);
    EXPECT_EQ(m_dialogs.shown.size(), 1u);
    EXPECT_EQ(m_book.setTos, 0);
    EXPECT_TRUE(Document()->GetPathName().IsEmpty());
    EXPECT_EQ(m_dialogs.book.refs, 1) << "the wizard's engines are released";
    EXPECT_EQ(m_dialogs.wizardRuns, 2);
}

TEST_F(ZEVAViewNewFileTest, EveryNewFileRoadEndsItsBusyStateAndLeavesTheFileCommandsEnabled)
{
    ASSERT_NE(Open(RUNTIME_CLASS(CZEVADoc), false), nullptr);
    fs::create_directories(m_root / "docs" / "taken.zvn");
    enum Road { kCommand, kRequest, kGettingStarted };
    struct Case {
        Road road;
        const char* chosen; // relative to the documents folder; a folder makes the save fail
        bool saved;
    };
    // Each road runs once with a path that can be saved and once with the folder "taken.zvn",
    // because a failed save leaves by another way and has to end the busy state too.
    const Case cases[] = {
        {kGettingStarted, "first.zvn", true}, {kGettingStarted, "taken.zvn", false},
        {kCommand, "second.zvn", true},       {kCommand, "taken.zvn", false},
        {kRequest, "third.zvn", true},        {kRequest, "taken.zvn", false},
    };
    // The path is reset through CDocument by name, so that an override in CZEVADoc does not run;
    // FALSE keeps the empty path out of the recent file list.
    for (const Case& c : cases) {
        // The getting-started road is a new user's (the view's flag stays up until the first
        // training run) without an open file.
        Document()->CDocument::SetPathName("", FALSE);
        m_dialogs.book.symbol = "MSFT";
        m_dialogs.answer = Docs(c.chosen);
        // The count from before the road is kept so that the assertion can prove the wizard ran. A
        // road that did nothing would otherwise pass the idle and enabled checks.
        const int runs = m_dialogs.wizardRuns;
        switch (c.road) {
        case kCommand: m_view->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0); break;
        case kRequest:
            m_view->SendMessage(UM_CREATEPREDICTIONFILE, reinterpret_cast<WPARAM>(new TPredictionFileRequest),
                                0);
            break;
        // The timer message is sent directly with the timer's id, so the test does not wait for
        // the clock.
        case kGettingStarted: m_view->SendMessage(WM_TIMER, CZEVAView::kGettingStartedTimer, 0); break;
        }
        ASSERT_EQ(m_dialogs.wizardRuns, runs + 1) << c.road << " " << c.chosen;
        // For "taken.zvn" the path does exist, as a folder, so the check has to ask for a regular
        // file.
        EXPECT_EQ(fs::is_regular_file(Docs(c.chosen)), c.saved) << c.road << " " << c.chosen;
        EXPECT_EQ(m_view->IsCreatingFile(), 0) << c.road << " " << c.chosen;
        EXPECT_FALSE(m_view->IsBusy()) << c.road << " " << c.chosen;
        for (UINT id : {ID_FILE_OPEN, ID_FILE_SAVE_AS, ID_APP_EXIT})
            EXPECT_EQ(Enabled(id), 1) << "command " << id << " after road " << c.road << " " << c.chosen;
    }
}

TEST_F(ZEVAViewNewFileTest, AnOwnPriceFileTheReaderRefusesLeavesNoFileWithoutData)
{
    ASSERT_NE(Open(RUNTIME_CLASS(CZEVADoc), false), nullptr);
    m_programManager.m_nDataAcquisition = 1;
    fs::create_directories(m_root / "prices");
    const std::string picked = (m_root / "prices" / "semicolons.csv").string();
    std::ofstream(picked) << "Date;Open;High;Low;Close;Volume\n2024-01-02;1;2;0.5;1.5;100\n";
    struct Case {
        int entries; // what the security holds after the load
        bool saved;
    };
    // Both cases pick the same file on disk; the fake book scripts how the load went. With 0
    // entries and load code 0 "own0.zvn" must not be written, with 900 entries and code 1
    // "own900.zvn" must be. The document keeps the new path and the picked data file either way.
    const Case cases[] = {{0, false}, {900, true}};
    for (const Case& c : cases) {
        const std::string name = "own" + std::to_string(c.entries) + ".zvn";
        m_dialogs.book.symbol = "TTRC";
        m_dialogs.customData = TRUE;
        m_dialogs.answer = Docs(name);
        // The custom data flag adds an open dialog for the price file, so the two dialogs need
        // different answers here: openAnswer for the prices, answer for the new file.
        m_dialogs.openAnswer = picked;
        m_book.entries = c.entries;
        m_book.loadCode = c.entries > 0 ? 1 : 0;
        m_view->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);
        EXPECT_EQ(fs::exists(Docs(name)), c.saved) << c.entries;
        EXPECT_EQ(m_book.dataFile.str(), picked) << c.entries;
        EXPECT_EQ(Document()->GetPathName().str(), Docs(name)) << "the new file stays open";
        EXPECT_EQ(m_view->IsCreatingFile(), 0);
        EXPECT_FALSE(m_view->IsBusy());
    }
}

namespace {

// The built-in wizard on a price file, and a save dialog that answers the test's path.
class PriceFileDialogs : public CStandInCoreDialogs {
public:
    // Never cancels; the open flag alone decides between the price file and the path to save to.
    BOOL ChooseFile(BOOL open, LPCSTR, const CString&, LPCSTR, DWORD, CWnd*, CString& chosen) override
    {
        chosen = (open ? priceFile : savedFile).c_str();
        return TRUE;
    }
    INT_PTR RunStartTrainingDialog(CWnd*) override
    {
        ++offers;
        return IDCANCEL;
    }
    std::string priceFile, savedFile;
    int offers = 0;
};

} // namespace

TEST_F(ZEVAViewNewFileTest, ANewFileOnAPriceFileLoadsItIntoTheServersEngines)
{
    ASSERT_NE(Open(RUNTIME_CLASS(CZEVADoc), false, false), nullptr);
    fs::create_directories(m_root / "prices");
    const fs::path prices = m_root / "prices" / "SP500.csv";
    // The new file refers to its prices by path, so the test works on a copy in its own folder and
    // the shared test data stays out of reach.
    fs::copy_file(fs::path(ZEVA_TESTDATA) / "prices" / "SP500.csv", prices);
    // Takes out the fake trade system for the rest of this test. TearDown sets the same creator
    // again, which changes nothing.
    CZEVADoc::SetEngineCreator(m_previousCreator); // the server's trade system too
    PriceFileDialogs dialogs;
    dialogs.priceFile = prices.string();
    dialogs.savedFile = Docs("sp");
    SetCoreDialogs(&dialogs);
    m_view->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);
    // The local dialogs go out of scope with the test, so the fixture's are put back as soon as
    // the command returns, before messages are pumped.
    SetCoreDialogs(&m_dialogs);
    PumpUntilHeard(UM_FILEINITIALIZED);

    EXPECT_EQ(Document()->GetPathName().str(), Docs("sp.zvn"));
    EXPECT_TRUE(fs::is_regular_file(Docs("sp.zvn")));
    EXPECT_FALSE(Document()->IsModified());
    CString location;
    m_engines.GetDataFileLoc(location);
    EXPECT_EQ(location.str(), prices.string()) << "the wizard's file is the security's";
    EXPECT_EQ(m_engines.GetSymbol().str(), "SP500");
    int entries = 0;
    ASSERT_NE(m_engines.m_pTickerbook, nullptr);
    m_engines.m_pTickerbook->get_Entries(&entries);
    EXPECT_GT(entries, 0);
    ASSERT_NE(m_engines.m_pTradeSystemBase, nullptr);
    // The fake is cast to the interface type so that both sides are compared as the same kind of
    // pointer; a match would mean that the hook was still in use.
    EXPECT_NE(m_engines.m_pTradeSystemBase, static_cast<ITradeSystemBase*>(&m_trade));
    EXPECT_EQ(Document()->GetTradeSystemType(), 1);
    EXPECT_GT(Document()->GetTradeSysParams().TrainingEntries, 0);
    EXPECT_EQ(dialogs.offers, 1) << "a new user is offered the first training";
    EXPECT_FALSE(BoxShown("Error Saving File."));
}

TEST_F(ZEVAViewNewFileTest, ANewFilesNetworkTradeSystemTrainsOnItsFirstStartAndStopsWhenAsked)
{
    ASSERT_NE(Open(RUNTIME_CLASS(CZEVADoc), false, false), nullptr);
    fs::create_directories(m_root / "prices");
    const fs::path prices = m_root / "prices" / "SP500.csv";
    fs::copy_file(fs::path(ZEVA_TESTDATA) / "prices" / "SP500.csv", prices);
    CZEVADoc::SetEngineCreator(m_previousCreator);
    PriceFileDialogs dialogs;
    dialogs.priceFile = prices.string();
    dialogs.savedFile = Docs("sp");
    SetCoreDialogs(&dialogs);
    m_view->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);
    SetCoreDialogs(&m_dialogs);
    PumpUntilHeard(UM_FILEINITIALIZED);
    ASSERT_EQ(Document()->GetTradeSystemType(), 1);
    // Borrowed from the container without an AddRef, so it is valid only while m_engines keeps
    // this trade system.
    ITradeSystemBase* trade = m_engines.m_pTradeSystemBase;
    ASSERT_NE(trade, nullptr);
    CZEVASystemsHandler* driver = m_view->GetSystemsHandler();
    ASSERT_NE(driver, nullptr);

    m_view->SendMessage(WM_COMMAND, ID_TRAINING_TRADESYS, 0);
    // Starts at 0, so a getter that writes nothing cannot pass the check for 1. The engine and the
    // systems handler are asked separately, since each gives its own answer about the training.
    LONG training = 0;
    trade->get_IsTraining(&training);
    EXPECT_EQ(training, 1) << "the first run of a new file's network system starts";
    EXPECT_EQ(driver->IsTraining(CZEVASystemsHandler::kTradeSystem, 0), 1);
    // It trains on: generations go by while the window serves its messages.
    INT generations = 0;
    // The wait is bounded and its result is not used; the check after it decides whether two
    // generations were reached.
    WaitServingSentMessages(
        [&] {
            trade->get_Generations(&generations);
            return generations >= 2;
        },
        20, 60000);
    EXPECT_GE(generations, 2);
    trade->get_IsTraining(&training);
    EXPECT_EQ(training, 1);

    // The same command that started the training now asks it to stop. The engine's flag is read
    // only after the handler has waited for the training to end, so the check does not race with a
    // run that is still finishing.
    m_view->SendMessage(WM_COMMAND, ID_TRAINING_TRADESYS, 0);
    driver->StopAllTrainingAndWait();
    trade->get_IsTraining(&training);
    EXPECT_EQ(training, 0);
}
