// Prediction system results made from the harness's price bars, as the optimiser fills them:
// Sections[1] holds the last `evaluated` bars' forecasts (the close plus `offset`), Sections[2]
// `future` forecasts after the last bar, rising by `step` a bar.
#pragma once

#include "foundation/trading/TPredSysResults.h"
#include "servers/viewtest/FixtureBars.h"

namespace viewtest {

struct TPredSysFixture {
    int evaluated = 5;
    int future = 15;
    float offset = 1.0f;
    float step = 2.0f;
    __int64 interval = 86400;
    CString symbol = "SPX";
};

void MakePredSysResults(const TFixtureBars& bars, const TPredSysFixture& shape, TPredSysResults& out);

} // namespace viewtest
