// CZEVAPortfolioInvestment: one investment of a portfolio — the investment record extended with
// its latest quote and quote history, the results of its prediction file, its trade signal, the
// latest news headline, the flags of the investment editor and the real-time windows opened for
// it. Groups own investments by pointer; the view and tool servers read them by pointer.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/data/PriceDataFile.h"
#include "foundation/market/NewsArticle.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/trading/TPredSysResults.h"
#include "foundation/trading/TTradeSysData.h"
#include "foundation/trading/TTradeSysResults.h"
#include "interfaces/TSeriesStats.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"
#include "portfolio/AlertNotices.h"
#include "portfolio/Investment.h"
#include "portfolio/RealTimeWindows.h"
#include "portfolio/ZPIDrawing.h"

class CFile;
class CWnd;

constexpr int kPortfolioInvestmentVersion = 14;
constexpr int kQuoteHistoryCapacity = 1010;
constexpr int kMaxQuoteHistory = 1000;

// The download job of one data-file update.
using TDownloadJob = stFetchlinkUpdateParams;

// The program manager's part the investment needs, until the program manager implements it.
class IInvestmentProgramManager {
public:
    virtual ~IInvestmentProgramManager() = default;
    virtual int GetMaxQuotes() const = 0;
    virtual stConnectionParams* GetRetrievalSettings() = 0;
    // The brokerage: 1 and 2 name the order links 42 and 43, any other value has none.
    virtual int GetBrokerageSelection() const { return 0; }
    virtual CString GetBrokerAccount() const { return CString(); }
    // Shares for one trade at a price (fixed count or trade value, lot rounding); 0 for price 0.
    virtual int CalcTradeShares(float price) const
    {
        (void)price;
        return 0;
    }
    // The proxy settings passed with the streaming symbols.
    virtual TProxySettings GetProxySettings() const { return TProxySettings(); }
    // The price-format setting of the output log.
    virtual int GetPriceFormatSetting() const { return 0; }
    // The support e-mail address the error messages name.
    virtual CString GetSupportAddress() const { return CString(); }
};

// Makes the trade signal of a kind (0 moving average, 1 network) in the container's slot 12 and
// drives it. Installed by the application core with the trade-signal server; without one no
// signal can be made.
class ITradeSignalClasses {
public:
    virtual ~ITradeSignalClasses() = default;
    // S_OK when the signal's ITradeSignalBase is in the container.
    virtual HRESULT Create(int kind, CCOMContainer& container) = 0;
    virtual void Initialize(ITradeSignalBase* signal, TTradeSysData<float>* data) = 0;
    virtual void Reset(ITradeSignalBase* signal) = 0;
    virtual void Serialize(ITradeSignalBase* signal, CArchive& ar) = 0;
    virtual void SetTo(ITradeSignalBase* signal, CCOMContainer* engines) = 0;
};
void SetTradeSignalClasses(ITradeSignalClasses* classes);
ITradeSignalClasses* GetTradeSignalClasses();

// Makes the retrieval server for a data-file update (an IFetchlink in the container's slot 3);
// without one the installed server is created.
using FetchlinkFactory = HRESULT (*)(CCOMContainer& container);
void SetFetchlinkFactory(FetchlinkFactory factory);

// Asked whether to retry when a server object cannot be created; TRUE retries once.
using CreationErrorHandler = BOOL (*)(HRESULT error, const char* serverFile, const char* objectName);
// Used where a test installs its own factories; the installed servers' creation handles its
// errors itself.
void SetCreationErrorHandler(CreationErrorHandler handler);
CreationErrorHandler GetCreationErrorHandler();

// The current recommendation of an investment's trade-system results, as the recommendation
// report and the portfolio list show it.
struct TTradeRecommendation {
    explicit TTradeRecommendation(TTradeSysResults* results = nullptr) : Results(results) {}
    int BackColor = 0xFFFFFF;
    int TextColor = 0;
    CString ConfidenceText;
    CString PositionText;
    CString ProfitText;
    CString EntryDateText;
    CString EntryPriceText;
    CString ExitDateText;
    CString ExitPriceText;
    CString StopLossText;
    int LastTransType = -3;
    float PositionValue = 0;
    float StopLoss = 0;
    TTradeSysResults* Results; // not owned
};

