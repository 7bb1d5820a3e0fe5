/*
 * Drives the browser tool against a fake web control that records the calls it receives and
 * reports progress or a finished page when a test asks for it. The fixture stores the settings,
 * makes the tool and shows it, so the home page is already the first recorded navigation when a
 * test body starts. Opening an address and entering it in the history are separate steps: the tool
 * calls the control's Navigate, and the page joins the history when the control reports
 * completion. The tests therefore compare three views of the same state: the recorded navigations,
 * the history with its position, and the address box with the toolbar buttons.
 */
#include "servers/zevatools/web/ToolWebBrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servers/zevatools/tests/WebToolRig.h"
#include "servers/zevatools/web/Explorer.h"
#include "uilib/ToolBarExt.h"

namespace webrig {

// The tool reaches the control through automation, and the standard dispatch ids route its calls
// to the members of the fake. Navigate takes the address and four variants, which must match the
// parameter list declared here. Both properties can only be read; setting one raises an automation
// error.
BEGIN_DISPATCH_MAP(CFakeWebBrowser, CRecordingControl)
DISP_FUNCTION_ID(CFakeWebBrowser, "Navigate", DISPID_WEBBROWSER_Navigate, Navigate, VT_EMPTY,
                 VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT)
DISP_FUNCTION_ID(CFakeWebBrowser, "Refresh", DISPID_WEBBROWSER_Refresh, Refresh, VT_EMPTY, VTS_NONE)
DISP_FUNCTION_ID(CFakeWebBrowser, "Stop", DISPID_WEBBROWSER_Stop, Stop, VT_EMPTY, VTS_NONE)
DISP_PROPERTY_EX_ID(CFakeWebBrowser, "LocationURL", DISPID_WEBBROWSER_LocationURL, GetLocationURL,
                    SetNotSupported, VT_BSTR)
DISP_PROPERTY_EX_ID(CFakeWebBrowser, "Busy", DISPID_WEBBROWSER_Busy, GetBusy, SetNotSupported, VT_BOOL)
END_DISPATCH_MAP()

} // namespace webrig

