/*
 * Draws a grid of values as a 3D surface into a memory bitmap, from which the window is painted,
 * scrolled, printed and saved. SetData copies the values under the buffer lock, Plot scales and
 * draws them row by row through PlotSurface, and Repaint follows once the lock is free. Painting
 * copies the finished bitmap and gives way when another thread holds the lock. The buffer is made
 * on the first paint or the first plot, whichever comes first, and replaced when CreateBuffer is
 * called again.
 */
#include "servers/zevaadvviews/Graph3DWnd.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "foundation/net/SupportAddress.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Surface.h"
#include "platform/gui/Windows.h"
#include "platform/module/ModuleState.h"
#include "uilib/DibData.h"
#include "uilib/FileDialogExt.h"
#include "uilib/MenuExt.h"

namespace {

constexpr int kScrollLine = 5;
constexpr int kScrollPage = 25;
constexpr int kKeyboardMenuInset = 5;
constexpr int kPrintTitleHeight = 100;
constexpr double kPrintMarginShare = 0.05;
constexpr double kSurfaceAngleA = -20;
constexpr double kSurfaceAngleB = 30;
constexpr int kValueHeadroom = 1000;

// Shared by the windows of the process, since a window class is registered once for all of them.
std::atomic<bool> g_plotClassRegistered{false};

LONGLONG NextPlotMenuCookie()
{
    // Each contour window draws one number from this atomic counter and sends it to its parent
    // along with its context menu.
    static std::atomic<LONGLONG> next{1LL << 40}; // apart from the 2D graphs' cookies
    return next++;
}

// The window's client DC for the span of a call.
class CWindowDCScope {
public:
    explicit CWindowDCScope(HWND hwnd) : m_hWnd(hwnd), m_hDC(::GetDC(hwnd)) {}
    // Released on every way out of the caller, early returns included. The wrapper from dc() must
    // not be kept beyond the scope.
    ~CWindowDCScope()
    {
        if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
    }
    // A copy would release the same DC twice.
    CWindowDCScope(const CWindowDCScope&) = delete;
    CWindowDCScope& operator=(const CWindowDCScope&) = delete;
    CDC* dc() const { return m_hDC ? CDC::FromHandle(m_hDC) : nullptr; }

private:
    HWND m_hWnd;
    HDC m_hDC;
};

} // namespace

// Maps the minimum to 1 and the maximum to 256, within the 0 to 256 height axis set by
// PlotSurface. In a range of 0 to 10 the value 5 gives 5 / 10 * 255 + 1 = 128.5. A flat surface
// gets 1 throughout, which also avoids the division by zero.
double SurfaceHeight(double value, double minimum, double maximum)
{
    if (maximum == minimum) return 1;
    return std::clamp((value - minimum) / (maximum - minimum) * 255 + 1, 1.0, 256.0);
}

// Needs at least one value, otherwise the start values come back as an inverted range. PlotSurface
// ensures this by refusing empty grids.
void SurfaceRange(const double* values, int count, BOOL symmetric, double* minimum, double* maximum)
{
    double low = DBL_MAX, high = -DBL_MAX;
    for (int i = 0; i < count; ++i) {
        low = std::min(low, values[i]);
        high = std::max(high, values[i]);
    }
    // Widens the range evenly about zero, so that zero lies at middle height: -3 to 8 becomes -8
    // to 8, and -9 to 4 becomes -9 to 9.
    if (symmetric) {
        high = std::max(high, std::fabs(low));
        low = -high;
    }
    *minimum = low;
    *maximum = high;
}

