// ITradeSystemBase: a trade system. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_ITradeSystemBase = QX_GUID("{A98D6108-5D3F-4D24-B443-808F5A94BDD0}");

struct ITradeSystemBase : IDispatch {
    QX_INTERFACE_IID(IID_ITradeSystemBase)
};
