/*
 * Fixes the stored form of TFinancialQuote byte by byte and checks that the older forms, versions
 * 1 to 6, still load. Quotes are written through a storing archive or built by hand with
 * ByteWriter, then loaded into objects that already hold other values, so that a field the form
 * lacks must be reset rather than merely left alone. Loading also derives values: the spread, the
 * day range and the latest quote time. Times later than the present are dropped, so the loading
 * tests fix the clock relative to kT0.
 */
#include "foundation/market/TFinancialQuote.h"

#include <gtest/gtest.h>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ArchiveCuts.h"
#include "foundation/files/tests/ByteWriter.h"
#include "platform/core/Clock.h"

// The record is packed: its fields are compared by value (unary plus), never bound to references.

namespace {

constexpr __time64_t kT0 = 1700000000;

// The prices are exact binary fractions such as 30.25, so they can be compared with plain equality
// after a trip through the archive. Changing a stored value here also changes the golden bytes
// below.
TFinancialQuote GoldenQuote()
{
    TFinancialQuote q;
    q.QuoteStatusB = 1;
    q.FundamentalsFlag = 1;
    q.TickDirection = 183;
    q.MarketCap = 2.5e9;
    q.AskSize = 300;
    q.AvgVolume = 1000000;
    q.BidSize = 200;
    q.NumTrades = 42;
    q.FundInt = 7;
    q.QuoteCountB = 8;
    q.TradeVolume = 100;
    q.Volume = 123456;
    q.Week52High = 50;
    q.Week52Low = 20;
    q.Ask = 30.5f;
    q.Beta = 1.25f;
    q.Bid = 30.25f;
    q.NetChange = 0.75f;
    q.Last = 30.5f;
    q.Dividend = 0.5f;
    q.Earnings = 2;
    q.EstEarnings = 2.5f;
    q.High = 31;
    q.Low = 29.5f;
    q.Open = 29.75f;
    q.PERatio = 15.25f;
    q.Yield = 1.5f;
    q.QuoteSource = 1;
    q.QuoteTime.Set(CTimeEx(CTime(kT0), 0.25));
    q.Symbol = CString("IBM");
    q.Spread = 99; // derived on loading, never stored
    return q;
}

TEST(TFinancialQuote, CurrentFormGoldenBytesAndLoading)
{
    // The clock stands a minute after the quote time; were it earlier than kT0, the time would
    // load as zero.
    QxFixedNowScope now(kT0 + 60);
    TFinancialQuote q = GoldenQuote();
    const auto bytes = StoredBytes([&](CArchive& ar) { q.Serialize(ar); });
    EXPECT_BYTES_EQ(bytes, "0700000001000000010000000000000000000000b7000000205fa0e2412c0100"
                           "000000000040420f00c80000002a00000000000000ffffffff07000000080000"
                           "006400000040e20100000048420000a0410000f441000000000000a03f0000f2"
                           "410000403f0000f4410000003f00000040000020400000f8410000ec410000ee"
                           "410000744100000000000000000000c03f010000000000000000000000000000"
                           "00000000000000000000000000000000000000000000f1536500000000000000"
                           "000000d03f0100000049424d000000000000000000000000");
    LoadingArchive ar(bytes);
    TFinancialQuote loaded;
    // These two members are not in the stored form; values other than the defaults show that
    // loading resets them.
    loaded.ExtraPrice2 = 5;
    loaded.PriceFormat.Set(9, 4);
    loaded.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded.QuoteTime1.Get(), CTimeEx(CTime(kT0), 0.25));
    EXPECT_EQ(loaded.QuoteTime.Get(), CTimeEx(CTime(kT0), 0.25));
    // The derived values replace the 99 set before storing: the spread is 30.5 - 30.25 = 0.25 and
    // the day range is 31 - 29.5 = 1.5.
    EXPECT_EQ(+loaded.Spread, 0.25f);
    EXPECT_EQ(+loaded.DayRange, 1.5f);
    EXPECT_EQ(+loaded.FundInt, 7);
    EXPECT_EQ(loaded.Symbol.GetString(), CString("IBM"));
    // What the form does not store is at its defaults.
    EXPECT_EQ(+loaded.ExtraPrice2, 0.0f);
    EXPECT_EQ(+loaded.PriceFormat.FractionMode, 5);
    EXPECT_EQ(+loaded.PriceFormat.Decimals, 2);
    // The callback loads into a new quote on each call, so nothing from one attempt can help the
    // next.
    ExpectEveryCutFails(bytes, [](CArchive& a) { TFinancialQuote().Serialize(a); });
}

