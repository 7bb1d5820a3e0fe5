/*
 * Checks the behaviour that the analysis views share: the request queue, the dialog names, size
 * limits and resizing, titles, the link to the investment, the template style, the stored window
 * position and the forwarding of Ctrl keys. The queue and name tests need no window. The others
 * run on the harness, where Make builds an AdvTestView whose resizes vector records the size
 * changes passed to it.
 */
#include "servers/zevaadvviews/AdvViewsBase.h"

#include <gtest/gtest.h>

#include "platform/core/WndLayer.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "servers/zevaadvviews/tests/AdvViewsServerFixture.h"

using namespace advviews;

namespace {

// Adds a factory for views with real windows to the shared fixture, whose SetUp supplies the
// symbol IBM and the filled portfolio.
class AdvViewBase : public AdvViewsTest {
protected:
    // A view made as the manager makes it: docked over the view area, or floating under the host.
    std::unique_ptr<AdvTestView> Make(bool floating)
    {
        auto view = std::make_unique<AdvTestView>(3, 2);
        // The floating style is written into the dialog template, so it has to be chosen before
        // CreateView makes the window from it.
        if (floating) view->MakeFloating();
        const TAdvViewArgs args{&h.parent, &h.parent, &h.viewArea, &h.engines, &h.progMngr};
        EXPECT_TRUE(view->CreateView(args));
        if (floating) view->ShowView(SW_SHOW);
        return view;
    }
};

} // namespace

TEST(AdvViewRequests, AKeyIsQueuedOnceAndKeepsTheRaisedFlag)
{
    AdvTestView view(3, 1);
    EXPECT_EQ(view.PushRequest(5, 0), 1);
    // Key 5 is already waiting, so the push returns 0 and adds no second entry, yet its flag of 1
    // reaches the waiting one.
    EXPECT_EQ(view.PushRequest(5, 1), 0);
    TAdvViewRequest out;
    ASSERT_EQ(view.PopRequest(out), 1);
    EXPECT_EQ(out.key, 5);
    EXPECT_EQ(out.flag, 1);
    // Popping from an empty queue also resets the output, to key -1 and flag 0, so no stale
    // request is left in it.
    EXPECT_EQ(view.PopRequest(out), 0);
    EXPECT_EQ(out.key, -1);
    EXPECT_EQ(out.flag, 0);
}

TEST(AdvViewRequests, TheQueueHoldsTenKeysInOrder)
{
    AdvTestView view(3, 1);
    for (int key = 0; key < CAdvViewsBase::kRequestSlots; ++key)
        EXPECT_EQ(view.PushRequest(key, key & 1), 1);
    // Key 99 is not in the queue, so this refusal comes from the lack of room and not from the
    // duplicate rule.
    EXPECT_EQ(view.PushRequest(99, 0), 0);
    TAdvViewRequest out;
    for (int key = 0; key < CAdvViewsBase::kRequestSlots; ++key) {
        ASSERT_EQ(view.PopRequest(out), 1);
        EXPECT_EQ(out.key, key);
        EXPECT_EQ(out.flag, key & 1);
    }
    EXPECT_EQ(view.PopRequest(out), 0);
    // Emptied, the last place takes a key again.
    EXPECT_EQ(view.PushRequest(99, 0), 1);
}

TEST(AdvViewRequests, PopTakesTheFirstAndMovesTheRestUp)
{
    AdvTestView view(3, 1);
    view.PushRequest(3, 0);
    view.PushRequest(7, 1);
    TAdvViewRequest out;
    ASSERT_EQ(view.PopRequest(out), 1);
    EXPECT_EQ(out.key, 3);
    EXPECT_EQ(out.flag, 0);
    ASSERT_EQ(view.PopRequest(out), 1);
    EXPECT_EQ(out.key, 7);
    EXPECT_EQ(out.flag, 1);
}

// Types 0 and 11 are the ends of the named range; 12 and -1 lie just outside it and get the
// fallback text instead of a read past the table.
TEST(AdvViewNames, TypeNumbersNameTheDialogs)
{
    EXPECT_STREQ(GetAdvViewClassName(0), "CZEVAAdvViewsImp");
    EXPECT_STREQ(GetAdvViewClassName(1), "CViewPredictionGraph");
    EXPECT_STREQ(GetAdvViewClassName(11), "CViewSolutionExporter");
    EXPECT_STREQ(GetAdvViewClassName(12), "Unknown ZEVAAdvView");
    EXPECT_STREQ(GetAdvViewClassName(-1), "Unknown ZEVAAdvView");
}

