/*
 * Keeps a picture in a memory DC, as large as the client area times the two scales, and copies the
 * part at the scroll position to the screen when the window paints. ResizeMemoryDC makes the DC
 * and bitmap at its first successful call and swaps the bitmap afterwards. Filling, framing and
 * line methods need that DC and draw into the picture, which painting, printing and saving then
 * read. The context menu is loaded and shown from here, while its command goes to the notified
 * window.
 */
#include "uilib/GraphicsWnd.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "foundation/base/SafeArray.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/system/ProcessLaunch.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/Sync.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Surface.h"
#include "platform/gui/Windows.h"
#include "uilib/ColorScheme.h"
#include "uilib/DibData.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/FileDialogExt.h"
#include "uilib/MenuExt.h"

namespace {

constexpr int kLineStep = 5;
constexpr int kPageStep = 25;
constexpr int kKeyboardMenuOffset = 5;
// The share of the old position a window keeps when showing its bar resized it in between.
constexpr double kResizedBarShare = 0.77113134;
constexpr DWORD kBusyWaitStep = 5;
constexpr int kTitleFontHeight = 100;
constexpr double kPrintMargin = 0.05;

struct MenuCookies {
    std::atomic<LONGLONG> next{1};
};

// Unique in the process: the window told of a graph's menu command may belong to another module,
// and tells the graphs apart by it.
LONGLONG NextMenuCookie()
{
    // The counter starts at 1, so the first window gets cookie 1 and none starts out with 0.
    return qx::ProcessObject<MenuCookies, "uilib.graph-menu-cookies">().next++;
}

CGraphicsWnd::PrintTarget& Target()
{
    static CGraphicsWnd::PrintTarget target{[](const CString& device) { return QxCreatePrinterDC(device); },
                                            [](HDC dc) { ::DeleteDC(dc); }};
    return target;
}

std::function<void(DWORD)>& BusySleep()
{
    static std::function<void(DWORD)> sleep = [](DWORD ms) { ::Sleep(ms); };
    return sleep;
}

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// The window's client DC for the span of a call.
class CClientDCScope {
public:
    explicit CClientDCScope(HWND hwnd) : m_hWnd(hwnd), m_hDC(::GetDC(hwnd)) {}
    ~CClientDCScope()
    {
        if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
    }
    CClientDCScope(const CClientDCScope&) = delete;
    CClientDCScope& operator=(const CClientDCScope&) = delete;
    CDC* dc() const { return m_hDC ? CDC::FromHandle(m_hDC) : nullptr; }

private:
    HWND m_hWnd;
    HDC m_hDC;
};

} // namespace

