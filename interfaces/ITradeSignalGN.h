// ITradeSignalGN: the network trade signal. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_ITradeSignalGN = QX_GUID("{BB85B96E-7686-4FDC-AF3C-6E82FE3FEC7B}");

struct ITradeSignalGN : IDispatch {
    QX_INTERFACE_IID(IID_ITradeSignalGN)
};
