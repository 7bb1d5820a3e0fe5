// The radio button of the dialogs: a system "BUTTON" that, with the custom look, draws a tinted
// ring and dot beside its caption, or system-coloured radios from templates otherwise. Radios of
// one dialog group exclude one another; a click fires Click.
#pragma once

#include <memory>

#include "controls/common/ControlFrame.h"
#include "interfaces/_DQXRadio.h"
#include "platform/gui/DialogStyles.h"
#include "uilib/Dib.h"

namespace qxctl {

extern const QXControlModuleInfo kQXRadioInfo;

class CQXRadioCtrl : public CQXControlFrame {
public:
    // The Properties verb: the module's page and the stock pages in a modal sheet over owner.
    INT_PTR ShowPropertyPages(HWND owner);
    enum Image {
        kChecked = 0,
        kUnchecked,
        kCheckedPushed,
        kUncheckedPushed,
        kCheckedDisabled,
        kUncheckedDisabled,
        kImageCount
    };
    static constexpr UINT_PTR kRepaintTimer = 55;

    CQXRadioCtrl();
    ~CQXRadioCtrl() override;

    BOOL GetCheck();
    void SetCheck(BOOL check);
    OLE_COLOR GetColorRadioFace() { return m_clrRadioFace; }
    void SetColorRadioFace(OLE_COLOR color);
    OLE_COLOR GetColorRadioCircle() { return m_clrRadioCircle; }
    void SetColorRadioCircle(OLE_COLOR color);
    OLE_COLOR GetColorTextShadow() { return m_clrTextShadow; }
    void SetColorTextShadow(OLE_COLOR color);
    LONG GetRadioStyle() { return m_lRadioStyle; }
    void SetRadioStyle(LONG style)
    {
        Redraw(m_lRadioStyle, std::clamp<LONG>(style, QXRADIO_LEFT, QXRADIO_RIGHT));
    }
    BOOL GetShowTextShadow() { return m_bShowTextShadow; }
    void SetShowTextShadow(BOOL show) { Redraw(m_bShowTextShadow, show ? TRUE : FALSE); }
    BOOL GetTransparent() { return m_bTransparent; }
    void SetTransparent(BOOL on) { Redraw(m_bTransparent, on ? TRUE : FALSE); }

    virtual void DrawRadio(const DRAWITEMSTRUCT& item);

    BOOL ExchangeCustom(CPropExchange* pPX) override;
    DWORD OldestLoadableVersion() const override { return 0x00010000; }
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnEnabledChanged() override;

    CQXBitmap* ImageOf(int image) const { return m_images[image].get(); }
    HWND LastUnchecked() const { return m_hLastUnchecked; }
    // Windows the last group walk visited.
    int LastWalkLength() const { return m_nLastWalk; }
    // Repaints the timer asked for.
    int TimerRepaints() const { return m_nTimerRepaints; }

protected:
    virtual HBITMAP LoadTemplateBitmap(UINT id);
    void BuildRadioImages();
    void DiscardImages();
    // Unchecks the first checked radio of the dialog group; answers its window or null.
    HWND UncheckGroupSibling();

    afx_msg LRESULT OnOcmCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOcmDrawItem(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

    BOOL m_bCheck = FALSE;
    OLE_COLOR m_clrRadioFace;
    OLE_COLOR m_clrRadioCircle = RGB(0, 0, 0);
    OLE_COLOR m_clrTextShadow = RGB(0, 0, 0);
    LONG m_lRadioStyle = QXRADIO_LEFT;
    BOOL m_bShowTextShadow = 2; // until the first exchange

    HWND m_hLastUnchecked = nullptr;
    std::unique_ptr<CQXBitmap> m_images[kImageCount];
    CFont m_fallbackFont;
    int m_nLastWalk = 0;
    int m_nTimerRepaints = 0;
};

} // namespace qxctl
