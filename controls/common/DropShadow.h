// The soft drop shadow under a control's shape (static text, group box): its persisted record and
// the drawing. The shadow is the shape moved by the offset, grown or shrunk to the spread and
// faded over the blur distance, alpha-blended in the shadow colour.
//
//   CQXDropShadow shadow;                         // the static's: not shown
//   const CRect shape = shadow.ShapeRect(bounds); // what the control frames and fills
//   CRgn rgn; CreateRoundRectRegion(dc, &rgn, ..., radius, radius);
//   shadow.Draw(dc, bounds, rgn, nullptr);
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/DC.h"
#include "platform/gui/PropExchange.h"

// A row's run of shape pixels in bitmap coordinates; left > right is an empty row.
struct QXShadowSpan {
    int left = 0;
    int right = -1;
    bool Empty() const { return left > right; }
};

class CQXDropShadow {
public:
    // Directions: upper right, upper left, lower right, lower left.
    enum : LONG { UpperRight = 0, UpperLeft = 1, LowerRight = 2, LowerLeft = 3 };

    // The defaults: not inset, colour 0, lower right, blur 12, spread 4, opacity 204; the group box
    // creates its record shown, the static text not.
    explicit CQXDropShadow(BOOL shown = FALSE);

    // The seven persisted values ("Shadow Inset", "Show Drop Shadow", "Color Drop Shadow",
    // "Drop Shadow Direction", "Shadow Blur Distance", "Shadow Spread Distance", "Opacity"), each
    // with its current value as default. A value that fails (or raises) sets the record to its
    // failure state and answers FALSE.
    BOOL Exchange(CPropExchange* pPX);
    // After a failed load: not inset, shown, colour 0, lower right, blur 12, spread 4, opacity 204.
    void SetFailureState();

    static bool IsValidDirection(LONG direction) { return direction >= UpperRight && direction <= LowerLeft; }

    // The offset of the shadow from the shape: the spread towards the direction on both axes.
    void ComputeOffsets();
    // The shape under a shadow within bounds: bounds less 1 all round, less the spread on the two
    // sides the shadow falls to, and its bottom less the spread once more.
    CRect ShapeRect(const RECT& bounds) const;

    // Draws the shadow of shape (a region in the DC's device units) for a control whose bounds
    // are bounds; exclude, when given, is kept free of the shadow. Nothing for empty bounds or a
    // bitmap that cannot be made. Answers whether it blended.
    BOOL Draw(CDC* dc, const RECT& bounds, const CRgn& shape, const CRgn* exclude = nullptr);

    BOOL m_bInset = FALSE;
    BOOL m_bShown;
    BYTE m_nOpacity = 204;
    COLORREF m_crColor = 0;
    LONG m_nDirection = LowerRight;
    SHORT m_nBlurDistance = 12;
    SHORT m_nSpreadDistance = 4;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
};

// The algorithm on its own, for the controls and their tests.
namespace qxshadow {

// The alpha at distance d from the nearest shape pixel: full opacity inside the core
// (spread - blur when the spread is the larger), 0 beyond max(blur, spread), falling linearly
// over blur + 1 in between.
BYTE AlphaAt(double d, int blur, int spread, BYTE opacity);

// Each span becomes the part common to it and its neighbours (rows outside are empty), one
// pixel narrower at each end, times passes times; it stops early once every row is empty.
void ErodeSpans(std::vector<QXShadowSpan>& spans, int64_t passes);

// The premultiplied shadow bitmap (width x height, top-down, 0xAARRGGBB) of spans (one per row,
// in bitmap coordinates): every pixel the brush value at its distance from the nearest span
// pixel. When the blur exceeds the spread the spans are eroded by the difference first.
std::vector<uint32_t> RenderShadow(std::vector<QXShadowSpan> spans, int width, int height, int blur,
                                   int spread, BYTE opacity, COLORREF color);

// The row spans of region over the rows top .. top + height - 1 and the columns
// left .. left + width - 1, moved into a bitmap whose (0, 0) is (left, top).
std::vector<QXShadowSpan> RegionSpans(const CRgn& region, int left, int top, int width, int height);

} // namespace qxshadow
