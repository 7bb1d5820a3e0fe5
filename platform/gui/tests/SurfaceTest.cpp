/*
 * Exercises drawing into retained surfaces, through DCs made from a surface, through window DCs
 * and through printer DCs whose pages can be read back. The tests draw with ordinary GDI calls and
 * then check single pixels, return codes and counts. One of them draws on a worker thread while
 * the main thread copies from the same memory DC. Handles are released in GDI order: a bitmap is
 * deselected before it is deleted.
 */
#include "platform/gui/Surface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/gui/tests/OffscreenApplication.h"

TEST(SurfaceTest, WorkerDrawsWhileTheGuiThreadBlits)
{
    // The worker paints stripes into a memory DC; the GUI thread copies it to a surface meanwhile.
    const int width = 64, height = 32;
    HDC worker = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(worker, bitmap);
    CRetainedSurface surface(width, height);
    HDC screen = surface.CreateDC();
    std::atomic<bool> done{false};
    std::thread painter([&] {
        for (int round = 0; round < 200; ++round) {
            // Even rounds are blue and odd ones red, so the last round, 199, leaves red behind.
            HBRUSH brush = CreateSolidBrush(round % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
            const RECT all{0, 0, width, height};
            FillRect(worker, &all, brush);
            // FillRect takes the brush as an argument and does not select it into the DC, so it
            // can be deleted at once.
            DeleteObject(brush);
            Ellipse(worker, 4, 4, 40, 28);
        }
        done = true;
    });
    int blits = 0;
    // The second condition forces one copy even if the painter finishes before this loop starts.
    while (!done || blits == 0) {
        EXPECT_TRUE(BitBlt(screen, 0, 0, width, height, worker, 0, 0, SRCCOPY));
        ++blits;
    }
    painter.join();
    // The last copy in the loop may have caught a round half drawn. After the join the bitmap no
    // longer changes, so this copy makes the pixel checks repeatable.
    BitBlt(screen, 0, 0, width, height, worker, 0, 0, SRCCOPY);
    EXPECT_EQ(surface.Pixel(0, 0), RGB(255, 0, 0));       // the last round's fill
    // The ellipse's box from (4, 4) to (40, 28) has its centre at (22, 16), so this point lies
    // well inside, while (0, 0) lies outside the box.
    EXPECT_EQ(surface.Pixel(20, 16), RGB(255, 255, 255)); // the ellipse's white brush
    DeleteDC(screen);
    SelectObject(worker, old);
    DeleteDC(worker);
    DeleteObject(bitmap);
}

TEST(SurfaceTest, WindowDcsDrawIntoTheBoundSurface)
{
    // A made-up handle value: no window is created, and the binding below is all that gives it a
    // surface.
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150));
    EXPECT_EQ(GetDC(window), nullptr); // no surface yet
    auto surface = std::make_shared<CRetainedSurface>(10, 10);
    QxBindWindowSurface(window, surface);
    // Counted relative to this value, so DCs left outstanding elsewhere don't matter.
    const int before = QxOutstandingWindowDCs();
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(QxOutstandingWindowDCs(), before + 1);
    SetPixel(dc, 3, 4, RGB(0, 255, 0));
    EXPECT_EQ(surface->Pixel(3, 4), RGB(0, 255, 0));
    // A release under the wrong window must leave the DC outstanding, or the proper release after
    // it would not return 1.
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0); // not this window's
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 0);
    EXPECT_EQ(QxOutstandingWindowDCs(), before);
    // Wider but lower: (3, 4) is in the last of the 5 remaining rows and survives, while (15, 2)
    // lies in the added columns and reads black.
    surface->Resize(20, 5);
    EXPECT_EQ(surface->Pixel(3, 4), RGB(0, 255, 0)); // kept
    EXPECT_EQ(surface->Pixel(15, 2), RGB(0, 0, 0));
    QxBindWindowSurface(window, nullptr);
}

TEST(SurfaceTest, ASurfaceWithoutWidthGrowsAndIsDrawnOn)
{
    // A window first laid out with no width has rows but no storage; growing it copies nothing.
    CRetainedSurface surface(0, 8);
    surface.Resize(6, 8);
    EXPECT_EQ(surface.Width(), 6);
    HDC dc = surface.CreateDC();
    // The far corner of a 6 by 8 surface, so both the new width and the full height must have
    // storage.
    SetPixel(dc, 5, 7, RGB(0, 0, 255));
    DeleteDC(dc);
    EXPECT_EQ(surface.Pixel(5, 7), RGB(0, 0, 255));
    surface.Resize(0, 3);
    EXPECT_EQ(surface.Width(), 0);
}

TEST(SurfaceTest, PrinterPagesAreImages)
{
    EXPECT_EQ(QxCreatePrinterDC("No Such Printer 4711"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    HDC printer = QxCreatePrinterDC("", 100, 80);
    ASSERT_NE(printer, nullptr);
    EXPECT_TRUE(QxIsPrinterDC(printer));
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 100);
    EXPECT_EQ(StartPage(printer), SP_ERROR); // no document yet
    DOCINFO info{sizeof(DOCINFO), "Chart", nullptr, nullptr, 0};
    ASSERT_GT(StartDoc(printer, &info), 0);
    ASSERT_GT(StartPage(printer), 0);
    HBRUSH black = CreateSolidBrush(0);
    const RECT r{10, 10, 20, 20};
    FillRect(printer, &r, black);
    DeleteObject(black);
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(StartPage(printer), 0);
    // The same spot was filled black on the first page, whose rectangle ran from 10 to 20 both
    // ways.
    EXPECT_EQ(GetPixel(printer, 15, 15), RGB(255, 255, 255)); // each page starts white
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    // The count is read after EndDoc but before DeleteDC, while the handle is still valid.
    EXPECT_EQ(QxPrinterPageCount(printer), 2);
    DeleteDC(printer);
}
