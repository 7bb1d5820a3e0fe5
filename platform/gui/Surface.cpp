/*
 * Keeps the pixels of windows and printer pages in memory and hands out DCs that draw into them. A
 * window is bound to a CRetainedSurface in a shared, mutex-guarded table; GetDC and GetWindowDC
 * look it up there and note each DC they hand out until ReleaseDC takes it back. A print job draws
 * on a page bitmap instead: StartDoc, then StartPage and EndPage for each page, then EndDoc or
 * AbortDoc. EndPage stores the finished page as an image and, when the job names a printer or a
 * file, also paints it onto a QPrinter.
 */
#include "platform/gui/Surface.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <map>

#include "platform/core/WndLayer.h"
#include "platform/gui/Gdi_p.h"
#include "platform/gui/Windows_p.h"

using namespace qxgdi;

// The bitmap is shared with the DCs made from the surface. The pointer is set once in the
// constructor and not replaced afterwards, which is why methods may follow it before they take the
// bitmap's lock.
struct CRetainedSurface::Impl {
    std::shared_ptr<BitmapData> bitmap;
};

CRetainedSurface::CRetainedSurface(int width, int height) : m_impl(std::make_unique<Impl>())
{
    // Negative sizes become 0, so an empty surface is a valid state.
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

// Keeps the overlapping top left part of the picture, whether the surface grows or shrinks. Going
// from 50 rows to 80 copies 50 rows, each as long as the shorter of the two strides.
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
    // The colour is converted to the bitmap's raw form once, outside the loops.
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
    // A RECT excludes its right and bottom edges, while a QRect built from two points includes
    // both, hence the - 1. Left 10 and right 20 cover the columns 10 to 19.
    for (int i = 0; limit && i < count; ++i)
        area |= QRect(QPoint(limit[i].left, limit[i].top), QPoint(limit[i].right - 1, limit[i].bottom - 1));
    return CreateWindowAreaDc(m_impl->bitmap, window, QPoint(origin.x, origin.y), area);
}

void CRetainedSurface::MarkTransparent(const RECT& area)
{
    BitmapData& b = *m_impl->bitmap;
    std::lock_guard<std::recursive_mutex> lock(b.lock);
    // The area is cut to the bitmap first, so one that lies partly or wholly outside is harmless:
    // its loops run shorter or not at all.
    const int left = std::max<int>(area.left, 0), right = std::min<int>(area.right, b.width);
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, b.height); ++y)
        for (int x = left; x < right; ++x)
            b.SetRaw(x, y, kUnpaintedRaw);
}

// Recognises the marker value that MarkTransparent writes. A point outside the surface is not
// transparent, and Pixel answers CLR_INVALID for it.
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

// Lends the raw storage to f while the lock is held. The pointer is good only during the call, and
// f must not resize this surface, because Resize would free the storage it is reading.
void CRetainedSurface::WithPixels(const std::function<void(const BYTE*, int, int, int)>& f) const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->bitmap->lock);
    const BitmapData& b = *m_impl->bitmap;
    f(b.storage.data(), b.width, b.height, b.stride);
}

// ---- window DCs ------------------------------------------------------------------------------------