class CZEVAPortfolioInvestment : public CInvestment {
public:
    CZPIDrawing MiniChart{this};
    int Active = 1;
    int Position = -1;
    int GroupIndex = -1;
    int StatusImage = -1;
    int ListRow = -1;
    int Intraday = 0;
    CTime DataTimeA;
    CTime DataTimeB;
    CTimeSpan DataBarSpan{86400};
    CFile* TradesFile = nullptr;
    CFile* RecommendationFile = nullptr;
    int DataFileChanged = 0;
    CFileStatusExt DataFileStatus;
    CCriticalSection TradesFileLock;
    CCriticalSection RecommendationFileLock;
    CWnd* NotifyWnd = nullptr;
    CCriticalSection ResultsLock;
    mutable CCriticalSection TradeSignalLock;
    // The real-time windows, opaque here; the window interface drives them.
    void* TechChartWnd = nullptr;
    void* BidAskTradeWnd = nullptr;
    void* MoneyFlowWnd = nullptr;
    void* LastSaleWnd = nullptr;
    void* LevelIIWnd = nullptr;
    void* LevelIIFeedWnd = nullptr;
    CNewsArticle LatestNews;
    TFinancialQuote CurrentQuote;
    TFinancialQuote* QuoteHistory = nullptr;
    int QuoteCount = 0;
    int TrainPredictionSystem = 1;
    int TrainTradeSystem = 1;
    int RememberQuotes = 0;
    int NewsEnabled = 1;
    int NewsRead = 0;
    int RecordFlag = 0;
    int TechChartWasOpen = 0;
    int BidAskTradeWasOpen = 0;
    int MoneyFlowWasOpen = 0;
    int LastSaleWasOpen = 0;
    int LevelIIFeedWasOpen = 0;
    int LevelIIWasOpen = 0;
    int WasOpenCaptured = 0;
    int AlertState = 0;
    int IsTotalsRow = 0;
    int Alive = 1;
    int TechChartOpen = 0;
    int BidAskTradeOpen = 0;
    int MoneyFlowOpen = 0;
    int LastSaleOpen = 0;
    int LevelIIOpen = 0;
    int LevelIIFeedOpen = 0;
    int SpareFlag = 1;
    CString StatusText;
    int* AlertBuffer = nullptr;
    int AlertBufferSize = 0;
    TTradeSysResults TradeSysResults;
    CCOMContainer TradeSignalObjects;
    CCOMContainer TradeSystemObjects;
    int TradeSignalType = -1;
    CCoInitializer TradeSignalCom{FALSE, COINIT_APARTMENTTHREADED};
    TTradeSysDataGN<float>* TradeSysDataGN = nullptr;
    TTradeSysData<float>* TradeSysData = nullptr;
    TSeriesStats<float> SeriesStats[32];
    int SpareValue = 0;
    TPredSysResults PredSysResults;

    explicit CZEVAPortfolioInvestment(CWnd* notifyWnd = nullptr);
    CZEVAPortfolioInvestment(const CZEVAPortfolioInvestment&) = delete;
    // Under both investments' locks: the record, the flags, the results, the current quote and
    // the first 1000 quotes of the history. The handle, windows and trade signal stay.
    CZEVAPortfolioInvestment& operator=(const CZEVAPortfolioInvestment& other);
    virtual ~CZEVAPortfolioInvestment();

    // The handle the notices name this investment by; stale once it is destroyed.
    InvestmentHandle GetHandle() const { return m_Handle; }
    // Runs fn on the live investment of a handle; FALSE (fn not run) when it is gone. The
    // investment cannot be destroyed while fn runs.
    template <class Fn> static BOOL WithInvestment(InvestmentHandle handle, Fn&& fn);

    void Reset();
    void ResetResults();
    BOOL SetPredSysResults(const TPredSysResults& results);

