/*
 * Moves a tech chart's settings between its record and a named store of DWORD values, and ties
 * menu commands and colour names to fields of the same record. One table drives both reading and
 * writing, so each setting's name, default and field stand in a single place. A second table links
 * each show or grid command to its switch, its failed flag and its stored name. Hosts differ only
 * in what TTechChartStore tells: which Bollinger band holds the stored colour, the drag line's
 * default and the largest fraction to save. The tables hold accessor functions instead of
 * addresses, so they serve any number of charts.
 */
#include "graphs/TechChartSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "graphs/GraphHelpers.h"
#include "graphs/GraphsResource.h"

namespace {

using TechSettings = TTechChartSettings;

// How a stored value meets its field: as it is, as a fraction stored times 100, or as the colour of
// the stored Bollinger band.
enum class eTechValueKind { Plain, Hundredths, Band };

// One row of the settings table. The kind decides which accessor is set: plain for Plain,
// hundredths for Hundredths, and neither for Band, whose field depends on the host's band line.
// The switches in the read and write functions must therefore test the kind before calling an
// accessor.
struct TTechChartValue {
    const char* name;
    // In stored form, so a fraction's default is already times 100: 200 means 2.0 and 18 means
    // 0.18.
    DWORD defaultValue;
    eTechValueKind kind;
    int* (*plain)(TechSettings&);
    double* (*hundredths)(TechSettings&);
};

// Lets int and COLORREF fields share one accessor type by viewing the field's four bytes as an
// int. A field of another size, such as a double, stops the build here instead of being half
// overwritten.
template <class F> int* TechValueBits(F& field)
{
    static_assert(sizeof(F) == sizeof(int));
    return reinterpret_cast<int*>(&field);
}

// The expression must name the field through s, the parameter of the lambda. The lambda captures
// nothing, which is what lets it become a plain function pointer in the table.
#define TECH_PLAIN(name, def, expr)                                                                          \
    {                                                                                                        \
        name, def, eTechValueKind::Plain, [](TechSettings& s) { return TechValueBits(expr); }, nullptr       \
    }
// For double fields only; the default is given in hundredths.
#define TECH_FRACTION(name, def, expr)                                                                       \
    {                                                                                                        \
        name, def, eTechValueKind::Hundredths, nullptr, [](TechSettings& s) { return &(expr); }              \
    }

// Named once because ReadTechChartSettings looks for this row by its text and replaces the table's
// default with the host's.
constexpr const char* kDragLineName = "ShowDragLine";

// In reading and writing order.
const TTechChartValue kTechChartValues[] = {
    TECH_PLAIN("PenWidth", 1, s.PenWidth),
    TECH_PLAIN("ShowClose", 1, s.Settings.Selection[IND_CLOSE]),
    TECH_PLAIN("ShowOpen", 0, s.Settings.Selection[IND_OPEN]),
    TECH_PLAIN("ShowHigh", 0, s.Settings.Selection[IND_HIGH]),
    TECH_PLAIN("ShowLow", 0, s.Settings.Selection[IND_LOW]),
    TECH_PLAIN("ShowVolume", 0, s.Settings.Selection[IND_VOLUME]),
    TECH_PLAIN("GraphScaling", 0, s.GraphScaling),
    TECH_PLAIN(kDragLineName, 0, s.ShowDragLine),
    TECH_PLAIN("HLines", 1, s.HLines),
    TECH_PLAIN("VLines", 1, s.VLines),
    TECH_PLAIN("DataRange", 1, s.DataRange),
    TECH_PLAIN("GraphType", 0, s.GraphType),
    TECH_PLAIN("CloseColor", RGB(0, 0, 150), s.CloseLine.m_crColor),
    TECH_PLAIN("OpenColor", RGB(177, 0, 195), s.OpenLine.m_crColor),
    TECH_PLAIN("HighColor", RGB(30, 110, 30), s.HighLine.m_crColor),
    TECH_PLAIN("LowColor", RGB(240, 30, 30), s.LowLine.m_crColor),
    TECH_PLAIN("VolumeColor", RGB(0, 0, 150), s.VolumeLine.m_crColor),
    TECH_PLAIN("VolumeFillColorRule", 0, s.VolumeFillRule),
    TECH_PLAIN("VolDownColor", RGB(0, 0, 150), s.VolDown),
    TECH_PLAIN("VolUpColor", RGB(255, 255, 255), s.VolUp),
    TECH_PLAIN("VolNoChangeColor", RGB(0, 0, 0), s.VolNoChange),
    TECH_PLAIN("CandleStickDownColor", RGB(0, 0, 150), s.CandleDown),
    TECH_PLAIN("CandleStickUpColor", RGB(255, 255, 255), s.CandleUp),
    TECH_PLAIN("GraphTop", RGB(255, 255, 255), s.GraphTop),
    TECH_PLAIN("GraphBottom", RGB(0, 128, 255), s.GraphBottom),
    TECH_PLAIN("GridLines", RGB(127, 127, 127), s.GridLines),
    TECH_PLAIN("DragLines", RGB(0, 255, 0), s.DragLines),
    TECH_PLAIN("MA1Color", RGB(0, 0, 255), s.Lines[kLineMA1].m_crColor),
    TECH_PLAIN("MA2Color", RGB(255, 0, 0), s.Lines[kLineMA2].m_crColor),
    TECH_PLAIN("MA3Color", RGB(0, 127, 0), s.Lines[kLineMA3].m_crColor),
    TECH_PLAIN("AOColor", RGB(174, 145, 120), s.Lines[kLineAroon].m_crColor),
    TECH_PLAIN("AvgTrueRangeColor", RGB(255, 150, 0), s.Lines[kLineAvgTrueRange].m_crColor),
    {"BBandsColor", RGB(127, 127, 127), eTechValueKind::Band, nullptr, nullptr},
    TECH_PLAIN("ChaikinsVolatilityColor", RGB(245, 0, 0), s.Lines[kLineChaikin].m_crColor),
    TECH_PLAIN("DaysPerctRangeColor", RGB(127, 0, 0), s.Lines[kLineDaysRange].m_crColor),
    TECH_PLAIN("MACDColor", RGB(255, 214, 0), s.Lines[kLineMACD].m_crColor),
    TECH_PLAIN("MACDHColor", RGB(65, 65, 65), s.Lines[kLineMACDH].m_crColor),
    TECH_PLAIN("MassIndexColor", RGB(30, 30, 180), s.Lines[kLineMassIndex].m_crColor),
    TECH_PLAIN("MedianPriceColor", RGB(208, 40, 208), s.Lines[kLineMedianPrice].m_crColor),
    TECH_PLAIN("MoneyFlowIndexColor", RGB(254, 133, 133), s.Lines[kLineMoneyFlowIndex].m_crColor),
    TECH_PLAIN("RSIColor", RGB(177, 0, 195), s.Lines[kLineRSI].m_crColor),
    TECH_PLAIN("StochasticOscillatorColor", RGB(255, 190, 0), s.Lines[kLineStochastic].m_crColor),
    TECH_PLAIN("ZigZagColor", RGB(0, 0, 150), s.Lines[kLineZigZag].m_crColor),
    TECH_PLAIN("ShowMA1", 1, s.Settings.Selection[kTechMA1]),
    TECH_PLAIN("ShowMA2", 1, s.Settings.Selection[kTechMA2]),
    TECH_PLAIN("ShowMA3", 0, s.ShowMA3),
    TECH_PLAIN("MA1Period", 10, s.Settings.MA1Period),
    TECH_PLAIN("MA2Period", 50, s.Settings.MA2Period),
    TECH_PLAIN("MA3Period", 100, s.MA3Period),
    TECH_PLAIN("MA1Type", 1, s.Settings.MA1Type),
    TECH_PLAIN("MA2Type", 0, s.Settings.MA2Type),
    TECH_PLAIN("MA3Type", 4, s.MA3Type),
    TECH_PLAIN("ShowAO", 0, s.Settings.Selection[kTechAroon]),
    TECH_PLAIN("ShowAvgTrueRange", 0, s.Settings.Selection[kTechAvgTrueRange]),
    TECH_PLAIN("ShowBBands", 0, s.Settings.Selection[kTechBollinger]),
    TECH_PLAIN("ShowChaikinsVolatility", 0, s.Settings.Selection[kTechChaikin]),
    TECH_PLAIN("ShowShowDaysPerctRange", 0, s.ShowDaysRange),
    TECH_PLAIN("ShowMACD", 0, s.Settings.Selection[kTechMACD]),
    TECH_PLAIN("ShowMACDH", 0, s.Settings.Selection[kTechMACDH]),
    TECH_PLAIN("ShowMassIndex", 0, s.Settings.Selection[kTechMassIndex]),
    TECH_PLAIN("ShowMedianPrice", 0, s.Settings.Selection[kTechMedianPrice]),
    TECH_PLAIN("ShowMoneyFlowIndex", 0, s.Settings.Selection[kTechMoneyFlowIndex]),
    TECH_PLAIN("ShowRSI", 0, s.Settings.Selection[kTechRSI]),
    TECH_PLAIN("ShowStochOsc", 0, s.Settings.Selection[kTechStochastic]),
    TECH_PLAIN("ShowZigZag", 0, s.Settings.Selection[kTechZigZag]),
    TECH_PLAIN("ShowZigZagAngle", 0, s.ShowZigZagAngle),
    TECH_PLAIN("BBandsPeriod", 20, s.Settings.BBPeriod),
    TECH_FRACTION("BBandsOffset", 200, s.Settings.BollingerOffset),
    TECH_PLAIN("CVMAPeriod", 10, s.Settings.ChaikinPeriod1),
    TECH_PLAIN("CVChangePeriod", 10, s.Settings.ChaikinPeriod2),
    TECH_PLAIN("MACDShortPeriod", 12, s.Settings.MacdPeriod1),
    TECH_PLAIN("MACDLongPeriod", 26, s.Settings.MacdPeriod2),
    TECH_PLAIN("MACDHShortPeriod", 12, s.Settings.MacdhPeriod1),
    TECH_PLAIN("MACDHLongPeriod", 26, s.Settings.MacdhPeriod2),
    TECH_PLAIN("MACDHTriggerPeriod", 9, s.Settings.MacdhTriggerPeriod),
    TECH_PLAIN("MoneyFlowIndexPeriod", 20, s.Settings.MfiPeriod),
    TECH_PLAIN("RSIPeriod", 14, s.Settings.RsiPeriod),
    TECH_PLAIN("StochDPeriod", 3, s.Settings.StochasticPeriod1),
    TECH_PLAIN("StochKPeriod", 10, s.Settings.StochasticPeriod2),
    TECH_FRACTION("ZigZagThreshold", 18, s.Settings.ZigZagThreshold),
};

#undef TECH_FRACTION
#undef TECH_PLAIN

// bandLine must be a valid index into Lines; reading and writing pass the host's BandLine.
int* TechBandColor(TechSettings& s, int bandLine)
{
    return TechValueBits(s.Lines[bandLine].m_crColor);
}

// Rounded, not truncated: 0.29 × 100 is 28.999…, and a truncating save would lower a stored 29.
DWORD TechToHundredths(double value, DWORD largest)
{
    const double scaled = std::round(value * 100.0);
    // The limits are tested before the cast, since converting a negative or too large double to
    // DWORD is undefined. With a largest value of 1000, 12.5 becomes 1250 and is saved as 1000,
    // while -0.5 is saved as 0.
    return scaled <= 0 ? 0 : scaled >= static_cast<double>(largest) ? largest : static_cast<DWORD>(scaled);
}

// A show command of an indicator record position: its switch and failed flag stand at the position.
#define TECH_TOGGLE(id, position, key)                                                                       \
    {                                                                                                        \
        id, [](TechSettings& s) -> int& { return s.Settings.Selection[position]; },                          \
            [](const TechSettings& s) -> const int* { return &s.Failed.Selection[position]; }, key           \
    }

// Each key repeats a name from the settings table, so a switch saved alone under its key is found
// again when all settings are read; a name changed in one table has to change in the other. Moving
// average 3 and the Day's % range have written-out rows because their switches and flags lie
// outside the indicator records. The grid rows have no failed flag, so users of this table must
// test failed for null.
const TTechChartToggle kTechChartToggles[] = {
    TECH_TOGGLE(ID_TC_CLOSE, IND_CLOSE, "ShowClose"),
    TECH_TOGGLE(ID_TC_OPEN, IND_OPEN, "ShowOpen"),
    TECH_TOGGLE(ID_TC_HIGH, IND_HIGH, "ShowHigh"),
    TECH_TOGGLE(ID_TC_LOW, IND_LOW, "ShowLow"),
    TECH_TOGGLE(ID_TC_VOLUME, IND_VOLUME, "ShowVolume"),
    TECH_TOGGLE(ID_TC_MA1, kTechMA1, "ShowMA1"),
    TECH_TOGGLE(ID_TC_MA2, kTechMA2, "ShowMA2"),
    {ID_TC_MA3, [](TechSettings& s) -> int& { return s.ShowMA3; },
     [](const TechSettings& s) -> const int* { return &s.MA3Failed; }, "ShowMA3"},
    TECH_TOGGLE(ID_TC_AROON, kTechAroon, "ShowAO"),
    TECH_TOGGLE(ID_TC_AVGTRUERANGE, kTechAvgTrueRange, "ShowAvgTrueRange"),
    TECH_TOGGLE(ID_TC_BBANDS, kTechBollinger, "ShowBBands"),
    TECH_TOGGLE(ID_TC_CHAIKIN, kTechChaikin, "ShowChaikinsVolatility"),
    {ID_TC_DAYSRANGE, [](TechSettings& s) -> int& { return s.ShowDaysRange; },
     [](const TechSettings& s) -> const int* { return &s.DaysRangeFailed; }, "ShowShowDaysPerctRange"},
    TECH_TOGGLE(ID_TC_MACD, kTechMACD, "ShowMACD"),
    TECH_TOGGLE(ID_TC_MACDH, kTechMACDH, "ShowMACDH"),
    TECH_TOGGLE(ID_TC_MASSINDEX, kTechMassIndex, "ShowMassIndex"),
    TECH_TOGGLE(ID_TC_MEDIANPRICE, kTechMedianPrice, "ShowMedianPrice"),
    TECH_TOGGLE(ID_TC_MFI, kTechMoneyFlowIndex, "ShowMoneyFlowIndex"),
    TECH_TOGGLE(ID_TC_RSI, kTechRSI, "ShowRSI"),
    TECH_TOGGLE(ID_TC_STOCHASTIC, kTechStochastic, "ShowStochOsc"),
    TECH_TOGGLE(ID_TC_ZIGZAG, kTechZigZag, "ShowZigZag"),
    {ID_TC_HLINES, [](TechSettings& s) -> int& { return s.HLines; }, nullptr, "HLines"},
    {ID_TC_VLINES, [](TechSettings& s) -> int& { return s.VLines; }, nullptr, "VLines"},
};

#undef TECH_TOGGLE

} // namespace

