#include "platform/gui/DC.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gui/SystemMetrics.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)

namespace {

// Wrappers made by FromHandle, per thread; they never delete their handle, not even when the thread
// ends.
struct TTempObjects : std::map<HGDIOBJ, std::unique_ptr<CGdiObject>> {
    ~TTempObjects()
    {
        for (auto& [handle, object] : *this)
            object->Detach();
    }
};
thread_local TTempObjects t_tempObjects;
thread_local std::map<HDC, std::unique_ptr<CDC>> t_tempDcs;

// CDC objects that hold a handle of their own; FromHandle finds them on any thread.
std::mutex g_permanentMutex;
std::map<HDC, CDC*>& PermanentDcs()
{
    static auto* map = new std::map<HDC, CDC*>;
    return *map;
}

std::unique_ptr<CGdiObject> WrapperFor(DWORD type)
{
    switch (type) {
    case OBJ_PEN: return std::make_unique<CPen>();
    case OBJ_BRUSH: return std::make_unique<CBrush>();
    case OBJ_FONT: return std::make_unique<CFont>();
    case OBJ_BITMAP: return std::make_unique<CBitmap>();
    case OBJ_PAL: return std::make_unique<CPalette>();
    case OBJ_REGION: return std::make_unique<CRgn>();
    default: return std::make_unique<CGdiObject>();
    }
}

template <class T> BOOL Take(CGdiObject& object, T handle)
{
    return object.Attach(static_cast<HGDIOBJ>(handle));
}

} // namespace

// ---- CGdiObject -------------------------------------------------------------------------------------

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object || m_hObject) return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    return std::exchange(m_hObject, nullptr);
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) return FALSE;
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, LPVOID buffer) const
{
    return ::GetObject(m_hObject, size, buffer);
}

UINT CGdiObject::GetObjectType() const
{
    return ::GetObjectType(m_hObject);
}

BOOL CGdiObject::CreateStockObject(int index)
{
    return Attach(::GetStockObject(index));
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object)
{
    if (!object) return nullptr;
    auto& slot = t_tempObjects[object];
    if (!slot) {
        slot = WrapperFor(::GetObjectType(object));
        slot->m_hObject = object;
    }
    return slot.get();
}

void CGdiObject::DeleteTempMap()
{
    // A wrapper goes with its object, not before: windows keep what SelectObject gave back (a memory
    // DC's first bitmap, its font) across messages to select it again when they are done.
    for (auto it = t_tempObjects.begin(); it != t_tempObjects.end();) {
        if (::GetObjectType(it->first) != 0) {
            ++it;
            continue;
        }
        it->second->Detach();
        it = t_tempObjects.erase(it);
    }
}

// ---- pens, brushes, fonts, bitmaps, palettes, regions ---------------------------------------------

CPen::CPen(int style, int width, COLORREF color)
{
    CreatePen(style, width, color);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    return Take(*this, ::CreatePen(style, width, color));
}

BOOL CPen::CreatePenIndirect(LOGPEN* pen)
{
    return Take(*this, ::CreatePenIndirect(pen));
}

CPen* CPen::FromHandle(HPEN pen)
{
    return dynamic_cast<CPen*>(CGdiObject::FromHandle(pen));
}

CBrush::CBrush(COLORREF color)
{
    CreateSolidBrush(color);
}

CBrush::CBrush(int hatch, COLORREF color)
{
    CreateHatchBrush(hatch, color);
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    return Take(*this, ::CreateSolidBrush(color));
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    return Take(*this, ::CreateHatchBrush(hatch, color));
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    return bitmap && Take(*this, ::CreatePatternBrush(*bitmap));
}

BOOL CBrush::CreateSysColorBrush(int index)
{
    // A brush of its own, so deleting it leaves the shared one alone.
    return Take(*this, ::CreateSolidBrush(::GetSysColor(index)));
}

