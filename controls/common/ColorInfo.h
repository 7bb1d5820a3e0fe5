// One coloured area of a control: a single colour, or a list of colours with positions and a
// direction, shown as properties, persisted as text and filled through its shape painter.
#pragma once

#include <vector>

#include "controls/common/ShapePainter.h"
#include "platform/core/String.h"

class CColorInfo {
public:
    explicit CColorInfo(COLORREF color);
    CColorInfo(const CColorInfo&) = delete;
    CColorInfo& operator=(const CColorInfo&) = delete;

    // Each stores the value and answers whether it changed (the control updates only then).
    bool SetShowColors(BOOL show);
    bool SetColor(COLORREF color);
    bool SetDirection(LONG direction);

    // An empty text or ";" empties the set (the arrays stay); otherwise the arrays take the
    // number of entries (new positions unset) and the colours are read into them.
    void SetColorsFromText(const char* text);
    // An empty text or ";" unsets every position; otherwise the arrays grow to the number of
    // entries when it is larger (new colours black) and the positions are read, never shrinking.
    void SetPositionsFromText(const char* text);
    // The set-all method: show flag, both arrays resized to count, colours and positions copied
    // where given. A negative count is refused with E_INVALIDARG and changes nothing.
    HRESULT SetAll(BOOL show, const OLE_COLOR* colors, const double* positions, SHORT count);

    CString GetColorsText() const;
    CString GetPositionsText() const;

    // Puts the set into painter: the colours only when shown, the positions only when none is
    // negative; the single colour becomes the fill colour either way.
    void LoadPainter(CShapePainter& painter) const;
    // Fills rect: the gradient when the colours are shown, else the single colour.
    void Fill(CDC* dc, const RECT& rect);
    // The failure state of a load: colours off, the default colour, direction 0, no arrays.
    void ResetToDefault();

    BOOL m_bShowColors = FALSE;
    COLORREF m_crColor;
    COLORREF m_crDefault;
    std::vector<COLORREF> m_colors;
    std::vector<double> m_positions; // -1: unset
    int m_nCount = 0;
    eQXColorDirection m_eDirection = QXCOLORDIRECTION_LEFTTORIGHT;
    CShapePainter m_painter;

private:
    // Resizes both arrays; false (and nothing changed) when memory runs out.
    bool Resize(int count);
    bool HasUnsetPosition() const;
};