// Entry i names the colour that TechChartColorFields returns at position i, so both lists must
// change together. Low comes before High here, unlike in the settings table. The size is fixed by
// kTechChartColorCount: a name too many does not compile, but a missing one leaves a null pointer
// at the end.
const char* const kTechChartColorNames[kTechChartColorCount] = {"Close",
                                                                "Open",
                                                                "Low",
                                                                "High",
                                                                "Volume",
                                                                "MA 1",
                                                                "MA 2",
                                                                "MA 3",
                                                                "Aroon Oscillator",
                                                                "Avg True Range",
                                                                "BB Lines",
                                                                "Chaikins Volatility",
                                                                "Day's %Range",
                                                                "MACD",
                                                                "MACDH",
                                                                "Mass Index",
                                                                "Median Price",
                                                                "Money Flow Index",
                                                                "RSI",
                                                                "Stoch Oscillator",
                                                                "Zig Zag",
                                                                "Volume Up",
                                                                "Volume Down",
                                                                "Volume No Change",
                                                                "Candlestick Up",
                                                                "Candlestick Down",
                                                                "Grid Lines",
                                                                "Drag Lines",
                                                                "Graph Top",
                                                                "Graph Bottom"};

// Keeps the record's width and the copies held by the lines equal. Assigning PenWidth directly
// would leave the lines at their old width until this runs.
void TTechChartSettings::SetPenWidth(int width)
{
    PenWidth = width;
    // The price and volume lines are separate members outside the Lines array, so they need a loop
    // of their own.
    for (TGraphLine<double>* line : {&CloseLine, &OpenLine, &HighLine, &LowLine, &VolumeLine})
        line->m_nPenWidth = width;
    for (TGraphLine<double>& line : Lines)
        line.m_nPenWidth = width;
}

