#include "app/portfolioui/PortfolioViewFactory.h"

#include <gtest/gtest.h>

#include "app/core/PushPinButton.h"
#include "app/core/ViewHandlerHost.h"
#include "app/core/ZEVAViewHandler.h"
#include "app/portfolioui/PortfoliosView.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/gui/Frame.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"

namespace {

class CFactoryHost : public IViewHandlerHost {
public:
    CPortfolio* GetPortfolio() override { return &portfolio; }
    void RecordViewHistory(const CString&) override {}
    CPortfolio portfolio;
};

} // namespace

TEST(PortfolioViewFactory, TheViewHandlersManagementViewIsTheListInTheViewArea)
{
    pvtest::ResetStore();
    IPortfolioViewFactory* const before = GetPortfolioViewFactory();
    InstallPortfolioViews();
    ScopedMessageBoxRecorder boxes; // the engine servers are not registered here
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
    CTreeCtrlExt tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 400), &owner, 100));
    CWnd area;
    ASSERT_TRUE(area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, 200, 30, 400, 370,
                              owner.GetSafeHwnd(), nullptr));
    CProgressCtrlExt header;
    ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE, CRect(200, 0, 560, 30), &owner, 101));
    CPushPinButton pin;
    ASSERT_TRUE(pin.Create(CRect(570, 5, 586, 21), &owner, 102));
    CStaticExt message;
    CDocument document;
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    CCOMContainer engines;
    CFactoryHost host;
    {
        CZEVAViewHandler handler;
        handler.SetHost(&host);
        handler.SetPortfolioViewFactory(GetPortfolioViewFactory());
        handler.Initialize(&document, &owner, &programManager, &engines, &tree, &header, &area, &message,
                           &pin, nullptr);
        auto* view = dynamic_cast<CPortfoliosView*>(handler.GetManagementView());
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetSafeHwnd(), nullptr);
        EXPECT_EQ(::GetParent(view->GetSafeHwnd()), area.GetSafeHwnd());
        EXPECT_EQ(host.portfolio.PortfolioView, view);
        handler.DestroyPortfolioViews();
        EXPECT_EQ(host.portfolio.PortfolioView, nullptr);
    }
    SetPortfolioViewFactory(before);
    pin.DestroyWindow();
    header.DestroyWindow();
    area.DestroyWindow();
    tree.DestroyWindow();
    owner.DestroyWindow();
    PumpUntilIdle();
}
