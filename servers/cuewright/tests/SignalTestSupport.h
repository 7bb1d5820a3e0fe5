// Test helpers of the trade signals: a trade system's data record over synthetic prices, whose
// IData (from the registered Ingestor module) gives the symbol, and requests over it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/system/COMContainer.h"
#include "foundation/trading/TTradeSysData.h"
#include "platform/core/Bstr.h"
#include "platform/core/tests/ComTestSupport.h"
#include "servers/cuewright/ComputeProfitParams.h"

namespace signaltest {

// Ingestor.so and Cuewright.so registered in a temporary registry.
class SignalModules : public comtest::RegisteredModulesTest {
protected:
    SignalModules() : RegisteredModulesTest({"Ingestor.so", "Cuewright.so"}) {}
};

// The bytes of a text of hexadecimal pairs; spaces between them are skipped.
inline std::vector<BYTE> Hex(const char* text)
{
    std::vector<BYTE> out;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<BYTE>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

// Weekdays from Monday 3 January 2000.
inline std::vector<__time64_t> Weekdays(int n)
{
    std::vector<__time64_t> dates;
    CTime day(2000, 1, 3, 0, 0, 0);
    while (static_cast<int>(dates.size()) < n) {
        if (day.GetDayOfWeek() != 1 && day.GetDayOfWeek() != 7) dates.push_back(day.GetTime());
        // Midday of the next day, back to its midnight: days of 23 or 25 hours stay whole.
        const CTime noon(day.GetTime() + 36 * 3600);
        day = CTime(noon.GetYear(), noon.GetMonth(), noon.GetDay(), 0, 0, 0);
    }
    return dates;
}

// A request for the range [first, first + length] over the record's own series, as a trade
// system fills it (no threshold relaxation).
inline void FillRequest(const TTradeSysData<float>& d, TComputeProfitParams& r, int first, int length)
{
    r.RangeStart = first;
    r.RangeLength = length;
    r.ReferenceBarCount = d.BarCount;
    r.Close = d.ClosePrices;
    r.Open = d.OpenPrices;
    r.High = d.HighPrices;
    r.Low = d.LowPrices;
    r.Volume = d.Volumes;
    r.Dates = d.BarTimes;
    r.OverrideBarCount = d.BarCount;
    r.Relax = 0;
}

// A wavy price series with a trend, its bars and the record a trade system hands its signals.
class SyntheticData {
public:
    explicit SyntheticData(int bars, const char* symbol = "TEST", int minBars = 212)
        : m_Dates(Weekdays(bars)), m_Data(minBars, &m_Params)
    {
        for (int i = 0; i < bars; ++i) {
            const float c = static_cast<float>(100 + 12 * std::sin(i / 9.0) + 0.05 * i);
            m_Close.push_back(c);
            m_Open.push_back(c - 0.4f);
            m_High.push_back(c + 1.1f);
            m_Low.push_back(c - 1.3f);
            m_Volume.push_back(1e6f);
        }
        m_Params.Symbol = symbol;
        m_Params.CostPerTrade = 9.99f;
        m_Data.ClosePrices = m_Close.data();
        m_Data.OpenPrices = m_Open.data();
        m_Data.HighPrices = m_High.data();
        m_Data.LowPrices = m_Low.data();
        m_Data.Volumes = m_Volume.data();
        m_Data.BarTimes = m_Dates.data();
        m_Data.BarCount = bars;
        m_Data.BarsInUse = bars;
        if (CoCreateInstance(CLSID_Data, nullptr, CLSCTX_INPROC_SERVER, IID_IData,
                             reinterpret_cast<void**>(&m_Data.Engines.m_pData)) == S_OK) {
            CComBSTR none(""), s(symbol);
            m_Data.Engines.m_pData->Initialize(DATA_TYPE_FLOAT, bars, 0, FALSE, none, none, s);
        }
    }
    ~SyntheticData() { m_Data.Engines.ReleaseAll(); }

    void Fill(TComputeProfitParams& r, int first, int length) const { FillRequest(m_Data, r, first, length); }

    std::vector<__time64_t> m_Dates;
    std::vector<float> m_Close, m_Open, m_High, m_Low, m_Volume;
    TTradeSysParams m_Params;
    TTradeSysData<float> m_Data;
};

} // namespace signaltest
