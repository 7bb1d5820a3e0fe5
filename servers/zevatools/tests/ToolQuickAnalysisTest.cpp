// The quick analysis over the project's canned portal pages served on the loopback: the report's
// sections, rows and colours, the notation, the final score on the gauge, the income graph, the
// links, the export with the clock fixed, and the stop by the close query and by destroying.
#include "servers/zevatools/tools/ToolQuickAnalysis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

#include "foundation/analysis/tests/KeyStatisticsPage.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/gui/CommonDialogs.h"
#include "servers/zevatools/tests/AnalysisToolRig.h"
#include "servers/zevatools/tools/QuickAnalysisMath.h"
#include "uilib/QXMessageBox.h"

using namespace toolsrig;

namespace {

// The two income targets differ only in the trailing &annual, so each kind of statement can be
// answered, or left missing, on its own.
constexpr const char* kAnnual = "/q/is?s=ABC&annual";
constexpr const char* kQuarterly = "/q/is?s=ABC";
constexpr const char* kCompetitors = "/q/co?s=ABC";
constexpr const char* kAnalyst = "/q/ao?s=ABC";
constexpr const char* kNews = "/dnh?s=ABC&n=10";
constexpr COLORREF kDarkGreen = RGB(0, 127, 0);
constexpr COLORREF kDarkRed = RGB(127, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(245, 0, 0);
constexpr COLORREF kPurple = RGB(94, 0, 104);

// Reads the whole file unchanged through the stream buffer. A file that cannot be opened gives an
// empty string and no error, so a wrong ZEVA_SOURCE_DIR shows up only in the later checks.
std::string PortalFile(const char* name)
{
    std::ifstream in(std::string(ZEVA_SOURCE_DIR) + "/testdata/portal/" + name, std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    return body.str();
}

// Answering a target with this replaces the page that SetUp gave it, which is how a test takes a
// single group away from the report.
qxtest::CannedAnswer Missing()
{
    qxtest::CannedAnswer a = qxtest::Ok("not here");
    a.status = 404;
    a.reason = "Not Found";
    return a;
}

// The security data server's quote: the test's record, or a failure.
class QuotingBook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP GetQuote(int, stConnectionParams*, TFinancialQuote* q) override
    {
        // A failing call leaves the caller's record untouched.
        if (fail) return E_FAIL;
        *q = quote;
        return S_OK;
    }
    TFinancialQuote quote;
    // Atomic, so a test can switch it whichever thread the tool asks for its quote on.
    std::atomic<bool> fail{false};
};

// Every outside effect of the tool is replaced here: pages come from the loopback server, the
// quote from m_book, the time from a fixed clock, and links and dialogs end in the vectors below.
class QuickAnalysisTest : public AnalysisToolTest<CToolQuickAnalysis> {
protected:
    void SetUp() override
    {
        AnalysisToolTest::SetUp();
        // A proxy set in the developer's shell would otherwise take the requests meant for the
        // loopback server.
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(v);
        WebOfflineMode() = 0;
        setenv("QX_OPENER", "/bin/true", 1); // an exported report is "opened" by a program that does nothing
        // Retries after a missing page would really wait; with both waits replaced by empty
        // functions they follow at once. The previous functions are kept for TearDown, since the
        // setting is shared by the whole process.
        m_previousWait = CStockAnalysis::SetRetryWait([](DWORD) {});
        m_previousSleep = SetWebSleepFunction([](DWORD) {});
        // The export test expects this day in both its forms, 07-19-24 and Jul 19, 2024.
        m_clock = std::make_unique<QxFixedNowScope>(CTime(2024, 7, 19, 12, 0, 0).GetTime());
        m_portal.server.Answer(kAnnual, qxtest::Ok(PortalFile("income-annual.html")));
        m_portal.server.Answer(kQuarterly, qxtest::Ok(PortalFile("income-quarterly.html")));
        m_portal.server.Answer(kCompetitors, qxtest::Ok(PortalFile("competitors.html")));
        m_portal.server.Answer(kAnalyst, qxtest::Ok(PortalFile("analyst-opinion.html")));
        m_portal.server.Answer(kNews, qxtest::Ok(PortalFile("news-links.txt"), {"Content-Type: text/plain"}));
        m_book = new QuotingBook;
        m_book->AddRef(); // the container's reference
        m_book->quote.Last = 25;
        m_book->quote.NetChange = 0.25f;
        m_engines.m_pTickerbook = m_book;
        // The opener is static and captures this fixture, so TearDown has to clear it before the
        // fixture goes.
        CToolQuickAnalysis::SetLinkOpener(
            [this](const CString& link) { m_opened.push_back(link.GetString()); });
        // Set before MakeTool, so a box that appears while the tool is being created is answered
        // too.
        QxSetModalHook([this](HWND w) { Answer(w); });
        MakeTool();
    }
    void TearDown() override
    {
        // The modal hook goes first, while the opener, the waits and the clock stay replaced until
        // the base class has finished its own teardown.
        QxSetModalHook({});
        AnalysisToolTest::TearDown();
        CToolQuickAnalysis::SetLinkOpener({});
        CStockAnalysis::SetRetryWait(m_previousWait);
        SetWebSleepFunction(m_previousSleep);
        m_clock.reset();
        unsetenv("QX_OPENER");
    }
    // Called for each modal window, which would otherwise wait for a user. Message boxes are
    // recorded and closed with OK; a file dialog has its proposed name recorded, gets m_exportPath
    // typed in and is then accepted.
    void Answer(HWND w)
    {
        CWnd* window = CWnd::FromHandlePermanent(w);
        if (auto* box = dynamic_cast<CQXMessageBox*>(window)) {
            m_boxes.push_back(box->m_strMessage.GetString());
            box->EndWithResult(IDOK);
        } else if (auto* dialog = dynamic_cast<CFileDialog*>(window)) {
            // Read before the path is typed and accepted, because accepting the dialog puts the
            // chosen path into this same buffer.
            m_proposed.push_back(dialog->m_ofn.lpstrFile ? dialog->m_ofn.lpstrFile : "");
            ::SendMessage(w, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(m_exportPath.c_str()));
            ::SendMessage(w, WM_COMMAND, IDOK, 0);
        }
    }
    // The worker writes its rows by sending messages to this thread, so a plain wait for its end
    // would block both. Serving sent messages lets it finish. A failed ASSERT leaves this helper
    // but not the test that called it.
    void WaitForRun()
    {
        ASSERT_TRUE(
            WaitServingSentMessages([this] { return !m_tool->IsWorkerAlive(); }, 5, qxtest::kHangGuardMs));
        // What the worker posted, rather than sent, is handled here; after that the tool must no
        // longer count as busy.
        PumpUntilIdle();
        ASSERT_FALSE(m_tool->IsBusy());
    }
    void Analyze(const char* symbol = "ABC")
    {
        // Removing the selection also clears the box's edit text, so the symbol has to be typed
        // after it.
        m_tool->m_SymbolBox.SetCurSel(-1);
        m_tool->m_SymbolBox.SetWindowText(symbol);
        m_tool->OnAnalyze();
        WaitForRun();
    }
    std::string Text(int row, int column) { return m_tool->m_List.GetItemText(row, column).GetString(); }
    // Gives the first row whose text matches exactly, or -1. The leading blanks of titles such as
    // " Latest Headlines" are part of the match.
    int RowOf(int column, const std::string& text)
    {
        for (int i = 0; i < m_tool->m_List.GetItemCount(); ++i)
            if (Text(i, column) == text) return i;
        return -1;
    }
    stListCtrlExtCell* Cell(int row, int column) { return m_tool->m_List.GetCell(row, column); }

    keystats::Portal m_portal;
    // For setting the quote and the failure only: the reference taken in SetUp belongs to the
    // container, so the fixture does not release it.
    QuotingBook* m_book = nullptr;
    CStockAnalysis::RetryWait m_previousWait;
    WebSleepFunction m_previousSleep;
    std::unique_ptr<QxFixedNowScope> m_clock;
    std::vector<std::string> m_opened;
    std::vector<std::string> m_proposed;
    std::string m_exportPath;
};

TEST_F(QuickAnalysisTest, AllSixGroupsWriteEverySectionTheScoreAndNoNotation)
{
    Analyze();
    // rfind from position 0 can match only at the start, so this tests for a prefix and leaves
    // open what follows it.
    EXPECT_EQ(Text(0, 0).rfind(" Basics for ", 0), 0u) << Text(0, 0);
    for (const char* title : {" Latest Headlines"})
        EXPECT_GE(RowOf(0, title), 0) << title;
    // These titles go on with the section's percentage, so only their beginnings can be compared.
    for (const char* prefix :
         {" Key Statistics: ", " Competitor Comparison: ", " Income: ", " Analyst Opinion: "}) {
        bool found = false;
        for (int i = 0; i < m_tool->m_List.GetItemCount(); ++i)
            found = found || Text(i, 0).rfind(prefix, 0) == 0;
        EXPECT_TRUE(found) << prefix;
    }
    EXPECT_EQ(RowOf(1, "  Analysis Notations"), -1);
    // The stored score, the gauge and the text agree, within the limit.
    const double score = m_tool->GetFinalScore();
    EXPECT_LE(std::fabs(score), kQuickAnalysisScoreLimit);
    CString expected;
    // The score is a fraction: 0.25 would read " 25.00% Final Score".
    expected.Format(" %0.2f%% Final Score", score * 100);
    EXPECT_EQ(Text(0, 3), expected.GetString());
    EXPECT_EQ(Cell(0, 3)->crText, score > 0 ? kDarkGreen : score < 0 ? kDarkRed : RGB(0, 0, 0));
    EXPECT_EQ(Cell(0, 0)->crText, kBlue);
    // Ten headlines, each a link, between the remembered positions.
    EXPECT_EQ(m_tool->GetLastHeadline() - m_tool->GetFirstHeadline() + 1, 10);
    // Both positions are inclusive, and the section title sits directly above the first: headlines
    // in rows 30 to 39 give 39 - 30 + 1 = 10, with the title in row 29.
    EXPECT_EQ(Text(m_tool->GetFirstHeadline() - 1, 0), " Latest Headlines");
    EXPECT_TRUE(Cell(m_tool->GetFirstHeadline(), 2)->bHyperlink);
    // Blue marks a link not yet opened; a click turns it purple.
    EXPECT_EQ(Cell(m_tool->GetFirstHeadline(), 2)->crText, kBlue);
    // The three rows always written with the key statistics.
    for (const char* row : {"  Short Consensus Score", "  Held by Institutions", "  Held by Insiders"})
        EXPECT_GE(RowOf(2, row), 0) << row;
    EXPECT_FALSE(m_tool->IsGraphHidden());
}

TEST_F(QuickAnalysisTest, MissingGroupsAreNotedInRowOneAndTheHeadlinesMoveDown)
{
    m_portal.server.Answer(kCompetitors, Missing());
    m_portal.server.Answer(kAnalyst, Missing());
    Analyze();
    // The notation is inserted below the title row, so the rows after it move down by one.
    ASSERT_EQ(Text(1, 1), "  Analysis Notations");
    EXPECT_EQ(Text(1, 3), " 2 out of 6 Test Groups Missing");
    EXPECT_EQ(Cell(1, 3)->crText, kRed);
    EXPECT_TRUE(Cell(1, 3)->bBold);
    EXPECT_EQ(Cell(1, 1)->crText, kRed);
    EXPECT_TRUE(Cell(1, 1)->bTextSpan);
    EXPECT_EQ(Text(m_tool->GetFirstHeadline() - 1, 0), " Latest Headlines");
    // With remembered positions left one row too high, the row after the last would still be a
    // headline and its text would not be empty.
    EXPECT_EQ(Text(m_tool->GetLastHeadline() + 1, 2), "");
}

TEST_F(QuickAnalysisTest, NoArticleWritesNoHeadlineSection)
{
    m_portal.server.Answer(kNews, Missing());
    Analyze();
    EXPECT_EQ(RowOf(0, " Latest Headlines"), -1);
    // -1 says that there are no headlines, so the range must not be used as row numbers then.
    EXPECT_EQ(m_tool->GetFirstHeadline(), -1);
    // The news counts as one of the six groups, although it has no percentage in its title here.
    EXPECT_EQ(Text(1, 3), " 1 out of 6 Test Groups Missing");
}

TEST_F(QuickAnalysisTest, WithoutIncomeStatementsTheGraphIsHiddenAndTheListTakesItsHeight)
{
    // The first run shows the graph and gives the list height to compare with; the second run in
    // the same window then has to take the graph away.
    Analyze();
    ASSERT_FALSE(m_tool->IsGraphHidden());
    CRect withGraph;
    m_tool->m_List.GetWindowRect(&withGraph);
    m_portal.server.Answer(kAnnual, Missing());
    m_portal.server.Answer(kQuarterly, Missing());
    // Both kinds of statement are missing now, the annual and the quarterly.
    Analyze();
    EXPECT_TRUE(m_tool->IsGraphHidden());
    EXPECT_FALSE(m_tool->m_Graph.IsWindowVisible());
    CRect alone, graph;
    m_tool->m_List.GetWindowRect(&alone);
    m_tool->m_Graph.GetWindowRect(&graph);
    // A hidden window keeps its rectangle, so the graph can still be measured: a list of 300 above
    // a graph of 100 must become 400 high.
    EXPECT_EQ(alone.Height(), withGraph.Height() + graph.Height());
    // The section is left out as a whole, not written with a score of zero.
    EXPECT_EQ(RowOf(0, " Income: 0.00%"), -1);
}

TEST_F(QuickAnalysisTest, AFailedQuoteSaysSoAndKeepsThePreviousReport)
{
    Analyze();
    const int rows = m_tool->m_List.GetItemCount();
    // Makes the later comparison mean something, since two empty lists would be equal as well.
    ASSERT_GT(rows, 10);
    m_book->fail = true;
    m_boxes.clear();
    Analyze("ABC");
    // One box and an unchanged row count show that the quote is checked before the old report is
    // cleared.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], kQuickAnalysisBadQuote);
    EXPECT_EQ(m_tool->m_List.GetItemCount(), rows);
}

TEST_F(QuickAnalysisTest, AnEmptySymbolAsksForOneAndRunsNothing)
{
    // Blanks alone count as no symbol.
    m_tool->m_SymbolBox.SetWindowText("  ");
    m_tool->OnAnalyze();
    EXPECT_FALSE(m_tool->IsWorkerAlive());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "Please enter symbol");
    EXPECT_EQ(m_portal.server.RequestCount(), 0u);
}

TEST_F(QuickAnalysisTest, TheHostsRequestForTheAnalysedSymbolDoesNothingAnalyzeAlwaysRuns)
{
    // Lower case on purpose: the symbol is kept in capitals, so the later request for "ABC" is
    // recognised as the same one.
    Show("abc");
    WaitForRun();
    EXPECT_EQ(m_tool->GetAnalysedSymbol(), "ABC");
    const size_t requests = m_portal.server.RequestCount();
    // Without a request in the first run, the equality below would hold for a tool that never ran.
    ASSERT_GT(requests, 0u);
    Show("ABC");
    WaitForRun();
    EXPECT_EQ(m_portal.server.RequestCount(), requests);
    Analyze("ABC");
    EXPECT_GT(m_portal.server.RequestCount(), requests);
}

TEST_F(QuickAnalysisTest, ACloseQueryDuringASlowPageEndsTheRunWithoutAScore)
{
    qxtest::CannedAnswer slow = qxtest::Ok(keystats::Page());
    slow.trickle = {512, 1 << 20}; // the rest waits for a release that only comes at the end
    // The key statistics page is the first one asked for, so a request count that stays at 1
    // proves that the sections after it were skipped.
    m_portal.server.Answer(keystats::kTarget, slow);
    m_tool->m_SymbolBox.SetWindowText("ABC");
    m_tool->OnAnalyze();
    // The worker writes the basics through this thread before it asks for the page.
    ASSERT_TRUE(WaitServingSentMessages([this] { return m_portal.server.RequestCount() >= 1; }, 5,
                                        qxtest::kHangGuardMs));
    // The steady clock is used because the tool's own clock is fixed and would show no time
    // passing.
    const auto asked = std::chrono::steady_clock::now();
    m_tool->SendMessage(UM_APPCLOSING, 0, 0);
    WaitForRun();
    const auto took = std::chrono::steady_clock::now() - asked;
    // A generous bound keeps a loaded machine from failing it; a hang would not pass.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000);
    // -1 stands for no score, the same value for which the gauge has no marker.
    EXPECT_EQ(m_tool->GetFinalScore(), -1);
    EXPECT_EQ(m_portal.server.RequestCount(), 1u) << "no section after the stop";
    EXPECT_TRUE(m_tool->m_AnalyzeButton.IsWindowEnabled());
    // Lets the server finish the answer it was holding back.
    m_portal.server.ReleaseNextPiece();
}

TEST_F(QuickAnalysisTest, DestroyingDuringARunReturnsAfterTheWorkerEnded)
{
    qxtest::CannedAnswer slow = qxtest::Ok(keystats::Page());
    slow.trickle = {512, 1 << 20};
    m_portal.server.Answer(keystats::kTarget, slow);
    m_tool->m_SymbolBox.SetWindowText("ABC");
    m_tool->OnAnalyze();
    // The worker writes the basics through this thread before it asks for the page.
    ASSERT_TRUE(WaitServingSentMessages([this] { return m_portal.server.RequestCount() >= 1; }, 5,
                                        qxtest::kHangGuardMs));
    m_tool->DestroyWindow();
    // Checked without waiting first: DestroyWindow itself has to see the worker through to its end
    // before it returns.
    EXPECT_FALSE(m_tool->IsWorkerAlive());
    m_portal.server.ReleaseNextPiece();
}

// ---- the rows, written on the window thread from a set record ----

class QuickAnalysisRows : public QuickAnalysisTest {
protected:
    void SetUp() override
    {
        QuickAnalysisTest::SetUp();
        // The record is filled in directly and no run is started, so the tests below see just the
        // rows they write themselves.
        m_tool->m_Analysis.Symbol = "ABC";
        m_tool->m_Analysis.Quote.Last = 25;
    }
};

TEST_F(QuickAnalysisRows, BasicsWithoutOpenBidAskOrRangeShowTheLastValueAndTheChange)
{
    const struct {
        float change;
        const char* text;
        COLORREF color;
        BOOL bold;
    } cases[] = {{-0.25f, "  -0.25", kDarkRed, TRUE},
                 {0.25f, "  +0.25", kDarkGreen, TRUE},
                 {0.0f, "  0.00", RGB(0, 0, 0), FALSE}};
    for (const auto& c : cases) {
        m_tool->m_List.DeleteAllItems();
        m_tool->m_Analysis.Quote.NetChange = c.change;
        m_tool->WriteBasics();
        // Title, last value and change: values the record does not have get no row, not a row of
        // zeros.
        ASSERT_EQ(m_tool->m_List.GetItemCount(), 3) << c.text;
        EXPECT_EQ(Text(0, 0), " Basics for ABC");
        EXPECT_EQ(Text(1, 1), "Last Value");
        EXPECT_EQ(Text(1, 2), "  25.00");
        EXPECT_EQ(Text(2, 1), "Change");
        EXPECT_EQ(Text(2, 2), c.text);
        EXPECT_EQ(Cell(2, 2)->crText, c.color) << c.text;
        EXPECT_EQ(Cell(2, 2)->bBold, c.bold) << c.text;
    }
    m_tool->m_List.DeleteAllItems();
    m_tool->m_Analysis.Quote.Open = 24.5f;
    m_tool->m_Analysis.Quote.Low = 24;
    m_tool->m_Analysis.Quote.High = 26;
    m_tool->WriteBasics();
    // Open and range follow as rows 3 and 4, because bid and ask are still unset and take no rows
    // between them.
    EXPECT_EQ(Text(3, 1), "Open");
    EXPECT_EQ(Text(4, 1), "Day's Range");
    // Each value brings two leading blanks of its own, hence three after the dash.
    EXPECT_EQ(Text(4, 2), "  24.00 -   26.00");
}

TEST_F(QuickAnalysisRows, ATermColoursItsRowBeyondSeventyPercent)
{
    const struct {
        double term;
        COLORREF color;
    } cases[] = {{0.7, kDarkGreen}, {0.6999, RGB(0, 0, 0)}, {-0.7, kDarkRed}, {-0.6999, RGB(0, 0, 0)}};
    for (const auto& c : cases) {
        // The text stays "70.00%" in each case, so the colour can only come from the term. The
        // limit itself counts: 0.7 is coloured, 0.6999 is not.
        const int row = m_tool->AddAnalysisRow(c.term, "70.00%", "  Score", "What", "", -1, "");
        EXPECT_EQ(Cell(row, 1)->crText, c.color) << c.term;
        EXPECT_EQ(Cell(row, 2)->crText, c.color) << c.term;
        EXPECT_EQ(Cell(row, 1)->bBold, c.color != RGB(0, 0, 0)) << c.term;
        EXPECT_EQ(Text(row, 3), " What");
        // The description keeps its black whatever the term is.
        EXPECT_EQ(Cell(row, 3)->crText, RGB(0, 0, 0));
    }
}

TEST_F(QuickAnalysisRows, OnlyAWebAddressOfALinkCellIsOpened)
{
    const int web =
        m_tool->AddAnalysisRow(0, "1:00pm ", " Headline", "", "  Wire", -1, "http://news.example/a");
    const int script =
        m_tool->AddAnalysisRow(0, "1:00pm ", " Other", "", "  Wire", -1, "javascript:alert(1)");
    const int plain = m_tool->AddAnalysisRow(0, "", "  Plain", "", "", -1, "");
    // One row has an address of another kind and one has none; neither may reach the opener.
    m_tool->OnReportClick(script);
    m_tool->OnReportClick(plain);
    EXPECT_TRUE(m_opened.empty());
    m_tool->OnReportClick(web);
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], "http://news.example/a");
    EXPECT_EQ(Cell(web, 2)->crText, kPurple);
    // The whole row is marked as a link, not just the headline's cell.
    for (int c = 0; c < 5; ++c)
        EXPECT_TRUE(Cell(web, c)->bHyperlink) << c;
}

