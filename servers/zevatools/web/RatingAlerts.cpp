/*
 * Picks the symbols worth an alert out of the tool's finished records, words the message and shows
 * it in a box on a thread of its own, so the tool's window keeps running. BuildRatingAlerts does
 * the choosing and calls ShowRatingAlert, which may first ask the main view to switch to the tool
 * and then starts the thread. Two process-wide atomics tie the threads together: one lets a single
 * box show at a time, the other counts alert threads. A separate path mails a short report after a
 * crashed background task.
 */
#include "servers/zevatools/web/RatingAlerts.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "foundation/net/MapiMail.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/WinMessages.h"
#include "servers/zevatools/host/ToolFactories.h"
#include "uilib/QXMessageBox.h"

namespace {

// Both limits are inclusive and not symmetric: a score of 0.6 counts as long and -0.55 as short,
// while 0.55 gives no alert.
constexpr double kLongThreshold = 0.6;
constexpr double kShortThreshold = -0.55;
constexpr UINT kAlertStyle = 0x1001000;
constexpr int kAlertCountdown = 300;

// The placeholders are filled by position, so the order and number of the arguments in
// FormatPortfolioAlert and FormatOpportunity must change together with these texts.
constexpr const char* kBrokeragePortfolio = "%s\n%s received %srecent brokerage rating%s\nthat could greatly "
                                            "effect %s current value.    \nThis should be "
                                            "looked at closer to help\nprotect your assets";
constexpr const char* kBrokerageLong = "%s\n%s received %srecent brokerage rating%s\nthat %s favorable "
                                       "towards a long position\nand should be looked at "
                                       "further as %spotential    \ninvestment %s";
constexpr const char* kBrokerageShort = "%s\n%s received %srecent brokerage rating%s\nthat %s favorable "
                                        "towards a short position\nand should be looked "
                                        "at further as %spotential    \ninvestment %s";
constexpr const char* kEarningsPortfolio = "%s\n%s announced recent earnings that\ncould greatly effect %s "
                                           "current value.    \nThis should be looked at "
                                           "closer to help\nprotect your assets";
constexpr const char* kEarningsLong = "%s\n%s announced recent earnings that are\nfavorable towards a long "
                                      "position and\nshould be looked at further "
                                      "as %spotential    \ninvestment %s";
constexpr const char* kEarningsShort = "%s\n%s announced recent earnings that are\nfavorable towards a short "
                                       "position and\nshould be looked at further "
                                       "as %spotential    \ninvestment %s";

std::atomic<bool> g_AlertShown{false};
std::atomic<int> g_RunningAlerts{0};

struct Words {
    CString list, verb, article, plural, pronoun, isAre, noun;
};

// Picks singular or plural words by the number of symbols. The article carries its own trailing
// blank, so "a recent brokerage rating" and "recent brokerage ratings" come from the same format
// text.
Words WordsFor(const std::vector<CString>& symbols)
{
    const bool one = symbols.size() == 1;
    return {JoinAlertSymbols(symbols),
            one ? "has" : "have",
            one ? "a " : "",
            one ? "" : "s",
            one ? "it's" : "their",
            one ? "is" : "are",
            one ? "opportunity" : "opportunities"};
}

CString FormatOpportunity(int kind, const std::vector<CString>& symbols, bool isLong)
{
    if (symbols.empty()) return CString();
    const Words w = WordsFor(symbols);
    CString text;
    if (kind == RATING_TOOL_EARNINGS) {
        text.Format(isLong ? kEarningsLong : kEarningsShort, w.list.GetString(), w.verb.GetString(),
                    w.article.GetString(), w.noun.GetString());
    } else {
        // The article is passed twice, once before the rating and once before "potential".
        text.Format(isLong ? kBrokerageLong : kBrokerageShort, w.list.GetString(), w.verb.GetString(),
                    w.article.GetString(), w.plural.GetString(), w.isAre.GetString(), w.article.GetString(),
                    w.noun.GetString());
    }
    return text;
}

void AddUnique(std::vector<CString>& list, const CString& symbol)
{
    // Keeps the first position of a symbol that has several records, so it is named once per list.
    if (std::find(list.begin(), list.end(), symbol) == list.end()) list.push_back(symbol);
}

void DropAlerted(const TRatingToolState& state, std::vector<CString>& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](const CString& s) { return state.IsAlerted(s); }),
               list.end());
}

