/*
 * Checks owner-drawn menus by building real menus, handing filled-in measure and draw structures
 * to the static handlers of CMenuExt, and reading back pixels, recorded text and item records. The
 * fixture supplies a visible owner window, a font and a style whose colours differ by role. Menus
 * and records point at that style, so a change to m_style shows at the next draw. Measure and Draw
 * take the place of the system's owner-draw messages, with itemData carrying the TMenuItemData
 * pointer that links a call to its record. Close notifications are posted, so the test that counts
 * them pumps the queue before looking.
 */
#include "uilib/MenuExt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/tests/UilibTestsResource.h"

namespace {

// The colours differ from each other so that one pixel tells which part of the painting reached it
// last.
constexpr COLORREF kMenu = RGB(240, 240, 230);
constexpr COLORREF kHighlight = RGB(180, 200, 250);
constexpr COLORREF kBar = RGB(60, 60, 90);
constexpr COLORREF kGray = RGB(150, 150, 150);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The window that shows the menus: it counts UM_MENUCLOSED.
class COwnerWnd : public CWnd {
public:
    int closed = 0;

protected:
    LRESULT OnMenuClosed(WPARAM, LPARAM)
    {
        ++closed;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
ON_MESSAGE(UM_MENUCLOSED, &COwnerWnd::OnMenuClosed)
END_MESSAGE_MAP()

class MenuExt : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can rely on a live
        // owner window.
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, nullptr, nullptr));
        // A negative height asks for the character height instead of the cell height. The font has
        // to stay smaller than a 16 pixel icon with its margins, because the margin test depends
        // on that.
        m_font.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
        m_style.ItemFont = &m_font;
        m_style.Owner = &m_owner;
        m_style.MenuColor = kMenu;
        m_style.HighlightColor = kHighlight;
        m_style.BarColor = kBar;
        m_style.GrayTextColor = kGray;
        // With both icon column colours equal to the menu colour, a pixel beside an icon can be
        // compared with one known value.
        m_style.IconColumnColors[0] = m_style.IconColumnColors[1] = kMenu;
    }
    void TearDown() override
    {
        m_owner.DestroyWindow();
        // Pumping after the window is gone drains what was still queued, so that it does not run
        // into the next test.
        PumpUntilIdle();
    }
    // The size a text takes in the test font.
    SIZE TextSize(const char* text, CFont* font = nullptr)
    {
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, font ? font->GetSafeHandle() : m_font.GetSafeHandle());
        RECT r{0, 0, 0, 0};
        // DT_CALCRECT draws nothing and only extends the rectangle. As it starts at 0,0, its right
        // and bottom are the width and height.
        DrawText(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
        // The old font goes back before the DC is deleted, so the font under test is not left
        // selected in it.
        SelectObject(dc, old);
        DeleteDC(dc);
        return SIZE{r.right, r.bottom};
    }
    // Measures as the system would ask for it. The sizes start at zero, so a handler that returns
    // early shows up as 0 x 0.
    SIZE Measure(TMenuItemData& item)
    {
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_MENU;
        mis.itemID = static_cast<UINT>(item.nID);
        mis.itemData = reinterpret_cast<ULONG_PTR>(&item);
        CMenuExt::MeasureMenuItem(&mis, &m_owner);
        return SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
    }
    // Builds a popup from identifier and text pairs, where a null text makes a separator. The menu
    // keeps a pointer to the fixture's style and must not outlive it.
    std::unique_ptr<CMenuExt> Popup(std::initializer_list<std::pair<UINT, const char*>> items)
    {
        auto menu = std::make_unique<CMenuExt>(&m_style, FALSE);
        // The system menu has to be attached first, since appending needs a handle to work on.
        menu->Attach(CreatePopupMenu());
        for (const auto& [id, text] : items)
            menu->AppendMenu(FALSE, text ? MF_STRING : MF_SEPARATOR, id, text);
        return menu;
    }
    // Draws item `position` of the menu into the canvas at `rc`.
    static void Draw(CMenuExt& menu, int position, const qxtest::MemoryCanvas& canvas, RECT rc, UINT state)
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_MENU;
        dis.itemID = static_cast<UINT>(menu.m_Items[static_cast<size_t>(position)]->nID);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        // For a menu item, hwndItem carries the menu handle and not a window.
        dis.hwndItem = reinterpret_cast<HWND>(menu.m_hMenu);
        dis.hDC = canvas.dc();
        dis.rcItem = rc;
        // The record pointer travels in itemData, as it does for a real owner-drawn item, so
        // `position` must be a valid index into m_Items.
        dis.itemData = reinterpret_cast<ULONG_PTR>(menu.m_Items[static_cast<size_t>(position)]);
        EXPECT_TRUE(CMenuExt::DrawMenuItem(&dis));
    }
    // The text drawn, without the empty records of solid fills.
    static std::vector<QxTextOutRecord> Texts(const qxtest::TextRecorder& recorder)
    {
        std::vector<QxTextOutRecord> out;
        for (const auto& r : recorder.records)
            if (!r.text.IsEmpty()) out.push_back(r);
        return out;
    }
    // Adds each comparison as 0 or 1. Right and bottom are exclusive, so {5, 5, 17, 17} covers 12
    // x 12 = 144 pixels.
    static int Count(const qxtest::MemoryCanvas& c, RECT r, COLORREF color)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += c.at(x, y) == color;
        return n;
    }
    // One 16 x 16 image: a square of `color` inside a magenta (transparent) border.
    CImageList* AddImageList(CMenuExt& menu, COLORREF color)
    {
        auto* list = new CImageList;
        list->Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
        qxtest::MemoryCanvas image(16, 16, RGB(255, 0, 255));
        // Leaves 2 pixels of magenta on each side, so the visible square is 12 x 12 pixels.
        const RECT square{2, 2, 14, 14};
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(image.dc(), &square, brush);
        DeleteObject(brush);
        // ImageList_AddMasked needs a bitmap that is not selected into a DC, and the canvas's own
        // bitmap still is. The picture is therefore copied into a separate one.
        HBITMAP copy = CreateBitmap(16, 16, 1, 32, nullptr);
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, copy);
        BitBlt(dc, 0, 0, 16, 16, image.dc(), 0, 0, SRCCOPY);
        // Has to come before ImageList_AddMasked, which could not use the copy while this DC still
        // holds it.
        SelectObject(dc, old);
        DeleteDC(dc);
        // Magenta pixels become the transparent part of the mask. The image list takes its own
        // copy of the bits, so the bitmap can be deleted right after.
        ImageList_AddMasked(list->GetSafeHandle(), copy, RGB(255, 0, 255));
        DeleteObject(copy);
        // Lists are addressed by their index here: the first one added to a fresh menu is number
        // 0, the value the tests put into nImageList.
        menu.m_ImageLists.push_back(list);
        return list;
    }

    COwnerWnd m_owner;
    CFont m_font;
    // Shared by pointer with the menus and records of a test. Measuring can write to it as well,
    // through TextMargins.
    stMenuExtStyle m_style;
};

} // namespace

