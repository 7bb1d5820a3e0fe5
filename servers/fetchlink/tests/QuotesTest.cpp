#include <gtest/gtest.h>

#include <string>

#include "servers/fetchlink/FetchlinkImp.h"
#include "servers/fetchlink/tests/FetchlinkTestSupport.h"

namespace {

using fltest::Local;

constexpr char kQuoteTarget[] = "/d/quotes.csv?s=IBM&f=sl1d1t1c1ohgv&e=.csv";

class Quotes : public fltest::FetchlinkFixture {
protected:
    TFinancialQuote Ask(const char* symbol, BOOL* ok, int intraday = 0)
    {
        TFinancialQuote quote;
        quote.Symbol = CString(symbol);
        quote.IntradayQuote = intraday;
        *ok = Engine().GetQuote(PROVIDER_PORTAL_QUOTE, nullptr, &quote);
        return quote;
    }
    static LONGLONG TimeOf(const TFinancialQuote& q) { return q.QuoteTime.Get().GetTime().GetTime(); }
    std::string PageWithTime(const std::string& shown)
    {
        static const std::string kPagePath = ZEVA_SOURCE_DIR "/testdata/portal/quote-page.html";
        std::string page = fltest::ReadText(kPagePath);
        const std::string original = "4:05PM EST";
        page.replace(page.find(original), original.size(), shown);
        return page;
    }
};

TEST_F(Quotes, TheCsvLineIsReadWithAndWithoutItsDate)
{
    SetMarketTimeOffset(3600); // the market is an hour ahead of this computer
    struct Case {
        const char* name;
        const char* line;
        BOOL ok;
        float last, change, open, high, low;
        int volume;
        LONGLONG time;
    };
    const Case cases[] = {
        {"with date", "\"IBM\",123.45,\"12/14/2012\",\"4:00pm\",+1.20,122.00,124.00,121.00,4000000", TRUE,
         123.45f, 1.20f, 122, 124, 121, 4000000, Local(2012, 12, 14, 15)},
        {"without date", "\"IBM\",123.45,\"4:00pm\",+1.20,122.00,124.00,121.00,4000000", TRUE, 123.45f, 1.20f,
         122, 124, 121, 4000000, Local(2025, 1, 15, 15)},
        {"date not given", "\"IBM\",123.45,\"N/A\",\"4:00pm\",+1.20,122.00,124.00,121.00,4000000", TRUE,
         123.45f, 1.20f, 122, 124, 121, 4000000, Local(2025, 1, 15, 15)},
        {"semicolons", "\"IBM\";123,45;\"12/14/2012\";\"4:00pm\";+1,20;122,00;124,00;121,00;4000000", TRUE,
         123.45f, 1.20f, 122, 124, 121, 4000000, Local(2012, 12, 14, 15)},
        {"low above high", "\"IBM\",123.45,\"12/14/2012\",\"4:00pm\",+1.20,122.00,121.00,124.00,4000000",
         TRUE, 123.45f, 1.20f, 122, 124, 121, 4000000, Local(2012, 12, 14, 15)},
        // A missing high or low is the last price, and the range stays a range.
        {"no high", "\"IBM\",123.45,\"12/14/2012\",\"4:00pm\",+1.20,122.00,0,121.00,4000000", TRUE, 123.45f,
         1.20f, 122, 123.45f, 121, 4000000, Local(2012, 12, 14, 15)},
        {"no low", "\"IBM\",123.45,\"12/14/2012\",\"4:00pm\",+1.20,122.00,124.00,0,4000000", TRUE, 123.45f,
         1.20f, 122, 124, 123.45f, 4000000, Local(2012, 12, 14, 15)},
        {"no open", "\"IBM\",123.45,\"12/14/2012\",\"4:00pm\",+1.20,0,124.00,121.00,4000000", TRUE, 123.45f,
         1.20f, 123.45f, 124, 121, 4000000, Local(2012, 12, 14, 15)},
        {"not available", "\"IBM\",123.45,\"N/A\",\"N/A\",+1.20,122.00,124.00,121.00,4000000", FALSE, 0, 0, 0,
         0, 0, 0, 0},
        {"no price", "\"IBM\",0.00,\"12/14/2012\",\"4:00pm\",+1.20,122.00,124.00,121.00,4000000", FALSE, 0, 0,
         0, 0, 0, 0, 0},
        {"a date but no time", "\"IBM\",123.45,\"12/14/2012\",\"close\",+1.20,122.00,124.00,121.00,4000000",
         FALSE, 0, 0, 0, 0, 0, 0, 0},
        {"missing", "Missing Symbols List.", FALSE, 0, 0, 0, 0, 0, 0, 0},
        // Numbers no float or int holds count as missing, never as a wrapped or endless value.
        {"price beyond a float", "\"IBM\",1e300,\"12/14/2012\",\"4:00pm\",+1.20,122.00,124.00,121.00,4000000",
         FALSE, 0, 0, 0, 0, 0, 0, 0},
        {"price not a number", "\"IBM\",nan,\"12/14/2012\",\"4:00pm\",+1.20,122.00,124.00,121.00,4000000",
         FALSE, 0, 0, 0, 0, 0, 0, 0},
        {"volume beyond an int", "\"IBM\",123.45,\"12/14/2012\",\"4:00pm\",+1.20,1e39,124.00,121.00,99999999999",
         TRUE, 123.45f, 1.20f, 123.45f, 124, 121, 0, Local(2012, 12, 14, 15)},
    };
    for (const Case& c : cases) {
        m_server.Answer(kQuoteTarget, qxtest::Ok(std::string(c.line) + "\r\n"));
        BOOL ok = FALSE;
        const TFinancialQuote q = Ask("IBM", &ok);
        ASSERT_EQ(ok, c.ok) << c.name;
        if (!ok) {
            EXPECT_EQ(+q.QuoteSource, 2) << c.name << ": the quote is reset";
            EXPECT_EQ(+q.Last, 0.0f) << c.name;
            EXPECT_EQ(+q.FeedInt, -1) << c.name;
            continue;
        }
        EXPECT_FLOAT_EQ(+q.Last, c.last) << c.name;
        EXPECT_FLOAT_EQ(+q.NetChange, c.change) << c.name;
        EXPECT_FLOAT_EQ(+q.Open, c.open) << c.name;
        EXPECT_FLOAT_EQ(+q.High, c.high) << c.name;
        EXPECT_FLOAT_EQ(+q.Low, c.low) << c.name;
        EXPECT_EQ(+q.Volume, c.volume) << c.name;
        EXPECT_EQ(+q.QuoteSource, 2) << c.name;
        EXPECT_EQ(TimeOf(q), c.time) << c.name;
    }
}

TEST_F(Quotes, ADollarIndexIsAskedForWithACaret)
{
    m_server.Answer("/d/quotes.csv?s=%5ESPX&f=sl1d1t1c1ohgv&e=.csv",
                    qxtest::Ok("\"^SPX\",5950.12,\"1/15/2025\",\"4:00pm\",+1.20,5900,5960,5890,0\r\n"));
    BOOL ok = FALSE;
    const TFinancialQuote q = Ask("$SPX", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(q.Symbol.GetString(), "^SPX");
    EXPECT_FLOAT_EQ(+q.Last, 5950.12f);
}

TEST_F(Quotes, ASpecialIndexIsReadFromTheQuotePage)
{
    m_server.Answer("/d/quotes.csv?s=%5EDJI&f=sl1d1t1c1ohgv&e=.csv", qxtest::Ok("Missing Symbols List.\r\n"));
    m_server.AnswerWithFile("/q?s=%5EDJI", "portal/quote-page.html");
    BOOL ok = FALSE;
    const TFinancialQuote q = Ask("^DJI", &ok);
    ASSERT_TRUE(ok);
    EXPECT_FLOAT_EQ(+q.Last, 43450.75f);
    EXPECT_FLOAT_EQ(+q.NetChange, 43450.75f - 43221.55f);
    EXPECT_FLOAT_EQ(+q.Open, 43221.55f) << "the reading stops at the symbol table";
    EXPECT_FLOAT_EQ(+q.Low, 43100.25f);
    EXPECT_FLOAT_EQ(+q.High, 43500.00f);
    EXPECT_FLOAT_EQ(+q.Week52Low, 37122.95f);
    EXPECT_FLOAT_EQ(+q.Week52High, 45073.63f);
    EXPECT_EQ(+q.Volume, -1);
    EXPECT_EQ(TimeOf(q), Local(2025, 1, 15, 16, 5));
}

TEST_F(Quotes, APageShowingADateTakesThatDaysClose)
{
    m_server.Answer("/d/quotes.csv?s=%5EDJI&f=sl1d1t1c1ohgv&e=.csv", qxtest::Ok("Missing Symbols List.\r\n"));
    struct Case {
        LONGLONG now;
        const char* shown;
        LONGLONG close;
    };
    const Case cases[] = {
        {Local(2025, 1, 3, 12), "Dec 3", Local(2024, 12, 3, 16)}, // a December day read in January
        {Local(2025, 1, 15, 20), "Jan 14", Local(2025, 1, 14, 16)},
        {Local(2025, 1, 15, 20), "Jan 15", Local(2025, 1, 15, 16)}, // today is not after today
    };
    for (const Case& c : cases) {
        QxSetFixedNow(c.now);
        m_server.Answer("/q?s=%5EDJI", qxtest::Ok(PageWithTime(c.shown)));
        BOOL ok = FALSE;
        const TFinancialQuote q = Ask("^DJI", &ok);
        ASSERT_TRUE(ok) << c.shown;
        EXPECT_EQ(TimeOf(q), c.close) << c.shown;
    }
}

TEST_F(Quotes, TheIntradayQuoteIsTheNewestHistoryBar)
{
    m_server.AnswerPrefix("/table.csv?s=IBM&",
                          qxtest::Ok("Date,Open,High,Low,Close,Volume,Adj Close\n"
                                     "2025-01-15,0,124.00,121.00,123.00,5000,122.50\n"
                                     "2025-01-14,120.00,122.00,119.00,121.00,4000,120.50\n"));
    BOOL ok = FALSE;
    const TFinancialQuote q = Ask("IBM", &ok, 1);
    ASSERT_TRUE(ok);
    EXPECT_FLOAT_EQ(+q.Last, 122.50f) << "the adjusted close comes after the close";
    EXPECT_FLOAT_EQ(+q.Open, 122.50f) << "a missing open is the last price";
    EXPECT_FLOAT_EQ(+q.High, 124.0f);
    EXPECT_FLOAT_EQ(+q.Low, 121.0f);
    EXPECT_EQ(+q.Volume, 5000);
    EXPECT_EQ(+q.QuoteSource, 0);
    EXPECT_EQ(TimeOf(q), Local(2025, 1, 15));

    // An index with a suffix is not served and the quote stays as it was.
    TFinancialQuote index;
    index.Symbol = CString("VIX.XO");
    index.Last = 7;
    EXPECT_FALSE(Engine().GetIntradayQuote(&index, nullptr));
    EXPECT_EQ(+index.Last, 7.0f);
}

TEST_F(Quotes, TheEngineKeepsTheQuoteOfItsQuoteProvider)
{
    m_server.Answer(
        kQuoteTarget,
        qxtest::Ok("\"IBM\",123.45,\"1/15/2025\",\"4:00pm\",+1.20,122.00,124.00,121.00,4000000\r\n"));
    TFinancialQuote before;
    Engine().GetIntradayData(&before);
    EXPECT_EQ(+before.QuoteSource, 2) << "a reset record before the first quote";
    InitDaily("IBM", DataFile("IBM.csv"), 10);
    Engine().SetDataProvider(PROVIDER_PORTAL_QUOTE);
    EXPECT_TRUE(Engine().RetrieveDataNow());
    TFinancialQuote last;
    Engine().GetIntradayData(&last);
    EXPECT_EQ(last.Symbol.GetString(), "IBM");
    EXPECT_FLOAT_EQ(+last.Last, 123.45f);
}

} // namespace
