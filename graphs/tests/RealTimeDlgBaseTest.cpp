/*
 * Tests the commands, links and context menu that the real-time dialogs share, using a graph
 * dialog without hosted content. A command is sent to the dialog, the message queue is pumped, and
 * the outcome is read from two recorders: the parent window keeps the posted application messages,
 * and the dialog keeps the links and addresses it would have opened. The menu test works inside
 * the modal menu loop through a hook.
 */
#include "graphs/RealTimeDlgBase.h"

#include <gtest/gtest.h>

#include <memory>

#include "graphs/tests/RealTimeTestKit.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"

using rttest::CTestGraphDlg;

namespace {

// Whether a menu or one of its submenus holds the command.
bool MenuHolds(HMENU menu, UINT id)
{
    // An item that opens a submenu has no command id of its own, so its popup is searched
    // recursively. An invalid menu has a count of -1, which skips the loop and answers false.
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        if (::GetMenuItemID(menu, i) == id) return true;
        if (HMENU sub = ::GetSubMenu(menu, i); sub && MenuHolds(sub, id)) return true;
    }
    return false;
}

class RealTimeDlgBase : public rttest::TRealTimeTest<CTestGraphDlg> {
protected:
    void SetUp() override
    {
        // The base goes first: the dialog receives pointers to the parent and the investment,
        // which by then have their window and symbol.
        TRealTimeTest::SetUp();
        m_dialog = std::make_unique<CTestGraphDlg>(&m_investment, &m_parent, 10, 0);
        // The constructor cannot return a failure, so it has to be asked for here.
        ASSERT_TRUE(m_dialog->IsCreated());
    }
    // Runs the command and answers what reached the parent.
    std::vector<rttest::TPosted> Run(UINT id)
    {
        // Only the posted messages are reset. The parent's request lists and the dialog's links
        // and launched addresses keep growing over several runs.
        m_parent.posted.clear();
        m_dialog->SendMessage(WM_COMMAND, id, 0);
        // SendMessage returns once the dialog has handled the command, but what it posted still
        // waits in the queue until it is pumped.
        PumpUntilIdle();
        return m_parent.posted;
    }
};

TEST_F(RealTimeDlgBase, SharedCommandsBecomeMessagesToTheParent)
{
    const WPARAM handle = static_cast<WPARAM>(m_investment.GetHandle());
    // A zero handle could not be told from the zeros expected in the other parameter.
    ASSERT_NE(handle, 0u);
    struct Case {
        UINT id;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // The handle's place depends on the message: orders carry it in wParam, with 0 to 3 in lParam
    // for buy, sell, short and cover, while the others that name the investment carry it in
    // lParam.
    const Case cases[] = {
        {ID_RT_BRINGMAINTOTOP, UM_BRINGMAINTOTOP, 0, 0},
        {ID_RT_ADVANCEDGRAPH, UM_ADVGRAPHOPTION, 0, static_cast<LPARAM>(handle)},
        {ID_RT_LEVELII, UM_ADVGRAPHOPTION, 8, static_cast<LPARAM>(handle)},
        {ID_RT_DISPLAY_DAY, UM_ADVGRAPHOPTION, 23, 1},
        {ID_RT_EDITALERTS, UM_OPENINVESTMENTEDITOR, 0, static_cast<LPARAM>(handle)},
        {ID_RT_EDITTRADES, UM_EDITTRADES, 0, static_cast<LPARAM>(handle)},
        {ID_RT_CLOSEALL, UM_CLOSEALLADVDLGS, 1, 0},
        {ID_RT_BUY, UM_PLACEORDER, handle, 0},
        {ID_RT_SELL, UM_PLACEORDER, handle, 1},
        {ID_RT_SHORT, UM_PLACEORDER, handle, 2},
        {ID_RT_COVER, UM_PLACEORDER, handle, 3},
    };
    for (const Case& c : cases) {
        const auto posted = Run(c.id);
        // Must be fatal, since the next lines index the first element.
        ASSERT_EQ(posted.size(), 1u) << c.id;
        EXPECT_EQ(posted[0].message, c.message) << c.id;
        EXPECT_EQ(posted[0].wParam, c.wParam) << c.id;
        EXPECT_EQ(posted[0].lParam, c.lParam) << c.id;
    }
}

TEST_F(RealTimeDlgBase, AToolIsAViewRequestForTheSymbolThenTheMainWindowComesUp)
{
    const auto posted = Run(ID_RT_TOOL_PROFITLOSS);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, static_cast<UINT>(UM_SHOWVIEWREQUEST));
    EXPECT_EQ(posted[0].lParam, static_cast<LPARAM>(m_investment.GetHandle()));
    // The parent deletes the request on receipt, so the pointer in posted[0].wParam is dangling by
    // now. The test reads the copies the parent took.
    ASSERT_EQ(m_parent.requestViews.size(), 1u);
    EXPECT_EQ(m_parent.requestViews[0], 0x60007u);
    EXPECT_EQ(m_parent.requestTexts[0], CString("ACME"));
    EXPECT_EQ(posted[1].message, static_cast<UINT>(UM_BRINGMAINTOTOP));
}

