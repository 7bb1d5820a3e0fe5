/*
 * Checks drawing calls against exact pixels: a test builds offscreen surfaces, draws on them, then
 * reads colours back one by one or as a row of text in which '#' marks pixels of the asked colour.
 * The pixel-rule tests cover edges, clipping, origins and saved state, the blit tests cover
 * copies, blends and gradients, and the object tests cover handles, record layouts and wrappers.
 * Tests share no surface or handle, so they can run in any order. Within a test the order matters:
 * objects are deselected before they are deleted, and clipping is lifted before clipped-out pixels
 * are read.
 */
#include "platform/gui/Gdi.h"

#include "platform/gui/DC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/DC.h"
#include "platform/gui/tests/OffscreenApplication.h"

using qxtest::MemoryCanvas;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// Selects an object for the scope of a test step and deletes it afterwards.
class Selected {
public:
    // Keeps the object that the selection displaced, because the destructor has to put it back.
    // Declare a Selected after its canvas: locals are destroyed in reverse order, so the DC is
    // still alive when the destructor uses it. The object belongs to this instance from here on,
    // so it must not be copied or deleted elsewhere.
    Selected(HDC dc, HGDIOBJ object) : m_dc(dc), m_object(object), m_previous(SelectObject(dc, object)) {}
    ~Selected()
    {
        // The old object goes back first, since a pen or brush should not be deleted while a DC
        // still has it selected.
        SelectObject(m_dc, m_previous);
        DeleteObject(m_object);
    }

private:
    HDC m_dc;
    HGDIOBJ m_object;
    HGDIOBJ m_previous;
};

} // namespace

TEST(GdiPixelRules, FillsExcludeRightAndBottom)
{
    MemoryCanvas c(8, 6);
    HBRUSH red = CreateSolidBrush(kRed);
    // Covers x 1 to 4 and y 1 to 3, so row 3 is the last one painted and row 4, named by bottom,
    // stays white.
    const RECT r{1, 1, 5, 4};
    FillRect(c.dc(), &r, red);
    DeleteObject(red);
    EXPECT_EQ(c.Row(0, kRed), "........");
    EXPECT_EQ(c.Row(1, kRed), ".####...");
    EXPECT_EQ(c.Row(3, kRed), ".####...");
    EXPECT_EQ(c.Row(4, kRed), "........");
}

// A solid fill writes whole spans at once at every whole-byte depth: exactly the rectangle inside
// the clip, nothing beside it (a span that ran long would colour the next pixel or row).
TEST(GdiPixelRules, SolidFillsKeepToTheRectangleAndTheClipAtEveryDepth)
{
    for (const WORD bpp : {8, 16, 24, 32}) {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colors[3];
        } info{};
        // Nine pixels take 9, 18, 27 and 36 bytes at the four depths, and rows are padded to 12,
        // 20, 28 and 36, so a span's byte length differs from the row length at all but the last.
        // The positive height makes the rows bottom-up.
        info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 9, 3, 1, bpp, BI_RGB, 0, 0, 0, 0, 0};
        if (bpp == 8) {
            // The count has to be given: zero at 8 bits means a full table of 256 entries, while
            // the struct has room for three. Entry 0 stays black. RGBQUAD lists blue first, so red
            // is the third value.
            info.header.biClrUsed = 3;
            info.colors[1] = RGBQUAD{0, 0, 255, 0};     // red
            info.colors[2] = RGBQUAD{255, 255, 255, 0}; // white
        }
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                           &bits, nullptr, 0);
        ASSERT_NE(section, nullptr) << bpp;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, section);
        HBRUSH white = CreateSolidBrush(kWhite);
        HBRUSH red = CreateSolidBrush(kRed);
        const RECT all{0, 0, 9, 3};
        FillRect(dc, &all, white);
        // Comes after the white fill, so column 4 is already white and has to stay so. The red
        // rectangle then covers x 1 to 7 in rows 0 and 1, and without column 4 that leaves
        // ".###.###.".
        ExcludeClipRect(dc, 4, 0, 5, 3);
        const RECT part{1, 0, 8, 2};
        FillRect(dc, &part, red);
        // GetPixel answers CLR_INVALID outside the clip. Its three colour bytes are all 255, so
        // the lambda below would read it as '.' and a wrongly painted column 4 would go unnoticed.
        SelectClipRgn(dc, nullptr); // the excluded column is read too
        auto row = [&](int y) {
            std::string text;
            for (int x = 0; x < 9; ++x) {
                const COLORREF c = GetPixel(dc, x, y); // 16 bits keep 5 or 6 of each colour's 8
                // The limits leave room for lost low bits: full red kept in 5 bits may come back
                // as 248 and still counts as bright. A colour that is neither red nor white
                // becomes '?' and so fails the comparison.
                const bool bright = GetRValue(c) > 240;
                text += bright && GetGValue(c) < 16 && GetBValue(c) < 16     ? '#'
                        : bright && GetGValue(c) > 240 && GetBValue(c) > 240 ? '.'
                                                                             : '?';
            }
            return text;
        };
        EXPECT_EQ(row(0), ".###.###.") << bpp;
        EXPECT_EQ(row(1), ".###.###.") << bpp;
        EXPECT_EQ(row(2), ".........") << bpp;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(white);
        DeleteObject(red);
        DeleteObject(section);
    }
}

