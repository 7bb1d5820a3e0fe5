/*
 * Scrolls a text by putting blanks before it and showing, on each timer tick, the part that starts
 * one character further on.
 */
#include "patchpilot/StaticScroller.h"

#include <cmath>

BEGIN_MESSAGE_MAP(CStaticScroller, CStaticExt)
ON_WM_TIMER()
END_MESSAGE_MAP()

CStaticScroller::CStaticScroller() = default;
CStaticScroller::~CStaticScroller() = default;

void CStaticScroller::SetScrollText(const CString& text)
{
    m_strScrollText = text;
    if (!m_strScrollText.IsEmpty() && m_bEnabled && m_nPeriod != 0 && GetSafeHwnd()) {
        if (!m_MemDC.GetSafeHdc()) PrepareMemoryDC();
        // At least 1, because the width is divided by it.
        const int space = std::max(1, static_cast<int>(m_MemDC.GetTextExtent(" ").cx));
        CRect client;
        GetClientRect(&client);
        const int fit = client.Width() / space;
        // With a client width of 400 and blanks 4 wide, fit is 100 and 151 blanks precede the
        // text.
        m_strScrollText = CString(' ', 1 + static_cast<int>(std::floor(1.5 * fit))) + text;
        m_nPosition = 0;
        m_nLength = m_strScrollText.GetLength();
        SetTimer(kScrollTimer, m_nPeriod, nullptr);
    }
    SetText(m_strScrollText);
    if (!m_strScrollText.IsEmpty() && GetSafeHwnd()) ShowWindow(SW_SHOW);
}

void CStaticScroller::OnTimer(UINT_PTR id)
{
    if (id == kScrollTimer) {
        // Position m_nLength still shows an empty text for one tick; the next tick starts over at
        // 0.
        if (m_nPosition > m_nLength) m_nPosition = 0;
        SetText(m_strScrollText.Mid(m_nPosition));
        ++m_nPosition;
    }
    CStaticExt::OnTimer(id);
}
