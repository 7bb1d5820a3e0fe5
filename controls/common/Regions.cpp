/*
 * Builds the clip regions from rectangles and point lists. The creators refuse a null region,
 * convert the corners when the device context is printing, and hand them to the region object. A
 * null dc is accepted and leaves the coordinates as they are.
 */
#include "controls/common/Regions.h"

#include <vector>

namespace {

// The rectangle's corners in device units.
RECT ToDevice(CDC* dc, const RECT& rect)
{
    RECT r = rect;
    if (dc && dc->IsPrinting()) dc->LPtoDP(&r);
    return r;
}

} // namespace

BOOL CreateRectRegion(CDC* dc, CRgn* rgn, int left, int top, int right, int bottom)
{
    return CreateRectRegion(dc, rgn, RECT{left, top, right, bottom});
}

BOOL CreateRectRegion(CDC* dc, CRgn* rgn, const RECT& rect)
{
    if (!rgn) return FALSE;
    const RECT r = ToDevice(dc, rect);
    return rgn->CreateRectRgn(r.left, r.top, r.right, r.bottom);
}

BOOL SetRectRegion(CDC* dc, CRgn* rgn, const RECT& rect)
{
    if (!rgn) return FALSE;
    // SetRectRgn changes an existing region in place and needs a handle, so an empty object takes
    // the creating path instead.
    if (!rgn->GetSafeHandle()) return CreateRectRegion(dc, rgn, rect);
    const RECT r = ToDevice(dc, rect);
    rgn->SetRectRgn(r.left, r.top, r.right, r.bottom);
    return TRUE;
}

BOOL CreateRoundRectRegion(CDC* dc, CRgn* rgn, const RECT& rect, int cornerWidth, int cornerHeight)
{
    if (!rgn) return FALSE;
    const RECT r = ToDevice(dc, rect);
    return rgn->CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, cornerWidth, cornerHeight);
}

BOOL CreateEllipticRegion(CDC* dc, CRgn* rgn, const RECT& rect)
{
    if (!rgn) return FALSE;
    const RECT r = ToDevice(dc, rect);
    return rgn->CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
}

BOOL CreatePolygonRegion(CDC* dc, CRgn* rgn, const POINT* points, int count)
{
    if (!rgn || !points || count < 3) return FALSE;
    // LPtoDP converts in place, so it works on a copy and the caller's points stay as they were.
    std::vector<POINT> p(points, points + count);
    if (dc && dc->IsPrinting()) dc->LPtoDP(p.data(), count);
    return rgn->CreatePolygonRgn(p.data(), count, ALTERNATE);
}
