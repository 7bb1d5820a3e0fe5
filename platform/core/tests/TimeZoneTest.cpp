/*
 * Checks zone lookup at three levels: the offset helpers, the reader of compiled zone files, and
 * the evaluator of POSIX TZ rules that answers beyond a file's table. The first tests use the
 * system's zone files and probe both sides of known changes, since an error of one second shows
 * only there. The reader's tests build small files in memory with TzifBuilder, so each byte is
 * known and one field at a time can be damaged. ScopedEnv sets TZ or TZDIR for one scope, and the
 * old value returns before the next case. Expected offsets are seconds east of UTC, negative for
 * America.
 */
#include "platform/core/TimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/Clock.h"

namespace {

// Sets one environment variable for a scope, or removes it when the value is null, and then puts
// back what was there. Nested scopes unwind in reverse order, so each restores the value it found.
// The variable belongs to the whole process, so other threads see the change too.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
        tzset();
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
        tzset();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Kept as a string of its own, so the destructor does not rely on the caller's pointer still
    // being valid.
    std::string m_name;
    // Empty means the variable did not exist, in which case the destructor removes it instead of
    // setting it to an empty text.
    std::optional<std::string> m_old;
};

// ---- New York against the local zone ---------------------------------------------------------
// Each zone also runs as its own ctest entry with TZ set in the environment from the start.

constexpr int64_t kInstants[] = {
    1710053999, // 2024-03-10 06:59:59 UTC, New York's last second of EST
    1710054000, // 2024-03-10 07:00:00 UTC, New York's first second of EDT
    1710057599, // 2024-03-10 07:59:59 UTC, Chicago's last second of CST
    1710057600, // 2024-03-10 08:00:00 UTC
    1730613599, // 2024-11-03 05:59:59 UTC, New York's last second of EDT
    1730613600, // 2024-11-03 06:00:00 UTC
    1730617199, // 2024-11-03 06:59:59 UTC, Chicago's last second of CDT
    1730617200, // 2024-11-03 07:00:00 UTC
    1721044800, // 2024-07-15 12:00:00 UTC
    1705320000, // 2024-01-15 12:00:00 UTC
};
// Sizes the expectation tables too. An instant added without a value in every row would compile,
// and the missing entries would be zero.
constexpr size_t kInstantCount = std::size(kInstants);

struct ZoneExpectation {
    const char* tz;
    // One value for each entry of kInstants, in the same order: New York's offset minus the local
    // one, in seconds.
    int newYorkMinusLocal[kInstantCount];
};

// Chicago shows why both sides of each change are listed. At 1710054000 New York is already on
// -14400 while Chicago is still on -21600, so the difference is 7200 for one hour. At 1730613600
// New York is back on -18000 and Chicago still has -18000, so it is 0. Phoenix never changes its
// clocks, and London changes on other dates.
constexpr ZoneExpectation kExpectations[] = {
    {"America/New_York", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"America/Chicago", {3600, 7200, 7200, 3600, 3600, 0, 0, 3600, 3600, 3600}},
    {"America/Phoenix", {7200, 10800, 10800, 10800, 10800, 7200, 7200, 7200, 10800, 7200}},
    {"Europe/London", {-18000, -14400, -14400, -14400, -14400, -18000, -18000, -18000, -18000, -18000}},
};

void ExpectNewYorkOffsets(const ZoneExpectation& e)
{
    for (size_t i = 0; i < kInstantCount; ++i) {
        const auto offset = NewYorkMinusLocalOffset(kInstants[i]);
        // Checked before the value is used: without New York's zone data the helper returns an
        // empty optional, and reading that would be undefined.
        ASSERT_TRUE(offset.has_value()) << "New York zone unavailable";
        EXPECT_EQ(*offset, e.newYorkMinusLocal[i]) << e.tz << " at " << kInstants[i];
    }
}

