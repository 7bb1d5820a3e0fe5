#include "uilib/ToolBarExt.h"

#include <utility>
#include <vector>

#include "platform/gui/Dialogs.h"
#include "platform/gui/SystemMetrics.h"

namespace {
// The extra room the bar's rectangle takes on the right, so that no unpainted seam shows there.
constexpr int kRightOverhang = 6;
constexpr int kButtonPadding = 7;
} // namespace

CToolBarExt::CToolBarExt() : m_crBackground(::GetSysColor(COLOR_BTNFACE)) {}

CToolBarExt::~CToolBarExt() = default;

COLORREF CToolBarExt::SetBkColor(COLORREF color)
{
    const COLORREF previous = m_crBackground;
    if (color == previous) return previous;
    m_crBackground = color;
    m_bErasePending = TRUE;
    if (m_hWnd) {
        Invalidate(TRUE);
        UpdateWindow();
    }
    return previous;
}

BOOL CToolBarExt::LoadToolBar(LPCSTR name)
{
    if (!IS_INTRESOURCE(name)) return FALSE;
    const HINSTANCE instance = AfxFindResourceHandle();
    // Words: version, button image width, height, count, then the ids (0 a separator).
    const QxRcToolbar* bar =
        QxFindToolbarResource(instance, static_cast<UINT>(reinterpret_cast<UINT_PTR>(name)));
    if (!bar || bar->wordCount < 4) return FALSE;
    const UINT count = std::min<UINT>(bar->words[3], bar->wordCount - 4);
    std::vector<UINT> ids;
    try {
        ids.assign(bar->words + 4, bar->words + 4 + count);
    } catch (...) {
        return FALSE;
    }
    BOOL result = SetButtons(ids.data(), static_cast<int>(ids.size()));
    SetStringModule(instance);
    if (result) {
        const SIZE image{bar->words[1], bar->words[2]};
        SetSizes(SIZE{image.cx + kButtonPadding, image.cy + kButtonPadding}, image);
        result = LoadToolBarBitmap(name);
        m_bErasePending = TRUE;
    }
    return result;
}

BOOL CToolBarExt::LoadToolBarBitmap(LPCSTR name)
{
    const HINSTANCE instance = AfxFindResourceHandle();
    if (!QxFindBitmapResource(instance, name)) return FALSE;
    const auto bitmap = static_cast<HBITMAP>(
        ::LoadImage(instance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS));
    if (!bitmap || !SetBitmap(bitmap)) return FALSE;
    m_hInstImageWell = instance;
    m_lpszImageWell = name;
    m_bErasePending = TRUE;
    return TRUE;
}

void CToolBarExt::EraseBackground(CDC* dc)
{
    if (!m_bErasePending || !dc || !dc->m_hDC) return;
    m_bErasePending = FALSE;
    CRect area;
    GetWindowRect(&area);
    ScreenToClient(&area);
    area.right += kRightOverhang;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&area);
    dc->FillSolidRect(&area, m_crBackground);
    dc->RestoreDC(saved);
}

LRESULT CToolBarExt::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        // Answered as erased in every case, so the default background never shows.
        EraseBackground(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        return 1;
    }
    return CToolBar::WindowProc(message, wParam, lParam);
}