TEST_F(RealTimeDlgBase, WebPagesGoThroughTheLinksTable)
{
    Run(ID_RT_LINK_ESTIMATES);
    Run(ID_RT_LINK_FILINGS);
    Run(ID_RT_LINK_CHART);
    const auto news = Run(ID_RT_LINK_NEWS);
    // The four runs add up in this list, in the order of the calls. The 25 here is the link of the
    // filings page; the 25 below is the option code that the news command also posts to the
    // parent.
    EXPECT_EQ(m_dialog->links, (std::vector<int>{0, 25, 6, 22}));
    EXPECT_EQ(m_dialog->linkFlags, (std::vector<int>{1, 1, 1, 1}));
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].message, static_cast<UINT>(UM_ADVGRAPHOPTION));
    EXPECT_EQ(news[0].wParam, 25u);
}

TEST_F(RealTimeDlgBase, OnlyAWebAddressOrAPlainMailAddressOfTheCompanyIsOpened)
{
    struct Case {
        const char* website;
        const char* email;
        std::vector<CString> opened;
    };
    // The refused websites are a script, a bare path and a file address. The refused mail
    // addresses contain a question mark, which would start mailto header fields, a space, or a
    // second @.
    const Case cases[] = {
        {"javascript:x", "", {}},
        {"/usr/bin/x", "a@b.example?cc=x", {}},
        {"file:///etc/passwd", "a b@c.example", {}},
        {"", "two@at@example.com", {}},
        {"https://acme.example/", "ir@acme.example", {"https://acme.example/", "mailto:ir@acme.example"}},
    };
    for (const Case& c : cases) {
        m_investment.Contact.Website = c.website;
        m_investment.Contact.EMail = c.email;
        // Run does not clear this list, so the previous case would otherwise show up in this one.
        m_dialog->launched.clear();
        Run(ID_RT_LINK_WEBSITE);
        Run(ID_RT_LINK_EMAIL);
        EXPECT_EQ(m_dialog->launched, c.opened) << c.website << " " << c.email;
    }
}

TEST_F(RealTimeDlgBase, TheGraphOnlyCommandsAreNotServedByTheTable)
{
    // Two outcomes are kept apart: an entry marked graphsOnly is still found, while an id without
    // an entry gives null.
    EXPECT_NE(FindRealTimeCommand(ID_RT_PRINTGRAPH), nullptr);
    EXPECT_TRUE(FindRealTimeCommand(ID_RT_PRINTGRAPH)->graphsOnly);
    EXPECT_TRUE(FindRealTimeCommand(ID_RT_DISPLAY_ALL)->graphsOnly);
    EXPECT_FALSE(FindRealTimeCommand(ID_RT_BUY)->graphsOnly);
    EXPECT_EQ(FindRealTimeCommand(ID_LASTSALE_ONLYCHANGE), nullptr);
    EXPECT_EQ(FindRealTimeCommand(ID_RT_LEVELIIGRAPH), nullptr);
}

