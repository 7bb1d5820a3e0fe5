/*
 * Converts a quote to and from its archived form, writing the newest layout and reading that one
 * and the older ones. Serialize is the entry point: storing writes the fields in one fixed order,
 * while loading reads the version, resets the quote and then picks a reader by version. LoadFields
 * handles versions 6 and 7, and SerializeOld handles the earlier layouts, whose prices are
 * doubles. Each loading path ends in FinishLoading, which rebuilds the members that are not
 * archived. The archive has no field tags, so the order of the reads is itself the format.
 */
#include "foundation/market/TFinancialQuote.h"

#include <cstddef>
#include <cstring>

#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/FileHeader.h"
#include "platform/core/Clock.h"

namespace {

constexpr int kThrow = 1;
const char* const kQuoteName = "TFinancialQuote";

// Packed members cannot bind to the archive's references: values go through a local.
template <class T> T Read(CArchive& ar)
{
    T value{};
    ar >> value;
    return value;
}

// The older layouts hold a bare CTime, which is widened here to the CTimeEx the record keeps.
CTimeEx ReadPlainTime(CArchive& ar)
{
    return CTimeEx(Read<CTime>(ar));
}

} // namespace

void TPriceFormat::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << FractionMode << Decimals;
        return;
    }
    FractionMode = Read<int>(ar);
    Decimals = Read<int>(ar);
}

// QuoteTime itself is not archived. When QuoteTime1 is zero it takes over QuoteTime, so the
// combined time survives a round trip: FinishLoading rebuilds it from the three stored times.
void TFinancialQuote::PrepareForStoring()
{
    if (QuoteTime1.Get().GetTime().GetTime() == 0) QuoteTime1.Set(QuoteTime.Get());
}

void TFinancialQuote::FinishLoading()
{
    // Both are derived, so they must follow the reading of the prices: an Ask of 10.5 and a Bid of
    // 10.25 give a Spread of 0.25.
    Spread = Ask - Bid;
    DayRange = High - Low;
    const CTime now(QxNow());
    CTimeEx latest;
    for (TPackedTimeEx* t : {&QuoteTime1, &QuoteTime2, &QuoteTime3}) {
        // A time later than the clock is replaced by a default one before the comparison, so it
        // cannot win as the latest. If no time is later than the default, QuoteTime ends up as the
        // default too.
        if (t->Get() > now) t->Set(CTimeEx());
        if (t->Get() > latest) latest = t->Get();
    }
    QuoteTime.Set(latest);
}

void TFinancialQuote::Serialize(CArchive& ar)
{
    int version = kFinancialQuoteVersion;
    if (ar.IsStoring()) {
        // Storing can therefore change the quote, since QuoteTime1 may be filled in.
        PrepareForStoring();
        // This order is mirrored by the version 7 path of LoadFields. A field added or moved on
        // one side alone shifts every value read after it.
        ar << version << QuoteStatusB << FundamentalsFlag << QuoteStatusC << QuoteStatusA << TickDirection
           << MarketCap << AskSize << AvgVolume2 << AvgVolume << BidSize << NumTrades << ExtraInt2 << FeedInt
           << FundInt << QuoteCountB << TradeVolume << Volume << Week52High << Week52Low << Ask << ExtraPrice1
           << Beta << Bid << NetChange << Last << Dividend << Earnings << EstEarnings << High << Low << Open
           << PERatio << ExtraPrice3 << FundValue << Yield << QuoteSource << QuoteTime2.Get()
           << QuoteTime3.Get() << QuoteTime1.Get();
        Symbol.Serialize(ar);
        return;
    }
    SerializeRangedInt(ar, version, TRange<int>(1, kFinancialQuoteVersion), kThrow, kQuoteName);
    // Members that a layout does not carry, such as PriceFormat or FundDates, hold their defaults
    // after loading instead of what the object held before.
    Reset();
    if (version < kFinancialQuoteVersion) {
        // SerializeOld calls FinishLoading itself, hence the return without a second call.
        SerializeOld(ar, version);
        return;
    }
    LoadFields(ar, version);
    FinishLoading();
}

