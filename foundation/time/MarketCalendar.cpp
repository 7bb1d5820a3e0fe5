#include "foundation/time/MarketCalendar.h"

#include <array>
#include <atomic>
#include <ctime>
#include <mutex>

#include "platform/core/Clock.h"
#include "platform/core/TimeZone.h"

namespace {

// New York's standard offset, seconds west of UTC: what is assumed when its zone is unknown.
constexpr int64_t kEasternStandardWest = 14400;
constexpr int kJuneteenthFirstYear = 2022;

std::atomic<int64_t> g_marketTimeOffset{ComputeUSEasternOffset().GetTotalSeconds()};

struct MonthDay {
    int month = 0, day = 0;
};

MonthDay GoodFridayDate(int year);

// Good Friday dates computed so far, one per year: holiday tests run for every candidate bar.
// Dates rather than times, so that an answer never depends on the zone it was computed in.
class GoodFridayCache {
public:
    static constexpr size_t kSlots = 100;

    bool Find(int year, MonthDay* found)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_used; ++i) {
            if (m_entries[i].year == year) return *found = m_entries[i].date, true;
        }
        return false;
    }
    void Add(int year, MonthDay date)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_used; ++i) {
            if (m_entries[i].year == year) return;
        }
        if (m_used < kSlots) m_entries[m_used++] = {year, date};
    }

private:
    struct Entry {
        int year = 0;
        MonthDay date;
    };
    std::mutex m_mutex;
    std::array<Entry, kSlots> m_entries{};
    size_t m_used = 0;
};

GoodFridayCache& GoodFridays()
{
    static GoodFridayCache cache;
    return cache;
}

// Easter Sunday by the anonymous Gregorian algorithm.
void EasterSunday(int year, int* month, int* day)
{
    const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    *month = (h + l - 7 * m + 114) / 31;
    *day = ((h + l - 7 * m + 114) % 31) + 1;
}

struct LocalDate {
    int year, month, day, weekday; // weekday 0 = Sunday
};

bool IsWeekendDay(int weekday)
{
    return weekday == 0 || weekday == 6;
}

// A fixed-date holiday observed on the Friday before when it falls on a Saturday and on the
// Monday after when it falls on a Sunday.
bool IsObservedFixedDate(const LocalDate& d, int day)
{
    return (d.day == day && !IsWeekendDay(d.weekday)) || (d.day == day - 1 && d.weekday == 5) ||
           (d.day == day + 1 && d.weekday == 1);
}

const char* HolidayName(const LocalDate& d)
{
    const int occurrence = GetWeekdayOccurrence(d.weekday + 1, d.day);
    const bool monday = d.weekday == 1;
    switch (d.month) {
    case 1:
        // A New Year's Day on a Saturday is not observed on the Friday before.
        if ((d.day == 1 && !IsWeekendDay(d.weekday)) || (d.day == 2 && monday)) return "New Year's";
        if (monday && occurrence == 3) return "Martin Luther King Jr Day";
        return nullptr;
    case 2: return monday && occurrence == 3 ? "President's Day" : nullptr;
    case 3:
    case 4: {
        const MonthDay goodFriday = GoodFridayDate(d.year);
        return goodFriday.month == d.month && goodFriday.day == d.day ? "Good Friday" : nullptr;
    }
    case 5: return monday && d.day >= 25 ? "Memorial Day" : nullptr;
    case 6: return d.year >= kJuneteenthFirstYear && IsObservedFixedDate(d, 19) ? "Juneteenth" : nullptr;
    case 7: return IsObservedFixedDate(d, 4) ? "Independence Day" : nullptr;
    case 9: return monday && occurrence == 1 ? "Labor Day" : nullptr;
    case 11: return d.weekday == 4 && occurrence == 4 ? "Thanksgiving Day" : nullptr;
    case 12: return IsObservedFixedDate(d, 25) ? "Christmas Day" : nullptr;
    default: return nullptr;
    }
}

// Two calendar days before Easter Sunday.
MonthDay GoodFridayDate(int year)
{
    if (year < 1900) AfxThrowOleException(E_FAIL);
    MonthDay date;
    if (GoodFridays().Find(year, &date)) return date;
    int month = 0, day = 0;
    EasterSunday(year, &month, &day);
    int64_t y = 0;
    QxCivilFromDays(QxDaysFromCivil(year, month, day) - 2, &y, &date.month, &date.day);
    GoodFridays().Add(year, date);
    return date;
}

} // namespace

void SetMarketTimeOffset(int seconds)
{
    g_marketTimeOffset.store(static_cast<int64_t>(seconds));
}

CTimeSpan GetMarketTimeOffset()
{
    return CTimeSpan(g_marketTimeOffset.load());
}

CTime ApplyMarketTimeOffset(CTime time)
{
    if (time.GetTime() <= 0) return time;
    return time + GetMarketTimeOffset();
}

CTimeEx ApplyMarketTimeOffsetEx(const CTimeEx& time)
{
    if (time.GetTime().GetTime() <= 0) return time;
    return time + GetMarketTimeOffset();
}

CTimeEx RemoveMarketTimeOffset(const CTimeEx& time, const CTimeSpan* pOffset)
{
    if (time.GetTime().GetTime() == 0) return time;
    const CTimeSpan offset = pOffset ? *pOffset : GetMarketTimeOffset();
    return CTimeEx(time.GetTime() - offset, time.GetFraction());
}

CTimeSpan ComputeUSEasternOffset()
{
    if (const std::optional<int> offset = NewYorkMinusLocalOffset(QxNow())) return CTimeSpan(*offset);
    tzset();
    return CTimeSpan(static_cast<int64_t>(timezone) - kEasternStandardWest);
}

BOOL IsUSMarketHoliday(CTime time, CString* pName)
{
    struct tm fields {};
    if (!time.GetLocalTm(&fields)) return FALSE;
    const LocalDate date{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_wday};
    const char* name = HolidayName(date);
    if (!name) return FALSE;
    if (pName) *pName = name;
    return TRUE;
}

CTime GetGoodFriday(int year)
{
    const MonthDay date = GoodFridayDate(year);
    return CTime(year, date.month, date.day, 0, 0, 0, -1);
}
