/*
 * Turns local calendar fields into seconds since 1970 UTC and back, and formats, archives and
 * checks the results. Field constructors go through QxLocalFieldsToTime, which answers from a
 * per-thread cache of the zone's offset when the zone is left to decide daylight time, and from
 * mktime otherwise. The other direction breaks an instant down with localtime_r or gmtime_r, and
 * the formatter walks the pattern over that breakdown. The formatter spells out names and layouts
 * itself, so its output does not follow the process locale. Breakdowns without a caller's buffer
 * share one buffer per thread.
 */
#include "platform/core/Time.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Archive.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"

namespace {

// The latest instant the Windows run time's 64-bit conversions accept: 3000-12-31 23:59:59 UTC.
constexpr __time64_t kMaxTime = 32535215999;

// These tables are indexed directly by tm_wday (Sunday is 0) and tm_mon (January is 0), so their
// order must not change.
constexpr const char* kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kLongDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// The C locale's composite forms of the Windows run time.
constexpr const char* kShortDate = "%m/%d/%y";
constexpr const char* kLongDate = "%A, %B %d, %Y";
constexpr const char* kTimeOfDay = "%H:%M:%S";

[[noreturn]] void ThrowBadTime()
{
    throw CInvalidArgException("Invalid date or time.");
}

// A tm filled in by a caller may hold any number; an index outside the table prints "?" instead of
// reading past its end.
const char* Pick(const char* const* table, int index, int count)
{
    return index >= 0 && index < count ? table[index] : "?";
}

// ISO 8601 week-based year and week of a broken-down time.
int IsoWeeksInYear(int64_t year)
{
    // An ISO year has 53 weeks when 1 January is a Thursday, or a Wednesday in a leap year. 2020
    // was a leap year starting on a Wednesday, so it has 53.
    const int jan1 = QxWeekdayFromDays(QxDaysFromCivil(year, 1, 1));
    return jan1 == 4 || (jan1 == 3 && QxIsLeapYear(year)) ? 53 : 52;
}

// Works from tm_yday and tm_wday alone with the year, so both must be filled in and agree with the
// date.
void IsoWeek(const struct tm& t, int64_t* isoYear, int* week)
{
    const int64_t year = int64_t{t.tm_year} + 1900;
    const int isoWeekday = t.tm_wday == 0 ? 7 : t.tm_wday;
    // Gives the week holding this date's Thursday, counted in the calendar year. Friday 1 January
    // 2021 gives (0 + 1 - 5 + 10) / 7 = 0, which means the last week of the year before: week 53
    // of 2020.
    int w = (t.tm_yday + 1 - isoWeekday + 10) / 7;
    *isoYear = year;
    if (w < 1) {
        *isoYear = year - 1;
        w = IsoWeeksInYear(year - 1);
    } else if (w > IsoWeeksInYear(year)) {
        *isoYear = year + 1;
        // The last days of December can belong to the next year. Monday 30 December 2024 gives
        // (364 + 1 - 1 + 10) / 7 = 53, but 2024 has 52 weeks, so it is week 1 of 2025.
        w = 1;
    }
    *week = w;
}

// Prints with zeros first and then edits the text, so one path serves zero padding, space padding
// and the '#' flag. A value wider than the width is printed whole.
void AppendNumber(std::string& out, int64_t value, int width, bool noLeadingZeros, char pad = '0')
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
    std::string s = buf;
    // Replaces leading zeros but stops before the last character: 5 at width 2 becomes " 5", and 0
    // becomes " 0".
    if (pad != '0')
        for (size_t i = 0; i + 1 < s.size() && s[i] == '0'; ++i)
            s[i] = pad;
    // Also strips the spaces just put in as padding, and keeps the last character so that "00"
    // becomes "0" and not an empty string.
    if (noLeadingZeros) {
        size_t i = 0;
        while (i + 1 < s.size() && (s[i] == '0' || s[i] == ' '))
            ++i;
        s.erase(0, i);
    }
    out += s;
}

