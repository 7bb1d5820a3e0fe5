// The engine stand-ins the view servers' tests and the showcase put into a container: the
// security data with its entry count, symbol and name, the trade system with its training state,
// the genetic optimiser with its batch training, generations and id.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "foundation/analysis/StockAnalysis.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "interfaces/IFundamentalData.h"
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
    STDMETHODIMP get_Generations(INT* v) override { return *v = generations, S_OK; }
    STDMETHODIMP get_ConfidenceLevel(DOUBLE* v) override { return *v = confidence, S_OK; }
    STDMETHODIMP get_ID(ULONGLONG* v) override { return *v = id, S_OK; }
    STDMETHODIMP get_TradeSystemType(INT* v) override { return *v = type, S_OK; }
    STDMETHODIMP get_TotalTrainTime(CTimeSpan** v) override { return *v = &trainTime, S_OK; }
    STDMETHODIMP get_TradeSystemParams(TTradeSysParams** v) override { return *v = &params, S_OK; }
    // The best signal is the caller's own object, which reads the shared script.
    STDMETHODIMP GetBestSignal(CCOMContainer* c) override
    {
        ++bestSignalCalls;
        return c && c->m_pTradeSignalBase ? S_OK : E_FAIL;
    }
    LONG canTrain = 0;
    LONG isTraining = 0;
    INT generations = 0;
    DOUBLE confidence = 0.75;
    ULONGLONG id = 11;
    INT type = 0;
    CTimeSpan trainTime{2 * 3600 + 5 * 60};
    TTradeSysParams params;
    std::atomic<int> bestSignalCalls{0};
};

// What every fake trade signal answers: its three transactions groups (all data, evaluation,
// test), the generations it survived, and a hook run as its groups are asked for (a test holds
// an update pass there).
struct TradeSignalScript {
    TTransactionsGroup* groups[3] = {nullptr, nullptr, nullptr};
    INT survived = 4;
    int kind = 0; // the details record written: 0 moving-average, 1 network
    std::function<void()> onTransactions;
    std::atomic<int> resets{0};
};
TradeSignalScript& GetTradeSignalScript();

class TradeSignal : public enginestubs::StubTradeSignalBase<CComObjectBase<ITradeSignalBase>> {
public:
    STDMETHODIMP Reset() override { return ++GetTradeSignalScript().resets, S_OK; }
    STDMETHODIMP SetTo(CCOMContainer*) override { return S_OK; }
    STDMETHODIMP GetDetails(void* details) override;
    STDMETHODIMP get_Transactions(INT type, TTransactionsGroup** out) override;
};
// Puts the fake signals in the place of both signal classes.
void RegisterFakeTradeSignals();

// The fundamental data object: its stored record and ratios, and UpdateData's answer with the
// force flags it was asked with.
class FundamentalData : public enginestubs::StubFundamentalData<CComObjectBase<IFundamentalData>> {
public:
    STDMETHODIMP UpdateData(BSTR, CCOMContainer*, stConnectionParams*, LONG force, int* code) override
    {
        forces.push_back(force);
        *code = answer;
        return S_OK;
    }
    STDMETHODIMP get_CurrentToBookRatio(double* v) override { return *v = currentToBook, S_OK; }
    STDMETHODIMP get_LastUpdate(LONGLONG* v) override { return *v = lastUpdate, S_OK; }
    STDMETHODIMP get_PERatio(double* v) override { return *v = pe, S_OK; }
    STDMETHODIMP get_IsAvailable(LONG* v) override { return *v = available, S_OK; }
    STDMETHODIMP get_AnalysisResults(CStockAnalysis** v) override { return *v = &analysis, S_OK; }
    CStockAnalysis analysis;
    std::vector<LONG> forces;
    int answer = eFDESucceeded;
    double pe = -1, currentToBook = 0.5;
    LONGLONG lastUpdate = 0;
    LONG available = 1;
};

} // namespace viewtest
