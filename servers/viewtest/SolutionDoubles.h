// Engine stand-ins for the views of one solution: a network and a genome with the figures a test
// sets, an optimiser that hands them out by solution index and records the evaluations asked of
// it, and a security data object with input closes.
#pragma once

#include <vector>

#include "foundation/system/COMContainer.h"
#include "interfaces/IGenomeNN.h"
#include "platform/core/Time.h"
#include "servers/viewtest/EngineDoubles.h"

namespace viewtest {

// A network whose getters answer straight from public fields, so a figure assigned to a field
// shows at the next read.
class SolutionNet : public enginestubs::StubSynaptor<CComObjectBase<ISynaptor>> {
public:
    STDMETHODIMP get_TrainCount(int* v) override { return *v = trainCount, S_OK; }
    STDMETHODIMP get_InputNeurons(int* v) override { return *v = inputNeurons, S_OK; }
    STDMETHODIMP get_InputSet(int* v) override { return *v = inputSet, S_OK; }
    STDMETHODIMP GetHiddenNeurons(int, int* v) override { return *v = hidden, S_OK; }
    STDMETHODIMP get_ValueDeviationAvg(double* v) override { return *v = valueDeviation, S_OK; }
    STDMETHODIMP get_EvalCorrelationCoef(double* v) override { return *v = correlation, S_OK; }
    STDMETHODIMP get_EvalError(void* v) override { return Put(v, evalError); }
    STDMETHODIMP get_EvalErrorMax(void* v) override { return Put(v, evalErrorMax); }
    STDMETHODIMP get_EvalErrorMin(void* v) override { return Put(v, evalErrorMin); }
    STDMETHODIMP get_TestError(void* v) override { return Put(v, testError); }
    STDMETHODIMP get_TestErrorMax(void* v) override { return Put(v, testErrorMax); }
    STDMETHODIMP get_HighError(void* v) override { return Put(v, highError); }
    int trainCount = 40, inputNeurons = 20, inputSet = 2, hidden = 7;
    double valueDeviation = 2.0, correlation = 0.75;
    float evalError = 0.0125f, evalErrorMax = 0.25f, evalErrorMin = 0.005f;
    float testError = 0.02f, testErrorMax = 0.5f, highError = 0.3f;

private:
    // The error getters take an untyped pointer and a float is written through it, so the caller
    // must pass the address of a float; in a double only four of the eight bytes would be set.
    static HRESULT Put(void* out, float value)
    {
        *static_cast<float*>(out) = value;
        return S_OK;
    }
};

// Pairs a survival count with a network. The network pointer is borrowed: no reference is taken
// here, so whoever made the genome must keep the network alive for as long as the genome may hand
// it out.
class SolutionGenome : public enginestubs::StubGenomeNN<CComObjectBase<IGenomeNN>> {
public:
    explicit SolutionGenome(SolutionNet* n) : net(n) {}
    STDMETHODIMP get_GenerationsSurvived(int* v) override { return *v = survived, S_OK; }
    STDMETHODIMP get_NetsInterface(CCOMContainer* c) override
    {
        // Fails before the slot is touched. On success a reference is added on behalf of the
        // container, which has to be released with it.
        if (!c || !net) return E_POINTER;
        (c->m_pSynaptor = net)->AddRef();
        return S_OK;
    }
    int survived = 3;
    SolutionNet* net;
};

// The optimiser with `population` solutions, each its own network and genome.
class SolutionsOptimizer : public GeneticNN {
public:
    // Makes ten network and genome pairs, the same number as the default `population`. Changing
    // `population` later adds or removes no pair, since the lookups check against the vectors'
    // sizes. The AddRef calls are the optimiser's own references.
    SolutionsOptimizer()
    {
        for (int i = 0; i < 10; ++i) {
            nets.push_back(new SolutionNet);
            nets.back()->AddRef();
            genomes.push_back(new SolutionGenome(nets.back()));
            genomes.back()->AddRef();
        }
    }
    ~SolutionsOptimizer() override
    {
        // Genomes go before the networks they point to. Only the optimiser's references are
        // dropped here, so an object still held by a container lives on until that is released.
        for (SolutionGenome* g : genomes)
            g->Release();
        for (SolutionNet* n : nets)
            n->Release();
    }
    STDMETHODIMP GetSolutionsInterface(int i, CCOMContainer* c) override
    {
        // Valid indexes are 0 to 9 with the ten pairs made above. Any other index, a null
        // container or `missing` gives E_FAIL and leaves the slot as it was.
        if (!c || i < 0 || i >= static_cast<int>(nets.size()) || missing) return E_FAIL;
        (c->m_pSynaptor = nets[i])->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetGenomesInterface(int i, CCOMContainer* c) override
    {
        if (!c || i < 0 || i >= static_cast<int>(genomes.size()) || missing) return E_FAIL;
        (c->m_pGenomeNN = genomes[i])->AddRef();
        return S_OK;
    }
    // Evaluates nothing: the index is noted in call order, repeats included and with no range
    // check, and the second argument is dropped.
    STDMETHODIMP EvaluateSolution(int i, int) override
    {
        evaluations.push_back(i);
        return S_OK;
    }
    std::vector<SolutionNet*> nets;
    std::vector<SolutionGenome*> genomes;
    std::vector<int> evaluations;
    // When set, both lookups fail for every index; EvaluateSolution goes on recording.
    bool missing = false;
};

// The security data with the input closes the optimiser evaluates.
class InputBook : public Tickerbook {
public:
    // Hands out the vector's own storage, so the pointer holds only until `inputCloses` is resized
    // or reassigned. An empty series gives null and still S_OK, so a caller has to test the
    // pointer.
    STDMETHODIMP get_InputClosePtr(void** p) override
    {
        *p = inputCloses.empty() ? nullptr : inputCloses.data();
        return S_OK;
    }
    std::vector<float> inputCloses;
};

} // namespace viewtest
