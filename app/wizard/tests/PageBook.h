// A security-data object for the wizard's pages: it keeps what the pages write and answers the
// IQFeed questions as told; everything else answers E_NOTIMPL.
#pragma once

#include "foundation/system/tests/EngineStubs.h"
#include "foundation/trading/TTupleInfo.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/TRange.h"
#include "platform/core/Bstr.h"
#include "platform/core/ComModule.h"

class CPageBook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    // The accessors assign and then yield S_OK through the comma operator, so they succeed for
    // every value; nothing is range-checked.
    STDMETHODIMP get_SecurityType(SHORT* v) override { return *v = type, S_OK; }
    STDMETHODIMP put_SecurityType(SHORT v) override { return type = v, S_OK; }
    // Each call allocates a new BSTR, which the caller has to free. The matching setter copies the
    // text into a CString, so the caller keeps its own string.
    STDMETHODIMP get_StockSymbol(BSTR* v) override { return *v = SysAllocString(symbol), S_OK; }
    STDMETHODIMP put_StockSymbol(BSTR v) override { return symbol = CString(v), S_OK; }
    STDMETHODIMP get_SecuritysName(BSTR* v) override { return *v = SysAllocString(name), S_OK; }
    STDMETHODIMP put_SecuritysName(BSTR v) override { return name = CString(v), S_OK; }
    STDMETHODIMP get_Notes(BSTR* v) override { return *v = SysAllocString(notes), S_OK; }
    STDMETHODIMP put_Notes(BSTR v) override { return notes = CString(v), S_OK; }
    STDMETHODIMP get_IsIntradayData(LONG* v) override { return *v = intraday, S_OK; }
    STDMETHODIMP put_IsIntradayData(LONG v) override { return intraday = v, S_OK; }
    STDMETHODIMP get_IntradayInterval(INT* v) override { return *v = interval, S_OK; }
    STDMETHODIMP put_IntradayInterval(INT v) override { return interval = v, S_OK; }
    STDMETHODIMP get_DataProvider(int* v) override { return *v = provider, S_OK; }
    STDMETHODIMP put_DataProvider(int v) override { return provider = v, S_OK; }
    // The provider number is ignored: one answer stands for all providers.
    STDMETHODIMP get_DataProviderAvailable(int, LONG* v) override { return *v = available, S_OK; }
    // The question is counted even when it fails. On a failing signInAnswer *v is left untouched,
    // so a page that reads it without checking the result sees its own earlier value.
    STDMETHODIMP get_IsDataProviderLoggedIn(int, LONG* v) override
    {
        ++signInQuestions;
        if (SUCCEEDED(signInAnswer)) *v = signedIn;
        return signInAnswer;
    }
    // Ignores the credentials and takes the outcome from signsIn. A refused login also returns
    // S_OK with a result of 0, so the outcome shows in the next get_IsDataProviderLoggedIn.
    // Refusal clears an earlier sign-in as well.
    STDMETHODIMP LoginDataProvider(int, BSTR, BSTR, LONG, int* result) override
    {
        ++logins;
        if (result) *result = 0;
        signedIn = signsIn ? 1 : 0;
        return S_OK;
    }
    // Keeps the bare pointer without a reference of its own; whoever passes the container must
    // keep it alive while a test looks through linked.
    STDMETHODIMP LinkDataProvider(int, int, CCOMContainer* c) override { return linked = c, S_OK; }
    // Any nonzero input selects the input set, zero the output set. The caller gets the address of
    // a member, valid while this object lives and not to be freed.
    STDMETHODIMP GetIndicatorSet(LONG input, TNNSet<float>** set) override
    {
        return *set = input ? &inputSet : &outputSet, S_OK;
    }

    SHORT type = 0;
    CString symbol, name, notes;
    LONG intraday = 0;
    INT interval = 0;
    int provider = 0;
    LONG available = 0;
    // A failing code here makes the sign-in question itself fail, which is different from the
    // answer "not signed in".
    HRESULT signInAnswer = S_OK;
    LONG signedIn = 0;
    // What the next login will lead to, whereas signedIn is the state now. With signedIn 0 and
    // signsIn TRUE a page finds the user signed out and its login succeeds.
    BOOL signsIn = FALSE;
    int signInQuestions = 0;
    int logins = 0;
    CCOMContainer* linked = nullptr;
    TNNSet<float> inputSet, outputSet;
};

