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
    m_pOldBitmap = SelectObject(&m_bitmap);
    SetWindowOrg(m_rect.left, m_rect.top);
}

CMemoryDC::~CMemoryDC()
{
    if (m_bMemDC) {
        if (m_pDC)
            m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top,
                          this, m_rect.left, m_rect.top, SRCCOPY);
        if (m_pOldBitmap) SelectObject(m_pOldBitmap);
    } else {
        // The target's handles are not ours to delete.
        m_hDC = m_hAttribDC = nullptr;
    }
    m_bitmap.DeleteObject();
    if (m_hDC) DeleteDC();
}

BOOL CMemoryDC::PtVisible(int x, int y) const
{
    return ::PtVisible(m_hDC, x, y);
}

BOOL CMemoryDC::RectVisible(LPCRECT rect) const
{
    return ::RectVisible(m_hDC, rect);
}

BOOL CMemoryDC::TextOut(int x, int y, LPCSTR text, int length)
{
    return ::TextOut(m_hDC, x, y, text, length);
}

BOOL CMemoryDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, LPINT dx)
{
    return ::ExtTextOut(m_hDC, x, y, options, rect, text, length, dx);
}

CSize CMemoryDC::TabbedTextOut(int x, int y, LPCSTR text, int length, int tabCount, LPINT tabPositions,
                               int tabOrigin)
{
    const LONG extent = ::TabbedTextOut(m_hDC, x, y, text, length, tabCount, tabPositions, tabOrigin);
    return CSize(LOWORD(static_cast<DWORD>(extent)), HIWORD(static_cast<DWORD>(extent)));
}

int CMemoryDC::DrawText(LPCSTR text, int length, LPRECT rect, UINT format)
{
    return ::DrawText(m_hDC, text, length, rect, format);
}

int CMemoryDC::DrawTextEx(LPSTR text, int length, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params)
{
    return ::DrawTextEx(m_hDC, text, length, rect, format, params);
}

BOOL CMemoryDC::GrayString(CBrush* brush, GRAYSTRINGPROC output, LPARAM data, int length, int x, int y,
                           int width, int height)
{
    return ::GrayString(m_hDC, brush ? static_cast<HBRUSH>(*brush) : nullptr, output, data, length, x, y,
                        width, height);
}

int CMemoryDC::Escape(int escape, int inCount, LPCSTR inData, LPVOID outData)
{
    return ::Escape(m_hDC, escape, inCount, inData, outData);
}
