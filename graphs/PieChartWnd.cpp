/*
 * Draws a pie chart with percentage labels, a legend and a title into the memory DC, then has the
 * window repaint itself. Layout fits the pie's square beside the space the legend needs and
 * resizes the memory DC; Redraw returns at once while that DC does not exist. Redraw first decides
 * which slices the legend has room for and sums the rest into one extra slice, then paints
 * background, slices, legend and title in that order. Drawing slices also stores their start and
 * end angles, which the labels read, so slices come before labels. The pie's position and size
 * members are shared state: the pie and legend rectangles are worked out from them on each call.
 */
#include "graphs/PieChartWnd.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/base/NumberFormat.h"
#include "uilib/ColorScheme.h"
#include "uilib/DrawingHelpers.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLabelRing = 0.15;    // of the pie's size, each side
constexpr double k3DHeight = 0.577114; // of the width
constexpr double kSideBlend = 0.35;    // toward black
constexpr int kTitleArea = 40;
constexpr int kTitleOffset = 15;
constexpr int kHaloThickness = 4;
constexpr int kSunkenSwatch = 9; // narrower swatches get a plain frame
const char kOtherLabel[] = "Other...";
// Sample text whose width is the least the legend's value column gets.
const char kWidestShare[] = "100.00%";

BOOL g_bClassRegistered = FALSE;

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

void Offset(RECT& r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

void Deflate(RECT& r, int dx, int dy)
{
    r.left += dx;
    r.right -= dx;
    r.top += dy;
    r.bottom -= dy;
}

// The caller owns the font. The escapement, in tenths of a degree, is passed as the orientation
// too, so the characters turn with their baseline.
CFont* MakeFont(int height, int weight, LPCSTR face, int escapement = 0)
{
    auto* font = new CFont;
    font->CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, 1, 2, 1, 2, 0x30, face);
    return font;
}

// Takes ownership of the new font and deletes the old one, which may be null. The old font must
// not be selected into a DC at that moment, which is why the drawing code puts the previous font
// back each time.
void Replace(CFont*& font, CFont* made)
{
    delete font;
    font = made;
}

// The text drawn with a halo: copies in the halo colour round the anchor, then the text itself.
void DrawTextWithHalo(CDC* dc, const CString& text, int x, int y, double degrees, int thickness,
                      COLORREF halo, COLORREF color)
{
    const COLORREF previous = dc->SetTextColor(halo);
    // A thickness of 4 gives 3 rows of 4 copies, with x offsets from -1 to 2 and y offsets from -1
    // to 1. The real text must come last, or the copies would cover it.
    for (int row = 0; row < thickness - 1; ++row)
        for (int i = 0; i < thickness; ++i)
            DrawRotatedText(dc, text, x - thickness / 2 + 1 + i, y - thickness / 4 + row, degrees, nullptr,
                            0);
    dc->SetTextColor(color);
    DrawRotatedText(dc, text, x, y, degrees, nullptr, 0);
    dc->SetTextColor(previous);
}

} // namespace

// Angles are in radians, counterclockwise from the right-hand end. Sine is subtracted because y
// grows downward: in a rectangle from 0,0 to 100,100 the angle pi/2 gives the top point 50,0. The
// 0.5 rounds to the nearest pixel.
POINT PointOnEllipse(double angle, const RECT& r)
{
    const double w = r.right - r.left, h = r.bottom - r.top;
    return POINT{static_cast<int>(std::cos(angle) * w / 2 + w / 2 + r.left + 0.5),
                 static_cast<int>(h / 2 - std::sin(angle) * h / 2 + r.top + 0.5)};
}

// Rows are h + 4 pixels apart. With h = 16, row 2 starts 40 pixels below the box top, its swatch
// is a 16 pixel square inset by 5, and the label cell begins 26 pixels from the left edge. A null
// pointer skips that rectangle.
void stPieLegendLayout::GetRow(int row, RECT* swatch, RECT* label, RECT* value) const
{
    const int L = box.left, T = box.top + row * (h + 4);
    if (swatch) *swatch = RECT{L + 5, T + 5, L + 5 + h, T + 5 + h};
    const RECT cell{L + h + 10, T + 5, L + h + 10 + h + W + 7, T + 5 + h + 4};
    if (label) *label = cell;
    if (value) *value = RECT{cell.right - 5, cell.top, cell.right - 5 + V, cell.bottom};
}