TEST_F(AdvViewBase, TheMinimumTrackingSizeIsTheViewsAndAMaximumNeverFallsBelowIt)
{
    auto view = Make(true);
    MINMAXINFO info{};
    view->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // 320 by 240 are the default minimum sizes in AdvTestView's constructor.
    EXPECT_EQ(info.ptMinTrackSize.x, 320);
    EXPECT_EQ(info.ptMinTrackSize.y, 240);
    EXPECT_GT(info.ptMaxTrackSize.x, 600) << "no maximum of the view's own";
    // The width of 100 is below the minimum of 320 and is raised to it, while the height of 600 is
    // above 240 and stays.
    view->SetMaximumSize(100, 600);
    view->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxTrackSize.x, 320);
    EXPECT_EQ(info.ptMaxTrackSize.y, 600);
}

TEST_F(AdvViewBase, AFloatingViewMaximisedAndRestoredWhileBusyGetsItsSavedClientSizeBack)
{
    auto view = Make(true);
    CRect client;
    view->GetClientRect(&client);
    const CSize saved = client.Size();
    view->ShowWindow(SW_MAXIMIZE);
    PumpUntilIdle();
    view->GetClientRect(&client);
    // Without a real change of size here, the comparison after the restore would prove nothing.
    ASSERT_NE(client.Size(), saved);
    // The busy state is set while the window is maximised, so the restore has to bring the size
    // back during it.
    view->SetBusy(TRUE);
    view->ShowWindow(SW_RESTORE);
    PumpUntilIdle();
    view->GetClientRect(&client);
    EXPECT_EQ(client.Size(), saved);
    view->SetBusy(FALSE);
}

TEST_F(AdvViewBase, AFloatingViewPassesItsOwnSizeChangesOnOnceTracking)
{
    auto view = Make(true);
    // Drops what creation recorded, so that the vector holds just the change made below.
    view->resizes.clear();
    CRect window;
    view->GetWindowRect(&window);
    view->SetWindowPos(nullptr, 0, 0, window.Width() + 30, window.Height() + 12, SWP_NOMOVE | SWP_NOZORDER);
    // The view receives the difference and not the new size: 30 wider, 12 higher, with the third
    // value set to 1.
    EXPECT_EQ(view->resizes, (std::vector<AdvTestView::Resize>{{30, 12, 1}}));
}

