/*
 * Tests a tree control that keeps a record of colours and enabled state beside each item inserted
 * through its own interface. Items carry a group in the low word and an index in the high word of
 * their data, and the ByData methods insert, select and delete by that pair. The fixture builds
 * trees and reads their order back as "group.index" texts. The paint tests look at recorded text,
 * canvas pixels or a window snapshot.
 */
#include "uilib/TreeCtrlExt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

namespace {

// The host stands at 100, 100 on the screen, so a client point of the tree has to be converted
// before the cursor is placed on it.
class TreeCtrlExtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 300, 300, nullptr, nullptr));
        ASSERT_TRUE(m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                  CRect(0, 0, 250, 250), &m_host, 300));
    }
    void TearDown() override
    {
        m_tree.DestroyWindow();
        m_host.DestroyWindow();
        PumpUntilIdle();
    }
    // Builds the surroundings in which InsertItemByData must find its place, with the position
    // chosen by the test. For group 2 and index 1 the data is 0x00010002.
    HTREEITEM Item(WORD group, WORD index, HTREEITEM parent = TVI_ROOT)
    {
        const std::string text = std::to_string(group) + "." + std::to_string(index);
        const HTREEITEM item = m_tree.InsertItem(text.c_str(), parent);
        m_tree.SetItemData(item, MAKELONG(group, index));
        return item;
    }
    // The data of the items in depth-first order, as "group.index".
    std::vector<std::string> Order()
    {
        std::vector<std::string> out;
        Walk(m_tree.GetRootItem(), out);
        return out;
    }
    // The loop runs along the siblings and the recursion goes down a level, so children are listed
    // before the next sibling. A null item ends both, and an empty tree gives an empty list.
    void Walk(HTREEITEM item, std::vector<std::string>& out)
    {
        for (; item; item = m_tree.GetNextSiblingItem(item)) {
            const DWORD_PTR data = m_tree.GetItemData(item);
            out.push_back(std::to_string(LOWORD(data)) + "." + std::to_string(HIWORD(data)));
            Walk(m_tree.GetChildItem(item), out);
        }
    }
    // TRUE asks for the rectangle of the text alone. An item under a collapsed parent has no
    // rectangle, so this works only for items whose parents are expanded.
    CPoint LabelCentre(HTREEITEM item)
    {
        CRect r;
        EXPECT_TRUE(m_tree.GetItemRect(item, &r, TRUE));
        return r.CenterPoint();
    }

    CWnd m_host;
    CTreeCtrlExt m_tree;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(TreeCtrlExtTest, IndexOneBecomesTheFirstChildOfTheGroupsFirstItem)
{
    const HTREEITEM other = Item(1, 0);
    const HTREEITEM folder = Item(2, 0);
    Item(2, 2, folder);
    // Group 2 begins with the folder, so 2.1 goes beneath it and ahead of 2.2. Passing an item of
    // group 1 as the parent makes a wrong choice show up in the order.
    const HTREEITEM made = m_tree.InsertItemByData(2, 1, "first", 4, other);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(m_tree.GetParentItem(made), folder) << "the parent passed is not used";
    EXPECT_EQ(Order(), (Names{"1.0", "2.0", "2.1", "2.2"}));
    TVITEM images{};
    images.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    images.hItem = made;
    ASSERT_TRUE(m_tree.GetItem(&images));
    // The one image number given serves for both states, so the icon does not change when the item
    // is selected.
    EXPECT_EQ(images.iImage, 4);
    EXPECT_EQ(images.iSelectedImage, 4);
    ASSERT_NE(m_tree.GetItemRecord(made), nullptr);

    // Without an item of the group it becomes the first root item.
    m_tree.InsertItemByData(7, 1, "lonely", 0, folder);
    // The folder is passed as the parent here too, yet the new item stands at the root ahead of
    // 1.0.
    EXPECT_EQ(Order().front(), "7.1");
}

TEST_F(TreeCtrlExtTest, OtherIndexesGoAfterTheLastItemNotAboveThem)
{
    const HTREEITEM folder = Item(3, 0);
    Item(3, 2, folder);
    Item(3, 5, folder);
    Item(4, 0);
    m_tree.InsertItemByData(3, 3, "three", 0, folder);
    // Group 3 holds the indexes 0, 2 and 5. The last one not above 3 is 2, so the new item lands
    // between 3.2 and 3.5.
    EXPECT_EQ(Order(), (Names{"3.0", "3.2", "3.3", "3.5", "4.0"}));

    // A group whose items end the tree: the new item goes last.
    const HTREEITEM tail = Item(5, 0);
    Item(5, 2, tail);
    // No higher index and no later group follows 5.2, so the place has to be found at the end of
    // the tree as well.
    m_tree.InsertItemByData(5, 4, "four", 0, tail);
    EXPECT_EQ(Order(), (Names{"3.0", "3.2", "3.3", "3.5", "4.0", "5.0", "5.2", "5.4"}));

    // An unknown group goes last at the root.
    m_tree.InsertItemByData(9, 0, "nine", 0, nullptr);
    EXPECT_EQ(Order().back(), "9.0");
}