CBrush* CBrush::FromHandle(HBRUSH brush)
{
    return dynamic_cast<CBrush*>(CGdiObject::FromHandle(brush));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font)
{
    return Take(*this, ::CreateFontIndirect(font));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCSTR faceName)
{
    return Take(*this,
                ::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                             charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize, LPCSTR faceName, CDC*)
{
    LOGFONT lf{};
    // Tenths of a point to pixels at 96 DPI, as a character height.
    lf.lfHeight = -((pointSize * 96 + 360) / 720);
    lf.lfWeight = FW_NORMAL;
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

CFont* CFont::FromHandle(HFONT font)
{
    return dynamic_cast<CFont*>(CGdiObject::FromHandle(font));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Take(*this, ::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Take(*this, ::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CBitmap::LoadOEMBitmap(UINT id)
{
    return Take(*this, ::LoadOEMBitmap(static_cast<int>(id)));
}

CSize CBitmap::GetBitmapDimension() const
{
    BITMAP bm{};
    if (!GetBitmap(&bm)) return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap)
{
    return dynamic_cast<CBitmap*>(CGdiObject::FromHandle(bitmap));
}

BOOL CPalette::CreatePalette(LOGPALETTE* palette)
{
    return Take(*this, ::CreatePalette(palette));
}

BOOL CPalette::CreateHalftonePalette(CDC* dc)
{
    return Take(*this, ::CreateHalftonePalette(dc ? dc->m_hDC : nullptr));
}

int CPalette::GetEntryCount() const
{
    WORD n = 0;
    return GetObject(sizeof(n), &n) ? n : 0;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const
{
    return ::GetPaletteEntries(*this, start, count, entries);
}

CPalette* CPalette::FromHandle(HPALETTE palette)
{
    return dynamic_cast<CPalette*>(CGdiObject::FromHandle(palette));
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    return Take(*this, ::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect)
{
    return Take(*this, ::CreateRectRgnIndirect(rect));
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return Take(*this, ::CreateEllipticRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    return Take(*this, ::CreateRoundRectRgn(left, top, right, bottom, width, height));
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    return Take(*this, ::CreatePolygonRgn(points, count, fillMode));
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr, b ? static_cast<HRGN>(*b) : nullptr,
                        mode);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    return ::OffsetRgn(*this, dx, dy);
}

int CRgn::GetRgnBox(LPRECT box) const
{
    return ::GetRgnBox(*this, box);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion(*this, x, y);
}

BOOL CRgn::RectInRegion(LPCRECT rect) const
{
    return ::RectInRegion(*this, rect);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    ::SetRectRgn(*this, left, top, right, bottom);
}

CRgn* CRgn::FromHandle(HRGN region)
{
    return dynamic_cast<CRgn*>(CGdiObject::FromHandle(region));
}

// ---- CDC ----------------------------------------------------------------------------------------------

CDC::~CDC()
{
    if (m_hDC) DeleteDC();
}

CDC* CDC::FromHandle(HDC dc)
{
    if (!dc) return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_permanentMutex);
        auto it = PermanentDcs().find(dc);
        if (it != PermanentDcs().end()) return it->second;
    }
    auto& slot = t_tempDcs[dc];
    if (!slot) {
        slot = std::make_unique<CDC>();
        slot->m_hDC = slot->m_hAttribDC = dc;
        slot->m_bPrinting = QxIsPrinterDC(dc);
    }
    return slot.get();
}

void CDC::DeleteTempMap()
{
    for (auto& [handle, dc] : t_tempDcs)
        dc->m_hDC = dc->m_hAttribDC = nullptr;
    t_tempDcs.clear();
}

BOOL CDC::Attach(HDC dc)
{
    if (!dc || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = dc;
    m_bPrinting = QxIsPrinterDC(dc);
    std::lock_guard<std::mutex> lock(g_permanentMutex);
    PermanentDcs()[dc] = this;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC dc = m_hDC;
    {
        std::lock_guard<std::mutex> lock(g_permanentMutex);
        auto it = PermanentDcs().find(dc);
        if (it != PermanentDcs().end() && it->second == this) PermanentDcs().erase(it);
    }
    m_hDC = m_hAttribDC = nullptr;
    return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    return ::DeleteDC(Detach());
}

namespace {

template <class T> T* Previous(HGDIOBJ previous)
{
    return static_cast<T*>(CGdiObject::FromHandle(previous));
}

} // namespace

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    // The attribute DC follows the output DC's selection.
    HGDIOBJ previous = nullptr;
    if (m_hDC) previous = ::SelectObject(m_hDC, object);
    if (m_hAttribDC && m_hAttribDC != m_hDC) previous = ::SelectObject(m_hAttribDC, object);
    return previous;
}

CPen* CDC::SelectObject(CPen* pen)
{
    return Previous<CPen>(SelectObject(pen ? pen->m_hObject : nullptr));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return Previous<CBrush>(SelectObject(brush ? brush->m_hObject : nullptr));
}

CFont* CDC::SelectObject(CFont* font)
{
    return Previous<CFont>(SelectObject(font ? font->m_hObject : nullptr));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return Previous<CBitmap>(SelectObject(bitmap ? bitmap->m_hObject : nullptr));
}

int CDC::SelectObject(CRgn* region)
{
    return SelectClipRgn(region);
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    return CGdiObject::FromHandle(SelectObject(object ? object->m_hObject : nullptr));
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(SelectObject(::GetStockObject(index)));
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL)
{
    return Previous<CPalette>(SelectObject(palette ? palette->m_hObject : nullptr));
}

CPen* CDC::GetCurrentPen() const
{
    return Previous<CPen>(::GetCurrentObject(m_hDC, OBJ_PEN));
}

CBrush* CDC::GetCurrentBrush() const
{
    return Previous<CBrush>(::GetCurrentObject(m_hDC, OBJ_BRUSH));
}

CFont* CDC::GetCurrentFont() const
{
    return Previous<CFont>(::GetCurrentObject(m_hDC, OBJ_FONT));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return Previous<CBitmap>(::GetCurrentObject(m_hDC, OBJ_BITMAP));
}

int CDC::SaveDC()
{
    int saved = 0;
    if (m_hAttribDC) saved = ::SaveDC(m_hAttribDC);
    if (m_hDC && m_hDC != m_hAttribDC) saved = ::SaveDC(m_hDC);
    return saved;
}

BOOL CDC::RestoreDC(int saved)
{
    BOOL ok = TRUE;
    if (m_hDC && m_hDC != m_hAttribDC) ok = ::RestoreDC(m_hDC, saved);
    if (m_hAttribDC) ok = ::RestoreDC(m_hAttribDC, saved) && ok;
    return ok;
}

// Attribute setters reach both DCs; the result comes from the attribute DC.
template <class R, class F> R Both(HDC out, HDC attrib, F&& f)
{
    R result{};
    if (out && out != attrib) result = f(out);
    if (attrib) result = f(attrib);
    return result;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return Both<COLORREF>(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetTextColor(dc, color); });
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    return Both<COLORREF>(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetBkColor(dc, color); });
}

int CDC::SetBkMode(int mode)
{
    return Both<int>(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetBkMode(dc, mode); });
}

UINT CDC::SetTextAlign(UINT align)
{
    return Both<UINT>(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetTextAlign(dc, align); });
}

int CDC::SetROP2(int rop2)
{
    return Both<int>(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetROP2(dc, rop2); });
}

