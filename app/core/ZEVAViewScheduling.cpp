// The main view's timetable: the one table of its timers' periods, the plan of the next download
// of the security's data from the market's trading hours, the periodic save of the open files,
// and the checks that run around a file's data (values outside the trained range, a trade system
// that cannot train, the file's symbol, the usage record of a new file).
#include "app/core/ZEVAView.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/core/PortfolioDocument.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "foundation/base/EnumNames.h"
#include "foundation/data/PriceDataFile.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "app/core/UsageEvents.h"
#include "foundation/net/UsageReport.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/gui/Dialogs.h"
#include "portfolio/PortfolioMessage.h"

namespace {

// One row of the table that ArmTimer searches by id. The period is in milliseconds, as SetTimer
// takes it, and killFirst stops a running timer of that id before it is set again.
struct TTimerPeriod {
    UINT_PTR id;
    UINT period;
    bool killFirst;
};

// Every view timer with a fixed period; 6 and 34 are handled apart.
constexpr TTimerPeriod kTimerPeriods[] = {
    {9, 500, false},  {12, 250, false}, {13, 75, true},      {14, 50, true},
    {17, 100, false}, {18, 100, false}, {19, 660000, false}, {21, 5000, false},
    {28, 1, false},   {35, 500, false}, {100, 100, false},
};
constexpr UINT_PTR kStopForTasksTimerId = 34;
// A timer of exactly this period is the download that follows a load.
constexpr UINT kAutoDownloadPeriod = 10000;

// Compared with the ratio's absolute value, so it bounds both sides: 0.7 and -0.7 give the
// warning, 0.6 itself does not.
constexpr double kOutOfRangeRatio = 0.6;
constexpr int kMinSwitchEntries = 200;
constexpr int kMovingAverageSystem = 0;
constexpr int kNetworkSystem = 1;
constexpr int kFloatData = 10;

// These delays are in seconds, and ScheduleNextUpdate turns them into milliseconds only at its
// end. The 1210 for a delayed feed is 20 minutes and 10 seconds.
constexpr std::int64_t kRealTimeOverdueDelay = 15;
constexpr std::int64_t kAfterCloseDelay = 10 * 60;
constexpr std::int64_t kLateCloseDelay = 30 * 60;
constexpr std::int64_t kRealTimeExtra = 10;
constexpr std::int64_t kDelayedExtra = 1210;
constexpr std::int64_t kMinUpdateStep = 60;

constexpr const char* kMsgWrongFile = "Incorrect file, stock\nnames do not match.\nLoad Anyway?";
// The first name filled in is the file's present trade system, the second the one offered.
constexpr const char* kMsgSwitchTradeSystem =
    "Insufficient Data Entries to train the\n%s Trade System\n\nThere are however sufficient entries to "
    "train the\n%s Trade System\n\nWould you like to switch your trade system to that one instead?";
// Takes the symbol, then "high" or "low", then "down" or "up", in this order. The s after the
// second placeholder makes the plural.
constexpr const char* kMsgNewHighs =
    "%s is hitting new %ss.\nThis can potentially decrease the accuracy\nof the prediction system, "
    "sometimes substantially.\nTry readjusting the data range in the\n\"Data Processing "
    "Configurations\",\nor consider waiting until the values go\nback %s or use a different security.";
constexpr const char* kMsgNewHighsAdjusted =
    "%s is hitting new %ss.\nThis can potentially decrease the accuracy\nof the prediction system, "
    "sometimes substantially.\nConsider waiting until the values go back %s\nor use a different security.";

} // namespace

// ---- timers --------------------------------------------------------------------------------------------

void CZEVAView::ArmTimer(UINT_PTR id, int period)
{
    if (!GetSafeHwnd()) return;
    if (id == kAutoSaveTimer) {
        // For the auto-save timer -1 stands for the default period; another value is taken as
        // milliseconds.
        const UINT ms = period == -1 ? kAutoSavePeriod : static_cast<UINT>(period);
        m_AutoSaveInterval = CTimeSpan(ms / 1000);
        // IsAutoSaveAllowed measures against this time, so it has to be renewed whenever the timer
        // is set. The interval is cut to whole seconds: 1500 ms counts as 1.
        m_NextAutoSaveTime = CTime(QxNow()) + m_AutoSaveInterval;
        SetTimer(id, ms, nullptr);
        return;
    }
    // Arming this id has no effect here, whatever period is passed.
    if (id == kStopForTasksTimerId) return;
    // For an id in the table the caller's period is ignored; the row's own value is used.
    const auto* fixed = std::find_if(std::begin(kTimerPeriods), std::end(kTimerPeriods),
                                     [id](const TTimerPeriod& t) { return t.id == id; });
    if (fixed != std::end(kTimerPeriods)) {
        if (fixed->killFirst) KillTimer(id);
        SetTimer(id, fixed->period, nullptr);
        return;
    }
    // A period of 0 leaves a timer that is already running as it is; it does not stop it.
    if (period == 0) return;
    SetTimer(id, static_cast<UINT>(period), nullptr);
    if (static_cast<UINT>(period) == kAutoDownloadPeriod) m_bAutoDownloadArmed = 1;
}

