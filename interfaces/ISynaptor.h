// ISynaptor: the network of a genome. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_ISynaptor = QX_GUID("{1B313D37-2D2D-4D1A-95EC-C314E7C05890}");

struct ISynaptor : IDispatch {
    QX_INTERFACE_IID(IID_ISynaptor)
};
