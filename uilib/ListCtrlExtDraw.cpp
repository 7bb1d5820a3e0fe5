// The extended list paints every cell itself in the custom-draw notification: the record's colours
// (own, disabled, selected with and without focus), its background (solid or a mirrored vertical
// gradient), an optional frame and exactly one content kind.
#include <algorithm>
#include <cstdio>

#include "foundation/base/NumberFormat.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "uilib/ColorScheme.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/ProgressCtrlExt.h"

namespace {

// DT_VCENTER takes effect only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in
// a cell's text from turning into an underline.
constexpr UINT kBaseFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX; // 0x824
// Stands for no colour of its own: DrawCell then keeps the colour it already has, and OnPaint
// takes the system's text colour. Its high byte is set, so no RGB value can equal it.
constexpr COLORREF kNone = static_cast<COLORREF>(-1);
// Virtual answers: the cell is not painted, or comes from the item's own cells.
constexpr LRESULT kNotPainted = 2;
constexpr LRESULT kOwnCells = 3;

// Two vertices, the upper left and lower right corners, span one rectangle; mode decides whether
// the colour runs across or down it.
void FillGradientBand(CDC* dc, const RECT& rect, COLORREF from, COLORREF to, ULONG mode)
{
    TRIVERTEX v[2] = {};
    v[0].x = rect.left;
    v[0].y = rect.top;
    // A COLOR16 channel has 16 bits, so the 8-bit value goes into the high byte: 255 becomes
    // 65280. Unshifted, every colour would come out almost black.
    v[0].Red = static_cast<COLOR16>(GetRValue(from) << 8);
    v[0].Green = static_cast<COLOR16>(GetGValue(from) << 8);
    v[0].Blue = static_cast<COLOR16>(GetBValue(from) << 8);
    v[1].x = rect.right;
    v[1].y = rect.bottom;
    v[1].Red = static_cast<COLOR16>(GetRValue(to) << 8);
    v[1].Green = static_cast<COLOR16>(GetGValue(to) << 8);
    v[1].Blue = static_cast<COLOR16>(GetBValue(to) << 8);
    GRADIENT_RECT mesh{0, 1};
    dc->GradientFill(v, 2, &mesh, 1, mode);
}

// Gives 0 for left, 1 for centre and 2 for right. A cell alignment below zero leaves the choice to
// the column, whose constants are numbered differently (right is 1, centre is 2) and so have to be
// mapped, not copied.
int AlignmentOf(int cellAlignment, int columnFormat)
{
    if (cellAlignment >= 0) return cellAlignment;
    const int justify = columnFormat & LVCFMT_JUSTIFYMASK;
    if (justify == LVCFMT_CENTER) return 1;
    if (justify == LVCFMT_LEFT) return 0;
    return 2;
}

UINT FormatOf(int alignment)
{
    return kBaseFormat | (alignment == 1 ? DT_CENTER : alignment == 2 ? DT_RIGHT : 0);
}

// A check box in the look of the platform's buttons.
void DrawCheckBox(CDC* dc, const CRect& box, BOOL checked, BOOL readOnly)
{
    const COLORREF face = readOnly ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
    dc->FillSolidRect(&box, face);
    dc->Draw3dRect(&box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (!checked) return;
    const COLORREF mark = readOnly ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
    // The tick is two strokes scaled to the box. For a 16 pixel box at (0, 0) they run from (4, 8)
    // to (6, 12) and on to (13, 4).
    const int s = box.Height();
    const int x0 = box.left + s / 4, y0 = box.top + s / 2;
    const int x1 = box.left + s * 2 / 5, y1 = box.bottom - s / 4;
    const int x2 = box.right - s / 5, y2 = box.top + s / 4;
    DrawLine(dc, x0, y0, x1, y1, mark, PS_SOLID, 2);
    DrawLine(dc, x1, y1, x2, y2, mark, PS_SOLID, 2);
}

} // namespace

// ---- the cell's own drawing -----------------------------------------------------------------------

void stListCtrlExtCell::FillBackground(CDC* dc, const RECT& rect, COLORREF colour1, COLORREF colour2) const
{
    // A transparent cell leaves what is already on the DC. DrawCheck relies on this when it has
    // DrawText add a label over a background it has painted itself.
    if (bTransparent) return;
    if (colour1 == colour2) {
        dc->FillSolidRect(&rect, colour1);
        return;
    }
    // The gradient runs to colour2 at the middle and back again. A cell from 100 to 120 gets the
    // bands 100 to 110 and 110 to 120; with an odd height the lower band is one pixel taller.
    const int middle = rect.top + (rect.bottom - rect.top) / 2;
    FillGradientBand(dc, RECT{rect.left, rect.top, rect.right, middle}, colour1, colour2,
                     GRADIENT_FILL_RECT_V);
    FillGradientBand(dc, RECT{rect.left, middle, rect.right, rect.bottom}, colour2, colour1,
                     GRADIENT_FILL_RECT_V);
}

// The rectangles and the overflow flag go in and out. Text too wide for its cell widens cellRect
// and textRect, and leaves its extent in overflowRect for the empty cells drawn after it. The
// caller then places the image by the textRect left here.
void stListCtrlExtCell::DrawText(int subItem, BOOL hotRow, BOOL hotCell, CDC* dc, CRect& cellRect,
                                 CRect& textRect, int indent, int columnSpan, CRect& overflowRect,
                                 const CString& cellText, int columnFormat, COLORREF textColour,
                                 COLORREF colour1, COLORREF colour2, BOOL& overflow)
{
    // Kept in the cell because DrawImage needs both later: the indent for placement 8, the column
    // format to resolve the alignment.
    nTextIndent = indent;
    nColumnFormat = columnFormat;
    if (cellText.IsEmpty()) {
        CRect back = cellRect;
        // An empty cell leaves alone the part that the previous cell's text has run into. With a
        // cell from 100 to 160 and text ending at 130, 130 to 160 is painted and the overflow
        // ends; with text ending at 200 nothing is painted and the overflow goes on to the next
        // cell.
        if (overflow && subItem > 0 && overflowRect.right > cellRect.left) {
            overflow = overflowRect.right > cellRect.right;
            back.left = std::min(static_cast<int>(back.right), static_cast<int>(overflowRect.right));
        } else {
            overflow = FALSE;
        }
        if (back.left < back.right) FillBackground(dc, back, colour1, colour2);
        return;
    }
    const int alignment = AlignmentOf(nAlignment, columnFormat);
    UINT format = FormatOf(alignment);
    CFont bold; // outlives the saved DC state it is selected in
    const int saved = dc->SaveDC();
    SelectTextFont(dc, bold);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(textColour);
    BOOL indented = FALSE;
    // The indent applies at the edge the text leans on; centred text ignores it.
    if (alignment == 0 && indent) {
        textRect.left += indent;
        indented = TRUE;
    } else if (alignment == 2 && indent) {
        textRect.right -= indent;
        indented = TRUE;
    }
    overflow = FALSE;
    // Measuring is needed only where the column or the cell lets text run on. Otherwise the text
    // stays in its rectangle and DrawText clips it.
    if (columnSpan || bTextSpan) {
        overflowRect = textRect;
        dc->DrawText(cellText, &overflowRect, format | DT_CALCRECT);
        if (overflowRect.right > textRect.right) {
            // Right-aligned text that is too wide by no more than the indent gets the indent back
            // instead of running over. With an indent of 4, text 3 pixels too wide still fits its
            // own cell.
            if (indented && alignment == 2 && overflowRect.right - textRect.right <= indent) {
                textRect.right += indent;
            } else {
                overflow = TRUE;
                // The space before the text is repeated after it. With the cell at 100, the text
                // at 104 and a measured right edge of 190, all three rectangles end at 194.
                const int lead = textRect.left - cellRect.left;
                cellRect.right = textRect.right = overflowRect.right = overflowRect.right + lead;
            }
        }
    }
    // Painted after the measuring, because cellRect may just have grown and the background has to
    // reach under the whole text.
    FillBackground(dc, cellRect, colour1, colour2);
    // Drawn before the text so that the text lies on top. An outline takes precedence over a
    // shadow, and either is left out when its colour equals the text colour.
    if (bOutline && crOutline != textColour)
        DrawTextOutline(dc, cellText, textRect, nOutlineWidth, crOutline, format);
    else if (bShadow && crShadow != textColour)
        DrawTextShadow(dc, cellText, textRect, nShadowOffset, crShadow, static_cast<UINT>(nShadowStrength),
                       format);
    if (hotRow || hotCell) {
        // Aligned text follows one edge of its rectangle, so moving that edge is enough: a
        // left-aligned text at 104 with an offset of 2 starts at 106. In the other cases the whole
        // rectangle moves.
        if (nHoverOffsetX < 0 && alignment == 2)
            textRect.right += nHoverOffsetX;
        else if (nHoverOffsetX > 0 && alignment == 0)
            textRect.left += nHoverOffsetX;
        else
            textRect.OffsetRect(nHoverOffsetX, 0);
        if (nHoverOffsetY < 0 && (format & DT_BOTTOM))
            textRect.bottom += nHoverOffsetY;
        else if (format & DT_VCENTER)
            textRect.OffsetRect(0, nHoverOffsetY);
        else if (nHoverOffsetY > 0)
            textRect.top += nHoverOffsetY;
    }
    // Set again so that the text's colour does not depend on what the outline or shadow pass left
    // in the DC.
    dc->SetTextColor(textColour);
    dc->DrawText(cellText, &textRect, format);
    // Takes the bold font out of the DC before its CFont is destroyed at the end of the method.
    dc->RestoreDC(saved);
}

// An explicit pFont wins over bBold. The bold variant is made from whatever font the DC holds now
// and lives in the caller's object, so the caller saves the DC first and restores it before that
// object goes away.
void stListCtrlExtCell::SelectTextFont(CDC* dc, CFont& bold) const
{
    if (pFont) {
        dc->SelectObject(pFont);
    } else if (bBold) {
        LOGFONT lf{};
        // If the current font cannot be read, the text is drawn in that font, without bold.
        if (::GetObject(::GetCurrentObject(dc->GetSafeHdc(), OBJ_FONT), sizeof lf, &lf) == 0) return;
        lf.lfWeight = FW_BOLD;
        if (bold.CreateFontIndirect(&lf)) dc->SelectObject(&bold);
    }
}

// Makes room only where image and text share a side, or both are centred. It reads nColumnFormat,
// so the caller has to set that first. A left-aligned text beside a 16 pixel image with a gap of 2
// moves 18 pixels to the right.
void stListCtrlExtCell::ShiftTextForImage(CRect& textRect) const
{
    const int alignment = AlignmentOf(nAlignment, nColumnFormat);
    const int width = std::min(nImageWidth, textRect.Width());
    if (alignment == 0 && (nImagePlacement == 0 || nImagePlacement == 4))
        textRect.left += nImageGap + width;
    else if (alignment == 1 && nImagePlacement == 1)
        textRect.left += width / 2;
    else if (alignment == 2 && (nImagePlacement == 2 || nImagePlacement == 8))
        textRect.right -= nImageGap + width;
}

// cellRect is the cell before the text was moved aside, textRect is what DrawText left after
// indent and hover offset. Passing the same rectangle for both would place the image as if the
// text had never made room for it.
void stListCtrlExtCell::DrawImage(CDC* dc, const CRect& cellRect, const CRect& textRect,
                                  const CString& cellText)
{
    if (!pImageList || !pImageList->GetSafeHandle() || nImage < 0) return;
    const int width = std::min(nImageWidth, cellRect.Width());
    // The capped size serves only to position the image, as ImageList_Draw takes no size. A 32
    // pixel image in a 20 pixel row thus starts at the row's top, not 6 pixels above it.
    const int height = std::min(nImageHeight, cellRect.Height());
    const int y = cellRect.top + (cellRect.Height() - height) / 2 + nImageOffsetY;
    const int alignment = AlignmentOf(nAlignment, nColumnFormat);
    const int centred = cellRect.left + (cellRect.Width() - width) / 2;
    const int leftEdge = cellRect.left + nImageGap;
    const int rightEdge = cellRect.right - nImageGap - width;
    // The text as DrawText laid it out: measured in the cell's own font.
    int textWidth = 0;
    if (!cellText.IsEmpty()) {
        CFont bold;
        const int saved = dc->SaveDC();
        SelectTextFont(dc, bold);
        CRect measured = textRect;
        dc->DrawText(cellText, &measured, FormatOf(alignment) | DT_CALCRECT);
        dc->RestoreDC(saved);
        // Text wider than its rectangle is clipped there, so the image is placed by the visible
        // width.
        textWidth = std::min(measured.Width(), textRect.Width());
    }
    // For a rectangle from 100 to 200 and a text 40 wide, the text begins at 100 (left), 130
    // (centre) or 160 (right).
    const int textLeft = alignment == 0   ? textRect.left
                         : alignment == 1 ? textRect.left + (textRect.Width() - textWidth) / 2
                                          : textRect.right - textWidth;
    int x = leftEdge;
    // Placement 1 puts the image in the middle or beside the text, 2 at the right edge, 4 directly
    // before the text and 8 after it; any other value means the left edge.
    switch (nImagePlacement) {
    case 1:
        // The image stays centred until the text reaches it. In a cell from 0 to 200 a 16 pixel
        // image is centred at 92: text from 4 to 64 leaves it there, text from 4 to 124 with a gap
        // of 2 pushes it to 126.
        if (cellText.IsEmpty())
            x = centred;
        else if (alignment == 0)
            x = std::max(textLeft + textWidth + nImageGap, centred);
        else if (alignment == 2)
            x = std::min(textLeft - nImageGap - width, centred);
        else
            x = textLeft - nImageGap - width;
        break;
    case 2: x = rightEdge; break;
    case 4: x = cellText.IsEmpty() ? leftEdge : textLeft - width; break;
    case 8: x = cellText.IsEmpty() ? rightEdge : textLeft + textWidth + nTextIndent; break;
    default: break;
    }
    ImageList_Draw(pImageList->GetSafeHandle(), nImage, dc->GetSafeHdc(), x, y, ILD_TRANSPARENT);
}

// Paints the background, then the box, then the cell's text as a label through DrawText. The label
// uses nColumnFormat, which DrawCell sets before the call.
void stListCtrlExtCell::DrawCheck(int subItem, BOOL hotRow, BOOL hotCell, CDC* dc, CRect rect, int columnSpan,
                                  CRect& overflowRect, const CString& cellText, COLORREF textColour,
                                  COLORREF colour1, COLORREF colour2, BOOL& overflow)
{
    FillBackground(dc, rect, colour1, colour2);
    const int side = rect.Height() - 1;
    // The box is one pixel less than the row in height. In a row 17 high that starts at 100 it
    // covers 109 to 125.
    CRect box(rect.left + 9, rect.top, rect.left + 9 + side, rect.top + side);
    // Without a label the box goes to the middle: for a cell from 100 to 160 and a side of 16 its
    // left edge becomes 122.
    if (cellText.IsEmpty()) box.OffsetRect(rect.left + (rect.Width() - side) / 2 - box.left, 0);
    // DrawCell comes here for any nCheck except -1; 1 shows the tick, other values an empty box.
    DrawCheckBox(dc, box, nCheck == 1, bCheckReadOnly);
    if (cellText.IsEmpty()) return;
    CRect textRect(box.right, rect.top, rect.right, rect.bottom);
    CRect cellRect = textRect;
    // Alignment and transparency are changed only for the DrawText call and put back afterwards,
    // since DrawText reads them from the cell. A label without its own alignment goes to the right
    // and does not follow the column.
    const int savedAlignment = nAlignment;
    if (nAlignment < 0) nAlignment = 2;
    const BOOL savedTransparent = bTransparent;
    bTransparent = TRUE; // the background is already painted
    DrawText(subItem, hotRow, hotCell, dc, cellRect, textRect, 4, columnSpan, overflowRect, cellText,
             nColumnFormat, textColour, colour1, colour2, overflow);
    bTransparent = savedTransparent;
    nAlignment = savedAlignment;
}

// The cell's text serves as the format only when IsSingleNumberFormat accepts it, because Format
// gets exactly one double and another conversion would read an argument that was not passed.
// Otherwise 42.4 is shown as "42%".
CString stListCtrlExtCell::PercentText(const CString& cellText) const
{
    CString text;
    text.Format(IsSingleNumberFormat(cellText) ? static_cast<const char*>(cellText) : "%0.0f%%", dPercent);
    return text;
}

// The text is drawn twice, clipped once to the bar and once to the rest, so its colour changes
// exactly at the bar's end even in the middle of a letter.
void stListCtrlExtCell::DrawPercentCell(CDC* dc, CRect rect, const CString& cellText, COLORREF textColour,
                                        COLORREF colour1, COLORREF)
{
    rect.bottom += 1;
    dc->DrawEdge(&rect, EDGE_SUNKEN, BF_RECT);
    CRect inside = rect;
    // EDGE_SUNKEN is an outer and an inner line, two pixels on each side, which the bar must not
    // paint over.
    inside.DeflateRect(2, 2);
    dc->FillSolidRect(&inside, colour1);
    const int end = DrawPercentBar(dc, inside.left, inside.top, inside.right, inside.bottom);
    if (!bPercentText) return;
    const CString text = PercentText(cellText);
    if (text.IsEmpty()) return;
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    const int saved = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    struct Part {
        CRect clip;
        COLORREF colour;
    };
    const Part parts[] = {
        {CRect(inside.left, inside.top, end, inside.bottom), BlendColors(textColour, colour1, 0.5)},
        {CRect(end, inside.top, inside.right, inside.bottom), textColour}};
    for (const Part& part : parts) {
        // At 0 percent the bar's part is empty, at a full bar the other one.
        if (part.clip.IsRectEmpty()) continue;
        // Each part needs its own saved state: IntersectClipRect can only narrow the clip, so the
        // second part would otherwise be cut against the first and vanish.
        const int clipSaved = dc->SaveDC();
        dc->IntersectClipRect(&part.clip);
        // Both passes lay the text out in the full inner rectangle, so the two halves of a letter
        // meet.
        CRect r = inside;
        if (bOutline && crOutline != part.colour)
            DrawTextOutline(dc, text, r, nOutlineWidth, crOutline, format);
        else if (bShadow && crShadow != part.colour)
            DrawTextShadow(dc, text, r, nShadowOffset, crShadow, static_cast<UINT>(nShadowStrength), format);
        dc->SetTextColor(part.colour);
        dc->DrawText(text, &r, format);
        dc->RestoreDC(clipSaved);
    }
    dc->RestoreDC(saved);
}

// Turns the percentage into steps on the scale from nLowBound to nHighBound, fills that share of
// the width and gives back the x where the bar ends, which DrawPercentCell uses to split the text.
int stListCtrlExtCell::DrawPercentBar(CDC* dc, int left, int top, int right, int bottom) const
{
    const int width = right - left;
    if (dPercent <= 0.0 || width <= 0) return left;
    const int L = nLowBound, M = nMiddleBound, H = nHighBound;
    // With bounds 0 and 100 the scale has 101 steps: 50 percent gives step 50, which in a width of
    // 200 ends the bar at 99, and 100 percent gives step 101, the full width.
    const int steps = static_cast<int>((H - L + 1) * dPercent / 100.0);
    // A scale from 0 needs one more step at its end, or the bar would be full before 100 percent.
    // With bounds 1 and 10, 100 percent is step 10 and T stays 10.
    const int T = L == 0 ? H + 1 : H;
    // Equal bounds would divide by zero, so they give an empty bar.
    int end = T == L ? left : left + static_cast<int>(static_cast<double>(steps - L) / (T - L) * width);
    end = std::clamp(end, left, right); // a percent above 100 would paint into the next cell
    COLORREF endColour;
    // With three colours, a bar above nMiddleBound passes through the middle colour; up to that
    // bound it stays between low and middle. The clamps below matter because a percentage above
    // 100 gives more steps than T.
    const bool upper = bThreeColors && steps > M;
    if (upper)
        endColour = BlendColors(crPercentMiddle, crPercentHigh,
                                std::clamp(MapValueToRange(steps, M, T, 0, 1), 0.0, 1.0));
    else if (bThreeColors)
        endColour = BlendColors(crPercentMiddle, crPercentLow,
                                std::clamp(MapValueToRange(steps, M, L, 0, 1), 0.0, 1.0));
    else
        endColour = BlendColors(crPercentLow, crPercentHigh,
                                std::clamp(MapValueToRange(steps, L, T, 0, 1), 0.0, 1.0));
    if (upper) {
        // The middle colour sits at half the full width, not half the bar. With a middle bound of
        // 20, a width of 200 and 30 percent, the bar ends at 59, short of 100, and the second band
        // is left out.
        const int half = std::min(end, left + width / 2);
        FillGradientBand(dc, RECT{left, top, half, bottom}, crPercentLow, crPercentMiddle,
                         GRADIENT_FILL_RECT_H);
        if (end > half)
            FillGradientBand(dc, RECT{half, top, end, bottom}, crPercentMiddle, endColour,
                             GRADIENT_FILL_RECT_H);
    } else if (end > left) {
        FillGradientBand(dc, RECT{left, top, end, bottom}, crPercentLow, endColour, GRADIENT_FILL_RECT_H);
    }
    return end;
}

// Draws into whichever DC it is given, so it serves the cached bitmap and the direct fallback
// alike. Without a graph line the cell is an empty sunken box.
void stListCtrlExtCell::RenderGraph(CDC* dc, const CRect& rect, COLORREF colour)
{
    CRect r = rect;
    r.bottom += 1;
    dc->DrawEdge(&r, EDGE_SUNKEN, BF_RECT);
    CRect inside = r;
    inside.DeflateRect(2, 2);
    dc->FillSolidRect(&inside, colour);
    if (pGraphLine) pGraphLine->Draw(dc, inside, 0.0f, 0.0f, nGraphStart, 0, 0);
}

void stListCtrlExtCell::PrepareGraphBitmap(CDC* dc, const CRect& rect)
{
    // The old DC goes first and the old bitmap after it, because GDI does not delete a bitmap that
    // is still selected into a DC.
    pGraphDC = std::make_unique<CDC>();
    pGraphBitmap = std::make_unique<CBitmap>();
    // The bitmap is made to match the target DC: a new memory DC holds a monochrome bitmap, and
    // one made compatible with it would lose the colours.
    if (!pGraphDC->CreateCompatibleDC(dc) ||
        !pGraphBitmap->CreateCompatibleBitmap(dc, rect.Width(), rect.Height())) {
        // With both gone, DrawGraph falls back to drawing directly, and the next paint tries
        // again.
        pGraphDC.reset();
        pGraphBitmap.reset();
        return;
    }
    pGraphDC->SelectObject(pGraphBitmap.get()); // the previous bitmap is not restored: the DC goes with it
    rcGraph = CRect(0, 0, rect.Width(), rect.Height());
    // Uses the cell's own crBk and not the selection colour, so the bitmap does not have to be
    // redrawn when the selection changes.
    RenderGraph(pGraphDC.get(), rcGraph, crBk);
}

void stListCtrlExtCell::DrawGraph(CDC* dc, const CRect& rect, COLORREF colour1, COLORREF)
{
    // The bitmap is rebuilt when it is absent or its size no longer fits. New graph data or
    // another crBk does not count here; such a change shows once pGraphDC has been reset or the
    // size differs.
    if (!pGraphDC || rcGraph.Width() != rect.Width() || rcGraph.Height() != rect.Height())
        PrepareGraphBitmap(dc, rect);
    if (pGraphDC &&
        dc->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), pGraphDC.get(), 0, 0, SRCCOPY))
        return;
    RenderGraph(dc, rect, colour1);
}

