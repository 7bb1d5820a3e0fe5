/*
 * Puts a COM face on the embedded classifier, whose weights and last ranking persist between
 * calls. An HRESULT here reports bad pointers, while the classifier's own outcome travels through
 * the out parameters. Create or a successful load has to come before Analyze can give a class.
 */
#include "servers/cognitor/ART2Classifer.h"

#include "platform/module/ModuleState.h"

STDMETHODIMP CART2Classifer::Analyze(int bLearning, const double* pInput, int* pClass)
{
    // Past this check the call returns S_OK; *pClass itself tells a pattern index from the codes
    // for a classifier not created or an input without a class.
    if (!pClass || !pInput) return E_POINTER;
    *pClass = m_Classifier.Analyze(bLearning, pInput);
    return S_OK;
}

STDMETHODIMP CART2Classifer::get_Vigilance(double* pVal)
{
    return GiveValue(pVal, m_Classifier.GetVigilance());
}

STDMETHODIMP CART2Classifer::put_Vigilance(double newVal)
{
    m_Classifier.SetVigilance(newVal);
    return S_OK;
}

STDMETHODIMP CART2Classifer::get_Threshold(double* pVal)
{
    return GiveValue(pVal, m_Classifier.GetThreshold());
}

STDMETHODIMP CART2Classifer::put_Threshold(double newVal)
{
    m_Classifier.SetThreshold(newVal);
    return S_OK;
}

// Archive errors reach the caller, which names the section that failed.
STDMETHODIMP CART2Classifer::Serialize(CArchive* pArchive)
{
    if (!pArchive) return E_POINTER;
    // Makes this module's MFC state current until the method returns, as the archive code runs on
    // behalf of a caller from another module.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_Classifier.Serialize(*pArchive);
    return S_OK;
}

STDMETHODIMP CART2Classifer::BinarySerialize(CFile* pFile, int bStore, int* pSuccess)
{
    // Unlike Serialize, a failed read or write comes back as FALSE in *pSuccess, with S_OK as the
    // result.
    if (!pFile || !pSuccess) return E_POINTER;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    *pSuccess = m_Classifier.BinarySerialize(*pFile, bStore);
    return S_OK;
}

STDMETHODIMP CART2Classifer::Create(int nInputSize, int nPotentialPatterns)
{
    m_Classifier.Create(nInputSize, nPotentialPatterns);
    return S_OK;
}

STDMETHODIMP CART2Classifer::get_NonLinearScaling(int* pVal)
{
    return GiveValue(pVal, m_Classifier.GetNonLinearScaling());
}

STDMETHODIMP CART2Classifer::put_NonLinearScaling(int newVal)
{
    m_Classifier.SetNonLinearScaling(newVal);
    return S_OK;
}

STDMETHODIMP CART2Classifer::GetMatchCount(double dRatioThreshold, int* pCount)
{
    if (!pCount) return E_POINTER;
    *pCount = m_Classifier.GetMatchCount(dRatioThreshold);
    return S_OK;
}

STDMETHODIMP CART2Classifer::get_MaxPatternsFound(int* pVal)
{
    return GiveValue(pVal, m_Classifier.GetMaxPatternsFound());
}

STDMETHODIMP CART2Classifer::GetTopResults(int nCount, int* pNodes, double* pRatios)
{
    if (!pNodes || !pRatios) return E_POINTER;
    // Entries past the number of patterns found are not written, so a caller should preset both
    // arrays.
    m_Classifier.GetTopResults(nCount, pNodes, pRatios);
    return S_OK;
}

STDMETHODIMP CART2Classifer::get_InputSize(int* pVal)
{
    return GiveValue(pVal, m_Classifier.GetInputSize());
}

STDMETHODIMP CART2Classifer::put_InputSize(int newVal)
{
    // A changed size rebuilds the classifier with the same pattern capacity and drops what it
    // learned; an equal size changes nothing.
    m_Classifier.SetInputSize(newVal);
    return S_OK;
}

STDMETHODIMP CART2Classifer::ResetWeights()
{
    m_Classifier.ResetWeights();
    return S_OK;
}
