/*
 * Drives a CIQFeedData by handing protocol lines to its line handlers and timer ticks to its
 * window. The effects are read back from the commands recorded as sent, the notices that reached
 * the notify window, the messages the client posted to itself, and its getters. ClientFixture
 * stands behind five suite names and supplies m_client and m_sendResult, which decides whether a
 * send succeeds. Sent keeps its commands until ClearSent, while Notices hands out what has come
 * since the last call, so the order of these calls matters.
 */
#include "iqfeed/IQFeedData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "foundation/system/RegistryAccess.h"
#include "iqfeed/tests/ClientFixture.h"
#include "iqfeed/tests/LineBuilder.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxHook.h"

namespace {

// Builds the shortest statistics line the client accepts, 21 fields, with the watched count in
// field 5 and the connection state in field 12.
std::string Stats(const char* state, const char* watched = "3")
{
    LineBuilder stats("S", 21);
    stats.Set(1, "STATS").Set(5, watched).Set(12, state);
    return stats.Text();
}

using ClientState = ClientFixture;

TEST_F(ClientState, StatisticsLinesOpenTheDataConnectionsOnceAndDropThemOnce)
{
    // Three equal lines leave one message: the data connections are asked for on the change to
    // Connected, not on every line.
    for (int i = 0; i < 3; ++i)
        m_client->OnAdminLine(Stats("Connected") + "\r");
    EXPECT_EQ(TakeOwn(UM_IQCONNECTDATA), 1);
    EXPECT_TRUE(m_client->IsServiceStarted());
    EXPECT_TRUE(m_client->IsConnected());
    EXPECT_TRUE(m_client->IsRewatchNeeded());
    EXPECT_EQ(m_client->GetWatchedCount(), 3);

    // Twenty fields: not a statistics line.
    LineBuilder shortStats("S", 20);
    // Had this line been accepted, the count would be 9 and a disconnect would be posted; one
    // missing field makes the client ignore it whole.
    shortStats.Set(1, "STATS").Set(5, "9").Set(12, "Not Connected");
    m_client->OnAdminLine(shortStats.Text());
    EXPECT_EQ(TakeOwn(UM_IQDATADISCONNECTED), 0);
    EXPECT_EQ(m_client->GetWatchedCount(), 3);

    // A disconnect sets the count to 0 whatever field 5 says, here 3 and then -1, and the second
    // line posts nothing more.
    m_client->OnAdminLine(Stats("Not Connected"));
    EXPECT_EQ(m_client->GetWatchedCount(), 0);
    m_client->OnAdminLine(Stats("Not Connected", "-1"));
    EXPECT_EQ(TakeOwn(UM_IQDATADISCONNECTED), 1);
    EXPECT_EQ(m_client->GetState(), CIQFeedData::kStateDisconnected);
    EXPECT_FALSE(m_client->IsServiceStarted());
    EXPECT_TRUE(m_client->IsDisconnected());
    EXPECT_EQ(m_client->GetWatchedCount(), 0);
}

TEST_F(ClientState, ServerStatusLinesSetTheStateAndNotify)
{
    struct Case {
        const char* line;
        int state;
        LPARAM kind;
    };
    const Case cases[] = {
        {"S,SERVER CONNECTED\n", 0, 0},      {"S,SERVER DISCONNECTED", 4, 7},
        {"S,SERVER RECONNECT FAILED", 2, 6}, {"S,SERVER CONNECTED\r", 0, 0},
        {"S,SERVER DISCONNECTED\r", 4, 7},   {"S,SERVER RECONNECT FAILED\r", 2, 6},
    };
    // Each row after the first leads to another state than the row before it, so a line that was
    // ignored would show up.
    for (const Case& c : cases) {
        std::string line = c.line;
        if (line.back() == '\n') line.pop_back();
        m_client->OnLevel1Line(line);
        EXPECT_EQ(m_client->GetState(), c.state) << c.line;
        const auto notices = Notices();
        ASSERT_EQ(notices.size(), 1u) << c.line;
        EXPECT_EQ(notices[0].message, static_cast<UINT>(UM_LEVEL1QUOTE));
        EXPECT_EQ(notices[0].lParam, c.kind) << c.line;
        EXPECT_EQ(notices[0].wParam, 0u);
    }
}

TEST_F(ClientState, KeyExchangeAndAccountLines)
{
    // The key comes in on the admin connection and goes out on level one. The reply ends in a
    // single \r\n even though the line brought its own \r.
    m_client->OnAdminLine("S,KEY,8F3A\r");
    ASSERT_EQ(Sent(kIQFeedLevel1), std::vector<std::string>{"S,KEY,8F3A\r\n"});
    m_client->OnAdminLine("S,KEY");
    EXPECT_EQ(Sent(kIQFeedLevel1).size(), 1u);

    EXPECT_EQ(m_client->GetStreamState(), 0);
    m_client->OnAdminLine("S,KEYOK\r");
    EXPECT_EQ(m_client->Level1().m_connectFlag.load(), 1);
    EXPECT_TRUE(m_client->IsServiceStarted());
    EXPECT_TRUE(m_client->IsRewatchNeeded());
    EXPECT_EQ(m_client->GetState(), 0);
    EXPECT_EQ(m_client->GetStreamState(), 2);
    // After KEYOK the stream state follows the connect flag: 2 while it is 1, 4 while it is 0. The
    // flag is switched by hand here and then put back.
    m_client->Level1().m_connectFlag = 0;
    EXPECT_EQ(m_client->GetStreamState(), 4);
    m_client->Level1().m_connectFlag = 1;

    EXPECT_EQ(m_client->GetSymbolLimit(), 125);
    // Thirteen fields, one too few, so neither the 500 nor the delayed flag is taken over: the
    // limit stays at 125 and the flag at -1.
    m_client->OnAdminLine("S,CUST,delayed,1.2.3.4,0,a,b,0,c,d,500,e,f");
    EXPECT_EQ(m_client->GetSymbolLimit(), 125);
    EXPECT_EQ(m_client->GetRealTimeFlag(), -1);
    m_client->OnAdminLine("S,CUST,real_time,1.2.3.4,0,a,b,0,c,d,500,e,f,g\r");
    EXPECT_EQ(m_client->GetSymbolLimit(), 500);
    EXPECT_EQ(m_client->GetRealTimeFlag(), 1);
}

TEST_F(ClientState, ProtocolRepliesAndFieldSelection)
{
    m_client->OnLevel1Line("S,CURRENT PROTOCOL,4.9");
    EXPECT_EQ(m_client->GetProtocol().Major, 4);
    EXPECT_EQ(m_client->GetProtocol().Minor, 9);
    EXPECT_TRUE(Sent(kIQFeedLevel1).empty());

    // Version 4.9 asked for nothing, while 5.0 asks for the field names. The names that come back
    // are returned as the selection, without the carriage return.
    m_client->OnLevel1Line("S,CURRENT PROTOCOL,5.0\r");
    EXPECT_EQ(m_client->GetProtocol().Major, 5);
    EXPECT_EQ(m_client->GetProtocol().Minor, 0);
    EXPECT_EQ(Sent(kIQFeedLevel1), std::vector<std::string>{"S,REQUEST ALL UPDATE FIELDNAMES\n"});

    m_client->OnLevel1Line("S,UPDATE FIELDNAMES,Symbol,Last,Bid,Ask\r");
    EXPECT_EQ(Sent(kIQFeedLevel1).back(), "S,SELECT UPDATE FIELDS,Symbol,Last,Bid,Ask\n");
}

TEST_F(ClientState, FirstTimeStampRewatchesAndAFailedRewatchIsRetried)
{
    m_client->OnSystemMessage("S,KEYOK", kIQFeedAdmin);
    m_client->WatchSymbol("IBM", FALSE);
    m_client->WatchSymbol("MSFT", FALSE);
    EXPECT_TRUE(Sent(kIQFeedLevel1).empty()); // not ready: kept for the re-watch

    // When a send fails during the re-watch, no notice goes out and the need for a re-watch stays
    // set, so the next time stamp tries again.
    m_sendResult[kIQFeedLevel1] = FALSE;
    m_client->OnLevel1Line("T,20240305 09:30:00");
    EXPECT_TRUE(Notices().empty());
    EXPECT_TRUE(m_client->IsRewatchNeeded());

    m_sendResult[kIQFeedLevel1] = TRUE;
    ClearSent();
    m_client->OnLevel1Line("T,20240305 09:30:01");
    // The re-watch sends one command per symbol, without the S,NEWSON that follows a WatchSymbol
    // call, and then posts one notice of kind 1.
    EXPECT_EQ(Sent(kIQFeedLevel1), (std::vector<std::string>{"wIBM\n", "wMSFT\n"}));
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].lParam, 1);
    EXPECT_FALSE(m_client->IsRewatchNeeded());

    ClearSent();
    m_client->OnLevel1Line("T,20240305 09:30:02");
    EXPECT_TRUE(Sent(kIQFeedLevel1).empty());
}