// Besides drawing the frame it shrinks rect, so what is painted afterwards stays inside. Style 0
// is a plain border in crFrame, 1 to 8 pick an entry of the table, and any other value draws
// nothing.
void stListCtrlExtCell::DrawEdge(CDC* dc, CRect& rect) const
{
    static const UINT kEdges[] = {
        0,         BDR_RAISEDINNER, BDR_SUNKENINNER, BDR_RAISEDOUTER, BDR_SUNKENOUTER,
        EDGE_BUMP, EDGE_ETCHED,     EDGE_RAISED,     EDGE_SUNKEN};
    if (nEdgeStyle == 0) {
        DrawBorder(dc, rect, PS_SOLID, crFrame, nFrameWidth);
        rect.DeflateRect(nFrameWidth, nFrameWidth);
    } else if (nEdgeStyle > 0 && nEdgeStyle <= 8) {
        // BF_ADJUST makes the system shrink rect by the edge's thickness, as DeflateRect does for
        // the plain border.
        dc->DrawEdge(&rect, kEdges[nEdgeStyle], static_cast<UINT>(nEdgeFlags) | BF_ADJUST);
    }
}

// Moves the cell's control along when the list scrolls or a column changes its width. The control
// keeps its own height, which is why the height is not compared.
void stListCtrlExtCell::PositionChildWindow(const CRect& rect)
{
    if (!bHasChild || !pChild || !pChild->m_hWnd) return;
    CRect now;
    pChild->GetWindowRect(&now);
    // GetWindowRect answers in screen coordinates, while rect is in the list's client coordinates.
    pChild->GetParent()->ScreenToClient(&now);
    if (now.left != rect.left || now.top != rect.top || now.Width() != rect.Width())
        pChild->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), now.Height(), SWP_NOZORDER);
    pChild->ShowWindow(SW_SHOW);
}

