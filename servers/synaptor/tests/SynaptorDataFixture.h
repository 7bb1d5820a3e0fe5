// A security with synthetic prices for the network data set's tests, and the container and input
// set a data set is initialised with.
#pragma once

#include <cmath>
#include <future>
#include <vector>

#include "foundation/analysis/MovingAverages.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/trading/TTupleInfo.h"
#include "servers/synaptor/SynaptorData.h"

namespace synaptordatatest {

// A security with synthetic prices: the full series, the window copies the security would have
// scaled, and an optional gate that holds get_Entries until the test opens it.
class FakeSecurity : public enginestubs::StubTickerbook<> {
public:
    // Open stays within 0.5 of the close while high and low lie at least 1 away, so each bar is
    // ordered low, open or close, high. The two counts are not checked against each other: a
    // caller may ask for more entries than there are original prices, as the failed
    // re-initialisation test does with 600 and 700.
    FakeSecurity(int original, int entries, bool withVolume, float level = 100)
        : original(original), entries(entries)
    {
        for (int i = 0; i < original; ++i) {
            const float c = level + 10 * std::sin(i * 0.05f) + 0.03f * i + 2 * std::sin(i * 0.7f);
            close.push_back(c);
            open.push_back(c - 0.5f * std::sin(i * 1.3f));
            high.push_back(c + 1.0f + 0.5f * std::fabs(std::sin(i * 0.9f)));
            low.push_back(c - 1.0f - 0.5f * std::fabs(std::cos(i * 1.1f)));
            if (withVolume) volume.push_back(100000 + 20000 * std::sin(i * 0.3f));
            dates.push_back(1000 + i);
        }
        // Runs from 0.1 up to just below 0.9, so it cannot be mistaken for a raw price. With 750
        // entries, element 3 is 0.1 + 2.4 / 750 = 0.1032.
        for (int i = 0; i < entries; ++i)
            scaledClose.push_back(0.1f + 0.8f * i / entries);
    }
    STDMETHODIMP QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Only counts and never deletes, because the tests keep the security on the stack. The count
    // starts at 1, so a security held by one Container shows 2.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP get_Entries(int* p) override
    {
        ++entryReads;
        // The promise tells the test that the call has arrived before the gate blocks it. A
        // promise can be set only once, so a gated security allows a single read of its entries; a
        // second one would throw.
        if (gate) {
            entered.set_value();
            gate->wait();
        }
        *p = entries;
        return S_OK;
    }
    STDMETHODIMP get_OriginalEntries(int* p) override
    {
        *p = original;
        return S_OK;
    }
    STDMETHODIMP get_OriginalClosePtr(void** p) override { return Give(close, p); }
    STDMETHODIMP get_OriginalOpenPtr(void** p) override { return Give(open, p); }
    STDMETHODIMP get_OriginalHighPtr(void** p) override { return Give(high, p); }
    STDMETHODIMP get_OriginalLowPtr(void** p) override { return Give(low, p); }
    STDMETHODIMP get_OriginalVolumePtr(void** p) override { return Give(volume, p); }
    STDMETHODIMP get_InputClose(void** p) override { return Give(scaledClose, p); }
    STDMETHODIMP get_OutputClose(void** p) override { return Give(scaledClose, p); }
    STDMETHODIMP get_InputOpen(void** p) override { return Give({}, p); }
    STDMETHODIMP get_InputHigh(void** p) override { return Give({}, p); }
    STDMETHODIMP get_InputLow(void** p) override { return Give({}, p); }
    STDMETHODIMP get_InputVolume(void** p) override { return Give({}, p); }
    STDMETHODIMP get_OutputOpen(void** p) override { return Give({}, p); }
    STDMETHODIMP get_OutputHigh(void** p) override { return Give({}, p); }
    STDMETHODIMP get_OutputLow(void** p) override { return Give({}, p); }
    STDMETHODIMP get_OutputVolume(void** p) override { return Give({}, p); }
    STDMETHODIMP get_OriginalDatesPtr(LONGLONG** p) override
    {
        *p = dates.data();
        return S_OK;
    }
    STDMETHODIMP get_OriginalTimePtr(LONGLONG** p) override
    {
        *p = nullptr;
        return S_OK;
    }

    int original;
    int entries;
    std::vector<float> close, open, high, low, volume, scaledClose;
    std::vector<LONGLONG> dates;
    ULONG refs = 1;
    int entryReads = 0;
    std::shared_future<void>* gate = nullptr;
    std::promise<void> entered;

private:
    // An empty vector is reported as a null pointer with S_OK, which is how a column the security
    // does not have looks to the caller. Other pointers refer to the vector's own storage and hold
    // only while the security lives and the vector is not resized.
    static HRESULT Give(const std::vector<float>& v, void** p)
    {
        *p = v.empty() ? nullptr : const_cast<float*>(v.data());
        return S_OK;
    }
};

struct Container {
    explicit Container(FakeSecurity& security)
    {
        // The container stores a raw pointer, so the reference that goes with it is taken here.
        security.AddRef();
        c.m_pTickerbook = &security;
    }
    CCOMContainer c;
};

// The averages and periods every test set is built with.
inline void SetTestParameters(TNNSet<float>& set)
{
    set.MA1Type = kMovingAvgExponential;
    set.MA1Period = 10;
    set.MA2Type = kMovingAvgSimple;
    set.MA2Period = 30;
    set.SmoothingType = kMovingAvgWeighted;
    set.SmoothingPeriod = 5;
    set.BBPeriod = 20;
    set.SDPeriod = 20;
}

// Hands the data set raw pointers to its own two indicator sets, so it has to outlive every use of
// them and must not be copied or moved. Only the input set receives the test parameters.
template <class T> struct ReadySet {
    ReadySet(FakeSecurity& security, TSynaptorDataImp<T>& data) : container(security)
    {
        SetTestParameters(set);
        data.m_pInputSet = &set;
        data.m_pOutputSet = &outputSet;
    }
    TNNSet<float> set;
    TNNSet<float> outputSet;
    Container container;
};

// The position in this table is the row in m_pInputs and the number of the scaling record: row 7
// is code 49, row 13 code 81 and row 16 code 115. Tests that index rows directly depend on this
// order.
inline constexpr int kComputedCodes[kComputedInputCount] = {1,  11, 13, 19, 26, 27, 48, 49, 55,
                                                            46, 44, 45, 76, 81, 85, 89, 115};
} // namespace synaptordatatest
