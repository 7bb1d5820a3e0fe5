/*
 * Opens the whole bid/ask/trade dialog on fake controls and drives it the way its owner and user
 * do: by option codes, popup menus, keys, clicks and resizing. Settings are read back from the
 * graph window inside the dialog, and requests to the owner are read from the messages m_parent
 * has recorded, after PumpUntilIdle. Where the worker changes the history, the tests wait for it
 * and take the buffer lock before reading. The customize dialog is tested by itself, with a modal
 * hook pressing its buttons.
 */
#include "graphs/BidAskTradeGraph.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "graphs/CustomizeAdvGraphDlg.h"
#include "graphs/GraphsResource.h"
#include "graphs/tests/RealTimeTestKit.h"
#include "platform/core/Com.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr __time64_t kGraphDay = 1700000000;

// Ten quotes, newest first and 10 seconds apart, the odd ones being trades of 100. For example,
// entry 3 is a trade at 10.03, 30 seconds before kGraphDay. Tests that feed more quotes use later
// times, so these land in front.
std::vector<TFinancialQuote> GraphQuotes(int source)
{
    std::vector<TFinancialQuote> q;
    for (int i = 0; i < 10; ++i) {
        TFinancialQuote quote =
            rttest::Quote("ACME", 10.0f + 0.01f * i, source, i % 2 == 1, kGraphDay - 10 * i);
        quote.Bid = 9.99f;
        quote.Ask = 10.03f;
        quote.TradeVolume = i % 2 ? 100 : 0;
        q.push_back(quote);
    }
    return q;
}

class BidAskTradeGraphDlg : public rttest::TRealTimeTest<CBidAskTradeGraph> {
protected:
    CBidAskTradeGraph& Open(int source = 1, int capacity = 1000)
    {
        // Each successful CoInitializeEx needs its own CoUninitialize. The flag keeps a second
        // Open in the same test from adding one that TearDown would not balance.
        if (!m_bCom) m_bCom = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        QxRegisterFakeQXControls();
        const std::vector<TFinancialQuote> q = GraphQuotes(source);
        m_dialog = std::make_unique<CBidAskTradeGraph>("ACME", nullptr, &m_investment, q.data(),
                                                       static_cast<int>(q.size()), capacity, 0, &m_parent);
        return *m_dialog;
    }
    void TearDown() override
    {
        // The base goes first, so COM is still up while it takes its things down.
        rttest::TRealTimeTest<CBidAskTradeGraph>::TearDown();
        if (m_bCom) CoUninitialize();
    }
    bool m_bCom = false;
};

TEST_F(BidAskTradeGraphDlg, OptionCodesReachTheWindowsSetters)
{
    CBidAskTradeGraph& d = Open();
    struct Case {
        int code, value;
        std::function<int(const CBidAskTradeWnd&)> read;
    };
    const Case cases[] = {
        {2, 1, [](const CBidAskTradeWnd& w) { return w.GetSettings().ShowAlerts; }},
        {3, 0, [](const CBidAskTradeWnd& w) { return w.GetSettings().ShowAskLine; }},
        {4, 0, [](const CBidAskTradeWnd& w) { return w.GetSettings().ShowBidLine; }},
        {5, 1, [](const CBidAskTradeWnd& w) { return w.GetSettings().ShowDaysHighNLow; }},
        {6, 1, [](const CBidAskTradeWnd& w) { return w.GetSettings().ShowLargeClose; }},
        {10, 1, [](const CBidAskTradeWnd& w) { return w.GetSettings().ShowOpen; }},
        {11, 1, [](const CBidAskTradeWnd& w) { return w.GetSettings().ShowPriorClose; }},
        {15, 0, [](const CBidAskTradeWnd& w) { return w.GetSettings().ShowTradeType; }},
        {16, 0, [](const CBidAskTradeWnd& w) { return w.GetSettings().ShowTradeVolume; }},
        {17, 1, [](const CBidAskTradeWnd& w) { return w.GetSettings().ShowTransactions; }},
        {27, 9, [](const CBidAskTradeWnd& w) { return w.GetSettings().TradePtSize; }},
    };
    // The cases run on one dialog and add up, so by the end the ask and bid lines are both off,
    // which the trade line check below builds on.
    for (const Case& c : cases) {
        d.ApplyOption(c.code, c.value);
        EXPECT_EQ(c.read(d.GetGraph()), c.value) << c.code;
    }
    // Ask and bid lines off leave the trade line on.
    EXPECT_EQ(d.GetGraph().GetSettings().ShowTradeLine, 1);
    // For these two codes the window does not hold the option's value itself: an option of 1 reads
    // back as 2.
    d.ApplyOption(20, 1);
    EXPECT_EQ(d.GetGraph().GetGainDisplay(), 2);
    d.ApplyOption(24, 1);
    EXPECT_EQ(d.GetGraph().GetDisplayRange(), 2);
    // An unknown code has no effect to check; the call just has to return.
    d.ApplyOption(99, 1);
}

