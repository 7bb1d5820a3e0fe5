// When the brokerage-ratings and the earnings tools look at their sites again: on the premium
// level every few minutes through the session and shortly before the next open once it is over;
// on the free level every two hours after the open while pages bring news, a few minutes later
// while they do not.
#pragma once

#include "platform/core/Time.h"

struct TRatingsSchedule {
    LONGLONG premiumInterval; // seconds between checks at the premium level
    LONGLONG freeInterval;    // seconds between checks at the free level
    LONGLONG afterClose;      // seconds after the close that still count as the session
    LONGLONG openLead;        // seconds before the next open of the first check after a session
};

inline constexpr TRatingsSchedule kBrokerageRatingsSchedule{300, 7200, 1800, 1200};
inline constexpr TRatingsSchedule kEarningsSchedule{900, 7200, 7200, 120};

// The milliseconds from now to the next check at the level (0 free, 1 premium); newData tells
// whether the last refresh extracted anything. The session is the US market's, in market time.
// The answer can be 0 or less (the open's lead has already passed): callers fall back then.
LONGLONG CalcNextUpdateDelay(CTime now, int level, BOOL newData, const TRatingsSchedule& schedule);
