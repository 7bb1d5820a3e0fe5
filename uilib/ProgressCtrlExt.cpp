#include "uilib/ProgressCtrlExt.h"

#include <cstring>

#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "uilib/ColorScheme.h"
#include "uilib/ControlSupport.h"
#include "uilib/DCGuards.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/MenuExt.h"

namespace {

constexpr const char* kSection = "Settings";

// The click point travels with the posted message, so a receiver never reads a control that may
// be gone by then.
class ClickPoint : public QxMessagePayload {
public:
    explicit ClickPoint(POINT point) : m_point(point) {}
    LPARAM Param() const override { return reinterpret_cast<LPARAM>(&m_point); }

private:
    POINT m_point;
};

struct DisplayCommand {
    UINT id;
    int type;
};
// In menu order.
constexpr DisplayCommand kDisplayCommands[] = {
    {ID_PROGRESS_SHOWPERCENT, 0},
    {ID_PROGRESS_SHOWTEXT, 1},
    {ID_PROGRESS_SHOWNONE, 2},
};

POINT ShadowOffset(int direction)
{
    switch (direction) {
    case 0: return {1, -1};
    case 1: return {-1, -1};
    case 3: return {-1, 1};
    default: return {1, 1};
    }
}

void DrawBarText(const stProgressBar& bar, int percent, int width, int height)
{
    CDC* dc = bar.pDC;
    CSavedDC saved(dc);
    dc->SetBkMode(TRANSPARENT);
    if (bar.pFont) dc->SelectObject(bar.pFont);
    if (bar.nDisplayType == 0) {
        CString text;
        text.Format("%i%%", percent);
        const CSize extent = dc->GetTextExtent(text);
        const int x = bar.rect.left - static_cast<int>(extent.cx * 0.5 - width * 0.5);
        const int y = bar.rect.top - static_cast<int>(extent.cy / 2.1 - height * 0.5);
        dc->TextOut(x, y, text);
        return;
    }
    CString text = bar.strText;
    if (!bar.strFormat.IsEmpty()) {
        const int value = bar.bCountMode ? bar.nPos - (bar.nMin != 0 ? 1 : 0) : percent;
        text.Format(bar.strFormat, value);
    }
    const UINT format = bar.bCenterText ? DT_CENTER | DT_VCENTER | DT_SINGLELINE
                                        : DT_VCENTER | DT_SINGLELINE | DT_WORDBREAK | DT_EXPANDTABS;
    RECT r = bar.rect;
    if (bar.bTextShadow) {
        const POINT d = ShadowOffset(bar.nShadowDirection);
        OffsetRect(&r, d.x, d.y);
        dc->SetTextColor(bar.crShadow);
        dc->DrawText(text, &r, format);
        OffsetRect(&r, -d.x, -d.y);
    }
    dc->SetTextColor(bar.crText);
    dc->DrawText(text, &r, format);
}

} // namespace

stProgressBar::stProgressBar()
    : bCenterText(1), bTextShadow(0), bCenterMode(0), bCountMode(0), pDC(nullptr), pFont(nullptr),
      crMiddle(static_cast<COLORREF>(-1)), crHigh(0x00FF00), crLow(0x0000FF), crText(0),
      crShadow(0), rect{0, 0, 0, 0}, nDisplayType(2), nShadowDirection(2), nMiddle(50), nPos(0), nMax(100),
      nMin(0)
{}

stProgressBar::~stProgressBar()
{
    strText.Empty();
}

double MapValueToRange(int value, int sourceStart, int sourceEnd, int targetStart, int targetEnd)
{
    if (sourceStart == sourceEnd) return targetStart;
    return static_cast<double>(value - sourceStart) / static_cast<double>(sourceEnd - sourceStart) *
               static_cast<double>(targetEnd - targetStart) +
           targetStart;
}

int ProgressPercent(const stProgressBar& bar)
{
    const int range = bar.nMax - bar.nMin + 1;
    if (range == 0) return 0;
    return ((bar.nPos + (bar.nMin == 0 ? 1 : 0)) * 100) / range;
}