using ClientWatches = ClientFixture;

TEST_F(ClientWatches, WatchingTwiceSendsOnceUnlessForced)
{
    MakeLevel1Ready();
    EXPECT_TRUE(m_client->WatchSymbol("IBM", FALSE));
    // A symbol already watched gives TRUE without a command. Passing TRUE sends both commands
    // again but adds no second entry.
    EXPECT_TRUE(m_client->WatchSymbol("IBM", FALSE));
    EXPECT_EQ(Sent(kIQFeedLevel1), (std::vector<std::string>{"wIBM\n", "S,NEWSON\n"}));
    EXPECT_TRUE(m_client->WatchSymbol("IBM", TRUE));
    EXPECT_EQ(Sent(kIQFeedLevel1),
              (std::vector<std::string>{"wIBM\n", "S,NEWSON\n", "wIBM\n", "S,NEWSON\n"}));
    EXPECT_EQ(m_client->GetWatchedSymbols().size(), 1u);
    EXPECT_TRUE(m_client->IsLevel1Active());

    m_sendResult[kIQFeedLevel1] = FALSE;
    // A failed send is passed on as FALSE and marks a re-watch as needed.
    EXPECT_FALSE(m_client->WatchSymbol("MSFT", FALSE));
    EXPECT_TRUE(m_client->IsRewatchNeeded());

    m_sendResult[kIQFeedLevel1] = TRUE;
    ClearSent();
    EXPECT_EQ(m_client->UnwatchLevel1("IBM"), TRUE);
    EXPECT_EQ(Sent(kIQFeedLevel1), std::vector<std::string>{"rIBM\n"});
    m_client->UnwatchAll();
    EXPECT_EQ(Sent(kIQFeedLevel1).back(), "S,UNWATCH ALL\n");
    EXPECT_FALSE(m_client->IsLevel1Active());
}

