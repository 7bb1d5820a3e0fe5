/*
 * Fills the list with transactions, their sub-totals and a grand total. Build collects, filters
 * and sorts the transactions, then walks them once: a row is written and its amounts join the
 * running group, and where the group changes its sums are written, added to the report's and
 * cleared. The row number passes from step to step, each answering the next free row, so rows have
 * to be written in order. Sorting has to come before the walk, because a group is recognised only
 * by comparing neighbours.
 */
#include "app/portfolioui/TransactionsReport.h"

#include <algorithm>

#include "app/portfolioui/PortfolioReportsView.h"
#include "foundation/base/EnumNames.h"
#include "foundation/time/TimeEx.h"
#include "uilib/ListCtrlExt.h"

namespace {

// The order has to match the kTx enum below, whose values serve as the column indexes.
constexpr TReportColumn kTransactionColumns[] = {
    {"Symbol", LVCFMT_LEFT, 60},  {"Date", LVCFMT_LEFT, 65},       {"Trans Type", LVCFMT_LEFT, 100},
    {"Shares", LVCFMT_RIGHT, 65}, {"Price", LVCFMT_RIGHT, 60},     {"Commission", LVCFMT_RIGHT, 65},
    {"Total", LVCFMT_RIGHT, 100}, {"Avg/Share", LVCFMT_RIGHT, 65},
};
enum { kTxSymbol, kTxDate, kTxType, kTxShares, kTxPrice, kTxCommission, kTxTotal, kTxAverage };
// The totals label spans columns 0 to 4, Symbol to Price, up to the first figure in column 5,
// Commission.
constexpr int kTotalsSpan = 5;

CString Amount(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

// A transaction of date 0 belongs to now.
CTime GroupTime(const TTransaction& t, CTime now)
{
    return t.Date.GetTime() == 0 ? now : t.Date;
}

} // namespace

float CTransactionsReport::RowTotal(const TTransaction& t)
{
    if (t.Action == kActionDividend) return t.Price;
    // With 100 shares at 10, a commission of 5 and fees of 1, a buy gives 1006 and a sale 994.
    const float value = t.Shares * t.Price;
    const float costs = t.Commission + t.Fees;
    const bool sale = t.Action == kActionSellLong || t.Action == kActionCoverShort;
    return sale ? value - costs : value + costs;
}

void CTransactionsReport::Build(CTime start, CTime end, const int* excluded, int excludedCount)
{
    if (!m_pList) return;
    ResetList(TRUE, kTransactionColumns, static_cast<int>(std::size(kTransactionColumns)));
    ShowListOnly();
    std::vector<TReportTransaction> transactions;
    if (!CollectTransactions(transactions, excluded, excludedCount) || transactions.empty()) {
        SetEmptyText(kNoTransactionsText);
        return;
    }
    const int grouping = Grouping();
    // Taken once, so that all undated transactions are compared at the same time.
    const CTime now = CTime::GetCurrentTime();
    FilterTransactionsByDate(DateFilter(), transactions, start, end, now);
    if (transactions.empty()) {
        SetEmptyText(kNoTransactionsPassText);
        return;
    }
    std::sort(transactions.begin(), transactions.end(), CompareReportTransactions{grouping});
    // Redraw goes off only after the early returns, so none of them leaves the list frozen.
    SetListRedraw(FALSE);

    TTransactionTotals group, report;
    int row = 0;
    for (size_t i = 0; i < transactions.size(); ++i) {
        TReportTransaction& transaction = transactions[i];
        row = AddTransactionRow(row, transaction, group);
        // The last transaction has no successor to compare with, so its group is closed after the
        // loop. Without grouping the loop closes none.
        if (grouping == kGroupNone || i + 1 >= transactions.size()) continue;
        const TReportTransaction& next = transactions[i + 1];
        if (!IsNewGroup(grouping, GroupTime(transaction.Item, now), GroupTime(next.Item, now),
                        GetRecordSymbol(transaction.Investment), GetRecordSymbol(next.Investment),
                        transaction.GroupIndex, next.GroupIndex))
            continue;
        row = AddTotalsRows(row, group, TRUE,
                            GetTransactionGroupLabel(grouping, transaction, transaction.Item.Date));
        report.Total += group.Total;
        report.Commission += group.Commission;
        group = TTransactionTotals();
    }
    // With no grouping or a single group nothing has been carried over, so the group's sums are
    // the grand total and no sub-total is written. With two groups of 100 and 50, the second is
    // written as a sub-total and 150 as the total.
    if (report.IsEmpty()) {
        AddTotalsRows(row, group, FALSE, CString());
    } else {
        const TReportTransaction& last = transactions.back();
        row = AddTotalsRows(row, group, TRUE, GetTransactionGroupLabel(grouping, last, last.Item.Date));
        report.Total += group.Total;
        report.Commission += group.Commission;
        AddTotalsRows(row, report, FALSE, CString());
    }
    SetListRedraw(TRUE);
}

int CTransactionsReport::AddTransactionRow(int row, TReportTransaction& transaction,
                                           TTransactionTotals& totals)
{
    TTransaction& t = transaction.Item;
    const COLORREF background = GetRowColor(row);
    const int item =
        m_pList->InsertItemWithColors(row, GetRecordSymbol(transaction.Investment), kBlack, background);
    // A failed insert adds nothing to the totals and leaves the row number free for the next
    // transaction.
    if (item < 0) return row;
    const auto cell = [&](int column, const CString& text) {
        m_pList->SetItemTextWithColors(item, column, text, kBlack, background);
    };
    cell(kTxDate, FormatDate(t.Date, 0));
    cell(kTxType, GetTransactionTypeName(t.Action));
    cell(kTxShares, Amount("%0.4f", t.Shares));
    cell(kTxPrice, FormatPrice(t.Price, transaction.Investment));
    const float commission = t.Commission + t.Fees;
    cell(kTxCommission, Amount("%0.4f", commission));
    totals.Commission += commission;
    const float total = RowTotal(t);
    // The computed total is stored in the transaction before CalcAvgSharePrice runs; a dividend
    // keeps the Total it came with.
    if (t.Action != kActionDividend) t.Total = total;
    cell(kTxTotal, Amount("%0.2f", total));
    totals.Total += total;
    cell(kTxAverage, Amount("%0.4f", t.CalcAvgSharePrice()));
    return item + 1;
}

int CTransactionsReport::AddTotalsRows(int row, const TTransactionTotals& totals, BOOL subTotal,
                                       const CString& label)
{
    if (totals.IsEmpty() || !m_pList) return row;
    // The lambda sets next by reference, so it has to have run by the time OnView returns.
    int next = row;
    OnView([&] { next = WriteTotalsRows(row, totals, subTotal, label); });
    return next;
}

int CTransactionsReport::WriteTotalsRows(int row, const TTransactionTotals& totals, BOOL subTotal,
                                         const CString& label)
{
    row = AddBlankRow(row, subTotal ? GetSubTotalSeparatorColor() : GetTotalSeparatorColor());
    const COLORREF background = GetRowColor(row);
    const int item = AddBlankRow(row, background) - 1;
    if (item < row) return row;
    m_pList->SetItemTextWithColors(
        item, kTxSymbol, subTotal ? " " + label + "Sub Total:" : CString("Totals:"), kBlack, background);
    m_pList->SetCellBold(item, kTxSymbol, TRUE);
    for (int column = 0; column < kTotalsSpan; ++column)
        m_pList->SetCellTextSpan(item, column, TRUE);
    m_pList->SetItemTextWithColors(item, kTxCommission, Amount("%0.2f", totals.Commission), kBlack,
                                   background);
    m_pList->SetItemTextWithColors(item, kTxTotal, Amount("%0.2f", totals.Total), kBlack, background);
    // From row 10, the separator takes 10, the sums 11 and a sub-total's blank row 12, so the
    // answer is 13; a grand total answers 12.
    row = item + 1;
    if (subTotal) row = AddBlankRow(row, GetRowColor(row));
    return row;
}