int CDC::SetStretchBltMode(int mode)
{
    return Both<int>(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetStretchBltMode(dc, mode); });
}

int CDC::SetPolyFillMode(int mode)
{
    return Both<int>(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetPolyFillMode(dc, mode); });
}

int CDC::SetMapMode(int mode)
{
    return Both<int>(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetMapMode(dc, mode); });
}

namespace {

template <class F> CPoint Origin(HDC out, HDC attrib, F&& set)
{
    POINT previous{0, 0};
    if (out && out != attrib) set(out, nullptr);
    if (attrib) set(attrib, &previous);
    return CPoint(previous.x, previous.y);
}

} // namespace

CPoint CDC::SetBrushOrg(int x, int y)
{
    return Origin(m_hDC, m_hAttribDC, [&](HDC dc, LPPOINT p) { ::SetBrushOrgEx(dc, x, y, p); });
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    return Origin(m_hDC, m_hAttribDC, [&](HDC dc, LPPOINT p) { ::SetWindowOrgEx(dc, x, y, p); });
}

CPoint CDC::GetWindowOrg() const
{
    POINT p{0, 0};
    ::GetWindowOrgEx(m_hAttribDC, &p);
    return CPoint(p.x, p.y);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    return Origin(m_hDC, m_hAttribDC, [&](HDC dc, LPPOINT p) { ::SetViewportOrgEx(dc, x, y, p); });
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    return Origin(m_hDC, m_hAttribDC, [&](HDC dc, LPPOINT p) { ::OffsetViewportOrgEx(dc, dx, dy, p); });
}