// Asks the reader for each value by name, handing it the default to use, and stores the answer in
// the field the row points to. The values are taken as they come, without a range check. Two
// things are settled after the loop: the second band's colour and the pen width of the lines.
void ReadTechChartSettings(TTechChartSettings& s, const TechChartReader& read, const TTechChartStore& store)
{
    for (const TTechChartValue& v : kTechChartValues) {
        const bool dragLine = std::strcmp(v.name, kDragLineName) == 0;
        // The drag line's default comes from the host; every other row uses the table's.
        const DWORD value =
            read(v.name, dragLine ? static_cast<DWORD>(store.DragLineDefault) : v.defaultValue);
        switch (v.kind) {
        case eTechValueKind::Plain: *v.plain(s) = static_cast<int>(value); break;
        // Dividing by 100.0 keeps the fraction: a stored 18 gives 0.18, where an integer division
        // would give 0.
        case eTechValueKind::Hundredths: *v.hundredths(s) = value / 100.0; break;
        case eTechValueKind::Band: *TechBandColor(s, store.BandLine) = static_cast<int>(value); break;
        }
    }
    // Only one band colour is stored, so the other band copies it. With the lower band as the
    // stored one this picks the upper; for any other BandLine it picks the lower.
    const int otherBand = store.BandLine == kLineLowerBand ? kLineUpperBand : kLineLowerBand;
    s.Lines[otherBand].m_crColor = s.Lines[store.BandLine].m_crColor;
    // The loop has only filled the PenWidth field; this hands the width to every line, so it must
    // follow the loop.
    s.SetPenWidth(s.PenWidth);
}

