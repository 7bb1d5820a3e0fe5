#include "servers/zevatools/techchart/TechChartState.h"

#include <cmath>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/market/SymbolRules.h"
#include "servers/zevatools/host/ToolsBase.h"

namespace {

// How a stored value meets its field: as it is, or as a fraction stored times 100.
enum class eKeyKind { Plain, Hundredths };

struct TechChartKey {
    const char* name;
    DWORD defaultValue;
    eKeyKind kind;
    int* (*plain)(TTechChartState&);
    double* (*hundredths)(TTechChartState&);
};

template <class F> int* AsInt(F& field)
{
    static_assert(sizeof(F) == sizeof(int));
    return reinterpret_cast<int*>(&field);
}

#define CHART_PLAIN(name, def, expr)                                                                         \
    {                                                                                                        \
        name, def, eKeyKind::Plain, [](TTechChartState& t) { return AsInt(expr); }, nullptr                  \
    }
#define CHART_FRACTION(name, def, expr)                                                                      \
    {                                                                                                        \
        name, def, eKeyKind::Hundredths, nullptr, [](TTechChartState& t) { return &(expr); }                 \
    }

const TechChartKey kTechChartKeys[] = {
    CHART_PLAIN("PenWidth", 1, t.PenWidth),
    CHART_PLAIN("ShowClose", 1, t.Settings.Selection[IND_CLOSE]),
    CHART_PLAIN("ShowOpen", 0, t.Settings.Selection[IND_OPEN]),
    CHART_PLAIN("ShowHigh", 0, t.Settings.Selection[IND_HIGH]),
    CHART_PLAIN("ShowLow", 0, t.Settings.Selection[IND_LOW]),
    CHART_PLAIN("ShowVolume", 0, t.Settings.Selection[IND_VOLUME]),
    CHART_PLAIN("GraphScaling", 0, t.GraphScaling),
    CHART_PLAIN("ShowDragLine", 1, t.ShowDragLine),
    CHART_PLAIN("HLines", 1, t.HLines),
    CHART_PLAIN("VLines", 1, t.VLines),
    CHART_PLAIN("DataRange", 1, t.DataRange),
    CHART_PLAIN("GraphType", 0, t.GraphType),
    CHART_PLAIN("CloseColor", RGB(0, 0, 150), t.CloseLine.m_crColor),
    CHART_PLAIN("OpenColor", RGB(177, 0, 195), t.OpenLine.m_crColor),
    CHART_PLAIN("HighColor", RGB(30, 110, 30), t.HighLine.m_crColor),
    CHART_PLAIN("LowColor", RGB(240, 30, 30), t.LowLine.m_crColor),
    CHART_PLAIN("VolumeColor", RGB(0, 0, 150), t.VolumeLine.m_crColor),
    CHART_PLAIN("VolumeFillColorRule", 0, t.VolumeFillRule),
    CHART_PLAIN("VolUpColor", RGB(255, 255, 255), t.VolUp),
    CHART_PLAIN("VolDownColor", RGB(0, 0, 150), t.VolDown),
    CHART_PLAIN("VolNoChangeColor", RGB(0, 0, 0), t.VolNoChange),
    CHART_PLAIN("CandleStickUpColor", RGB(255, 255, 255), t.CandleUp),
    CHART_PLAIN("CandleStickDownColor", RGB(0, 0, 150), t.CandleDown),
    CHART_PLAIN("GraphTop", RGB(255, 255, 255), t.GraphTop),
    CHART_PLAIN("GraphBottom", RGB(0, 128, 255), t.GraphBottom),
    CHART_PLAIN("GridLines", RGB(127, 127, 127), t.GridLines),
    CHART_PLAIN("DragLines", RGB(0, 255, 0), t.DragLines),
    CHART_PLAIN("MA1Color", RGB(0, 0, 255), t.Lines[kLineMA1].m_crColor),
    CHART_PLAIN("MA2Color", RGB(255, 0, 0), t.Lines[kLineMA2].m_crColor),
    CHART_PLAIN("MA3Color", RGB(0, 127, 0), t.Lines[kLineMA3].m_crColor),
    CHART_PLAIN("AOColor", RGB(174, 145, 120), t.Lines[kLineAroon].m_crColor),
    CHART_PLAIN("AvgTrueRangeColor", RGB(255, 150, 0), t.Lines[kLineAvgTrueRange].m_crColor),
    CHART_PLAIN("BBandsColor", RGB(127, 127, 127), t.Lines[kLineUpperBand].m_crColor),
    CHART_PLAIN("ChaikinsVolatilityColor", RGB(245, 0, 0), t.Lines[kLineChaikin].m_crColor),
    CHART_PLAIN("DaysPerctRangeColor", RGB(127, 0, 0), t.Lines[kLineDaysRange].m_crColor),
    CHART_PLAIN("MACDColor", RGB(255, 214, 0), t.Lines[kLineMACD].m_crColor),
    CHART_PLAIN("MACDHColor", RGB(65, 65, 65), t.Lines[kLineMACDH].m_crColor),
    CHART_PLAIN("MassIndexColor", RGB(30, 30, 180), t.Lines[kLineMassIndex].m_crColor),
    CHART_PLAIN("MedianPriceColor", RGB(208, 40, 208), t.Lines[kLineMedianPrice].m_crColor),
    CHART_PLAIN("MoneyFlowIndexColor", RGB(254, 133, 133), t.Lines[kLineMoneyFlowIndex].m_crColor),
    CHART_PLAIN("RSIColor", RGB(177, 0, 195), t.Lines[kLineRSI].m_crColor),
    CHART_PLAIN("StochasticOscillatorColor", RGB(255, 190, 0), t.Lines[kLineStochastic].m_crColor),
    CHART_PLAIN("ZigZagColor", RGB(0, 0, 150), t.Lines[kLineZigZag].m_crColor),
    CHART_PLAIN("ShowMA1", 1, t.Settings.Selection[kTechMA1]),
    CHART_PLAIN("ShowMA2", 1, t.Settings.Selection[kTechMA2]),
    CHART_PLAIN("ShowMA3", 0, t.ShowMA3),
    CHART_PLAIN("MA1Period", 10, t.Settings.MA1Period),
    CHART_PLAIN("MA2Period", 50, t.Settings.MA2Period),
    CHART_PLAIN("MA3Period", 100, t.MA3Period),
    CHART_PLAIN("MA1Type", 1, t.Settings.MA1Type),
    CHART_PLAIN("MA2Type", 0, t.Settings.MA2Type),
    CHART_PLAIN("MA3Type", 4, t.MA3Type),
    CHART_PLAIN("ShowAO", 0, t.Settings.Selection[kTechAroon]),
    CHART_PLAIN("ShowAvgTrueRange", 0, t.Settings.Selection[kTechAvgTrueRange]),
    CHART_PLAIN("ShowBBands", 0, t.Settings.Selection[kTechBollinger]),
    CHART_PLAIN("ShowChaikinsVolatility", 0, t.Settings.Selection[kTechChaikin]),
    CHART_PLAIN("ShowShowDaysPerctRange", 0, t.ShowDaysRange),
    CHART_PLAIN("ShowMACD", 0, t.Settings.Selection[kTechMACD]),
    CHART_PLAIN("ShowMACDH", 0, t.Settings.Selection[kTechMACDH]),
    CHART_PLAIN("ShowMassIndex", 0, t.Settings.Selection[kTechMassIndex]),
    CHART_PLAIN("ShowMedianPrice", 0, t.Settings.Selection[kTechMedianPrice]),
    CHART_PLAIN("ShowMoneyFlowIndex", 0, t.Settings.Selection[kTechMoneyFlowIndex]),
    CHART_PLAIN("ShowRSI", 0, t.Settings.Selection[kTechRSI]),
    CHART_PLAIN("ShowStochOsc", 0, t.Settings.Selection[kTechStochastic]),
    CHART_PLAIN("ShowZigZag", 0, t.Settings.Selection[kTechZigZag]),
    CHART_PLAIN("ShowZigZagAngle", 0, t.ShowZigZagAngle),
    CHART_PLAIN("BBandsPeriod", 20, t.Settings.BBPeriod),
    CHART_FRACTION("BBandsOffset", 200, t.Settings.BollingerOffset),
    CHART_PLAIN("CVMAPeriod", 10, t.Settings.ChaikinPeriod1),
    CHART_PLAIN("CVChangePeriod", 10, t.Settings.ChaikinPeriod2),
    CHART_PLAIN("MACDShortPeriod", 12, t.Settings.MacdPeriod1),
    CHART_PLAIN("MACDLongPeriod", 26, t.Settings.MacdPeriod2),
    CHART_PLAIN("MACDHShortPeriod", 12, t.Settings.MacdhPeriod1),
    CHART_PLAIN("MACDHLongPeriod", 26, t.Settings.MacdhPeriod2),
    CHART_PLAIN("MACDHTriggerPeriod", 9, t.Settings.MacdhTriggerPeriod),
    CHART_PLAIN("MoneyFlowIndexPeriod", 20, t.Settings.MfiPeriod),
    CHART_PLAIN("RSIPeriod", 14, t.Settings.RsiPeriod),
    CHART_PLAIN("StochDPeriod", 3, t.Settings.StochasticPeriod1),
    CHART_PLAIN("StochKPeriod", 10, t.Settings.StochasticPeriod2),
    CHART_FRACTION("ZigZagThreshold", 18, t.Settings.ZigZagThreshold),
};

#undef CHART_FRACTION
#undef CHART_PLAIN

// Rounded, not truncated: 0.29 × 100 is 28.999…, and a truncating save would lower a stored 29.
int ToHundredths(double value)
{
    const double scaled = std::round(value * 100.0);
    return scaled <= 0 ? 0 : scaled >= 2147483647.0 ? 2147483647 : static_cast<int>(scaled);
}

} // namespace

