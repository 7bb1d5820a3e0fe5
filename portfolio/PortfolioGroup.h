// CPortfolioGroup: a named, ordered list of investments inside a portfolio, with its totals row
// and its log. Every operation on investments goes through the group: it takes the group's lock,
// visits the investments in order and calls one investment operation. CPortfolioGroupsTotals is
// the investment that stands for the group's totals row in the portfolio list.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/market/NewsArticle.h"
#include "foundation/trading/TTransaction.h"
#include "platform/core/Archive.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/core/Sync.h"
#include "platform/core/Time.h"
#include "portfolio/LogFile.h"
#include "portfolio/PortfolioInvestment.h"

class CStringArray;

// The totals row of a group: a default investment (no symbol, no transactions) the list treats
// as every other row and recognises by its IsTotalsRow flag.
class CPortfolioGroupsTotals : public CZEVAPortfolioInvestment {
public:
    explicit CPortfolioGroupsTotals(CWnd* notifyWnd = nullptr);
    ~CPortfolioGroupsTotals() override;

    // Reserved; deleted with the totals row when set.
    std::unique_ptr<CObject> Attachment;
};

// One exported transaction or trade: the record, then its investment, the group's index and name.
template <class Record> struct TGroupRecord {
    Record Item;
    CInvestment* Investment = nullptr;
    int GroupIndex = -1;
    CString GroupName;
};
using TGroupTransaction = TGroupRecord<TTransaction>;
using TGroupTrade = TGroupRecord<TTrade>;

// The list's row worker and the quote path claim an investment's row before working on it.
BOOL TryClaimRow(CInvestment* investment);
void ReleaseRow(CInvestment* investment);

// ---- the sort order of the list's columns -------------------------------------------------------

// One investment's value for a sort column, taken once under the investment's own locks.
struct TInvestmentSortKey {
    enum Kind { kNone, kNumber, kWhole, kText } KeyKind = kNone;
    double Number = 0;
    long long Whole = 0;
    CString Text;
};

// Whether the column has any key at all (unknown columns leave the order as it is).
BOOL IsSortableColumn(int column);
// The key of a column for an investment; column 49 and 50 write the prior close into PriorClose.
TInvestmentSortKey GetInvestmentSortKey(int column, int option, CZEVAPortfolioInvestment& investment);
// Whether a goes before b. A missing or NaN key forms one band with the others that lack one:
// before the keyed ones for columns 16, 20 and 21 ascending, after them otherwise.
bool InvestmentSortKeyLess(int column, int descending, const TInvestmentSortKey& a, const TInvestmentSortKey& b);

class CPortfolioGroup {
public:
    int Index = -1;
    int LogEnabled = 0;
    CString Name;
    CTimeSpan UpdatePeriod{300};
    CLogFile Log;
    mutable CCriticalSection Lock;
    CZEVAPortfolioInvestment** Investments = nullptr;
    int InvestmentCount = 0;
    CPortfolioGroupsTotals Totals;
    int PendingCount = 0;
    int AddsPending = 0;
    std::atomic<int> Expanded{0};
    int GroupFlag = 1;

    static constexpr int kMinUpdateSeconds = 60;
    static constexpr int kRecordVersion = 3;

    CPortfolioGroup();
    CPortfolioGroup(const CPortfolioGroup& other);
    CPortfolioGroup& operator=(const CPortfolioGroup& other);
    virtual ~CPortfolioGroup();

    void CopySettings(const CPortfolioGroup& other);
    bool operator==(const CPortfolioGroup& other) const;
    bool operator!=(const CPortfolioGroup& other) const { return !(*this == other); }

    // ---- membership ----
    CZEVAPortfolioInvestment* GetInvestment(int index) const;
    int GetInvestmentCount() const;
    int AddInvestment(CZEVAPortfolioInvestment* investment);
    int InsertInvestment(CZEVAPortfolioInvestment* investment, int position);
    BOOL RemoveInvestment(int index, BOOL deleteIt);
    void RemoveAllInvestments();
    void SetInvestmentCount(int count, const CPortfolioGroup* source = nullptr);
    int AddPredictionFile(const CString& path, int cycle);
    BOOL AddSymbols(CStringArray& symbols, int pending, int* added);
    BOOL AddPredictionFiles(CStringArray& paths, int cycle, int pending, int* added);
    // The pending investments beyond the limit are deleted.
    void CommitPendingAdds(int limit);
    BOOL FindInvestment(const CZEVAPortfolioInvestment* investment, int* index, int* count = nullptr) const;
    int IndexOf(const CZEVAPortfolioInvestment* investment) const;

    // ---- list rows ----
    void SetExpanded(int expanded);
    BOOL IsExpanded() const { return Expanded.load() == 1 ? TRUE : FALSE; }
    BOOL GetRowInvestment(int& rowBase, int row, CZEVAPortfolioInvestment** investment) const;

