#include "uilib/SimpleGraphWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/tests/UilibTestsResource.h"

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

namespace {

// The parent of a graph with its own menu: what it is asked to prepare and the commands it gets.
class CMenuParent : public CWnd {
public:
    std::vector<LPARAM> prepared;
    std::vector<UINT> commands;

protected:
    LRESULT OnPrepare(WPARAM wParam, LPARAM lParam)
    {
        if (wParam) prepared.push_back(lParam);
        return 0;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuParent, CWnd)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CMenuParent::OnPrepare)
END_MESSAGE_MAP()

} // namespace

TEST(SimpleGraphWnd, OwnMenuIsPreparedByTheParentWithTheControlId)
{
    CMenuParent parent;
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
