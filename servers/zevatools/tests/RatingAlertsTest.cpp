/*
 * Checks what a rating tool tells the user and customer support: the alert texts, the scan of
 * finished records that builds them, the single message box and the crash report mail.
 * BuildRatingAlerts shows its text from an alert thread, so the tests read the result through
 * Boxes(), which serves window messages until those threads have ended. The symbols already named
 * are kept in TRatingToolState, so successive calls on one state depend on each other. The box
 * texts add up in m_boxes over a whole test.
 */
#include "servers/zevatools/web/RatingAlerts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "foundation/net/SupportAddress.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "servers/zevatools/tests/ToolsTestRig.h"
#include "servers/zevatools/web/RatingList.h"

namespace {

namespace fs = std::filesystem;

// Success and Done make the record look like a finished retrieval. Passing 0 for success gives one
// that must stay out of the alerts however strong its score is.
std::unique_ptr<CStockRatingInfo> Done(const char* symbol, double finalScore, int success = 1)
{
    auto r = std::make_unique<CStockRatingInfo>();
    r->Symbol = symbol;
    r->FinalScore = finalScore;
    r->Success = success;
    r->Done = 1;
    r->Analysis.KeyStatisticsScore = 0.4;
    return r;
}

class RatingAlerts : public toolsrig::ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        m_host.ProgMngr = &m_progMngr;
        m_host.ToolShown = true;
        // mkdtemp writes the real name over the six X characters in place, so it needs the
        // string's own buffer, and m_dir may be set only after the call.
        std::string dir = (fs::temp_directory_path() / "qxalerts-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(dir.data()));
        m_dir = dir;
    }
    void TearDown() override
    {
        fs::remove_all(m_dir);
        ToolsTest::TearDown();
    }
    // The boxes shown once every alert thread ended.
    std::vector<std::string> Boxes()
    {
        // The loop pumps messages instead of just waiting, because a box shown by an alert thread
        // may need this thread to answer. The pump after the loop takes what was posted just
        // before the last thread ended.
        while (GetRunningRatingAlerts() > 0) {
            PumpUntilIdle();
            std::this_thread::yield();
        }
        PumpUntilIdle();
        return m_boxes;
    }

    TRatingAlertHost m_host;
    std::string m_dir;
};

TEST(RatingAlertTexts, WordsByTheNumberOfSymbols)
{
    EXPECT_EQ(JoinAlertSymbols({"A"}), CString("A"));
    EXPECT_EQ(JoinAlertSymbols({"A", "B"}), CString("A and B"));
    EXPECT_EQ(JoinAlertSymbols({"A", "B", "C"}), CString("A, B and C"));
    // One symbol takes the singular sentence, two or more the plural one. The spaces before a line
    // break belong to the text, so the comparison is exact to the character.
    EXPECT_EQ(
        FormatLongAlert(RATING_TOOL_BROKERAGE, {"A"}),
        CString("A\nhas received a recent brokerage rating\nthat is favorable towards a long position\nand "
                "should be looked at further as a potential    \ninvestment opportunity"));
    EXPECT_EQ(
        FormatLongAlert(RATING_TOOL_BROKERAGE, {"A", "B", "C"}),
        CString("A, B and C\nhave received recent brokerage ratings\nthat are favorable towards a "
                "long position\nand should be looked at further as potential    \ninvestment opportunities"));
    EXPECT_EQ(
        FormatShortAlert(RATING_TOOL_BROKERAGE, {"A", "B"}),
        CString("A and B\nhave received recent brokerage ratings\nthat are favorable towards a short "
                "position\nand should be looked at further as potential    \ninvestment opportunities"));
    EXPECT_EQ(
        FormatPortfolioAlert(RATING_TOOL_BROKERAGE, {"A"}),
        CString("A\nhas received a recent brokerage rating\nthat could greatly effect it's current value.    "
                "\nThis should be looked at closer to help\nprotect your assets"));
    EXPECT_EQ(FormatPortfolioAlert(RATING_TOOL_BROKERAGE, {"A", "B"}),
              CString("A and B\nhave received recent brokerage ratings\nthat could greatly effect their "
                      "current value.    \nThis should be looked at closer to help\nprotect your assets"));
    EXPECT_EQ(
        FormatPortfolioAlert(RATING_TOOL_EARNINGS, {"A"}),
        CString("A\nhas announced recent earnings that\ncould greatly effect it's current value.    \nThis "
                "should be looked at closer to help\nprotect your assets"));
    EXPECT_EQ(FormatShortAlert(RATING_TOOL_EARNINGS, {"A", "B"}),
              CString("A and B\nhave announced recent earnings that are\nfavorable towards a short position "
                      "and\nshould be looked at further as potential    \ninvestment opportunities"));
    // No symbols give an empty text, not a sentence without a subject.
    EXPECT_EQ(FormatLongAlert(RATING_TOOL_EARNINGS, {}), CString());
}

