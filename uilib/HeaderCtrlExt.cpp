#include "uilib/HeaderCtrlExt.h"

#include <algorithm>
#include <cstring>

#include "platform/core/MessageMap.h"
#include "platform/core/ProcessObject.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/MemoryDC.h"

namespace {

constexpr int kTipBufferSize = 100;
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

// The tip counter is process-wide: a new number tells the tooltip the tool changed.
INT_PTR& TipCounter()
{
    return qx::ProcessObject<INT_PTR, "uilib.header-tip-counter">();
}

} // namespace

BEGIN_MESSAGE_MAP(CHeaderCtrlExt, CHeaderCtrl)
ON_WM_PAINT()
ON_WM_SYSCOLORCHANGE()
ON_WM_MOUSEMOVE()
ON_MESSAGE(HDM_INSERTITEM, &CHeaderCtrlExt::OnInsertItem)
ON_MESSAGE(HDM_DELETEITEM, &CHeaderCtrlExt::OnDeleteItem)
ON_MESSAGE(HDM_SETIMAGELIST, &CHeaderCtrlExt::OnSetImageList)
ON_MESSAGE(HDM_LAYOUT, &CHeaderCtrlExt::OnLayout)
END_MESSAGE_MAP()

CHeaderCtrlExt::CHeaderCtrlExt()
{
    m_Default.crFace = GetSysColor(COLOR_BTNFACE);
    m_Default.crHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    m_Default.crShadow = GetSysColor(COLOR_BTNSHADOW);
}

CHeaderCtrlExt::~CHeaderCtrlExt() = default;

const stHeaderCtrlExtItem* CHeaderCtrlExt::GetItemRecord(int column) const
{
    if (column < 0 || column >= GetRecordCount()) return nullptr;
    return &m_Items[static_cast<size_t>(column)];
}

void CHeaderCtrlExt::Changed()
{
    if (m_hWnd) Invalidate();
}

template <class F> void CHeaderCtrlExt::ForAll(F&& change)
{
    change(m_Default);
    for (auto& item : m_Items)
        change(item);
    Changed();
}

template <class F> void CHeaderCtrlExt::ForOne(int column, F&& change)
{
    if (column < 0 || column >= GetRecordCount()) return;
    change(m_Items[static_cast<size_t>(column)]);
    Changed();
}

#define QX_HEADER_SETTERS(Name, field, Type)                                                                 \
    void CHeaderCtrlExt::Name(Type v)                                                                        \
    {                                                                                                        \
        ForAll([v](stHeaderCtrlExtItem& r) { r.field = v; });                                                \
    }                                                                                                        \
    void CHeaderCtrlExt::Name(int column, Type v)                                                            \
    {                                                                                                        \
        ForOne(column, [v](stHeaderCtrlExtItem& r) { r.field = v; });                                        \
    }

QX_HEADER_SETTERS(SetHighlightColor, crHighlight, COLORREF)
QX_HEADER_SETTERS(SetShadowColor, crShadow, COLORREF)
QX_HEADER_SETTERS(SetFaceColor, crFace, COLORREF)
QX_HEADER_SETTERS(SetGradientColor, crGradient, COLORREF)
QX_HEADER_SETTERS(SetTextColor, crText, COLORREF)
QX_HEADER_SETTERS(SetTextShadowColor, crTextShadow, COLORREF)
QX_HEADER_SETTERS(SetGradient, bGradient, BOOL)
QX_HEADER_SETTERS(SetTextShadow, bTextShadow, BOOL)
#undef QX_HEADER_SETTERS

BOOL CHeaderCtrlExt::SetSortArrow(int column, int image, int side)
{
    if (column < 0 || column >= GetRecordCount()) return FALSE;
    auto& r = m_Items[static_cast<size_t>(column)];
    r.nImage = image;
    r.nImageSide = std::clamp(side, 0, 2);
    if (m_hWnd) {
        Invalidate();
        UpdateWindow();
    }
    return TRUE;
}

int CHeaderCtrlExt::GetItemCheck(int column) const
{
    const auto* r = GetItemRecord(column);
    return r ? r->nImage : -1;
}

BOOL CHeaderCtrlExt::SetItemText(int column, LPCSTR text)
{
    char buffer[kMaxText + 1] = {};
    if (text) std::strncpy(buffer, text, kMaxText);
    HDITEM item{};
    item.mask = HDI_TEXT;
    item.pszText = buffer;
    item.cchTextMax = kMaxText;
    return SetItem(column, &item);
}

CString CHeaderCtrlExt::GetItemText(int column) const
{
    char buffer[kMaxText + 1] = {};
    HDITEM item{};
    item.mask = HDI_TEXT;
    item.pszText = buffer;
    item.cchTextMax = kMaxText + 1;
    if (column < 0 || !GetItem(column, &item)) return CString();
    buffer[kMaxText] = 0;
    return CString(buffer);
}