// Appends to out, so the composite codes can call it again with a fixed pattern. Those patterns
// hold no composite codes themselves, which ends the recursion after one level.
void FormatInto(std::string& out, const char* format, const struct tm& t, long utcOffset,
                const char* zoneName)
{
    const int64_t year = int64_t{t.tm_year} + 1900;
    // Hours 0 and 12 both show as 12 on a twelve-hour clock; 13 shows as 1.
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // Kept so that an unknown or cut-off code can be copied whole, with its '%' and any '#'.
        const char* start = p;
        bool alt = false;
        if (p[1] == '#') {
            alt = true;
            ++p;
        }
        const char code = p[1];
        // The pattern ends after "%" or "%#". The text so far is copied and the loop left here,
        // because stepping on would carry p past the terminator.
        if (!code) {
            out.append(start, static_cast<size_t>(p + 1 - start));
            break;
        }
        ++p;
        switch (code) {
        case 'a': out += Pick(kShortDays, t.tm_wday, 7); break;
        case 'A': out += Pick(kLongDays, t.tm_wday, 7); break;
        case 'b':
        case 'h': out += Pick(kShortMonths, t.tm_mon, 12); break;
        case 'B': out += Pick(kLongMonths, t.tm_mon, 12); break;
        case 'c':
            FormatInto(out, alt ? kLongDate : kShortDate, t, utcOffset, zoneName);
            out += alt ? ", " : " ";
            FormatInto(out, kTimeOfDay, t, utcOffset, zoneName);
            break;
        case 'x': FormatInto(out, alt ? kLongDate : kShortDate, t, utcOffset, zoneName); break;
        case 'X':
        case 'T': FormatInto(out, kTimeOfDay, t, utcOffset, zoneName); break;
        case 'D': FormatInto(out, kShortDate, t, utcOffset, zoneName); break;
        case 'F': FormatInto(out, "%Y-%m-%d", t, utcOffset, zoneName); break;
        case 'R': FormatInto(out, "%H:%M", t, utcOffset, zoneName); break;
        case 'r': FormatInto(out, "%I:%M:%S %p", t, utcOffset, zoneName); break;
        // Floor division keeps the century and the two-digit year consistent for negative years
        // too: the remainder used by 'y' and 'g' stays within 0 to 99.
        case 'C': AppendNumber(out, QxFloorDiv(year, 100), 2, alt); break;
        case 'd': AppendNumber(out, t.tm_mday, 2, alt); break;
        case 'e': AppendNumber(out, t.tm_mday, 2, alt, ' '); break;
        case 'H': AppendNumber(out, t.tm_hour, 2, alt); break;
        case 'I': AppendNumber(out, hour12, 2, alt); break;
        case 'j': AppendNumber(out, t.tm_yday + 1, 3, alt); break;
        case 'm': AppendNumber(out, t.tm_mon + 1, 2, alt); break;
        case 'M': AppendNumber(out, t.tm_min, 2, alt); break;
        case 'S': AppendNumber(out, t.tm_sec, 2, alt); break;
        // Weeks start on Sunday, and days before the year's first Sunday are week 0. If 1 January
        // is a Sunday the result is (0 + 7 - 0) / 7 = 1; if it is a Monday, (0 + 7 - 1) / 7 = 0.
        case 'U': AppendNumber(out, (t.tm_yday + 7 - t.tm_wday) / 7, 2, alt); break;
        // The same count with weeks starting on Monday: (tm_wday + 6) % 7 renumbers the days so
        // that Monday is 0 and Sunday is 6.
        case 'W': AppendNumber(out, (t.tm_yday + 7 - (t.tm_wday + 6) % 7) / 7, 2, alt); break;
        case 'w': AppendNumber(out, t.tm_wday, 1, alt); break;
        case 'u': AppendNumber(out, t.tm_wday == 0 ? 7 : t.tm_wday, 1, alt); break;
        case 'y': AppendNumber(out, year - QxFloorDiv(year, 100) * 100, 2, alt); break;
        case 'Y': AppendNumber(out, year, 1, alt); break;
        case 'g':
        case 'G':
        case 'V': {
            // The week's year can differ from the calendar year around 1 January, so 'g' and 'G'
            // must use isoYear and not year.
            int64_t isoYear = 0;
            int week = 0;
            IsoWeek(t, &isoYear, &week);
            if (code == 'V')
                AppendNumber(out, week, 2, alt);
            else if (code == 'G')
                AppendNumber(out, isoYear, 1, alt);
            else
                AppendNumber(out, isoYear - QxFloorDiv(isoYear, 100) * 100, 2, alt);
            break;
        }
        case 'p': out += t.tm_hour < 12 ? "AM" : "PM"; break;
        case 'z': {
            const long a = utcOffset < 0 ? -utcOffset : utcOffset;
            out += utcOffset < 0 ? '-' : '+';
            // Packs hours and minutes into one decimal number: 19800 seconds gives 5 * 100 + 30 =
            // 530, printed as "+0530". The sign is written separately, so the division works on a
            // positive value and a part-hour offset west of UTC comes out right. Seconds of the
            // offset are dropped.
            AppendNumber(out, a / 3600 * 100 + a / 60 % 60, 4, false);
            break;
        }
        case 'Z': out += zoneName ? zoneName : ""; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '%': out += '%'; break;
        default: out.append(start, static_cast<size_t>(p + 1 - start)); break;
        }
    }
}

