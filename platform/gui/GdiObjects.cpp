/*
 * Keeps the GDI objects that drawing code names by handle, and answers questions about them. A
 * Create function checks its arguments, builds a shared GdiObject through one of the Make helpers
 * and hands it to AddObject, which enters it in a process-wide table and writes the handle back
 * into the object. Lookups go through FindObject, which yields a shared pointer, so an object in
 * use outlives its removal by DeleteObject. Device contexts have a table of their own, reached
 * through FindDc and AddDc. Stock objects sit in the same object table as the rest but carry a
 * flag that keeps DeleteObject from removing them.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gui/Gdi_p.h"

namespace qxgdi {

THandleTable<GdiObject>& Objects()
{
    static auto* table = new THandleTable<GdiObject>; // never destroyed: objects may be freed at exit
    return *table;
}

// Left undestroyed for the same reason as the object table: static destructors may still look up
// or release a DC at exit.
THandleTable<DcData>& Dcs()
{
    static auto* table = new THandleTable<DcData>;
    return *table;
}

namespace {

std::shared_ptr<GdiObject> NewObject(int type)
{
    auto o = std::make_shared<GdiObject>();
    o->type = type;
    return o;
}

// The full style goes to penStyle, while the LOGPEN gets just the line style in the low four bits,
// so GetObject reports PS_DASH for a geometric dashed pen. A negative width becomes 0.
std::shared_ptr<GdiObject> MakePen(DWORD style, int width, COLORREF color)
{
    auto o = NewObject(OBJ_PEN);
    o->penStyle = style;
    o->pen = LOGPEN{style & PS_STYLE_MASK, POINT{std::max(width, 0), 0}, color};
    return o;
}

// The meaning of hatch follows the style: an HS_ value for BS_HATCHED, a bitmap handle for
// BS_PATTERN, 0 otherwise.
std::shared_ptr<GdiObject> MakeBrush(UINT style, COLORREF color, ULONG_PTR hatch)
{
    auto o = NewObject(OBJ_BRUSH);
    o->brush = LOGBRUSH{style, color, hatch};
    return o;
}

LOGFONT MakeLogFont(int height, int weight, const char* face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    // The record starts zeroed and at most 31 characters are copied, so a longer name is cut and
    // still ends in a terminator.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

std::shared_ptr<GdiObject> MakeFont(const LOGFONT& lf)
{
    auto o = NewObject(OBJ_FONT);
    o->font = lf;
    return o;
}

// Builds a fresh object for a stock index, without entering it in the table. An index with no
// stock object, such as 9, gives null, and StockObject leaves that slot empty.
std::shared_ptr<GdiObject> MakeStock(int index)
{
    switch (index) {
    case WHITE_BRUSH: return MakeBrush(BS_SOLID, RGB(255, 255, 255), 0);
    case LTGRAY_BRUSH: return MakeBrush(BS_SOLID, RGB(192, 192, 192), 0);
    case GRAY_BRUSH: return MakeBrush(BS_SOLID, RGB(128, 128, 128), 0);
    case DKGRAY_BRUSH: return MakeBrush(BS_SOLID, RGB(64, 64, 64), 0);
    case BLACK_BRUSH: return MakeBrush(BS_SOLID, 0, 0);
    case NULL_BRUSH: return MakeBrush(BS_NULL, 0, 0);
    case WHITE_PEN: return MakePen(PS_SOLID, 1, RGB(255, 255, 255));
    case BLACK_PEN: return MakePen(PS_SOLID, 1, 0);
    case NULL_PEN: return MakePen(PS_NULL, 1, 0);
    case DC_BRUSH: return MakeBrush(BS_SOLID, RGB(255, 255, 255), 0);
    case DC_PEN: return MakePen(PS_SOLID, 1, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return MakeFont(MakeLogFont(-13, FW_NORMAL, "Courier New"));
    case SYSTEM_FONT: return MakeFont(MakeLogFont(-13, FW_BOLD, "MS Sans Serif"));
    case ANSI_VAR_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: return MakeFont(MakeLogFont(-11, FW_NORMAL, "MS Shell Dlg"));
    case DEFAULT_PALETTE: {
        auto o = NewObject(OBJ_PAL);
        // The 20 static colours of the system palette.
        static const BYTE kStatic[20][3] = {
            {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        for (const auto& c : kStatic)
            o->palette.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
        return o;
    }
    default: return nullptr;
    }
}

// Stock indexes run from 0 to 19; the array in StockObject has one slot more, at 20, for the
// bitmap.
constexpr int kStockCount = 20;
// The DC's first bitmap: 1 x 1 monochrome.
constexpr int kStockBitmap = kStockCount;

} // namespace

// Builds the whole stock set on the first call from any thread and then just indexes it. Slot 20
// is valid here, though GetStockObject refuses it, because StockBitmap fetches the DC's first
// bitmap through it.
std::shared_ptr<GdiObject> StockObject(int index)
{
    static std::once_flag once;
    static std::array<std::shared_ptr<GdiObject>, kStockCount + 1>* stock;
    // Nothing run inside this lambda may call StockObject, since entering call_once again on the
    // same flag from within would never finish.
    std::call_once(once, [] {
        stock = new std::array<std::shared_ptr<GdiObject>, kStockCount + 1>;
        for (int i = 0; i < kStockCount; ++i) {
            auto o = MakeStock(i);
            if (!o) continue;
            // Set before the object gets its handle, so that no lookup can find a stock object
            // that DeleteObject would remove.
            o->stock = true;
            AddObject(o);
            (*stock)[i] = o;
        }
        auto bm = NewObject(OBJ_BITMAP);
        bm->bitmap = BitmapData::Make(1, 1, 1, false);
        bm->stock = true;
        AddObject(bm);
        (*stock)[kStockBitmap] = bm;
    });
    if (index < 0 || index > kStockCount) return nullptr;
    return (*stock)[index];
}

std::shared_ptr<GdiObject> StockBitmap()
{
    return StockObject(kStockBitmap);
}

// The object must not be null. The raw pointer is taken first because the move empties the
// parameter, and the handle is known only after the table has accepted the object.
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object)
{
    GdiObject* raw = object.get();
    HGDIOBJ h = reinterpret_cast<HGDIOBJ>(Objects().Add(std::move(object)));
    raw->handle = h;
    return h;
}

HGDIOBJ HandleOf(const std::shared_ptr<GdiObject>& object)
{
    return object ? object->handle : nullptr;
}

// A type of 0 accepts any kind. A live handle of another kind answers null just like an unknown
// one, so callers need a single check.
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle, int type)
{
    auto o = Objects().Find(reinterpret_cast<uintptr_t>(handle));
    if (o && type && o->type != type) return nullptr;
    return o;
}

std::shared_ptr<DcData> FindDc(HDC dc)
{
    return Dcs().Find(reinterpret_cast<uintptr_t>(dc));
}

// Works as AddObject does: the raw pointer is kept across the move so that the DC can learn its
// own handle.
HDC AddDc(std::shared_ptr<DcData> dc)
{
    DcData* raw = dc.get();
    HDC h = reinterpret_cast<HDC>(Dcs().Add(std::move(dc)));
    raw->handle = h;
    return h;
}

} // namespace qxgdi

using namespace qxgdi;

namespace {

// The cast does not check the kind of object, so H has to match what the Make helper built.
template <class H> H Add(std::shared_ptr<GdiObject> o)
{
    return static_cast<H>(AddObject(std::move(o)));
}

} // namespace

HPEN CreatePen(int style, int width, COLORREF color)
{
    return Add<HPEN>(MakePen(static_cast<DWORD>(style), width, color));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

// The style count and the style array are ignored, and of the brush only the colour is used.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*)
{
    if (!brush) return nullptr;
    return Add<HPEN>(MakePen(style, static_cast<int>(width), brush->lbColor));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return Add<HBRUSH>(MakeBrush(BS_SOLID, color, 0));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    return Add<HBRUSH>(MakeBrush(BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)));
}

// The brush record still names the source bitmap's handle, but the pattern is an independent copy
// of the pixels and colours. An unknown handle, or one that is not a bitmap, gives null.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    auto bm = FindObject(bitmap, OBJ_BITMAP);
    if (!bm) return nullptr;
    auto o = MakeBrush(BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap));
    // The brush keeps its own copy, as GDI does: the bitmap may be deleted afterwards.
    std::lock_guard<std::recursive_mutex> lock(bm->bitmap->lock);
    auto copy = std::make_shared<BitmapData>();
    const BitmapData& src = *bm->bitmap;
    copy->width = src.width;
    copy->height = src.height;
    copy->bpp = src.bpp;
    copy->stride = src.stride;
    copy->bottomUp = src.bottomUp;
    copy->dibSection = src.dibSection;
    copy->colors = src.colors;
    copy->storage = src.storage;
    // The layout is rebuilt from the copied fields instead of being copied, since a PixelLayout
    // points at a colour table and must refer to the copy's own. The source's channel masks are
    // passed on only for a masked 32-bit bitmap.
    copy->RefreshLayout(src.layout.masked && src.bpp == 32 ? src.layout.masks : nullptr);
    o->pattern = copy;
    return Add<HBRUSH>(o);
}

// Goes through the matching Create function, so its checks apply here too: a hatch out of range or
// a dead bitmap handle gives null. For a pattern, lbHatch carries the bitmap handle.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush) return nullptr;
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: return Add<HBRUSH>(MakeBrush(BS_NULL, 0, 0));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: return nullptr;
    }
}

HFONT CreateFontIndirect(const LOGFONT* font)
{
    return font ? Add<HFONT>(MakeFont(*font)) : nullptr;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR faceName)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // The flags and enumerations arrive as DWORD but the record holds bytes, so only the low eight
    // bits survive.
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    if (!palette || palette->palNumEntries == 0) return nullptr;
    auto o = NewObject(OBJ_PAL);
    // palPalEntry is declared with one element but stands for palNumEntries of them; the caller's
    // block must really be that long.
    o->palette.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return Add<HPALETTE>(o);
}

HPALETTE CreateHalftonePalette(HDC)
{
    // A 6 x 6 x 6 colour cube.
    auto o = NewObject(OBJ_PAL);
    // Six levels per channel in steps of 51 reach exactly 255 and give 216 entries. Blue varies
    // fastest, so a colour sits at 36r + 6g + b: r = 5, g = 0, b = 2 is entry 182.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                o->palette.push_back(PALETTEENTRY{static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51),
                                                  static_cast<BYTE>(b * 51), 0});
    return Add<HPALETTE>(o);
}

// With no buffer it answers the size of the palette, whatever start and count are. Otherwise the
// count is cut to what is left: start 210 and count 10 on 216 entries copy 6.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    auto o = FindObject(palette, OBJ_PAL);
    if (!o) return 0;
    const UINT size = static_cast<UINT>(o->palette.size());
    if (!entries) return size;
    // Must come before the subtraction below, which would wrap around in unsigned arithmetic for a
    // start beyond the end.
    if (start >= size) return 0;
    const UINT n = std::min(count, size - start);
    std::copy_n(o->palette.begin() + start, n, entries);
    return n;
}

// Treats the palette as the colour table of an 8-bit image and lets the pixel layout do the
// matching. The entries are rewritten because RGBQUAD stores blue first, and quads must live until
// ColorToRaw returns, as the layout only points into it.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color)
{
    auto o = FindObject(palette, OBJ_PAL);
    if (!o || o->palette.empty()) return CLR_INVALID;
    std::vector<RGBQUAD> quads;
    for (const auto& e : o->palette)
        quads.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
    PixelLayout layout;
    layout.bpp = 8;
    layout.colors = quads.data();
    layout.colorCount = static_cast<int>(quads.size());
    return layout.ColorToRaw(color);
}

HGDIOBJ GetStockObject(int index)
{
    // Keeps callers away from slot 20, the internal bitmap. An index inside the range without an
    // object still gives null, through HandleOf.
    if (index < 0 || index >= 20) return nullptr;
    return HandleOf(StockObject(index));
}

BOOL DeleteObject(HGDIOBJ object)
{
    auto o = FindObject(object);
    if (!o) return FALSE;
    // Deleting a stock object reports success and changes nothing, so code that deletes whatever
    // it was given keeps working.
    if (o->stock) return TRUE;
    // Drops only the table's reference: the handle stops resolving at once, while a holder of the
    // shared pointer keeps the object alive.
    Objects().Remove(reinterpret_cast<uintptr_t>(object));
    return TRUE;
}

// Tries the object table before the DC table; a handle found in neither answers 0.
DWORD GetObjectType(HGDIOBJ object)
{
    if (auto o = FindObject(object)) return static_cast<DWORD>(o->type);
    if (auto dc = FindDc(static_cast<HDC>(object))) return dc->kind == DcData::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

int QxLiveGdiObjectCount()
{
    // The 20 taken off are the 19 stock objects, index 9 being empty, and the stock bitmap.
    return static_cast<int>(Objects().Count()) - 20 + static_cast<int>(Dcs().Count());
}

namespace {

// Gives GetObject its size rules: no buffer answers the full record size, a short buffer gets the
// leading bytes and their count, and a size of zero or less writes nothing and answers 0.
int CopyOut(const void* record, int recordSize, int size, LPVOID buffer)
{
    if (!buffer) return recordSize;
    const int n = std::min(size, recordSize);
    if (n <= 0) return 0;
    std::memcpy(buffer, record, static_cast<size_t>(n));
    return n;
}

// Rows of a device bitmap are rounded up to 16 bits: 3 pixels at 24 bits are 72 bits, hence 5
// words or 10 bytes. Only a DIB section exposes its pixels, and the pointer leads into the
// bitmap's live storage, not to a copy.
void FillBitmapRecord(BitmapData& b, BITMAP& bm)
{
    bm = BITMAP{};
    bm.bmWidth = b.width;
    bm.bmHeight = b.height;
    // Device-format bitmaps report word-aligned rows, DIB sections their own stride.
    bm.bmWidthBytes = b.dibSection ? b.stride : ((b.width * b.bpp + 15) / 16) * 2;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(b.bpp);
    bm.bmBits = b.dibSection ? b.storage.data() : nullptr;
}

} // namespace

namespace qxgdi {

// The sign of biHeight carries the row order, negative for top-down, so readers need its absolute
// value for the number of rows. The caller has to hold the bitmap's lock.
void FillDibHeader(const BitmapData& b, BITMAPINFOHEADER& h)
{
    h = BITMAPINFOHEADER{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = b.width;
    h.biHeight = b.bottomUp ? b.height : -b.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b.bpp);
    h.biCompression = b.compression;
    h.biSizeImage = static_cast<DWORD>(b.stride) * b.height;
    h.biClrUsed = b.bpp <= 8 ? static_cast<DWORD>(b.colors.size()) : 0;
}

} // namespace qxgdi

int GetObject(HGDIOBJ object, int size, LPVOID buffer)
{
    auto o = FindObject(object);
    if (!o) return 0;
    switch (o->type) {
    case OBJ_PEN: return CopyOut(&o->pen, sizeof(LOGPEN), size, buffer);
    case OBJ_BRUSH: return CopyOut(&o->brush, sizeof(LOGBRUSH), size, buffer);
    case OBJ_FONT: return CopyOut(&o->font, sizeof(LOGFONT), size, buffer);
    case OBJ_PAL: {
        // For a palette GetObject reports the number of entries as a WORD; the entries themselves
        // come from GetPaletteEntries.
        const WORD n = static_cast<WORD>(o->palette.size());
        return CopyOut(&n, sizeof(WORD), size, buffer);
    }
    case OBJ_BITMAP: {
        BitmapData& b = *o->bitmap;
        // Held until the record is copied out, so size, layout and storage belong to the same
        // state of the bitmap.
        std::lock_guard<std::recursive_mutex> lock(b.lock);
        DIBSECTION ds{};
        FillBitmapRecord(b, ds.dsBm);
        // The caller's size picks the record for a DIB section: 104 bytes or more, or no buffer,
        // gives the DIBSECTION, while 40 bytes gives just the 32 of the BITMAP.
        if (b.dibSection && (!buffer || size >= static_cast<int>(sizeof(DIBSECTION)))) {
            FillDibHeader(b, ds.dsBmih);
            if (b.bpp >= 16)
                for (int i = 0; i < 3; ++i)
                    ds.dsBitfields[i] = b.layout.masks[i];
            return CopyOut(&ds, sizeof(DIBSECTION), size, buffer);
        }
        return CopyOut(&ds.dsBm, sizeof(BITMAP), size, buffer);
    }
    default: return 0;
    }
}