void PlotSurface(CDC3D& dc, const double* values, int columns, int rows, const RECT& plotRect, BOOL symmetric,
                 std::vector<C3DPoint>& rowPoints)
{
    if (!values || columns < 1 || rows < 1) return;
    dc.SetViewAngles(kSurfaceAngleA, kSurfaceAngleB);
    double minimum = 0, maximum = 0;
    SurfaceRange(values, columns * rows, symmetric, &minimum, &maximum);
    dc.SetAxesRange(1, columns, 0, 256, 1, rows, &plotRect);
    // The square root keeps the labels sparse on wide grids: 100 columns get 10 ticks, 400 get 20.
    dc.m_nXTicks = static_cast<int>(std::sqrt(static_cast<double>(columns)));
    dc.m_nYTicks = 5;
    dc.m_nZTicks = std::min(rows, 16);
    dc.m_bReverseXLabels = TRUE;
    dc.m_bReverseZLabels = TRUE;
    // More rows lie closer together and need a thinner pen: 10 rows give 5.5 - 2.3, cut to 3,
    // while 100 rows give 0.89, cut to 0 and raised to 1.
    dc.m_nMaskPenWidth = std::max(1, static_cast<int>(5.5 - std::log(static_cast<double>(rows))));
    dc.DrawBox();
    dc.DrawAxisLabels();
    // The caller's buffer only grows, so repeated plots need no new allocation. It may be longer
    // than a row, hence the explicit count passed to Polyline3D.
    if (static_cast<int>(rowPoints.size()) < columns) rowPoints.resize(static_cast<size_t>(columns));
    // Row 0 stands at the back and is drawn first.
    for (int r = 0; r < rows; ++r) {
        const double* row = values + static_cast<ptrdiff_t>(r) * columns;
        // Columns count from 1, and depth runs against the row index: of 20 rows, row 0 lies at z
        // = 20 and row 19 at z = 1, matching the axis range of 1 to rows.
        for (int j = 0; j < columns; ++j)
            rowPoints[static_cast<size_t>(j)].Set(j + 1, SurfaceHeight(row[j], minimum, maximum), rows - r);
        // A grid of one column gives a single point, which Polyline3D refuses, so just the box and
        // its labels appear.
        dc.Polyline3D(rowPoints.data(), columns);
    }
}

// ---- C3DGraphicsWnd ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(C3DGraphicsWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_HSCROLL()
ON_MESSAGE(WM_MEASUREITEM, &C3DGraphicsWnd::OnMeasureItem)
END_MESSAGE_MAP()

C3DGraphicsWnd::C3DGraphicsWnd(BOOL createOnPaint)
    : m_pBitmap(std::make_unique<CBitmap>()), m_bCreateOnPaint(createOnPaint)
{}

C3DGraphicsWnd::~C3DGraphicsWnd()
{
    // Puts the DC's first bitmap back, so that ours is no longer selected when m_pBitmap deletes
    // it.
    if (m_DC.GetSafeHdc() && m_hOldBitmap) m_DC.SelectObject(m_hOldBitmap);
}

// With zoom applied this is the size of the buffer, not of the window: a client width of 400 at
// zoom 2 gives a right edge of 800.
void C3DGraphicsWnd::GetPlotRect(RECT* rect, BOOL useHorizontalZoom, BOOL useVerticalZoom) const
{
    if (!rect) return;
    GetClientRect(rect);
    if (useHorizontalZoom) rect->right = static_cast<int>((rect->right - rect->left) * m_dHZoom + rect->left);
    if (useVerticalZoom) rect->bottom = static_cast<int>((rect->bottom - rect->top) * m_dVZoom + rect->top);
}

