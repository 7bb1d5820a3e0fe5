// The tech chart's settings: one table of every stored value with its default and its place in
// the window, read at construction and written as a whole set or one value at a time.
#include <cmath>

#include "foundation/system/RegistryAccess.h"
#include "graphs/AdvGraphTechChartWnd.h"

namespace {

using TechWnd = CAdvGraphTechChartWnd;

constexpr char kTechChartKey[] = "Software\\Quarvex Tech\\ZEVA\\AdvGraphTechChart\\%s\\";
constexpr char kToolsChartKey[] = "Software\\Quarvex Tech\\ZEVATools\\TechAnalysisGraph\\";

// How a stored DWORD meets its field: as it is, or as a fraction stored times 100.
enum class eSettingKind { Plain, Hundredths, PenWidth };

struct TechChartSetting {
    const char* name;
    DWORD defaultValue;
    eSettingKind kind;
    DWORD* (*plain)(TechWnd&);
    double* (*hundredths)(TechWnd&);
};

template <class F> DWORD* AsDword(F& field)
{
    static_assert(sizeof(F) == sizeof(DWORD));
    return reinterpret_cast<DWORD*>(&field);
}

#define TECH_FIELD(expr) [](TechWnd& w) { return AsDword(expr); }
#define TECH_PLAIN(name, def, expr)                                                                          \
    {                                                                                                        \
        name, def, eSettingKind::Plain, TECH_FIELD(expr), nullptr                                            \
    }
#define TECH_FRACTION(name, def, expr)                                                                       \
    {                                                                                                        \
        name, def, eSettingKind::Hundredths, nullptr, [](TechWnd& w) { return &(expr); }                     \
    }

// In reading order; SaveSettings writes Initialized and HideCursor first, then this table.
const TechChartSetting kTechChartSettings[] = {
    {"PenWidth", 1, eSettingKind::PenWidth, TECH_FIELD(w.m_nPenWidth), nullptr},
    TECH_PLAIN("ShowClose", 1, w.m_IndicatorSettings.Selection[IND_CLOSE]),
    TECH_PLAIN("ShowOpen", 0, w.m_IndicatorSettings.Selection[IND_OPEN]),
    TECH_PLAIN("ShowHigh", 0, w.m_IndicatorSettings.Selection[IND_HIGH]),
    TECH_PLAIN("ShowLow", 0, w.m_IndicatorSettings.Selection[IND_LOW]),
    TECH_PLAIN("ShowVolume", 0, w.m_IndicatorSettings.Selection[IND_VOLUME]),
    TECH_PLAIN("GraphScaling", 0, w.m_nGraphScaling),
    TECH_PLAIN("ShowDragLine", 0, w.m_bShowDragLine),
    TECH_PLAIN("HLines", 1, w.m_bHLines),
    TECH_PLAIN("VLines", 1, w.m_bVLines),
    TECH_PLAIN("DataRange", 1, w.m_nDataRange),
    TECH_PLAIN("GraphType", 0, w.m_nGraphType),
    TECH_PLAIN("CloseColor", 0x960000, w.m_CloseLine.m_crColor),
    TECH_PLAIN("OpenColor", 0xC300B1, w.m_OpenLine.m_crColor),
    TECH_PLAIN("HighColor", 0x1E6E1E, w.m_HighLine.m_crColor),
    TECH_PLAIN("LowColor", 0x1E1EF0, w.m_LowLine.m_crColor),
    TECH_PLAIN("VolumeColor", 0x960000, w.m_VolumeLine.m_crColor),
    TECH_PLAIN("VolumeFillColorRule", 0, w.m_nVolumeFillRule),
    TECH_PLAIN("VolDownColor", 0x960000, w.m_crVolDown),
    TECH_PLAIN("VolUpColor", 0xFFFFFF, w.m_crVolUp),
    TECH_PLAIN("VolNoChangeColor", 0, w.m_crVolNoChange),
    TECH_PLAIN("CandleStickDownColor", 0x960000, w.m_crCandleDown),
    TECH_PLAIN("CandleStickUpColor", 0xFFFFFF, w.m_crCandleUp),
    TECH_PLAIN("GraphTop", 0xFFFFFF, w.m_crGraphTop),
    TECH_PLAIN("GraphBottom", 0xFF8000, w.m_crGraphBottom),
    TECH_PLAIN("GridLines", 0x7F7F7F, w.m_crGridLines),
    TECH_PLAIN("DragLines", 0x00FF00, w.m_crDragLines),
    TECH_PLAIN("MA1Color", 0xFF0000, w.m_IndicatorLines[kLineMA1].m_crColor),
    TECH_PLAIN("MA2Color", 0x0000FF, w.m_IndicatorLines[kLineMA2].m_crColor),
    TECH_PLAIN("MA3Color", 0x007F00, w.m_IndicatorLines[kLineMA3].m_crColor),
    TECH_PLAIN("AOColor", 0x7891AE, w.m_IndicatorLines[kLineAroon].m_crColor),
    TECH_PLAIN("AvgTrueRangeColor", 0x0096FF, w.m_IndicatorLines[kLineAvgTrueRange].m_crColor),
    TECH_PLAIN("BBandsColor", 0x7F7F7F, w.m_IndicatorLines[kLineLowerBand].m_crColor),
    TECH_PLAIN("ChaikinsVolatilityColor", 0x0000F5, w.m_IndicatorLines[kLineChaikin].m_crColor),
    TECH_PLAIN("DaysPerctRangeColor", 0x00007F, w.m_IndicatorLines[kLineDaysRange].m_crColor),
    TECH_PLAIN("MACDColor", 0x00D6FF, w.m_IndicatorLines[kLineMACD].m_crColor),
    TECH_PLAIN("MACDHColor", 0x414141, w.m_IndicatorLines[kLineMACDH].m_crColor),
    TECH_PLAIN("MassIndexColor", 0xB41E1E, w.m_IndicatorLines[kLineMassIndex].m_crColor),
    TECH_PLAIN("MedianPriceColor", 0xD028D0, w.m_IndicatorLines[kLineMedianPrice].m_crColor),
    TECH_PLAIN("MoneyFlowIndexColor", 0x8585FE, w.m_IndicatorLines[kLineMoneyFlowIndex].m_crColor),
    TECH_PLAIN("RSIColor", 0xC300B1, w.m_IndicatorLines[kLineRSI].m_crColor),
    TECH_PLAIN("StochasticOscillatorColor", 0x00BEFF, w.m_IndicatorLines[kLineStochastic].m_crColor),
    TECH_PLAIN("ZigZagColor", 0x960000, w.m_IndicatorLines[kLineZigZag].m_crColor),
    TECH_PLAIN("ShowMA1", 1, w.m_IndicatorSettings.Selection[kTechMA1]),
    TECH_PLAIN("ShowMA2", 1, w.m_IndicatorSettings.Selection[kTechMA2]),
    TECH_PLAIN("ShowMA3", 0, w.m_bShowMA3),
    TECH_PLAIN("MA1Period", 10, w.m_IndicatorSettings.MA1Period),
    TECH_PLAIN("MA2Period", 50, w.m_IndicatorSettings.MA2Period),
    TECH_PLAIN("MA3Period", 100, w.m_nMA3Period),
    TECH_PLAIN("MA1Type", 1, w.m_IndicatorSettings.MA1Type),
    TECH_PLAIN("MA2Type", 0, w.m_IndicatorSettings.MA2Type),
    TECH_PLAIN("MA3Type", 4, w.m_nMA3Type),
    TECH_PLAIN("ShowAO", 0, w.m_IndicatorSettings.Selection[kTechAroon]),
    TECH_PLAIN("ShowAvgTrueRange", 0, w.m_IndicatorSettings.Selection[kTechAvgTrueRange]),
    TECH_PLAIN("ShowBBands", 0, w.m_IndicatorSettings.Selection[kTechBollinger]),
    TECH_PLAIN("ShowChaikinsVolatility", 0, w.m_IndicatorSettings.Selection[kTechChaikin]),
    TECH_PLAIN("ShowShowDaysPerctRange", 0, w.m_bShowDaysPerctRange),
    TECH_PLAIN("ShowMACD", 0, w.m_IndicatorSettings.Selection[kTechMACD]),
    TECH_PLAIN("ShowMACDH", 0, w.m_IndicatorSettings.Selection[kTechMACDH]),
    TECH_PLAIN("ShowMassIndex", 0, w.m_IndicatorSettings.Selection[kTechMassIndex]),
    TECH_PLAIN("ShowMedianPrice", 0, w.m_IndicatorSettings.Selection[kTechMedianPrice]),
    TECH_PLAIN("ShowMoneyFlowIndex", 0, w.m_IndicatorSettings.Selection[kTechMoneyFlowIndex]),
    TECH_PLAIN("ShowRSI", 0, w.m_IndicatorSettings.Selection[kTechRSI]),
    TECH_PLAIN("ShowStochOsc", 0, w.m_IndicatorSettings.Selection[kTechStochastic]),
    TECH_PLAIN("ShowZigZag", 0, w.m_IndicatorSettings.Selection[kTechZigZag]),
    TECH_PLAIN("ShowZigZagAngle", 0, w.m_bShowZigZagAngle),
    TECH_PLAIN("BBandsPeriod", 20, w.m_IndicatorSettings.BBPeriod),
    TECH_FRACTION("BBandsOffset", 200, w.m_IndicatorSettings.BollingerOffset),
    TECH_PLAIN("CVMAPeriod", 10, w.m_IndicatorSettings.ChaikinPeriod1),
    TECH_PLAIN("CVChangePeriod", 10, w.m_IndicatorSettings.ChaikinPeriod2),
    TECH_PLAIN("MACDShortPeriod", 12, w.m_IndicatorSettings.MacdPeriod1),
    TECH_PLAIN("MACDLongPeriod", 26, w.m_IndicatorSettings.MacdPeriod2),
    TECH_PLAIN("MACDHShortPeriod", 12, w.m_IndicatorSettings.MacdhPeriod1),
    TECH_PLAIN("MACDHLongPeriod", 26, w.m_IndicatorSettings.MacdhPeriod2),
    TECH_PLAIN("MACDHTriggerPeriod", 9, w.m_IndicatorSettings.MacdhTriggerPeriod),
    TECH_PLAIN("MoneyFlowIndexPeriod", 20, w.m_IndicatorSettings.MfiPeriod),
    TECH_PLAIN("RSIPeriod", 14, w.m_IndicatorSettings.RsiPeriod),
    TECH_PLAIN("StochDPeriod", 3, w.m_IndicatorSettings.StochasticPeriod1),
    TECH_PLAIN("StochKPeriod", 10, w.m_IndicatorSettings.StochasticPeriod2),
    TECH_FRACTION("ZigZagThreshold", 18, w.m_IndicatorSettings.ZigZagThreshold),
};

#undef TECH_FRACTION
#undef TECH_PLAIN
#undef TECH_FIELD

BOOL g_bHideCursor = FALSE;
BOOL g_bCursorHideArmed = FALSE;

// A fraction stored times 100, rounded so that a value read and written again is unchanged.
DWORD ToHundredths(double value)
{
    const double scaled = std::round(value * 100.0);
    return scaled <= 0 ? 0 : scaled >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<DWORD>(scaled);
}

} // namespace