namespace {

using Strings = std::vector<std::string>;

class ToolWebBrowser : public webrig::WebToolTest<CToolWebBrowser> {
protected:
    // The settings must be in place before the tool is made and shown, because the first showing
    // already opens the home page. The home page is not completed here, so the history starts
    // empty.
    void SetUp() override
    {
        webrig::WebToolTest<CToolWebBrowser>::SetUp();
        m_progMngr.SetWebBrowserHomePage("https://home.example/");
        m_progMngr.SetAutoRefreshWebBrowser(0);
        m_progMngr.SetAutoRefreshWebBrowserInterval(60000);
        m_progMngr.SetBlockPopups(1);
        m_progMngr.SetTotPopupsBlocked(0);
        MakeTool();
        m_tool->ShowTool(SW_SHOW);
    }
    // The page opened and finished loading.
    void Visit(const std::string& url)
    {
        // Navigate alone adds nothing to the history; the completion that follows does.
        m_tool->Navigate(url.c_str());
        m_browser->Complete(url);
    }
    // Oldest page first, the reverse of the address box below.
    Strings History() const
    {
        Strings out;
        for (const CString& entry : m_tool->m_History)
            out.emplace_back(entry.GetString());
        return out;
    }
    // Newest page first, so history entry p is row count - 1 - p.
    Strings BoxRows() const
    {
        Strings out;
        for (int i = 0; i < m_tool->m_AddressBox.GetCount(); ++i) {
            CString text;
            m_tool->m_AddressBox.GetLBText(i, text);
            out.emplace_back(text.GetString());
        }
        return out;
    }
    // Asks the toolbar window itself, so a state that the tool worked out but did not pass on
    // would be noticed.
    bool Enabled(UINT command) const
    {
        return m_tool->m_pToolBar->SendMessage(TB_ISBUTTONENABLED, command, 0) != 0;
    }
};

TEST_F(ToolWebBrowser, TheFirstShowingOpensTheHomePageAndAnEmptyAddressThePortals)
{
    EXPECT_EQ(m_browser->navigated, Strings{"https://home.example/"});
    // Blanks are trimmed before the test for an empty address, so this counts as empty and opens
    // the portal page.
    m_tool->Navigate("   ");
    m_tool->Navigate("  https://trimmed.example/  ");
    EXPECT_EQ(m_browser->navigated,
              (Strings{"https://home.example/", "https://portal.example/", "https://trimmed.example/"}));
}

TEST_F(ToolWebBrowser, AnAddressWhileBusyWaitsForThePageBeingOpened)
{
    // The home page was requested in SetUp but has not completed, so both addresses have to wait.
    m_browser->busy = TRUE;
    m_tool->Navigate("https://a.example/");
    m_tool->Navigate("https://b.example/");
    EXPECT_EQ(m_browser->navigated.size(), 1u) << "nothing more while the home page loads";
    // Cleared before the completion is reported, so that the control is already free when the tool
    // handles it.
    m_browser->busy = FALSE;
    m_browser->Complete("https://home.example/");
    EXPECT_EQ(m_browser->navigated.back(), "https://a.example/");
    m_browser->Complete("https://a.example/");
    // Each completion releases one waiting address, in the order they were given; the home page, a
    // and b make three navigations.
    EXPECT_EQ(m_browser->navigated.back(), "https://b.example/");
    EXPECT_EQ(m_browser->navigated.size(), 3u);
}

TEST_F(ToolWebBrowser, TheHistoryKeepsEachPageOnceAndDropsWhatAVisitAfterGoingBackLeaves)
{
    for (const char* url : {"https://a.example/", "https://b.example/", "https://c.example/"})
        Visit(url);
    EXPECT_EQ(History(), (Strings{"https://a.example/", "https://b.example/", "https://c.example/"}));
    EXPECT_EQ(BoxRows(), (Strings{"https://c.example/", "https://b.example/", "https://a.example/"}));
    EXPECT_EQ(m_tool->m_nHistoryPosition, 2);

    // A page already in the history only moves the position (compared without case).
    m_browser->Complete("HTTPS://B.EXAMPLE/");
    EXPECT_EQ(History().size(), 3u);
    EXPECT_EQ(BoxRows().size(), 3u);
    EXPECT_EQ(m_tool->m_nHistoryPosition, 1);
    // Position 1 of 3 entries is row 3 - 1 - 1 = 1.
    EXPECT_EQ(m_tool->m_AddressBox.GetCurSel(), 1);

    // Moves the position to 0 without removing anything. Only the new page visited next drops b
    // and c, which lay ahead of the position.
    m_browser->Complete("https://a.example/");
    Visit("https://d.example/");
    EXPECT_EQ(History(), (Strings{"https://a.example/", "https://d.example/"}));
    EXPECT_EQ(BoxRows(), (Strings{"https://d.example/", "https://a.example/"}));
    EXPECT_EQ(m_tool->m_nHistoryPosition, 1);
    EXPECT_EQ(m_tool->m_AddressBox.GetCurSel(), 0);
}

TEST_F(ToolWebBrowser, TheFortyFirstPageDropsTheOldest)
{
    // The bound is inclusive, so 41 pages p0 to p40 are visited and p0 falls out, both from the
    // history and from the last row of the box.
    for (int i = 0; i <= CToolWebBrowser::kMaxHistory; ++i)
        Visit("https://p" + std::to_string(i) + ".example/");
    ASSERT_EQ(History().size(), 40u);
    EXPECT_EQ(History().front(), "https://p1.example/");
    EXPECT_EQ(History().back(), "https://p40.example/");
    EXPECT_EQ(m_tool->m_nHistoryPosition, 39);
    const Strings rows = BoxRows();
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows.front(), "https://p40.example/");
    EXPECT_EQ(rows.back(), "https://p1.example/");
}