const char* TaskName(int kind, bool report)
{
    if (kind == RATING_TOOL_EARNINGS)
        return report ? "ZEVATools.dll (Earnings Analysis: Critical Error Report)"
                      : "ZEVATools.dll (Earnings Analysis: Alert)";
    return report ? "ZEVATools.dll (Brokerage Ratings Analysis: Critical Error Report)"
                  : "ZEVATools.dll (Brokerage Ratings Analysis: Alert)";
}

struct AlertJob {
    int kind;
    CString text;
};

UINT AlertThreadProc(LPVOID param)
{
    // The thread owns the job from here on and frees it on return; the starter deletes it only
    // when the thread could not be started.
    std::unique_ptr<AlertJob> job(static_cast<AlertJob*>(param));
    InstallExceptionTranslator(TaskName(job->kind, false));
    try {
        RatingAlertThread(job->text);
    } catch (...) {
        // A failing box takes nothing else with it.
    }
    // Reached after a failing box too, because the exception is swallowed above; otherwise the
    // count would never return to zero.
    --g_RunningAlerts;
    return 0;
}

struct ReportJob {
    int kind;
    HWND parent;
};

UINT ReportThreadProc(LPVOID param)
{
    std::unique_ptr<ReportJob> job(static_cast<ReportJob*>(param));
    CriticalErrorReportThread(job->kind, job->parent);
    return 0;
}

} // namespace

CString JoinAlertSymbols(const std::vector<CString>& symbols)
{
    CString text;
    for (size_t i = 0; i < symbols.size(); ++i) {
        // The last separator is the word and the earlier ones are commas; a single symbol gets
        // none.
        if (i > 0) text += i + 1 == symbols.size() ? " and " : ", ";
        text += symbols[i];
    }
    return text;
}

CString FormatPortfolioAlert(int kind, const std::vector<CString>& symbols)
{
    if (symbols.empty()) return CString();
    const Words w = WordsFor(symbols);
    CString text;
    if (kind == RATING_TOOL_EARNINGS) {
        text.Format(kEarningsPortfolio, w.list.GetString(), w.verb.GetString(), w.pronoun.GetString());
    } else {
        text.Format(kBrokeragePortfolio, w.list.GetString(), w.verb.GetString(), w.article.GetString(),
                    w.plural.GetString(), w.pronoun.GetString());
    }
    return text;
}

CString FormatLongAlert(int kind, const std::vector<CString>& symbols)
{
    return FormatOpportunity(kind, symbols, true);
}

CString FormatShortAlert(int kind, const std::vector<CString>& symbols)
{
    return FormatOpportunity(kind, symbols, false);
}

CString BuildRatingAlerts(TRatingToolState& state, const TRatingAlertHost& host)
{
    // Three separate lists, so a symbol may be in more than one: a held security with a score of
    // 0.7 is named both in the portfolio text and in the long text.
    std::vector<CString> shorts, longs, held;
    size_t examined = 0;
    for (const auto& record : state.Records) {
        try {
            if (record->Success.load()) {
                if (record->FinalScore <= kShortThreshold) AddUnique(shorts, record->Symbol);
                if (record->FinalScore >= kLongThreshold) AddUnique(longs, record->Symbol);
            }
            // Counts records that could be read, whether or not their retrieval succeeded; only
            // successful ones are scored above.
            ++examined;
        } catch (...) {
            // A record that cannot be read is not counted.
        }
    }
    // Gives up when fewer than half of the records could be read. The division rounds down: of 9
    // records 4 are enough, and 3 are not.
    if (examined == 0 || examined < state.Records.size() / 2) return CString();

    if (state.HeldSymbols) {
        for (const CString& symbol : state.HeldSymbols()) {
            // A held security counts only when the page has a record for it, whatever its score.
            const bool listed = std::any_of(state.Records.begin(), state.Records.end(),
                                            [&](const auto& r) { return r->Symbol == symbol; });
            if (listed) AddUnique(held, symbol);
        }
    }
    // Filtering comes before the texts are built, so an already alerted symbol is not named again
    // and a list can become empty, which leaves its text out.
    DropAlerted(state, held);
    DropAlerted(state, longs);
    DropAlerted(state, shorts);

    CString message;
    for (const CString& text : {FormatPortfolioAlert(state.Kind, held), FormatLongAlert(state.Kind, longs),
                                FormatShortAlert(state.Kind, shorts)}) {
        if (text.IsEmpty()) continue;
        if (!message.IsEmpty()) message += "\n\n";
        message += text;
    }
    // Marked only after the filtering and the texts; marking a symbol earlier would drop it from
    // the other lists of this same message.
    for (const auto* list : {&shorts, &longs, &held})
        for (const CString& symbol : *list)
            state.AddAlerted(symbol);
    if (!message.IsEmpty()) ShowRatingAlert(state.Kind, message, host);
    return message;
}

