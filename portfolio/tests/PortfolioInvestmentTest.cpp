/*
 * Feeds quotes to a portfolio investment and checks what follows: the quote history, the alert
 * state, the pop-up, mail or sound an alert sets off, the texts these carry and the life of the
 * investment's handle. SetQuote drives most tests, from filing the quote to firing the alerts.
 * Pop-ups and sounds reach recorders registered through global setters, which must be unhooked
 * before the recorders die. Mail travels as posted window messages holding heap objects, so a test
 * sees it only after draining the window's queue.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/system/DebugTracer.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/tests/MessageWindow.h"

namespace {

// Fills in symbol, last price, source and time only; the rest stays as the constructor left it.
// The time is in seconds, so tests can space quotes by plain numbers.
TFinancialQuote Quote(float last, __time64_t t, int source = 1)
{
    TFinancialQuote q;
    q.Symbol = CFinancialSymbol("XYZ");
    q.Last = last;
    q.QuoteSource = source;
    q.QuoteTime.Set(CTimeEx(t));
    return q;
}

// Unwraps the stored quote time to whole seconds, so that a test can compare it with the number it
// passed to Quote.
__time64_t Seconds(const TFinancialQuote& q)
{
    return q.QuoteTime.Get().GetTime().GetTime();
}

// Records what the alert code hands to the application.
struct RecordingHost : IAlertMessageHost {
    std::vector<TAlertNotice> shown;
    std::vector<InvestmentHandle> destroyed;
    // The host owns the notice it receives. It keeps a copy, so tests can read the contents after
    // the original is deleted.
    void ShowAlertMessage(TAlertNotice* notice) override
    {
        shown.push_back(*notice);
        delete notice;
    }
    void InvestmentDestroyed(InvestmentHandle h) override { destroyed.push_back(h); }
};

struct RecordingSound : IAlarmSound {
    int played = 0, stopped = 0;
    CString path;
    void Play(const CString& p) override
    {
        ++played;
        path = p;
    }
    void Stop() override { ++stopped; }
};

// A message-only window standing for the portfolio view; collects the mail notices posted to it.
class NoticeWindow : public TestMessageWindow {
public:
    NoticeWindow() : TestMessageWindow("PortfolioNoticeTest") {}
    // Notices still in the queue own heap memory, so they are drained here. The base part with its
    // window is still alive while this body runs.
    ~NoticeWindow() { Take(); }
    // The notices posted since the last call; the receiver owns them.
    std::vector<TMailNotice> Take()
    {
        std::vector<TMailNotice> out;
        MSG msg;
        // Giving the same message as lower and upper bound takes out mail notices and nothing
        // else. PeekMessage doesn't wait, so the loop ends as soon as none is left.
        while (PeekMessage(&msg, wnd.m_hWnd, UM_SENDMAILNOTICE, UM_SENDMAILNOTICE, PM_REMOVE)) {
            // The message carries the notice as a raw pointer in wParam. Whoever removes the
            // message must delete the notice, once.
            auto* notice = reinterpret_cast<TMailNotice*>(msg.wParam);
            out.push_back(*notice);
            delete notice;
        }
        return out;
    }
};

class PortfolioAlerts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These setters take plain pointers to fixture members. GoogleTest builds a new fixture
        // for each test, so the recorders start empty.
        SetAlertMessageHost(&host);
        SetAlarmSound(&sound);
    }
    void TearDown() override
    {
        // Unhooks both recorders before the fixture is destroyed; otherwise the global pointers
        // would outlive the objects.
        SetAlertMessageHost(nullptr);
        SetAlarmSound(nullptr);
    }
    RecordingHost host;
    RecordingSound sound;
};

} // namespace

TEST(PortfolioInvestment, SetQuoteTable)
{
    CZEVAPortfolioInvestment inv;
    EXPECT_EQ(inv.SetQuote(nullptr, nullptr), 0);

    // A bad quote replaces only the current quote.
    TFinancialQuote bad = Quote(20, 1000);
    bad.Ask = 611.39f;
    bad.Bid = 0.0101f;
    // 7 serves as a marker: getting it back from SetQuote shows that a bad quote leaves the alert
    // state as it was.
    inv.AlertState = 7;
    EXPECT_EQ(inv.SetQuote(&bad, nullptr), 7);
    // The unary plus hands the macro a temporary copy of the number instead of a reference to the
    // member.
    EXPECT_EQ(+inv.CurrentQuote.Last, 20.0f);
    EXPECT_EQ(inv.QuoteCount, 0);

    // A new quote enters the history; the alert state is recomputed (no alerts: 0) and marked.
    const TFinancialQuote q = Quote(10, 2000);
    EXPECT_EQ(inv.SetQuote(&q, nullptr), 0);
    EXPECT_EQ(inv.QuoteCount, 1);
    EXPECT_EQ(inv.Changed[kChAlertState], 1);

    // The same quote again changes nothing but the current quote.
    inv.Changed[kChAlertState] = 0;
    // Marker values again: 3 must survive because nothing is recomputed, and the bad quote put in
    // CurrentQuote makes its replacement by the repeated one visible.
    inv.AlertState = 3;
    inv.CurrentQuote = bad;
    EXPECT_EQ(inv.SetQuote(&q, nullptr), 3);
    EXPECT_EQ(+inv.CurrentQuote.Last, 10.0f);
    EXPECT_EQ(inv.QuoteCount, 1);
    EXPECT_EQ(inv.Changed[kChAlertState], 0);

    // An OTC issue ignores quotes outside the session.
    inv.IsOtc = 1;
    inv.TradingDay.m_Open = CTime(5000);
    inv.TradingDay.m_Close = CTime(6000);
    // With a session from 5000 to 6000, 4999 falls one second before the open and 6001 one second
    // after the close.
    const TFinancialQuote early = Quote(11, 4999), inside = Quote(12, 5500), late = Quote(13, 6001);
    inv.SetQuote(&early, nullptr);
    inv.SetQuote(&late, nullptr);
    EXPECT_EQ(inv.QuoteCount, 1);
    // A quote outside the session doesn't even become the current quote, unlike the bad quote
    // above, which did.
    EXPECT_EQ(+inv.CurrentQuote.Last, 10.0f);
    inv.SetQuote(&inside, nullptr);
    EXPECT_EQ(inv.QuoteCount, 2);

    inv.Alive = 0;
    // 5600 lies inside the session, so only the cleared Alive flag can have turned this quote
    // away.
    const TFinancialQuote after = Quote(14, 5600);
    EXPECT_EQ(inv.SetQuote(&after, nullptr), 0);
    EXPECT_EQ(inv.QuoteCount, 2);
}

TEST(PortfolioInvestment, QuoteHistoryOrder)
{
    CZEVAPortfolioInvestment inv;
    // Times rise from 10000 to 11000, one second apart, so each quote goes on top. The 1001st
    // pushes out the oldest, as the history holds 1000.
    for (int i = 0; i < 1001; ++i) inv.AddQuoteToHistory(Quote(static_cast<float>(i), 10000 + i));
    EXPECT_EQ(inv.QuoteCount, 1000);
    EXPECT_EQ(+inv.QuoteHistory[0].Last, 1000.0f);
    EXPECT_EQ(+inv.QuoteHistory[999].Last, 1.0f); // quote 0 fell off

    CZEVAPortfolioInvestment mixed;
    // Index 0 is the newest entry. After these two quotes the history reads 2 at 1100, then 1 at
    // 1000.
    mixed.AddQuoteToHistory(Quote(1, 1000, 1));
    mixed.AddQuoteToHistory(Quote(2, 1100, 1));
    // Same source, 20 s older than the newest: on top, with the newest's time.
    mixed.AddQuoteToHistory(Quote(3, 1080, 1));
    ASSERT_EQ(mixed.QuoteCount, 3);
    EXPECT_EQ(+mixed.QuoteHistory[0].Last, 3.0f);
    EXPECT_EQ(Seconds(mixed.QuoteHistory[0]), 1100);
    // Another source, older: after position 0 and every later entry.
    mixed.AddQuoteToHistory(Quote(4, 1050, 2));
    ASSERT_EQ(mixed.QuoteCount, 4);
    // Quote 4 at 1050 is 50 s older than the top. It passes quotes 3 and 2, both at 1100, and
    // stops before quote 1 at 1000.
    const float order[] = {3, 2, 4, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(+mixed.QuoteHistory[i].Last, order[i]) << i;
    // 15 s older is not "older" yet.
    mixed.AddQuoteToHistory(Quote(5, 1085, 2));
    EXPECT_EQ(+mixed.QuoteHistory[0].Last, 5.0f);
    // Quote 5 comes from another source than the entry it displaces and keeps its own time, so the
    // top entry can be older than the one below it.
    EXPECT_EQ(Seconds(mixed.QuoteHistory[0]), 1085);
}

TEST_F(PortfolioAlerts, DecisionTable)
{
    // Action × fired × home mode, on a quote that hits the alert (last 12 > 10).
    struct Case {
        // The action numbers are 0 for pop-up, 1 for sound, 2 for mail and 3 for icon only.
        int action, fired, atHome;
        bool withWindow;
        int popups, mails, sounds, firedAfter;
    } cases[] = {
        {0, 0, 1, true, 1, 0, 0, 1}, // pop-up once
        {0, 1, 1, true, 0, 0, 0, 1}, // fired: nothing until re-armed
        {1, 0, 1, true, 0, 0, 1, 0}, // sound on every hit, flag untouched
        {1, 1, 1, true, 0, 0, 1, 1},
        {2, 0, 1, true, 0, 1, 1, 1}, // mail, then the sound
        {2, 1, 1, true, 0, 0, 0, 1},
        {3, 0, 1, true, 0, 0, 0, 0}, // icon only
        {3, 0, 0, true, 0, 1, 1, 1}, // "At Home": a first hit is mailed
        {1, 0, 0, true, 0, 1, 1, 1},
        {3, 1, 0, true, 0, 0, 0, 1}, // fired: its own action
        {2, 0, 1, false, 1, 0, 0, 1}, // no notify window: pop-up, no mail, no sound
    };
    for (const Case& c : cases) {
        // Each case gets its own window and investment, so no fired flag or queued notice carries
        // over. The recorders are shared by all cases and have to be reset by hand below.
        NoticeWindow view;
        CZEVAPortfolioInvestment inv(c.withWindow ? &view.wnd : nullptr);
        inv.SetSymbol("XYZ");
        inv.LastPrice = 12;
        TPriceAlert alert(kAlertLastPrice, 0, c.action, 10);
        alert.Fired = c.fired;
        inv.AppendAlert(alert);
        // The id is read from the stored alert after appending, because the pop-up notice must
        // name this same alert.
        const int id = inv.Alerts[0].Id;
        ASSERT_NE(id, 0);
        host.shown.clear();
        sound.played = 0;
        const TFinancialQuote q = Quote(12, 5000);
        // The result is 1 in each case, even where nothing is shown or played: the alert state
        // follows the hit, not the action taken.
        EXPECT_EQ(inv.SetQuote(&q, &c.atHome), 1);
        const auto mails = view.Take();
        const std::string where = "action " + std::to_string(c.action) + " fired " + std::to_string(c.fired) +
                                  " home " + std::to_string(c.atHome);
        EXPECT_EQ(static_cast<int>(host.shown.size()), c.popups) << where;
        EXPECT_EQ(static_cast<int>(mails.size()), c.mails) << where;
        EXPECT_EQ(sound.played, c.sounds) << where;
        EXPECT_EQ(inv.Alerts[0].Fired, c.firedAfter) << where;
        if (!host.shown.empty()) {
            EXPECT_EQ(host.shown[0].Investment, inv.GetHandle());
            EXPECT_EQ(host.shown[0].AlertId, id);
        }
        for (const TMailNotice& m : mails) {
            EXPECT_EQ(m.Account, nullptr);
            EXPECT_EQ(m.ShortText, CString("Stock Alert"));
            // Condition 0 is written as > and both prices get four decimals.
            EXPECT_EQ(m.Subject, CString("XYZ's Last Price hit your alarm for > 10.0000 - Current Price: 12.0000"));
        }
    }
}

TEST_F(PortfolioAlerts, PopupOnceUntilRearmedAndSoundEveryTime)
{
    CZEVAPortfolioInvestment inv;
    inv.LastPrice = 12;
    inv.AppendAlert(TPriceAlert(kAlertLastPrice, 0, 0, 10));
    inv.AppendAlert(TPriceAlert(kAlertLastPrice, 0, 1, 10));
    // With this argument at 1 an alert performs its own action. At 0 the decision table turns a
    // first hit into a mail.
    const int away = 1;
    for (int i = 0; i < 3; ++i) {
        // The quotes are 60 s apart, so each is a new one and the alerts are checked three times.
        const TFinancialQuote q = Quote(12, 5000 + i * 60);
        inv.SetQuote(&q, &away);
    }
    EXPECT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(sound.played, 3);
    EXPECT_EQ(sound.path, GetAlarmSoundPath());
    // Clearing Fired re-arms the pop-up alert, so the next hit shows a second one.
    inv.Alerts[0].Fired = 0;
    const TFinancialQuote q = Quote(12, 6000);
    inv.SetQuote(&q, &away);
    EXPECT_EQ(host.shown.size(), 2u);
}

TEST_F(PortfolioAlerts, NoAlertsKeepTheStateAndTheBufferGrowsByFive)
{
    CZEVAPortfolioInvestment inv;
    inv.AlertState = 1;
    const TFinancialQuote q = Quote(12, 5000);
    // Called directly, CheckAlerts leaves the state alone when there are no alerts, whereas
    // SetQuote in the first test ended with 0.
    inv.CheckAlerts(&q, nullptr);
    EXPECT_EQ(inv.AlertState, 1);
    EXPECT_EQ(inv.AlertBuffer, nullptr);

    // Growth adds five to the requested size: 3 gives 8, and 9 gives 14. A request for 8 still
    // fits, so the block stays, but its contents are zeroed and the 42 is gone.
    inv.EnsureAlertBuffer(3);
    EXPECT_EQ(inv.AlertBufferSize, 8);
    int* first = inv.AlertBuffer;
    first[7] = 42;
    inv.EnsureAlertBuffer(8);
    EXPECT_EQ(inv.AlertBuffer, first);
    EXPECT_EQ(inv.AlertBuffer[7], 0);
    inv.EnsureAlertBuffer(9);
    EXPECT_EQ(inv.AlertBufferSize, 14);
}

TEST(PortfolioAlertTexts, Forms)
{
    TFinancialQuote q = Quote(10.5f, 5000);
    q.Open = 11;
    // The prior close is last minus net change: 10.5 - 0.5 gives the 10.0000 in the gap text.
    q.NetChange = 0.5f;
    TSupportResistance levels;
    // The High 1 text takes its threshold from this level; the alert's own value is 0 in that
    // case.
    levels.Above[0] = 10.1832f;
    struct Case {
        // Condition 9 has no operator text, which leaves two spaces before the price. Volumes lose
        // their fraction, so 1500.9 reads 1500.
        int variable, condition;
        float value;
        const char* text;
    } cases[] = {
        {kAlertPercentChange, 1, 0.05f, "XYZ's % Change hit your alarm for >= 5.00% - Current Price: 10.5000"},
        {kAlertGappedUp, 0, 0, "XYZ Gapped Up Open Price: 11.0000 - Prior Close Price: 10.0000"},
        {kAlertVolume, 0, 1500.9f, "XYZ's Volume hit your alarm for > 1500 - Current Price: 10.5000"},
        {kAlertHigh1, 1, 0, "XYZ's High 1 hit your alarm for >= 10.1832 - Current Price: 10.5000"},
        // A volume read from a file beyond the int range is shown whole, never through a wrapped cast.
        {kAlertVolume, 0, 5e9f, "XYZ's Volume hit your alarm for > 5000000000 - Current Price: 10.5000"},
        {kAlertVolume, 0, -1500.9f, "XYZ's Volume hit your alarm for > -1500 - Current Price: 10.5000"},
        {kAlertBidPrice, 9, 3, "XYZ's Bid Price hit your alarm for  3.0000 - Current Price: 10.5000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAlertText(TPriceAlert(c.variable, c.condition, 0, c.value), q, " ", &levels), CString(c.text));
    // The alert message's form breaks the line instead.
    EXPECT_EQ(FormatAlertText(TPriceAlert(kAlertGappedUp, 0, 0, 0), q, "\n", &levels),
              CString("XYZ Gapped Up\nOpen Price: 11.0000\nPrior Close Price: 10.0000"));
}

TEST(PortfolioAlertTexts, MailBodyAtTheLocalTime)
{
    struct tm local {};
    local.tm_year = 126;
    local.tm_mon = 2;
    local.tm_mday = 3;
    local.tm_hour = 9;
    local.tm_min = 5;
    // -1 lets mktime work out daylight saving itself, so 9:05 is local time in whatever zone the
    // test runs.
    local.tm_isdst = -1;
    const std::time_t morning = std::mktime(&local);
    EXPECT_EQ(FormatMailNoticeBody("text", morning), CString("At 9:05AM today, text"));
    EXPECT_EQ(FormatMailNoticeBody("text", morning + 4 * 3600), CString("At 1:05PM today, text"));
    // Three hours after 9:05 is noon, which must read 12:05PM and not 0:05PM.
    EXPECT_EQ(FormatMailNoticeBody("text", morning + 3 * 3600), CString("At 12:05PM today, text"));

    // Holds the clock at 9:05 while in scope, because PostAlertNotice puts the current time into
    // the body.
    QxFixedNowScope clock(morning);
    NoticeWindow view;
    CZEVAPortfolioInvestment inv(&view.wnd);
    ASSERT_TRUE(inv.PostAlertNotice("XYZ hit"));
    const auto mails = view.Take();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].Body, CString("At 9:05AM today, XYZ hit"));
}

TEST_F(PortfolioAlerts, HandleGoesStaleWithTheInvestment)
{
    // Declared outside the block so that the handle outlives the investment it names.
    InvestmentHandle h;
    {
        CZEVAPortfolioInvestment inv;
        h = inv.GetHandle();
        int seen = 0;
        EXPECT_TRUE(CZEVAPortfolioInvestment::WithInvestment(h, [&](CZEVAPortfolioInvestment& i) { seen = i.Alive; }));
        EXPECT_EQ(seen, 1);
    }
    // For a stale handle the callback must not run at all; FAIL would report it if it did.
    EXPECT_FALSE(CZEVAPortfolioInvestment::WithInvestment(h, [](CZEVAPortfolioInvestment&) { FAIL(); }));
    ASSERT_EQ(host.destroyed.size(), 1u);
    EXPECT_EQ(host.destroyed[0], h);
}

TEST_F(PortfolioAlerts, AStaleNotifyWindowFallsBackToThePopup)
{
    auto* view = new NoticeWindow;
    CWnd stale;
    // Borrows the handle of a real window, so that after the delete it is non-null but names no
    // window.
    stale.m_hWnd = view->wnd.m_hWnd;
    delete view; // the window is gone, its handle kept
    CZEVAPortfolioInvestment inv(&stale);
    EXPECT_FALSE(inv.PostAlertNotice("text")); // the notice is freed, not leaked
    // A mail alert that can't be posted ends like the decision table's case without a window: one
    // pop-up and no sound.
    inv.LastPrice = 12;
    inv.AppendAlert(TPriceAlert(kAlertLastPrice, 0, 2, 10));
    const int away = 1;
    const TFinancialQuote q = Quote(12, 5000);
    inv.SetQuote(&q, &away);
    EXPECT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(sound.played, 0);
    // Cleared so that the destructor of stale finds no handle to a window that is already gone.
    stale.m_hWnd = nullptr;
}

// Without an alert-message host (headless) the pop-up's text goes to the debug tracer.
TEST(PortfolioAlertsHeadless, PopupTextGoesToTheTracer)
{
    // The process id keeps test runs going on at the same time out of each other's file. This test
    // doesn't use the alert fixture, whose host would take the pop-up.
    const std::string path = "/tmp/portfolio_tracer_" + std::to_string(::getpid()) + ".log";
    std::remove(path.c_str());
    ResetDebugTracer();
    StartTracer(path.c_str());
    CZEVAPortfolioInvestment inv;
    inv.SetSymbol("XYZ");
    inv.LastPrice = 12;
    inv.AppendAlert(TPriceAlert(kAlertLastPrice, 0, 0, 10));
    const int away = 1;
    const TFinancialQuote q = Quote(12, 5000);
    inv.SetQuote(&q, &away);
    ResetDebugTracer();
    // Binary mode keeps the carriage return and line feed that the search below expects.
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("XYZ's Last Price hit your alarm for > 10.0000 - Current Price: 12.0000\r\n"), std::string::npos)
        << text;
    std::remove(path.c_str());
}
