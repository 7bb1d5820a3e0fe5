// A network data set reached through ISynaptorData for the engine's tests: the price-file data
// set behind it, its window dates, and a rebuild that writes the network's close prediction into
// the close input at the input set's position (as a rebuild does with the recomputed inputs) and
// records where it wrote.
#pragma once

#include <vector>

#include "foundation/system/tests/EngineStubs.h"
#include "servers/synaptor/tests/PriceWindowData.h"

// The object does not own the prices and is not destroyed through its reference count, so the test
// must keep both alive while a network is linked to them.
template <class T> class TFakeDataSet : public enginestubs::StubSynaptorData<> {
public:
    explicit TFakeDataSet(TPriceWindowData<T>& prices) : prices(prices)
    {
        const int entries = prices.data.m_nDataEntries;
        // The data set covers the tail of the price file. With 1000 file entries and 900 data
        // entries the first 100 dates are skipped, so that dates[i] belongs to data position i;
        // the rows behind the data keep date 0.
        const int offset = prices.file.Entries() - entries;
        dates.assign(static_cast<std::size_t>(prices.data.m_nCapacity), 0);
        std::copy(prices.file.dates.begin() + offset, prices.file.dates.end(), dates.begin());
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ISynaptorData) {
            *out = static_cast<ISynaptorData*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Only counts: the fake lives as a plain member of a fixture, so reaching 0 must not delete
    // it.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }

    STDMETHODIMP GetBaseClass(void** p) override
    {
        ++baseReads;
        *p = static_cast<void*>(&prices.data);
        return S_OK;
    }
    // The pointer stays valid for the life of the fake, because dates is sized once in the
    // constructor.
    STDMETHODIMP get_DatesPtr(LONGLONG** p) override
    {
        *p = dates.data();
        return S_OK;
    }
    STDMETHODIMP get_TimePtr(LONGLONG** p) override
    {
        *p = nullptr;
        return S_OK;
    }
    // An index outside the targets gives a null scaler but still S_OK, so callers have to test the
    // pointer.
    STDMETHODIMP get_OutputScaler(int k, void** p) override
    {
        *p = k >= 0 && k < kTrainingTargetCount ? prices.data.m_pOutputScalers[k] : nullptr;
        return S_OK;
    }
    // The string is newly allocated and, as usual for a BSTR out parameter, belongs to the caller.
    STDMETHODIMP get_Symbol(BSTR* p) override
    {
        *p = CString("SP500").AllocSysString();
        return S_OK;
    }
    STDMETHODIMP get_TrainingEntries(int* p) override
    {
        *p = prices.data.TrainingEntries;
        return S_OK;
    }
    STDMETHODIMP SaveData(LONG evaluation) override
    {
        ++saves;
        prices.data.SaveData(evaluation);
        return S_OK;
    }
    STDMETHODIMP RestoreData(LONG evaluation) override
    {
        ++restores;
        prices.data.RestoreData(evaluation);
        return S_OK;
    }
    STDMETHODIMP RebuildInput(void* inputSet, void*, const void* outputs) override
    {
        // The set is read as TNNSet<float> whatever T is, whereas the outputs are read as T; the
        // void pointers carry no check of either.
        auto* set = static_cast<TNNSet<float>*>(inputSet);
        const int p = set->Position;
        if (p >= 0 && p < prices.data.m_nCapacity)
            prices.data.m_pInputs[TrainingInputIndex(IND_CLOSE)][p] =
                static_cast<const T*>(outputs)[closeOutput];
        // A position outside the capacity writes no price but is still recorded, and the set still
        // moves on, so rebuiltAt shows each step taken.
        rebuiltAt.push_back(p);
        ++set->Position;
        return S_OK;
    }
    // Failure is reported as S_FALSE, which the SUCCEEDED macro accepts; a caller must compare
    // with S_OK to notice it.
    STDMETHODIMP GetOriginalData(int position, void* close, void* volume, void* open, void* high,
                                 void* low) override
    {
        return prices.data.GetOriginalData(position, static_cast<T*>(close), static_cast<T*>(volume),
                                           static_cast<T*>(open), static_cast<T*>(high), static_cast<T*>(low))
                   ? S_OK
                   : S_FALSE;
    }
    STDMETHODIMP GetAccumDistValue(void*, int, void* value) override
    {
        *static_cast<T*>(value) = T(0);
        return S_OK;
    }
    STDMETHODIMP GetPVTValue(void*, int, void* value) override
    {
        *static_cast<T*>(value) = T(0);
        return S_OK;
    }
    STDMETHODIMP put_LastAccumDistValue(const void* value) override
    {
        prices.data.LastAccumDistValue = *static_cast<const T*>(value);
        return S_OK;
    }
    STDMETHODIMP put_LastPVTValue(const void* value) override
    {
        prices.data.LastPVTValue = *static_cast<const T*>(value);
        return S_OK;
    }

    TPriceWindowData<T>& prices;
    std::vector<LONGLONG> dates;
    std::vector<int> rebuiltAt;
    // Index of the close among the network's outputs; 0 fits a network whose only output is the
    // close.
    int closeOutput = 0;
    ULONG refs = 1;
    int baseReads = 0;
    int saves = 0;
    int restores = 0;
};

// A container holding the data set in its data-set slot, as a security's container does.
struct TDataSetContainer {
    explicit TDataSetContainer(ISynaptorData* dataSet)
    {
        // Counts a reference on behalf of the slot before the pointer is stored there.
        dataSet->AddRef();
        c.m_pSynaptorData = dataSet;
    }
    CCOMContainer c;
};
