// What the button's tests share: a button that loads synthetic face templates, and the templates.
#pragma once

#include <functional>

#include "controls/button/QXButtonCtrl.h"

namespace qxtest {

// A template 2h + 4 wide (or width wide) in flat grey, white where outside(x, y) says so.
inline HBITMAP MakeFaceTemplate(int h, BYTE grey, std::function<bool(int, int)> outside = {}, int width = 0)
{
    const int w = width ? width : 2 * h + 4;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetPixel(dc, x, y, outside && outside(x, y) ? RGB(255, 255, 255) : RGB(grey, grey, grey));
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

// White only at the two points the caps take their transparent colour from.
inline std::function<bool(int, int)> KeyPointsOnly(int h)
{
    return [h](int x, int y) { return (x == 0 && y == 0) || (x == 2 * h + 3 && y == h - 1); };
}

class CTestButton : public qxctl::CQXButtonCtrl {
public:
    // The templates every test button loads (id -> bitmap); null fails the load.
    static inline std::function<HBITMAP(UINT)> s_source;

    using CQXButtonCtrl::LoadFaceTemplate;
    using CQXButtonCtrl::m_bHover;
    using CQXButtonCtrl::m_bPressed;
    using CQXButtonCtrl::m_left;

    HBITMAP LoadTemplateBitmap(UINT id) override { return s_source ? s_source(id) : nullptr; }
};

} // namespace qxtest
