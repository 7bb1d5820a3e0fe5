// An optimiser over real genomes and chromosomes whose networks are fakes with chosen statistics,
// a network data set and a security data object that serve fixed series, and a program manager
// whose three routes each end in a recording window: posts at the main view, queued broadcasts
// at a registered window, sends at a solution view.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "foundation/trading/TTupleInfo.h"
#include "platform/core/Archive.h"
#include "platform/core/ComModule.h"
#include "platform/core/tests/ComTestSupport.h"
#include "servers/evolvia/ChromosomeNN.h"
#include "servers/evolvia/EvolviaRandom.h"
#include "servers/evolvia/GenomeNN.h"
#include "servers/evolvia/NNStockPredictorImp.h"

namespace optimizertest {

constexpr LONGLONG kLastDate = 1700000000;
constexpr int kEntries = 100;
constexpr int kEvalEntries = 30;
constexpr int kPredictionOffset = 3;

// The network of one solution: what the ranking and the reports read of it.
class FakeNet : public enginestubs::StubSynaptor<CComObjectBase<ISynaptor>> {
public:
    int BestPass = -1;
    float TestError = 0, EvalError = 0, EvalErrorMin = 0, EvalErrorMax = 0;
    double EvalCorrelation = 0, ValueDeviation = 0, StdDev = 0, PredCorrelation = 0, PredDeviation = 0;
    int Hidden = 2, Inputs = 10, Layers = 3, LayerWeights = 24, TrainPasses = 0;
    LONGLONG LastTrainedDate = kLastDate;
    // The results run writes closes[start + k] + Noise * (+1, -1, ...).
    const float* ResultCloses = nullptr;
    float Noise = 0;
    int NewLow = 0, NewLowEval = 0, NewHighEval = 0;
    int Evaluations = 0;
    std::vector<std::pair<int, int>> Throttles;

