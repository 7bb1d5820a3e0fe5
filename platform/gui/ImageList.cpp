#include "platform/gui/ImageList.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/gui/Dialogs.h"
#include "platform/gui/Gdi_p.h"

using namespace qxgdi;

namespace {

constexpr int kIconType = 100; // icons live in the GDI table under a kind of their own

// One image: 32-bit colour and a transparency flag per pixel.
struct Image {
    std::shared_ptr<BitmapData> color;
    std::vector<bool> transparent;
};

struct ImageListData {
    std::mutex mutex;
    int cx = 16, cy = 16;
    bool masked = false;
    COLORREF bk = CLR_NONE;
    std::vector<Image> images;
    // Strips handed out by ImageList_GetImageInfo, kept until the list changes.
    HBITMAP stripImage = nullptr, stripMask = nullptr;
};

THandleTable<ImageListData>& Lists()
{
    static auto* table = new THandleTable<ImageListData>;
    return *table;
}

std::shared_ptr<ImageListData> FindList(HIMAGELIST h)
{
    return Lists().Find(reinterpret_cast<uintptr_t>(h));
}

void DropStrips(ImageListData& l)
{
    if (l.stripImage) DeleteObject(l.stripImage);
    if (l.stripMask) DeleteObject(l.stripMask);
    l.stripImage = l.stripMask = nullptr;
}

std::shared_ptr<BitmapData> BitmapOf(HBITMAP h)
{
    auto o = FindObject(h, OBJ_BITMAP);
    return o ? o->bitmap : nullptr;
}

// The cell at (x0, 0) of a bitmap, with transparency from a mask bitmap (1 = transparent) or a
// colour key.
Image Cut(const BitmapData& source, int x0, int cx, int cy, const BitmapData* mask, const COLORREF* key)
{
    Image image;
    image.color = BitmapData::Make(cx, cy, 32, false);
    image.transparent.assign(static_cast<size_t>(cx) * cy, false);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            if (!source.Contains(x0 + x, y)) continue;
            const COLORREF c = source.GetColor(x0 + x, y);
            bool clear = false;
            if (mask && mask->Contains(x0 + x, y)) clear = mask->GetColor(x0 + x, y) != 0;
            if (key) clear = c == (*key & 0xFFFFFF);
            image.transparent[static_cast<size_t>(y) * cx + x] = clear;
            image.color->SetRaw(x, y, image.color->layout.ColorToRaw(clear && key ? 0 : c));
        }
    return image;
}

// Draws an image: transparent pixels keep the destination unless a background colour is given.
BOOL Paint(HDC handle, int x, int y, const Image& image, COLORREF background, bool maskOnly)
{
    auto dc = FindDc(handle);
    if (!dc) return FALSE;
    std::lock_guard<std::recursive_mutex> lock(dc->mutex);
    BitmapData* target = dc->Target();
    if (!target) return FALSE;
    std::lock_guard<std::recursive_mutex> targetLock(target->lock);
    const QPoint origin = dc->ToDevice(QPoint(x, y));
    const auto clip = ClipRects(*dc, *target);
    const int cx = image.color->width, cy = image.color->height;
    for (int iy = 0; iy < cy; ++iy)
        for (int ix = 0; ix < cx; ++ix) {
            const QPoint p = origin + QPoint(ix, iy);
            if (std::none_of(clip.begin(), clip.end(), [&](const QRect& r) { return HoldsPixel(r, p.x(), p.y()); }))
                continue;
            const bool clear = image.transparent[static_cast<size_t>(iy) * cx + ix];
            COLORREF c;
            if (maskOnly)
                c = clear ? RGB(255, 255, 255) : 0;
            else if (clear && background == CLR_NONE)
                continue;
            else
                c = clear ? background : image.color->GetColor(ix, iy);
            target->SetRaw(p.x(), p.y(), target->layout.ColorToRaw(c & 0xFFFFFF));
        }
    return TRUE;
}

std::shared_ptr<GdiObject> FindIcon(HICON icon)
{
    return FindObject(icon, kIconType);
}

HICON AddIcon(const Image& image)
{
    auto o = std::make_shared<GdiObject>();
    o->type = kIconType;
    o->bitmap = image.color;
    o->pattern = BitmapData::Make(image.color->width, image.color->height, 1, false);
    for (int y = 0; y < image.color->height; ++y)
        for (int x = 0; x < image.color->width; ++x)
            o->pattern->SetRaw(x, y,
                               image.transparent[static_cast<size_t>(y) * image.color->width + x] ? 1 : 0);
    return static_cast<HICON>(AddObject(std::move(o)));
}