void CHeaderCtrlExt::SetFont(CFont* font, BOOL redraw)
{
    if (!font) {
        m_pFont.reset();
        return;
    }
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), redraw);
    LOGFONT lf{};
    font->GetLogFont(&lf);
    SetFontIndirect(&lf);
}

void CHeaderCtrlExt::SetFontIndirect(const LOGFONT* font)
{
    auto made = std::make_unique<CFont>();
    if (font && made->CreateFontIndirect(font)) m_pFont = std::move(made);
}

void CHeaderCtrlExt::GetLogFont(LOGFONT* out)
{
    if (!out) return;
    if (m_pFont) {
        m_pFont->GetLogFont(out);
        return;
    }
    const auto window = m_hWnd ? reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)) : nullptr;
    if (!window || !CFont::FromHandle(window)->GetLogFont(out)) {
        *out = LOGFONT{};
        out->lfHeight = 8;
        out->lfWeight = 400;
        std::strcpy(out->lfFaceName, "Arial");
    }
    SetFontIndirect(out);
}

CFont* CHeaderCtrlExt::EnsureFont()
{
    if (!m_pFont) {
        LOGFONT lf{};
        GetLogFont(&lf);
    }
    return m_pFont.get();
}

BOOL CHeaderCtrlExt::SetProperty(int property, LONG_PTR value, int column)
{
    const auto colour = static_cast<COLORREF>(value);
    const BOOL flag = value != 0;
    auto apply = [&](auto member, auto v) {
        if (column >= 0)
            ForOne(column, [&](stHeaderCtrlExtItem& r) { r.*member = v; });
        else
            ForAll([&](stHeaderCtrlExtItem& r) { r.*member = v; });
    };
    switch (property) {
    case 1: m_nGap = static_cast<int>(value); break;
    case 2:
        m_nSizeX = LOWORD(value);
        m_nSizeY = HIWORD(value);
        break;
    case 3: m_bWideLayout = flag; break;
    case 4: m_nProperty4 = static_cast<int>(value); break;
    case 6: apply(&stHeaderCtrlExtItem::crHighlight, colour); break;
    case 7: apply(&stHeaderCtrlExtItem::crShadow, colour); break;
    case 8: apply(&stHeaderCtrlExtItem::crFace, colour); break;
    case 9: apply(&stHeaderCtrlExtItem::bGradient, flag); break;
    case 10: apply(&stHeaderCtrlExtItem::crGradient, colour); break;
    case 11: apply(&stHeaderCtrlExtItem::crText, colour); break;
    case 12: apply(&stHeaderCtrlExtItem::crTextShadow, colour); break;
    case 13: apply(&stHeaderCtrlExtItem::bTextShadow, flag); break;
    case 14:
        if (value)
            SetFontIndirect(reinterpret_cast<const LOGFONT*>(value));
        else
            m_pFont.reset();
        break;
    case 15:
        m_bToolTips = flag;
        if (!m_DC.GetSafeHdc() && m_hWnd) {
            const HDC window = ::GetDC(m_hWnd);
            m_DC.CreateCompatibleDC(CDC::FromHandle(window));
            ::ReleaseDC(m_hWnd, window);
        }
        break;
    case 16: m_crTipBk = colour; break;
    case 17: m_crTipText = colour; break;
    default: return FALSE;
    }
    Changed();
    return TRUE;
}

// ---- records in step ------------------------------------------------------------------------------

LRESULT CHeaderCtrlExt::OnInsertItem(WPARAM wParam, LPARAM)
{
    const auto previous = m_Items;
    const int at = std::clamp(static_cast<int>(wParam), 0, GetRecordCount());
    m_Items.insert(m_Items.begin() + at, m_Default);
    const LRESULT result = Default();
    if (result < 0) m_Items = previous;
    return result;
}

LRESULT CHeaderCtrlExt::OnDeleteItem(WPARAM wParam, LPARAM)
{
    const int at = static_cast<int>(wParam);
    if (at >= 0 && at < GetRecordCount()) m_Items.erase(m_Items.begin() + at);
    return Default();
}

LRESULT CHeaderCtrlExt::OnSetImageList(WPARAM, LPARAM lParam)
{
    const auto list = reinterpret_cast<HIMAGELIST>(lParam);
    m_nImageWidth = m_nImageHeight = 0;
    if (list) ImageList_GetIconSize(list, &m_nImageWidth, &m_nImageHeight);
    return Default();
}

LRESULT CHeaderCtrlExt::OnLayout(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
    if (m_bWideLayout && layout && layout->prc) layout->prc->right += 2 * GetSystemMetrics(SM_CXBORDER);
    return Default();
}