TEST(GdiPixelRules, LineToOmitsItsLastPixel)
{
    struct Case {
        POINT from, to;
        int row;
        const char* pixels;
    };
    const Case cases[] = {
        {{1, 2}, {6, 2}, 2, ".#####.."}, // left to right
        {{6, 2}, {1, 2}, 2, "..#####."}, // right to left: the start pixel is drawn, the end is not
        {{0, 0}, {0, 0}, 0, "........"}, // a zero-length line draws nothing
    };
    for (const Case& k : cases) {
        MemoryCanvas c(8, 4);
        Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
        MoveToEx(c.dc(), k.from.x, k.from.y, nullptr);
        LineTo(c.dc(), k.to.x, k.to.y);
        EXPECT_EQ(c.Row(k.row, kRed), k.pixels) << k.from.x << "->" << k.to.x;
        // The current position moves to the end point although that pixel is not drawn. A
        // following LineTo therefore starts there and draws the joint exactly once.
        POINT p{};
        GetCurrentPositionEx(c.dc(), &p);
        EXPECT_EQ(p.x, k.to.x);
    }
    // A diagonal stops one pixel short of its end.
    MemoryCanvas c(6, 6);
    Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
    MoveToEx(c.dc(), 0, 0, nullptr);
    LineTo(c.dc(), 4, 4);
    EXPECT_EQ(c.at(3, 3), kRed);
    EXPECT_EQ(c.at(4, 4), kWhite);
}

// A line whose ends lie far outside the clip draws exactly the pixels, and the dashes, of the whole
// walk: drawn on a small canvas and, shifted, on one wide enough to hold all of it.
TEST(GdiPixelRules, LinesFromFarOutsideDrawWhatTheWholeWalkDraws)
{
    struct Case {
        POINT from, to;
        int style;
    };
    const Case cases[] = {
        {{-600, -5}, {30, 9}, PS_SOLID}, // in from the left, x-major
        {{-600, -5}, {30, 9}, PS_DOT},   // the dashes run on over the steps left out
        {{5, 3}, {650, 14}, PS_DASHDOT}, // out to the right
        {{640, 15}, {-630, 0}, PS_DASH}, // through, right to left
        {{3, -600}, {20, 40}, PS_SOLID}, // in from the top, y-major
        {{28, 600}, {1, -550}, PS_DOT},  // through, upwards
    };
    constexpr int kWidth = 32, kHeight = 16;
    for (const Case& c : cases) {
        MemoryCanvas small(kWidth, kHeight);
        // The whole line fits the wide canvas once the viewport moves the small canvas's origin to shift.
        const POINT shift{700, 700};
        MemoryCanvas wide(1400, 1400);
        // Logical -700 to 699 now lands on device 0 to 1399 in both directions. The cases reach
        // from -630 to 650 in x and from -600 to 600 in y, so no part of a line is cut off here. A
        // new case has to stay within that range.
        SetViewportOrgEx(wide.dc(), shift.x, shift.y, nullptr);
        for (HDC dc : {small.dc(), wide.dc()}) {
            Selected pen(dc, CreatePen(c.style, 1, kRed));
            MoveToEx(dc, c.from.x, c.from.y, nullptr);
            LineTo(dc, c.to.x, c.to.y);
        }
        int drawn = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Both reads take logical coordinates. The wide DC adds its shift of 700 itself,
                // so the same x and y name the same point of the line on both canvases.
                ASSERT_EQ(small.at(x, y), GetPixel(wide.dc(), x, y)) << c.style << " at " << x << "," << y;
                drawn += small.at(x, y) == kRed;
            }
        // Without this check, two blank windows would compare equal and a line that was never
        // drawn would pass.
        EXPECT_GT(drawn, 0) << c.style;
    }
}

TEST(GdiPixelRules, ShapesStayInsideTheirBox)
{
    // A pen of width 3 centred on the outermost pixels would reach one pixel beyond the box. The
    // test demands that the stroke is kept inside at both widths.
    for (int width : {1, 3}) {
        for (int shape = 0; shape < 3; ++shape) {
            MemoryCanvas c(20, 16);
            Selected pen(c.dc(), CreatePen(PS_SOLID, width, kRed));
            Selected brush(c.dc(), CreateSolidBrush(kBlue));
            // The box holds x 3 to 14 and y 2 to 11, 12 by 10 pixels, and the canvas leaves a
            // margin on all four sides where stray pixels would show.
            const RECT box{3, 2, 15, 12};
            if (shape == 0) Rectangle(c.dc(), box.left, box.top, box.right, box.bottom);
            if (shape == 1) Ellipse(c.dc(), box.left, box.top, box.right, box.bottom);
            if (shape == 2) RoundRect(c.dc(), box.left, box.top, box.right, box.bottom, 6, 6);
            int painted = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 20; ++x) {
                    if (c.at(x, y) == kWhite) continue;
                    ++painted;
                    EXPECT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom)
                        << "shape " << shape << " pen " << width << " at " << x << "," << y;
                }
            // A loose lower bound that rules out a mere outline: the box has 120 pixels, and the
            // ellipse, the smallest of the three shapes, covers about 94 of them.
            EXPECT_GT(painted, 60) << "shape " << shape;
            // The centre shows the brush, and the pen reaches the box's middle edges.
            EXPECT_EQ(c.at(9, 7), kBlue);
            EXPECT_EQ(c.at(box.left, 7), kRed) << shape;
            EXPECT_EQ(c.at(box.right - 1, 7), kRed) << shape;
            EXPECT_EQ(c.at(9, box.top), kRed) << shape;
            EXPECT_EQ(c.at(9, box.bottom - 1), kRed) << shape;
        }
    }
}

