// Test helper: a New York computer for the scope, with no stored market-time offset, so bar
// times and trading days are those of the session whatever zone the tests run in.
#pragma once

#include "foundation/time/MarketCalendar.h"
#include "foundation/time/tests/LocalZone.h"

class NewYorkMarketScope {
public:
    NewYorkMarketScope() { SetMarketTimeOffset(0); }
    ~NewYorkMarketScope() { SetMarketTimeOffset(static_cast<int>(m_saved.GetTotalSeconds())); }
    NewYorkMarketScope(const NewYorkMarketScope&) = delete;
    NewYorkMarketScope& operator=(const NewYorkMarketScope&) = delete;

private:
    LocalZoneScope m_zone{"America/New_York"};
    CTimeSpan m_saved = GetMarketTimeOffset();
};