// Handles the download and auto-save timers and returns TRUE for them. FALSE tells the caller that
// the id belongs to neither.
BOOL CZEVAView::OnSchedulingTimer(UINT_PTR id)
{
    if (id == kUpdateTimer) {
        // With the flag set the timer fires just once. Otherwise it keeps repeating at its period
        // until ScheduleNextUpdate or another caller stops it.
        if (m_bAutoDownloadArmed) {
            KillTimer(kUpdateTimer);
            m_bAutoDownloadArmed = 0;
        }
        if (IsUpdateDue()) OnDownloadData();
        return TRUE;
    }
    if (id != kAutoSaveTimer) return FALSE;
    // Stopped first so that no second tick arrives during the save. It is armed again below,
    // unless training runs and RequestTask returns something other than 0; AutoSaveFiles also arms
    // it when it ends.
    KillTimer(kAutoSaveTimer);
    CZEVADoc* document = GetDocument();
    if (IsBusy()) {
        // A busy document puts the save off by a whole default period; when something else is
        // busy, the next try comes after kBusyRetryPeriod.
        ArmTimer(kAutoSaveTimer, document && document->IsBusy() ? -1 : static_cast<int>(kBusyRetryPeriod));
        return TRUE;
    }
    const int training = IsAnyTrainingRunning();
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    if (portfolio && !portfolio->GetPortfolioPath().IsEmpty()) {
        // While training the portfolio stays marked, so that the run's end saves it once more.
        if (training) portfolio->SetModified(1);
        portfolio->SaveLatchingAlerts(portfolio->GetPortfolioPath(), 1);
        if (training) portfolio->SetModified(1);
    }
    // The prediction file itself is saved by task 0 once training has paused for it.
    if (!training || RequestTask(ePendingAutoSave) == 0) ArmTimer(kAutoSaveTimer, -1);
    return TRUE;
}

LRESULT CZEVAView::OnTrainPortfolio(WPARAM wParam, LPARAM)
{
    // The same number is also broadcast after deletions; only 1 starts the run.
    if (wParam == 1 && m_pSystemsHandler) m_pSystemsHandler->OnAutoTrainTimer();
    return 0;
}

// ---- the next download ---------------------------------------------------------------------------------

BOOL CZEVAView::IsUpdateDue()
{
    // Tells whether downloads are wanted for the open file at all; it looks at no clock.
    // ScheduleNextUpdate asks before it plans, and the timer asks again before it downloads.
    if (!m_pProgMngr || !m_pProgMngr->m_bKeepDataUpToDate) return FALSE;
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    LONG loggedIn = 0;
    const bool streamed =
        m_bIntradayData && book && SUCCEEDED(book->get_IsDataProviderLoggedIn(1, &loggedIn)) && loggedIn;
    // The data's kind is tested only when no logged-in provider streams intraday bars. A failed
    // query counts as MetaStock data, so in doubt nothing is downloaded.
    if (book && !streamed) {
        LONG special = 0, metaStock = 1;
        book->get_SpecializedData(&special);
        if (FAILED(book->get_IsMetaStockData(&metaStock))) metaStock = 1;
        if (special || metaStock) return FALSE;
    }
    CZEVADoc* document = GetDocument();
    return document && !document->GetPathName().IsEmpty();
}

