#include "uilib/SpinCtrlExt.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// The dialog: hears the spins' steps and, as a drag target, the border's mouse moves.
class Host : public CWnd {
public:
    LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam)
    {
        steps.push_back({static_cast<std::uint64_t>(wParam), static_cast<int>(lParam)});
        return 0;
    }
    void OnMouseMove(UINT, CPoint point) { moves.push_back(point); }
    struct Step {
        std::uint64_t id;
        int delta;
    };
    std::vector<Step> steps;
    std::vector<CPoint> moves;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Host, CWnd)
ON_MESSAGE(UM_SPINDELTA, &Host::OnSpinDelta)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

class SpinCtrlExtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(m_edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &m_host, 100));
    }
    void TearDown() override
    {
        m_spin.reset();
        m_edit.DestroyWindow();
        m_host.DestroyWindow();
        PumpUntilIdle();
    }
    CSpinCtrlExt* Spin(DWORD style = 0)
    {
        m_spin = std::make_unique<CSpinCtrlExt>();
        EXPECT_TRUE(m_spin->Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | style, CRect(120, 10, 136, 30),
                                   &m_host, 101));
        return m_spin.get();
    }
    void Press(UINT key) { m_spin->SendMessage(WM_KEYDOWN, key, 0); }
    CString BuddyText() const
    {
        CString text;
        m_edit.GetWindowText(text);
        return text;
    }

    Host m_host;
    CEdit m_edit;
    std::unique_ptr<CSpinCtrlExt> m_spin;
};

} // namespace

TEST_F(SpinCtrlExtTest, ScaleTenStepsATenthAndWritesTheBuddy)
{
    CSpinCtrlExt* spin = Spin();
    spin->SetRange(0.0, 1.0);
    spin->Setup(&m_edit, "%0.1f", 10.0, 0, 0.0);
    spin->SetPos(0.0);
    Press(VK_UP);
    EXPECT_DOUBLE_EQ(spin->GetPos(), 0.1);
    EXPECT_EQ(BuddyText(), CString("0.1"));
    Press(VK_UP);
    Press(VK_UP);
    EXPECT_DOUBLE_EQ(spin->GetPos(), 0.3);
    EXPECT_EQ(BuddyText(), CString("0.3"));
    Press(VK_DOWN);
    EXPECT_DOUBLE_EQ(spin->GetPos(), 0.2);
    ASSERT_EQ(m_host.steps.size(), 4u);
    EXPECT_EQ(m_host.steps[0].id, spin->GetIdentifier());
    EXPECT_EQ(m_host.steps[0].delta, 1);
    EXPECT_EQ(m_host.steps[3].delta, -1);
    EXPECT_NE(CSpinCtrlExt().GetIdentifier(), spin->GetIdentifier());
}

TEST_F(SpinCtrlExtTest, AValueJustBelowItsPositionStepsOneWholeStep)
{
    CSpinCtrlExt* spin = Spin();
    spin->SetRange(0.001, 1.0);
    spin->Setup(&m_edit, "%0.3f", 1000.0, 0, 0.0);
    // Single-precision values read back a hair off their thousandths in both directions.
    const struct {
        float start;
        UINT key;
        double expected;
    } cases[] = {
        {0.102f, VK_DOWN, 0.101}, {0.102f, VK_UP, 0.103}, {0.101f, VK_UP, 0.102}, {0.55f, VK_DOWN, 0.549}};
    for (const auto& c : cases) {
        spin->SetPos(c.start);
        Press(c.key);
        EXPECT_NEAR(spin->GetPos(), c.expected, 1e-9) << c.start;
    }
}

TEST_F(SpinCtrlExtTest, PastTheMaximumItStaysOrWrapsToTheMinimum)
{
    const struct {
        DWORD style;
        double after;
    } cases[] = {{0, 1.0}, {UDS_WRAP, 0.0}};
    for (const auto& c : cases) {
        CSpinCtrlExt* spin = Spin(c.style);
        spin->SetRange(0.0, 1.0);
        spin->Setup(&m_edit, "%0.1f", 10.0, 0, 0.0);
        spin->SetPos(1.0);
        Press(VK_UP);
        EXPECT_DOUBLE_EQ(spin->GetPos(), c.after) << "style " << c.style;
        EXPECT_EQ(BuddyText(), c.after == 0.0 ? CString("0.0") : CString("1.0"));
    }
    // And below the minimum with wrap: the maximum.
    CSpinCtrlExt* spin = Spin(UDS_WRAP);
    spin->SetRange(0.0, 1.0);
    spin->Setup(&m_edit, "%0.1f", 10.0, 0, 0.0);
    Press(VK_DOWN);
    EXPECT_DOUBLE_EQ(spin->GetPos(), 1.0);
}

TEST_F(SpinCtrlExtTest, APercentFormatShowsScaledValuesTimesAHundred)
{
    const struct {
        double scale;
        double value;
        const char* shown;
    } cases[] = {{100.0, 0.05, "5.0%"}, {1.0, 2.5, "2.5%"}};
    for (const auto& c : cases) {
        CSpinCtrlExt* spin = Spin();
        spin->Setup(&m_edit, "%0.1f%%", c.scale, 0, 0.0);
        EXPECT_DOUBLE_EQ(spin->SetPos(c.value), 0.0) << "the previous value";
        EXPECT_EQ(BuddyText(), CString(c.shown)) << "scale " << c.scale;
    }
}

TEST_F(SpinCtrlExtTest, BuddyModeTwoTakesAStripAtTheBuddysRightEnd)
{
    CSpinCtrlExt* spin = Spin();
    spin->Setup(&m_edit, "%0.0f", 1.0, 2, 0.5);
    CRect buddy, strip;
    m_edit.GetWindowRect(&buddy);
    m_host.ScreenToClient(&buddy);
    spin->GetWindowRect(&strip);
    m_host.ScreenToClient(&strip);
    // 20 high at a factor of 0.5: a 10 pixel strip.
    EXPECT_EQ(buddy, CRect(10, 10, 100, 30));
    EXPECT_EQ(strip, CRect(100, 11, 110, 31));
}

TEST_F(SpinCtrlExtTest, TheBorderReportsOnlyNewPointsAndOnlyToATarget)
{
    CStaticBorder border;
    ASSERT_TRUE(border.Create("", WS_CHILD | WS_VISIBLE, CRect(150, 10, 154, 150), &m_host, 102));
    const auto hit = [&](int x, int y) {
        border.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(x, y));
        PumpUntilIdle();
    };
    hit(252, 150);
    EXPECT_TRUE(m_host.moves.empty()) << "no target";
    border.SetMouseMoveTarget(TRUE, &m_host);
    hit(252, 150);
    EXPECT_TRUE(m_host.moves.empty()) << "the same point again";
    hit(253, 160);
    ASSERT_EQ(m_host.moves.size(), 1u);
    EXPECT_EQ(m_host.moves[0], CPoint(153, 60)) << "in the target's client coordinates";
    border.SetMouseMoveTarget(2, &m_host);
    hit(254, 170);
    EXPECT_EQ(m_host.moves.size(), 1u) << "only 1 enables";
    border.DestroyWindow();
}
