// What the input evaluation's tests and the showcase share: networks whose input analysis answers
// the values a test sets (in single or double precision), with their layers' weights, and an
// optimiser that hands out one network per solution, ranks them and evolves input sets or not.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"

namespace inputeval {

class EvalNet : public predgraph::Net {
public:
    STDMETHODIMP get_InputSet(int* v) override
    {
        return *v = inputSet >= 0 ? inputSet : static_cast<int>(sequence.size()), S_OK;
    }
    STDMETHODIMP get_InputNeurons(int* v) override { return *v = inputs, S_OK; }
    // One value per input of the set, in the network's precision.
    STDMETHODIMP AdvInputAnalysis(int, void* results, int mask) override
    {
        masks.Add(mask);
        if (onAnalysis) onAnalysis();
        if (failAnalysis || !results) return S_FALSE;
        int n = 0;
        get_InputSet(&n);
        for (int i = 0; i < n; ++i) {
            const double v = i < static_cast<int>(analysis.size()) ? analysis[static_cast<size_t>(i)] : 0.0;
            if (doublePrecision)
                static_cast<double*>(results)[i] = v;
            else
                static_cast<float*>(results)[i] = static_cast<float>(v);
        }
        return S_OK;
    }
    STDMETHODIMP GetLayersWeights(int layer, void* buffer, int* count) override
    {
        const std::vector<float>& w = layer == 1 ? layer1 : layer2;
        if (!count) return E_POINTER;
        if (!buffer) return *count = static_cast<int>(w.size()), S_OK;
        if (onWeights && layer == 1) onWeights();
        const int n = std::min(*count, static_cast<int>(w.size()));
        std::copy_n(w.begin(), n, static_cast<float*>(buffer));
        *count = n;
        return S_OK;
    }
    int inputSet = -1; // -1: the sequence's length
    int inputs = 10;
    std::vector<double> analysis;
    predgraph::TCallRecord<int> masks;
    std::function<void()> onAnalysis;
    std::function<void()> onWeights;
    bool failAnalysis = false;
    bool doublePrecision = false;
};

class EvalOptimizer : public predgraph::Optimizer {
public:
    ~EvalOptimizer() override
    {
        for (EvalNet* n : nets)
            n->Release();
    }
    STDMETHODIMP GetSolutionsInterface(int solution, CCOMContainer* c) override
    {
        asked.Add(solution);
        if (!c || solution < 0 || solution >= static_cast<int>(nets.size()) || missing) return E_FAIL;
        (c->m_pSynaptor = nets[static_cast<size_t>(solution)])->AddRef();
        return S_OK;
    }
    STDMETHODIMP get_OptimizeIndicators(BOOL* v) override { return *v = optimizeIndicators, S_OK; }
    // n networks of the given sequence, all trained.
    void MakeNets(int n, const std::vector<int>& sequence)
    {
        for (EvalNet* net : nets)
            net->Release();
        nets.clear();
        for (int i = 0; i < n; ++i) {
            nets.push_back(new EvalNet);
            nets.back()->AddRef();
            nets.back()->sequence = sequence;
        }
        population = n;
    }
    std::vector<EvalNet*> nets;
    BOOL optimizeIndicators = FALSE;
    bool missing = false;
};

// A container with a book and an optimiser of networks.
struct EvalEngines {
    EvalEngines()
    {
        book = new predgraph::Book;
        optimizer = new EvalOptimizer;
        book->AddRef();
        optimizer->AddRef();
        container.m_pTickerbook = book;
        container.m_pGeneticNN = optimizer;
        book->stockSymbol = "IBM";
        book->MakeDaily(60);
        optimizer->generations = 3;
    }
    ~EvalEngines() { container.ReleaseAll(); }
    EvalEngines(const EvalEngines&) = delete;
    EvalEngines& operator=(const EvalEngines&) = delete;
    CCOMContainer container;
    predgraph::Book* book;
    EvalOptimizer* optimizer;
};

} // namespace inputeval
