#include "servers/zevatools/web/ToolForum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servers/zevatools/tests/WebToolRig.h"
#include "servers/zevatools/web/Explorer.h"
#include "servers/zevatools/web/ToolWebBrowser.h"

namespace {

using Strings = std::vector<std::string>;

class ToolForum : public webrig::WebToolTest<CToolForum> {};

TEST_F(ToolForum, OpensTheMakersForumAndReloadsItWhenSelectedAgain)
{
    MakeTool();
    EXPECT_EQ(m_browser->navigated, Strings{"https://maker.example/forum/"});
    m_tool->ShowTool(SW_SHOW);
    const int first = m_browser->refreshes;
    m_tool->ShowTool(SW_SHOW);
    EXPECT_EQ(m_browser->refreshes, first) << "still shown: nothing to reload";
    m_tool->ShowTool(SW_HIDE);
    m_tool->ShowTool(SW_SHOW);
    EXPECT_EQ(m_browser->refreshes, first + 1);
    m_browser->failRefresh = true;
    m_tool->ShowTool(SW_HIDE);
    m_tool->ShowTool(SW_SHOW);
    EXPECT_EQ(m_browser->refreshes, first + 2) << "a failing reload is ignored";
    m_tool->ForumNavigate("  ");
    EXPECT_EQ(m_browser->navigated.back(), "https://maker.example/forum/");
    m_browser->busy = TRUE;
    m_tool->ForumNavigate("https://maker.example/forum/topic/1");
    EXPECT_EQ(m_browser->navigated.back(), "https://maker.example/forum/topic/1")
        << "no wait for a busy control";
}

TEST_F(ToolForum, WithoutTheMakersHostNothingOpensAndThePanelSaysSo)
{
    webrig::SetServiceHost(HOST_MAKER, "");
    MakeTool();
    EXPECT_TRUE(m_browser->navigated.empty());
    CString text;
    m_tool->m_pBrowser->GetWindowText(text);
    EXPECT_EQ(text, CToolForum::kNoForumText);
}

TEST_F(ToolForum, TheLayoutWaitsUntilTheDialogIsPlaced)
{
    MakeTool();
    CRect tool, browser;
    m_tool->GetClientRect(&tool);
    PumpUntilIdle();
    m_tool->m_pBrowser->GetWindowRect(&browser);
    m_tool->ScreenToClient(&browser);
    EXPECT_EQ(browser.right, tool.right);
    EXPECT_EQ(browser.bottom, tool.bottom);
}

// The pop-up rule of both tools: the forum blocks for any value of "BlockPopups", the browser
// only for 1; Shift held down lets a window open in either.
struct PopupCase {
    bool forum;
    int blockPopups;
    bool shift;
    bool blocked;
};
const PopupCase kPopupCases[] = {
    {false, 1, false, true}, {false, 1, true, false}, {false, 2, false, false}, {false, 0, false, false},
    {true, 1, false, true},  {true, 2, false, true},  {true, 2, true, false},   {true, 0, false, false},
};

class PopupRule : public toolsrig::ToolsTest {};

TEST_F(PopupRule, ABlockedWindowIsCancelledAndCounted)
{
    webrig::RegisterFakeWebBrowser();
    webrig::SetServiceHost(HOST_MAKER, webrig::kMaker);
    for (const PopupCase& c : kPopupCases) {
        SCOPED_TRACE(std::string(c.forum ? "forum" : "browser") + " with BlockPopups " +
                     std::to_string(c.blockPopups) + (c.shift ? " and Shift" : ""));
        m_progMngr.SetBlockPopups(c.blockPopups);
        m_progMngr.SetTotPopupsBlocked(5);
        std::unique_ptr<CToolsBase> tool;
        if (c.forum)
            tool = std::make_unique<CToolForum>();
        else
            tool = std::make_unique<CToolWebBrowser>();
        ASSERT_EQ(tool->Create(&m_view, &m_area, nullptr, &m_progMngr, &m_engines), 1);
        ASSERT_NE(webrig::CFakeWebBrowser::s_pLast, nullptr);
        QxSetKeyDown(VK_SHIFT, c.shift);
        EXPECT_EQ(webrig::CFakeWebBrowser::s_pLast->AskForWindow(), c.blocked);
        QxSetKeyDown(VK_SHIFT, false);
        EXPECT_EQ(m_progMngr.m_nTotPopupsBlocked, c.blocked ? 6 : 5);
        CZEVAProgMngr reread{5, 5, 5, 30, 3};
        reread.LoadSettings();
        EXPECT_EQ(reread.m_nTotPopupsBlocked, m_progMngr.m_nTotPopupsBlocked)
            << "each count is saved at once";
        tool->DestroyWindow();
    }
}

} // namespace
