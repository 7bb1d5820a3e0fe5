#include "uilib/MemoryDC.h"

CMemoryDC::CMemoryDC(CDC* target) : m_pDC(target)
{
    if (!target) return;
    m_bMemDC = !target->IsPrinting();
    if (!m_bMemDC) {
        m_bPrinting = target->m_bPrinting;
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
        return;
    }
    target->GetClipBox(&m_rect);
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
    m_hOldBitmap = SelectObject(m_bitmap.m_hObject);
    SetWindowOrg(m_rect.left, m_rect.top);
}

CMemoryDC::~CMemoryDC()
{
    if (m_bMemDC) {
        if (m_pDC)
            m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top,
                          this, m_rect.left, m_rect.top, SRCCOPY);
        if (m_hOldBitmap) SelectObject(m_hOldBitmap);
    } else {
        // The target's handles are not ours to delete.
        m_hDC = m_hAttribDC = nullptr;
    }
    m_bitmap.DeleteObject();
    if (m_hDC) DeleteDC();
}

// Each override draws on this object's own output DC, as CDC's own members do.
BOOL CMemoryDC::PtVisible(int x, int y) const
{
    return CDC::PtVisible(x, y);
}

BOOL CMemoryDC::RectVisible(LPCRECT rect) const
{
    return CDC::RectVisible(rect);
}

BOOL CMemoryDC::TextOut(int x, int y, LPCSTR text, int length)
{
    return CDC::TextOut(x, y, text, length);
}

BOOL CMemoryDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, LPINT dx)
{
    return CDC::ExtTextOut(x, y, options, rect, text, length, dx);
}

CSize CMemoryDC::TabbedTextOut(int x, int y, LPCSTR text, int length, int tabCount, LPINT tabPositions,
                               int tabOrigin)
{
    return CDC::TabbedTextOut(x, y, text, length, tabCount, tabPositions, tabOrigin);
}

int CMemoryDC::DrawText(LPCSTR text, int length, LPRECT rect, UINT format)
{
    return CDC::DrawText(text, length, rect, format);
}

int CMemoryDC::DrawTextEx(LPSTR text, int length, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params)
{
    return CDC::DrawTextEx(text, length, rect, format, params);
}

BOOL CMemoryDC::GrayString(CBrush* brush, GRAYSTRINGPROC output, LPARAM data, int length, int x, int y,
                           int width, int height)
{
    return CDC::GrayString(brush, output, data, length, x, y, width, height);
}

int CMemoryDC::Escape(int escape, int inCount, LPCSTR inData, LPVOID outData)
{
    return CDC::Escape(escape, inCount, inData, outData);
}
