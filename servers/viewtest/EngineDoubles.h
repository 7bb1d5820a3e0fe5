// The engine stand-ins the view servers' tests and the showcase put into a container: the
// security data with its entry count, symbol and name, the trade system with its training state,
// the genetic optimiser with its batch training, generations and id.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/ComModule.h"

namespace viewtest {

class Tickerbook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP get_Entries(int* n) override { return *n = entries, S_OK; }
    STDMETHODIMP get_StockSymbol(BSTR* symbol) override
    {
        *symbol = SysAllocString(stockSymbol.c_str());
        return S_OK;
    }
    STDMETHODIMP get_SecuritysName(BSTR* name) override
    {
        *name = SysAllocString(securitysName.c_str());
        return S_OK;
    }
    STDMETHODIMP get_OriginalEntries(int* n) override { return *n = static_cast<int>(close.size()), S_OK; }
    STDMETHODIMP get_OriginalClosePtr(void** p) override { return *p = Data(close), S_OK; }
    STDMETHODIMP get_OriginalOpenPtr(void** p) override { return *p = Data(open), S_OK; }
    STDMETHODIMP get_OriginalHighPtr(void** p) override { return *p = Data(high), S_OK; }
    STDMETHODIMP get_OriginalLowPtr(void** p) override { return *p = Data(low), S_OK; }
    STDMETHODIMP get_IsIntradayData(LONG* v) override { return *v = intraday, S_OK; }
    int entries = 0;
    std::string stockSymbol;
    std::string securitysName;
    // The security's bars, oldest first; an empty series answers a null pointer.
    std::vector<float> close, open, high, low;
    LONG intraday = 0;

private:
    static void* Data(std::vector<float>& v) { return v.empty() ? nullptr : v.data(); }
};

// The genetic optimiser: its identifier, evaluation period, population figures and movement
// accuracy; a test may hold the readers of the movement accuracy (a fill's worker) on a hook.
class GeneticNN : public enginestubs::StubGeneticNN<CComObjectBase<IGeneticNN>> {
public:
    STDMETHODIMP get_ID(ULONGLONG* v) override { return *v = id, S_OK; }
    STDMETHODIMP get_EvaluationPeriod(int* v) override { return *v = evaluationPeriod, S_OK; }
    STDMETHODIMP get_MovementAccuracy(double* v) override
    {
        ++accuracyReads;
        if (onAccuracy) onAccuracy();
        return *v = movementAccuracy, S_OK;
    }
    STDMETHODIMP CalculateConfidenceLevel() override { return ++confidenceCalculations, S_OK; }
    STDMETHODIMP get_Population(int* v) override { return *v = population, S_OK; }
    STDMETHODIMP get_CurrentTrainingSolution(int* v) override { return *v = currentSolution, S_OK; }
    STDMETHODIMP get_Generations(int* v) override { return *v = generations, S_OK; }
    STDMETHODIMP get_TrainCount(int* v) override { return *v = trainCount, S_OK; }
    STDMETHODIMP get_Progress(int* v) override { return *v = progress, S_OK; }
    STDMETHODIMP get_IsTraining(BOOL* v) override { return *v = isTraining, S_OK; }
    STDMETHODIMP get_OptimizeEpochs(BOOL* v) override { return *v = optimizeEpochs, S_OK; }
    STDMETHODIMP get_AvgSurvivalCount(double* v) override { return *v = survived, S_OK; }
    STDMETHODIMP get_AvgEvalError(double* v) override { return *v = evalError, S_OK; }
    STDMETHODIMP get_AvgValueDif(double* v) override { return *v = valueDif, S_OK; }
    STDMETHODIMP get_AvgEvalCorrelationCoef(double* v) override { return *v = correlation, S_OK; }
    STDMETHODIMP get_AvgComplexityLevel(double* v) override { return *v = complexity, S_OK; }
    STDMETHODIMP get_TotalTrainTime(CTimeSpan** v) override { return *v = &trainTime, S_OK; }
    STDMETHODIMP get_BatchTraining(BOOL* v) override { return *v = batchTraining, S_OK; }
    ULONGLONG id = 7;
    int evaluationPeriod = 5;
    int population = 10, currentSolution = 0, generations = 3, trainCount = 120, progress = 50;
    BOOL isTraining = FALSE, optimizeEpochs = FALSE, batchTraining = FALSE;
    double survived = 1.5, evalError = 0.01234, valueDif = 2.5, correlation = 0.8, complexity = 0.4;
    CTimeSpan trainTime{3 * 3600 + 25 * 60};
    int confidenceCalculations = 0;
    double movementAccuracy = 0.5;
    std::atomic<int> accuracyReads{0};
    std::function<void()> onAccuracy;
};

class TradeSystem : public enginestubs::StubTradeSystemBase<CComObjectBase<ITradeSystemBase>> {
public:
    STDMETHODIMP get_CanTrain(LONG* v) override { return *v = canTrain, S_OK; }
    STDMETHODIMP get_IsTraining(LONG* v) override { return *v = isTraining, S_OK; }
    LONG canTrain = 0;
    LONG isTraining = 0;
};

} // namespace viewtest