CPoint CDC::GetViewportOrg() const
{
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hAttribDC, &p);
    return CPoint(p.x, p.y);
}

int CDC::GetClipBox(LPRECT rect) const
{
    return ::GetClipBox(m_hDC, rect);
}

int CDC::SelectClipRgn(CRgn* region)
{
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(*region) : nullptr);
}

int CDC::SelectClipRgn(CRgn* region, int mode)
{
    return ::ExtSelectClipRgn(m_hDC, region ? static_cast<HRGN>(*region) : nullptr, mode);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
}

BOOL CDC::PtVisible(int x, int y) const
{
    return ::PtVisible(m_hDC, x, y);
}

BOOL CDC::RectVisible(LPCRECT rect) const
{
    return ::RectVisible(m_hDC, rect);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT p{0, 0};
    if (m_hDC && m_hDC != m_hAttribDC) ::MoveToEx(m_hDC, x, y, &p);
    if (m_hAttribDC) ::MoveToEx(m_hAttribDC, x, y, &p);
    return CPoint(p.x, p.y);
}

BOOL CDC::LineTo(int x, int y)
{
    if (m_hAttribDC && m_hAttribDC != m_hDC) ::MoveToEx(m_hAttribDC, x, y, nullptr);
    return ::LineTo(m_hDC, x, y);
}

CPoint CDC::GetCurrentPosition() const
{
    POINT p{0, 0};
    ::GetCurrentPositionEx(m_hAttribDC, &p);
    return CPoint(p.x, p.y);
}

namespace {

// The four strips of a frame, each pixel once; the whole rectangle when it has no inside.
void InvertDragFrame(HDC dc, const RECT& r, SIZE size)
{
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    const int cx = std::max<int>(size.cx, 0);
    const int cy = std::max<int>(size.cy, 0);
    if (w <= 2 * cx || h <= 2 * cy) {
        ::PatBlt(dc, r.left, r.top, w, h, PATINVERT);
        return;
    }
    ::PatBlt(dc, r.left, r.top, w, cy, PATINVERT);
    ::PatBlt(dc, r.left, r.bottom - cy, w, cy, PATINVERT);
    ::PatBlt(dc, r.left, r.top + cy, cx, h - 2 * cy, PATINVERT);
    ::PatBlt(dc, r.right - cx, r.top + cy, cx, h - 2 * cy, PATINVERT);
}

} // namespace

void CDC::DrawDragRect(LPCRECT rect, SIZE size, LPCRECT lastRect, SIZE lastSize, CBrush* brush,
                       CBrush* lastBrush)
{
    if (lastRect) {
        CBrush* old = nullptr;
        if (CBrush* b = lastBrush ? lastBrush : brush) old = SelectObject(b);
        InvertDragFrame(m_hDC, *lastRect, lastSize);
        if (old) SelectObject(old);
    }
    if (rect) {
        CBrush* old = brush ? SelectObject(brush) : nullptr;
        InvertDragFrame(m_hDC, *rect, size);
        if (old) SelectObject(old);
    }
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    // The classic form: an opaque text call with no text fills the rectangle in the background colour.
    const COLORREF previous = ::SetBkColor(m_hDC, color);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, previous);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color)
{
    const RECT r{x, y, x + width, y + height};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
               bottomRight);
}

