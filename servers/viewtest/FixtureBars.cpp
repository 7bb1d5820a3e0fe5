/*
 * Turns a fixture's CSV text into parallel vectors of bar values. The header line decides between
 * the daily and the intraday layout; each later row is split at its commas, parsed and appended to
 * all the vectors, so one index names the same bar in each. Rows with too few fields, or with a
 * date or time that doesn't parse, are skipped before anything is appended.
 */
#include "servers/viewtest/FixtureBars.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace viewtest {

namespace {

constexpr int kMarketCloseHour = 16;

__int64 LocalTime(int year, int month, int day, int hour, int minute)
{
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    // -1 makes mktime work out whether daylight saving applies on that date; a fixed 0 would move
    // summer bars by an hour in zones that have it.
    parts.tm_isdst = -1;
    return static_cast<__int64>(std::mktime(&parts));
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

} // namespace

std::string FixturePath(const char* name)
{
    return std::string(ZEVA_SOURCE_DIR "/servers/viewtest/testdata/") + name;
}

TFixtureBars LoadFixtureBars(const std::string& path)
{
    TFixtureBars bars;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return bars;
    const bool intraday = line.rfind("date,time,", 0) == 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() < 7) continue;
        int year = 0, month = 0, day = 0, hour = kMarketCloseHour, minute = 0;
        if (std::sscanf(f[0].c_str(), "%d-%d-%d", &year, &month, &day) != 3) continue;
        if (intraday && std::sscanf(f[1].c_str(), "%d:%d", &hour, &minute) != 2) continue;
        // The open is column 2 of an intraday row and column 1 of a daily one. Volume is column 6
        // in both, as the daily adjusted close makes up for the missing time column.
        const size_t first = intraday ? 2 : 1;
        bars.times.push_back(LocalTime(year, month, day, hour, minute));
        bars.open.push_back(std::stof(f[first]));
        bars.high.push_back(std::stof(f[first + 1]));
        bars.low.push_back(std::stof(f[first + 2]));
        bars.close.push_back(std::stof(f[first + 3]));
        // Daily volume is kept in thousands, so 2500000 becomes 2500; intraday volume is kept
        // whole. The division comes before the cast to int, so large daily figures fit.
        bars.volume.push_back(static_cast<int>(std::stoll(f[6]) / (intraday ? 1 : 1000)));
    }
    return bars;
}

} // namespace viewtest
