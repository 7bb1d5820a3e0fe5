// ITradeSignalMA: the moving-average trade signal. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_ITradeSignalMA = QX_GUID("{BBB815BD-32B4-43F3-8224-D6C86E4DD567}");

struct ITradeSignalMA : IDispatch {
    QX_INTERFACE_IID(IID_ITradeSignalMA)
};