TEST_F(BidAskTradeGraphDlg, ABufferCodeAtOrBelowTheCapacityLeavesTheBuffer)
{
    CBidAskTradeGraph& d = Open(1, 20);
    // Asking for the 20 the buffer already has changes nothing. The quote fed next makes the
    // worker run, so the unchanged capacity is checked after it has had its chance to grow the
    // buffer.
    d.ApplyOption(26, 20);
    TFinancialQuote next = rttest::Quote("ACME", 11.0f, 1, false, kGraphDay + 10);
    d.QueueQuote(&next);
    ASSERT_TRUE(rttest::WaitServing([&] { return d.IsQueueEmpty() && d.GetQuoteCount() == 11; }));
    EXPECT_EQ(d.GetQuoteCapacity(), 20);

    d.ApplyOption(26, 50);
    next = rttest::Quote("ACME", 11.5f, 1, false, kGraphDay + 20);
    d.QueueQuote(&next);
    // A request for 50 ends at a capacity of 60, so the wait is for that value. The lock is needed
    // because the worker may be exchanging the buffer at this moment.
    ASSERT_TRUE(rttest::WaitServing([&] {
        CSingleLock lock(&d.GetBufferLock(), TRUE);
        return d.GetQuoteCapacity() == 60;
    }));
}

TEST_F(BidAskTradeGraphDlg, CustomizePostsOneCodePerChangedField)
{
    CBidAskTradeGraph& d = Open();
    stAdvGraphSettings before;
    // Equal settings must post nothing. This shows in the total below, where the one message comes
    // from the changed MaxQuotes.
    d.PostSettingChanges(before, before);
    stAdvGraphSettings after = before;
    after.MaxQuotes = 3000;
    d.PostSettingChanges(before, after);
    PumpUntilIdle();
    auto posted = m_parent.Of(UM_ADVGRAPHOPTION);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 26u);
    EXPECT_EQ(posted[0].lParam, 3000);

    // Through the dialog: OK without a change posts nothing.
    QxSetModalHook([](HWND dialog) { ::PostMessage(dialog, WM_COMMAND, IDOK, 0); });
    // Runs a modal loop and returns once the IDOK posted by the hook has closed the dialog. The
    // hook is cleared afterwards so that it does not answer later dialogs.
    d.OnCustomize();
    QxSetModalHook({});
    PumpUntilIdle();
    EXPECT_EQ(m_parent.Of(UM_ADVGRAPHOPTION).size(), 1u);
}

TEST_F(BidAskTradeGraphDlg, QuotesFromAnotherSourceDropTheTradeAndQuoteItems)
{
    Open(2);
    rttest::WithTrackedMenu(*m_dialog, [](HMENU menu) {
        for (UINT id : {ID_BAT_SHOW_TRADELINE, ID_BAT_SHOW_ASKLINE, ID_BAT_SHOW_BIDLINE,
                        ID_BAT_SHOW_TRADETYPE, ID_BAT_SHOWALL_ASKLINES, ID_BAT_SHOWALL_TRADETYPE,
                        ID_BAT_HIDEALL_BIDLINES, ID_BAT_HIDEALL_TRADEVOLUME})
            EXPECT_FALSE(rttest::MenuHoldsCommand(menu, id)) << id;
        // This item has to be there, which shows that the menu was really built and the missing
        // items above were left out on purpose.
        EXPECT_TRUE(rttest::MenuHoldsCommand(menu, ID_BAT_SHOWALL_HIGHLOW));
        // Without online brokerage there is no "Trade" popup.
        EXPECT_FALSE(rttest::MenuHoldsCommand(menu, ID_RT_BUY));
        EXPECT_FALSE(rttest::MenuHoldsCommand(menu, ID_RT_LEVELIIGRAPH));
    });
}

