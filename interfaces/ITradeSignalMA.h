// ITradeSignalMA: the moving-average trade signal, whose rule compares a fast and a slow moving
// average of the closing prices. It adds nothing to ITradeSignalBase.
#pragma once

#include "interfaces/ITradeSignalBase.h"

inline constexpr IID IID_ITradeSignalMA = QX_GUID("{BBB815BD-32B4-43F3-8224-D6C86E4DD567}");
inline constexpr CLSID CLSID_TradeSignalMA = QX_GUID("{CF03C5E1-551E-4DA2-85D6-8F677A784673}");
inline constexpr IID DIID__ITradeSignalMAEvents = QX_GUID("{C4BBD4F2-E229-44C9-83B1-BF6F94B63B2F}");

// What GetDetails writes for a moving-average rule; the views read it in place.
struct TTradeSignalMADetails {
    INT GenerationsSurvived;
    INT FastPeriod;
    INT SlowPeriod;
    INT FastMethod;
    INT SlowMethod;
    float BuyLongThreshold;
    float SellLongThreshold;
    float ShortSellThreshold;
    float CoverShortThreshold;
    float LossThreshold;
};

struct ITradeSignalMA : ITradeSignalBase {
    QX_INTERFACE_IID(IID_ITradeSignalMA)
};
