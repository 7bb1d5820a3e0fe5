/*
 * Drives CShapePainter through its public fields and checks the pixels, colours, radii and regions
 * it yields. The drawing tests build a small white canvas, lend its device context and a local
 * colour array to a painter, call one draw method and then read single pixels or a whole row. The
 * painter gets bare pointers to the colours, positions and points, so each array has to outlive
 * the calls that use it. Colour lookup, corner radii and rounded regions are tested without a
 * device context. Where a gradient's exact shade depends on its stepping, a tolerance takes the
 * place of equality.
 */
#include "controls/common/ShapePainter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gui/tests/OffscreenApplication.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Pairs the bitmap with the temporary CDC wrapped around its handle. The member order matters:
// canvas must be built before dc, whose initialiser asks it for the handle. The wrapper belongs to
// the temporary map, so nobody deletes dc.
struct Canvas {
    qxtest::MemoryCanvas canvas;
    CDC* dc;
    Canvas(int w, int h) : canvas(w, h), dc(CDC::FromHandle(canvas.dc())) {}
    // The body runs before the members are destroyed, so the wrapper goes while its handle still
    // exists. The map is dropped as a whole, so a dc taken from another Canvas must not be used
    // after this point.
    ~Canvas() { CDC::DeleteTempMap(); }
};

// Sums the three channel differences, giving 0 to 765; red against blue is 255 + 0 + 255 = 510.
// The channels are promoted to int before the subtraction, so a negative difference reaches abs
// intact.
int Distance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

// The tolerance is inclusive. Unpainted white is 510 away from red, green or blue, so the
// tolerances used here, up to 60, can't mistake a missing fill for a near match. With an empty
// description gmock words the failure from the matcher's name.
MATCHER_P2(IsNear, color, tolerance, "")
{
    return Distance(arg, color) <= tolerance;
}

// One pixel that isn't exactly white is enough for false; there is no tolerance here, so even a
// faint stray fill is noticed.
bool Untouched(const qxtest::MemoryCanvas& c, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (c.at(x, y) != kWhite) return false;
    return true;
}

TEST(ShapePainter, ColorAtAPosition)
{
    const COLORREF two[] = {kRed, kBlue};
    const COLORREF three[] = {kRed, kGreen, kBlue};
    const double positions[] = {0.0, 0.25, 1.0};
    // v is measured within lo to hi. Null positions mean evenly spread colours.
    struct Case {
        int count;
        const double* positions;
        double v, lo, hi;
        COLORREF expected;
    };
    // The blends expect each channel's change to be cut toward zero: half way from red to blue,
    // red goes 255 - 127 = 128 and blue 0 + 127 = 127. With positions, 6.25 of 10 is t = 0.625,
    // and (0.625 - 0.25) / 0.75 = 0.5 of the second segment.
    const Case cases[] = {
        {0, nullptr, 5, 0, 10, RGB(9, 9, 9)},          // no colours: the fill colour
        {1, nullptr, 5, 0, 10, kRed},                  // one colour
        {2, nullptr, 5, 0, 10, RGB(128, 0, 127)},      // two: blended at t
        {2, nullptr, 20, 0, 10, kBlue},                // t clamped to 1
        {2, nullptr, -3, 0, 10, kRed},                 // and to 0
        {3, nullptr, 5, 0, 10, kGreen},                // evenly spread: the middle colour at 0.5
        {3, nullptr, 2.5, 0, 10, RGB(128, 127, 0)},    // half way through the first segment
        {3, positions, 2.5, 0, 10, kGreen},            // the second colour at its own position 0.25
        {3, positions, 1.25, 0, 10, RGB(128, 127, 0)}, // half way to it
        {3, positions, 6.25, 0, 10, RGB(0, 128, 127)}, // half way through the second segment
        {3, nullptr, 4, 4, 4, kRed},                   // an empty range is its start
    };
    for (const Case& c : cases) {
        CShapePainter p;
        p.m_crFill = RGB(9, 9, 9);
        // A count of 1 also uses the three-colour array, of which only the leading red may then be
        // read.
        p.m_pColors = c.count == 2 ? two : (c.count ? three : nullptr);
        p.m_nCount = c.count;
        p.m_pPositions = c.positions;
        EXPECT_EQ(p.GetColorAtPos(c.v, c.lo, c.hi), c.expected) << c.count << " at " << c.v;
    }
}

// The points are canvas coordinates within a 40 by 30 rectangle whose right and bottom edges are
// exclusive, hence 39 and 29 as the far pixels.
struct FillCase {
    eQXColorDirection direction;
    // The pixel that shows colour 0 and the one that comes nearest colour 1.
    POINT first, last;
};

