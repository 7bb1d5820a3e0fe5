// The out-value pattern of this server's objects.
#pragma once

#include "platform/core/ComModule.h"

// Writes an out-value; E_POINTER for a missing one.
template <class V, class W> HRESULT GiveValue(V* out, W value)
{
    if (!out) return E_POINTER;
    *out = static_cast<V>(value);
    return S_OK;
}
