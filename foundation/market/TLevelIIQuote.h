// TLevelIIQuote: one market-depth entry of a level II book (one market maker's bid and ask),
// exchanged by address between deliverables, so its layout is fixed: natural alignment, 88 bytes.
// Side A is the bid, side B the ask.
#pragma once

#include <cstddef>

#include "foundation/market/FinancialSymbol.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/wintypes.h"

struct TLevelIIQuote {
    static constexpr int kMarketMakerBytes = 5;
    static constexpr int kConditionBytes = 3;

    CFinancialSymbol Symbol;
    char MMID[kMarketMakerBytes] = {};
    float Ask = 0.0f;
    float Bid = 0.0f;
    int AskSize = 0;
    int BidSize = 0;
    CTimeEx AskTime;
    CTimeEx BidTime;
    char Condition[kConditionBytes] = {};
    int Number = -1;
    BYTE AskFlag = 0;
    BYTE BidFlag = 0;
    BYTE ThirdFlag = 0;
};

static_assert(sizeof(TLevelIIQuote) == 88, "exchanged by address between deliverables");
#pragma GCC diagnostic push
// The members are plain bytes laid end to end; their offsets are the contract.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TLevelIIQuote, MMID) == 16);
static_assert(offsetof(TLevelIIQuote, Ask) == 24);
static_assert(offsetof(TLevelIIQuote, Bid) == 28);
static_assert(offsetof(TLevelIIQuote, AskSize) == 32);
static_assert(offsetof(TLevelIIQuote, BidSize) == 36);
static_assert(offsetof(TLevelIIQuote, AskTime) == 40);
static_assert(offsetof(TLevelIIQuote, BidTime) == 56);
static_assert(offsetof(TLevelIIQuote, Condition) == 72);
static_assert(offsetof(TLevelIIQuote, Number) == 76);
static_assert(offsetof(TLevelIIQuote, AskFlag) == 80);
static_assert(offsetof(TLevelIIQuote, BidFlag) == 81);
static_assert(offsetof(TLevelIIQuote, ThirdFlag) == 82);
#pragma GCC diagnostic pop