// ---- the list's part ------------------------------------------------------------------------------

void CListCtrlExt::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    // *result stays as the caller set it, and nothing is painted.
    if (m_bDeleting || m_bDestroyed || m_bRedrawSuspended) return;
    // Each stage has to ask for the next: without the item answer no row is reported, and without
    // the subitem answer no single cell. CDRF_SKIPDEFAULT then keeps the control from drawing over
    // the finished cell.
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW; break;
    case CDDS_ITEMPREPAINT:
        if (IsReport()) {
            *result = CDRF_NOTIFYSUBITEMDRAW;
        } else {
            DrawCell(draw);
            *result = CDRF_SKIPDEFAULT;
        }
        break;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        DrawCell(draw);
        *result = CDRF_SKIPDEFAULT;
        break;
    default: *result = CDRF_DODEFAULT; break;
    }
}

// Fills the four pixels above the first visible row in the colour of the cell beneath them, so
// there is no bare strip under the header.
void CListCtrlExt::FillTopBand(int item, int subItem, CDC* dc, CRect rect, COLORREF colour)
{
    if (!m_bTopBand || m_bNoTopBand || m_bNoBackground || item != GetTopIndex()) return;
    const int columns = GetColumnCount();
    // The last column on display takes the band on to the edge of the client area.
    if (columns > 0 && GetColumnAtPosition(columns - 1) == subItem) {
        CRect client;
        GetClientRect(&client);
        rect.right = client.right;
    }
    const CRect band(rect.left, rect.top - 4, rect.right, rect.top);
    // The strip lies outside the cell being painted, so the clip region is lifted for it and comes
    // back with the saved state.
    const int saved = dc->SaveDC();
    ::SelectClipRgn(dc->GetSafeHdc(), nullptr);
    dc->FillSolidRect(&band, colour);
    dc->RestoreDC(saved);
}

