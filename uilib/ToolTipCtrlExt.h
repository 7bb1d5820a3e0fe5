// A tracking tooltip that paints itself: a rounded, bordered balloon in a layered window whose
// corners a colour key makes transparent, with optional gradient rings inside the border,
// word-wrapped text and an image area its owner draws on request (UM_DRAWTIPIMAGE). A window of
// the platform tooltip class, driven by the platform's tooltip messages, drawn through the
// graphics window's memory DC.
#pragma once

#include "platform/gui/CommonControls.h"
#include "uilib/GraphicsWnd.h"

class CToolTipCtrlExt;

// wParam of UM_DRAWTIPIMAGE; the owner answers non-zero when it drew the image area.
struct stTipImageRequest {
    CToolTipCtrlExt* pTip;
    CDC* pDC;
    RECT rcTip;
    RECT rcImage; // the owner may narrow it
    RECT rcMargins;
    int nOwnerData[2];
};

class CToolTipCtrlExt : public CGraphicsWnd {
public:
    CToolTipCtrlExt();
    ~CToolTipCtrlExt() override;

    BOOL Create(DWORD style, CWnd* parent);
    // Each remembers the TOOLINFO as the tool of the later hides.
    BOOL AddTool(TOOLINFO* tool);
    BOOL SetToolInfo(TOOLINFO* tool);
    // The tip text becomes the tool's text (kept when null).
    BOOL UpdateTipText(TOOLINFO* tool);
    // Activation draws the picture afresh; deactivation also starts the hide timer.
    BOOL TrackActivate(BOOL activate, TOOLINFO* tool);
    BOOL TrackPosition(int x, int y);
    BOOL SetMargin(const RECT* margins);
    void CopyAppearance(CWnd* other);
    BOOL SetFont(CFont* font);
    void EnsureFont();
    BOOL SetTransparency(BYTE alpha, const COLORREF* key);
    BOOL ApplyTransparency();
    // The window size the tip needs: it grows to fit and never shrinks below its current size.
    CSize CalcTipSize(CDC* dc, BOOL* changed);
    // Resizes to the needed size, kept on the screen, and shows the tip.
    void FitAndShow(CDC* dc);
    void DrawTip(CDC* dc, const RECT& client, const RECT& screen, BOOL image);

    BOOL PreTranslateMessage(MSG* msg) override;

    const CString& GetText() const { return m_strText; }
    void SetText(const CString& text) { m_strText = text; }
    const RECT& GetMargins() const { return m_rcMargins; }
    BOOL IsPictureCurrent() const { return m_bPictureCurrent; }

    // Appearance, set by the owner before it shows a tip.
    COLORREF m_crBorder = 0x414141;
    int m_nBorderWidth = 1;
    int m_nCornerWidth = 7;
    int m_nCornerHeight = 7;
    BOOL m_bRingGradient = FALSE; // the base's m_bGradient is its background's
    int m_nGradientSteps = 5;
    // The image area: the owner writes these directly before it shows a tip.
    BOOL m_bShowImage = FALSE;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    CWnd* m_pOwner = nullptr;
    int m_nOwnerData[2] = {-1, -1};
    COLORREF m_crKey = 0xFF00FF;

    // The hide timer: a second hide after the first.
    static constexpr UINT_PTR kHideTimer = 10;
    static constexpr UINT kHideDelay = 10;

protected:
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnKillFocus(CWnd* newWnd);
    DECLARE_MESSAGE_MAP()

private:
    void HideNow();
    void StartHide();
    BOOL HasImage() const;
    CSize ImageSize() const;
    static CString Trimmed(const CString& text);

    RECT m_rcMargins{5, 5, 5, 5};
    CString m_strText;
    BOOL m_bPictureCurrent = FALSE;
    TOOLINFO* m_pTool = nullptr;
    BOOL m_bPaintedOnce = FALSE;
    int m_nAlpha = 0;
};