TEST_F(ClientWatches, UnsafeSymbolsSendNothing)
{
    MakeLevel1Ready();
    // A comma would split the command into fields and a line end would start a second command.
    // TRUE is passed so that the silence can't be put down to a symbol already watched.
    for (const char* bad : {"", "IBM,MSFT", "IBM\nS,UNWATCH ALL", "A\rB"}) {
        EXPECT_FALSE(m_client->WatchSymbol(bad, TRUE)) << bad;
        EXPECT_FALSE(m_client->AddLevelIISymbol(bad, TRUE)) << bad;
        m_client->UnwatchLevel1(bad);
    }
    EXPECT_FALSE(m_client->WatchSymbol(CString(std::string(65, 'A').c_str()), TRUE));
    EXPECT_TRUE(Sent(kIQFeedLevel1).empty());
    EXPECT_TRUE(Sent(kIQFeedLevel2).empty());
    EXPECT_TRUE(m_client->GetWatchedSymbols().empty());
}

TEST_F(ClientWatches, LevelIIEntriesAreCountedAndTheLastRemovalUnwatchesAll)
{
    EXPECT_TRUE(m_client->AddLevelIISymbol("IBM", FALSE));
    // Symbols match without regard to case, and a repeat without TRUE leaves the count at 1 and
    // sends nothing. With TRUE the count goes to 2 and the watch is sent again.
    EXPECT_TRUE(m_client->AddLevelIISymbol("ibm", FALSE));
    EXPECT_EQ(m_client->GetLevelIICount("IBM"), 1);
    EXPECT_TRUE(m_client->AddLevelIISymbol("IBM", TRUE));
    EXPECT_EQ(m_client->GetLevelIICount("IBM"), 2);
    EXPECT_TRUE(m_client->AddLevelIISymbol("MSFT", FALSE));
    // Counts symbols, not their entries: IBM with 2 and MSFT with 1 give 2.
    EXPECT_EQ(m_client->CountLevel2Watches(), 2);
    EXPECT_EQ(Sent(kIQFeedLevel2), (std::vector<std::string>{"wIBM\n", "wIBM\n", "wMSFT\n"}));

    ClearSent();
    // IBM goes from 2 to 1 and nothing is sent. At 0 the symbol is unwatched, and when no symbol
    // is left S,UNWATCH ALL follows.
    m_client->UnwatchLevel2("IBM");
    EXPECT_TRUE(Sent(kIQFeedLevel2).empty());
    m_client->UnwatchLevel2("IBM");
    m_client->UnwatchLevel2("MSFT");
    EXPECT_EQ(Sent(kIQFeedLevel2), (std::vector<std::string>{"rIBM\n", "rMSFT\n", "S,UNWATCH ALL\n"}));
    EXPECT_EQ(m_client->CountLevel2Watches(), 0);
}