// The first call creates the DC, its bitmap and the scroll bars. Later calls keep the DC, swap in
// a bitmap of the current size and carry the horizontal position over.
void C3DGraphicsWnd::CreateBuffer()
{
    if (!GetSafeHwnd()) return;
    const auto lock = LockBuffer();
    CRect client;
    GetClientRect(&client);
    // At least one pixel, because a minimised window has an empty client area.
    const int w = std::max(static_cast<int>(client.right * m_dHZoom), 1);
    const int h = std::max(static_cast<int>(client.bottom * m_dVZoom), 1);
    CWindowDCScope window(m_hWnd);
    if (!window.dc()) return;
    if (!m_DC.GetSafeHdc()) {
        m_pParent = GetParent();
        if (!m_DC.CreateCompatibleDC(window.dc())) return;
        if (!m_pBitmap->CreateCompatibleBitmap(window.dc(), w, h)) return;
        m_hOldBitmap = m_DC.SelectObject(m_pBitmap->GetSafeHandle());
        m_DC.SetBkColor(m_crBack);
        m_nHScrollPos = m_nVScrollPos = 0;
        const auto placeBar = [this](int bar, double zoom, int range, int& position) {
            // A zoomed buffer starts at its far end: 800 pixels in a client of 400 give a range of
            // 400 and the position 400.
            if (zoom > 1) {
                ::ShowScrollBar(m_hWnd, bar, TRUE);
                ::SetScrollRange(m_hWnd, bar, 0, range, FALSE);
                position = range;
                ::SetScrollPos(m_hWnd, bar, position, TRUE);
            } else {
                ::ShowScrollBar(m_hWnd, bar, FALSE);
            }
        };
        placeBar(SB_HORZ, m_dHZoom, w - client.Width(), m_nHScrollPos);
        placeBar(SB_VERT, m_dVZoom, h - client.Height(), m_nVScrollPos);
        m_bBufferCreated = TRUE;
        ClearBackground(FALSE);
        UpdateWindow();
        return;
    }
    // BuildGradientPlane keeps a plane already built at the same depth. Without this reset a plane
    // made for the old size would be taken as still valid.
    m_DC.m_dPlaneDepth = CDC3D::kNoPlane;
    int low = 0, oldRange = 0;
    ::GetScrollRange(m_hWnd, SB_HORZ, &low, &oldRange);
    const int range = w - client.Width();
    // Keeps the relative position: 100 of an old range of 400 becomes 200 of a new range of 800.
    // Without an old range the view goes to the right end.
    m_nHScrollPos =
        oldRange == 0 ? range : static_cast<int>(static_cast<double>(range) * m_nHScrollPos / oldRange);
    if (m_dHZoom == 1.0) {
        ::ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
        m_nHScrollPos = 0;
    } else {
        ::SetScrollRange(m_hWnd, SB_HORZ, 0, range, FALSE);
        ::SetScrollPos(m_hWnd, SB_HORZ, m_nHScrollPos, TRUE);
    }
    auto fresh = std::make_unique<CBitmap>();
    if (!fresh->CreateCompatibleBitmap(window.dc(), w, h)) return;
    // The new bitmap is selected before m_pBitmap lets go of the old one, since a bitmap cannot be
    // deleted while a DC holds it. If creation failed above, the old picture stays in use.
    m_DC.SelectObject(fresh->GetSafeHandle());
    m_pBitmap = std::move(fresh);
    ClearBackground(TRUE);
}

void C3DGraphicsWnd::FillBackground(BOOL repaint, COLORREF color)
{
    if (!m_DC.GetSafeHdc()) return;
    {
        const auto lock = LockBuffer();
        RECT r{};
        GetPlotRect(&r, TRUE, TRUE);
        m_DC.FillSolidRect(0, 0, r.right, r.bottom, color == CLR_INVALID ? m_crBack : color);
    }
    // Called after the lock is released. From a worker, UpdateWindow makes the window's own thread
    // paint, and OnPaint would find the lock taken and skip the copy.
    if (repaint) Repaint();
}

void C3DGraphicsWnd::Repaint()
{
    if (!GetSafeHwnd()) return;
    Invalidate(TRUE);
    UpdateWindow();
}

void C3DGraphicsWnd::OnPaint()
{
    PAINTSTRUCT ps{};
    // BeginPaint and EndPaint run even when nothing is copied; otherwise the area would stay
    // invalid and WM_PAINT would keep coming.
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (!m_DC.GetSafeHdc() && m_bCreateOnPaint) CreateBuffer();
    // A worker drawing now repaints when it is done.
    std::unique_lock lock(m_BufferLock, std::try_to_lock);
    if (dc && m_DC.GetSafeHdc() && lock.owns_lock()) {
        CRect client;
        GetClientRect(&client);
        ::BitBlt(dc, 0, 0, client.Width(), client.Height(), m_DC, m_nHScrollPos, m_nVScrollPos, SRCCOPY);
    }
    ::EndPaint(m_hWnd, &ps);
}