// ---- records and measuring ----------------------------------------------------------------------------

TEST_F(MenuExt, ItemsAreMeasuredByTheirKind)
{
    CFont big;
    big.CreateFont(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    // The reference sizes come from GDI at run time, because font metrics can differ between
    // machines.
    const SIZE small = TextSize("Open"), large = TextSize("Open", &big);
    // An empty text gives the separator's fixed 40 x 10. A popup item adds 32 pixels to the text
    // width, 16 of them for the icon, while a bar item adds only 4. With the small font the
    // heights are the fixed 25 and 20; with the big one they follow the text, plus 6 in a popup
    // and plus 4 in a bar.
    const struct {
        BOOL bar;
        const char* text;
        CFont* font;
        SIZE want;
    } cases[] = {
        {FALSE, "", nullptr, {40, 10}},
        {FALSE, "Open", nullptr, {small.cx + 4 + 6 + 16 + 6, 25}},
        {FALSE, "Open", &big, {large.cx + 4 + 6 + 16 + 6, large.cy + 3 + 3}},
        {TRUE, "Open", nullptr, {small.cx + 2 + 2, 20}},
        {TRUE, "Open", &big, {large.cx + 2 + 2, large.cy + 2 + 2}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh copy, since measuring can enlarge the margins of the style it is
        // given and would carry them into the next case.
        stMenuExtStyle style = m_style;
        style.ItemFont = c.font ? c.font : &m_font;
        TMenuItemData item;
        item.nID = *c.text ? 100 : 0;
        item.bBarItem = c.bar;
        item.strText = c.text;
        item.pStyle = &style;
        const SIZE got = Measure(item);
        EXPECT_EQ(got.cx, c.want.cx) << c.text << " bar " << c.bar;
        EXPECT_EQ(got.cy, c.want.cy) << c.text << " bar " << c.bar;
    }
}

TEST_F(MenuExt, AFontTooSmallForTheIconGrowsTheTextMarginsOnce)
{
    const SIZE text = TextSize("Open");
    // The icon row needs 16 + 6 = 22 pixels. A text 13 high with 3 above and below takes 19, so 3
    // are missing and each margin grows by 3 / 2 = 1, to 4.
    const int missing = 16 + 2 * 3 - (text.cy + 3 + 3);
    ASSERT_GT(missing, 0) << "the test font is smaller than the icon";
    TMenuItemData item;
    item.nID = 100;
    item.strText = "Open";
    item.pStyle = &m_style;
    // The result is written into the style behind the item and not into the item, which is why
    // m_style is read below.
    Measure(item);
    EXPECT_EQ(m_style.TextMargins[1], 3 + missing / 2);
    EXPECT_EQ(m_style.TextMargins[3], 3 + missing / 2);
    const int top = m_style.TextMargins[1];
    // After the first growth at most 1 pixel is still missing, and 1 / 2 is 0. Margins that grew
    // at every measure would make the items taller each time.
    Measure(item);
    EXPECT_EQ(m_style.TextMargins[1], top) << "a second measure leaves the margins";
    EXPECT_EQ(m_style.TextMargins[0], 4);
}

TEST_F(MenuExt, NothingIsMeasuredWithoutAnOwnerOrAStyle)
{
    TMenuItemData item;
    item.strText = "Open";
    // The fields are control type, control identifier, item identifier, width, height and data.
    // The 7 and 9 are marks: if they survive, the handler wrote nothing.
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, 1, 7, 9, reinterpret_cast<ULONG_PTR>(&item)};
    CMenuExt::MeasureMenuItem(&mis, &m_owner);
    EXPECT_EQ(mis.itemWidth, 7u);
    // Now the item has its style, so the null owner window is the only reason left to refuse.
    item.pStyle = &m_style;
    CMenuExt::MeasureMenuItem(&mis, nullptr);
    EXPECT_EQ(mis.itemHeight, 9u);
}

TEST_F(MenuExt, ItemsBecomeOwnerDrawnWithTheirRecords)
{
    auto menu = Popup({{1, "One"}, {2, "Two"}});
    ASSERT_EQ(menu->m_Items.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The flag is read from the system menu, not from the record, because Windows asks the
        // owner to measure and draw only items that carry it.
        EXPECT_TRUE(menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_OWNERDRAW);
        // The rule for the records: m_Items[i] describes the system item at position i, and
        // nPosition repeats that index.
        EXPECT_EQ(menu->m_Items[static_cast<size_t>(i)]->nPosition, i);
        EXPECT_EQ(menu->m_Items[static_cast<size_t>(i)]->pStyle, &m_style);
    }
    EXPECT_EQ(menu->m_Items[1]->strText.str(), "Two");
}

TEST_F(MenuExt, InsertingAtTheCountAppendsAndInsideShiftsTheLaterRecords)
{
    auto menu = Popup({{1, "One"}, {2, "Two"}});
    // Position 2 equals the item count, one past the last item, and must work as an append.
    ASSERT_TRUE(menu->InsertMenu(FALSE, 2, MF_STRING, 3, "Three"));
    ASSERT_EQ(menu->GetMenuItemCount(), 3);
    EXPECT_EQ(menu->GetMenuItemID(2), 3u);
    EXPECT_EQ(menu->m_Items[2]->nID, 3);
    EXPECT_EQ(menu->m_Items[2]->nPosition, 2);

    ASSERT_TRUE(menu->InsertMenu(FALSE, 0, MF_STRING, 9, "Zero"));
    EXPECT_EQ(menu->GetMenuItemID(0), 9u);
    EXPECT_EQ(menu->GetMenuItemID(1), 1u);
    // Inserting at 0 moves the other three items up by one. Their records have to move and be
    // renumbered with them, or drawing and lookup would use the wrong text.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menu->m_Items[static_cast<size_t>(i)]->nPosition, i);
        EXPECT_TRUE(menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_OWNERDRAW);
    }
    EXPECT_EQ(menu->m_Items[1]->strText.str(), "One");
}

