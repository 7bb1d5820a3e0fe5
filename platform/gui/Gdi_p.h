// GDI's private side: the objects behind the handles, bitmaps in the Windows layout and the DC
// state. Only qxgui's sources include it (it brings Qt).
#pragma once

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRegion>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/HandleTable.h"
#include "platform/gui/Gdi.h"

namespace qxgdi {

// How raw pixel values of one bit depth are laid out in a row and turned into colours.
struct PixelLayout {
    int bpp = 32;
    const RGBQUAD* colors = nullptr;
    int colorCount = 0;
    DWORD masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    bool masked = false; // 16 bits, or BI_BITFIELDS

    void SetMasks(const DWORD* m); // null: the defaults of the bit depth
    DWORD ReadRaw(const BYTE* row, int x) const;
    void WriteRaw(BYTE* row, int x, DWORD value) const;
    COLORREF RawToColor(DWORD raw) const;
    DWORD ColorToRaw(COLORREF color) const; // the nearest palette index for palette formats
    DWORD RawMask() const;
};

// The stride of a Windows DIB row: 4-byte aligned.
inline int DibStride(int width, int bpp)
{
    return ((width * bpp + 31) / 32) * 4;
}

// A bitmap's pixels in the Windows layout. Device-format bitmaps and surfaces are 32-bit top-down
// (the byte order of QImage::Format_RGB32); DIB sections keep the layout they were made with.
struct BitmapData {
    int width = 0;
    int height = 0; // rows, always positive
    int bpp = 32;
    int stride = 0;
    bool bottomUp = false;
    bool dibSection = false;
    DWORD compression = BI_RGB;
    std::vector<RGBQUAD> colors;
    std::vector<BYTE> storage;
    PixelLayout layout;
    std::recursive_mutex lock;
    HDC selectedInto = nullptr;

    // A zeroed bitmap; colors and masks given for palette and bit-field formats.
    static std::shared_ptr<BitmapData> Make(int width, int height, int bpp, bool bottomUp,
                                            const RGBQUAD* colors = nullptr, int colorCount = 0,
                                            const DWORD* masks = nullptr);
    void RefreshLayout(const DWORD* masks = nullptr);
    bool Monochrome() const { return bpp == 1 && !dibSection; }
    BYTE* Row(int y) { return storage.data() + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride; }
    const BYTE* Row(int y) const
    {
        return storage.data() + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
    }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    DWORD GetRaw(int x, int y) const { return layout.ReadRaw(Row(y), x); }
    void SetRaw(int x, int y, DWORD v) { layout.WriteRaw(Row(y), x, v); }
    COLORREF GetColor(int x, int y) const { return layout.RawToColor(GetRaw(x, y)); }
    // A copy as a top-down 32-bit image of the area (colours only).
    QImage ToImage(const QRect& area) const;
    // A view for QPainter, only for 32-bit top-down bitmaps.
    QImage View();
};

struct GdiObject {
    int type = 0;
    bool stock = false;
    HGDIOBJ handle = nullptr;
    LOGPEN pen{};
    DWORD penStyle = 0; // with the end-cap, join and geometric bits
    LOGBRUSH brush{};
    std::shared_ptr<BitmapData> pattern;
    LOGFONT font{};
    std::shared_ptr<BitmapData> bitmap;
    QRegion region;
    std::vector<PALETTEENTRY> palette;
    // A cursor made from a module's cursor resource: an icon with its hot spot.
    bool cursor = false;
    QPoint hotspot;
};

struct DcState {
    std::shared_ptr<GdiObject> pen, brush, font, bitmap, palette;
    COLORREF text = 0;
    COLORREF bk = 0xFFFFFF;
    COLORREF dcBrush = 0xFFFFFF;
    COLORREF dcPen = 0;
    int bkMode = OPAQUE;
    UINT align = 0;
    int rop2 = R2_COPYPEN;
    int stretch = BLACKONWHITE;
    int fillMode = ALTERNATE;
    int mapMode = MM_TEXT;
    QPoint windowOrg, viewportOrg, brushOrg, current;
    std::optional<QRegion> clip; // device coordinates
};

// Where a printer DC's finished pages go beyond their images: a printer or a PDF file.
struct PrintOutput;

struct DcData {
    enum Kind { Memory, Surface, Info, Printer };
    Kind kind = Memory;
    HDC handle = nullptr;
    std::recursive_mutex mutex;
    DcState state;
    std::vector<DcState> saved;
    std::shared_ptr<BitmapData> surface; // Surface and Printer kinds
    HWND window = nullptr;
    // A window's client and paint DCs: where device (0, 0) lies in the surface, and the part of the
    // surface they may touch. Clip regions are kept in surface coordinates.
    QPoint origin;
    std::optional<QRegion> limit;
    // Page-image printing.
    std::vector<QImage> pages;
    bool inDocument = false;
    bool inPage = false;
    std::shared_ptr<PrintOutput> output;