TEST_F(TreeCtrlExtTest, DeletingTheRememberedSelectionSelectsTheFirstViewAndRewritesTheWord)
{
    // The pair 0, 1 is the view that DeleteItemByData falls back to once the remembered selection
    // is deleted.
    const HTREEITEM home = m_tree.InsertItemByData(0, 1, "home", 0, nullptr);
    const HTREEITEM folder = m_tree.InsertItemByData(2, 0, "folder", 0, nullptr);
    const HTREEITEM view = m_tree.InsertItemByData(2, 3, "view", 0, folder);
    const HTREEITEM other = m_tree.InsertItemByData(2, 4, "other", 0, folder);
    DWORD selection = 0;
    // The caller's word receives the pair packed as MAKELONG, here 0x00030002. The item also
    // becomes the drop highlight.
    ASSERT_TRUE(m_tree.SelectItemByData(2, 3, selection, TRUE));
    EXPECT_EQ(selection, static_cast<DWORD>(MAKELONG(2, 3)));
    EXPECT_EQ(m_tree.GetSelectedItem(), view);
    EXPECT_EQ(m_tree.GetDropHilightItem(), view);

    // The word is input as well as output: the deleted pair is compared with it, and only a match
    // moves the selection.
    EXPECT_TRUE(m_tree.DeleteItemByData(2, 4, selection));
    EXPECT_EQ(selection, static_cast<DWORD>(MAKELONG(2, 3))) << "another item leaves the selection alone";
    EXPECT_EQ(m_tree.GetItemRecord(other), nullptr);

    EXPECT_TRUE(m_tree.DeleteItemByData(2, 3, selection));
    // The word now holds 0x00010000, group 0 and index 1, and agrees with the item the tree has
    // selected.
    EXPECT_EQ(selection, static_cast<DWORD>(MAKELONG(0, 1)));
    EXPECT_EQ(m_tree.GetSelectedItem(), home);
    EXPECT_FALSE(m_tree.DeleteItemByData(2, 3, selection)) << "gone";
    DWORD unused = 0;
    EXPECT_FALSE(m_tree.SelectItemByData(8, 8, unused, TRUE));
    // The word is written even when no item has the pair, so a caller learns from the return
    // value, not from the word, whether anything was selected.
    EXPECT_EQ(unused, static_cast<DWORD>(MAKELONG(8, 8)));
}

TEST_F(TreeCtrlExtTest, ADisabledItemCollapsesAndRefusesExpansionSelectionAndDrops)
{
    // Both items need a child: an item without children cannot expand, and a veto would prove
    // nothing. One starts open to test the collapse, the other closed to test the refusal.
    const HTREEITEM open = m_tree.InsertItem("open");
    m_tree.InsertItem("child", open);
    const HTREEITEM closed = m_tree.InsertItem("closed");
    m_tree.InsertItem("child", closed);
    m_tree.Expand(open, TVE_EXPAND);
    ASSERT_TRUE(m_tree.GetItemState(open, TVIS_EXPANDED));

    m_tree.EnableItem(open, FALSE, FALSE);
    EXPECT_FALSE(m_tree.IsItemEnabled(open));
    EXPECT_FALSE(m_tree.GetItemState(open, TVIS_EXPANDED)) << "collapsed";

    m_tree.EnableItem(closed, FALSE, FALSE);
    m_tree.Expand(closed, TVE_EXPAND);
    EXPECT_FALSE(m_tree.GetItemState(closed, TVIS_EXPANDED)) << "expansion vetoed";
    const CPoint at = LabelCentre(open);
    // A double click is the user's way to expand and does not pass through the Expand call above,
    // so the veto is checked on this path as well.
    m_tree.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(at.x, at.y));
    EXPECT_FALSE(m_tree.GetItemState(open, TVIS_EXPANDED)) << "the user's expansion vetoed";
    m_tree.SelectItem(closed);
    EXPECT_NE(m_tree.GetSelectedItem(), closed) << "selection vetoed";

    // WM_SETCURSOR carries a hit code and a message number but no position, so this move has to
    // come first to tell the tree which item is under the pointer.
    m_tree.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    // A result of TRUE ends the handling of the message, so the default handling does not replace
    // the cursor just set.
    EXPECT_TRUE(m_tree.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_tree.m_hWnd),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), LoadCursor(nullptr, IDC_NO));
    EXPECT_EQ(m_tree.GetHotItem(), open);

    // Items of the plain interface have no record and count as disabled for nothing.
    EXPECT_FALSE(m_tree.IsItemEnabled(nullptr));
}

