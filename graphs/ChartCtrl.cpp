/*
 * Keeps a few series of recent values and paints them as polylines into a memory bitmap for the
 * window to show. Values enter through AddValue by line index, each CChartLine holds its own
 * sliding window of them, and Redraw paints background, grid and shown lines in that order.
 * m_Lines, m_Shown and m_nLineCount must change together, since the loops and index checks use the
 * count to reach into both vectors. Serialize writes a version, the line count and then the lines,
 * and loading redraws if the window exists.
 */
#include "graphs/ChartCtrl.h"

#include <algorithm>
#include <cmath>

#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/ArchiveTag.h"

namespace {

constexpr int kArchiveVersion = 1;
constexpr int kMinPenWidth = 1;
constexpr int kMaxPenWidth = 5;
// A stored line holds at least its version, count, colour, capacity and two range doubles.
constexpr ULONGLONG kMinLineBytes = 4 * 4 + 2 * 8;

BOOL g_bClassRegistered = FALSE;

const char kChartCtrlRecord[] = "CChartCtrl";
const char kChartLineRecord[] = "CChartLine";

// Values and ranges come from files: a point far off the chart stays within the coordinates GDI
// takes, and a value that is no number lies on the bottom edge.
constexpr double kMaxCoordinate = 1 << 27;

// A y that is not a number takes the fallback, since casting it to int is undefined in C++. Others
// are clamped first, so 1e12 becomes 134217728, which fits an int.
int ToCoordinate(double y, int fallback)
{
    if (std::isnan(y)) return fallback;
    return static_cast<int>(std::clamp(y, -kMaxCoordinate, kMaxCoordinate));
}

void CheckVersion(CArchive& ar, const char* record)
{
    int version = kArchiveVersion;
    if (ar.IsStoring()) {
        ar << version;
        return;
    }
    ar >> version;
    if (version != kArchiveVersion) ThrowBadArchiveVersion(record, TRange<int>(1, 1), version);
}

[[noreturn]] void ThrowBadLine()
{
    AfxThrowArchiveException(CArchiveException::badSchema, kChartLineRecord);
}

} // namespace

CChartLine::CChartLine(COLORREF color, double minimum, double maximum, int capacity)
    : m_crColor(color), m_Range(minimum, maximum), m_nCapacity(capacity)
{}

void CChartLine::AddValue(double value)
{
    if (m_nCapacity < 1) return;
    if (m_nCount < m_nCapacity) {
        m_Values.push_back(value);
        ++m_nCount;
        return;
    }
    // A full line shifts down by one and overwrites the last slot, so the vector does not grow:
    // capacity 3 holding 1, 2, 3 takes 4 and then holds 2, 3, 4.
    std::move(m_Values.begin() + 1, m_Values.end(), m_Values.begin());
    m_Values.back() = value;
}

void CChartLine::ClearValues()
{
    m_nCount = 0;
    std::vector<double>().swap(m_Values);
}

void CChartLine::GetDrawnRange(double* low, double* high) const
{
    // An empty line takes the fixed range too, because minmax_element would give end iterators
    // that must not be read.
    if (m_Range.m_Min != -1 || m_Range.m_Max != -1 || m_nCount < 1) {
        *low = m_Range.m_Min;
        *high = m_Range.m_Max;
        return;
    }
    const auto [lo, hi] = std::minmax_element(m_Values.begin(), m_Values.end());
    double r = *hi - *lo;
    // Equal values have no spread, so a tenth of the value stands in: all at 10 gives a pad of
    // 0.05 and a range of 9.95 to 10.05, with the line at mid height. All at 0 leaves low equal to
    // high, a case Draw tests for.
    if (r == 0) r = *lo * 0.1;
    const double pad = 0.05 * r;
    *low = *lo - pad;
    *high = *hi + pad;
}

void CChartLine::Draw(CDC* dc, const RECT& rect)
{
    if (!dc || m_nCount < 2 || m_nCapacity < 2) return;
    CPen pen(PS_SOLID, m_nPenWidth, m_crColor);
    CPen* old = dc->SelectObject(&pen);
    const double w = rect.right - rect.left;
    // The step comes from the capacity, not the count, so a line fills in from the right: width
    // 100 and capacity 5 give steps of 25, and three values fall at 50, 75 and 100 from the left
    // edge.
    const double dx = w / (m_nCapacity - 1);
    double low = 0, high = 0;
    GetDrawnRange(&low, &high);
    if (m_Points.size() < static_cast<size_t>(m_nCount)) m_Points.resize(m_nCount);
    for (int i = 0; i < m_nCount; ++i) {
        const int x = rect.left + static_cast<int>(w - (m_nCount - 1 - i) * dx);
        const int y =
            high == low
                ? rect.bottom
                : ToCoordinate((m_Values[i] - low) / (high - low) * (rect.top - rect.bottom) + rect.bottom,
                               rect.bottom);
        m_Points[i] = POINT{x, y};
    }
    dc->Polyline(m_Points.data(), m_nCount);
    // The old pen goes back before pen is destroyed, since GDI must not delete an object that is
    // still selected.
    dc->SelectObject(old);
}