bool ShowRatingAlert(int kind, const CString& text, const TRatingAlertHost& host)
{
    // The view is switched only for a hidden tool and only if the program's option asks for it.
    // The alert itself does not depend on the request getting through.
    if (!host.ToolShown && host.ProgMngr && host.ProgMngr->m_bAutoSwitchViewsOnAlerts) {
        TViewRequest* request = nullptr;
        if (CreateToolViewInfoObject(&request)) {
            request->dwView = kind == RATING_TOOL_EARNINGS ? kEarningsAnalysisView : kBrokerageRatingsView;
            // The main view frees a delivered request; an undelivered one is the poster's.
            if (!host.ProgMngr->PostToMainView(UM_SHOWVIEWREQUEST, reinterpret_cast<WPARAM>(request), 0))
                delete request;
        }
    }
    auto* job = new AlertJob{kind, text};
    // Counted before the start, because the new thread may finish and count itself off before
    // BeginThreadWithAffinity returns.
    ++g_RunningAlerts;
    if (!BeginThreadWithAffinity(AlertThreadProc, job, THREAD_PRIORITY_NORMAL)) {
        --g_RunningAlerts;
        delete job;
        return false;
    }
    return true;
}

bool RatingAlertThread(const CString& text)
{
    // The exchange tests and sets the flag in one step, so of two threads arriving together just
    // one shows its box.
    if (g_AlertShown.exchange(true)) return false;
    try {
        CQXMessageBox::ShowMessage(text, "ZEVA Tools", "BRA-Alerts", kAlertStyle, kAlertCountdown);
    } catch (...) {
        // Released on failure as well, or no further alert could appear in this process; the
        // exception then goes on to AlertThreadProc.
        g_AlertShown = false;
        throw;
    }
    g_AlertShown = false;
    return true;
}

int GetRunningRatingAlerts()
{
    return g_RunningAlerts.load();
}

bool CriticalErrorReportThread(int kind, HWND parent)
{
    InstallExceptionTranslator(TaskName(kind, true));
    const CString address = GetSupportAddress();
    // Without a support address there is nobody to write to, so the mail object is not even
    // created.
    if (address.IsEmpty()) return false;
    try {
        CMapiMail mail;
        mail.m_hWndParent = parent;
        // Failures are reported through the return value instead of by message boxes from this
        // thread.
        mail.m_bShowErrors = FALSE;
        const bool earnings = kind == RATING_TOOL_EARNINGS;
        mail.m_strSubject =
            earnings ? "Earnings Analysis Critical Error" : "Brokerage Ratings Analysis Critical Error";
        mail.m_strText = earnings ? "Earnings Analysis critically failed background task"
                                  : "Brokerage Ratings Analysis critically failed background task";
        // The recipient entry must exist before GetTo()[0] is filled in.
        if (!mail.SetToCount(1)) return false;
        mail.GetTo()[0].m_strName = "Customer Support";
        // MAPI addresses carry their type as a prefix, here SMTP for internet mail.
        mail.GetTo()[0].m_strAddress = "SMTP:" + address;
        return mail.Send() != FALSE;
    } catch (...) {
        return false;
    }
}

void StartCriticalErrorReport(int kind, HWND parent)
{
    auto* job = new ReportJob{kind, parent};
    // A started thread frees the job itself, so it is deleted here only when none started.
    if (!BeginThreadWithAffinity(ReportThreadProc, job, THREAD_PRIORITY_NORMAL)) delete job;
}