TEST_F(MenuExt, RemovingTheFirstBarItemEmptiesTheLaterRectangles)
{
    CMenuExt bar(&m_style, TRUE);
    ASSERT_TRUE(bar.LoadMenu(IDR_BAR_MENU));
    ASSERT_EQ(bar.m_Items.size(), 3u);
    qxtest::MemoryCanvas canvas(400, 30);
    // DrawMenuBar also writes to this rectangle, shrinking it to the placed items, so it is set
    // again before the second paint.
    RECT band{0, 0, 400, 30};
    bar.DrawMenuBar(CDC::FromHandle(canvas.dc()), nullptr, &band, TRUE, -1, -1);
    for (const TMenuItemData* item : bar.m_Items)
        ASSERT_GT(item->rcBarItem.right, item->rcBarItem.left);
    // The right edge equals the width only because the band starts at 0.
    const int firstWidth = bar.m_Items[0]->rcBarItem.right;

    ASSERT_TRUE(bar.RemoveMenu(0, MF_BYPOSITION));
    ASSERT_EQ(bar.m_Items.size(), 2u);
    // An empty rectangle contains no point, so between the removal and the next paint no item can
    // be hit at its old place.
    for (const TMenuItemData* item : bar.m_Items)
        EXPECT_EQ(item->rcBarItem.right - item->rcBarItem.left, 0);
    EXPECT_EQ(bar.m_Items[0]->strText.str(), "&Edit");
    EXPECT_EQ(bar.m_Items[0]->nPosition, 0);
    // Placed again at the next paint, from the bar's left.
    band = RECT{0, 0, 400, 30};
    bar.DrawMenuBar(CDC::FromHandle(canvas.dc()), nullptr, &band, TRUE, -1, -1);
    EXPECT_EQ(bar.m_Items[0]->rcBarItem.left, 0);
    EXPECT_LT(bar.m_Items[0]->rcBarItem.right, bar.m_Items[1]->rcBarItem.right);
    // Shows that the width was worked out for the new first item and not taken over from the
    // removed one.
    EXPECT_NE(bar.m_Items[0]->rcBarItem.right, firstWidth);
}