TEST(NewYorkOffset, AgainstTheLocalZoneAroundTheChanges)
{
    const char* tz = std::getenv("TZ");
    for (const auto& e : kExpectations) {
        // When the process was started in a listed zone, only that row runs and the environment is
        // left alone. This covers a zone in force from the start, which a later setenv cannot
        // imitate.
        if (tz && std::strcmp(tz, e.tz) == 0) {
            ExpectNewYorkOffsets(e);
            return;
        }
    }
    // Not started in one of the zones above: try each in turn.
    for (const auto& e : kExpectations) {
        // Lives for one round, so each zone is withdrawn before the next is set.
        ScopedEnv env("TZ", e.tz);
        ExpectNewYorkOffsets(e);
    }
}

TEST(NewYorkOffset, NewYorkItselfDoesNotDependOnTheLocalZone)
{
    // These are absolute offsets from UTC, so no zone is set here and the result has to be the
    // same in whatever zone the tests run.
    const int expected[kInstantCount] = {-18000, -14400, -14400, -14400, -14400,
                                         -18000, -18000, -18000, -14400, -18000};
    for (size_t i = 0; i < kInstantCount; ++i)
        EXPECT_EQ(GetZoneOffsetSeconds(kQxNewYorkZone, kInstants[i]), expected[i]) << kInstants[i];
}

// ---- the system's zone files -----------------------------------------------------------------

TEST(ZoneInfo, KnownTransitions)
{
    const struct {
        const char* zone;
        // The first second of the new period. The test asks for the second before it and for this
        // one, which pins the change to the exact second.
        int64_t change;
        int before;
        const char* beforeName;
        int after;
        const char* afterName;
        bool afterIsDst;
    } cases[] = {
        {"America/New_York", 1710054000, -18000, "EST", -14400, "EDT", true},
        {"America/New_York", 1730613600, -14400, "EDT", -18000, "EST", false},
        {"America/New_York", 9961200, -18000, "EST", -14400, "EDT", true}, // 1970-04-26
        {"Europe/London", 1711846800, 0, "GMT", 3600, "BST", true},
        {"Europe/London", 1729990800, 3600, "BST", 0, "GMT", false},
        {"Australia/Sydney", 1712419200, 39600, "AEDT", 36000, "AEST", false},
        {"Australia/Sydney", 1728144000, 36000, "AEST", 39600, "AEDT", true},
        // Beyond the listed transitions the zone's rule decides.
        {"America/New_York", 4108690800, -18000, "EST", -14400, "EDT", true},  // 2100-03-14
        {"America/New_York", 4129250400, -14400, "EDT", -18000, "EST", false}, // 2100-11-07
    };
    for (const auto& c : cases) {
        const auto zone = QxFindZone(c.zone);
        ASSERT_NE(zone, nullptr) << c.zone;
        // The period holds the offset, the abbreviation and the daylight flag together, so all
        // three have to switch at the same instant.
        const QxZonePeriod before = zone->At(c.change - 1);
        const QxZonePeriod after = zone->At(c.change);
        EXPECT_EQ(before.utcOffset, c.before) << c.zone << " " << c.change;
        EXPECT_EQ(before.abbreviation, c.beforeName) << c.zone << " " << c.change;
        EXPECT_EQ(after.utcOffset, c.after) << c.zone << " " << c.change;
        EXPECT_EQ(after.abbreviation, c.afterName) << c.zone << " " << c.change;
        EXPECT_EQ(after.isDst, c.afterIsDst) << c.zone << " " << c.change;
    }
}

