// IChromosomeNN: a chromosome of a genome. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IChromosomeNN = QX_GUID("{676E7909-CC7B-4E4E-AF0A-57A2F9038913}");

struct IChromosomeNN : IDispatch {
    QX_INTERFACE_IID(IID_IChromosomeNN)
};
