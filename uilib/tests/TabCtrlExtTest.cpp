/*
 * Checks an owner-drawn tab control by its pixels and by the messages it sends to its parent. A
 * recording page window stands in as the parent, and the fixture creates the controls on it, or
 * without a parent, with known face and background colours. Some tests hand the control a memory
 * canvas through DrawItem or WM_ERASEBKGND, which keeps the geometry independent of the screen.
 * Others let the window paint itself and read its surface or the order of the page's records.
 * Records pile up in the page during setup, so tests that count them after setup activity clear
 * them first.
 */
#include "uilib/TabCtrlExt.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/gui/Surface.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kFace = RGB(200, 220, 240);
constexpr COLORREF kBack = RGB(60, 80, 100);

// The dialog: draws nothing, notes what it is asked to draw and in which DC state.
class Page : public CWnd {
public:
    // The item structure arrives in wParam and the control's identifier in lParam. Colour and mode
    // are read from the DC here, while the message is being handled, because the control restores
    // the DC state once DrawItem is done.
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam)
    {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(wParam);
        draws.push_back({item->itemID, static_cast<std::uint64_t>(lParam), ::GetBkColor(item->hDC),
                         ::GetBkMode(item->hDC)});
        return 0;
    }
    LRESULT OnErase(WPARAM, LPARAM lParam)
    {
        erases.push_back(static_cast<std::uint64_t>(lParam));
        return 0;
    }
    struct Draw {
        UINT item;
        std::uint64_t id;
        COLORREF bk;
        int mode;
    };
    std::vector<Draw> draws;
    std::vector<std::uint64_t> erases;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Page, CWnd)
ON_MESSAGE(UM_TABDRAWITEM, &Page::OnDrawItem)
ON_MESSAGE(UM_TABERASEBKGND, &Page::OnErase)
END_MESSAGE_MAP()

class TabCtrlExtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_page.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The controls are destroyed while their parent window still exists; destroying the page
        // first would take the child windows away under their C++ objects.
        m_tabs.clear();
        m_page.DestroyWindow();
        // Drains what the destruction left in the queue, so that the next test starts without it.
        PumpUntilIdle();
    }
    // The returned pointer is owned by m_tabs and stays valid until TearDown, even when later
    // calls grow the vector, since only the unique_ptrs move. With or without a parent the control
    // is 200 by 150 pixels; a null parent makes it a popup instead of a child.
    CTabCtrlExt* Tabs(DWORD style, CWnd* parent)
    {
        m_tabs.push_back(std::make_unique<CTabCtrlExt>());
        CTabCtrlExt* tabs = m_tabs.back().get();
        const DWORD common = WS_VISIBLE | TCS_OWNERDRAWFIXED | style;
        if (parent)
            EXPECT_TRUE(tabs->Create(WS_CHILD | common, CRect(10, 10, 210, 160), parent, 200));
        else
            EXPECT_TRUE(
                tabs->CreateEx(0, WC_TABCONTROL, "", WS_POPUP | common, 10, 10, 200, 150, nullptr, nullptr));
        tabs->SetFaceColor(kFace);
        tabs->SetBkColor(kBack);
        return tabs;
    }
    // Fields not set here are zero, so itemID is 0 unless the test changes it.
    static DRAWITEMSTRUCT Item(HDC dc, const RECT& r, UINT state)
    {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_TAB;
        item.itemState = state;
        item.hDC = dc;
        item.rcItem = r;
        return item;
    }

    Page m_page;
    // Declared after m_page, so it is also destroyed before it.
    std::vector<std::unique_ptr<CTabCtrlExt>> m_tabs;
};

} // namespace

TEST_F(TabCtrlExtTest, TheSameColourAgainRepaintsNothingAndAnswersIt)
{
    CTabCtrlExt* tabs = Tabs(0, &m_page);
    // Creation and the two colour calls in Tabs can cause erases of their own; they are let
    // through and then forgotten, so that only the calls below count.
    PumpUntilIdle();
    m_page.erases.clear();
    EXPECT_EQ(tabs->SetFaceColor(kFace), kFace);
    EXPECT_EQ(tabs->SetBkColor(kBack), kBack);
    PumpUntilIdle();
    EXPECT_TRUE(m_page.erases.empty());
    EXPECT_EQ(tabs->SetFaceColor(kWhite), kFace);
    // Read without pumping messages: the erase has to happen inside SetFaceColor, not on a later
    // paint.
    EXPECT_EQ(m_page.erases.size(), 1u) << "a new colour repaints at once";
    EXPECT_EQ(m_page.erases[0], tabs->GetIdentifier());
}

