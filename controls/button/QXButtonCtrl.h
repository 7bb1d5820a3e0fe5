// The push button of every dialog: a system "BUTTON" drawn by its owner from grey face templates
// tinted with the face colour, in five cached state images (normal, disabled, focus, hover,
// pressed), with a caption (a tooltip part and line breaks), an optional picture, and the Click
// and RightClick events.
#pragma once

#include <memory>
#include <mutex>

#include "controls/common/ControlFrame.h"
#include "interfaces/_DQXButton.h"
#include "uilib/Dib.h"

namespace qxctl {

extern const QXControlModuleInfo kQXButtonInfo;

// The caption as shown and its tooltip part. "\\\\n" (backslash, backslash, n) breaks the line and
// leaves the tooltip as it was; else the first "\\n" ends the shown part and starts the tooltip.
void QXButtonSplitCaption(const CString& caption, CString& display, CString& tooltip);

// The size a button takes for a proposed one, in pixels: never lower than 17, and as wide as its
// caps at the template heights 23 and 17.
SIZE QXButtonExtent(SIZE proposed, LONG alignment);

// The face templates (normal, pressed) of a style and sides.
struct QXButtonTemplates {
    UINT normal;
    UINT pressed;
};
QXButtonTemplates QXButtonTemplateIds(LONG style, LONG sides);

// The rounded corner the rectangular sides clip a stretched face of w x h to.
int QXButtonCornerEllipse(int w, int h);

// Cleans the ends of every row of a stretched face so its white corners stay keyable: near
// whites become white, at most two light greys take their inner neighbour's colour.
void QXButtonCleanRowEnds(CDC* dc, int w, int h);

class CQXButtonCtrl : public CQXControlFrame {
public:
    // The Properties verb: the module's page and the stock pages in a modal sheet over owner.
    INT_PTR ShowPropertyPages(HWND owner);
    enum Face { kNormal = 0, kDisabled = 1, kFocus = 2, kHover = 3, kPressed = 4, kFaceCount = 5 };

    CQXButtonCtrl();
    ~CQXButtonCtrl() override;

    // ---- properties
    OLE_COLOR GetColorBtnFace() { return m_clrBtnFace; }
    void SetColorBtnFace(OLE_COLOR color);
    OLE_COLOR GetColorTextHighlight() { return m_clrTextHighlight; }
    void SetColorTextHighlight(OLE_COLOR color) { ChangeProperty(m_clrTextHighlight, color); }
    OLE_COLOR GetColorTextShadow() { return m_clrTextShadow; }
    void SetColorTextShadow(OLE_COLOR color) { ChangeProperty(m_clrTextShadow, color); }
    LONG GetAlignment() { return m_lAlignment; }
    void SetAlignment(LONG alignment);
    BOOL GetShowTextHighlight() { return m_bShowTextHighlight; }
    void SetShowTextHighlight(BOOL show) { ChangeProperty(m_bShowTextHighlight, show ? TRUE : FALSE); }
    BOOL GetShowTextShadow() { return m_bShowTextShadow; }
    void SetShowTextShadow(BOOL show) { ChangeProperty(m_bShowTextShadow, show ? TRUE : FALSE); }
    IDispatch* GetPicture();
    void SetPicture(IDispatch* picture);
    LONG GetPictureAlignment() { return m_lPictureAlignment; }
    void SetPictureAlignment(LONG alignment);
    BOOL GetDefaultButton() { return m_bDefaultButton; }
    void SetDefaultButton(BOOL on);
    LONG GetButtonStyle() { return m_lButtonStyle; }
    void SetButtonStyle(LONG style);
    LONG GetButtonSides() { return m_lButtonSides; }
    void SetButtonSides(LONG sides);
    BOOL GetTransparent() { return m_bTransparent; }
    void SetTransparent(BOOL on);

    // ---- methods
    BOOL ShowWindow(LONG command);

    // Draws the button for a drawing action (ODA_) and item state (ODS_) into dc at rect.
    virtual void DrawButton(CDC* dc, const CRect& rect, UINT action, UINT state);