TEST_F(MenuExt, RemovingByCommandLooksIntoSubmenus)
{
    CMenuExt bar(&m_style, TRUE);
    ASSERT_TRUE(bar.LoadMenu(IDR_BAR_MENU));
    // Flag 0 means by command. The command sits two levels down, in the second entry of the third
    // bar menu, so the search has to descend.
    ASSERT_TRUE(bar.RemoveMenu(ID_VIEW_GRID, 0));
    CMenuExt* more = bar.GetSubMenu(2)->GetSubMenu(1);
    ASSERT_NE(more, nullptr);
    // The system menu and the records have to lose the item together, or their positions would no
    // longer match.
    EXPECT_EQ(more->GetMenuItemCount(), 0);
    EXPECT_TRUE(more->m_Items.empty());
    // The second attempt fails, so nothing in the tree carries this command any more.
    EXPECT_FALSE(bar.RemoveMenu(ID_VIEW_GRID, 0));
}

TEST_F(MenuExt, FindingAnItemGoesDepthFirst)
{
    // The same command in a nested submenu of the first entry and directly in the second one.
    CMenuExt top(&m_style, TRUE);
    top.Attach(CreateMenu());
    // These are plain system menus, filled before the top menu receives them. The lookups below
    // show that it has records for their nested items too.
    const HMENU first = CreatePopupMenu(), nested = CreatePopupMenu(), second = CreatePopupMenu();
    AppendMenu(nested, MF_STRING, 77, "Deep");
    AppendMenu(first, MF_POPUP, reinterpret_cast<UINT_PTR>(nested), "Nested");
    AppendMenu(second, MF_STRING, 77, "Shallow");
    // With TRUE as the first argument, the third one is a submenu handle and not a command
    // identifier.
    top.AppendMenu(TRUE, 0, reinterpret_cast<UINT_PTR>(first), "First");
    top.AppendMenu(TRUE, 0, reinterpret_cast<UINT_PTR>(second), "Second");
    CMenuExt* owner = nullptr;
    // The first entry is searched to its bottom before the second is looked at, so "Deep" wins
    // although "Shallow" lies one level higher. The second argument receives the menu that holds
    // the item.
    TMenuItemData* found = top.FindItem(77, &owner);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->strText.str(), "Deep");
    EXPECT_EQ(owner, top.GetSubMenu(0)->GetSubMenu(0));
    EXPECT_EQ(top.FindItem(78, &owner), nullptr);

    // Changes the record in place, so the pointer found earlier stays valid and shows the new
    // text.
    top.SetItemText(77, "Renamed");
    EXPECT_EQ(found->strText.str(), "Renamed");
    // Both image numbers of the record take the 4.
    top.SetItemImage(77, 4, 2);
    EXPECT_EQ(found->nImage, 4);
    EXPECT_EQ(found->nImage2, 4);
    // For an entry that opens a submenu the answer is that submenu. For a plain command such as
    // "Shallow" it is the menu containing it. The last argument lets the search go below the top
    // level.
    EXPECT_EQ(top.FindSubMenu("Second", FALSE, FALSE), top.GetSubMenu(1));
    EXPECT_EQ(top.FindSubMenu("Nested", FALSE, TRUE), top.GetSubMenu(0)->GetSubMenu(0));
    EXPECT_EQ(top.FindSubMenu("Shallow", FALSE, TRUE), top.GetSubMenu(1));
}