    // ---- counts and sums ----
    int CountPredictionFiles() const;
    int CountCashAccounts() const;
    int CountTransactions() const;
    int CountTrades() const;
    int CountOpenWindows() const;
    BOOL HasSharesHeld() const;
    // A group whose name holds "archive" in any case.
    BOOL IsArchive() const;
    BOOL HasTrades(int mode) const;
    float GetDayGain(int flag) const;
    float GetGain(int mode) const;
    float GetMarketValue(int mode) const;
    float GetTotalCommissions(int mode) const;
    float GetCostBasis(int mode) const;

    // ---- real-time windows and news ----
    BOOL RecordOpenWindows(int sticky);
    void BringWindowsToTop();
    BOOL FocusFirstWindow();
    void ShowWindows(BOOL show, int which);
    void CloseWindows(int which, CCOMContainer* engines, int* remaining);
    BOOL CloseTechChart(std::uint64_t identity);
    BOOL CloseBidAskGraph(std::uint64_t identity);
    BOOL CloseMoneyFlowGraph(std::uint64_t identity);
    BOOL CloseLevelII(std::uint64_t identity, CCOMContainer* engines);
    int FindByBidAskGraph(const void* window) const;
    int FindByMoneyFlowGraph(const void* window) const;
    void SetWindowOption(int option, int value);
    void ApplyWindowSetting(int value);
    BOOL OpenTechCharts(const TRealTimeWindowArgs& args);
    BOOL OpenMoneyFlowGraphs(const TRealTimeWindowArgs& args);
    // At most one bid/ask window per symbol; an investment on the real-time network takes over
    // the window of an earlier one without transactions (see the definition). investments
    // receives the investments that took one over from the investment just before them.
    BOOL OpenBidAskGraphs(const TRealTimeWindowArgs& args, std::vector<CZEVAPortfolioInvestment*>* investments,
                          int* windowCount);
    // The open tech-chart and bid/ask windows into windows (up to capacity, count the number
    // filled), and the counts of open money-flow and last-sale windows.
    void CollectChartWindows(void** windows, int capacity, int* count, int* moneyFlowCount, int* lastSaleCount) const;
    // The first bid/ask window of the identity whose investment is not in list is closed; the
    // listed ones met on the way leave the list.
    BOOL CloseBidAskGraphUnlessListed(std::uint64_t identity, std::vector<CZEVAPortfolioInvestment*>& list);
    BOOL ClearQuoteHistories();
    void RefreshLevelIIFor(const CString& symbol);
    void RefreshLevelIIForPath(const CString& dataPath);
    void PassLevelIIData(const int* run, const void* record, const CString& symbol);
    void MarkNewsRead(const CString& symbol);
    void ClearNews(const CString& symbol);
    BOOL EnableRealTimeNet();
    BOOL DisableRealTimeNet();
    BOOL HasUnflaggedNews() const;
    BOOL FlagNews();
    BOOL FlagNewsFor(const CString& symbol);
    // The links of the unflagged news, flagged; the caller opens them without holding any lock.
    void TakeUnflaggedNewsLinks(std::vector<CString>& links);
    BOOL AddNewsItem(CString& symbols, const CString& symbol, const CNewsArticle& item);
    void ReleaseRealTimeNets();

    // ---- quotes and symbol lists ----
    // The rows of changed investments go to changedRows[changedCount…], which grows by 25 entries
    // when full; rowCounter is this group's list row on entry and the next group's on return.
    void ApplyQuote(const int* run, const TFinancialQuote* quote, const CString& symbol, std::vector<int>& changedRows,
                    int& changedCount, int& rowCounter, const int* option);
    BOOL GetNewsSymbols(CString& text);
    void CollectSymbols(std::vector<CString>& list) const;

    // ---- exports ----
    BOOL CopyTransactions(TGroupTransaction* records, int* capacity) const;
    BOOL CopyTrades(TGroupTrade* records, int* capacity) const;

    // ---- sorting ----
    void Sort(int column, int descending, int option);

    // ---- the group records of the portfolio file ----
    void Serialize(CArchive& ar);
    // The older forms; loading only. A Late record whose version is not 1 raises the bad-schema
    // error with the message that names the support address.
    void LoadLate(CArchive& ar);
    void LoadEarly(CArchive& ar);

private:
    template <class Fn> void ForEach(Fn&& fn) const;
    // The sum of value(investment) over the committed investments, each under its own lock.
    template <class Fn> float Sum(Fn&& value) const;
    void LoadOldForm(CArchive& ar, bool late);
    BOOL SwitchRealTimeNet(int from, int to);
    template <class Record, class Count, class Item>
    BOOL CopyRecords(TGroupRecord<Record>* records, int* capacity, Count&& count, Item&& item) const;
    void LoadInvestments(CArchive& ar, int count, bool early);
    void Grow(int extra);
    void DeleteInvestments(int from, int to);
    void CopyFrom(const CPortfolioGroup& other, bool withInvestments);
};