// Finds the time of the next bar, turns it into a delay from now, adds a margin for the feed and
// sets the download timer. Three sources are tried in turn: the job's expected time, the next bar
// after now, and the next bar after the last stored date.
void CZEVAView::ScheduleNextUpdate(stFetchlinkUpdateParams& job)
{
    // The old plan goes before any of the early returns below, so none of them leaves an outdated
    // timer running.
    KillTimer(kUpdateTimer);
    if (!IsUpdateDue()) return;
    const int type = GetSecurityTypeFromSymbol(job.m_strSymbol);
    const BOOL futuresForex = IsFutureOrForexType(type);
    CMarketTimeFrame frame;
    frame.m_MarketID = GetMarketFromSymbol(job.m_strSymbol);
    frame.m_bFuturesForex = futuresForex;
    // The frame is captured by reference: set its interval and time first, then call this, and the
    // step starts from those values.
    auto nextBar = [&frame, futuresForex] {
        return futuresForex ? StepToNextBarTime(&frame) : GetNextBarTime(&frame);
    };

    const CTime now(QxNow());
    // An expected time that has already passed is dropped. The zero time stands for "not found
    // yet" here and after each step.
    CTime next = job.m_ExpectedTime > now ? job.m_ExpectedTime : CTime();
    if (next.GetTime() == 0) {
        frame.m_BarInterval = job.m_BarInterval;
        frame.m_Time = CTimeEx(now);
        next = nextBar();
    }
    // An interval of 0 would never move on: at least a minute.
    const CTimeSpan updateInterval(
        std::max<std::int64_t>(std::int64_t{m_nDataUpdateMinutes} * 60, kMinUpdateStep));
    if (next.GetTime() == 0) {
        ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
        LONGLONG last = 0;
        if (!book || FAILED(book->get_LastDate(&last)) || last == 0) return;
        // Counting from the last stored date can give a bar that lies in the past, which the
        // branches for a negative delay deal with.
        frame.m_BarInterval = updateInterval;
        frame.m_Time = CTimeEx(CTime(last));
        next = nextBar();
    }
    std::int64_t delay = next.GetTime() - now.GetTime();
    LONG realTime = 0;
    if (m_bIntradayData)
        if (ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr)
            book->get_IsRealTimeData(&realTime);
    if (delay < 0) {
        if (m_bIntradayData && realTime == 1) {
            delay = kRealTimeOverdueDelay;
        } else if (updateInterval.GetTotalSeconds() == CMarketTimeFrame::kDailyInterval) {
            frame.m_Time = CTimeEx(CTime());
            // With a close at 16:00, at 15:00 the delay is 3600 + 600 = 4200 seconds. At 17:00 it
            // is -3600 + 600 = -3000, so the next line replaces it with 1800.
            delay = GetTradingDayClose(&frame).GetTime() - now.GetTime() + kAfterCloseDelay;
            if (delay < 0) delay = kLateCloseDelay;
        } else {
            frame.m_BarInterval = updateInterval;
            // Steps on until the bar is no longer past. With a 300 second interval and a frame
            // that does not advance, -700 becomes -400, -100 and then 200.
            while (delay < 0) {
                frame.m_Time = CTimeEx(next);
                const CTime stepped = nextBar();
                // The frame must move on, or the delay never turns positive.
                next = stepped > next ? stepped : next + updateInterval;
                delay = next.GetTime() - now.GetTime();
            }
        }
    } else if (m_bIntradayData) {
        // The feed needs a moment to deliver the bar; a delayed feed its whole delay.
        delay += realTime == 1 ? kRealTimeExtra : kDelayedExtra;
    }
    // The product is 64 bits wide and is capped before the cast to UINT, so a far-off bar cannot
    // wrap round to a short period.
    const std::int64_t ms = std::min<std::int64_t>(delay * 1000, USER_TIMER_MAXIMUM);
    if (ms == 0) return;
    SetTimer(kUpdateTimer, static_cast<UINT>(ms), nullptr);
    // A real-time bar due right now gets 0 + 10 seconds, exactly 10000 ms, and so becomes a
    // one-time download too.
    if (ms == kAutoDownloadPeriod) m_bAutoDownloadArmed = 1;
}

// ---- auto-save -----------------------------------------------------------------------------------------

BOOL CZEVAView::IsAutoSaveAllowed()
{
    const double minutes =
        static_cast<double>((m_NextAutoSaveTime - CTime(QxNow())).GetTotalSeconds()) / 60.0;
    // With 3 minutes left the answer is no. At half a minute or less, beyond 5 minutes, or once
    // the time has passed, the tests below decide.
    if (minutes > 0.5 && minutes <= 5.0) return FALSE; // one is coming soon anyway
    if (m_pSystemsHandler && m_pSystemsHandler->IsAutoTrainDueWithin(3.0)) return TRUE;
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    return !portfolio || portfolio->CountCycling() <= 1;
}

// Writes the prediction file only while training is active and the document has a path, but arms
// the next auto-save in either case, so the cycle goes on.
void CZEVAView::AutoSaveFiles()
{
    CZEVADoc* document = GetDocument();
    if (document && !document->GetPathName().IsEmpty() && m_pSystemsHandler &&
        m_pSystemsHandler->IsTrainingActive(1)) {
        document->SaveToCurrentPath();
        // Set after the save, so the document counts as changed whatever the save did to the flag.
        document->SetModifiedFlag(TRUE);
    }
    ArmTimer(kAutoSaveTimer, -1);
}

// ---- checks around the file's data ---------------------------------------------------------------------

