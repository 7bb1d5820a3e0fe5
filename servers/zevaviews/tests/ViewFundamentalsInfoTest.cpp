/*
 * Tests the fundamentals view and the basic information view against doubles of the security data
 * and the fundamental data. The fixture puts its doubles into the harness's engine set before a
 * view opens; the tests then compare control texts, logged writes, message boxes and the messages
 * that reached the parent and main windows. The message queue is pumped before posted notices are
 * counted. The last part adds a loopback web server in the role of the finance portal and checks
 * which pages are asked for and what ends up in the notes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/analysis/StockAnalysis.h"
#include "foundation/net/SMTPMessage.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "portfolio/tests/PortalHost.h"
#include "servers/viewtest/EngineDoubles.h"
#include "servers/zevaviews/ViewFundamentals.h"
#include "servers/zevaviews/ViewSecuritysInfo.h"
#include "servers/zevaviews/tests/ViewsServerFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// The security data recording what the basic information view writes.
class RecordingBook : public viewtest::Tickerbook {
public:
    // The comma expression stores, logs and returns S_OK in one statement. One log takes symbol,
    // file and stream calls, so a test can compare their order.
    STDMETHODIMP put_StockSymbol(BSTR v) override
    {
        return stockSymbol = Narrow(v), writes.push_back("symbol " + stockSymbol), S_OK;
    }
    // Name and notes are stored without a log entry, so an empty log says nothing about them.
    STDMETHODIMP put_SecuritysName(BSTR v) override { return securitysName = Narrow(v), S_OK; }
    STDMETHODIMP get_Notes(BSTR* v) override { return *v = SysAllocString(notes.c_str()), S_OK; }
    STDMETHODIMP put_Notes(BSTR v) override { return notes = Narrow(v), S_OK; }
    STDMETHODIMP get_DataFileLoc(BSTR* v) override { return *v = SysAllocString(file.c_str()), S_OK; }
    STDMETHODIMP put_DataFileLoc(BSTR v) override
    {
        return file = Narrow(v), writes.push_back("file " + file), S_OK;
    }
    STDMETHODIMP get_SecurityType(SHORT* v) override { return *v = 0, S_OK; }
    STDMETHODIMP ChangeStreamingSymbols(int provider, BSTR v) override
    {
        return writes.push_back("stream " + std::to_string(provider) + " " + Narrow(v)), S_OK;
    }
    static std::string Narrow(BSTR v) { return v ? std::string(CString(v).GetString()) : std::string(); }
    std::string notes, file;
    std::vector<std::string> writes;
};

// The fixture holds one reference to each double and the engine set another, so the doubles
// outlive the views and can be inspected after a view is gone.
class FundamentalsInfoTest : public viewsserver::ViewsServerTest {
protected:
    void SetUp() override
    {
        ViewsServerTest::SetUp();
        // Timers fire only when a test sends them: the retries do not depend on how fast a view opens.
        QxSetTimerClockForTesting(&viewsserver::TimerClock);
        QxRegisterFakeQXControls();
        book = new RecordingBook;
        book->AddRef();
        book->entries = 60;
        book->stockSymbol = "OLD";
        book->securitysName = "Old Corp";
        book->file = "/data/OLD.csv";
        data = new viewtest::FundamentalData;
        data->AddRef();
        // Drops whatever references the set holds before its pointers are overwritten. Each
        // pointer stored below gets its own AddRef, which the ReleaseAll in TearDown balances.
        h.engines.ReleaseAll();
        (h.engines.m_pTickerbook = book)->AddRef();
        (h.engines.m_pFundamentalData = data)->AddRef();
        (h.engines.m_pGeneticNN = h.genetic)->AddRef();
        // 0 means automatic: opening the fundamentals view on a symbol then sends a request by
        // itself.
        h.progMngr.SetManuallyUpdateFunData(0);
    }
    void TearDown() override
    {
        // The view goes first as it works with the engines, then the set's references, and the
        // fixture's own ones last.
        view.reset();
        h.engines.ReleaseAll();
        book->Release();
        data->Release();
        ViewsServerTest::TearDown();
    }
    // V has to be the type its MakeView creates, as the cast is unchecked. The pump lets work
    // posted during opening finish, so a test sees a settled view. A view still held is destroyed
    // only after the new one is made.
    template <class V> V& Open()
    {
        view = V::MakeView({&h.parent, &h.viewArea, nullptr, &h.engines, &h.progMngr});
        EXPECT_NE(view, nullptr);
        PumpUntilIdle();
        return static_cast<V&>(*view);
    }
    static BOOL Enabled(CWnd& control)
    {
        BOOL enabled = FALSE;
        control.GetProperty(DISPID_ENABLED, VT_BOOL, &enabled);
        return enabled;
    }

    RecordingBook* book = nullptr;
    viewtest::FundamentalData* data = nullptr;
    std::unique_ptr<CViewsBase> view;
};

TEST_F(FundamentalsInfoTest, TheFiguresShowWithTheirColoursAndRemarks)
{
    // Each of the three figures set here needs its own Valid flag. The figures of rows 14 and 29
    // are not set, and these rows must show their replacement texts.
    data->analysis.Beta = 0.2;
    data->analysis.BetaValid = 1;
    data->analysis.AvgVol3Month = 499999;
    data->analysis.AvgVol3MonthValid = 1;
    data->analysis.ProfitMargin = 0.125; // a fraction in the record
    data->analysis.ProfitMarginValid = 1;
    data->answer = eFDEAlreadyUpToDate;
    ScopedMessageBoxRecorder boxes;
    auto& v = Open<CViewFundamentals>();
    CListCtrlExt& list = v.GetList();
    ASSERT_EQ(list.GetItemCount(), kFundamentalsRows);
    EXPECT_EQ(list.GetItemText(20, 1), "0.20");
    EXPECT_EQ(list.GetItemText(20, 2), "Very Low Beta: Potential Slow Mover");
    EXPECT_EQ(list.GetItemText(26, 2), "Low Volume - Potential Slow Mover");
    EXPECT_EQ(list.GetItemText(11, 1), "12.50%") << "the margin is shown as a percentage";
    EXPECT_EQ(list.GetItemText(14, 1), "(No Income)");
    EXPECT_EQ(list.GetItemText(29, 2), "N/A");
    EXPECT_EQ(boxes.Count(), 0u);
    // A failed retrieval with lParam 1 clears the figures, the fixed texts of the scores stay.
    v.SendMessage(UM_FUNDAMENTALDATARETRIEVED, 0, 1);
    EXPECT_EQ(list.GetItemText(20, 1), "");
    EXPECT_EQ(list.GetItemText(20, 2), "");
    EXPECT_EQ(list.GetItemText(2, 2), "Valuation Measure");
    EXPECT_EQ(list.GetItemText(21, 2), "");
    // Success in wParam fills the rows again from the unchanged record, so the values and the
    // remarks tied to them return.
    v.SendMessage(UM_FUNDAMENTALDATARETRIEVED, 1, 0);
    EXPECT_EQ(list.GetItemText(20, 1), "0.20");
    EXPECT_EQ(list.GetItemText(21, 2), "Percent of Float Held by Institutions") << "written with the value";
    EXPECT_EQ(list.GetItemText(22, 2), "Percent Held by Insiders");
}

TEST_F(FundamentalsInfoTest, BusyAnswersAreAskedAgainUntilTheRetriesEnd)
{
    data->analysis.TotalCash = 0; // never filled: the request is forced
    data->answer = eFDEBusy;
    auto& v = Open<CViewFundamentals>();
    // Opening has already sent the first request. It counts towards kMaxRetries, so the ten ticks
    // below add only kMaxRetries - 1 requests and the remaining ticks nothing.
    ASSERT_EQ(data->forces.size(), 1u);
    EXPECT_EQ(data->forces[0], 1);
    EXPECT_FALSE(v.IsRetrieving());
    for (int tick = 0; tick < 10; ++tick)
        v.SendMessage(WM_TIMER, CViewFundamentals::kRetryTimer, 0);
    EXPECT_EQ(data->forces.size(), static_cast<size_t>(CViewFundamentals::kMaxRetries));
    EXPECT_EQ(v.GetRetries(), 0);
    // A request handed over ends the retries and waits for the retrieval's end.
    data->answer = eFDESucceeded;
    // With cash on record, RequestUpdate(FALSE) is passed on unforced, so the last flag is 0.
    data->analysis.TotalCash = 5;
    EXPECT_TRUE(v.RequestUpdate(FALSE));
    EXPECT_EQ(data->forces.back(), 0);
    EXPECT_TRUE(v.IsRetrieving());
    v.SendMessage(UM_FUNDAMENTALDATARETRIEVED, 1, 0);
    EXPECT_FALSE(v.IsRetrieving());
}

TEST_F(FundamentalsInfoTest, TheButtonsFollowTheModeAndTheSymbol)
{
    struct Case {
        int manual;
        const char* symbol;
        BOOL update, exportButton;
        size_t requests;
    } cases[] = {{1, "OLD", TRUE, TRUE, 0}, {0, "OLD", FALSE, TRUE, 1}, {1, "", FALSE, FALSE, 0}};
    // Mode and symbol are set before the view opens, since the opening acts on them. In manual
    // mode a symbol enables Update and nothing is asked; in automatic mode Update is disabled and
    // one request goes out. Without a symbol both buttons are off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        h.progMngr.SetManuallyUpdateFunData(c.manual);
        book->stockSymbol = c.symbol;
        data->forces.clear();
        data->answer = eFDEAlreadyUpToDate;
        auto& v = Open<CViewFundamentals>();
        EXPECT_EQ(Enabled(v.GetUpdateButton()), c.update);
        EXPECT_EQ(Enabled(v.GetExportButton()), c.exportButton);
        EXPECT_TRUE(Enabled(v.GetManualCheck()));
        EXPECT_EQ(data->forces.size(), c.requests);
        view.reset();
    }
}

TEST_F(FundamentalsInfoTest, TheExportFollowsTheExtensionAndItsNameHoldsNoDotOrSlash)
{
    // The name carries two characters that would spoil a file name: a dot could pass for the start
    // of the extension, a slash for a folder.
    data->analysis.CompanyName = "A.B/C Inc";
    data->answer = eFDEAlreadyUpToDate;
    auto& v = Open<CViewFundamentals>();
    const CString title = v.ExportTitle();
    EXPECT_EQ(title.Find('.'), -1);
    EXPECT_EQ(title.Find('/'), -1);
    v.m_bOpenExport = FALSE;
    const std::string dir = ::testing::TempDir();
    ASSERT_TRUE(v.ExportToPath((dir + "fund.htm").c_str()));
    ASSERT_TRUE(v.ExportToPath((dir + "fund.csv").c_str()));
    CFile file;
    ASSERT_TRUE(file.Open((dir + "fund.htm").c_str(), CFile::modeRead));
    std::string html(static_cast<size_t>(file.GetLength()), '\0');
    file.Read(html.data(), static_cast<UINT>(html.size()));
    file.Close();
    EXPECT_NE(html.find("<"), std::string::npos) << "a web page for .htm";
    ASSERT_TRUE(file.Open((dir + "fund.csv").c_str(), CFile::modeRead));
    std::string csv(static_cast<size_t>(file.GetLength()), '\0');
    file.Read(csv.data(), static_cast<UINT>(csv.size()));
    EXPECT_EQ(csv.find("<table"), std::string::npos);
    EXPECT_NE(csv.find("Tot Fundamental Score"), std::string::npos);
}

TEST_F(FundamentalsInfoTest, FillingTheBasicInformationMarksNothingModified)
{
    // An empty population would leave the fields blank until a file is initialized.
    h.genetic->population = 10;
    book->notes = "My notes";
    auto& v = Open<CViewSecuritysInfo>();
    CString text;
    v.GetSymbolEdit().GetWindowText(text);
    EXPECT_EQ(text, "OLD");
    v.GetNotesEdit().GetWindowText(text);
    EXPECT_EQ(text, "My notes");
    EXPECT_TRUE(Enabled(v.GetRetrieveButton())) << "security type 0";
    PumpUntilIdle();
    // Filling announces no setting (the main view marks the file modified on one); nothing is
    // marked modified.
    EXPECT_TRUE(h.mainView.Messages(UM_SETTINGCHANGED).empty());
    EXPECT_TRUE(h.mainView.Messages(UM_SETMODIFIED).empty());
    EXPECT_EQ(h.parent.Received(UM_SETMODIFIED), 0u);
    EXPECT_EQ(book->securitysName, "Old Corp");

    // The user's own edit of the name is announced and marks the file modified.
    v.GetNameEdit().SetWindowText("New Corp");
    PumpUntilIdle();
    // wParam tells which setting changed: 1 for the name here, 2 for the data file in a later
    // test.
    const auto settings = h.mainView.Messages(UM_SETTINGCHANGED);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].wParam, 1u);
    EXPECT_EQ(h.parent.Received(UM_SETMODIFIED), 1u);
    EXPECT_EQ(book->securitysName, "New Corp");
}

TEST_F(FundamentalsInfoTest, SymbolEditsAskOnlyForARealChange)
{
    h.genetic->population = 10;
    auto& v = Open<CViewSecuritysInfo>();
    // The typed symbol is compared in upper case, so "old" is no change to OLD. A comma and a
    // leading minus are turned down without a question.
    struct Case {
        const char* typed;
        size_t questions;
    } refused[] = {{"old", 0}, {"AB,C", 0}, {"-X", 0}};
    for (const Case& c : refused) {
        // A yes is ready, so a question asked by mistake would go on to write the symbol and fail
        // both checks.
        ScopedMessageBoxRecorder boxes({IDYES});
        v.GetSymbolEdit().SetWindowText(c.typed);
        v.ApplySymbolEdit();
        EXPECT_EQ(boxes.Count(), c.questions) << c.typed;
        EXPECT_TRUE(book->writes.empty()) << c.typed;
    }
    {
        ScopedMessageBoxRecorder boxes({IDNO});
        v.GetSymbolEdit().SetWindowText("new");
        v.ApplySymbolEdit();
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_TRUE(book->writes.empty()) << "declined";
    }
    ScopedMessageBoxRecorder boxes({IDYES});
    v.GetSymbolEdit().SetWindowText("new");
    v.ApplySymbolEdit();
    // The order matters: the old symbol leaves the stream, marked by a minus sign, the new one is
    // stored, and only then does it join the stream.
    EXPECT_EQ(book->writes, (std::vector<std::string>{"stream 1 -OLD", "symbol NEW", "stream 1 NEW"}));
}

TEST_F(FundamentalsInfoTest, ADataFileOfAnotherSymbolIsConfirmed)
{
    h.genetic->population = 10;
    auto& v = Open<CViewSecuritysInfo>();
    {
        ScopedMessageBoxRecorder boxes({IDYES});
        v.ApplyDataFile("/DATA/old.CSV");
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_TRUE(book->writes.empty()) << "the same file in another case";
        v.ApplyDataFile("/data/XYZ.dat");
        EXPECT_EQ(boxes.Count(), 0u) << "MetaStock names do not follow the symbol";
    }
    // XYZ.csv does not match OLD, so a question comes. The first answer, no, keeps XYZ.dat; the
    // second, yes, serves the repeated call further down.
    ScopedMessageBoxRecorder boxes({IDNO, IDYES});
    v.ApplyDataFile("/data/XYZ.csv");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(std::string(boxes.Calls()[0].text.GetString()).find("wrong data file"), std::string::npos);
    EXPECT_EQ(book->file, "/data/XYZ.dat");
    // Counts all reload notices so far, not just the new ones, which is why the later check
    // compares with before + 1.
    const auto reloads = [&] {
        PumpUntilIdle();
        size_t n = 0;
        for (const auto& m : h.mainView.Messages(UM_SETTINGCHANGED))
            n += m.wParam == 2u;
        return n;
    };
    const size_t before = reloads();
    EXPECT_EQ(before, 1u) << "the MetaStock file only; the declined one asks no reload";
    v.ApplyDataFile("/data/XYZ.csv");
    EXPECT_EQ(book->file, "/data/XYZ.csv");
    EXPECT_EQ(reloads(), before + 1) << "the price data are read again";
}

TEST_F(FundamentalsInfoTest, ABasicInformationViewOfAnEmptyPopulationFillsAtTheFilesOpening)
{
    h.genetic->population = 0;
    auto& v = Open<CViewSecuritysInfo>();
    CString text;
    v.GetSymbolEdit().GetWindowText(text);
    EXPECT_EQ(text, "");
    // The population is still 0 here, so it is the message that fills the fields.
    v.SendMessage(UM_FILEINITIALIZED, 0, 0);
    v.GetSymbolEdit().GetWindowText(text);
    EXPECT_EQ(text, "OLD");
    v.GetNameEdit().GetWindowText(text);
    EXPECT_EQ(text, "Old Corp");
}

} // namespace

namespace {

// The basic information view's summary download from a loopback finance portal.
class SecuritysSummaryTest : public FundamentalsInfoTest {
protected:
    void TearDown() override
    {
        // The host setting outlasts the test and would otherwise point later ones at a server that
        // is gone.
        SetPortalHost("");
        FundamentalsInfoTest::TearDown();
    }
};

// 120 characters are accepted as a summary, while the five of "short" are not.
const std::string kSummaryText(120, 's');

std::string BusinessPage()
{
    // The Profile heading matters as well: with it a missing summary is asked for again, without
    // it the view gives up after one page.
    return "<html><body><h1>Profile</h1><p>Business Summary</p><p>" + kSummaryText + "</p></body></html>";
}

TEST_F(SecuritysSummaryTest, TheSummaryOrItsFailureTextJoinsTheNotes)
{
    const std::string business = "Business Summary:\r\n" + kSummaryText + "\r\n\r\n";
    const std::string renamed = "<body>Changed Ticker Symbol: OLD has changed to <b>NEW</b></body>";
    const std::string fund = "<body><td>Fund Summary<b>" + kSummaryText + "</b></td></body>";
    const std::string profileNoSummary = "<h1>Profile</h1><p>Business Summary</p><p>short</p>";
    // Lists only what the server answers; a target that appears in targets alone is asked for in
    // vain.
    struct Page {
        const char* target;
        std::string body;
    };
    struct Case {
        const char* what;
        const char* notes;
        std::vector<Page> pages;
        std::string notesAfter; // empty: the notes, then the fund summary
        // Exact order and number of requests. In the last case six tries at the profile are
        // followed by the quote page and one more profile, eight in all.
        std::vector<std::string> targets;
    } const cases[] = {
        {"a summary is appended",
         "My notes\r\n",
         {{"/q/pr?s=OLD", BusinessPage()}},
         "My notes\r\n" + business,
         {"/q/pr?s=OLD"}},
        {"no summary before is replaced",
         "Summary Not Available\r\n",
         {{"/q/pr?s=OLD", BusinessPage()}},
         business,
         {"/q/pr?s=OLD"}},
        {"a renamed symbol's page asks again with the new one",
         "",
         {{"/q/pr?s=OLD", renamed}, {"/q/pr?s=NEW", BusinessPage()}},
         business,
         {"/q/pr?s=OLD", "/q/pr?s=NEW"}},
        {"without a profile page the quote page tells the new symbol",
         "",
         {{"/q?s=OLD", renamed}, {"/q/pr?s=NEW", BusinessPage()}},
         business,
         {"/q/pr?s=OLD", "/q?s=OLD", "/q/pr?s=NEW"}},
        {"an unknown symbol asks no second profile",
         "Mine",
         {{"/q?s=OLD", "<body>Invalid Ticker Symbol</body>"}},
         "Mine",
         {"/q/pr?s=OLD", "/q?s=OLD", "/q/pr?s=OLD"}},
        {"a fund page gives the fund summary", "x", {{"/q/pr?s=OLD", fund}}, "", {"/q/pr?s=OLD"}},
        {"a short summary on a page without a profile",
         "x",
         {{"/q/pr?s=OLD", "<p>Business Summary</p><p>short</p>"}},
         "xSummary Not Available\r\n",
         {"/q/pr?s=OLD"}},
        {"a profile without a summary is asked six times",
         "x",
         {{"/q/pr?s=OLD", profileNoSummary}},
         "xCannot Retrieve Data",
         {"/q/pr?s=OLD", "/q/pr?s=OLD", "/q/pr?s=OLD", "/q/pr?s=OLD", "/q/pr?s=OLD", "/q/pr?s=OLD",
          "/q?s=OLD", "/q/pr?s=OLD"}},
    };
    h.genetic->population = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qxtest::LoopbackHttpServer server;
        SetPortalHost(server.Origin());
        for (const Page& page : c.pages)
            server.Answer(page.target, qxtest::Ok(page.body));
        book->notes = c.notes;
        book->writes.clear();
        auto& v = Open<CViewSecuritysInfo>();
        // Counted after opening, so that only the retrieval can raise it. The mark is expected in
        // every case, even where the notes read the same afterwards.
        const size_t modified = h.parent.Received(UM_SETMODIFIED);
        v.RetrieveSummary();
        PumpUntilIdle();
        // rfind with position 0 can match only at the very start, so this checks how the notes
        // begin and leaves open what follows.
        if (c.notesAfter.empty())
            EXPECT_EQ(book->notes.rfind(std::string(c.notes) + "Fund Summary:\r\n" + kSummaryText, 0), 0u)
                << book->notes;
        else
            EXPECT_EQ(book->notes, c.notesAfter);
        CString shown;
        v.GetNotesEdit().GetWindowText(shown);
        EXPECT_EQ(ToCRLF(shown).str(), book->notes);
        std::vector<std::string> targets;
        for (const qxtest::LoggedRequest& r : server.Requests())
            targets.push_back(r.target);
        EXPECT_EQ(targets, c.targets);
        EXPECT_TRUE(book->writes.empty()) << "the security's symbol stays";
        EXPECT_GT(h.parent.Received(UM_SETMODIFIED), modified) << "the file is marked modified";
        view.reset();
    }
}

} // namespace
