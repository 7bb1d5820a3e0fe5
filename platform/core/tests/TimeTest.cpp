/*
 * Checks local and UTC formatting, conversion between calendar fields and seconds since 1970, time
 * and span arithmetic, and the archived byte form of both. Most tests are tables of cases run
 * through one loop, with the case streamed into the failure message. Tests that depend on a zone
 * put a ScopedTz on the stack first, because the C library reads the zone from the process
 * environment, which is shared by the whole program. The long runs of dates are judged against
 * mktime itself instead of stored numbers. The archive tests write through a CArchive into a
 * CMemFile, compare the raw bytes, and then load them back.
 */
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <climits>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Archive.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/MemFile.h"

namespace {

// Runs a test body in a given local zone and restores the process's zone afterwards.
class ScopedTz {
public:
    // Overwrites TZ and calls tzset so that the C library takes up the new zone at once. The
    // change is process-wide, so two of these must not be alive on different threads at the same
    // time.
    explicit ScopedTz(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so the
    // next test starts with the zone it would have had anyway.
    ~ScopedTz()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the same variable a second time, possibly after another scope had
    // already changed it.
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    // Empty when TZ was not set at all. That differs from TZ set to an empty string, so the
    // destructor unsets in the one case and sets in the other.
    std::optional<std::string> m_old;
};

// Instants, with their New York wall-clock times.
constexpr __time64_t kSat2026Dec05_090507 = 1796479507; // EST
constexpr __time64_t kTue1995Mar14_124129 = 795202889;  // EST
constexpr __time64_t kWed2005Jan05_000304 = 1104901384; // EST
constexpr __time64_t kThu2024Jul04_130000 = 1720112400; // EDT
constexpr __time64_t kMon2024Dec30_120000 = 1735578000; // EST, ISO week 1 of 2025
constexpr __time64_t kSun2021Jan03_120000 = 1609693200; // EST, ISO week 53 of 2020
constexpr __time64_t kThu2026Jan01_120000 = 1767286800; // EST

struct FormatCase {
    __time64_t time;
    const char* format;
    const char* expected;
};

// The # flag drops leading zeros from numbers (09 becomes 9) and turns %c and %x into their long
// forms. Codes that are not known, and a lone % at the end, come out unchanged. The week codes are
// tried around New Year, where they disagree: Sunday 3 January 2021 is week 01 by %U, which starts
// weeks on Sunday, 00 by %W, which starts them on Monday, and ISO week 53 of 2020.
TEST(CTimeFormat, WindowsCodesInNewYork)
{
    ScopedTz tz("America/New_York");
    const FormatCase cases[] = {
        {kSat2026Dec05_090507, "%#m/%#d/%Y %#I:%M %p", "12/5/2026 9:05 AM"},
        {kSat2026Dec05_090507, "%m/%d/%Y %I:%M %p", "12/05/2026 09:05 AM"},
        {kSat2026Dec05_090507, "%#m/%#d/%y %#I:%M %p", "12/5/26 9:05 AM"},
        {kSat2026Dec05_090507, "%x", "12/05/26"},
        {kSat2026Dec05_090507, "%c", "12/05/26 09:05:07"},
        {kSat2026Dec05_090507, "%X", "09:05:07"},
        {kSat2026Dec05_090507, "%x %#I:%M:%S %p", "12/05/26 9:05:07 AM"},
        {kSat2026Dec05_090507, "%a %A %b %B", "Sat Saturday Dec December"},
        {kSat2026Dec05_090507, "%j %U %W %w", "339 48 48 6"},
        {kSat2026Dec05_090507, "%#H:%#M:%#S", "9:5:7"},
        {kSat2026Dec05_090507, "%H:%M:%S", "09:05:07"},
        {kSat2026Dec05_090507, "%z %Z", "-0500 EST"},
        {kSat2026Dec05_090507, "%b %d, %Y", "Dec 05, 2026"},
        {kSat2026Dec05_090507, "%Y-%m-%d", "2026-12-05"},
        {kTue1995Mar14_124129, "%#c", "Tuesday, March 14, 1995, 12:41:29"},
        {kTue1995Mar14_124129, "%#x", "Tuesday, March 14, 1995"},
        {kTue1995Mar14_124129, "%I %#I %p", "12 12 PM"},
        {kTue1995Mar14_124129, "%#I:%M%p", "12:41PM"},
        {kWed2005Jan05_000304, "%y %#y %Y", "05 5 2005"},
        {kWed2005Jan05_000304, "%j %#j", "005 5"},
        {kWed2005Jan05_000304, "%H %#H %I %#I %p", "00 0 12 12 AM"},
        {kWed2005Jan05_000304, "%d %#d %m %#m", "05 5 01 1"},
        {kWed2005Jan05_000304, "%#x", "Wednesday, January 05, 2005"},
        {kThu2024Jul04_130000, "%I:%M %p", "01:00 PM"},
        {kThu2024Jul04_130000, "%j %U %W %w", "186 26 27 4"},
        {kThu2024Jul04_130000, "%z %Z", "-0400 EDT"},
        {kMon2024Dec30_120000, "%U %W %V %G %g", "52 53 01 2025 25"},
        {kSun2021Jan03_120000, "%U %W %V %G %u", "01 00 53 2020 7"},
        {kThu2026Jan01_120000, "%U %W %V", "00 00 01"},
        {kSat2026Dec05_090507, "100%% done", "100% done"},
        {kSat2026Dec05_090507, "%#%", "%"},
        {kSat2026Dec05_090507, "odd %q and %", "odd %q and %"},
        {kSat2026Dec05_090507, "", ""},
    };
    // Each CTime is built from plain seconds, so only the formatting depends on the zone set
    // above.
    for (const auto& c : cases)
        EXPECT_EQ(CTime(c.time).Format(c.format), c.expected) << c.format << " at " << c.time;
}

TEST(CTimeFormat, GmtUsesUniversalTime)
{
    // A zone that is neither UTC nor New York makes a mix-up visible: the same instant must read
    // 14:05 through FormatGmt and 8:05 AM CST through Format.
    ScopedTz tz("America/Chicago");
    const CTime t(kSat2026Dec05_090507);
    EXPECT_EQ(t.FormatGmt("%Y-%m-%d %H:%M:%S %z %Z"), "2026-12-05 14:05:07 +0000 UTC");
    EXPECT_EQ(t.Format("%#I:%M %p %Z"), "8:05 AM CST");
}

TEST(CTimeFormat, LocalZoneDecidesTheFields)
{
    const struct {
        const char* zone;
        const char* expected;
    } cases[] = {
        {"America/New_York", "7/15/2024 8:00 AM -0400"},
        {"America/Phoenix", "7/15/2024 5:00 AM -0700"},
        {"Europe/London", "7/15/2024 1:00 PM +0100"},
        {"Asia/Kolkata", "7/15/2024 5:30 PM +0530"},
        {"UTC", "7/15/2024 12:00 PM +0000"},
    };
    for (const auto& c : cases) {
        // Built inside the loop, so each zone is undone before the next one is set and a case
        // never inherits the zone of the one before.
        ScopedTz tz(c.zone);
        EXPECT_EQ(CTime(1721044800).Format("%#m/%#d/%Y %#I:%M %p %z"), c.expected) << c.zone;
    }
}

TEST(CTime, ConstructsFromLocalFields)
{
    const struct {
        const char* zone;
        // The dst value goes to the constructor as it is: -1 lets the zone's own rules decide, 0
        // reads the fields as standard time and 1 as daylight time. For 07:00 on 15 January in New
        // York, -1 and 0 both give 1705320000, while 1 gives 3600 seconds less.
        int year, month, day, hour, minute, second, dst;
        __time64_t expected;
    } cases[] = {
        {"America/New_York", 2024, 7, 15, 8, 0, 0, -1, 1721044800},
        {"America/New_York", 2024, 1, 15, 7, 0, 0, -1, 1705320000},
        {"America/New_York", 2024, 1, 15, 7, 0, 0, 0, 1705320000},
        // Daylight time claimed in January: the fields are read as EDT, an hour earlier in UTC.
        {"America/New_York", 2024, 1, 15, 7, 0, 0, 1, 1705316400},
        {"America/Chicago", 2024, 7, 15, 7, 0, 0, -1, 1721044800},
        {"Europe/London", 2024, 7, 15, 13, 0, 0, -1, 1721044800},
        {"Europe/London", 2024, 1, 15, 12, 0, 0, -1, 1705320000},
        {"UTC", 1970, 1, 1, 0, 0, 0, -1, 0},
        {"UTC", 3000, 12, 31, 23, 59, 59, -1, 32535215999},
        // A day beyond its month runs on: 31 April is 1 May.
        {"UTC", 2024, 4, 31, 0, 0, 0, -1, 1714521600},
    };
    for (const auto& c : cases) {
        ScopedTz tz(c.zone);
        const CTime t(c.year, c.month, c.day, c.hour, c.minute, c.second, c.dst);
        EXPECT_EQ(t.GetTime(), c.expected) << c.zone << " " << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(LocalFieldsToTime, TellsTheLastSecondOf1969FromARefusal)
{
    const struct {
        const char* zone;
        int year, month, day, hour, minute, second;
        // Success is reported apart from the time because -1 is a real answer: 23:59:59 UTC on 31
        // December 1969 is one second before the epoch, and mktime also returns -1 when it fails.
        bool converts;
        __time64_t expected;
    } cases[] = {
        {"UTC", 1969, 12, 31, 23, 59, 59, true, -1},
        {"America/New_York", 1969, 12, 31, 18, 59, 59, true, -1},
        {"America/New_York", 1950, 1, 5, 0, 0, 0, true, -630788400},
        {"UTC", 2024, 2, 30, 12, 0, 0, true, 1709294400}, // 1 March
        // The month after the last year a broken-down time can hold.
        {"UTC", INT_MAX, 13, 31, 0, 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        ScopedTz tz(c.zone);
        struct tm fields {};
        // INT_MAX goes in without the usual 1900 taken off. Month 13 becomes tm_mon 12, which
        // carries into the following year, and with tm_year already at its maximum that carry no
        // longer fits. Subtracting 1900 here would leave room for it and the case would convert.
        fields.tm_year = c.year == INT_MAX ? INT_MAX : c.year - 1900;
        fields.tm_mon = c.month - 1;
        fields.tm_mday = c.day;
        fields.tm_hour = c.hour;
        fields.tm_min = c.minute;
        fields.tm_sec = c.second;
        __time64_t t = 0;
        // An ASSERT, so the output is compared only once the conversion is known to have had the
        // expected outcome.
        ASSERT_EQ(QxLocalFieldsToTime(fields, -1, &t), c.converts) << c.zone << " " << c.year;
        if (c.converts) {
            EXPECT_EQ(t, c.expected) << c.zone << " " << c.year;
        }
    }
}

namespace {

struct Fields {
    int year, month, day, hour, minute;
};

// Maps calendar numbers to struct tm, where years count from 1900 and months from 0. Seconds and
// tm_isdst stay zero, so a caller that wants the zone to decide about daylight time must say so
// itself.
struct tm TmOf(const Fields& f)
{
    struct tm t {};
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month - 1;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    return t;
}

// The run time's own answers for a run of fields, one mktime call after another as a loader made
// them (mktime's guess for the next call follows the previous answer).
std::vector<__time64_t> PlainMktime(const std::vector<Fields>& run)
{
    std::vector<__time64_t> out;
    for (const Fields& f : run) {
        // A fresh struct for each call, because mktime writes the normalized date and the daylight
        // flag it chose back into its argument.
        struct tm t = TmOf(f);
        // Asks mktime to work out daylight time from the zone; the zero left by TmOf would claim
        // standard time even in July.
        t.tm_isdst = -1;
        out.push_back(static_cast<__time64_t>(mktime(&t)));
    }
    return out;
}

// Local fields every `minutes` from `from` for `count` steps, forwards or backwards, read through
// the UTC calendar so that gaps and repeated hours of the zone are crossed as a file would.
std::vector<Fields> Steps(const Fields& from, int minutes, int count)
{
    std::vector<Fields> run;
    struct tm start = TmOf(from);
    // timegm reads the fields as UTC, where every day has 24 hours, so the steps stay even
    // whatever zone is set.
    const time_t base = timegm(&start);
    for (int i = 0; i < count; ++i) {
        // The index is widened before multiplying, so the whole product is computed as time_t. A
        // negative step walks back in time: with -1440 minutes, index 2 lies 172800 seconds before
        // the base.
        const time_t t = base + static_cast<time_t>(i) * minutes * 60;
        struct tm u {};
        gmtime_r(&t, &u);
        run.push_back({u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour, u.tm_min});
    }
    return run;
}

} // namespace

// Runs of dates as price files hold them (daily midnights, newest first, every 20 minutes through
// the changes of offset, weekly bars) in zones with daylight time north and south, a half-hour
// change, changes at midnight, a skipped day and none at all: every answer is mktime's own.
TEST(LocalFieldsToTime, RunsOfDatesGiveTheRunTimesAnswers)
{
    const char* zones[] = {"America/New_York", "Europe/London", "Australia/Lord_Howe",    "America/Sao_Paulo",
                           "Pacific/Apia",     "Asia/Kolkata",  "EST5EDT,M3.2.0,M11.1.0", "UTC"};
    const struct {
        const char* what;
        // The runs are built once, before any zone is set, and used again for each zone. Counts
        // are days times steps per day: 20-minute steps make 72 a day, so 46 * 72 covers 46 days.
        std::vector<Fields> run;
    } runs[] = {
        {"daily midnights 1995-2026", Steps({1995, 1, 2, 0, 0}, 24 * 60, 11700)},
        {"midnights newest first", Steps({2012, 12, 31, 0, 0}, -24 * 60, 800)},
        {"every 20 minutes, March to April 2011", Steps({2011, 3, 1, 0, 10}, 20, 46 * 72)},
        {"every 20 minutes, October to December 2011", Steps({2011, 10, 1, 0, 10}, 20, 92 * 72)},
        {"weekly at 02:30 2000-2020", Steps({2000, 1, 3, 2, 30}, 7 * 24 * 60, 1040)},
        {"hourly at 01:15 through 2018", Steps({2018, 1, 1, 1, 15}, 60, 365 * 24)},
    };
    for (const char* zone : zones) {
        ScopedTz tz(zone);
        for (const auto& r : runs) {
            // The reference run is finished before the first checked conversion, so no other
            // conversion comes between its mktime calls.
            const std::vector<__time64_t> expected = PlainMktime(r.run);
            int wrong = 0;
            for (size_t i = 0; i < r.run.size(); ++i) {
                __time64_t t = 0;
                ASSERT_TRUE(QxLocalFieldsToTime(TmOf(r.run[i]), -1, &t));
                // The increment sits behind the comparison, so every mismatch is counted but only
                // the first three in a run are printed. A broken zone then yields a few samples
                // and one total instead of thousands of lines.
                if (t != expected[i] && ++wrong <= 3) {
                    const Fields& f = r.run[i];
                    ADD_FAILURE() << zone << ", " << r.what << ": " << f.year << "-" << f.month << "-"
                                  << f.day << " " << f.hour << ":" << f.minute << " gave " << t << ", mktime "
                                  << expected[i];
                }
            }
            EXPECT_EQ(wrong, 0) << zone << ", " << r.what;
        }
    }
}

// Each field has a fixed range of its own, whatever the month: day 32 is refused here, while 31
// April is accepted by the constructor and runs on to 1 May. Second 60 is refused too, so leap
// seconds cannot be given. The resulting instant is checked as well: 18:00 on 31 December 1969 in
// New York has valid fields but is 23:00 UTC, an hour before the epoch.
TEST(CTime, InvalidFieldsRaiseInvalidArgument)
{
    ScopedTz tz("America/New_York");
    const struct {
        int year, month, day, hour, minute, second;
    } cases[] = {
        {1899, 12, 31, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},  {2024, 13, 1, 0, 0, 0},   {2024, 1, 0, 0, 0, 0},
        {2024, 1, 32, 0, 0, 0},  {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, -1, 0, 0},   {2024, 1, 1, 0, 60, 0},
        {2024, 1, 1, 0, 0, 60},  {2024, 1, 1, 0, 0, -1}, {1969, 12, 31, 18, 0, 0}, // before 1970 UTC
        {3001, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        try {
            CTime t(c.year, c.month, c.day, c.hour, c.minute, c.second);
            // Reached only when the constructor did not throw; the time it produced goes into the
            // message.
            ADD_FAILURE() << "accepted " << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":"
                          << c.minute << ":" << c.second << " as " << t.GetTime();
        } catch (const CInvalidArgException& e) {
            EXPECT_EQ(e.m_sc, E_INVALIDARG);
        }
    }
    // The first second of 1970 in New York is still after 1970 in UTC.
    EXPECT_EQ(CTime(1970, 1, 1, 0, 0, 0).GetTime(), 18000);
}

TEST(CTime, BreaksDownInLocalTime)
{
    ScopedTz tz("America/New_York");
    const CTime t(1721044800); // Monday 15 July 2024, 08:00:00 EDT
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 7);
    EXPECT_EQ(t.GetDay(), 15);
    EXPECT_EQ(t.GetHour(), 8);
    EXPECT_EQ(t.GetMinute(), 0);
    EXPECT_EQ(t.GetSecond(), 0);
    // Days count from 1 for Sunday to 7 for Saturday, so Monday is 2. SYSTEMTIME, checked further
    // down, counts from 0, and the same Saturday is 7 here and 6 there.
    EXPECT_EQ(t.GetDayOfWeek(), 2);
    EXPECT_EQ(CTime(kSun2021Jan03_120000).GetDayOfWeek(), 1);
    EXPECT_EQ(CTime(kSat2026Dec05_090507).GetDayOfWeek(), 7);

    struct tm local {
    }, gmt{};
    // Given a buffer, the call fills it and returns that same pointer; called without one, it
    // still returns a usable struct.
    ASSERT_EQ(t.GetLocalTm(&local), &local);
    EXPECT_EQ(local.tm_hour, 8);
    EXPECT_EQ(local.tm_isdst, 1);
    ASSERT_EQ(t.GetGmtTm(&gmt), &gmt);
    EXPECT_EQ(gmt.tm_hour, 12);
    ASSERT_NE(t.GetLocalTm(), nullptr);
    EXPECT_EQ(t.GetLocalTm()->tm_mday, 15);

    SYSTEMTIME st{};
    ASSERT_TRUE(CTime(kSat2026Dec05_090507).GetAsSystemTime(st));
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wMonth, 12);
    EXPECT_EQ(st.wDay, 5);
    EXPECT_EQ(st.wDayOfWeek, 6);
    EXPECT_EQ(st.wHour, 9);
    EXPECT_EQ(st.wMinute, 5);
    EXPECT_EQ(st.wSecond, 7);
    EXPECT_EQ(st.wMilliseconds, 0);
    // Closes the circle: the local fields taken from an instant must lead back to the same
    // instant.
    EXPECT_EQ(CTime(st).GetTime(), kSat2026Dec05_090507);
}

TEST(CTime, FromSystemTime)
{
    ScopedTz tz("Europe/London");
    // The third member is the day of the week, given as 0 (Sunday) although 15 July 2024 was a
    // Monday, so it is shown to be ignored. The 500 milliseconds are dropped, and 13:00 in British
    // Summer Time is 12:00 UTC.
    SYSTEMTIME st{2024, 7, 0, 15, 13, 0, 0, 500};
    EXPECT_EQ(CTime(st).GetTime(), 1721044800);
    st.wYear = 1850;
    // A year this early gives time 0 without an exception, unlike month 13 below, which throws.
    // Callers have to expect both outcomes.
    EXPECT_EQ(CTime(st).GetTime(), 0);
    st = SYSTEMTIME{2024, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_EQ(CTime(st).GetTime(), CTime(2024, 3, 1, 0, 0, 0).GetTime());
    st = SYSTEMTIME{2024, 13, 0, 1, 0, 0, 0, 0};
    EXPECT_THROW(CTime{st}, CInvalidArgException);
}

TEST(CTime, FromFileTimeIsTheExactInstant)
{
    ScopedTz tz("America/New_York");
    // Both instants of the repeated hour on 3 November 2024 keep their own value.
    const __time64_t cases[] = {1721044800, 1730611800 /* 01:30 EDT */, 1730615400 /* 01:30 EST */, 0};
    for (const __time64_t secs : cases) {
        // Adds 999999 microseconds to show that the fraction is cut off and never rounded up to
        // the next second. Going through FILETIME needs no zone, which is why the two 01:30
        // instants stay 3600 seconds apart.
        const FILETIME ft = QxFileTimeFromUnixMicroseconds(secs * 1000000 + 999999);
        EXPECT_EQ(CTime(ft).GetTime(), secs);
    }
    EXPECT_EQ(CTime(QxTicksToFileTime(0)).GetTime(), 0); // 1601
    // A tick count with the top bit set is refused, whereas tick 0, in 1601, quietly becomes time
    // 0.
    EXPECT_THROW(CTime{QxTicksToFileTime(0x8000000000000000ull)}, CInvalidArgException);
}

TEST(CTime, ArithmeticAndOrder)
{
    const CTime a(1000000);
    // The span's arguments are days, hours, minutes and seconds: 86400 + 7200 + 180 + 4 = 93784.
    const CTime b = a + CTimeSpan(1, 2, 3, 4);
    EXPECT_EQ(b.GetTime(), 1000000 + 93784);
    EXPECT_EQ((b - a).GetTotalSeconds(), 93784);
    EXPECT_EQ((a - b).GetTotalSeconds(), -93784);
    EXPECT_EQ((b - CTimeSpan(93784)).GetTime(), a.GetTime());
    CTime c = a;
    c += CTimeSpan(60);
    c -= CTimeSpan(10);
    EXPECT_EQ(c.GetTime(), 1000050);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(a == CTime(1000000));
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(CTime() == 0);
    // Times before 1970 can be held and ordered when given as seconds; it is the constructor from
    // calendar fields that refuses them.
    EXPECT_TRUE(CTime(-5) < CTime());
}

TEST(CTime, CurrentTimeComesFromTheClock)
{
    QxFixedNowScope fixed(kSat2026Dec05_090507);
    EXPECT_EQ(CTime::GetCurrentTime().GetTime(), kSat2026Dec05_090507);
    // The clock is moved in microseconds, so this is 90 seconds.
    QxAdvanceFixedNow(90 * 1000000LL);
    EXPECT_EQ(CTime::GetCurrentTime().GetTime(), kSat2026Dec05_090507 + 90);
}

TEST(CTimeSpan, Parts)
{
    // The totals count the whole span, while hours, minutes and seconds are what remains after the
    // larger unit: 90061 is 25 hours in total but 1 day and 1 hour. Division cuts toward zero and
    // each part takes the sign of the span, so -90061 gives -25 total hours, not -26, and -1 for
    // every part.
    const struct {
        __time64_t span;
        LONGLONG days, totalHours;
        LONG hours;
        LONGLONG totalMinutes;
        LONG minutes, seconds;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {59, 0, 0, 0, 0, 0, 59},
        {90061, 1, 25, 1, 1501, 1, 1},
        {86399, 0, 23, 23, 1439, 59, 59},
        {-90061, -1, -25, -1, -1501, -1, -1},
        {int64_t{100000} * 86400 + 7322, 100000, 2400002, 2, 144000122, 2, 2},
    };
    for (const auto& c : cases) {
        const CTimeSpan s(c.span);
        EXPECT_EQ(s.GetDays(), c.days) << c.span;
        EXPECT_EQ(s.GetTotalHours(), c.totalHours) << c.span;
        EXPECT_EQ(s.GetHours(), c.hours) << c.span;
        EXPECT_EQ(s.GetTotalMinutes(), c.totalMinutes) << c.span;
        EXPECT_EQ(s.GetMinutes(), c.minutes) << c.span;
        EXPECT_EQ(s.GetSeconds(), c.seconds) << c.span;
        EXPECT_EQ(s.GetTotalSeconds(), c.span);
        EXPECT_EQ(s.GetTimeSpan(), c.span);
    }
    EXPECT_EQ(CTimeSpan(1, 1, 1, 1).GetTotalSeconds(), 90061);
    EXPECT_EQ(CTimeSpan(-1, 0, 0, 0).GetTotalSeconds(), -86400);
    // 30000 days are 2592000000 seconds, above the 2147483647 an int can hold, so the day count
    // must be widened before it is multiplied.
    EXPECT_EQ(CTimeSpan(30000, 0, 0, 0).GetTotalSeconds(), int64_t{30000} * 86400); // no 32-bit overflow
}

TEST(CTimeSpan, ArithmeticAndOrder)
{
    CTimeSpan s(100);
    s += CTimeSpan(50);
    EXPECT_EQ(s.GetTotalSeconds(), 150);
    s -= CTimeSpan(200);
    EXPECT_EQ(s.GetTotalSeconds(), -50);
    EXPECT_EQ((CTimeSpan(10) + CTimeSpan(5)).GetTotalSeconds(), 15);
    EXPECT_EQ((CTimeSpan(10) - CTimeSpan(15)).GetTotalSeconds(), -5);
    EXPECT_TRUE(CTimeSpan(1) < CTimeSpan(2));
    EXPECT_TRUE(CTimeSpan(2) >= CTimeSpan(2));
    EXPECT_TRUE(CTimeSpan(2) == CTimeSpan(0, 0, 0, 2));
    EXPECT_TRUE(CTimeSpan(2) != CTimeSpan(3));
}

// Spans have a much smaller set of codes than times: %x is a date for CTime but passes through
// unchanged here. Days are not wrapped or padded, and %H, %M and %S are the two-digit parts left
// over, so 3725 seconds read 01:02:05.
TEST(CTimeSpan, Format)
{
    const struct {
        __time64_t span;
        const char* format;
        const char* expected;
    } cases[] = {
        {90061, "%D %H:%M:%S", "1 01:01:01"},
        {3725, "%H:%M:%S", "01:02:05"},
        {int64_t{400} * 86400 + 59, "%D days, %S s", "400 days, 59 s"},
        {45, "100%% in %S", "100% in 45"},
        {45, "%x stays", "%x stays"},
        {45, "end %", "end %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTimeSpan(c.span).Format(c.format), c.expected) << c.format;
}

// ---- archives ---------------------------------------------------------------------------------

std::string StoreTimes(const CTime& t, const CTimeSpan& s)
{
    CMemFile file;
    {
        // The archive lives in its own block, so it is closed and destroyed before the file's
        // length is taken and its bytes are read.
        CArchive ar(&file, CArchive::store);
        ar << t << s;
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    // Writing leaves the file position behind the last byte, so it must go back to the start
    // before reading.
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    char buf[3];
    // Taking each byte as unsigned matters where char is signed: 0x95 would widen to ffffff95, and
    // the three-byte buffer would keep only its first two digits, ff.
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

TEST(TimeArchive, SignedSixtyFourBitSecondsLittleEndian)
{
    // Each value takes eight bytes, lowest byte first: 1721044800 is 0x66950f40 and is stored as
    // 40 0f 95 66 followed by four zero bytes. The span of 1 << 40 and the time in the year 3000
    // need more than 32 bits, so a narrower format would fail on them.
    const struct {
        __time64_t time, span;
        const char* hex;
    } cases[] = {
        {0, 0,
         "0000000000000000"
         "0000000000000000"},
        {1721044800, 90061,
         "400f956600000000"
         "cd5f010000000000"},
        {-1, -90061,
         "ffffffffffffffff"
         "33a0feffffffffff"},
        {32535215999, int64_t{1} << 40,
         "7fff3f9307000000"
         "0000000000010000"},
    };
    for (const auto& c : cases) {
        const std::string bytes = StoreTimes(CTime(c.time), CTimeSpan(c.span));
        EXPECT_EQ(Hex(bytes), c.hex) << c.time;

        CMemFile file;
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        // Start values that occur in none of the cases, so a load that left its target alone is
        // noticed even when the stored value is 0.
        CTime t(12345);
        CTimeSpan s(678);
        ar >> t >> s;
        EXPECT_EQ(t.GetTime(), c.time);
        EXPECT_EQ(s.GetTimeSpan(), c.span);
    }
}

TEST(TimeArchive, ShortDataIsEndOfFile)
{
    // One byte short of the eight a time needs, so the load must throw instead of building a value
    // from partial data.
    const std::string bytes = StoreTimes(CTime(1721044800), CTimeSpan(0)).substr(0, 7);
    CMemFile file;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CTime t;
    try {
        ar >> t;
        ADD_FAILURE() << "read a time from 7 bytes";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

} // namespace
