// IGenetics: the generic genetic optimiser, and the type library of the genetic server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IGenetics = QX_GUID("{AC48E6A4-65AD-47F3-97A6-E9887905AC12}");
inline constexpr CLSID CLSID_Genetics = QX_GUID("{7468435F-2703-45ED-8C95-8B4195F46E99}");
inline constexpr CLSID CLSID_GeneticNN = QX_GUID("{5E869A47-EA46-4567-80DB-84F95A6A5066}");
inline constexpr GUID LIBID_EVOLVIACOMLib = QX_GUID("{646FBEE3-FD97-4383-9718-3C5649B239AC}");

class CArchive;
class CCOMContainer;

struct IGenetics : IDispatch {
    QX_INTERFACE_IID(IID_IGenetics)
    STDMETHOD(CalculateFitness)(BOOL bUpdate) PURE;
    STDMETHOD(PerformCrossover)() PURE;
    STDMETHOD(PerformMutation)() PURE;
    STDMETHOD(Serialize)(CArchive* pArchive) PURE;
    // Reads the optimiser at slot 6 (IGeneticNN).
    STDMETHOD(SetTo)(CCOMContainer* pOther) PURE;
    STDMETHOD(get_Version)(double* pVal) PURE;
    STDMETHOD(get_dllFilePath)(BSTR* pVal) PURE;
};
