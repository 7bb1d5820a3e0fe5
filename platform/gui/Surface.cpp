#include "platform/gui/Surface.h"

#include <QPrinterInfo>

#include <map>

#include "platform/core/WndLayer.h"
#include "platform/gui/Gdi_p.h"
#include "platform/gui/Windows_p.h"

using namespace qxgdi;

struct CRetainedSurface::Impl {
    std::shared_ptr<BitmapData> bitmap;
};

CRetainedSurface::CRetainedSurface(int width, int height) : m_impl(std::make_unique<Impl>())
{
    m_impl->bitmap = BitmapData::Make(std::max(width, 0), std::max(height, 0), 32, false);
}

CRetainedSurface::~CRetainedSurface() = default;

int CRetainedSurface::Width() const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->bitmap->lock);
    return m_impl->bitmap->width;
}

int CRetainedSurface::Height() const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->bitmap->lock);
    return m_impl->bitmap->height;
}

void CRetainedSurface::Resize(int width, int height)
{
    BitmapData& b = *m_impl->bitmap;
    std::lock_guard<std::recursive_mutex> lock(b.lock);
    auto bigger = BitmapData::Make(std::max(width, 0), std::max(height, 0), 32, false);
    const int rows = std::min(b.height, bigger->height);
    const size_t bytes = static_cast<size_t>(std::min(b.stride, bigger->stride));
    // A surface with no width has no rows to copy (nor storage to copy from).
    for (int y = 0; bytes != 0 && y < rows; ++y)
        std::memcpy(bigger->Row(y), b.Row(y), bytes);
    // The object stays, so DCs on the surface keep drawing into it.
    b.width = bigger->width;
    b.height = bigger->height;
    b.stride = bigger->stride;
    b.storage.swap(bigger->storage);
}

void CRetainedSurface::Fill(COLORREF color)
{
    BitmapData& b = *m_impl->bitmap;
    std::lock_guard<std::recursive_mutex> lock(b.lock);
    const DWORD raw = b.layout.ColorToRaw(color);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.SetRaw(x, y, raw);
}

HDC CRetainedSurface::CreateDC(HWND window)
{
    return CreateSurfaceDc(m_impl->bitmap, DcData::Surface, window);
}

HDC CRetainedSurface::CreateAreaDC(HWND window, POINT origin, const RECT* limit, int count)
{
    QRegion area;
    for (int i = 0; limit && i < count; ++i)
        area |= QRect(QPoint(limit[i].left, limit[i].top), QPoint(limit[i].right - 1, limit[i].bottom - 1));
    return CreateWindowAreaDc(m_impl->bitmap, window, QPoint(origin.x, origin.y), area);
}

void CRetainedSurface::MarkTransparent(const RECT& area)
{
    BitmapData& b = *m_impl->bitmap;
    std::lock_guard<std::recursive_mutex> lock(b.lock);
    const int left = std::max<int>(area.left, 0), right = std::min<int>(area.right, b.width);
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, b.height); ++y)
        for (int x = left; x < right; ++x)
            b.SetRaw(x, y, kUnpaintedRaw);
}

bool CRetainedSurface::IsTransparent(int x, int y) const
{
    const BitmapData& b = *m_impl->bitmap;
    std::lock_guard<std::recursive_mutex> lock(m_impl->bitmap->lock);
    return b.Contains(x, y) && IsUnpaintedRaw(b.GetRaw(x, y));
}

COLORREF CRetainedSurface::Pixel(int x, int y) const
{
    const BitmapData& b = *m_impl->bitmap;
    std::lock_guard<std::recursive_mutex> lock(m_impl->bitmap->lock);
    return b.Contains(x, y) ? b.GetColor(x, y) : CLR_INVALID;
}

BOOL CRetainedSurface::WritePng(LPCSTR path) const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->bitmap->lock);
    const BitmapData& b = *m_impl->bitmap;
    return path && b.ToImage(QRect(0, 0, b.width, b.height)).save(QString::fromUtf8(path), "PNG");
}

void CRetainedSurface::WithPixels(const std::function<void(const BYTE*, int, int, int)>& f) const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->bitmap->lock);
    const BitmapData& b = *m_impl->bitmap;
    f(b.storage.data(), b.width, b.height, b.stride);
}

// ---- window DCs ------------------------------------------------------------------------------------

namespace {

struct WindowDcs {
    std::mutex mutex;
    std::map<HWND, std::shared_ptr<CRetainedSurface>> surfaces;
    std::map<HDC, HWND> handedOut;
};

WindowDcs& W()
{
    static auto* w = new WindowDcs;
    return *w;
}

} // namespace

void QxBindWindowSurface(HWND window, std::shared_ptr<CRetainedSurface> surface)
{
    std::lock_guard<std::mutex> lock(W().mutex);
    if (surface)
        W().surfaces[window] = std::move(surface);
    else
        W().surfaces.erase(window);
}

std::shared_ptr<CRetainedSurface> QxWindowSurface(HWND window)
{
    std::lock_guard<std::mutex> lock(W().mutex);
    auto it = W().surfaces.find(window);
    return it == W().surfaces.end() ? nullptr : it->second;
}

namespace {

HDC HandOut(HDC dc, HWND window)
{
    if (!dc) return nullptr;
    std::lock_guard<std::mutex> lock(W().mutex);
    W().handedOut[dc] = window;
    return dc;
}

} // namespace

QRect QxClientAreaInWindow(HWND window)
{
    RECT w{}, c{};
    POINT origin{0, 0};
    if (!GetWindowRect(window, &w) || !GetClientRect(window, &c) || !ClientToScreen(window, &origin))
        return QRect();
    return QRect(origin.x - w.left, origin.y - w.top, c.right, c.bottom);
}

