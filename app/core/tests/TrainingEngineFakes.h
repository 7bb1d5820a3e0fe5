// Scripted engines for the training tests: the answers are set by the test, every call the
// driver or the view makes on them is written to one shared log in order.
#pragma once

#include <string>
#include <vector>

#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/ComModule.h"

namespace trainingfakes {

using Log = std::vector<std::string>;

// The security-data engine. It keeps no log: the wiring calls simply succeed, so the order checked
// by a test contains prediction and trade calls alone.
class ScriptedBook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    // The comma expression stores the answer and then yields S_OK; the same form is used by the
    // other getters. None of them checks the pointer, so callers must pass a valid one.
    STDMETHODIMP get_Entries(int* n) override { return *n = entries, S_OK; }
    STDMETHODIMP put_AllowStreamingData(LONG) override { return S_OK; }
    STDMETHODIMP AttachProgramManager(CBaseProgMgr*) override { return S_OK; }
    STDMETHODIMP InitializeStreamingWnd(HWND*) override { return S_OK; }
    STDMETHODIMP DestroyStreamingWnd() override { return S_OK; }
    int entries = 500;
};

class ScriptedOptimiser : public enginestubs::StubGeneticNN<CComObjectBase<IGeneticNN>> {
public:
    // Keeps a reference to the log, not a copy. The log must therefore outlive the engine,
    // including the time a container still holds it.
    explicit ScriptedOptimiser(Log& log) : m_log(log) {}
    STDMETHODIMP get_IsTraining(BOOL* v) override { return *v = training, S_OK; }
    // The call is logged even when it is scripted to fail. Any startResult other than S_OK,
    // success codes included, is returned with the training flag unchanged. With trainsOnStart off
    // the start is accepted but the engine doesn't report training, as if it had ended at once.
    STDMETHODIMP StartTraining() override
    {
        m_log.push_back("pred.StartTraining");
        if (startResult != S_OK) return startResult;
        if (trainsOnStart) training = TRUE;
        return S_OK;
    }
    STDMETHODIMP StopTraining(BOOL wait) override
    {
        m_log.push_back(wait ? "pred.StopTraining(wait)" : "pred.StopTraining");
        // By default a stop is just recorded and the engine goes on reporting that it trains, even
        // for a waiting stop. The test then ends the training itself by clearing the flag, which
        // lets it look at the time between request and end.
        if (stopEnds) training = FALSE;
        return S_OK;
    }
    STDMETHODIMP get_WasEarlyStop(BOOL* v) override { return *v = early, S_OK; }
    STDMETHODIMP put_TargetCPUUsagePercent(double v) override { return target = v, S_OK; }
    STDMETHODIMP LinkPtrs(CCOMContainer*, CBaseProgMgr*) override
    {
        m_log.push_back("pred.LinkPtrs");
        return S_OK;
    }
    STDMETHODIMP get_Population(int* v) override { return *v = population, S_OK; }
    STDMETHODIMP InitializeSolutions(int n) override
    {
        m_log.push_back("pred.InitializeSolutions(" + std::to_string(n) + ")");
        return S_OK;
    }
    STDMETHODIMP get_TrainCount(int* v) override
    {
        // On a scripted failure the caller's variable is not written, so code that ignores the
        // result would be using its own old value.
        return FAILED(trainCountResult) ? trainCountResult : (*v = trainCount, S_OK);
    }
    STDMETHODIMP CalculateConfidenceLevel() override
    {
        m_log.push_back("pred.CalculateConfidenceLevel");
        return S_OK;
    }
    STDMETHODIMP put_CrossoverPercent(double v) override
    {
        // std::to_string prints a double with six decimals, so 0.5 is logged as
        // "pred.CrossoverPercent=0.500000" and an expected log must spell it that way.
        m_log.push_back("pred.CrossoverPercent=" + std::to_string(v));
        return S_OK;
    }
    STDMETHODIMP EvaluateSolution(int a, int b) override
    {
        m_log.push_back("pred.EvaluateSolution(" + std::to_string(a) + "," + std::to_string(b) + ")");
        return S_OK;
    }
    STDMETHODIMP get_ID(ULONGLONG* v) override { return *v = id, S_OK; }
    STDMETHODIMP get_Progress(int* v) override { return *v = progress, S_OK; }
    STDMETHODIMP get_AvgValueDif(double* v) override { return *v = valueDif, S_OK; }
    STDMETHODIMP get_AvgEvalCorrelationCoef(double* v) override { return *v = correlation, S_OK; }

