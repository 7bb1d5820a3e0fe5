/*
 * Finds the UTC offset, daylight flag and abbreviation in force at an instant, from compiled zone
 * files and the POSIX rule strings at their end. A zone name is checked, joined to the zone
 * directory and looked up in a process-wide cache; on a miss the file is loaded and parsed into
 * transitions, types and an optional rule. Lookups then use the transitions as far as they go and
 * the rule after the last one. Cached zones are const and shared, so only the map itself needs the
 * mutex. The process's own local offset comes from localtime_r and does not pass through this
 * cache.
 */
#include "platform/core/TimeZone.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <sys/stat.h>

#include "platform/core/Clock.h"

namespace {

constexpr size_t kMaxZoneFileSize = 1 << 20; // real files are a few kilobytes
constexpr int kMaxRuleHours = 167;           // transition times may reach a week either way
constexpr int kMaxOffsetHours = 24;

// Plain ASCII tests, so parsing does not depend on the process locale.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsAlpha(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Consumes digits from the front of s. On failure s may be partly consumed, so callers give up and
// do not try another reading; out is written only on success.
bool ParseNumber(std::string_view& s, int lo, int hi, int* out)
{
    if (s.empty() || !IsDigit(s.front())) return false;
    int v = 0;
    while (!s.empty() && IsDigit(s.front())) {
        v = v * 10 + (s.front() - '0');
        // Testing inside the loop stops a long run of digits before v can overflow. With hi 59,
        // "75" fails at its second digit.
        if (v > hi) return false;
        s.remove_prefix(1);
    }
    if (v < lo) return false;
    *out = v;
    return true;
}

// [+-]hh[:mm[:ss]] in seconds.
bool ParseHms(std::string_view& s, int maxHours, int* out)
{
    int sign = 1;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        sign = s.front() == '-' ? -1 : 1;
        s.remove_prefix(1);
    }
    // Minutes and seconds are optional and stay 0. "5:30" gives 19800 and "-3:30" gives -12600, as
    // the sign applies to the whole sum.
    int h = 0, m = 0, sec = 0;
    if (!ParseNumber(s, 0, maxHours, &h)) return false;
    if (!s.empty() && s.front() == ':') {
        s.remove_prefix(1);
        if (!ParseNumber(s, 0, 59, &m)) return false;
        if (!s.empty() && s.front() == ':') {
            s.remove_prefix(1);
            if (!ParseNumber(s, 0, 59, &sec)) return false;
        }
    }
    *out = sign * (h * 3600 + m * 60 + sec);
    return true;
}

// An abbreviation: three or more letters, or <...> holding letters, digits, '+' and '-'.
bool ParseName(std::string_view& s, std::string* out)
{
    size_t n = 0;
    if (!s.empty() && s.front() == '<') {
        const size_t close = s.find('>');
        if (close == std::string_view::npos) return false;
        const std::string_view inner = s.substr(1, close - 1);
        // The quoted form allows numeric abbreviations such as "<-03>", whose sign and digits
        // would otherwise read as the start of the offset.
        for (char c : inner)
            if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-') return false;
        if (inner.size() < 3) return false;
        *out = std::string(inner);
        s.remove_prefix(close + 1);
        return true;
    }
    // Stops at the first character that is not a letter: "EST5EDT" yields "EST" and leaves "5EDT"
    // for the offset.
    while (n < s.size() && IsAlpha(s[n]))
        ++n;
    if (n < 3) return false;
    *out = std::string(s.substr(0, n));
    s.remove_prefix(n);
    return true;
}

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters.
uint32_t ReadBe32(const unsigned char* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

int64_t ReadBe64(const unsigned char* p)
{
    return static_cast<int64_t>((uint64_t{ReadBe32(p)} << 32) | ReadBe32(p + 4));
}

struct TzifCounts {
    uint32_t isut, isstd, leap, time, type, chars;
    // Bytes of the data block that follows the header, for 4- or 8-byte times.
    size_t DataSize(size_t timeSize) const
    {
        // In order: transition times, one type index per transition, 6 bytes per type, the
        // abbreviation text, leap second records and two sets of flags. With 8-byte times, 2
        // transitions, 1 type and 4 characters take 16 + 2 + 6 + 4 = 28 bytes.
        return size_t{time} * timeSize + time + size_t{type} * 6 + chars + size_t{leap} * (timeSize + 4) +
               isstd + isut;
    }
};

constexpr size_t kHeaderSize = 44;

bool ReadHeader(const unsigned char* p, size_t size, char* version, TzifCounts* c)
{
    if (size < kHeaderSize || p[0] != 'T' || p[1] != 'Z' || p[2] != 'i' || p[3] != 'f') return false;
    *version = static_cast<char>(p[4]);
    *c = {ReadBe32(p + 20), ReadBe32(p + 24), ReadBe32(p + 28),
          ReadBe32(p + 32), ReadBe32(p + 36), ReadBe32(p + 40)};
    // Counts far beyond any real zone are damage; checking them first keeps DataSize from overflowing.
    constexpr uint32_t kLimit = 1 << 16;
    // Type indexes are single bytes, so more than 256 types could not be addressed.
    if (c->time > kLimit || c->type > 256 || c->chars > kLimit || c->leap > kLimit) return false;
    // CZoneInfo::At falls back on the first type, so at least one must exist.
    if (c->type == 0 || c->chars == 0) return false;
    // The two flag counts are either absent or one per type, which also bounds them by the limit
    // on types.
    return (c->isstd == 0 || c->isstd == c->type) && (c->isut == 0 || c->isut == c->type);
}

} // namespace