BEGIN_MESSAGE_MAP(CGraphicsWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CONTEXTMENU()
ON_WM_HSCROLL()
ON_MESSAGE(WM_MEASUREITEM, &CGraphicsWnd::OnMeasureItem)
ON_MESSAGE(WM_DRAWITEM, &CGraphicsWnd::OnDrawItem)
END_MESSAGE_MAP()

CGraphicsWnd::CGraphicsWnd(BOOL bCreateOnPaint)
    : m_nMenuCookie(NextMenuCookie()), m_bCreateOnPaint(bCreateOnPaint)
{
    // Only the empty object; CreateMemoryDC gives it a GDI bitmap once the size is known.
    SafeNew(m_pBitmap);
}

CGraphicsWnd::~CGraphicsWnd()
{
    // The picture bitmap must be out of the DC before it is deleted.
    if (m_MemDC.GetSafeHdc() && m_hOldBitmap) m_MemDC.SelectObject(m_hOldBitmap);
    SafeDelete(m_pBitmap);
    SafeDelete(m_pGdiObject);
    SafeDelete(m_pFonts[0]);
    SafeDelete(m_pFonts[1]);
    // The style may still point at the scheme's font, which is deleted next; a font the caller set
    // is left alone.
    if (m_MenuStyle.ItemFont == m_pSchemeMenuFont) m_MenuStyle.ItemFont = nullptr;
    SafeDelete(m_pSchemeMenuFont);
    m_MemDC.DeleteDC();
}

BOOL CGraphicsWnd::RegisterWindowClass(HINSTANCE instance, LPCSTR className, BOOL* registered,
                                       HCURSOR* cursor)
{
    BOOL local = FALSE;
    BOOL& flag = registered ? *registered : local;
    // With a flag from the caller the class is registered once. Without one, each call tries
    // again, and a class that already exists makes RegisterClass fail and the answer FALSE.
    if (flag) return flag;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = instance;
    wc.hCursor = cursor && *cursor ? *cursor : ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = ::CreateSolidBrush(m_crBack);
    wc.lpszClassName = className;
    flag = ::RegisterClass(&wc) != 0;
    return flag;
}

void CGraphicsWnd::GetScaledClientRect(RECT* rect, BOOL scaleWidth, BOOL scaleHeight) const
{
    if (!rect) return;
    GetClientRect(rect);
    if (scaleWidth) rect->right = rect->left + static_cast<int>(Width(*rect) * m_dHScale);
    if (scaleHeight) rect->bottom = rect->top + static_cast<int>(Height(*rect) * m_dVScale);
}

void CGraphicsWnd::ResizeMemoryDC(BOOL repaint)
{
    if (!m_hWnd) return;
    GetClientRect(&m_rcClient);
    SIZE scaled{static_cast<int>(m_rcClient.right * m_dHScale),
                static_cast<int>(m_rcClient.bottom * m_dVScale)};
    RECT window{};
    GetWindowRect(&window);
    // With a window 404 wide, a client area of 400 and a picture of 800, both formulas give 400.
    // Without a border the first gives 404 and the second holds it at 400. The result may be
    // negative; OnHScroll treats that as 0.
    m_nHScrollMax = scaled.cx - Width(window) - m_rcClient.left + 4;
    // Without a border the formula runs past the picture's right edge.
    m_nHScrollMax = std::min<int>(m_nHScrollMax, scaled.cx - Width(m_rcClient));

    if (!m_MemDC.GetSafeHdc()) {
        CreateMemoryDC(scaled);
        if (!m_MemDC.GetSafeHdc()) return;
        m_nHScrollPos = m_nVScrollPos = 0;
        if (m_dHScale > 1)
            ShowScrollBarAt(SB_HORZ, scaled.cx - Width(m_rcClient), m_nHScrollPos);
        else
            ::ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
        if (m_dVScale > 1)
            ShowScrollBarAt(SB_VERT, scaled.cy - Height(m_rcClient), m_nVScrollPos);
        else
            ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
        // Set before PaintBackground, which calls this function again while the flag is clear.
        m_bMemDCCreated = TRUE;
        PaintBackground(repaint);
        UpdateWindow();
        return;
    }

    KeepScrollProportion(SB_HORZ, scaled.cx - Width(m_rcClient), m_nHScrollPos);
    // Hiding the bar can enlarge the client area, so the size is read again before the bitmap is
    // made.
    if (m_dHScale == 1.0) {
        ::ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
        GetClientRect(&m_rcClient);
        scaled.cx = m_rcClient.right;
    }
    // The new bitmap does not carry the old picture over: after the background is filled, the
    // content has to be drawn again.
    ReplaceBitmap(scaled);
    PaintBackground(repaint);
}

void CGraphicsWnd::CreateMemoryDC(const SIZE& scaled)
{
    m_pParent = GetParent();
    CClientDCScope client(m_hWnd);
    if (!client.dc() || !m_pBitmap) return;
    if (!m_MemDC.CreateCompatibleDC(client.dc())) return;
    // Made from the client DC, since the fresh memory DC holds a monochrome bitmap and would pass
    // that format on. An empty client area still gets one pixel each way.
    if (!m_pBitmap->CreateCompatibleBitmap(client.dc(), std::max<int>(scaled.cx, 1),
                                           std::max<int>(scaled.cy, 1))) {
        m_MemDC.DeleteDC();
        return;
    }
    m_hOldBitmap = m_MemDC.SelectObject(m_pBitmap ? m_pBitmap->m_hObject : nullptr);
    m_MemDC.SetBkColor(m_crBack);
    m_MemDC.SetTextColor(m_crText);
}

void CGraphicsWnd::ReplaceBitmap(const SIZE& scaled)
{
    CBitmap* fresh = nullptr;
    if (!SafeNew(fresh)) return;
    CClientDCScope client(m_hWnd);
    if (!client.dc() || !fresh->CreateCompatibleBitmap(client.dc(), std::max<int>(scaled.cx, 1),
                                                       std::max<int>(scaled.cy, 1))) {
        SafeDelete(fresh);
        return;
    }
    // Selecting the new bitmap first releases the old one, which can then be deleted. On a failure
    // above, the old bitmap stays in use at its old size.
    m_MemDC.SelectObject(fresh);
    SafeDelete(m_pBitmap);
    m_pBitmap = fresh;
}

// Position 0 jumps to the far end of the range. The position is a reference to the window's
// member, so a change made by a resize during ShowScrollBar is seen here; a value of 400 then
// becomes 308.
void CGraphicsWnd::ShowScrollBarAt(int bar, int range, int& position)
{
    ::ShowScrollBar(m_hWnd, bar, TRUE);
    ::SetScrollRange(m_hWnd, bar, 0, range, FALSE);
    // Showing the bar may have resized the window, whose handler then placed the picture already.
    position = position == 0 ? range : static_cast<int>(position * kResizedBarShare);
    ::SetScrollPos(m_hWnd, bar, position, TRUE);
}

void CGraphicsWnd::KeepScrollProportion(int bar, int range, int& position)
{
    int low = 0, oldMax = 0;
    ::GetScrollRange(m_hWnd, bar, &low, &oldMax);
    // Old range 400, position 100 and new range 600 give 150; the product is 64-bit to avoid
    // overflow. An old range of 0 has no proportion, so the position goes to the far end.
    position = oldMax == 0 ? range : static_cast<int>(static_cast<LONGLONG>(range) * position / oldMax);
    ::SetScrollRange(m_hWnd, bar, 0, range, FALSE);
    ::SetScrollPos(m_hWnd, bar, position, TRUE);
}

void CGraphicsWnd::PaintBackground(BOOL repaint)
{
    if (!m_bMemDCCreated) ResizeMemoryDC(FALSE);
    // Transparency wins over the gradient, which in turn needs two different colours; otherwise
    // the plain fill below applies.
    if (!m_bTransparent && m_bGradient && m_crGradientFrom != m_crGradientTo) {
        if (!m_MemDC.GetSafeHdc()) return;
        RECT r{};
        GetScaledClientRect(&r, TRUE, TRUE);
        FillGradientRect(&m_MemDC, r, m_crGradientFrom, m_crGradientTo, static_cast<ULONG>(m_nGradientMode));
        if (repaint) {
            Invalidate(TRUE);
            UpdateWindow();
        }
        return;
    }
    FillBackground(repaint, CLR_INVALID);
}

void CGraphicsWnd::FillBackground(BOOL repaint, COLORREF color)
{
    if (!m_MemDC.GetSafeHdc()) return;
    RECT r{};
    GetScaledClientRect(&r, TRUE, TRUE);
    // In transparent mode the key colour is used whatever colour is passed, because OnPaint leaves
    // out the pixels of that colour. CLR_INVALID stands for the window's own background colour.
    m_MemDC.FillSolidRect(&r, m_bTransparent ? m_crTransparent : color == CLR_INVALID ? m_crBack : color);
    if (repaint) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

void CGraphicsWnd::SetBackgroundColors(COLORREF from, COLORREF to)
{
    m_crGradientFrom = from;
    m_crGradientTo = to;
}

void CGraphicsWnd::FrameClientRect(COLORREF color)
{
    if (!m_MemDC.GetSafeHdc()) return;
    RECT r{};
    GetClientRect(&r);
    CBrush brush(color);
    m_MemDC.FrameRect(&r, &brush);
    Invalidate(TRUE);
    UpdateWindow();
}

// Nothing is invalidated here, so the line appears with the next paint.
void CGraphicsWnd::DrawLine(const RECT& ends, COLORREF color, int penStyle, int penWidth)
{
    if (!m_MemDC.GetSafeHdc()) return;
    CPen pen(penStyle, penWidth, color);
    CPen* old = m_MemDC.SelectObject(&pen);
    m_MemDC.MoveTo(ends.left, ends.top);
    m_MemDC.LineTo(ends.right, ends.bottom);
    m_MemDC.SelectObject(old);
}

BOOL CGraphicsWnd::GetTextExtent(const CString& text, SIZE* size) const
{
    if (!size) return FALSE;
    *size = SIZE{0, 0};
    if (!m_MemDC.m_hAttribDC) return FALSE;
    if (!::GetTextExtentPoint32(m_MemDC.m_hAttribDC, text, text.GetLength(), size)) {
        *size = SIZE{0, 0};
        return FALSE;
    }
    return TRUE;
}

void CGraphicsWnd::SetPopupMenu(BOOL popupMenu, UINT menuId, CWnd* notifyWnd)
{
    m_bPopupMenu = popupMenu;
    m_nMenuID = menuId;
    m_pNotifyWnd = notifyWnd;
}

COLORREF CGraphicsWnd::SetBkColor(COLORREF color)
{
    const COLORREF previous = std::exchange(m_crBack, color);
    if (m_MemDC.GetSafeHdc()) m_MemDC.SetBkColor(color);
    return previous;
}

COLORREF CGraphicsWnd::SetTextColor(COLORREF color)
{
    const COLORREF previous = std::exchange(m_crText, color);
    if (m_MemDC.GetSafeHdc()) m_MemDC.SetTextColor(color);
    return previous;
}

BOOL CGraphicsWnd::WaitWhileGraphBusy(int count) const
{
    for (int step = 0; m_bPainting.load(); ++step) {
        // A negative count waits without limit, 0 only looks, and 3 gives up after three sleeps of
        // 5 ms. OnPaint holds the flag up while it copies, so the wait serves callers on other
        // threads.
        if (count >= 0 && step >= count) return FALSE;
        BusySleep()(kBusyWaitStep);
    }
    return TRUE;
}

std::function<void(DWORD)> CGraphicsWnd::SetBusyWaitSleep(std::function<void(DWORD)> sleep)
{
    return std::exchange(BusySleep(), std::move(sleep));
}

CGraphicsWnd::PrintTarget CGraphicsWnd::SetPrintTarget(PrintTarget target)
{
    return std::exchange(Target(), std::move(target));
}

// ---- messages ---------------------------------------------------------------------------------------

void CGraphicsWnd::OnPaint()
{
    PAINTSTRUCT ps{};
    // Needed even with nothing to copy: BeginPaint validates the area, and without that WM_PAINT
    // would keep coming.
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (!m_MemDC.GetSafeHdc() && m_bCreateOnPaint) ResizeMemoryDC(FALSE);
    if (dc && m_MemDC.GetSafeHdc()) {
        m_bPainting = TRUE;
        // While suspended, the area is validated without being drawn, so the picture shows only
        // after a later invalidation.
        if (!m_bPaintSuspended) {
            RECT client{};
            GetClientRect(&client);
            const int w = Width(client), h = Height(client);
            if (m_bTransparent)
                ::TransparentBlt(dc, 0, 0, w, h, m_MemDC, m_nHScrollPos, m_nVScrollPos, w, h,
                                 m_crTransparent);
            else
                ::BitBlt(dc, 0, 0, w, h, m_MemDC, m_nHScrollPos, m_nVScrollPos, SRCCOPY);
        }
        m_bPainting = FALSE;
    }
    ::EndPaint(m_hWnd, &ps);
}

BOOL CGraphicsWnd::OnEraseBkgnd(CDC*)
{
    // Claims the erasing as done, so the class brush does not flash up before the picture is
    // copied.
    return TRUE;
}

void CGraphicsWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    int position = m_nHScrollPos;
    switch (nSBCode) {
    case SB_LINELEFT: position -= kLineStep; break;
    case SB_LINERIGHT: position += kLineStep; break;
    case SB_PAGELEFT: position -= kPageStep; break;
    case SB_PAGERIGHT: position += kPageStep; break;
    case SB_THUMBTRACK: position = static_cast<int>(nPos); break;
    default: break;
    }
    // The maximum can be negative when the picture is no wider than the window, and clamp needs
    // low <= high.
    position = std::clamp(position, 0, std::max(m_nHScrollMax, 0));
    if (position == m_nHScrollPos) return;
    m_nHScrollPos = position;
    ::SetScrollPos(m_hWnd, SB_HORZ, position, TRUE);
    Invalidate(TRUE);
    UpdateWindow();
}

void CGraphicsWnd::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!m_bPopupMenu || !m_nMenuID) {
        CWnd::OnContextMenu(pWnd, point);
        return;
    }
    PrepareMenuStyle();
    // The parent is the default and is remembered. The chosen window both prepares the menu and
    // receives the command; without one, this window gets the command.
    if (!m_pNotifyWnd) m_pNotifyWnd = GetParent();
    TrackMenuResource(m_nMenuID, point, m_pNotifyWnd, static_cast<LPARAM>(m_nMenuCookie),
                      m_pNotifyWnd ? m_pNotifyWnd : this);
}