TEST_F(TreeCtrlExtTest, RecursiveEnablingReachesEveryLevel)
{
    // Three levels, with two leaves under one node and a sibling beside it, so the recursion has
    // to go both down and along.
    const HTREEITEM top = m_tree.InsertItem("top");
    const HTREEITEM middle = m_tree.InsertItem("middle", top);
    const HTREEITEM leafA = m_tree.InsertItem("a", middle);
    const HTREEITEM leafB = m_tree.InsertItem("b", middle);
    const HTREEITEM sibling = m_tree.InsertItem("sibling", top);
    const HTREEITEM all[] = {top, middle, leafA, leafB, sibling};
    m_tree.EnableItem(top, FALSE, TRUE);
    for (HTREEITEM item : all)
        EXPECT_FALSE(m_tree.IsItemEnabled(item));
    m_tree.EnableItem(top, TRUE, FALSE);
    EXPECT_TRUE(m_tree.IsItemEnabled(top));
    // The enabled state is stored for each item and not derived from its parent, so an enabled
    // item can have disabled children.
    EXPECT_FALSE(m_tree.IsItemEnabled(middle)) << "without recursion only the item";
    // The top item is already enabled, so the walk to its children must not depend on a change of
    // its own state.
    m_tree.EnableItem(top, TRUE, TRUE);
    for (HTREEITEM item : all)
        EXPECT_TRUE(m_tree.IsItemEnabled(item));
}

TEST_F(TreeCtrlExtTest, TextColoursFallBackInOrder)
{
    const HTREEITEM item = m_tree.InsertItem("Portfolio");
    // A hot colour of -1 stands for "not set" and makes the paint fall back to another colour.
    ASSERT_EQ(m_tree.GetItemRecord(item)->crHotText, static_cast<COLORREF>(-1));
    // The mouse over the label: the paint finds the item hot.
    CPoint at = LabelCentre(item);
    // SetCursorPos takes screen coordinates and the mouse message client coordinates, so the point
    // is converted here and the centre is asked for again below.
    m_tree.ClientToScreen(&at);
    ::SetCursorPos(at.x, at.y);
    m_tree.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(LabelCentre(item).x, LabelCentre(item).y));
    qxtest::TextRecorder text;
    m_tree.Invalidate();
    m_tree.UpdateWindow();
    // Stays CLR_INVALID if the label is never drawn, so a missing text fails the check too. The
    // tree draws the label with a blank behind it.
    COLORREF drawn = CLR_INVALID;
    for (const auto& r : text.records)
        if (r.text == CString("Portfolio ")) drawn = r.color;
    EXPECT_EQ(drawn, 0x960000u) << "hot with every text colour unset";

    // The rows fix the order. A hot item takes its hot colour, then the selected one unless that
    // equals the window background, then the plain one. A selected item ignores the hot colour and
    // ends at the system's text colour when the others are unset. The disabled item is grey
    // although all three colours are set.
    const struct {
        COLORREF text, sel, hot;
        BOOL selected, hot_, enabled;
        COLORREF want;
    } cases[] = {
        {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), FALSE, TRUE, TRUE, RGB(3, 3, 3)},
        {RGB(1, 1, 1), RGB(2, 2, 2), CLR_NONE, FALSE, TRUE, TRUE, RGB(2, 2, 2)},
        {RGB(1, 1, 1), CLR_NONE, CLR_NONE, FALSE, TRUE, TRUE, RGB(1, 1, 1)},
        // A selected text colour that is the label's background would hide it when hot.
        {RGB(1, 1, 1), GetSysColor(COLOR_WINDOW), CLR_NONE, FALSE, TRUE, TRUE, RGB(1, 1, 1)},
        {CLR_NONE, CLR_NONE, RGB(3, 3, 3), TRUE, TRUE, TRUE, GetSysColor(COLOR_WINDOWTEXT)},
        {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), TRUE, FALSE, FALSE, GetSysColor(COLOR_GRAYTEXT)},
    };
    for (const auto& c : cases) {
        // A new context for each row keeps values from carrying over, and the colour is worked out
        // without an item in the tree.
        stTreeItemDrawContext context;
        context.item.crText = c.text;
        context.item.crSelText = c.sel;
        context.item.crHotText = c.hot;
        context.item.bEnabled = c.enabled;
        context.bSelected = c.selected;
        context.bHot = c.hot_;
        EXPECT_EQ(m_tree.GetItemTextColor(context), c.want);
    }
}

