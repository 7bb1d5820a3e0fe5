// IGenomeNN: one genome of the optimiser. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IGenomeNN = QX_GUID("{80642AB8-8B45-42A7-8685-07E4F88E36E9}");

struct IGenomeNN : IDispatch {
    QX_INTERFACE_IID(IID_IGenomeNN)
};