TEST(ShapePainter, TwoColourFillsRunAlongTheirAxis)
{
    const COLORREF two[] = {kRed, kBlue};
    const FillCase cases[] = {
        {QXCOLORDIRECTION_LEFTTORIGHT, {0, 5}, {39, 5}},
        {QXCOLORDIRECTION_RIGHTTOLEFT, {39, 5}, {0, 5}},
        {QXCOLORDIRECTION_TOPTOBOTTOM, {5, 0}, {5, 29}},
        {QXCOLORDIRECTION_BOTTOMTOTOP, {5, 29}, {5, 0}},
        {QXCOLORDIRECTION_LEFTTOPCORNER, {0, 0}, {39, 29}},
        {QXCOLORDIRECTION_RIGHTBOTTOMCORNER, {39, 29}, {0, 0}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.direction);
        // The canvas has two columns and two rows more than the rectangle, so paint that runs over
        // the right or bottom edge lands where it can be read.
        Canvas canvas(42, 32);
        CShapePainter p;
        p.m_pDC = canvas.dc;
        p.m_rect = CRect(0, 0, 40, 30);
        p.m_pColors = two;
        p.m_nCount = 2;
        p.m_eDirection = c.direction;
        p.FillGradient();
        // Along 40 pixels red falls and blue rises by about 6.4 per pixel, some 13 in Distance, so
        // 24 allows not quite two pixels of offset.
        EXPECT_THAT(canvas.canvas.at(c.first.x, c.first.y), IsNear(kRed, 24));
        // The far end is within a step or two of colour 1.
        EXPECT_THAT(canvas.canvas.at(c.last.x, c.last.y), IsNear(kBlue, 40));
        // Nothing outside the rectangle, even from the corner triangle that reaches beyond it.
        EXPECT_EQ(canvas.canvas.at(40, 10), kWhite);
        EXPECT_EQ(canvas.canvas.at(10, 30), kWhite);
    }
}

TEST(ShapePainter, MoreColoursFollowTheirPositions)
{
    const COLORREF three[] = {kRed, kGreen, kBlue};
    // Over 40 columns 0.25 puts green at column 10; mirrored it sits at 40 - 10 = 30.
    const double positions[] = {0.0, 0.25, 1.0};
    Canvas canvas(40, 4);
    CShapePainter p;
    p.m_pDC = canvas.dc;
    p.m_rect = CRect(0, 0, 40, 4);
    p.m_pColors = three;
    p.m_pPositions = positions;
    p.m_nCount = 3;
    p.FillGradient();
    EXPECT_THAT(canvas.canvas.at(0, 1), IsNear(kRed, 24));
    EXPECT_THAT(canvas.canvas.at(10, 1), IsNear(kGreen, 24)); // the second segment starts at 0.25
    EXPECT_THAT(canvas.canvas.at(39, 1), IsNear(kBlue, 24));
    // Mirrored for right to left: colour 0 at the right, the second at 1 - 0.25.
    Canvas mirrored(40, 4);
    // The same painter fills a second time with only the device context and direction changed, so
    // FillGradient must leave the colours, positions and rectangle as they were.
    p.m_pDC = mirrored.dc;
    p.m_eDirection = QXCOLORDIRECTION_RIGHTTOLEFT;
    p.FillGradient();
    // The red to green segment is 10 pixels long, so one pixel changes two channels by 25.5 each,
    // 51 in Distance. That is why this check needs 60 where the others get by with 24.
    EXPECT_THAT(mirrored.canvas.at(39, 1), IsNear(kRed, 60)); // one step short of the end of a short segment
    EXPECT_THAT(mirrored.canvas.at(30, 1), IsNear(kGreen, 24));
    EXPECT_THAT(mirrored.canvas.at(0, 1), IsNear(kBlue, 24));
}

TEST(ShapePainter, ThreeColourCornerFillDrawsDiagonals)
{
    const COLORREF three[] = {kRed, kGreen, kBlue};
    Canvas canvas(24, 24);
    CShapePainter p;
    p.m_pDC = canvas.dc;
    // The gradient's length along the corner direction is width plus height, 20 + 16 = 36, and a
    // pixel's place on it is x + y. The last pixel (19, 15) is therefore at 34 of 36, just short
    // of pure blue.
    p.m_rect = CRect(0, 0, 20, 16);
    p.m_pColors = three;
    p.m_nCount = 3;
    p.m_eDirection = QXCOLORDIRECTION_LEFTTOPCORNER;
    p.FillGradient();
    EXPECT_EQ(canvas.canvas.at(0, 0), kRed);
    // Each line of equal colour runs at 45 degrees: every pixel of the diagonal x + y = 12.
    const COLORREF onDiagonal = p.GetColorAtPos(12, 0, 36);
    for (int x = 0; x <= 12; ++x)
        EXPECT_EQ(canvas.canvas.at(x, 12 - x), onDiagonal) << x;
    EXPECT_EQ(canvas.canvas.at(19, 15), p.GetColorAtPos(34, 0, 36));
    // The clip is the rectangle one pixel wider right and bottom.
    EXPECT_EQ(canvas.canvas.at(21, 2), kWhite);
    EXPECT_EQ(canvas.canvas.at(2, 17), kWhite);
}

