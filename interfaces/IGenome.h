// IGenome: the genetic operations every genome offers. Containers are read at slot 5
// (IGenomeNN); Crossover hands its containers to the chromosome, which reads slot 4.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IGenome = QX_GUID("{01EE326E-E277-4EAB-8429-644E5A7E7029}");
inline constexpr CLSID CLSID_Genome = QX_GUID("{94460A15-EFCA-4440-BC2E-0202AF91CD62}");

class CArchive;
class CCOMContainer;

struct IGenome : IDispatch {
    QX_INTERFACE_IID(IID_IGenome)
    STDMETHOD(Crossover)(CCOMContainer* pParent1, CCOMContainer* pParent2, double dCrossoverRate) PURE;
    STDMETHOD(IsSame)(CCOMContainer* pOther, int* pIsSame) PURE;
    STDMETHOD(Mutate)(double dMutationRate) PURE;
    STDMETHOD(Randomize)() PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Serialize)(CArchive* pArchive) PURE;
    STDMETHOD(SetTo)(CCOMContainer* pOther) PURE;
    STDMETHOD(get_Rank)(int* pVal) PURE;
    STDMETHOD(put_Rank)(int newVal) PURE;
};
