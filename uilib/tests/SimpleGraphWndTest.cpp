#include "uilib/SimpleGraphWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/tests/GraphTestParent.h"
#include "uilib/tests/UilibTestsResource.h"

namespace {

constexpr int kGraphId = 4086;

} // namespace

TEST(SimpleGraphWnd, MouseReportsCarryTheirOwnPoint)
{
    CGraphTestParent owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    auto graph = std::make_unique<CSimpleGraphWnd>();
    ASSERT_TRUE(graph->CreateEx(0, "CSimpleGraphWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, owner.m_hWnd,
                                reinterpret_cast<HMENU>(kGraphId)));
    // Without a notify window nothing is reported.
    graph->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 2));
    PumpUntilIdle();
    EXPECT_TRUE(owner.reportPoints.empty());

    graph->m_pMouseNotifyWnd = &owner;
    graph->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(12, 34));
    graph->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(56, 78));
    EXPECT_EQ(graph->m_ptMouse, CPoint(56, 78));
    // The reports are handled after the window and its object are gone.
    graph->DestroyWindow();
    graph.reset();
    PumpUntilIdle();
    ASSERT_EQ(owner.reportPoints.size(), 2u);
    EXPECT_EQ(owner.reportPoints[0].x, 12);
    EXPECT_EQ(owner.reportPoints[0].y, 34);
    EXPECT_EQ(owner.reportPoints[1].x, 56);
    EXPECT_EQ(owner.reportIds, (std::vector<WPARAM>{kGraphId, kGraphId}));
    owner.DestroyWindow();
}

TEST(SimpleGraphWnd, OwnMenuIsPreparedByTheParentWithTheControlId)
{
    CGraphTestParent parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CSimpleGraphWnd graph;
    ASSERT_TRUE(graph.CreateEx(0, "CSimpleGraphWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, parent.m_hWnd,
                               reinterpret_cast<HMENU>(kGraphId)));
    graph.m_bOwnMenu = TRUE;
    graph.m_nContextMenuID = IDR_GRAPH_MENU;
    QxSetModalHook([](HWND popup) {
        PostMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
        PostMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
    });
    graph.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(graph.m_hWnd), MAKELPARAM(-1, -1));
    QxSetModalHook({});
    PumpUntilIdle();
    EXPECT_EQ(parent.prepared, (std::vector<LPARAM>{kGraphId}));
    EXPECT_EQ(parent.commands, (std::vector<UINT>{ID_GRAPH_COPY}));
    graph.DestroyWindow();
    parent.DestroyWindow();
    PumpUntilIdle();
}
