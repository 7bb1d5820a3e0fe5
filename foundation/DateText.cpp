/*
 * Turns a date text into a CTime at local midnight. ParseDateText picks a reader by the text's
 * length and punctuation, the reader returns a DateParts, and MakeDate forces the parts into
 * range. Readers may therefore return zeros or values out of range. No error is reported: a text
 * under four characters gives CTime(0), and one that fits no reader gives 1 January 1970.
 */
#include "foundation/DateText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMinYear = 1970;
constexpr int kMaxYear = 3000;
constexpr int kCenturyPivot = 70;

struct DateParts {
    int year = kMinYear;
    int month = 1;
    int day = 1;
};

// Two-digit years fall in 1970 to 2069: 69 gives 2069, 70 gives 1970.
int FullYear(int year)
{
    if (year < 100) return year < kCenturyPivot ? 2000 + year : 1900 + year;
    return year;
}

CTime MakeDate(DateParts d)
{
    const int year = std::clamp(d.year, kMinYear, kMaxYear);
    const int month = std::clamp(d.month, 1, 12);
    const int day = std::clamp(d.day, 1, 31);
    // The -1 leaves it to the time library whether daylight saving applies on that date.
    return CTime(year, month, day, 0, 0, 0, -1);
}

DateParts ReadSlashed(const char* text)
{
    std::array<int, 3> numbers{0, 0, 0};
    const char* p = text;
    int firstDigits = 0;
    for (size_t i = 0; i < numbers.size() && *p; ++i) {
        char* end = nullptr;
        numbers[i] = static_cast<int>(std::strtol(p, &end, 10));
        if (i == 0) firstDigits = static_cast<int>(end - p);
        p = end;
        if (*p != '/') break;
        ++p;
    }
    // More than three characters in the first number mean year first: 2009/3/5 is year, month,
    // day, while 3/5/2009 is month, day, year.
    if (firstDigits > 3) return {numbers[0], numbers[1], numbers[2]};
    return {FullYear(numbers[2]), numbers[0], numbers[1]};
}

DateParts ReadCompact(const char* text)
{
    auto number = [text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i)
            value = value * 10 + (std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0' : 0);
        return value;
    };
    return {number(0, 4), number(4, 2), number(6, 2)};
}

int MonthFromName(const CString& word)
{
    static constexpr std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    if (word.GetLength() < 3) return 0;
    CString lower = word.Left(3);
    lower.MakeLower();
    for (size_t i = 0; i < kMonths.size(); ++i)
        if (lower == kMonths[i]) return static_cast<int>(i) + 1;
    return 0;
}

// Words of month and weekday names, day and year numbers; times ("3:00", "PM") are passed over.
DateParts ReadWritten(const CString& text)
{
    DateParts d;
    bool haveDay = false, haveYear = false;
    int pos = 0;
    for (CString word = text.Tokenize(" ,\t", pos); pos >= 0; word = text.Tokenize(" ,\t", pos)) {
        if (word.Find(':') >= 0) continue;
        if (std::isdigit(static_cast<unsigned char>(word[0]))) {
            const int value = std::atoi(word);
            // The first number of one or two digits is the day and the next number the year, so
            // "Mar 5, 09" gives day 5 and year 2009.
            if (!haveDay && word.GetLength() <= 2) {
                d.day = value;
                haveDay = true;
            } else if (!haveYear) {
                d.year = FullYear(value);
                haveYear = true;
            }
        } else if (const int month = MonthFromName(word)) {
            d.month = month;
        }
    }
    return d;
}

} // namespace

CTime ParseDateText(const CString& text, int /*flags*/)
{
    const int length = text.GetLength();
    if (length < 4) return CTime(0);
    if (length == 4) return MakeDate({std::atoi(text), 1, 1});
    // Must come before the test for eight characters, because "3/5/2009" has eight too.
    if (text.Find('/') >= 0) return MakeDate(ReadSlashed(text));
    if (length == 8) return MakeDate(ReadCompact(text));
    if (text.Find(',') >= 0) return MakeDate(ReadWritten(text));
    return MakeDate({});
}
