// IART2Classifer: an adaptive-resonance classifier that sorts real-valued patterns into classes
// without supervision. Every method answers S_OK (S_FALSE/E_POINTER only for missing arguments
// where noted).
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IART2Classifer = QX_GUID("{F690502C-F02D-4BB2-9E94-F231D15C7E34}");
inline constexpr CLSID CLSID_ART2Classifer = QX_GUID("{2CB9808C-D251-46FE-89FD-8952E608B656}");
inline constexpr IID DIID__IART2ClassiferEvents = QX_GUID("{E05F4302-288A-4714-A9CB-509EB0498824}");

class CArchive;
class CFile;

struct IART2Classifer : IDispatch {
    QX_INTERFACE_IID(IID_IART2Classifer)
    // Presents one pattern of InputSize doubles: *pClass is the winning class, -1 when no class
    // accepts it, -2 before Create.
    STDMETHOD(Analyze)(int bLearning, const double* pInput, int* pClass) PURE;
    STDMETHOD(get_Vigilance)(double* pVal) PURE;
    STDMETHOD(put_Vigilance)(double newVal) PURE;
    STDMETHOD(get_Threshold)(double* pVal) PURE;
    STDMETHOD(put_Threshold)(double newVal) PURE;
    STDMETHOD(Serialize)(CArchive* pArchive) PURE;
    STDMETHOD(BinarySerialize)(CFile* pFile, int bStore, int* pSuccess) PURE;
    STDMETHOD(Create)(int nInputSize, int nPotentialPatterns) PURE;
    STDMETHOD(get_NonLinearScaling)(int* pVal) PURE;
    STDMETHOD(put_NonLinearScaling)(int newVal) PURE;
    // How many of the classes found match the last pattern with at least the ratio given.
    STDMETHOD(GetMatchCount)(double dRatioThreshold, int* pCount) PURE;
    STDMETHOD(get_MaxPatternsFound)(int* pVal) PURE;
    // The best nCount classes of the last pattern with their activations relative to the best.
    STDMETHOD(GetTopResults)(int nCount, int* pNodes, double* pRatios) PURE;
    STDMETHOD(get_InputSize)(int* pVal) PURE;
    STDMETHOD(put_InputSize)(int newVal) PURE;
    STDMETHOD(ResetWeights)() PURE;
};