namespace {

// One mutex guards both maps. The first says which surface a window draws on; the second holds the
// DCs from GetDC and GetWindowDC that are still out, with the window each was asked for.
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

// The caller gets a share in the surface, so it stays alive for that caller even if the window is
// unbound meanwhile.
std::shared_ptr<CRetainedSurface> QxWindowSurface(HWND window)
{
    std::lock_guard<std::mutex> lock(W().mutex);
    auto it = W().surfaces.find(window);
    return it == W().surfaces.end() ? nullptr : it->second;
}

namespace {

// Notes a DC as handed out. Only DCs that pass through here can be given back with ReleaseDC; one
// taken straight from QxCreateClientDC is not in the map. A null DC is passed on without an entry.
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
    // A client rectangle starts at 0,0, so its right and bottom are its width and height. With the
    // window at 100,100 and the client origin at 104,123 on the screen, the area starts at 4,23.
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
    // The limit is in window coordinates, like the client rectangle it is intersected with, so it
    // can narrow the client area but never widen it.
    const QRegion area = limit ? (*limit & QRegion(client)) : QRegion(client);
    std::vector<RECT> rects;
    // QRect's right and bottom are the last pixels inside, so 1 is added to form a RECT;
    // CreateAreaDC takes it off again.
    for (const QRect& r : area)
        rects.push_back(RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    return surface->CreateAreaDC(window, POINT{client.left(), client.top()}, rects.data(),
                                 static_cast<int>(rects.size()));
}

HDC GetDC(HWND window)
{
    // A null window gets a DC for the screen. It is entered under the null window, so ReleaseDC
    // must be called with null as well.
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

// Gives a DC back. It answers 0 and deletes nothing when the DC is not out or was asked for with
// another window, so a second release of the same DC does no harm.
int ReleaseDC(HWND window, HDC dc)
{
    {
        // The lock covers only the map. This mutex is not recursive, so anything called below that
        // asked for a window's surface would deadlock if it were still held.
        std::lock_guard<std::mutex> lock(W().mutex);
        auto it = W().handedOut.find(dc);
        if (it == W().handedOut.end() || it->second != window) return 0;
        W().handedOut.erase(it);
    }
    DeleteDC(dc);
    if (window && QxIsVisibleWindow(window)) QxWindowDrawn(window);
    return 1;
}

int QxOutstandingWindowDCs()
{
    std::lock_guard<std::mutex> lock(W().mutex);
    return static_cast<int>(W().handedOut.size());
}

// ---- printing ---------------------------------------------------------------------------------------

// A printer DC's way out: the job it was made for, and once a page went out, the device painted.
struct qxgdi::PrintOutput {
    QString printer, file;
    int copies = 1, fromPage = 0, toPage = 0;
    // The device must stay declared before the painter: members are destroyed in reverse order,
    // and the painter has to go while the device it paints on still exists.
    std::unique_ptr<QPrinter> device;
    QPainter painter;
    int pageNumber = 0; // of the document being printed
    bool Wanted() const { return !printer.isEmpty() || !file.isEmpty(); }
};

namespace {

constexpr int kPrinterDpi = 300; // what the page images are drawn at, and GetDeviceCaps reports

std::mutex& DefaultPrinterMutex()
{
    static std::mutex mu;
    return mu;
}
QString& DefaultPrinter()
{
    static QString name;
    return name;
}

bool KnownPrinter(LPCSTR name)
{
    // No name at all is accepted and is not looked up; only a given name has to match an installed
    // printer.
    return !name || !*name || !QPrinterInfo::printerInfo(QString::fromUtf8(name)).isNull();
}

} // namespace

void QxSetDefaultPrinterName(LPCSTR name)
{
    std::lock_guard lk(DefaultPrinterMutex());
    DefaultPrinter() = QString::fromUtf8(name ? name : "");
}

CString QxDefaultPrinterName()
{
    std::lock_guard lk(DefaultPrinterMutex());
    // A name set by the program wins over the system's default; setting null or an empty name
    // brings the system's back.
    const QString name = DefaultPrinter().isEmpty() ? QPrinterInfo::defaultPrinterName() : DefaultPrinter();
    return CString(name.toUtf8().constData());
}

HDC QxCreatePrintJobDC(const QxPrintJob& job, int pageWidth, int pageHeight)
{
    // An output file takes precedence: the printer name is then neither checked nor kept.
    const bool toFile = job.outputFile && *job.outputFile;
    if (!toFile && !KnownPrinter(job.printer)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    // A toPage of 0 means no upper bound, so pages 3 to 0 are accepted while 3 to 2 are refused.
    if (pageWidth <= 0 || pageHeight <= 0 || job.copies < 1 || job.fromPage < 0 || job.toPage < 0 ||
        (job.toPage && job.fromPage > job.toPage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HDC handle =
        CreateSurfaceDc(BitmapData::Make(pageWidth, pageHeight, 32, false), DcData::Printer, nullptr);
    if (auto dc = FindDc(handle)) {
        auto out = std::make_shared<PrintOutput>();
        out->printer = toFile ? QString() : QString::fromUtf8(job.printer ? job.printer : "");
        out->file = toFile ? QString::fromUtf8(job.outputFile) : QString();
        out->copies = job.copies;
        out->fromPage = job.fromPage;
        out->toPage = job.toPage;
        dc->output = std::move(out);
    }
    return handle;
}

HDC QxCreatePrinterDC(LPCSTR printerName, int pageWidth, int pageHeight)
{
    QxPrintJob job;
    job.printer = printerName;
    return QxCreatePrintJobDC(job, pageWidth, pageHeight);
}

namespace {

// Runs f with the DC's lock held, or answers SP_ERROR when the handle is no printer DC. The
// printing calls go through here, so their document and page state changes one call at a time.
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
    // Sets all bytes to 0xFF, which is white paper. StartPage calls this so that a page does not
    // begin with the drawing of the one before.
    std::fill(page.storage.begin(), page.storage.end(), 0xFF);
}

// The device for a document: the file as a PDF whose pages have the page image's size, or the
// printer with its own paper, the image scaled onto it.
std::unique_ptr<QPrinter> OpenDevice(const PrintOutput& out, const QSize& page, const QString& docName)
{
    auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    device->setResolution(kPrinterDpi);
    device->setFullPage(true);
    device->setDocName(docName);
    device->setCopyCount(out.copies);
    if (!out.file.isEmpty()) {
        device->setOutputFormat(QPrinter::PdfFormat);
        device->setOutputFileName(out.file);
        // A point is 1/72 inch, so an image 2550 pixels wide at 300 dpi gives 2550 * 72 / 300 =
        // 612 points.
        const QSizeF points(page.width() * 72.0 / kPrinterDpi, page.height() * 72.0 / kPrinterDpi);
        device->setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
        device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    } else {
        device->setPrinterName(out.printer);
    }
    return device;
}

// Sends a finished page out; false when the device refuses it (last error set).
bool SendPage(PrintOutput& out, const QImage& image)
{
    // Pages are counted even when they are not sent, because the range refers to pages of the
    // document. With a range of 2 to 3, page 1 is skipped, 2 begins the painter, 3 calls newPage
    // and 4 is skipped.
    ++out.pageNumber;
    if (!out.device) return true;
    if (out.pageNumber < out.fromPage || (out.toPage && out.pageNumber > out.toPage)) return true;
    // The painter begins with the first page that is really wanted, and begin() already supplies
    // that page; newPage() is needed only from the second one on.
    if (!out.painter.isActive()) {
        if (!out.painter.begin(out.device.get())) {
            SetLastError(out.file.isEmpty() ? ERROR_INVALID_PRINTER_NAME : ERROR_CANTWRITE);
            // With the device gone, later pages of this document are still counted and stored but
            // go nowhere.
            out.device.reset();
            return false;
        }
    } else if (!out.device->newPage()) {
        SetLastError(ERROR_CANTWRITE);
        return false;
    }
    // Charts print as drawn, not through a lossy JPEG.
    out.painter.setRenderHint(QPainter::LosslessImageRendering);
    const QRect area = out.painter.viewport();
    // The image keeps its proportions and sits at the top left. A page of 2550 x 3300 on a
    // viewport of 2400 x 3200 becomes 2400 x 3105, leaving the rest blank at the bottom.
    const QSize fitted = image.size().scaled(area.size(), Qt::KeepAspectRatio);
    out.painter.drawImage(QRect(area.topLeft(), fitted), image);
    return true;
}

} // namespace

// Opens a document; a second one is refused until EndDoc or AbortDoc. The painter is not begun
// here, so a device that cannot be painted on shows up as an error of EndPage, not of this call.
int StartDoc(HDC dc, const DOCINFO* info)
{
    return WithPrinter(dc, [info](DcData& d) {
        if (d.inDocument) return SP_ERROR;
        // A file named here replaces the job's own, and OpenDevice looks at the file before the
        // printer.
        if (d.output && info && info->lpszOutput && *info->lpszOutput)
            d.output->file = QString::fromUtf8(info->lpszOutput);
        if (d.output && d.output->Wanted()) {
            const QString name = QString::fromUtf8(info && info->lpszDocName ? info->lpszDocName : "");
            d.output->device = OpenDevice(*d.output, QSize(d.surface->width, d.surface->height), name);
            d.output->pageNumber = 0;
        }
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
        // The page is closed before it is sent, so after a failure the document is between pages
        // and EndDoc or AbortDoc can still finish it. The stored image stays and counts as a page.
        d.inPage = false;
        // The bitmap's lock is taken after the DC's, the same order as in QxWriteDCToPng; taking
        // them the other way round could deadlock two threads.
        std::lock_guard<std::recursive_mutex> lock(d.surface->lock);
        d.pages.push_back(d.surface->ToImage(QRect(0, 0, d.surface->width, d.surface->height)));
        if (d.output && !SendPage(*d.output, d.pages.back())) return SP_ERROR;
        return 1;
    });
}

int EndDoc(HDC dc)
{
    return WithPrinter(dc, [](DcData& d) {
        if (!d.inDocument) return SP_ERROR;
        // An open page must be ended first; the refusal leaves the document open.
        if (d.inPage) return SP_ERROR;
        d.inDocument = false;
        if (d.output && d.output->painter.isActive() && !d.output->painter.end()) {
            SetLastError(ERROR_CANTWRITE);
            d.output->device.reset();
            return SP_ERROR;
        }
        // The device goes only after the painter has ended on it. The page images stay for
        // QxPrinterPageCount and QxWritePrinterPageToPng until the next StartDoc or AbortDoc.
        if (d.output) d.output->device.reset();
        return 1;
    });
}

int AbortDoc(HDC dc)
{
    return WithPrinter(dc, [](DcData& d) {
        d.inDocument = d.inPage = false;
        d.pages.clear();
        if (d.output && d.output->device) {
            // What reached the file so far is no document: it goes.
            const bool began = d.output->painter.isActive();
            if (began) d.output->painter.end();
            if (began && !d.output->file.isEmpty()) QFile::remove(d.output->file);
            d.output->device.reset();
        }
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
    // Pages are numbered from 0. The comparison with 1 turns SP_ERROR into FALSE, which as a
    // nonzero value would otherwise read as success.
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

// Copies the pixels into an image of its own, so the result no longer depends on the surface or
// its lock.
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
