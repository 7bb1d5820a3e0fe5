/*
 * Gathers a portfolio's trades and transactions, narrows them by date, orders them, and names the
 * groups they fall into. The steps are separate: collecting fills a vector, the filters shrink it
 * in place, and the comparators give the order in which IsNewGroup can find breaks between
 * neighbours. Trades and transactions share template helpers, so a change there affects both. The
 * report object adds settings with fallbacks for null pointers, price text and row colours, and
 * sends its list and chart changes through OnView.
 */
#include "app/portfolioui/PortfolioReportBase.h"

#include <algorithm>
#include <tuple>

#include "app/portfolioui/PortfolioReportsView.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/time/TimeEx.h"
#include "graphs/PieChartWnd.h"
#include "portfolio/Portfolio.h"
#include "uilib/ListCtrlExt.h"

namespace {

constexpr LONGLONG kDaySeconds = 86400;
constexpr LONGLONG kFilterLagSeconds = 60;
constexpr LPCSTR kGroupSuffix = "'s ";

int CompareSymbols(const CInvestment* a, const CInvestment* b)
{
    return GetRecordSymbol(a).CompareNoCase(GetRecordSymbol(b));
}

// The grouping part of both orders: -1 when a goes first, 1 when b does, 0 when the date decides.
int CompareGrouping(int grouping, const CInvestment* ia, const CInvestment* ib, int groupA, int groupB)
{
    // The portfolio group outranks the symbol, so symbols are ordered within each group. Year to
    // week groupings return 0 below, because date order already keeps each period together.
    if (grouping == kGroupPortfolioGroup && groupA != groupB) return groupA < groupB ? -1 : 1;
    if (grouping != kGroupSymbol && grouping != kGroupPortfolioGroup) return 0;
    // Records without an investment form the last band.
    if (!ia || !ib) return (!ia) == (!ib) ? 0 : (ia ? -1 : 1);
    const int bySymbol = CompareSymbols(ia, ib);
    return bySymbol < 0 ? -1 : bySymbol > 0 ? 1 : 0;
}

// The predicate names what stays, hence the negation. remove_if keeps the survivors in their
// order.
template <class Record, class Keep> void KeepRecords(std::vector<Record>& records, Keep&& keep)
{
    records.erase(std::remove_if(records.begin(), records.end(), [&](const Record& r) { return !keep(r); }),
                  records.end());
}

// The member pointer lets one body serve both record types. The count goes in as the buffer's
// capacity and comes back as the number written; a null exclusion list is passed with length 0.
template <class Record>
BOOL CollectRecords(CPortfolio* portfolio, std::vector<Record>& records, int count,
                    BOOL (CPortfolio::*copy)(Record*, int*, const int*, int) const, const int* excluded,
                    int excludedCount)
{
    records.clear();
    if (!portfolio) return FALSE;
    // Must come before the copy, which writes straight into the vector's storage.
    records.resize(static_cast<size_t>(std::max(count, 0)));
    int written = count;
    const BOOL ok = (portfolio->*copy)(records.data(), &written, excluded, excluded ? excludedCount : 0);
    // Trims to what was written: room for 10 with 7 written leaves 7. The clamp keeps a larger
    // answer from adding empty records at the end.
    records.resize(static_cast<size_t>(std::clamp(written, 0, std::max(count, 0))));
    return ok;
}

} // namespace

CString GetRecordSymbol(const CInvestment* investment)
{
    return investment ? investment->GetSymbol() : CString();
}