BOOL DrawProgressBar(stProgressBar* bar)
{
    if (!bar || !bar->pDC || !bar->pDC->GetSafeHdc() || bar->nMax == bar->nMin) return FALSE;
    const RECT& r = bar->rect;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (std::max(width, height) <= 0) return FALSE;
    const bool vertical = height > width;
    const int percent = ProgressPercent(*bar);
    const int start = vertical ? r.bottom : r.left;
    const int end = vertical ? r.top : r.right;
    const int edge = static_cast<int>(MapValueToRange(bar->nPos, bar->nMin, bar->nMax, start, end));

    const bool aboveMiddle = bar->bCenterMode && bar->nPos > bar->nMiddle;
    COLORREF current;
    if (!bar->bCenterMode)
        current =
            BlendColors(bar->crLow, bar->crHigh, MapValueToRange(bar->nPos, bar->nMin, bar->nMax, 0, 1));
    else if (aboveMiddle)
        current = BlendColors(bar->crMiddle, bar->crHigh,
                              MapValueToRange(bar->nPos, bar->nMiddle, bar->nMax, 0, 1));
    else
        current =
            BlendColors(bar->crMiddle, bar->crLow, MapValueToRange(bar->nPos, bar->nMiddle, bar->nMin, 0, 1));

    CDC* dc = bar->pDC;
    if (vertical) {
        if (aboveMiddle) {
            const int centre = r.bottom - height / 2;
            FillGradientRect(dc, RECT{r.left, centre, r.right, r.bottom}, bar->crMiddle, bar->crLow,
                             GRADIENT_FILL_RECT_V);
            FillGradientRect(dc, RECT{r.left, edge, r.right, centre}, current, bar->crMiddle,
                             GRADIENT_FILL_RECT_V);
        } else {
            FillGradientRect(dc, RECT{r.left, edge, r.right, r.bottom}, current, bar->crLow,
                             GRADIENT_FILL_RECT_V);
        }
    } else if (aboveMiddle) {
        const int centre = r.left + width / 2;
        FillGradientRect(dc, RECT{r.left, r.top, centre, r.bottom}, bar->crLow, bar->crMiddle,
                         GRADIENT_FILL_RECT_H);
        FillGradientRect(dc, RECT{centre, r.top, edge, r.bottom}, bar->crMiddle, current,
                         GRADIENT_FILL_RECT_H);
    } else {
        FillGradientRect(dc, RECT{r.left, r.top, edge, r.bottom}, bar->crLow, current, GRADIENT_FILL_RECT_H);
    }
    if (bar->nDisplayType == 0 || bar->nDisplayType == 1) DrawBarText(*bar, percent, width, height);
    return TRUE;
}

// ---- the control ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CProgressCtrlExt, CProgressCtrl)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONUP()
ON_WM_CONTEXTMENU()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CProgressCtrlExt::CProgressCtrlExt(int identifier, int secondNumber, CWnd* notify)
    : m_nIdentifier(identifier), m_nSecondNumber(secondNumber), m_pNotifyWnd(notify),
      m_crBk(GetSysColor(COLOR_BTNFACE))
{
    RegisterControlClass("CProgressCtrlExt", CS_DBLCLKS, IDC_ARROW, GetSysColorBrush(COLOR_BTNFACE));
    m_pFont = std::make_unique<CFont>();
    m_pFont->CreateFont(m_nFontHeight, 0, 0, 0, m_nFontWeight, 0, 0, 0, 0, 0, 0, 0, 16, m_strFontFace);
    LoadDisplayType();
}

CProgressCtrlExt::~CProgressCtrlExt()
{
    if (m_bDCReady) {
        if (m_hOldBitmap) m_MemDC.SelectObject(m_hOldBitmap);
        if (m_hOldFont) m_MemDC.SelectObject(m_hOldFont);
    }
    if (GetSafeHwnd()) DestroyWindow();
}

CString CProgressCtrlExt::SettingName(const char* format) const
{
    CString name;
    name.Format(format, m_nIdentifier);
    return name;
}

void CProgressCtrlExt::LoadDisplayType()
{
    if (!KeepsSettings()) return;
    const int percent = static_cast<int>(GetProfileInt(kSection, SettingName("ShowPercent%i"), -1));
    if (percent == -1)
        m_Bar.nDisplayType = static_cast<int>(GetProfileInt(kSection, SettingName("DispType%i"), 2));
    else if (percent == 1)
        m_Bar.nDisplayType = 0;
    else
        m_Bar.nDisplayType = GetProfileInt(kSection, SettingName("ShowText%i"), 1) == 1 ? 1 : 2;
}

void CProgressCtrlExt::SaveDisplayType()
{
    if (KeepsSettings()) WriteProfileInt(kSection, SettingName("DispType%i"), m_Bar.nDisplayType);
}

void CProgressCtrlExt::SetRange(int a, int b)
{
    m_Bar.nMin = std::min(a, b);
    m_Bar.nMax = std::max(a, b);
}