// Versions 6 and 7 differ only in the two counts of version 7 and where the times stand: plain
// times among the prices in version 6, time records at the end in version 7.
void TFinancialQuote::LoadFields(CArchive& ar, int version)
{
    const bool plainTimes = version < kFinancialQuoteVersion;
    QuoteStatusB = Read<int>(ar);
    FundamentalsFlag = Read<int>(ar);
    QuoteStatusC = Read<int>(ar);
    QuoteStatusA = Read<int>(ar);
    TickDirection = Read<BYTE>(ar);
    MarketCap = Read<double>(ar);
    AskSize = Read<int>(ar);
    AvgVolume2 = Read<int>(ar);
    AvgVolume = Read<int>(ar);
    BidSize = Read<int>(ar);
    NumTrades = Read<int>(ar);
    ExtraInt2 = Read<int>(ar);
    FeedInt = Read<int>(ar);
    // Version 6 has no bytes for these two counts, so nothing may be read for them; they become 0.
    FundInt = plainTimes ? 0 : Read<int>(ar);
    QuoteCountB = plainTimes ? 0 : Read<int>(ar);
    TradeVolume = Read<int>(ar);
    Volume = Read<int>(ar);
    Week52High = Read<float>(ar);
    Week52Low = Read<float>(ar);
    Ask = Read<float>(ar);
    if (plainTimes) QuoteTime2.Set(ReadPlainTime(ar));
    ExtraPrice1 = Read<float>(ar);
    Beta = Read<float>(ar);
    Bid = Read<float>(ar);
    if (plainTimes) QuoteTime3.Set(ReadPlainTime(ar));
    NetChange = Read<float>(ar);
    Last = Read<float>(ar);
    Dividend = Read<float>(ar);
    Earnings = Read<float>(ar);
    EstEarnings = Read<float>(ar);
    High = Read<float>(ar);
    if (plainTimes) QuoteTime1.Set(ReadPlainTime(ar));
    Low = Read<float>(ar);
    Open = Read<float>(ar);
    PERatio = Read<float>(ar);
    ExtraPrice3 = Read<float>(ar);
    FundValue = Read<float>(ar);
    Yield = Read<float>(ar);
    QuoteSource = Read<int>(ar);
    if (!plainTimes) {
        QuoteTime2.Set(Read<CTimeEx>(ar));
        QuoteTime3.Set(Read<CTimeEx>(ar));
        QuoteTime1.Set(Read<CTimeEx>(ar));
    }
    Symbol.Serialize(ar);
}

void TFinancialQuote::SerializeOld(CArchive& ar, int version)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, kQuoteName);
    if (version == 6) {
        LoadFields(ar, version);
        FinishLoading();
        return;
    }
    TickDirection = Read<BYTE>(ar);
    QuoteTime1.Set(ReadPlainTime(ar));
    // The second and third times came with version 4. A version 3 record goes straight from the
    // first time to Ask.
    QuoteTime2.Set(version >= 4 ? ReadPlainTime(ar) : CTimeEx());
    QuoteTime3.Set(version >= 4 ? ReadPlainTime(ar) : CTimeEx());
    Ask = ReadDoubleAsFloat(ar);
    AskSize = Read<int>(ar);
    ExtraPrice1 = ReadDoubleAsFloat(ar);
    Bid = ReadDoubleAsFloat(ar);
    NetChange = ReadDoubleAsFloat(ar);
    Last = ReadDoubleAsFloat(ar);
    High = ReadDoubleAsFloat(ar);
    Low = ReadDoubleAsFloat(ar);
    Open = ReadDoubleAsFloat(ar);
    FundValue = ReadDoubleAsFloat(ar);
    Volume = ReadDoubleAsInt(ar);
    QuoteStatusA = Read<int>(ar);
    QuoteStatusB = Read<int>(ar);
    AvgVolume = Read<int>(ar);
    BidSize = Read<int>(ar);
    NumTrades = Read<int>(ar);
    ExtraInt2 = Read<int>(ar);
    TradeVolume = Read<int>(ar);
    QuoteSource = Read<int>(ar);
    // Stands for versions 1 to 4; version 5 overwrites it below.
    FeedInt = -1;
    ExtraPrice3 = 0;
    if (version >= 2) {
        FundamentalsFlag = Read<int>(ar);
        Week52High = ReadDoubleAsFloat(ar);
        Week52Low = ReadDoubleAsFloat(ar);
        Dividend = ReadDoubleAsFloat(ar);
        AvgVolume2 = Read<int>(ar);
        Earnings = ReadDoubleAsFloat(ar);
        EstEarnings = ReadDoubleAsFloat(ar);
        PERatio = ReadDoubleAsFloat(ar);
        MarketCap = Read<double>(ar);
        Yield = ReadDoubleAsFloat(ar);
        Beta = ReadDoubleAsFloat(ar);
        QuoteStatusC = Read<int>(ar);
        if (version >= 5) FeedInt = Read<int>(ar);
    } else {
        ClearFundamentals(ar);
    }
    // Versions 1 and 2 hold the symbol without a version number, so they need the separate reader.
    if (version <= 2) {
        Symbol.LoadOldForm(ar);
    } else {
        Symbol.Serialize(ar);
    }
    FinishLoading();
}

void TFinancialQuote::ClearFundamentals(CArchive& ar)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, kQuoteName);
    PriceFormat.Set(5, 2);
    // Week52High through FundValue, with the unstored gaps among them.
    BYTE* first = reinterpret_cast<BYTE*>(this) + offsetof(TFinancialQuote, Week52High);
    // The span is found from member offsets: 137 up to 221 + 4 = 225, so 88 bytes are cleared. A
    // member inserted between Week52High and FundValue would be cleared with them.
    BYTE* end = reinterpret_cast<BYTE*>(this) + offsetof(TFinancialQuote, FundValue) + sizeof(FundValue);
    std::memset(first, 0, static_cast<size_t>(end - first));
    FundamentalsFlag = 0;
    QuoteStatusC = 0;
    AvgVolume2 = 0;
    FundInt = 0;
    QuoteCountB = 0;
    FundInt4 = 0;
    FundInt5 = 0;
    MarketCap = 0;
    std::memset(static_cast<void*>(FundDates), 0, sizeof(FundDates));
    SecondDate = 0;
    QuoteTime2.Set(CTimeEx());
    QuoteTime3.Set(CTimeEx());
}
