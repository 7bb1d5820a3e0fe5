// A spin control that steps a floating-point value: the platform control counts in integers, the
// class maps them through a scale, keeps the value in its range, writes it into a buddy through
// a printf format and can make room for itself inside the buddy. And a splitter strip that reports
// the mouse moving over it to the window doing the dragging.
#pragma once

#include <cstdint>

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Controls.h"

class CSpinCtrlExt : public CSpinButtonCtrl {
public:
    CSpinCtrlExt();
    ~CSpinCtrlExt() override;

    // buddyMode 1 makes the buddy the platform's buddy; 2 takes a strip at the buddy's right end,
    // widthFactor times the buddy's height wide.
    void Setup(CWnd* buddy, LPCSTR format, double scale, int buddyMode, double widthFactor);
    BOOL SetRange(double minimum, double maximum);
    // Writes the buddy and the platform position; answers the previous value.
    double SetPos(double value);
    double GetPos() const { return m_dValue; }
    // Sent whole as the wParam of UM_SPINDELTA; receivers compare it with this.
    std::uint64_t GetIdentifier() const { return m_nIdentifier; }

protected:
    afx_msg void OnDeltaPos(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateIntegerRange();
    void TakeBuddyStrip(double widthFactor);

    std::uint64_t m_nIdentifier;
    double m_dScale = 1.0;
    CString m_strFormat;
    CWnd* m_pBuddy = nullptr;
    double m_dMax = 100.0;
    double m_dMin = 0.0;
    int m_nMaxInt = 0;
    int m_nMinInt = 0;
    double m_dValue = 0.0;
    BOOL m_bWrap = FALSE;
};

class CStaticBorder : public CStatic {
public:
    CStaticBorder();
    ~CStaticBorder() override;

    // The target hears WM_MOUSEMOVE (in its client coordinates) while enable is 1; else nobody.
    void SetMouseMoveTarget(BOOL enable, CWnd* target);

protected:
    afx_msg LRESULT OnNcHitTest(CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CWnd* m_pTarget = nullptr;
    int m_nLastX = 0;
    int m_nLastY = 0;
};
