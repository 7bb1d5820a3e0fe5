// What the prediction graph's tests share: a security data object with times, volumes, an
// intraday interval and an original-data offset; a network data set with its test entries and
// prediction offset; a genetic optimiser whose solutions predict value(solution, slot), whose
// results a test may hold on a hook, with its best-solution count, sorter and fitness
// calculation; daily bars on weekdays; and the local time zone set for a test's span. The
// showcase's prediction graph page uses them too.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/base/TSorter.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "interfaces/IGenetics.h"
#include "platform/core/Time.h"
#include "servers/viewtest/PriceBookDouble.h"

namespace predgraph {

class ScopedLocalZone {
public:
    explicit ScopedLocalZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedLocalZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedLocalZone(const ScopedLocalZone&) = delete;
    ScopedLocalZone& operator=(const ScopedLocalZone&) = delete;

private:
    std::optional<std::string> m_old;
};

class Book : public viewtest::PriceBook {
public:
    STDMETHODIMP get_IntradayInterval(INT* v) override { return *v = interval, S_OK; }
    STDMETHODIMP get_OriginalDataOffset(int* v) override { return *v = offset, S_OK; }
    STDMETHODIMP get_IndicatorSetCount(LONG, int* v) override { return *v = indicatorSetCount, S_OK; }
    STDMETHODIMP get_LastDate(LONGLONG* v) override { return *v = dates.empty() ? 0 : dates.back(), S_OK; }
    // count daily bars closing at 16:00 on weekdays from Monday 2 January 2023; closes rise by 1
    // from 100, highs and lows 2 around them, opens 0.5 below; volumes 1000 + 10 i.
    void MakeDaily(int count, bool withVolume = true, bool withOpen = true)
    {
        close.clear(), open.clear(), high.clear(), low.clear(), dates.clear(), volume.clear();
        CTime day(2023, 1, 2, 16, 0, 0);
        for (int i = 0; i < count; ++i) {
            while (day.GetDayOfWeek() == 1 || day.GetDayOfWeek() == 7)
                day += CTimeSpan(1, 0, 0, 0);
            const float c = 100.0f + static_cast<float>(i);
            close.push_back(c);
            high.push_back(c + 2);
            low.push_back(c - 2);
            if (withOpen) open.push_back(c - 0.5f);
            if (withVolume) volume.push_back(1000.0f + 10.0f * static_cast<float>(i));
            dates.push_back(day.GetTime());
            day += CTimeSpan(1, 0, 0, 0);
        }
        entries = count;
    }
    STDMETHODIMP GetNNDataPtr(CCOMContainer* c) override
    {
        if (!c || !networks) return E_FAIL;
        (c->m_pSynaptorData = networks)->AddRef();
        return S_OK;
    }
    INT interval = 0;
    int offset = 0;
    int indicatorSetCount = 3;
    ISynaptorData* networks = nullptr;
};

// One solution's network for the error correlation chart: its outputs for the last entries are
// output(i) of the n asked, and a hook holds a run.
class Net : public enginestubs::StubSynaptor<CComObjectBase<ISynaptor>> {
public:
    STDMETHODIMP get_TrainCount(int* v) override { return *v = trainCount, S_OK; }
    STDMETHODIMP GetResults(TPredSysNNResults* r) override
    {
        if (onResults) onResults();
        if (fail || !r || !r->pValues[0]) return S_FALSE;
        for (int i = 0; i < r->nHistory && i < r->nCapacity; ++i)
            static_cast<float*>(r->pValues[0])[i] = output(i, r->nHistory);
        return S_OK;
    }
    STDMETHODIMP GetHiddenNeurons(int, int* v) override { return *v = hidden, S_OK; }
    STDMETHODIMP get_OutputNeurons(int* v) override { return *v = outputs, S_OK; }
    STDMETHODIMP GetLayersNumWeights(int layer, int* v) override
    {
        return *v = static_cast<int>(layer == 1 ? layer1.size() : layer2.size()), S_OK;
    }
    STDMETHODIMP get_BestPass(int* v) override { return *v = bestPass, S_OK; }
    STDMETHODIMP get_InputSet(int* v) override { return *v = static_cast<int>(sequence.size()), S_OK; }
    STDMETHODIMP GetInputSequence(int n, int* codes) override
    {
        for (int i = 0; i < n && i < static_cast<int>(sequence.size()); ++i)
            codes[i] = sequence[static_cast<size_t>(i)];
        return S_OK;
    }
    // The network's inputs as descriptors, oldest first.
    std::vector<int> sequence = {5, 7, 9};
    std::function<float(int i, int n)> output = [](int i, int) { return static_cast<float>(i); };
    std::function<void()> onResults;
    int trainCount = 10;
    bool fail = false;
    int hidden = 10, outputs = 1, bestPass = 3;
    std::vector<float> layer1 = std::vector<float>(120, 0.5f), layer2 = std::vector<float>(10, 0.25f);
};

// What a fake records of its calls: the views' workers call it beside the test's own thread, so
// every add and every look is taken under a lock.
template <class T> class TCallRecord {
public:
    void Add(const T& v)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_items.push_back(v);
    }
    std::vector<T> Items() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_items;
    }
    T Last() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_items.empty() ? T{} : m_items.back();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_items.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<T> m_items;
};