void CGraphicsWnd::PrepareMenuStyle()
{
    if (!m_bSchemeMenu) return;
    // Tells a font the caller set from one the scheme makes: only the latter is recorded for the
    // destructor to delete. On later calls the font is already there and the record stays.
    const bool hadFont = m_MenuStyle.ItemFont != nullptr;
    FillMenuStyleFromColor(m_nColorKind, &m_MenuStyle);
    // The scheme makes the item font once when the style has none; it goes with the window.
    if (!hadFont && m_MenuStyle.ItemFont) m_pSchemeMenuFont = m_MenuStyle.ItemFont;
    m_MenuStyle.Owner = this;
}

namespace {

class CMousePointPayload : public QxMessagePayload {
public:
    explicit CMousePointPayload(POINT point) : m_point(point) {}
    LPARAM Param() const override { return reinterpret_cast<LPARAM>(&m_point); }

private:
    // A copy, because the posted message is handled after the sender's point is gone. The pointer
    // from Param is good only as long as the payload lives.
    POINT m_point;
};

} // namespace

void CGraphicsWnd::PostMousePosition(CWnd* to, CPoint point)
{
    if (!to || !to->GetSafeHwnd()) return;
    QxPostMessageWithPayload(to->m_hWnd, UM_CONTROLMOUSEMOVE, static_cast<WPARAM>(GetDlgCtrlID()),
                             std::make_unique<CMousePointPayload>(point));
}

