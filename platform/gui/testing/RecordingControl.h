// Controls for hosting tests and the showcase: CRecordingControl records every property put it
// receives (dispatch id, variant type, value) and fires Click on a left click and Changed when
// its Value changes; CRecordingButton subclasses the system "BUTTON" class, owner-drawn, and
// fires Click on the reflected BN_CLICKED. Both persist their properties with a version.
#pragma once

#include <vector>

#include "platform/gui/OleControl.h"

inline constexpr CLSID CLSID_RecordingControl = QX_GUID("{3C1F62A0-7E55-4B0E-9A61-0D2B54C8F101}");
inline constexpr IID DIID_DRecordingControl = QX_GUID("{3C1F62A1-7E55-4B0E-9A61-0D2B54C8F101}");
inline constexpr IID DIID_DRecordingControlEvents = QX_GUID("{3C1F62A2-7E55-4B0E-9A61-0D2B54C8F101}");
inline constexpr CLSID CLSID_RecordingButton = QX_GUID("{3C1F62A3-7E55-4B0E-9A61-0D2B54C8F101}");

// Dispatch ids of the recording control's own members.
enum : DISPID {
    kRecValue = 1,  // LONG
    kRecLabel = 2,  // BSTR
    kRecRatio = 3,  // double
    kRecFlag = 4,   // BOOL
    kRecSmall = 5,  // SHORT
    kRecAccent = 6, // OLE_COLOR
    kRecTagA = 7,   // BSTR, persisted as "Tag"
    kRecTagB = 8,   // BSTR, persisted as "Tag" too
    kRecAdd = 20,   // method (LONG, LONG) -> LONG
    kRecFireChanged = 21,
    kRecChangedEvent = 1, // event Changed(LONG value)
};
inline constexpr DWORD kRecordingVersion = 0x00010002; // 1.2

class CRecordingControl : public COleControl {
public:
    CRecordingControl();
    ~CRecordingControl() override;

    struct Put {
        DISPID id;
        VARTYPE vt;
        CComVariant value;
    };
    // Every property put, in order, as it arrived.
    std::vector<Put> m_puts;
    int m_nDraws = 0;
    static int s_nLive; // objects alive
    BOOL m_bLoadFailed = FALSE;

    LONG m_lValue = 0;
    CString m_strLabel;
    double m_dRatio = 0.5;
    BOOL m_bFlag = FALSE;
    SHORT m_sSmall = 0;
    OLE_COLOR m_clrAccent = RGB(0, 120, 215);
    CString m_strTagA, m_strTagB;

    STDMETHODIMP Invoke(DISPID id, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* exception, UINT* argError) override;
    HRESULT GetClassID(LPCLSID pclsid) override;
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    void DoPropExchange(CPropExchange* pPX) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
    // Enter presses the control (a click), as a button control takes it.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    LONG GetValue() { return m_lValue; }
    void SetValue(LONG v);
    BSTR GetLabel() { return SysAllocString(m_strLabel.GetString()); }
    void SetLabel(LPCSTR s);
    LONG Add(LONG a, LONG b) { return a + b; }
    void FireChanged() { FireEvent(kRecChangedEvent, EVENT_PARAM(VTS_I4), m_lValue); }
    void OnNotifyChanged() { InvalidateControl(); }

protected:
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

class CRecordingButton : public COleControl {
public:
    CRecordingButton();
    HRESULT GetClassID(LPCLSID pclsid) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnSetExtent(LPSIZEL lpSizeL) override;
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    DWORD GetMiscStatus() override { return COleControl::GetMiscStatus() | OLEMISC_ACTSLIKEBUTTON; }

    std::vector<UINT> m_commands; // reflected notification codes
    int m_nDrawItems = 0;

protected:
    afx_msg LRESULT OnOcmCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOcmDrawItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
};

// Registers both in the in-process factory table (idempotent).
void QxRegisterRecordingControls();