BOOL C3DGraphicsWnd::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, which avoids flicker, as OnPaint covers the client area
    // from the bitmap.
    return TRUE;
}

void C3DGraphicsWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    int position = ::GetScrollPos(m_hWnd, SB_HORZ);
    switch (nSBCode) {
    case SB_LINELEFT: position -= kScrollLine; break;
    case SB_LINERIGHT: position += kScrollLine; break;
    case SB_PAGELEFT: position -= kScrollPage; break;
    case SB_PAGERIGHT: position += kScrollPage; break;
    // nPos carries a position just for the thumb codes; the line and page codes step from the
    // bar's present position.
    case SB_THUMBTRACK: position = static_cast<int>(nPos); break;
    default: break;
    }
    // The old position gives the distance to move what is on screen: going from 100 to 105 shifts
    // it 5 pixels left, and the uncovered strip is painted by UpdateWindow.
    const int old = m_nHScrollPos;
    m_nHScrollPos = position;
    ::SetScrollPos(m_hWnd, SB_HORZ, position, TRUE);
    ::ScrollWindow(m_hWnd, old - position, 0, nullptr, nullptr);
    UpdateWindow();
}

LRESULT C3DGraphicsWnd::OnMeasureItem(WPARAM, LPARAM lParam)
{
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // Menu items have no control of their own to measure them, so their owner window is asked;
    // other item types are left alone.
    if (mis && mis->CtlType == ODT_MENU) CMenuExt::MeasureMenuItem(mis, this);
    return TRUE;
}

