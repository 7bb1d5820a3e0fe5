#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

// Windows as numbered tokens; records what the investment asks of them.
class RecordingWindows : public IRealTimeWindows {
public:
    int created = 0, destroyed = 0, quotes = 0;
    bool failCreation = false;
    std::vector<int> raised;
    std::map<int, int> shown;
    void* Create(int kind, CZEVAPortfolioInvestment&, const TRealTimeWindowArgs&) override
    {
        if (failCreation) return nullptr;
        ++created;
        return &tokens[kind];
    }
    void Destroy(int, void*) override { ++destroyed; }
    BOOL Show(int kind, void*, BOOL show) override
    {
        shown[kind] = show;
        return TRUE;
    }
    void Raise(int kind, void*) override { raised.push_back(kind); }
    BOOL HasFocus(int, void*) override { return FALSE; }
    void Focus(int, void*) override {}
    void QueueQuote(int, void*, const TFinancialQuote&) override { ++quotes; }
    void QueueLevelII(int, void*, const void*) override {}
    void SetOption(int, void*, int, int) override {}
    void ApplySetting(int, void*, int) override {}
    void Refresh(int, void*, int) override {}
    void ClearQuotes(int, void*) override {}
    void RefreshTradeMarks(int, void*) override {}
    std::uint64_t Identity(int kind, void*) override { return 1000u + static_cast<unsigned>(kind); }
    int tokens[7] = {};
};

class LiveWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryKey("Quarvex Tech");
        SetRealTimeWindows(&windows);
        inv.SetSymbol("XYZ");
    }
    void TearDown() override { SetRealTimeWindows(nullptr); }
    RecordingWindows windows;
    CZEVAPortfolioInvestment inv;
};

} // namespace

TEST_F(LiveWindows, OpenOnceWithTheHintOnlyTheFirstTimeEver)
{
    // Another test of this process may have opened a tech chart already: this one's first time is now.
    WriteProfileInt("Messages", "AdvGraphTechChartFirstTimeMsg", 0);
    ScopedMessageBoxRecorder boxes;
    TRealTimeWindowArgs args;
    void* first = inv.OpenWindow(kTechChartWindow, args);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(inv.OpenWindow(kTechChartWindow, args), first);
    EXPECT_EQ(windows.created, 1);
    EXPECT_EQ(inv.TechChartOpen, 1);
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(GetProfileInt("Messages", "AdvGraphTechChartFirstTimeMsg", 0), 1u);
    ASSERT_TRUE(inv.CloseWindow(kTechChartWindow));
    EXPECT_FALSE(inv.CloseWindow(kTechChartWindow)); // not open: nothing
    inv.OpenWindow(kTechChartWindow, args);
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(inv.OpenWindow(kNoWindow, args), nullptr);

    CZEVAPortfolioInvestment nameless;
    EXPECT_EQ(nameless.OpenWindow(kLastSaleWindow, args), nullptr);
    windows.failCreation = true;
    EXPECT_EQ(inv.OpenWindow(kMoneyFlowWindow, args), nullptr);
    EXPECT_EQ(inv.MoneyFlowOpen, 0);
}

TEST_F(LiveWindows, ShowCountRaiseAndRecord)
{
    ScopedMessageBoxRecorder boxes;
    TRealTimeWindowArgs args;
    inv.OpenWindow(kMoneyFlowWindow, args);
    inv.OpenWindow(kLastSaleWindow, args);
    inv.OpenWindow(kTechChartWindow, args);
    EXPECT_EQ(inv.CountOpenWindows(), 3);
    EXPECT_FALSE(inv.ShowWindows(FALSE, kNoWindow));
    EXPECT_TRUE(windows.shown.empty());
    inv.ShowWindows(TRUE, kAllWindows);
    EXPECT_EQ(windows.shown.size(), 3u);
    inv.BringWindowsToTop();
    EXPECT_EQ(windows.raised, (std::vector<int>{kMoneyFlowWindow, kLastSaleWindow, kTechChartWindow}));
    EXPECT_TRUE(inv.HasWindow(kLastSaleWindow, 1004));
    EXPECT_FALSE(inv.HasWindow(kLastSaleWindow, 1005));
    EXPECT_FALSE(inv.CloseWindowIf(kLastSaleWindow, 1005));
    EXPECT_TRUE(inv.CloseWindowIf(kLastSaleWindow, 1004));

    EXPECT_TRUE(inv.RecordOpenWindows(1));
    EXPECT_EQ(inv.MoneyFlowWasOpen, 1);
    EXPECT_EQ(inv.LastSaleWasOpen, 0);
    EXPECT_EQ(inv.WasOpenCaptured, 1);
    inv.CloseWindow(kMoneyFlowWindow);
    inv.RecordOpenWindows(1); // captured: flags are only ever raised
    EXPECT_EQ(inv.MoneyFlowWasOpen, 1);

    // Quotes reach only open windows; the destructor closes what is left.
    TFinancialQuote q;
    inv.PassQuoteToWindows(&q);
    EXPECT_EQ(windows.quotes, 0); // the technical chart takes no quotes
    inv.OpenWindow(kBidAskTradeWindow, args);
    inv.PassQuoteToWindows(&q);
    EXPECT_EQ(windows.quotes, 1);
}