void CChartLine::Serialize(CArchive& ar)
{
    CheckVersion(ar, kChartLineRecord);
    if (ar.IsStoring()) {
        const TRange<double> range(m_Range.m_Min, m_Range.m_Max);
        ar << m_nCount << static_cast<int>(m_crColor) << m_nCapacity;
        for (int i = 0; i < m_nCount; ++i)
            ar << m_Values[i];
        ar << range.m_Min << range.m_Max;
        return;
    }
    int count = 0, color = 0, capacity = 0;
    ar >> count >> color >> capacity;
    // Checked before anything is allocated: the drawing relies on count <= capacity.
    if (count < 0 || capacity < 1 || count > capacity) ThrowBadLine();
    CheckArchiveCount(ar, count, sizeof(double), kChartLineRecord);
    std::vector<double> values(count);
    for (double& v : values)
        ar >> v;
    double minimum = 0, maximum = 0;
    ar >> minimum >> maximum;
    // All reading is done by now, so an archive exception above leaves the line as it was.
    m_Values = std::move(values);
    m_nCount = count;
    m_crColor = static_cast<COLORREF>(color);
    m_nCapacity = capacity;
    std::vector<POINT>().swap(m_Points);
    m_Range.SetRange(minimum, maximum);
}

CChartCtrl::CChartCtrl() : CGraphicsWnd(TRUE)
{
    RegisterWindowClass(nullptr, kChartCtrlRecord, &g_bClassRegistered, nullptr);
}

CChartCtrl::~CChartCtrl() = default;

int CChartCtrl::AddLine(COLORREF color, double minimum, double maximum, int capacity)
{
    m_Lines.emplace_back(color, minimum, maximum, capacity);
    m_Shown.push_back(1);
    m_nLineCount = static_cast<int>(m_Lines.size());
    return m_nLineCount - 1;
}

BOOL CChartCtrl::RemoveLine(int index)
{
    if (index < 0 || index >= m_nLineCount) return FALSE;
    m_Lines.erase(m_Lines.begin() + index);
    // Both vectors lose the same position, and the lines after it move down by one index.
    m_Shown.erase(m_Shown.begin() + index);
    m_nLineCount = static_cast<int>(m_Lines.size());
    return TRUE;
}

int CChartCtrl::SetLineWidth(int width)
{
    const int previous = m_nPenWidth;
    m_nPenWidth = std::clamp(width, kMinPenWidth, kMaxPenWidth);
    for (CChartLine& line : m_Lines)
        line.m_nPenWidth = m_nPenWidth;
    return previous;
}

void CChartCtrl::ShowLine(int index, BOOL show, BOOL redraw)
{
    if (index < 0 || index >= m_nLineCount) return;
    m_Shown[index] = show;
    if (redraw) Redraw();
}

void CChartCtrl::AddValue(int index, double value)
{
    if (index < 0 || index >= m_nLineCount) return;
    m_Lines[index].AddValue(value);
}

void CChartCtrl::ClearValues(BOOL redraw)
{
    for (CChartLine& line : m_Lines)
        line.ClearValues();
    if (redraw) Redraw();
}

void CChartCtrl::Redraw()
{
    if (!m_hWnd) return;
    RECT client{};
    GetClientRect(&client);
    // A new bitmap only when there is none or the window changed size.
    if (!m_bMemDCCreated || client.right - client.left != m_rcClient.right - m_rcClient.left ||
        client.bottom - client.top != m_rcClient.bottom - m_rcClient.top)
        ResizeMemoryDC(FALSE);
    if (!m_MemDC.GetSafeHdc()) return;
    RECT rect{};
    GetScaledClientRect(&rect, TRUE, TRUE);
    PaintBackground(FALSE);
    if (m_bShowGrid) DrawGrid(&m_MemDC, rect);
    for (int i = 0; i < m_nLineCount; ++i)
        if (m_Shown[i]) m_Lines[i].Draw(&m_MemDC, rect);
    Invalidate(FALSE);
    UpdateWindow();
}

void CChartCtrl::DrawGrid(CDC* dc, const RECT& rect)
{
    CPen pen(m_nGridStyle, 1, m_crGrid);
    CPen* old = dc->SelectObject(&pen);
    // n lines cut the height into n + 1 equal bands: 200 high with 3 lines gives a spacing of 50
    // and lines at 50, 100 and 150.
    const double spacing = static_cast<double>(rect.bottom - rect.top) / (m_nGridLines + 1);
    for (int i = 1; i <= m_nGridLines; ++i) {
        const int y = rect.top + static_cast<int>(i * spacing);
        dc->MoveTo(rect.left, y);
        dc->LineTo(rect.right, y);
    }
    dc->SelectObject(old);
}

void CChartCtrl::Serialize(CArchive& ar)
{
    CheckVersion(ar, kChartCtrlRecord);
    if (ar.IsStoring()) {
        ar << m_nLineCount;
        for (CChartLine& line : m_Lines)
            line.Serialize(ar);
        return;
    }
    const int count = ReadArchiveCount(ar, kMinLineBytes, kChartCtrlRecord);
    // With an equal count the existing lines are reloaded in place and keep their m_Shown flags.
    // Otherwise new ones are made, whose arguments are placeholders that Serialize overwrites.
    if (count != m_nLineCount) {
        m_Lines.clear();
        m_Shown.clear();
        m_nLineCount = 0;
        for (int i = 0; i < count; ++i)
            AddLine(RGB(0, 0, 0), 0, 100, 75);
    }
    for (CChartLine& line : m_Lines)
        line.Serialize(ar);
    if (m_hWnd) Redraw();
}
