#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "foundation/time/MarketTimeFrame.h"
#include "servers/fetchlink/FetchlinkImp.h"
#include "servers/fetchlink/tests/FetchlinkTestSupport.h"

namespace {

using fltest::Local;
using fltest::PortalCsv;
using fltest::ReadText;
using fltest::WriteText;

const CTime kToday(Local(2025, 1, 15));

// The query keys of a URL.
std::map<std::string, std::string> QueryKeys(const std::string& url)
{
    std::map<std::string, std::string> keys;
    const size_t q = url.find('?');
    std::string rest = q == std::string::npos ? "" : url.substr(q + 1);
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string pair = rest.substr(0, amp);
        const size_t eq = pair.find('=');
        keys[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
        rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
    }
    return keys;
}

class PortalHistory : public fltest::FetchlinkFixture {
protected:
    // The portal's CSV quote line for the symbol, stamped at the time of day on 15 January 2025.
    void AnswerQuote(const std::string& symbol, const std::string& time)
    {
        m_server.Answer("/d/quotes.csv?s=" + symbol + "&f=sl1d1t1c1ohgv&e=.csv",
                        qxtest::Ok("\"" + symbol + "\",123.45,\"1/15/2025\",\"" + time +
                                   "\",+1.20,122.00,124.00,121.00,4000000\r\n"));
    }
    size_t RequestsStartingWith(const std::string& prefix) const
    {
        size_t n = 0;
        for (const auto& r : m_server.Requests())
            n += r.target.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(PortalHistory, TheDownloadAsksForTheCappedWindowAndNamesTheFile)
{
    m_server.AnswerPrefix("/table.csv?s=ibm&", qxtest::Ok(PortalCsv(300, kToday)));
    AnswerQuote("IBM", "4:00pm");
    CRecordingWnd window;
    InitDaily("IBM", DataFile("IBM"), 5000, &window);
    ASSERT_TRUE(Engine().RetrieveDataNow());

    EXPECT_EQ(Engine().GetWindowSize(), 4005) << "the cap of 4000 plus 5";
    const std::string url = Engine().GetLastURL().GetString();
    EXPECT_EQ(url.rfind(m_server.Origin() + "/table.csv?s=ibm&", 0), 0u) << url;
    auto keys = QueryKeys(url);
    EXPECT_EQ(keys["g"], "d");
    EXPECT_EQ(keys["ignore"], ".csv");
    EXPECT_EQ(keys["d"], "0");
    EXPECT_EQ(keys["e"], "15");
    EXPECT_EQ(keys["f"], "2025") << "the latest bar: today's close has passed";
    const CTime start(std::stoi(keys["c"]), std::stoi(keys["a"]) + 1, std::stoi(keys["b"]), 0, 0, 0);
    CMarketTimeFrame walk{CTimeEx(start)};
    int steps = 0;
    for (; walk.m_Time.GetTime() < kToday && steps < 5000; ++steps)
        walk.m_Time = CTimeEx(GetNextBarTime(&walk));
    EXPECT_EQ(steps, 4005) << "the start lies 4005 bars before the end";

    EXPECT_EQ(Engine().GetFilePath(), DataFile("IBM.csv").c_str()) << "\".csv\" is appended";
    EXPECT_EQ(ReadText(DataFile("IBM.csv")), PortalCsv(300, kToday));
    EXPECT_FALSE(std::filesystem::exists(DataFile("IBM")));
    EXPECT_EQ(LeftoverDownloads(), 0);
    EXPECT_FALSE(Engine().IsInitialized());
    PumpUntilIdle();
    EXPECT_EQ(window.Messages(UM_FETCHDONE), (std::vector<RecordedMessage>{{UM_FETCHDONE, 0, 0}}));
    EXPECT_TRUE(window.Messages(UM_FETCHFAILED).empty());

    // An upper-case extension is kept as it is.
    InitDaily("IBM", DataFile("IBM2.CSV"), 50);
    ASSERT_TRUE(Engine().RetrieveDataNow());
    EXPECT_TRUE(std::filesystem::exists(DataFile("IBM2.CSV")));
    EXPECT_FALSE(std::filesystem::exists(DataFile("IBM2.CSV.csv")));
}

TEST_F(PortalHistory, AnUnknownSymbolIsMarkedInvalidWithoutAMessage)
{
    CRecordingWnd window;
    WriteText(DataFile("ZZZQ.csv"), "old");
    InitDaily("ZZZQ", DataFile("ZZZQ.csv"), 100, &window);
    EXPECT_FALSE(Engine().RetrieveDataNow());
    EXPECT_TRUE(Engine().IsInvalidSymbol());
    EXPECT_TRUE(Engine().IsInitialized()) << "the refusal leaves the request as it was";
    PumpUntilIdle();
    EXPECT_TRUE(window.Messages(UM_FETCHDONE).empty());
    EXPECT_TRUE(window.Messages(UM_FETCHFAILED).empty());
    EXPECT_EQ(ReadText(DataFile("ZZZQ.csv")), "old");
    EXPECT_EQ(LeftoverDownloads(), 0);
}

TEST_F(PortalHistory, ASpecialIndexFallsBackToTheHistoryPages)
{
    qxtest::CannedAnswer page =
        qxtest::Ok(fltest::ReadText(std::string(ZEVA_SOURCE_DIR) + "/testdata/portal/history-page.html"));
    m_server.AnswerPrefix("/q/hp?s=%5Edji&", page);
    m_params.m_StartTime = CTime(Local(2025, 1, 10));
    InitDaily("^DJI", DataFile("^DJI.csv"), 4);
    ASSERT_TRUE(Engine().RetrieveDataNow());
    EXPECT_FALSE(Engine().IsInvalidSymbol());
    // Without a quote the newest day may still be changing, so it is dropped; the row without
    // prices is left out.
    EXPECT_EQ(ReadText(DataFile("^DJI.csv")),
              "Date,Open,High,Low,Close,Volume,Adj Close\r\n"
              "2025-01-14,42900.10,43300.00,42850.00,43221.55,398500000,43221.55\r\n"
              "2025-01-10,42635.20,42950.00,42400.00,42900.10,405100000,42900.10\r\n");
    EXPECT_EQ(RequestsStartingWith("/q/hp?"), 1u) << "one page holds 66 rows";
}

TEST_F(PortalHistory, ThePortalsNotFoundPageIsNoHistory)
{
    CRecordingWnd window;
    const std::string old = PortalCsv(5, CTime(Local(2025, 1, 3)));
    WriteText(DataFile("IBM.csv"), old);
    m_server.AnswerPrefix("/table.csv?s=ibm&",
                          qxtest::Ok("<html><head><title>Error</title></head><body><h1>404 Not Found</h1>"
                                     "</body></html>"));
    // 196 entries make a window of 201 bars, which asks for the check; the body is short.
    InitDaily("IBM", DataFile("IBM.csv"), 196, &window);
    EXPECT_FALSE(Engine().RetrieveDataNow());
    EXPECT_TRUE(Engine().IsInvalidSymbol());
    EXPECT_EQ(ReadText(DataFile("IBM.csv")), old);
    EXPECT_EQ(LeftoverDownloads(), 0);
    PumpUntilIdle();
    EXPECT_EQ(window.Messages(UM_FETCHFAILED).size(), 1u);
}

TEST_F(PortalHistory, TrailingHtmlIsTrimmedAndAFreshBarDropped)
{
    const std::string csv = PortalCsv(20, kToday);
    m_server.AnswerPrefix("/table.csv?s=ibm&", qxtest::Ok(csv + "<!-- served 0.02s -->\n"));
    AnswerQuote("IBM", "6:31pm"); // 89 minutes old: the bar of today is not final yet
    InitDaily("IBM", DataFile("IBM.csv"), 20);
    ASSERT_TRUE(Engine().RetrieveDataNow());
    const std::string header = csv.substr(0, csv.find('\n') + 1);
    const std::string secondDay = csv.substr(csv.find('\n', header.size()) + 1);
    std::string expected = header + secondDay;
    // The rewrite ends each line with CR LF.
    std::string crlf;
    for (char c : expected)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadText(DataFile("IBM.csv")), crlf);
}

TEST_F(PortalHistory, AFailedDownloadLeavesTheOldFileAlone)
{
    const std::string old = PortalCsv(5, CTime(Local(2025, 1, 3)));
    struct Case {
        int status;
        std::string body;
    };
    const Case cases[] = {
        {500, "server error"},
        {200, "this is not a price file, and it holds no bar at all"},
    };
    for (const Case& c : cases) {
        CRecordingWnd window;
        WriteText(DataFile("IBM.csv"), old);
        qxtest::CannedAnswer answer = qxtest::Ok(c.body);
        answer.status = c.status;
        m_server.AnswerPrefix("/table.csv?s=ibm&", answer);
        InitDaily("IBM", DataFile("IBM.csv"), 20, &window);
        EXPECT_FALSE(Engine().RetrieveDataNow()) << c.status;
        EXPECT_EQ(ReadText(DataFile("IBM.csv")), old) << c.status;
        EXPECT_EQ(LeftoverDownloads(), 0);
        PumpUntilIdle();
        EXPECT_EQ(window.Messages(UM_FETCHFAILED).size(), 1u) << c.status;
        EXPECT_FALSE(Engine().IsInitialized());
    }
}

class MoreHistory : public PortalHistory {
protected:
    void SetUp() override
    {
        PortalHistory::SetUp();
        m_request.m_strSymbol = "IBM";
        m_request.m_nEntries = 100;
        m_request.m_tStart = Local(2024, 6, 3);
        m_request.m_tEnd = Local(2025, 1, 15);
        AnswerQuote("IBM", "4:00pm");
    }
    // The paged download's address for an offset.
    static std::string Page(int offset)
    {
        return "/table.csv?s=ibm&a=5&b=3&c=2024&y=" + std::to_string(offset) +
               "&g=d&d=0&e=15&f=2025&ignore=.csv";
    }
    // Lines [from, from + n) of the full history, newest first, with the header.
    static std::string Slice(int from, int n)
    {
        const std::string all = PortalCsv(from + n, kToday);
        size_t at = all.find('\n') + 1;
        for (int i = 0; i < from; ++i)
            at = all.find('\n', at) + 1;
        return all.substr(0, all.find('\n') + 1) + all.substr(at);
    }
    TFetchRequest m_request;
};

TEST_F(MoreHistory, PagesAreAddedUntilAShortAnswer)
{
    const std::string path = DataFile("IBM.csv");
    WriteText(path, Slice(0, 30) + "<!-- end of page -->");
    m_server.Answer(Page(30), qxtest::Ok(Slice(30, 30) + "<!-- page -->"));
    m_server.Answer(Page(60), qxtest::Ok(Slice(60, 30)));
    m_server.Answer(Page(90), qxtest::Ok("Date,Open,High,Low,Close\n"));
    ASSERT_TRUE(Engine().DownloadMoreHistory(m_request, path.c_str()));
    EXPECT_EQ(ReadText(path), PortalCsv(90, kToday));
    EXPECT_EQ(RequestsStartingWith("/table.csv?"), 3u);
}

TEST_F(MoreHistory, APortalThatRepeatsItselfEndsThePaging)
{
    const std::string path = DataFile("IBM.csv");
    WriteText(path, Slice(0, 30));
    m_server.Answer(Page(30), qxtest::Ok(Slice(0, 30)));
    EXPECT_TRUE(Engine().DownloadMoreHistory(m_request, path.c_str()));
    EXPECT_EQ(RequestsStartingWith("/table.csv?"), 1u);
    EXPECT_EQ(ReadText(path), Slice(0, 30)) << "the repeated page is taken out again";
}

class UnfinishedBar : public PortalHistory {
protected:
    TFetchRequest m_request;
};

TEST_F(UnfinishedBar, TheNewestBarGoesWhileItsQuoteIsFresh)
{
    const std::string file = "Date,Close\r\n2025-01-15,10\r\n2025-01-14,9\r\n2025-01-13,8\r\n";
    const std::string dropped = "Date,Close\r\n2025-01-14,9\r\n2025-01-13,8\r\n";
    struct Case {
        const char* quoteTime;
        BOOL dropped;
    };
    const Case cases[] = {{"6:31pm", TRUE}, {"6:30pm", FALSE}, {"4:00pm", FALSE}};
    m_request.m_strSymbol = "IBM";
    for (const Case& c : cases) {
        AnswerQuote("IBM", c.quoteTime);
        const std::string path = DataFile("IBM.csv");
        WriteText(path, file);
        EXPECT_EQ(Engine().DropUnfinishedBar(m_request, path.c_str()), c.dropped) << c.quoteTime;
        EXPECT_EQ(ReadText(path), c.dropped ? dropped : file) << c.quoteTime;
    }
    // A quote of another day keeps the file too.
    m_server.Answer(
        "/d/quotes.csv?s=IBM&f=sl1d1t1c1ohgv&e=.csv",
        qxtest::Ok("\"IBM\",123.45,\"1/14/2025\",\"7:30pm\",+1.20,122.00,124.00,121.00,4000000\r\n"));
    const std::string path = DataFile("IBM.csv");
    WriteText(path, file);
    EXPECT_FALSE(Engine().DropUnfinishedBar(m_request, path.c_str()));
}

TEST_F(UnfinishedBar, ADoubledNewestDayGoesWithoutAQuote)
{
    const std::string path = DataFile("IBM.csv");
    WriteText(path, "Date,Close\r\n2025-01-15,10\r\n2025-01-15,9.5\r\n2025-01-14,9\r\n");
    m_request.m_strSymbol = "IBM";
    EXPECT_TRUE(Engine().DropUnfinishedBar(m_request, path.c_str()));
    EXPECT_EQ(ReadText(path), "Date,Close\r\n2025-01-15,9.5\r\n2025-01-14,9\r\n");
    EXPECT_EQ(m_server.RequestCount(), 0u);
    WriteText(path, "Date,Close\r\n2025-01-15,10\r\n");
    EXPECT_FALSE(Engine().DropUnfinishedBar(m_request, path.c_str())) << "two lines or fewer";
}

} // namespace