TEST_F(TabCtrlExtTest, UnselectedFacesJoinThePage)
{
    const struct {
        DWORD style;
        UINT state;
        RECT item;
        RECT face;     // where the face colour must reach
        POINT outside; // just past the face
    } cases[] = {
        // Tabs on top: unselected faces reach 5 pixels lower, the selected one does not.
        {0, 0, {10, 2, 60, 22}, {10, 2, 60, 27}, {30, 27}},
        {0, ODS_SELECTED, {10, 2, 60, 22}, {10, 2, 60, 22}, {30, 22}},
        // Another state bit with the selection is not "exactly selected".
        {0, ODS_SELECTED | ODS_FOCUS, {10, 2, 60, 22}, {10, 2, 60, 27}, {30, 27}},
        // Vertical tabs reach to the right.
        {TCS_VERTICAL, 0, {2, 10, 22, 60}, {2, 10, 27, 60}, {27, 30}},
        // Bottom tabs reach up, only on the bottom row (the client is 150 high).
        {TCS_BOTTOM, 0, {10, 130, 60, 150}, {10, 125, 60, 150}, {30, 124}},
        {TCS_BOTTOM, 0, {10, 110, 60, 130}, {10, 110, 60, 130}, {30, 109}},
    };
    for (const auto& c : cases) {
        CTabCtrlExt* tabs = Tabs(c.style, &m_page);
        qxtest::MemoryCanvas canvas(200, 150);
        DRAWITEMSTRUCT item = Item(canvas.dc(), c.item, c.state);
        tabs->DrawItem(&item);
        EXPECT_EQ(canvas.at(c.face.left, c.face.top), kFace) << "style " << c.style << " state " << c.state;
        // Right and bottom lie outside a RECT, hence the -1. In the first case the face {10, 2,
        // 60, 27} is probed at (10, 2) and (59, 26), and (30, 27) must still be the canvas's
        // white.
        EXPECT_EQ(canvas.at(c.face.right - 1, c.face.bottom - 1), kFace)
            << "style " << c.style << " state " << c.state;
        EXPECT_EQ(canvas.at(c.outside.x, c.outside.y), kWhite) << "style " << c.style << " state " << c.state;
    }
}

TEST_F(TabCtrlExtTest, TheParentDrawsTheLabelOnTheFaceColourTransparently)
{
    CTabCtrlExt* tabs = Tabs(0, &m_page);
    qxtest::MemoryCanvas canvas(200, 150);
    DRAWITEMSTRUCT item = Item(canvas.dc(), RECT{10, 2, 60, 22}, 0);
    item.itemID = 3;
    tabs->DrawItem(&item);
    ASSERT_EQ(m_page.draws.size(), 1u);
    EXPECT_EQ(m_page.draws[0].item, 3u);
    EXPECT_EQ(m_page.draws[0].id, tabs->GetIdentifier());
    EXPECT_EQ(m_page.draws[0].bk, kFace);
    EXPECT_EQ(m_page.draws[0].mode, TRANSPARENT);
    EXPECT_NE(::GetBkMode(canvas.dc()), TRANSPARENT) << "the DC's state comes back";
    // The same item with another control type must add no record, so the count stays at 1.
    item.CtlType = ODT_BUTTON;
    tabs->DrawItem(&item);
    EXPECT_EQ(m_page.draws.size(), 1u) << "only tab items";
}

