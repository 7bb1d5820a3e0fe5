/*
 * Checks the monthly figures taken from dated closes, the two deviation measures and the reading
 * of numbers from text. The monthly functions find the first bar of a month by its local date, so
 * the fixture builds its times in a fixed zone. Output values are preset to numbers that cannot be
 * results, which shows what a call wrote and what it left alone.
 */
#include "servers/zevatools/numeric/MonthlyStats.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "foundation/time/tests/LocalZone.h"

namespace {

struct MonthBar {
    int year, month, day;
    double close;
};

// Noon keeps the bar well away from midnight, so an hour's shift of the clock cannot move it to
// another day.
LONGLONG LocalNoon(const MonthBar& bar)
{
    std::tm parts{};
    parts.tm_year = bar.year - 1900;
    parts.tm_mon = bar.month - 1;
    parts.tm_mday = bar.day;
    parts.tm_hour = 12;
    // A negative value lets mktime decide whether daylight time applies on that date.
    parts.tm_isdst = -1;
    return static_cast<LONGLONG>(std::mktime(&parts));
}

// Zero month starts before the first pair are passed over, a zero one later is paired; a rising
// day across a gap of a month is no month start.
const MonthBar kMonthBars[] = {
    {2001, 1, 30, 90}, {2001, 1, 31, 95}, {2001, 2, 1, 0},  {2001, 2, 2, 1},  {2001, 3, 1, 100},
    {2001, 3, 30, 7},  {2001, 4, 2, 110}, {2001, 5, 1, 0},  {2001, 5, 20, 3}, {2001, 6, 1, 50},
    {2001, 7, 15, 60}, {2001, 8, 20, 70}, {2001, 9, 1, 80},
};

class MonthlySeriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const MonthBar& bar : kMonthBars) {
            m_closes.push_back(bar.close);
            m_times.push_back(LocalNoon(bar));
        }
    }
    // As a member it is in force before SetUp turns the dates into times, and it lasts until the
    // fixture is destroyed.
    LocalZoneScope m_zone{"America/New_York"};
    std::vector<double> m_closes;
    std::vector<LONGLONG> m_times;
};

TEST_F(MonthlySeriesTest, PairsMonthStartClosesUpToTheCapacity)
{
    using Calc = int (*)(const double*, const LONGLONG*, int, double*, int, int*);
    // The month starts used are 100, 110, 0, 50 and 80. Their changes are 10, -110, 50 and 30, and
    // the returns 0.1, -1, 0 and 0.6: a start of 0 cannot be divided by, so the return after it is
    // 0.
    struct Case {
        Calc calc;
        int capacity;
        std::vector<double> expected;
    } const cases[] = {
        {&CalcMonthlyChanges, 6, {10, -110, 50, 30}},
        {&CalcMonthlyReturns, 6, {0.1, -1, 0, 0.6}},
        {&CalcMonthlyChanges, 2, {10, -110}},
        {&CalcMonthlyReturns, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> out(8, 7.0);
        int count = -1;
        ASSERT_EQ(c.calc(m_closes.data(), m_times.data(), static_cast<int>(m_closes.size()), out.data(),
                         c.capacity, &count),
                  1);
        ASSERT_EQ(count, static_cast<int>(c.expected.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(out[static_cast<size_t>(i)], c.expected[static_cast<size_t>(i)], 1e-12) << i;
        // Places that were offered but not needed are cleared, so a caller does not read old
        // values there.
        for (int i = count; i < c.capacity; ++i)
            EXPECT_EQ(out[static_cast<size_t>(i)], 0.0) << i;
        // Nothing is written past the capacity.
        EXPECT_EQ(out[static_cast<size_t>(c.capacity)], 7.0);
    }
}

TEST_F(MonthlySeriesTest, MissingArraysGiveNothing)
{
    double out[4] = {};
    int count = 5;
    const int n = static_cast<int>(m_closes.size());
    EXPECT_EQ(CalcMonthlyChanges(nullptr, m_times.data(), n, out, 4, &count), 0);
    EXPECT_EQ(CalcMonthlyChanges(m_closes.data(), nullptr, n, out, 4, &count), 0);
    EXPECT_EQ(CalcMonthlyReturns(m_closes.data(), m_times.data(), n, nullptr, 4, &count), 0);
    EXPECT_EQ(CalcMonthlyReturns(m_closes.data(), m_times.data(), n, out, 4, nullptr), 0);
    // Zero bars are valid input, unlike a missing array: the call succeeds and sets the count to
    // 0.
    EXPECT_EQ(CalcMonthlyChanges(m_closes.data(), m_times.data(), 0, out, 4, &count), 1);
    EXPECT_EQ(count, 0);
}

TEST(MeanAbsDeviation, OfTheValuesFromTheirMean)
{
    // The mean is 3 and the distances are 2, 1, 0 and 3, so the result is 6 / 4 = 1.5.
    const double values[] = {1, 2, 3, 6};
    double out = -1;
    EXPECT_EQ(CalcMeanAbsDeviation(values, 4, &out), 1);
    EXPECT_DOUBLE_EQ(out, 1.5);
    out = -1;
    EXPECT_EQ(CalcMeanAbsDeviation(values, 0, &out), 0);
    EXPECT_EQ(out, 0.0);
    out = -1;
    // The type is written out because it cannot be deduced from nullptr. Even on failure the
    // output is set to 0.
    EXPECT_EQ(CalcMeanAbsDeviation<double>(nullptr, 4, &out), 0);
    EXPECT_EQ(out, 0.0);
}

TEST(MeanSquaredDeviation, IsThePopulationVariance)
{
    const double values[] = {0.02, -0.01, 0.03, -0.04};
    // The sum of squares, 0.003, is divided by the 4 values; dividing by 3 would give 0.001.
    EXPECT_NEAR(CalcMeanSquaredDeviation(values, 4), 0.00075, 1e-15);
    EXPECT_EQ(CalcMeanSquaredDeviation(values, 0), 0.0);
    EXPECT_EQ(CalcMeanSquaredDeviation(nullptr, 4), 0.0);
}

TEST(ReadNumberText, KeepsTheNumberAndClampsIt)
{
    // An empty text is the one case that returns 0. "abc" returns 1 with the value 0, so the
    // result does not prove that digits were found. Signs such as $, the comma and % are passed
    // over, and the limits apply afterwards: -50 becomes 0 and 123456 becomes 99999.
    struct Case {
        const char* text;
        double minimum, maximum;
        int result;
        double value;
    } const cases[] = {
        {"", 0, 100, 0, 0},    {"$1,000", 0, 99999, 1, 1000},  {"5.00%", 0, 100, 1, 5},
        {"-50", 0, 100, 1, 0}, {"123456", 0, 99999, 1, 99999}, {"-12", -99, 99, 1, -12},
        {"abc", 0, 100, 1, 0},
    };
    for (const Case& c : cases) {
        double out = -7;
        EXPECT_EQ(ReadNumberText(c.text, &out, c.minimum, c.maximum), c.result) << c.text;
        EXPECT_DOUBLE_EQ(out, c.value) << c.text;
    }
}

} // namespace
