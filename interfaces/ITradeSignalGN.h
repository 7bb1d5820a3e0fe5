// ITradeSignalGN: the network trade signal, whose rule is a pair of small feed-forward networks.
// It adds nothing to ITradeSignalBase.
#pragma once

#include "interfaces/ITradeSignalBase.h"

inline constexpr IID IID_ITradeSignalGN = QX_GUID("{BB85B96E-7686-4FDC-AF3C-6E82FE3FEC7B}");
inline constexpr CLSID CLSID_TradeSignalGN = QX_GUID("{C257A2C9-5C51-4950-8397-66A857FF16FE}");
inline constexpr IID DIID__ITradeSignalGNEvents = QX_GUID("{C0E28F16-7173-4AF5-9244-7C31A4777E71}");

// What GetDetails writes for a network rule; the views read it in place.
struct TTradeSignalGNDetails {
    float BuyLongThreshold;
    float SellLongThreshold;
    float ShortSellThreshold;
    float CoverShortThreshold;
    float LossThreshold;
    INT GenerationsSurvived;
};

struct ITradeSignalGN : ITradeSignalBase {
    QX_INTERFACE_IID(IID_ITradeSignalGN)
};
