#include "patchpilot/StaticScroller.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

class StaticScrollerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scroller = std::make_unique<CStaticScroller>();
        ASSERT_TRUE(m_scroller->CreateEx(0, nullptr, "", WS_POPUP, 10, 10, kWidth, 20, nullptr, nullptr));
        m_scroller->PrepareMemoryDC();
    }
    void TearDown() override
    {
        m_scroller->DestroyWindow();
        PumpUntilIdle();
    }
    int SpaceWidth() { return m_scroller->m_MemDC.GetTextExtent(" ").cx; }
    void Tick() { m_scroller->SendMessage(WM_TIMER, CStaticScroller::kScrollTimer, 0); }

    static constexpr int kWidth = 300;
    std::unique_ptr<CStaticScroller> m_scroller;
};

TEST_F(StaticScrollerTest, ANoticeEntersAfterOneAndAHalfWidthsOfBlanksAndMovesOneCharacterPerTick)
{
    const int space = SpaceWidth();
    ASSERT_GT(space, 0);
    const int blanks = 1 + (kWidth / space) * 3 / 2;
    m_scroller->SetScrollText("Hi");
    EXPECT_TRUE(m_scroller->IsWindowVisible());
    EXPECT_EQ(m_scroller->m_strScrollText, CString(' ', blanks) + "Hi");
    EXPECT_EQ(m_scroller->m_nLength, blanks + 2);
    EXPECT_EQ(m_scroller->m_strText, m_scroller->m_strScrollText);

    Tick();
    EXPECT_EQ(m_scroller->m_strText, CString(' ', blanks) + "Hi") << "the first tick shows it all";
    Tick();
    EXPECT_EQ(m_scroller->m_strText, CString(' ', blanks - 1) + "Hi");
    for (int i = 2; i <= blanks + 1; ++i)
        Tick();
    EXPECT_EQ(m_scroller->m_strText, "i");
    Tick();
    EXPECT_EQ(m_scroller->m_strText, "") << "passed";
    Tick();
    EXPECT_EQ(m_scroller->m_strText, CString(' ', blanks) + "Hi") << "and again from the right";
}

TEST_F(StaticScrollerTest, AnEmptyNoticeLeavesTheScrollerHidden)
{
    m_scroller->SetScrollText("");
    EXPECT_FALSE(m_scroller->IsWindowVisible());
    EXPECT_EQ(m_scroller->m_nLength, 0);
    // Without a period nothing scrolls: the text is shown as it is.
    m_scroller->m_nPeriod = 0;
    m_scroller->SetScrollText("Notice");
    EXPECT_EQ(m_scroller->m_strText, "Notice");
}

} // namespace
