// IGeneticNN: the genetic optimiser. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IGeneticNN = QX_GUID("{4BAE46F8-49E0-46D1-961D-1570911AB1BA}");

struct IGeneticNN : IDispatch {
    QX_INTERFACE_IID(IID_IGeneticNN)
};
