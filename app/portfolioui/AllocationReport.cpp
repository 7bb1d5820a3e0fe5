/*
 * Groups the open positions by symbol, type or sector, adds up their value and shows the sums as a
 * pie with a matching list. Build drives the run: it collects and filters the trades, picks one of
 * the three SumBy methods, then hands the slices to FillChart, FillList and UpdateTitle inside one
 * OnView call. FillList reads the slices back from the pie, so FillChart has to run first. The
 * generator, the used colours and the retry counters carry over between calls of NextSliceColor.
 */
#include "app/portfolioui/AllocationReport.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/portfolioui/PortfolioReportsView.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/TSorter.h"
#include "foundation/time/TimeEx.h"
#include "graphs/PieChartWnd.h"
#include "portfolio/Portfolio.h"
#include "uilib/ListCtrlExt.h"

namespace {

constexpr TReportColumn kAllocationColumns[] = {
    {"Description", LVCFMT_LEFT, 60},
    {"Total Value", LVCFMT_LEFT, 60},
    {"% of Total Value", LVCFMT_LEFT, 60},
};
constexpr DWORD kGeneratorLow = 53;
constexpr LONG kGeneratorHigh = 8;
constexpr int kMaxRetries = 10;
constexpr int kThresholdStep = 10;
constexpr int kMinBrightness = 75;
constexpr DWORD kProfilePauseMs = 50;
constexpr int kStockType = 0;
constexpr int kLastListedType = 5; // the symbol report names types 0 to 5
constexpr int kCashType = 6;
// Indexed by sector code; entry 0 doubles as the fallback for codes out of range. The names and
// kSectorCount must change together.
constexpr LPCSTR kSectorNames[CAllocationReport::kSectorCount] = {
    "Unknown",    "Basic Materials",  "Conglomerates", "Construction", "Consumer Goods", "Financial",
    "Healthcare", "Industrial Goods", "Services",      "Technology",   "Utilities",
};

std::mutex g_PauseLock;
std::function<void(DWORD)> g_Pause = [](DWORD ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
};

void Pause(DWORD ms)
{
    // The callable is copied under the lock and run after its release. Otherwise a long pause
    // would block SetDownloadPause, and a callable that itself called SetDownloadPause would
    // deadlock on the non-recursive mutex. An empty function means no pause.
    std::function<void(DWORD)> pause;
    {
        std::lock_guard<std::mutex> lock(g_PauseLock);
        pause = g_Pause;
    }
    if (pause) pause(ms);
}

// An exit price of 0 marks a position as open. Call this before PositionValue, which dereferences
// Investment without a null test of its own.
bool IsOpenPosition(const TReportTrade& trade)
{
    return trade.Investment && trade.Item.ExitPrice == 0;
}

float PositionValue(const TReportTrade& trade)
{
    return trade.Item.Shares * trade.Investment->LastPrice;
}

// Adds up the differences of the three channels, from 0 for equal colours to 765 for black against
// white. RGB(10, 20, 30) and RGB(40, 20, 10) are 30 + 0 + 20 = 50 apart.
int Distance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

} // namespace

std::function<void(DWORD)> CAllocationReport::SetDownloadPause(std::function<void(DWORD)> pause)
{
    std::lock_guard<std::mutex> lock(g_PauseLock);
    // After the swap the parameter holds the former callable, so a caller can put it back later.
    std::swap(g_Pause, pause);
    return pause;
}

CAllocationReport::CAllocationReport(CPortfolio* portfolio, CZEVAProgMngr* programManager,
                                     stPortfolioReportSettings* settings, stConnectionParams* connection,
                                     CListCtrlExt* list, CPieChartWnd* pie, CCOMContainer* container)
    : CPortfolioReportBase(portfolio, programManager, settings, connection, list, pie, container),
      m_Random(kGeneratorLow, kGeneratorHigh)
{
    // The constructor seeds from the clock; the colours must not change from build to build.
    m_Random.SetSeed(kColorSeed);
}

CString CAllocationReport::GetSecurityTypeName(int type)
{
    // A type's number is its position here, so the order must agree with kStockType and kCashType.
    // Type 6 gives "Cash Security Type"; 8 lies past the last name and gives "Unknown Security
    // Type".
    static constexpr LPCSTR kNames[] = {
        "Stock Security Type", "Mutual Fund Security Type", "Index Security Type", "Future Security Type",
        "Forex Security Type", "Option Security Type",      "Cash Security Type",  "No Security Type"};
    if (type == -1) return "Null Security";
    if (type < 0 || type >= static_cast<int>(std::size(kNames))) return "Unknown Security Type";
    return kNames[type];
}

CString CAllocationReport::GetSectorName(int sector)
{
    return kSectorNames[sector >= 0 && sector < kSectorCount ? sector : 0];
}