void CListCtrlExt::FillVirtualCellBackground(stListCtrlExtCell* cell, int item, int subItem, CDC* dc,
                                             const CRect& rect)
{
    if (m_bNoTopBand) return;
    COLORREF colour = cell ? cell->crBk : m_crBk;
    if (IsItemSelected(item)) colour = GetFocus() == this ? m_crSelBk : m_crSelBkNoFocus;
    FillTopBand(item, subItem, dc, rect, colour);
}

// A spanning cell lives in the lowest row it covers, and nRowSpan counts that row too. If row 5
// has a span of 3, row 4 (k = 1) and row 3 (k = 2) find it, row 2 (k = 3) does not. 0 can mean
// none because a hit is at least item + 1.
int CListCtrlExt::SpanningCellBelow(int item, int subItem)
{
    // The search goes at most 7 rows down, which suits spans of up to 8 rows.
    constexpr int kLongestSpan = 8;
    const int count = GetItemCount();
    for (int k = 1; k < kLongestSpan && item + k < count; ++k) {
        const stListCtrlExtCell* cell = GetCell(item + k, subItem);
        if (cell && !cell->bBlank && cell->nRowSpan > k) return item + k;
    }
    return 0;
}

void CListCtrlExt::DrawCell(NMLVCUSTOMDRAW* draw)
{
    const int item = static_cast<int>(draw->nmcd.dwItemSpec);
    const int subItem = IsReport() ? draw->iSubItem : 0;
    if (item == m_nSuspendedItem) return;
    CRect rect;
    if (IsReport() ? !GetCellRect(item, subItem, LVIR_BOUNDS, &rect) : !GetItemRect(item, &rect, LVIR_BOUNDS))
        return;
    CDC* dc = CDC::FromHandle(draw->nmcd.hdc);

    stListCtrlExtCell* cell = nullptr;
    // The item's parameter points to its cells, which saves the lookup. Where it is null, GetCell
    // finds the cell by row and column.
    if (!m_bVirtual && draw->nmcd.lItemlParam) {
        CellArray* cells = reinterpret_cast<CellArray*>(draw->nmcd.lItemlParam);
        if (subItem < static_cast<int>(cells->size())) cell = &(*cells)[static_cast<size_t>(subItem)];
    } else if (!m_bVirtual) {
        cell = GetCell(item, subItem);
    } else {
        if (!m_pDataWindow) return;
        // One request object serves every cell, in painting and in export, so its contents hold
        // only until the next question. The font is cleared here so that one given for an earlier
        // cell does not carry over.
        m_Request.nItem = item;
        m_Request.nSubItem = subItem;
        m_Request.rcCell = rect;
        m_Request.rcGraph = rect;
        m_Request.pDC = dc;
        m_Request.bSelected = IsItemSelected(item);
        m_Request.pFont = nullptr;
        // The last argument is 0 for painting; ExportCell sends 1 when it wants the text.
        const LRESULT answer =
            m_pDataWindow->SendMessage(UM_LISTGETCELL, reinterpret_cast<WPARAM>(&m_Request), 0);
        if (answer <= 0 || answer == kNotPainted) {
            FillVirtualCellBackground(&m_Request, item, subItem, dc, rect);
            return;
        }
        if (answer == kOwnCells) {
            CellArray* cells = CellsOf(item);
            if (cells && subItem < static_cast<int>(cells->size()))
                cell = &(*cells)[static_cast<size_t>(subItem)];
        } else {
            cell = &m_Request;
        }
    }
    if (!cell) return;
    if (const int below = m_bVirtual ? 0 : SpanningCellBelow(item, subItem)) {
        // Painted by the spanning cell, whose row repaints it now, so the band stays whole.
        NMLVCUSTOMDRAW spanning = *draw;
        // The same cell is drawn again for the lower row. The item parameter is cleared because it
        // points to the cells of the row above. The recursion ends, as the row number grows with
        // each step.
        spanning.nmcd.dwItemSpec = static_cast<DWORD_PTR>(below);
        spanning.nmcd.lItemlParam = 0;
        DrawCell(&spanning);
        return;
    }

    COLORREF text = cell->bEnabled ? cell->crText : m_crDisabledText;
    COLORREF colour1 = cell->crBk;
    COLORREF colour2 = cell->crBk2;
    draw->clrText = text;
    draw->clrTextBk = colour1;
    if (IsItemSelected(item)) {
        const BOOL focus = GetFocus() == this;
        COLORREF wanted = focus ? m_crSelText : m_crSelTextNoFocus;
        // A disabled cell prefers its own selected colour. Where that is kNone it takes the normal
        // selected one, and where that is kNone too it keeps the colour chosen above.
        if (!cell->bEnabled) {
            const COLORREF disabled = focus ? m_crDisabledSelText : m_crDisabledSelTextNoFocus;
            if (disabled != kNone) wanted = disabled;
        }
        if (wanted != kNone) text = wanted;
        const COLORREF back = focus ? m_crSelBk : m_crSelBkNoFocus;
        // Both gradient colours are replaced, so a selected cell is solid.
        if (back != kNone) colour1 = colour2 = back;
    }
    if (GetExtendedStyle() & LVS_EX_GRIDLINES) {
        dc->FrameRect(&rect, m_pGridBrush.get());
        // Keeps the cell's background off the grid line just drawn.
        rect.DeflateRect(1, 1);
    }
    FillTopBand(item, subItem, dc, rect, colour1);
    if (!cell->bBlank) {
        if (cell->nRowSpan > 1) {
            // The cell covers the rows above it: background, text and image take the whole span,
            // and the rows it covers leave their part to it (see SpanningCellBelow).
            const int first = std::max(0, item - cell->nRowSpan + 1);
            // For row 5 with a span of 3 and rows 20 high, first is 3 and a cell from 100 to 120
            // grows to 60 to 120. Near the top, row 1 with the same span starts at row 0 and grows
            // by one row only.
            rect.top -= (item - first) * rect.Height();
            FillTopBand(first, subItem, dc, rect, colour1);
        }
        // Comes before the content, because it shrinks the rectangle the content is drawn in.
        if (cell->bEdge) cell->DrawEdge(dc, rect);
        const BOOL hotRow = item == m_nHotItem;
        const BOOL hotCell = hotRow && subItem == m_nHotSubItem;
        const int span = GetColumnTextSpan(subItem);
        const CString cellText =
            cell->strText.IsEmpty() && !m_bVirtual ? CListCtrl::GetItemText(item, subItem) : cell->strText;
        // The order decides when a cell has several kinds set: percent, graph, check box, then
        // child window, and text with image if none of these applies.
        if (cell->bPercent)
            cell->DrawPercentCell(dc, rect, cellText, text, colour1, colour2);
        else if (cell->bGraph)
            cell->DrawGraph(dc, rect, colour1, colour2);
        else if (cell->nCheck != -1) {
            cell->nColumnFormat = GetColumnFormat(subItem);
            cell->DrawCheck(subItem, hotRow, hotCell, dc, rect, span, m_rcSpill, cellText, text, colour1,
                            colour2, m_bSpill);
        } else if (!cell->bHasChild)
            DrawTextAndImage(draw, cell, item, subItem, dc, rect, text, colour1, colour2);
        else
            cell->PositionChildWindow(rect);
    }
    const int columns = GetColumnCount();
    // With grid lines or an edge, the area beyond the last column is left alone.
    if (!(GetExtendedStyle() & LVS_EX_GRIDLINES) && m_bPaintPastLastColumn && !cell->bEdge &&
        columns <= static_cast<int>(m_OrderCache.size()) && columns > 0) {
        const bool special = cell->bPercent || cell->bGraph;
        // The last two columns leave their colours behind, except percent and graph cells. If the
        // last column is one of those, the area beyond it takes the colours remembered from its
        // left neighbour.
        if (columns >= 2 && GetColumnAtPosition(columns - 2) == subItem && !special) {
            m_crLast1 = colour1;
            m_crLast2 = colour2;
        }
        CRect client;
        GetClientRect(&client);
        if (GetColumnAtPosition(columns - 1) == subItem && client.right >= rect.right) {
            if (!special) {
                m_crLast1 = colour1;
                m_crLast2 = colour2;
            }
            const CRect past(rect.right, rect.top, client.right, rect.bottom);
            if (!past.IsRectEmpty()) {
                // Painted here and not invalidated: an invalidation from inside the paint would
                // ask for the next paint, and so on without end.
                cell->FillBackground(dc, past, m_crLast1, m_crLast2);
            }
        }
    }
}