TEST_F(MenuExt, DestroyingATopLevelMenuTellsTheOwnerOnce)
{
    {
        CMenuExt bar(&m_style, TRUE);
        ASSERT_TRUE(bar.LoadMenu(IDR_BAR_MENU));
        // Makes sure that wrappers for nested menus exist when the bar is destroyed, as a message
        // from one of them would raise the count.
        ASSERT_NE(bar.GetSubMenu(2)->GetSubMenu(1), nullptr);
    }
    // The message is posted by the destructor at the end of the inner block and reaches the owner
    // only here.
    PumpUntilIdle();
    EXPECT_EQ(m_owner.closed, 1) << "the submenu wrappers post nothing";
    {
        // A popup that stands alone posts nothing either, so the count stays at 1.
        CMenuExt sub(&m_style, FALSE);
        sub.Attach(CreatePopupMenu());
    }
    PumpUntilIdle();
    EXPECT_EQ(m_owner.closed, 1);
    // The style still points at m_owner, but its window is gone, and the next bar's destructor has
    // to cope with that.
    m_owner.DestroyWindow();
    {
        CMenuExt bar(&m_style, TRUE);
        bar.Attach(CreateMenu());
    }
    PumpUntilIdle();
    EXPECT_EQ(m_owner.closed, 1) << "no owner window, no message";
}

// ---- painting
// ----------------------------------------------------------------------------------------------