    // The answers are public and read at each call, so a test can change them between two steps of
    // the driver.
    BOOL training = FALSE;
    BOOL trainsOnStart = TRUE;
    BOOL stopEnds = FALSE; // a stop ends the training at once
    HRESULT startResult = S_OK;
    BOOL early = FALSE;
    // Starts at a negative value so that a test can tell a target that was never set from a target
    // of zero.
    double target = -1.0;
    int population = 24;
    int trainCount = 0;
    HRESULT trainCountResult = S_OK;
    ULONGLONG id = 0x1234;
    int progress = 40;
    double valueDif = 0.25;
    double correlation = 0.5;

private:
    Log& m_log;
};

// Shares the log with the optimiser. The prefixes "pred." and "trade." keep the two apart, and
// their order in the one list shows which engine was called first.
class ScriptedTradeSystem : public enginestubs::StubTradeSystemBase<CComObjectBase<ITradeSystemBase>> {
public:
    explicit ScriptedTradeSystem(Log& log) : m_log(log) {}
    STDMETHODIMP get_IsTraining(LONG* v) override { return *v = training, S_OK; }
    STDMETHODIMP get_CanTrain(LONG* v) override { return *v = canTrain, S_OK; }
    STDMETHODIMP Train() override
    {
        // canTrain is not consulted here: the fake starts when told to, and whether the caller
        // asked first is for the test to find out.
        m_log.push_back("trade.Train");
        if (trainResult != S_OK) return trainResult;
        if (trainsOnStart) training = 1;
        return S_OK;
    }
    STDMETHODIMP StopTraining(LONG wait) override
    {
        m_log.push_back(wait ? "trade.StopTraining(wait)" : "trade.StopTraining");
        if (stopEnds) training = 0;
        return S_OK;
    }
    STDMETHODIMP get_Generations(INT* v) override { return *v = generations, S_OK; }
    STDMETHODIMP Reset() override
    {
        // Only logged; generations and the other answers stay as scripted.
        m_log.push_back("trade.Reset");
        return S_OK;
    }
    STDMETHODIMP get_WasEarlyStop(LONG* v) override { return *v = early, S_OK; }
    STDMETHODIMP put_TargetCPUUsagePercent(DOUBLE v) override { return target = v, S_OK; }
    STDMETHODIMP AttachProgramManager(CBaseProgMgr*) override
    {
        m_log.push_back("trade.AttachProgramManager");
        return S_OK;
    }
    STDMETHODIMP SetParentWnd(HWND*) override
    {
        m_log.push_back("trade.SetParentWnd");
        return S_OK;
    }

    LONG training = 0;
    LONG canTrain = 1;
    BOOL trainsOnStart = TRUE;
    BOOL stopEnds = FALSE;
    HRESULT trainResult = S_OK;
    INT generations = 0;
    LONG early = 0;
    double target = -1.0;

private:
    Log& m_log;
};

// Puts new scripted engines into the container's slots (the container's references) and keeps
// the test's own pointers.
struct ScriptedEngines {
    // Each engine gets one reference through Hold, which belongs to this struct until its
    // destructor. The book is created by its member initialiser, before the other two, and needs
    // no log.
    explicit ScriptedEngines(Log& log)
        : pred(Hold(new ScriptedOptimiser(log))), trade(Hold(new ScriptedTradeSystem(log)))
    {}
    // Lets go of the container's present engines before the slots are overwritten, since a plain
    // assignment would leak them. Each engine put in is given a reference of its own first,
    // because the container will release it later. With withPred or withTrade false that slot
    // stays as the release left it, which gives a container without the engine.
    void Install(CCOMContainer& container, bool withPred = true, bool withTrade = true)
    {
        container.ReleaseTickerbook();
        container.ReleaseGeneticNN();
        container.ReleaseTradeSystemBase();
        book->AddRef();
        container.m_pTickerbook = book;
        if (withPred) {
            pred->AddRef();
            container.m_pGeneticNN = pred;
        }
        if (withTrade) {
            trade->AddRef();
            container.m_pTradeSystemBase = trade;
        }
    }
    // The test's references; the container releases its own.
    ~ScriptedEngines()
    {
        // Gives up just the struct's own references, so engines and container may be destroyed in
        // either order. An engine still in a container lives on until the container releases it.
        book->Release();
        pred->Release();
        trade->Release();
    }
    ScriptedBook* book = Hold(new ScriptedBook);
    ScriptedOptimiser* pred;
    ScriptedTradeSystem* trade;

private:
    // Returns the concrete type, so tests can reach the scripted fields that the interfaces don't
    // have.
    template <class T> static T* Hold(T* object)
    {
        object->AddRef();
        return object;
    }
};

} // namespace trainingfakes