// With signed bytes the first key would end in -61 - 850 = -911 instead of 1905. The second is 97
// + 980 + 9900 + 100 = 11077, the fourth byte having weight 1 again.
TEST(RealTimePositionKey, TheChecksumWeighsUnsignedBytesAndNoPortfolioGivesNoKey)
{
    // "ë" is the bytes 0xC3 0xAB: 195 + 171 × 10.
    EXPECT_EQ(MakeRealTimePositionKey("%s-BATG-%i", "ACME", "\xC3\xAB"), CString("ACME-BATG-1905"));
    // The weights go 1, 10, 100 and back to 1.
    EXPECT_EQ(MakeRealTimePositionKey("%s-LS-%i", "ACME", "abcd"), CString("ACME-LS-11077"));
    // An empty portfolio name gives an empty key, not one ending in 0.
    EXPECT_EQ(MakeRealTimePositionKey("%s-LS-%i", "ACME", ""), CString());
}

TEST_F(RealTimeDlgBase, AlwaysOnTopToggles)
{
    Run(ID_RT_ALWAYSONTOP);
    EXPECT_TRUE(m_dialog->IsAlwaysOnTop());
    // The dialog's own flag and the window's real style must change together.
    EXPECT_TRUE(m_dialog->GetExStyle() & WS_EX_TOPMOST);
    Run(ID_RT_ALWAYSONTOP);
    EXPECT_FALSE(m_dialog->IsAlwaysOnTop());
}

TEST_F(RealTimeDlgBase, AKeyboardMenuOpensBelowTheClientCornerWithoutTheLevelIIGraph)
{
    m_dialog->SetAlwaysOnTopState(TRUE);
    POINT opened{};
    // The starting values are the opposite of what is expected, so the test fails if the hook
    // never sees the menu.
    bool hasLevelIIGraph = true, hasLevelII = false;
    UINT topmostState = 0;
    // OpenMenu does not return while the menu is open, so the inspection has to happen in this
    // hook. Escape is posted, not sent, and is handled after the hook has returned.
    QxSetModalHook([&](HWND popup) {
        RECT r{};
        ::GetWindowRect(popup, &r);
        opened = POINT{r.left, r.top};
        if (CMenuExt* menu = m_dialog->m_pTrackedMenu) {
            hasLevelIIGraph = MenuHolds(menu->GetSafeHmenu(), ID_RT_LEVELIIGRAPH);
            hasLevelII = MenuHolds(menu->GetSafeHmenu(), ID_RT_LEVELII);
            topmostState = ::GetMenuState(menu->GetSafeHmenu(), ID_RT_ALWAYSONTOP, MF_BYCOMMAND);
        }
        ::PostMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    // Windows uses (-1, -1) for a context menu opened from the keyboard, where there is no mouse
    // position.
    EXPECT_TRUE(m_dialog->OpenMenu(CPoint(-1, -1)));
    // The hook captures locals by reference and must not outlive them.
    QxSetModalHook({});
    POINT corner{0, 0};
    ::ClientToScreen(m_dialog->GetSafeHwnd(), &corner);
    EXPECT_EQ(opened.x, corner.x + 5);
    EXPECT_EQ(opened.y, corner.y + 5);
    EXPECT_FALSE(hasLevelIIGraph);
    EXPECT_TRUE(hasLevelII);
    EXPECT_TRUE(topmostState & MF_CHECKED);
    EXPECT_TRUE(CRealTimeDlgBase::IsMenuShown());
    // The destroyed menu starts the timer that clears the flag.
    PumpUntilIdle();
    // Sending the timer message directly saves waiting for the real timer. The flag belongs to the
    // class, not to one dialog, so it would otherwise stay set beyond this test.
    m_dialog->SendMessage(WM_TIMER, CRealTimeDlgBase::kMenuTimer, 0);
    EXPECT_FALSE(CRealTimeDlgBase::IsMenuShown());
}

} // namespace
