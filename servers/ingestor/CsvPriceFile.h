// The rules of CSV price files: header keywords and their column type codes, the format code
// that records a file's columns, which lines carry bars, and the accepted date and time texts.
#pragma once

#include <string_view>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// Column type codes of price files.
enum eDataColumnType : int {
    COLUMN_DATE = 0,
    COLUMN_OPEN = 1,
    COLUMN_HIGH = 2,
    COLUMN_LOW = 3,
    COLUMN_CLOSE = 4,
    COLUMN_VOLUME = 5,
    COLUMN_TIME = 6,
    COLUMN_TICKER = 7,
    COLUMN_ADJ_CLOSE = 8,
    COLUMN_OPEN_INTEREST = 9,
    COLUMN_CONTRACT_VOLUME = 10,
    COLUMN_CONTRACT_OPEN_INTEREST = 11,
    COLUMN_UNKNOWN = 12,
};

// The type code of a header name: the whole name, compared without regard to case.
int ClassifyDataColumnName(const CString& name);

// "%iCol," per column, the last comma removed: 0Col,1Col,2Col.
CString MakeFormatCode(const int* columnTypes, int count);

// Lines that carry no bar: empty, ten characters or shorter, or part of a saved HTML page.
BOOL IsIgnoredPriceLine(const CString& line);

// A date, a time, or a date with a time, as a 64-bit local time; 0 for no date. A time alone
// belongs to barDate's day (the current day when barDate is 0). With readAsTime the text is read
// as a time even without "am", "pm" or ":" (a time column's field).
LONGLONG ReadDateTimeText(const CString& text, LONGLONG barDate = 0, BOOL readAsTime = FALSE);

// What reading one file's dates keeps from one line to the next: the day of the last bar date a
// time alone was given, its local midnight, and whether the zone's offset holds all that day (so
// that a time of day is the midnight and its seconds).
struct TDateTextCache {
    LONGLONG barDate = 0;
    int year = 0, month = 0, day = 0;
    LONGLONG midnight = 0;
    bool steady = false;
};

// The same for a text the caller holds, with the same answers: the plain forms of price files
// (2000-01-31, 20000131, 9:30, 09:30:15) read directly, every other text as above.
LONGLONG ReadDateTimeText(std::string_view text, TDateTextCache& cache, LONGLONG barDate = 0,
                          BOOL readAsTime = FALSE);
