/*
 * Checks the portfolio views' factory as a CZEVAViewHandler uses it, over real windows but without
 * a whole main frame. HandlerRig installs the factory, builds the owner, tree, view area, header
 * and pin button, and initialises a handler with their addresses. The tests then ask that handler
 * for a view, cast it to the concrete class and compare its parent, position or visibility with
 * what the view area calls for. CFactoryHost supplies the portfolio, whose PortfolioView pointer
 * shows whether the list view is attached to it.
 */
#include "app/portfolioui/PortfolioViewFactory.h"

#include <gtest/gtest.h>

#include "app/core/PushPinButton.h"
#include "app/core/ViewHandlerHost.h"
#include "app/core/ZEVAViewHandler.h"
#include "app/portfolioui/PortfolioReportsView.h"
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

// The main view's windows around the view area, and a view handler over them with the portfolio
// views' factory installed.
class HandlerRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        pvtest::ResetStore();
        // The installed factory outlives a single test, so the one in force before is kept and
        // TearDown puts it back; read after InstallPortfolioViews it would be the new one.
        m_before = GetPortfolioViewFactory();
        InstallPortfolioViews();
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
        ASSERT_TRUE(m_tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 400), &m_owner, 100));
        ASSERT_TRUE(m_area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, 200, 30, 400, 370,
                                    m_owner.GetSafeHwnd(), nullptr));
        ASSERT_TRUE(m_header.Create(WS_CHILD | WS_VISIBLE, CRect(200, 0, 560, 30), &m_owner, 101));
        ASSERT_TRUE(m_pin.Create(CRect(570, 5, 586, 21), &m_owner, 102));
        m_handler = std::make_unique<CZEVAViewHandler>();
        m_handler->SetHost(&m_host);
        m_handler->SetPortfolioViewFactory(GetPortfolioViewFactory());
        m_handler->Initialize(&m_document, &m_owner, &m_programManager, &m_engines, &m_tree, &m_header,
                              &m_area, &m_message, &m_pin, nullptr);
    }
    void TearDown() override
    {
        // The handler goes first, since it was initialised with pointers to the windows destroyed
        // below; the children then go before their owner.
        m_handler.reset();
        SetPortfolioViewFactory(m_before);
        m_pin.DestroyWindow();
        m_header.DestroyWindow();
        m_area.DestroyWindow();
        m_tree.DestroyWindow();
        m_owner.DestroyWindow();
        PumpUntilIdle();
    }

    IPortfolioViewFactory* m_before = nullptr;
    ScopedMessageBoxRecorder m_boxes; // the engine servers are not registered here
    CWnd m_owner;
    CTreeCtrlExt m_tree;
    CWnd m_area;
    CProgressCtrlExt m_header;
    CPushPinButton m_pin;
    CStaticExt m_message;
    CDocument m_document;
    CZEVAProgMngr m_programManager{5, 5, 5, 30, 3};
    CCOMContainer m_engines;
    CFactoryHost m_host;
    std::unique_ptr<CZEVAViewHandler> m_handler;
};

} // namespace

TEST_F(HandlerRig, TheViewHandlersManagementViewIsTheListInTheViewArea)
{
    auto* view = dynamic_cast<CPortfoliosView*>(m_handler->GetManagementView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetSafeHwnd(), nullptr);
    EXPECT_EQ(::GetParent(view->GetSafeHwnd()), m_area.GetSafeHwnd());
    EXPECT_EQ(m_host.portfolio.PortfolioView, view);
    // Destroying the views must also clear the portfolio's pointer, or it would dangle.
    m_handler->DestroyPortfolioViews();
    EXPECT_EQ(m_host.portfolio.PortfolioView, nullptr);
}

TEST_F(HandlerRig, TheReportsEntryOpensTheReportsViewOverTheViewArea)
{
    pvtest::ScopedFakeQXControls controls;
    EXPECT_EQ(m_handler->GetReportsView(), nullptr);
    m_handler->SelectView(0, 2, TRUE);
    auto* reports = dynamic_cast<CPortfolioReportsView*>(m_handler->GetReportsView());
    ASSERT_NE(reports, nullptr);
    ASSERT_NE(reports->GetSafeHwnd(), nullptr);
    CRect view, area;
    reports->GetWindowRect(&view);
    m_area.GetWindowRect(&area);
    // Both rectangles are in screen coordinates, so equality means the same place and size
    // whatever the parent windows are.
    EXPECT_EQ(view, area);
    EXPECT_EQ(reports->GetPortfolio(), &m_host.portfolio);
    EXPECT_TRUE(reports->GetStyle() & WS_VISIBLE);
    // Selecting the other entry hides the reports view without destroying it: the same pointer is
    // read again afterwards.
    m_handler->SelectView(0, 1, TRUE);
    EXPECT_FALSE(reports->GetStyle() & WS_VISIBLE);
    m_handler->DestroyPortfolioViews();
}