TEST_F(MenuExt, AFunctionKeyAcceleratorIsSplitOffAndRightAligned)
{
    // Only "F5" is a function key. "Format" and "Find" also start with F, but no digit follows, so
    // they must stay whole.
    auto menu = Popup({{1, "Open F5"}, {2, "Format"}, {3, "Find"}});
    qxtest::MemoryCanvas canvas(200, 80);
    qxtest::TextRecorder recorder;
    for (int i = 0; i < 3; ++i)
        Draw(*menu, i, canvas, RECT{0, 25 * i, 200, 25 * i + 25}, 0);
    std::vector<std::string> texts;
    for (const auto& r : Texts(recorder)) {
        texts.push_back(r.text.str());
        if (r.text == "F5") {
            EXPECT_TRUE(r.format & DT_RIGHT);
            // The accelerator ends 10 pixels before the item's right edge: 200 - 10 = 190.
            EXPECT_EQ(r.rect.right, 190);
            EXPECT_EQ(r.bounds.right, 190);
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Open", "F5", "Format", "Find"}));
    EXPECT_TRUE(menu->m_Items[0]->bHasAccel);
    EXPECT_EQ(menu->m_Items[0]->strAccel.str(), "F5");
    EXPECT_FALSE(menu->m_Items[1]->bHasAccel);
}

TEST_F(MenuExt, ACheckedItemShowsTheCheckAndNoImage)
{
    auto menu = Popup({{1, "Grid"}});
    AddImageList(*menu, kBlue);
    menu->m_Items[0]->nImageList = 0;
    menu->m_Items[0]->nImage = 0;
    // The 16 x 16 image lies 3 pixels in from the left and top of the item.
    const RECT icon{3, 3, 19, 19};
    qxtest::MemoryCanvas plain(150, 25), checked(150, 25);
    Draw(*menu, 0, plain, RECT{0, 0, 150, 25}, 0);
    Draw(*menu, 0, checked, RECT{0, 0, 150, 25}, ODS_CHECKED);
    // The blue square has 144 pixels, so the limit of 100 leaves room for small drawing
    // differences.
    EXPECT_GT(Count(plain, icon, kBlue), 100);
    EXPECT_EQ(Count(checked, icon, kBlue), 0);
    EXPECT_GT(Count(checked, icon, RGB(0, 0, 0)), 5) << "the tick";
    EXPECT_EQ(checked.at(1, 1), kMenu);
}

TEST_F(MenuExt, ADisabledItemsImageIsRecolouredInTheGreyTextColour)
{
    auto menu = Popup({{1, "Grid"}});
    AddImageList(*menu, RGB(0, 0, 0));
    menu->m_Items[0]->nImageList = 0;
    menu->m_Items[0]->nImage = 0;
    qxtest::MemoryCanvas canvas(150, 25);
    qxtest::TextRecorder recorder;
    Draw(*menu, 0, canvas, RECT{0, 0, 150, 25}, ODS_GRAYED);
    // Image offset 3 plus border 2 gives 5, and 12 pixels on gives 17. All 144 pixels have to turn
    // grey, starting from black.
    const RECT square{5, 5, 17, 17};
    EXPECT_EQ(Count(canvas, square, kGray), 12 * 12);
    EXPECT_EQ(canvas.at(3, 3), kMenu) << "the image's transparent border";
    const auto texts = Texts(recorder);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].color, kGray);
}

TEST_F(MenuExt, PopupItemsAreHighlightedWhenSelected)
{
    auto menu = Popup({{1, "Copy"}, {0, nullptr}});
    // Set after the menu was built, yet it takes effect, because the records point at this style.
    m_style.HighlightFrameColor = RGB(10, 10, 10);
    qxtest::MemoryCanvas canvas(150, 40);
    Draw(*menu, 0, canvas, RECT{0, 0, 150, 25}, ODS_SELECTED);
    EXPECT_EQ(canvas.at(60, 12), kHighlight);
    EXPECT_EQ(canvas.at(0, 12), RGB(10, 10, 10)) << "framed";
    // The item's last column is 149. The frame's right edge is 148 and exclusive, so its last
    // column is 147, while the highlight fill runs on to 149.
    EXPECT_EQ(canvas.at(147, 12), RGB(10, 10, 10)) << "the frame ends 2 short of the right";
    EXPECT_EQ(canvas.at(149, 12), kHighlight);
    m_style.IconColumnColors[2] = RGB(200, 0, 0);
    // The separator is drawn 10 high, from 25 to 35, with its line in the middle at y 30.
    Draw(*menu, 1, canvas, RECT{0, 25, 150, 35}, 0);
    EXPECT_EQ(canvas.at(60, 30), RGB(200, 0, 0)) << "the separator line";
    EXPECT_EQ(canvas.at(60, 27), kMenu);
}