void CHeaderCtrlExt::OnSysColorChange()
{
    Default();
    ForAll([](stHeaderCtrlExtItem& r) {
        r.crHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
        r.crShadow = GetSysColor(COLOR_BTNSHADOW);
        r.crFace = GetSysColor(COLOR_BTNFACE);
    });
}

void CHeaderCtrlExt::OnMouseMove(UINT, CPoint point)
{
    m_ptLastMouse = point;
    if (CWnd* parent = GetParent()) {
        CPoint p = point;
        ClientToScreen(&p);
        parent->ScreenToClient(&p);
        parent->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    }
    Default();
}

// ---- painting -------------------------------------------------------------------------------------

void CHeaderCtrlExt::OnPaint()
{
    PAINTSTRUCT ps{};
    const HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CDC* target = CDC::FromHandle(hdc);
    std::unique_ptr<CMemoryDC> memory;
    if (m_bDoubleBuffer) memory = std::make_unique<CMemoryDC>(target);
    CDC* dc = memory ? static_cast<CDC*>(memory.get()) : target;

    CRect clip;
    if (dc->GetClipBox(&clip) != ERROR) {
        if (m_Default.bGradient)
            FillGradientRect(dc, clip, m_Default.crGradient, m_Default.crFace, 1);
        else
            dc->FillSolidRect(&clip, m_Default.crFace);

        CFont* oldFont = dc->SelectObject(EnsureFont());
        dc->SetBkMode(TRANSPARENT);
        CPen* oldPen = nullptr;
        const int count = GetItemCount();
        int total = 0;
        for (int order = 0; order < count; ++order) {
            const int index = OrderToIndex(order);
            if (index < 0 || index >= GetRecordCount()) continue;
            const auto& r = m_Items[static_cast<size_t>(index)];
            CPen highlight(PS_SOLID, 1, r.crHighlight);
            CPen shadow(PS_SOLID, 1, r.crShadow);
            dc->SetBkColor(r.crFace);
            dc->SetTextColor(r.crText);
            char text[kMaxText + 1] = {};
            HDITEM item{};
            item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE;
            item.pszText = text;
            item.cchTextMax = kMaxText + 1;
            GetItem(index, &item);
            text[kMaxText] = 0;
            CRect rect;
            GetItemRect(index, &rect);
            if (r.bGradient)
                FillGradientRect(dc, rect, r.crGradient, r.crFace, 1);
            else
                dc->FillSolidRect(&rect, r.crFace);
            if (item.fmt & HDF_OWNERDRAW) {
                DRAWITEMSTRUCT draw{};
                draw.CtlType = ODT_HEADER;
                draw.CtlID = static_cast<UINT>(GetDlgCtrlID());
                draw.itemID = static_cast<UINT>(index);
                draw.itemAction = ODA_DRAWENTIRE;
                draw.hwndItem = m_hWnd;
                draw.hDC = dc->GetSafeHdc();
                draw.rcItem = rect;
                SendMessage(WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
            } else {
                DrawHeaderItem(dc, rect.left + m_nGap, rect.top, rect.right - m_nGap, rect.bottom, item, r);
            }
            if (order < count - 1) {
                CPen* previous = dc->SelectObject(&shadow);
                if (!oldPen) oldPen = previous;
                dc->MoveTo(rect.right - 1, rect.top + 2);
                dc->LineTo(rect.right - 1, rect.bottom - 2);
                dc->SelectObject(&highlight);
                dc->MoveTo(rect.right, rect.top + 2);
                dc->LineTo(rect.right, rect.bottom - 2);
            }
            if (oldPen) dc->SelectObject(oldPen);
            total += item.cxy;
        }
        if (total > 0) {
            CRect client;
            GetClientRect(&client);
            dc->Draw3dRect(client.left, client.top, total, client.Height(), m_Default.crHighlight,
                           m_Default.crShadow);
        }
        dc->SelectObject(oldFont);
    }
    memory.reset();
    ::EndPaint(m_hWnd, &ps);
}

void CHeaderCtrlExt::DrawHeaderItem(CDC* dc, int left, int top, int right, int bottom, HDITEM& item,
                                    const stHeaderCtrlExtItem& record)
{
    const BOOL rightSide = record.nImageSide == -1 ? (item.fmt & HDF_RIGHT) != 0 : record.nImageSide == 1;
    const BOOL hasImage = record.nImage >= 0 && GetImageList();
    const HBITMAP bitmap = (item.fmt & HDF_BITMAP) ? item.hbm : nullptr;
    BITMAP bm{};
    if (bitmap) ::GetObject(bitmap, sizeof(bm), &bm);
    if (!rightSide) {
        const int textWidth = DrawItemText(dc, CRect(left, top, right, bottom), item, record);
        const int imageLeft = left + textWidth + 2;
        DrawImageListImage(dc, CRect(imageLeft, top, right, bottom), record.nImage, FALSE);
        const int bitmapLeft = hasImage ? imageLeft + m_nImageWidth + m_nGap : imageLeft;
        if (bitmap) DrawBitmap(dc, CRect(bitmapLeft, top, right, bottom), bitmap);
    } else {
        DrawImageListImage(dc, CRect(left, top, right, bottom), record.nImage, TRUE);
        int end = hasImage ? right - m_nImageWidth - m_nGap : right;
        if (bitmap) {
            DrawBitmap(dc, CRect(left, top, end, bottom), bitmap);
            end -= bm.bmWidth + m_nGap;
        }
        DrawItemText(dc, CRect(left, top, end, bottom), item, record);
    }
}

int CHeaderCtrlExt::DrawItemText(CDC* dc, const CRect& rect, const HDITEM& item,
                                 const stHeaderCtrlExtItem& record)
{
    if (!(item.mask & HDI_TEXT) || !(item.fmt & HDF_STRING) || rect.Width() <= 0 || !item.pszText) return 0;
    UINT format = kTextFormat;
    if (item.fmt & HDF_CENTER)
        format |= DT_CENTER;
    else if (item.fmt & HDF_RIGHT)
        format |= DT_RIGHT;
    const CString text(item.pszText);
    if (record.bTextShadow && record.crTextShadow != record.crText) {
        CRect shadow = rect;
        shadow.OffsetRect(1, 1);
        const COLORREF old = dc->SetTextColor(record.crTextShadow);
        dc->DrawText(text, &shadow, format);
        dc->SetTextColor(old);
    }
    CRect r = rect;
    dc->SetTextColor(record.crText);
    dc->DrawText(text, &r, format);
    const int width = std::min(static_cast<int>(dc->GetTextExtent(text).cx), rect.Width());
    if (format & DT_CENTER) return rect.Width() / 2 + width / 2;
    if (format & DT_RIGHT) return rect.Width();
    return width;
}

void CHeaderCtrlExt::DrawImageListImage(CDC* dc, const CRect& rect, int image, BOOL right)
{
    const HIMAGELIST list = GetImageList();
    if (!list || image < 0 || rect.Width() < 1) return;
    const int x = right ? rect.right - m_nImageWidth : rect.left;
    const int y = rect.top + (rect.Height() - m_nImageHeight) / 2;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&rect);
    ImageList_Draw(list, image, dc->GetSafeHdc(), x, y, ILD_NORMAL);
    dc->RestoreDC(saved);
}