// ---- POSIX TZ rules -------------------------------------------------------------------------

bool CPosixTzRule::ParseDate(std::string_view& s, Date* d)
{
    if (s.empty()) return false;
    // Three date forms: 'J' counts days 1 to 365 and skips 29 February, a bare number counts from
    // 0 and includes it, and 'M' is month.week.weekday with Sunday as 0.
    if (s.front() == 'J') {
        s.remove_prefix(1);
        d->kind = 'J';
        if (!ParseNumber(s, 1, 365, &d->day)) return false;
    } else if (s.front() == 'M') {
        s.remove_prefix(1);
        d->kind = 'M';
        if (!ParseNumber(s, 1, 12, &d->month) || s.empty() || s.front() != '.') return false;
        s.remove_prefix(1);
        if (!ParseNumber(s, 1, 5, &d->week) || s.empty() || s.front() != '.') return false;
        s.remove_prefix(1);
        if (!ParseNumber(s, 0, 6, &d->weekday)) return false;
    } else {
        d->kind = 'D';
        if (!ParseNumber(s, 0, 365, &d->day)) return false;
    }
    // The change happens at 02:00 unless the rule gives a time. A given time may be negative or
    // beyond 24 hours, which moves the change to another day.
    d->time = 7200;
    if (!s.empty() && s.front() == '/') {
        s.remove_prefix(1);
        if (!ParseHms(s, kMaxRuleHours, &d->time)) return false;
    }
    return true;
}

std::optional<CPosixTzRule> CPosixTzRule::Parse(std::string_view s)
{
    CPosixTzRule r;
    int westOffset = 0;
    if (!ParseName(s, &r.m_stdName) || !ParseHms(s, kMaxOffsetHours, &westOffset)) return std::nullopt;
    // POSIX counts offsets as positive to the west, while this code stores seconds east of UTC.
    // "EST5" therefore becomes -18000.
    r.m_stdOffset = -westOffset;
    if (s.empty()) return r;

    if (!ParseName(s, &r.m_dstName)) return std::nullopt;
    r.m_hasDst = true;
    // Daylight time is one hour ahead of standard time unless its own offset follows: "EST5EDT"
    // gives -14400.
    r.m_dstOffset = r.m_stdOffset + 3600;
    if (!s.empty() && s.front() != ',') {
        if (!ParseHms(s, kMaxOffsetHours, &westOffset)) return std::nullopt;
        r.m_dstOffset = -westOffset;
    }
    if (s.empty()) {
        // No rule given: the C library's default, the United States rule.
        std::string_view us = ",M3.2.0,M11.1.0";
        // The view points at a string literal, so it stays valid after this block ends.
        s = us;
    }
    if (s.front() != ',') return std::nullopt;
    s.remove_prefix(1);
    if (!ParseDate(s, &r.m_start) || s.empty() || s.front() != ',') return std::nullopt;
    s.remove_prefix(1);
    // Text left over after the second date rejects the whole rule.
    if (!ParseDate(s, &r.m_end) || !s.empty()) return std::nullopt;
    return r;
}

// Days since 1970 of the rule's date in the given year.
int64_t CPosixTzRule::DayOfYearStart(const Date& d, int64_t year)
{
    const int64_t jan1 = QxDaysFromCivil(year, 1, 1);
    switch (d.kind) {
    // Day 60 is 1 March in each year, so from there on a leap year needs one day more to step over
    // 29 February.
    case 'J': return jan1 + d.day - 1 + (QxIsLeapYear(year) && d.day >= 60 ? 1 : 0);
    case 'D': return jan1 + d.day;
    default: {
        const int64_t first = QxDaysFromCivil(year, d.month, 1);
        // Finds the first such weekday of the month, then adds whole weeks. For M3.2.0 in 2024, 1
        // March is a Friday: 1 + (0 - 5 + 7) % 7 + 7 = 10, so 10 March.
        int mday = 1 + (d.weekday - QxWeekdayFromDays(first) + 7) % 7 + (d.week - 1) * 7;
        // Week 5 means the last one in the month. The last Sunday of October 2024 is first
        // computed as 1 + 5 + 28 = 34 and comes back to 27.
        while (mday > QxDaysInMonth(year, d.month))
            mday -= 7;
        return first + mday - 1;
    }
    }
}

