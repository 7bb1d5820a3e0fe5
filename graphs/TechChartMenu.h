// The tech charts' popup menu 952 as both hosts read it: the range, scale and type items in the
// order of their setting codes, the range texts for intraday bars, the submenus' positions and the
// commands both charts run alike.
#pragma once

#include <iterator>

#include "graphs/GraphsResource.h"
#include "graphs/TechChartSettings.h"
#include "platform/core/wintypes.h"

inline constexpr UINT kTechRangeItems[] = {ID_TC_RANGE_1WEEK,   ID_TC_RANGE_1MONTH, ID_TC_RANGE_3MONTHS,
                                           ID_TC_RANGE_6MONTHS, ID_TC_RANGE_1YEAR,  ID_TC_RANGE_3YEARS,
                                           ID_TC_RANGE_ALL};
inline constexpr LPCSTR kTechIntervalTexts[] = {"5   Intervals", "21  Intervals", "65  Intervals",
                                                "130 Intervals", "250 Intervals", "750 Intervals"};
inline constexpr UINT kTechScaleItems[] = {ID_TC_LINEAR, ID_TC_LOGARITHMIC, ID_TC_PERCENT};
inline constexpr UINT kTechTypeItems[] = {ID_TC_LINE, ID_TC_BAR, ID_TC_CANDLE};
// The "Raw Values" and "Period" submenus' positions in the popup.
inline constexpr int kTechRawValuesPopup = 0;
inline constexpr int kTechPeriodPopup = 4;

// The setting a range, scale or type command chooses, with its code in *code.
enum class eTechMenuChoice { None, Range, Scale, Type };
inline eTechMenuChoice FindTechMenuChoice(UINT id, int* code)
{
    const struct {
        const UINT* items;
        int count;
        eTechMenuChoice choice;
    } groups[] = {{kTechRangeItems, static_cast<int>(std::size(kTechRangeItems)), eTechMenuChoice::Range},
                  {kTechScaleItems, static_cast<int>(std::size(kTechScaleItems)), eTechMenuChoice::Scale},
                  {kTechTypeItems, static_cast<int>(std::size(kTechTypeItems)), eTechMenuChoice::Type}};
    for (const auto& g : groups)
        for (int i = 0; i < g.count; ++i)
            if (g.items[i] == id) {
                *code = i;
                return g.choice;
            }
    return eTechMenuChoice::None;
}

// Runs a show, grid, range, scale or type command on a chart through its ToggleSetting,
// SetDataRange, SetGraphScaling and SetGraphType; FALSE for another id.
template <class Chart> BOOL RunTechChartChoice(Chart& chart, TTechChartSettings& s, UINT id)
{
    if (const TTechChartToggle* t = FindTechChartToggle(id)) {
        chart.ToggleSetting(t->flag(s), t->failed ? *t->failed(s) : 0, t->key);
        return TRUE;
    }
    int code = 0;
    switch (FindTechMenuChoice(id, &code)) {
    case eTechMenuChoice::Range: chart.SetDataRange(code); return TRUE;
    case eTechMenuChoice::Scale: chart.SetGraphScaling(code); return TRUE;
    case eTechMenuChoice::Type: chart.SetGraphType(code); return TRUE;
    case eTechMenuChoice::None: break;
    }
    return FALSE;
}