    STDMETHODIMP get_BestPass(int* v) override { return *v = BestPass, S_OK; }
    STDMETHODIMP ComputeTestError(int) override { return S_OK; }
    STDMETHODIMP ComputeEvalError(int) override { return S_OK; }
    STDMETHODIMP get_TestError(void* v) override { return *static_cast<float*>(v) = TestError, S_OK; }
    STDMETHODIMP get_EvalError(void* v) override { return *static_cast<float*>(v) = EvalError, S_OK; }
    STDMETHODIMP get_EvalErrorMin(void* v) override { return *static_cast<float*>(v) = EvalErrorMin, S_OK; }
    STDMETHODIMP get_EvalErrorMax(void* v) override { return *static_cast<float*>(v) = EvalErrorMax, S_OK; }
    STDMETHODIMP get_EvalCorrelationCoef(double* v) override { return *v = EvalCorrelation, S_OK; }
    STDMETHODIMP get_ValueDeviationAvg(double* v) override { return *v = ValueDeviation, S_OK; }
    STDMETHODIMP get_StdDev(double* v) override { return *v = StdDev, S_OK; }
    STDMETHODIMP GetHiddenNeurons(int, int* v) override { return *v = Hidden, S_OK; }
    STDMETHODIMP get_InputNeurons(int* v) override { return *v = Inputs, S_OK; }
    STDMETHODIMP get_Layers(int* v) override { return *v = Layers, S_OK; }
    STDMETHODIMP get_TrainCount(int* v) override { return *v = TrainPasses, S_OK; }
    STDMETHODIMP get_PredCorrelationCoef(double* v) override { return *v = PredCorrelation, S_OK; }
    STDMETHODIMP put_PredCorrelationCoef(double v) override { return PredCorrelation = v, S_OK; }
    STDMETHODIMP get_PredValueDeviationAvg(double* v) override { return *v = PredDeviation, S_OK; }
    STDMETHODIMP put_PredValueDeviationAvg(double v) override { return PredDeviation = v, S_OK; }
    STDMETHODIMP get_LastTrainedDate(LONGLONG* v) override { return *v = LastTrainedDate, S_OK; }
    STDMETHODIMP put_LastTrainedDate(const LONGLONG* v) override { return LastTrainedDate = *v, S_OK; }
    // Called from the training thread and from the setters' thread.
    STDMETHODIMP SetThrottleFactor(int factor, int interval) override
    {
        std::lock_guard guard(ThrottlesLock);
        Throttles.emplace_back(factor, interval);
        return S_OK;
    }
    std::mutex ThrottlesLock;
    STDMETHODIMP TestForLowError(int* low, int* lowEval, int* highEval) override
    {
        *low = NewLow, *lowEval = NewLowEval, *highEval = NewHighEval;
        return S_OK;
    }
    // Each evaluation counts and then runs the hook (nothing without one).
    std::function<void(FakeNet&)> OnEvaluate;
    STDMETHODIMP EvaluateNet(void*, void* predicted, int, int) override
    {
        ++Evaluations;
        static_cast<float*>(predicted)[0] = 42.0f;
        if (OnEvaluate) OnEvaluate(*this);
        return S_OK;
    }
    STDMETHODIMP GetLayersNumWeights(int, int* count) override { return *count = LayerWeights, S_OK; }
    STDMETHODIMP GetLayersWeights(int, void* buffer, int* count) override
    {
        for (int i = 0; i < *count; ++i)
            static_cast<float*>(buffer)[i] = static_cast<float>(i);
        return S_OK;
    }
    // Without closes, series v of the results is SeriesBase + 1000 v + j at position j.
    float SeriesBase = 0;
    std::vector<int> EvaluatingModes;
    int Creates = 0;
    STDMETHODIMP put_Evaluating(int mode) override
    {
        EvaluatingModes.push_back(mode);
        return S_OK;
    }
    STDMETHODIMP get_Evaluating(int* v) override { return *v = 7, S_OK; }
    STDMETHODIMP CreateNet(int, int, const int*, int, int) override { return ++Creates, S_OK; }
    // Each pass counts and then runs the hook (S_OK without one).
    std::function<HRESULT(FakeNet&)> OnTrain;
    int StopRequests = 0, Randomized = 0;
    STDMETHODIMP Train() override
    {
        ++TrainPasses;
        return OnTrain ? OnTrain(*this) : S_OK;
    }
    STDMETHODIMP StopTraining() override { return ++StopRequests, S_OK; }
    STDMETHODIMP put_TrainCount(int v) override { return TrainPasses = v, S_OK; }
    STDMETHODIMP RandomizeWeights(int) override { return ++Randomized, S_OK; }
    // The network record: one word.
    STDMETHODIMP Serialize(CArchive* ar) override
    {
        if (ar->IsStoring()) {
            *ar << 0x4E4E5400 + BestPass;
        } else {
            int word = 0;
            *ar >> word;
            BestPass = word - 0x4E4E5400;
        }
        return S_OK;
    }
    STDMETHODIMP GetResults(TPredSysNNResults* request) override
    {
        if (!ResultCloses) {
            for (int v = 0; v < 5; ++v)
                if (auto* out = static_cast<float*>(request->pValues[v]))
                    for (int j = 0; j < request->nHistory + request->nFuture; ++j)
                        out[j] = SeriesBase + 1000.0f * v + static_cast<float>(j);
            return S_OK;
        }
        auto* out = static_cast<float*>(request->pValues[0]);
        const int start = kEntries - request->nHistory - 1;
        for (int k = 0; k < request->nHistory; ++k)
            out[k] = ResultCloses[start + k] + (k % 2 == 0 ? Noise : -Noise);
        return S_OK;
    }
};

// The security's network data set: fixed closes, the two indicator sets, the evaluation window.
class FakeData : public enginestubs::StubSynaptorData<CComObjectBase<ISynaptorData>> {
public:
    FakeData()
    {
        for (int k = 0; k < kEntries; ++k) {
            Closes[k] = 100.0f + 2.0f * k;
            Dates[k] = kLastDate - 86400LL * (kEntries - 1 - k);
        }
        InputSet.SetSelection(TIndicatorMask());
        InputSet.Select(IND_CLOSE, TRUE);
        InputSet.Select(1, TRUE);
        OutputSet.SetSelection(TIndicatorMask());
        OutputSet.Select(IND_CLOSE, TRUE);
        OutputSet.InputCount = 1;
    }
    float Closes[kEntries];
    LONGLONG Dates[kEntries];
    bool HasPrices = true;
    bool HasDates = false;
    LONG Entries = kEntries;
    TNNSet<float> InputSet, OutputSet;