// The labels end in a space so that a caller can append a noun. Kinds that aren't periods give an
// empty string.
CString GetPeriodLabel(int kind, CTime time)
{
    static constexpr LPCSTR kQuarters[4] = {"1st Quarter %i's ", "2nd Quarter %i's ", "3rd Quarter %i's ",
                                            "4th Quarter %i's "};
    static constexpr LPCSTR kWeeks[3] = {"%s %i's 1st Week ", "%s %i's 2nd Week ", "%s %i's 3rd Week "};
    const int year = time.GetYear();
    CString label;
    switch (kind) {
    case kGroupYear: label.Format("%i's ", year); break;
    // August gives (8 - 1) / 3 = 2, the entry for the 3rd quarter.
    case kGroupQuarter: label.Format(kQuarters[std::clamp((time.GetMonth() - 1) / 3, 0, 3)], year); break;
    case kGroupMonth: label.Format("%s %i's ", time.Format("%B").GetString(), year); break;
    case kGroupWeek: {
        const int week = GetWeekOfMonth(time);
        const CString month = time.Format("%b");
        // Weeks 1 to 3 have irregular endings and come from the table; the rest take "th".
        if (week >= 1 && week <= 3)
            label.Format(kWeeks[week - 1], month.GetString(), year);
        else
            label.Format("%s %i's %ith Week ", month.GetString(), year, week);
        break;
    }
    default: break;
    }
    return label;
}

// Compares two neighbouring records, so the list must already be in the grouping's order. Each
// period test includes the year, otherwise March of one year and March of the next would merge.
BOOL IsNewGroup(int grouping, CTime timeA, CTime timeB, const CString& symbolA, const CString& symbolB,
                int groupA, int groupB)
{
    const bool otherYear = timeA.GetYear() != timeB.GetYear();
    switch (grouping) {
    case kGroupYear: return otherYear;
    // March gives 2 / 3 = 0 and April 3 / 3 = 1, so the break falls between them.
    case kGroupQuarter: return otherYear || (timeA.GetMonth() - 1) / 3 != (timeB.GetMonth() - 1) / 3;
    case kGroupMonth: return otherYear || timeA.GetMonth() != timeB.GetMonth();
    case kGroupWeek:
        // Sunday-based calendar rows of one month: a week also ends with its month.
        return otherYear || timeA.GetMonth() != timeB.GetMonth() ||
               GetWeekOfMonth(timeA) != GetWeekOfMonth(timeB);
    // A record without a symbol never starts a group of its own here.
    case kGroupSymbol: return !symbolA.IsEmpty() && !symbolB.IsEmpty() && symbolA.CompareNoCase(symbolB) != 0;
    case kGroupPortfolioGroup: return groupA != groupB;
    default: return FALSE;
    }
}

namespace {

// The time comes in separately, so the caller decides which of a record's dates names the period.
// It is ignored for symbol and portfolio groups.
template <class Record> CString GroupLabel(int grouping, const Record& record, CTime time)
{
    if (grouping == kGroupSymbol)
        return record.Investment ? GetRecordSymbol(record.Investment) + kGroupSuffix : CString();
    if (grouping == kGroupPortfolioGroup) return record.GroupName + kGroupSuffix;
    return GetPeriodLabel(grouping, time);
}

template <class Value>
double AnnualizedReturnBetween(Value startValue, Value endValue, CTime start, CTime end)
{
    if (startValue == endValue) return 0.0;
    // Division drops the part day: 30 hours give 1 whole day and a cap of 2, 23 hours give 0. A
    // span running backwards by a day or more gets a cap of 0.
    const LONGLONG wholeDays = (end.GetTime() - start.GetTime()) / kDaySeconds;
    // Under a whole day the span counts as one year (no days), not as one day.
    const int cap = static_cast<int>(std::clamp<LONGLONG>(2 * wholeDays, 0, INT32_MAX));
    const int days = wholeDays == 0 ? 0 : CountDaysSpanned(start, end, cap);
    return CalcAnnualizedReturn(startValue, endValue, days, 0);
}

} // namespace

CString GetTradeGroupLabel(int grouping, const TReportTrade& trade, CTime time)
{
    return GroupLabel(grouping, trade, time);
}

CString GetTransactionGroupLabel(int grouping, const TReportTransaction& transaction, CTime time)
{
    return GroupLabel(grouping, transaction, time);
}

double CalcAnnualizedReturnBetween(double startValue, double endValue, CTime start, CTime end)
{
    return AnnualizedReturnBetween(startValue, endValue, start, end);
}

double CalcAnnualizedReturnBetween(float startValue, float endValue, CTime start, CTime end)
{
    return AnnualizedReturnBetween(startValue, endValue, start, end);
}

