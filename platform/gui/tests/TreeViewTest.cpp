/*
 * Drives a tree-view control mainly through window messages and checks its answers, the
 * notifications its parent receives and the pixels it paints. Each test builds a fresh tree of
 * five collapsed items, changes it, and asks again through small helpers that wrap one message
 * each. Notifications reach a test through the host's onNotify, which is set after the items
 * exist, so their insertion is not recorded. Steps inside a test build on one another: later
 * expectations rely on the expansion, caret and extra items left by earlier ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/CommonControls.h"
#include "platform/gui/tests/ControlHost.h"
#include "platform/gui/tests/OffscreenApplication.h"

using namespace qxtest;

namespace {

// The returned handle is the item's identity for every later message. param is the item's own
// data, which a deletion notice carries back in itemOld.lParam. With the default TVI_LAST,
// successive calls under one parent give children in call order.
HTREEITEM Add(HWND tree, HTREEITEM parent, const char* text, LPARAM param = 0, HTREEITEM after = TVI_LAST)
{
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    // pszText is a non-const pointer because the same structure also serves to read text out, as
    // TextOf does; the cast only fits the type.
    ins.item.pszText = const_cast<LPSTR>(text);
    ins.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

// The code picks the relation. For next, previous, child or parent, item is the starting point;
// for root, first or last visible, caret and drop highlight the tests pass null.
HTREEITEM NextOf(HWND tree, HTREEITEM item, int code)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(item)));
}

std::string TextOf(HWND tree, HTREEITEM item)
{
    // Zeroed first, so a request that writes nothing gives an empty string. The deletion test
    // reads a stale handle this way.
    char buffer[64] = {};
    TVITEM it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = item;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    return buffer;
}

// Expects the message to succeed, so it suits only items whose parents are expanded; a test that
// expects a refusal sends the message itself. The rectangle is in the tree's client coordinates,
// and textOnly narrows it from the row to the label.
RECT ItemRect(HWND tree, HTREEITEM item, bool textOnly)
{
    RECT r{};
    std::memcpy(&r, &item, sizeof item); // the item goes in where the rectangle comes out
    EXPECT_TRUE(SendMessage(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r)));
    return r;
}

// Two roots with data 1 and 2 and children with data 11, 12 and 21, so a number in a notification
// names its item. The constructor pumps at the end, so creation work is done before a test
// installs its handler or measures anything.
struct Tree {
    ControlHost host;
    HWND tree = nullptr;
    HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, b = nullptr, b1 = nullptr;
    explicit Tree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS)
    {
        tree = host.Child(WC_TREEVIEW, style, 10, 10, 200, 150);
        a = Add(tree, TVI_ROOT, "Alpha", 1);
        a1 = Add(tree, a, "Alpha one", 11);
        a2 = Add(tree, a, "Alpha two", 12);
        b = Add(tree, TVI_ROOT, "Beta", 2);
        b1 = Add(tree, b, "Beta one", 21);
        PumpUntilIdle();
    }
};

TEST(TreeView, ItemsAndTheVisibleWalk)
{
    Tree t;
    EXPECT_EQ(SendMessage(t.tree, TVM_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(NextOf(t.tree, nullptr, TVGN_ROOT), t.a);
    EXPECT_EQ(NextOf(t.tree, t.a, TVGN_NEXT), t.b);
    EXPECT_EQ(NextOf(t.tree, t.b, TVGN_PREVIOUS), t.a);
    EXPECT_EQ(NextOf(t.tree, t.a, TVGN_CHILD), t.a1);
    EXPECT_EQ(NextOf(t.tree, t.a2, TVGN_PARENT), t.a);
    EXPECT_EQ(NextOf(t.tree, t.a, TVGN_PARENT), nullptr);
    // Collapsed, the walk passes over the children.
    EXPECT_EQ(NextOf(t.tree, t.a, TVGN_NEXTVISIBLE), t.b);
    // The last item the expansion state lets through, not the last in the tree: Beta one lies
    // under a collapsed Beta.
    EXPECT_EQ(NextOf(t.tree, nullptr, TVGN_LASTVISIBLE), t.b);
    SendMessage(t.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(t.a));
    std::vector<std::string> walk;
    // Follows the visible order until null. Beta one must be missing from the result, as only
    // Alpha was expanded.
    for (HTREEITEM h = NextOf(t.tree, nullptr, TVGN_FIRSTVISIBLE); h; h = NextOf(t.tree, h, TVGN_NEXTVISIBLE))
        walk.push_back(TextOf(t.tree, h));
    EXPECT_EQ(walk, (std::vector<std::string>{"Alpha", "Alpha one", "Alpha two", "Beta"}));
    EXPECT_EQ(NextOf(t.tree, t.b, TVGN_PREVIOUSVISIBLE), t.a2);
    // Sorted insertion, and a first insertion before the others.
    const HTREEITEM ab = Add(t.tree, t.a, "Alpha between", 0, TVI_SORT);
    // "Alpha between" sorts ahead of "Alpha one" because b comes before o, so it becomes the first
    // child.
    EXPECT_EQ(NextOf(t.tree, t.a, TVGN_CHILD), ab);
    EXPECT_EQ(NextOf(t.tree, ab, TVGN_NEXT), t.a1);
    const HTREEITEM first = Add(t.tree, TVI_ROOT, "First", 0, TVI_FIRST);
    EXPECT_EQ(NextOf(t.tree, nullptr, TVGN_ROOT), first);
    // A collapsed item's children have no rectangle.
    RECT r{};
    std::memcpy(&r, &t.b1, sizeof t.b1);
    EXPECT_FALSE(SendMessage(t.tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    // Children are indented by the indent; hit tests find the parts.
    const RECT ra = ItemRect(t.tree, t.a, true), ra1 = ItemRect(t.tree, t.a1, true);
    const int indent = static_cast<int>(SendMessage(t.tree, TVM_GETINDENT, 0, 0));
    EXPECT_EQ(ra1.left - ra.left, indent);
    // Three pixels into the label and two below its top, clear of the label's edges.
    TVHITTESTINFO hit{{ra1.left + 3, ra1.top + 2}, 0, nullptr};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(t.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), t.a1);
    EXPECT_EQ(hit.flags, TVHT_ONITEMLABEL);
    // Half an indent to the left of the label is the middle of the column that holds the expand
    // button.
    hit = TVHITTESTINFO{{ra.left - indent / 2, ra.top + 2}, 0, nullptr};
    SendMessage(t.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.flags, TVHT_ONITEMBUTTON);
    hit = TVHITTESTINFO{{ra.right + 5, ra.top + 2}, 0, nullptr};
    SendMessage(t.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.flags, TVHT_ONITEMRIGHT);
    // Six rows are visible by now: First, Alpha, its three children and Beta. They must end above
    // y = 149, the bottom pixel row of the 150-pixel control.
    hit = TVHITTESTINFO{{5, 149}, 0, nullptr};
    SendMessage(t.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.flags, TVHT_NOWHERE);
}

TEST(TreeView, SelectionAndExpansionCanBeRefused)
{
    Tree t;
    std::vector<std::pair<UINT, UINT>> seen; // code, action
    // While a variable is null, no request about a real item is refused. The handler reads both by
    // reference, so assigning one takes effect at the next notification.
    HTREEITEM refuseSelect = nullptr, refuseExpand = nullptr;
    t.host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        const auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
        if (hdr->code == TVN_SELCHANGING || hdr->code == TVN_SELCHANGED || hdr->code == TVN_ITEMEXPANDING ||
            hdr->code == TVN_ITEMEXPANDED)
            seen.emplace_back(hdr->code, nm->action);
        // A nonzero answer to the asking notification refuses the change. The entry was logged
        // just before, so refused requests show up in seen as well.
        if (hdr->code == TVN_SELCHANGING && nm->itemNew.hItem == refuseSelect) return TRUE;
        if (hdr->code == TVN_ITEMEXPANDING && nm->itemNew.hItem == refuseExpand) return TRUE;
        return 0;
    };
    refuseSelect = t.b;
    EXPECT_FALSE(SendMessage(t.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(t.b)));
    EXPECT_EQ(NextOf(t.tree, nullptr, TVGN_CARET), nullptr);
    // A refusal ends the exchange: no TVN_SELCHANGED follows. The action is TVC_UNKNOWN because a
    // message, not the mouse or a key, asked for the selection.
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, UINT>>{{TVN_SELCHANGING, TVC_UNKNOWN}}));

    // By the mouse: the action says so, and the selected item carries TVIS_SELECTED.
    seen.clear();
    const RECT ra = ItemRect(t.tree, t.a, true);
    Click(ControlHost::Screen(t.tree, ra.left + 4, ra.top + 3));
    EXPECT_EQ(NextOf(t.tree, nullptr, TVGN_CARET), t.a);
    EXPECT_EQ(SendMessage(t.tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(t.a), TVIS_SELECTED),
              static_cast<LRESULT>(TVIS_SELECTED));
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, UINT>>{{TVN_SELCHANGING, TVC_BYMOUSE}, {TVN_SELCHANGED, TVC_BYMOUSE}}));

    // Expansion by the keyboard asks first; refused, the item stays collapsed.
    seen.clear();
    refuseExpand = t.a;
    // Alpha holds the caret since the click, so the right arrow asks to expand it.
    PostMessage(t.tree, WM_KEYDOWN, VK_RIGHT, 0);
    PumpUntilIdle();
    EXPECT_EQ(SendMessage(t.tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(t.a), TVIS_EXPANDED), 0);
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, UINT>>{{TVN_ITEMEXPANDING, TVE_EXPAND}}));
    refuseExpand = nullptr;
    seen.clear();
    // Both keys are queued before the pump. The first opens Alpha and the second steps to its
    // first child, which is why the expansion pair precedes the selection pair in the log.
    PostMessage(t.tree, WM_KEYDOWN, VK_RIGHT, 0);
    PostMessage(t.tree, WM_KEYDOWN, VK_DOWN, 0);
    PumpUntilIdle();
    EXPECT_TRUE(SendMessage(t.tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(t.a), TVIS_EXPANDED));
    EXPECT_EQ(NextOf(t.tree, nullptr, TVGN_CARET), t.a1);
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, UINT>>{{TVN_ITEMEXPANDING, TVE_EXPAND},
                                                         {TVN_ITEMEXPANDED, TVE_EXPAND},
                                                         {TVN_SELCHANGING, TVC_BYKEYBOARD},
                                                         {TVN_SELCHANGED, TVC_BYKEYBOARD}}));
    // Collapsing over the caret moves it to the collapsed item.
    SendMessage(t.tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(t.a));
    EXPECT_EQ(NextOf(t.tree, nullptr, TVGN_CARET), t.a);
    // Selecting a hidden item expands its parent to show it.
    SendMessage(t.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(t.b1));
    EXPECT_TRUE(SendMessage(t.tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(t.b), TVIS_EXPANDED));
}

TEST(TreeView, KeysReachTheParentAndDeletionIsAnnounced)
{
    Tree t;
    std::vector<WORD> keys;
    std::vector<LPARAM> deleted;
    t.host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == TVN_KEYDOWN) keys.push_back(reinterpret_cast<NMTVKEYDOWN*>(hdr)->wVKey);
        if (hdr->code == TVN_DELETEITEM) deleted.push_back(reinterpret_cast<NMTREEVIEW*>(hdr)->itemOld.lParam);
        return 0;
    };
    PostMessage(t.tree, WM_KEYDOWN, VK_F5, 0);
    PumpUntilIdle();
    EXPECT_EQ(keys, std::vector<WORD>{VK_F5});
    // Puts the caret on a child of the item about to be deleted, so the deletion has to find it a
    // new place outside that branch.
    SendMessage(t.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(t.a2));
    EXPECT_TRUE(SendMessage(t.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(t.a)));
    // The branch goes from its end: Alpha two (12), Alpha one (11), then Alpha itself (1).
    EXPECT_EQ(deleted, (std::vector<LPARAM>{12, 11, 1})) << "children first, each with its data";
    EXPECT_EQ(NextOf(t.tree, nullptr, TVGN_CARET), t.b) << "the caret moves to the next item";
    // A deleted item's handle is refused, never followed.
    EXPECT_EQ(SendMessage(t.tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(t.a1), 0xFFFF), 0);
    EXPECT_FALSE(SendMessage(t.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(t.a)));
    EXPECT_EQ(TextOf(t.tree, t.a1), "");
    deleted.clear();
    DestroyWindow(t.tree);
    // Only Beta's branch is left, again child before parent.
    EXPECT_EQ(deleted, (std::vector<LPARAM>{21, 2})) << "the rest go with the window";
}

TEST(TreeView, PaintsIntoAGivenDc)
{
    Tree t;
    SendMessage(t.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(t.a));
    SetFocus(t.tree);
    SendMessage(t.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(t.a1));
    SendMessage(t.tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(t.b));
    EXPECT_EQ(NextOf(t.tree, nullptr, TVGN_DROPHILITE), t.b);
    constexpr COLORREF kBack = RGB(250, 240, 200);
    SendMessage(t.tree, TVM_SETBKCOLOR, 0, kBack);
    // The canvas starts black, so a pixel in the background colour must have been painted by the
    // control.
    MemoryCanvas canvas(200, 150, RGB(0, 0, 0));
    SendMessage(t.tree, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), 0);
    const RECT a1 = ItemRect(t.tree, t.a1, true), b = ItemRect(t.tree, t.b, true);
    EXPECT_EQ(canvas.at(190, 140), kBack) << "the whole client area in the background colour";
    EXPECT_EQ(canvas.at(a1.left + 1, a1.top + 2), GetSysColor(COLOR_HIGHLIGHT)) << "the caret with the focus";
    EXPECT_EQ(canvas.at(b.left + 1, b.top + 2), GetSysColor(COLOR_HIGHLIGHT)) << "the drop target";
    const RECT a = ItemRect(t.tree, t.a, true);
    const int indent = static_cast<int>(SendMessage(t.tree, TVM_GETINDENT, 0, 0));
    // The button is centred in the indent column left of the label. With a label at x = 40 and an
    // indent of 20, cx is 40 - 20 + 10 = 30.
    const int cx = a.left - indent + indent / 2, cy = (a.top + a.bottom) / 2;
    EXPECT_EQ(canvas.at(cx - 4, cy), GetSysColor(COLOR_GRAYTEXT)) << "the button's frame";
    EXPECT_EQ(canvas.at(cx, cy), GetSysColor(COLOR_WINDOWTEXT)) << "the minus of an expanded item";
    // A plus sign would have its upright bar here; with only the horizontal bar, two pixels above
    // the centre is background.
    EXPECT_EQ(canvas.at(cx, cy - 2), kBack) << "no plus bar";
    canvas.Save("TreeViewPaintsIntoAGivenDc");

    // WM_PAINT with a DC paints there too and leaves the window's own surface alone.
    MemoryCanvas second(200, 150, RGB(0, 0, 0));
    SendMessage(t.tree, WM_PAINT, reinterpret_cast<WPARAM>(second.dc()), 0);
    EXPECT_EQ(second.at(190, 140), kBack);

    // Bold items measure wider.
    const int plain = ItemRect(t.tree, t.b, true).right - b.left;
    TVITEM bold{};
    bold.mask = TVIF_STATE | TVIF_HANDLE;
    bold.hItem = t.b;
    // stateMask limits the change to the bold bit and leaves the item's other states alone.
    bold.state = bold.stateMask = TVIS_BOLD;
    SendMessage(t.tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&bold));
    EXPECT_GT(ItemRect(t.tree, t.b, true).right - b.left, plain);
}

} // namespace
