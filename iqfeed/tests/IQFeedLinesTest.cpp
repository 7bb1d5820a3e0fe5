/*
 * Checks the parsers that turn feed lines and settings into values: system messages, news, symbols
 * not found, quotes, fundamentals, depth, ports and symbols. Where a parser takes fields, the line
 * is split into CIQFeedFields first. Customer, statistics, news and depth lines with too few
 * fields are refused. Quotes and depth lines carry market time, which the clock's offset turns
 * into local time, so tests that compare times fix the zone and build the expected values with
 * Local while it is set.
 */
#include "iqfeed/IQFeedLines.h"

#include <gtest/gtest.h>

#include <cstring>

#include "iqfeed/tests/LineBuilder.h"
#include "platform/core/Clock.h"

using namespace iqfeed;

namespace {

// Sets the time zone of the whole process while it lives and puts the old one back after. tzset
// follows both changes, since not every time function of the C runtime has to notice a new TZ by
// itself.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
    {
        // Copied, because setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_old.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_old.c_str(), 1);
        tzset();
    }

private:
    // Empty when TZ was not set; the destructor then removes the variable.
    std::string m_old;
};

CTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // The -1 leaves it to the runtime to decide whether daylight saving time applies on that date.
    return CTime(y, mo, d, h, mi, s, -1);
}

