// IFetchlink: the retrieval server object. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IFetchlink = QX_GUID("{54ACF490-36EF-47BF-B8D6-2116A4BE6E48}");

struct IFetchlink : IDispatch {
    QX_INTERFACE_IID(IID_IFetchlink)
};