TEST_F(TreeCtrlExtTest, ColourSettersOnAnEmptyTreeChangeOnlyTheControl)
{
    m_tree.SetTextColor(RGB(10, 20, 30));
    // A setter answers the colour it replaces. The result of the first call is not checked,
    // because the test did not choose the starting colour.
    EXPECT_EQ(m_tree.SetTextColor(RGB(40, 50, 60)), RGB(10, 20, 30));
    EXPECT_EQ(m_tree.SetHotTextColor(RGB(1, 2, 3)), static_cast<COLORREF>(-1));
    EXPECT_EQ(m_tree.SetHotTextColor(RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(m_tree.GetTextColor(), RGB(40, 50, 60));
    // A new item takes the colours of the moment; later setters rewrite every record.
    const HTREEITEM item = m_tree.InsertItem("item");
    // Naming the base class goes past the extended insertion, so no record is made.
    const HTREEITEM plain = m_tree.CTreeCtrl::InsertItem("plain");
    EXPECT_EQ(m_tree.GetItemRecord(item)->crText, RGB(40, 50, 60));
    EXPECT_EQ(m_tree.GetItemRecord(item)->crHotText, RGB(4, 5, 6));
    m_tree.SetSelectedBkColor(RGB(7, 8, 9));
    EXPECT_EQ(m_tree.GetItemRecord(item)->crSelBk, RGB(7, 8, 9));
    // Code that reads a record must therefore expect null even for an item that is in the tree.
    EXPECT_EQ(m_tree.GetItemRecord(plain), nullptr) << "items of the plain interface have no record";
}

TEST_F(TreeCtrlExtTest, ADeletedItemsRecordGoesWithIt)
{
    const HTREEITEM parent = m_tree.InsertItem("parent");
    const HTREEITEM child = m_tree.InsertItem("child", parent);
    m_tree.DeleteItem(parent);
    // The control may give a freed handle to a later item, so a record left behind would lend its
    // colours and state to a stranger.
    EXPECT_EQ(m_tree.GetItemRecord(parent), nullptr);
    EXPECT_EQ(m_tree.GetItemRecord(child), nullptr) << "the children's records too";
    const HTREEITEM again = m_tree.InsertItem("again");
    m_tree.EnableItem(again, FALSE, FALSE);
    EXPECT_TRUE(m_tree.DeleteAllItems());
    EXPECT_EQ(m_tree.GetItemRecord(again), nullptr);
    EXPECT_EQ(m_tree.GetCount(), 0u);
}

TEST_F(TreeCtrlExtTest, DisabledItemsAreEmbossedAndBoldItemsHeavy)
{
    const HTREEITEM grey = m_tree.InsertItem("Grey");
    const HTREEITEM bold = m_tree.InsertItem("Bold");
    m_tree.EnableItem(grey, FALSE, FALSE);
    EXPECT_TRUE(m_tree.SetItemBold(bold, TRUE));
    EXPECT_TRUE(m_tree.GetItemState(bold, TVIS_BOLD));
    ::SetCursorPos(0, 0);
    // The pointer was put at 0, 0, outside the host, so no label is hot and the hot colour cannot
    // get into the records.
    qxtest::TextRecorder text;
    m_tree.Invalidate();
    m_tree.UpdateWindow();
    std::vector<COLORREF> greyColours;
    for (const auto& r : text.records)
        if (r.text == CString("Grey ")) greyColours.push_back(r.color);
    // The label is drawn twice, white first and grey over it. In the reverse order the white would
    // cover the grey text.
    ASSERT_EQ(greyColours.size(), 2u);
    EXPECT_EQ(greyColours[0], RGB(255, 255, 255)) << "the emboss first";
    EXPECT_EQ(greyColours[1], GetSysColor(COLOR_GRAYTEXT));
    // The value 2 takes bold off although it is not zero, and the call still reports success.
    EXPECT_TRUE(m_tree.SetItemBold(bold, 2));
    EXPECT_FALSE(m_tree.GetItemState(bold, TVIS_BOLD)) << "only 1 sets bold";
}

TEST_F(TreeCtrlExtTest, IconsAreDrawnTransparentlyAndGreyedForDisabledItems)
{
    // The three channels differ, so the equality checks at the end can hold only if the icon was
    // recoloured.
    constexpr COLORREF kIcon = RGB(40, 150, 60);
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 1, 0));
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap image;
        image.CreateBitmap(16, 16, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&image);
        // The bitmap is created without bits, so its content is undefined until the whole of it is
        // filled.
        dc.FillSolidRect(0, 0, 16, 16, 0); // black is the cache's transparent colour
        dc.FillSolidRect(4, 4, 8, 8, kIcon);
        // A bitmap can be selected into only one device context at a time, so it is released
        // before the image list reads it.
        dc.SelectObject(old);
        ASSERT_EQ(images.Add(&image, nullptr), 0);
    }
    m_tree.SetImageList(&images, TVSIL_NORMAL);
    const HTREEITEM shown = m_tree.InsertItem("Growth", 0, 0);
    const HTREEITEM grey = m_tree.InsertItem("Income", 0, 0);
    m_tree.EnableItem(grey, FALSE, FALSE);
    ::SetCursorPos(0, 0);
    // The canvas starts in a colour the tree does not use, so a place left unpainted cannot pass
    // for the window background.
    qxtest::MemoryCanvas canvas(250, 250, RGB(1, 2, 3));
    m_tree.DrawTree(CDC::FromHandle(canvas.dc()));
    // The icon's square is as high as the label and ends at its left edge. In the 16 x 16 source,
    // 7, 7 falls in the coloured block, which covers 4 to 11, and 1, 1 in the black rim.
    const auto iconAt = [&](HTREEITEM item, int dx, int dy) {
        CRect label;
        EXPECT_TRUE(m_tree.GetItemRect(item, &label, TRUE));
        return canvas.at(label.left - label.Height() + dx, label.top + dy);
    };
    EXPECT_EQ(iconAt(shown, 7, 7), kIcon);
    EXPECT_EQ(iconAt(shown, 1, 1), ::GetSysColor(COLOR_WINDOW)) << "black stays transparent";
    const COLORREF greyed = iconAt(grey, 7, 7);
    EXPECT_NE(greyed, kIcon);
    EXPECT_EQ(GetRValue(greyed), GetGValue(greyed)) << "recoloured grey";
    EXPECT_EQ(GetGValue(greyed), GetBValue(greyed));
}

