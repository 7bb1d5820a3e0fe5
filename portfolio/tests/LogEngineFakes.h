// Test helper: engine doubles for the group logs — a security data object with three closes, a
// genetic optimiser and a trade system that answer nothing, and a log reader with fixed figures
// and a five-day forecast from 10.5 in steps of 0.5.
#pragma once

#include "foundation/system/tests/EngineStubs.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITradeSystemBase.h"
#include "portfolio/LogFile.h"
#include "portfolio/tests/TestDispatch.h"

namespace enginelogs {

// 2026-03-10 15:00 UTC.
constexpr __time64_t kEngineLogsNow = 1773154800;

struct FakeTickerbook : TestDispatch<enginestubs::StubTickerbook<>> {
    float closes[3] = {9.0f, 9.5f, 10.0f};
    STDMETHODIMP get_OriginalClosePtr(void** out) override
    {
        *out = closes;
        return S_OK;
    }
    STDMETHODIMP get_OriginalEntries(int* out) override
    {
        *out = 3;
        return S_OK;
    }
    STDMETHODIMP get_LastDate(LONGLONG* out) override
    {
        *out = kEngineLogsNow - 86400;
        return S_OK;
    }
    STDMETHODIMP get_IsIntradayData(LONG* out) override
    {
        *out = 0;
        return S_OK;
    }
};

struct FakeGeneticNN : TestDispatch<enginestubs::StubGeneticNN<>> {
    STDMETHOD(ResetGenomesNNSets)() override { return S_OK; }
    STDMETHOD(put_Lock)(LONG) override { return S_OK; }
};

struct FakeTradeSystem : TestDispatch<enginestubs::StubTradeSystemBase<>> {};

struct FakeReader : ILogEngineReader {
    TPredSysNNResults seen{};
    HRESULT output = S_OK;
    BOOL ReadPredSys(IGeneticNN*, TPredSysLogFigures* f) override
    {
        f->ElapsedSeconds = 3725;
        f->Generations = 120;
        f->Progress = 87;
        f->AvgLowError = 0.0123f;
        f->AvgValueDif = 1.5f;
        f->AvgCorrelation = 0.85f;
        f->AvgComplexity = 0.5f;
        f->TrainCount = 12345;
        return TRUE;
    }
    BOOL ReadTradeSys(ITradeSystemBase*, TTradeSysLogFigures* f) override
    {
        f->Generations = 40;
        f->TotalTrainSeconds = 7260;
        return TRUE;
    }
    HRESULT GetWeightedAvgOutput(IGeneticNN*, TPredSysNNResults* r) override
    {
        seen = *r;
        float* values = static_cast<float*>(r->pValues[0]);
        for (int i = 0; i < r->nFuture; ++i) {
            values[i] = 10.5f + 0.5f * i;
            r->pDates[i] = kEngineLogsNow + i * 86400;
        }
        return output;
    }
};

} // namespace enginelogs