TEST(GdiPixelRules, RectangleWithoutPenFillsOneLess)
{
    MemoryCanvas c(8, 6);
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Selected brush(c.dc(), CreateSolidBrush(kRed));
    // With a pen these corners would cover x 1 to 5 and y 1 to 4. Without one the fill also gives
    // up its last column and row, leaving x 1 to 4 and y 1 to 3, so row 4 stays empty.
    Rectangle(c.dc(), 1, 1, 6, 5);
    EXPECT_EQ(c.Row(1, kRed), ".####...");
    EXPECT_EQ(c.Row(3, kRed), ".####...");
    EXPECT_EQ(c.Row(4, kRed), "........");
}

TEST(GdiPixelRules, DottedPenAndClipRegion)
{
    MemoryCanvas c(12, 3);
    Selected pen(c.dc(), CreatePen(PS_DOT, 1, kRed));
    SetBkMode(c.dc(), TRANSPARENT);
    MoveToEx(c.dc(), 0, 1, nullptr);
    // The end point lies one past the last column. As it is not drawn, the line runs over exactly
    // twelve pixels: three on, three off, twice.
    LineTo(c.dc(), 12, 1);
    EXPECT_EQ(c.Row(1, kRed), "###...###...");

    MemoryCanvas clipped(8, 3);
    HRGN clip = CreateRectRgn(2, 0, 5, 3);
    SelectClipRgn(clipped.dc(), clip);
    DeleteObject(clip); // the DC keeps its own copy
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT all{0, 0, 8, 3};
    FillRect(clipped.dc(), &all, red);
    DeleteObject(red);
    EXPECT_EQ(clipped.Row(1, kRed), "..###...");
    RECT box{};
    // The return value tells the kind of region and the box its bounds. A single rectangle gives
    // SIMPLEREGION, and its right edge of 5 is exclusive, matching the three red columns 2 to 4.
    EXPECT_EQ(GetClipBox(clipped.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 5);
}

TEST(GdiPixelRules, WindowOriginShiftsDrawing)
{
    MemoryCanvas c(8, 4);
    // The window origin is subtracted from logical coordinates, so logical x 12 lands on device x
    // 12 - 10 = 2. Once the origin is back at 0, that pixel answers to x 2.
    SetWindowOrgEx(c.dc(), 10, 0, nullptr);
    EXPECT_EQ(SetPixel(c.dc(), 12, 1, kRed), kRed);
    EXPECT_EQ(c.at(12, 1), kRed); // read back in the same logical coordinates
    SetWindowOrgEx(c.dc(), 0, 0, nullptr);
    EXPECT_EQ(c.at(2, 1), kRed);
}

TEST(GdiPixelRules, SaveAndRestoreState)
{
    MemoryCanvas c(4, 4);
    SetTextColor(c.dc(), kRed);
    const int saved = SaveDC(c.dc());
    SetTextColor(c.dc(), kBlue);
    HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ old = SelectObject(c.dc(), pen);
    // Adds a second level above the saved one. Restoring the lower level drops both, which is why
    // the second RestoreDC with the same number fails.
    SaveDC(c.dc());
    EXPECT_TRUE(RestoreDC(c.dc(), saved));
    EXPECT_EQ(GetTextColor(c.dc()), kRed);
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), old);
    EXPECT_FALSE(RestoreDC(c.dc(), saved)); // that level is gone
    // Possible only now: the restore has selected the old pen again, so the DC no longer uses this
    // one.
    DeleteObject(pen);
}

// A bitmap replaced and deleted while a state was saved does not come back with that state: the
// DC keeps the bitmap selected now (as a drawing's own memory DC does when it grows mid-paint).
TEST(GdiPixelRules, RestoringAStateKeepsTheBitmapWhenTheSavedOneWasDeleted)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP small = CreateBitmap(4, 4, 1, 32, nullptr);
    const HBITMAP large = CreateBitmap(20, 10, 1, 32, nullptr);
    const HBITMAP keep = CreateBitmap(6, 6, 1, 32, nullptr);
    const HGDIOBJ original = SelectObject(dc, small);
    const int saved = SaveDC(dc);
    SelectObject(dc, large);
    // Only the saved state still refers to the small bitmap, the DC itself holds the large one.
    // The restore thus meets a handle that no longer exists and has to leave the large bitmap in
    // place.
    DeleteObject(small);
    ASSERT_TRUE(RestoreDC(dc, saved));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), large);
    // A saved bitmap that still lives comes back.
    const int again = SaveDC(dc);
    SelectObject(dc, keep);
    ASSERT_TRUE(RestoreDC(dc, again));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), large);
    // Frees the large bitmap from the DC, so that it can be deleted once the DC is gone.
    SelectObject(dc, original);
    DeleteDC(dc);
    DeleteObject(large);
    DeleteObject(keep);
}