BOOL CAdvGraphTechChartWnd::GetHideCursor()
{
    return g_bHideCursor;
}
void CAdvGraphTechChartWnd::SetHideCursorFlag(BOOL hide)
{
    g_bHideCursor = hide;
}
BOOL CAdvGraphTechChartWnd::GetCursorHideArmed()
{
    return g_bCursorHideArmed;
}
void CAdvGraphTechChartWnd::SetCursorHideArmed(BOOL armed)
{
    g_bCursorHideArmed = armed;
}

CString CAdvGraphTechChartWnd::GetSettingsKey() const
{
    CString key;
    key.Format(kTechChartKey, m_strSymbol.GetString());
    return key;
}

void CAdvGraphTechChartWnd::LoadSettings()
{
    const CString ownKey = GetSettingsKey();
    CRegKeyExt reg(HKEY_CURRENT_USER);
    g_bHideCursor = reg.ReadDWORD(ownKey, "HideCursor", DWORD{0}) ? TRUE : FALSE;
    const DWORD initialized = reg.ReadDWORD(ownKey, "Initialized", DWORD{0});
    const CString key = initialized ? ownKey : CString(kToolsChartKey);
    for (const TechChartSetting& s : kTechChartSettings) {
        const DWORD value = reg.ReadDWORD(key, s.name, s.defaultValue);
        switch (s.kind) {
        case eSettingKind::Plain: *s.plain(*this) = value; break;
        case eSettingKind::Hundredths: *s.hundredths(*this) = value / 100.0; break;
        case eSettingKind::PenWidth: SetPenWidth(static_cast<int>(value)); break;
        }
    }
    if (!initialized) SaveSettings();
}

