// The provider side's shared state: quote records, symbol lists, level II table, reconnecting.
#include <gtest/gtest.h>

#include <atomic>

#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"

#include "servers/tickerbook/tests/TickerbookTestSupport.h"

using namespace tbtest;

namespace {

class TickerbookProvider : public TickerbookFixture {
protected:
    std::vector<std::string> Symbols(const std::vector<CString>& list)
    {
        return std::vector<std::string>(list.begin(), list.end());
    }
};

} // namespace

TEST_F(TickerbookProvider, QuoteRecordsComeInTurnFromTheRingAndStartReset)
{
    ASSERT_NE(Create(), nullptr);
    TTickerbookImp& imp = Imp();
    EXPECT_EQ(imp.QuotePool.size(), static_cast<size_t>(kQuotePoolSize));
    EXPECT_EQ(imp.ProviderTexts.size(), static_cast<size_t>(kProviderTextCount));

    TFinancialQuote* first = imp.NextQuoteRecord();
    EXPECT_EQ(first, &imp.QuotePool[0]);
    first->Last = 12.5;
    first->FeedInt = 7;
    for (int i = 1; i < kQuoteRingSize; ++i)
        EXPECT_EQ(imp.NextQuoteRecord(), &imp.QuotePool[static_cast<size_t>(i)]);
    // After the ring's 250 records the first comes round again, reset to the quote defaults.
    TFinancialQuote* again = imp.NextQuoteRecord();
    EXPECT_EQ(again, first);
    const TFinancialQuote defaults;
    EXPECT_EQ(std::memcmp(again, &defaults, sizeof defaults), 0);
    const int feedInt = again->FeedInt; // a packed field: read it by value
    EXPECT_EQ(feedInt, -1);
}

TEST_F(TickerbookProvider, SymbolListsFollowTheCommaSeparatedChanges)
{
    ASSERT_NE(Create(), nullptr);
    TTickerbookImp& imp = Imp();
    std::vector<CString> added, removed;
    EXPECT_TRUE(imp.ChangeSymbols("IBM,MSFT,", &added, &removed));
    EXPECT_EQ(Symbols(imp.StreamSymbols), (std::vector<std::string>{"IBM", "MSFT"}));
    EXPECT_EQ(Symbols(added), (std::vector<std::string>{"IBM", "MSFT"}));
    // The same list again changes nothing.
    EXPECT_FALSE(imp.ChangeSymbols("IBM,MSFT,"));
    // Symbols differ by case; an empty piece between two commas is a symbol like any other, once.
    EXPECT_TRUE(imp.ChangeSymbols("ibm,,X,"));
    EXPECT_FALSE(imp.ChangeSymbols(",X"));
    EXPECT_EQ(Symbols(imp.StreamSymbols), (std::vector<std::string>{"IBM", "MSFT", "ibm", "", "X"}));

    // A minus removes the symbol spelled without it; a hyphenated symbol is never added.
    added.clear();
    EXPECT_TRUE(imp.ChangeSymbols("-MSFT,BRK-B", &added, &removed));
    EXPECT_EQ(Symbols(removed), (std::vector<std::string>{"MSFT"}));
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(imp.ChangeSymbols("BRKB"));
    EXPECT_TRUE(imp.ChangeSymbols("BRK-B"));
    EXPECT_EQ(Symbols(imp.StreamSymbols), (std::vector<std::string>{"IBM", "ibm", "", "X"}));
    // An empty list asks for nothing and counts as done.
    EXPECT_TRUE(imp.ChangeSymbols(""));
    EXPECT_TRUE(imp.WebQuoteSymbols.empty());
    EXPECT_FALSE(imp.HasForeignSymbols);
    EXPECT_EQ(GetInt(&ITickerbook::get_WatchingSymbolsCount), 0);

    // Foreign symbols are always web-polled; futures never are.
    const CString foreign = "VOD.L";
    ASSERT_NE(GetMarketFromSymbol(foreign), 0);
    ASSERT_LT(GetSecurityTypeFromSymbol(foreign), 3);
    EXPECT_TRUE(imp.ChangeSymbols(foreign));
    EXPECT_TRUE(imp.HasForeignSymbols);
    EXPECT_EQ(Symbols(imp.WebQuoteSymbols), (std::vector<std::string>{"VOD.L"}));
    EXPECT_EQ(GetInt(&ITickerbook::get_WatchingSymbolsCount), 1);
    EXPECT_TRUE(imp.AddWebQuoteSymbol(0, ""));
    EXPECT_FALSE(imp.AddWebQuoteSymbol(-1, ""));
    EXPECT_TRUE(imp.AddWebQuoteSymbol(99, "VOD.L"));
    EXPECT_EQ(Symbols(imp.WebQuoteSymbols), (std::vector<std::string>{"VOD.L", "IBM"}));

    // Clearing empties both lists; stopping also ends the posting threads' queues.
    ASSERT_TRUE(imp.StartPostingThread(imp.Level1Queue));
    EXPECT_EQ(m_book->ClearStreamingSymbols(1), S_OK);
    EXPECT_TRUE(imp.StreamSymbols.empty());
    EXPECT_TRUE(imp.WebQuoteSymbols.empty());
    EXPECT_TRUE(imp.Level1Queue.Queue.IsActive());
    EXPECT_TRUE(imp.ChangeSymbols("IBM"));
    EXPECT_EQ(m_book->StopStreaming(1), S_OK);
    EXPECT_TRUE(imp.StreamSymbols.empty());
    EXPECT_FALSE(imp.Level1Queue.Queue.IsActive());
    EXPECT_TRUE(CRecordingWnd::WaitFor([&] { return !imp.Level1Queue.Running; }));
    // A stopped queue's thread can be started again.
    ASSERT_TRUE(imp.StartPostingThread(imp.Level1Queue));
    EXPECT_TRUE(imp.Level1Queue.Running);
}

