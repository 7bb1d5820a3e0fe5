// CPortfolioReportBase: what the portfolio reports share. Each report object is made for one build
// on the reports view's update thread: it collects the trades or transactions of the chosen groups
// from the portfolio, filters them by the report's date range, orders and groups them, labels the
// groups and colours the list rows.
#pragma once

#include <functional>
#include <vector>

#include "interfaces/TProxySettings.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "portfolio/PortfolioGroup.h"
#include "uilib/ColorScheme.h"

class CCOMContainer;
class CListCtrlExt;
class CPieChartWnd;
class CPortfolio;
class CZEVAProgMngr;
struct stPortfolioReportSettings;

// One trade or transaction as the reports see it: the record, its investment (may be null), and
// the number and name of the investment's portfolio group.
using TReportTrade = TGroupTrade;
using TReportTransaction = TGroupTransaction;

// The report groupings of trades and transactions.
enum eReportGrouping {
    kGroupNone = 0,
    kGroupYear = 1,
    kGroupQuarter = 2,
    kGroupMonth = 3,
    kGroupWeek = 4,
    kGroupSymbol = 5,
    kGroupPortfolioGroup = 6,
};

// One column a report inserts.
struct TReportColumn {
    LPCSTR Heading;
    int Format;
    int Width;
};

// The period labels and group breaks of the reports.
CString GetPeriodLabel(int kind, CTime time);
BOOL IsNewGroup(int grouping, CTime timeA, CTime timeB, const CString& symbolA, const CString& symbolB,
                int groupA, int groupB);
CString GetTradeGroupLabel(int grouping, const TReportTrade& trade, CTime time);
CString GetTransactionGroupLabel(int grouping, const TReportTransaction& transaction, CTime time);
// The yearly return of a change of value between two times; under a whole day counts as a year.
double CalcAnnualizedReturnBetween(double startValue, double endValue, CTime start, CTime end);
double CalcAnnualizedReturnBetween(float startValue, float endValue, CTime start, CTime end);

// The symbol of a record's investment; empty without one.
CString GetRecordSymbol(const CInvestment* investment);
// When a trade counts as ended: its exit time, or now while it is open.
inline CTime GetTradeEnd(const TTrade& trade, CTime now)
{
    return trade.IsOpen() ? now : trade.ExitDate;
}

// Strict weak orders of the report records under a grouping: portfolio group number (grouping
// 6), then symbol ignoring case (groupings 5 and 6; records without an investment last), then date.
struct CompareReportTrades {
    int Grouping = kGroupNone;
    CTime Now;
    bool operator()(const TReportTrade& a, const TReportTrade& b) const;
};
struct CompareReportTransactions {
    int Grouping = kGroupNone;
    bool operator()(const TReportTransaction& a, const TReportTransaction& b) const;
};

// Filter 0 keeps every record; otherwise a record stays when it lies in the range (a trade by its
// entry or its exit, an open one exiting at now - 60 s; a transaction of date 0 when now - 60 s is
// in the range). The kept records stay in their order.
void FilterTradesByDate(int dateFilter, std::vector<TReportTrade>& trades, CTime start, CTime end, CTime now);
void FilterTransactionsByDate(int dateFilter, std::vector<TReportTransaction>& transactions, CTime start,
                              CTime end, CTime now);

class CPortfolioReportBase {
public:
    static constexpr COLORREF kBlack = RGB(0, 0, 0);
    static constexpr COLORREF kWhite = RGB(255, 255, 255);
    static constexpr LPCSTR kNoTradesText = "No Trades to Report On";
    static constexpr LPCSTR kNoTradesPassText =
        "No Trades Pass the Filter\nPlease Select a Different Filter\nand Try Again";

    CPortfolioReportBase(CPortfolio* portfolio, CZEVAProgMngr* programManager,
                         stPortfolioReportSettings* settings, stConnectionParams* connection,
                         CListCtrlExt* list, CPieChartWnd* pie, CCOMContainer* container);
    virtual ~CPortfolioReportBase() = default;
    CPortfolioReportBase(const CPortfolioReportBase&) = delete;
    CPortfolioReportBase& operator=(const CPortfolioReportBase&) = delete;

    // White for even rows, the scheme's alternate row colour for odd ones (negative ones too).
    COLORREF GetRowColor(int row) const;
    COLORREF GetSubTotalSeparatorColor() const { return m_Scheme.Tint; }
    COLORREF GetTotalSeparatorColor() const { return m_Scheme.Dark; }
    const CColorScheme& GetScheme() const { return m_Scheme; }

    // The records of the groups not in the excluded list; FALSE when the portfolio has no groups.
    BOOL CollectTrades(std::vector<TReportTrade>& trades, const int* excluded, int excludedCount) const;
    BOOL CollectTransactions(std::vector<TReportTransaction>& transactions, const int* excluded,
                             int excludedCount) const;

    // Runs a change of the list or the chart on the thread that owns them; without one, here.
    using ViewRunner = std::function<void(const std::function<void()>&)>;
    void SetViewRunner(ViewRunner runner) { m_RunOnView = std::move(runner); }

protected:
    void OnView(const std::function<void()>& change) const;
    int Grouping() const;
    int DateFilter() const;
    BOOL UseFeedPriceFormat() const;
    // The price as the investment formats it when the program asks for that, else "%0.4f".
    CString FormatPrice(float price, const CInvestment* investment) const;
    // Shows or hides the column header, empties the list and inserts the columns.
    void ResetList(BOOL header, const TReportColumn* columns, int count);
    void ShowListOnly();
    void SetEmptyText(LPCSTR text);
    // A row of empty cells in one background; answers the next row.
    int AddBlankRow(int row, COLORREF background);
    void SetListRedraw(BOOL redraw);
    // The same on the calling thread.
    void ResetListHere(BOOL header, const TReportColumn* columns, int count);
    void ShowListOnlyHere();
    int AddBlankRowHere(int row, COLORREF background);

    CPortfolio* m_pPortfolio;
    CZEVAProgMngr* m_pProgMngr;
    stPortfolioReportSettings* m_pSettings;
    stConnectionParams* m_pConnection;
    CListCtrlExt* m_pList;
    CPieChartWnd* m_pPie;
    CCOMContainer* m_pContainer;
    CColorScheme m_Scheme{0.8, 0.6};
    ViewRunner m_RunOnView;
};
