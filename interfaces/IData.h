// IData: the price series container. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IData = QX_GUID("{E96A18A8-B7AD-4F8F-B7CD-4C5AB0BAA7AB}");

struct IData : IDispatch {
    QX_INTERFACE_IID(IID_IData)
};
