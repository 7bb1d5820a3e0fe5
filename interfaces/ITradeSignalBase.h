// ITradeSignalBase: a trade signal of either kind. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_ITradeSignalBase = QX_GUID("{92F5DCF7-B89E-49DE-BD1D-056D454EC3FA}");

struct ITradeSignalBase : IDispatch {
    QX_INTERFACE_IID(IID_ITradeSignalBase)
};
