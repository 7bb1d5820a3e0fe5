// The security data of the data view's tests and the showcase: the price arrays with dates,
// times and volumes, the security type, the adjusted-close flag and the input indicator set.
#pragma once

#include <vector>

#include "foundation/trading/TTupleInfo.h"
#include "platform/core/Time.h"
#include "servers/viewtest/EngineDoubles.h"
#include "servers/viewtest/FixtureBars.h"

namespace viewtest {

class PriceBook : public Tickerbook {
public:
    STDMETHODIMP get_OriginalDatesPtr(LONGLONG** p) override
    {
        return *p = dates.empty() ? nullptr : dates.data(), S_OK;
    }
    STDMETHODIMP get_OriginalTimePtr(LONGLONG** p) override
    {
        return *p = times.empty() ? nullptr : times.data(), S_OK;
    }
    STDMETHODIMP get_OriginalVolumePtr(void** p) override
    {
        return *p = volume.empty() ? nullptr : volume.data(), S_OK;
    }
    STDMETHODIMP get_SecurityType(SHORT* v) override { return *v = securityType, S_OK; }
    STDMETHODIMP get_UsingAdjClose(LONG* v) override { return *v = adjusted, S_OK; }
    STDMETHODIMP get_ChaosScore(double* v) override { return *v = chaos, S_OK; }
    STDMETHODIMP get_ExtrapolationScore(double* v) override { return *v = extrapolation, S_OK; }
    STDMETHODIMP GetIndicatorSet(LONG, TNNSet<float>** p) override { return *p = &inputs, S_OK; }
    // The fixture's bars as the security data object holds them.
    void Use(const TFixtureBars& bars)
    {
        close = bars.close;
        open = bars.open;
        high = bars.high;
        low = bars.low;
        dates.assign(bars.times.begin(), bars.times.end());
        volume.assign(bars.volume.begin(), bars.volume.end());
        entries = static_cast<int>(close.size());
    }
    std::vector<LONGLONG> dates, times;
    std::vector<float> volume;
    SHORT securityType = 1;
    LONG adjusted = 0;
    TNNSet<float> inputs;
    // -2: not computed.
    double chaos = -2, extrapolation = -2;
};

} // namespace viewtest
