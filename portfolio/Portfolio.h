// CPortfolio: the user's portfolio — an ordered list of groups of investments with a current
// position, the rows of the portfolio list, the walk over the investments that have prediction
// files, the symbols it streams, the quotes and news it applies, and its two workers ("Log Files
// Info" and "Portfolio PreFetch Data Update"). Lock order: portfolio, group, investment, the
// investment's transactions.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "foundation/net/OnlineChecks.h"
#include "interfaces/TProxySettings.h"
#include "platform/core/MessageBoxHook.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioMessage.h"

class CCOMContainer;
class CWnd;

// A box of the investment messages: the call, the countdown in seconds and the name under which
// the answer is remembered (empty for a modal box).
using InvestmentMessageShower =
    std::function<int(const MessageBoxCall& call, int countdownSeconds, const CString& rememberName)>;

class CPortfolio {
public:
    int Reserved1 = 0;
    int Reserved2 = 0;
    CCOMContainer* Engines = nullptr;
    mutable CCriticalSection Lock;
    std::vector<CPortfolioGroup*> Groups;
    int GroupCount = 0;
    int CurrentInvestment = 0;
    int CurrentGroup = 0;
    int Reserved3 = 0;
    int Reserved4 = 0;
    CWebLinks WebLinks;
    IInvestmentProgramManager* ProgramManager = nullptr;
    TProxySettings Proxy;

    static constexpr const char* kFirstGroupName = "Portfolio Group 1";

    CPortfolio();
    CPortfolio(const CPortfolio& other);
    CPortfolio& operator=(const CPortfolio& other);
    virtual ~CPortfolio();

    // ---- groups and the current position ----
    CPortfolioGroup* GetGroup(int index) const;
    int FindGroupIndex(const CPortfolioGroup* group) const;
    CPortfolioGroup* GetCurrentGroup() const;
    int AddGroup(CPortfolioGroup* group);
    int InsertGroup(CPortfolioGroup* group, int position);
    BOOL RemoveGroup(int index, BOOL deleteIt);
    BOOL RemoveInvestment(CPortfolioGroup* group, int index);
    CZEVAPortfolioInvestment* AddPredictionFileToGroup(CPortfolioGroup* group, int* index,
                                                       const CString& path, int cycle);
    BOOL EnsureGroup(int* created, int create);
    void RemoveAllGroups();
    void SetGroupCount(int count, const CPortfolio* source = nullptr);
    void Clear(int keepCurrentSymbol);
    void SetCurrentGroup(int index);
    int GetCurrentGroupIndex() const;
    int GetCurrentInvestmentIndex() const;
    void SetCurrentInvestmentIndex(int index);
    int SetCurrentInvestment(const CZEVAPortfolioInvestment* investment);
    BOOL FindPosition(const CZEVAPortfolioInvestment* investment, int* group, int* index) const;
    CZEVAPortfolioInvestment* GetInvestment(int group, int index) const;
    CZEVAPortfolioInvestment* GetCurrentInvestment() const;
    CZEVAPortfolioInvestment* GetInvestmentAt(int n) const;
    int FindInvestmentIndex(const CZEVAPortfolioInvestment* investment) const;
    int GetInvestmentCount() const;
    BOOL HasInvestments() const;
    BOOL HasGroupNamed(const CPortfolioGroup* group) const;
    int GetUpdatePeriodMs() const;
    void SetProgramManager(IInvestmentProgramManager* manager);
    BOOL IsStreamingAvailable() const;
    BOOL SetHoldingLimit(int value);

    // ---- list rows ----
    int GetListRowCount() const;
    int GetAllRowsCount() const;
    BOOL GetRowItem(int row, CPortfolioGroup** group, CZEVAPortfolioInvestment** investment,
                    int* isTotals) const;
    BOOL IsGroupRow(int row) const;
    int GetGroupRow(const CPortfolioGroup* group) const;
    int GetInvestmentRow(const CZEVAPortfolioInvestment* investment) const;
    int GetCurrentInvestmentRow() const;
    int GetCurrentRow() const;
    int GetGroupRowOf(int row) const;
    int GetLastRowOf(int row) const;
    CZEVAPortfolioInvestment* FindByBidAskGraph(const void* window, int* overallIndex, int* position) const;
    CZEVAPortfolioInvestment* FindByMoneyFlowGraph(const void* window, int* overallIndex,
                                                   int* position) const;
    void GetInvestmentBefore(CZEVAPortfolioInvestment** investment, int* position) const;
    void GetInvestmentAfter(CZEVAPortfolioInvestment** investment, int* position) const;