int CZEVAView::CheckDataRange(LONG& success)
{
    // Stays 0 without a ticker book; otherwise it carries what GetCenteredRatio reports. The
    // return value is separate: 1 only when the training period was adjusted.
    success = 0;
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    double ratio = 0;
    if (!book || FAILED(book->GetCenteredRatio(&ratio, &success)) || success != 1) return 0;
    const CString symbol = m_pCOMContainer->GetSymbol();
    LONG adjusted = 0;
    const char* text = nullptr;
    if (!m_pProgMngr || !m_pProgMngr->m_bAutoAdjustData) {
        if (std::fabs(ratio) > kOutOfRangeRatio) text = kMsgNewHighs;
    } else {
        int period = 0;
        LONG selected = 0;
        book->AutoSelectTrainingPeriod(&ratio, &period, &adjusted, 1, &selected);
        // The ratio was passed by address, so this tests the value as the selection left it: the
        // warning is for data still out of range after the adjustment.
        if (selected == 1 && adjusted == 1 && std::fabs(ratio) > kOutOfRangeRatio)
            text = kMsgNewHighsAdjusted;
    }
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    if (text && !m_bCreatingFile && portfolio) {
        TPortfolioMessage message;
        // A ratio of 0.7 reads "hitting new highs" and "go back down"; -0.7 reads "lows" and "up".
        message.Text.Format(text, symbol.GetString(), ratio > 0 ? "high" : "low", ratio > 0 ? "down" : "up");
        message.RememberName = "DataOutOfRange";
        if (CZEVADoc* document = GetDocument()) message.PredictionFile = document->GetPathName();
        message.Symbol = symbol;
        // During training the message is marked for the log only.
        message.LogOnly = m_pSystemsHandler ? m_pSystemsHandler->IsTrainingActive(1) : 0;
        message.ShowPolicy = 1;
        portfolio->ShowInvestmentMessage(&message);
    }
    return adjusted == 1 ? 1 : 0;
}

// Returns TRUE only when the user agreed and the new trade system was created. Every other way out
// leaves the document's system and its modified flag alone.
BOOL CZEVAView::OfferTradeSystemSwitch()
{
    CZEVADoc* document = GetDocument();
    if (!document || document->GetTradeSystemType() != kMovingAverageSystem || !m_pCOMContainer) return FALSE;
    CString dataFile;
    m_pCOMContainer->GetDataFileLoc(dataFile);
    int entries = 0;
    try {
        CPriceDataFile data;
        if (data.Load(nullptr, kFloatData, dataFile, m_pCOMContainer->GetSymbol(), 0))
            entries = data.GetEntries();
    } catch (...) {
        return FALSE; // a failed load changes nothing
    }
    // A load that returns false leaves entries at 0 and ends here as well. 199 entries are too
    // few, 200 bring the question.
    if (entries < kMinSwitchEntries) return FALSE;
    CString question;
    question.Format(kMsgSwitchTradeSystem, GetTradeSystemTypeName(kMovingAverageSystem, "").GetString(),
                    GetTradeSystemTypeName(kNetworkSystem, "").GetString());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
    if (!document->CreateTradeSystem(kNetworkSystem, 0, 1)) return FALSE;
    document->SetModifiedFlag(TRUE);
    return TRUE;
}

// TRUE means the symbols match, and answer is then left untouched. On FALSE the caller must read
// answer, since the user may have chosen to load anyway.
BOOL CZEVAView::ConfirmFileSymbol(const CString& securitySymbol, const CString& fileSymbol, int& answer)
{
    CString security = securitySymbol, file = fileSymbol;
    security.MakeLower();
    file.MakeLower();
    // The file's symbol need only occur within the security's, in any case: "abc" matches "ABC.X",
    // but a file symbol "ABC.X" does not match the security "ABC".
    if (security.Find(file) >= 0) return TRUE;
    answer = AfxMessageBox(kMsgWrongFile, MB_YESNO | MB_ICONQUESTION);
    return FALSE;
}

void CZEVAView::RecordNewFileCreated(const CString& text, const CString& settings)
{
    // Captures the parameters by reference, so it may run only while this method has not returned.
    auto fill = [&](TFeedbackInfo& info) {
        info.m_strEvent = text;
        // The text "A" with the settings "B" is recorded as "A,B"; empty settings add no comma.
        if (!settings.IsEmpty()) info.m_strEvent += "," + settings;
        if (CZEVAApp* app = GetZEVAApp()) info.m_strVersion = TrimVersionGroups(app->m_strVersion);
        if (ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr) {
            int provider = 0;
            // The result is not tested: the provider stays 0 if the call writes nothing.
            book->get_DataProvider(&provider);
            info.m_nDataProvider = provider;
        }
        info.m_bIi = m_bIntradayData;
        info.m_nIi = m_bIntradayData ? m_nIntradayMinutes : 0;
    };
    ReportUsageEvent(m_pProgMngr, fill, "New File Created: ");
}
