#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/portfolioui/PortfoliosView.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/net/TEmailSettings.h"
#include "foundation/net/TWebLinkQuery.h"
#include "foundation/net/tests/SmtpTestServers.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/FileTestSupport.h"
#include "platform/module/Profile.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "platform/net/tests/LoopbackTlsServer.h"
#include "portfolio/Portfolio.h"

namespace {

std::string NewsLine(const std::string& headline, long long time)
{
    return "key\tx*http://news.example/" + headline + "\t" + headline + "\t" + std::to_string(time) +
           "\tat Wire\tABC";
}

class PortfolioJobsTest : public pvtest::ViewFixture {
protected:
    // A column set showing the kinds given, in that order.
    void ShowColumns(std::vector<int> kinds)
    {
        CString shown, order;
        for (int kind = 0; kind < kPortfolioColumnKinds; ++kind) {
            int position = -1;
            for (size_t i = 0; i < kinds.size(); ++i)
                if (kinds[i] == kind) position = static_cast<int>(i);
            shown += kind ? "," : "";
            shown += position >= 0 ? "1" : "0";
            order += kind ? "," : "";
            order += std::to_string(position).c_str();
        }
        ASSERT_TRUE(m_view->InstallColumnSet(shown, order, "Jobs"));
        m_view->RebuildColumns();
    }
    CString ColumnTitle(int kind)
    {
        char text[64] = {};
        LVCOLUMN column{};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = sizeof text;
        m_view->GetList().GetColumn(m_view->GetListColumnOfKind(kind), &column);
        return text;
    }
};

} // namespace

TEST_F(PortfolioJobsTest, NewsCheckRunsOnTheFirstAndLastValueOfTheCycle)
{
    MakeView(FALSE);
    const int intervals[] = {3, 0, -2};
    for (int stored : intervals) {
        WriteProfileInt(CPortfoliosView::kSettingsKey, "CheckForNewNewsInterval", stored);
        CPortfoliosView view(&m_pm);
        std::vector<int> checked;
        for (int update = 1; update <= 9; ++update)
            if (view.AdvanceUpdateCycle()) checked.push_back(update);
        EXPECT_EQ(checked, (std::vector<int>{1, 4, 5, 8, 9})) << stored;
    }
}

TEST_F(PortfolioJobsTest, OfflineUpdateStartsNoNewsCheck)
{
    MakeView();
    int asked = 0;
    m_view->SetOnlineCheck([] { return FALSE; });
    m_view->SetNewsFetcher([&](const CString&, std::string&, DWORD&) { return ++asked, 0; });
    m_view->StartInvestmentUpdate();
    EXPECT_EQ(m_view->GetUpdateCycle(), 0);
    EXPECT_EQ(asked, 0);
}

TEST_F(PortfolioJobsTest, ConfidenceLevelIsOfferedAsWholeHundredthsCutTowardZero)
{
    const struct {
        double level;
        int taken;
    } cases[] = {{0.125, 12}, {0.57, 56}, {0.009, 0}};
    MakeView();
    std::vector<CZEVAPortfolioInvestment*> investments;
    for (const auto& c : cases) {
        // A new investment each time: one whose value is set takes no other.
        CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "ABC");
        investments.push_back(inv);
        m_portfolio.SetCurrentInvestment(inv);
        double level = c.level;
        m_view->SendMessage(UM_SETTINGCHANGED, 4, reinterpret_cast<LPARAM>(&level));
        EXPECT_EQ(inv->TradeSysResults.HoldingLimit, c.taken) << c.level;
    }
    m_portfolio.SetCurrentInvestment(investments[1]);
    double again = 0.9;
    m_view->SendMessage(UM_SETTINGCHANGED, 4, reinterpret_cast<LPARAM>(&again));
    EXPECT_EQ(investments[1]->TradeSysResults.HoldingLimit, 56) << "a value once set is kept";
    m_view->SendMessage(UM_SETTINGCHANGED, 4, 0);
}