    // ---- prediction files ----
    CString GetFirstPredictionFile(int makeCurrent, int* group = nullptr, int* index = nullptr);
    CString GetLastPredictionFile(int makeCurrent);
    CString GetNextPredictionFileAfter(int makeCurrent, int* group = nullptr, int* index = nullptr);
    CString GetPreviousPredictionFile(int makeCurrent);
    CString GetPredictionFileAt(int group, int index) const;
    CString GetCurrentPredictionFile(int makeCurrent);
    CString GetNextPredictionFile(int makeCurrent, int* group = nullptr, int* index = nullptr);
    void GetLastPredictionPosition(int* group, int* index) const;
    BOOL IsAtLastPredictionFile(const int* group = nullptr, const int* index = nullptr) const;
    BOOL IsAtFirstPredictionFile() const;
    int CountCycling() const;
    BOOL IsCyclingAt(int group, int index) const;
    BOOL IsCurrentCycling() const;
    BOOL FindOrAddInvestment(CZEVAPortfolioInvestment** investment, int* row, const CString& symbol,
                             const CString& predictionFile, const CString& dataPath, int create,
                             CPortfolioGroup* group);

    // ---- broadcasts to the groups ----
    BOOL RecordOpenWindows(int sticky);
    // Reopens the windows RecordOpenWindows noted, kind by kind; reopened receives which kinds
    // came back: tech chart, bid/ask/trade, money flow, level II, time and sales.
    void ReopenWindows(const TRealTimeWindowArgs& args, int reopened[5]);
    void CollectChartWindows(void** windows, int capacity, int* count, int* moneyFlowCount,
                             int* lastSaleCount) const;
    BOOL CloseBidAskGraphUnlessListed(std::uint64_t identity, std::vector<CZEVAPortfolioInvestment*>& list);
    // Each group's name into the combo box (CB_ADDSTRING).
    void AddGroupNamesToCombo(HWND combo) const;
    void BringWindowsToTop();
    BOOL FocusFirstWindow();
    void ShowWindows(int showCommand, int which);
    void CloseWindows(int which, CCOMContainer* engines, int* remaining);
    BOOL CloseTechChart(std::uint64_t identity);
    BOOL CloseBidAskGraph(std::uint64_t identity);
    BOOL CloseMoneyFlowGraph(std::uint64_t identity);
    BOOL CloseLevelII(std::uint64_t identity, CCOMContainer* engines);
    void SetWindowOption(int option, int value);
    void ApplyWindowSetting(int value);
    BOOL ClearQuoteHistories();
    void RefreshLevelIIFor(const CString& symbol);
    void RefreshLevelIIForPath(const CString& dataPath);
    void PassLevelIIData(const int* run, const void* record, const CString& symbol);
    void MarkNewsRead(const CString& symbol);
    // The news service has none for the symbol now: its investments forget their latest item.
    void ClearNews(const CString& symbol);
    BOOL HasUnflaggedNews() const;
    BOOL FlagNews();
    BOOL FlagNewsFor(const CString& symbol);
    // Opens the links of the unflagged news (http and https only) after the locks are released,
    // pausing pauseMs between two.
    BOOL OpenNews(int pauseMs);
    BOOL AddNewsItem(CString& symbols, const CString& symbol, const CNewsArticle& item);
    int CountOpenWindows() const;
    int CountTransactions() const;
    int CountTrades() const;
    int CountPredictionFiles() const;
    // The changed list rows, ended by -1 (changedRows is grown as needed); the number changed.
    int ApplyQuote(const int* run, const TFinancialQuote* quote, std::vector<int>& changedRows,
                   const int* option);
    void Sort(int column, int descending, int option);
    void ExpandAll();
    void CollapseAll();
    BOOL CopyTransactions(TGroupTransaction* records, int* capacity, const int* skipList,
                          int skipCount) const;
    BOOL CopyTrades(TGroupTrade* records, int* capacity, const int* skipList, int skipCount) const;
    void CollectSymbols(std::vector<CString>& list) const;
    void ReleaseRealTimeNets();
    // TRUE when any investment has an alert state set.
    BOOL UpdateAlertFlags();

