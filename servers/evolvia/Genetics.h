// The generic genetic classes: base objects that exist to be aggregated. Their methods do
// nothing and answer S_OK; only IGenetics::dllFilePath answers the server's path.
#pragma once

#include "interfaces/IAllele.h"
#include "interfaces/IChromosome.h"
#include "interfaces/IGenetics.h"
#include "interfaces/IGenome.h"
#include "servers/evolvia/EvolviaObject.h"

class CGenetics : public CEvolviaObject<IID_IGenetics, IGenetics> {
public:
    STDMETHODIMP CalculateFitness(BOOL) override { return S_OK; }
    STDMETHODIMP PerformCrossover() override { return S_OK; }
    STDMETHODIMP PerformMutation() override { return S_OK; }
    STDMETHODIMP Serialize(CArchive*) override { return S_OK; }
    STDMETHODIMP SetTo(CCOMContainer*) override { return S_OK; }
    STDMETHODIMP get_Version(double*) override { return S_OK; }
    STDMETHODIMP get_dllFilePath(BSTR* pVal) override;
};

// The genetic operations that genomes and chromosomes share, with no effect.
template <const IID& Iid, class Interface>
class TNoGeneticOperations : public CEvolviaObject<Iid, Interface> {
public:
    STDMETHODIMP Crossover(CCOMContainer*, CCOMContainer*, double) override { return S_OK; }
    STDMETHODIMP IsSame(CCOMContainer*, int*) override { return S_OK; }
    STDMETHODIMP Mutate(double) override { return S_OK; }
    STDMETHODIMP Randomize() override { return S_OK; }
    STDMETHODIMP Reset() override { return S_OK; }
    STDMETHODIMP Serialize(CArchive*) override { return S_OK; }
    STDMETHODIMP SetTo(CCOMContainer*) override { return S_OK; }
};

class CGenome : public TNoGeneticOperations<IID_IGenome, IGenome> {
public:
    STDMETHODIMP get_Rank(int*) override { return S_OK; }
    STDMETHODIMP put_Rank(int) override { return S_OK; }
};

class CChromosome : public TNoGeneticOperations<IID_IChromosome, IChromosome> {};

class CAllele : public CEvolviaObject<IID_IAllele, IAllele> {};

// The full path of the server's file as a new BSTR; E_POINTER for a null pointer.
HRESULT GetEvolviaFilePath(BSTR* pVal);

// The creator of a class that exists only inside an outer object. There is no aggregation, so
// a creation without an outer object fails with E_FAIL and one with an outer object is refused.
HRESULT CreateAggregatedOnly(CComServerModule* module, IUnknown* outer, REFIID iid, void** out);