// The new file's optimiser: its switches and ranges are kept, its ranges handed out by address as
// the optimiser's own.
class CPageGenetics : public enginestubs::StubGeneticNN<CComObjectBase<IGeneticNN>> {
public:
    // The ranges have no setter: a page changes them through the pointer, and the change is in
    // this object at once, without a call a test could count.
    STDMETHODIMP get_EpochsRange(TRange<int>** v) override { return *v = &epochs, S_OK; }
    STDMETHODIMP get_InputPeriodRange(TRange<int>** v) override { return *v = &inputPeriod, S_OK; }
    STDMETHODIMP get_ComplexityLevelRange(TRange<double>** v) override { return *v = &complexity, S_OK; }
    STDMETHODIMP get_PredictionRange(TRange<int>** v) override { return *v = &prediction, S_OK; }
    STDMETHODIMP get_BatchTraining(BOOL* v) override { return *v = batch, S_OK; }
    STDMETHODIMP put_BatchTraining(BOOL v) override { return batch = v, S_OK; }
    STDMETHODIMP get_CascadeTraining(BOOL* v) override { return *v = cascade, S_OK; }
    STDMETHODIMP put_CascadeTraining(BOOL v) override { return cascade = v, S_OK; }
    STDMETHODIMP get_OptimizeEpochs(BOOL* v) override { return *v = optimizeEpochs, S_OK; }
    STDMETHODIMP put_OptimizeEpochs(BOOL v) override { return optimizeEpochs = v, S_OK; }
    STDMETHODIMP get_OptimizeIndicators(BOOL* v) override { return *v = optimizeIndicators, S_OK; }
    STDMETHODIMP put_OptimizeIndicators(BOOL v) override { return optimizeIndicators = v, S_OK; }
    STDMETHODIMP get_OptimizeInputPeriod(BOOL* v) override { return *v = optimizeInputPeriod, S_OK; }
    STDMETHODIMP put_OptimizeInputPeriod(BOOL v) override { return optimizeInputPeriod = v, S_OK; }
    STDMETHODIMP get_OptimizeComplexityLevel(BOOL* v) override { return *v = optimizeComplexity, S_OK; }
    STDMETHODIMP put_OptimizeComplexityLevel(BOOL v) override { return optimizeComplexity = v, S_OK; }
    STDMETHODIMP get_OptimizePredictionRange(BOOL* v) override { return *v = optimizePrediction, S_OK; }
    STDMETHODIMP put_OptimizePredictionRange(BOOL v) override { return optimizePrediction = v, S_OK; }
    STDMETHODIMP get_Population(int* v) override { return *v = population, S_OK; }
    STDMETHODIMP put_Population(int v) override { return population = v, S_OK; }
    STDMETHODIMP get_MutationRate(double* v) override { return *v = mutation, S_OK; }
    STDMETHODIMP put_MutationRate(double v) override { return mutation = v, S_OK; }
    // Percent and rate are separate values in separate fields; a page that swaps them would show
    // 0.3 where 0.5 is expected.
    STDMETHODIMP get_CrossoverPercent(double* v) override { return *v = crossoverPercent, S_OK; }
    STDMETHODIMP put_CrossoverPercent(double v) override { return crossoverPercent = v, S_OK; }
    STDMETHODIMP get_CrossoverRate(double* v) override { return *v = crossover, S_OK; }
    STDMETHODIMP put_CrossoverRate(double v) override { return crossover = v, S_OK; }

    // Starting ranges differ from one another, so a page reading the wrong one is noticed.
    TRange<int> epochs{3, 15}, inputPeriod{3, 10}, prediction{1, 5};
    TRange<double> complexity{1.0, 3.0};
    // All switches start off, so a TRUE found later was put there by a page or by the test.
    BOOL batch = FALSE, cascade = FALSE, optimizeEpochs = FALSE, optimizeIndicators = FALSE;
    BOOL optimizeInputPeriod = FALSE, optimizeComplexity = FALSE, optimizePrediction = FALSE;
    int population = 20;
    double mutation = 0.01, crossover = 0.5, crossoverPercent = 0.3;
};
