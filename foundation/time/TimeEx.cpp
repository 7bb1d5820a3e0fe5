/*
 * A time here is whole seconds plus a separate fraction, and this code parses, stores and formats
 * such times and does the calendar arithmetic on plain ones. Dates and clock fields are read in
 * the computer's local zone, and most helpers answer a neutral value when that conversion fails.
 * Time-of-day text passes through SetTimeOfDayToday or SetTimeOfDay, which reads the digits, takes
 * the date's midnight from a small per-thread cache and changes the object only once the text has
 * been accepted.
 */
#include "foundation/time/TimeEx.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/core/Clock.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int kLastYear = 3000;

bool LocalFields(CTime time, struct tm* out)
{
    return time.GetLocalTm(out) != nullptr;
}

// The fields with the given daylight flag; -1 when the run time refuses.
__time64_t MakeLocal(const struct tm& fields, int nDST)
{
    __time64_t t = -1;
    return QxLocalFieldsToTime(fields, nDST, &t) ? t : -1;
}

// The fraction as ".dddd": "%0.4f" without its leading zeros.
CString FractionText(double fraction)
{
    CString text;
    text.Format("%0.4f", fraction);
    text.TrimLeft('0');
    return text;
}

} // namespace

// Compares local hour, minute and second; the date and the fraction do not count. Two times that
// cannot be converted both keep -1 in each field and so compare as equal.
BOOL CTimeEx::IsSameTimeOfDay(const CTimeEx& other) const
{
    struct Clock {
        int hour = -1, minute = -1, second = -1;
    };
    const auto clockOf = [](CTime t) {
        Clock c;
        struct tm fields {};
        if (LocalFields(t, &fields)) c = {fields.tm_hour, fields.tm_min, fields.tm_sec};
        return c;
    };
    const Clock a = clockOf(m_time), b = clockOf(other.m_time);
    return a.hour == b.hour && a.minute == b.minute && a.second == b.second ? TRUE : FALSE;
}

CString CTimeEx::Format(const char* format) const
{
    CString pattern(format ? format : "");
    // strftime knows no ".f", so the mark is replaced before the call: with 0.25, "%M:%S.f"
    // becomes "%M:%S.2500". Only the first occurrence is handled.
    const int token = pattern.Find("%S.f");
    if (token >= 0) {
        // The fraction text holds only digits, "." and "-", so it passes through strftime as is.
        pattern.Delete(token, 4);
        pattern.Insert(token, CString("%S") + FractionText(m_fraction));
    }
    return m_time.Format(pattern);
}

void CTimeEx::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << *this;
    else
        ar >> *this;
}

CArchive& operator<<(CArchive& ar, const CTimeEx& time)
{
    // The stored layout is 64-bit seconds followed by the fraction as a double. The reading
    // operator must keep the same order and types, or existing archives can no longer be read.
    return ar << static_cast<LONGLONG>(time.GetTime().GetTime()) << time.GetFraction();
}

CArchive& operator>>(CArchive& ar, CTimeEx& time)
{
    LONGLONG seconds = 0;
    double fraction = 0.0;
    ar >> seconds >> fraction;
    time = CTimeEx(CTime(static_cast<__time64_t>(seconds)), fraction);
    return ar;
}

CTime MakeCheckedTime(int year, int month, int day, int hour, int minute, int second, int nDST)
{
    // Only the date is checked here, and 31 passes for every month; hour, minute and second go to
    // the conversion as given.
    if (year < 1970 || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31) return CTime();
    struct tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    const __time64_t t = MakeLocal(fields, nDST);
    // A failed conversion becomes 0, the same value a rejected date gives, so callers have one
    // failure to test for.
    return CTime(t == -1 ? 0 : t);
}

// No year is known here, so February has 28 days. A month outside 1 to 12 is clamped: 0 counts as
// January and 13 as December.
int GetDaysInMonth(int month)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[static_cast<size_t>(std::clamp(month, 1, 12) - 1)];
}

BOOL IsOnWeekend(CTime time)
{
    struct tm fields {};
    if (!LocalFields(time, &fields)) return FALSE;
    return fields.tm_wday == 0 || fields.tm_wday == 6 ? TRUE : FALSE;
}

