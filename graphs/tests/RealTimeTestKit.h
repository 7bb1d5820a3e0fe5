// What the real-time dialogs' tests share: a parent that records the application messages posted
// to it, quotes made field by field, and waits that serve the messages workers send meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/market/TFinancialQuote.h"
#include "foundation/programs/TViewRequest.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"

namespace rttest {

struct TPosted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A plain top-level window that records the application messages it receives (and frees the view
// requests, which the receiver owns).
class CRecordingParent : public CWnd {
public:
    std::vector<TPosted> posted;
    std::vector<DWORD> requestViews;
    std::vector<CString> requestTexts;
    std::vector<int> requestValues;

    BOOL Make()
    {
        return CreateEx(0, nullptr, "Portfolio View", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                        nullptr);
    }
    // The messages of one id, in order.
    std::vector<TPosted> Of(UINT message) const
    {
        std::vector<TPosted> out;
        for (const TPosted& p : posted)
            if (p.message == message) out.push_back(p);
        return out;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= 0x8000 && message < 0xC000) {
            posted.push_back({message, wParam, lParam});
            if (message == UM_SHOWVIEWREQUEST) {
                auto* request = reinterpret_cast<TViewRequest*>(wParam);
                requestViews.push_back(request->dwView);
                requestTexts.push_back(request->Text);
                requestValues.push_back(request->nValue1);
                delete request;
            }
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Waits on this (the windows') thread until the condition holds, serving the workers' sends.
template <class Condition> bool WaitServing(Condition done)
{
    return WaitServingSentMessages([&] { return static_cast<bool>(done()); }, 1, qxtest::kHangGuardMs);
}

inline TFinancialQuote Quote(const char* symbol, float last, int source = 1, bool trade = false,
                             __time64_t seconds = 1700000000, double fraction = 0.0)
{
    TFinancialQuote q;
    q.Symbol = CString(symbol);
    q.Last = last;
    q.QuoteSource = source;
    q.QuoteStatusC = trade ? 1 : 0;
    q.QuoteTime.Set(CTimeEx(CTime(seconds), fraction));
    return q;
}

inline TFinancialQuote Sale(float last, int size, int trades, int volume, __time64_t seconds = 1700000000,
                            int source = 1, double fraction = 0.25)
{
    TFinancialQuote q = Quote("ACME", last, source, true, seconds, fraction);
    q.TradeVolume = size;
    q.NumTrades = trades;
    q.Volume = volume;
    return q;
}

// Profile values the dialogs read, set afresh for each test.
inline void ResetDialogProfile(const char* portfolioName = "")
{
    SetRegistryKey("Quarvex Tech");
    WriteProfileString("Open", "PortfolioName", portfolioName);
    WriteProfileInt("LastSaleDlg", "ShowTimeInMilliseconds", 0);
    WriteProfileInt("LevelIIDlg", "ShowTimeInMilliseconds", 0);
}

} // namespace rttest

#include <atomic>

#include "graphs/AdvGraphsBase.h"
#include "graphs/GraphsResource.h"

namespace rttest {

// A graph dialog on the base with nothing hosted: it counts the history's updates and records
// the web pages and addresses it would open.
class CTestGraphDlg : public CAdvGraphsBase {
public:
    static constexpr int kMinWidth = 284;
    static constexpr int kMinHeight = 120;

    CTestGraphDlg(CZEVAPortfolioInvestment* investment, CWnd* parent, int capacity, int worker = 1,
                  UINT templateId = IDD_LASTSALE_DLG, const TFinancialQuote* initial = nullptr,
                  int initialCount = 0, BOOL tradesOnly = FALSE)
        : CAdvGraphsBase(1, "CTestGraphDlg", "ACME", templateId, UM_ADVGRAPHCLOSED, nullptr, investment,
                         initial, initialCount, capacity, parent, nullptr, kMinWidth, kMinHeight, worker)
    {
        m_bTradesOnly = tradesOnly;
        m_nContextMenuId = IDR_LASTSALE_MENU;
        if (!Create(templateId, parent)) {
            CreationFailed();
            return;
        }
        RecordInitialClientSize();
        ShowWindow(SW_SHOW);
        m_bCreated = TRUE;
    }
    ~CTestGraphDlg() override { StopWorkers(TRUE); }

    std::atomic<int> updates{0};
    std::vector<int> links;
    std::vector<int> linkFlags;
    std::vector<CString> launched;

    BOOL OpenMenu(CPoint point) { return TrackContextMenu(point, {}); }
    void SetAlwaysOnTopState(BOOL on) { m_bAlwaysOnTop = on; }

protected:
    void OnQuotesUpdated() override { ++updates; }
    void OpenLinkQuery(TWebLinkQuery& query) override
    {
        links.push_back(query.m_nLink);
        linkFlags.push_back(query.m_nOption);
    }
    void LaunchAddress(const CString& address, BOOL) override { launched.push_back(address); }
};

} // namespace rttest

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/gui/Dialogs.h"
#include "platform/gui/Windows.h"

namespace rttest {

// A test of one kind of dialog: a recording parent, the investment "ACME" and the dialog.
template <class Dialog> class TRealTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDialogProfile();
        ASSERT_TRUE(m_parent.Make());
        m_investment.SetSymbol("ACME");
    }
    void TearDown() override
    {
        m_dialog.reset();
        PumpUntilIdle();
        m_parent.DestroyWindow();
    }

    CRecordingParent m_parent;
    CZEVAPortfolioInvestment m_investment;
    std::unique_ptr<Dialog> m_dialog;
};

// The "Show Time in Milliseconds" command stores the new value in the section and tells the
// parent with UM_ADVGRAPHOPTION and the code.
inline void ExpectMillisecondsToggle(CWnd& dialog, CRecordingParent& parent, LPCSTR section, WPARAM code)
{
    dialog.SendMessage(WM_COMMAND, ID_RT_SHOWMILLISECONDS, 0);
    PumpUntilIdle();
    EXPECT_EQ(GetProfileInt(section, "ShowTimeInMilliseconds", 0), 1u);
    const auto options = parent.Of(UM_ADVGRAPHOPTION);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].wParam, code);
    EXPECT_EQ(options[0].lParam, 1);
}

// Opens the dialog's context menu and hands its tracked menu to inspect inside the menu loop,
// then closes it.
template <class Dialog> void WithTrackedMenu(Dialog& dialog, const std::function<void(HMENU)>& inspect)
{
    bool seen = false;
    QxSetModalHook([&](HWND popup) {
        if (CMenuExt* menu = dialog.m_pTrackedMenu; menu && !seen) {
            seen = true;
            inspect(menu->GetSafeHmenu());
        }
        ::PostMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_TRUE(dialog.OpenMenu(CPoint(-1, -1)));
    QxSetModalHook({});
    EXPECT_TRUE(seen);
}

// Whether the menu or one of its popups holds the command.
inline bool MenuHoldsCommand(HMENU menu, UINT id)
{
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        if (::GetMenuItemID(menu, i) == id) return true;
        if (HMENU sub = ::GetSubMenu(menu, i); sub && MenuHoldsCommand(sub, id)) return true;
    }
    return false;
}

// Feeds the graph dialog count quotes, make(i) for i = 1..count, from a thread that lets the ring
// drain every hundred, while this thread widens and narrows the dialog by turns and serves its
// messages. Returns when the feeder has ended and the ring is empty, or at the hang guard.
template <class Dialog, class MakeQuote> void FeedWhileResizing(Dialog& dialog, int count, MakeQuote make)
{
    std::atomic<bool> fed{false};
    const auto deadline = std::chrono::steady_clock::now() + qxtest::kHangGuard;
    std::thread feeder([&] {
        for (int i = 1; i <= count; ++i) {
            if (i % 100 == 0)
                while (!dialog.IsQueueEmpty() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            TFinancialQuote q = make(i);
            dialog.QueueQuote(&q);
        }
        fed = true;
    });
    CRect window;
    dialog.GetWindowRect(&window);
    for (int round = 0;
         (!fed.load() || !dialog.IsQueueEmpty()) && std::chrono::steady_clock::now() < deadline; ++round) {
        const int grow = round % 2 ? 120 : 0;
        dialog.SetWindowPos(nullptr, 0, 0, window.Width() + grow, window.Height() + grow / 2,
                            SWP_NOMOVE | SWP_NOZORDER);
        PumpUntilIdle();
    }
    feeder.join();
}

} // namespace rttest