TEST_F(RatingAlerts, AHeldSymbolGivesThePortfolioAndTheLongText)
{
    TRatingToolState state;
    // Each record stands for one case: 0.7 is a long alert, -0.6 a short one, 0.1 neither, and 0.9
    // is left out because its retrieval failed.
    state.Records.push_back(Done("HELD", 0.7));
    state.Records.push_back(Done("WEAK", -0.6));
    state.Records.push_back(Done("FLAT", 0.1));
    state.Records.push_back(Done("FAIL", 0.9, 0));
    // HELD is returned twice and ELSEWHERE has no record, so the portfolio text must name HELD
    // once and ELSEWHERE not at all.
    state.HeldSymbols = [] { return std::vector<CString>{"HELD", "ELSEWHERE", "HELD"}; };
    // The sections come in the order portfolio, long, short with a blank line between them. A held
    // symbol with a strong score is named in two of them.
    const CString expected = FormatPortfolioAlert(RATING_TOOL_BROKERAGE, {"HELD"}) + "\n\n" +
                             FormatLongAlert(RATING_TOOL_BROKERAGE, {"HELD"}) + "\n\n" +
                             FormatShortAlert(RATING_TOOL_BROKERAGE, {"WEAK"});
    EXPECT_EQ(BuildRatingAlerts(state, m_host), expected);
    EXPECT_EQ(Boxes(), std::vector<std::string>{expected.GetString()});
    // The short symbol is entered before the long one, although the text names them the other way
    // round. The comparison depends on that order.
    EXPECT_EQ(state.AlertedSymbols, (std::vector<CString>{"WEAK", "HELD"}));

    // The same day the same symbols stay quiet, even in new records; a new one is named alone.
    state.Records.clear();
    // HELD comes back as a new object with another score, which shows that the symbol's name
    // decides whether it was alerted, not the record.
    state.Records.push_back(Done("HELD", 0.8));
    state.Records.push_back(Done("NEW", 0.65));
    EXPECT_EQ(BuildRatingAlerts(state, m_host), FormatLongAlert(RATING_TOOL_BROKERAGE, {"NEW"}));
    EXPECT_EQ(Boxes().size(), 2u);
    // A page of the next day forgets them (the page reader empties the list): they alert again.
    state.AlertedSymbols.clear();
    // WEAK is not named again although it was forgotten too, because its record went when the list
    // was cleared above.
    EXPECT_EQ(BuildRatingAlerts(state, m_host), FormatPortfolioAlert(RATING_TOOL_BROKERAGE, {"HELD"}) +
                                                    "\n\n" +
                                                    FormatLongAlert(RATING_TOOL_BROKERAGE, {"HELD", "NEW"}));
    EXPECT_EQ(Boxes().size(), 3u);
}

TEST_F(RatingAlerts, LoadedResultsNeverAlert)
{
    TRatingToolState saved;
    saved.Records.push_back(Done("LONG", 0.75));
    saved.Records.push_back(Done("SHORT", -0.7));
    const std::string path = m_dir + "/BR.csv";
    ASSERT_TRUE(SaveResultsFile(saved, path.c_str()));
    TRatingToolState state;
    ASSERT_TRUE(LoadResultsFile(state, path.c_str()));
    // Both scores are strong enough to alert. Success is set by hand so that the silence can come
    // only from the symbols which LoadResultsFile entered as alerted.
    for (auto& r : state.Records)
        r->Success = 1;
    EXPECT_EQ(BuildRatingAlerts(state, m_host), CString());
    EXPECT_TRUE(Boxes().empty());
    // Nor does a refresh without records.
    TRatingToolState empty;
    EXPECT_EQ(BuildRatingAlerts(empty, m_host), CString());
}