int GetWeekOfMonth(CTime time)
{
    struct tm fields {};
    if (!LocalFields(time, &fields)) return 0;
    return GetWeekOfMonth(fields.tm_wday + 1, fields.tm_mday);
}

int GetWeekOfMonth(int weekday, int day)
{
    // Weekday of the 1st, 0 for Sunday.
    const int first = (((weekday - 1) - (day - 1)) % 7 + 7) % 7;
    // Weeks begin on Sunday, and weekday is 1 for Sunday. For Wednesday the 15th, first is 3, as
    // the 1st was a Wednesday too, and (15 + 3 + 6) / 7 gives week 3. The added 7 above is needed
    // because a negative remainder stays negative in C++.
    return (day + first + 6) / 7;
}

int GetWeekdayOccurrence(int /*weekday*/, int day)
{
    // Days 1 to 7 hold the first occurrence of any weekday, 8 to 14 the second, so the weekday
    // itself is not needed: the 15th gives 3.
    return (day + 6) / 7;
}

int CountDaysSpanned(CTime from, CTime to, int cap)
{
    if (to < from) return 0;
    const int64_t span = (to - from).GetTotalSeconds();
    // Counts started 24-hour periods plus one, not calendar dates: equal times give 1, 24 hours
    // give 2 and 25 hours give 3.
    const int64_t count = 1 + (span + kSecondsPerDay - 1) / kSecondsPerDay;
    // A cap of 0 still allows 1, and a negative cap means no limit. The minimum is taken in 64
    // bits before narrowing, so a long span cannot overflow the int.
    if (cap >= 0) return static_cast<int>(std::min<int64_t>(count, std::max(cap, 1)));
    return static_cast<int>(std::min<int64_t>(count, INT32_MAX));
}

// Gives the first second of the period when start is 1 and its last second otherwise. Units are 0
// for year, 1 for month, 3 for hour and 4 for minute; any other value means day. For 14:25:30,
// unit 3 gives 14:00:00 or 14:59:59. Times of 0 or less give an empty time, and times beyond the
// start of the year 3000 are pulled back to it.
CTime GetPeriodBoundary(CTime time, int start, int unit)
{
    if (time.GetTime() <= 0) return CTime();
    const CTime limit(kLastYear, 1, 1, 0, 0, 0, -1);
    if (time > limit) time = limit;
    struct tm f {};
    if (!LocalFields(time, &f)) AfxThrowOleException(E_FAIL);
    int year = f.tm_year + 1900, month = f.tm_mon + 1, day = f.tm_mday;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) AfxThrowOleException(E_FAIL);
    const bool first = start == 1;
    int hour = f.tm_hour, minute = f.tm_min;
    switch (unit) {
    case 0:
        month = first ? 1 : 12;
        day = first ? 1 : 31;
        hour = first ? 0 : 23;
        minute = first ? 0 : 59;
        break;
    case 1:
        // The length depends on the year because of leap days, so GetDaysInMonth would not do
        // here.
        day = first ? 1 : QxDaysInMonth(year, month);
        hour = first ? 0 : 23;
        minute = first ? 0 : 59;
        break;
    case 3: minute = first ? 0 : 59; break;
    case 4: break;
    default:
        hour = first ? 0 : 23;
        minute = first ? 0 : 59;
        break;
    }
    return CTime(year, month, day, hour, minute, first ? 0 : 59, -1);
}

void TruncateSpanToMinutes(CTimeSpan* span)
{
    // Spans of a day or more are left as they are; below that 95 seconds become 60, and anything
    // under a minute becomes 0.
    if (!span || span->GetTotalSeconds() >= kSecondsPerDay) return;
    *span = CTimeSpan(span->GetTotalMinutes() * 60);
}

CTimeSpan GetDaylightSavingShift(CTime time)
{
    struct tm fields {};
    if (!LocalFields(time, &fields)) return CTimeSpan();
    // The same clock fields are converted twice, once with the zone's own rule and once as
    // standard time. For noon in a New York July the second instant is an hour later, so the
    // result is -3600; in winter it is 0.
    return CTimeSpan(MakeLocal(fields, -1) - MakeLocal(fields, 0));
}

CString FormatDate(CTime time, int style)
{
    return time.Format(style == 1 ? "%b %d, %Y" : "%x");
}

