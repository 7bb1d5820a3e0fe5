// CTransactionsReport: every transaction of the chosen groups, one list row each, with a sub-total
// per group and a grand total.
#pragma once

#include "app/portfolioui/PortfolioReportBase.h"

struct TTransactionTotals {
    double Total = 0;
    double Commission = 0;
    BOOL IsEmpty() const { return Total == 0 && Commission == 0; }
};

class CTransactionsReport : public CPortfolioReportBase {
public:
    static constexpr LPCSTR kNoTransactionsText = "No Transactions to Report On";
    static constexpr LPCSTR kNoTransactionsPassText =
        "No Transactions Pass the Filter\nPlease Select a Different Filter\nand Try Again";

    using CPortfolioReportBase::CPortfolioReportBase;

    void Build(CTime start, CTime end, const int* excluded, int excludedCount);
    // Answers the next free row.
    int AddTotalsRows(int row, const TTransactionTotals& totals, BOOL subTotal, const CString& label);
    // The amount a transaction's row shows: a dividend's amount, else the shares' value with the
    // commission and fees taken off a sale or a cover and added to every other kind.
    static float RowTotal(const TTransaction& transaction);

private:
    int AddTransactionRow(int row, TReportTransaction& transaction, TTransactionTotals& totals);
    int WriteTransactionRow(int row, TReportTransaction& transaction, TTransactionTotals& totals);
    int WriteTotalsRows(int row, const TTransactionTotals& totals, BOOL subTotal, const CString& label);
};