// Draws colours until one is bright enough and far enough from those in m_UsedColors. Each
// rejected draw lowers the required distance by 10, from 165 down to 65 at the eleventh test; the
// twelfth draw is taken untested. Callers reset m_nRetries and m_nThreshold beforehand, or the
// next colour would start with the relaxed limits.
COLORREF CAllocationReport::NextSliceColor()
{
    for (;;) {
        // Three separate statements fix the order of the draws. As arguments of one call their
        // order would be unspecified, and the same seed could give other colours.
        const int blue = static_cast<int>(m_Random.NextValue() % 256);
        const int green = static_cast<int>(m_Random.NextValue() % 256);
        const int red = static_cast<int>(m_Random.NextValue() % 256);
        const COLORREF colour = RGB(red, green, blue);
        // This exit makes the loop end however crowded the colours are. A colour returned here is
        // not recorded, so later ones are not compared with it.
        if (m_nRetries > kMaxRetries) return colour;
        const bool bright = (red + green + blue) / 3 >= kMinBrightness;
        const bool tooClose = std::any_of(m_UsedColors.begin(), m_UsedColors.end(), [&](COLORREF used) {
            return Distance(used, colour) <= m_nThreshold;
        });
        if (bright && !tooClose) {
            m_UsedColors.push_back(colour);
            return colour;
        }
        ++m_nRetries;
        m_nThreshold -= kThresholdStep;
    }
}

void CAllocationReport::UpdateTitle()
{
    if (!m_pPie) return;
    const int grouping = Grouping();
    CString title = "Allocation Report by ";
    title += grouping == 1 ? "Sector" : grouping == 2 ? "Type" : "Symbol";
    title += "\n";
    switch (DateFilter()) {
    case 1: title += "Current Month"; break;
    case 2: title += "Previous Month"; break;
    case 3: title += "Current Year"; break;
    case 4: title += "Previous Year"; break;
    case 5: {
        CString range;
        range.Format("For %s to %s", FormatDate(m_pSettings->StartTime, 0).GetString(),
                     FormatDate(m_pSettings->EndTime, 0).GetString());
        title += range;
        break;
    }
    default: title += "All Dates"; break;
    }
    m_pPie->m_strTitle = title;
}

std::vector<CAllocationReport::Slice>
CAllocationReport::SumBySymbol(const std::vector<TReportTrade>& trades) const
{
    std::vector<Slice> slices;
    const auto find = [&](const CString& symbol) {
        return std::find_if(slices.begin(), slices.end(), [&](const Slice& s) { return s.Name == symbol; });
    };
    // The first pass opens a slice per symbol for types 0 to 5, in order of first appearance. The
    // second also adds cash, but just where another position has opened a slice with the same
    // symbol. In a single pass the result would depend on whether the cash came before or after
    // that position.
    for (const TReportTrade& t : trades) {
        if (!IsOpenPosition(t)) continue;
        const int type = t.Investment->SecurityType;
        const CString symbol = GetRecordSymbol(t.Investment);
        if (type >= 0 && type <= kLastListedType && find(symbol) == slices.end())
            slices.push_back({symbol, 0});
    }
    for (const TReportTrade& t : trades) {
        if (!IsOpenPosition(t)) continue;
        const int type = t.Investment->SecurityType;
        if (type < 0 || type > kCashType) continue;
        const auto slice = find(GetRecordSymbol(t.Investment));
        if (slice != slices.end()) slice->Sum += PositionValue(t);
    }
    return slices;
}

std::vector<CAllocationReport::Slice>
CAllocationReport::SumByType(const std::vector<TReportTrade>& trades) const
{
    std::vector<int> types;
    std::vector<Slice> slices;
    for (const TReportTrade& t : trades) {
        if (!IsOpenPosition(t)) continue;
        const int type = t.Investment->SecurityType;
        if (type < 0 || type > kCashType) continue;
        auto at = std::find(types.begin(), types.end(), type);
        if (at == types.end()) {
            types.push_back(type);
            CString name = GetSecurityTypeName(type);
            name.Replace(" Security Type", "'s");
            slices.push_back({name, 0});
            // push_back may have moved the storage, which invalidates the iterator, so it is set
            // again to the new last entry. types and slices grow together, so one index serves
            // both.
            at = types.end() - 1;
        }
        slices[static_cast<size_t>(at - types.begin())].Sum += PositionValue(t);
    }
    return slices;
}

std::vector<CAllocationReport::Slice> CAllocationReport::SumBySector(const std::vector<TReportTrade>& trades)
{
    std::vector<Slice> slices(kSectorCount);
    for (int i = 0; i < kSectorCount; ++i)
        slices[static_cast<size_t>(i)].Name = kSectorNames[i];
    for (const TReportTrade& t : trades) {
        if (!IsOpenPosition(t) || t.Investment->SecurityType != kStockType) continue;
        CInvestment* const investment = t.Investment;
        // A download is tried for a stock whose sector code is still 0, subject to the setting and
        // the market. SectorCode is read again below, so a sector filled in by the update counts
        // in this same build.
        if (investment->SectorCode == 0 && m_pSettings && m_pSettings->EstOpenTrades == 1 &&
            investment->GetMarket() == 0) {
            investment->UpdateCompanyProfile(m_pConnection, 0, 0);
            Pause(kProfilePauseMs);
        }
        const int sector = investment->SectorCode;
        slices[static_cast<size_t>(sector >= 0 && sector < kSectorCount ? sector : 0)].Sum +=
            PositionValue(t);
    }
    return slices;
}