TEST_F(QuickAnalysisTest, TheExportProposesTheDatedNameAndTitlesTheReport)
{
    Analyze();
    m_exportPath = m_files.File("report.csv");
    m_tool->OnExport();
    ASSERT_EQ(m_proposed.size(), 1u);
    // The file name has the date with dashes, as slashes would split it into folders; the report's
    // title writes the date out.
    EXPECT_EQ(m_proposed[0], "Quick Analysis for ABC on 07-19-24");
    const CString company = m_tool->m_Analysis.CompanyName;
    EXPECT_EQ(m_tool->GetExportOptions().strTitle,
              "Quick Analysis for " + company + " (ABC) on Jul 19, 2024");
    EXPECT_EQ(m_tool->GetExportOptions().nFormat, 0);
    std::ifstream written(m_exportPath);
    EXPECT_TRUE(written.good());
}

TEST_F(QuickAnalysisTest, TheGaugeHasNineTicksAndTheMarkerOnlyWithAScore)
{
    CDC* dc = m_tool->m_Gauge.GetMemoryDC();
    ASSERT_NE(dc, nullptr);
    CRect client;
    m_tool->m_Gauge.GetClientRect(&client);
    const int middle = (client.top + client.bottom) / 2;
    // The expected positions are calculated from the actual client rectangle, so the pixel checks
    // do not depend on the window's size.
    const TQuickAnalysisGauge none = MakeQuickAnalysisGauge(client, -1);
    ASSERT_FALSE(none.HasMarker);
    for (int x : none.TickX)
        EXPECT_EQ(dc->GetPixel(x, client.top), RGB(0, 0, 0)) << x;
    // The middle is where a score of zero would put the marker; without a score its white must not
    // appear there.
    EXPECT_NE(dc->GetPixel((client.left + client.right) / 2, middle), RGB(255, 255, 255));

    Analyze();
    dc = m_tool->m_Gauge.GetMemoryDC();
    const TQuickAnalysisGauge gauge = MakeQuickAnalysisGauge(client, m_tool->GetFinalScore());
    ASSERT_TRUE(gauge.HasMarker);
    EXPECT_EQ(dc->GetPixel(gauge.MarkerX, middle), RGB(255, 255, 255));
    // The marker is white at its centre and black three pixels to the left.
    EXPECT_EQ(dc->GetPixel(gauge.MarkerX - 3, middle), RGB(0, 0, 0));
}

} // namespace