TEST_F(RatingAlerts, TheViewSwitchOnlyForAHiddenToolWhenTheProgramWantsIt)
{
    struct Case {
        bool shown;
        int autoSwitch;
        int kind;
        size_t posted;
    };
    // A view request is posted only when the tool is hidden and the automatic switch is on. The
    // last two rows each break one of these conditions.
    const Case cases[] = {
        {false, 1, RATING_TOOL_BROKERAGE, 1},
        {false, 1, RATING_TOOL_EARNINGS, 1},
        {true, 1, RATING_TOOL_BROKERAGE, 0},
        {false, 0, RATING_TOOL_BROKERAGE, 0},
    };
    size_t boxes = 0;
    for (const Case& c : cases) {
        m_mainView.Clear();
        m_progMngr.SetAutoSwitchViewsOnAlerts(c.autoSwitch);
        TRatingAlertHost host{c.shown, &m_progMngr};
        ASSERT_TRUE(ShowRatingAlert(c.kind, "alert", host));
        // The expected count grows with each case because m_boxes is not emptied. Boxes() also
        // waits for the alert thread, so the posted messages can be read afterwards.
        EXPECT_EQ(Boxes().size(), ++boxes); // the box appears in every case
        const std::vector<RecordedMessage> posted = m_mainView.Messages(UM_SHOWVIEWREQUEST);
        ASSERT_EQ(posted.size(), c.posted);
        if (posted.empty()) continue;
        // The request travels as a raw pointer in wParam, and whoever takes the message has to
        // free it. Here the unique_ptr does.
        std::unique_ptr<TViewRequest> request(reinterpret_cast<TViewRequest*>(posted[0].wParam));
        EXPECT_EQ(request->dwView, c.kind == RATING_TOOL_EARNINGS ? 0x50007u : 0x40007u);
        EXPECT_TRUE(request->Text.IsEmpty());
        EXPECT_EQ(request->nValue1, -1);
        EXPECT_EQ(request->nValue2, -1);
    }
}

TEST_F(RatingAlerts, OneBoxAtATime)
{
    // RatingAlertThread is called directly, so the hook runs inside the first call while its box
    // is open. Starting with true proves that the nested call really ran and was refused.
    bool second = true;
    QxSetModalHook([&](HWND w) {
        auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(w));
        if (!box) return;
        m_boxes.push_back(box->m_strMessage.GetString());
        EXPECT_EQ(box->m_strCaption, CString("ZEVA Tools"));
        // Another alert while this one is open is dropped.
        second = RatingAlertThread("second");
        // The first call returns only when its box ends, so this must come after the nested
        // attempt.
        box->EndWithResult(IDOK);
    });
    EXPECT_TRUE(RatingAlertThread("first"));
    EXPECT_FALSE(second);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"first"});
    // Once it is closed the next one shows.
    QxSetModalHook([&](HWND w) {
        if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(w))) box->EndWithResult(IDOK);
    });
    EXPECT_TRUE(RatingAlertThread("third"));
}

TEST_F(RatingAlerts, TheCrashReportGoesToTheSupportAddress)
{
    const std::string dir = m_dir;
    const std::string mailer = dir + "/xdg-email";
    // The script appends each argument it receives as a line of its own, so the log shows the
    // exact argument list. It must be executable to be started as the mailer.
    qxtest::WriteFile(
        mailer, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$MAILER_LOG\"\n", 0755);
    qxtest::ScopedEnv program("QX_MAILER", mailer);
    qxtest::ScopedEnv log("MAILER_LOG", dir + "/mail.log");
    // Without an address no mail goes.
    EXPECT_FALSE(CriticalErrorReportThread(RATING_TOOL_BROKERAGE, m_view.GetSafeHwnd()));
    EXPECT_FALSE(fs::exists(dir + "/mail.log"));

    ASSERT_TRUE(CRegKeyExt(HKEY_CURRENT_USER)
                    .WriteString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, "help@example.org", TRUE));
    EXPECT_TRUE(CriticalErrorReportThread(RATING_TOOL_BROKERAGE, m_view.GetSafeHwnd()));
    EXPECT_EQ(
        qxtest::ReadFile(dir + "/mail.log"),
        "--utf8\n--subject\nBrokerage Ratings Analysis Critical Error\n--body\nBrokerage Ratings Analysis "
        "critically failed background task\nCustomer Support <help@example.org>\n");
    // The script appends, so the first report would otherwise still stand before the second one.
    fs::remove(dir + "/mail.log");
    EXPECT_TRUE(CriticalErrorReportThread(RATING_TOOL_EARNINGS, m_view.GetSafeHwnd()));
    EXPECT_EQ(
        qxtest::ReadFile(dir + "/mail.log"),
        "--utf8\n--subject\nEarnings Analysis Critical Error\n--body\nEarnings Analysis critically failed "
        "background task\nCustomer Support <help@example.org>\n");
}

} // namespace