void CGraphicsWnd::TrackMenuResource(UINT menuId, CPoint point, CWnd* prepare, LPARAM prepareParam,
                                     CWnd* target)
{
    // A context menu opened from the keyboard comes with (-1, -1); it is placed 5 pixels inside
    // the upper left corner of the client area.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(kKeyboardMenuOffset, kKeyboardMenuOffset);
    }
    CMenuExt menu(&m_MenuStyle, FALSE);
    if (!menu.LoadMenu(menuId)) return;
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return;
    // Sent, not posted, so that the receiver can change the menu before it is shown.
    if (prepare) prepare->SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(&menu), prepareParam);
    // The items are measured and drawn here; the command goes to the target.
    const UINT command = static_cast<UINT>(::TrackPopupMenu(
        popup->GetSafeHmenu(), TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, 0, m_hWnd, nullptr));
    // The command is 0 when the menu was dismissed. Posting lets this function finish and the menu
    // be destroyed before the command runs.
    if (command && target && target->GetSafeHwnd())
        target->PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

LRESULT CGraphicsWnd::OnMeasureItem(WPARAM, LPARAM lParam)
{
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (mis && mis->CtlType == ODT_MENU) CMenuExt::MeasureMenuItem(mis, this);
    return TRUE;
}

LRESULT CGraphicsWnd::OnDrawItem(WPARAM, LPARAM lParam)
{
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    return dis && CMenuExt::DrawMenuItem(dis) ? TRUE : Default();
}

