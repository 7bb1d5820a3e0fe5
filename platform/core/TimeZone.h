// Time zones from the tz database (the TZif files under /usr/share/zoneinfo, or $TZDIR).
// Market times are New York times whatever the computer's own zone, so a zone other than the
// local one must be answerable; the local zone itself comes from the C library (TZ or
// /etc/localtime).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The local time of one zone at one instant.
struct QxZonePeriod {
    int utcOffset = 0; // seconds east of UTC: New York in July is -14400
    bool isDst = false;
    std::string abbreviation;
};

// A POSIX TZ rule such as "EST5EDT,M3.2.0,M11.1.0": the zone's rule for every year, which a TZif
// file carries for the instants after its last listed transition.
class CPosixTzRule {
public:
    static std::optional<CPosixTzRule> Parse(std::string_view text);
    QxZonePeriod At(int64_t utcSeconds) const;

private:
    struct Date {
        char kind = 'M'; // 'J': day 1..365 without 29 February; 'D': day 0..365; 'M': month.week.weekday
        int day = 0, month = 0, week = 0, weekday = 0;
        int time = 7200; // seconds after local midnight, may be negative or beyond a day
    };
    static bool ParseDate(std::string_view& s, Date* d);
    static int64_t DayOfYearStart(const Date& d, int64_t year);

    std::string m_stdName, m_dstName;
    int m_stdOffset = 0, m_dstOffset = 0; // east of UTC
    bool m_hasDst = false;
    Date m_start, m_end;
};

// One zone read from a TZif file (version 1, or the 64-bit section of versions 2 and later plus
// its TZ rule footer). Leap-second records are ignored.
class CZoneInfo {
public:
    static std::optional<CZoneInfo> Parse(const unsigned char* data, size_t size);
    static std::optional<CZoneInfo> LoadFile(const std::string& path);

    QxZonePeriod At(int64_t utcSeconds) const;
    const std::vector<int64_t>& Transitions() const { return m_transitions; }
    bool HasRule() const { return m_rule.has_value(); }

private:
    struct Type {
        int utcOffset;
        bool isDst;
        std::string abbreviation;
    };
    QxZonePeriod PeriodOf(const Type& t) const { return {t.utcOffset, t.isDst, t.abbreviation}; }

    std::vector<int64_t> m_transitions;
    std::vector<unsigned char> m_typeOfTransition;
    std::vector<Type> m_types;
    std::optional<CPosixTzRule> m_rule;
};

// The zone folder: $TZDIR when set, else /usr/share/zoneinfo.
std::string QxZoneInfoDirectory();
// A zone name that names a file inside the zone folder: relative, made of letters, digits and
// "/_-+.", no "." or ".." component. Names from settings or files are checked with it.
bool QxIsValidZoneName(std::string_view zone);
// The zone by name ("America/New_York"), read once per process and shared; null when the name is
// invalid or the zone's file is missing or damaged. Thread-safe.
std::shared_ptr<const CZoneInfo> QxFindZone(const char* zone);

// UTC offset (seconds east) of a named zone at an instant; nothing when the zone is unknown.
std::optional<int> GetZoneOffsetSeconds(const char* zone, int64_t utcSeconds);
// UTC offset of the process's local zone at an instant.
int GetLocalOffsetSeconds(int64_t utcSeconds);
// New York's offset minus the local one: the seconds to add to a local wall-clock time to get
// New York's (3600 on a computer in Chicago); nothing when the New York zone is unavailable.
std::optional<int> NewYorkMinusLocalOffset(int64_t utcSeconds);

inline constexpr const char* kQxNewYorkZone = "America/New_York";