    // Applies a quote to the history and checks the alerts; the alert state.
    int SetQuote(const TFinancialQuote* quote, const int* atHome);
    void AddQuoteToHistory(const TFinancialQuote& quote);
    void CheckAlerts(const TFinancialQuote* quote, const int* atHome);
    void EnsureAlertBuffer(int count);
    // TRUE when the e-mail notice was posted to the notify window.
    BOOL PostAlertNotice(const CString& text);

    BOOL CreateTradeSignal(int type, int reset);
    void ReleaseTradeSignal();
    // The linked trade system's parameters, then the signal handed the results' engines.
    void LinkTradeSystem();
    // Runs LinkTradeSystem on a worker; the destructor waits for it.
    BOOL StartLinkTradeSystem();

    // 0/1 the update's result, 2 running, 3 failed or not possible.
    int UpdateDataFile(CCOMContainer* engines, IInvestmentProgramManager* programManager, CWnd* notifyWindow);

    BOOL GetQuotePrice(float* price, const __time64_t* date, const int* priceType, long long barInterval,
                       int intraday, BOOL allowFallback);
    // A quote for the date from the investment's own values or its price series.
    virtual BOOL FillQuoteFromSeries(TFinancialQuote* quote, const __time64_t* date, const int* priceType,
                                     long long barInterval, int intraday);

    // The mini chart's series, then the prices from it when no quote came yet; TRUE for the load
    // results 1, 2 and 9.
    BOOL LoadSnapshotData();
    // Last price, open, high, low, volume and quote time from the newest bar of the series,
    // when the investment has no quote yet.
    void FillPricesFromSeries();
    // The network's signal for a flagged quote, or the request to make the network.
    void UpdateRealTimeNetSignal(const TFinancialQuote* quote);

    // The quote history file: header and one line per kept quote, newest first.
    BOOL SaveQuoteHistory(const CString& path);
    BOOL IsNewQuote(const TFinancialQuote* quote) const;
    BOOL AddNewsItem(const CNewsArticle* item);
    // A raised alarm the user has not acknowledged yet.
    BOOL IsAlarmPending() const { return AlertState == 1; }
    // The latest news item has a link; HasUnreadNews also asks that it was not opened yet.
    BOOL HasNews() const;
    void ClearNews();
    BOOL HasUnreadNews() const;
    CString GetNewsLink() const;
    BOOL ClearQuoteHistory();

    // ---- real-time windows ----
    // The window of the kind (the open one when it exists); null for an empty symbol or when no
    // window can be made. The first opening of a graph kind shows its hint once per user.
    void* OpenWindow(int kind, const TRealTimeWindowArgs& args, CCOMContainer* container = nullptr);
    BOOL ShowWindows(BOOL show, int kind);
    int CountOpenWindows() const;
    void BringWindowsToTop();
    BOOL FocusFirstWindow();
    BOOL HasWindow(int kind, std::uint64_t identity) const;
    BOOL OwnsWindow(int kind, const void* window) const;
    // Kinds 0, 1, 2 and 4; the level II kinds through CloseLevelII/CloseLevelIIFeed.
    BOOL CloseWindow(int kind);
    BOOL CloseLevelII(CCOMContainer* container);
    BOOL CloseLevelIIFeed(CCOMContainer* container);
    BOOL CloseWindowIf(int kind, std::uint64_t identity, CCOMContainer* container = nullptr);
    BOOL RecordOpenWindows(int sticky);
    void PassQuoteToWindows(const TFinancialQuote* quote);
    void PassLevelIIRecord(const void* record);
    void RefreshLevelIIWindows();
    void SetWindowOption(int code, int value);
    void ApplyWindowSetting(int value);
    void RefreshTradeMarks();

    // ---- prediction series ----
    BOOL GetPredictionAt(int i, float* value) const;
    BOOL GetPredictionAndTimeAt(int i, float* value, __time64_t* t) const;
    void LocatePredictionIndex(int* index) const;
    // The forecast at the first entry from index on that is not yet past: its direction against
    // the base price (+1, 0, -1) and its change from the last price; the index used.
    int GetCurrentPrediction(int index, int* direction, double* change);
    TTradeSysResults* LinkResultsParams();