TEST_F(PortfolioJobsTest, PredictionPointsRetitleTheShownEstimateColumns)
{
    MakeView();
    ShowColumns({3, 55, 56, 57, 58});
    const int points[3] = {2, 4, 6};
    m_pm.SetNNPredPoints(points, 3);
    m_pm.m_nNNPredKeyPt = 3;
    ASSERT_EQ(ColumnTitle(55), "1 Bar PS Est") << "the points the columns were made with";
    m_view->SendMessage(UM_SETTINGCHANGED, 5, 0);
    EXPECT_EQ(ColumnTitle(55), "2 Bar PS Est");
    EXPECT_EQ(ColumnTitle(56), "4 Bar PS Est");
    EXPECT_EQ(ColumnTitle(57), "6 Bar PS Est");
    EXPECT_EQ(ColumnTitle(58), "6 Bar PS Dir") << "the selected third point";
}

// The news answers of a loopback server: articles are stored, an empty 200 clears, any other
// failure keeps what was there; futures and forex pairs are never asked.
TEST_F(PortfolioJobsTest, NewsCheckStoresClearsOrKeepsBySymbolsAnswer)
{
    qxtest::LoopbackHttpServer server;
    const long long now = static_cast<long long>(CTime::GetCurrentTime().GetTime());
    server.Answer("/news?s=ABC",
                  qxtest::Ok(NewsLine("first", now - 60) + "\n" + NewsLine("second", now) + "\n"));
    server.Answer("/news?s=DEF", qxtest::Ok(""));
    qxtest::CannedAnswer failure;
    failure.status = 500;
    failure.reason = "Server Error";
    server.Answer("/news?s=GHI", failure);
    MakeView();
    const std::string origin = server.Origin();
    m_view->SetLinkResolver(
        [origin](TWebLinkQuery& q) { return CString((origin + "/news?s=").c_str()) + q.m_strSymbol; });
    m_view->SetNewsPause(0);

    CZEVAPortfolioInvestment* abc = pvtest::AddInvestment(m_portfolio, 0, "ABC");
    CZEVAPortfolioInvestment* def = pvtest::AddInvestment(m_portfolio, 0, "DEF");
    CZEVAPortfolioInvestment* ghi = pvtest::AddInvestment(m_portfolio, 0, "GHI");
    pvtest::AddInvestment(m_portfolio, 0, "@ES#");
    pvtest::AddInvestment(m_portfolio, 0, "EUR/USD");
    CNewsArticle old;
    ASSERT_TRUE(old.ParseText(NewsLine("old", now - 3600).c_str(), FALSE));
    def->AddNewsItem(&old);
    ghi->AddNewsItem(&old);

    m_view->CheckForNewNews();
    EXPECT_EQ(abc->LatestNews.m_Headline, "second");
    EXPECT_FALSE(def->HasNews()) << "an empty 200 answer clears";
    EXPECT_EQ(ghi->LatestNews.m_Headline, "old") << "a failed request keeps the news";
    std::vector<std::string> asked;
    for (const auto& r : server.Requests())
        asked.push_back(r.target);
    EXPECT_EQ(asked, (std::vector<std::string>{"/news?s=ABC", "/news?s=DEF", "/news?s=GHI"}));
}

