#include "platform/gui/OleControlTypes.h"

#include "platform/gui/DialogStyles.h"
#include "platform/gui/SystemMetrics.h"

HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE, COLORREF* out)
{
    COLORREF c = color & 0x00FFFFFFu;
    switch (color >> 24) {
    case 0x00: // RGB
    case 0x01: // palette index, at true colour its RGB
    case 0x02: // palette-relative RGB
        break;
    case 0x80:
        if ((color & 0x00FFFF00u) != 0 || (color & 0xFFu) > COLOR_MENUBAR) return E_INVALIDARG;
        c = GetSysColor(static_cast<int>(color & 0xFFu));
        break;
    default: return E_INVALIDARG;
    }
    if (out) *out = c;
    return S_OK;
}

SIZE QxPixelsToHimetric(SIZE pixels)
{
    return SIZE{MulDiv(pixels.cx, HIMETRIC_PER_INCH, 96), MulDiv(pixels.cy, HIMETRIC_PER_INCH, 96)};
}

SIZE QxHimetricToPixels(SIZE himetric)
{
    return SIZE{MulDiv(himetric.cx, 96, HIMETRIC_PER_INCH), MulDiv(himetric.cy, 96, HIMETRIC_PER_INCH)};
}