// The counterpart of ReadTechChartSettings: every row is written, including those still at their
// default. Of the two bands only the BandLine colour is saved, so a different colour on the other
// band is lost at the next read.
void WriteTechChartSettings(const TTechChartSettings& s, const TechChartWriter& write,
                            const TTechChartStore& store)
{
    // The accessors take a changeable record because reading stores through them. Here they are
    // only read from, so the caller's const record keeps its values.
    auto& fields = const_cast<TTechChartSettings&>(s);
    for (const TTechChartValue& v : kTechChartValues) {
        DWORD value = 0;
        switch (v.kind) {
        case eTechValueKind::Plain: value = static_cast<DWORD>(*v.plain(fields)); break;
        case eTechValueKind::Hundredths:
            // Fractions are rounded and held between 0 and the host's limit, so 0.18 is saved as
            // 18 again.
            value = TechToHundredths(*v.hundredths(fields), store.LargestHundredths);
            break;
        case eTechValueKind::Band: value = static_cast<DWORD>(*TechBandColor(fields, store.BandLine)); break;
        }
        write(v.name, value);
    }
}

// Searches the table in order and returns a pointer into it, which stays valid for the whole run
// and must not be freed. Null means that the id is no show or grid command; RunTechChartChoice
// then goes on to the range, scale and type items.
const TTechChartToggle* FindTechChartToggle(UINT id)
{
    const auto found = std::find_if(std::begin(kTechChartToggles), std::end(kTechChartToggles),
                                    [id](const TTechChartToggle& t) { return t.id == id; });
    return found == std::end(kTechChartToggles) ? nullptr : &*found;
}

