// The US stock market's calendar (holidays, Good Friday) and the market-time offset: the
// seconds to add to the computer's local time to get US Eastern (New York) time.
#pragma once

#include "foundation/time/TimeEx.h"

// The process-wide offset. It is computed from the time-zone data when the program loads and
// replaced by the stored setting during start-up.
void SetMarketTimeOffset(int seconds);
CTimeSpan GetMarketTimeOffset();
// time plus the offset; a time of 0 or less is returned unchanged.
CTime ApplyMarketTimeOffset(CTime time);
// The same on the whole seconds; the fraction is kept.
CTimeEx ApplyMarketTimeOffsetEx(const CTimeEx& time);
// time less the offset (the process's when none is given); a time of 0 is returned unchanged.
CTimeEx RemoveMarketTimeOffset(const CTimeEx& time, const CTimeSpan* pOffset = nullptr);
// New York's offset minus the local one at the current instant: 0 in New York, 3600 in
// Chicago. Without New York's zone data, the local standard offset west of UTC less 14,400.
CTimeSpan ComputeUSEasternOffset();

// TRUE on a US market holiday of the time's local date; its name then goes to *pName.
BOOL IsUSMarketHoliday(CTime time, CString* pName = nullptr);
// Good Friday 00:00 local time of the year (1900 and later).
CTime GetGoodFriday(int year);