TEST_F(TickerbookProvider, LevelIITableCountsAskersWithoutRegardToCase)
{
    ASSERT_NE(Create(), nullptr);
    TTickerbookImp& imp = Imp();
    LONG success = -1;
    EXPECT_EQ(m_book->AddLevelIISymbol(1, CComBSTR("IBM"), 0, &success), S_OK);
    EXPECT_EQ(success, 0); // no provider logged in
    m_book->AddLevelIISymbol(1, CComBSTR("ibm"), 0, &success);
    ASSERT_EQ(imp.LevelIISymbols.size(), static_cast<size_t>(kLevelIIGrowth));
    EXPECT_EQ(imp.LevelIISymbols[0].Count, 2);
    // Removing a stream symbol acts on the level II table, not on the streaming symbols.
    imp.ChangeSymbols("IBM");
    m_book->RemoveStreamSymbol(1, CComBSTR("Ibm"), &success);
    EXPECT_EQ(imp.LevelIISymbols[0].Count, 1);
    EXPECT_EQ(Symbols(imp.StreamSymbols), (std::vector<std::string>{"IBM"}));
    EXPECT_EQ(m_book->ClearLevelIISymbols(1), S_OK);
    EXPECT_EQ(imp.LevelIISymbols[0].Count, 1);
    m_book->RemoveLevelIISymbol(1, CComBSTR("IBM"), &success);
    EXPECT_TRUE(imp.LevelIISymbols[0].Symbol.IsEmpty());
    EXPECT_EQ(imp.LevelIISymbols[0].Count, 0);

    // A free entry is reused before the table grows by ten.
    for (int i = 0; i < kLevelIIGrowth + 1; ++i)
        imp.AddLevelIIEntry(CString("S") + CString(std::to_string(i)));
    EXPECT_EQ(imp.LevelIISymbols[0].Symbol, "S0");
    EXPECT_EQ(imp.LevelIISymbols.size(), static_cast<size_t>(2 * kLevelIIGrowth));

    int status = -1;
    EXPECT_EQ(m_book->get_StreamingStatus(0, &status), S_OK);
    EXPECT_EQ(status, kStreamingNotLoggedIn);
}

TEST_F(TickerbookProvider, ReconnectThreadTriesThriceThenLeavesItToTheTimer)
{
    ASSERT_NE(Create(), nullptr);
    TTickerbookImp& imp = Imp();
    std::atomic<int> attempts{0};
    imp.ReconnectFirstWaitMs = 10; // the schedule of 10, 25 and 45 seconds, a thousand times faster
    imp.ReconnectAttempt = [&] { return ++attempts == 3 ? 1 : 0; };
    ASSERT_TRUE(imp.StartReconnectThread());
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !imp.ReconnectThreadRunning; }));
    EXPECT_EQ(attempts.load(), 3);
    EXPECT_EQ(Posted(UM_STREAMINGSTATUS).size(), 1u);
    EXPECT_EQ(imp.ReconnectStart.load(), 0);

    // Three failures: the reconnect period starts and the timer goes on trying.
    attempts = 0;
    imp.ProviderFailed = TRUE;
    imp.ReconnectAttempt = [&] { return ++attempts, 0; };
    imp.JoinReconnectThread();
    ASSERT_TRUE(imp.StartReconnectThread());
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !imp.ReconnectThreadRunning; }));
    EXPECT_EQ(attempts.load(), 3);
    EXPECT_NE(imp.ReconnectStart.load(), 0);
    EXPECT_TRUE(imp.ProviderFailed);
    EXPECT_EQ(Posted(UM_STREAMINGSTATUS).size(), 1u);

    // Another answer gives up at once.
    attempts = 0;
    imp.ReconnectAttempt = [&] { return ++attempts, 2; };
    imp.JoinReconnectThread();
    ASSERT_TRUE(imp.StartReconnectThread());
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !imp.ReconnectThreadRunning; }));
    EXPECT_EQ(attempts.load(), 1);
}

TEST_F(TickerbookProvider, TheClosingObjectEndsAWaitingReconnectThread)
{
    ASSERT_NE(Create(), nullptr);
    TTickerbookImp& imp = Imp();
    std::atomic<int> attempts{0};
    imp.ReconnectAttempt = [&] { return ++attempts, 0; };
    ASSERT_TRUE(imp.StartReconnectThread());
    // The thread is in its first ten-second wait: destruction sets the closing flag, which ends it
    // without an attempt.
    m_book.reset();
    EXPECT_EQ(attempts.load(), 0);
}