QxZonePeriod CPosixTzRule::At(int64_t utc) const
{
    if (!m_hasDst) return {m_stdOffset, false, m_stdName};
    // Beyond a few hundred million years the day and second arithmetic below would overflow; the
    // rule repeats every year, so an instant that far out takes the period of the limit.
    constexpr int64_t kRuleLimit = int64_t{1} << 52;
    utc = std::clamp(utc, -kRuleLimit, kRuleLimit);
    int64_t year = 0;
    int month = 0, day = 0;
    // The rule's year is the local one in standard time; floor division keeps instants before 1970
    // on the right day.
    QxCivilFromDays(QxFloorDiv(utc + m_stdOffset, 86400), &year, &month, &day);
    // Each change happens at a wall-clock time of the period it ends.
    const int64_t start = DayOfYearStart(m_start, year) * 86400 + m_start.time - m_stdOffset;
    const int64_t end = DayOfYearStart(m_end, year) * 86400 + m_end.time - m_dstOffset;
    // Where daylight time begins late in the year and ends early, start is after end and the
    // daylight period wraps over the new year. It is then everything outside the standard period
    // from end to start.
    const bool dst = start < end ? (utc >= start && utc < end) : !(utc >= end && utc < start);
    return dst ? QxZonePeriod{m_dstOffset, true, m_dstName} : QxZonePeriod{m_stdOffset, false, m_stdName};
}

// ---- TZif files -----------------------------------------------------------------------------

std::optional<CZoneInfo> CZoneInfo::Parse(const unsigned char* data, size_t size)
{
    char version = 0;
    TzifCounts c{};
    if (!ReadHeader(data, size, &version, &c)) return std::nullopt;
    size_t timeSize = 4;
    const unsigned char* p = data + kHeaderSize;
    const unsigned char* end = data + size;
    if (version >= '2') {
        // Skip the 32-bit block; the 64-bit one after the second header is authoritative.
        if (static_cast<size_t>(end - p) < c.DataSize(4)) return std::nullopt;
        p += c.DataSize(4);
        // The second header has counts of its own, which replace those of the block just skipped.
        if (!ReadHeader(p, static_cast<size_t>(end - p), &version, &c)) return std::nullopt;
        p += kHeaderSize;
        timeSize = 8;
    }
    // This one check covers the whole data block, so the loops below read without testing the end
    // again.
    if (static_cast<size_t>(end - p) < c.DataSize(timeSize)) return std::nullopt;

    CZoneInfo z;
    z.m_transitions.reserve(c.time);
    for (uint32_t i = 0; i < c.time; ++i, p += timeSize) {
        // The 32-bit value is cast to signed first, so that times before 1970 stay negative when
        // widened.
        const int64_t t = timeSize == 8 ? ReadBe64(p) : static_cast<int32_t>(ReadBe32(p));
        // Times must rise strictly, since At searches them by bisection.
        if (!z.m_transitions.empty() && t <= z.m_transitions.back()) return std::nullopt;
        z.m_transitions.push_back(t);
    }
    z.m_typeOfTransition.assign(p, p + c.time);
    p += c.time;
    const char* chars = reinterpret_cast<const char*>(p + size_t{c.type} * 6);
    for (uint32_t i = 0; i < c.type; ++i, p += 6) {
        const auto offset = static_cast<int32_t>(ReadBe32(p));
        const unsigned abbr = p[5];
        if (offset == std::numeric_limits<int32_t>::min() || p[4] > 1 || abbr >= c.chars) return std::nullopt;
        // The length is bounded by the end of the text table, in case an abbreviation there has no
        // terminator. Several types may point into the same text.
        const size_t len = strnlen(chars + abbr, c.chars - abbr);
        z.m_types.push_back({offset, p[4] == 1, std::string(chars + abbr, len)});
    }
    // Checking the indexes once here lets At use them without a test.
    for (unsigned char idx : z.m_typeOfTransition)
        if (idx >= c.type) return std::nullopt;
    // Leap second records and the standard and UT flags are stepped over and not used.
    p += c.chars + size_t{c.leap} * (timeSize + 4) + c.isstd + c.isut;

    // Files with 64-bit times end in a rule string between two newlines. If it is empty,
    // unterminated or not understood, the zone is still accepted without a rule, and the last
    // transition's type holds from then on.
    if (timeSize == 8 && p < end && *p == '\n') {
        const auto* first = reinterpret_cast<const char*>(p + 1);
        const auto* last = std::find(first, reinterpret_cast<const char*>(end), '\n');
        if (last != reinterpret_cast<const char*>(end) && last != first)
            z.m_rule = CPosixTzRule::Parse(std::string_view(first, static_cast<size_t>(last - first)));
    }
    return z;
}

