// IAllele: the generic allele, a base object for aggregation with no methods of its own.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IAllele = QX_GUID("{CB785683-5A27-4A4B-AC32-5440E89F6464}");
inline constexpr CLSID CLSID_Allele = QX_GUID("{BADE8404-2669-4254-8C54-91FFEC3D5B39}");

struct IAllele : IDispatch {
    QX_INTERFACE_IID(IID_IAllele)
};
