// IGeneticNN: the genetic optimiser. The members the security data object calls around a load;
// the rest arrive with its server, in their slot order around these two.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IGeneticNN = QX_GUID("{4BAE46F8-49E0-46D1-961D-1570911AB1BA}");

struct IGeneticNN : IDispatch {
    QX_INTERFACE_IID(IID_IGeneticNN)
    // Hands the data set's indicator sets to every genome again; S_FALSE when that failed.
    STDMETHOD(ResetGenomesNNSets)() PURE;
    // 1 enters the optimiser's lock, any other value leaves it.
    STDMETHOD(put_Lock)(LONG newVal) PURE;
};