CPieChartWnd::CPieChartWnd() : CGraphicsWnd(FALSE)
{
    m_Other.strLabel = kOtherLabel;
    m_bGradient = TRUE;
    RegisterWindowClass(nullptr, "CPieChartWnd", &g_bClassRegistered, nullptr);
}

CPieChartWnd::~CPieChartWnd()
{
    ClearSlices();
    delete m_pLabelFont;
    delete m_pBoldLabelFont;
    delete m_pTitleFont;
}

// With shareGiven equal to 1 the number is a fraction of the pie, so 0.25 prints as 25.00%;
// otherwise it is stored as a value. The window keeps ownership, and the returned pointer dies
// with ClearSlices.
stPieSlice* CPieChartWnd::AddSlice(double number, COLORREF color, const CString& label, int shareGiven)
{
    auto* slice = new stPieSlice;
    (shareGiven == 1 ? slice->dShare : slice->dValue) = number;
    slice->bShareGiven = shareGiven;
    slice->crColor = color;
    slice->strLabel = label;
    slice->nIndex = static_cast<int>(m_Slices.size());
    m_Slices.push_back(slice);
    return slice;
}

void CPieChartWnd::ClearSlices()
{
    for (stPieSlice* slice : m_Slices)
        delete slice;
    m_Slices.clear();
}

// Sorts by nIndex, which AddSlice sets to the slice's position in the list; slices with equal
// indices keep their current order.
void CPieChartWnd::SortSlices()
{
    std::stable_sort(m_Slices.begin(), m_Slices.end(),
                     [](const stPieSlice* a, const stPieSlice* b) { return a->nIndex < b->nIndex; });
}

// A zero total sets every share to 0 instead of dividing by it.
void CPieChartWnd::SharesFromValues()
{
    const double total = GetTotalValue();
    for (stPieSlice* slice : m_Slices)
        slice->dShare = total == 0 ? 0.0 : slice->dValue / total;
}

// Needs no zero check: GetTotalShare returns 1 when existing shares add up to 0, so they stay 0,
// and an empty list never reaches the division.
void CPieChartWnd::NormalizeShares()
{
    const double total = GetTotalShare();
    for (stPieSlice* slice : m_Slices)
        slice->dShare /= total;
}

double CPieChartWnd::GetTotalShare() const
{
    double sum = 0;
    for (const stPieSlice* slice : m_Slices)
        sum += slice->dShare;
    return sum == 0 && !m_Slices.empty() ? 1.0 : sum;
}

double CPieChartWnd::GetTotalValue() const
{
    double sum = 0;
    for (const stPieSlice* slice : m_Slices)
        sum += slice->dValue;
    return sum;
}

void CPieChartWnd::SetLabelFonts(int height, int weight, LPCSTR face)
{
    Replace(m_pLabelFont, MakeFont(height, weight, face));
    // The bold companion is 200 heavier, so a weight of 400 gives 600. Slice labels use it, the
    // legend the lighter one.
    Replace(m_pBoldLabelFont, MakeFont(height, weight + 200, face));
}

void CPieChartWnd::SetTitleFont(int height, int weight, LPCSTR face)
{
    Replace(m_pTitleFont, MakeFont(height, weight, face));
}

// Flag 16 shrinks the rectangle to the ring on which labels sit; flag 1 leaves the margin into
// which exploded slices move; 0 gives the full area.
RECT CPieChartWnd::GetPieRect(int flags) const
{
    RECT r{0, 0, m_nPieWidth, m_bLegendBeside ? m_nPieWidth : m_nPieHeight};
    if (flags & 16)
        Deflate(r, static_cast<int>(Width(r) * kLabelRing), static_cast<int>(Height(r) * kLabelRing));
    if ((flags & 1) && m_bExploded)
        Deflate(r, static_cast<int>(Width(r) * m_dMargin), static_cast<int>(Height(r) * m_dMargin));
    // The tilted pie is flattened equally from top and bottom. A 200 by 200 square should become
    // 115.4 high, so 42 pixels go from each side and 116 remain.
    if (m_b3D) {
        const int each = static_cast<int>((Height(r) - Width(r) * k3DHeight) * 0.5 + 0.5);
        r.top += each;
        r.bottom -= each;
    }
    Offset(r, m_nPieX, m_nPieY);
    return r;
}