TEST_F(ClientWatches, LevelIITablesAreReplacedOrMergedWithoutWatching)
{
    // More entries than the table holds make it grow.
    std::vector<TLevelIIWatch> entries;
    // Counts run 0, 1, 2 in turn, so S0 has 0 and S5 has 2. Entries with 0 still take a place in
    // the table and are counted below.
    for (int i = 0; i < 12; ++i)
        entries.push_back({CString(("S" + std::to_string(i)).c_str()), i % 3});
    m_client->AddLevelIISymbol("OLD", FALSE);
    ClearSent();
    // TRUE replaces the table, so OLD is gone. Filling the table sends no watch; that waits for
    // the O line.
    ASSERT_TRUE(m_client->SetLevelIISymbols(entries.data(), static_cast<int>(entries.size()), TRUE));
    EXPECT_EQ(m_client->CountLevel2Watches(), 12);
    EXPECT_EQ(m_client->GetLevelIICount("OLD"), 0);
    EXPECT_EQ(m_client->GetLevelIICount("S5"), 2);
    EXPECT_TRUE(Sent(kIQFeedLevel2).empty());

    const TLevelIIWatch merge[] = {{"S5", 7}, {"NEW", 1}};
    // FALSE merges: the new count takes the place of the old one, so S5 has 7 and not 9, and NEW
    // is the thirteenth symbol.
    ASSERT_TRUE(m_client->SetLevelIISymbols(merge, 2, FALSE));
    EXPECT_EQ(m_client->GetLevelIICount("S5"), 7);
    EXPECT_EQ(m_client->CountLevel2Watches(), 13);

    // A rewatch sends only entries with a count.
    m_client->OnLevel2Line("O");
    const auto sent = Sent(kIQFeedLevel2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "wS0\n"), 0);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "wS5\n"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "wNEW\n"), 1);
    EXPECT_TRUE(m_client->IsLevel2Open());
    // A C line handled on level one also clears the level two open flag.
    m_client->OnLevel1Line("C");
    EXPECT_FALSE(m_client->IsLevel2Open());
}

using ClientDelivery = ClientFixture;

std::string Quote5(const char* symbol, const char* field3 = "10.5")
{
    LineBuilder q("Q", 71);
    q.Set(1, symbol).Set(3, field3).Set(26, "03/05/2024").Set(57, "10:30:15").Set(68, "C");
    return q.Text();
}

TEST_F(ClientDelivery, NotFoundQuotesUnwatchAndPostTheSymbol)
{
    MakeLevel1Ready();
    m_client->WatchSymbol("ZZZZ", FALSE);
    ClearSent();
    // The words Not Found in the price field turn the quote into a refusal: the symbol leaves the
    // watches, is unwatched at the feed and is posted with kind 9, and no quote notice follows.
    m_client->OnLevel1Line(Quote5("ZZZZ", "Not Found"));
    EXPECT_EQ(Sent(kIQFeedLevel1), std::vector<std::string>{"rZZZZ\n"});
    EXPECT_TRUE(m_client->GetWatchedSymbols().empty());
    auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].lParam, 9);
    EXPECT_STREQ(notices[0].symbol, "ZZZZ");

    m_client->OnLevel1Line("n,QQQQ\r");
    notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, static_cast<UINT>(UM_IQSYMBOLNOTFOUND));
    EXPECT_STREQ(notices[0].symbol, "QQQQ");

    m_client->OnLevel1Line("n,,");
    EXPECT_TRUE(Notices().empty());
}

