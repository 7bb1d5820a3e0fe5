/*
 * Checks what the investment editor's pages get from their base step: creation, the modified flag,
 * their place in the tab control and their background colour. The tests build a page over a host
 * window with a tab control; the page reports to that host by message, and the host's notices are
 * read after Drain. The flag counts only once CreatePage has succeeded, so SetModified is called
 * before, during and after creation.
 */
#include "app/portfolioui/EditInstBaseDlg.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/portfolioui/PortfolioUIResource.h"
#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "app/portfolioui/tests/PageHostKit.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

using pagetest::CPageHostWnd;

// SetUp gives this colour to the tab control and the background test expects it back from the
// page's brush.
constexpr COLORREF kPageFaceColor = RGB(210, 225, 240);
constexpr int kHostTabId = 6045;

// The smallest page: the base step, then initialised, as every page does it.
class CBarePage : public CEditInstBaseDlg {
public:
    explicit CBarePage(UINT templateId = IDD_PORTFOLIOS_VIEW) : CEditInstBaseDlg(templateId, nullptr) {}
    BOOL CreatePage(CPageHostWnd& host)
    {
        // Returning before the counter is what lets a test see that a second call never reaches
        // the base step.
        if (m_bInitialised) return TRUE;
        ++baseSteps;
        if (!CEditInstBaseDlg::CreatePage(&host, &host.tabs, nullptr, nullptr, nullptr, FALSE, nullptr))
            return FALSE;
        SetModified(kGeneralPageCode, TRUE); // still being set up: must not count
        m_bInitialised = TRUE;
        return m_bInitialised;
    }
    int baseSteps = 0;
};

class EditInstBaseDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_host.CreateEx(0, nullptr, "editor", WS_POPUP | WS_VISIBLE, 40, 30, 700, 560, nullptr, nullptr));
        ASSERT_TRUE(m_host.tabs.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED, CRect(12, 20, 652, 500),
                                       &m_host, kHostTabId));
        m_host.tabs.InsertItem(0, "General");
        m_host.tabs.SetFaceColor(kPageFaceColor);
    }
    void TearDown() override
    {
        // The page is a local of the test body, so it is gone before the window it was created on
        // is destroyed.
        m_host.DestroyWindow();
        PumpUntilIdle();
    }
    CPageHostWnd m_host;
};

TEST_F(EditInstBaseDlgTest, ModifiedFlagReachesTheEditorOnlyOnceThePageIsInitialised)
{
    CBarePage page;
    page.SetModified(kAlertsPageCode, TRUE); // no window yet
    EXPECT_FALSE(page.IsModified());
    ASSERT_TRUE(page.CreatePage(m_host));
    m_host.Drain();
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(m_host.Count(UM_SETMODIFIED), 0);
    EXPECT_FALSE(page.IsExisting());

    page.SetModified(kAlertsPageCode, TRUE);
    m_host.Drain();
    EXPECT_TRUE(page.IsModified());
    ASSERT_EQ(m_host.notices.size(), 1u);
    EXPECT_EQ(m_host.notices[0].message, static_cast<UINT>(UM_SETMODIFIED));
    EXPECT_EQ(m_host.notices[0].wParam, static_cast<WPARAM>(kAlertsPageCode));
    EXPECT_EQ(m_host.notices[0].lParam, 0);

    page.SetModified(kAlertsPageCode, FALSE);
    m_host.Drain();
    EXPECT_FALSE(page.IsModified());
    // Still the one notice from marking: taking the mark back is not reported.
    EXPECT_EQ(m_host.notices.size(), 1u);

    page.SetModified(kCommentsPageCode, TRUE);
    // The argument matches no page code used here, yet the call succeeds and clears the flag.
    EXPECT_TRUE(page.ClearModified(12345));
    m_host.Drain();
    EXPECT_FALSE(page.IsModified());
    // One notice for the Alerts mark and one for the Comments mark.
    EXPECT_EQ(m_host.Count(UM_SETMODIFIED), 2); // ClearModified itself tells nobody
}

TEST_F(EditInstBaseDlgTest, SecondCreatePageReturnsTrueAndChangesNothing)
{
    CBarePage page;
    ASSERT_TRUE(page.CreatePage(m_host));
    const HWND first = page.GetSafeHwnd();
    EXPECT_TRUE(page.CreatePage(m_host));
    EXPECT_EQ(page.GetSafeHwnd(), first);
    EXPECT_EQ(page.baseSteps, 1);
}

TEST_F(EditInstBaseDlgTest, FailedCreationLeavesThePageUninitialised)
{
    CBarePage page(1); // no such template
    EXPECT_FALSE(page.CreatePage(m_host));
    EXPECT_FALSE(page.IsInitialised());
    page.SetModified(kGeneralPageCode, TRUE);
    m_host.Drain();
    EXPECT_FALSE(page.IsModified());
    EXPECT_TRUE(m_host.notices.empty());
}

TEST_F(EditInstBaseDlgTest, PageSitsEighteenPixelsBelowTheTabDisplayAreaAndKeepsItsSize)
{
    CBarePage page;
    ASSERT_TRUE(page.CreatePage(m_host));
    CRect area;
    m_host.tabs.GetWindowRect(&area);
    // AdjustRect with FALSE turns the control's window rectangle into its display area, still in
    // screen coordinates; ScreenToClient then brings it to the host's, where the page's position
    // is compared.
    m_host.tabs.AdjustRect(FALSE, &area);
    m_host.ScreenToClient(&area);

    CRect placed;
    page.GetWindowRect(&placed);
    m_host.ScreenToClient(&placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(area.left, area.top + kPageTopOffset));

    // Moving the tab control moves the page with it on the next placing; the size stays.
    const CSize size = placed.Size();
    // SWP_NOSIZE makes the two zeros count for nothing. The control goes from (12, 20) to (30,
    // 50), so the page must follow by 18 across and 30 down.
    m_host.tabs.SetWindowPos(nullptr, 30, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    page.PlaceInTab();
    m_host.tabs.GetWindowRect(&area);
    m_host.tabs.AdjustRect(FALSE, &area);
    m_host.ScreenToClient(&area);
    page.GetWindowRect(&placed);
    m_host.ScreenToClient(&placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(area.left, area.top + kPageTopOffset));
    EXPECT_EQ(placed.Size(), size);
}

TEST_F(EditInstBaseDlgTest, PageBackgroundIsTheTabFaceColour)
{
    CBarePage page;
    ASSERT_TRUE(page.CreatePage(m_host));
    // The reply to WM_CTLCOLORDLG is a brush handle; its colour can only be read back through
    // GetObject.
    const auto brush = reinterpret_cast<HBRUSH>(page.SendMessage(WM_CTLCOLORDLG, 0, 0));
    ASSERT_NE(brush, nullptr);
    LOGBRUSH logBrush{};
    ASSERT_NE(::GetObject(brush, sizeof logBrush, &logBrush), 0);
    EXPECT_EQ(logBrush.lbColor, kPageFaceColor);
}

} // namespace