bool LocalBreakdown(__time64_t time, struct tm* out)
{
    const time_t t = static_cast<time_t>(time);
    return localtime_r(&t, out) != nullptr;
}

// Both GetLocalTm and GetGmtTm hand out this buffer, so a second call without a buffer on the same
// thread overwrites the first one's result. Copy the fields, or pass a tm, to keep two breakdowns
// at once.
struct tm& ThreadTm()
{
    thread_local struct tm buffer {};
    return buffer;
}

} // namespace

// A null format gives an empty string.
std::string QxFormatTm(const char* format, const struct tm& tm, long utcOffset, const char* zoneName)
{
    std::string out;
    if (format) FormatInto(out, format, tm, utcOffset, zoneName);
    return out;
}

// ---- CTimeSpan ------------------------------------------------------------------------------

CString CTimeSpan::Format(const char* format) const
{
    // The parts carry the span's sign, so a negative span shows it in each part that is not zero:
    // -3661 seconds with "%H:%M:%S" gives "-1:-1:-1".
    std::string out;
    char buf[32];
    for (const char* p = format ? format : ""; *p; ++p) {
        // A '%' at the very end has no code after it and is copied as it stands.
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        switch (*++p) {
        case 'D': std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(GetDays())); break;
        case 'H': std::snprintf(buf, sizeof buf, "%02d", GetHours()); break;
        case 'M': std::snprintf(buf, sizeof buf, "%02d", GetMinutes()); break;
        case 'S': std::snprintf(buf, sizeof buf, "%02d", GetSeconds()); break;
        case '%': std::snprintf(buf, sizeof buf, "%%"); break;
        // An unknown code keeps its percent sign, so "%Q" comes out as "%Q".
        default: std::snprintf(buf, sizeof buf, "%%%c", *p); break;
        }
        out += buf;
    }
    return CString(std::move(out));
}

// ---- CTime ----------------------------------------------------------------------------------

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int nDST)
{
    // The day is checked against 31 whatever the month, which leaves 31 April to run on into May
    // during the conversion.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        ThrowBadTime();
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    __time64_t result = 0;
    // The range is checked on the instant and not on the fields. Midnight on 1 January 1970 in a
    // zone east of UTC lies before zero and raises, although each field is acceptable.
    if (!QxLocalFieldsToTime(t, nDST, &result) || result < 0 || result > kMaxTime) ThrowBadTime();
    m_time = result;
}