TEST(PortfolioNewsReply, LinesUpToTheFirstEmptyOneThatParseAreArticles)
{
    const std::string text = NewsLine("one", 100) + "\nnot an article\n" + NewsLine("two", 200) + "\n\n" +
                             NewsLine("after", 300) + "\n";
    const auto articles = CPortfoliosView::ParseNewsReply(text.data(), static_cast<int>(text.size()));
    std::vector<std::string> headlines;
    for (const CNewsArticle& a : articles)
        headlines.push_back(a.m_Headline.str());
    EXPECT_EQ(headlines, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(CPortfoliosView::ParseNewsReply(nullptr, 0).empty());
}

TEST_F(PortfolioJobsTest, AlertMailReachesTheLocalServerOverStartTls)
{
    qxtest::TempDir certs;
    ASSERT_TRUE(smtptest::MakeCertificate(certs.Path()));
    smtptest::LocalMailServer server({"--tls", CString(certs / "cert.pem"), CString(certs / "key.pem")});
    ASSERT_GT(server.Port(), 0);
    TEmailSettings account;
    account.EmailName = "Ann";
    account.EmailAddress = "ann@example.org";
    account.EmailSMTPServer = "127.0.0.1";
    account.EmailSMTPPort = server.Port();
    m_pm.SetEmailSettings(account);
    MakeView();
    m_view->SetMailCAFile(CString(certs / "cert.pem"));

    auto* notice = new TMailNotice;
    notice->Subject = "ABC reached 12.50";
    notice->Body = "The price of ABC reached 12.50";
    m_view->SendMessage(UM_SENDMAILNOTICE, reinterpret_cast<WPARAM>(notice), 0);
    ASSERT_TRUE(WaitServingSentMessages([this] { return m_view->GetRunningMailJobs() == 0; }, 5, INFINITE));
    const std::string delivered = server.Message(1);
    EXPECT_NE(delivered.find("From: Ann <ann@example.org>"), std::string::npos) << delivered;
    EXPECT_NE(delivered.find("Subject: ABC reached 12.50"), std::string::npos) << delivered;
    EXPECT_NE(delivered.find("The price of ABC reached 12.50"), std::string::npos) << delivered;
}

TEST(PortfolioAlertMail, AnUnusableAccountConnectsToNothing)
{
    qxtest::LoopbackTlsServer server([](qxtest::LoopbackStream&) {}, qxtest::TlsServerOptions{false});
    TEmailSettings configured;
    configured.EmailAddress = "ann@example.org";
    configured.EmailSMTPServer = "127.0.0.1";
    configured.EmailSMTPPort = static_cast<int>(server.Port());
    TEmailSettings noAddress = configured;
    noAddress.EmailAddress.Empty();
    TEmailSettings noServer = configured;
    noServer.EmailSMTPServer.Empty();
    TEmailSettings noPort = configured;
    noPort.EmailSMTPPort = 0;
    const TEmailSettings* accounts[] = {nullptr, &noAddress, &noServer, &noPort};
    for (const TEmailSettings* account : accounts) {
        TMailNotice notice;
        notice.Account = account;
        EXPECT_FALSE(CPortfoliosView::SendAlertMail(notice, ""));
    }
    EXPECT_EQ(server.Accepts(), 0u);
}

// With "KeepDataUpToDate" the prices are fetched 15 seconds into a training (timer 26), and only
// while a system still trains.
TEST_F(PortfolioJobsTest, TrainingPrefetchesDataOnlyWhileASystemStillTrains)
{
    pvtest::CTrainingOptimiser optimiser;
    m_engines.m_pGeneticNN = &optimiser;
    int checks = 0;
    m_portfolio.OnlineCheck = [&] { return ++checks, FALSE; };
    const struct {
        BOOL keep;
        BOOL training;
        int prefetches;
    } cases[] = {{TRUE, TRUE, 1}, {TRUE, FALSE, 0}, {FALSE, TRUE, 0}};
    for (const auto& c : cases) {
        m_pm.SetKeepDataUpToDate(c.keep);
        optimiser.training = c.training;
        MakeView();
        checks = 0;
        m_view->SendMessage(UM_TRAININGSTARTED, 0, 1);
        EXPECT_EQ(checks, 0) << "the timer waits";
        if (c.keep) m_view->SendMessage(WM_TIMER, CPortfoliosView::kPrefetchTimer, 0);
        EXPECT_EQ(checks, c.prefetches) << c.keep << c.training;
    }
    m_engines.m_pGeneticNN = nullptr;
    m_portfolio.OnlineCheck = nullptr;
}
