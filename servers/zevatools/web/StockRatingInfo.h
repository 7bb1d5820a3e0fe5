// CStockRatingInfo: one event of the rating tools (a broker's rating change, or a reported
// earnings surprise) with the security's fundamentals, its latest quote and the scores that blend
// them. Each record fetches its data on a worker thread of its own and posts UM_RATINGINFODONE to
// the tool window when it is done.
#pragma once

#include <atomic>
#include <vector>

#include "foundation/analysis/StockAnalysis.h"
#include "foundation/market/TFinancialQuote.h"
#include "interfaces/TProxySettings.h"
#include "interfaces/TRange.h"
#include "platform/core/String.h"
#include "platform/core/Thread.h"
#include "platform/core/Time.h"
#include "portfolio/Investment.h"

class CCOMContainer;

// Rating-change types; the index of the tools' per-type flags and sections.
enum eRatingChangeType : int {
    RATING_UPGRADE = 0,
    RATING_DOWNGRADE = 1,
    RATING_COVERAGE_INITIATED = 2,
    RATING_COVERAGE_DROPPED = 3,
    RATING_PRICE_TARGET_CHANGED = 4,
    RATING_TYPE_COUNT = 5
};

// "Upgrade" … "Price Target Changed"; "~~~~" for any other value.
CString GetRatingChangeTypeName(int type);
// The type of a name, compared without case; -1 for an unknown name.
int GetRatingChangeType(const CString& name);

// One broker's rating words, best first, under the broker's name as the ratings site writes it.
struct TRatingScale {
    CString Name;
    std::vector<CString> Ratings;
    int Count() const { return static_cast<int>(Ratings.size()); }
};

// The position of a rating in the scale (0 for the best): the first word equal to it without
// case; "Neutral" (exact case) that the scale lacks is looked up as "Hold"; anything else that the
// scale lacks is 0.
int GetRatingPosition(const TRatingScale& scale, const CString& rating);

// Surprise classes of an earnings event.
enum eSurpriseClass : int { SURPRISE_POSITIVE = 0, SURPRISE_INLINE = 1, SURPRISE_NEGATIVE = 2 };

class CStockRatingInfo {
public:
    CStockRatingInfo();
    // Stops a running retrieval (its page transfer included) and waits for the worker to end.
    ~CStockRatingInfo();
    CStockRatingInfo(const CStockRatingInfo&) = delete;
    CStockRatingInfo& operator=(const CStockRatingInfo&) = delete;

    // The defaults 0.6, -0.55, 0.4, 0.05, 0.025 and 0.02, and the ranges derived from them.
    void SetScoreThresholds(double upper = 0.6, double lower = -0.55, double neutralBand = 0.4,
                            double margin = 0.05, double gapThreshold = 0.025, double changeThreshold = 0.02);
    void UpdateRanges();
    void SetContainerAndProxy(CCOMContainer* container, const TProxySettings& proxy);
    void ClassifySurprise();
    // The key-statistics score, or the overall analysis score / 3 once more pages were needed.
    double GetAnalysisScore() const;
    // The same event: symbol, broker, ratings (exact case), target bounds, type and surprise class.
    bool IsSameRating(const CStockRatingInfo& other) const;

    // Ignored while busy. No scales: an earnings event. The factor table is the retracement
    // points (Levels.Factors). The worker posts UM_RATINGINFODONE (MessageId, 1 or 0) to notify.
    void StartRetrieval(stConnectionParams* connection, HWND notify, const TRatingScale* scales,
                        int scaleCount, const TRetracementFactors* factors);
    // Asks a running retrieval to end; it ends without a message.
    void RequestStop();
    // Waits for the worker of the last start to end.
    void Join();
    bool IsBusy() const { return Busy.load() != 0; }

    // The scores; each leaves its result in the record and returns it.
    double CalcRatingScore();
    double CalcEarningsScore();
    double CalcFinalScore();
    // The levels around the last price from the day's range; 1 when they changed.
    int CalcSupportResistance();
    // The quote from the retrieval server (data provider 2); 1 on success.
    int RetrieveFetchlinkQuote();

    // The worker's steps, on the calling thread; the result is the success flag.
    int Run();

    // ---- the event -----------------------------------------------------------------------------
    CString ToolText;
    CString Symbol;
    CString Broker;
    CString OldRating;
    CString NewRating;
    CString Company;
    // Lower and upper price target; both 0 without a target.
    TRange<double> PriceTarget;
    CStockAnalysis Analysis;
    TFinancialQuote Quote;
    // The fetch of the quote happened before today's close.
    int QuoteBeforeClose = 0;
    // Levels above the last price are the short entry levels, those below the long ones.
    TSupportResistance Levels;

    double FinalScore = 0;
    double RatingScore = 0;
    double EarningsScore = 0;
    // Earnings figures.
    double ConsensusEstimate = 0;
    double ReportedEPS = 0;
    double Surprise = 0;
    double LatestQtrPerFloat = 0;
    double OldestQtrPerFloat = 0;
    double OverallScore = 0;
    double MeanOfTerms = 0;
    // The report date of a free earnings line; 0 when none.
    __time64_t ReportDate = 0;

    int Type = -1;
    std::atomic<int> Done{0};
    std::atomic<int> Success{0};
    int SurpriseClass = -1;
    void* ToolPointer = nullptr;
    int ToolValue = 0;

    double UpperThreshold = 0.6;
    double LowerThreshold = -0.55;
    double NeutralBand = 0.4;
    double Margin = 0.05;
    double GapThreshold = 0.025;
    double ChangeThreshold = 0.02;

    int MessageId = -1;
    stConnectionParams* Connection = nullptr;
    // A window that is gone makes the post fail, which is harmless.
    HWND NotifyWnd = nullptr;
    const TRatingScale* Scales = nullptr;
    int ScaleCount = 0;
    // The time of the last page download; 0 when never.
    __time64_t LastDownload = 0;
    CCOMContainer* Container = nullptr;

    std::atomic<int> Busy{0};
    std::atomic<int> Stop{0};
    int NeedMore = 0;
    // 1 for an earnings event (no broker scales).
    int Mode = 0;

    TRange<double> NeutralRange;
    TRange<double> OpportunityRange;
    TRange<double> AcceptanceRange;

private:
    static UINT ThreadProc(LPVOID param);
    bool Stopped() const { return Stop.load() != 0; }
    const TRatingScale* FindScale() const;
    void Finish(int success, bool post);

    BYTE* m_pBuffer = nullptr;
    int m_nBufferSize = 0;
    CWinThread* m_pThread = nullptr;
};