TTechChartState::TTechChartState()
{
    // The lines' colours and the record's switches start at the keys' defaults.
    for (const TechChartKey& key : kTechChartKeys) {
        if (key.kind == eKeyKind::Plain)
            *key.plain(*this) = static_cast<int>(key.defaultValue);
        else
            *key.hundredths(*this) = key.defaultValue / 100.0;
    }
    Lines[kLineLowerBand].m_crColor = Lines[kLineUpperBand].m_crColor;
    SetPenWidth(PenWidth);
}

void TTechChartState::LoadSettings()
{
    for (const TechChartKey& key : kTechChartKeys) {
        const int value =
            CToolsBase::ReadToolSetting(kTechChartSection, key.name, static_cast<int>(key.defaultValue));
        if (key.kind == eKeyKind::Plain)
            *key.plain(*this) = value;
        else
            *key.hundredths(*this) = static_cast<DWORD>(value) / 100.0;
    }
    Lines[kLineLowerBand].m_crColor = Lines[kLineUpperBand].m_crColor;
    SetPenWidth(PenWidth);
}

void TTechChartState::SaveSettings() const
{
    auto& self = const_cast<TTechChartState&>(*this);
    for (const TechChartKey& key : kTechChartKeys) {
        const int value =
            key.kind == eKeyKind::Plain ? *key.plain(self) : ToHundredths(*key.hundredths(self));
        CToolsBase::WriteToolSetting(kTechChartSection, key.name, value);
    }
}