bool CompareReportTrades::operator()(const TReportTrade& a, const TReportTrade& b) const
{
    if (const int g = CompareGrouping(Grouping, a.Investment, b.Investment, a.GroupIndex, b.GroupIndex))
        return g < 0;
    // Open trades end now and among themselves follow their entries.
    const auto key = [this](const TTrade& t) {
        // With Now at 1000, a trade closed at 900 sorts first, then one closed at 1000, then the
        // open ones by entry, since the flag breaks the tie. Now must not change during a sort, or
        // the order would contradict itself.
        return std::make_tuple(GetTradeEnd(t, Now).GetTime(), t.IsOpen() ? 1 : 0,
                               t.IsOpen() ? t.EntryDate.GetTime() : 0);
    };
    return key(a.Item) < key(b.Item);
}

bool CompareReportTransactions::operator()(const TReportTransaction& a, const TReportTransaction& b) const
{
    if (const int g = CompareGrouping(Grouping, a.Investment, b.Investment, a.GroupIndex, b.GroupIndex))
        return g < 0;
    return a.Item.Date < b.Item.Date;
}

// Bounds may come in either order and both count as inside. For a range of 10 to 20, a trade from
// 5 to 15 stays, but one from 5 to 25 goes, because neither of its dates lies in the range.
void FilterTradesByDate(int dateFilter, std::vector<TReportTrade>& trades, CTime start, CTime end, CTime now)
{
    if (dateFilter == 0) return;
    if (end < start) std::swap(start, end);
    // Lets an open trade pass a range that ends slightly before now: with now at 1000 it counts as
    // ending at 940, so an end of 950 still takes it in.
    const CTime lagged = now - CTimeSpan(kFilterLagSeconds);
    const auto inRange = [&](CTime t) { return t >= start && t <= end; };
    KeepRecords(trades, [&](const TReportTrade& r) {
        return inRange(r.Item.EntryDate) || inRange(GetTradeEnd(r.Item, lagged));
    });
}

void FilterTransactionsByDate(int dateFilter, std::vector<TReportTransaction>& transactions, CTime start,
                              CTime end, CTime now)
{
    if (dateFilter == 0) return;
    if (end < start) std::swap(start, end);
    const CTime lagged = now - CTimeSpan(kFilterLagSeconds);
    const auto inRange = [&](CTime t) { return t >= start && t <= end; };
    KeepRecords(transactions, [&](const TReportTransaction& r) {
        // A zero date stands for a transaction without a time of its own, which is then judged by
        // the lagged time.
        return inRange(r.Item.Date) || (r.Item.Date.GetTime() == 0 && inRange(lagged));
    });
}

// ---- the report object -----------------------------------------------------------------------------------

CPortfolioReportBase::CPortfolioReportBase(CPortfolio* portfolio, CZEVAProgMngr* programManager,
                                           stPortfolioReportSettings* settings,
                                           stConnectionParams* connection, CListCtrlExt* list,
                                           CPieChartWnd* pie, CCOMContainer* container)
    : m_pPortfolio(portfolio), m_pProgMngr(programManager), m_pSettings(settings), m_pConnection(connection),
      m_pList(list), m_pPie(pie), m_pContainer(container)
{
    // The colour getters are const and only read the scheme, so it has to be built before any of
    // them is called. The pointers taken above are not deleted here and must outlive the report.
    m_Scheme.EnsureBuilt(0, nullptr);
}

COLORREF CPortfolioReportBase::GetRowColor(int row) const
{
    // Tests against 0 rather than 1, because -3 % 2 is -1 in C++.
    return row % 2 != 0 ? m_Scheme.PaleTint : kWhite;
}

BOOL CPortfolioReportBase::CollectTrades(std::vector<TReportTrade>& trades, const int* excluded,
                                         int excludedCount) const
{
    // The total takes no account of the excluded groups, so it serves as the buffer size and
    // CollectRecords trims the rest.
    const int count = m_pPortfolio ? m_pPortfolio->CountTrades() : 0;
    return CollectRecords(m_pPortfolio, trades, count, &CPortfolio::CopyTrades, excluded, excludedCount);
}

BOOL CPortfolioReportBase::CollectTransactions(std::vector<TReportTransaction>& transactions,
                                               const int* excluded, int excludedCount) const
{
    const int count = m_pPortfolio ? m_pPortfolio->CountTransactions() : 0;
    return CollectRecords(m_pPortfolio, transactions, count, &CPortfolio::CopyTransactions, excluded,
                          excludedCount);
}