TEST(PortfolioLiveData, NewsItems)
{
    CZEVAPortfolioInvestment inv;
    CNewsArticle a;
    a.m_Headline = "First";
    a.m_Time = CTime(1000);
    EXPECT_FALSE(inv.AddNewsItem(nullptr));
    EXPECT_FALSE(inv.AddNewsItem(&a)); // the first headline is stored, answering FALSE
    EXPECT_EQ(inv.LatestNews.m_Headline, CString("First"));
    CNewsArticle same = a;
    EXPECT_FALSE(inv.AddNewsItem(&same));
    CNewsArticle other = a;
    other.m_Headline = "Second";
    EXPECT_TRUE(inv.AddNewsItem(&other)); // same time, different item
    EXPECT_EQ(inv.LatestNews.m_Headline, CString("Second"));
    CNewsArticle older;
    older.m_Headline = "Old";
    older.m_Time = CTime(999);
    EXPECT_FALSE(inv.AddNewsItem(&older));
    CNewsArticle empty;
    EXPECT_FALSE(inv.AddNewsItem(&empty));
    EXPECT_EQ(inv.LatestNews.m_Headline, CString("Second"));
}

namespace {
struct FixedNet : IRealTimeNet {
    int IsReady() const override { return 1; }
    int IsFileNeeded() const override { return 0; }
    float GetOutput(const TFinancialQuote&) override { return 0.25f; }
    void Release() override {}
};
} // namespace

TEST(PortfolioLiveData, RealTimeSignalNeedsTwoKeptQuotes)
{
    FixedNet net;
    CZEVAPortfolioInvestment inv;
    inv.RealTimeNet = &net;
    inv.RealTimeNetReady = 1;
    TFinancialQuote q;
    q.Open = 10;
    inv.AddQuoteToHistory(q);
    inv.UpdateRealTimeNetSignal(&q);
    EXPECT_EQ(inv.RealTimeNetSignal, 0.0f);
    inv.AddQuoteToHistory(q);
    inv.UpdateRealTimeNetSignal(&q);
    EXPECT_EQ(inv.RealTimeNetSignal, 0.25f);
    EXPECT_EQ(inv.Changed[kChRealTimeNet], 1);
    inv.IndexClass = 1;
    inv.UpdateRealTimeNetSignal(&q);
    EXPECT_EQ(inv.RealTimeNetSignal, -0.25f);
    inv.IndexClass = 0;
    inv.RealTimeNetSignal = 0.25f;
    inv.UpdateRealTimeNetSignal(&q);
    EXPECT_EQ(inv.Changed[kChRealTimeNet], 0);
    inv.RealTimeNet = nullptr;
}

// A flagged quote for an investment on the real-time network, before the network exists: the view
// is asked to make it (and the quote goes on into the history).
TEST(PortfolioLiveData, FlaggedQuoteAsksForTheNetwork)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "PortfolioRealTimeNetTest";
    RegisterClass(&wc);
    CWnd view;
    view.m_hWnd = CreateWindowEx(0, "PortfolioRealTimeNetTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    CZEVAPortfolioInvestment inv(&view);
    inv.UseRealTimeNet = 1;
    TFinancialQuote first;
    first.QuoteStatusA = 1;
    first.QuoteTime.Set(CTimeEx(__time64_t(1000)));
    inv.AddQuoteToHistory(first);
    TFinancialQuote next = first;
    next.QuoteTime.Set(CTimeEx(__time64_t(1060)));
    inv.SetQuote(&next, nullptr);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, view.m_hWnd, UM_CREATEREALTIMENET, UM_CREATEREALTIMENET, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(inv.GetHandle()));
    EXPECT_EQ(inv.QuoteCount, 2);
    // Without the flag nothing is asked.
    inv.UseRealTimeNet = 0;
    TFinancialQuote later = first;
    later.QuoteTime.Set(CTimeEx(__time64_t(1120)));
    inv.SetQuote(&later, nullptr);
    EXPECT_FALSE(PeekMessage(&msg, view.m_hWnd, UM_CREATEREALTIMENET, UM_CREATEREALTIMENET, PM_REMOVE));
    DestroyWindow(view.m_hWnd);
    view.m_hWnd = nullptr;
}
