/*
 * Checks the exact bytes of the quote history CSV. Each case builds a quote, writes a header and a
 * row through CFile into a temporary folder, and compares the whole file, so column choice, number
 * format and line ends are tested together. The security type decides the columns, and it must be
 * the same for header and row.
 */
#include "foundation/data/QuoteCsv.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/market/TFinancialQuote.h"
#include "foundation/time/tests/LocalZone.h"
#include "platform/core/File.h"
#include "platform/core/tests/ProcessTestSupport.h"

namespace {

using qxtest::ReadFile;
using qxtest::TempDir;

// A stock quote at 2:05:07 PM on 2 March 2009.
TFinancialQuote StockQuote()
{
    TFinancialQuote q;
    // The parts are local time, so the zone scope has to be in place before this function is
    // called. The -1 leaves daylight saving for the library to work out.
    q.QuoteTime.Set(CTimeEx(CTime(2009, 3, 2, 14, 5, 7, -1)));
    q.Last = 25.40f;
    q.Volume = 900;
    q.TradeVolume = 100;
    // Without this flag the row shows 0 as its trade volume, whatever TradeVolume holds.
    q.QuoteStatusC = 1;
    q.NumTrades = 45;
    q.Bid = 25.39f;
    q.BidSize = 300;
    q.Ask = 25.41f;
    q.AskSize = 500;
    return q;
}

// The header and one row for the security type, as the file holds them.
std::string WrittenHistory(int securityType, const TFinancialQuote& quote, const char* priceFormat)
{
    TempDir tmp;
    const std::string path = tmp / "quotes.csv";
    CFile file(CString(path), CFile::modeCreate | CFile::modeWrite);
    WriteQuoteHistoryHeader(&file, securityType);
    WriteQuoteHistoryRow(&file, &quote, securityType, priceFormat);
    // A null quote must add nothing; the expected texts hold just the one row above.
    WriteQuoteHistoryRow(&file, nullptr, securityType, priceFormat);
    // Closed before the file is read back, so that everything written has reached it.
    file.Close();
    return ReadFile(path);
}

TEST(QuoteHistory, HeaderAndRowBySecurityType)
{
    LocalZoneScope zone("America/New_York");
    struct Case {
        int securityType;
        const char* bytes;
    } cases[] = {
        {3, "Date,Time,Close,Volume\r\n2009-03-02,2:05:07 PM,25.40,900\r\n"},
        {4, "Date,Time,Close\r\n2009-03-02,2:05:07 PM,25.40\r\n"},
        {0, "Date,Time,Close,Volume,Trade Volume,Num Trades,Bid,Bid Size,Ask,Ask Size\r\n"
            "2009-03-02,2:05:07 PM,25.40,900,100,45,25.39,300,25.41,500\r\n"},
        {2, "Date,Time,Close,Volume,Trade Volume,Num Trades,Bid,Bid Size,Ask,Ask Size\r\n"
            "2009-03-02,2:05:07 PM,25.40,900,100,45,25.39,300,25.41,500\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrittenHistory(c.securityType, StockQuote(), "%0.2f"), c.bytes) << c.securityType;
    }
}

TEST(QuoteHistory, TradeVolumeOnlyWithTheTradeFlagAndNoLeadingZeroHour)
{
    LocalZoneScope zone("America/New_York");
    TFinancialQuote q = StockQuote();
    // With the flag off, the trade volume of 100 becomes 0 but its column stays, so the later
    // fields do not shift.
    q.QuoteStatusC = 0;
    q.QuoteTime.Set(CTimeEx(CTime(2009, 3, 2, 9, 30, 0, -1)));
    // The price format applies to close, bid and ask alike, while volumes and sizes stay whole
    // numbers. The hour is written as 9, not 09.
    EXPECT_EQ(WrittenHistory(1, q, "%0.4f"),
              "Date,Time,Close,Volume,Trade Volume,Num Trades,Bid,Bid Size,Ask,Ask Size\r\n"
              "2009-03-02,9:30:00 AM,25.4000,900,0,45,25.3900,300,25.4100,500\r\n");
}

TEST(QuoteHistory, NothingWithoutAFile)
{
    // There is nothing to compare: the test passes when both calls return on a null file.
    const TFinancialQuote q = StockQuote();
    WriteQuoteHistoryHeader(nullptr, 0);
    WriteQuoteHistoryRow(nullptr, &q, 0, "%0.2f");
}

} // namespace