    STDMETHODIMP get_DataEntries(LONG* v) override { return *v = Entries, S_OK; }
    STDMETHODIMP get_EvalEntries(int* v) override { return *v = kEvalEntries, S_OK; }
    STDMETHODIMP get_OriginalEntries(int* v) override { return *v = kEntries, S_OK; }
    STDMETHODIMP get_PredictionOffset(int* v) override { return *v = kPredictionOffset, S_OK; }
    STDMETHODIMP get_LastDate(LONGLONG* v) override { return *v = kLastDate, S_OK; }
    STDMETHODIMP RestoreData(LONG) override { return S_OK; }
    STDMETHODIMP put_Lock(int) override { return S_OK; }
    STDMETHODIMP get_DatesPtr(LONGLONG** v) override { return *v = HasDates ? Dates : nullptr, S_OK; }
    STDMETHODIMP get_OriginalClosePtr(void** v) override { return *v = HasPrices ? Closes : nullptr, S_OK; }
    STDMETHODIMP get_OriginalOpenPtr(void** v) override { return *v = nullptr, S_OK; }
    STDMETHODIMP get_OriginalHighPtr(void** v) override { return *v = nullptr, S_OK; }
    STDMETHODIMP get_OriginalLowPtr(void** v) override { return *v = nullptr, S_OK; }
    STDMETHODIMP get_OriginalVolumePtr(void** v) override { return *v = HasPrices ? Closes : nullptr, S_OK; }
    STDMETHODIMP get_IndicatorSet(int type, void** v) override
    {
        *v = type == 0 ? &InputSet : &OutputSet;
        return S_OK;
    }
};

// The security data object: it hands out the data set and names the security.
class FakeBook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    explicit FakeBook(ISynaptorData* data) : m_pData(data) {}
    STDMETHODIMP GetNNDataPtr(CCOMContainer* c) override
    {
        m_pData->AddRef();
        if (ISynaptorData* old = std::exchange(c->m_pSynaptorData, m_pData.Get())) old->Release();
        return S_OK;
    }
    STDMETHODIMP get_AvgStdDev(double* v) override { return *v = 2.0, S_OK; }
    STDMETHODIMP get_StockSymbol(BSTR* v) override { return *v = SysAllocString("SPX"), S_OK; }
    STDMETHODIMP get_DataFileLoc(BSTR* v) override { return *v = SysAllocString("/data/SPX.csv"), S_OK; }

private:
    ComPtr<ISynaptorData> m_pData;
};

class OptimizerFixture : public ::testing::Test {
protected:
    static constexpr UINT kSentinel = WM_APP + 0x3FF;

