/*
 * Fetches one security's data on a worker thread and blends it into a final score from -0.99 to
 * 0.99. StartRetrieval resets the flags and starts the thread, whose Run gets a quote, downloads
 * pages or works again with the same day's figures, and scores the rating change or the earnings
 * surprise. CalcFinalScore mixes that score with the overall analysis and sets NeedMore, on which
 * Run takes in further pages and blends again. The atomic flags link the worker to its owner; the
 * other fields have no lock, so leave them alone while Busy is 1. Every return from Run goes
 * through Finish.
 */
#include "servers/zevatools/web/StockRatingInfo.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/NumberFormat.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/time/MarketTimeFrame.h"
#include "interfaces/IFetchlink.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"

namespace {

// Indexed by eRatingChangeType, so the order must follow the enum. GetRatingChangeType reads the
// same words back.
constexpr const char* kTypeNames[RATING_TYPE_COUNT] = {"Upgrade", "Downgrade", "Coverage Initiated",
                                                       "Coverage Dropped", "Price Target Changed"};
constexpr SHORT kWebQuoteProvider = 2;
// How often a stop is raised again while the destructor waits: a page that starts after the
// first request would otherwise clear it.
constexpr DWORD kStopRepeatMs = 20;

int Sign(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

double Clamp(double v, double low, double high)
{
    return std::min(std::max(v, low), high);
}

// (value - base) / base, or value / 0.05 when the base is 0.
double RelativeTo(double value, double base)
{
    // With a base of 0 the value is measured in steps of five cents: 0.05 gives 1, the same as a
    // doubling of a nonzero base.
    return base != 0 ? (value - base) / base : value / 0.05;
}

// CTime splits both times in local time, so the day turns at local midnight and not 24 hours after
// the first time.
bool SameCalendarDay(__time64_t a, __time64_t b)
{
    const CTime x(a), y(b);
    return x.GetYear() == y.GetYear() && x.GetMonth() == y.GetMonth() && x.GetDay() == y.GetDay();
}

} // namespace

CString GetRatingChangeTypeName(int type)
{
    return type >= 0 && type < RATING_TYPE_COUNT ? CString(kTypeNames[type]) : CString("~~~~");
}

int GetRatingChangeType(const CString& name)
{
    for (int i = 0; i < RATING_TYPE_COUNT; ++i)
        if (name.CompareNoCase(kTypeNames[i]) == 0) return i;
    return -1;
}

int GetRatingPosition(const TRatingScale& scale, const CString& rating)
{
    const auto find = [&](const CString& text) {
        for (int i = 0; i < scale.Count(); ++i)
            if (scale.Ratings[i].CompareNoCase(text) == 0) return i;
        return -1;
    };
    int position = find(rating);
    if (position < 0 && rating == "Neutral") position = find("Hold");
    // A word that was not found leaves -1 here and becomes 0, so it ranks like the best rating.
    return std::max(position, 0);
}

CStockRatingInfo::CStockRatingInfo()
{
    SetScoreThresholds();
}

// The thread object outlives its thread because auto-delete is off, so the handle can still be
// waited on after the worker has ended. The buffer goes last, when no worker can be using it.
CStockRatingInfo::~CStockRatingInfo()
{
    if (m_pThread) {
        const HANDLE thread = m_pThread->m_hThread;
        while (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0) {
            RequestStop();
            WaitForSingleObject(thread, kStopRepeatMs);
        }
        delete m_pThread;
        m_pThread = nullptr;
    }
    delete[] m_pBuffer;
}

void CStockRatingInfo::SetScoreThresholds(double upper, double lower, double neutralBand, double margin,
                                          double gapThreshold, double changeThreshold)
{
    UpperThreshold = upper;
    LowerThreshold = lower;
    NeutralBand = neutralBand;
    Margin = margin;
    GapThreshold = gapThreshold;
    ChangeThreshold = changeThreshold;
    UpdateRanges();
}

// Run this after any change to the threshold fields, since the ranges are copies. The defaults
// give a neutral range of -0.4 to 0.4, an opportunity range of -0.55 to 0.6 and, drawn in by the
// margin at both ends, an acceptance range of -0.5 to 0.55.
void CStockRatingInfo::UpdateRanges()
{
    NeutralRange.SetRange(-NeutralBand, NeutralBand);
    OpportunityRange.SetRange(LowerThreshold, UpperThreshold);
    AcceptanceRange.SetRange(LowerThreshold + Margin, UpperThreshold - Margin);
    for (TRange<double>* r : {&NeutralRange, &OpportunityRange, &AcceptanceRange})
        r->m_Scale = 1.0;
}

void CStockRatingInfo::SetContainerAndProxy(CCOMContainer* container, const TProxySettings& proxy)
{
    Container = container;
    Analysis.SetProxySettings(proxy);
}

void CStockRatingInfo::ClassifySurprise()
{
    SurpriseClass = ReportedEPS > ConsensusEstimate
                        ? SURPRISE_POSITIVE
                        : (ReportedEPS == ConsensusEstimate ? SURPRISE_INLINE : SURPRISE_NEGATIVE);
}

// NeedMore holds the verdict of the latest CalcFinalScore, so the answer can switch between the
// two scores when that runs again.
double CStockRatingInfo::GetAnalysisScore() const
{
    return NeedMore ? Analysis.GetOverallScore() / 3 : Analysis.KeyStatisticsScore;
}

bool CStockRatingInfo::IsSameRating(const CStockRatingInfo& o) const
{
    return Symbol == o.Symbol && Broker == o.Broker && OldRating == o.OldRating && NewRating == o.NewRating &&
           PriceTarget.m_Min == o.PriceTarget.m_Min && PriceTarget.m_Max == o.PriceTarget.m_Max &&
           Type == o.Type && SurpriseClass == o.SurpriseClass;
}

// The first scale with the broker's name wins, compared without case. The result points into the
// caller's array, which has to stay alive and unchanged for the whole run.
const TRatingScale* CStockRatingInfo::FindScale() const
{
    for (int i = 0; Scales && i < ScaleCount; ++i)
        if (Scales[i].Name.CompareNoCase(Broker) == 0) return &Scales[i];
    return nullptr;
}

// Grades the broker's move or rating, averages it with the 52-week term and then applies the price
// target. With neither a usable scale nor a target the score is 0, which makes CalcFinalScore turn
// to the earnings score.
double CStockRatingInfo::CalcRatingScore()
{
    double score = 0;
    // A scale without ratings grades nothing: it counts as a broker not found.
    const TRatingScale* scale = FindScale();
    if (scale && scale->Count() > 0) {
        const int n = scale->Count();
        if (Type == RATING_UPGRADE || Type == RATING_DOWNGRADE) {
            // Best is position 0, so an upgrade gives a positive x. Moves of -0.33 to 0.33 of the
            // scale spread over -1 to 1: one step up among 5 ratings is x = 0.2 and scores about
            // 0.61, two steps are 0.4 and hit the limit of 1.
            const double x = static_cast<double>(GetRatingPosition(*scale, OldRating) -
                                                 GetRatingPosition(*scale, NewRating)) /
                             n;
            score = (x + 0.33) / 0.66 * 2 - 1;
        } else if (!NewRating.IsEmpty()) {
            // The position is counted from the worst end, so that the best word lands on n - 1,
            // the end that stands for 1.
            score = LinearInterpolate(n - GetRatingPosition(*scale, NewRating) - 1, 0, n - 1, -1, 1);
        }
        score = (Clamp(score, -1, 1) + Analysis.Week52RangeTerm) / 2;
    }
    if (PriceTarget.m_Min != 0) {
        const double d = PriceTarget.m_Max - PriceTarget.m_Min;
        // The nearer the price is to the lower target, the higher the term: for a target of 40 to
        // 60 and a last price of 45 it is 0.33 - 5 / 20 * 0.66 = 0.165. A single target has no
        // width to divide by and gets a fixed 0.33.
        const double c =
            d == 0 ? 0.33 : Clamp(0.33 - (Quote.Last - PriceTarget.m_Min) / d * 0.66, -0.33, 0.33);
        score = Sign(score) == Sign(c) ? score + c : score - c;
    }
    RatingScore = Clamp(score, -1, 1);
    return RatingScore;
}

double CStockRatingInfo::CalcEarningsScore()
{
    // Cleared first, so that an early return leaves 0 and not the score of an earlier run.
    EarningsScore = 0;
    const double floatShares = Analysis.FloatShares;
    // Without a float the per-share figures do not exist: no earnings score.
    if (!Analysis.QuarterlyValid || !Analysis.FloatSharesValid || floatShares == 0) return EarningsScore;
    const double b = Analysis.QtrNetIncome[0] / floatShares;
    const double c = Analysis.QtrNetIncome[3] / floatShares;
    // A quarter of the annual figure, to make it comparable with the reported quarter.
    const double g = Analysis.AnnualNetIncome[1] / floatShares * 0.25;
    LatestQtrPerFloat = b;
    OldestQtrPerFloat = c;
    const double surpriseTerm = ConsensusEstimate != 0 ? 2 * Surprise / ConsensusEstimate : Surprise / 0.01;
    // Each comparison is full at a difference of 25 percent: 0.55 reported against 0.50 gives 4 *
    // 0.1 = 0.4. The clamp on each term keeps one extreme figure from drowning the rest.
    const double sum = Clamp(4 * RelativeTo(ReportedEPS, b), -1, 1) +
                       Clamp(4 * RelativeTo(ReportedEPS, c), -1, 1) +
                       Clamp(4 * RelativeTo(ReportedEPS, g), -1, 1) + Clamp(surpriseTerm, -1, 1) +
                       Clamp(0.5 * Sign(ReportedEPS), -1, 1) + Clamp(Analysis.IncomeScore, -1, 1);
    // The six terms can reach 5.5 because the sign term stops at 0.5, so the quotient still needs
    // its clamp.
    EarningsScore = Clamp(sum / 5, -1, 1);
    return EarningsScore;
}

double CStockRatingInfo::CalcFinalScore()
{
    const double a = Analysis.GetOverallScore();
    OverallScore = a;
    // The analysis weighs twice as much as the event: a rating score of 0.6 with an analysis of
    // 0.3 gives (0.6 + 0.6) / 3 = 0.4.
    double f = RatingScore != 0 ? (RatingScore + 2 * a) / 3 : (2 * a + EarningsScore) / 3;

    const CTime now = CTime::GetCurrentTime();
    const CTime open = GetTradingDayOpen(nullptr);
    // The opening price and the net change count only when the quote is later than the open; an
    // older quote would describe another session.
    if (now > open && Quote.QuoteTime.Get().GetTime() > open) {
        // The previous close, worked back from the last price and the net change.
        const double p = static_cast<double>(Quote.Last) - Quote.NetChange;
        const double gap = Quote.Open - p;
        if (p != 0) {
            // A gap that already went the way of the score lessens it, from a factor of 0.9 at the
            // threshold to 0.7 at three times that. With 0.025, a gap of 5 percent is halfway and
            // gives 0.8.
            const double g = std::fabs(gap / p);
            if (g >= GapThreshold && Sign(gap) == Sign(f))
                f *= InterpolateLinear(g, GapThreshold, 3 * GapThreshold, 0.9, 0.7);
        }
        const double r = p != 0 ? Quote.NetChange / p : 0;
        const double t = ChangeThreshold;
        if (std::fabs(r) >= t && Sign(r) == Sign(f)) {
            f *= InterpolateLinear(std::fabs(r), t, 3 * t, 0.9, 0.7);
        } else if (r >= t && Sign(r) != Sign(f)) {
            f *= InterpolateLinear(std::fabs(r), t, 3 * t, 0.85, 0.6);
        }
    }

    // A score outside the acceptance range is strong enough to call for more pages before it
    // stands.
    NeedMore = AcceptanceRange.IsInRange(f) ? 0 : 1;
    // A neutral analysis does not support a strong score, so it is drawn back to the edge instead
    // of being looked into further. With the defaults, a rating score of 1 and an analysis of 0.38
    // give 0.587, which becomes 0.55.
    if (NeedMore && NeutralRange.IsInRange(a)) {
        NeedMore = 0;
        f = f >= 0 ? AcceptanceRange.m_Max : AcceptanceRange.m_Min;
    }
    FinalScore = Clamp(f, -0.99, 0.99);
    return FinalScore;
}

int CStockRatingInfo::CalcSupportResistance()
{
    return Levels.Compute(Quote) ? 1 : 0;
}

int CStockRatingInfo::RetrieveFetchlinkQuote()
{
    QuoteBeforeClose = CTime::GetCurrentTime() <= GetTradingDayClose(nullptr) ? 1 : 0;
    Quote.Symbol = Symbol;
    // Declared before the interface pointer so that it is destroyed after it: the interface must
    // be released while COM is still initialised.
    CCoInitializer com(COINIT_MULTITHREADED);
    ComPtr<IFetchlink> fetchlink;
    if (FAILED(CreateServerInstance(CLSID_Fetchlink, IID_IFetchlink,
                                    reinterpret_cast<void**>(fetchlink.GetAddressOf()), "Fetchlink.dll",
                                    "\"Fetchlink\"", &com)) ||
        !fetchlink)
        return 0;
    // The server fills a copy, so a failed request leaves the present quote as it was. Run ignores
    // the result and carries on with the analysis' quote.
    TFinancialQuote copy = Quote;
    if (fetchlink->GetQuote(kWebQuoteProvider, Connection, &copy) != S_OK) {
        Levels.Clear();
        return 0;
    }
    Quote = copy;
    CalcSupportResistance();
    return 1;
}

void CStockRatingInfo::StartRetrieval(stConnectionParams* connection, HWND notify, const TRatingScale* scales,
                                      int scaleCount, const TRetracementFactors* factors)
{
    if (Busy.load()) return;
    // The last run has ended; its thread object goes before the next one starts.
    Join();
    // All of the worker's inputs and flags are set before the thread exists, so it can read them
    // without a lock.
    Busy = 1;
    Stop = 0;
    Done = 0;
    Analysis.WebRequest.m_bStop = 0;
    Connection = connection;
    NotifyWnd = notify;
    Scales = scales;
    ScaleCount = scales ? scaleCount : 0;
    Mode = scales ? 0 : 1;
    Levels.Factors = factors;
    m_pThread = BeginThreadWithAffinity(ThreadProc, this, THREAD_PRIORITY_NORMAL, TRUE);
    if (!m_pThread) {
        // Reported like any other failure: Busy drops and the window still gets its message.
        Finish(0, true);
        return;
    }
    // Must be off before the thread runs on; otherwise the object could delete itself at the end
    // while Join and the destructor still hold it.
    m_pThread->m_bAutoDelete = FALSE;
    ResumeThreadObject(m_pThread);
}

// Two stops are needed: the flag ends Run at its next check, and the request's own stop breaks off
// a transfer in progress.
void CStockRatingInfo::RequestStop()
{
    Stop = 1;
    Analysis.WebRequest.Stop();
}

void CStockRatingInfo::Join()
{
    if (!m_pThread) return;
    WaitForSingleObject(m_pThread->m_hThread, INFINITE);
    delete m_pThread;
    m_pThread = nullptr;
}

UINT CStockRatingInfo::ThreadProc(LPVOID param)
{
    auto* self = static_cast<CStockRatingInfo*>(param);
    InstallExceptionTranslator(
        self->Mode == 0 ? "ZEVATools.dll (Brokerage Ratings Analysis: Retrieve Stock Rating Information)"
                        : "ZEVATools.dll (Earnings Analysis: Retrieve Stock Rating Information)");
    try {
        self->Run();
    } catch (...) {
        // An exception still ends in Finish, or Busy would stay 1 and block later starts.
        self->Finish(0, !self->Stopped());
    }
    return 0;
}

void CStockRatingInfo::Finish(int success, bool post)
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_nBufferSize = 0;
    // Copied before Busy drops, because the owner may set up the record anew from then on. Success
    // is stored before Done, so whoever sees Done reads the matching result.
    const HWND notify = NotifyWnd;
    const int id = MessageId;
    Success = success;
    Done = 1;
    Busy = 0;
    if (post && notify) ::PostMessage(notify, UM_RATINGINFODONE, static_cast<WPARAM>(id), success);
}