TEST(ZoneInfo, OffsetsOutsideTheTable)
{
    // Covers instants before the first transition and long after the listed ones. New York's
    // -17762 is 4 hours, 56 minutes and 2 seconds west, so offsets cannot be taken to be whole
    // minutes.
    const struct {
        const char* zone;
        int64_t utc;
        int offset;
    } cases[] = {
        {"America/New_York", -5364662400, -17762}, // 1800: local mean time
        {"Asia/Kolkata", 1721044800, 19800},
        {"Europe/Dublin", 4103697600, 0},        // January 2100: winter time is the "daylight" period
        {"Europe/Dublin", 4119336000, 3600},     // July 2100
        {"Australia/Sydney", 4103697600, 39600}, // January 2100: summer in the south
        {"UTC", 4103697600, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetZoneOffsetSeconds(c.zone, c.utc), c.offset) << c.zone << " " << c.utc;
    const auto ny = QxFindZone("America/New_York");
    ASSERT_NE(ny, nullptr);
    EXPECT_TRUE(ny->HasRule());
    // The rule alone would answer for the year 2100, so the size of the table is checked
    // separately to show that the historical changes were read as well.
    EXPECT_GT(ny->Transitions().size(), 100u);
}

TEST(ZoneInfo, MissingOrUnsafeZonesFailCleanly)
{
    // A name that cannot be used gives a null zone and an empty offset, without an exception. The
    // text of the name decides before the file does: America/../America/New_York would lead to a
    // real file and is still refused, as is an absolute path.
    const char* names[] = {"Nowhere/Atlantis",
                           "../../etc/passwd",
                           "/etc/localtime",
                           "America/../America/New_York",
                           "America//New_York",
                           "America/New York",
                           "",
                           "America/New_York\n"};
    for (const char* name : names) {
        EXPECT_EQ(QxFindZone(name), nullptr) << name;
        EXPECT_FALSE(GetZoneOffsetSeconds(name, 0).has_value()) << name;
    }
    // A null name gets the same answer as an unknown one, so callers need no check of their own.
    EXPECT_EQ(QxFindZone(nullptr), nullptr);
    EXPECT_EQ(QxFindZone("America"), nullptr); // a folder, not a zone
}

TEST(ZoneInfo, ZoneNames)
{
    // A name consists of parts separated by single slashes, with no slash at either end and no
    // part that is . or .. as a whole. Plus, minus and underscore may appear in a part; blanks,
    // semicolons, commas and backslashes may not. A POSIX rule such as EST5EDT,M3.2.0,M11.1.0 is
    // therefore not a zone name, although TZ accepts both.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"America/New_York", true},
        {"UTC", true},
        {"Etc/GMT+5", true},
        {"America/Port-au-Prince", true},
        {"..", false},
        {"a/./b", false},
        {"/UTC", false},
        {"UTC/", false},
        {"a//b", false},
        {"a b", false},
        {"a;b", false},
        {"", false},
        {"America/../../x", false},
        {"zone\\name", false},
        {"EST5EDT,M3.2.0,M11.1.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QxIsValidZoneName(c.name), c.valid) << c.name;
}

// ---- the reader, on files made here ------------------------------------------------------------

struct TzifBuilder {
    // One kind of local time: seconds east of UTC, the daylight flag, and the byte position in the
    // abbreviation text where its name starts.
    struct Type {
        int32_t offset;
        uint8_t dst;
        uint8_t abbr;
    };
    // The character '2' adds the 64-bit half and the footer; a zero byte stands for version one,
    // which has neither.
    char version = '2';
    // Parallel to indexes: from times[i] on, the type at indexes[i] applies. The header takes its
    // count from this list alone, so both must have the same length or everything behind them
    // shifts.
    std::vector<int64_t> times;
    std::vector<uint8_t> indexes;
    std::vector<Type> types;
    // All names in one run, each ended by a zero byte; types point into it by position.
    std::string chars;
    std::string footer;

    // Writes the highest byte first, as the format demands on every machine: 3600 is 0x0e10 and
    // becomes 00 00 0e 10.
    static void Be32(std::vector<unsigned char>& out, uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(v >> shift));
    }
    // Makes 44 bytes: four of magic, one of version, 15 reserved zeros and six counts of four
    // bytes. The first three counts, for the UTC and standard-time indicators and the leap
    // seconds, are zero because Block writes no such data.
    void Header(std::vector<unsigned char>& out) const
    {
        out.insert(out.end(), {'T', 'Z', 'i', 'f', static_cast<unsigned char>(version)});
        out.insert(out.end(), 15, 0);
        for (uint32_t n : {0u, 0u, 0u, static_cast<uint32_t>(times.size()),
                           static_cast<uint32_t>(types.size()), static_cast<uint32_t>(chars.size())})
            Be32(out, n);
    }
    void Block(std::vector<unsigned char>& out, bool wide) const
    {
        for (int64_t t : times) {
            // Puts the upper half in front of the lower one written next, which together form one
            // big-endian 64-bit number. The value is made unsigned before the shift, so a negative
            // time keeps its bit pattern.
            if (wide) Be32(out, static_cast<uint32_t>(static_cast<uint64_t>(t) >> 32));
            Be32(out, static_cast<uint32_t>(t));
        }
        out.insert(out.end(), indexes.begin(), indexes.end());
        for (const Type& t : types) {
            Be32(out, static_cast<uint32_t>(t.offset));
            out.push_back(t.dst);
            out.push_back(t.abbr);
        }
        out.insert(out.end(), chars.begin(), chars.end());
    }
    // Newer versions hold the data twice: a 32-bit copy for old readers, then a second header with
    // the 64-bit copy, then the rule between two newlines. A version-one file ends after the first
    // copy.
    std::vector<unsigned char> Build() const
    {
        std::vector<unsigned char> out;
        Header(out);
        Block(out, false);
        if (version >= '2') {
            Header(out);
            Block(out, true);
            out.push_back('\n');
            out.insert(out.end(), footer.begin(), footer.end());
            out.push_back('\n');
        }
        return out;
    }
};

// Offset 0 ("AAA") until 1000, +3600 ("BBB", daylight) until 2000, then 0 again; after the table
// a rule of +5 hours, so the tests see which of the two answers.
TzifBuilder SampleZone()
{
    TzifBuilder b;
    b.times = {1000, 2000};
    // The first transition switches to type 1 and the second back to type 0. Type 0 also answers
    // for everything before 1000.
    b.indexes = {1, 0};
    b.types = {{0, 0, 0}, {3600, 1, 4}};
    // The length is given because a plain C string would end at the first zero byte, after AAA.
    // BBB therefore starts at byte 4, which is the position the second type carries.
    b.chars = std::string("AAA\0BBB\0", 8);
    // POSIX counts hours west of UTC as positive, so -5 means five hours east, or 18000 seconds.
    // Angle brackets allow a name with a sign or digits in it.
    b.footer = "<+05>-5";
    return b;
}

std::optional<CZoneInfo> ParseBytes(const std::vector<unsigned char>& bytes)
{
    return CZoneInfo::Parse(bytes.data(), bytes.size());
}

TEST(ZoneInfoReader, PeriodsAndRule)
{
    const auto zone = ParseBytes(SampleZone().Build());
    ASSERT_TRUE(zone.has_value());
    const struct {
        int64_t utc;
        int offset;
        const char* name;
        bool dst;
    } cases[] = {
        {-100000000000, 0, "AAA", false},    {999, 0, "AAA", false},  {1000, 3600, "BBB", true},
        {1999, 3600, "BBB", true},           {2000, 0, "AAA", false}, {2001, 18000, "+05", false},
        {100000000000, 18000, "+05", false},
    };
    // The last transition itself still belongs to the table and only later instants go to the
    // rule: 2000 gives AAA with offset 0, and 2001 gives +05 with 18000.
    for (const auto& c : cases) {
        const QxZonePeriod p = zone->At(c.utc);
        EXPECT_EQ(p.utcOffset, c.offset) << c.utc;
        EXPECT_EQ(p.abbreviation, c.name) << c.utc;
        EXPECT_EQ(p.isDst, c.dst) << c.utc;
    }
    EXPECT_EQ(zone->Transitions(), (std::vector<int64_t>{1000, 2000}));
}

TEST(ZoneInfoReader, VersionOneFilesAndMissingRules)
{
    TzifBuilder b = SampleZone();
    // Such a file has only 32-bit data and no footer, so there is no rule to take over after the
    // last transition.
    b.version = '\0';
    auto zone = ParseBytes(b.Build());
    ASSERT_TRUE(zone.has_value());
    EXPECT_FALSE(zone->HasRule());
    EXPECT_EQ(zone->At(1500).utcOffset, 3600);
    EXPECT_EQ(zone->At(5000).utcOffset, 0); // the last listed period lasts

    b = SampleZone();
    // A footer that cannot be read costs the zone only its rule; the table remains valid, and its
    // last period goes on without end.
    b.footer = "not a rule";
    zone = ParseBytes(b.Build());
    ASSERT_TRUE(zone.has_value());
    EXPECT_FALSE(zone->HasRule());
    EXPECT_EQ(zone->At(5000).utcOffset, 0);

    b = SampleZone();
    b.footer.clear();
    zone = ParseBytes(b.Build());
    ASSERT_TRUE(zone.has_value());
    EXPECT_FALSE(zone->HasRule());

    // A zone with no transitions at all: its one type, or its rule when it has one.
    b = TzifBuilder{};
    b.types = {{-7200, 0, 0}};
    b.chars = std::string("-02\0", 4);
    b.footer = "<-02>2";
    zone = ParseBytes(b.Build());
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(zone->At(0).utcOffset, -7200);
    EXPECT_EQ(zone->At(0).abbreviation, "-02");
}

TEST(ZoneInfoReader, DamagedFilesAreRefused)
{
    const std::vector<unsigned char> good = SampleZone().Build();
    ASSERT_TRUE(ParseBytes(good).has_value());
    // Every cut before the end of the 64-bit data block is refused (the rule alone is optional).
    const size_t dataEnd = good.size() - SampleZone().footer.size() - 2;
    for (size_t n = 0; n < dataEnd; ++n)
        EXPECT_FALSE(CZoneInfo::Parse(good.data(), n).has_value()) << "cut at " << n;

    const struct {
        const char* what;
        // Each function spoils one thing in a fresh sample and leaves the rest consistent. Several
        // values sit just outside the limit: type index 2 with two types, name position 8 in a
        // text of 8 bytes, flag 2. The case with no types empties the transition lists too, so
        // they do not point at types that are gone.
        void (*damage)(TzifBuilder&);
    } cases[] = {
        {"transition type out of range", [](TzifBuilder& b) { b.indexes[0] = 2; }},
        {"transitions out of order",
         [](TzifBuilder& b) {
             b.times = {2000, 1000};
         }},
        {"repeated transition",
         [](TzifBuilder& b) {
             b.times = {1000, 1000};
         }},
        {"no types", [](TzifBuilder& b) { b.types.clear(), b.times.clear(), b.indexes.clear(); }},
        {"abbreviation outside the text", [](TzifBuilder& b) { b.types[1].abbr = 8; }},
        {"no abbreviation text",
         [](TzifBuilder& b) {
             b.chars.clear(), b.types = {{0, 0, 0}, {0, 0, 0}};
         }},
        {"daylight flag not 0 or 1", [](TzifBuilder& b) { b.types[1].dst = 2; }},
        {"impossible offset", [](TzifBuilder& b) { b.types[0].offset = INT32_MIN; }},
    };
    for (const auto& c : cases) {
        TzifBuilder b = SampleZone();
        // The damage is done before Build, so the counts in the header match the changed lists and
        // a refusal cannot come from a wrong length.
        c.damage(b);
        EXPECT_FALSE(ParseBytes(b.Build()).has_value()) << c.what;
    }
    std::vector<unsigned char> badMagic = good;
    badMagic[0] = 'X';
    EXPECT_FALSE(ParseBytes(badMagic).has_value());
}

TEST(ZoneInfoReader, ZoneFolderComesFromTzdir)
{
    // The process id in the folder name keeps test processes that run side by side out of each
    // other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qxtz-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Test");
    const std::vector<unsigned char> bytes = SampleZone().Build();
    {
        // The block closes both streams, and so writes their buffers to disk, before the zones are
        // looked up.
        std::ofstream out(dir / "Test" / "Sample", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::ofstream junk(dir / "Test" / "Junk", std::ios::binary);
        // Begins with the right magic and version but ends well before the 44 bytes of a header.
        junk << "TZif2 but nothing else";
    }
    {
        ScopedEnv env("TZDIR", dir.c_str());
        EXPECT_EQ(QxZoneInfoDirectory(), dir.string());
        EXPECT_EQ(GetZoneOffsetSeconds("Test/Sample", 1500), 3600);
        EXPECT_EQ(GetZoneOffsetSeconds("Test/Sample", 5000), 18000);
        EXPECT_FALSE(GetZoneOffsetSeconds("Test/Junk", 0).has_value());
        // With TZDIR pointing elsewhere, the system's folder is not used as a fallback, and a New
        // York zone loaded by an earlier test must not answer either.
        EXPECT_FALSE(GetZoneOffsetSeconds("America/New_York", 0).has_value());
        // Read once: the cached zone answers after the file is gone.
        std::filesystem::remove(dir / "Test" / "Sample");
        EXPECT_EQ(GetZoneOffsetSeconds("Test/Sample", 1500), 3600);
    }
    std::filesystem::remove_all(dir);
    // The scope has ended, so the folder is once more the one the environment names, or the
    // default when it names none. It is read at each call and not fixed at first use.
    EXPECT_EQ(QxZoneInfoDirectory(), std::getenv("TZDIR") ? std::getenv("TZDIR") : "/usr/share/zoneinfo");
}

// ---- POSIX TZ rules ----------------------------------------------------------------------------

TEST(PosixTzRule, Evaluates)
{
    // A rule's start is read on the standard clock and its end on the daylight clock, at 02:00
    // when no time is given. So London's M10.5.0 ends at 02:00 BST, which is 01:00 UTC, or
    // 1729990800. When the start falls later in the year than the end, as in Sydney, daylight time
    // runs across New Year.
    const struct {
        const char* rule;
        int64_t utc;
        // Has the opposite sign to the number in the rule: EST5 gives -18000 and AEST-10 gives
        // 36000.
        int offset;
        // Follows the second name in the rule, not the larger offset. In IST-1GMT0 the winter GMT
        // period counts as daylight time although its offset is the smaller one.
        bool dst;
        const char* name;
    } cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", 1710053999, -18000, false, "EST"},
        {"EST5EDT,M3.2.0,M11.1.0", 1710054000, -14400, true, "EDT"},
        {"EST5EDT,M3.2.0,M11.1.0", 1730613599, -14400, true, "EDT"},
        {"EST5EDT,M3.2.0,M11.1.0", 1730613600, -18000, false, "EST"},
        {"EST5EDT", 1721044800, -14400, true, "EDT"}, // no rule: the United States rule
        {"EST5EDT", 1705320000, -18000, false, "EST"},
        {"GMT0BST,M3.5.0/1,M10.5.0", 1711846799, 0, false, "GMT"},
        {"GMT0BST,M3.5.0/1,M10.5.0", 1711846800, 3600, true, "BST"},
        {"GMT0BST,M3.5.0/1,M10.5.0", 1729990799, 3600, true, "BST"},
        {"GMT0BST,M3.5.0/1,M10.5.0", 1729990800, 0, false, "GMT"},
        // Southern hemisphere: daylight time spans the new year.
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 1712419199, 39600, true, "AEDT"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 1712419200, 36000, false, "AEST"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 1728143999, 36000, false, "AEST"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 1728144000, 39600, true, "AEDT"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 1704067200, 39600, true, "AEDT"}, // 1 January
        // Negative daylight saving: winter is the "daylight" period.
        {"IST-1GMT0,M10.5.0,M3.5.0/1", 1705320000, 0, true, "GMT"},
        {"IST-1GMT0,M10.5.0,M3.5.0/1", 1721044800, 3600, false, "IST"},
        // Quoted names, minutes, and an explicit daylight offset.
        {"<+0330>-3:30", 1721044800, 12600, false, "+0330"},
        {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", 1721044800, -7200, true, "-02"},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", 1705320000, 39600, true, "LHDT"},
        // Julian days without (J) and with leap days counted from 0.
        {"XST3XDT,J60/0,J300/0", QxDaysFromCivil(2024, 3, 1) * 86400 + 3 * 3600, -7200, true, "XDT"},
        {"XST3XDT,J60/0,J300/0", QxDaysFromCivil(2024, 3, 1) * 86400 + 3 * 3600 - 1, -10800, false, "XST"},
        {"XST3XDT,59/0,300/0", QxDaysFromCivil(2024, 2, 29) * 86400 + 3 * 3600, -7200, true, "XDT"},
        {"XST3XDT,59/0,300/0", QxDaysFromCivil(2023, 3, 1) * 86400 + 3 * 3600 - 1, -10800, false, "XST"},
        // The fifth week means the last one: October 2024 has only four Sundays.
        {"AAA0BBB,M3.5.0/0,M10.5.0/0", QxDaysFromCivil(2024, 10, 27) * 86400 - 3600 - 1, 3600, true, "BBB"},
        {"AAA0BBB,M3.5.0/0,M10.5.0/0", QxDaysFromCivil(2024, 10, 27) * 86400 - 3600, 0, false, "AAA"},
        // All year daylight time, written as a change on 1 January and one after 31 December.
        {"EST5EDT,0/0,J365/25", 1705320000, -14400, true, "EDT"},
        {"EST5EDT,0/0,J365/25", 1735714800, -14400, true, "EDT"},
        {"UTC0", 4103697600, 0, false, "UTC"},
    };
    for (const auto& c : cases) {
        const auto rule = CPosixTzRule::Parse(c.rule);
        ASSERT_TRUE(rule.has_value()) << c.rule;
        const QxZonePeriod p = rule->At(c.utc);
        EXPECT_EQ(p.utcOffset, c.offset) << c.rule << " at " << c.utc;
        EXPECT_EQ(p.isDst, c.dst) << c.rule << " at " << c.utc;
        EXPECT_EQ(p.abbreviation, c.name) << c.rule << " at " << c.utc;
    }
}

