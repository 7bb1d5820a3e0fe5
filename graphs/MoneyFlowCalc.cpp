/*
 * Turns a buffer of quotes, newest first, into buy and sell volume per price level, the total
 * value bought and sold, and a running ratio of the two. CalculateFlow works in two passes: the
 * first finds the price range and the number of levels, the second puts the trades into bins. Both
 * passes skip trades outside the display range, so the ranges have to be up to date before it
 * runs. The results stay in members for the drawing code until the next calculation.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "graphs/GraphHelpers.h"
#include "graphs/MoneyFlowWnd.h"

void CMoneyFlowCalc::ResetLevels()
{
    std::fill_n(m_dLevels, kMaxLevels, 0.0);
    std::fill_n(m_dBuyVolume, kMaxLevels, 0.0);
    std::fill_n(m_dSellVolume, kMaxLevels, 0.0);
    m_nLevelCount = 0;
}

BOOL CMoneyFlowCalc::AddPriceLevel(double price)
{
    // Zero marks a free slot in m_dLevels, so a zero price cannot be stored. Slots fill from the
    // front in order of arrival, and the first free one ends the search for a duplicate.
    if (price == 0 || m_nLevelCount >= kMaxLevels) return FALSE;
    for (double& level : m_dLevels) {
        if (level == price) return FALSE;
        if (level == 0.0) {
            level = price;
            ++m_nLevelCount;
            return TRUE;
        }
    }
    return FALSE;
}

void CMoneyFlowCalc::UpdateDisplayRanges()
{
    UpdateGraphDisplayRanges(m_CurrentDay, m_MarketHours);
}

BOOL CMoneyFlowCalc::IsInDisplayRange(const TFinancialQuote& quote) const
{
    return IsInGraphDisplayRange(m_nDisplayRange, m_CurrentDay, m_MarketHours, quote);
}

void CMoneyFlowCalc::GetTimeSpan(const stQuoteBufferView& view, double* start, double* end) const
{
    const int n = std::min(view.Capacity, view.Count);
    if (!view.Quotes || n < 1) {
        *start = *end = 0;
        return;
    }
    // Whole seconds, as the ranges compare them.
    *end = static_cast<double>(view.Quotes[0].QuoteTime.Get().GetTime().GetTime());
    *start = static_cast<double>(view.Quotes[n - 1].QuoteTime.Get().GetTime().GetTime());
    // Clipping to the display range can leave start later than end; DrawGraph takes that as
    // nothing to show.
    const TRange<CTimeEx>* range = GraphDisplayRange(m_nDisplayRange, m_CurrentDay, m_MarketHours);
    if (!range) return;
    *end = std::min(*end, static_cast<double>(range->m_Max.GetTime().GetTime()));
    *start = std::max(*start, static_cast<double>(range->m_Min.GetTime().GetTime()));
}

BOOL CMoneyFlowCalc::AllocateFlowPoints(int n)
{
    // An existing array is never replaced here, so a resize must free it first. After a failed
    // allocation the capacity is 0 and CalculateFlow records no points.
    if (m_pFlowPoints || n < 1) return FALSE;
    m_pFlowPoints.reset(new (std::nothrow) stMoneyFlowPoint[static_cast<size_t>(n)]());
    m_nFlowPointCapacity = m_pFlowPoints ? n : 0;
    m_nFlowPoints = 0;
    return m_pFlowPoints != nullptr;
}

void CMoneyFlowCalc::CompactTrades(TFinancialQuote* quotes, int* count)
{
    if (!count) return;
    const int before = *count;
    *count = 0;
    if (!quotes) return;
    int kept = 0;
    for (int i = 0; i < before && kept < kMaxKept; ++i) {
        if (!IsPricedSale(quotes[i])) continue;
        if (kept != i) quotes[kept] = quotes[i];
        ++kept;
    }
    *count = kept;
}

BOOL CMoneyFlowCalc::CalculateFlow(const stQuoteBufferView& view)
{
    // The records the buffer really holds, whatever the count says.
    const int count = std::min(view.Count, view.Capacity);
    if (!view.Quotes || count < 1) return FALSE;
    const TFinancialQuote* q = view.Quotes;
    ResetLevels();
    m_dLowest = DBL_MAX;
    m_dHighest = -DBL_MAX;
    m_nValidTrades = 0;
    m_dBuyValue = m_dSellValue = 0;
    for (int i = 0; i < count; ++i) {
        if (!IsInDisplayRange(q[i])) continue;
        const double price = q[i].Last;
        m_dLowest = std::min(m_dLowest, price);
        m_dHighest = std::max(m_dHighest, price);
        AddPriceLevel(price);
        ++m_nValidTrades;
    }
    if (m_nValidTrades == 0) return FALSE;

    bool widen = m_nLevelCount == kMaxLevels;
    // The day's low and high come from the newest quote. They are widened only when a trade
    // touches one of them, which would otherwise put its bar on the edge of the plot.
    if (m_bScaleToDayRange == 1) {
        const double low = q[0].Low, high = q[0].High;
        widen = m_dLowest == low || m_dHighest == high;
        m_dLowest = low;
        m_dHighest = high;
    }
    if (widen) {
        const double d = (m_dHighest - m_dLowest) / kMaxLevels * 0.5;
        m_dHighest += d;
        m_dLowest -= d;
    }
    // At least two bins keep bins - 1 above zero when there was a single price.
    m_nLevelCount = std::clamp(m_nLevelCount, 2, kMaxLevels);

    const int bins = m_nLevelCount;
    const double span = m_dHighest - m_dLowest;
    stMoneyFlowPoint* points = m_pFlowPoints.get();
    const int room = points ? m_nFlowPointCapacity : 0;
    m_nFlowPoints = 0;
    int lastTrades = -1;
    // Runs from oldest to newest so that the flow points come out in time order. A record with the
    // same trade count as the last one used is no new trade and is skipped.
    for (int i = count - 1; i >= 0; --i) {
        const TFinancialQuote& r = q[i];
        if (r.NumTrades == lastTrades || !IsInDisplayRange(r)) continue;
        lastTrades = r.NumTrades;
        const double price = r.Last;
        // With a range of 10 to 12 and 5 bins, a price of 11.5 gives 0.75 * 4 = 3, so bin 3; only
        // the highest price reaches bin 4.
        const double at = span != 0 ? std::trunc((price - m_dLowest) / span * (bins - 1)) : 0;
        if (!(at >= 0 && at <= bins - 1)) continue;
        const int bin = static_cast<int>(at);
        const double size = r.TradeVolume;
        switch (GetTradeType(r)) {
        case 1:
            m_dBuyValue += price * size;
            m_dBuyVolume[bin] += size;
            break;
        case -1:
            m_dSellValue += price * size;
            // Sell volume is kept negative so that its bars hang below the zero line.
            m_dSellVolume[bin] -= size;
            break;
        default: break;
        }
        const double total = m_dBuyValue + m_dSellValue;
        // Buys of 300 and sells of 100 give a ratio of 0.5; the range is -1 (all sells) to 1 (all
        // buys).
        if (total > 0 && m_nFlowPoints < room) {
            stMoneyFlowPoint& p = points[m_nFlowPoints++];
            p.Time = r.QuoteTime.Get().GetTime().GetTime();
            p.Ratio = (m_dBuyValue - m_dSellValue) / total;
        }
    }
    return TRUE;
}
