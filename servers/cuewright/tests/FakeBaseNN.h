// A counting stand-in for the base network, served from the in-process factory table. Its
// outputs follow from its inputs and its one weight, so a test can script the value of every bar:
// a network of 32 inputs (feature) answers (w * x0, 0.5, 0.5) for input x0; one of 21 inputs
// (decision) reads u = its first input (the newest bar's first cached feature value) and answers
// (max(0, -u), 0, max(0, u)), which scores to u.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/Archive.h"
#include "platform/core/ComModule.h"
#include "servers/cuewright/TradeSignalGNImp.h"

namespace gntest {

struct FakeNetworkCounters {
    std::atomic<int> featureRuns{0};
    std::atomic<int> decisionRuns{0};
    std::atomic<int> creates{0};
    std::atomic<int> created{0};
    // Scripted failures.
    std::atomic<bool> failAnalyze{false};
    std::atomic<bool> failMutate{false};
    std::atomic<bool> failShapeQuery{false};
    // A shape every new network reports for its inputs instead of its own (0: its own).
    std::atomic<int> reportedInputs{0};
    std::atomic<int> mutated{0};
    // A fake reads and writes this many ints as its archive.
    void Reset()
    {
        featureRuns = decisionRuns = creates = created = 0;
        failAnalyze = failMutate = failShapeQuery = false;
        reportedInputs = 0;
        mutated = 0;
    }
};

inline FakeNetworkCounters& Counters()
{
    static FakeNetworkCounters counters;
    return counters;
}

class FakeBaseNN : public enginestubs::StubBaseNN<CComObjectBase<IBaseNN>> {
public:
    FakeBaseNN() : m_Weight(1.0f + 0.25f * static_cast<float>(Counters().created++)) {}

    STDMETHODIMP Create(int type, int inputs, const int* hidden, int outputs, int layers, int* ok) override
    {
        ++Counters().creates;
        m_Type = type;
        m_Inputs = inputs;
        m_Hidden[0] = hidden ? hidden[0] : 0;
        m_Hidden[1] = hidden ? hidden[1] : 0;
        m_Outputs = outputs;
        m_Layers = layers;
        *ok = 1;
        return S_OK;
    }
    STDMETHODIMP CreateType(int type, int* ok) override
    {
        m_Type = type;
        *ok = 1;
        return S_OK;
    }
    STDMETHODIMP put_UseDynamicWeightInit(int) override { return S_OK; }
    STDMETHODIMP SetFWeightInitRange(float, float) override { return S_OK; }
    STDMETHODIMP RandomizeWeights(int) override
    {
        ++m_Randomized;
        return S_OK;
    }
    STDMETHODIMP AnalyzeF(int, int, const float* in, float* out, const float*) override
    {
        if (Counters().failAnalyze) return E_FAIL;
        if (!in || !out) return E_POINTER;
        if (m_Inputs == kGNFeatureInputs) {
            ++Counters().featureRuns;
            out[0] = m_Weight * in[0];
            out[1] = out[2] = 0.5f;
        } else {
            ++Counters().decisionRuns;
            const float u = in[0];
            out[0] = std::max(0.0f, -u);
            out[1] = 0;
            out[2] = std::max(0.0f, u);
        }
        return S_OK;
    }
    STDMETHODIMP get_InputNeurons(int* v) override
    {
        if (Counters().failShapeQuery) return E_FAIL;
        *v = Counters().reportedInputs ? Counters().reportedInputs.load() : m_Inputs;
        return S_OK;
    }
    STDMETHODIMP get_OutputNeurons(int* v) override
    {
        *v = m_Outputs;
        return S_OK;
    }
    STDMETHODIMP get_HiddenNeurons(int i, int* v) override
    {
        *v = m_Hidden[std::clamp(i, 0, 1)];
        return S_OK;
    }
    STDMETHODIMP get_Layers(int* v) override
    {
        *v = m_Layers;
        return S_OK;
    }
    STDMETHODIMP Mutate(TNNMutationParams*, int* changed) override
    {
        if (Counters().failMutate) return E_FAIL;
        *changed = Counters().mutated;
        return S_OK;
    }
    STDMETHODIMP Crossover(IBaseNN* const* a, IBaseNN* const* b, double) override
    {
        if (!a || !b || !*a || !*b) return S_FALSE;
        m_Weight = (Of(a)->m_Weight + Of(b)->m_Weight) / 2;
        return S_OK;
    }
    STDMETHODIMP CrossoverWith(IBaseNN* const* a, IBaseNN* const* b, double rate, CRandomGenerator*) override
    {
        return Crossover(a, b, rate);
    }
    STDMETHODIMP IsSame(IBaseNN* const* other, int* same) override
    {
        *same = 0;
        if (!other || !*other) return S_FALSE;
        *same = Of(other)->m_Weight == m_Weight ? 1 : 0;
        return S_OK;
    }
    STDMETHODIMP SetTo(IBaseNN* const* other) override
    {
        if (!other || !*other) return S_FALSE;
        m_Weight = Of(other)->m_Weight;
        return S_OK;
    }
    // The archive: the weight and the shape.
    STDMETHODIMP Serialize(CArchive* ar) override
    {
        if (ar->IsStoring()) {
            *ar << m_Weight << m_Inputs << m_Hidden[0] << m_Outputs << m_Layers;
        } else {
            *ar >> m_Weight >> m_Inputs >> m_Hidden[0] >> m_Outputs >> m_Layers;
        }
        return S_OK;
    }

    float m_Weight;
    int m_Randomized = 0;
    int m_Type = 0, m_Inputs = 0, m_Hidden[2] = {}, m_Outputs = 0, m_Layers = 0;

private:
    static FakeBaseNN* Of(IBaseNN* const* slot) { return static_cast<FakeBaseNN*>(*slot); }
};

inline FakeBaseNN* Fake(IBaseNN* network)
{
    return static_cast<FakeBaseNN*>(network);
}

// A factory that refuses every creation with a code.
class FailingFactory : public CComObjectBase<IClassFactory> {
public:
    explicit FailingFactory(HRESULT hr) : m_Hr(hr) {}
    STDMETHODIMP CreateInstance(IUnknown*, REFIID, void** out) override
    {
        if (out) *out = nullptr;
        return m_Hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    HRESULT m_Hr;
};

// Serves the base network from the given factory while it lives.
class NetworkFactoryScope {
public:
    explicit NetworkFactoryScope(IClassFactory* factory)
    {
        Counters().Reset();
        factory->AddRef();
        EXPECT_EQ(RegisterInprocFactory(CLSID_BaseNN, factory), S_OK);
        factory->Release();
    }
    NetworkFactoryScope() : NetworkFactoryScope(new CComClassFactoryT<FakeBaseNN>()) {}
    ~NetworkFactoryScope() { RevokeInprocFactory(CLSID_BaseNN); }
    NetworkFactoryScope(const NetworkFactoryScope&) = delete;
    NetworkFactoryScope& operator=(const NetworkFactoryScope&) = delete;
};

} // namespace gntest