TEST(GdiBlit, RasterOperationsOnColour)
{
    // Operations work bit by bit on each channel. For SRCAND, 0xF0 & 0x3C = 0x30, 0x0F & 0x3C =
    // 0x0C and 0xFF & 0x00 = 0x00. Where an operation ignores one operand, that operand has a
    // colour of its own, so reading the wrong one changes the result.
    struct Case {
        DWORD rop;
        COLORREF dest;
        COLORREF source;
        COLORREF expected;
    };
    const Case cases[] = {
        {SRCCOPY, RGB(10, 20, 30), RGB(200, 100, 50), RGB(200, 100, 50)},
        {SRCAND, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0x3C, 0x00), RGB(0x30, 0x0C, 0x00)},
        {SRCPAINT, RGB(0xF0, 0x0F, 0x00), RGB(0x0C, 0x30, 0x01), RGB(0xFC, 0x3F, 0x01)},
        {SRCINVERT, RGB(0xFF, 0x00, 0x0F), RGB(0x0F, 0x0F, 0x0F), RGB(0xF0, 0x0F, 0x00)},
        {NOTSRCCOPY, RGB(1, 2, 3), RGB(0, 255, 15), RGB(255, 0, 240)},
        {DSTINVERT, RGB(0, 255, 15), RGB(1, 2, 3), RGB(255, 0, 240)},
        {BLACKNESS, RGB(9, 9, 9), RGB(1, 2, 3), RGB(0, 0, 0)},
        {WHITENESS, RGB(9, 9, 9), RGB(1, 2, 3), RGB(255, 255, 255)},
    };
    for (const Case& k : cases) {
        MemoryCanvas dest(2, 2, k.dest), source(2, 2, k.source);
        EXPECT_TRUE(BitBlt(dest.dc(), 0, 0, 2, 2, source.dc(), 0, 0, k.rop));
        EXPECT_EQ(dest.at(1, 1), k.expected) << std::hex << k.rop;
    }
}

// A plain copy between bitmaps of one format at every whole-byte depth writes each destination
// pixel inside the clip whose source pixel lies inside the source, byte for byte, and nothing else;
// the destination's origin is shifted and the source rectangle reaches past two of its edges.
TEST(GdiBlit, PlainCopiesTakeExactlyTheClippedSourcePixels)
{
    constexpr int kSourceW = 10, kSourceH = 6, kDestW = 12, kDestH = 8;
    for (const WORD bpp : {8, 16, 24, 32}) {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colors[256];
        } info{};
        if (bpp == 8) {
            info.header.biClrUsed = 256;
            for (int i = 0; i < 256; ++i)
                info.colors[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
        }
        // Both bitmaps are made from the same info and so share format and colour table. That
        // makes equal bytes mean equal colours, which the byte comparison below relies on.
        // Positive heights store the bottom row first.
        auto section = [&](int w, int h, BYTE*& bits) {
            info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, bpp, BI_RGB, 0, 0, 0,
                                           bpp == 8 ? 256u : 0u,     0};
            void* p = nullptr;
            HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p,
                                         nullptr, 0);
            bits = static_cast<BYTE*>(p);
            return b;
        };
        BYTE *sourceBits = nullptr, *destBits = nullptr;
        HBITMAP source = section(kSourceW, kSourceH, sourceBits), dest = section(kDestW, kDestH, destBits);
        ASSERT_TRUE(source && dest) << bpp;
        const int bytes = bpp / 8;
        // Rows are rounded up to whole 32-bit units. The source at 24 bits needs 10 * 24 = 240
        // bits, and (240 + 31) / 32 = 8 units make 32 bytes, two more than its pixels fill.
        const int sourceStride = ((kSourceW * bpp + 31) / 32) * 4,
                  destStride = ((kDestW * bpp + 31) / 32) * 4;
        for (int i = 0; i < sourceStride * kSourceH; ++i)
            sourceBits[i] = static_cast<BYTE>(i * 37 + 11);
        // A known filling and a snapshot of it let the loop below prove that pixels outside the
        // copy were left alone.
        std::memset(destBits, 0xA5, static_cast<size_t>(destStride) * kDestH);
        const std::vector<BYTE> before(destBits, destBits + destStride * kDestH);

        HDC sourceDc = CreateCompatibleDC(nullptr), destDc = CreateCompatibleDC(nullptr);
        HGDIOBJ oldSource = SelectObject(sourceDc, source), oldDest = SelectObject(destDc, dest);
        SetViewportOrgEx(destDc, 1, 1, nullptr);
        ExcludeClipRect(destDc, 4, 0, 6, 9); // device columns 5 and 6
        // The shifted origin puts the destination at device x 0 to 11 and y 1 to 6. The source
        // rectangle starts two columns left of its bitmap and, covering rows 1 to 6, ends one row
        // below it, so those parts have nothing to copy.
        ASSERT_TRUE(BitBlt(destDc, -1, 0, 12, 6, sourceDc, -2, 1, SRCCOPY)) << bpp;

        // Device (dx, dy) of the area x 0..11, y 1..6 reads source (dx - 2, dy); bottom-up rows.
        auto pixel = [&](const BYTE* bits, int stride, int height, int x, int y) {
            // Row 0 is the last in memory. In the 24-bit destination, with 36 bytes a row, pixel
            // (2, 1) starts at (8 - 1 - 1) * 36 + 2 * 3 = 222.
            return bits + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * bytes;
        };
        int copied = 0;
        for (int dy = 0; dy < kDestH; ++dy)
            for (int dx = 0; dx < kDestW; ++dx) {
                const int px = dx - 2, py = dy;
                const bool written =
                    dy >= 1 && dy <= 6 && dx != 5 && dx != 6 && px >= 0 && px < kSourceW && py < kSourceH;
                const BYTE* expected = written ? pixel(sourceBits, sourceStride, kSourceH, px, py)
                                               : pixel(before.data(), destStride, kDestH, dx, dy);
                // Compares raw bytes instead of colours, so the fourth byte of 32-bit pixels and
                // the exact 16-bit values are checked as well.
                ASSERT_EQ(std::memcmp(pixel(destBits, destStride, kDestH, dx, dy), expected, bytes), 0)
                    << bpp << " bits, device pixel " << dx << "," << dy;
                copied += written;
            }
        // Source columns 0 to 9 land on device x 2 to 11, and the clip removes two of them,
        // leaving 8. Source rows 1 to 5 exist, which leaves 5. The count guards against a wrong
        // condition above that would expect too little.
        EXPECT_EQ(copied, 8 * 5) << bpp;
        // Row padding stays as it was.
        for (int y = 0; y < kDestH; ++y)
            for (int i = kDestW * bytes; i < destStride; ++i)
                EXPECT_EQ(destBits[y * destStride + i], 0xA5) << bpp;
        SelectObject(sourceDc, oldSource);
        SelectObject(destDc, oldDest);
        DeleteDC(sourceDc);
        DeleteDC(destDc);
        DeleteObject(source);
        DeleteObject(dest);
    }
}

