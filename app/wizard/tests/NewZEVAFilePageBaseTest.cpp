/*
 * Checks what the wizard pages inherit from their base: creation as a child of the wizard,
 * placement over its frame, access to the program manager and the default answers. A bare derived
 * page is created in a host dialog with CreatePage, and TearDown destroys the windows again.
 */
#include "app/wizard/NewZEVAFilePageBase.h"

#include <gtest/gtest.h>

#include "app/wizard/tests/PageHostDlg.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/Messages.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

constexpr UINT kTestPage = 9423;

// Overrides nothing, so the tests see the behaviour of the base alone.
class CTestPage : public CNewZEVAFilePageBase {
public:
    CTestPage() : CNewZEVAFilePageBase("CTestPage", kTestPage) {}
};

class NewZEVAFilePageBaseTest : public FakeControlsDialogTest {
protected:
    void SetUp() override
    {
        FakeControlsDialogTest::SetUp();
        ASSERT_TRUE(m_host.Make());
    }
    void TearDown() override
    {
        // The page goes before its parent, and both go before the fake controls are torn down.
        m_page.DestroyWindow();
        m_host.DestroyWindow();
        FakeControlsDialogTest::TearDown();
    }
    // Outlives the page, as the program's does.
    CZEVAProgMngr m_pm{5, 5, 5, 30, 3};
    CPageHostDlg m_host;
    CTestPage m_page;
    CNewZEVAFileData m_data;
};

} // namespace

TEST_F(NewZEVAFilePageBaseTest, APageIsMadeOnceAsTheWizardsChildOverItsFrame)
{
    ASSERT_TRUE(m_page.CreatePage(&m_host, &m_host.m_Frame, &m_pm, &m_data));
    const HWND first = m_page.GetSafeHwnd();
    EXPECT_EQ(::GetParent(first), m_host.GetSafeHwnd());
    EXPECT_EQ(m_page.m_pData, &m_data);
    EXPECT_EQ(m_page.GetBroker(), &m_pm);
    EXPECT_EQ(m_page.m_nHelpId, kTestPage);
    CRect placed;
    m_page.GetWindowRect(&placed);
    // GetWindowRect gives screen coordinates, while the frame is in the host's. All four sides
    // move by 11, so the size is unchanged.
    m_host.ScreenToClient(&placed);
    const RECT frame = CPageHostDlg::kFrame;
    EXPECT_EQ(placed, CRect(frame.left + 11, frame.top + 11, frame.right + 11, frame.bottom + 11));

    CNewZEVAFileData other;
    // A second call succeeds but ignores its arguments: window and data stay those of the first.
    EXPECT_TRUE(m_page.CreatePage(&m_host, &m_host.m_Frame, nullptr, &other));
    EXPECT_EQ(m_page.GetSafeHwnd(), first) << "made once";
    EXPECT_EQ(m_page.m_pData, &m_data);
}

TEST_F(NewZEVAFilePageBaseTest, WithoutAProgramManagerThereIsNoBrokerAndEnterKeepsThePage)
{
    ASSERT_TRUE(m_page.CreatePage(&m_host, &m_host.m_Frame, nullptr, &m_data));
    EXPECT_EQ(m_page.GetBroker(), nullptr);
    m_page.SendMessage(WM_COMMAND, IDOK, 0);
    // Lets any delayed closing happen before the window is checked.
    PumpUntilIdle();
    EXPECT_NE(m_page.GetSafeHwnd(), nullptr);
    // Starts as a known non-null pointer, so that any write by ApplyPage, even of null, would be
    // noticed.
    CWnd* focus = reinterpret_cast<CWnd*>(&m_host);
    EXPECT_TRUE(m_page.ApplyPage(&focus));
    EXPECT_EQ(focus, &m_host) << "the base names no control";
    EXPECT_TRUE(m_page.GetDescription().IsEmpty());
}
