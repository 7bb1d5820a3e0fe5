/*
 * Checks a clock that can be frozen and moved by hand, together with the calendar and file-time
 * conversions around it. The fixed time is shared by the whole process, so the fixture sets the
 * clock free after each test, and a scope object does the like for the time zone. The conversion
 * tests go from dates to day counts and 100-nanosecond ticks and back, against literal numbers and
 * gmtime_r. The last tests set the system time, once through the default path and once through a
 * replaced setter.
 */
#include "platform/core/Clock.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

namespace {

// Changes TZ for the lifetime of the object. The environment belongs to the whole process, so no
// other thread may use it meanwhile, and nested scopes must end in reverse order.
class ScopedLocalZone {
public:
    explicit ScopedLocalZone(const char* zone)
    {
        // Copied at once, because setenv may invalidate the text that getenv points to.
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ; the destructor needs the same call after putting
        // the old value back.
        tzset();
    }
    ~ScopedLocalZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedLocalZone(const ScopedLocalZone&) = delete;
    ScopedLocalZone& operator=(const ScopedLocalZone&) = delete;

private:
    // Has no value if TZ was not set, in which case the destructor removes the variable instead of
    // setting it.
    std::optional<std::string> m_old;
};

// Every test leaves the clock running freely.
class Clock : public ::testing::Test {
protected:
    // Runs even when a failed assertion ends the test early, so a frozen clock cannot leak into
    // the next test.
    void TearDown() override { QxClearFixedNow(); }
};

// Seconds since 1970 in UTC: 19919 days and 12 hours.
constexpr int64_t kJuly15Noon2024 = 1721044800;
// Ticks of 100 ns from 1601 to 1970: 134774 days * 86400 s * 10000000.
constexpr uint64_t kTicksAt1970 = 116444736000000000ull;

TEST_F(Clock, FixedTimeIsWhatEveryReaderSees)
{
    QxSetFixedNow(kJuly15Noon2024);
    EXPECT_TRUE(QxIsNowFixed());
    EXPECT_EQ(QxNow(), kJuly15Noon2024);
    EXPECT_EQ(QxNowMilliseconds(), kJuly15Noon2024 * 1000);
    EXPECT_EQ(QxNowMicroseconds(), kJuly15Noon2024 * 1000000);
    int64_t seenByThread = 0;
    // Joined at once, so the thread's write is complete before the value is compared. The fixed
    // time must not be bound to the thread that set it.
    std::thread([&] { seenByThread = QxNow(); }).join();
    EXPECT_EQ(seenByThread, kJuly15Noon2024);

    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    EXPECT_EQ(QxFileTimeToTicks(ft), kTicksAt1970 + static_cast<uint64_t>(kJuly15Noon2024) * 10000000u);
}

TEST_F(Clock, AdvanceAndClear)
{
    QxSetFixedNowMicroseconds(kJuly15Noon2024 * 1000000 + 250000);
    // The step is in microseconds: 0.25 s + 1.5 s puts the clock 1.75 s after noon.
    QxAdvanceFixedNow(1500000);
    EXPECT_EQ(QxNowMicroseconds(), kJuly15Noon2024 * 1000000 + 1750000);
    EXPECT_EQ(QxNowMilliseconds(), kJuly15Noon2024 * 1000 + 1750);
    EXPECT_EQ(QxNow(), kJuly15Noon2024 + 1);
    // Two seconds back from there is a quarter of a second before noon, which belongs to the
    // second noon - 1.
    QxAdvanceFixedNow(-2000000);
    EXPECT_EQ(QxNow(), kJuly15Noon2024 - 1); // rounded down, not toward zero

    QxClearFixedNow();
    EXPECT_FALSE(QxIsNowFixed());
    const int64_t real = static_cast<int64_t>(time(nullptr));
    // Five seconds either way allow for the time that passes between the two readings.
    EXPECT_GE(QxNow(), real - 5);
    EXPECT_LE(QxNow(), real + 5);

    // Advancing a free clock freezes it at the real time first.
    QxAdvanceFixedNow(3600 * int64_t{1000000});
    EXPECT_TRUE(QxIsNowFixed());
    const int64_t frozen = QxNowMicroseconds();
    EXPECT_EQ(QxNowMicroseconds(), frozen);
    EXPECT_GE(QxNow(), real + 3600 - 5);
    EXPECT_LE(QxNow(), real + 3600 + 5);
}

// One microsecond before 1970 lies in the last second of 1969. Plain integer division would give 0
// for both seconds and milliseconds; rounding down gives -1, and the record shows 59 s and 999 ms.
TEST_F(Clock, TimesBefore1970RoundDown)
{
    QxSetFixedNowMicroseconds(-1);
    EXPECT_EQ(QxNow(), -1);
    EXPECT_EQ(QxNowMilliseconds(), -1);
    SYSTEMTIME st{};
    GetSystemTime(&st);
    EXPECT_EQ(st.wYear, 1969);
    EXPECT_EQ(st.wSecond, 59);
    EXPECT_EQ(st.wMilliseconds, 999);
}

TEST_F(Clock, ScopesRestoreThePreviousState)
{
    {
        QxFixedNowScope outer(100);
        {
            QxFixedNowScope inner(200);
            EXPECT_EQ(QxNow(), 200);
        }
        // The inner scope brings back the outer one's 100 and not a running clock; only the end of
        // the outer scope sets the clock free.
        EXPECT_EQ(QxNow(), 100);
    }
    EXPECT_FALSE(QxIsNowFixed());
}

TEST_F(Clock, SystemAndLocalTimeRecords)
{
    ScopedLocalZone tz("America/Chicago");
    QxSetFixedNowMicroseconds(kJuly15Noon2024 * 1000000 + 345678);
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    GetLocalTime(&local);
    // The fields run year, month, weekday, day, and weekday 1 is Monday. Chicago is five hours
    // behind UTC in July. The 345678 microseconds become 345 ms, cut and not rounded.
    const SYSTEMTIME expectedUtc{2024, 7, 1, 15, 12, 0, 0, 345};
    const SYSTEMTIME expectedLocal{2024, 7, 1, 15, 7, 0, 0, 345};
    for (const auto& [got, want] : {std::pair{utc, expectedUtc}, std::pair{local, expectedLocal}}) {
        EXPECT_EQ(got.wYear, want.wYear);
        EXPECT_EQ(got.wMonth, want.wMonth);
        EXPECT_EQ(got.wDayOfWeek, want.wDayOfWeek);
        EXPECT_EQ(got.wDay, want.wDay);
        EXPECT_EQ(got.wHour, want.wHour);
        EXPECT_EQ(got.wMinute, want.wMinute);
        EXPECT_EQ(got.wSecond, want.wSecond);
        EXPECT_EQ(got.wMilliseconds, want.wMilliseconds);
    }
}

TEST(Calendar, KnownDays)
{
    // Weekday 0 is Sunday. Day 0 is a Thursday, so the weekday is (days + 4) modulo 7, and days
    // before 1970 need a remainder that is not negative: -134774 + 4 leaves -6, plus 7 gives 1, a
    // Monday. 1900 and 2100 divide by four but are not leap years, while 2000 is one.
    const struct {
        int64_t year;
        int month, day;
        int64_t days;
        int weekday;
    } cases[] = {
        {1970, 1, 1, 0, 4},           {1969, 12, 31, -1, 3},   {2000, 2, 29, 11016, 2},
        {2000, 3, 1, 11017, 3},       {2024, 2, 29, 19782, 4}, {2024, 3, 10, 19792, 0},
        {1601, 1, 1, -134774, 1},     {1900, 3, 1, -25508, 4}, {2100, 3, 1, 47541, 1},
        {30827, 12, 31, 10540167, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QxDaysFromCivil(c.year, c.month, c.day), c.days)
            << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(QxWeekdayFromDays(c.days), c.weekday) << c.days;
        int64_t y = 0;
        int m = 0, d = 0;
        QxCivilFromDays(c.days, &y, &m, &d);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
    }
}

TEST(Calendar, AgreesWithTheCLibraryOverCenturies)
{
    // gmtime_r is an independent breakdown; every 13th day from 1601 to 2400 covers all
    // month and leap-year cases.
    for (int64_t days = QxDaysFromCivil(1601, 1, 1); days < QxDaysFromCivil(2400, 12, 31); days += 13) {
        const time_t t = static_cast<time_t>(days * 86400);
        struct tm tm {};
        // The assertions stop at the first mismatch, where expectations could report thousands of
        // days. As 13 and 7 share no factor, the steps also pass through all weekdays.
        ASSERT_NE(gmtime_r(&t, &tm), nullptr);
        ASSERT_EQ(QxDaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), days);
        ASSERT_EQ(QxWeekdayFromDays(days), tm.tm_wday) << days;
        int64_t y = 0;
        int m = 0, d = 0;
        QxCivilFromDays(days, &y, &m, &d);
        ASSERT_EQ(y, tm.tm_year + 1900);
        ASSERT_EQ(m, tm.tm_mon + 1);
        ASSERT_EQ(d, tm.tm_mday);
    }
    EXPECT_EQ(QxDaysInMonth(2024, 2), 29);
    EXPECT_EQ(QxDaysInMonth(1900, 2), 28);
    EXPECT_EQ(QxDaysInMonth(2000, 2), 29);
    EXPECT_EQ(QxDaysInMonth(2023, 4), 30);
    // A month outside the year gives 0 days.
    EXPECT_EQ(QxDaysInMonth(2023, 13), 0);
}

