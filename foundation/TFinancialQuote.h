// TFinancialQuote: one quote of a security, a packed record copied byte for byte between
// deliverables. Where it carries one bar of a price file, Last is the bar's close and High, Low
// and Open are the bar's.
#pragma once

#include <cstring>

#include "foundation/FinancialSymbol.h"
#include "foundation/TimeEx.h"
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
    BYTE m_Gap2[4];
    int AskSize;
    int BidSize;
    int NumTrades;
    int ExtraInt2;
    int TradeVolume;
    int QuoteSource; // 2 web page (the default), 1 streaming feed
    float Week52High;
    float Week52Low;
    BYTE m_Gap3[8];
    float Dividend;
    BYTE m_Gap4[8];
    float Earnings;
    float EstEarnings;
    BYTE m_Gap5[4];
    float PERatio;
    double MarketCap;
    float Yield;
    float Beta;
    BYTE m_Gap6[24];
    float FundValue;
    int AvgVolume2;
    int FundInt;
    int QuoteCountB;
    TPriceFormat PriceFormat;
    BYTE m_Gap7[8];
    int FeedInt; // -1 when none was delivered
    BYTE m_RunTime[80];
    TPackedTimeEx QuoteTime2;
    TPackedTimeEx QuoteTime3;
    BYTE m_Gap8[4];
    int QuoteStatusA;
    int QuoteStatusB;
    int FundamentalsFlag;
    BYTE m_Gap9[4];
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

constexpr int kFinancialQuoteVersion = 7;