    void SetUp() override
    {
        Register(CLSID_ChromosomeNN, new CComClassFactoryT<CChromosomeNN>);
        Register(CLSID_GenomeNN, new CComClassFactory(&CreateGenomeNN));
        Register(CLSID_Synaptor, new CComClassFactoryT<FakeNet>);
        GetChromosomeGenerators().SetSeed(kServerRandomSeed);
        manager = std::make_unique<CBaseProgMgr>("Software\\Quarvex Tech\\ZEVA\\", 30);
        manager->SetMainView(&mainView);
        manager->RegisterWindow(&broadcasts, "broadcasts");
        manager->AddSolutionView(&views);
        manager->m_pMainWnd = &mainView;
        mainView.SetHandler([this](UINT message, WPARAM, LPARAM value) {
            if (message == UM_PREDSYSRESULTS && value) {
                postedResults.push_back(*reinterpret_cast<const TPredSysResults*>(value));
                postedResultAddresses.push_back(value);
            }
            return LRESULT(0);
        });
        views.SetHandler([this](UINT, WPARAM channel, LPARAM value) {
            if (channel >= 2) sentRecords.push_back(*reinterpret_cast<const stSolutionOutput*>(value));
            return LRESULT(0);
        });
        data = ComPtr<FakeData>(new FakeData);
        container.m_pTickerbook = new FakeBook(data.Get());
        container.m_pTickerbook->AddRef();
        engine = std::make_unique<CNNStockPredictorImp>();
    }
    void TearDown() override
    {
        engine.reset();
        container.ReleaseAll();
        manager.reset();
        PumpUntilIdle();
        for (const CLSID* clsid : {&CLSID_ChromosomeNN, &CLSID_GenomeNN, &CLSID_Synaptor})
            RevokeInprocFactory(*clsid);
    }
    static void Register(REFCLSID clsid, IClassFactory* factory)
    {
        factory->AddRef();
        ASSERT_EQ(RegisterInprocFactory(clsid, factory), S_OK);
        factory->Release();
    }

    // Linked to the data and the program manager, with a population of n.
    void Populate(int n = 10)
    {
        engine->LinkPtrs(&container, manager.get());
        engine->InitializeSolutions(n);
        ASSERT_EQ(engine->GetPopulation(), n);
        // The results refresh that initialisation starts.
        ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !engine->ResultsRefreshBusy.load(); }));
        ASSERT_FALSE(engine->GetSolutionsPending());
        FlushRoutes();
    }
    FakeNet& Net(int i)
    {
        CCOMContainer c;
        EXPECT_EQ(engine->GetGenome(i)->get_NetsInterface(&c), S_OK);
        return *static_cast<FakeNet*>(c.m_pSynaptor);
    }
    // Every queued broadcast delivered and every post served; then the recorders start afresh.
    void FlushRoutes()
    {
        manager->BroadcastMessage(kSentinel, 0, 0, TRUE);
        EXPECT_TRUE(CRecordingWnd::WaitFor([&] { return !broadcasts.Messages(kSentinel).empty(); }));
        PumpUntilIdle();
        mainView.Clear();
        broadcasts.Clear();
        views.Clear();
        sentRecords.clear();
    }
    // The broadcasts queued so far, in order.
    std::vector<RecordedMessage> Queued()
    {
        manager->BroadcastMessage(kSentinel, 0, 0, TRUE);
        EXPECT_TRUE(CRecordingWnd::WaitFor([&] { return !broadcasts.Messages(kSentinel).empty(); }));
        std::vector<RecordedMessage> out;
        for (const RecordedMessage& m : broadcasts.Messages())
            if (m.message != kSentinel) out.push_back(m);
        return out;
    }
    std::vector<RecordedMessage> Posted()
    {
        PumpUntilIdle();
        return mainView.Messages();
    }
    // The one post is the results message carrying a copy of the optimiser's record as it was
    // when posted, never the record itself.
    void ExpectResultsCopyPosted(const std::vector<RecordedMessage>& posted, WPARAM id, const TPredSysResults& r)
    {
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].message, static_cast<UINT>(UM_PREDSYSRESULTS));
        EXPECT_EQ(posted[0].wParam, id);
        ASSERT_EQ(postedResults.size(), 1u);
        EXPECT_NE(postedResultAddresses[0], reinterpret_cast<LPARAM>(&r));
        EXPECT_TRUE(postedResults[0].IsSame(r));
        EXPECT_EQ(postedResults[0].Name, r.Name);
        postedResults.clear();
        postedResultAddresses.clear();
    }
    std::vector<TPredSysResults> postedResults;
    std::vector<LPARAM> postedResultAddresses;

    comtest::ComScope com;
    CRecordingWnd mainView, broadcasts, views;
    std::vector<stSolutionOutput> sentRecords;
    std::unique_ptr<CBaseProgMgr> manager;
    ComPtr<FakeData> data;
    CCOMContainer container;
    std::unique_ptr<CNNStockPredictorImp> engine;
};

} // namespace optimizertest