namespace {

// Local fields to an instant without mktime for each one. mktime re-reads the zone (a stat of
// /etc/localtime when TZ is unset) on every call, most of a price file's load. The offset is
// instead checked with localtime_r, which keeps the zone it has, over a stretch of time: where it
// holds for a day and more either side of the answer, the fields have one instant only and it is
// the one mktime gives. Near a change of offset (a gap or a repeated hour) mktime answers, after
// a call with the previous fields so that its guess starts where a plain run of calls would
// leave it. The stretch is probed every few hours: no zone changes its offset and back in less.
class LocalZoneCache {
public:
    bool Convert(const struct tm& f, __time64_t* result)
    {
        // Fields that need normalising go straight to mktime, since the arithmetic here handles
        // only the usual ranges. A changed TZ goes there too: mktime loads the new zone, which the
        // localtime_r probes then rely on.
        if (!InRange(f) || !SameZone()) return Fallback(f, result);
        // Reading the fields as if they were UTC gives u; taking away the zone's offset gives the
        // instant. This holds only if that offset is in force around the instant, which Covers
        // decides.
        const __time64_t u = FieldSeconds(f);
        if (m_valid) {
            const __time64_t t = u - m_offset;
            if (Covers(t) || (Extend(t) && Covers(t))) {
                // Records that mktime has not seen these fields, so that a later Fallback replays
                // them first.
                Remember(f, true);
                *result = t;
                return true;
            }
        }
        return Restart(f, u, result);
    }

private:
    static constexpr __time64_t kReach = 27 * 3600; // beyond the widest gap between two offsets
    static constexpr __time64_t kStep = 6 * 3600;
    static constexpr int kMostProbes = 160; // 40 days: further, start again with mktime

    // Covers the years 1900 to 9999. The day may exceed its month, as FieldSeconds simply adds it
    // on.
    static bool InRange(const struct tm& f)
    {
        return f.tm_year >= 0 && f.tm_year <= 8099 && f.tm_mon >= 0 && f.tm_mon <= 11 && f.tm_mday >= 1 &&
               f.tm_mday <= 31 && f.tm_hour >= 0 && f.tm_hour <= 23 && f.tm_min >= 0 && f.tm_min <= 59 &&
               f.tm_sec >= 0 && f.tm_sec <= 59;
    }

    // The fields read as UTC: days from the civil date (a day beyond its month runs on).
    static __time64_t FieldSeconds(const struct tm& f)
    {
        int64_t y = f.tm_year + 1900;
        const int64_t m = f.tm_mon + 1;
        // Counts years from March, so the leap day falls at the end of a year and the month
        // formula needs no leap test.
        y -= m <= 2;
        const int64_t era = (y >= 0 ? y : y - 399) / 400;
        const int64_t yoe = y - era * 400;
        const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
        const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        // An era is 400 years, or 146097 days. For 1 January 1970, y is 1969, era 4, yoe 369, doy
        // 306 and doe 135080, so 584388 + 135080 - 719468 = 0. For 31 April, 30 days are added to
        // 1 April, giving 1 May.
        const int64_t days = era * 146097 + doe - 719468 + (f.tm_mday - 1);
        return days * 86400 + f.tm_hour * 3600 + f.tm_min * 60 + f.tm_sec;
    }

    // The offset is in seconds east of UTC, so local fields read as UTC equal the instant plus the
    // offset.
    static bool OffsetAt(__time64_t t, long* offset)
    {
        struct tm out {};
        const time_t tt = static_cast<time_t>(t);
        if (!localtime_r(&tt, &out)) return false;
        *offset = out.tm_gmtoff;
        return true;
    }

    // The zone is the one of the last conversion: TZ as it was (the run time's own test).
    bool SameZone()
    {
        const char* tz = std::getenv("TZ");
        if ((tz != nullptr) == m_hasTz && (!tz || m_tz == tz)) return true;
        m_hasTz = tz != nullptr;
        m_tz = tz ? tz : "";
        // The stretch was measured in the zone before and says nothing about the new one.
        m_valid = false;
        m_lastFromCache = false; // its fields were of the zone before
        return false;
    }

    // Asks for the reach on both sides, not just for t itself. Another instant with the same local
    // fields would need a different offset and lie within that reach; when the whole span has one
    // offset there is none.
    bool Covers(__time64_t t) const { return t - kReach >= m_low && t + kReach <= m_high; }