TEST_F(BidAskTradeGraphDlg, TheShowPopupsItemsAreCheckedAsTheSettingsStand)
{
    CBidAskTradeGraph& d = Open();
    for (const int on : {0, 1}) {
        SCOPED_TRACE(on);
        d.ApplyOption(3, on);      // the ask line
        // The bid line is set opposite to the ask line, so items that mixed up the two settings
        // would fail in both rounds.
        d.ApplyOption(4, 1 - on);  // the bid line
        d.ApplyOption(10, on);     // the open
        rttest::WithTrackedMenu(d, [on](HMENU menu) {
            const auto checked = [menu](UINT id) {
                // GetMenuState returns 0xFFFFFFFF for an item that is not in the menu. That value
                // has the MF_CHECKED bit set too, so it must be ruled out before the bit is
                // tested.
                const UINT state = ::GetMenuState(menu, id, MF_BYCOMMAND);
                EXPECT_NE(state, 0xFFFFFFFFu) << id;
                return state != 0xFFFFFFFFu && (state & MF_CHECKED) != 0;
            };
            EXPECT_EQ(checked(ID_BAT_SHOW_ASKLINE), on == 1);
            EXPECT_EQ(checked(ID_BAT_SHOW_BIDLINE), on == 0);
            EXPECT_EQ(checked(ID_BAT_SHOW_OPEN), on == 1);
            EXPECT_TRUE(checked(ID_BAT_SHOW_TRADELINE));
        });
    }
}

TEST_F(BidAskTradeGraphDlg, OnlineResourcesAndForexItemsFollowTheSecurityType)
{
    m_investment.SecurityType = 1;
    Open();
    rttest::WithTrackedMenu(*m_dialog, [](HMENU menu) {
        EXPECT_TRUE(rttest::MenuHoldsCommand(menu, ID_RT_LINK_CHART));
        EXPECT_TRUE(rttest::MenuHoldsCommand(menu, ID_RT_LINK_MESSAGES));
        EXPECT_FALSE(rttest::MenuHoldsCommand(menu, ID_RT_LINK_PROFILE));
        EXPECT_TRUE(rttest::MenuHoldsCommand(menu, ID_BAT_SHOW_TRADETYPE));
    });
    // The old dialog goes before the investment changes, since it was opened on the same
    // m_investment. The type is set before Open in each round.
    m_dialog.reset();
    m_investment.SecurityType = 4;
    Open();
    rttest::WithTrackedMenu(*m_dialog, [](HMENU menu) {
        EXPECT_FALSE(rttest::MenuHoldsCommand(menu, ID_RT_LINK_CHART));
        for (UINT id : {ID_BAT_SHOW_ASKBIDSIZE, ID_BAT_SHOW_TRADETYPE, ID_BAT_SHOW_TRADEVOLUME})
            EXPECT_FALSE(rttest::MenuHoldsCommand(menu, id)) << id;
        EXPECT_TRUE(rttest::MenuHoldsCommand(menu, ID_BAT_SHOW_ASKLINE));
    });
    m_dialog.reset();
    m_investment.SecurityType = 0;
    // With a website but no mail address set in the contact, the menu offers the first link and
    // leaves out the second.
    m_investment.Contact.Website = "https://acme.example";
    Open();
    rttest::WithTrackedMenu(*m_dialog, [](HMENU menu) {
        EXPECT_TRUE(rttest::MenuHoldsCommand(menu, ID_RT_LINK_WEBSITE));
        EXPECT_FALSE(rttest::MenuHoldsCommand(menu, ID_RT_LINK_EMAIL));
    });
}

TEST_F(BidAskTradeGraphDlg, ADoubleClickOnTheGraphAsksToEditTheInvestmentOnceItDraws)
{
    CBidAskTradeGraph& d = Open();
    CWnd* parent = d.GetGraph().m_pParent;
    ASSERT_EQ(parent, &d);
    // Before the memory DC the window knows no parent.
    d.GetGraph().m_pParent = nullptr;
    // This click must post nothing. The pointer is put back afterwards, and the same click then
    // posts one message.
    d.GetGraph().SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    PumpUntilIdle();
    EXPECT_TRUE(m_parent.Of(UM_EDITINVESTMENT).empty());
    d.GetGraph().m_pParent = parent;
    d.GetGraph().SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    PumpUntilIdle();
    EXPECT_EQ(m_parent.Of(UM_EDITINVESTMENT).size(), 1u);
}

TEST_F(BidAskTradeGraphDlg, F6BringsTheMainWindowUpAndIsConsumed)
{
    CBidAskTradeGraph& d = Open();
    MSG msg{};
    msg.hwnd = d.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F6;
    // The message is built by hand and passed in directly. A result of TRUE means it is consumed
    // and would not be dispatched any further.
    EXPECT_TRUE(d.PreTranslateMessage(&msg));
    PumpUntilIdle();
    EXPECT_EQ(m_parent.Of(UM_BRINGMAINTOTOP).size(), 1u);
}

