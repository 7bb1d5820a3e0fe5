/*
 * Keeps a colour list and its positions in two vectors of equal length, of which the first
 * m_nCount entries count. Text is converted by the ColorList functions after Resize has made room,
 * and LoadPainter lends the vectors to a painter without copying them. m_nCount may be smaller
 * than the vectors but must never exceed them, since the loops and parsers rely on it as their
 * bound.
 */
#include "controls/common/ColorInfo.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "controls/common/ColorList.h"

namespace {

bool IsClearingText(const char* text)
{
    // A lone ";" holds no entries, so the position parser would store nothing and leave the old
    // positions standing.
    return !text || !*text || strcmp(text, ";") == 0;
}

} // namespace

CColorInfo::CColorInfo(COLORREF color) : m_crColor(color), m_crDefault(color) {}

bool CColorInfo::SetShowColors(BOOL show)
{
    if (m_bShowColors == show) return false;
    m_bShowColors = show;
    return true;
}

bool CColorInfo::SetColor(COLORREF color)
{
    if (m_crColor == color) return false;
    m_crColor = color;
    return true;
}

bool CColorInfo::SetDirection(LONG direction)
{
    if (m_eDirection == direction) return false;
    m_eDirection = static_cast<eQXColorDirection>(direction);
    return true;
}

// Builds both new vectors first and swaps them in only when both exist, so running out of memory
// leaves the old set intact. Growing from 2 to 4 keeps two entries and adds two black ones at -1.
bool CColorInfo::Resize(int count)
{
    // A negative count would turn into a huge size in the casts below.
    if (count < 0) return false;
    try {
        std::vector<COLORREF> colors(m_colors.begin(),
                                     m_colors.begin() + std::min<size_t>(m_colors.size(), count));
        std::vector<double> positions(m_positions.begin(),
                                      m_positions.begin() + std::min<size_t>(m_positions.size(), count));
        colors.resize(static_cast<size_t>(count), 0);
        positions.resize(static_cast<size_t>(count), -1.0);
        m_colors.swap(colors);
        m_positions.swap(positions);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_nCount = count;
    return true;
}

void CColorInfo::SetColorsFromText(const char* text)
{
    if (IsClearingText(text)) {
        m_nCount = 0;
        return;
    }
    if (!Resize(CountListEntries(text))) return;
    ParseColorList(text, m_colors.data(), m_nCount);
}

void CColorInfo::SetPositionsFromText(const char* text)
{
    if (IsClearingText(text)) {
        std::fill(m_positions.begin(), m_positions.begin() + m_nCount, -1.0);
        return;
    }
    const int entries = CountListEntries(text);
    // Fewer entries than colours do not shrink the set: with three colours, "0;1" replaces two
    // positions and the third keeps its value.
    if (entries > m_nCount && !Resize(entries)) return;
    ParsePositionList(text, m_positions.data(), m_nCount);
}

HRESULT CColorInfo::SetAll(BOOL show, const OLE_COLOR* colors, const double* positions, SHORT count)
{
    if (count < 0) return E_INVALIDARG;
    // Resizing comes before any assignment, so a failure leaves the show flag unchanged as well.
    if (!Resize(count)) return E_OUTOFMEMORY;
    m_bShowColors = show;
    if (colors) std::copy(colors, colors + count, m_colors.begin());
    if (positions) std::copy(positions, positions + count, m_positions.begin());
    return S_OK;
}

CString CColorInfo::GetColorsText() const
{
    return FormatColorList(m_colors.data(), m_nCount);
}

CString CColorInfo::GetPositionsText() const
{
    return FormatPositionList(m_positions.data(), m_nCount);
}

bool CColorInfo::HasUnsetPosition() const
{
    return std::any_of(m_positions.begin(), m_positions.begin() + m_nCount, [](double p) { return p < 0; });
}

// The painter borrows pointers into the vectors, which the next resize or reset invalidates.
// Positions are passed all or none: 0, -1, 1 gives a null pointer.
void CColorInfo::LoadPainter(CShapePainter& painter) const
{
    const bool shown = m_bShowColors && m_nCount > 0;
    painter.m_pColors = shown ? m_colors.data() : nullptr;
    painter.m_nCount = shown ? m_nCount : 0;
    painter.m_pPositions = shown && !HasUnsetPosition() ? m_positions.data() : nullptr;
    painter.m_eDirection = m_eDirection;
    painter.m_crFill = m_crColor;
}

void CColorInfo::Fill(CDC* dc, const RECT& rect)
{
    m_painter.m_pDC = dc;
    m_painter.m_rect = rect;
    LoadPainter(m_painter);
    m_painter.FillGradient();
    // The borrowed pointers are taken back, because m_painter outlives this call and the vectors
    // may be reallocated.
    m_painter.m_pColors = nullptr;
    m_painter.m_pPositions = nullptr;
    m_painter.m_nCount = 0;
}

void CColorInfo::ResetToDefault()
{
    m_bShowColors = FALSE;
    m_crColor = m_crDefault;
    m_eDirection = QXCOLORDIRECTION_LEFTTORIGHT;
    m_colors.clear();
    // clear() alone keeps the allocated memory.
    m_colors.shrink_to_fit();
    m_positions.clear();
    m_positions.shrink_to_fit();
    m_nCount = 0;
}