TEST_F(MenuExt, BarItemsAreHighlightedWhenSelectedAndWhenHotOnlyWithHotTracking)
{
    CMenuExt bar(&m_style, TRUE);
    ASSERT_TRUE(bar.LoadMenu(IDR_BAR_MENU));
    const RECT rc{0, 0, 60, 22};
    // Selection shows the highlight with or without hot tracking, whereas a hot item shows it only
    // when tracking is on. CLR_INVALID as bar highlight falls back to the menu colour.
    const struct {
        COLORREF barHighlight;
        BOOL hotTracking;
        BOOL hot;
        UINT state;
        COLORREF want;
    } cases[] = {
        {CLR_INVALID, FALSE, FALSE, ODS_SELECTED, kMenu},
        {RGB(0, 128, 0), FALSE, FALSE, ODS_SELECTED, RGB(0, 128, 0)},
        {RGB(0, 128, 0), FALSE, TRUE, 0, kBar},
        {RGB(0, 128, 0), TRUE, TRUE, 0, RGB(0, 128, 0)},
        {CLR_INVALID, TRUE, TRUE, 0, kMenu},
        {RGB(0, 128, 0), TRUE, FALSE, 0, kBar},
    };
    for (const auto& c : cases) {
        m_style.BarHighlightColor = c.barHighlight;
        m_style.BarHotTracking = c.hotTracking;
        bar.m_Items[0]->bHot = c.hot;
        // The canvas starts in a colour that no style field uses, so a corner left unpainted can
        // be recognised.
        qxtest::MemoryCanvas canvas(60, 22, RGB(1, 2, 3));
        Draw(bar, 0, canvas, rc, c.state);
        EXPECT_EQ(canvas.at(30, 20), c.want) << c.barHighlight << " " << c.hotTracking << " " << c.hot;
        if (c.want != kBar) {
            EXPECT_EQ(canvas.at(0, 1), RGB(1, 2, 3)) << "a rounded corner keeps the bar behind";
        }
    }
}

TEST_F(MenuExt, ATransparentBarShowsTheOwnersBackgroundBackUnderAnItemOnceSelected)
{
    CMenuExt bar(&m_style, TRUE);
    ASSERT_TRUE(bar.LoadMenu(IDR_BAR_MENU));
    m_style.BarTransparent = TRUE;
    // Square corners let the highlight reach the sampled pixel, which lies 1 from the left edge
    // and 2 above the bottom.
    m_style.BarRoundHighlight = FALSE;
    // The owner's own background behind the bar: green.
    qxtest::MemoryCanvas background(400, 30, RGB(0, 140, 0)), target(400, 30, RGB(0, 140, 0));
    RECT band{0, 0, 400, 30};
    bar.DrawMenuBar(CDC::FromHandle(target.dc()), CDC::FromHandle(background.dc()), &band, TRUE, -1, -1);
    const RECT item = bar.m_Items[0]->rcBarItem;
    EXPECT_EQ(target.at(item.left + 1, item.bottom - 2), RGB(0, 140, 0)) << "no bar fill";
    Draw(bar, 0, target, item, ODS_SELECTED);
    EXPECT_EQ(target.at(item.left + 1, item.bottom - 2), kMenu);
    ASSERT_NE(bar.m_Items[0]->pBackDC, nullptr) << "the background under the item is kept";
    // With no bar fill, nothing else would cover the old highlight. The green comes from the copy
    // kept in pBackDC.
    Draw(bar, 0, target, item, 0);
    EXPECT_EQ(target.at(item.left + 1, item.bottom - 2), RGB(0, 140, 0));
    // Drops the kept copy, so no picture of an old background can be painted back later.
    bar.ResetBarCache();
    EXPECT_EQ(bar.m_Items[0]->pBackDC, nullptr);
}