// The order matters: the text is moved aside for the image, drawn, and the image then placed by
// the rectangle the text really used.
void CListCtrlExt::DrawTextAndImage(NMLVCUSTOMDRAW*, stListCtrlExtCell* cell, int item, int subItem, CDC* dc,
                                    CRect rect, COLORREF text, COLORREF colour1, COLORREF colour2)
{
    const CString cellText =
        cell->strText.IsEmpty() && !m_bVirtual ? CListCtrl::GetItemText(item, subItem) : cell->strText;
    CRect textRect = rect;
    const BOOL image = m_pCellImages && cell->nImage >= 0;
    cell->nColumnFormat = GetColumnFormat(subItem);
    if (image) {
        // A cell without its own image list takes over the list's, with its image size, and keeps
        // it for later paints.
        if (!cell->pImageList) {
            cell->pImageList = m_pCellImages;
            cell->nImageWidth = m_nImageWidth;
            cell->nImageHeight = m_nImageHeight;
        }
        // A column of zero width has no room for anything, so the whole row's rectangle stands in.
        if (textRect.Width() == 0) {
            GetItemRect(item, &textRect, LVIR_BOUNDS);
            textRect.OffsetRect(-::GetScrollPos(m_hWnd, SB_HORZ), 0);
        }
    }
    // The image keeps to the cell (or the row standing in for a cell without width); the text
    // moves aside for it.
    const CRect imageRect = textRect;
    if (image && !cellText.IsEmpty()) cell->ShiftTextForImage(textRect);
    // A copy, because DrawText may widen it to cover text that runs into the next column.
    CRect cellRect = rect;
    // m_rcSpill and m_bSpill live on between calls. They tell the next empty cell how far this
    // text reaches, which works because the cells of a row are drawn one after the other.
    cell->DrawText(subItem, item == m_nHotItem, item == m_nHotItem && subItem == m_nHotSubItem, dc, cellRect,
                   textRect, m_nTextIndent, GetColumnTextSpan(subItem), m_rcSpill, cellText,
                   GetColumnFormat(subItem), text, colour1, colour2, m_bSpill);
    if (image) cell->DrawImage(dc, imageRect, textRect, cellText);
}