TEST(ShapePainter, FillsThatPaintNothing)
{
    const COLORREF two[] = {kRed, kBlue};
    for (eQXColorDirection d : {QXCOLORDIRECTION_RADIAL, QXCOLORDIRECTION_CONICAL, QXCOLORDIRECTION_SQUARE}) {
        Canvas canvas(10, 10);
        CShapePainter p;
        p.m_pDC = canvas.dc;
        p.m_rect = CRect(0, 0, 10, 10);
        p.m_pColors = two;
        p.m_nCount = 2;
        p.m_eDirection = d;
        p.FillGradient();
        EXPECT_TRUE(Untouched(canvas.canvas, 10, 10)) << d;
    }
    // CLR_INVALID as the only colour means there is nothing to paint with. Both remaining fills
    // share one canvas, so the single check at the end covers them together.
    const COLORREF none[] = {CLR_INVALID};
    Canvas canvas(10, 10);
    CShapePainter p;
    p.m_pDC = canvas.dc;
    p.m_rect = CRect(0, 0, 10, 10);
    p.m_pColors = none;
    p.m_nCount = 1;
    p.FillGradient();
    // The pointer still refers to the array here; a count of 0 alone must make the painter ignore
    // it and turn to its fill colour.
    p.m_nCount = 0;
    p.FillGradient(); // the fill colour is -1 as well
    EXPECT_TRUE(Untouched(canvas.canvas, 10, 10));
}

TEST(ShapePainter, RectangularFrameRingsTakeTheColourAtTheirIndex)
{
    const COLORREF three[] = {kRed, kGreen, kBlue};
    Canvas canvas(20, 20);
    CShapePainter p;
    p.m_pDC = canvas.dc;
    p.m_rect = CRect(2, 2, 17, 17);
    p.m_pColors = three;
    p.m_nCount = 3;
    p.m_nBorderWidth = 3;
    // Must be set before drawing. The painter then leaves the area inside the frame in m_rgnClip
    // and reports it through m_bRegionMade; the caller gives it back with DeleteRegion.
    p.m_bRegionWanted = TRUE;
    p.DrawRectFrame();
    // The right edge is drawn on, unlike in a fill: with a rectangle from 2 to 17 the outer ring
    // is in columns 2 and 17, the next in 3 and 16, the third in 4 and 15.
    EXPECT_EQ(canvas.canvas.Row(10, kRed), "..#..............#..");
    EXPECT_EQ(canvas.canvas.Row(10, kGreen), "...#............#...");
    EXPECT_EQ(canvas.canvas.Row(10, kBlue), "....#..........#....");
    EXPECT_EQ(canvas.canvas.at(10, 10), kWhite);
    ASSERT_TRUE(p.m_bRegionMade);
    CRect box;
    p.m_rgnClip.GetRgnBox(&box);
    // Columns 5 to 14 remain inside the three rings, which as a box with an exclusive right edge
    // reads 5 to 15.
    EXPECT_EQ(box, CRect(5, 5, 15, 15));
    // Releasing the region also clears the flag, so a later draw can't be taken to have made one.
    p.DeleteRegion();
    EXPECT_FALSE(p.m_bRegionMade);
}

TEST(ShapePainter, RectangularFrameOfOneColourUsesTheFillColour)
{
    Canvas canvas(12, 12);
    CShapePainter p;
    p.m_pDC = canvas.dc;
    p.m_rect = CRect(1, 1, 10, 10);
    p.m_crFill = RGB(127, 127, 127);
    p.m_nBorderWidth = 2;
    p.DrawRectFrame();
    // No colour list is set, so both rings take m_crFill. They lie in columns 1 and 2 and, with
    // the right edge at 10 included, in 9 and 10.
    EXPECT_EQ(canvas.canvas.Row(5, RGB(127, 127, 127)), ".##......##.");
}