TEST_F(ToolWebBrowser, BackAndNextStepThroughTheHistoryAndTheButtonsFollow)
{
    // With no completed page there is nothing to step to in either direction.
    EXPECT_FALSE(Enabled(ID_WEB_BACK));
    EXPECT_FALSE(Enabled(ID_WEB_NEXT));
    for (const char* url : {"https://a.example/", "https://b.example/", "https://c.example/"})
        Visit(url);
    EXPECT_TRUE(Enabled(ID_WEB_BACK));
    EXPECT_FALSE(Enabled(ID_WEB_NEXT));

    struct Step {
        UINT command;
        int position;       // after the step and the page's completion
        const char* opened; // null: nothing opened
    };
    // Starts at position 2 of 0 to 2. The steps beyond either end open nothing and leave the
    // position where it is.
    const Step steps[] = {
        {ID_WEB_BACK, 1, "https://b.example/"},
        {ID_WEB_BACK, 0, "https://a.example/"},
        {ID_WEB_BACK, 0, nullptr},
        {ID_WEB_NEXT, 1, "https://b.example/"},
        {ID_WEB_NEXT, 2, "https://c.example/"}, // from the second entry one entry up, as from any other
        {ID_WEB_NEXT, 2, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.command == ID_WEB_BACK ? "back to " : "next to ") +
                     std::to_string(s.position));
        const size_t before = m_browser->navigated.size();
        m_tool->SendMessage(WM_COMMAND, s.command);
        if (s.opened) {
            ASSERT_EQ(m_browser->navigated.size(), before + 1);
            EXPECT_EQ(m_browser->navigated.back(), s.opened);
            // Completing a page already in the history moves the position to it and adds no entry,
            // which is why three entries remain at the end.
            m_browser->Complete(s.opened);
        } else {
            EXPECT_EQ(m_browser->navigated.size(), before);
        }
        EXPECT_EQ(m_tool->m_nHistoryPosition, s.position);
        EXPECT_EQ(Enabled(ID_WEB_BACK), s.position > 0);
        EXPECT_EQ(Enabled(ID_WEB_NEXT), s.position < 2);
    }
    EXPECT_EQ(History().size(), 3u) << "stepping never changes the history";
}

TEST_F(ToolWebBrowser, TheAddressBoxOpensTheTypedTextOnEnterAndAChosenRow)
{
    for (const char* url : {"https://a.example/", "https://b.example/", "https://c.example/"})
        Visit(url);
    m_tool->m_AddressBox.SetWindowText("https://typed.example/");
    // The notification is sent by hand, in place of the one that typing causes. The tool learns of
    // the typed text from it, and the next message opens that text.
    m_tool->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WEB_ADDRESS, CBN_EDITCHANGE),
                        reinterpret_cast<LPARAM>(m_tool->m_AddressBox.GetSafeHwnd()));
    m_tool->SendMessage(UM_COMBODROPSTATE);
    EXPECT_EQ(m_browser->navigated.back(), "https://typed.example/");

    // Row 2 of three is history entry 0. The typed page was not completed, so it has taken no row.
    m_tool->m_AddressBox.SetCurSel(2); // the oldest page
    // Selecting a row in code sends no notification, so the closing of the list is reported by
    // hand.
    m_tool->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WEB_ADDRESS, CBN_CLOSEUP),
                        reinterpret_cast<LPARAM>(m_tool->m_AddressBox.GetSafeHwnd()));
    EXPECT_EQ(m_browser->navigated.back(), "https://a.example/");
    // The position follows the chosen row at once, without waiting for the page to complete.
    EXPECT_EQ(m_tool->m_nHistoryPosition, 0);
}

