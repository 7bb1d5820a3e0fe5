#include "fetchdesk/SymbolEntry.h"

#include "foundation/time/DateText.h"

CString FormatLastUpdated(const CTime& time)
{
    if (time.GetTime() == 0) return kUnknownDateText;
    return time.Format("%b %d, %Y");
}

CTime ParseLastUpdated(const CString& text)
{
    // The date parser reads "Unknown" as 1 January 1970 at local midnight, which is a date
    // everywhere east or west of Greenwich.
    if (text == kUnknownDateMark || text == kUnknownDateText) return CTime(0);
    return ParseDateText(text);
}
