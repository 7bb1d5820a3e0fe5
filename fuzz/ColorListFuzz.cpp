// A control's colour set fed the colour and position lists that automation callers and persisted
// dialog data hand it: both texts parsed into the set, written back and read again, and the
// colours at positions across the set's range.
#include <cmath>
#include <cstdint>
#include <string>

#include "controls/common/ColorInfo.h"
#include "controls/common/ColorList.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const std::string colors(input.Piece(4096));
    const std::string positions(input.Rest());
    CColorInfo set(0);
    set.SetColorsFromText(colors.c_str());
    set.SetPositionsFromText(positions.c_str());
    if (set.m_nCount < 0 || set.m_colors.size() < static_cast<size_t>(set.m_nCount)) __builtin_trap();

    // What the set writes it reads back unchanged.
    const CString text = set.GetColorsText();
    COLORREF* back = set.m_nCount ? new COLORREF[static_cast<size_t>(set.m_nCount)] : nullptr;
    const int n = ParseColorList(text, back, set.m_nCount);
    if (n != set.m_nCount) __builtin_trap();
    for (int i = 0; i < n; ++i)
        if (back[i] != set.m_colors[i]) __builtin_trap();
    delete[] back;
    (void)set.GetPositionsText();

    set.SetShowColors(TRUE);
    CShapePainter painter;
    set.LoadPainter(painter);
    for (int step = -1; step <= 11; ++step) {
        const COLORREF c = painter.GetColorAtPos(step, 0, 10);
        if (set.m_nCount > 0 && (c >> 24) != 0) __builtin_trap(); // a blend of colours of the set
    }
    return 0;
}
