// The open file's engines for the configuration pages, answering from plain members and recording
// what the pages do to them: the security data, the trade system and the optimiser.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/system/tests/EngineStubs.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTupleInfo.h"
#include "interfaces/TRange.h"
#include "platform/core/ComModule.h"

namespace configrig {

// Security data kept in public fields: a test sets them before it drives a page and reads the
// recorded vectors afterwards. Getters use the form "assign, S_OK", where the comma operator
// stores the value first and then returns the code. Out pointers are mostly written without a null
// check, so callers must pass real ones. Whatever is not overridden here falls to the stub base.
class Tickerbook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP get_Entries(int* n) override { return *n = entries, S_OK; }
    STDMETHODIMP get_UseAdjClose(LONG* v) override { return *v = useAdjClose, S_OK; }
    // Keeps the value for later reads and logs it too, so a test can tell a repeated write of the
    // same value from no write at all.
    STDMETHODIMP put_UseAdjClose(LONG v) override
    {
        useAdjClose = v;
        puts.push_back(v);
        return S_OK;
    }
    STDMETHODIMP get_DataProviderAvailable(int provider, LONG* v) override
    {
        // The conditional binds tighter than the assignment: provider 1 answers the field, which
        // starts at 0, while provider 2 or another number answers 1.
        return *v = provider == 1 ? iqfeedAvailable : 1, S_OK;
    }
    // One flag serves all providers: after a login to 1, asking about 2 also answers 1, and a
    // logout from 2 clears it for both.
    STDMETHODIMP get_IsDataProviderLoggedIn(int, LONG* v) override { return *v = loggedIn, S_OK; }
    // Succeeds whatever the credentials, which are not recorded. The result pointer is optional
    // here, unlike in the getters.
    STDMETHODIMP LoginDataProvider(int provider, BSTR, BSTR, LONG, int* result) override
    {
        logins.push_back(provider);
        loggedIn = 1;
        if (result) *result = 1;
        return S_OK;
    }
    STDMETHODIMP LogoutDataProvider(int provider) override
    {
        logouts.push_back(provider);
        loggedIn = 0;
        return S_OK;
    }
    // Leaves its trace in the vector alone; no current provider is kept and the login flag stays
    // as it was.
    STDMETHODIMP put_DataProvider(int v) override { return providerPuts.push_back(v), S_OK; }
    STDMETHODIMP put_AllowStreamingData(LONG v) override { return streamingPuts.push_back(v), S_OK; }
    STDMETHODIMP get_ScalingMethod(int* v) override { return *v = scalingMethod, S_OK; }
    STDMETHODIMP put_ScalingMethod(int v) override
    {
        scalingMethod = v;
        scalingPuts.push_back(v);
        return S_OK;
    }
    // The file's two indicator sets, handed out by address.
    STDMETHODIMP GetIndicatorSet(LONG input, TNNSet<float>** set) override
    {
        // Any nonzero input selects the input set and 0 the output set. The caller gets the live
        // member, so its edits show up in the test at once, without a put call, and the pointer
        // lasts as long as this object.
        return *set = input ? &inputSet : &outputSet, S_OK;
    }
    STDMETHODIMP LoadData(int type, CCOMContainer*, int*) override
    {
        loads.push_back(type);
        // Runs after the type is recorded, so the callback already finds this load at the end of
        // the vector. The check is needed because calling an empty std::function throws. The int
        // out parameter stays unwritten, so the caller has to preset it.
        if (onLoadData) onLoadData();
        return S_OK;
    }
    // The security's price series and what the data pages read and ask of it.
    STDMETHODIMP get_OriginalEntries(int* n) override { return *n = static_cast<int>(closes.size()), S_OK; }
    // The entry count comes from this vector, so a test that also supplies dates should make them
    // at least as long. The pointer goes stale once the vector reallocates. Empty is turned into
    // null explicitly, as data() of an empty vector need not be null.
    STDMETHODIMP get_OriginalClosePtr(void** v) override
    {
        return *v = closes.empty() ? nullptr : closes.data(), S_OK;
    }
    STDMETHODIMP get_OriginalTimePtr(LONGLONG** v) override
    {
        // Switching the flag off refuses the times and leaves the out pointer untouched, while the
        // dates getter below still hands out the same array.
        if (!timesAvailable) return E_NOTIMPL;
        return *v = dates.empty() ? nullptr : dates.data(), S_OK;
    }
    STDMETHODIMP get_OriginalDatesPtr(LONGLONG** v) override
    {
        // Counts calls, even those that answer null, so a test can see whether a page read the
        // dates rather than the times.
        ++datesReads;
        return *v = dates.empty() ? nullptr : dates.data(), S_OK;
    }
    STDMETHODIMP get_RequestedEntries(int* v) override { return *v = requestedEntries, S_OK; }
    STDMETHODIMP put_RequestedEntries(int v) override
    {
        // The inner assignment updates the field and yields the new value, which is then appended.
        return requestedPuts.push_back(requestedEntries = v), S_OK;
    }
    STDMETHODIMP get_IsIntradayData(LONG* v) override { return *v = intraday, S_OK; }
    STDMETHODIMP get_IntradayInterval(INT* v) override { return *v = intradayInterval, S_OK; }
    STDMETHODIMP get_SpecializedData(LONG* v) override { return *v = specialized, S_OK; }
    STDMETHODIMP get_IsMetaStockData(LONG* v) override { return *v = metaStock, S_OK; }
    STDMETHODIMP get_SecurityType(SHORT* v) override { return *v = securityType, S_OK; }
    STDMETHODIMP get_StockSymbol(BSTR* v) override
    {
        // An empty field stands for a missing property: the call fails and the out pointer is not
        // written, instead of giving an empty string.
        if (symbol.empty()) return E_NOTIMPL;
        return *v = SysAllocString(symbol.c_str()), S_OK;
    }
    STDMETHODIMP get_DataFileLoc(BSTR* v) override
    {
        if (dataFile.empty()) return E_NOTIMPL;
        return *v = SysAllocString(dataFile.c_str()), S_OK;
    }
    STDMETHODIMP LinkDataProvider(int provider, int module, CCOMContainer*) override
    {
        // Guards the append against other threads. A test reading the vector must take the same
        // mutex or first wait for the worker to end.
        std::lock_guard lock(linkMutex);
        links.push_back({provider, module});
        return S_OK;
    }
    std::vector<float> closes;
    std::vector<LONGLONG> dates;
    bool timesAvailable = true;
    int datesReads = 0;
    int requestedEntries = 0;
    std::vector<int> requestedPuts;
    LONG intraday = 0, specialized = 0, metaStock = 0;
    INT intradayInterval = 0;
    SHORT securityType = 0;
    std::string symbol, dataFile;
    std::mutex linkMutex; // the download worker links from its own thread
    std::vector<std::pair<int, int>> links;