Image IconImage(const GdiObject& icon)
{
    return Cut(*icon.bitmap, 0, icon.bitmap->width, icon.bitmap->height, icon.pattern.get(), nullptr);
}

} // namespace

HICON CreateIconIndirect(const ICONINFO* info)
{
    if (!info) return nullptr;
    auto color = BitmapOf(info->hbmColor);
    auto mask = BitmapOf(info->hbmMask);
    if (!color || !mask) return nullptr;
    std::scoped_lock lock(color->lock, mask->lock);
    return AddIcon(Cut(*color, 0, color->width, color->height, mask.get(), nullptr));
}

BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    auto o = FindIcon(icon);
    if (!o || !info) return FALSE;
    const QPoint hot = o->cursor ? o->hotspot : QPoint(o->bitmap->width / 2, o->bitmap->height / 2);
    *info = ICONINFO{o->cursor ? FALSE : TRUE, static_cast<DWORD>(hot.x()), static_cast<DWORD>(hot.y()),
                     nullptr, nullptr};
    auto color = BitmapData::Make(o->bitmap->width, o->bitmap->height, 32, false);
    color->storage = o->bitmap->storage;
    auto mask = BitmapData::Make(o->pattern->width, o->pattern->height, 1, false);
    mask->storage = o->pattern->storage;
    info->hbmColor = AddBitmap(color);
    info->hbmMask = AddBitmap(mask);
    return TRUE;
}

namespace {

// An icon's image from a decoded picture: pixels less than half opaque are transparent.
Image IconImageOf(const QImage& decoded)
{
    const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    Image image;
    image.color = BitmapData::Make(argb.width(), argb.height(), 32, false);
    image.transparent.assign(static_cast<size_t>(argb.width()) * argb.height(), false);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            const bool clear = qAlpha(p) < 128;
            image.transparent[static_cast<size_t>(y) * argb.width() + x] = clear;
            image.color->SetRaw(
                x, y, image.color->layout.ColorToRaw(clear ? 0 : RGB(qRed(p), qGreen(p), qBlue(p))));
        }
    return image;
}

} // namespace

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    const QxRcFile* file = QxFindIconResource(instance, name);
    if (!file) return nullptr;
    const QImage decoded = QImage::fromData(file->bytes, static_cast<int>(file->size), "ICO");
    if (decoded.isNull()) return nullptr;
    const Image image = IconImageOf(decoded);
    return AddIcon(image);
}

namespace {

// A .cur file: the icon directory with type 2, whose entries keep the hot spot where an icon keeps
// its planes and bit count. Answers the first entry's hot spot, or false for anything else.
bool CursorHotspot(const BYTE* bytes, UINT size, QPoint* hot)
{
    constexpr UINT kHeader = 6, kEntry = 16;
    auto word = [bytes](UINT at) { return static_cast<int>(bytes[at] | (bytes[at + 1] << 8)); };
    if (!bytes || size < kHeader + kEntry || word(0) != 0 || word(2) != 2 || word(4) < 1) return false;
    *hot = QPoint(word(kHeader + 4), word(kHeader + 6));
    return true;
}

std::mutex& CursorCacheMutex()
{
    static std::mutex mu;
    return mu;
}
// Cursors of resources are shared, as the system shares them: one per resource, never destroyed.
std::map<const QxRcFile*, HCURSOR>& CursorCache()
{
    static std::map<const QxRcFile*, HCURSOR> cache;
    return cache;
}

} // namespace

HCURSOR QxLoadCursorResource(HINSTANCE instance, LPCSTR name)
{
    const QxRcFile* file = QxFindCursorResource(instance, name);
    QPoint hot;
    if (!file || !CursorHotspot(file->bytes, file->size, &hot)) return nullptr;
    std::lock_guard lk(CursorCacheMutex());
    if (const auto it = CursorCache().find(file); it != CursorCache().end()) return it->second;
    // Qt reads the images of a cursor file as those of an icon file.
    QByteArray ico(reinterpret_cast<const char*>(file->bytes), static_cast<qsizetype>(file->size));
    ico[2] = 1;
    const QImage decoded = QImage::fromData(ico, "ICO");
    if (decoded.isNull()) return nullptr;
    const Image image = IconImageOf(decoded);
    const HICON cursor = AddIcon(image);
    if (auto o = FindIcon(cursor)) {
        o->cursor = true;
        o->hotspot =
            QPoint(std::clamp(hot.x(), 0, decoded.width() - 1), std::clamp(hot.y(), 0, decoded.height() - 1));
        o->stock = true; // shared: DestroyCursor and DeleteObject leave it
    }
    CursorCache()[file] = cursor;
    return cursor;
}