TEST(ShapePainter, CornerRadiiFallBackAndScale)
{
    // The radius is looked for in the corner's own value, then the one for all corners, then the
    // default; -1 stands for not set. Only the corner's x is given here, so its y comes from the
    // all-corner y or, failing that, the all-corner x.
    struct Case {
        int own, all, allY, def;
        double scale;
        int ring, inset;
        int rx, ry;
    };
    const Case cases[] = {
        {-1, -1, -1, 9, 1.0, 0, 0, 9, 9},                                  // the default radius
        {-1, 6, -1, 9, 1.0, 0, 0, 6, 6},                                   // all corners' x serves y too
        {-1, 6, 4, 9, 1.0, 0, 0, 6, 4},     {3, 6, 4, 9, 1.0, 0, 0, 3, 4}, // the corner's own x
        {-1, -1, -1, 9, 2.0, 0, 0, 18, 18},                                // a printing scale multiplies
        {-1, -1, -1, 9, 2.0, 2, 1, 13, 13}, // and so does the ring: 18 - 2 × 2 - 1
        {-1, -1, -1, 2, 1.0, 5, 0, 0, 0},   // never below 0
        {-1, -1, -1, -4, 1.0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CShapePainter p;
        p.m_nCornerRadiusX[CShapePainter::TopRight] = c.own;
        p.m_nRadiusX = c.all;
        p.m_nRadiusY = c.allY;
        p.m_nDefaultRadius = c.def;
        p.m_dScale = c.scale;
        // A start value that no case expects, so an output left unwritten shows up as a failure.
        int rx = -7, ry = -7;
        p.GetCornerRadii(CShapePainter::TopRight, c.ring, c.inset, &rx, &ry);
        EXPECT_EQ(rx, c.rx) << c.own << "/" << c.all << " x" << c.scale;
        EXPECT_EQ(ry, c.ry) << c.own << "/" << c.all << " x" << c.scale;
    }
}

TEST(ShapePainter, RoundedRegions)
{
    CShapePainter p;
    CRgn inverted;
    // The left edge lies right of the right edge. FALSE doesn't mean that no region exists: a
    // handle is still made, so callers have to look at both.
    EXPECT_FALSE(p.CreateRoundedRegion(&inverted, CRect(10, 0, 0, 10), 0));
    ASSERT_NE(inverted.GetSafeHandle(), nullptr);

    CRgn same;
    // Setting x alone rounds the corners in both directions, as y falls back to it.
    p.m_nRadiusX = 8;
    ASSERT_TRUE(p.CreateRoundedRegion(&same, CRect(0, 0, 30, 20), 0));
    EXPECT_FALSE(same.PtInRegion(0, 0));
    EXPECT_TRUE(same.PtInRegion(15, 0));

    CRgn halves; // top corners square, bottom ones rounded
    // An explicit 0 counts as set, so it beats the common radius of 8 for the top corners, while
    // the bottom ones, still at -1, go on using 8.
    p.m_nCornerRadiusX[CShapePainter::TopLeft] = p.m_nCornerRadiusX[CShapePainter::TopRight] = 0;
    p.m_nCornerRadiusY[CShapePainter::TopLeft] = p.m_nCornerRadiusY[CShapePainter::TopRight] = 0;
    ASSERT_TRUE(p.CreateRoundedRegion(&halves, CRect(0, 0, 30, 20), 0));
    EXPECT_TRUE(halves.PtInRegion(0, 0));
    EXPECT_FALSE(halves.PtInRegion(0, 19));

    CRgn mixed; // the top corners disagree
    // Top left now has 4 and top right 0. Different upper and lower halves are supported, but left
    // and right must agree within a half.
    p.m_nCornerRadiusX[CShapePainter::TopLeft] = 4;
    EXPECT_FALSE(p.CreateRoundedRegion(&mixed, CRect(0, 0, 30, 20), 0));
}

TEST(ShapePainter, CurvedFrameFillsItsRingsAndLeavesTheCornersOut)
{
    const COLORREF two[] = {kRed, kBlue};
    Canvas canvas(44, 34);
    CShapePainter p;
    p.m_pDC = canvas.dc;
    p.m_rect = CRect(2, 2, 42, 32);
    p.m_pColors = two;
    p.m_nCount = 2;
    p.m_nBorderWidth = 2;
    p.m_bRegionWanted = TRUE;
    p.DrawCurvedFrame();
    // Column 22 is the middle of 2 to 42, clear of the rounded corners, so rows 2, 3 and 4 cut
    // straight through ring 0, ring 1 and the inside.
    EXPECT_EQ(canvas.canvas.at(22, 2), kRed);   // ring 0
    EXPECT_EQ(canvas.canvas.at(22, 3), kBlue);  // ring 1
    EXPECT_EQ(canvas.canvas.at(22, 4), kWhite); // the inside
    EXPECT_EQ(canvas.canvas.at(2, 17), kRed);
    EXPECT_EQ(canvas.canvas.at(2, 2), kWhite); // the rounded corner
    ASSERT_TRUE(p.m_bRegionMade);
    EXPECT_TRUE(p.m_rgnClip.PtInRegion(22, 5));
    // Row 3 belongs to the blue ring, so a caller who clips to this region can't paint over the
    // border.
    EXPECT_FALSE(p.m_rgnClip.PtInRegion(22, 3));
}

TEST(ShapePainter, EllipseBorderAroundAGradient)
{
    // Two equal colours give a gradient of one shade, so the interior can be compared exactly
    // while still taking the gradient route.
    const COLORREF two[] = {kGreen, kGreen};
    Canvas canvas(32, 32);
    CShapePainter p;
    p.m_pDC = canvas.dc;
    p.m_rect = CRect(0, 0, 30, 30);
    p.m_pColors = two;
    p.m_nCount = 2;
    p.m_crBorder = kBlack;
    p.m_nBorderWidth = 3;
    p.DrawEllipse();
    EXPECT_EQ(canvas.canvas.at(16, 15), kGreen);
    EXPECT_EQ(canvas.canvas.at(2, 15), kBlack); // inside the outer ellipse, outside the inner
    EXPECT_EQ(canvas.canvas.at(1, 1), kWhite);  // outside the ellipse
}

TEST(ShapePainter, ConcentricEllipseEndsInTheLastColour)
{
    const COLORREF two[] = {kRed, kBlue};
    Canvas canvas(24, 24);
    CShapePainter p;
    p.m_pDC = canvas.dc;
    p.m_rect = CRect(0, 0, 21, 21);
    p.m_pColors = two;
    p.m_nCount = 2;
    p.m_nBorderWidth = 0;
    p.m_bConcentric = TRUE;
    p.DrawEllipse();
    // Across 21 pixels the centre is exactly pixel 10, ten steps in from the edge, so 10 of 10 is
    // the last colour.
    EXPECT_EQ(canvas.canvas.at(10, 10), p.GetColorAtPos(10, 0, 10));
    EXPECT_THAT(canvas.canvas.at(11, 1), IsNear(kRed, 60));
}

TEST(ShapePainter, TriangleBorderRingAndInnerFill)
{
    const COLORREF two[] = {kGreen, kGreen};
    // The shape comes from these points alone; m_rect isn't set. The centroid is ((0 + 40 + 20) /
    // 3, (0 + 0 + 36) / 3) = (20, 12).
    const POINT points[3] = {{0, 0}, {40, 0}, {20, 36}};
    Canvas canvas(42, 40);
    CShapePainter p;
    p.m_pDC = canvas.dc;
    p.m_pColors = two;
    p.m_nCount = 2;
    p.m_crBorder = kBlack;
    p.m_nBorderWidth = 4;
    p.m_pPoints = points;
    p.m_nPoints = 3;
    p.DrawTriangle();
    EXPECT_EQ(canvas.canvas.at(20, 12), kGreen); // the centroid
    EXPECT_EQ(canvas.canvas.at(20, 1), kBlack);  // within 4 pixels of the top edge
    EXPECT_EQ(canvas.canvas.at(2, 30), kWhite);  // outside
    Canvas none(42, 40);
    p.m_pDC = none.dc;
    // A border width of 0 suppresses the inner fill as well as the border.
    p.m_nBorderWidth = 0;
    p.DrawTriangle();
    // The width is valid again, so only the point count of 2 can stop the second call from
    // drawing.
    p.m_nBorderWidth = 2;
    p.m_nPoints = 2;
    p.DrawTriangle();
    EXPECT_TRUE(Untouched(none.canvas, 42, 40));
}

TEST(ShapePainter, BorderLineStylesMapToPens)
{
    // Indexed by border style. A -1 isn't a pen style but says that no pen belongs to the style;
    // CQXGroupCtrl::FrameGroupBorder tests for it and then draws no frame. Values past the table
    // give -1 too.
    const int expected[] = {PS_DASH,        PS_DOT, PS_SOLID, PS_INSIDEFRAME, -1,
                            PS_INSIDEFRAME, -1,     PS_SOLID, PS_SOLID,       PS_SOLID};
    for (LONG s = 0; s < 10; ++s)
        EXPECT_EQ(PenStyleFromBorderStyle(s), expected[s]) << s;
    EXPECT_EQ(PenStyleFromBorderStyle(10), -1);
}

} // namespace
