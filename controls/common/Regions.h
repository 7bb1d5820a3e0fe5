// Regions for clipping the controls' drawing. Clip regions are in device units, so on a printer
// the corner points are converted from logical units first.
#pragma once

#include "platform/gui/DC.h"

BOOL CreateRectRegion(CDC* dc, CRgn* rgn, int left, int top, int right, int bottom);
BOOL CreateRectRegion(CDC* dc, CRgn* rgn, const RECT& rect);
// Sets an existing region to the rectangle (creates it when it is empty).
BOOL SetRectRegion(CDC* dc, CRgn* rgn, const RECT& rect);
BOOL CreateRoundRectRegion(CDC* dc, CRgn* rgn, const RECT& rect, int cornerWidth, int cornerHeight);
BOOL CreateEllipticRegion(CDC* dc, CRgn* rgn, const RECT& rect);
// Alternate fill mode.
BOOL CreatePolygonRegion(CDC* dc, CRgn* rgn, const POINT* points, int count);
