/*
 * Exercises the device context guards over a memory DC and over a window that paints on a retained
 * surface. The cases put the guard in an inner scope, so that its destructor has run before the
 * checks that follow, and then look at the DC's attributes or at the count of window DCs still
 * out. A window needs a bound surface before a guard can get a DC for it, and the binding is taken
 * off again before the window is destroyed.
 */
#include "uilib/DCGuards.h"

#include <gtest/gtest.h>

#include "platform/core/Wnd.h"
#include "platform/gui/Surface.h"

TEST(DCGuardsTest, RestoresTheSavedState)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetTextColor(RGB(1, 2, 3));
    {
        CSavedDC saved(&dc);
        EXPECT_GE(saved.GetSavedIndex(), 1);
        dc.SetTextColor(RGB(9, 9, 9));
        // A new DC starts with an opaque background, so this change lets the check after the scope
        // tell a restored mode from one left alone.
        dc.SetBkMode(TRANSPARENT);
    }
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    CSavedDC none(static_cast<CDC*>(nullptr)); // holds nothing, does nothing
    EXPECT_EQ(none.GetSavedIndex(), -1);
}

TEST(DCGuardsTest, WindowFormReleasesTheWindowDc)
{
    CWnd window;
    ASSERT_TRUE(window.CreateMessageWindow());
    auto surface = std::make_shared<CRetainedSurface>(8, 8);
    QxBindWindowSurface(window.m_hWnd, surface);
    // Later counts are compared with this starting value and not with zero, so DCs held elsewhere
    // don't matter.
    const int before = QxOutstandingWindowDCs();
    {
        CSavedDC saved(&window);
        ASSERT_NE(saved.GetDC(), nullptr);
        EXPECT_EQ(QxOutstandingWindowDCs(), before + 1);
        // Painted through the guard's DC but read from the surface after the DC has gone back,
        // which ties the two together.
        saved.GetDC()->SetPixel(2, 3, RGB(255, 0, 0));
    }
    EXPECT_EQ(QxOutstandingWindowDCs(), before);
    EXPECT_EQ(surface->Pixel(2, 3), RGB(255, 0, 0));
    {
        HDC dc = ::GetDC(window.m_hWnd);
        CAutoDCRelease guard(window.m_hWnd, dc);
        guard.Release();
        EXPECT_EQ(QxOutstandingWindowDCs(), before);
        guard.Release(); // nothing held any more
    }
    QxBindWindowSurface(window.m_hWnd, nullptr);
    CSavedDC noSurface(&window); // a window without a surface gives no DC
    EXPECT_EQ(noSurface.GetDC(), nullptr);
    window.DestroyWindow();
}

TEST(DCGuardsTest, RestoreEndsTheGuardEarly)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetTextColor(RGB(1, 2, 3));
    {
        CSavedDC saved(&dc);
        dc.SetTextColor(RGB(9, 9, 9));
        saved.Restore();
        EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
        EXPECT_EQ(saved.GetSavedIndex(), -1);
        EXPECT_EQ(saved.GetDC(), nullptr);
        dc.SetTextColor(RGB(7, 7, 7)); // the destructor restores nothing more
        saved.Restore();
    }
    EXPECT_EQ(dc.GetTextColor(), RGB(7, 7, 7));

    CWnd window;
    ASSERT_TRUE(window.CreateMessageWindow());
    auto surface = std::make_shared<CRetainedSurface>(8, 8);
    QxBindWindowSurface(window.m_hWnd, surface);
    const int before = QxOutstandingWindowDCs();
    {
        CSavedDC saved(&window);
        ASSERT_NE(saved.GetDC(), nullptr);
        saved.Restore();
        EXPECT_EQ(QxOutstandingWindowDCs(), before); // handed back at once, and only once
    }
    EXPECT_EQ(QxOutstandingWindowDCs(), before);
    QxBindWindowSurface(window.m_hWnd, nullptr);
    window.DestroyWindow();
}