std::optional<CZoneInfo> CZoneInfo::LoadFile(const std::string& path)
{
    struct stat st {};
    // The size is checked before the buffer is allocated, and directories, which a name such as
    // "America" would reach, are turned away.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<size_t>(st.st_size) > kMaxZoneFileSize)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<size_t>(st.st_size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The file may have become shorter since stat; a partial read is not parsed.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
    return Parse(bytes.data(), bytes.size());
}

QxZonePeriod CZoneInfo::At(int64_t utc) const
{
    if (m_transitions.empty()) return m_rule ? m_rule->At(utc) : PeriodOf(m_types.front());
    // Before the first transition the first type holds; after the last, the rule.
    if (utc < m_transitions.front()) return PeriodOf(m_types.front());
    // The last transition's own instant still uses its recorded type; only later instants go to
    // the rule.
    if (utc > m_transitions.back() && m_rule) return m_rule->At(utc);
    const auto it = std::upper_bound(m_transitions.begin(), m_transitions.end(), utc);
    // upper_bound finds the first transition after utc, so the one before it is in force. The test
    // against the first transition above guarantees there is one. With times 100 and 200, utc 200
    // gives index 1.
    const auto index = static_cast<size_t>(std::distance(m_transitions.begin(), it) - 1);
    return PeriodOf(m_types[m_typeOfTransition[index]]);
}

// ---- lookup by name -------------------------------------------------------------------------

std::string QxZoneInfoDirectory()
{
    const char* dir = std::getenv("TZDIR");
    // An empty TZDIR counts as unset.
    return dir && *dir ? std::string(dir) : std::string("/usr/share/zoneinfo");
}

bool QxIsValidZoneName(std::string_view zone)
{
    if (zone.empty() || zone.size() > 255 || zone.front() == '/') return false;
    size_t start = 0;
    // The bound includes the end of the name, so a trailing slash leaves an empty last part and
    // "Europe/" is refused.
    while (start <= zone.size()) {
        size_t slash = zone.find('/', start);
        if (slash == std::string_view::npos) slash = zone.size();
        const std::string_view part = zone.substr(start, slash - start);
        // Refusing ".." keeps a name from stepping up out of the zone directory.
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (!IsAlpha(c) && !IsDigit(c) && c != '_' && c != '-' && c != '+' && c != '.') return false;
        start = slash + 1;
    }
    return true;
}

std::shared_ptr<const CZoneInfo> QxFindZone(const char* zone)
{
    if (!zone || !QxIsValidZoneName(zone)) return nullptr;
    // The full path is the cache key, so a changed TZDIR does not return zones loaded from the
    // earlier directory.
    const std::string path = QxZoneInfoDirectory() + "/" + zone;

    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const CZoneInfo>> cache;
    {
        std::lock_guard lock(mutex);
        if (const auto it = cache.find(path); it != cache.end()) return it->second;
    }
    // Read outside the lock; a zone that two threads read at once is simply read twice.
    auto loaded = CZoneInfo::LoadFile(path);
    if (!loaded) return nullptr; // not remembered: the zone may be installed later
    auto shared = std::make_shared<const CZoneInfo>(std::move(*loaded));
    std::lock_guard lock(mutex);
    // If another thread stored the zone meanwhile, emplace keeps that entry and this copy is
    // dropped, so both callers share one object. Entries are never removed, so a file changed
    // after loading is not read again.
    return cache.emplace(path, std::move(shared)).first->second;
}

std::optional<int> GetZoneOffsetSeconds(const char* zone, int64_t utcSeconds)
{
    const auto z = QxFindZone(zone);
    if (!z) return std::nullopt;
    return z->At(utcSeconds).utcOffset;
}

int GetLocalOffsetSeconds(int64_t utcSeconds)
{
    const time_t t = static_cast<time_t>(utcSeconds);
    struct tm tm {};
    // A failed breakdown gives 0, the same as a zone at UTC.
    if (!localtime_r(&t, &tm)) return 0;
    return static_cast<int>(tm.tm_gmtoff);
}

std::optional<int> NewYorkMinusLocalOffset(int64_t utcSeconds)
{
    const auto ny = GetZoneOffsetSeconds(kQxNewYorkZone, utcSeconds);
    if (!ny) return std::nullopt;
    // Both offsets are taken at the same instant, so differing daylight dates are accounted for.
    // With New York at -18000 and a local offset of 3600 the result is -21600, the amount to add
    // to local wall time to get New York's.
    return *ny - GetLocalOffsetSeconds(utcSeconds);
}