TEST(TFinancialQuote, FutureTimesLoadAsZero)
{
    TFinancialQuote q = GoldenQuote();
    q.QuoteTime2.Set(CTimeEx(CTime(kT0 - 10)));
    const auto bytes = StoredBytes([&](CArchive& ar) { q.Serialize(ar); });
    // With the clock at kT0 - 5, the time kT0 lies ahead and becomes zero, while kT0 - 10 has
    // passed and stays. QuoteTime takes the latest time that is left, here kT0 - 10.
    QxFixedNowScope now(kT0 - 5);
    LoadingArchive ar(bytes);
    TFinancialQuote loaded;
    loaded.Serialize(*ar);
    EXPECT_EQ(loaded.QuoteTime1.Get().GetTime().GetTime(), 0);
    EXPECT_EQ(loaded.QuoteTime2.Get().GetTime().GetTime(), kT0 - 10);
    EXPECT_EQ(loaded.QuoteTime.Get().GetTime().GetTime(), kT0 - 10);
    // Seen from kT0 - 100 both stored times lie ahead. The same object is loaded again, so its
    // earlier kT0 - 10 has to be overwritten with zero.
    QxFixedNowScope earlier(kT0 - 100);
    LoadingArchive again(bytes);
    loaded.Serialize(*again);
    EXPECT_EQ(loaded.QuoteTime.Get().GetTime().GetTime(), 0);
}

std::vector<BYTE> SymbolRecord(const char* text)
{
    char buffer[15] = {};
    // strncpy fills the rest of the buffer with zeros, which gives the fixed 15 bytes that follow
    // the leading integer 1 in the record.
    std::strncpy(buffer, text, sizeof(buffer));
    return ByteWriter().I(1).Raw(buffer, 15);
}

