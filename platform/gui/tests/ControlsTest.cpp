/*
 * Drives a check box and an image static through their class objects inside a live parent window,
 * checking what they report after direct calls and after a simulated click.
 */
#include <gtest/gtest.h>

#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

using namespace qxtest;

namespace {

TEST(Controls, ButtonAndStaticObjectsDriveTheirClasses)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, WC_DIALOG, "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200,
                                nullptr, nullptr));
    CButton check;
    ASSERT_TRUE(check.Create("Check", WS_VISIBLE | BS_AUTOCHECKBOX, RECT{10, 10, 110, 30}, &parent, 7));
    EXPECT_EQ(check.GetDlgCtrlID(), 7);
    EXPECT_EQ(check.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_AUTOCHECKBOX));
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    RECT r{};
    check.GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates and the point goes to Click unmapped; the click
    // turns the state set by SetCheck back to unchecked.
    Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED) << "a click toggles an automatic check box";
    check.SetState(TRUE);
    EXPECT_TRUE(check.GetState() & BST_PUSHED);

    CStatic picture;
    ASSERT_TRUE(picture.Create("", WS_VISIBLE | SS_BITMAP, RECT{10, 40, 50, 80}, &parent));
    const HBITMAP bitmap = CreateBitmap(12, 9, 1, 32, nullptr);
    EXPECT_EQ(picture.SetBitmap(bitmap), nullptr);
    EXPECT_EQ(picture.GetBitmap(), bitmap);
    picture.GetWindowRect(&r);
    // The static was created 40 pixels wide (10 to 50), so a width of 12 shows that SetBitmap
    // resized it.
    EXPECT_EQ(r.right - r.left, 12) << "an image static takes its image's size";
    // SetBitmap returns the image it replaces. Passing null takes the test's bitmap out of the
    // control before DeleteObject frees it.
    EXPECT_EQ(picture.SetBitmap(nullptr), bitmap);
    DeleteObject(bitmap);
    parent.DestroyWindow();
    PumpUntilIdle();
}

} // namespace