TEST(GdiBlit, PatternOperations)
{
    MemoryCanvas c(4, 1, RGB(0x0F, 0xF0, 0x00));
    Selected brush(c.dc(), CreateSolidBrush(RGB(0xFF, 0xFF, 0x00)));
    // Pixels 0 and 1 are XORed with the brush: 0x0F ^ 0xFF = 0xF0, 0xF0 ^ 0xFF = 0x0F, and 0 stays
    // 0. Pixel 2 takes the brush colour outright and pixel 3 is outside both calls.
    PatBlt(c.dc(), 0, 0, 2, 1, PATINVERT);
    PatBlt(c.dc(), 2, 0, 1, 1, PATCOPY);
    EXPECT_EQ(c.at(0, 0), RGB(0xF0, 0x0F, 0x00));
    EXPECT_EQ(c.at(2, 0), RGB(0xFF, 0xFF, 0x00));
    EXPECT_EQ(c.at(3, 0), RGB(0x0F, 0xF0, 0x00));
}

TEST(GdiBlit, ColourAndMonochromeRules)
{
    // Colour to monochrome: the source's background colour becomes 1 (white), everything else 0.
    MemoryCanvas colour(3, 1, kWhite);
    SetPixel(colour.dc(), 0, 0, kRed);
    SetPixel(colour.dc(), 1, 0, kBlue);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    // The background colour that counts is the one of the source DC. With red set, only the red
    // pixel becomes 1. The white pixel at x 2 turns black, because the rule is a match with this
    // colour and not brightness.
    SetBkColor(colour.dc(), kRed);
    BitBlt(monoDc, 0, 0, 3, 1, colour.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(monoDc, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(monoDc, 2, 0), RGB(0, 0, 0));
    // Monochrome to colour: 0 bits take the destination's text colour, 1 bits its background colour.
    MemoryCanvas out(3, 1);
    SetTextColor(out.dc(), kBlue);
    SetBkColor(out.dc(), RGB(0, 255, 0));
    // The monochrome bitmap now holds the bits 1, 0, 0, which come out as green, blue, blue.
    BitBlt(out.dc(), 0, 0, 3, 1, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(out.at(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(out.at(1, 0), kBlue);
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST(GdiBlit, StretchMirrorsAndScales)
{
    MemoryCanvas source(2, 1);
    SetPixel(source.dc(), 0, 0, kRed);
    SetPixel(source.dc(), 1, 0, kBlue);
    MemoryCanvas wide(4, 1);
    StretchBlt(wide.dc(), 0, 0, 4, 1, source.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(wide.Row(0, kRed), "##..");
    EXPECT_EQ(wide.Row(0, kBlue), "..##");
    MemoryCanvas mirrored(2, 1);
    // A negative width runs leftwards from x 1, so source pixel 0 lands on x 1 and source pixel 1
    // on x 0.
    StretchBlt(mirrored.dc(), 1, 0, -2, 1, source.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(mirrored.at(0, 0), kBlue);
    EXPECT_EQ(mirrored.at(1, 0), kRed);
}

TEST(GdiBlit, TransparentBltSkipsTheKey)
{
    MemoryCanvas source(3, 1, RGB(255, 0, 255));
    SetPixel(source.dc(), 1, 0, kRed);
    MemoryCanvas dest(3, 1, kBlue);
    // Pixels 0 and 2 of the source equal the key and leave the blue destination alone. Only the
    // red one in the middle is copied.
    EXPECT_TRUE(TransparentBlt(dest.dc(), 0, 0, 3, 1, source.dc(), 0, 0, 3, 1, RGB(255, 0, 255)));
    EXPECT_EQ(dest.Row(0, kBlue), "#.#");
    EXPECT_EQ(dest.at(1, 0), kRed);
}

TEST(GdiBlit, PremultipliedAlphaBlend)
{
    // A 32-bit source whose pixels carry alpha: (colour premultiplied, alpha).
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    const DWORD pixels[3] = {0xFF0000FFu, 0x80000080u, 0x00000000u}; // opaque blue, half blue, clear
    std::memcpy(bits, pixels, sizeof(pixels));
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, section);
    // The result is source + destination * (255 - alpha) / 255, after the constant has scaled the
    // source's colour and alpha. Half blue over red at 255 gives blue 128 and red 127. At 128 its
    // colour and alpha shrink to 128 * 128 / 255 = 64, so red keeps 255 - 64 = 191.
    struct Case {
        BYTE constant;
        COLORREF expected[3];
    };
    const Case cases[] = {
        {255, {RGB(0, 0, 255), RGB(127, 0, 128), RGB(255, 0, 0)}},
        {128, {RGB(127, 0, 128), RGB(191, 0, 64), RGB(255, 0, 0)}},
    };
    for (const Case& k : cases) {
        // Blending changes the destination, so each case needs a fresh red one.
        MemoryCanvas dest(3, 1, kRed);
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, k.constant, AC_SRC_ALPHA};
        EXPECT_TRUE(AlphaBlend(dest.dc(), 0, 0, 3, 1, src, 0, 0, 3, 1, blend));
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dest.at(x, 0), k.expected[x]) << int(k.constant) << " x " << x;
    }
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(section);
}

TEST(GdiBlit, GradientCornerColours)
{
    MemoryCanvas c(10, 10);
    // Vertex channels have 16 bits, and 0xFF00 shows as 255. Ten pixels make ten steps: at x 5 red
    // is 255 * 5 / 10 = 127.5, cut to 127, and at x 9 red is 25 and blue 229. The full end colour
    // belongs to x 10, which is not drawn.
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {10, 10, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT r{0, 1};
    ASSERT_TRUE(GradientFill(c.dc(), v, 2, &r, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(c.at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.at(0, 9), RGB(255, 0, 0));
    EXPECT_EQ(c.at(5, 3), RGB(127, 0, 127));
    EXPECT_EQ(c.at(9, 9), RGB(25, 0, 229)); // 9 of 10 steps: the far edge is excluded
    ASSERT_TRUE(GradientFill(c.dc(), v, 2, &r, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(c.at(9, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.at(0, 9), RGB(25, 0, 229));

    // Two pixels larger than the triangle's sides, because its corners at coordinate 10 are
    // expected to be painted in their full colours, unlike the far edge of a rectangle gradient.
    MemoryCanvas t(12, 12);
    TRIVERTEX tv[3] = {{0, 0, 0xFF00, 0, 0, 0}, {10, 0, 0, 0xFF00, 0, 0}, {0, 10, 0, 0, 0xFF00, 0}};
    GRADIENT_TRIANGLE tri{0, 1, 2};
    ASSERT_TRUE(GradientFill(t.dc(), tv, 3, &tri, 1, GRADIENT_FILL_TRIANGLE));
    EXPECT_EQ(t.at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(t.at(10, 0), RGB(0, 255, 0));
    EXPECT_EQ(t.at(0, 10), RGB(0, 0, 255));
    EXPECT_EQ(t.at(9, 9), kWhite); // outside the triangle
}

TEST(GdiBlit, GradientStaysInsideTheClip)
{
    MemoryCanvas c(10, 10);
    IntersectClipRect(c.dc(), 2, 0, 6, 10);
    // Both ends have the same red, so the row shows the clip alone: columns 2 to 5 painted, the
    // rest white.
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {10, 10, 0xFF00, 0, 0, 0}};
    GRADIENT_RECT r{0, 1};
    ASSERT_TRUE(GradientFill(c.dc(), v, 2, &r, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(c.Row(5, RGB(255, 0, 0)), "..####....");
}

// Clipped, every gradient draws inside the clip exactly the pixels it draws unclipped, and none
// outside, also through a shifted origin.
TEST(GdiBlit, ClippedGradientsDrawTheirUnclippedPixels)
{
    TRIVERTEX v[3] = {{1, 1, 0xFF00, 0, 0, 0}, {13, 2, 0, 0xFF00, 0, 0}, {3, 11, 0, 0x8000, 0xFF00, 0}};
    GRADIENT_RECT rect{0, 1};
    GRADIENT_TRIANGLE triangle{0, 1, 2};
    for (const ULONG mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V, GRADIENT_FILL_TRIANGLE}) {
        // The mode decides how the mesh pointer is read: as a triangle of three vertex indices or
        // as a rectangle of two. The rectangle modes use only the first two vertices, hence the
        // count that goes with each mode.
        void* mesh =
            mode == GRADIENT_FILL_TRIANGLE ? static_cast<void*>(&triangle) : static_cast<void*>(&rect);
        const ULONG count = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
        MemoryCanvas whole(16, 14);
        ASSERT_TRUE(GradientFill(whole.dc(), v, count, mesh, 1, mode));
        MemoryCanvas clipped(16, 14);
        SetViewportOrgEx(clipped.dc(), 1, 2, nullptr); // logical (x, y) lands at device (x + 1, y + 2)
        // Clip rectangles are given in logical coordinates, so they must follow the origin change.
        // That lets the condition below use the same numbers for its x and y.
        IntersectClipRect(clipped.dc(), 2, 0, 12, 9);
        ExcludeClipRect(clipped.dc(), 5, 3, 8, 6);
        ASSERT_TRUE(GradientFill(clipped.dc(), v, count, mesh, 1, mode));
        // Pixels outside the clip have to be read too, and GetPixel would report them as invalid
        // instead of white. The shifted origin stays, so the reads remain logical.
        SelectClipRgn(clipped.dc(), nullptr);
        // The limits follow from the shift: logical x 14 and y 11 are device x 15 and y 13, the
        // last column and row of the 16 by 14 canvas.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 15; ++x) {
                const bool inside = x >= 2 && x < 12 && y < 9 && !(x >= 5 && x < 8 && y >= 3 && y < 6);
                ASSERT_EQ(clipped.at(x, y), inside ? whole.at(x, y) : kWhite)
                    << mode << " at " << x << "," << y;
            }
    }
}

TEST(GdiBlit, MaskBltChoosesByMask)
{
    MemoryCanvas source(2, 1, kRed);
    MemoryCanvas dest(2, 1, kBlue);
    // The highest bit of a byte is the leftmost pixel, and CreateBitmap takes rows padded to 16
    // bits, so even two pixels need two bytes.
    const BYTE maskBits[2] = {0x80, 0x00}; // first pixel 1
    HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskBits);
    // A mask bit of 1 selects the first operation, the copy. A bit of 0 selects the second, which
    // leaves the destination as it was, so pixel 1 stays blue.
    EXPECT_TRUE(
        MaskBlt(dest.dc(), 0, 0, 2, 1, source.dc(), 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029u)));
    EXPECT_EQ(dest.at(0, 0), kRed);
    EXPECT_EQ(dest.at(1, 0), kBlue);
    DeleteObject(mask);
}

TEST(GdiObjects, StaleAndStockHandles)
{
    HPEN pen = CreatePen(PS_DASH, 2, kRed);
    LOGPEN lp{};
    ASSERT_EQ(GetObject(pen, sizeof(lp), &lp), static_cast<int>(sizeof(LOGPEN)));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(lp.lopnWidth.x, 2);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(GetObject(pen, sizeof(lp), &lp), 0);
    HGDIOBJ stock = GetStockObject(BLACK_BRUSH);
    // Deleting a stock object reports success but does nothing, which the type query on the next
    // line confirms.
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_EQ(GetObjectType(stock), static_cast<DWORD>(OBJ_BRUSH)); // still there
    EXPECT_EQ(GetObjectType(CreateCompatibleDC(nullptr)), static_cast<DWORD>(OBJ_MEMDC));
}

TEST(GdiObjects, LogFontRoundTrips)
{
    // Zeroed because the comparison below covers the whole structure, including the bytes of the
    // face name after its terminator.
    LOGFONT lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfEscapement = 900;
    lf.lfCharSet = ANSI_CHARSET;
    std::strcpy(lf.lfFaceName, "Microsoft Sans Serif");
    HFONT font = CreateFontIndirect(&lf);
    LOGFONT back{};
    ASSERT_EQ(GetObject(font, sizeof(back), &back), static_cast<int>(sizeof(LOGFONT)));
    EXPECT_EQ(std::memcmp(&lf, &back, sizeof(LOGFONT)), 0);
    // A null buffer asks only for the size that the record needs.
    EXPECT_EQ(GetObject(font, 0, nullptr), static_cast<int>(sizeof(LOGFONT)));
    DeleteObject(font);
}

TEST(GdiObjects, BitmapRecordsAndSections)
{
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    DIBSECTION ds{};
    // The literal sizes assume 8-byte pointers. BITMAP has 20 bytes of numbers, padding to 24 and
    // a pointer, 32 in all. DIBSECTION adds a 40-byte header, three 4-byte masks, a handle and an
    // offset, which padding brings to 104.
    ASSERT_EQ(GetObject(section, sizeof(ds), &ds), 104);
    // Three 24-bit pixels are 9 bytes, padded to 12, and two such rows make the image size of 24.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biSizeImage, 24u);
    BITMAP bm{};
    EXPECT_EQ(GetObject(section, sizeof(bm), &bm), 32);
    // Bottom-up rows: the first row in memory is the bottom one.
    static_cast<BYTE*>(bits)[2] = 0xFF; // red of (0, bottom)
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    EXPECT_EQ(GetPixel(dc, 0, 1), kRed);
    SetPixel(dc, 2, 0, kBlue); // top row: the second row in memory
    // Skips one row of 12 bytes, then two pixels of 3 bytes, and finds blue, the first byte of a
    // pixel. The drawing shows up in the section's memory directly.
    EXPECT_EQ(static_cast<BYTE*>(bits)[12 + 6], 0xFF);
    SelectObject(dc, old);
    DeleteDC(dc);
    HBITMAP ddb = CreateBitmap(5, 3, 1, 32, nullptr);
    EXPECT_EQ(GetObject(ddb, sizeof(ds), &ds), 32); // not a section: only BITMAP
    DeleteObject(ddb);
    DeleteObject(section);
}

TEST(GdiObjects, DibitsConvertBetweenFormats)
{
    HBITMAP ddb = CreateBitmap(2, 2, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ddb);
    SetPixel(dc, 0, 0, kRed);  // top left
    SetPixel(dc, 1, 1, kBlue); // bottom right
    // GetDIBits and SetDIBits need a bitmap that is not selected into a DC, so it is taken out
    // here and selected again only to read the pixel at the end.
    SelectObject(dc, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer and a bit count of zero, the call only fills in the header. The fields for
    // the 24-bit request are therefore set after it.
    EXPECT_NE(GetDIBits(dc, ddb, 0, 2, nullptr, &info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(info.bmiHeader.biWidth, 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Two 24-bit pixels take 6 bytes, padded to 8, so two rows need exactly 16.
    BYTE rows[16] = {};
    ASSERT_EQ(GetDIBits(dc, ddb, 0, 2, rows, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows[3 + 0], 0xFF); // bottom row first: blue at x 1
    EXPECT_EQ(rows[8 + 2], 0xFF); // then the top row: red at x 0
    rows[8 + 2] = 0;
    rows[8 + 1] = 0xFF; // make the top left green
    ASSERT_EQ(SetDIBits(dc, ddb, 0, 2, rows, &info, DIB_RGB_COLORS), 2);
    SelectObject(dc, ddb);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(ddb);
}

TEST(GdiObjects, RegionsCombine)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into an existing region, so an empty one is created first. Each case
    // replaces its contents.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int complexity;
        POINT in, out;
    };
    // The squares overlap in x and y 5 to 9. Only the intersection is a single rectangle. The
    // outside point for RGN_OR, (12, 2), lies within the bounds of the union but in neither
    // square, so a result reduced to its bounding box would fail.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
        {RGN_DIFF, COMPLEXREGION, {2, 2}, {7, 7}},
        {RGN_XOR, COMPLEXREGION, {12, 12}, {7, 7}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CombineRgn(out, a, b, k.mode), k.complexity) << k.mode;
        EXPECT_TRUE(PtInRegion(out, k.in.x, k.in.y)) << k.mode;
        EXPECT_FALSE(PtInRegion(out, k.out.x, k.out.y)) << k.mode;
    }
    const POINT triangle[3] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN poly = CreatePolygonRgn(triangle, 3, WINDING);
    EXPECT_TRUE(PtInRegion(poly, 2, 2));
    // The slanted side runs along x + y = 10, so (8, 8) lies beyond it though still inside the
    // triangle's bounding box.
    EXPECT_FALSE(PtInRegion(poly, 8, 8));
    for (HRGN r : {a, b, out, poly})
        DeleteObject(r);
}

TEST(GdiObjects, DeviceCapsAndCheckBitmap)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    HBITMAP check = LoadOEMBitmap(OBM_CHECK);
    BITMAP bm{};
    ASSERT_TRUE(GetObject(check, sizeof(bm), &bm));
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(bm.bmHeight, 16);
    HGDIOBJ old = SelectObject(dc, check);
    int black = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            black += GetPixel(dc, x, y) == 0;
    // Only a rough count: the mark has to contain some black, while the corner checked next has to
    // be white.
    EXPECT_GT(black, 10);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(check);
    DeleteDC(dc);
}

TEST(GdiObjects, BitmapInOneDcAtATime)
{
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(a, bitmap);
    EXPECT_NE(old, nullptr);
    // The bitmap is still selected into the first DC, so the second one refuses it and returns
    // null. Once it has been released there, the same call succeeds.
    EXPECT_EQ(SelectObject(b, bitmap), nullptr);
    SelectObject(a, old);
    EXPECT_NE(SelectObject(b, bitmap), nullptr);
    // The second DC still holds the bitmap, so both DCs go before it does.
    DeleteDC(a);
    DeleteDC(b);
    DeleteObject(bitmap);
}

// What SelectObject gives back is kept across messages by windows that select it again later: the
// wrapper of a live object outlasts the clean-up between messages, a deleted object's goes.
TEST(GdiObjects, TemporaryWrappersLastAsLongAsTheirObjects)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap image;
    ASSERT_TRUE(image.CreateBitmap(4, 4, 1, 32, nullptr));
    CBitmap* first = dc.SelectObject(&image);
    ASSERT_NE(first, nullptr);
    const HGDIOBJ firstHandle = first->GetSafeHandle();
    const HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    CPen* temporaryPen = CPen::FromHandle(pen);
    ASSERT_NE(temporaryPen, nullptr);
    // Deletes the pen behind its wrapper's back, so the clean-up meets one wrapper whose object is
    // gone and one whose object lives. The pen's wrapper must not be used after the clean-up.
    DeleteObject(pen);

    CGdiObject::DeleteTempMap();
    // Getting the same pointer back shows that the wrapper was kept and found again, not replaced
    // by a new one for the same handle.
    EXPECT_EQ(CBitmap::FromHandle(static_cast<HBITMAP>(firstHandle)), first);
    EXPECT_EQ(first->GetSafeHandle(), firstHandle);
    // Also takes the image out of the DC before the function ends. It is declared after the DC and
    // is therefore destroyed first.
    CBitmap* back = dc.SelectObject(first);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSafeHandle(), image.GetSafeHandle());
    // The clean-up deleted no object of the wrappers it kept or dropped.
    EXPECT_EQ(GetObjectType(firstHandle), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(GetObjectType(image.GetSafeHandle()), static_cast<DWORD>(OBJ_BITMAP));
}

TEST(GdiBlit, DragRectsRemoveTheirPredecessorByTheSameXor)
{
    MemoryCanvas c(12, 10);
    CDC* dc = CDC::FromHandle(c.dc());
    CBrush green(RGB(0, 255, 0));
    // White XOR green: 255 ^ 0 = 255, 255 ^ 255 = 0, 255 ^ 0 = 255. A second XOR with the same
    // brush gives white again, and that is how a rectangle is removed.
    const COLORREF inverted = RGB(255, 0, 255);
    const RECT line{2, 0, 4, 10}; // two pixels wide, as the charts' drag lines
    const SIZE one{1, 1};
    dc->DrawDragRect(&line, one, nullptr, one, &green);
    EXPECT_EQ(c.at(3, 5), inverted); // too thin for an inside: the whole rectangle once
    EXPECT_EQ(c.at(2, 0), inverted);
    EXPECT_EQ(c.at(4, 5), kWhite);
    // Drawn again at the same place with itself as the last: the surface is as before.
    dc->DrawDragRect(&line, one, &line, one, &green);
    EXPECT_EQ(c.at(3, 5), inverted);
    const RECT frame{6, 1, 12, 9};
    // Removes the line by repeating its XOR and then draws the frame, one pixel thick. Each frame
    // pixel may be touched only once: a corner drawn with both of its sides would turn white
    // again.
    dc->DrawDragRect(&frame, one, &line, one, &green);
    EXPECT_EQ(c.at(3, 5), kWhite);
    EXPECT_EQ(c.at(6, 1), inverted); // corners once, not twice
    EXPECT_EQ(c.at(11, 8), inverted);
    EXPECT_EQ(c.at(8, 4), kWhite); // the inside is left alone
    // With no new rectangle the call only removes the last one. Rows 1 and 8 are the frame's top
    // and bottom, and both have to be clear again.
    dc->DrawDragRect(nullptr, one, &frame, one, &green);
    EXPECT_EQ(c.Row(1, inverted), std::string(12, '.'));
    EXPECT_EQ(c.Row(8, inverted), std::string(12, '.'));
}
