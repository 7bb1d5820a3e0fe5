// IChromosome: the genetic operations every chromosome offers. Containers are read at slot 4
// (IChromosomeNN). S_OK on success, S_FALSE when the operation could not run or changed nothing.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IChromosome = QX_GUID("{E366F7D4-BBDC-409B-ADFE-E8C7D4085822}");
inline constexpr CLSID CLSID_Chromosome = QX_GUID("{46CBF5A9-90C2-4586-9860-F9C62F6833E8}");

class CArchive;
class CCOMContainer;

struct IChromosome : IDispatch {
    QX_INTERFACE_IID(IID_IChromosome)
    STDMETHOD(Crossover)(CCOMContainer* pParent1, CCOMContainer* pParent2, double dCrossoverRate) PURE;
    // Leaves *pIsSame alone when it is not 0 on entry.
    STDMETHOD(IsSame)(CCOMContainer* pOther, int* pIsSame) PURE;
    STDMETHOD(Mutate)(double dMutationRate) PURE;
    STDMETHOD(Randomize)() PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Serialize)(CArchive* pArchive) PURE;
    STDMETHOD(SetTo)(CCOMContainer* pOther) PURE;
};
