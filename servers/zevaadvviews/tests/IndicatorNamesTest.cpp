/*
 * Runs GetIndicatorName over a table of references and compares the whole text returned for each.
 */
#include "servers/zevaadvviews/IndicatorNames.h"

#include <gtest/gtest.h>

#include <string>

TEST(IndicatorNames, NamesFollowTheCodeThePeriodTheKindAndTheUnit)
{
    // A reference holds the code, the period, the moving average kind and the unit, where 0 reads
    // as days and 1 as bars. A period of 0 drops out of the name, and codes 44 and 115 then become
    // "Moving Average". With a period, a kind they do not know, such as 7 or -1, gives an empty
    // text.
    const struct {
        TIndicatorRef reference;
        const char* expected;
    } cases[] = {
        {{13, 20, 0, 0}, "Bollinger Bands %B 20 Days"},
        {{13, 20, 0, 1}, "Bollinger Bands %B 20 Bars"},
        {{13, 0, 0, 0}, "Bollinger Bands %B"},
        {{11, 14, 0, 1}, "Average True Range 14 Bars"},
        {{81, 9, 0, 0}, "Relative Strength Index 9 Days"},
        {{115, 10, 1, 1}, "Base 10 Bar Exponential MA"},
        {{44, 10, 1, 1}, "10 Bar Exponential MA"},
        {{45, 5, 6, 0}, "5 Day Centered MA"},
        {{44, 30, 5, 0}, "30 Day Price Difference"},
        {{44, 0, 1, 1}, "Moving Average"},
        {{115, 0, 1, 1}, "Moving Average"},
        {{44, 10, 7, 0}, ""},
        {{115, 10, -1, 0}, ""},
        {{116, 10, 0, 0}, "Unknown Indicator"},
        {{-1, 0, 0, 0}, "Unknown Indicator"},
        // Codes without a period in their name ignore the period and the unit.
        {{54, 12, 3, 1}, "Momentum"},
        {{0, 0, 0, 0}, "Absolute Breadth Index"},
        {{18, 0, 0, 0}, "Chaikin's Accumulation/Distrubution Oscillator"},
        {{105, 3, 0, 0}, "Wavelet Transform Analsyis"},
        {{106, 0, 0, 0}, "Weighted Close - similiar to True avg"},
        {{108, 0, 0, 0}, "Williams %R(W%R)"},
        {{114, 0, 0, 0}, "Volume"},
    };
    // Building a std::string makes the comparison go by characters, not by pointers.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(GetIndicatorName(c.reference).GetString()), c.expected)
            << "code " << c.reference.code << " period " << c.reference.period << " kind "
            << c.reference.movingAverage;
}
