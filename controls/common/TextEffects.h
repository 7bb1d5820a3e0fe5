// The text outline and shadow of the captions.
#pragma once

#include "platform/gui/DC.h"

// The shadow flags of a control's shadow direction (upper right, upper left, lower right, lower
// left: 0 to 3); 0, which draws nothing, for any other value.
UINT ShadowDirectionFlags(LONG direction);

// The text drawn round its place in the outline colour, width pixels out; not the text itself.
void DrawControlTextOutline(CDC* dc, const CString& text, const RECT& rect, int width, COLORREF color,
                            UINT format);
// The text in color, with shadow first drawn one pixel down and to the right in shadowColor.
void DrawShadowedText(CDC* dc, const CString& text, const RECT& rect, UINT format, COLORREF color,
                      bool shadow, COLORREF shadowColor);

// The text drawn once per step 1 .. steps in the shadow colour, one pixel further each time in the
// direction; not the text itself.
void DrawControlTextShadow(CDC* dc, const CString& text, const RECT& rect, int steps, COLORREF color,
                           LONG direction, UINT format);