CString FormatDateYMD(CTime time)
{
    return time.Format("%Y-%m-%d");
}

CString FormatDateTime(CTime time, int withSeconds)
{
    // The "#" in "%#I" is the Microsoft run time's flag for dropping the leading zero.
    return time.Format(withSeconds == 1 ? "%x %#I:%M:%S %p" : "%x %#I:%M %p");
}

CString FormatTimeOfDay(CTime time, int withSeconds, int noLeadingZero)
{
    if (withSeconds == 1) return time.Format(noLeadingZero == 1 ? "%#I:%M:%S %p" : "%I:%M:%S %p");
    return time.Format(noLeadingZero == 1 ? "%#I:%M %p" : "%I:%M %p");
}

CString FormatTimeOfDay24(const CTimeEx& time, int withSeconds, int withFraction)
{
    // The fraction needs the seconds in front of it, so withFraction has no effect unless
    // withSeconds is 1.
    if (withSeconds == 1 && withFraction == 1) return time.Format("%#H:%M:%S.f");
    return time.GetTime().Format(withSeconds == 1 ? "%#H:%M:%S" : "%#H:%M");
}

CString FormatTimeSpan(CTimeSpan span, int layout, int pad, const char* separator)
{
    // The order, largest unit first, matters: the values index the two tables below and the loop
    // counts through them.
    enum Unit { kDays, kHours, kMinutes, kSeconds };
    struct Layout {
        Unit largest, smallest;
    };
    static constexpr std::array<Layout, 10> kLayouts = {{
        {kSeconds, kSeconds},
        {kMinutes, kMinutes},
        {kHours, kHours},
        {kDays, kDays},
        {kMinutes, kSeconds},
        {kHours, kMinutes},
        {kDays, kHours},
        {kHours, kSeconds},
        {kDays, kMinutes},
        {kDays, kSeconds},
    }};
    // Seconds per unit, and how many of the unit make the next larger one.
    static constexpr std::array<int64_t, 4> kUnitSeconds = {86400, 3600, 60, 1};
    // The 0 for days is never used as a divisor, because days can only be the largest unit and
    // that one is not reduced.
    static constexpr std::array<int64_t, 4> kPerLarger = {0, 24, 60, 60};
    // A layout outside the table falls back to 5, hours and minutes.
    const Layout chosen = kLayouts[static_cast<size_t>(layout >= 0 && layout <= 9 ? layout : 5)];
    const int64_t seconds = span.GetTotalSeconds();
    CString text;
    for (int unit = chosen.largest; unit <= chosen.smallest; ++unit) {
        int64_t value = seconds / kUnitSeconds[static_cast<size_t>(unit)];
        // The largest unit keeps its full value. With ":" and no padding, 91,800 seconds are
        // "25:30" in layout 5 and "1:1:30" in layout 8.
        if (unit != chosen.largest) value %= kPerLarger[static_cast<size_t>(unit)];
        CString number;
        number.Format("%d", static_cast<int>(value));
        if (pad == 1) number = PadToTwoDigits(number);
        if (unit != chosen.largest) text += separator ? separator : "";
        text += number;
    }
    return text;
}

CString PadToTwoDigits(CString text)
{
    while (text.GetLength() < 2)
        text.Insert(0, '0');
    return text;
}

