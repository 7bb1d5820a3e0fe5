// The figures the group logs print, read from the engines' own interfaces: the genetic optimiser's
// generation, confidence, averages, passes and elapsed time, the trade system's generation and
// total training time, and the optimiser's weighted average output.
#pragma once

#include "portfolio/LogFile.h"

class CServerLogEngineReader final : public ILogEngineReader {
public:
    // FALSE when the engine is missing or answered none of the figures; a figure it does not
    // answer keeps its default.
    BOOL ReadPredSys(IGeneticNN* engine, TPredSysLogFigures* out) override;
    BOOL ReadTradeSys(ITradeSystemBase* engine, TTradeSysLogFigures* out) override;
    // S_OK only when the engine filled the caller's arrays.
    HRESULT GetWeightedAvgOutput(IGeneticNN* engine, TPredSysNNResults* request) override;

    // The program's one instance.
    static CServerLogEngineReader& Instance();
};
