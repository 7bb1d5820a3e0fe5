// TFinancialQuote: one quote of a security, a packed record copied byte for byte between
// deliverables. Where it carries one bar of a price file, Last is the bar's close and High, Low
// and Open are the bar's.
#pragma once

#include <cstddef>
#include <cstring>

#include "foundation/market/FinancialSymbol.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/Archive.h"
#include "platform/core/wintypes.h"

#pragma pack(push, 1)
struct TPriceFormat {
    int FractionMode = 5;
    int Decimals = 2;
    void Set(int mode, int decimals)
    {
        FractionMode = mode;
        Decimals = decimals;
    }
    // The two ints, no header.
    void Serialize(CArchive& ar);
};

// A CTimeEx kept as its 16 stored bytes: inside the packed record it is not aligned, so it is
// read and written by copy.
struct TPackedTimeEx {
    BYTE m_Bytes[16];
    CTimeEx Get() const
    {
        CTimeEx t;
        std::memcpy(static_cast<void*>(&t), m_Bytes, sizeof(m_Bytes));
        return t;
    }
    void Set(const CTimeEx& t) { std::memcpy(m_Bytes, static_cast<const void*>(&t), sizeof(m_Bytes)); }
};
static_assert(sizeof(CTimeEx) == 16, "stored as 16 bytes");

struct TFinancialQuote {
    CFinancialSymbol Symbol;
    BYTE TickDirection;
    TPackedTimeEx QuoteTime;
    TPackedTimeEx QuoteTime1;
    BYTE m_Gap1[4];
    float Ask;
    float ExtraPrice1;
    float Bid;
    float NetChange;
    float ExtraPrice2;
    float Last;
    float High;
    float Low;
    float Open;
    int Volume; // -1 when unknown
    float ExtraPrice3;
    float Spread;
    float DayRange;
    int AvgVolume;
    int ProjectedVolume; // the whole day's volume projected from the volume so far; not stored
    int AskSize;
    int BidSize;
    int NumTrades;
    int ExtraInt2;
    int TradeVolume;
    int QuoteSource; // 2 web page (the default), 1 streaming feed
    float Week52High;
    float Week52Low;
    float FundFloat4;
    float FundFloat5;
    float Dividend;
    float FundFloat6;
    float FundFloat7;
    float Earnings;
    float EstEarnings;
    float FundFloat11;
    float PERatio;
    double MarketCap;
    float Yield;
    float Beta;
    float FundFloat12;
    float FundFloat14;
    float FundFloat15;
    float FundFloat16;
    float FundFloat17;
    float FundFloat18;
    float FundValue;
    int AvgVolume2;
    int FundInt;
    int QuoteCountB;
    TPriceFormat PriceFormat;
    int FundInt4;
    int FundInt5;
    int FeedInt; // -1 when none was delivered
    // The streaming feed's dates as 64-bit times; the ninth also holds a quote's expiration.
    LONGLONG FundDates[9];
    LONGLONG SecondDate;
    TPackedTimeEx QuoteTime2;
    TPackedTimeEx QuoteTime3;
    BYTE m_Gap8[4];
    int QuoteStatusA;
    int QuoteStatusB;
    int FundamentalsFlag;
    int IntradayQuote; // 1: the quote is asked for as the newest bar of the history
    int QuoteStatusC;

    TFinancialQuote() { Reset(); }
    TFinancialQuote(const TFinancialQuote& other)
    {
        std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
    }
    TFinancialQuote& operator=(const TFinancialQuote& other)
    {
        if (this != &other) std::memmove(static_cast<void*>(this), &other, sizeof(*this));
        return *this;
    }

    void Reset()
    {
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        FeedInt = -1;
        QuoteSource = 2;
        PriceFormat.Set(5, 2);
    }

    // Stores version 7, loads 1 to 7.
    void Serialize(CArchive& ar);
    // Versions 1 to 6, loading only.
    void SerializeOld(CArchive& ar, int version);
    // The fundamentals of old forms that have none; loading only.
    void ClearFundamentals(CArchive& ar);

private:
    void PrepareForStoring();
    void FinishLoading();
    void LoadFields(CArchive& ar, int version);
};
#pragma pack(pop)

static_assert(sizeof(TFinancialQuote) == 393, "exchanged byte for byte between deliverables");
#pragma GCC diagnostic push
// The members are plain bytes laid end to end; their offsets are the contract.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TFinancialQuote, QuoteTime1) == 33);
static_assert(offsetof(TFinancialQuote, Ask) == 53);
static_assert(offsetof(TFinancialQuote, Volume) == 89);
static_assert(offsetof(TFinancialQuote, AvgVolume) == 105);
static_assert(offsetof(TFinancialQuote, QuoteSource) == 133);
static_assert(offsetof(TFinancialQuote, FundFloat4) == 145);
static_assert(offsetof(TFinancialQuote, Dividend) == 153);
static_assert(offsetof(TFinancialQuote, FundFloat6) == 157);
static_assert(offsetof(TFinancialQuote, PERatio) == 177);
static_assert(offsetof(TFinancialQuote, MarketCap) == 181);
static_assert(offsetof(TFinancialQuote, Beta) == 193);
static_assert(offsetof(TFinancialQuote, FundValue) == 221);
static_assert(offsetof(TFinancialQuote, PriceFormat) == 237);
static_assert(offsetof(TFinancialQuote, FundInt4) == 245);
static_assert(offsetof(TFinancialQuote, FeedInt) == 253);
static_assert(offsetof(TFinancialQuote, FundDates) == 257);
static_assert(offsetof(TFinancialQuote, SecondDate) == 329);
static_assert(offsetof(TFinancialQuote, QuoteTime2) == 337);
static_assert(offsetof(TFinancialQuote, QuoteStatusA) == 373);
static_assert(offsetof(TFinancialQuote, QuoteStatusC) == 389);
#pragma GCC diagnostic pop

constexpr int kFinancialQuoteVersion = 7;
