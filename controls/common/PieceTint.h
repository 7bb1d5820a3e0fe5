// The tint of a control's bitmap pieces: a piece drawn in greys takes color as its base, its
// dark and light ends both white.
#pragma once

#include "uilib/Dib.h"

namespace qxctl {

// Nothing for a missing piece or one without a bitmap.
inline void TintPiece(CQXBitmap* b, COLORREF color)
{
    if (!b || !b->GetSafeHandle()) return;
    stColorMap map;
    map.BaseColor = color;
    map.DarkColor = RGB(255, 255, 255);
    map.LightColor = RGB(255, 255, 255);
    b->Colorize(map);
}

} // namespace qxctl
