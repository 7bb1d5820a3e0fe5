/*
 * Turns date texts of several shapes into local times. ParseDateText picks one reader by slash,
 * length or comma, and MakeDate then forces the parts into range, so it answers with some date for
 * any text of four characters or more. The one-argument ParseDateTimeText is strict instead: fixed
 * positions, and 0 for whatever does not fit. The four-argument one splits a loose text into
 * words, reads the time itself and hands the rest to ParseDateText.
 */
#include "foundation/time/DateText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr int kMinYear = 1970;
constexpr int kMaxYear = 3000;
// Two-digit years from here up belong to the 1900s: 69 is 2069, 70 is 1970.
constexpr int kCenturyPivot = 70;

// The defaults matter: a part that a reader does not find stays at 1 January 1970.
struct DateParts {
    int year = kMinYear;
    int month = 1;
    int day = 1;
};

int FullYear(int year)
{
    if (year < 100) return year < kCenturyPivot ? 2000 + year : 1900 + year;
    return year;
}

// Holds each part to its range separately, so a year of 0 becomes 1970 and a day of 0 becomes 1.
// The final -1 leaves it to the runtime whether daylight saving applies.
CTime MakeDate(DateParts d)
{
    const int year = std::clamp(d.year, kMinYear, kMaxYear);
    const int month = std::clamp(d.month, 1, 12);
    const int day = std::clamp(d.day, 1, 31);
    return CTime(year, month, day, 0, 0, 0, -1);
}

// Reads up to three numbers and decides their order by the length of the first. "3/5/24" gives 5
// March 2024, "2024/3/5" the same day. Missing numbers stay 0: "12/25" is 25 December 2000, as
// year 0 counts as a two-digit year.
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
    if (firstDigits > 3) return {numbers[0], numbers[1], numbers[2]};
    return {FullYear(numbers[2]), numbers[0], numbers[1]};
}

// Needs at least 8 characters, which the caller checks. A character that is no digit counts as 0,
// so "2024-3-5" also reads as 5 March 2024.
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
            // The first number of one or two digits is the day, and the next number left over is
            // the year: "Mar 5, 24" gives day 5 and year 2024, while in "2024, Mar 5" the length
            // sends 2024 to the year.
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

int MonthFromName(const CString& word)
{
    static constexpr std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    if (word.GetLength() < 3) return 0;
    CString lower = word.Left(3);
    lower.MakeLower();
    // The index is shifted by 1 so that 0 can mean "no month", which ReadWritten relies on to pass
    // over weekday names.
    for (size_t i = 0; i < kMonths.size(); ++i)
        if (lower == kMonths[i]) return static_cast<int>(i) + 1;
    return 0;
}

CTime ParseDateText(const CString& text, int /*flags*/)
{
    const int length = text.GetLength();
    if (length < 4) return CTime(0);
    if (length == 4) return MakeDate({std::atoi(text), 1, 1});
    // The slash is tested before the length because "3/5/2024" also has 8 characters and would be
    // misread as compact.
    if (text.Find('/') >= 0) return MakeDate(ReadSlashed(text));
    if (length == 8) return MakeDate(ReadCompact(text));
    if (text.Find(',') >= 0) return MakeDate(ReadWritten(text));
    return MakeDate({});
}