    // ---- trade-system results and the trade reports ----
    // Takes over a run's results (and the container's engines), links the trade system when the
    // results hold a signal, then writes the two reports when their switches are on.
    void SetTradeSysResults(CCOMContainer* container, const TTradeSysResults& results);
    // "<symbol> (<interval>) Trades.csv" / "... Last Trade Recomendation.csv" beside the data
    // file; empty without a data location.
    CString GetReportPath(BOOL recommendation) const;
    void WriteTradesReport();
    void WriteRecommendationReport();
    // Fills a pending signal at its trade point's price, or exits an open trade at its stop.
    void RefreshOpenTrade(TTradeSysResults* results);
    void ApplyStopLoss(TTradeSysResults* results);
    // A current copy for readers; nothing without a prediction file.
    void CopyTradeSysResults(TTradeSysResults* out);
    BOOL BuildRecommendation(TTradeRecommendation* rec);
    void FormatTradeProfit(float entry, float exit, BOOL isShort, BOOL open, CString* out) const;

    // The time of the last transaction while it has no price (a pending signal), else 0.
    __time64_t GetUnpricedTransactionTime();
    // The stop level for a position at price: mode 0 long, 2 short; 0 outside the stop range.
    float GetStopPriceAt(float price, int mode);
    // The stop level of the last trade while it is open (or always with force 1).
    float GetStopPrice(int force);
    void SetLastTrade(const TTrade& trade);
    BOOL IsLastTradeOpen();

    void Serialize(CArchive& ar);
    void LoadVersion(int version, CArchive& ar);
    void LoadEarly(CArchive& ar);

private:
    void ApplyLoadFixups(const CString& bodyPath);
    void LoadQuotes(CArchive& ar);
    void StoreQuotes(CArchive& ar);
    void FixQuoteSymbols();
    void LoadSignal(CArchive& ar, int kind, bool withParams);
    void LinkResultsToParams();
    struct WindowSlot {
        void** window;
        int* open;
        int* wasOpen;
    };
    WindowSlot Slot(int kind);
    const void* WindowOf(int kind) const;
    BOOL CloseKind(int kind, CCOMContainer* container);

    InvestmentHandle m_Handle = 0;
    CWinThread* m_LinkWorker = nullptr;
    CCriticalSection m_LinkWorkerLock;
};

// The value of a trade-system column (61 the position text, 62 to 66 numbers), read under the
// results' lock.
struct TTradeSysSortKey {
    CString text;
    double value = 0;
};
TTradeSysSortKey ReadTradeSysSortKey(int column, CZEVAPortfolioInvestment* inv);

// The sort predicate of the portfolio list's trade-system columns 61 to 66: order 1 descending,
// else ascending; FALSE for any other column, so the order stays strict.
BOOL CompareTradeSysColumn(int column, int order, CZEVAPortfolioInvestment* a, CZEVAPortfolioInvestment* b);

// The price at a trade point (0 open … 12 the four-price mean; 1 and 13 the close).
float PriceAtTradePoint(int point, float open, float high, float low, float close);

// Whether a quote's prices allow pricing at a trade point for a kind of data.
BOOL IsTradePointPriced(int securityType, int tradePoint, const TFinancialQuote* quote);

class CBaseProgMgr;
// Asks the broker's windows (the portfolio view answers) for the open file's investment; 0 when
// none answers, or when the investment the answer names is gone.
InvestmentHandle QueryOpenInvestment(CBaseProgMgr* broker);

// ---- the live-investment table behind the handles ---------------------------------------------
namespace portfolio_detail {
CZEVAPortfolioInvestment* Pin(InvestmentHandle handle);
void Unpin(InvestmentHandle handle);
} // namespace portfolio_detail

template <class Fn> BOOL CZEVAPortfolioInvestment::WithInvestment(InvestmentHandle handle, Fn&& fn)
{
    CZEVAPortfolioInvestment* inv = portfolio_detail::Pin(handle);
    if (!inv) return FALSE;
    struct Unpinner {
        InvestmentHandle h;
        ~Unpinner() { portfolio_detail::Unpin(h); }
    } unpin{handle};
    fn(*inv);
    return TRUE;
}