// Callers capture locals by reference, and AddBlankRow reads a result straight afterwards, so a
// runner must finish the change before it returns.
void CPortfolioReportBase::OnView(const std::function<void()>& change) const
{
    if (m_RunOnView)
        m_RunOnView(change);
    else
        change();
}

int CPortfolioReportBase::Grouping() const
{
    return m_pSettings ? m_pSettings->ReportGrouping : kGroupNone;
}

int CPortfolioReportBase::DateFilter() const
{
    return m_pSettings ? m_pSettings->DateFilter : 0;
}

BOOL CPortfolioReportBase::UseFeedPriceFormat() const
{
    return m_pProgMngr && m_pProgMngr->m_bUseDataFeedPriceFormat ? TRUE : FALSE;
}

// The feed format needs both the program setting and an investment, whose fraction mode and
// decimals it uses; otherwise 12.5 becomes "12.5000".
CString CPortfolioReportBase::FormatPrice(float price, const CInvestment* investment) const
{
    CString text;
    if (UseFeedPriceFormat() && investment)
        FormatPriceFraction(price, investment->FractionMode, investment->PriceDecimals, text);
    else
        text.Format("%0.4f", static_cast<double>(price));
    return text;
}

void CPortfolioReportBase::ResetList(BOOL header, const TReportColumn* columns, int count)
{
    if (!m_pList || !m_pList->GetSafeHwnd()) return;
    OnView([&] { ResetListHere(header, columns, count); });
}

// Expects a list with a live window, which ResetList checks first; direct callers must do so
// themselves.
void CPortfolioReportBase::ResetListHere(BOOL header, const TReportColumn* columns, int count)
{
    constexpr DWORD kNoHeader = LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER;
    if (header)
        m_pList->ModifyStyle(kNoHeader, 0);
    else
        m_pList->ModifyStyle(0, kNoHeader);
    m_pList->DeleteAllItems();
    m_pList->DeleteAllColumns();
    for (int i = 0; i < count; ++i)
        m_pList->InsertColumn(i, columns[i].Heading, columns[i].Format, columns[i].Width);
}

void CPortfolioReportBase::ShowListOnly()
{
    OnView([this] { ShowListOnlyHere(); });
}

void CPortfolioReportBase::ShowListOnlyHere()
{
    if (m_pPie && m_pPie->GetSafeHwnd()) m_pPie->ShowWindow(SW_HIDE);
    if (m_pList && m_pList->GetSafeHwnd()) m_pList->ShowWindow(SW_SHOW);
}

// The text is stored even before the list has a window; only the repaint needs one.
void CPortfolioReportBase::SetEmptyText(LPCSTR text)
{
    if (!m_pList) return;
    OnView([&] {
        m_pList->SetEmptyText(text);
        if (m_pList->GetSafeHwnd()) m_pList->Invalidate();
    });
}

int CPortfolioReportBase::AddBlankRow(int row, COLORREF background)
{
    int next = row;
    OnView([&] { next = AddBlankRowHere(row, background); });
    return next;
}

// Needs m_pList to be set. Inserting fills column 0, so the loop starts at 1. If the insertion
// fails, the same row comes back and the caller's numbering has no gap.
int CPortfolioReportBase::AddBlankRowHere(int row, COLORREF background)
{
    const int item = m_pList->InsertItemWithColors(row, "", kBlack, background);
    if (item < 0) return row;
    for (int column = 1, n = m_pList->GetColumnCount(); column < n; ++column)
        m_pList->SetItemTextWithColors(item, column, "", kBlack, background);
    return item + 1;
}

// Each FALSE needs a later TRUE, or the list stays frozen. Turning redraw on doesn't itself
// repaint what changed meanwhile, hence the Invalidate.
void CPortfolioReportBase::SetListRedraw(BOOL redraw)
{
    if (!m_pList || !m_pList->GetSafeHwnd()) return;
    OnView([&] {
        m_pList->SendMessage(WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
        if (redraw) m_pList->Invalidate();
    });
}