void CHeaderCtrlExt::DrawBitmap(CDC* dc, const CRect& space, HBITMAP bitmap)
{
    BITMAP bm{};
    if (!::GetObject(bitmap, sizeof(bm), &bm) || bm.bmWidth > space.Width()) return;
    CDC source;
    if (!source.CreateCompatibleDC(dc)) return;
    const HGDIOBJ old = source.SelectObject(static_cast<HGDIOBJ>(bitmap));
    dc->BitBlt(space.right - bm.bmWidth, space.top + (space.Height() - bm.bmHeight) / 2, bm.bmWidth,
               bm.bmHeight, &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
}

// ---- tips -----------------------------------------------------------------------------------------

INT_PTR CHeaderCtrlExt::OnToolHitTest(CPoint point, TOOLINFO* tool)
{
    if (m_Items.empty()) return -1;
    int hit = -1;
    CRect rect;
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemRect(i, &rect) && rect.PtInRect(point)) {
            hit = i;
            break;
        }
    if (hit < 0) return -1;
    const CString text = GetItemText(hit);
    if (text.IsEmpty()) return -1;
    CSize size(95, 15);
    if (m_DC.GetSafeHdc()) {
        const int saved = m_DC.SaveDC();
        m_DC.SelectObject(EnsureFont());
        size = m_DC.GetTextExtent(text);
        m_DC.RestoreDC(saved);
        if (size.cx + 2 * m_nGap < rect.Width()) return -1;
    }
    CRect client;
    GetClientRect(&client);
    const CRect toolRect(point.x, client.top, point.x + size.cx + 5, client.top + size.cy + 5);
    if (!m_pTipText) m_pTipText = std::make_unique<char[]>(kTipBufferSize);
    std::memset(m_pTipText.get(), 0, kTipBufferSize);
    std::strncpy(m_pTipText.get(), text, kTipBufferSize - 1);
    if (tool) {
        tool->hwnd = m_hWnd;
        tool->uId = 0;
        tool->rect = toolRect;
        tool->lpszText = m_pTipText.get();
        tool->hinst = nullptr; // the text is a pointer, not a resource
        tool->uFlags = 0x40000000;
    }
    if (point != m_ptLastMouse) ++TipCounter();
    if (TipCounter() > 100) TipCounter() = 0;
    return TipCounter();
}
