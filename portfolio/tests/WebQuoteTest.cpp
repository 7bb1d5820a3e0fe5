/*
 * Checks how CInvestment::UpdateQuoteFromWeb treats a quote that arrives, one that fails and the
 * offline mode. A fake link inside the COM container supplies the answer and counts the calls, so
 * a test can tell a skipped fetch from a failed one. The online mode is set outside the fixture's
 * objects, so it is put back before and after each test.
 */
#include <gtest/gtest.h>

#include "foundation/net/OnlineChecks.h"
#include "foundation/system/COMContainer.h"
#include "portfolio/Investment.h"
#include "portfolio/tests/FakeFetchlink.h"

namespace {

class WebQuote : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetOffline(0);
        container.m_pFetchlink = &fake;
        // The container was given a plain pointer, so the reference it holds is counted by hand.
        fake.AddRef();
        inv.SetSymbol("ABC");
        inv.LastPrice = 10;
        inv.NetChange = 0.5f;
        inv.High = 10.5f;
        inv.Low = 9.5f;
        inv.Volume = 100;
        // Ten days old, so a quote stamped now is the newer one.
        inv.QuoteTime = CTimeEx(CTime::GetCurrentTime().GetTime() - 86400 * 10);
    }
    void TearDown() override { SetOffline(0); }
    static void SetOffline(int mode)
    {
        TOnlineCheck check;
        check.m_nSetMode = mode;
        CheckOnlineStatus(&check);
    }
    TFinancialQuote Newer(__time64_t t)
    {
        TFinancialQuote q;
        q.Symbol = CFinancialSymbol("ABC");
        q.Last = 11;
        q.NetChange = 1;
        q.Volume = 5000;
        q.QuoteTime.Set(CTimeEx(t));
        return q;
    }

    // Declared before the container, so it is destroyed after the object that points to it.
    FakeFetchlink fake;
    CCOMContainer container;
    CInvestment inv;
    stConnectionParams params;
};

} // namespace

TEST_F(WebQuote, SuccessAppliesOnlyANewerQuote)
{
    const __time64_t now = CTime::GetCurrentTime().GetTime();
    fake.Answer = Newer(now);
    EXPECT_TRUE(inv.UpdateQuoteFromWeb(&params, &container));
    EXPECT_EQ(fake.Calls, 1);
    EXPECT_FLOAT_EQ(inv.LastPrice, 11);
    EXPECT_EQ(inv.Volume, 5000);

    CInvestment old;
    old.SetSymbol("ABC");
    old.LastPrice = 10;
    old.QuoteTime = CTimeEx(now);
    fake.Answer = Newer(now - 3600);
    // An hour-old quote still counts as success: it lands in LastQuote, but the price stays at 10.
    EXPECT_TRUE(old.UpdateQuoteFromWeb(&params, &container));
    EXPECT_FLOAT_EQ(old.LastPrice, 10); // the quote is older than the investment's
    EXPECT_FLOAT_EQ(+old.LastQuote.Last, 11);
}

TEST_F(WebQuote, FailureSkipsFurtherQuotesAndRebuildsTheLastQuote)
{
    fake.Result = E_FAIL;
    EXPECT_FALSE(inv.UpdateQuoteFromWeb(&params, &container));
    EXPECT_EQ(inv.SkipWebQuote, 1);
    EXPECT_FLOAT_EQ(+inv.LastQuote.Last, 10);
    EXPECT_FLOAT_EQ(+inv.LastQuote.Open, 9.5f); // last − net change without an open
    EXPECT_EQ(+inv.LastQuote.Volume, 100);
    EXPECT_EQ(inv.LastQuote.QuoteTime.Get(), inv.QuoteTime);
    EXPECT_FALSE(inv.UpdateQuoteFromWeb(&params, &container));
    // The second update stopped at SkipWebQuote without reaching the link.
    EXPECT_EQ(fake.Calls, 1);
    // Setting the symbol, even to the same text, allows web quotes again.
    inv.SetSymbol("ABC");
    EXPECT_EQ(inv.SkipWebQuote, 0);
}

TEST_F(WebQuote, OfflineMakesNoCall)
{
    SetOffline(1);
    EXPECT_FALSE(inv.UpdateQuoteFromWeb(&params, &container));
    EXPECT_EQ(fake.Calls, 0);
    EXPECT_EQ(inv.LastQuote.Symbol.GetString(), CString("ABC"));
}