TEST_F(BidAskTradeGraphDlg, AResizeGrowsTheGraphAndRefitsTheLargeClose)
{
    CBidAskTradeGraph& d = Open();
    d.GetGraph().SetShowLargeClose(1);
    // The large close gets its font height while drawing, so it must be drawn once before there is
    // a height to compare with.
    d.GetGraph().Redraw();
    const int before = d.GetGraph().GetLargeCloseFontHeight();
    CRect graph, window;
    d.GetGraph().GetWindowRect(&graph);
    d.GetWindowRect(&window);
    // The graph has to take up the full 200 by 150 pixels, so its margins inside the dialog stay
    // the same.
    d.SetWindowPos(nullptr, 0, 0, window.Width() + 200, window.Height() + 150, SWP_NOMOVE | SWP_NOZORDER);
    PumpUntilIdle();
    CRect grown;
    d.GetGraph().GetWindowRect(&grown);
    EXPECT_EQ(grown.Width(), graph.Width() + 200);
    EXPECT_EQ(grown.Height(), graph.Height() + 150);
    EXPECT_GT(d.GetGraph().GetLargeCloseFontHeight(), before);
}

TEST_F(BidAskTradeGraphDlg, QuotesArrivingWhileTheWindowResizesKeepTheirOrder)
{
    // A small buffer spanning far less than fifteen minutes: the worker asks for room again and
    // again while the user-interface thread resizes and redraws the window from the same history.
    CBidAskTradeGraph& d = Open(1, 20);
    d.ShowWithState(SW_SHOW);
    constexpr int kFed = 1500;
    rttest::FeedWhileResizing(d, kFed, [](int i) {
        TFinancialQuote q = rttest::Quote("ACME", 10.0f + 0.001f * (i % 40), 1, i % 3 == 0, kGraphDay + i);
        q.Bid = q.Last - 0.01f;
        q.Ask = q.Last + 0.01f;
        q.TradeVolume = i % 3 == 0 ? 100 + i : 0;
        return q;
    });
    // Waits for the quote with i equal to kFed to reach slot 0. An empty queue alone would not
    // show that the last quote got into the history.
    ASSERT_TRUE(rttest::WaitServing([&] {
        CSingleLock lock(&d.GetBufferLock(), TRUE);
        return d.IsQueueEmpty() && d.GetQuoteCount() > 0 &&
               d.GetQuotes()[0].QuoteTime.Get().GetTotalSeconds() == static_cast<double>(kGraphDay + kFed);
    }));
    EXPECT_EQ(d.GetRefusedCount(), 0);
    CSingleLock lock(&d.GetBufferLock(), TRUE);
    EXPECT_GT(d.GetQuoteCapacity(), 500);
    const TFinancialQuote* q = d.GetQuotes();
    // The comparison is strict: quotes are one second apart, so a repeated record fails just as a
    // swapped one does.
    for (int i = 1; i < d.GetQuoteCount(); ++i)
        ASSERT_LT(q[i].QuoteTime.Get().GetTotalSeconds(), q[i - 1].QuoteTime.Get().GetTotalSeconds()) << i;
}

TEST(CustomizeAdvGraphDlg, TheSpinsHoldTheirRangesAndDefaultWritesAtOnce)
{
    rttest::ResetDialogProfile();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    QxRegisterFakeQXControls();
    stAdvGraphSettings settings;
    // 700 lies below the spin's range. The dialog shows 1000 instead, and OK writes that 1000 back
    // even though nobody touched the control.
    settings.MaxQuotes = 700;
    settings.ShowAlerts = 1;
    {
        CCustomizeAdvGraphDlg dialog(&settings, nullptr);
        double shown = 0;
        QxSetModalHook([&](HWND h) {
            // The position is read inside the hook, while the dialog is up and its controls exist.
            shown = dialog.m_QuotesSpin.GetPos();
            ::PostMessage(h, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        QxSetModalHook({});
        EXPECT_EQ(shown, 1000.0);
        EXPECT_EQ(settings.MaxQuotes, 1000);
        EXPECT_EQ(settings.ShowAlerts, 1);
    }
    const stAdvGraphSettings kept = settings;
    {
        CCustomizeAdvGraphDlg dialog(&settings, nullptr);
        QxSetModalHook([](HWND h) { ::PostMessage(h, WM_COMMAND, IDOK, 0); });
        dialog.DoModal();
        QxSetModalHook({});
        EXPECT_TRUE(settings == kept);
    }
    {
        CCustomizeAdvGraphDlg dialog(&settings, nullptr);
        QxSetModalHook([&](HWND h) {
            // OnDefault writes to settings at once, so the Cancel that follows does not bring the
            // old values back.
            dialog.OnDefault();
            ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        QxSetModalHook({});
        EXPECT_TRUE(settings == stAdvGraphSettings());
    }
    // No hook is set here, so without settings to edit DoModal has to come back with IDCANCEL by
    // itself.
    CCustomizeAdvGraphDlg none(nullptr, nullptr);
    EXPECT_EQ(none.DoModal(), IDCANCEL);
    CoUninitialize();
}

} // namespace
