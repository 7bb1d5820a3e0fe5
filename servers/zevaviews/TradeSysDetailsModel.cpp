#include "servers/zevaviews/TradeSysDetailsModel.h"

#include <algorithm>
#include <utility>

#include "foundation/trading/TTransaction.h"

namespace {

std::pair<__time64_t, __time64_t> ExitKey(const TTrade& t, CTime now)
{
    const CTime exit = t.IsOpen() ? now : t.ExitDate;
    return {exit.GetTime(), t.EntryDate.GetTime()};
}

} // namespace

bool CompareTradeExits(const TTrade& a, const TTrade& b, CTime now)
{
    return ExitKey(a, now) < ExitKey(b, now);
}

void SortTradesByExit(TTrade* trades, int count, CTime now)
{
    if (!trades || count < 2) return;
    std::sort(trades, trades + count, [now](const TTrade& a, const TTrade& b) { return CompareTradeExits(a, b, now); });
}
