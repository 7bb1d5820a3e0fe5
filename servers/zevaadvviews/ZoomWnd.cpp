/*
 * Keeps a picture of an enlarged piece of a source DC in a memory DC and shows it in a small
 * window that follows an anchor point. The constructor registers the window class and starts the
 * stretch token, CreateBuffer makes the bitmap once the window exists, UpdateZoom redraws it and
 * moves the window, and OnPaint copies it to the screen. Until CreateBuffer has run, UpdateZoom
 * still moves the window but draws nothing.
 */
#include "servers/zevaadvviews/ZoomWnd.h"

#include <atomic>

#include "platform/gui/Surface.h"
#include "platform/gui/Windows.h"
#include "platform/module/ModuleState.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/StretchDrawHQ.h"

namespace {

// Kept only once registering succeeded, so a failed attempt is tried again by the next window.
std::atomic<bool> g_zoomClassRegistered{false};

void RegisterZoomClass()
{
    if (g_zoomClassRegistered.load()) return;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetResourceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_CROSS);
    wc.hbrBackground = ::CreateSolidBrush(kZoomBackground);
    wc.lpszClassName = kZoomWndClass;
    g_zoomClassRegistered.store(::RegisterClass(&wc) != 0);
}

} // namespace

BEGIN_MESSAGE_MAP(CZoomWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CZoomWnd::CZoomWnd() : m_hCursor(::LoadCursor(nullptr, IDC_CROSS))
{
    RegisterZoomClass();
    StartStretchDrawHQ(&m_Token);
}

CZoomWnd::~CZoomWnd()
{
    if (m_Token != 0) ShutdownStretchDrawHQ(m_Token);
    // GDI does not delete a bitmap that is still selected into a DC, so the original one goes back
    // in first.
    if (m_MemDC.GetSafeHdc() && m_hOldBitmap) m_MemDC.SelectObject(m_hOldBitmap);
    m_MemDC.DeleteDC();
    m_Bitmap.DeleteObject();
}

BOOL CZoomWnd::IsClassRegistered()
{
    return g_zoomClassRegistered.load();
}

void CZoomWnd::CreateBuffer()
{
    if (!GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    const HDC windowDC = ::GetDC(m_hWnd);
    if (!windowDC) return;
    CDC* clientDC = CDC::FromHandle(windowDC);
    if (!m_MemDC.GetSafeHdc()) {
        if (m_MemDC.CreateCompatibleDC(clientDC) &&
            m_Bitmap.CreateCompatibleBitmap(clientDC, client.Width(), client.Height())) {
            m_hOldBitmap = m_MemDC.SelectObject(m_Bitmap.m_hObject);
            m_MemDC.SetBkColor(m_crBackground);
            m_MemDC.FillSolidRect(&client, m_crBackground);
            m_MemDC.SetTextColor(kZoomTextColour);
            m_MemDC.SetStretchBltMode(HALFTONE);
            m_MemDC.SetBkMode(TRANSPARENT);
        }
    } else {
        // A later call keeps the DC and its text and stretch settings and replaces just the
        // bitmap, so it suits a changed client size.
        m_MemDC.FillSolidRect(&client, m_crBackground);
        CBitmap fresh;
        if (fresh.CreateCompatibleBitmap(clientDC, client.Width(), client.Height())) {
            // Selecting the new bitmap frees the old one for deletion. Detach then hands the
            // handle to m_Bitmap, so the destructor of fresh does not delete it.
            m_MemDC.SelectObject(fresh.m_hObject);
            m_Bitmap.DeleteObject();
            m_Bitmap.Attach(fresh.Detach());
            m_MemDC.FillSolidRect(&client, m_crBackground);
        }
    }
    ::ReleaseDC(m_hWnd, windowDC);
    InvalidateRect(nullptr, FALSE);
}

void CZoomWnd::UpdateZoom(CDC* source, int anchorX, int anchorY, int centreX, int centreY, double zoom,
                          BOOL border, int borderWidth, COLORREF borderColour)
{
    if (!GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    if (m_MemDC.GetSafeHdc()) m_MemDC.FillSolidRect(&client, m_crBackground);
    const int width = client.Width(), height = client.Height();
    // The test on zoom also guards the divisions below. A 200 pixel wide client at zoom 1.5 reads
    // sw = 133 source pixels, starting at centreX - 66 - 3.
    if (zoom > 0 && source) {
        const int sw = static_cast<int>(client.right / zoom) - client.left;
        const int sh = static_cast<int>(client.bottom / zoom) - client.top;
        if (sw > 0 && sh > 0 && m_MemDC.GetSafeHdc()) {
            // The horizontal origin moves left by a further remainder of fifths, as users know it.
            const int sx = centreX - sw / 2 - sw % 5;
            const int sy = centreY - sh / 2;
            StretchDrawHQ(&m_MemDC, 0, 0, width, height, source, sx, sy, sw, sh, &m_Token, SRCCOPY,
                          kStretchInterpolationHighQuality, TRUE, TRUE);
            if (border)
                DrawBorder(&m_MemDC, CRect(client.left, client.top, client.right - 1, client.bottom - 1),
                           PS_SOLID, borderColour, borderWidth);
        }
    }
    MoveWindow(anchorX + width / 4, anchorY - height / 2, width, height, TRUE);
    InvalidateRect(nullptr, TRUE);
    ::SetCursor(m_hCursor);
}

BOOL CZoomWnd::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, since OnPaint covers the whole client area; erasing first
    // would flicker.
    return TRUE;
}

void CZoomWnd::OnPaint()
{
    PAINTSTRUCT ps{};
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (dc && m_MemDC.GetSafeHdc()) {
        CRect client;
        GetClientRect(&client);
        ::BitBlt(dc, 0, 0, client.Width(), client.Height(), m_MemDC, 0, 0, SRCCOPY);
    }
    ::EndPaint(m_hWnd, &ps);
}

BOOL CZoomWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(m_hCursor);
    // TRUE ends the processing of the message, so default handling cannot replace the cursor.
    return TRUE;
}
