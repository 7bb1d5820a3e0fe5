// Test helpers of the network signals: price histories (the real S&P 500 file or a synthetic
// series) held with a network data record over them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "servers/cuewright/GNInputs.h"
#include "servers/cuewright/tests/PriceHistory.h"
#include "servers/cuewright/tests/SignalTestSupport.h"

namespace gntest {

using PriceHistory = TPriceHistory;

// The daily S&P 500 history of the shared test data; empty when the file is absent.
inline const PriceHistory& SP500()
{
    static const PriceHistory history =
        ReadPriceHistory(std::string(ZEVA_TESTDATA) + "/prices/SP500.csv");
    return history;
}

// A wavy series with a trend and a volume that varies from bar to bar.
inline PriceHistory Synthetic(int bars)
{
    PriceHistory h;
    h.dates = signaltest::Weekdays(bars);
    for (int i = 0; i < bars; ++i) {
        const float c = static_cast<float>(100 + 12 * std::sin(i / 9.0) + 0.05 * i);
        h.close.push_back(c);
        h.open.push_back(c - 0.4f + 0.3f * static_cast<float>(std::cos(i / 3.0)));
        h.high.push_back(c + 1.1f + 0.5f * static_cast<float>(std::sin(i / 4.0) + 1));
        h.low.push_back(c - 1.3f - 0.4f * static_cast<float>(std::cos(i / 5.0) + 1));
        h.volume.push_back(static_cast<float>(1e6 * (1.5 + std::sin(i / 7.0))));
    }
    return h;
}

// Which price fields a record is given.
struct Fields {
    bool open = true, high = true, low = true, volume = true;
};

// Points a record at the given fields of the first `bars` bars of a history (the close always).
inline void AttachHistory(TTradeSysData<float>& d, PriceHistory& h, Fields fields, int bars)
{
    d.ClosePrices = h.close.data();
    d.OpenPrices = fields.open ? h.open.data() : nullptr;
    d.HighPrices = fields.high ? h.high.data() : nullptr;
    d.LowPrices = fields.low ? h.low.data() : nullptr;
    d.Volumes = fields.volume ? h.volume.data() : nullptr;
    d.BarTimes = h.dates.data();
    d.BarCount = bars;
    d.BarsInUse = bars;
    d.NoData = FALSE;
}

// A network data record over the first `bars` bars of a history (all of it for -1).
class InputData {
public:
    explicit InputData(PriceHistory history, Fields fields = {}, int bars = -1, const char* symbol = "TEST")
        : m_History(std::move(history)), m_Data(kNetworkMinBars, &m_Params)
    {
        m_Params.Symbol = symbol;
        m_Params.CostPerTrade = 9.99f;
        Attach(fields, bars < 0 ? m_History.Count() : bars);
        if (CoCreateInstance(CLSID_Data, nullptr, CLSCTX_INPROC_SERVER, IID_IData,
                             reinterpret_cast<void**>(&m_Data.Engines.m_pData)) == S_OK) {
            CComBSTR none(""), s(symbol);
            m_Data.Engines.m_pData->Initialize(DATA_TYPE_FLOAT, m_Data.BarCount, 0, FALSE, none, none, s);
        }
    }
    ~InputData() { m_Data.Engines.ReleaseAll(); }

    // Points the record at the given fields of the first `bars` bars (the close always).
    void Attach(Fields fields, int bars) { AttachHistory(m_Data, m_History, fields, bars); }
    // Allocates and builds the series as the engine does.
    int Build()
    {
        m_Data.AllocSeries(32, -1, 1);
        return m_Data.BuildInputs(m_Scalers);
    }
    // The series that holds row r, or null.
    const float* Row(int r) const
    {
        for (int k = 0; k < m_Data.BuiltInputCount; ++k)
            if (m_Data.SeriesRow[k] == r) return m_Data.InputSeries[k];
        return nullptr;
    }
    const TSeriesStats<float>* Scaler(int r) const
    {
        for (int k = 0; k < m_Data.BuiltInputCount; ++k)
            if (m_Data.SeriesRow[k] == r) return &m_Scalers[k];
        return nullptr;
    }

    PriceHistory m_History;
    TTradeSysParams m_Params;
    CTradeSysDataGNInputs m_Data;
    TSeriesStats<float> m_Scalers[kTradeSysDataMaxInputs];
};

} // namespace gntest
