// A small server used by the runtime's tests: two classes, dual interfaces.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IToy = QX_GUID("{6A0C5C41-3E7B-4C1D-9C55-1B2E3F405161}");
inline constexpr IID IID_IToyCounter = QX_GUID("{6A0C5C42-3E7B-4C1D-9C55-1B2E3F405161}");
inline constexpr CLSID CLSID_Toy = QX_GUID("{6A0C5C43-3E7B-4C1D-9C55-1B2E3F405161}");
inline constexpr CLSID CLSID_ToyCounter = QX_GUID("{6A0C5C44-3E7B-4C1D-9C55-1B2E3F405161}");

// Dispatch ids of IToy.
enum : DISPID { DISPID_TOY_ADD = 1, DISPID_TOY_NAME = 2, DISPID_TOY_READY = 3 };

// The same operations can be reached directly or, through the ids above, by Invoke. Declaration
// order fixes the vtable layout, so server and clients must agree on it.
struct IToy : IDispatch {
    QX_INTERFACE_IID(IID_IToy)
    STDMETHOD(Add)(LONG a, LONG b, LONG* sum) PURE;
    STDMETHOD(get_Name)(BSTR* name) PURE;
    STDMETHOD(get_Ready)(VARIANT_BOOL* ready) PURE;
};

// Derives from IUnknown, not IDispatch, so there is no Invoke and callers need the vtable.
struct IToyCounter : IUnknown {
    QX_INTERFACE_IID(IID_IToyCounter)
    STDMETHOD(Increment)(LONG* value) PURE;
};
