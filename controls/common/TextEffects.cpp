/*
 * Draws the outline and shadow of caption text, checking the arguments and turning a shadow
 * direction into flags before handing over to the drawing helpers.
 */
#include "controls/common/TextEffects.h"

#include "uilib/DrawingHelpers.h"

UINT ShadowDirectionFlags(LONG direction)
{
    // Indexed by direction, so the order matters: direction 2 gives 0x80.
    static constexpr UINT kFlags[] = {0x20, 0x10, 0x80, 0x40};
    return direction >= 0 && direction < 4 ? kFlags[direction] : 0;
}

void DrawControlTextOutline(CDC* dc, const CString& text, const RECT& rect, int width, COLORREF color,
                            UINT format)
{
    if (!dc || width < 1) return;
    DrawTextOutline(dc, text, rect, width, color, format);
}

void DrawShadowedText(CDC* dc, const CString& text, const RECT& rect, UINT format, COLORREF color,
                      bool shadow, COLORREF shadowColor)
{
    // The shadow goes first so that the text covers it where they overlap.
    if (shadow) {
        CRect s(rect);
        s.OffsetRect(1, 1);
        dc->SetTextColor(shadowColor);
        dc->DrawText(text, &s, format);
    }
    CRect r(rect);
    dc->SetTextColor(color);
    dc->DrawText(text, &r, format);
}

void DrawControlTextShadow(CDC* dc, const CString& text, const RECT& rect, int steps, COLORREF color,
                           LONG direction, UINT format)
{
    const UINT flags = ShadowDirectionFlags(direction);
    // A direction outside 0 to 3 yields no flags and ends here, before anything is drawn.
    if (!dc || steps < 1 || !flags) return;
    DrawTextShadow(dc, text, rect, steps, color, flags, format);
}