    int scalingMethod = 0;
    std::vector<int> scalingPuts;
    TNNSet<float> inputSet, outputSet;
    std::vector<int> loads;
    std::function<void()> onLoadData;
    // Independent of the price series: filling closes changes get_OriginalEntries but not this
    // count.
    int entries = 0;
    LONG useAdjClose = 1; // as the program manager's default
    std::vector<LONG> puts;
    LONG iqfeedAvailable = 0;
    LONG loggedIn = 0;
    std::vector<int> logins, logouts, providerPuts;
    std::vector<LONG> streamingPuts;
};

// Trade system whose state flags are set by the test; nothing here changes them, so a page sees
// the same training state until the test alters it.
class TradeSystem : public enginestubs::StubTradeSystemBase<CComObjectBase<ITradeSystemBase>> {
public:
    STDMETHODIMP get_CanTrain(LONG* v) override { return *v = canTrain, S_OK; }
    STDMETHODIMP get_IsTraining(LONG* v) override { return *v = isTraining, S_OK; }
    // The record is handed out by address, as the trade system's own.
    STDMETHODIMP get_TradeSystemParams(TTradeSysParams** v) override { return *v = &params, S_OK; }
    // Appends a copy of the record per call, so earlier writes survive later edits. Because the
    // getter exposes the live record, a page can also change it in place; such a change reaches
    // params but adds nothing to writes.
    STDMETHODIMP put_TradeSystemParams(TTradeSysParams* v) override
    {
        params = *v;
        writes.push_back(*v);
        return S_OK;
    }
    STDMETHODIMP get_TradeSystemType(INT* v) override { return *v = kind, S_OK; }
    // Counts the call and leaves params and the flags as they are.
    STDMETHODIMP Reset() override { return ++resets, S_OK; }
    int resets = 0;
    LONG canTrain = 0;
    LONG isTraining = 0;
    TTradeSysParams params;
    std::vector<TTradeSysParams> writes;
    INT kind = 0;
};

