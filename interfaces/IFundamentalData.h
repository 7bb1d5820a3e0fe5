// IFundamentalData: the fundamental data object. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IFundamentalData = QX_GUID("{4FC97E97-81FF-4E9B-BED2-A58C6237B17B}");

struct IFundamentalData : IDispatch {
    QX_INTERFACE_IID(IID_IFundamentalData)
};
