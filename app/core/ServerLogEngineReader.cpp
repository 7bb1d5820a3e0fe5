#include "app/core/ServerLogEngineReader.h"

#include "interfaces/IGeneticNN.h"
#include "interfaces/ITradeSystemBase.h"

namespace {

// Every read that succeeds counts; a span the engine answers with no record counts as read but
// leaves the default.
template <class Engine> bool ReadSpan(Engine* engine, HRESULT (Engine::*get)(CTimeSpan**), LONGLONG* out)
{
    CTimeSpan* span = nullptr;
    if (FAILED((engine->*get)(&span))) return false;
    if (span) *out = span->GetTotalSeconds();
    return true;
}

bool ReadAverage(IGeneticNN* engine, HRESULT (IGeneticNN::*get)(double*), float* out)
{
    double value = 0;
    if (FAILED((engine->*get)(&value))) return false;
    *out = static_cast<float>(value);
    return true;
}

} // namespace

BOOL CServerLogEngineReader::ReadPredSys(IGeneticNN* engine, TPredSysLogFigures* out)
{
    if (!engine || !out) return FALSE;
    bool any = ReadSpan(engine, &IGeneticNN::get_ElapsedTime, &out->ElapsedSeconds);
    any |= SUCCEEDED(engine->get_Generations(&out->Generations));
    any |= SUCCEEDED(engine->get_Progress(&out->Progress));
    any |= ReadAverage(engine, &IGeneticNN::get_AvgLowError, &out->AvgLowError);
    any |= ReadAverage(engine, &IGeneticNN::get_AvgValueDif, &out->AvgValueDif);
    any |= ReadAverage(engine, &IGeneticNN::get_AvgEvalCorrelationCoef, &out->AvgCorrelation);
    any |= ReadAverage(engine, &IGeneticNN::get_AvgComplexityLevel, &out->AvgComplexity);
    any |= SUCCEEDED(engine->get_TrainCount(&out->TrainCount));
    return any ? TRUE : FALSE;
}

BOOL CServerLogEngineReader::ReadTradeSys(ITradeSystemBase* engine, TTradeSysLogFigures* out)
{
    if (!engine || !out) return FALSE;
    bool any = SUCCEEDED(engine->get_Generations(&out->Generations));
    any |= ReadSpan(engine, &ITradeSystemBase::get_TotalTrainTime, &out->TotalTrainSeconds);
    return any ? TRUE : FALSE;
}

HRESULT CServerLogEngineReader::GetWeightedAvgOutput(IGeneticNN* engine, TPredSysNNResults* request)
{
    if (!engine || !request) return S_FALSE;
    // The population is ranked first; the networks evaluate as they do outside a walk forward.
    TWeightedOutputRequest call{*request, 1, 0, 0};
    const HRESULT hr = engine->GetWeightedAvgOutput(&call);
    if (hr != S_OK) return hr;
    // An engine that answers S_OK without marking the arrays filled produced nothing to print.
    return call.nDone == 1 ? S_OK : S_FALSE;
}

CServerLogEngineReader& CServerLogEngineReader::Instance()
{
    static CServerLogEngineReader reader;
    return reader;
}
