#include "uilib/InterfaceHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/UsageReport.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/SystemMetrics.h"

TEST(ScreenSize, WorkAreaLeavesOutTheTaskBar)
{
    QxSetSystemMetric(SM_CXSCREEN, 1024);
    QxSetSystemMetric(SM_CYSCREEN, 768);
    QxSetWorkArea(RECT{0, 0, 1024, 738}); // a 30-pixel bar at the bottom
    RECT r{};
    const CSize work = GetScreenSize(TRUE, &r);
    EXPECT_EQ(work.cx, 1024);
    EXPECT_EQ(work.cy, 738);
    EXPECT_EQ(r.bottom, 738);
    const CSize whole = GetScreenSize(FALSE, &r);
    EXPECT_EQ(whole.cx, 1024);
    EXPECT_EQ(whole.cy, 768);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 1024);
    EXPECT_EQ(r.bottom, 768);
    EXPECT_EQ(GetScreenSize(TRUE).cy, 738); // the rectangle is optional
    QxSetSystemMetric(SM_CXVSCROLL, 17);
    QxSetSystemMetric(SM_CXHSCROLL, 15);
    EXPECT_EQ(GetScrollBarWidth(TRUE), 17);
    EXPECT_EQ(GetScrollBarWidth(FALSE), 15);
    QxResetSystemTables();
}

TEST(NextTreeItem, WalksTheTreeSkippingAGrandparentsSibling)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &parent, 1));
    // A { A1 { A1a { A1a1 } }, A2 }, B { B1 }, C
    const HTREEITEM a = tree.InsertItem("A");
    const HTREEITEM a1 = tree.InsertItem("A1", a);
    const HTREEITEM a1a = tree.InsertItem("A1a", a1);
    tree.InsertItem("A1a1", a1a);
    tree.InsertItem("A2", a);
    const HTREEITEM b = tree.InsertItem("B");
    tree.InsertItem("B1", b);
    tree.InsertItem("C");

    std::vector<std::string> order;
    for (HTREEITEM item = tree.GetRootItem(); item; item = GetNextTreeItem(tree, item))
        order.emplace_back(tree.GetItemText(item));
    // From the deepest leaf the walk climbs to A's sibling, so A2 is never reached from A1a1.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "A1", "A1a", "A1a1", "B", "B1", "C"}));
    // A leaf whose parent has a next sibling goes there; the last item has nothing after it.
    const HTREEITEM a2 = tree.GetNextSiblingItem(a1);
    EXPECT_EQ(GetNextTreeItem(tree, a2), b);
    const HTREEITEM c = tree.GetNextSiblingItem(b);
    EXPECT_EQ(GetNextTreeItem(tree, c), nullptr);
    tree.DestroyWindow();
    parent.DestroyWindow();
}

TEST(CopyTextToClipboard, PutsTheTextWithItsZeroByte)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateMessageWindow());
    const std::string text = "Close 12.50";
    ASSERT_TRUE(CopyTextToClipboard(owner.m_hWnd, text.c_str()));
    ASSERT_TRUE(OpenClipboard(owner.m_hWnd));
    const HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(GlobalSize(data), text.size() + 1);
    const auto* bytes = static_cast<const char*>(GlobalLock(data));
    EXPECT_EQ(std::string(bytes, text.size() + 1), text + '\0');
    GlobalUnlock(data);
    CloseClipboard();
    // An empty text replaces what was there (the desktop's clipboard then holds no text).
    ASSERT_TRUE(CopyTextToClipboard(owner.m_hWnd, ""));
    ASSERT_TRUE(OpenClipboard(owner.m_hWnd));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    CloseClipboard();
    // A clipboard another window holds open cannot be written.
    CWnd other;
    ASSERT_TRUE(other.CreateMessageWindow());
    ASSERT_TRUE(OpenClipboard(other.m_hWnd));
    EXPECT_FALSE(CopyTextToClipboard(owner.m_hWnd, "x"));
    CloseClipboard();
    other.DestroyWindow();
    owner.DestroyWindow();
}

TEST(ScreenSize, UsageReportMeasuresTheWholeScreen)
{
    QxSetSystemMetric(SM_CXSCREEN, 1024);
    QxSetSystemMetric(SM_CYSCREEN, 768);
    QxSetWorkArea(RECT{0, 0, 1024, 738});
    InstallScreenSizeForUsageReport();
    TFeedbackInfo info;
    info.m_bFirstReport = 1;
    CString query;
    BuildFeedbackQuery(&info, query, nullptr);
    EXPECT_NE(std::string(query.GetString()).find("&sz=10240768"), std::string::npos) << query.GetString();
    SetScreenSizeFunction(nullptr);
    QxResetSystemTables();
}