int CProgressCtrlExt::SetPos(int pos)
{
    if (!GetSafeHwnd()) return 0;
    const int previous = m_Bar.nPos;
    m_Bar.nPos = std::clamp(pos, m_Bar.nMin, m_Bar.nMax);
    Redraw();
    return previous;
}

void CProgressCtrlExt::SetBarColors(COLORREF low, COLORREF high)
{
    m_Bar.crLow = low;
    m_Bar.crHigh = high == static_cast<COLORREF>(-1) ? low : high;
}

COLORREF CProgressCtrlExt::SetTextColor(COLORREF color)
{
    const COLORREF previous = m_Bar.crText;
    m_Bar.crText = color;
    if (m_bDCReady) m_MemDC.SetTextColor(color);
    return previous;
}

void CProgressCtrlExt::SetText(const CString& text)
{
    m_Bar.strText = text;
    Redraw();
}

BOOL CProgressCtrlExt::SetCenterText(BOOL center)
{
    const BOOL previous = m_Bar.bCenterText;
    m_Bar.bCenterText = center;
    if (GetSafeHwnd()) {
        Invalidate();
        UpdateWindow();
    }
    return previous;
}

BOOL CProgressCtrlExt::SetTextShadow(BOOL shadow)
{
    if (shadow == m_Bar.bTextShadow) return shadow;
    m_Bar.bTextShadow = shadow;
    if (m_bDCReady) Redraw();
    return shadow == 0 ? 1 : 0;
}

COLORREF CProgressCtrlExt::SetShadowColor(COLORREF color)
{
    if (color == m_Bar.crShadow) return color;
    const COLORREF previous = m_Bar.crShadow;
    m_Bar.crShadow = color;
    if (m_bDCReady) Redraw();
    return previous;
}

COLORREF CProgressCtrlExt::SetBkColor(COLORREF color)
{
    const COLORREF previous = m_crBk;
    m_crBk = color;
    if (m_bDCReady) {
        m_MemDC.SetBkColor(color);
        FillBackground();
        Redraw();
    }
    return previous;
}

void CProgressCtrlExt::SetDisplayType(int type, BOOL toggle)
{
    if (toggle == 1 && type == m_Bar.nDisplayType) type = 2;
    m_Bar.nDisplayType = type;
    SaveDisplayType();
    Redraw();
}

BOOL CProgressCtrlExt::OnDisplayMenuCommand(UINT id)
{
    for (const DisplayCommand& c : kDisplayCommands)
        if (c.id == id) {
            SetDisplayType(c.type, TRUE);
            return TRUE;
        }
    return FALSE;
}

int CProgressCtrlExt::SetFontHeight(int height)
{
    const int previous = m_nFontHeight;
    m_nFontHeight = height;
    LOGFONT lf{};
    m_pFont->GetLogFont(&lf);
    lf.lfHeight = height;
    SetFont(&lf);
    return previous;
}

int CProgressCtrlExt::SetFontWeight(int weight)
{
    const int previous = m_nFontWeight;
    m_nFontWeight = weight;
    LOGFONT lf{};
    m_pFont->GetLogFont(&lf);
    lf.lfWeight = weight;
    SetFont(&lf);
    return previous;
}

CString CProgressCtrlExt::SetFontFace(const CString& face)
{
    CString previous = m_strFontFace;
    m_strFontFace = face;
    LOGFONT lf{};
    m_pFont->GetLogFont(&lf);
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    SetFont(&lf);
    return previous;
}

void CProgressCtrlExt::SetFont(const LOGFONT* font)
{
    if (!font) return;
    if (m_bDCReady && m_hOldFont) m_MemDC.SelectObject(m_hOldFont);
    m_pFont = std::make_unique<CFont>();
    m_pFont->CreateFontIndirect(font);
    if (!m_bDCReady) return;
    m_hOldFont = m_MemDC.SelectObject(m_pFont->m_hObject);
    if (!m_Bar.strText.IsEmpty()) SetText(CString(m_Bar.strText));
}

void CProgressCtrlExt::FillBackground()
{
    CRect client;
    GetClientRect(&client);
    m_MemDC.FillSolidRect(&client, m_crBk);
}