TEST_F(ClientDelivery, LevelTwoNotFoundOutsideTradingHoursUnwatches)
{
    // A Saturday: the market is closed.
    QxFixedNowScope now(CTime(2024, 3, 9, 12, 0, 0, -1).GetTime());
    // The clock is fixed, so the result doesn't depend on the day the test runs.
    m_client->AddLevelIISymbol("IBM", FALSE);
    m_client->OnLevel2Line("n,IBM");
    EXPECT_EQ(m_client->CountLevel2Watches(), 0);
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, static_cast<UINT>(UM_QUEUEVIEWREQUEST));
    EXPECT_STREQ(notices[0].symbol, "IBM");
}

TEST_F(ClientDelivery, RecordsOfEveryKindArePosted)
{
    MakeLevel1Ready();
    m_client->OnLevel1Line(Quote5("IBM"));
    LineBuilder f("F", 56);
    f.Set(1, "MSFT").Set(3, "21.5");
    m_client->OnLevel1Line(f.Text());
    m_client->OnLevel1Line("N,DTN,1,IBM,20240305 093015,Headline");
    m_client->OnLevel2Line("U,IBM,MM,1,2,3,4,09:30:00,2024-03-05,x,R,1,09:30:00,A,B");
    m_client->OnLevel1Line("R,IBM,1,2,3,4,5,6,7,8,9,10");
    m_client->OnLevel1Line("Q,short");
    // Six lines give four notices: the R line and the Q line with too few fields post nothing. The
    // rest come in the order of the calls, as kinds 10, 12, 13 and 11.
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[0].lParam, 10);
    EXPECT_STREQ(notices[0].symbol, "IBM");
    EXPECT_EQ(notices[1].lParam, 12);
    EXPECT_STREQ(notices[1].symbol, "MSFT");
    EXPECT_EQ(notices[2].lParam, 13);
    EXPECT_STREQ(notices[2].headline, "Headline");
    EXPECT_EQ(notices[3].lParam, 11);
    EXPECT_STREQ(notices[3].symbol, "IBM");
}

// The ring holds 5000 records, and a notice lends its record to the receiver until it is handled.
// The feeder sends 5001 quotes, so the last one needs slot 0 again, and its call must wait until
// the first notice is handled rather than write S5000 over S0.
TEST_F(ClientDelivery, AReceiverHoldingARecordKeepsTheRingFromOverwritingIt)
{
    MakeLevel1Ready();
    std::atomic<int> fed{0};
    // A second thread is needed because the call blocks; this thread must stay free to handle the
    // notices that give the records back.
    std::thread feeder([&] {
        for (int i = 0; i <= CIQFeedData::kQuoteRing; ++i) {
            m_client->OnLevel1Line(Quote5(("S" + std::to_string(i)).c_str()));
            ++fed;
        }
    });
    // Waits without pumping, so that no notice is handled before the ring is full.
    while (fed.load() < CIQFeedData::kQuoteRing)
        std::this_thread::yield();
    // The feeder now waits for record 0, lent to the first notice still in the queue.
    CString seenInFirst;
    // Runs while the notice is being handled and reads the record through the pointer in wParam,
    // so an overwritten slot would show another symbol.
    m_notify.onRecord = [&](const TNotice& n) {
        if (seenInFirst.IsEmpty()) {
            seenInFirst = reinterpret_cast<const TFinancialQuote*>(n.wParam)->Symbol.GetString();
            EXPECT_STREQ(n.symbol, "S0");
        }
    };
    while (fed.load() <= CIQFeedData::kQuoteRing)
        PumpUntilIdle();
    feeder.join();
    PumpUntilIdle();
    EXPECT_STREQ(seenInFirst, "S0");
    ASSERT_EQ(m_notify.notices.size(), static_cast<size_t>(CIQFeedData::kQuoteRing + 1));
    EXPECT_STREQ(m_notify.notices.back().symbol, "S5000");
}

using ClientWatchdogs = ClientFixture;