namespace {

constexpr int kTimeOfDayChars = 8;
// Keeps the fraction below a full second and within the four decimals that FractionText prints,
// where a larger one could round up to 1.0000.
constexpr double kMaxFraction = 0.9999;
// A field that carries this number instead of a time means "no time".
constexpr double kNoTimeNumber = 99.0;

// atof's value of the text. A text that begins with digits and at most one point, with no
// exponent or hexadecimal mark after them, the form every time field has, is read without the C
// library's general reader (to the same value); any other text goes to atof itself.
double ReadNumber(const char* text)
{
    const char* end = text;
    bool point = false;
    for (; (*end >= '0' && *end <= '9') || (*end == '.' && !point); ++end)
        point = point || *end == '.';
    if (end != text && *end != 'e' && *end != 'E' && *end != 'x' && *end != 'X') {
        double value = 0;
        const auto [stop, error] = std::from_chars(text, end, value);
        // The result counts only if the whole scanned part was used; a lone "." fails here and is
        // left to atof.
        if (error == std::errc() && stop == end) return value;
    }
    return std::atof(text);
}

// The first character is tested before the second, so a text that ends early is not read past its
// terminator. The value is written even when it then fails the limit.
bool ReadTwoDigits(const char* text, int limit, int* value)
{
    if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return false;
    *value = (text[0] - '0') * 10 + (text[1] - '0');
    return *value < limit;
}

// Streams of quotes read times of day on the same few dates over and over; breaking a date down
// and finding its midnight each time would ask the zone data for every field. A few entries per
// thread, valid while the zone setting stays the same.
struct TDayCache {
    // The key is the exact time passed in, so two moments of one day fill two entries.
    __time64_t key = 0;
    std::string zone;
    // Without this flag an unused entry, whose key is 0, could match a time of 0.
    bool valid = false;
    int year = 0, month = 0, day = 0;
    __time64_t midnight = 0;
    bool evenDay = false; // 24 hours from this midnight to the next: no clock change that day
};
constexpr size_t kDayCacheEntries = 4;
thread_local std::array<TDayCache, kDayCacheEntries> t_dayCache;
thread_local size_t t_dayCacheNext = 0;

// Compares the TZ setting on every call, so a changed zone makes older entries miss. The reference
// points into this thread's cache and holds only until that slot is filled again, so use it at
// once and don't store it.
const TDayCache& DayOf(CTime date)
{
    const char* zone = std::getenv("TZ");
    const std::string_view zoneNow = zone ? zone : "";
    for (const TDayCache& c : t_dayCache)
        if (c.valid && c.key == date.GetTime() && c.zone == zoneNow) return c;
    TDayCache& c = t_dayCache[t_dayCacheNext];
    t_dayCacheNext = (t_dayCacheNext + 1) % kDayCacheEntries;
    c.key = date.GetTime();
    c.zone = zoneNow;
    c.year = date.GetYear();
    c.month = date.GetMonth();
    c.day = date.GetDay();
    c.midnight = CTime(c.year, c.month, c.day, 0, 0, 0, -1).GetTime();
    // A day shortened by an hour is already at 01:00 after 86,400 seconds and a lengthened one
    // only at 23:00; both leave the flag false.
    c.evenDay = CTime(c.midnight + 86400).GetHour() == 0;
    c.valid = true;
    return c;
}

} // namespace

BOOL CTimeEx::SetTimeOfDay(CTime date, const char* text, const CTimeSpan* pRemoveOffset)
{
    // Eight characters are required, which also makes the look at the ninth below valid: it is at
    // worst the terminator.
    if (!text || strnlen(text, kTimeOfDayChars) < kTimeOfDayChars || text[0] == '~') return FALSE;
    int hour = 0, minute = 0, second = 0;
    // The characters between the pairs are not checked, so any separator is accepted.
    if (!ReadTwoDigits(text, 24, &hour) || !ReadTwoDigits(text + 3, 60, &minute) ||
        !ReadTwoDigits(text + 6, 60, &second))
        return FALSE;
    double fraction = 0.0;
    if (text[kTimeOfDayChars] == '.')
        fraction = std::clamp(ReadNumber(text + kTimeOfDayChars), 0.0, kMaxFraction);
    const TDayCache& day = DayOf(date);
    // On an even day adding seconds is enough: 09:30:15 is midnight plus 34,215. On a day with a
    // clock change the full conversion has to find the right instant.
    CTime time = day.evenDay ? CTime(day.midnight + hour * 3600 + minute * 60 + second)
                             : CTime(day.year, day.month, day.day, hour, minute, second, -1);
    if (pRemoveOffset) time -= *pRemoveOffset;
    // Both members are set only after every check, so a refused text leaves the previous time in
    // place.
    m_time = time;
    m_fraction = fraction;
    return TRUE;
}

BOOL CTimeEx::SetTimeOfDayToday(const char* text, const CTimeSpan* pRemoveOffset)
{
    // Reading stops at the first colon, so "10:15:00" yields 10 and passes, while "99" or "99.0"
    // is refused. The exact comparison works because 99 has an exact double value.
    if (!text || ReadNumber(text) == kNoTimeNumber) return FALSE;
    return SetTimeOfDay(CTime(QxNow()), text, pRemoveOffset);
}