TEST(FileTime, ConvertsSystemTimes)
{
    // The weekdays must be right, because the way back computes them from the ticks. In the last
    // case 999 ms are 9990000 ticks on top of 19782 days and 86399 seconds.
    const struct {
        SYSTEMTIME st;
        uint64_t ticks;
    } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, kTicksAt1970},
        {{2024, 3, 0, 10, 7, 0, 0, 123}, 133545276001230000ull},
        {{2024, 2, 4, 29, 23, 59, 59, 999}, kTicksAt1970 + (19782ull * 86400 + 86399) * 10000000 + 9990000},
    };
    for (const auto& c : cases) {
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
        EXPECT_EQ(QxFileTimeToTicks(ft), c.ticks) << c.st.wYear;
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    }
}

TEST(FileTime, RefusesInvalidValues)
{
    // Each row puts one field out of range, among them the years on either side of 1601 to 30827
    // and 29 February in a common year.
    const SYSTEMTIME bad[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0},  {2024, 0, 0, 1, 0, 0, 0, 0},  {2024, 13, 0, 1, 0, 0, 0, 0},
        {2023, 2, 0, 29, 0, 0, 0, 0},   {2024, 4, 0, 31, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0, 0},
        {2024, 1, 0, 1, 24, 0, 0, 0},   {2024, 1, 0, 1, 0, 60, 0, 0}, {2024, 1, 0, 1, 0, 0, 60, 0},
        {2024, 1, 0, 1, 0, 0, 0, 1000}, {30828, 1, 0, 1, 0, 0, 0, 0},
    };
    for (const SYSTEMTIME& st : bad) {
        FILETIME ft{};
        // Cleared first, so the code checked below must come from this call and not from an
        // earlier row.
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // With the top bit set the ticks would be negative as a signed 64-bit number; both conversions
    // refuse them.
    const FILETIME tooLarge = QxTicksToFileTime(0x8000000000000000ull);
    SYSTEMTIME st{};
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
    FILETIME out{};
    EXPECT_FALSE(FileTimeToLocalFileTime(&tooLarge, &out));
    EXPECT_FALSE(SystemTimeToFileTime(nullptr, &out));
}