TEST(TFinancialQuote, OldFormsLoad)
{
    // The clock is later than all times used below, so none of them is dropped.
    QxFixedNowScope now(kT0 + 1000);
    // The sixth form keeps plain times among the floats.
    const auto v6 = ByteWriter()
                        .I(6)
                        .I(1)
                        .I(1)
                        .I(0)
                        .I(2)
                        .B(183)
                        .D(2.5e9)
                        .I(300)
                        .I(0)
                        .I(1000000)
                        .I(200)
                        .I(42)
                        .I(0)
                        .I(5)
                        .I(100)
                        .I(123456)
                        .F(50)
                        .F(20)
                        .F(30.5f)
                        .T(kT0 + 2)
                        .F(0)
                        .F(1.25f)
                        .F(30.25f)
                        .T(kT0 + 3)
                        .F(0.75f)
                        .F(30.5f)
                        .F(0.5f)
                        .F(2)
                        .F(2.5f)
                        .F(31)
                        .T(kT0 + 1)
                        .F(29.5f)
                        .F(29.75f)
                        .F(15.25f)
                        .F(3)
                        .F(0)
                        .F(1.5f)
                        .I(1)
                        .Raw(SymbolRecord("MSFT"));
    // Builds versions 1 to 5, which share a common start and grow by version: two more times from
    // 4, the block with fundamentals from 2, and one more integer within that block from 5. The
    // order of the calls is the file layout, so a moved call makes a different form.
    auto oldForm = [](int version) {
        ByteWriter w;
        w.I(version).B(66).T(kT0 + 1);
        if (version >= 4) w.T(kT0 + 2).T(kT0 + 3);
        // Here the volume is a double; 123456.9 is expected to load as 123456, cut rather than
        // rounded.
        w.D(30.5).I(300).D(1).D(30.25).D(0.75).D(30.5).D(31).D(29.5).D(29.75).D(4).D(123456.9);
        w.I(1).I(2).I(1000000).I(200).I(42).I(6).I(100).I(2);
        if (version >= 2) {
            w.I(1).D(50).D(20).D(0.5).I(900).D(2).D(2.5).D(15.25).D(2.5e9).D(1.5).D(1.25).I(3);
            if (version >= 5) w.I(8);
        }
        // Versions 1 and 2 end with ten raw characters, the later ones with the symbol record and
        // its leading integer.
        if (version <= 2) {
            const char old[10] = {'M', 'S', 'F', 'T'};
            return ByteWriter().Raw(w.Bytes()).Raw(old, 10).Bytes();
        }
        return ByteWriter().Raw(w.Bytes()).Raw(SymbolRecord("MSFT")).Bytes();
    };
    // The columns hold what differs between forms: FeedInt is -1 where the form does not store it,
    // as in version 4, and version 1 has no 52-week high, so 0 is expected instead of the 50 that
    // GoldenQuote set.
    struct Case {
        std::vector<BYTE> bytes;
        int feedInt, fundInt;
        float extraPrice3, week52High;
        __time64_t latest;
    } const cases[] = {
        {v6, 5, 0, 3, 50, kT0 + 3},          {oldForm(5), 8, 0, 0, 50, kT0 + 3},
        {oldForm(4), -1, 0, 0, 50, kT0 + 3}, {oldForm(3), -1, 0, 0, 50, kT0 + 1},
        {oldForm(2), -1, 0, 0, 50, kT0 + 1}, {oldForm(1), -1, 0, 0, 0, kT0 + 1},
    };
    for (const Case& c : cases) {
        // The version is the leading little-endian integer, so its first byte is enough for these
        // small numbers.
        const int version = c.bytes[0];
        TFinancialQuote q = GoldenQuote();
        // Leftovers that loading has to clear: the price format returns to 5 and 2, and for
        // version 1, which stores no market cap, the 7 must become 0.
        q.PriceFormat.Set(9, 9);
        q.MarketCap = 7;
        LoadingArchive ar(c.bytes);
        q.Serialize(*ar);
        EXPECT_EQ(ar.Remaining(), 0u) << version;
        EXPECT_EQ(+q.FeedInt, c.feedInt) << version;
        EXPECT_EQ(+q.FundInt, c.fundInt) << version;
        EXPECT_EQ(+q.QuoteCountB, 0) << version;
        EXPECT_EQ(+q.ExtraPrice3, c.extraPrice3) << version;
        EXPECT_EQ(+q.Week52High, c.week52High) << version;
        EXPECT_EQ(q.QuoteTime.Get().GetTime().GetTime(), c.latest) << version;
        EXPECT_EQ(+q.Ask, 30.5f) << version;
        EXPECT_EQ(+q.Spread, 0.25f) << version;
        EXPECT_EQ(q.Symbol.GetString(), CString("MSFT")) << version;
        EXPECT_EQ(+q.PriceFormat.FractionMode, 5) << version;
        EXPECT_EQ(+q.PriceFormat.Decimals, 2) << version;
        if (version < 6) {
            EXPECT_EQ(+q.Volume, 123456) << version;
            EXPECT_EQ(+q.QuoteSource, 2) << version;
        }
        if (version == 1) {
            EXPECT_EQ(+q.MarketCap, 0.0) << version;
            EXPECT_EQ(+q.FundamentalsFlag, 0) << version;
        }
        ExpectEveryCutFails(c.bytes, [](CArchive& a) { TFinancialQuote().Serialize(a); });
    }
}

TEST(TFinancialQuote, RefusedForms)
{
    // The 300 zero bytes leave plenty to read, so the refusal comes from the version number and
    // not from the end of the data.
    LoadingArchive ar(ByteWriter().I(8).Zeros(300));
    const auto e = CatchArchive([&] { TFinancialQuote().Serialize(*ar); });
    EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    EXPECT_NE(
        e.m_strFileName.Find("Expecting TFinancialQuote v1 thru v7 during file loading\nFound v8 instead"),
        -1);
    // StoredBytes serves here only to supply a storing archive, on which both of these calls must
    // throw; the bytes are not used.
    StoredBytes([](CArchive& a) {
        TFinancialQuote q;
        EXPECT_EQ(CatchArchive([&] { q.SerializeOld(a, 3); }).m_strFileName, CString("TFinancialQuote"));
        EXPECT_EQ(CatchArchive([&] { q.ClearFundamentals(a); }).m_cause, CArchiveException::badClass);
    });
}

TEST(TPriceFormat, TwoIntsWithoutHeader)
{
    TPriceFormat f;
    f.Set(7, 4);
    const auto bytes = StoredBytes([&](CArchive& ar) { f.Serialize(ar); });
    // Eight bytes and no version number: the format of these two integers cannot be told from the
    // data itself, so a change would have to be handled by whatever stores it.
    EXPECT_BYTES_EQ(bytes, "07000000 04000000");
    LoadingArchive ar(bytes);
    TPriceFormat loaded;
    loaded.Serialize(*ar);
    EXPECT_EQ(+loaded.FractionMode, 7);
    EXPECT_EQ(+loaded.Decimals, 4);
}

} // namespace