namespace {

// The number written by the digits at [pos, pos + count) of the text; -1 unless all are digits.
int ReadFixedDigits(std::string_view text, size_t pos, size_t count)
{
    if (pos + count > text.size()) return -1;
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::string_view TrimBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// ".d…" after the seconds: the fraction, or -1 when the text is anything else.
double ReadFraction(std::string_view tail)
{
    if (tail.empty()) return 0.0;
    if (tail.size() < 2 || tail[0] != '.') return -1.0;
    double fraction = 0.0;
    double scale = 0.1;
    for (char c : tail.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1.0;
        fraction += (c - '0') * scale;
        scale /= 10.0;
    }
    // Kept below a whole second however many nines follow the point, so the fraction can't reach
    // 1.
    return std::min(fraction, 0.9999);
}

} // namespace

CTimeEx ParseDateTimeText(const CString& text)
{
    constexpr size_t kDateLength = 10;  // YYYY-MM-DD
    constexpr size_t kStampLength = 19; // YYYY-MM-DD HH:MM:SS
    const std::string_view s = TrimBlanks(std::string_view(text.GetString(), text.GetLength()));
    // Texts of 11 to 18 characters are neither form. This test also guarantees that the fixed
    // positions looked at below exist.
    if (s.size() != kDateLength && s.size() < kStampLength) return CTimeEx();
    if (s[4] != '-' || s[7] != '-') return CTimeEx();
    const int year = ReadFixedDigits(s, 0, 4);
    const int month = ReadFixedDigits(s, 5, 2);
    const int day = ReadFixedDigits(s, 8, 2);
    int hour = 0, minute = 0, second = 0;
    double fraction = 0.0;
    if (s.size() > kDateLength) {
        if (s[10] != ' ' || s[13] != ':' || s[16] != ':') return CTimeEx();
        hour = ReadFixedDigits(s, 11, 2);
        minute = ReadFixedDigits(s, 14, 2);
        second = ReadFixedDigits(s, 17, 2);
        fraction = ReadFraction(s.substr(kStampLength));
    }
    // Catches the -1 of the digit and fraction readers together with hours, minutes and seconds
    // out of range. Too large a month or day is left to the comparison below, where 13 can match
    // no month.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || fraction < 0.0)
        return CTimeEx();
    const CTime time = MakeCheckedTime(year, month, day, hour, minute, second, -1);
    // A day the month does not have runs over into the next month: refused.
    if (time.GetTime() == 0 || time.GetDay() != day || time.GetMonth() != month) return CTimeEx();
    return CTimeEx(time, fraction);
}

namespace {

// "h:mm", "h:mm:ss", optionally with "am" or "pm" attached; seconds of the day, or -1.
int ReadTimeOfDay(CString word, CString meridiem)
{
    // An attached suffix replaces a separate one. The comparison is with lower case, so the caller
    // has to lower the text first.
    if (word.GetLength() > 2 && (word.Right(2) == "am" || word.Right(2) == "pm")) {
        meridiem = word.Right(2);
        word = word.Left(word.GetLength() - 2);
    }
    int parts[3] = {0, 0, 0};
    int count = 0;
    int pos = 0;
    for (CString piece = word.Tokenize(":", pos); pos >= 0; piece = word.Tokenize(":", pos)) {
        if (count == 3 || piece.IsEmpty() || piece.GetLength() > 2) return -1;
        for (int i = 0; i < piece.GetLength(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(piece[i]))) return -1;
        parts[count++] = std::atoi(piece);
    }
    if (count < 2 || parts[1] > 59 || parts[2] > 59) return -1;
    int hour = parts[0];
    if (!meridiem.IsEmpty()) {
        if (hour < 1 || hour > 12) return -1;
        // 12 counts as 0 before the afternoon is added: 12:30am is 0:30, 12:30pm is 12:30, and
        // 4:15pm is 16:15, or 58500 seconds.
        hour %= 12;
        if (meridiem == "pm") hour += 12;
    } else if (hour > 23) {
        return -1;
    }
    return (hour * 60 + parts[1]) * 60 + parts[2];
}

} // namespace

CTime ParseDateTimeText(const CString& text, CTime base, int nDST, int /*flags*/)
{
    CString s = text;
    s.MakeLower();
    s.Trim();
    if (s.GetLength() < 3 || s.GetLength() > 25) return CTime(0);

    CString dateText, timeWord, meridiem;
    int pos = 0;
    for (CString word = s.Tokenize(" \t", pos); pos >= 0; word = s.Tokenize(" \t", pos)) {
        if (word == "am" || word == "pm") {
            meridiem = word;
        } else if (timeWord.IsEmpty() && word.Find(':') >= 0) {
            timeWord = word;
        } else {
            if (!dateText.IsEmpty()) dateText += ' ';
            dateText += word;
        }
    }
    int seconds = 0;
    if (!timeWord.IsEmpty()) {
        seconds = ReadTimeOfDay(timeWord, meridiem);
        if (seconds < 0) return CTime(0);
    }

    CTime day;
    if (dateText.IsEmpty()) {
        // A time of day alone belongs to the base's date.
        if (timeWord.IsEmpty()) return CTime(0);
        // The base may carry a time of day of its own; only its year, month and day are used at
        // the end.
        day = base.GetTime() != 0 ? base : CTime::GetCurrentTime();
    } else {
        // Month names are read in the written form, which the date reader knows by its comma.
        if (dateText.Find('/') < 0 && dateText.Find(',') < 0 && dateText.GetLength() != 8) dateText += ',';
        day = ParseDateText(dateText);
        // ParseDateText answers 1 January 1970 for a text it can't place, so that date counts as
        // unreadable here, even when it was written out.
        if (day.GetYear() == 1970 && day.GetMonth() == 1 && day.GetDay() == 1) return CTime(0);
    }
    // The time is built from clock fields rather than by adding seconds to midnight, so 9:30 stays
    // 9:30 on a day when the clocks change.
    return MakeCheckedTime(day.GetYear(), day.GetMonth(), day.GetDay(), seconds / 3600, seconds / 60 % 60,
                           seconds % 60, nDST);
}