TEST(FileTime, LocalFileTimeUsesTheOffsetOfThatInstant)
{
    ScopedLocalZone tz("America/New_York");
    const struct {
        // Noon UTC on 15 July and on 15 January 2024. The offset has to follow the instant being
        // converted, -4 hours in summer and -5 in winter, whatever the date of the run.
        int64_t utc;
        int64_t offset;
    } cases[] = {{kJuly15Noon2024, -4 * 3600}, {1705320000, -5 * 3600}};
    for (const auto& c : cases) {
        const FILETIME utc = QxFileTimeFromUnixMicroseconds(c.utc * 1000000);
        FILETIME local{};
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        EXPECT_EQ(QxUnixMicrosecondsFromFileTime(local), (c.utc + c.offset) * 1000000) << c.utc;
    }
}

TEST(SetSystemTimeStandIn, FailsWithoutTheRightToSetTheClock)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
    ASSERT_EQ(syscall(SYS_capget, &header, caps), 0);
    // Bit 25 is CAP_SYS_TIME. A process that holds it would really change the machine's clock
    // below, so the test is skipped there.
    if (caps[0].effective & (1u << 25)) GTEST_SKIP() << "the test runs with the right to set the clock";
    SYSTEMTIME st{};
    GetSystemTime(&st);
    SetLastError(0);
    EXPECT_FALSE(SetSystemTime(&st));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
    SYSTEMTIME bad = st;
    bad.wMonth = 13;
    // The record is checked before the privilege: both are wanting here, and the error reported is
    // the invalid parameter.
    EXPECT_FALSE(SetSystemTime(&bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(SetSystemTimeStandIn, HandsTheRecordToATestSetter)
{
    // Static, so that the lambda can reach it without a capture.
    static SYSTEMTIME seen{};
    const QxSystemTimeSetter previous = QxSetSystemTimeSetterForTesting([](const SYSTEMTIME* st) -> BOOL {
        seen = *st;
        return TRUE;
    });
    SYSTEMTIME st{};
    st.wYear = 2012;
    st.wMonth = 3;
    st.wDay = 15;
    st.wHour = 18;
    EXPECT_TRUE(SetSystemTime(&st));
    EXPECT_EQ(seen.wHour, 18);
    // Null has to be refused before the setter is called, since the lambda dereferences its
    // argument.
    EXPECT_FALSE(SetSystemTime(nullptr));
    // Put back, or later calls in this process would still end in the lambda.
    QxSetSystemTimeSetterForTesting(previous);
}

} // namespace
