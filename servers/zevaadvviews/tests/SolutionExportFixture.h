// What the solution exporter's tests and the showcase share: ten daily bars (closes 100 to 109 on
// the weekdays from Monday 2 January 2023) and an optimiser whose solutions answer
// 100 + solution + 0.125 j for slot j, whose weighted average answers 200 + 0.5 j, both with the
// times of the weekdays after the last bar for future slots; the ranking names solutions 4, 1, 7.
#pragma once

#include <vector>

#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"

namespace exporttest {

class ExportOptimizer : public predgraph::Optimizer {
public:
    ExportOptimizer()
    {
        value = [](int s, int j) { return 100.0f + static_cast<float>(s) + 0.125f * static_cast<float>(j); };
        volumes = false;
        SetOrder({4, 1, 7});
    }
    STDMETHODIMP GetSolutionsResults(TSolutionResultsRequest* request) override
    {
        const HRESULT hr = predgraph::Optimizer::GetSolutionsResults(request);
        FillTimes(request->Results);
        return hr;
    }
    STDMETHODIMP GetWeightedAvgOutput(TWeightedOutputRequest* request) override
    {
        ++weightedCalls;
        if (fail) return S_FALSE;
        TPredSysNNResults& r = request->Results;
        for (int j = 0; j < r.nHistory + r.nFuture && j < r.nCapacity; ++j)
            static_cast<float*>(r.pValues[0])[j] = 200.0f + 0.5f * static_cast<float>(j);
        if (r.pHistoryOut) *r.pHistoryOut = r.nHistory;
        FillTimes(r);
        request->nDone = 1;
        return S_OK;
    }
    // Future slots carry the weekdays after the last bar, as the networks answer them.
    void FillTimes(TPredSysNNResults& r) const
    {
        if (!r.pDates || r.nHistory != 0) return;
        for (int j = 0; j < r.nFuture && j < r.nCapacity && j < static_cast<int>(future.size()); ++j)
            r.pDates[j] = future[static_cast<size_t>(j)];
    }
    std::vector<LONGLONG> future;
    int weightedCalls = 0;
};

// The security data with its dates also as the working series, as the loaded data has them.
class ExportBook : public predgraph::Book {
public:
    STDMETHODIMP get_DatesPtr(LONGLONG** p) override
    {
        return *p = dates.empty() ? nullptr : dates.data(), S_OK;
    }
};

struct ExportEngines {
    explicit ExportEngines(int bars = 10)
    {
        book = new ExportBook;
        optimizer = new ExportOptimizer;
        book->AddRef();
        optimizer->AddRef();
        container.m_pTickerbook = book;
        container.m_pGeneticNN = optimizer;
        book->stockSymbol = "IBM";
        book->securitysName = "Intl Business";
        optimizer->population = 10;
        book->MakeDaily(bars);
        CTime day(static_cast<time_t>(book->dates.back()));
        for (int i = 0; i < 90; ++i) {
            do
                day += CTimeSpan(1, 0, 0, 0);
            while (day.GetDayOfWeek() == 1 || day.GetDayOfWeek() == 7);
            optimizer->future.push_back(day.GetTime());
        }
        book->inputs.MA1Period = 3;
        book->inputs.SmoothingPeriod = 3;
    }
    ~ExportEngines() { container.ReleaseAll(); }
    ExportEngines(const ExportEngines&) = delete;
    ExportEngines& operator=(const ExportEngines&) = delete;
    CCOMContainer container;
    ExportBook* book;
    ExportOptimizer* optimizer;
};

} // namespace exporttest