void CAdvGraphTechChartWnd::SaveSettings()
{
    const CString key = GetSettingsKey();
    CRegKeyExt reg(HKEY_CURRENT_USER);
    reg.WriteDWORD(key, "Initialized", 1, TRUE);
    reg.WriteDWORD(key, "HideCursor", g_bHideCursor ? 1 : 0, TRUE);
    for (const TechChartSetting& s : kTechChartSettings) {
        const DWORD value =
            s.kind == eSettingKind::Hundredths ? ToHundredths(*s.hundredths(*this)) : *s.plain(*this);
        reg.WriteDWORD(key, s.name, value, TRUE);
    }
}

void CAdvGraphTechChartWnd::SaveSetting(LPCSTR valueName, DWORD value)
{
    CRegKeyExt reg(HKEY_CURRENT_USER);
    reg.WriteDWORD(GetSettingsKey(), valueName, value, TRUE);
}

void CAdvGraphTechChartWnd::SetPenWidth(int width)
{
    m_nPenWidth = width;
    for (TGraphLine<double>* line : {&m_CloseLine, &m_HighLine, &m_LowLine, &m_OpenLine, &m_VolumeLine})
        line->m_nPenWidth = width;
    for (TGraphLine<double>& line : m_IndicatorLines)
        line.m_nPenWidth = width;
}