// The label under the pointer is drawn hot inside a dotted frame, and its text shows also on a tree
// whose selected text has the tree's background colour (as the main view colours its tree).
TEST_F(TreeCtrlExtTest, TheLabelUnderThePointerKeepsItsText)
{
    constexpr COLORREF kLightest = RGB(255, 250, 220);
    m_tree.SetBkColor(kLightest);
    m_tree.SetTextColor(RGB(40, 20, 0));
    m_tree.SetSelectedBkColor(RGB(200, 120, 40));
    m_tree.SetSelectedTextColor(kLightest);
    const HTREEITEM top = m_tree.InsertItem("Portfolio");
    const HTREEITEM reports = m_tree.InsertItem("Reports", top);
    // The child has a rectangle to measure only once its parent is expanded.
    m_tree.Expand(top, TVE_EXPAND);
    PumpUntilIdle();
    CRect label;
    ASSERT_TRUE(m_tree.GetItemRect(reports, &label, TRUE));
    // Counts pixels whose channels add up to less than 300. The text colour gives 60 and counts;
    // the background gives 725 and the selected background 360, and neither does. Columns at both
    // ends are left out, where the sides of the dotted frame run.
    const auto darkPixels = [&] {
        const qxtest::WindowPicture p = qxtest::Snapshot(m_tree.m_hWnd);
        int dark = 0;
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = label.left + 2; x < label.right - 1; ++x)
                if (const COLORREF c = p.at(x, y); GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) ++dark;
        return dark;
    };
    const int cold = darkPixels();
    // With hardly any dark pixels to begin with, the comparison with half of them below would
    // prove nothing.
    ASSERT_GT(cold, 10) << "the label's text";
    CPoint at = label.CenterPoint();
    m_tree.ClientToScreen(&at);
    qxtest::MouseMove(POINT{at.x, at.y});
    PumpUntilIdle();
    ASSERT_EQ(m_tree.GetHotItem(), reports);
    // Text drawn in the background colour would lose its dark pixels. Asking for only half leaves
    // room for other differences in the hot drawing.
    EXPECT_GT(darkPixels(), cold / 2) << "the hot label shows its text";
}