TEST_F(MenuExt, TheBarPlacesItsItemsLeftToRightAndTakesTheTallestHeight)
{
    CMenuExt bar(&m_style, TRUE);
    ASSERT_TRUE(bar.LoadMenu(IDR_BAR_MENU));
    qxtest::MemoryCanvas canvas(400, 40);
    qxtest::TextRecorder recorder;
    // Starts at 10 so that placement from the band's left can be told from placement at 0.
    RECT band{10, 0, 400, 40};
    // The band comes back as the area of the items. Its bottom stays at 40 and the height becomes
    // 20, so the items sit at the lower edge.
    bar.DrawMenuBar(CDC::FromHandle(canvas.dc()), nullptr, &band, TRUE, -1, -1);
    int x = 10;
    for (const TMenuItemData* item : bar.m_Items) {
        // Each item has to start exactly where the one before it ended, with no gap or overlap.
        EXPECT_EQ(item->rcBarItem.left, x);
        EXPECT_EQ(item->rcBarItem.bottom - item->rcBarItem.top, 20);
        x = item->rcBarItem.right;
    }
    EXPECT_EQ(band.right, x);
    EXPECT_EQ(band.bottom - band.top, 20);
    EXPECT_EQ(band.bottom, 40);
    EXPECT_EQ(canvas.at(x + 5, 30), kBar) << "the bar is filled";
    const auto texts = Texts(recorder);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text.str(), "File") << "prefix removed";
    EXPECT_TRUE(texts[0].format & DT_CENTER);
    EXPECT_EQ(texts[0].color, m_style.BarTextColor);
}

TEST_F(MenuExt, TheLayersBarTrackingHitsTheItemsWhereTheBarPaintedThem)
{
    CWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, "Frame", WS_POPUP | WS_VISIBLE, 100, 100, 500, 300, nullptr, nullptr));
    CMenuExt bar(&m_style, TRUE);
    ASSERT_TRUE(bar.LoadMenu(IDR_BAR_MENU));
    ASSERT_TRUE(SetMenu(frame.m_hWnd, bar.m_hMenu));
    // The frame paints the bar somewhere of its own choosing in its window DC.
    const HDC dc = GetWindowDC(frame.m_hWnd);
    RECT band{40, 8, 500, 30};
    bar.DrawMenuBar(CDC::FromHandle(dc), nullptr, &band, TRUE, -1, -1);
    ReleaseDC(frame.m_hWnd, dc);
    // The system answers in screen coordinates while rcBarItem counts from the window's corner.
    // The frame stands at 100,100, so a bar starting at 40 is reported at 140.
    for (UINT i = 0; i < 3; ++i) {
        RECT r{};
        ASSERT_TRUE(GetMenuItemRect(frame.m_hWnd, bar.m_hMenu, i, &r));
        EXPECT_EQ(r.left, 100 + bar.m_Items[i]->rcBarItem.left);
        EXPECT_EQ(r.top, 100 + bar.m_Items[i]->rcBarItem.top);
        EXPECT_EQ(r.right, 100 + bar.m_Items[i]->rcBarItem.right);
    }
    // The middle of the second item. With a band bottom of 30 and a height of 20, the items span y
    // 10 to 30, so 15 lies inside.
    const POINT onEdit{100 + (bar.m_Items[1]->rcBarItem.left + bar.m_Items[1]->rcBarItem.right) / 2,
                       100 + 15};
    EXPECT_EQ(MenuItemFromPoint(frame.m_hWnd, bar.m_hMenu, onEdit), 1);
    // Destroying a window also destroys the menu set on it. Taking the menu off first leaves the
    // handle to `bar`.
    SetMenu(frame.m_hWnd, nullptr);
    frame.DestroyWindow();
}