TEST_F(ClientWatchdogs, SilentTicksPokeTwiceReconnectOnceThenReport)
{
    m_client->OnSystemMessage("S,KEYOK", kIQFeedAdmin);
    const HWND hwnd = m_client->GetSafeHwnd();
    struct Step {
        int state, pokedTwice, reconnected;
    };
    // The first tick pokes, the second pokes again and marks it, the third reconnects and sets
    // state 1, and the fourth pokes once more. Both marks stay set, so the ticks after that report
    // instead of reconnecting a second time.
    const Step steps[] = {{3, 0, 0}, {3, 1, 0}, {1, 1, 1}, {3, 1, 1}};
    m_client->OnLevel1Line("S,CURRENT PROTOCOL,4.9"); // keeps rewatch quiet
    for (const Step& s : steps) {
        SendMessage(hwnd, WM_TIMER, CIQFeedData::kLevel1Timer, 0);
        EXPECT_EQ(m_client->Level1().m_watchdogState.load(), s.state);
        EXPECT_EQ(m_client->Level1().m_pokedTwice.load(), s.pokedTwice);
        EXPECT_EQ(m_client->Level1().m_reconnected.load(), s.reconnected);
    }
    EXPECT_TRUE(m_client->IsRewatchNeeded());
    EXPECT_TRUE(Notices().empty());
    for (int tick = 0; tick < 2; ++tick) {
        SendMessage(hwnd, WM_TIMER, CIQFeedData::kLevel1Timer, 0);
        const auto notices = Notices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].message, static_cast<UINT>(UM_IQERROR));
        EXPECT_EQ(notices[0].wParam, 2u);
        EXPECT_EQ(notices[0].lParam, 0);
    }
    // A time stamp counts as a sign of life: the state goes to 2 and both marks are cleared, so
    // the next silence starts again from the first poke.
    m_client->OnLevel1Line("T,20240305 09:30:00");
    EXPECT_EQ(m_client->Level1().m_watchdogState.load(), 2);
    EXPECT_EQ(m_client->Level1().m_pokedTwice.load(), 0);
    EXPECT_EQ(m_client->Level1().m_reconnected.load(), 0);
}

TEST_F(ClientWatchdogs, LevelTwoReportsThroughItsOwnWindowAndStopAutoReconnectHolds)
{
    m_client->Level2().m_connectFlag = 1;
    const HWND hwnd = m_client->GetSafeHwnd();
    // With reconnecting stopped, the third tick reports the error where it would otherwise
    // reconnect, which is why three ticks give one report.
    m_client->StopAutoReconnect();
    for (int tick = 0; tick < 3; ++tick)
        SendMessage(hwnd, WM_TIMER, CIQFeedData::kLevel2Timer, 0);
    EXPECT_EQ(m_client->Level2().m_reconnected.load(), 0); // no reconnect once stopped
    EXPECT_EQ(TakeOwn(UM_IQERROR), 1);                     // forwarded from the client's window
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].wParam, 2u);
}

using ClientLifecycle = ClientFixture;

TEST_F(ClientLifecycle, ConfiguredOnlyWithUsablePorts)
{
    struct Case {
        const char* lookup;
        int configured;
    };
    const Case cases[] = {{nullptr, 0}, {"abc", 0}, {"0", 0}, {"70000", 0}, {"9100", 1}};
    for (const Case& c : cases) {
        CRegKeyExt key(HKEY_CURRENT_USER);
        // The value is removed first so that a row doesn't see the port of the row before; the
        // first row tests it missing.
        key.DeleteValue("Software\\DTN\\IQFeed\\Startup", "LookupPort");
        if (c.lookup) key.WriteString("Software\\DTN\\IQFeed\\Startup", "LookupPort", c.lookup, TRUE);
        EXPECT_EQ(CIQFeedData::IsIQFeedConfigured(), c.configured) << (c.lookup ? c.lookup : "(none)");
    }
}

TEST_F(ClientLifecycle, UnusableLevelOnePortTellsTheUserAndStartsNothing)
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    key.WriteString("Software\\DTN\\IQFeed\\Startup", "Level1Port", "-1", TRUE);
    ScopedMessageBoxRecorder boxes;
    // The unusable port makes the call return -1 after one message box. Disconnect then returns 0,
    // as there is nothing to stop.
    EXPECT_EQ(m_client->Connect(m_notify, 1.0), -1);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_STREQ(
        boxes.Calls()[0].text,
        "IQFeed appears to either not be installed\nor installed incorrectly. Please reinstall\nthen try "
        "again.");
    EXPECT_EQ(m_client->Disconnect(), 0);
    EXPECT_TRUE(Notices().empty());
}

} // namespace