void CAllocationReport::FillChart(const std::vector<Slice>& slices, BOOL shares)
{
    m_pPie->ClearSlices();
    for (const Slice& slice : slices) {
        if (slice.Sum == 0) continue;
        m_nRetries = 0;
        m_nThreshold = kColorThreshold;
        m_pPie->AddSlice(slice.Sum, NextSliceColor(), slice.Name, shares ? 1 : 0);
    }
    const int count = static_cast<int>(m_pPie->m_Slices.size());
    // Sorting works on a separate array whose m_nIndex leads back to the slice. Slices worth 50,
    // 200 and 100 get nIndex 2, 0 and 1 before SortSlices is called.
    TSorter<double> ranks(count);
    for (int i = 0; i < count; ++i) {
        ranks[i].m_nIndex = i;
        ranks[i].m_Key = shares ? m_pPie->m_Slices[static_cast<size_t>(i)]->dShare
                                : m_pPie->m_Slices[static_cast<size_t>(i)]->dValue;
    }
    ranks.Sort(CompareSortEntryGreater<double>);
    for (int rank = 0; rank < count; ++rank)
        m_pPie->m_Slices[static_cast<size_t>(ranks[rank].m_nIndex)]->nIndex = rank;
    m_pPie->SortSlices();
    // FillList reads dShare as a fraction of the whole, so one of these two steps has to come
    // before it.
    if (shares)
        m_pPie->NormalizeShares();
    else
        m_pPie->SharesFromValues();
}

void CAllocationReport::FillList(double total)
{
    int row = 0;
    for (const stPieSlice* slice : m_pPie->m_Slices) {
        const int item = m_pList->InsertItem(row, slice->strLabel);
        if (item < 0) continue;
        // With a total of 2000, a share of 0.25 gives the amount 500 and the text "25.00%". The
        // amount is worked out from the share, so it can differ from the group's sum by rounding.
        m_pList->SetItemText(item, 1, FormatDoubleWithCommas(total * slice->dShare, 2, FALSE));
        CString percent;
        percent.Format("%0.2f%%", slice->dShare * 100.0);
        m_pList->SetItemText(item, 2, percent);
        row = item + 1;
    }
    if (Grouping() == 2) row = AddBlankRow(row, kWhite);
    const int item = m_pList->InsertItem(row, "Totals:");
    if (item < 0) return;
    CString sum;
    sum.Format("%0.2f", total);
    m_pList->SetItemText(item, 1, sum);
    m_pList->SetItemText(item, 2, "100%");
}

void CAllocationReport::Build(CTime start, CTime end, const int* excluded, int excludedCount)
{
    if (!m_pList || !m_pPie) return;
    m_UsedColors.clear();
    ResetList(FALSE, kAllocationColumns, static_cast<int>(std::size(kAllocationColumns)));
    if (!m_pPortfolio || m_pPortfolio->GetInvestmentCount() == 0) {
        SetEmptyText(kNoInvestmentsText);
        return;
    }
    OnView([this] { m_pPie->m_bThousands = 1; });
    std::vector<TReportTrade> trades;
    if (!CollectTrades(trades, excluded, excludedCount) || trades.empty()) {
        SetEmptyText(kNoTradesText);
        return;
    }
    FilterTradesByDate(DateFilter(), trades, start, end, CTime::GetCurrentTime());
    if (trades.empty()) {
        SetEmptyText(kNoTradesPassText);
        return;
    }
    const int grouping = Grouping();
    std::vector<Slice> slices;
    if (grouping == 1) {
        OnView([this] { m_pPie->m_bThousands = 0; });
        slices = SumBySector(trades);
    } else if (grouping == 2) {
        slices = SumByType(trades);
    } else {
        slices = SumBySymbol(trades);
    }
    // Sums in single precision, as the positions are valued.
    float total = 0;
    for (const Slice& s : slices)
        total += s.Sum;
    // The shares are parts of this total, so a total of 0 ends the build before a pie is drawn.
    if (total == 0) {
        SetEmptyText(kNoValuesText);
        return;
    }
    // The chart and the list change where they live.
    OnView([&] {
        m_pPie->SetLegendColour(kLegendColor);
        m_pPie->SetBackgroundColors(kWhite, m_Scheme.Base);
        m_pPie->Layout(1, 1);
        m_pPie->m_b3D = 1;
        m_pPie->m_bExploded = 1;
        // The colour of m_Other is drawn before those of the slices, so that they are compared
        // with it as well.
        m_nRetries = 0;
        m_nThreshold = kColorThreshold;
        m_pPie->m_Other.crColor = NextSliceColor();
        FillChart(slices, grouping == 1);
        FillList(total);
        UpdateTitle();
        m_pPie->Redraw();
        if (m_pList->GetSafeHwnd()) m_pList->ShowWindow(SW_HIDE);
        if (m_pPie->GetSafeHwnd()) m_pPie->ShowWindow(SW_SHOW);
    });
}
