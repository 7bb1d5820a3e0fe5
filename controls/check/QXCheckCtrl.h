// The check box of the dialogs: a system "BUTTON" that, with the custom look, draws a round lamp,
// a system square or a check-or-cross mark from tinted 12 x 12 templates beside its caption, and
// fires Click when the user toggles it. Locked makes it read-only.
#pragma once

#include <memory>

#include "controls/common/ControlFrame.h"
#include "interfaces/_DQXCheck.h"
#include "platform/gui/DialogStyles.h"
#include "uilib/Dib.h"

namespace qxctl {

extern const QXControlModuleInfo kQXCheckInfo;

// The caption as shown and its tooltip: the first "\\n" that does not end a "\\\\n" splits them
// (no such pair empties the tooltip); each "\\\\n" of the shown part is a line break.
void QXCheckSplitCaption(const CString& caption, CString& display, CString& tooltip);

class CQXCheckCtrl : public CQXControlFrame {
public:
    // The Properties verb: the module's page and the stock pages in a modal sheet over owner.
    INT_PTR ShowPropertyPages(HWND owner);
    enum Image {
        kChecked = 0,
        kUnchecked = 1,
        kCheckedDisabled = 2,
        kUncheckedDisabled = 3,
        kImageCount = 4
    };

    CQXCheckCtrl();
    ~CQXCheckCtrl() override;

    BOOL GetCheck();
    void SetCheck(BOOL check);
    OLE_COLOR GetColorCheckFace() { return m_clrCheckFace; }
    void SetColorCheckFace(OLE_COLOR color);
    OLE_COLOR GetColorTextShadow() { return m_clrTextShadow; }
    void SetColorTextShadow(OLE_COLOR color) { Redraw(m_clrTextShadow, color); }
    LONG GetStyle() { return m_lStyle; }
    void SetStyle(LONG style) { Redraw(m_lStyle, std::clamp<LONG>(style, QXCHECK_LEFT, QXCHECK_RIGHT)); }
    BOOL GetShowTextShadow() { return m_bShowTextShadow; }
    void SetShowTextShadow(BOOL show) { Redraw(m_bShowTextShadow, show ? TRUE : FALSE); }
    OLE_COLOR GetColorCheckOffFace() { return m_clrCheckOffFace; }
    void SetColorCheckOffFace(OLE_COLOR color);
    LONG GetType() { return m_lType; }
    void SetType(LONG type) { Rebuild(m_lType, std::clamp<LONG>(type, QXCHECK_ROUND, QXCHECK_MARK)); }
    BOOL GetKeepColorsInSync() { return m_bKeepColorsInSync; }
    void SetKeepColorsInSync(BOOL on) { Rebuild(m_bKeepColorsInSync, on ? TRUE : FALSE); }
    BOOL GetAutoScale() { return m_bAutoScale; }
    void SetAutoScale(BOOL on) { Rebuild(m_bAutoScale, on ? TRUE : FALSE); }
    BOOL GetTransparent() { return m_bTransparent; }
    void SetTransparent(BOOL on) { Redraw(m_bTransparent, on ? TRUE : FALSE); }
    BOOL GetLocked() { return m_bLocked; }
    void SetLocked(BOOL on) { m_bLocked = on ? TRUE : FALSE; }

    virtual void DrawCheck(const DRAWITEMSTRUCT& item);

    BOOL ExchangeCustom(CPropExchange* pPX) override;
    DWORD OldestLoadableVersion() const override { return 0x00010000; }
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    const CString* CaptionTip() const override { return &m_strTooltip; }
    void OnEnabledChanged() override;
    void OnFontChanged() override;

    const CString& TooltipText() const { return m_strTooltip; }
    // An indicator image, or null.
    CQXBitmap* ImageOf(int image) const { return m_images[image].get(); }
    // Draw requests with an action the control does not draw.
    int UnhandledDraws() const { return m_nUnhandledDraws; }

protected:
    virtual HBITMAP LoadTemplateBitmap(UINT id);
    BOOL BuildCheckImages(CDC* dc, const CRect& rect);
    void StretchCheckImage(int image, int side);
    void DiscardImages();
    // Also paints an opaque control at once.
    void RefreshArea() override;
    template <class T, class U> void Rebuild(T& member, const U& value)
    {
        if (member == static_cast<T>(value)) return;
        member = static_cast<T>(value);
        DiscardImages();
        SetModifiedFlag();
        RefreshArea();
    }

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnOcmCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOcmDrawItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

    BOOL m_bCheck = FALSE;
    OLE_COLOR m_clrCheckFace;
    OLE_COLOR m_clrTextShadow = RGB(0, 0, 0);
    LONG m_lStyle = QXCHECK_LEFT;
    BOOL m_bShowTextShadow = 2; // until the first exchange
    OLE_COLOR m_clrCheckOffFace;
    LONG m_lType = QXCHECK_ROUND;
    BOOL m_bKeepColorsInSync = TRUE;
    BOOL m_bAutoScale = FALSE;
    BOOL m_bLocked = FALSE;

    ULONG_PTR m_token = 0;
    std::unique_ptr<CQXBitmap> m_images[kImageCount];
    CRect m_rcImages;
    bool m_bTextOffset = true;
    CFont m_fallbackFont;
    CString m_strTooltip;
    CString m_strDisplay;
    int m_nUnhandledDraws = 0;
};

} // namespace qxctl