void CDC::Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, width - 1, 1, topLeft);
    FillSolidRect(x, y, 1, height - 1, topLeft);
    FillSolidRect(x + width, y, -1, height, bottomRight);
    FillSolidRect(x, y + height, width, -1, bottomRight);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    return region && brush && ::FillRgn(m_hDC, *region, *brush);
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height)
{
    return region && brush && ::FrameRgn(m_hDC, *region, *brush, width, height);
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* source, int sx, int sy, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, w, h, source ? source->m_hDC : nullptr, sx, sy, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* source, int sx, int sy, int sw, int sh, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, w, h, source ? source->m_hDC : nullptr, sx, sy, sw, sh, rop);
}

BOOL CDC::MaskBlt(int x, int y, int w, int h, CDC* source, int sx, int sy, CBitmap& mask, int mx, int my,
                  DWORD rop4)
{
    return ::MaskBlt(m_hDC, x, y, w, h, source ? source->m_hDC : nullptr, sx, sy, mask, mx, my, rop4);
}

BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* source, int sx, int sy, int sw, int sh,
                         UINT transparent)
{
    return ::TransparentBlt(m_hDC, x, y, w, h, source ? source->m_hDC : nullptr, sx, sy, sw, sh, transparent);
}

BOOL CDC::AlphaBlend(int x, int y, int w, int h, CDC* source, int sx, int sy, int sw, int sh,
                     BLENDFUNCTION blend)
{
    return ::AlphaBlend(m_hDC, x, y, w, h, source ? source->m_hDC : nullptr, sx, sy, sw, sh, blend);
}

BOOL CDC::TextOut(int x, int y, LPCSTR text, int length)
{
    return ::TextOut(m_hDC, x, y, text, length);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, LPINT dx)
{
    return ::ExtTextOut(m_hDC, x, y, options, rect, text, length, dx);
}

CSize CDC::TabbedTextOut(int x, int y, LPCSTR text, int length, int tabCount, LPINT tabPositions,
                         int tabOrigin)
{
    const LONG extent = ::TabbedTextOut(m_hDC, x, y, text, length, tabCount, tabPositions, tabOrigin);
    return CSize(LOWORD(static_cast<DWORD>(extent)), HIWORD(static_cast<DWORD>(extent)));
}

int CDC::DrawText(LPCSTR text, int length, LPRECT rect, UINT format)
{
    return ::DrawText(m_hDC, text, length, rect, format);
}

int CDC::DrawTextEx(LPSTR text, int length, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params)
{
    return ::DrawTextEx(m_hDC, text, length, rect, format, params);
}

BOOL CDC::GrayString(CBrush* brush, GRAYSTRINGPROC output, LPARAM data, int length, int x, int y, int width,
                     int height)
{
    return ::GrayString(m_hDC, brush ? static_cast<HBRUSH>(*brush) : nullptr, output, data, length, x, y,
                        width, height);
}

int CDC::Escape(int escape, int inCount, LPCSTR inData, LPVOID outData)
{
    return ::Escape(m_hDC, escape, inCount, inData, outData);
}

CSize CDC::GetTextExtent(LPCSTR text, int length) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32(m_hAttribDC, text, length, &s);
    return CSize(s.cx, s.cy);
}

CSize CDC::GetOutputTextExtent(const CString& text) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32(m_hDC, text, text.GetLength(), &s);
    return CSize(s.cx, s.cy);
}

int CDC::StartDoc(LPCSTR documentName)
{
    DOCINFO info{};
    info.cbSize = sizeof(info);
    info.lpszDocName = documentName;
    return ::StartDoc(m_hDC, &info);
}
