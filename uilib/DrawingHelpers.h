// Drawing helpers of every custom-drawn window. Each restores the pens, colours, background modes
// and clip regions it changes.
#pragma once

#include "platform/gui/DC.h"
#include "uilib/GraphFrame.h"

void DrawLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color, int penStyle, int penWidth);
// Eight times width copies ringing the text's own place at distance width; the caller draws the
// text itself afterwards.
void DrawTextOutline(CDC* dc, const CString& text, RECT rect, int width, COLORREF color, UINT format);
// Copies stepping one pixel each in the direction the flags choose: 1|2 or 16 up-left, 1|8 or 32
// up-right, 4|2 or 64 down-left, 4|8 or 128 down-right.
void DrawTextShadow(CDC* dc, const CString& text, RECT rect, int depth, COLORREF color, UINT direction,
                    UINT format);
// mode GRADIENT_FILL_RECT_H or GRADIENT_FILL_RECT_V.
void FillGradientRect(CDC* dc, const RECT& rect, COLORREF from, COLORREF to, ULONG mode);
void FillGradientTriangle(CDC* dc, const POINT points[3], COLORREF first, COLORREF others);
// A frame `width` pixels wide on the inside of the rectangle, right and bottom edges included;
// styled pens meet on the diagonals.
void DrawBorder(CDC* dc, RECT rect, int penStyle, COLORREF color, int width);
// The text's box centred on (x, y), with the selected font rotated by the same angle.
void DrawRotatedText(CDC* dc, const CString& text, int x, int y, double degrees, const RECT* clip,
                     UINT options);
// A DC compatible with the reference (or the screen) holding a new bitmap of the size in *bitmap,
// which must be empty. Answers the bitmap the DC held before, or null on failure.
CBitmap* CreateMemoryDC(CDC* dc, CDC* reference, CBitmap** bitmap, int width, int height);

void DrawChartFrame(CDC* dc, stGraphFrame& frame);
void DrawGraphXAxis(CDC* dc, int left, int top, int right, int bottom, stGraphAxis& axis);
void DrawGraphYAxis(CDC* dc, int left, int top, int right, int bottom, stGraphAxis& axis);