// ---- printing and saving ------------------------------------------------------------------------------

int CGraphicsWnd::PrintPicture(CDC& printer, const RECT& band, BOOL stretch)
{
    BITMAP bm{};
    if (!m_MemDC.GetSafeHdc() || !m_pBitmap || !m_pBitmap->GetBitmap(&bm) || bm.bmWidth <= 0) return 0;
    const int bandWidth = Width(band);
    int width = bm.bmWidth, height = bm.bmHeight, x = band.left;
    // Stretched, an 800 by 400 picture in a band 4000 wide becomes 4000 by 2000. Unstretched, it
    // is centred with one printer unit per pixel, starting 1600 from the band's left edge. The
    // height answered lets Print place the second picture below.
    if (stretch) {
        width = bandWidth;
        height = static_cast<int>(static_cast<double>(bm.bmHeight) * bandWidth / bm.bmWidth);
    } else {
        x = band.left + (bandWidth - width) / 2;
    }
    printer.StretchBlt(x, band.top, width, height, &m_MemDC, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    return height;
}

void CGraphicsWnd::Print(const CString& title, BOOL stretch, CGraphicsWnd* second)
{
    // Printing to a file stays offered: on a desktop without a printer it is the only way to
    // print the picture (a PDF file).
    CPrintDialog dialog(FALSE, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE, this);
    if (dialog.DoModal() != IDOK) return;
    const PrintTarget target = Target();
    // A DC for file output comes from the dialog, a printer's from the target; the end of the
    // function closes each in its own way.
    const bool toFile = !dialog.GetOutputFileName().IsEmpty();
    const HDC handle = toFile        ? dialog.GetPrinterDC()
                       : target.open ? target.open(dialog.GetDeviceName())
                                     : nullptr;
    if (!handle) return;
    CDC printer;
    printer.Attach(handle);
    printer.StartDoc("Printer");
    printer.StartPage();
    RECT page{};
    printer.GetClipBox(&page);
    const int margin = static_cast<int>(Width(page) * kPrintMargin);
    const int h = printer.GetTextExtent(title).cy;
    // The height h is measured in the printer's initial font and also sets the gaps: with h = 60
    // the band moves down by 189 after the title.
    RECT band{margin, margin, Width(page) - margin, margin + h + 3};
    if (!title.IsEmpty()) {
        CFont font;
        font.CreateFont(kTitleFontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Courier New");
        CFont* old = printer.SelectObject(&font);
        printer.DrawText(title, &band, DT_CENTER);
        printer.SelectObject(old);
        ::OffsetRect(&band, 0, 3 * h + 9);
    }
    const int drawn = PrintPicture(printer, band, stretch);
    ::OffsetRect(&band, 0, drawn + 3 * h + 9);
    if (second) second->PrintPicture(printer, band, stretch);
    printer.EndPage();
    printer.EndDoc();
    // Detached so that the CDC does not delete the handle, which is closed below.
    printer.Detach();
    if (toFile)
        ::DeleteDC(handle);
    else if (target.close)
        target.close(handle);
}

void CGraphicsWnd::SaveAsBitmap(WORD bitsPerPixel, BOOL openAfterwards)
{
    // OFN_NOCHANGEDIR makes the dialog put back the working directory when it is destroyed, after
    // the file is saved.
    CFileDialogExt dialog(FALSE, "bmp", nullptr,
                          OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_NOREADONLYRETURN,
                          "BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||", this);
    if (dialog.DoModal() == IDOK) SaveBitmapFile(dialog.GetPathName(), bitsPerPixel, openAfterwards);
}

void CGraphicsWnd::SaveBitmapFile(const CString& path, WORD bitsPerPixel, BOOL openAfterwards)
{
    const BOOL reduced = bitsPerPixel < 16;
    CDibData* image = nullptr;
    BOOL saved = FALSE;
    if (SafeNew(image) && m_pBitmap && image->CreateFromBitmap(m_pBitmap)) {
        CDibData* converted = image->ConvertToBitCount(bitsPerPixel, reduced);
        if (converted) saved = converted->SaveFile(path, nullptr, reduced);
        SafeDelete(converted);
        // If the conversion or its save fails, the picture is saved unconverted, so the file can
        // differ from the depth asked for.
        if (!saved) saved = image->SaveFile(path, nullptr, FALSE);
    }
    if (saved) {
        if (openAfterwards) ExecuteProcess(path, TRUE);
    } else {
        // The error text comes from the unconverted image, which is therefore deleted last; it is
        // null when its allocation failed.
        const CString errors = image ? image->GetErrors() : CString();
        const CString cause =
            errors.IsEmpty() ? CString("\ncaused by Unknown Error") : " caused by\n" + errors;
        CString text;
        text.Format("Failed to create Bitmap File%s\nContact %s\nfor further assistance.", cause.GetString(),
                    GetSupportContact().GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    SafeDelete(image);
}