// ---- the list's own painting ----------------------------------------------------------------------

BOOL CListCtrlExt::OnEraseBkgnd(CDC* dc)
{
    // TRUE tells Windows that the background is done, so nothing is erased.
    if (m_bNoBackground) return TRUE;
    CRect client;
    GetClientRect(&client);
    int rowWidth = 0;
    for (int c = 0; c < GetColumnCount(); ++c)
        rowWidth += GetColumnWidth(c);
    // Takes scrolling into account: columns of 500 in total, scrolled by 100, end at 400, and a
    // client area 450 wide is filled from 400 on. The cells paint their own background, so erasing
    // beneath them would only flicker.
    rowWidth -= ::GetScrollPos(m_hWnd, SB_HORZ);
    if (rowWidth < client.right)
        dc->FillSolidRect(CRect(std::max(0, rowWidth), client.top, client.right, client.bottom), m_crBk);
    CRect headerRect(0, 0, 0, 0);
    if (m_Header.m_hWnd) m_Header.GetItemRect(0, &headerRect);
    CRect row(0, 0, 0, 0);
    if (GetItemCount() > 0) GetItemRect(0, &row, LVIR_BOUNDS);
    // With the header ending at 20, rows 18 high, 10 items and row 4 on top, the rows end at 20 +
    // 2 + 6 * 18 = 130. In an empty list the row height is 0 and everything below the header is
    // filled.
    const int below = headerRect.bottom + 2 + row.Height() * (GetItemCount() - GetTopIndex());
    if (below < client.bottom)
        dc->FillSolidRect(CRect(client.left, below, client.right, client.bottom), m_crBk);
    return TRUE;
}

