// CStaticScroller: the one-line notice that scrolls across the top of the updater's dialog. The
// text enters from the right after a blank run of one and a half widths of the control and moves
// left one character per timer tick, starting again once it has passed.
#pragma once

#include "uilib/StaticExt.h"

class CStaticScroller : public CStaticExt {
public:
    static constexpr UINT_PTR kScrollTimer = 1;

    CStaticScroller();
    ~CStaticScroller() override;

    // An empty text stops nothing and leaves the control as it is (hidden until a notice comes).
    void SetScrollText(const CString& text);

    UINT m_nPeriod = 100;
    int m_nPosition = 0;
    int m_nLength = 0;
    BOOL m_bEnabled = TRUE;
    CString m_strScrollText;

protected:
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()
};
