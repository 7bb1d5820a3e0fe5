#include "servers/ingestor/CsvPriceFile.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <ctime>

#include "platform/core/Time.h"

namespace {

struct ColumnName {
    const char* name;
    int type;
};

// Tested in this order; the first match gives the code.
constexpr ColumnName kColumnNames[] = {
    {"date", COLUMN_DATE},
    {"<DTYYYYMMDD>", COLUMN_DATE},
    {"\"date\"", COLUMN_DATE},
    {"open", COLUMN_OPEN},
    {"<OPEN>", COLUMN_OPEN},
    {"\"open\"", COLUMN_OPEN},
    {"high", COLUMN_HIGH},
    {"<HIGH>", COLUMN_HIGH},
    {"\"high\"", COLUMN_HIGH},
    {"MAX", COLUMN_HIGH},
    {"low", COLUMN_LOW},
    {"<LOW>", COLUMN_LOW},
    {"\"low\"", COLUMN_LOW},
    {"MIN", COLUMN_LOW},
    {"close", COLUMN_CLOSE},
    {"<CLOSE>", COLUMN_CLOSE},
    {"\"close\"", COLUMN_CLOSE},
    {"PRICE", COLUMN_CLOSE},
    {"volume", COLUMN_VOLUME},
    {"vol", COLUMN_VOLUME},
    {"<VOLUME>", COLUMN_VOLUME},
    {"\"vol\"", COLUMN_VOLUME},
    {"\"volume\"", COLUMN_VOLUME},
    {"time", COLUMN_TIME},
    {"<TIME>", COLUMN_TIME},
    {"\"time\"", COLUMN_TIME},
    {"<TICKER>", COLUMN_TICKER},
    {"Adj. Close*", COLUMN_ADJ_CLOSE},
    {"Adj Close*", COLUMN_ADJ_CLOSE},
    {"Adj Close", COLUMN_ADJ_CLOSE},
    {"Open Interest", COLUMN_OPEN_INTEREST},
    {"\"Open Interest\"", COLUMN_OPEN_INTEREST},
    {"Contract Volume", COLUMN_CONTRACT_VOLUME},
    {"\"Contract Volume\"", COLUMN_CONTRACT_VOLUME},
    {"Contract Open Interest", COLUMN_CONTRACT_OPEN_INTEREST},
    {"\"Contract Open Interest\"", COLUMN_CONTRACT_OPEN_INTEREST},
};

constexpr int kMinDateText = 3;
constexpr int kMaxDateText = 25;
constexpr int kShortTimeText = 6; // below this an "h" stands for ":" (9h30)
constexpr int kIgnoredLineLength = 10;

// Upper-case sums of a month name's first three letters, January first.
constexpr int kMonthSums[12] = {217, 205, 224, 227, 231, 237, 235, 221, 232, 230, 243, 204};
constexpr const char* kWeekdays[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

// A month name's number, or 0.
int MonthFromName(const CString& text)
{
    CString t = text;
    t.Trim();
    if (t.GetLength() < 3) return 0;
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (!std::isalpha(c)) return 0;
        sum += std::toupper(c);
    }
    for (int m = 0; m < 12; ++m)
        if (kMonthSums[m] == sum) return m + 1;
    return 0;
}

// A date part: a month name or a number.
int PartValue(const CString& part)
{
    const int month = MonthFromName(part);
    return month ? month : std::atoi(part);
}

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

struct Fields {
    int year = 1970, month = 1, day = 1;
};

constexpr int kLatestYear = 9999;

struct TimeOfDay {
    int hour = 0, minute = 0, second = 0;
};

// Local time; years before 1970 give negative times (5-jan-50 is 1950). A day beyond its month
// runs on into the next. Every four-digit year stands as it is: a year held at an earlier one would
// give a long series in date order dates out of order, and lose their bars.
LONGLONG MakeLocal(const Fields& d, const TimeOfDay& t)
{
    struct tm fields {};
    fields.tm_year = Clamp(d.year, 1900, kLatestYear) - 1900;
    fields.tm_mon = Clamp(d.month, 1, 12) - 1;
    fields.tm_mday = Clamp(d.day, 1, 31);
    fields.tm_hour = Clamp(t.hour, 0, 23);
    fields.tm_min = Clamp(t.minute, 0, 59);
    fields.tm_sec = Clamp(t.second, 0, 59);
    __time64_t value = 0;
    return QxLocalFieldsToTime(fields, -1, &value) ? value : 0;
}

// The seconds into its day of a time of day, its fields held to their ranges as MakeLocal holds
// them.
LONGLONG SecondsOf(const TimeOfDay& t)
{
    return LONGLONG(Clamp(t.hour, 0, 23)) * 3600 + Clamp(t.minute, 0, 59) * 60 + Clamp(t.second, 0, 59);
}

int Count(const CString& s, char ch)
{
    int n = 0;
    for (int i = 0; i < s.GetLength(); ++i)
        n += s[i] == ch;
    return n;
}

bool SplitThree(const CString& s, char sep, int parts[3])
{
    int start = 0;
    for (int i = 0; i < 3; ++i) {
        const int end = i < 2 ? s.Find(sep, start) : s.GetLength();
        if (end < 0) return false;
        parts[i] = PartValue(s.Mid(start, end - start));
        start = end + 1;
    }
    return true;
}

bool ReadDashDate(const CString& s, Fields& out)
{
    if (Count(s, '-') < 2) return false;
    int p[3];
    if (!SplitThree(s, '-', p)) return false;
    int day = p[0], month = p[1], year = p[2];
    if (p[0] > 1000) {
        year = p[0];
        month = p[1];
        day = p[2];
    }
    if (year < 39)
        year += 2000;
    else if (year < 1000)
        year += 1900;
    if (month > 12) std::swap(month, day);
    out = {year, month, day};
    return true;
}

bool ReadSlashDate(const CString& s, Fields& out)
{
    if (Count(s, '/') < 2) return false;
    int p[3];
    if (!SplitThree(s, '/', p)) return false;
    int month = p[0], day = p[1], year = p[2];
    if (p[0] > 999) {
        year = p[0];
        month = p[1];
        day = p[2];
    }
    if (year < 70)
        year += 2000;
    else if (year < 100)
        year += 1900;
    out = {Clamp(year, 1970, kLatestYear), Clamp(month, 1, 12), Clamp(day, 1, 31)};
    return true;
}

// "monday, january 5, 2010" → "1/5/2010".
CString WrittenDateToSlashes(CString s)
{
    const int comma = s.Find(',');
    if (comma > 0) {
        CString first = s.Left(comma);
        first.Trim();
        for (const char* day : kWeekdays)
            if (first.GetLength() >= 3 && first.Left(3) == day) {
                s = s.Mid(comma + 1);
                break;
            }
    }
    s.Trim();
    const int blank = s.Find(' ');
    if (blank > 0) {
        const int month = MonthFromName(s.Left(blank));
        if (month) {
            CString rest = s.Mid(blank + 1);
            s.Format("%d/%s", month, rest.GetString());
        }
    }
    s.Replace(", ", "/");
    s.Replace(",", "/");
    s.Remove(' ');
    return s;
}

// 0 when the text is no date.
bool ReadDate(const CString& s, Fields& out)
{
    if (s.Find('-') >= 0) return ReadDashDate(s, out);
    if (s.Find('/') >= 0) return ReadSlashDate(s, out);
    if (s.Find(',') >= 0) return ReadSlashDate(WrittenDateToSlashes(s), out);
    if (s.GetLength() == 8) {
        const int v = std::atoi(s);
        out = {Clamp(v / 10000, 1970, kLatestYear), Clamp(v / 100 % 100, 1, 12), Clamp(v % 100, 1, 31)};
        return true;
    }
    if (s.GetLength() == 4) {
        out = {std::atoi(s), 1, 1};
        return true;
    }
    if (s.GetLength() <= 3) return false;
    out = Fields{};
    return true;
}

TimeOfDay ReadTime(CString s)
{
    const bool pm = s.Find("pm") >= 0;
    const bool am = s.Find("am") >= 0;
    s.Replace("pm", "");
    s.Replace("am", "");
    s.Trim();
    TimeOfDay t;
    const int colon = s.Find(':');
    if (colon >= 0) {
        t.hour = std::atoi(s.Left(colon));
        const int second = s.Find(':', colon + 1);
        t.minute = std::atoi(second < 0 ? s.Mid(colon + 1) : s.Mid(colon + 1, second - colon - 1));
        if (second >= 0) t.second = std::atoi(s.Mid(second + 1));
    } else {
        const int v = std::atoi(s);
        t.hour = v / 100;
        t.minute = v % 100;
    }
    if (pm && t.hour < 12) t.hour += 12;
    if (am && t.hour == 12) t.hour = 0;
    return t;
}

Fields DayOf(LONGLONG time)
{
    const CTime t(time ? time : CTime::GetCurrentTime().GetTime());
    return {t.GetYear(), t.GetMonth(), t.GetDay()};
}

// n digits of text from `from` as a number; false when one is not a digit.
bool ReadDigits(std::string_view text, std::size_t from, std::size_t n, int& value)
{
    if (from + n > text.size()) return false;
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

} // namespace

int ClassifyDataColumnName(const CString& name)
{
    for (const ColumnName& c : kColumnNames)
        if (strcasecmp(name, c.name) == 0) return c.type;
    return COLUMN_UNKNOWN;
}

CString MakeFormatCode(const int* columnTypes, int count)
{
    CString code;
    for (int i = 0; columnTypes && i < count; ++i)
        code.AppendFormat("%iCol,", columnTypes[i]);
    if (!code.IsEmpty()) code.Truncate(code.GetLength() - 1);
    return code;
}

BOOL IsIgnoredPriceLine(const CString& line)
{
    return line.GetLength() <= kIgnoredLineLength || line.Find("<!--") >= 0;
}

LONGLONG ReadDateTimeText(const CString& text, LONGLONG barDate, BOOL readAsTime)
{
    CString s = text;
    s.MakeLower();
    if (s.GetLength() < kMinDateText || s.GetLength() > kMaxDateText) return 0;
    if (s.GetLength() < kShortTimeText) s.Replace('h', ':');

    const bool timeMarks = s.Find("am") >= 0 || s.Find("pm") >= 0 || s.Find(':') >= 0;
    if (!timeMarks && !readAsTime) {
        Fields d;
        return ReadDate(s, d) ? MakeLocal(d, TimeOfDay{}) : 0;
    }

    s.Replace(" am", "am");
    s.Replace(" pm", "pm");
    s.Trim();
    const int blank = s.Find(' ');
    if (blank > 0) {
        Fields d;
        if (!ReadDate(s.Left(blank), d)) return 0;
        return MakeLocal(d, ReadTime(s.Mid(blank + 1)));
    }
    return MakeLocal(DayOf(barDate), ReadTime(s));
}

LONGLONG ReadDateTimeText(std::string_view text, TDateTextCache& cache, LONGLONG barDate, BOOL readAsTime)
{
    if (readAsTime && barDate != 0) {
        // H:MM, HH:MM, H:MM:SS or HH:MM:SS: the hours, minutes and seconds as they stand.
        const std::size_t colon = text.find(':');
        TimeOfDay t;
        const bool plain = (colon == 1 || colon == 2) && ReadDigits(text, 0, colon, t.hour) &&
                           ReadDigits(text, colon + 1, 2, t.minute) &&
                           (text.size() == colon + 3 || (text.size() == colon + 6 && text[colon + 3] == ':' &&
                                                         ReadDigits(text, colon + 4, 2, t.second)));
        if (plain) {
            if (cache.barDate != barDate) {
                const Fields d = DayOf(barDate);
                cache = {barDate, d.year, d.month, d.day};
                // The zone is asked at the day's midnight, every six hours and at its last second:
                // no zone changes its offset and back in less, so where every answer is the
                // midnight's plus the seconds the day's times are too.
                cache.midnight = MakeLocal(d, TimeOfDay{});
                cache.steady = cache.midnight != 0;
                for (const TimeOfDay probe :
                     {TimeOfDay{6, 0, 0}, TimeOfDay{12, 0, 0}, TimeOfDay{18, 0, 0}, TimeOfDay{23, 59, 59}})
                    cache.steady = cache.steady && MakeLocal(d, probe) == cache.midnight + SecondsOf(probe);
                // Else the day's times go to the zone one by one, its last question the day's
                // midnight, as when the bar's date was read.
                if (!cache.steady) MakeLocal(d, TimeOfDay{});
            }
            if (cache.steady) return cache.midnight + SecondsOf(t);
            return MakeLocal({cache.year, cache.month, cache.day}, t);
        }
    } else if (!readAsTime) {
        Fields d;
        // 2000-01-31 (a year first; a month past 12 is the day), or 20000131.
        if (text.size() == 10 && text[4] == '-' && text[7] == '-' && ReadDigits(text, 0, 4, d.year) &&
            ReadDigits(text, 5, 2, d.month) && ReadDigits(text, 8, 2, d.day) && d.year > 1000) {
            if (d.month > 12) std::swap(d.month, d.day);
            return MakeLocal(d, TimeOfDay{});
        }
        int v = 0;
        if (text.size() == 8 && ReadDigits(text, 0, 8, v))
            return MakeLocal(
                {Clamp(v / 10000, 1970, kLatestYear), Clamp(v / 100 % 100, 1, 12), Clamp(v % 100, 1, 31)},
                TimeOfDay{});
    }
    return ReadDateTimeText(CString(text.data(), static_cast<int>(text.size())), barDate, readAsTime);
}