void TTechChartState::SetPenWidth(int width)
{
    PenWidth = width;
    for (TGraphLine<double>* line : {&CloseLine, &OpenLine, &HighLine, &LowLine, &VolumeLine})
        line->m_nPenWidth = width;
    for (TGraphLine<double>& line : Lines)
        line.m_nPenWidth = width;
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
        r.line->SetSize(r.series ? r.series + warmUp : nullptr, m, r.line->m_crColor);
        Failed.Selection[r.missing] = r.series ? 0 : 1;
    }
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
    double* out[kTechLineCount];
    for (int i = 0; i < kTechLineCount; ++i) {
        Lines[i].SetSize(nullptr, m, Lines[i].m_crColor);
        out[i] = Lines[i].m_pValues;
    }
    TTechChartCalc calc;
    calc.Close = close;
    calc.High = high;
    calc.Low = low;
    calc.Volume = volume;
    calc.Entries = n;
    calc.Settings = &Settings;
    calc.Failed = &Failed;
    calc.MA3Period = MA3Period;
    calc.MA3Type = MA3Type;
    calc.ShowMA3 = &ShowMA3;
    calc.MA3Failed = &MA3Failed;
    calc.ShowDaysRange = &ShowDaysRange;
    calc.DaysRangeFailed = &DaysRangeFailed;
    calc.Lines = out;
    calc.Scaling = GraphScaling;
    calc.OffsetMedianPrice = TRUE;
    CalcTechChartIndicators(calc, m);
    for (int i = IND_OPEN; i < kIndicatorCount; ++i)
        Failed.Selection[i] = missing[i - IND_OPEN];
}

int GetPriceDecimals(const CString& symbol, double lastClose)
{
    const int type = GetSecurityTypeFromSymbol(symbol);
    if (lastClose < 1 || symbol.GetLength() > 4 || type == 3) return type == 4 ? 5 : 4;
    return 2;
}