void CProgressCtrlExt::CreateMemoryDC()
{
    if (!GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    const HDC windowDC = ::GetDC(m_hWnd);
    CAutoDCRelease release(m_hWnd, windowDC);
    CDC* clientDC = CDC::FromHandle(windowDC);
    auto bitmap = std::make_unique<CBitmap>();
    bitmap->CreateCompatibleBitmap(clientDC, client.Width(), client.Height());
    // The picture's size, so that the first later WM_SIZE to another size makes a new one.
    m_szLast = client.Size();
    if (!m_bDCReady) {
        m_MemDC.CreateCompatibleDC(clientDC);
        m_hOldBitmap = m_MemDC.SelectObject(bitmap->m_hObject);
        m_MemDC.SetBkColor(m_crBk);
        m_MemDC.SetTextColor(m_Bar.crText);
        m_hOldFont = m_MemDC.SelectObject(m_pFont ? m_pFont->m_hObject : nullptr);
        m_bDCReady = TRUE;
    } else {
        m_MemDC.SelectObject(m_hOldBitmap);
        m_hOldBitmap = m_MemDC.SelectObject(bitmap->m_hObject);
    }
    m_pBitmap = std::move(bitmap);
    release.Release();
    FillBackground();
    Invalidate();
    UpdateWindow();
}

void CProgressCtrlExt::Redraw()
{
    if (!GetSafeHwnd()) return;
    if (!m_bDCReady) CreateMemoryDC();
    FillBackground();
    GetClientRect(&m_Bar.rect);
    m_Bar.pDC = &m_MemDC;
    if (DrawProgressBar(&m_Bar)) {
        Invalidate();
        UpdateWindow();
    }
}

CWnd* CProgressCtrlExt::NotifyWindow()
{
    if (!m_pNotifyWnd) m_pNotifyWnd = GetParent();
    return m_pNotifyWnd;
}

int CProgressCtrlExt::OnCreate(LPCREATESTRUCT)
{
    return Default() == -1 ? -1 : 0;
}

void CProgressCtrlExt::OnPaint()
{
    PAINTSTRUCT ps{};
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_bDCReady) {
        CRect client;
        GetClientRect(&client);
        ::BitBlt(dc, 0, 0, client.Width(), client.Height(), m_MemDC.GetSafeHdc(), 0, 0, SRCCOPY);
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    ::EndPaint(m_hWnd, &ps);
    CreateMemoryDC();
    m_MemDC.SetTextColor(m_Bar.crText);
    SetBkColor(m_crBk);
    Invalidate();
    UpdateWindow();
}

void CProgressCtrlExt::OnSize(UINT type, int cx, int cy)
{
    CProgressCtrl::OnSize(type, cx, cy);
    const CSize size(cx, cy);
    if (m_szLast == CSize(0, 0)) {
        m_szLast = size;
        return;
    }
    if (size == m_szLast) return;
    m_szLast = size;
    if (m_bDCReady) CreateMemoryDC();
}

void CProgressCtrlExt::OnLButtonUp(UINT flags, CPoint point)
{
    ClientToScreen(&point);
    m_ptClick = point;
    if (CWnd* parent = GetParent())
        QxPostMessageWithPayload(parent->m_hWnd, UM_PROGRESSCLICK, static_cast<WPARAM>(m_nIdentifier),
                                 std::make_unique<ClickPoint>(m_ptClick));
    CProgressCtrl::OnLButtonUp(flags, point);
}

void CProgressCtrlExt::OnContextMenu(CWnd* wnd, CPoint point)
{
    if (!m_bContextMenu) {
        CProgressCtrl::OnContextMenu(wnd, point);
        return;
    }
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(5, 5);
    }
    FillMenuStyleFromColor(m_nMenuColorKind, &m_MenuStyle);
    m_MenuStyle.Owner = this;
    CMenuExt menu(&m_MenuStyle, TRUE);
    CMenuExt* popup = menu.LoadMenu(IDR_PROGRESS_MENU) ? menu.GetSubMenu(0) : nullptr;
    if (!popup) return;
    for (const DisplayCommand& c : kDisplayCommands)
        popup->CheckMenuItem(c.id, MF_BYCOMMAND | (c.type == m_Bar.nDisplayType ? MF_CHECKED : MF_UNCHECKED));
    CWnd* owner = this;
    if (GetStyle() & WS_CHILD) {
        owner = GetParent();
        while (owner && (owner->GetStyle() & WS_CHILD))
            owner = owner->GetParent();
        if (!owner) owner = this;
    }
    if (CWnd* notify = NotifyWindow())
        notify->SendMessage(UM_PROGRESSMENU, static_cast<WPARAM>(m_nIdentifier), 0);
    // The owner measures and draws the items and answers their commands.
    ::TrackPopupMenu(popup->GetSafeHmenu(), TPM_RIGHTBUTTON, point.x, point.y, 0, owner->m_hWnd, nullptr);
}

void CProgressCtrlExt::OnSysColorChange()
{
    SetBkColor(GetSysColor(COLOR_BTNFACE));
    Invalidate();
    UpdateWindow();
}