TEST(IQFeedSystemMessages, KeywordsMatchWithEitherLineEnd)
{
    struct Case {
        const char* line;
        int code;
    };
    // KEY and KEYOK, or UPDATE FIELDNAMES with and without CURRENT, differ by little and must not
    // be taken for each other. Matching minds the case, so the lower-case line gives kSysUnknown.
    const Case cases[] = {
        {"S,SERVER DISCONNECTED", kSysServerDisconnected},
        {"S,SERVER DISCONNECTED\r", kSysServerDisconnected},
        {"S,SERVER CONNECTED\r", kSysServerConnected},
        {"S,SERVER RECONNECT FAILED\r", kSysServerReconnectFailed},
        {"S,KEY,ABC123\r", kSysKey},
        {"S,KEYOK\r", kSysKeyOk},
        {"S,KEYOK", kSysKeyOk},
        {"S,CUST,real_time,1.2.3.4,...", kSysCustomer},
        {"S,STATS,a,b", kSysStats},
        {"S,CURRENT PROTOCOL,5.0", kSysCurrentProtocol},
        {"S,UPDATE FIELDNAMES,Symbol", kSysUpdateFieldNames},
        {"S,CURRENT UPDATE FIELDNAMES,Symbol", kSysCurrentUpdateFieldNames},
        {"S,FUNDAMENTAL FIELDNAMES,Symbol", kSysFundamentalFieldNames},
        {"S,WATCHES,IBM", kSysWatches},
        {"S,IP,127.0.0.1", kSysIp},
        {"S,SYMBOL LIMIT REACHED,IBM", kSysSymbolLimitReached},
        {"S,server connected", kSysUnknown},
        {"S,", kSysUnknown},
        {"", kSysUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifySystemMessage(c.line), c.code) << c.line;
}

TEST(IQFeedSystemMessages, CustomerLineNeedsFourteenFields)
{
    const std::string full = "S,CUST,real_time,10.1.2.3,7,svc,ver,8,t8,x,500,t11,t12,t13\r";
    TIQFeedCustomer c;
    ASSERT_TRUE(ParseCustomerLine(full, c));
    EXPECT_EQ(c.RealTime, 1);
    EXPECT_EQ(c.Address, 0x0A010203u);
    EXPECT_EQ(c.Value4, 7);
    EXPECT_EQ(c.Value7, 8);
    EXPECT_EQ(c.SymbolLimit, 500);
    EXPECT_STREQ(c.Texts[0], "svc");
    EXPECT_STREQ(c.Texts[5], "t13");

    TIQFeedCustomer shortLine;
    // Thirteen fields: the struct keeps its defaults, so the flag stays at -1 although the line
    // says delayed.
    EXPECT_FALSE(ParseCustomerLine("S,CUST,delayed,10.1.2.3,7,svc,ver,8,t8,x,500,t11,t12", shortLine));
    EXPECT_EQ(shortLine.SymbolLimit, kDefaultSymbolLimit);
    EXPECT_EQ(shortLine.RealTime, -1);
}

TEST(IQFeedSystemMessages, ProtocolVersionSplitsIntoMajorAndMinor)
{
    struct Case {
        const char* line;
        int major, minor;
    };
    // 5.3 and 4.1 are stored a little below their text (5.29999…, 4.09999…).
    for (const Case& c : {Case{"S,CURRENT PROTOCOL,5.0\r", 5, 0}, Case{"S,CURRENT PROTOCOL,4.9", 4, 9},
                          Case{"S,CURRENT PROTOCOL,6.2", 6, 2}, Case{"S,CURRENT PROTOCOL,5.3", 5, 3},
                          Case{"S,CURRENT PROTOCOL,4.1", 4, 1}}) {
        TIQFeedProtocol p;
        ASSERT_TRUE(ParseProtocolLine(c.line, p)) << c.line;
        EXPECT_EQ(p.Major, c.major) << c.line;
        // Cutting off instead of rounding would turn 5.3, held as 5.29999, into minor 2.
        EXPECT_EQ(p.Minor, c.minor) << c.line;
    }
    TIQFeedProtocol untouched;
    EXPECT_FALSE(ParseProtocolLine("S,CURRENT PROTOCOL", untouched));
    // A refused line leaves the struct as it was, and a fresh one starts at version 4.
    EXPECT_EQ(untouched.Major, 4);
    // A version whose integer part no int holds is no protocol.
    for (const char* line : {"S,CURRENT PROTOCOL,1e300", "S,CURRENT PROTOCOL,-1e300",
                             "S,CURRENT PROTOCOL,nan", "S,CURRENT PROTOCOL,inf"}) {
        TIQFeedProtocol p;
        // Set to something other than the default, so that a refusal that resets the struct would
        // show. MakeProtocol, given such a number, falls back to 4.
        p.Major = 5;
        EXPECT_FALSE(ParseProtocolLine(line, p)) << line;
        EXPECT_EQ(p.Major, 5) << line;
        EXPECT_EQ(MakeProtocol(1e300).Major, 4);
    }
}

TEST(IQFeedSystemMessages, StatsLinesNeedTwentyOneFields)
{
    LineBuilder stats("S", 21);
    stats.Set(1, "STATS").Set(5, "42").Set(12, "Connected");
    TIQFeedStats s;
    ASSERT_TRUE(ParseStatsLine(stats.Text() + "\r", s));
    EXPECT_TRUE(s.Connected);
    EXPECT_EQ(s.Value, 42);
    // Not Connected contains the word Connected, so finding that word in the field would not be
    // enough.
    stats.Set(12, "Not Connected");
    ASSERT_TRUE(ParseStatsLine(stats.Text(), s));
    EXPECT_FALSE(s.Connected);

    LineBuilder twenty("S", 20);
    twenty.Set(1, "STATS").Set(5, "42").Set(12, "Connected");
    TIQFeedStats none;
    EXPECT_FALSE(ParseStatsLine(twenty.Text(), none));
    EXPECT_FALSE(ParseStatsLine("S,STATS", none));
}

TEST(IQFeedNews, TimeNeedsExactlyFifteenCharacters)
{
    ZoneScope zone("America/New_York");
    EXPECT_EQ(ParseNewsTime("20240305 093015").GetTime(), Local(2024, 3, 5, 9, 30, 15).GetTime());
    // Fourteen and sixteen characters give 0, and so does a month of 13 at the right length.
    EXPECT_EQ(ParseNewsTime("20240305 09301").GetTime(), 0);
    EXPECT_EQ(ParseNewsTime("20240305 0930155").GetTime(), 0);
    EXPECT_EQ(ParseNewsTime("20241305 093015").GetTime(), 0);
    EXPECT_EQ(ParseNewsTime("").GetTime(), 0);
}

TEST(IQFeedNews, FillsTheArticleFromSixFields)
{
    ZoneScope zone("America/New_York");
    CIQFeedFields scratch;
    CNewsArticle a;
    // The headline is the last of the six fields and keeps its comma, and the outer colons of the
    // symbol list are removed. The line in the last check has five fields and is refused.
    ASSERT_TRUE(ParseNewsLine("N,DTN,18342,:IBM:MSFT:,20240305 093015,Big news, with a comma\r", scratch, a));
    EXPECT_STREQ(a.m_Source, "DTN");
    EXPECT_STREQ(a.m_KeyText, "18342");
    EXPECT_STREQ(a.m_Symbols, "IBM:MSFT");
    EXPECT_EQ(a.m_Time.GetTime(), Local(2024, 3, 5, 9, 30, 15).GetTime());
    EXPECT_STREQ(a.m_Headline, "Big news, with a comma");
    EXPECT_FALSE(ParseNewsLine("N,DTN,1,IBM,20240305 093015", scratch, a));
}

TEST(IQFeedNotFound, TokensKeepEmptyFields)
{
    struct Case {
        const char* line;
        const char* symbol;
    };
    // The second field counts even when it is empty, so n,,,, gives no symbol instead of looking
    // further. Spaces around a symbol go, the one inside BRK A stays.
    const Case cases[] = {
        {"n,IBM", "IBM"}, {"n,IBM\r", "IBM"},  {"n,BRK A,x", "BRK A"},
        {"n", ""},        {"n,", ""},          {"n,,", ""},
        {"n,,,,", ""},    {"n, IBM ,", "IBM"}, {"n,XYZ,extra,more", "XYZ"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ParseSymbolNotFound(c.line), c.symbol) << c.line;
}

// A protocol-5 quote of distinct values, its times given through fields 26, 57, 66, 68-70.
LineBuilder Quote5()
{
    LineBuilder q("Q", 71);
    q.Set(1, "IBM").Set(3, "101.5").Set(4, "1.25").Set(5, "0.75").Set(6, "123456").Set(7, "102.5");
    q.Set(8, "99.5").Set(9, "101.25").Set(10, "101.75").Set(11, "300").Set(12, "400").Set(13, "173");
    q.Set(14, "3.0").Set(15, "77").Set(16, "100.25").Set(18, "0.5").Set(20, "2.5").Set(21, "0");
    q.Set(26, "03/05/2024").Set(39, "1.5").Set(40, "14").Set(41, "4").Set(48, "999").Set(57, "10:30:15.500");
    q.Set(60, "250")
        .Set(64, "101.6")
        .Set(66, "11:00:00")
        .Set(68, "C")
        .Set(69, "10:30:10")
        .Set(70, "10:30:11");
    return q;
}

// Fixes zone, present time and clock for the quote tests. m_zone must stay ahead of m_now, whose
// initializer calls Local and needs the zone already set. The clock's 3600 seconds put local time
// one hour behind the times in the lines.
class IQFeedQuotes : public ::testing::Test {
protected:
    ZoneScope m_zone{"America/New_York"};
    QxFixedNowScope m_now{Local(2024, 3, 5, 12, 0, 0).GetTime()};
    TIQFeedClock m_clock{CTimeSpan(3600)};
    CIQFeedFields m_fields;

    // Does what comes before ParseQuote: splits with the field count that fits the protocol, one
    // count above version 4 and another up to it, and resets the quote so that no value is left
    // undefined by a line that doesn't fill it.
    BOOL Parse(const std::string& line, int major, TFinancialQuote& q)
    {
        m_fields.Split(line, major > 4 ? kQuoteFields5 : kQuoteFieldsOld);
        ResetStreamQuote(q);
        return ParseQuote(m_fields, major, m_clock, q);
    }
};

TEST_F(IQFeedQuotes, Protocol5ValuesLandInTheirSlots)
{
    TFinancialQuote q;
    ASSERT_TRUE(Parse(Quote5().Text() + "\r", 5, q));
    // Last comes from field 64, not from the 101.5 in field 3.
    EXPECT_FLOAT_EQ(q.Last, 101.6f);
    EXPECT_FLOAT_EQ(q.NetChange, 1.25f);
    EXPECT_FLOAT_EQ(q.ExtraPrice2, 0.75f);
    // The plus makes a copy. EXPECT_EQ binds its arguments by reference, which a packed member at
    // an odd offset doesn't allow.
    EXPECT_EQ(+q.Volume, 123456);
    EXPECT_FLOAT_EQ(q.High, 102.5f);
    EXPECT_FLOAT_EQ(q.Low, 99.5f);
    EXPECT_FLOAT_EQ(q.Bid, 101.25f);
    EXPECT_FLOAT_EQ(q.Ask, 101.75f);
    EXPECT_EQ(+q.BidSize, 300);
    EXPECT_EQ(+q.AskSize, 400);
    EXPECT_EQ(+q.TickDirection, 173);
    EXPECT_FLOAT_EQ(q.DayRange, 3.0f);
    EXPECT_EQ(+q.ExtraInt2, 77);
    EXPECT_FLOAT_EQ(q.Open, 100.25f);
    EXPECT_FLOAT_EQ(q.Spread, 0.5f);
    EXPECT_FLOAT_EQ(q.ExtraPrice3, 2.5f);
    // Field 39 counts thousands: 1.5 gives 1500.
    EXPECT_DOUBLE_EQ(q.MarketCap, 1500.0);
    EXPECT_EQ(+q.PriceFormat.FractionMode, 14);
    EXPECT_EQ(+q.PriceFormat.Decimals, 4);
    EXPECT_EQ(+q.NumTrades, 999);
    EXPECT_EQ(+q.TradeVolume, 250);
    EXPECT_EQ(+q.FeedInt, 0);
    EXPECT_EQ(+q.QuoteStatusA, 1);
    EXPECT_EQ(+q.QuoteStatusC, 1);
    EXPECT_EQ(+q.QuoteSource, 1);
    EXPECT_FLOAT_EQ(q.ExtraPrice1, 0.0f);
    EXPECT_FLOAT_EQ(q.Yield, 0.0f);
    // Market time less the offset; a trade makes the quote time the trade's.
    const CTimeEx trade = q.QuoteTime1.Get();
    // 10:30:15.500 less one hour; the half second is kept apart as the fraction.
    EXPECT_EQ(trade.GetTime().GetTime(), Local(2024, 3, 5, 9, 30, 15).GetTime());
    EXPECT_DOUBLE_EQ(trade.GetFraction(), 0.5);
    EXPECT_TRUE(q.QuoteTime.Get() == trade);
    // Without an 'a' or 'b' flag, the side times come from their fields on the quote's date.
    EXPECT_EQ(+q.QuoteTime2.Get().GetTime().GetTime(), Local(2024, 3, 5, 9, 30, 10).GetTime());
    EXPECT_EQ(+q.QuoteTime3.Get().GetTime().GetTime(), Local(2024, 3, 5, 9, 30, 11).GetTime());
}

TEST_F(IQFeedQuotes, Protocol5TimesAndSpecialValues)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> fields;
        BOOL ok;
        int tradeHour, tradeMinute; // the last trade time's, in local time
    };
    // A row changes a few fields of Quote5. When field 57 has no usable time, field 66 steps in
    // with 11:00:00, which is 10:00 local; when that has none either, or the date is bad, the
    // quote is refused. 10:30 and 9:00:00 are shorter than hh:mm:ss and count as none.
    const Case cases[] = {
        {"time 99 falls back to field 66", {{57, "99"}}, TRUE, 10, 0},
        {"time with ~ falls back", {{57, "~"}}, TRUE, 10, 0},
        {"no time at all", {{57, "99"}, {66, ""}}, FALSE, 0, 0},
        {"short time is none", {{57, "10:30"}, {66, "9:00:00"}}, FALSE, 0, 0},
        {"bad date", {{26, "03/05/24"}}, FALSE, 0, 0},
        {"month out of range", {{26, "13/05/2024"}}, FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        LineBuilder line = Quote5();
        for (const auto& [index, value] : c.fields)
            line.Set(index, value);
        TFinancialQuote q;
        EXPECT_EQ(Parse(line.Text(), 5, q), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(+q.QuoteTime1.Get().GetTime().GetTime(),
                      Local(2024, 3, 5, c.tradeHour, c.tradeMinute, 0).GetTime())
                << c.what;
        }
    }
    LineBuilder zeroTick = Quote5();
    // A tick of 0 is stored as 183, and a 0 in field 64 lets Last fall back to field 3.
    zeroTick.Set(13, "0").Set(64, "0");
    TFinancialQuote q;
    ASSERT_TRUE(Parse(zeroTick.Text(), 5, q));
    EXPECT_EQ(+q.TickDirection, 183);
    EXPECT_FLOAT_EQ(q.Last, 101.5f);
}

TEST_F(IQFeedQuotes, SideTimesMoveBackOnlyForDelayedQuotes)
{
    struct Case {
        const char* delay;
        LONGLONG back;
        int realTime;
    };
    // A delay of 15 minutes moves the side times back by 902 seconds, the minutes plus 2: 9:30:10
    // becomes 9:15:08. With delay 0 they stay, and QuoteStatusA is 1.
    for (const Case& c : {Case{"0", 0, 1}, Case{"15", 15 * 60 + 2, 0}}) {
        LineBuilder line = Quote5();
        line.Set(68, "ab").Set(21, c.delay);
        TFinancialQuote q;
        ASSERT_TRUE(Parse(line.Text(), 5, q)) << c.delay;
        EXPECT_EQ(+q.QuoteTime2.Get().GetTime().GetTime(), Local(2024, 3, 5, 9, 30, 10).GetTime() - c.back);
        EXPECT_EQ(+q.QuoteTime3.Get().GetTime().GetTime(), Local(2024, 3, 5, 9, 30, 11).GetTime() - c.back);
        // No trade: the quote time is the later side.
        EXPECT_TRUE(q.QuoteTime.Get() == q.QuoteTime3.Get());
        EXPECT_EQ(+q.QuoteStatusA, c.realTime);
        EXPECT_EQ(+q.QuoteStatusC, 0);
    }
}

// An older-protocol quote: field 17 carries the time and the contents letter.
LineBuilder QuoteOld(const char* timeAndLetter)
{
    LineBuilder q("Q", 67);
    q.Set(1, "MSFT").Set(7, "55").Set(10, "20.5").Set(11, "20.75").Set(17, timeAndLetter).Set(24, "0");
    // Field 56 is the bid's time and 57 the ask's, one minute apart so that a mix-up shows.
    q.Set(30, "03/05/2024").Set(32, "20.6").Set(55, "12").Set(56, "10:15:00").Set(57, "10:16:00");
    return q;
}

TEST_F(IQFeedQuotes, OlderProtocolContentsLetters)
{
    struct Case {
        const char* field17;
        BOOL ok;
        int quoteMinute, askMinute, bidMinute; // local 9:mm, -1 for 0
    };
    // The last letter of field 17 decides where the quote time comes from: t takes the time before
    // the letter, 10:20, while b and a take the time of that side. An unknown letter, or a letter
    // with no time before it, refuses the quote.
    const Case cases[] = {
        {"10:20:00t", TRUE, 20, 16, 15}, // trade: the side times fall back to their fields
        {"10:20:00b", TRUE, 15, 15, 15}, // bid: ask and quote take the bid's time
        {"10:20:00a", TRUE, 16, 16, 15}, {"10:20:00x", FALSE, 0, 0, 0}, {"t", FALSE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TFinancialQuote q;
        ASSERT_EQ(Parse(QuoteOld(c.field17).Text(), 4, q), c.ok) << c.field17;
        if (!c.ok) continue;
        EXPECT_EQ(+q.QuoteTime.Get().GetTime().GetTime(), Local(2024, 3, 5, 9, c.quoteMinute).GetTime())
            << c.field17;
        EXPECT_EQ(+q.QuoteTime2.Get().GetTime().GetTime(), Local(2024, 3, 5, 9, c.askMinute).GetTime())
            << c.field17;
        EXPECT_EQ(+q.QuoteTime3.Get().GetTime().GetTime(), Local(2024, 3, 5, 9, c.bidMinute).GetTime())
            << c.field17;
        EXPECT_EQ(+q.TradeVolume, 55);
        EXPECT_FLOAT_EQ(q.Last, 20.6f);
        EXPECT_FLOAT_EQ(q.Bid, 20.5f);
        EXPECT_FLOAT_EQ(q.Ask, 20.75f);
        EXPECT_EQ(+q.NumTrades, 12);
    }
}

TEST_F(IQFeedQuotes, AShortSecondDateEndingTheLineIsNoDate)
{
    // An older-protocol line cut after field 61, the second date's, with a price in field 23.
    struct Case {
        const char* secondDate;
        BOOL ok;
    };
    // A full date has ten characters. These have 0, 4 and 8 and stand at the very end of the line,
    // so reading ten would run past it. They leave SecondDate at 0 without refusing the quote.
    for (const Case& c : {Case{"", TRUE}, Case{"3/05", TRUE}, Case{"12/5/202", TRUE}}) {
        LineBuilder line("Q", 62);
        line.Set(1, "MSFT").Set(7, "55").Set(10, "20.5").Set(11, "20.75").Set(17, "10:20:00t");
        line.Set(23, "2.5").Set(24, "0").Set(30, "03/05/2024").Set(32, "20.6").Set(55, "12");
        line.Set(56, "10:15:00").Set(57, "10:16:00").Set(61, c.secondDate);
        TFinancialQuote q;
        EXPECT_EQ(Parse(line.Text(), 4, q), c.ok) << c.secondDate;
        EXPECT_EQ(+q.SecondDate, 0) << c.secondDate;
        EXPECT_FLOAT_EQ(q.Last, 20.6f) << c.secondDate;
    }
}

TEST(IQFeedFundamentals, DistinctValuesLandAtTheirOffsets)
{
    ZoneScope zone("America/New_York");
    LineBuilder line("F", 56);
    line.Set(1, "IBM");
    const int floats[] = {3, 5, 6, 7, 8, 9, 10, 11, 19, 20, 21, 26, 27, 29, 30, 32, 49, 51, 53};
    // The value names its field, as 19.5 does for field 19, so a value in the wrong slot gives
    // itself away.
    for (int i : floats)
        line.Set(i, std::to_string(i) + ".5");
    for (int i : {4, 17, 33, 39, 40, 43, 44})
        line.Set(i, std::to_string(i * 10));
    // The days are distinct, 13 for field 12 and 25 for field 52. Field 31 gives 01/4/2020, so a
    // day of one digit is read too.
    for (int i : {12, 13, 31, 45, 46, 47, 48, 50, 52})
        line.Set(i, "01/" + std::to_string(i % 28 + 1) + "/2020");
    CIQFeedFields f;
    ASSERT_EQ(f.Split(line.Text(), kFundamentalFields), kFundamentalFields);
    TFinancialQuote q;
    ResetStreamQuote(q);
    ASSERT_TRUE(ParseFundamentals(f, q));
    const auto* bytes = reinterpret_cast<const unsigned char*>(&q);
    // The slots are read by byte offset through memcpy, since at offsets such as 177 a float isn't
    // aligned.
    auto floatAt = [bytes](size_t offset) {
        float v;
        std::memcpy(&v, bytes + offset, sizeof(v));
        return v;
    };
    auto intAt = [bytes](size_t offset) {
        int v;
        std::memcpy(&v, bytes + offset, sizeof(v));
        return v;
    };
    auto timeAt = [bytes](size_t offset) {
        LONGLONG v;
        std::memcpy(&v, bytes + offset, sizeof(v));
        return v;
    };
    struct FloatSlot {
        size_t offset;
        float value;
    };
    // Slots don't follow the order of the fields: field 11 lands at 153, ahead of field 9 at 157.
    // Field 26 is divided by 100, so 26.5 is stored as 0.265.
    const FloatSlot floatSlots[] = {
        {177, 3.5f},  {137, 5.5f},  {141, 6.5f},  {145, 7.5f},  {149, 8.5f},   {157, 9.5f},  {161, 10.5f},
        {153, 11.5f}, {165, 19.5f}, {169, 20.5f}, {173, 21.5f}, {197, 0.265f}, {193, 27.5f}, {201, 29.5f},
        {205, 30.5f}, {209, 32.5f}, {213, 49.5f}, {217, 51.5f}, {221, 53.5f},
    };
    for (const FloatSlot& s : floatSlots)
        EXPECT_FLOAT_EQ(floatAt(s.offset), s.value) << s.offset;
    struct IntSlot {
        size_t offset;
        int value;
    };
    // Field 4 fills two slots, 105 and 225, both with 40.
    const IntSlot intSlots[] = {{105, 40},  {225, 40},  {233, 170}, {229, 330000}, {237, 390},
                                {241, 400}, {245, 430}, {249, 440}, {381, 1},      {377, 1}};
    for (const IntSlot& s : intSlots)
        EXPECT_EQ(intAt(s.offset), s.value) << s.offset;
    // Listed in slot order, eight bytes apart from 257 on, so field 12 is at 257 and field 52 at
    // 321.
    const int dateFields[] = {12, 13, 31, 45, 46, 47, 48, 50, 52};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(timeAt(257 + 8 * i), Local(2020, 1, dateFields[i] % 28 + 1).GetTime()) << dateFields[i];
    // Gaps and the fields no producer writes stay 0.
    for (size_t offset : {49u, 57u, 109u, 189u, 369u, 385u})
        EXPECT_EQ(intAt(offset), 0) << offset;
}

// Field 33 counts thousands: its value in units must fit an int, or the field is refused.
TEST(IQFeedFundamentals, ThousandsThatAnIntCannotHoldAreRefused)
{
    // 2147483000 still fits under 2147483647, 2147484000 doesn't. A refused value leaves 0 in the
    // slot, and the line as a whole is still accepted.
    const struct {
        const char* text;
        int units;
    } cases[] = {
        {"2147483", 2147483000}, {"-2147483", -2147483000},   {"2147484", 0}, {"-2147484", 0},
        {"9999999", 0},          {"99999999999999999999", 0}, {"12", 12000},
    };
    for (const auto& c : cases) {
        LineBuilder line("F", 56);
        line.Set(1, "IBM");
        line.Set(33, c.text);
        CIQFeedFields f;
        ASSERT_EQ(f.Split(line.Text(), kFundamentalFields), kFundamentalFields);
        TFinancialQuote q;
        ResetStreamQuote(q);
        ASSERT_TRUE(ParseFundamentals(f, q));
        const int units = q.FundInt;
        EXPECT_EQ(units, c.units) << c.text;
    }
}

TEST(IQFeedDepth, LineKindsFillTheirFieldsAndEmptySidesHaveNoPrice)
{
    ZoneScope zone("America/New_York");
    const TIQFeedClock clock{CTimeSpan(0)};
    CIQFeedFields f;
    TLevelIIQuote e;
    f.Split("U,IBM,NSDQX,101.5,101.75,300,0,09:30:01,2024-03-05,x,R1,7,09:30:02,A,B\r", kDepthFieldsU);
    ASSERT_TRUE(ParseDepthLine(f, clock, e));
    EXPECT_STREQ(e.Symbol.GetString(), "IBM");
    // NSDQX is cut to four characters; the comparison takes in the closing zero.
    EXPECT_EQ(std::memcmp(e.MMID, "NSDQ\0", 5), 0);
    EXPECT_FLOAT_EQ(e.Bid, 101.5f);
    EXPECT_FLOAT_EQ(e.Ask, 0.0f);
    EXPECT_EQ(e.BidSize, 300);
    EXPECT_EQ(e.AskSize, 0);
    EXPECT_EQ(e.BidTime.GetTime().GetTime(), Local(2024, 3, 5, 9, 30, 1).GetTime());
    EXPECT_EQ(e.AskTime.GetTime().GetTime(), Local(2024, 3, 5, 9, 30, 2).GetTime());
    EXPECT_EQ(std::memcmp(e.Condition, "R1\0", 3), 0);
    EXPECT_EQ(e.Number, 7);
    EXPECT_EQ(e.BidFlag, 'A');
    EXPECT_EQ(e.AskFlag, 'B');
    EXPECT_EQ(e.ThirdFlag, 0);

    // This kind of line carries no number and ends in three flags, and its ask time stands in
    // field 10 instead of 12.
    f.Split("2,IBM,AB,0,99.5,300,200,09:31:00,2024-03-05,C,09:31:05,X,Y,Z", kDepthFields2Z);
    ASSERT_TRUE(ParseDepthLine(f, clock, e));
    EXPECT_EQ(std::memcmp(e.MMID, "AB\0\0\0", 5), 0);
    EXPECT_FLOAT_EQ(e.Ask, 99.5f);
    EXPECT_EQ(e.AskTime.GetTime().GetTime(), Local(2024, 3, 5, 9, 31, 5).GetTime());
    EXPECT_EQ(e.Condition[0], 'C');
    EXPECT_EQ(e.Number, 7); // kept from the previous line
    EXPECT_EQ(e.ThirdFlag, 'Z');

    // The line ends within its date, so it is refused.
    f.Split("Z,IBM,AB,0,0,0,0,09:31:00,2024-03", kDepthFields2Z);
    EXPECT_FALSE(ParseDepthLine(f, clock, e));
}

TEST(IQFeedDepth, ASideWithoutASizeHasNoPrice)
{
    ZoneScope zone("America/New_York");
    const TIQFeedClock clock{CTimeSpan(0)};
    struct Case {
        const char* bidSize;
        const char* askSize;
        float bid, ask;
    };
    // A size of 0 or less clears the price of its own side and leaves the other side alone.
    const Case cases[] = {
        {"0", "200", 0.0f, 101.75f},
        {"300", "0", 101.5f, 0.0f},
        {"-1", "-1", 0.0f, 0.0f},
        {"1", "1", 101.5f, 101.75f},
    };
    for (const Case& c : cases) {
        CIQFeedFields f;
        TLevelIIQuote e;
        const std::string line = std::string("2,IBM,AB,101.5,101.75,") + c.bidSize + "," + c.askSize +
                                 ",09:31:00,2024-03-05,C,09:31:05,X,Y,Z";
        f.Split(line, kDepthFields2Z);
        ASSERT_TRUE(ParseDepthLine(f, clock, e)) << line;
        EXPECT_FLOAT_EQ(e.Bid, c.bid) << line;
        EXPECT_FLOAT_EQ(e.Ask, c.ask) << line;
    }
}

TEST(IQFeedSettings, PortsAndSymbols)
{
    struct Port {
        const char* text;
        int port;
    };
    // A refusal gives -1. 000005009 is refused although its value is in range, and so is a number
    // with a space between its digits.
    for (const Port& p :
         {Port{"5009", 5009}, Port{"1", 1}, Port{"65535", 65535}, Port{"0", -1}, Port{"70000", -1},
          Port{"abc", -1}, Port{"-1", -1}, Port{"", -1}, Port{"50 09", -1}, Port{"000005009", -1}})
        EXPECT_EQ(ParsePortText(p.text), p.port) << p.text;
    for (const char* ok : {"IBM", "BRK A", "@ESH24", "C.EURUSD"})
        EXPECT_TRUE(IsSafeSymbol(ok)) << ok;
    // A symbol goes out inside a command line, so a comma, a line end or a tab in it is refused,
    // while the space in BRK A is allowed.
    for (const char* bad : {"", "IBM,MSFT", "IBM\nS,UNWATCH ALL", "IBM\r", "A\tB"})
        EXPECT_FALSE(IsSafeSymbol(bad)) << bad;
    // 64 characters is the longest symbol accepted.
    EXPECT_TRUE(IsSafeSymbol(std::string(64, 'A')));
    EXPECT_FALSE(IsSafeSymbol(std::string(65, 'A')));
}

} // namespace
