// The ART2Classifer COM object: owns one classifier and forwards every IART2Classifer method to
// it. The object has no lock of its own; it runs on its client's thread.
#pragma once

#include "interfaces/IART2Classifer.h"
#include "servers/cognitor/ART2Imp.h"
#include "servers/cognitor/CognitorDispatch.h"

class CART2Classifer : public CComEarlyBoundObject<IART2Classifer> {
public:
    CART2Classifer() = default;

    STDMETHODIMP Analyze(int bLearning, const double* pInput, int* pClass) override;
    STDMETHODIMP get_Vigilance(double* pVal) override;
    STDMETHODIMP put_Vigilance(double newVal) override;
    STDMETHODIMP get_Threshold(double* pVal) override;
    STDMETHODIMP put_Threshold(double newVal) override;
    STDMETHODIMP Serialize(CArchive* pArchive) override;
    STDMETHODIMP BinarySerialize(CFile* pFile, int bStore, int* pSuccess) override;
    STDMETHODIMP Create(int nInputSize, int nPotentialPatterns) override;
    STDMETHODIMP get_NonLinearScaling(int* pVal) override;
    STDMETHODIMP put_NonLinearScaling(int newVal) override;
    STDMETHODIMP GetMatchCount(double dRatioThreshold, int* pCount) override;
    STDMETHODIMP get_MaxPatternsFound(int* pVal) override;
    STDMETHODIMP GetTopResults(int nCount, int* pNodes, double* pRatios) override;
    STDMETHODIMP get_InputSize(int* pVal) override;
    STDMETHODIMP put_InputSize(int newVal) override;
    STDMETHODIMP ResetWeights() override;

    CART2Imp& GetClassifier() { return m_Classifier; }

private:
    CART2Imp m_Classifier;
};