bool qxgdi::QxCursorPicture(HCURSOR cursor, QImage* image, QPoint* hotspot)
{
    auto o = FindIcon(cursor);
    if (!o || !o->cursor) return false;
    const Image cut = IconImage(*o);
    QImage argb(cut.color->width, cut.color->height, QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const COLORREF c = cut.color->layout.RawToColor(cut.color->GetRaw(x, y));
            argb.setPixel(x, y,
                          cut.transparent[static_cast<size_t>(y) * argb.width() + x]
                              ? qRgba(0, 0, 0, 0)
                              : qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    *image = argb;
    *hotspot = o->hotspot;
    return true;
}

HICON CopyIcon(HICON icon)
{
    auto o = FindIcon(icon);
    return o ? AddIcon(IconImage(*o)) : nullptr;
}

BOOL DestroyIcon(HICON icon)
{
    if (!FindIcon(icon)) return FALSE;
    return DeleteObject(icon);
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH background, UINT flags)
{
    auto o = FindIcon(icon);
    if (!o) return FALSE;
    Image image = IconImage(*o);
    if ((width && width != image.color->width) || (height && height != image.color->height)) {
        // Scaled nearest-neighbour, as the icon's own sizes are what the system's code draws.
        Image scaled;
        scaled.color = BitmapData::Make(width, height, 32, false);
        scaled.transparent.resize(static_cast<size_t>(width) * height);
        for (int yy = 0; yy < height; ++yy)
            for (int xx = 0; xx < width; ++xx) {
                const int sx = xx * image.color->width / width, sy = yy * image.color->height / height;
                scaled.color->SetRaw(xx, yy, image.color->GetRaw(sx, sy));
                scaled.transparent[static_cast<size_t>(yy) * width + xx] =
                    image.transparent[static_cast<size_t>(sy) * image.color->width + sx];
            }
        image = std::move(scaled);
    }
    COLORREF bk = CLR_NONE;
    if (auto b = FindObject(background, OBJ_BRUSH)) bk = b->brush.lbColor;
    if ((flags & DI_NORMAL) == DI_MASK) return Paint(dc, x, y, image, bk, true);
    return Paint(dc, x, y, image, bk, false);
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0) return nullptr;
    auto l = std::make_shared<ImageListData>();
    l->cx = cx;
    l->cy = cy;
    l->masked = (flags & ILC_MASK) != 0;
    return reinterpret_cast<HIMAGELIST>(Lists().Add(std::move(l)));
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    auto l = Lists().Remove(reinterpret_cast<uintptr_t>(list));
    if (!l) return FALSE;
    std::lock_guard<std::mutex> lock(l->mutex);
    DropStrips(*l);
    return TRUE;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST list)
{
    auto l = FindList(list);
    if (!l) return nullptr;
    auto copy = std::make_shared<ImageListData>();
    std::lock_guard<std::mutex> lock(l->mutex);
    copy->cx = l->cx;
    copy->cy = l->cy;
    copy->masked = l->masked;
    copy->bk = l->bk;
    for (const Image& image : l->images) {
        Image dup{BitmapData::Make(l->cx, l->cy, 32, false), image.transparent};
        dup.color->storage = image.color->storage;
        copy->images.push_back(std::move(dup));
    }
    return reinterpret_cast<HIMAGELIST>(Lists().Add(std::move(copy)));
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    auto l = FindList(list);
    if (!l) return 0;
    std::lock_guard<std::mutex> lock(l->mutex);
    return static_cast<int>(l->images.size());
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    auto l = FindList(list);
    if (!l || !cx || !cy) return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

namespace {

int AddCells(HIMAGELIST list, HBITMAP image, HBITMAP maskBitmap, const COLORREF* key)
{
    auto l = FindList(list);
    auto source = BitmapOf(image);
    if (!l || !source) return -1;
    auto mask = maskBitmap ? BitmapOf(maskBitmap) : nullptr;
    std::lock_guard<std::mutex> lock(l->mutex);
    std::lock_guard<std::recursive_mutex> sourceLock(source->lock);
    const int first = static_cast<int>(l->images.size());
    const int cells = std::max(1, source->width / l->cx);
    for (int i = 0; i < cells; ++i)
        l->images.push_back(Cut(*source, i * l->cx, l->cx, l->cy, l->masked ? mask.get() : nullptr,
                                l->masked ? key : nullptr));
    DropStrips(*l);
    return first;
}

} // namespace

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    return AddCells(list, image, mask, nullptr);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor)
{
    return AddCells(list, image, nullptr, &maskColor);
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    auto l = FindList(list);
    auto o = FindIcon(icon);
    if (!l || !o) return -1;
    Image image = IconImage(*o);
    std::lock_guard<std::mutex> lock(l->mutex);
    Image fitted = Cut(*image.color, 0, l->cx, l->cy, nullptr, nullptr);
    for (int y = 0; y < l->cy; ++y)
        for (int x = 0; x < l->cx; ++x)
            fitted.transparent[static_cast<size_t>(y) * l->cx + x] =
                !image.color->Contains(x, y) ||
                image.transparent[static_cast<size_t>(y) * image.color->width + x];
    DropStrips(*l);
    if (index < 0) {
        l->images.push_back(std::move(fitted));
        return static_cast<int>(l->images.size()) - 1;
    }
    if (index >= static_cast<int>(l->images.size())) return -1;
    l->images[static_cast<size_t>(index)] = std::move(fitted);
    return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    auto l = FindList(list);
    if (!l) return FALSE;
    std::lock_guard<std::mutex> lock(l->mutex);
    DropStrips(*l);
    if (index < 0) {
        l->images.clear();
        return TRUE;
    }
    if (index >= static_cast<int>(l->images.size())) return FALSE;
    l->images.erase(l->images.begin() + index);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color)
{
    auto l = FindList(list);
    if (!l) return CLR_NONE;
    std::lock_guard<std::mutex> lock(l->mutex);
    return std::exchange(l->bk, color);
}

COLORREF ImageList_GetBkColor(HIMAGELIST list)
{
    auto l = FindList(list);
    return l ? l->bk : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    auto l = FindList(list);
    if (!l) return FALSE;
    Image image;
    COLORREF bk;
    {
        std::lock_guard<std::mutex> lock(l->mutex);
        if (index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
        image = l->images[static_cast<size_t>(index)];
        bk = (style & ILD_TRANSPARENT) || !l->masked ? CLR_NONE : l->bk;
        if (!l->masked) std::fill(image.transparent.begin(), image.transparent.end(), false);
    }
    return Paint(dc, x, y, image, bk, (style & ILD_MASK) != 0);
}

BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info)
{
    auto l = FindList(list);
    if (!l || !info) return FALSE;
    std::lock_guard<std::mutex> lock(l->mutex);
    const int count = static_cast<int>(l->images.size());
    if (index < 0 || index >= count) return FALSE;
    if (!l->stripImage) {
        auto strip = BitmapData::Make(l->cx * count, l->cy, 32, false);
        auto mask = BitmapData::Make(l->cx * count, l->cy, 1, false);
        for (int i = 0; i < count; ++i)
            for (int y = 0; y < l->cy; ++y)
                for (int x = 0; x < l->cx; ++x) {
                    const Image& image = l->images[static_cast<size_t>(i)];
                    strip->SetRaw(i * l->cx + x, y, image.color->GetRaw(x, y));
                    mask->SetRaw(i * l->cx + x, y,
                                 image.transparent[static_cast<size_t>(y) * l->cx + x] ? 1 : 0);
                }
        l->stripImage = AddBitmap(strip);
        l->stripMask = l->masked ? AddBitmap(mask) : nullptr;
    }
    *info = IMAGEINFO{l->stripImage, l->stripMask, 0, 0, RECT{index * l->cx, 0, (index + 1) * l->cx, l->cy}};
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT)
{
    auto l = FindList(list);
    if (!l) return nullptr;
    std::lock_guard<std::mutex> lock(l->mutex);
    if (index < 0 || index >= static_cast<int>(l->images.size())) return nullptr;
    return AddIcon(l->images[static_cast<size_t>(index)]);
}