TEST_F(TabCtrlExtTest, ThePageIsCutAtTheSelectedTab)
{
    CTabCtrlExt* tabs = Tabs(0, &m_page);
    {
        // No tab selected: the cut edge is 0, so the page reaches the top.
        qxtest::MemoryCanvas canvas(200, 150);
        tabs->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()));
        EXPECT_EQ(canvas.at(1, 50), kBack) << "the margin";
        EXPECT_EQ(canvas.at(50, 0), kFace);
        // The client is 150 high and the page's last row is 146, which leaves rows 147 to 149 as
        // margin.
        EXPECT_EQ(canvas.at(50, 146), kFace);
        EXPECT_EQ(canvas.at(50, 147), kBack);
    }
    tabs->InsertItem(0, "Daily");
    tabs->InsertItem(1, "Weekly");
    tabs->SetCurSel(1);
    CRect selected;
    // The cut is taken from the real tab rectangle, as tab height is not fixed by the test. Its
    // bottom is exclusive: bottom - 1 is the last background row and bottom the first row of the
    // page.
    ASSERT_TRUE(tabs->GetItemRect(1, &selected));
    qxtest::MemoryCanvas canvas(200, 150);
    tabs->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()));
    EXPECT_EQ(canvas.at(50, selected.bottom - 1), kBack);
    EXPECT_EQ(canvas.at(50, selected.bottom), kFace);
}

TEST_F(TabCtrlExtTest, WithoutAParentItErasesAndFillsButSendsNothing)
{
    CTabCtrlExt* tabs = Tabs(0, nullptr);
    ASSERT_EQ(tabs->GetParent(), nullptr);
    qxtest::MemoryCanvas canvas(200, 150);
    EXPECT_TRUE(tabs->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc())));
    DRAWITEMSTRUCT item = Item(canvas.dc(), RECT{10, 2, 60, 22}, ODS_SELECTED);
    tabs->DrawItem(&item);
    EXPECT_EQ(canvas.at(1, 1), kBack);
    EXPECT_EQ(canvas.at(20, 10), kFace);
    EXPECT_EQ(canvas.at(20, 40), kFace);
    // The page window exists here too but is not this control's parent, so its empty lists show
    // that nothing was sent to it.
    EXPECT_TRUE(m_page.erases.empty());
    EXPECT_TRUE(m_page.draws.empty());
}

TEST_F(TabCtrlExtTest, OwnerDrawnFacesArriveReflectedWhenTheControlPaints)
{
    CTabCtrlExt* tabs = Tabs(0, &m_page);
    tabs->InsertItem(0, "Daily");
    tabs->InsertItem(1, "Weekly");
    tabs->SetCurSel(0);
    // Inserting and selecting may already have drawn faces; after this, only the forced paint is
    // counted, with one record for each of the two tabs.
    m_page.draws.clear();
    tabs->Invalidate();
    tabs->UpdateWindow();
    ASSERT_EQ(m_page.draws.size(), 2u);
    EXPECT_EQ(m_page.draws[0].item, 1u) << "the unselected tab first";
    EXPECT_EQ(m_page.draws[1].item, 0u);
}

TEST_F(TabCtrlExtTest, APaintedControlShowsItsOwnBackgroundAndPageAroundTheFaces)
{
    CTabCtrlExt* tabs = Tabs(0, &m_page);
    tabs->InsertItem(0, "Daily");
    tabs->InsertItem(1, "Weekly");
    tabs->SetCurSel(0);
    PumpUntilIdle();
    tabs->Invalidate();
    tabs->UpdateWindow();
    CRect client, last;
    tabs->GetClientRect(&client);
    ASSERT_TRUE(tabs->GetItemRect(1, &last));
    // The surface is fetched once and read again after the second paint below, so it has to
    // reflect later drawing as well.
    const auto surface = QxWindowSurface(tabs->m_hWnd);
    EXPECT_EQ(surface->Pixel(client.right - 5, last.top + 3), kBack) << "right of the tabs";
    EXPECT_EQ(surface->Pixel(client.CenterPoint().x, client.CenterPoint().y), kFace) << "the page";
    EXPECT_EQ(surface->Pixel(last.CenterPoint().x, last.top + 3), kFace) << "a tab's face";
    // A change of tab repaints without losing them.
    tabs->SetCurSel(1);
    // The click lands on the tab that SetCurSel has just selected, at the rectangle measured
    // before the change.
    tabs->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(last.CenterPoint().x, last.CenterPoint().y));
    tabs->UpdateWindow();
    EXPECT_EQ(surface->Pixel(client.right - 5, last.top + 3), kBack);
    EXPECT_EQ(surface->Pixel(client.CenterPoint().x, client.CenterPoint().y), kFace);
}