TEST_F(AdvViewBase, ADockedViewFollowsTheViewAreaWhenItChecksIt)
{
    auto view = Make(false);
    view->resizes.clear();
    // CreateView has already matched a docked view to the area, so a check without a change
    // returns FALSE.
    EXPECT_FALSE(view->CheckViewAreaSize());
    h.viewArea.SetWindowPos(nullptr, 0, 0, viewtest::ViewHarness::kViewArea.Width() - 40,
                            viewtest::ViewHarness::kViewArea.Height() + 5, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(view->CheckViewAreaSize());
    // The third value is 0 here, and AdvTestView calls ResizeBy only when it is set. The new
    // client size below therefore does not come from the override.
    EXPECT_EQ(view->resizes, (std::vector<AdvTestView::Resize>{{-40, 5, 0}}));
    EXPECT_EQ(view->GetCurrentClientSize(), CSize(viewtest::ViewHarness::kViewArea.Width() - 40,
                                                  viewtest::ViewHarness::kViewArea.Height() + 5));
}

// The symbol comes first, then a comma and the security's name if that is not empty, and the
// possessive ending follows whichever stands last.
TEST_F(AdvViewBase, TitlesNameTheSymbolAndTheSecuritysNameWhenItHasOne)
{
    auto view = Make(true);
    const struct {
        const char* name;
        const char* title;
        const char* expected;
    } cases[] = {
        {"", "Trade System Graph", "IBM's Trade System Graph"},
        {"International Business Machines", "Evaluated Inputs",
         "IBM, International Business Machines's Evaluated Inputs"},
    };
    for (const auto& c : cases) {
        h.book->securitysName = c.name;
        view->SetTitle(c.title);
        CString caption;
        view->GetWindowText(caption);
        EXPECT_EQ(caption, c.expected);
    }
}

TEST_F(AdvViewBase, ADockedViewRegistersWithTheBrokerAndLinksTheInvestment)
{
    auto view = Make(false);
    EXPECT_EQ(view->GetInvestment(), h.portfolio.Handle());
    EXPECT_TRUE(view->GetInvestmentPriceFormat());
    view->SendMessage(UM_FILECLEARED);
    EXPECT_EQ(view->GetInvestment(), 0u);
    // The message goes through the program manager, so the link comes back only if the view
    // registered there when it was created.
    h.progMngr.SendToAll(UM_FILEINITIALIZED, 0, 0);
    EXPECT_EQ(view->GetInvestment(), h.portfolio.Handle());
}

TEST_F(AdvViewBase, AMissingTemplateFailsTheCreation)
{
    // No dialog template has the id 4321 in the test's resources, and creation must then return
    // FALSE instead of making a window.
    CAdvViewsBase view(1, 4321, 3, 1, 10, 10);
    EXPECT_FALSE(view.HasTemplate());
    EXPECT_FALSE(view.CreateDialogWindow(&h.parent, &h.viewArea, &h.engines, &h.progMngr, nullptr));
}

TEST_F(AdvViewBase, MakingAViewFloatingRewritesOnlyItsOwnTemplateAndOnlyBeforeItsWindow)
{
    AdvTestView view(3, 1);
    ASSERT_TRUE(view.HasTemplate());
    const DWORD docked = view.GetDynamicTemplate().style;
    EXPECT_NE(docked & WS_CHILD, 0u);
    view.MakeFloating();
    const DWORD floating = view.GetDynamicTemplate().style;
    EXPECT_EQ(floating & WS_CHILD, 0u);
    EXPECT_EQ(floating & 0x04CF0000u, 0x04CF0000u);
    // Apart from the bits of the mask and WS_CHILD, the style has to stay as it was.
    EXPECT_EQ(floating & ~0x04CF0000u, docked & ~(0x04CF0000u | WS_CHILD));
    EXPECT_FALSE(view.IsDocked());
    // A view made after the rewrite still starts docked with the old style, which shows that the
    // change went into a copy belonging to the first view.
    AdvTestView other(3, 2);
    EXPECT_TRUE(other.IsDocked());
    EXPECT_EQ(other.GetDynamicTemplate().style, docked);
}

TEST_F(AdvViewBase, AFloatingViewComesBackWhereItWasClosed)
{
    // The module's profile, as its application object sets it up.
    AFX_MODULE_STATE module = *AfxGetStaticModuleState();
    module.m_strModuleName = "ZEVAAdvViews";
    module.m_strAppName = "ZEVAAdvViews";
    // Makes the copied module state current until the test ends, so the registry key and profile
    // calls work on it and leave the real module state alone.
    AFX_MANAGE_STATE(&module);
    SetRegistryKey("Quarvex Tech");
    CPoint moved;
    {
        auto view = Make(true);
        CRect window;
        view->GetWindowRect(&window);
        moved = CPoint(37, 21);
        // If the view already stood at (37, 21), finding it there again would not show that the
        // position was stored.
        ASSERT_NE(window.TopLeft(), moved);
        view->SetWindowPos(nullptr, moved.x, moved.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        view->DestroyWindow();
    }
    std::vector<BYTE> stored;
    ASSERT_TRUE(GetProfileBinary("Settings", "TestViewWndPos", stored));
    EXPECT_EQ(stored.size(), 44u);
    auto again = Make(true);
    CRect window;
    again->GetWindowRect(&window);
    EXPECT_EQ(window.TopLeft(), moved);
    CRect client;
    again->GetClientRect(&client);
    // Only the position was changed, so the client size must still be the 450 by 325 of the
    // template.
    EXPECT_EQ(client.Size(), kTemplateClient);
}

TEST_F(AdvViewBase, CtrlKeysReachTheMainWindowsAcceleratorsFromADockedView)
{
    auto view = Make(false);
    auto keyDown = [&](WPARAM vk) {
        MSG msg{};
        msg.hwnd = view->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        return view->PreTranslateMessage(&msg);
    };
    QxSetKeyDown(VK_CONTROL, true);
    EXPECT_TRUE(keyDown('S')) << "Ctrl+S saves from the prediction graph";
    keyDown('Q');
    // Releases the simulated key before the checks, both for the plain S below and so that it does
    // not stay down for later tests.
    QxSetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(h.parent.offeredKeys, (std::vector<WPARAM>{'S', 'Q'}));
    h.parent.offeredKeys.clear();
    keyDown('S');
    EXPECT_TRUE(h.parent.offeredKeys.empty()) << "a plain key stays the view's";
}
