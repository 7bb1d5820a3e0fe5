/*
 * Tests what the views have in common: creation over the view area, registration for broadcasts,
 * the link to the open file's investment, price measuring, requests to the main view and the
 * passing on of Ctrl keys. The link is a handle, not a pointer. It is made on creation or when a
 * file is initialized, and falls back to 0 when the file is cleared or the investment behind the
 * handle is gone. The tests make a view through the harness and then send it the messages the
 * program would send.
 */
#include "servers/zevaviews/ViewsBase.h"

#include <gtest/gtest.h>

#include "foundation/base/NumberFormat.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "servers/zevaviews/tests/ViewsServerFixture.h"

using namespace viewsserver;

namespace {

class ViewsBaseTest : public ViewsServerTest {
protected:
    std::unique_ptr<viewtest::TestView> Make()
    {
        return h.MakeView({&h.parent, &h.viewArea, nullptr, &h.engines, &h.progMngr});
    }
};

} // namespace

TEST_F(ViewsBaseTest, ACreatedViewCoversTheViewAreaAndIsRegistered)
{
    auto view = Make();
    ASSERT_NE(view, nullptr);
    CRect rect, area;
    view->GetWindowRect(&rect);
    h.viewArea.GetWindowRect(&area);
    EXPECT_EQ(rect, area);
    const HWND first = view->GetSafeHwnd();
    // Creating a view that already has its window succeeds and keeps that window.
    EXPECT_TRUE(view->Create(&h.parent, &h.viewArea, &h.engines, &h.progMngr));
    EXPECT_EQ(view->GetSafeHwnd(), first);
    // Registered: a broadcast reaches it.
    h.portfolio.DeleteInvestment();
    // Set by hand after the investment was deleted, so only the broadcast can bring the handle
    // back to 0.
    view->m_hInvestment = 1;
    h.progMngr.SendToAll(UM_FILECLEARED, 0, 0);
    EXPECT_EQ(view->GetInvestment(), 0u);
}

TEST_F(ViewsBaseTest, TheOpenFilesInvestmentIsLinkedByItsHandleUntilTheFileIsCleared)
{
    // Set before the view is made, because creation already links the investment and takes over
    // the fraction flag.
    h.progMngr.m_bUseDataFeedPriceFormat = TRUE;
    auto view = Make();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetInvestment(), h.portfolio.Handle());
    EXPECT_TRUE(view->m_bInvestmentFraction);
    view->SendMessage(UM_FILECLEARED, 0, 0);
    EXPECT_EQ(view->GetInvestment(), 0u);
    EXPECT_FALSE(view->m_bInvestmentFraction);
    view->SendMessage(UM_FILEINITIALIZED, 0, 0);
    EXPECT_EQ(view->GetInvestment(), h.portfolio.Handle());
    // A handle whose investment is gone links nothing.
    h.portfolio.DeleteInvestment();
    EXPECT_FALSE(view->LinkInvestment());
    EXPECT_EQ(view->GetInvestment(), 0u);
    EXPECT_FALSE(view->m_bInvestmentFraction);
}

TEST_F(ViewsBaseTest, TheFractionFlagFollowsTheProgramsSetting)
{
    h.progMngr.m_bUseDataFeedPriceFormat = FALSE;
    auto view = Make();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetInvestment(), h.portfolio.Handle());
    EXPECT_FALSE(view->m_bInvestmentFraction);
}

TEST_F(ViewsBaseTest, APriceIsMeasuredInTheInvestmentsFractionsOnlyWhileLinked)
{
    h.progMngr.m_bUseDataFeedPriceFormat = TRUE;
    h.portfolio.Investment()->CurrentQuote.PriceFormat.Set(3, 2);
    auto view = Make();
    ASSERT_NE(view, nullptr);
    qxtest::MemoryCanvas canvas(200, 40);
    CDC& dc = *CDC::FromHandle(canvas.dc());
    CString fraction, plain;
    FormatPriceFraction(12.5f, 3, 2, fraction);
    plain.Format("%.4f", 12.5);
    // Guards the test itself: with equal widths the two checks below could not tell one format
    // from the other.
    ASSERT_NE(dc.GetTextExtent(fraction).cx, dc.GetTextExtent(plain).cx);
    EXPECT_EQ(view->MeasurePriceText(&dc, nullptr, 12.5f, "%.4f"), dc.GetTextExtent(fraction).cx);
    // Clearing the file removes the link, and the same price is then measured with the plain
    // format.
    view->SendMessage(UM_FILECLEARED, 0, 0);
    EXPECT_EQ(view->MeasurePriceText(&dc, nullptr, 12.5f, "%.4f"), dc.GetTextExtent(plain).cx);
    // FromHandle made a temporary object for the canvas's device context; it is dropped here while
    // the canvas still exists.
    CDC::DeleteTempMap();
}

TEST_F(ViewsBaseTest, WithoutAProgramManagerAViewWorksUnlinked)
{
    auto view = h.MakeView({&h.parent, &h.viewArea, nullptr, &h.engines, nullptr});
    ASSERT_NE(view, nullptr);
    // The investment is found through the program manager, so without one the handle stays 0 and
    // creation still succeeds.
    EXPECT_EQ(view->GetInvestment(), 0u);
    EXPECT_EQ(view->GetBroker(), nullptr);
}

TEST_F(ViewsBaseTest, AViewRequestReachesTheMainViewOrIsFreedByThePoster)
{
    std::vector<DWORD> requested;
    h.mainView.onViewRequest = [&](const TViewRequest& request) {
        requested.push_back(request.dwView);
        EXPECT_EQ(request.nValue2, 3);
    };
    auto view = Make();
    ASSERT_NE(view, nullptr);
    auto request = std::make_unique<TViewRequest>();
    request->dwView = View(2, 4);
    request->nValue2 = 3;
    // The record changes hands with the call. The main view gets it only when messages are pumped,
    // so the list is checked after that.
    EXPECT_TRUE(view->PostViewRequest(std::move(request)));
    PumpUntilIdle();
    EXPECT_EQ(requested, (std::vector<DWORD>{View(2, 4)}));
    // Without a main view the post fails and the record goes with it.
    h.progMngr.ClearMainView();
    EXPECT_FALSE(view->PostViewRequest(std::make_unique<TViewRequest>()));
}

TEST_F(ViewsBaseTest, CtrlKeysReachTheMainWindowsAcceleratorsFromAView)
{
    auto view = Make();
    ASSERT_NE(view, nullptr);
    // Carries no Ctrl state of its own; that comes from QxSetKeyDown, which has to be called
    // before and undone afterwards, since it outlasts the call.
    auto keyDown = [&](WPARAM vk) {
        MSG msg{};
        msg.hwnd = view->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        return view->PreTranslateMessage(&msg);
    };
    QxSetKeyDown(VK_CONTROL, true);
    EXPECT_TRUE(keyDown('S')) << "Ctrl+S saves from the prediction output's list";
    EXPECT_TRUE(keyDown('O')) << "Ctrl+O opens";
    // The return value is left open here: what counts is that the main window was offered the key
    // at all.
    keyDown('Q');
    QxSetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(h.parent.offeredKeys, (std::vector<WPARAM>{'S', 'O', 'Q'}));
    // Plain keys and Ctrl+Tab stay the view's.
    h.parent.offeredKeys.clear();
    keyDown('S');
    QxSetKeyDown(VK_CONTROL, true);
    keyDown(VK_TAB);
    QxSetKeyDown(VK_CONTROL, false);
    EXPECT_TRUE(h.parent.offeredKeys.empty());
}