    // Grows the stretch towards t's day and more either side while the offset holds.
    bool Extend(__time64_t t)
    {
        // One budget serves both directions. After a fresh start, a date one day later needs the
        // upper end 51 hours on (9 probes) and the lower end 3 hours back (1 probe).
        int probes = 0;
        long offset = 0;
        while (m_high < t + kReach) {
            if (m_highBlocked || ++probes > kMostProbes) return false;
            // The end moves only after the probe there has agreed, so the probes at both ends of
            // the stretch have shown m_offset.
            if (!OffsetAt(m_high + kStep, &offset) || offset != m_offset) {
                m_highBlocked = true;
                return false;
            }
            m_high += kStep;
        }
        while (m_low > t - kReach) {
            if (m_lowBlocked || ++probes > kMostProbes) return false;
            if (!OffsetAt(m_low - kStep, &offset) || offset != m_offset) {
                m_lowBlocked = true;
                return false;
            }
            m_low -= kStep;
        }
        return true;
    }

    // Takes the fields by value because mktime rewrites them when it normalises.
    static bool Mktime(struct tm f, __time64_t* result)
    {
        f.tm_isdst = -1;
        // mktime's -1 is also a real instant (1969-12-31 23:59:59 UTC); a day of the week it filled
        // in tells the two apart.
        f.tm_wday = -1;
        const time_t t = mktime(&f);
        if (t == static_cast<time_t>(-1) && f.tm_wday == -1) return false;
        *result = static_cast<__time64_t>(t);
        return true;
    }

    bool Fallback(const struct tm& f, __time64_t* result)
    {
        // The last fields were answered from the cache, so mktime is run on them now for its side
        // effect alone and the result is dropped.
        if (m_lastFromCache) {
            __time64_t ignored = 0;
            Mktime(m_last, &ignored);
        }
        Remember(f, false);
        return Mktime(f, result);
    }

    // mktime answers; a new stretch starts at its answer when that has the fields' own offset.
    bool Restart(const struct tm& f, __time64_t u, __time64_t* result)
    {
        m_valid = false;
        if (!Fallback(f, result)) return false;
        long offset = 0;
        // Fields in an hour skipped by a clock change do not exist, so mktime moves them and the
        // difference no longer equals the offset in force. The answer is still returned, but no
        // stretch is started from it.
        if (!OffsetAt(*result, &offset) || u - *result != offset) return true;
        m_valid = true;
        m_offset = offset;
        // The stretch begins as a single instant; Extend widens it when the next fields are
        // converted.
        m_low = m_high = *result;
        m_lowBlocked = m_highBlocked = false;
        return true;
    }

    void Remember(const struct tm& f, bool fromCache)
    {
        m_last = f;
        m_lastFromCache = fromCache;
    }

    bool m_hasTz = false;
    std::string m_tz;
    bool m_valid = false;
    long m_offset = 0;
    __time64_t m_low = 0, m_high = 0;
    bool m_lowBlocked = false, m_highBlocked = false;
    // The fields of the latest conversion, from either path, and whether the cache answered them
    // without mktime.
    struct tm m_last {};
    bool m_lastFromCache = false;
};

} // namespace

bool QxLocalFieldsToTime(struct tm fields, int nDST, __time64_t* result)
{
    if (nDST < 0) {
        // One cache per thread, so its state needs no lock.
        thread_local LocalZoneCache cache;
        __time64_t value = 0;
        if (!cache.Convert(fields, &value)) return false;
        // The result may be null when the caller only wants to know whether the fields convert; on
        // failure it is left untouched.
        if (result) *result = value;
        return true;
    }
    fields.tm_isdst = nDST;
    // mktime's -1 is also a real instant (1969-12-31 23:59:59 UTC); a day of the week it filled
    // in tells the two apart.
    fields.tm_wday = -1;
    const time_t t = mktime(&fields);
    if (t == static_cast<time_t>(-1) && fields.tm_wday == -1) return false;
    if (result) *result = static_cast<__time64_t>(t);
    return true;
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
{
    // Leaves m_time at its initial 0. Other bad fields raise from the constructor below. The
    // milliseconds and day of the week are not used.
    if (st.wYear < 1900) return;
    *this = CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST);
}

