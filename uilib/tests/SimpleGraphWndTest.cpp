#include "uilib/SimpleGraphWnd.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

constexpr int kGraphId = 4086;

// Reads the point of every mouse report when it handles it.
class CPointReader : public CWnd {
public:
    std::vector<POINT> points;
    std::vector<WPARAM> ids;

protected:
    LRESULT OnMouseReport(WPARAM wParam, LPARAM lParam)
    {
        ids.push_back(wParam);
        points.push_back(*reinterpret_cast<const POINT*>(lParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPointReader, CWnd)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CPointReader::OnMouseReport)
END_MESSAGE_MAP()

} // namespace

TEST(SimpleGraphWnd, MouseReportsCarryTheirOwnPoint)
{
    CPointReader owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    auto graph = std::make_unique<CSimpleGraphWnd>();
    ASSERT_TRUE(graph->CreateEx(0, "CSimpleGraphWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, owner.m_hWnd,
                                reinterpret_cast<HMENU>(kGraphId)));
    // Without a notify window nothing is reported.
    graph->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 2));
    PumpUntilIdle();
    EXPECT_TRUE(owner.points.empty());

    graph->m_pMouseNotifyWnd = &owner;
    graph->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(12, 34));
    graph->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(56, 78));
    EXPECT_EQ(graph->m_ptMouse, CPoint(56, 78));
    // The reports are handled after the window and its object are gone.
    graph->DestroyWindow();
    graph.reset();
    PumpUntilIdle();
    ASSERT_EQ(owner.points.size(), 2u);
    EXPECT_EQ(owner.points[0].x, 12);
    EXPECT_EQ(owner.points[0].y, 34);
    EXPECT_EQ(owner.points[1].x, 56);
    EXPECT_EQ(owner.ids, (std::vector<WPARAM>{kGraphId, kGraphId}));
    owner.DestroyWindow();
}
