/*
 * Checks what the configuration pages share, using the program settings page as the example: the
 * Apply and Cancel buttons that follow the modified flag, the placing over the view area, the
 * handling of keys and mouse, and the conditions for creation. The tests build a page with Make,
 * act through clicks or window messages and look at the page, the stored settings and what the
 * main view received. The creation test calls Init itself, as its pages must fail to appear.
 */
#include "servers/zevaconfig/EditConfigBase.h"

#include <gtest/gtest.h>

#include "platform/core/WndLayer.h"
#include "servers/zevaconfig/EditProgramSettings.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

// The base's protocol, seen on the program settings page.
using PageBaseTest = ProgramSettingsPageTest;

TEST_F(PageBaseTest, ApplyAndCancelFollowTheModifiedFlag)
{
    CEditProgramSettings* page = Make();
    ASSERT_NE(page->m_Apply.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(Enabled(page->m_Apply));
    EXPECT_FALSE(Enabled(page->m_Cancel));
    Click(IDC_AUTO_SAVE);
    EXPECT_EQ(page->IsModified(), 1);
    EXPECT_TRUE(Enabled(page->m_Apply));
    EXPECT_TRUE(Enabled(page->m_Cancel));
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(page->IsModified(), 0);
    EXPECT_FALSE(Enabled(page->m_Apply));
    EXPECT_FALSE(Enabled(page->m_Cancel));
    EXPECT_EQ(Stored("AutoSave"), 1);

    // A second change after the Apply shows that the buttons come back to life, and that Cancel
    // returns to the stored state instead of writing anything.
    Click(IDC_KEEP_TIME);
    EXPECT_TRUE(Enabled(page->m_Apply));
    Click(IDC_CONFIG_CANCEL);
    EXPECT_EQ(page->IsModified(), 0);
    EXPECT_FALSE(Enabled(page->m_Cancel));
    EXPECT_FALSE(page->IsChecked(IDC_KEEP_TIME));
    EXPECT_EQ(Stored("KeepTime"), 0); // as the first Apply stored it
}

TEST_F(PageBaseTest, ThePageLiesOverTheViewAreaAndSwallowsEscape)
{
    CEditProgramSettings* page = Make();
    EXPECT_EQ(CRect(page->m_rcPage), kViewArea);
    EXPECT_NE(page->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    // Modifies the page first, so that an Escape taken for Cancel would show as a cleared flag
    // below.
    Click(IDC_AUTO_SAVE);
    MSG escape{};
    escape.hwnd = page->m_Apply.m_hWnd;
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    // A dialog normally answers Escape by closing. The key is tried twice: handed straight to the
    // page's filter here, then posted so that it takes the real way through the message loop.
    EXPECT_TRUE(page->PreTranslateMessage(&escape));
    page->m_Apply.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    PumpUntilIdle();
    EXPECT_TRUE(::IsWindow(page->m_hWnd));
    EXPECT_NE(page->GetStyle() & WS_VISIBLE, 0u);
    EXPECT_EQ(page->IsModified(), 1);

    // The mouse over the page reaches the main view in the view's coordinates.
    CRect client;
    page->GetClientRect(&client);
    page->ClientToScreen(&client);
    // The page's client area is carried over the screen into the view's coordinates; its corner is
    // then the offset by which the point (10, 20) has to arrive shifted.
    m_view.ScreenToClient(&client);
    page->SendMessage(WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(10, 20));
    ASSERT_FALSE(m_view.mouse.empty());
    EXPECT_EQ(m_view.mouse.back(), CPoint(client.left + 10, client.top + 20));
    EXPECT_GE(client.left, kViewArea.left);

    EXPECT_EQ(page->m_strDialogName, CString("CEditProgramSettings"));
    // What a page of another size would have to grow by to fill the view area.
    EXPECT_EQ(page->GetSizeToView(CRect(0, 0, 500, 400)),
              CSize(kViewArea.Width() - 500, kViewArea.Height() - 400));
    // The handle is copied because the page object is gone after the reset, and its window has to
    // go with it.
    const HWND window = page->m_hWnd;
    m_page.reset();
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(PageBaseTest, CtrlKeysReachTheMainWindowsAcceleratorsFromThePage)
{
    CEditProgramSettings* page = Make();
    // The message is aimed at a child, the Apply button, as it would be with the focus inside the
    // page.
    auto keyDown = [&](WPARAM vk) {
        MSG msg{};
        msg.hwnd = page->m_Apply.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        return page->PreTranslateMessage(&msg);
    };
    // A key message carries no state for Ctrl, so the key has to be set as held down separately,
    // and released before the plain keys are tried.
    QxSetKeyDown(VK_CONTROL, true);
    EXPECT_TRUE(keyDown('S')) << "Ctrl+S saves";
    EXPECT_TRUE(keyDown('O')) << "Ctrl+O opens";
    // The answer is not checked for Q; what counts is that the key was offered to the main window
    // like the other two.
    keyDown('Q');
    QxSetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(m_view.offeredKeys, (std::vector<WPARAM>{'S', 'O', 'Q'}));
    // Plain keys stay the page's.
    m_view.offeredKeys.clear();
    keyDown('S');
    keyDown(VK_TAB);
    EXPECT_TRUE(m_view.offeredKeys.empty());
}

TEST_F(PageBaseTest, CreationNeedsTheParentTheProgramManagerAndTheContainer)
{
    // One thing is missing in each row, so none of the three conditions can hide behind another.
    const struct {
        bool parent, manager, container;
    } cases[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        CEditProgramSettings page;
        EXPECT_EQ(page.Init(c.parent ? &m_view : nullptr, &m_area, c.container ? &m_engines : nullptr,
                            c.manager ? &m_progMngr : nullptr),
                  0);
        EXPECT_EQ(page.GetSafeHwnd(), nullptr);
        EXPECT_EQ(page.m_bInitialised, 0);
    }
    EXPECT_EQ(CEditConfigBase::GetPageName(0), CString("CZEVAConfigImp"));
    EXPECT_EQ(CEditConfigBase::GetPageName(10), CString("COtherOnlineTutorials"));
    // 10 is the last index with a name. One past it and a negative index both give the fallback
    // text instead of reading outside the table.
    EXPECT_EQ(CEditConfigBase::GetPageName(11), CString("Unknown ZEVAConfigView"));
    EXPECT_EQ(CEditConfigBase::GetPageName(-1), CString("Unknown ZEVAConfigView"));
}