CTime::CTime(const FILETIME& ft, int /*nDST: the instant is exact, so no daylight choice is needed*/)
{
    const uint64_t ticks = QxFileTimeToTicks(ft);
    if (ticks > static_cast<uint64_t>(INT64_MAX)) ThrowBadTime();
    // Whole seconds since 1601, moved to the 1970 epoch; the fraction of a second is cut off.
    const __time64_t secs =
        static_cast<__time64_t>(ticks / kQxFileTimeTicksPerSecond) - kQxFileTimeEpochOffsetSeconds;
    struct tm local {};
    if (!LocalBreakdown(secs, &local)) ThrowBadTime();
    // This test must come before the range check. A FILETIME of 0 is in 1601 and quietly gives
    // time 0, while a time between 1900 and 1969 passes here and raises on the next line.
    if (local.tm_year < 0) return; // before 1900
    if (secs < 0 || secs > kMaxTime) ThrowBadTime();
    m_time = secs;
}

CTime CTime::GetCurrentTime() noexcept
{
    return CTime(QxNow());
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    struct tm* out = ptm ? ptm : &ThreadTm();
    return LocalBreakdown(m_time, out) ? out : nullptr;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
    struct tm* out = ptm ? ptm : &ThreadTm();
    const time_t t = static_cast<time_t>(m_time);
    return gmtime_r(&t, out);
}

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm t {};
    // All checks come before the first write, so st is unchanged on failure, and the year is known
    // to fit its WORD field.
    if (!LocalBreakdown(m_time, &t) || t.tm_year + 1900 < 1601 || t.tm_year + 1900 > 30827) return false;
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    st.wMilliseconds = 0;
    return true;
}

namespace {
// A field of the local breakdown; 0 when the time cannot be broken down.
template <typename F> int LocalField(__time64_t time, F field)
{
    // A failed breakdown gives 0, which no month, day or day of the week can have; for an hour,
    // minute or second it looks like an ordinary value.
    struct tm t {};
    return LocalBreakdown(time, &t) ? field(t) : 0;
}
} // namespace

// Each getter breaks the time down anew. Code that needs several fields does less work with one
// GetLocalTm call.
int CTime::GetYear() const
{
    return LocalField(m_time, [](const tm& t) { return t.tm_year + 1900; });
}
int CTime::GetMonth() const
{
    return LocalField(m_time, [](const tm& t) { return t.tm_mon + 1; });
}
int CTime::GetDay() const
{
    return LocalField(m_time, [](const tm& t) { return t.tm_mday; });
}
int CTime::GetHour() const
{
    return LocalField(m_time, [](const tm& t) { return t.tm_hour; });
}
int CTime::GetMinute() const
{
    return LocalField(m_time, [](const tm& t) { return t.tm_min; });
}
int CTime::GetSecond() const
{
    return LocalField(m_time, [](const tm& t) { return t.tm_sec; });
}
int CTime::GetDayOfWeek() const
{
    return LocalField(m_time, [](const tm& t) { return t.tm_wday + 1; });
}

CString CTime::Format(const char* format) const
{
    struct tm t {};
    if (!LocalBreakdown(m_time, &t)) return {};
    // The offset and zone name come from the same breakdown, so %z and %Z follow the daylight
    // state at that instant.
    return CString(QxFormatTm(format, t, t.tm_gmtoff, t.tm_zone));
}

CString CTime::FormatGmt(const char* format) const
{
    struct tm t {};
    if (!GetGmtTm(&t)) return {};
    // With these arguments %z prints "+0000" and %Z prints "UTC".
    return CString(QxFormatTm(format, t, 0, "UTC"));
}

// ---- archives -------------------------------------------------------------------------------

CArchive& operator<<(CArchive& ar, const CTime& time)
{
    return ar << static_cast<LONGLONG>(time.GetTime());
}

CArchive& operator>>(CArchive& ar, CTime& time)
{
    LONGLONG v = 0;
    ar >> v;
    // Any 64-bit value is accepted, negative ones included; the range check of the field
    // constructors does not apply here.
    time = CTime(v);
    return ar;
}

CArchive& operator<<(CArchive& ar, const CTimeSpan& span)
{
    return ar << static_cast<LONGLONG>(span.GetTimeSpan());
}

CArchive& operator>>(CArchive& ar, CTimeSpan& span)
{
    LONGLONG v = 0;
    ar >> v;
    span = CTimeSpan(v);
    return ar;
}