    BitmapData* Target() const
    {
        if (kind == Memory) return state.bitmap ? state.bitmap->bitmap.get() : nullptr;
        return surface.get();
    }
    std::shared_ptr<BitmapData> TargetShared() const
    {
        if (kind == Memory) return state.bitmap ? state.bitmap->bitmap : nullptr;
        return surface;
    }
    QPoint ToDevice(QPoint p) const { return p - state.windowOrg + state.viewportOrg + origin; }
    QPoint ToLogical(QPoint p) const { return p + state.windowOrg - state.viewportOrg - origin; }
    QRect ToDevice(const QRect& r) const
    {
        return r.translated(state.viewportOrg - state.windowOrg + origin);
    }
};

// Handle tables.
THandleTable<GdiObject>& Objects();
THandleTable<DcData>& Dcs();
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle, int type = 0);
std::shared_ptr<DcData> FindDc(HDC dc);
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);
HDC AddDc(std::shared_ptr<DcData> dc);
std::shared_ptr<GdiObject> StockObject(int index);
std::shared_ptr<GdiObject> StockBitmap();
HBITMAP AddBitmap(std::shared_ptr<BitmapData> data);
void FillDibHeader(const BitmapData& b, BITMAPINFOHEADER& h);
// The handle a table entry answers to (objects know theirs once added).
HGDIOBJ HandleOf(const std::shared_ptr<GdiObject>& object);
// A new DC over a surface image (window, printer page).
HDC CreateSurfaceDc(std::shared_ptr<BitmapData> surface, DcData::Kind kind, HWND window);
// A DC over part of a window's surface: device (0, 0) at origin, drawing only inside limit.
HDC CreateWindowAreaDc(std::shared_ptr<BitmapData> surface, HWND window, QPoint origin, const QRegion& limit);

// Fonts.
QFont MakeQFont(const LOGFONT& font);
const LOGFONT& DcFont(const DcData& dc);

// Drawing support shared by the drawing sources.
// The clip of an operation in device pixels: the DC's clip within the target's bounds.
std::vector<QRect> ClipRects(const DcData& dc, const BitmapData& target);
// Whether a pixel lies in a rectangle: QRect::contains, inline for the loops that ask per pixel.
inline bool HoldsPixel(const QRect& r, int x, int y)
{
    return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
}
// Ternary raster operation on raw values (pattern, source, destination).
DWORD Rop3(DWORD rop, DWORD p, DWORD s, DWORD d);
DWORD Rop2(int rop2, DWORD pen, DWORD d);

// The pen or brush colour of a pixel, in the target's raw form.
class Ink {
public:
    static Ink FromBrush(const DcData& dc, const BitmapData& target);
    static Ink FromPen(const DcData& dc, const BitmapData& target);
    static Ink Solid(const BitmapData& target, COLORREF color);
    static Ink None() { return Ink(); }
    bool Empty() const { return m_kind == Kind::None; }
    // False where the pixel keeps the destination (a transparent hatch gap).
    bool At(int x, int y, DWORD& raw) const;
    // True, with the value, when every pixel gets the same raw value.
    bool Uniform(DWORD& raw) const
    {
        raw = m_raw;
        return m_kind == Kind::Solid;
    }

private:
    enum class Kind { None, Solid, Hatch, Pattern };
    Kind m_kind = Kind::None;
    DWORD m_raw = 0;
    DWORD m_back = 0;
    bool m_opaqueBack = false;
    int m_hatch = 0;
    QPoint m_origin;
    std::vector<DWORD> m_pattern; // 8 x 8 raw values
};

// Gives count pixels of a row, from x, one raw value (a whole-byte depth): the first is written, then
// the written bytes are copied onto the rest, doubling each time.
void FillSpan(const PixelLayout& layout, BYTE* row, int x, int count, DWORD raw);
// Applies the ink with ROP2 to every pixel of the device rectangle inside the clip.
void FillDevice(DcData& dc, BitmapData& target, const QRect& area, const Ink& ink, int rop2);
// Applies the ink to every pixel where the scratch image (placed at origin) is not transparent.
void FillMask(DcData& dc, BitmapData& target, const QImage& mask, QPoint origin, const Ink& ink, int rop2);
// Paints a filled path (device coordinates) into a mask the size of its bounds.
QImage PathMask(const QPainterPath& path, QPoint& origin);

// The bit depths a device-independent bitmap may have.
inline bool IsValidBitmapDepth(int bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// The picture and hot spot of a cursor made from a resource; false for the system's cursors.
bool QxCursorPicture(HCURSOR cursor, QImage* image, QPoint* hotspot);

} // namespace qxgdi