void CPieChartWnd::Layout(int titleArea, int legend)
{
    RECT client{};
    GetClientRect(&client);
    if (!m_bMemDCCreated || Width(client) != Width(m_rcClient) || Height(client) != Height(m_rcClient))
        ResizeMemoryDC(FALSE);
    // The legend is measured in the label font, so it is made first.
    if (!m_pLabelFont) SetLabelFonts(16, 400, "Arial");
    const int W = Width(client) - 10;
    const int H = Height(client) - (titleArea ? kTitleArea : 0) - 10;
    const int lw = GetLegendWidth();
    const double s0 = std::min(W, H);
    // The tenth of s0 reserves the gap that LayoutLegend puts between pie and legend. For a 400 by
    // 300 client with title and a legend 100 wide, W is 390 and H is 250, so the size is min(250,
    // 390 - 125) = 250, and a centred start is x = 12. The size can go below 1 in a narrow window;
    // Redraw then skips the pie.
    const int size = std::min(H, W - static_cast<int>(lw + 0.1 * s0));
    m_nPieX = legend ? static_cast<int>(std::max(5.0, (Width(client) - size - lw - 0.1 * s0) / 2)) : 5;
    m_nPieY = 5 + (titleArea ? kTitleArea : 0);
    m_nPieWidth = m_nPieHeight = size;
}

// DT_CALCRECT only measures and draws nothing. Without a memory DC the result is 0 by 0.
SIZE CPieChartWnd::MeasureLabel(const CString& text)
{
    if (!m_MemDC.GetSafeHdc()) return SIZE{0, 0};
    CFont* old = m_pLabelFont ? m_MemDC.SelectObject(m_pLabelFont) : nullptr;
    RECT r{0, 0, 0, 0};
    m_MemDC.DrawText(text, &r, DT_CALCRECT | DT_EXPANDTABS);
    if (old) m_MemDC.SelectObject(old);
    return SIZE{Width(r), Height(r)};
}

CString CPieChartWnd::ValueText(const stPieSlice& slice) const
{
    CString text;
    if (slice.bShareGiven) {
        text.Format("%0.2f%%", slice.dShare * 100);
    } else if (m_bThousands) {
        // Reads the digit after "%0.", so "%0.3f" gives 3 decimals; a format without that pattern
        // gives 2. The clamp keeps a character that is not a digit within 0 to 9.
        const int at = m_strValueFormat.Find("%0.");
        const int decimals =
            at >= 0 && at + 3 < m_strValueFormat.GetLength() ? m_strValueFormat[at + 3] - '0' : 2;
        text = FormatDoubleWithCommas(slice.dValue, std::clamp(decimals, 0, 9), FALSE);
    } else {
        text.Format(m_strValueFormat, slice.dValue);
    }
    return text;
}

int CPieChartWnd::GetLegendWidth()
{
    int h = 0, W = 0;
    BOOL anyValue = FALSE;
    auto take = [&](const CString& label) {
        const SIZE s = MeasureLabel(label);
        h = std::max<int>(h, s.cy);
        W = std::max<int>(W, s.cx);
    };
    // m_nOtherStart still holds the last Redraw's result and may exceed the count once slices have
    // been cleared; the minimum keeps the loop inside the list.
    const int shown = m_nOtherStart >= 0 ? std::min<int>(m_nOtherStart, static_cast<int>(m_Slices.size()))
                                         : static_cast<int>(m_Slices.size());
    for (int i = 0; i < shown; ++i) {
        take(m_Slices[i]->strLabel);
        anyValue |= m_Slices[i]->bShowValue ? TRUE : FALSE;
    }
    if (m_nOtherStart >= 0) take(m_Other.strLabel);
    int width = 2 * h + W + 14;
    if (anyValue) width += MeasureLabel(kWidestShare).cx + 5;
    return width;
}