int CStockRatingInfo::Run()
{
    Analysis.Symbol = Symbol;
    Analysis.Quote.Symbol = Symbol;
    if (Stopped()) return Finish(0, false), 0;

    int quoted = Analysis.RetrieveQuote(Connection, Container);
    if (!quoted && !Stopped()) {
        CString symbol = Symbol;
        // On a result of 2 the symbol is taken over as the check left it, in all three places that
        // hold it, and the quote is tried once more.
        if (CheckTickerSymbolOnline(symbol, &Analysis.ProxySettings, FALSE, nullptr) == 2) {
            Symbol = symbol;
            Analysis.Symbol = symbol;
            Analysis.Quote.Symbol = symbol;
            quoted = Analysis.RetrieveQuote(Connection, Container);
        }
    }
    if (Stopped()) return Finish(0, false), 0;
    if (!quoted) {
        Analysis.ClearValues();
        FinalScore = RatingScore = EarningsScore = 0;
        Finish(0, true);
        return 0;
    }
    // The analysis' quote stands until the retrieval server gives its own.
    Quote = Analysis.Quote;

    const __time64_t now = CTime::GetCurrentTime().GetTime();
    // A second run on the same day scores the figures already held in Analysis and loads no pages.
    const bool fresh = LastDownload == 0 || !SameCalendarDay(LastDownload, now);
    if (!m_pBuffer) {
        // One zeroed byte more than the size that is passed on. The page readers get the pointer's
        // address, so Finish frees whatever buffer it points to by then.
        m_pBuffer = new BYTE[kStockAnalysisPageBytes + 1]();
        m_nBufferSize = kStockAnalysisPageBytes;
    }
    if (Stopped()) return Finish(0, false), 0;

    double sum = 0;
    int count = 0;
    int received = 0;
    if (fresh) {
        RetrieveFetchlinkQuote();
        // The date is stored only on success, so a failed download is tried again in full on the
        // next run.
        if (Analysis.RetrieveKeyStatistics(&m_pBuffer, &m_nBufferSize, &received, &sum, &count))
            LastDownload = now;
        // The earnings score needs these statements at once; for a rating they wait until NeedMore
        // asks for them.
        if (Mode == 1) Analysis.RetrieveIncomeStatements(&m_pBuffer, &m_nBufferSize, &received, &sum, &count);
    } else {
        Analysis.AnalyzeKeyStatistics(&sum, &count);
        Analysis.AnalyzeIncomeStatements(&sum, &count);
        Analysis.EstimateDayVolume();
    }
    if (Stopped()) return Finish(0, false), 0;

    if (Mode == 0) {
        CalcRatingScore();
    } else {
        CalcEarningsScore();
    }
    CalcFinalScore();

    if (NeedMore) {
        if (fresh) {
            Analysis.RetrieveCompetitors(&m_pBuffer, &m_nBufferSize, &received, &sum, &count);
            if (Mode == 0)
                Analysis.RetrieveIncomeStatements(&m_pBuffer, &m_nBufferSize, &received, &sum, &count);
            Analysis.RetrieveAnalystOpinion(&m_pBuffer, &m_nBufferSize, &received, &sum, &count);
        } else {
            Analysis.AnalyzeCompetitors(&sum, &count);
            if (Mode == 0) Analysis.AnalyzeIncomeStatements(&sum, &count);
            Analysis.AnalyzeAnalystOpinion(&sum, &count);
        }
        if (Stopped()) return Finish(0, false), 0;
        MeanOfTerms = count != 0 ? sum / count : 0;
        // The event's own score stays; only the analysis part has changed. This call may also set
        // NeedMore back to 0.
        CalcFinalScore();
    }
    Finish(1, true);
    return 1;
}
