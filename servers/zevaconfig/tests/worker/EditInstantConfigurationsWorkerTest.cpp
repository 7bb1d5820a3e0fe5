#include "servers/zevaconfig/EditInstantConfigurations.h"

#include <gtest/gtest.h>

#include "servers/zevaconfig/tests/InstantConfigTestRig.h"

using namespace configrig;

namespace {

TEST_F(InstantConfigTest, APageDestroyedWhileItsDownloadRunsLeavesTheWorkerToFinish)
{
    m_book->securityType = 2; // the trade system's kind stays: the download starts with Apply
    m_book->intraday = 1;
    m_book->intradayInterval = 5;
    s_fetchlink->Hold();
    Make();
    Choose(IDC_IC_FAST, IDC_IC_DAY_TRADER, IDC_IC_LOW_RISK);
    Spin(m_page->m_IntervalSpin, VK_UP);
    m_page->SaveSettings();
    ASSERT_TRUE(s_fetchlink->WaitInside());

    // The page goes while the worker waits inside the retrieval server.
    m_page.reset();
    PumpUntilIdle();
    EXPECT_EQ(CEditInstantConfigurations::RunningDownloads(), 1);
    s_fetchlink->Answer();
    ASSERT_TRUE(WaitForDownloads());

    // The main view still reloads the updated file; the page's notice went with its window.
    const auto reloads = Posted(UM_RELOADREQUEST);
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0].wParam, 1u);
    EXPECT_EQ(s_fetchlink->Updates().size(), 1u);
}

TEST_F(InstantConfigTest, ASecondApplyWhileTheDownloadRunsStartsNoSecondWorker)
{
    m_book->securityType = 2;
    m_book->intraday = 1;
    m_book->intradayInterval = 5;
    s_fetchlink->Hold();
    Make();
    Choose(IDC_IC_FAST, IDC_IC_DAY_TRADER, IDC_IC_LOW_RISK);
    Spin(m_page->m_IntervalSpin, VK_UP);
    m_page->SaveSettings();
    ASSERT_TRUE(s_fetchlink->WaitInside());
    Choose(IDC_IC_FAST, IDC_IC_DAY_TRADER, IDC_IC_LOW_RISK);
    m_page->SaveSettings();
    EXPECT_EQ(CEditInstantConfigurations::RunningDownloads(), 1);
    s_fetchlink->Answer();
    ASSERT_TRUE(WaitForDownloads());
    PumpUntilIdle();
    EXPECT_EQ(m_page->m_bDownloadRunning, 0);
    EXPECT_EQ(s_fetchlink->Updates().size(), 1u);
}

} // namespace
