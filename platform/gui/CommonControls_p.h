// What the common control classes share: their per-window records, notifications to the parent,
// fonts, colours and the few drawing steps every one of them takes. Private to qxgui.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/gui/CommonControls.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"

namespace qxcc {

// The records of one control class, one per window, made on first use and dropped at WM_NCDESTROY.
template <class T>
class TStates {
public:
    std::shared_ptr<T> Get(HWND hwnd)
    {
        std::lock_guard lk(m_mu);
        auto& s = m_states[hwnd];
        if (!s) s = std::make_shared<T>();
        return s;
    }
    std::shared_ptr<T> Find(HWND hwnd)
    {
        std::lock_guard lk(m_mu);
        const auto it = m_states.find(hwnd);
        return it == m_states.end() ? nullptr : it->second;
    }
    void Forget(HWND hwnd)
    {
        std::shared_ptr<T> keep; // destroyed outside the lock
        std::lock_guard lk(m_mu);
        const auto it = m_states.find(hwnd);
        if (it == m_states.end()) return;
        keep = std::move(it->second);
        m_states.erase(it);
    }

private:
    std::mutex m_mu;
    std::unordered_map<HWND, std::shared_ptr<T>> m_states;
};

inline DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

inline int WidthOf(const RECT& r)
{
    return r.right - r.left;
}
inline int HeightOf(const RECT& r)
{
    return r.bottom - r.top;
}

// Sends WM_NOTIFY to the control's parent (a pop-up's owner) with the header filled in.
inline LRESULT Notify(HWND from, NMHDR& hdr, UINT code, HWND to = nullptr)
{
    hdr.hwndFrom = from;
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
    hdr.code = code;
    if (!to) to = GetParent(from);
    if (!to) return 0;
    return SendMessage(to, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// WM_COMMAND with a notification code to the parent.
inline void NotifyCommand(HWND from, int code)
{
    if (const HWND parent = GetParent(from))
        SendMessage(parent, WM_COMMAND,
                    MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(from)), static_cast<WORD>(code)),
                    reinterpret_cast<LPARAM>(from));
}

inline HFONT FontOr(HFONT font)
{
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

inline int LineHeightOf(HFONT font)
{
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, FontOr(font));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight;
}

inline int TextWidthOf(HFONT font, const std::string& text)
{
    if (text.empty()) return 0;
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, FontOr(font));
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

// A colour a control was given, or the system colour while it has none.
inline COLORREF SysOr(COLORREF c, int sys)
{
    return c == CLR_DEFAULT || c == CLR_NONE ? GetSysColor(sys) : c;
}

inline void FillColor(HDC dc, const RECT& r, COLORREF color)
{
    const HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

inline void FillSys(HDC dc, const RECT& r, int index)
{
    FillRect(dc, &r, GetSysColorBrush(index));
}

// A one-pixel frame: top and left in one system colour, bottom and right in another.
inline void Frame2(HDC dc, const RECT& r, int topLeft, int bottomRight)
{
    FillSys(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillSys(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillSys(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillSys(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// The raised face of a button-like part (header items, up-down arrows).
inline void RaisedFace(HDC dc, const RECT& r, bool pushed)
{
    FillSys(dc, r, COLOR_BTNFACE);
    if (pushed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
        return;
    }
    Frame2(dc, r, COLOR_3DHIGHLIGHT, COLOR_3DDKSHADOW);
    Frame2(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, COLOR_3DLIGHT, COLOR_3DSHADOW);
}

// A small solid triangle pointing up or down (sort marks, arrows), centred in the box.
inline void Triangle(HDC dc, const RECT& box, bool up, bool horizontal, COLORREF color)
{
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const int size = std::max(2, std::min(WidthOf(box), HeightOf(box)) / 4);
    const HBRUSH brush = CreateSolidBrush(color);
    for (int i = 0; i < size; ++i) {
        const int along = up ? -size / 2 + i : size / 2 - i;
        const RECT r = horizontal ? RECT{cx + along, cy - i, cx + along + 1, cy + i + 1}
                                  : RECT{cx - i, cy + along, cx + i + 1, cy + along + 1};
        FillRect(dc, &r, brush);
    }
    DeleteObject(brush);
}

// A sunken check box centred in the area, with its mark when checked.
inline void DrawCheckBox(HDC dc, const RECT& area, bool checked)
{
    const int size = 13;
    const int x = area.left + (WidthOf(area) - size) / 2, y = area.top + (HeightOf(area) - size) / 2;
    const RECT box{x, y, x + size, y + size};
    Frame2(dc, box, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
    Frame2(dc, RECT{x + 1, y + 1, x + size - 1, y + size - 1}, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    FillSys(dc, RECT{x + 2, y + 2, x + size - 2, y + size - 2}, COLOR_WINDOW);
    if (!checked) return;
    for (int d = 0; d < 3; ++d) {
        const int cx = x + 3, cy = y + 5 + d;
        for (int k = 0; k < 3; ++k)
            FillSys(dc, RECT{cx + k, cy + k, cx + k + 1, cy + k + 1}, COLOR_WINDOWTEXT);
        for (int k = 0; k < 5; ++k)
            FillSys(dc, RECT{cx + 2 + k, cy + 2 - k - 1, cx + 3 + k, cy + 2 - k}, COLOR_WINDOWTEXT);
    }
}

// Copies text into a caller's buffer of `size` characters, always terminated; answers the length.
inline int CopyOut(const std::string& text, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    const int n = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

inline std::string TextIn(LPCSTR text)
{
    return text && text != LPSTR_TEXTCALLBACK ? std::string(text) : std::string();
}

inline std::string WindowTextOf(HWND hwnd)
{
    std::string text(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Runs a paint: into the DC in wParam when one is given (WM_PRINTCLIENT, or WM_PAINT with a DC),
// into the window's paint DC otherwise.
template <class F>
void PaintInto(HWND hwnd, WPARAM wParam, F&& paint)
{
    if (wParam) {
        paint(reinterpret_cast<HDC>(wParam));
        return;
    }
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    paint(dc);
    EndPaint(hwnd, &ps);
}

// The brush a control's parent gives it (WM_CTLCOLOR...), with the DC's colours set; the fallback
// system colours when the parent gives none.
inline HBRUSH ParentBrush(HWND hwnd, HDC dc, UINT message, int textColor, int backColor)
{
    SetTextColor(dc, GetSysColor(textColor));
    SetBkColor(dc, GetSysColor(backColor));
    HBRUSH brush = nullptr;
    if (const HWND parent = GetParent(hwnd))
        brush = reinterpret_cast<HBRUSH>(
            SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    return brush ? brush : GetSysColorBrush(backColor);
}

// The key-state flags of list and tree key notifications.
inline UINT KeyFlagsNow()
{
    UINT flags = 0;
    if (GetKeyState(VK_MENU) & 0x8000) flags |= LVKF_ALT;
    if (GetKeyState(VK_CONTROL) & 0x8000) flags |= LVKF_CONTROL;
    if (GetKeyState(VK_SHIFT) & 0x8000) flags |= LVKF_SHIFT;
    return flags;
}

// A press becomes a drag once the pointer has moved this far from where it went down.
constexpr int kDragThreshold = 4;
inline bool DraggedFar(POINT from, POINT to)
{
    return std::abs(to.x - from.x) > kDragThreshold || std::abs(to.y - from.y) > kDragThreshold;
}

// The position a scroll-bar code asks for: a line or a page either way, an end, or where the thumb
// is; `current` for the codes that move nothing.
inline int ScrollRequest(HWND hwnd, int bar, int code, int current, int line, int page, int end)
{
    switch (code) {
    case SB_LINEUP: return current - line;
    case SB_LINEDOWN: return current + line;
    case SB_PAGEUP: return current - page;
    case SB_PAGEDOWN: return current + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return end;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, bar, &si);
        return si.nTrackPos;
    }
    default: return current;
    }
}

// WM_SETFOCUS and WM_KILLFOCUS of a list or tree: repaint and tell the parent.
inline void FocusNotice(HWND hwnd, UINT message, bool& hasFocus)
{
    hasFocus = message == WM_SETFOCUS;
    InvalidateRect(hwnd, nullptr, FALSE);
    NMHDR hdr{};
    Notify(hwnd, hdr, hasFocus ? NM_SETFOCUS : NM_KILLFOCUS);
}

// The drag image of an item: its icon and its label on the control's background, as a new image
// list of one image (the caller's to destroy).
inline HIMAGELIST LabelDragImage(HIMAGELIST images, int image, HFONT font, const std::string& text, int textX, SIZE size,
                                 COLORREF back, COLORREF ink)
{
    const int w = std::max(1, static_cast<int>(size.cx)), h = std::max(1, static_cast<int>(size.cy));
    const HDC screen = GetDC(nullptr);
    const HDC mem = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    const HGDIOBJ old = SelectObject(mem, bitmap);
    FillColor(mem, RECT{0, 0, w, h}, back);
    if (images) ImageList_Draw(images, image, mem, 0, 0, ILD_TRANSPARENT);
    const HGDIOBJ oldFont = SelectObject(mem, FontOr(font));
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, ink);
    RECT r{textX, 0, w, h};
    DrawText(mem, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(mem, oldFont);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    const HIMAGELIST list = ImageList_Create(w, h, ILC_COLOR32, 1, 0);
    ImageList_Add(list, bitmap, nullptr);
    DeleteObject(bitmap);
    return list;
}

// An owner-drawn part: the parent draws it (WM_DRAWITEM).
inline void ParentDrawItem(HWND hwnd, HDC dc, UINT type, int item, bool selected, const RECT& rect, LPARAM data)
{
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemID = static_cast<UINT>(item);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = selected ? ODS_SELECTED : 0;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rect;
    dis.itemData = static_cast<ULONG_PTR>(data);
    SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void RegisterClassOnce(const char* name, WNDPROC proc, UINT style);

} // namespace qxcc

// Registers the common control classes (idempotent); the dialog layer calls it when it starts.
void QxRegisterCommonControlClasses();
