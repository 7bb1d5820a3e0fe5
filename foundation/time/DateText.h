// Reading dates from the texts that feeds and files carry them in.
#pragma once

#include "foundation/time/TimeEx.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

// A date text as 00:00:00 local time on that date:
// - empty or shorter than 4 characters: 0;
// - 4 characters: 1 January of that year;
// - "M/D/Y", or "Y/M/D" when the first number has more than three digits; two-digit years
//   below 70 are 20xx, other years below 100 19xx;
// - 8 characters without a slash: YYYYMMDD;
// - a text with a comma: month names, day and year in any order ("Mar 5, 2024",
//   "Tuesday, March 05, 2024 3:00 PM"); weekday names and times are passed over;
// - anything else: 1 January 1970.
// The year is held to 1970..3000, the month to 1..12 and the day to 1..31. No flag changes the
// reading; callers pass 0.
CTime ParseDateText(const CString& text, int flags = 0);

// A date and time as history replies carry them, in local time: "YYYY-MM-DD HH:MM:SS" with an
// optional fraction of a second (".fff"), or the date alone for midnight. Blanks around the text
// are passed over. A text that is no such date and time, or names a day or time that does not
// exist, gives 0.
CTimeEx ParseDateTimeText(const CString& text);

// The month 1 to 12 of an English month name by its first three letters, any case ("Mar",
// "MARCH"); 0 for anything else.
int MonthFromName(const CString& word);

// A date and time as web pages write them, lower-cased before reading: 0 when empty, shorter than
// 3 or longer than 25 characters, or unreadable. A time of day alone ("4:15", "4:15:30pm",
// "9:30 am") is on the date of base, or of today when base is 0; otherwise the date as
// ParseDateText reads it, with an optional time of day and "am"/"pm". nDST goes to the time's
// construction; the last argument is unused (callers pass 0).
CTime ParseDateTimeText(const CString& text, CTime base, int nDST, int flags);
