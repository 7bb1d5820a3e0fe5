/*
 * Keeps the chart's settings in the tools' profile and turns loaded price series into the lines on
 * display. Construction and loading run the same reader and differ just in where a value comes
 * from: the preset itself or the profile. After a load, FillPriceLines has to run before
 * CalculateIndicators, because it sets the missing flags that the latter carries across the
 * indicators' reset.
 */
#include "servers/zevatools/techchart/TechChartState.h"

#include <cmath>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/market/SymbolRules.h"
#include "servers/zevatools/host/ToolsBase.h"

TTechChartState::TTechChartState()
{
    // The lines' colours and the record's switches start at the keys' defaults.
    ReadTechChartSettings(
        *this, [](const char*, DWORD preset) { return preset; }, kToolChartStore);
}

void TTechChartState::LoadSettings()
{
    ReadTechChartSettings(
        *this,
        [](const char* name, DWORD preset) {
            return static_cast<DWORD>(
                CToolsBase::ReadToolSetting(kTechChartSection, name, static_cast<int>(preset)));
        },
        kToolChartStore);
}

void TTechChartState::SaveSettings() const
{
    WriteTechChartSettings(
        *this,
        [](const char* name, DWORD value) {
            CToolsBase::WriteToolSetting(kTechChartSection, name, static_cast<int>(value));
        },
        kToolChartStore);
}

int TTechChartState::GetRangeBarCount() const
{
    return TechChartRangeBars(DataRange, CustomBars);
}

void TTechChartState::FillPriceLines(const double* close, const double* open, const double* high,
                                     const double* low, const double* volume, int n, int warmUp)
{
    const int m = n - warmUp;
    const struct {
        TGraphLine<double>* line;
        const double* series;
        int missing;
    } raw[] = {{&CloseLine, close, IND_CLOSE},
               {&OpenLine, open, IND_OPEN},
               {&HighLine, high, IND_HIGH},
               {&LowLine, low, IND_LOW},
               {&VolumeLine, volume, IND_VOLUME}};
    for (const auto& r : raw) {
        // A missing series passes null without the warm-up offset, while its line still gets the
        // size m and keeps its colour.
        r.line->SetSize(r.series ? r.series + warmUp : nullptr, m, r.line->m_crColor);
        Failed.Selection[r.missing] = r.series ? 0 : 1;
    }
    // Taken from the loaded series, not from CloseLine, so it stays in price units after the
    // conversion below. With a base of 50, a high of 55 becomes 10 percent.
    PercentBase = close && m > 0 ? close[warmUp] : 0;
    if (GraphScaling != 2 || m <= 0) return;
    ConvertToPercentChange(CloseLine.m_pValues, m, nullptr, m, kNoPercentBase);
    // Open, High and Low are measured from the first close, so that the bars keep their places.
    for (int i = 1; i <= 3; ++i)
        if (raw[i].series) ConvertToPercentChange(raw[i].line->m_pValues, m, nullptr, m, PercentBase);
}

void TTechChartState::CalculateIndicators(const double* close, const double* high, const double* low,
                                          const double* volume, int n, int m)
{
    // The raw series' missing flags outlive the indicators' reset.
    int missing[kIndicatorCount - IND_OPEN];
    for (int i = IND_OPEN; i < kIndicatorCount; ++i)
        missing[i - IND_OPEN] = Failed.Selection[i];
    // Every line gets m points before the calculation, whether or not it is shown.
    for (TGraphLine<double>& line : Lines)
        line.SetSize(nullptr, m, line.m_crColor);
    CalcTechChartIndicators(*this, close, high, low, volume, n, m, TRUE);
    for (int i = IND_OPEN; i < kIndicatorCount; ++i)
        Failed.Selection[i] = missing[i - IND_OPEN];
}

int GetPriceDecimals(const CString& symbol, double lastClose)
{
    const int type = GetSecurityTypeFromSymbol(symbol);
    // Forex gets its 5 decimals inside this branch: a six-character pair at 1.10 enters through
    // its length. A symbol of up to 4 characters with a close of at least 1 gets 2 unless it is a
    // future.
    if (lastClose < 1 || symbol.GetLength() > 4 || type == 3) return type == 4 ? 5 : 4;
    return 2;
}