// Brings the popup in line with the record: a tick for each switch that is on, and a greyed item
// for each indicator whose calculation failed. Only a flag of exactly 1 gets a tick.
void CheckTechChartToggles(HMENU popup, const TTechChartSettings& s)
{
    auto& fields = const_cast<TTechChartSettings&>(s);
    for (const TTechChartToggle& t : kTechChartToggles) {
        ::CheckMenuItem(popup, t.id, MenuCheckFlag(t.flag(fields) == 1));
        // The grid rows have no failed flag and are left as they are. The close item is exempt
        // too, so it is never greyed here, even with its flag raised.
        if (t.failed && t.id != ID_TC_CLOSE)
            ::EnableMenuItem(popup, t.id, MF_BYCOMMAND | (*t.failed(s) == 0 ? MF_ENABLED : MF_GRAYED));
    }
}

// Gives a colour editor one list of changeable fields in the order of kTechChartColorNames. The
// pointers lead into s itself, so writing through one changes the chart's colour at once, and none
// may be used after s is gone.
std::array<COLORREF*, kTechChartColorCount> TechChartColorFields(TTechChartSettings& s, int bandLine)
{
    TGraphLine<double>* lines = s.Lines;
    // The order is the contract with the names: position 2 is Low and position 3 High. Position 10
    // is the single band chosen by bandLine; a colour set through it does not reach the other
    // band, which has to be set separately.
    return {&s.CloseLine.m_crColor,
            &s.OpenLine.m_crColor,
            &s.LowLine.m_crColor,
            &s.HighLine.m_crColor,
            &s.VolumeLine.m_crColor,
            &lines[kLineMA1].m_crColor,
            &lines[kLineMA2].m_crColor,
            &lines[kLineMA3].m_crColor,
            &lines[kLineAroon].m_crColor,
            &lines[kLineAvgTrueRange].m_crColor,
            &lines[bandLine].m_crColor,
            &lines[kLineChaikin].m_crColor,
            &lines[kLineDaysRange].m_crColor,
            &lines[kLineMACD].m_crColor,
            &lines[kLineMACDH].m_crColor,
            &lines[kLineMassIndex].m_crColor,
            &lines[kLineMedianPrice].m_crColor,
            &lines[kLineMoneyFlowIndex].m_crColor,
            &lines[kLineRSI].m_crColor,
            &lines[kLineStochastic].m_crColor,
            &lines[kLineZigZag].m_crColor,
            &s.VolUp,
            &s.VolDown,
            &s.VolNoChange,
            &s.CandleUp,
            &s.CandleDown,
            &s.GridLines,
            &s.DragLines,
            &s.GraphTop,
            &s.GraphBottom};
}