class Networks : public enginestubs::StubSynaptorData<CComObjectBase<ISynaptorData>> {
public:
    STDMETHODIMP get_TestEntries(int* v) override { return *v = testEntries, S_OK; }
    STDMETHODIMP get_EvalEntries(int* v) override { return *v = evalEntries, S_OK; }
    STDMETHODIMP get_PredictionOffset(int* v) override { return *v = predictionOffset, S_OK; }
    int testEntries = 20;
    int evalEntries = 30;
    int predictionOffset = 0;
};

class Optimizer;

// The optimiser's IGenetics side: its references are the optimiser's.
class Genetics : public IGenetics {
public:
    explicit Genetics(Optimizer& owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP CalculateFitness(BOOL) override { return ++fitnessCalculations, S_OK; }
    STDMETHODIMP PerformCrossover() override { return E_NOTIMPL; }
    STDMETHODIMP PerformMutation() override { return E_NOTIMPL; }
    STDMETHODIMP Serialize(CArchive*) override { return E_NOTIMPL; }
    STDMETHODIMP SetTo(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Version(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_dllFilePath(BSTR*) override { return E_NOTIMPL; }
    std::atomic<int> fitnessCalculations{0};

private:
    Optimizer& m_owner;
};

class Optimizer : public viewtest::GeneticNN {
public:
    Optimizer() : genetics(*this) {}
    STDMETHODIMP GetSolutionsResults(TSolutionResultsRequest* request) override
    {
        ++resultCalls;
        if (onResults) onResults(request->nSolution);
        if (fail) return S_FALSE;
        TPredSysNNResults& r = request->Results;
        const int history = delivered >= 0 ? delivered : r.nHistory;
        for (int j = 0; j < history + r.nFuture && j < r.nCapacity; ++j) {
            static_cast<float*>(r.pValues[0])[j] = value(request->nSolution, j);
            if (volumes) static_cast<float*>(r.pValues[1])[j] = volume(request->nSolution, j);
        }
        if (r.pHistoryOut) *r.pHistoryOut = history;
        if (r.pFlagsOut) *r.pFlagsOut = volumes ? 2 : 0;
        request->nValid = 1;
        return S_OK;
    }
    STDMETHODIMP get_NumberOfBestSolutions(int* v) override { return *v = bestCount, S_OK; }
    STDMETHODIMP get_BestSolutionCount(int* v) override { return *v = bestCount, S_OK; }
    // The period lists of the histograms: as many as the caller holds.
    STDMETHODIMP GetSolutionsInputPeriods(BOOL, int** out, int capacity) override
    {
        return List(out, capacity);
    }
    STDMETHODIMP GetSolutionsPredictionPeriods(BOOL, int** out, int capacity) override
    {
        return List(out, capacity);
    }
    STDMETHODIMP GetSolutionsEpochPeriods(BOOL, int** out, int capacity) override
    {
        return List(out, capacity);
    }
    HRESULT List(int** out, int capacity)
    {
        if (!out || !*out) return E_POINTER;
        ++listCalls;
        std::copy_n(periods.begin(),
                    std::min<size_t>(periods.size(), static_cast<size_t>(std::max(capacity, 0))), *out);
        return S_OK;
    }
    STDMETHODIMP get_Sorter(TSorter<double>** v) override { return *v = &sorter, S_OK; }
    STDMETHODIMP get_NNsData(CCOMContainer* c) override
    {
        if (!c || !networks) return E_FAIL;
        (c->m_pSynaptorData = networks)->AddRef();
        return S_OK;
    }
    // The layer's weights of the one network: the count without a buffer, else as many as fit.
    STDMETHODIMP GetSolutionsWeights(int, int layer, float** weights, int* total) override
    {
        if (!net || !total) return E_POINTER;
        const std::vector<float>& w =
            layer == 1 ? static_cast<Net*>(net)->layer1 : static_cast<Net*>(net)->layer2;
        if (!weights || !*weights) return *total = static_cast<int>(w.size()), S_OK;
        const int n = std::min(*total, static_cast<int>(w.size()));
        std::copy_n(w.begin(), n, *weights);
        *total = n;
        return S_OK;
    }
    STDMETHODIMP GetSolutionsInterface(int solution, CCOMContainer* c) override
    {
        asked.Add(solution);
        if (!c || !net) return E_FAIL;
        (c->m_pSynaptor = net)->AddRef();
        return S_OK;
    }
    void* QueryExtraInterface(REFIID iid) override
    {
        return iid == IID_IGenetics && withGenetics ? static_cast<IGenetics*>(&genetics) : nullptr;
    }
    // The sorter's order: entry i names solution order[i].
    void SetOrder(const std::vector<int>& order)
    {
        sorter.SetSize(static_cast<int>(order.size()));
        for (size_t i = 0; i < order.size(); ++i)
            sorter[static_cast<int>(i)].m_nIndex = order[i];
    }

    std::function<float(int solution, int slot)> value = [](int s, int j) {
        return 100.0f + static_cast<float>(s) + 0.1f * static_cast<float>(j);
    };
    std::function<float(int solution, int slot)> volume = [](int, int) { return 1500.0f; };
    std::function<void(int solution)> onResults;
    bool volumes = true;
    bool fail = false;
    bool withGenetics = true;
    int delivered = -1; // history values answered; -1: as asked
    int bestCount = 5;
    std::vector<int> periods;
    int listCalls = 0;
    TSorter<double> sorter{0};
    Networks* networks = nullptr;
    ISynaptor* net = nullptr;
    TCallRecord<int> asked;
    Genetics genetics;
    std::atomic<int> resultCalls{0};
};

inline ULONG Genetics::AddRef()
{
    return m_owner.AddRef();
}
inline ULONG Genetics::Release()
{
    return m_owner.Release();
}

// A container holding one reference to each of a book, networks and an optimiser.
struct Engines {
    Engines()
    {
        book = new Book;
        networks = new Networks;
        optimizer = new Optimizer;
        net = new Net;
        net->AddRef();
        optimizer->networks = networks;
        optimizer->net = net;
        book->networks = networks;
        book->AddRef();
        networks->AddRef();
        optimizer->AddRef();
        container.m_pTickerbook = book;
        container.m_pSynaptorData = networks;
        container.m_pGeneticNN = optimizer;
        book->stockSymbol = "IBM";
        optimizer->population = 10;
        optimizer->generations = 1;
    }
    ~Engines()
    {
        container.ReleaseAll();
        net->Release();
    }
    Engines(const Engines&) = delete;
    Engines& operator=(const Engines&) = delete;
    CCOMContainer container;
    Book* book;
    Networks* networks;
    Optimizer* optimizer;
    Net* net;
};

} // namespace predgraph