// Prints the whole buffer, scrolled-off parts included, and returns the printed height so that
// PrintPage can place the next picture below. In a band 1000 wide, a 400 x 300 bitmap is enlarged
// 2.5 times to a height of 750 when fitted; otherwise it keeps its size and is moved 300 to the
// right to centre it. Without a picture the result is 0.
int C3DGraphicsWnd::PrintPicture(CDC& printer, const RECT& band, BOOL fitToPage)
{
    BITMAP bm{};
    if (!m_DC.GetSafeHdc() || !m_pBitmap->GetBitmap(&bm) || bm.bmWidth <= 0) return 0;
    const int bandWidth = band.right - band.left;
    double f = 1.0;
    int x = band.left;
    if (fitToPage)
        f = static_cast<double>(bandWidth) / bm.bmWidth;
    else
        x += static_cast<int>((bandWidth - bm.bmWidth) * 0.5);
    const auto lock = LockBuffer();
    printer.StretchBlt(x, band.top, static_cast<int>(f * bm.bmWidth), static_cast<int>(f * bm.bmHeight),
                       &m_DC, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    return static_cast<int>(bm.bmHeight * f);
}

void C3DGraphicsWnd::PrintPage(CDC& printer, const CString& title, BOOL fitToPage, C3DGraphicsWnd* second)
{
    RECT page{};
    printer.GetClipBox(&page);
    const int width = page.right - page.left;
    // A page 2000 wide gets a margin of 100, and the pictures use the band from 100 to 1900.
    const int margin = static_cast<int>(kPrintMarginShare * width);
    const int textHeight = printer.GetTextExtent(title).cy;
    const int step = 3 * textHeight + 9;
    CRect band(margin, margin, width - margin, margin + textHeight + 3);
    if (!title.IsEmpty()) {
        CFont font;
        font.CreateFont(kPrintTitleHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Courier New");
        CFont* old = printer.SelectObject(&font);
        printer.DrawText(title, &band, DT_CENTER);
        // The title font is local and must leave the DC before it is destroyed.
        if (old) printer.SelectObject(old);
        band.OffsetRect(0, step);
    }
    const int drawn = PrintPicture(printer, band, fitToPage);
    // Moves on by the height really printed plus the gap, so the second picture does not overlap
    // the first, whatever the scale.
    band.OffsetRect(0, drawn + step);
    if (second) second->PrintPicture(printer, band, fitToPage);
}

BOOL C3DGraphicsWnd::PrintToDevice(const CString& device, const CString& title, BOOL fitToPage,
                                   C3DGraphicsWnd* second)
{
    const HDC handle = QxCreatePrinterDC(device);
    if (!handle) {
        CString text;
        text.Format("Failed to Open Printer %s", device.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CDC printer;
    // The CDC takes over the handle and deletes it when it goes out of scope.
    printer.Attach(handle);
    printer.StartDoc("PrintingDlg");
    printer.StartPage();
    PrintPage(printer, title, fitToPage, second);
    printer.EndPage();
    printer.EndDoc();
    return TRUE;
}

void C3DGraphicsWnd::Print(const CString& title, BOOL fitToPage, C3DGraphicsWnd* second)
{
    CPrintDialog dialog(
        FALSE, PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE, this);
    if (dialog.DoModal() != IDOK) return;
    PrintToDevice(dialog.GetDeviceName(), title, fitToPage, second);
}

void C3DGraphicsWnd::SaveBitmap(int bitsPerPixel)
{
    // OFN_NOCHANGEDIR keeps the process's current directory; browsing to another folder would
    // otherwise change what relative paths refer to.
    CFileDialogExt dialog(FALSE, "bmp", nullptr,
                          OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST,
                          "BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||", this);
    if (dialog.DoModal() == IDOK) SaveBitmapFile(dialog.GetPathName(), bitsPerPixel);
}

BOOL C3DGraphicsWnd::SaveBitmapFile(const CString& path, int bitsPerPixel)
{
    BOOL saved = FALSE;
    {
        // Held while the bitmap is read, so that no plot changes it half way, and released before
        // the message box, which would block drawing for as long as it stood open.
        const auto lock = LockBuffer();
        CDibData image;
        if (m_pBitmap->GetSafeHandle() && image.CreateFromBitmap(m_pBitmap.get())) {
            // Depths below 16 bits, such as 8, pass TRUE to both the conversion and the save; 24
            // passes FALSE.
            const WORD bits = static_cast<WORD>(bitsPerPixel);
            std::unique_ptr<CDibData> converted(image.ConvertToBitCount(bits, bits < 16));
            if (converted) saved = converted->SaveFile(path, nullptr, bits < 16);
            // If the conversion or its save fails, the picture is still written in its unconverted
            // form.
            if (!saved) saved = image.SaveFile(path, nullptr, FALSE);
        }
    }
    if (!saved) {
        CString text;
        text.Format("Failed to Create File\nContact %s\nfor further assistance.",
                    GetSupportContact().GetString());
        AfxMessageBox(text, MB_OK);
    }
    return saved;
}

// ---- C3DContourPlotWnd ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(C3DContourPlotWnd, C3DGraphicsWnd)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

C3DContourPlotWnd::C3DContourPlotWnd() : C3DGraphicsWnd(TRUE), m_nMenuCookie(NextPlotMenuCookie())
{
    m_Font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, FF_ROMAN, "Arial");
    m_DC.m_strXTitle = "Time";
    m_DC.m_strYTitle = "Power";
    m_DC.m_strZTitle = "Frequency";
    m_DC.m_bFillFloor = TRUE;
    m_DC.m_bFillWalls = TRUE;
    RegisterWindowClass();
}

C3DContourPlotWnd::~C3DContourPlotWnd()
{
    // m_Font belongs to this class and is destroyed before the base class's DC, so it has to be
    // deselected here.
    if (m_DC.GetSafeHdc() && m_hOldFont) m_DC.SelectObject(m_hOldFont);
}

BOOL C3DContourPlotWnd::RegisterWindowClass()
{
    if (g_plotClassRegistered.load()) return TRUE;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetResourceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = ::CreateSolidBrush(0);
    wc.lpszClassName = k3DContourPlotWndClass;
    // A failed registration stores false, so the next window constructed tries again.
    g_plotClassRegistered.store(::RegisterClass(&wc) != 0);
    return g_plotClassRegistered.load();
}

BOOL C3DContourPlotWnd::SetData(const float* values, int count, int columns, int rows)
{
    // Plot reads columns × rows values.
    if (!values || count <= 0 || columns < 1 || rows < 1 || static_cast<long long>(columns) * rows > count)
        return FALSE;
    {
        const auto lock = LockBuffer();
        m_nCount = count;
        m_nColumns = columns;
        m_nRows = rows;
        // Growing leaves room for 1000 more values: 5000 values reserve 6000, and later sets up to
        // that size reuse the memory.
        if (count > m_nCapacity) {
            m_nCapacity = count + kValueHeadroom;
            m_Values.assign(static_cast<size_t>(m_nCapacity), 0.0);
        }
        std::copy(values, values + count, m_Values.begin());
    }
    Plot();
    return TRUE;
}

void C3DContourPlotWnd::Plot()
{
    {
        const auto lock = LockBuffer();
        // CreateBuffer takes the lock again on this thread, so the mutex has to be a recursive
        // one. The font is selected just once, because a second selection would store m_Font
        // itself as the old font to put back.
        if (!m_bBufferCreated) {
            CreateBuffer();
            if (!m_DC.GetSafeHdc()) return;
            m_hOldFont = m_DC.SelectObject(m_Font.GetSafeHandle());
            m_pParent = GetParent();
        }
        if (m_Values.empty() || m_nCount <= 0) return;
        ClearBackground(FALSE);
        CRect plot;
        GetClientRect(&plot);
        plot.DeflateRect(m_nMargin, m_nMargin);
        m_rcPlot = plot;
        PlotSurface(m_DC, m_Values.data(), m_nColumns, m_nRows, m_rcPlot, m_bSymmetricRange, m_RowPoints);
    }
    // Outside the lock, as OnPaint skips its copy while another thread holds it.
    Repaint();
}

void C3DContourPlotWnd::SetAxisTitle(int index, const CString& title)
{
    CString* titles[] = {&m_DC.m_strXTitle, &m_DC.m_strYTitle, &m_DC.m_strZTitle};
    // 0, 1 and 2 stand for X, Y and Z; other indexes are ignored. Nothing is redrawn, so a new
    // title shows with the next plot.
    if (index >= 0 && index < 3) *titles[index] = title;
}

void C3DContourPlotWnd::SetContextMenu(BOOL enabled, int menuId)
{
    m_bContextMenu = enabled;
    m_nMenuId = menuId;
}

void C3DContourPlotWnd::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!m_bContextMenu || m_nMenuId == 0) {
        Default();
        return;
    }
    // Windows sends -1, -1 when the menu is opened from the keyboard; it then appears just inside
    // the window's upper left corner.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(kKeyboardMenuInset, kKeyboardMenuInset);
    }
    (void)pWnd;
    m_MenuStyle.Owner = this;
    CMenuExt menu(&m_MenuStyle, FALSE);
    if (!menu.LoadMenu(static_cast<UINT>(m_nMenuId))) return;
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return;
    CWnd* parent = GetParent();
    // Sent, not posted, so that the parent can adapt the items before the menu shows and while the
    // local menu object still exists.
    if (parent)
        parent->SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(&menu),
                            static_cast<LPARAM>(m_nMenuCookie));
    // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed,
    // instead of sending WM_COMMAND to this window.
    const UINT command = static_cast<UINT>(::TrackPopupMenu(
        popup->GetSafeHmenu(), TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, 0, m_hWnd, nullptr));
    // The command is posted, so that the parent handles it after this method has returned and the
    // menu is gone.
    if (command && parent && parent->GetSafeHwnd())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}
