// The technical chart tool's values list and the comparison of several securities.
#include <algorithm>
#include <cmath>

#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/time/MarketCalendar.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/techchart/TechChartLayout.h"
#include "servers/zevatools/techchart/ToolTechChart.h"

CString CToolTechChart::PriceText(double price) const
{
    CString text;
    if (UsePriceFractions()) {
        const CZEVAPortfolioInvestment* investment = GetInvestment(m_nCurrent);
        FormatPriceFraction(price, investment->FractionMode, investment->PriceDecimals, text);
        return text;
    }
    CString format;
    // Builds the format in two steps: with 2 decimals it becomes "%0.2f%s", and the second Format
    // fills in the price and, with percent scaling, the percent sign, so 12.5 reads "12.50%".
    format.Format("%%0.%if%%s", m_nPriceDecimals);
    text.Format(format, price, m_State.GraphScaling == 2 ? "%" : "");
    return text;
}

// Builds the list's rows once per load or change of settings; each row stores a function that
// makes its text for a bar. ShowValuesAtBar calls these functions, so moving over the chart
// changes texts without rebuilding the list. Row r of m_ValueRows has to belong to list item r.
void CToolTechChart::FillValuesList()
{
    // Cleared before the window check, so that without a list window ShowValuesAtBar finds no rows
    // to write.
    m_ValueRows.clear();
    if (!m_ValuesList.GetSafeHwnd()) return;
    m_ValuesList.DeleteAllItems();
    // Deleting column 0 moves the others down, so repeating it until it fails removes them all.
    while (m_ValuesList.DeleteColumn(0)) {
    }
    m_ValuesList.SetExtendedStyle(m_ValuesList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_ValuesList.InsertColumn(0, "Variable", LVCFMT_CENTER, 70);
    m_ValuesList.InsertColumn(1, "Value", LVCFMT_RIGHT, 90);
    if (!IsDataLoaded()) return;
    const auto add = [this](const char* name, COLORREF color, std::function<CString(int)> text) {
        // Picks a readable text colour for the line's colour as background: pure red has a mean of
        // 85 and gets white, yellow has 170 and gets black.
        const int mean = (GetRValue(color) + GetGValue(color) + GetBValue(color)) / 3;
        const COLORREF ink = mean < 126 ? RGB(255, 255, 255) : RGB(0, 0, 0);
        // The item number is the row count before the push, which keeps list and m_ValueRows in
        // step.
        m_ValuesList.InsertItemWithColors(static_cast<int>(m_ValueRows.size()), name, ink, color);
        m_ValueRows.push_back(std::move(text));
    };
    const auto addPlain = [this](const char* name, std::function<CString(int)> text) {
        m_ValuesList.InsertItemWithColors(static_cast<int>(m_ValueRows.size()), name, RGB(0, 0, 0),
                                          RGB(255, 255, 255));
        m_ValueRows.push_back(std::move(text));
    };
    TTechChartState& s = m_State;
    const TTupleInfo<double>& t = s.Settings;
    // The function refers to the line instead of copying it, so it reads the values present when a
    // bar is shown, and the line has to outlive the row.
    const auto price = [this](const TGraphLine<double>& line) {
        return [this, &line](int i) { return PriceText(line.m_pValues[i]); };
    };
    // The format is kept as a pointer and used later, so it has to be a string literal or live as
    // long as the row.
    const auto value = [](const TGraphLine<double>& line, const char* f) {
        return [&line, f](int i) {
            CString text;
            text.Format(f, line.m_pValues[i]);
            return text;
        };
    };
    if (m_pDates) addPlain("Date", [this](int i) { return CTime(m_pDates[i]).Format("%a - %x"); });
    if (m_pTimes)
        addPlain("Time", [this](int i) {
            CTime time(m_pTimes[i]);
            const CZEVAProgMngr* manager = GetProgMngr();
            if (manager && manager->m_bUseUSMarketTime == 1) time = ApplyMarketTimeOffset(time);
            // The # drops the hour's leading zero: 9:30:00 instead of 09:30:00.
            return time.Format("%#I:%M:%S %p");
        });
    // These graph types list open, low and high even when they aren't selected, as long as the
    // series exist.
    const bool bars = s.GraphType == 1 || s.GraphType == 2;
    const auto present = [&](int position, const void* series) {
        return series && !s.Failed.IsSelected(position);
    };
    if (t.IsSelected(IND_CLOSE) && m_pClose) add("Close", s.CloseLine.m_crColor, price(s.CloseLine));
    const struct {
        const char* name;
        int position;
        const double* series;
        const TGraphLine<double>& line;
    } raw[] = {{"Open", IND_OPEN, m_pOpen, s.OpenLine},
               {"Low", IND_LOW, m_pLow, s.LowLine},
               {"High", IND_HIGH, m_pHigh, s.HighLine}};
    for (const auto& r : raw)
        if ((t.IsSelected(r.position) || bars) && present(r.position, r.series))
            add(r.name, r.line.m_crColor, price(r.line));
    if (t.IsSelected(IND_VOLUME) && present(IND_VOLUME, m_pVolume))
        add("Volume", s.VolumeLine.m_crColor, value(s.VolumeLine, "%0.0f"));
    const struct {
        const char* name;
        int line;
    } averages[] = {{"MA 1", kLineMA1}, {"MA 2", kLineMA2}, {"MA 3", kLineMA3}};
    for (const auto& a : averages)
        if (TechChartLineShown(s, a.line)) add(a.name, s.Lines[a.line].m_crColor, price(s.Lines[a.line]));
    if (TechChartLineShown(s, kLineAroon))
        add("Aroon Oscillator", s.Lines[kLineAroon].m_crColor, value(s.Lines[kLineAroon], "%0.0f"));
    if (TechChartLineShown(s, kLineAvgTrueRange)) {
        const TGraphLine<double>& line = s.Lines[kLineAvgTrueRange];
        // Doesn't go through PriceText: without fractions it shows two decimals and no percent
        // sign, whatever the scaling.
        add("Avg True Range", line.m_crColor, [this, &line](int i) {
            CString text;
            if (UsePriceFractions()) {
                const CZEVAPortfolioInvestment* investment = GetInvestment(m_nCurrent);
                FormatPriceFraction(line.m_pValues[i], investment->FractionMode, investment->PriceDecimals,
                                    text);
            } else {
                text.Format("%0.2f", line.m_pValues[i]);
            }
            return text;
        });
    }
    if (TechChartLineShown(s, kLineUpperBand)) {
        const TGraphLine<double>& upper = s.Lines[kLineUpperBand];
        const TGraphLine<double>& lower = s.Lines[kLineLowerBand];
        add("BB Upper", upper.m_crColor, price(upper));
        // The lower band's row takes the upper band's colour, so the three band rows look alike.
        add("BB Lower", upper.m_crColor, price(lower));
        add("BB %B", upper.m_crColor, [this, &upper, &lower](int i) {
            const double width = upper.m_pValues[i] - lower.m_pValues[i];
            // The close's place between the bands: a close of 52 between 45 and 55 gives 70. Bands
            // that coincide give 0 instead of a division by zero.
            const double b =
                width == 0 ? 0 : (m_State.CloseLine.m_pValues[i] - lower.m_pValues[i]) / width * 100;
            return PriceText(b);
        });
    }
    if (TechChartLineShown(s, kLineChaikin))
        add("Chaikins Volatility", s.Lines[kLineChaikin].m_crColor, value(s.Lines[kLineChaikin], "%0.2f"));
    if (TechChartLineShown(s, kLineDaysRange) && m_pHigh && m_pLow && m_pClose)
        add("Day's % Range", s.Lines[kLineDaysRange].m_crColor, value(s.Lines[kLineDaysRange], "%0.2f%%"));
    const struct {
        const char* name;
        int line;
        const char* format; // null: the price text
    } others[] = {{"MACD", kLineMACD, "%0.3f"},
                  {"MACDH", kLineMACDH, "%0.3f"},
                  {"Mass Index", kLineMassIndex, "%0.2f"},
                  {"Median Price", kLineMedianPrice, nullptr},
                  {"Money Flow Index", kLineMoneyFlowIndex, "%0.2f"},
                  {"RSI", kLineRSI, "%0.0f"},
                  {"Stoch Oscillator", kLineStochastic, "%0.2f"}};
    // The casts give both branches one type; the two lambdas have different types, which the
    // conditional operator can't join.
    for (const auto& o : others)
        if (TechChartLineShown(s, o.line))
            add(o.name, s.Lines[o.line].m_crColor,
                o.format ? std::function<CString(int)>(value(s.Lines[o.line], o.format))
                         : std::function<CString(int)>(price(s.Lines[o.line])));
    if (TechChartLineShown(s, kLineZigZag)) {
        const TGraphLine<double>& zig = s.Lines[kLineZigZag];
        add("Zig Zag", zig.m_crColor, [this, &zig](int i) {
            if (m_State.ShowZigZagAngle != 1) return PriceText(zig.m_pValues[i]);
            double change = 0;
            // The angle comes from the change since the previous bar; the first bar has none and
            // uses the change to the second, and a single point gives 0. A change of 1 per bar is
            // 45 degrees.
            if (i > 0)
                change = zig.m_pValues[i] - zig.m_pValues[i - 1];
            else if (zig.m_nCount > 1)
                change = zig.m_pValues[1] - zig.m_pValues[0];
            CString text;
            text.Format("%0.2f Degrees", std::atan(change) * 180.0 / 3.14159265358979323846);
            return text;
        });
    }
    for (const TExtraLine& extra : m_ExtraLines) {
        const TGraphLine<double>* line = extra.Line.get();
        // The line's values sit at its end: with 100 points and 60 values, bars 0 to 39 show "na"
        // and 40 to 99 show a percentage.
        const int values = extra.Values;
        add(extra.Name, line->m_crColor, [line, values](int i) {
            CString text = "na";
            if (i >= line->m_nCount - values && i < line->m_nCount)
                text.Format("%0.2f%%", line->m_pValues[i]);
            return text;
        });
    }
    // Comes last because the width is measured from the names already in the list.
    m_ValuesList.SetColumnWidth(0, LVSCW_AUTOSIZE);
}

void CToolTechChart::ShowValuesAtBar(int bar)
{
    if (!IsDataLoaded() || bar < 0) return;
    // A position past the last bar shows the last one: with 100 entries, bar 130 becomes 99. A
    // negative bar has already returned, which leaves the texts as they were.
    bar = std::clamp(bar, 0, m_nEntries - 1);
    m_nShownBar = bar;
    for (size_t row = 0; row < m_ValueRows.size(); ++row)
        m_ValuesList.SetItemText(static_cast<int>(row), 1, m_ValueRows[row](bar));
}

void CToolTechChart::ClearExtraLines()
{
    // The rows FillValuesList made for these lines hold plain pointers to them, so the list has to
    // be filled again before the next ShowValuesAtBar.
    m_ExtraLines.clear();
}