    // ---- the frame
    BOOL ExchangeCustom(CPropExchange* pPX) override;
    DWORD OldestLoadableVersion() const override { return 0x00010000; }
    void OnResetState() override;
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnSetExtent(LPSIZEL lpSizeL) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    const CString* CaptionTip() const override { return &m_strTooltip; }
    void OnBackColorChanged() override;

    // ---- state a host or test reads
    const CString& DisplayCaption() const { return m_strDisplay; }
    const CString& TooltipText() const { return m_strTooltip; }
    bool IsPressed() const { return m_bPressed; }
    bool IsHover() const { return m_bHover; }
    UINT LastDrawState() const { return m_nDrawState; }
    bool HasFaces() const { return m_faces[kNormal].bitmap != nullptr; }
    // A face image's DC (while the images exist), else null.
    CDC* FaceDC(int face) const { return m_faces[face].dc.get(); }
    ULONG_PTR StretchToken() const { return m_token; }

protected:
    // A face template by resource id; null when the module has none. Tests hand in their own.
    virtual HBITMAP LoadTemplateBitmap(UINT id);
    // Cuts and tints a template into the cap and tile slices; FALSE (slices unchanged) when it is
    // not 2h + 4 pixels wide.
    BOOL LoadFaceTemplate(UINT id, COLORREF tint, bool tintDirect = false);
    BOOL BuildFaces(CDC* target, const CRect& rect);
    void DrawFace(int face, CDC* target, int w, int h, const CRect& client);
    void StretchFace(int face, int w, int h);
    void DiscardFaces();
    void DrawCaption(CDC* dc, const CRect& client, bool highlight, bool pressed);
    void UpdateCaption();
    void FreeSlices();
    // The setter rule of the properties the faces are drawn from: a new value also discards
    // the faces, before the control is redrawn.
    template <class T, class U> void ChangeFaces(T& member, const U& value)
    {
        if (member == static_cast<T>(value)) return;
        member = static_cast<T>(value);
        DiscardFaces();
        OnPropertyChanged();
    }
    // A press with either mouse button; its release fires Click, or RightClick for the right
    // button, when it ends over the button.
    void PressAt(CPoint point);
    void ReleaseAt(CPoint point, bool right);
    // Draws the button into its window's DC at once.
    void DrawNow(UINT action, UINT state);

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnOcmDrawItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

    struct FaceImage {
        int index = 0;
        std::unique_ptr<CBitmap> bitmap;
        std::unique_ptr<CDC> dc;
        CBitmap* previous = nullptr;
    };

    OLE_COLOR m_clrBtnFace;
    OLE_COLOR m_clrTextHighlight = RGB(252, 254, 40);
    OLE_COLOR m_clrTextShadow = RGB(0, 0, 0);
    LONG m_lAlignment = QXBUTTON_NORMAL;
    BOOL m_bShowTextHighlight = FALSE;
    BOOL m_bShowTextShadow = TRUE;
    CPictureHolder m_picture;
    LONG m_lPictureAlignment = QXQXPICTURE_MIDDLE_LEFT;
    BOOL m_bDefaultButton = FALSE;
    LONG m_lButtonStyle = QXBUTTON_ORIGINAL;
    LONG m_lButtonSides = QXBUTTON_CAPSULE;

    ULONG_PTR m_token = 0;
    std::recursive_mutex m_lock;
    CString m_strDisplay;
    CString m_strTooltip;
    FaceImage m_faces[kFaceCount];
    CRect m_rcFaces;
    // The template's slices: left cap, middle tile, right cap.
    std::unique_ptr<CQXBitmap> m_left, m_tile, m_right;
    int m_nLeftWidth = 0;
    int m_nRightWidth = 0;
    BOOL m_bCanStretch = FALSE;
    // The off-screen DC every paint goes through.
    std::unique_ptr<CDC> m_memDC;
    std::unique_ptr<CBitmap> m_memBitmap;
    CBitmap* m_memPrevious = nullptr;
    CRect m_rcMem;
    bool m_bPictureShown = false;
    CRect m_rcPicture;
    bool m_bBusy = false;
    bool m_bPressed = false;
    bool m_bHover = false;
    UINT m_nDrawState = ODA_DRAWENTIRE;
    LONG m_nShowCommand = SW_SHOW;
};

} // namespace qxctl