HDC QxCreateClientDC(HWND window, const QRegion* limit)
{
    auto surface = QxWindowSurface(window);
    if (!surface) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!QxIsVisibleWindow(window)) return surface->CreateDC(window);
    const QRect client = QxClientAreaInWindow(window);
    const QRegion area = limit ? (*limit & QRegion(client)) : QRegion(client);
    std::vector<RECT> rects;
    for (const QRect& r : area)
        rects.push_back(RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    return surface->CreateAreaDC(window, POINT{client.left(), client.top()}, rects.data(),
                                 static_cast<int>(rects.size()));
}

HDC GetDC(HWND window)
{
    return HandOut(window ? QxCreateClientDC(window, nullptr) : CreateScreenInfoDC(), window);
}

HDC GetWindowDC(HWND window)
{
    if (!window) return GetDC(window);
    auto surface = QxWindowSurface(window);
    if (!surface) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return HandOut(surface->CreateDC(window), window);
}

int ReleaseDC(HWND window, HDC dc)
{
    {
        std::lock_guard<std::mutex> lock(W().mutex);
        auto it = W().handedOut.find(dc);
        if (it == W().handedOut.end() || it->second != window) return 0;
        W().handedOut.erase(it);
    }
    DeleteDC(dc);
    return 1;
}

int QxOutstandingWindowDCs()
{
    std::lock_guard<std::mutex> lock(W().mutex);
    return static_cast<int>(W().handedOut.size());
}

// ---- printing ---------------------------------------------------------------------------------------

HDC QxCreatePrinterDC(LPCSTR printerName, int pageWidth, int pageHeight)
{
    if (printerName && *printerName && QPrinterInfo::printerInfo(QString::fromUtf8(printerName)).isNull()) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    if (pageWidth <= 0 || pageHeight <= 0) return nullptr;
    HDC dc = CreateSurfaceDc(BitmapData::Make(pageWidth, pageHeight, 32, false), DcData::Printer, nullptr);
    return dc;
}

namespace {

template <class F> int WithPrinter(HDC handle, F&& f)
{
    auto dc = FindDc(handle);
    if (!dc || dc->kind != DcData::Printer) return SP_ERROR;
    std::lock_guard<std::recursive_mutex> lock(dc->mutex);
    return f(*dc);
}

void ClearPage(BitmapData& page)
{
    std::lock_guard<std::recursive_mutex> lock(page.lock);
    std::fill(page.storage.begin(), page.storage.end(), 0xFF);
}

} // namespace

int StartDoc(HDC dc, const DOCINFO*)
{
    return WithPrinter(dc, [](DcData& d) {
        if (d.inDocument) return SP_ERROR;
        d.inDocument = true;
        d.pages.clear();
        return 1;
    });
}

int StartPage(HDC dc)
{
    return WithPrinter(dc, [](DcData& d) {
        if (!d.inDocument || d.inPage) return SP_ERROR;
        d.inPage = true;
        ClearPage(*d.surface);
        return 1;
    });
}

int EndPage(HDC dc)
{
    return WithPrinter(dc, [](DcData& d) {
        if (!d.inPage) return SP_ERROR;
        d.inPage = false;
        std::lock_guard<std::recursive_mutex> lock(d.surface->lock);
        d.pages.push_back(d.surface->ToImage(QRect(0, 0, d.surface->width, d.surface->height)));
        return 1;
    });
}

int EndDoc(HDC dc)
{
    return WithPrinter(dc, [](DcData& d) {
        if (!d.inDocument) return SP_ERROR;
        if (d.inPage) return SP_ERROR;
        d.inDocument = false;
        return 1;
    });
}

int AbortDoc(HDC dc)
{
    return WithPrinter(dc, [](DcData& d) {
        d.inDocument = d.inPage = false;
        d.pages.clear();
        return 1;
    });
}

int QxPrinterPageCount(HDC dc)
{
    return WithPrinter(dc, [](DcData& d) { return static_cast<int>(d.pages.size()); });
}

BOOL QxIsPrinterDC(HDC dc)
{
    auto d = FindDc(dc);
    return d && d->kind == DcData::Printer;
}

BOOL QxWritePrinterPageToPng(HDC dc, int page, LPCSTR path)
{
    return WithPrinter(dc, [&](DcData& d) {
               if (!path || page < 0 || page >= static_cast<int>(d.pages.size())) return 0;
               return d.pages[static_cast<size_t>(page)].save(QString::fromUtf8(path), "PNG") ? 1 : 0;
           }) == 1;
}

BOOL QxWriteDCToPng(HDC handle, LPCSTR path)
{
    auto dc = FindDc(handle);
    if (!dc || !path) return FALSE;
    std::lock_guard<std::recursive_mutex> lock(dc->mutex);
    BitmapData* b = dc->Target();
    if (!b) return FALSE;
    std::lock_guard<std::recursive_mutex> bitmapLock(b->lock);
    return b->ToImage(QRect(0, 0, b->width, b->height)).save(QString::fromUtf8(path), "PNG");
}

QImage QxSurfaceImage(const CRetainedSurface& surface, bool transparent)
{
    QImage image;
    surface.WithPixels([&](const BYTE* bits, int width, int height, int stride) {
        image = QImage(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const DWORD*>(bits + static_cast<size_t>(y) * stride);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = transparent && IsUnpaintedRaw(in[x]) ? 0u : (in[x] | 0xFF000000u);
        }
    });
    return image;
}
