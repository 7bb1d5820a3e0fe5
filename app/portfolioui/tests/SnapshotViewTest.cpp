#include <gtest/gtest.h>

#include <string>

#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "app/portfolioui/tests/SnapshotTestKit.h"
#include "platform/core/tests/TestData.h"

namespace snapview {

class SnapshotView : public pvtest::ViewFixture {
protected:
    // One row: the header of an expanded group, the investment, the totals.
    CPortfoliosView& Make()
    {
        m_inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
        m_inv->SetNotes("Watch it");
        m_inv->Name = "Triple A";
        CPortfoliosView& view = MakeView();
        view.SetListItemCount(m_portfolio.GetListRowCount(), TRUE);
        return view;
    }
    // The tip of the investment's row in the list column that shows the column id.
    std::string Tip(CPortfoliosView& view, int columnId, BOOL* shown = nullptr)
    {
        const int column = view.GetListColumnOfKind(columnId);
        EXPECT_GE(column, 0) << columnId;
        char text[1025] = {};
        stListInfoTip tip{};
        tip.info.hdr.hwndFrom = view.GetList().GetSafeHwnd();
        tip.info.hdr.idFrom = CPortfoliosView::kListId;
        tip.info.hdr.code = LVN_GETINFOTIPA;
        tip.info.pszText = text;
        tip.info.cchTextMax = 1024;
        tip.info.iItem = m_portfolio.GetInvestmentRow(m_inv);
        tip.info.iSubItem = column;
        const LRESULT answer =
            view.SendMessage(WM_NOTIFY, CPortfoliosView::kListId, reinterpret_cast<LPARAM>(&tip.info));
        if (shown) *shown = answer != 0;
        return text;
    }

    CZEVAPortfolioInvestment* m_inv = nullptr;
};

} // namespace snapview

using namespace snapview;

TEST_F(SnapshotView, TipsByColumnAndSetting)
{
    CPortfoliosView& view = Make();
    ASSERT_EQ(view.GetListColumnOfKind(0), 0);
    EXPECT_EQ(Tip(view, 0), "Watch it");
    EXPECT_EQ(Tip(view, 3).rfind("Name:\t\tTriple A\nSymbol:\t\tAAA\n", 0), 0u);
    // A cash account shows only its notes.
    m_inv->Kind = 1;
    EXPECT_EQ(Tip(view, 3), "");
    EXPECT_EQ(Tip(view, 0), "Watch it");
}

TEST_F(SnapshotView, SwitchedOffLeavesOnlyTheFirstColumn)
{
    WriteProfileInt(CPortfoliosView::kViewKey, "ShowSnapshotPopups", 0);
    CPortfoliosView& view = Make();
    EXPECT_EQ(Tip(view, 3), "");
    EXPECT_EQ(Tip(view, 0), "Watch it");
}

TEST_F(SnapshotView, APriceFromTheChartRefreshesTheRowOnce)
{
    ZEVA_REQUIRE_PRICE_DATA();
    SetSnapshotObjectFactory(snapkit::InProcessObjects);
    CPortfoliosView& view = Make();
    m_inv->SetDataLocation(ZEVA_TESTDATA "/prices/SP500.csv");
    snapkit::CCanvas canvas(300, 300);
    const int row = m_portfolio.GetInvestmentRow(m_inv);
    stTipImageRequest request{nullptr,
                              &canvas.dc,
                              RECT{0, 0, 300, 300},
                              RECT{5, 5, 240, 290},
                              RECT{4, 4, 4, 4},
                              {row, view.GetListColumnOfKind(3)}};
    const int before = m_modified;
    EXPECT_EQ(view.SendMessage(UM_DRAWTIPIMAGE, reinterpret_cast<WPARAM>(&request), 0), 1);
    EXPECT_NE(m_inv->LastPrice, 0.0f);
    EXPECT_EQ(m_modified, before + 1);
    // The price is there now: no second refresh.
    EXPECT_EQ(view.SendMessage(UM_DRAWTIPIMAGE, reinterpret_cast<WPARAM>(&request), 0), 1);
    EXPECT_EQ(m_modified, before + 1);
    // A request for a row that is gone draws nothing.
    request.nOwnerData[0] = 99;
    EXPECT_EQ(view.SendMessage(UM_DRAWTIPIMAGE, reinterpret_cast<WPARAM>(&request), 0), 0);
    SetSnapshotObjectFactory(nullptr);
}

TEST_F(SnapshotView, NoPopupShowsUntilTheContextMenuSaysItIsGone)
{
    CPortfoliosView& view = Make();
    view.GetList().SelectItem(m_portfolio.GetInvestmentRow(m_inv), TRUE);
    QxSetModalHook([](HWND window) { ::PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0); });
    ASSERT_TRUE(view.OpenContextMenu(CPoint(-1, -1)));
    QxSetModalHook({});
    EXPECT_EQ(Tip(view, 3), "") << "the menu's closing notice is still queued";
    PumpUntilIdle();
    EXPECT_EQ(Tip(view, 3).rfind("Name:\t\tTriple A\n", 0), 0u);
}

namespace {

int g_netsMade = 0;
struct QuietNet : IRealTimeNet {
    int IsReady() const override { return 0; }
    int IsFileNeeded() const override { return 0; }
    float GetOutput(const TFinancialQuote&) override { return 0; }
    void Release() override {}
};
IRealTimeNet* MakeQuietNet()
{
    ++g_netsMade;
    return new QuietNet;
}

} // namespace

TEST_F(SnapshotView, TheRealTimeNetworkIsMadeWhenAnInvestmentThatUsesItAsks)
{
    CPortfoliosView& view = Make();
    SetRealTimeNetFactory(&MakeQuietNet);
    g_netsMade = 0;
    for (const int use : {0, 1}) {
        SCOPED_TRACE(use);
        m_inv->UseRealTimeNet = use;
        view.SendMessage(UM_CREATEREALTIMENET, static_cast<WPARAM>(m_inv->GetHandle()), 0);
        EXPECT_EQ(m_inv->RealTimeNet != nullptr, use == 1);
    }
    view.SendMessage(UM_CREATEREALTIMENET, static_cast<WPARAM>(m_inv->GetHandle()), 0);
    EXPECT_EQ(g_netsMade, 1) << "once made, the network stays";
    // An investment that is gone is left alone.
    view.SendMessage(UM_CREATEREALTIMENET, static_cast<WPARAM>(m_inv->GetHandle() + 1000), 0);
    SetRealTimeNetFactory(nullptr);
}