TEST(PosixTzRule, InstantsAtTheEndsOfTheRangeGiveOneOfTheRulesPeriods)
{
    const auto rule = CPosixTzRule::Parse("EST5EDT,M3.2.0,M11.1.0");
    ASSERT_TRUE(rule.has_value());
    // Both ends of int64_t, where adding an offset or stepping to a neighbouring year could leave
    // the range.
    for (const int64_t utc : {INT64_MIN, INT64_MIN + 86400, INT64_MAX - 86400, INT64_MAX}) {
        const QxZonePeriod p = rule->At(utc);
        // Which period applies so far out is left open. The test requires only that offset, flag
        // and name belong to the same one.
        EXPECT_EQ(p.utcOffset, p.isDst ? -14400 : -18000) << utc;
        EXPECT_EQ(p.abbreviation, p.isDst ? "EDT" : "EST") << utc;
    }
}

TEST(PosixTzRule, RefusesMalformedRules)
{
    // Each entry breaks one rule of the grammar: a missing offset, a name under three letters or
    // without its closing bracket, a value just outside its range, or text left over at the end. J
    // days count from 1, so J0 is refused, while plain days count from 0 and stop at 365. A start
    // needs an end, although leaving out both is accepted, as EST5EDT in the table above shows.
    const char* rules[] = {"",
                           "EST",
                           "E5",
                           "<ES>5",
                           "<EST5",
                           "EST25",
                           "EST5EDT,M3.2.0",
                           "EST5EDT,M13.2.0,M11.1.0",
                           "EST5EDT,M3.6.0,M11.1.0",
                           "EST5EDT,M3.2.7,M11.1.0",
                           "EST5EDT,J0,J100",
                           "EST5EDT,366,100",
                           "EST5EDT,M3.2.0/168,M11.1.0",
                           "EST5EDT,M3.2.0,M11.1.0x",
                           "EST5:60",
                           "EST5EDT;M3.2.0,M11.1.0"};
    for (const char* rule : rules)
        EXPECT_FALSE(CPosixTzRule::Parse(rule).has_value()) << rule;
}

TEST(LocalOffset, FollowsTz)
{
    const struct {
        const char* tz;
        int64_t utc;
        int offset;
    } cases[] = {
        {"America/New_York", 1721044800, -14400},
        {"America/New_York", 1705320000, -18000},
        {"Europe/London", 1721044800, 3600},
        {"Asia/Kolkata", 1705320000, 19800},
        {"UTC", 1721044800, 0},
    };
    for (const auto& c : cases) {
        // Set afresh for each case, because the function takes its zone from the environment and
        // not as an argument.
        ScopedEnv env("TZ", c.tz);
        EXPECT_EQ(GetLocalOffsetSeconds(c.utc), c.offset) << c.tz;
    }
}

} // namespace