TEST_F(ToolWebBrowser, EnterInTheAddressBoxOpensTheTypedPageAWebPageWithoutItsScheme)
{
    const struct {
        const char* typed;
        const char* opened;
    } cases[] = {{"https://typed.example/a", "https://typed.example/a"},
                 {"127.0.0.1:8080/page", "http://127.0.0.1:8080/page"},
                 {"  www.example.com ", "http://www.example.com"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_tool->m_AddressBox.SetWindowText(c.typed);
        // Enter on its way from the box to the dialog.
        MSG enter{m_tool->m_AddressBox.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        // TRUE means that the key was consumed, so Enter does not go on to the dialog's own
        // handling.
        EXPECT_TRUE(m_tool->PreTranslateMessage(&enter));
        // Taking the last element of an empty vector is undefined, so the test stops here first.
        ASSERT_FALSE(m_browser->navigated.empty());
        EXPECT_EQ(m_browser->navigated.back(), c.opened);
    }
}

TEST_F(ToolWebBrowser, HomeRefreshAndStopGoToTheControl)
{
    // Changed after the tool was made, so the command has to read the current setting and not the
    // page opened at the start.
    m_progMngr.SetWebBrowserHomePage("https://other-home.example/");
    m_tool->SendMessage(WM_COMMAND, ID_WEB_HOME);
    m_tool->SendMessage(WM_COMMAND, ID_WEB_REFRESH);
    m_tool->SendMessage(WM_COMMAND, ID_WEB_STOP);
    EXPECT_EQ(m_browser->navigated.back(), "https://other-home.example/");
    EXPECT_EQ(m_browser->refreshes, 1);
    EXPECT_EQ(m_browser->stops, 1);
}

TEST_F(ToolWebBrowser, AReShowAfterTheIntervalRefreshesOnceAndTheTimerOnlyWhileShown)
{
    m_tool->SetAutoRefresh(1);
    EXPECT_EQ(m_progMngr.m_bAutoRefreshWebBrowser, 1) << "stored through the program manager";
    m_tool->ShowTool(SW_HIDE);
    // This step stays within the interval stored in SetUp, and the later steps of 120'000'000
    // exceed it.
    QxAdvanceFixedNow(30'000'000);
    m_tool->ShowTool(SW_SHOW);
    EXPECT_EQ(m_browser->refreshes, 0) << "the interval has not passed";
    m_tool->ShowTool(SW_HIDE);
    QxAdvanceFixedNow(120'000'000);
    m_tool->ShowTool(SW_SHOW);
    // Hiding and showing again without moving the clock must not refresh again, since the refresh
    // just made starts the interval anew.
    m_tool->ShowTool(SW_HIDE);
    m_tool->ShowTool(SW_SHOW);
    EXPECT_EQ(m_browser->refreshes, 1);

    // The timer message is sent directly, so the test does not depend on a real timer running out.
    m_tool->SendMessage(WM_TIMER, CToolWebBrowser::kRefreshTimer);
    EXPECT_EQ(m_browser->refreshes, 2);
    m_tool->ShowTool(SW_HIDE);
    m_tool->SendMessage(WM_TIMER, CToolWebBrowser::kRefreshTimer);
    EXPECT_EQ(m_browser->refreshes, 2) << "a hidden browser is not refreshed";

    // The fake still counts a failing call, so the count goes from 2 to 3 and the tool must carry
    // on after the error.
    m_browser->failRefresh = true;
    QxAdvanceFixedNow(120'000'000);
    m_tool->ShowTool(SW_SHOW);
    EXPECT_EQ(m_browser->refreshes, 3) << "a failing refresh is ignored";

    // With the setting off, neither showing the tool after the interval nor the timer message may
    // refresh.
    m_tool->SetAutoRefresh(0);
    QxAdvanceFixedNow(120'000'000);
    m_tool->ShowTool(SW_HIDE);
    m_tool->ShowTool(SW_SHOW);
    m_tool->SendMessage(WM_TIMER, CToolWebBrowser::kRefreshTimer);
    EXPECT_EQ(m_browser->refreshes, 3);
}

TEST_F(ToolWebBrowser, TheProgressBarShowsTheControlsProgress)
{
    // The control reports the amount done and the total. The bar takes the total as its upper
    // limit and is not scaled to percent.
    m_browser->Progress(30, 120);
    int low = -1, high = -1;
    m_tool->m_Progress.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 120);
    EXPECT_EQ(m_tool->m_Progress.GetPos(), 30);
}

TEST_F(ToolWebBrowser, TheToolBarTakesTheDialogsBackgroundAndTheBrowserFillsTheView)
{
    ASSERT_NE(m_tool->m_pToolBar, nullptr);
    EXPECT_EQ(m_tool->m_pToolBar->m_crBackground, m_tool->GetScheme().Lightest);
    CRect tool, browser;
    m_tool->GetClientRect(&tool);
    m_tool->m_pBrowser->GetWindowRect(&browser);
    // The browser's rectangle is in screen coordinates and must be converted before it can be
    // compared with the client area. The top is not compared.
    m_tool->ScreenToClient(&browser);
    EXPECT_EQ(browser.right, tool.right);
    EXPECT_EQ(browser.bottom, tool.bottom);
}

} // namespace