// The box covers only the named rows; the row for the grouped slice is added by DrawLegend. Five
// rows with h = 16 give a height of 5 * 20 + 5 = 105.
stPieLegendLayout CPieChartWnd::LayoutLegend()
{
    stPieLegendLayout l;
    const int shown = m_nOtherStart >= 0 ? std::min<int>(m_nOtherStart, static_cast<int>(m_Slices.size()))
                                         : static_cast<int>(m_Slices.size());
    for (int i = 0; i < shown; ++i) {
        const SIZE s = MeasureLabel(m_Slices[i]->strLabel);
        l.h = std::max<int>(l.h, s.cy);
        l.W = std::max<int>(l.W, s.cx);
        l.bAnyValue |= m_Slices[i]->bShowValue ? TRUE : FALSE;
    }
    l.V = MeasureLabel(kWidestShare).cx;
    for (const stPieSlice* slice : m_Slices)
        l.V = std::max<int>(l.V, MeasureLabel(slice->bShowValue ? ValueText(*slice) : slice->strLabel).cx);
    l.nRows = shown;
    const int width = 2 * l.h + l.W + 14 + (l.bAnyValue ? l.V + 5 : 0);
    const int height = (l.h + 4) * l.nRows + 5;
    const int P = m_bLegendBeside ? m_nPieWidth : m_nPieHeight;
    l.box.left = m_nPieX + static_cast<int>(1.1 * m_nPieWidth);
    l.box.top = m_nPieY + (P - l.h * l.nRows) / 2;
    l.box.right = l.box.left + width;
    l.box.bottom = l.box.top + height;
    return l;
}

// Only the sums are renewed; the label set in the constructor stays. With rows = 0 every slice
// goes into the group.
void CPieChartWnd::BuildOtherSlice(int rows)
{
    m_Other.dShare = m_Other.dValue = 0;
    for (size_t i = static_cast<size_t>(rows); i < m_Slices.size(); ++i) {
        m_Other.dShare += m_Slices[i]->dShare;
        m_Other.dValue += m_Slices[i]->dValue;
    }
}

// The pointers are borrowed: the last one may point at the member m_Other, so callers must not
// delete them. Redraw keeps m_nOtherStart below the slice count, which keeps the copied range
// valid.
std::vector<stPieSlice*> CPieChartWnd::DrawnSlices()
{
    if (m_nOtherStart < 0) return m_Slices;
    std::vector<stPieSlice*> drawn(m_Slices.begin(), m_Slices.begin() + m_nOtherStart);
    drawn.push_back(&m_Other);
    return drawn;
}

void CPieChartWnd::Redraw()
{
    if (!m_MemDC.GetSafeHdc()) return;
    m_dTotalValue = GetTotalValue();
    if (m_dTotalValue == 1.0) SharesFromValues();
    m_dTotalShare = GetTotalShare();

    // Must be reset before LayoutLegend, which would otherwise measure only the rows kept by the
    // previous redraw.
    m_nOtherStart = -1;
    if (m_bGroupSmall) {
        const int avail = Height(GetPieRect(1)) + (m_b3D ? m_n3DDepth : 0);
        const stPieLegendLayout all = LayoutLegend();
        if (Height(all.box) > avail && all.h + 4 > 0) {
            // With 100 pixels available and h = 16, rows is 5. Six slices need 125 pixels, so the
            // sixth is grouped; five need 105, which is also too much, but none would be left to
            // group, so the next test leaves them as they are.
            const int rows = std::max(0, avail / (all.h + 4));
            if (rows < static_cast<int>(m_Slices.size())) {
                m_nOtherStart = rows;
                BuildOtherSlice(rows);
            }
        }
    }

    PaintBackground(FALSE);
    // A window narrower than the legend leaves no room for the pie.
    const bool pie = m_nPieWidth >= 1 && (m_bLegendBeside || m_nPieHeight >= 1);
    if (pie && !m_b3D) {
        DrawSlices();
    } else if (pie) {
        const int y = m_nPieY;
        // Layers are drawn from the lowest up, one pixel apart, so each covers the one beneath.
        // The first and last passes draw filled slices, those between only darkened outlines that
        // form the side. GetPieRect reads m_nPieY, so changing it moves the whole pie.
        m_nPieY += m_n3DDepth;
        for (int pass = 0; pass < m_n3DDepth; ++pass) {
            m_bLayer = pass != 0 && pass != m_n3DDepth - 1;
            DrawSlices();
            --m_nPieY;
        }
        m_bLayer = 0;
        m_nPieY = y;
    }
    if (m_bShowLegend) DrawLegend();
    // In 3D the labels wait until all layers are drawn, or the later layers would paint over them.
    if (pie && m_b3D && m_bShowLabels)
        for (const stPieSlice* slice : DrawnSlices())
            DrawSliceLabel(*slice);
    DrawTitle();
    Invalidate(TRUE);
    UpdateWindow();
}