void CListCtrlExt::OnPaint()
{
    // The control paints first; the text for an empty list goes on top of its result and is drawn
    // only when there are no items.
    Default();
    if (m_bDestroyed || GetItemCount() > 0) return;
    // Default has already handled and validated the paint region, so a BeginPaint here would have
    // nothing left to draw in.
    const HDC hdc = ::GetDC(m_hWnd);
    CDC* dc = CDC::FromHandle(hdc);
    const int saved = dc->SaveDC();
    CRect client;
    GetClientRect(&client);
    CRect headerRect(0, 0, 0, 0);
    if (m_Header.m_hWnd && m_Header.GetItemCount() > 0) {
        m_Header.GetItemRect(0, &headerRect);
    } else if (m_Header.m_hWnd && m_Header.IsWindowVisible()) {
        // A header without columns still covers the list's top: the text goes below it.
        m_Header.GetWindowRect(&headerRect);
        ScreenToClient(&headerRect);
    }
    client.top = headerRect.bottom + 2;
    if (!m_bNoBackground) dc->FillSolidRect(&client, m_crBk);
    CRect textRect = client;
    textRect.top += 10;
    textRect.left -= m_rcEmptyMargins.left;
    textRect.right += m_rcEmptyMargins.right;
    textRect.top += m_rcEmptyMargins.top;
    textRect.bottom -= m_rcEmptyMargins.bottom;
    dc->SetTextColor(m_crEmptyText == kNone ? GetSysColor(COLOR_WINDOWTEXT) : m_crEmptyText);
    dc->SetBkMode(TRANSPARENT);
    dc->SelectObject(m_pEmptyFont ? m_pEmptyFont : m_pDefaultEmptyFont.get());
    UINT format = DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS | DT_WORDBREAK;
    if (m_bEmptyTextCentredH) format |= DT_CENTER;
    CRect measured = textRect;
    // Measured first, because DT_VCENTER does not work on wrapped text. In an area 200 high, text
    // 40 high is moved down by 80.
    dc->DrawText(m_strEmptyText, &measured, format | DT_CALCRECT);
    if (m_bEmptyTextCentredV) {
        textRect.left += (textRect.Width() - measured.Width()) / 2;
        textRect.top += (textRect.Height() - measured.Height()) / 2;
        dc->DrawText(m_strEmptyText, &textRect, format);
    } else {
        measured.OffsetRect((textRect.Width() - measured.Width()) / 2, 0);
        dc->DrawText(m_strEmptyText, &measured, format);
    }
    dc->RestoreDC(saved);
    ::ReleaseDC(m_hWnd, hdc);
}
