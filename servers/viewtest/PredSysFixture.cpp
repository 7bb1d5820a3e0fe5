/*
 * Builds a prediction result out of price bars: shifted closes of the newest bars fill one
 * section, and a straight line continued from the last close fills the next.
 */
#include "servers/viewtest/PredSysFixture.h"

#include <algorithm>

namespace viewtest {

void MakePredSysResults(const TFixtureBars& bars, const TPredSysFixture& shape, TPredSysResults& out)
{
    const int count = static_cast<int>(bars.close.size());
    const int evaluated = std::min(shape.evaluated, count);
    out.Reset();
    out.Name = shape.symbol;
    if (!out.Allocate(2 * evaluated, evaluated, shape.future, CTimeSpan(shape.interval))) return;
    TPredSysSection& past = out.Sections[1];
    for (int i = 0; i < evaluated; ++i) {
        // With 60 bars and 5 evaluated, i from 0 to 4 reads bars 55 to 59. The min above keeps
        // this index from going negative.
        const int bar = count - evaluated + i;
        past.Values[i] = bars.close[static_cast<size_t>(bar)] + shape.offset;
        past.Times[i] = CTime(bars.times[static_cast<size_t>(bar)]);
    }
    TPredSysSection& future = out.Sections[2];
    const float last = count > 0 ? bars.close.back() + shape.offset : 0.0f;
    const __int64 lastTime = count > 0 ? bars.times.back() : 0;
    for (int i = 0; i < shape.future; ++i) {
        // A last close of 100 with offset 1 and step 2 gives 103, 105, 107 and so on; the times
        // advance by a plain interval, weekends included.
        future.Values[i] = last + shape.step * static_cast<float>(i + 1);
        future.Times[i] = CTime(lastTime + shape.interval * (i + 1));
    }
    out.StatInt = 70;
}

} // namespace viewtest
