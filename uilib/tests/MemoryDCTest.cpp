/*
 * Checks that a CMemoryDC buffers drawing for a screen-type target and passes it straight through
 * for a printing one. The buffered tests draw in an inner scope, because the pixels reach the
 * target only when the CMemoryDC is destroyed, and they read the target after that scope closes.
 */
#include "uilib/MemoryDC.h"

#include <gtest/gtest.h>

#include "platform/gui/tests/OffscreenApplication.h"

TEST(MemoryDCTest, DrawsAtTargetCoordinatesInsideTheClipBox)
{
    qxtest::MemoryCanvas target(20, 20, RGB(255, 255, 255));
    CDC* dc = CDC::FromHandle(target.dc());
    // Right and bottom are exclusive, so the clip covers x 5 to 14 and y 5 to 11, leaving (6, 12)
    // just below it.
    dc->IntersectClipRect(5, 5, 15, 12);
    {
        CMemoryDC memory(dc);
        EXPECT_TRUE(memory.IsMemoryMode());
        EXPECT_EQ(memory.GetRect().left, 5);
        EXPECT_EQ(memory.GetRect().bottom, 12);
        EXPECT_EQ(target.at(6, 6), RGB(255, 255, 255)); // nothing reaches the target yet
        CBrush red(RGB(255, 0, 0));
        CRect all(0, 0, 20, 20);
        memory.FillRect(&all, &red);
        memory.SetPixel(7, 8, RGB(0, 0, 255));
    }
    // Lifted after the inner scope, so the copy back still runs under the clip.
    dc->SelectClipRgn(nullptr);
    EXPECT_EQ(target.at(6, 6), RGB(255, 0, 0));
    EXPECT_EQ(target.at(7, 8), RGB(0, 0, 255));
    EXPECT_EQ(target.at(4, 6), RGB(255, 255, 255)); // outside the clip box
    EXPECT_EQ(target.at(6, 12), RGB(255, 255, 255));
    // Drops the temporary wrapper from FromHandle; dc must not be used afterwards.
    CDC::DeleteTempMap();
}

TEST(MemoryDCTest, PrintingTargetIsDrawnDirectly)
{
    HDC printerDc = QxCreatePrinterDC("", 40, 40);
    CDC printer;
    printer.Attach(printerDc);
    EXPECT_TRUE(printer.IsPrinting());
    DOCINFO info{sizeof(DOCINFO), "Doc", nullptr, nullptr, 0};
    printer.StartDoc(&info);
    printer.StartPage();
    {
        CMemoryDC memory(&printer);
        EXPECT_FALSE(memory.IsMemoryMode());
        // Sharing the printer's handle means no bitmap lies between.
        EXPECT_EQ(memory.m_hDC, printerDc);
        memory.SetPixel(3, 3, RGB(0, 0, 0));
        EXPECT_EQ(printer.GetPixel(3, 3), RGB(0, 0, 0)); // at once
    }
    EXPECT_EQ(printer.GetPixel(3, 3), RGB(0, 0, 0)); // the printer DC survives
    printer.EndPage();
    printer.EndDoc();
}

TEST(MemoryDCTest, EmptyClipBoxCopiesNothing)
{
    qxtest::MemoryCanvas target(10, 10, RGB(0, 255, 0));
    CDC* dc = CDC::FromHandle(target.dc());
    // Intersecting with an empty rectangle leaves nothing drawable.
    dc->IntersectClipRect(0, 0, 0, 0);
    {
        CMemoryDC memory(dc);
        EXPECT_EQ(memory.GetRect().right - memory.GetRect().left, 0);
        memory.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
    }
    dc->SelectClipRgn(nullptr);
    EXPECT_EQ(target.at(0, 0), RGB(0, 255, 0));
    CDC::DeleteTempMap();
}
