// The tech charts' popup menu 952 as both hosts read it: the range, scale and type items in the
// order of their setting codes, the range texts for intraday bars and the submenus' positions.
#pragma once

#include "app/graphs/GraphsResource.h"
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