// Each slice starts where the previous one ended: shares of 0.25 and 0.75 from angle 0 span 0 to
// pi/2 and pi/2 to 2 pi. Shares are used as they are, so a sum below 1 leaves a gap.
void CPieChartWnd::DrawSlices()
{
    const RECT rect = GetPieRect(1);
    double a = m_dStartAngle;
    for (stPieSlice* slice : DrawnSlices()) {
        const double end = a + 2 * kPi * slice->dShare;
        slice->dStartAngle = a;
        slice->dEndAngle = end;
        DrawSlice(*slice, rect, PointOnEllipse(a, rect), PointOnEllipse(end, rect));
        a = end;
    }
}

void CPieChartWnd::DrawSlice(stPieSlice& slice, RECT rect, POINT from, POINT to)
{
    // Equal ends draw a whole ellipse: right for a full pie, wrong for an empty or tiny slice.
    if (from.x == to.x && from.y == to.y && slice.dShare < 0.5) return;
    if (m_bExploded) {
        // The slice moves along its middle angle from the shrunken ellipse out to the full one.
        // With a width of 200 and a margin of 0.1, a slice centred on angle 0 moves 20 pixels
        // right. rect is a copy, so the other slices are not shifted.
        const double m = (slice.dStartAngle + slice.dEndAngle) / 2;
        const POINT out = PointOnEllipse(m, GetPieRect(0)), in = PointOnEllipse(m, rect);
        const int dx = out.x - in.x, dy = out.y - in.y;
        Offset(rect, dx, dy);
        from = POINT{from.x + dx, from.y + dy};
        to = POINT{to.x + dx, to.y + dy};
    }
    CDC& dc = m_MemDC;
    CPen pen(PS_SOLID, std::max(1, m_nOutlineWidth),
             m_bLayer ? BlendColors(slice.crColor, RGB(0, 0, 0), kSideBlend) : m_crEdge);
    CBrush brush(slice.crColor);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    if (m_bLayer) {
        const POINT c{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        dc.SetPixel(from, m_crEdge);
        dc.SetPixel(to, m_crEdge);
        dc.Arc(rect.left, rect.top, rect.right, rect.bottom, from.x, from.y, to.x, to.y);
        dc.MoveTo(c);
        dc.LineTo(from);
        dc.MoveTo(c);
        dc.LineTo(to);
        // Set after both radii, since each line starts at the centre and would paint over this
        // pixel.
        dc.SetPixel(c, m_crEdge);
    } else {
        dc.Pie(rect.left, rect.top, rect.right, rect.bottom, from.x, from.y, to.x, to.y);
    }
    // The pen and brush are destroyed at the end of this function, so they must be out of the DC
    // by then.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    if (!m_b3D && m_bShowLabels) DrawSliceLabel(slice);
}

// Tilts the label a little to suit the flattened ellipse: nothing at the top or bottom point,
// growing to 3 degrees less at centre height in the upper half and 5 more in the lower. With the
// top at 100, the centre at 150 and the anchor at 125, the angle drops by 1.5 degrees. The result
// only turns the text; the anchor stays put.
double CPieChartWnd::Correct3DLabelAngle(double angle, const RECT& rect, POINT anchor) const
{
    const int q = static_cast<int>((angle - 2 * kPi * static_cast<int>(angle / (2 * kPi))) / (kPi / 2));
    const bool upper = q == 0 || q == 1;
    const POINT p = PointOnEllipse(upper ? kPi / 2 : 3 * kPi / 2, rect);
    const int c = static_cast<int>(rect.top + Height(rect) / 2.0 + 0.5);
    // An ellipse too flat to separate centre and edge would divide by zero, so it gets no
    // correction.
    double t = c == p.y ? 0.0 : static_cast<double>(anchor.y - p.y) / (c - p.y) * (upper ? 3 : 5);
    if (upper) t = -t;
    return angle + t * kPi / 180;
}

void CPieChartWnd::DrawSliceLabel(const stPieSlice& slice)
{
    if (!m_pBoldLabelFont) return;
    CString text;
    text.Format("%0.2f%%", slice.dShare * 100);
    const double m = (slice.dStartAngle + slice.dEndAngle) / 2;
    RECT ring = GetPieRect(16);
    const POINT anchor = PointOnEllipse(m, ring);
    const double angle = m_b3D ? Correct3DLabelAngle(m, ring, anchor) : m;
    // The room for the text is judged on a smaller ring, as the straight distance between the
    // slice's two ends; if the text is wider, the label is left out.
    Deflate(ring, Width(ring) / 7, Height(ring) / 7);
    const POINT a = PointOnEllipse(slice.dStartAngle, ring), b = PointOnEllipse(slice.dEndAngle, ring);
    const int chord = static_cast<int>(std::hypot(a.x - b.x, a.y - b.y));
    if (chord < m_MemDC.GetTextExtent(text).cx) return;

    int d = static_cast<int>(angle * 180 / kPi);
    // Text on the left half would stand upside down, so it is turned by 180: 120 becomes 300, and
    // 180 becomes 360 and then 0. The next line also brings negative angles into range, so -30
    // becomes 330.
    if (d - 90 >= 0 && d - 90 <= 180) d += 180;
    d = ((d % 360) + 360) % 360;
    LOGFONT lf{};
    m_pBoldLabelFont->GetLogFont(&lf);
    // LOGFONT angles are in tenths of a degree.
    lf.lfEscapement = lf.lfOrientation = 10 * d;
    CFont rotated;
    rotated.CreateFontIndirect(&lf);
    CFont* old = m_MemDC.SelectObject(&rotated);
    DrawTextWithHalo(&m_MemDC, text, anchor.x, anchor.y, d, kHaloThickness, RGB(0, 0, 0), RGB(255, 255, 255));
    // The rotated font is local and must leave the DC before it is destroyed.
    m_MemDC.SelectObject(old);
}

void CPieChartWnd::DrawLegend()
{
    const stPieLegendLayout l = LayoutLegend();
    RECT box = l.box;
    // LayoutLegend counted only the named slices, so the box grows by one row for the grouped one.
    if (m_nOtherStart >= 0) box.bottom += l.h + 4;
    CDC& dc = m_MemDC;
    dc.FillSolidRect(&box, m_crLegendBack);
    dc.DrawEdge(&box, EDGE_RAISED, BF_RECT);
    CFont* oldFont = m_pLabelFont ? dc.SelectObject(m_pLabelFont) : nullptr;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc.SetTextColor(m_crLegendText);
    CBrush black(RGB(0, 0, 0));
    // The same list the pie was drawn from, so row i has the colour and value of drawn slice i,
    // with the grouped slice last.
    const std::vector<stPieSlice*> rows = DrawnSlices();
    for (size_t i = 0; i < rows.size(); ++i) {
        const stPieSlice& slice = *rows[i];
        RECT swatch, label, value;
        l.GetRow(static_cast<int>(i), &swatch, &label, &value);
        dc.FillSolidRect(&swatch, slice.crColor);
        if (Width(swatch) < kSunkenSwatch)
            dc.FrameRect(&swatch, &black);
        else
            dc.DrawEdge(&swatch, EDGE_SUNKEN, BF_RECT);
        dc.DrawText(slice.strLabel, &label, DT_EXPANDTABS);
        if (slice.bShowValue) dc.DrawText(ValueText(slice), &value, DT_EXPANDTABS | DT_RIGHT);
    }
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
    if (oldFont) dc.SelectObject(oldFont);
}

void CPieChartWnd::DrawTitle()
{
    if (!m_pTitleFont) SetTitleFont(18, 700, "Arial");
    if (m_strTitle.IsEmpty()) return;
    RECT r{};
    GetClientRect(&r);
    // The text starts 15 pixels down, within the 40 that Layout keeps free above the pie when
    // asked for a title area.
    r.top += kTitleOffset;
    CDC& dc = m_MemDC;
    CFont* oldFont = dc.SelectObject(m_pTitleFont);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc.SetTextColor(m_crTitle);
    dc.DrawText(m_strTitle, &r, DT_CENTER);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldFont);
}