// Optimiser that computes nothing: it stores settings and writes its main operations to one text
// log, so a test can compare their order as well as their arguments. Switches, rates and ranges do
// not appear in that log and are checked through their fields.
class Optimiser : public enginestubs::StubGeneticNN<CComObjectBase<IGeneticNN>> {
public:
    STDMETHODIMP get_IsTraining(BOOL* v) override { return *v = isTraining, S_OK; }
    // The range is handed out by address, as the optimiser's own.
    STDMETHODIMP get_EpochsRange(TRange<int>** v) override { return *v = &epochs, S_OK; }
    STDMETHODIMP get_BatchTraining(BOOL* v) override { return *v = batch, S_OK; }
    STDMETHODIMP put_BatchTraining(BOOL v) override { return batch = v, S_OK; }
    STDMETHODIMP get_CascadeTraining(BOOL* v) override { return *v = cascade, S_OK; }
    // Has a vector of its own, which shows how often the switch was written but not where that
    // fell among the logged operations.
    STDMETHODIMP put_CascadeTraining(BOOL v) override
    {
        cascade = v;
        cascadePuts.push_back(v);
        return S_OK;
    }
    STDMETHODIMP get_OptimizeEpochs(BOOL* v) override { return *v = optimizeEpochs, S_OK; }
    STDMETHODIMP put_OptimizeEpochs(BOOL v) override { return optimizeEpochs = v, S_OK; }
    STDMETHODIMP get_OptimizeIndicators(BOOL* v) override { return *v = optimizeIndicators, S_OK; }
    STDMETHODIMP put_OptimizeIndicators(BOOL v) override { return optimizeIndicators = v, S_OK; }
    STDMETHODIMP get_ScalingMethod(int* v) override { return *v = scalingMethod, S_OK; }
    STDMETHODIMP put_ScalingMethod(int v) override { return scalingPuts.push_back(scalingMethod = v), S_OK; }
    // No put method for the ranges is overridden here; a page edits them through the returned
    // address, and the test reads the result from the fields.
    STDMETHODIMP get_InputPeriodRange(TRange<int>** v) override { return *v = &inputPeriod, S_OK; }
    STDMETHODIMP get_ComplexityLevelRange(TRange<double>** v) override { return *v = &complexity, S_OK; }
    STDMETHODIMP get_PredictionRange(TRange<int>** v) override { return *v = &prediction, S_OK; }
    STDMETHODIMP get_OptimizeInputPeriod(BOOL* v) override { return *v = optimizeInputPeriod, S_OK; }
    STDMETHODIMP put_OptimizeInputPeriod(BOOL v) override { return optimizeInputPeriod = v, S_OK; }
    STDMETHODIMP get_OptimizeComplexityLevel(BOOL* v) override { return *v = optimizeComplexity, S_OK; }
    STDMETHODIMP put_OptimizeComplexityLevel(BOOL v) override { return optimizeComplexity = v, S_OK; }
    STDMETHODIMP get_OptimizePredictionRange(BOOL* v) override { return *v = optimizePrediction, S_OK; }
    STDMETHODIMP put_OptimizePredictionRange(BOOL v) override { return optimizePrediction = v, S_OK; }
    STDMETHODIMP get_Population(int* v) override { return *v = population, S_OK; }
    // Stores the size and logs it, for example "Population 80"; no solutions are made.
    STDMETHODIMP put_Population(int v) override
    {
        population = v;
        calls.push_back("Population " + std::to_string(v));
        return S_OK;
    }
    STDMETHODIMP BaseMAChanged() override { return calls.push_back("BaseMAChanged"), S_OK; }
    STDMETHODIMP get_CrossoverPercent(double* v) override { return *v = crossoverPercent, S_OK; }
    STDMETHODIMP put_CrossoverPercent(double v) override { return crossoverPercent = v, S_OK; }
    STDMETHODIMP get_CrossoverRate(double* v) override { return *v = crossoverRate, S_OK; }
    STDMETHODIMP put_CrossoverRate(double v) override { return crossoverRate = v, S_OK; }
    STDMETHODIMP get_MutationRate(double* v) override { return *v = mutationRate, S_OK; }
    STDMETHODIMP put_MutationRate(double v) override { return mutationRate = v, S_OK; }
    STDMETHODIMP get_TrainCount(int* v) override { return *v = trainCount, S_OK; }
    STDMETHODIMP put_TrainCount(int v) override
    {
        trainCount = v;
        calls.push_back("TrainCount " + std::to_string(v));
        return S_OK;
    }
    // Also sets the population, so get_Population answers n afterwards. The log tells the two
    // routes apart: "InitializeSolutions 80" here, "Population 80" from the setter.
    STDMETHODIMP InitializeSolutions(int n) override
    {
        population = n;
        calls.push_back("InitializeSolutions " + std::to_string(n));
        return S_OK;
    }
    STDMETHODIMP CalculateConfidenceLevel() override
    {
        return calls.push_back("CalculateConfidenceLevel"), S_OK;
    }
    // Logs both arguments separated by a space, so n = 3 with weights = 1 gives "EvaluateSolution
    // 3 1". The index is not checked against the population.
    STDMETHODIMP EvaluateSolution(int n, int weights) override
    {
        calls.push_back("EvaluateSolution " + std::to_string(n) + " " + std::to_string(weights));
        return S_OK;
    }
    BOOL isTraining = FALSE;
    TRange<int> inputPeriod{3, 15}, prediction{1, 1};
    TRange<double> complexity{0.05, 0.5};
    BOOL optimizeInputPeriod = TRUE, optimizeComplexity = TRUE, optimizePrediction = FALSE;
    int population = 50, trainCount = 0;
    double crossoverPercent = 0.5, crossoverRate = 1.0, mutationRate = 0.015;
    std::vector<std::string> calls; // the operations, in order
    TRange<int> epochs{3, 15};
    BOOL batch = FALSE, cascade = FALSE, optimizeEpochs = FALSE, optimizeIndicators = FALSE;
    int scalingMethod = 0;
    std::vector<BOOL> cascadePuts;
    std::vector<int> scalingPuts;
};

} // namespace configrig