    // ---- services ----
    CZEVAPortfolioInvestment* FindCurrentOrNeighbour(const CString& symbol, const CString& dataPath) const;
    void SortGroupsByName(int descending);
    void UpdateStreamingSymbols();
    BOOL ReplaceCurrentSymbol(CCOMContainer* engines);
    void StopStreaming();
    BOOL LogDownloadResult(CZEVAPortfolioInvestment* investment);
    BOOL UpdateAndLogDownload(CZEVAPortfolioInvestment* investment, int option);
    BOOL GetDataFileLastDate(CZEVAPortfolioInvestment* investment, int* hasTimes, LONGLONG* lastDate);
    int ShowInvestmentMessage(const TPortfolioMessage* message);
    BOOL StartLogFilesInfo(CWnd* window, CCOMContainer* engines, int value);
    // The same lines written on the calling thread; nothing is posted.
    void WriteLogFilesInfo(CCOMContainer* engines, int value);
    BOOL StartPrefetch();

    // The message boxes of ShowInvestmentMessage; tests and the window layer replace it.
    InvestmentMessageShower MessageShower;
    // Opens a news link (the system's launch when empty); tests replace it.
    std::function<BOOL(const CString&)> LinkOpener;
    // The prefetch's online check; tests replace it.
    std::function<BOOL()> OnlineCheck;
    // The data-file update of UpdateAndLogDownload; tests replace it.
    std::function<int(CZEVAPortfolioInvestment&, CCOMContainer*, IInvestmentProgramManager*, int)>
        DataFileUpdate;
    // Reads the last date of an investment's price file; tests replace it.
    std::function<BOOL(CZEVAPortfolioInvestment&, int*, LONGLONG*)> DataFileDate;
    // The portfolio management view's window, set by the view handler that creates it; null
    // while there is none. Not copied with the portfolio.
    CWnd* PortfolioView = nullptr;

    // The whole portfolio on an archive (the portfolio file, see PortfolioFile.h). Loading
    // replaces the groups and the current position.
    void Serialize(CArchive& ar);

    // Waits until no worker is using the groups or investments; every deletion calls it first,
    // before it takes the lock the workers may be waiting for.
    void WaitForWorkers() const;
    // A worker's hold on the groups and investments, which WaitForWorkers waits out. A worker
    // holding it waits for no window of another thread.
    void BeginWork() const;
    void EndWork() const;

private:
    struct Position {
        int group = 0;
        int index = 0;
    };
    bool HasPredictionFile(int group, int index) const;
    bool NextWithFile(Position& p) const;
    bool PreviousWithFile(Position& p) const;
    bool FirstWithFile(Position& p) const;
    void MoveTo(const Position& p, int makeCurrent, int* group, int* index);
    void SettleCurrentPosition();
    void RenumberGroups();
    // Under the lock, once the workers are done (the callers wait before they lock).
    void DeleteAllGroups();
    void FillGroups(int count, const CPortfolio* source);
    void CopyFrom(const CPortfolio& other);
    CZEVAPortfolioInvestment* FindByWindow(int kind, const void* window, int* overallIndex,
                                           int* position) const;
    template <class Record>
    BOOL CopyRecords(Record* records, int* capacity, const int* skipList, int skipCount,
                     BOOL (CPortfolioGroup::*copy)(Record*, int*) const) const;
    template <class Fn> void ForEachGroup(Fn&& fn) const;
    int SumOverGroups(int (CPortfolioGroup::*count)() const) const;

    mutable std::mutex m_WorkMutex;
    mutable std::condition_variable m_WorkIdle;
    mutable int m_WorkersBusy = 0;
    friend struct PortfolioWorkers;
    friend CString LoadPortfolioFile(const CString& path, CPortfolio& portfolio);
};
