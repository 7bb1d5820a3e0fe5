// The base of every dialog, dialog page and dialog-based view: a colour scheme built from the
// control appearance settings that paints the background and colours every registered child
// (the suite's controls, extended lists and headers, skinned bitmaps); a rounded, schemed frame
// with its own caption, icon and caption buttons for dialogs with a border (QXDialogFrame.cpp);
// and small conveniences: alternating row colours, function keys handed to the parent, a popup
// menu on a right click in the frame, an accept hook run once by OK, and the broker's broadcasts.
#pragma once

#include <vector>

#include "platform/gui/Dialog.h"
#include "uilib/CaptionButtons.h"
#include "uilib/ColorScheme.h"
#include "uilib/ControlStyles.h"
#include "uilib/MenuExtStyle.h"

class CBaseProgMgr;
class CListCtrlExt;
class CHeaderCtrlExt;
class CQXBitmap;
class CQXButtonCtrl;
class CQXCheckCtrl;
class CQXRadioCtrl;
class CQXSliderCtrl;
class CQXGroupCtrl;
class CQXStaticCtrl;
class CImageList;
class COleDispatchDriver;

// The key colour of the cut-off corners of custom frames; layered windows show nothing there.
constexpr COLORREF kFrameKeyColor = RGB(0xFF, 0x00, 0xFE);

class CQXDialog : public CDialog {
public:
    CQXDialog(const CString& name, UINT templateId, CWnd* parent, CBaseProgMgr* broker, int colorKind);
    ~CQXDialog() override;

    void LoadAppearance();
    // Colours every registered child and, once, gives a bordered dialog its custom frame styles.
    void ApplyColorScheme();
    // The font (null: one made from the settings) goes to every registered control.
    void ApplyControlFont(CFont* font);
    BOOL CreateDialogFont(CFont* target, double heightFactor);
    void CopyFontToStatic(CQXStaticCtrl* control, CFont* font);
    // The control's Font object, released with the driver; empty when it has none.
    static void GetControlFont(CWnd* control, COleDispatchDriver& font);
    void ApplyButtonStyle(CQXButtonCtrl* button, const CColorScheme* scheme = nullptr);
    void ApplyCheckStyle(CQXCheckCtrl* box, COLORREF face, COLORREF background);
    void ApplyGroupStyle(CQXGroupCtrl* group);
    void ApplyColorsToControl(CHeaderCtrlExt* header, BOOL semiBold);
    int ColorListRows(CListCtrlExt* list, int rowOffset, int firstRow, int endRow);
    // Takes a recoloured bitmap out of its own DC, so that a static showing it can select it.
    static void ReleaseBitmapDC(CQXBitmap* bitmap);
    void InitMenuStyle(stMenuExtStyle* style);
    void DestroyListWindows();

    // The background of a list row: white for even rows, PaleTint for odd ones.
    virtual COLORREF GetRowColor(int row);
    // Called once by OK; derived dialogs save their data and end the dialog with IDOK.
    virtual void OnAccept() {}

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    // For a dialog that is part of a window (a view or a page): a Ctrl key (Ctrl+S, Ctrl+O, ...)
    // offered to the top-level window's accelerators before the dialog's key handling takes every
    // key of its controls. TRUE when the top-level window took it.
    BOOL OfferCtrlKeyToTopLevel(MSG* pMsg);

    // ---- settings for derived dialogs
    void SetFrameColor(COLORREF color) { m_crFrame = color; }
    void SetInactiveFrameColor(COLORREF color) { m_crInactiveFrame = color; }
    void SetFrameColorNumber(int number);
    void SetBottomRadius(int radius);
    void SetCloseButtonWidth(int width);
    void SetCaptionButtonWidth(int width);
    void SetCaptionButtonHeightRatio(double ratio) { m_dButtonHeightRatio = ratio; }
    // DrawText alignment of the caption text: 1 centred, 2 right-aligned, else left.
    void SetCaptionTextFormat(UINT format) { m_nCaptionTextFormat = format; }
    void SetCaptionButtonOffset(int dx, int dy) { m_ptCaptionButtonOffset = CPoint(dx, dy); }
    void SetCaptionShadow(BOOL on, int direction = 2);
    void SetBorderWidth(int width) { m_nBorderWidth = width; }
    void SetGradientBorder(BOOL on, int rampWidth = 0);
    void SetTopLine(BOOL on) { m_bTopLine = on; }
    void SetPopupMenu(UINT resource) { m_nPopupMenu = resource; }
    void SetBitmapTolerance(int tolerance) { m_nBitmapTolerance = tolerance; }
    void SetSchemeBackground(BOOL on) { m_bSchemeBackground = on; }
    void SetTranslucent(BOOL on, int opacity = 235);
    void SetPaintingSuppressed(BOOL on) { m_bPaintingSuppressed = on; }
    const CColorScheme& GetScheme() const { return m_Scheme; }
    CBaseProgMgr* GetBroker() const { return m_pBroker; }

    // ---- the frame (QXDialogFrame.cpp)
    void PaintNonClient(int active);
    void BuildFrameImage(CDC* windowDC, int active);
    int LayoutCaptionButtons();
    int DrawCaptionIcon(CDC* dc, const CRect& caption);
    void CreateCaptionFont();
    void DrawCaptionText(CDC* dc, const CRect& caption);
    void CreateFrameDCs(CDC* windowDC);
    void ReleaseFrameCache(BOOL withDCs);
    int GetBorderWidth() const;
    void BuildBorderRing(int minimumWidth);
    void PaintContrastOutline(const CRect& windowRect);

    // ---- state (public for the derived dialogs and their tests)
    int m_nColorKind;
    BOOL m_bFunctionKeyGuard = FALSE;
    BOOL m_bCtrlKeyGuard = FALSE;
    CCaptionButtons m_CaptionButtons;
    CPoint m_ptCaptionButtonOffset{0, 0};
    double m_dButtonHeightRatio = 0.7;
    CPoint m_ptCursor{-1, -1};
    CPoint m_ptScreenToWindow{0, 0};
    int m_nTranslucentOpacity = 235;
    int m_nActiveState = -1;
    BOOL m_bTranslucent = FALSE;
    BOOL m_bTopLine = FALSE;
    BOOL m_bLButtonInFrame = FALSE;
    BOOL m_bOverButton = FALSE;
    BOOL m_bInBorderRing = FALSE;
    BOOL m_bRemoteSession = FALSE;
    BOOL m_bResizable = FALSE;
    BOOL m_bBorderRingBuilt = FALSE;
    BOOL m_bGradientBorder = FALSE;
    BOOL m_bRButtonInFrame = FALSE;
    BOOL m_bCaptionShadow = TRUE;
    BOOL m_bMouseTracked = FALSE;
    BOOL m_bPaintingSuppressed = FALSE;
    // The frame cache: the active, work and inactive images; the bitmaps the three DCs held before;
    // the composite image; the frame, work and composite DCs.
    CBitmap* m_pActiveFrame = nullptr;
    CBitmap* m_pWorkImage = nullptr;
    CBitmap* m_pInactiveFrame = nullptr;
    // Kept as handles: the wrappers SelectObject answers last only until the next idle time.
    HBITMAP m_pOldFrameBitmap = nullptr;
    HBITMAP m_pOldWorkBitmap = nullptr;
    HBITMAP m_pOldCompositeBitmap = nullptr;
    CBitmap* m_pComposite = nullptr;
    CDC* m_pFrameDC = nullptr;
    CDC* m_pWorkDC = nullptr;
    CDC* m_pCompositeDC = nullptr;
    CFont* m_pCaptionFont = nullptr;
    CImageList* m_pCaptionIcons = nullptr;
    COLORREF m_crFrame = 0;
    COLORREF m_crInactiveFrame = 0;
    COLORREF m_crCaptionText = 0;
    COLORREF m_crCaptionShadow = 0;
    CRect m_rcCachedWindow;
    CRect m_rcCaption;
    CRgn m_rgnOutline;
    CRgn m_rgnWhole;
    CRgn m_rgnInner;
    CRgn m_rgnBorderRing;
    int m_nShadowDirection = 2;
    int m_nFrameColorNumber = 0;
    int m_nRampWidth = 0;
    int m_nBorderWidth = 1;
    int m_nBottomRadius;
    int m_nCloseButtonWidth = 48;
    int m_nCaptionTextLeftInset = 0;
    int m_nCaptionButtonWidth = 29;
    int m_nCaptionTextRightInset = 0;
    int m_nTopRadius;
    TRACKMOUSEEVENT m_TrackMouse{};
    UINT m_nCaptionTextFormat = 0;
    UINT m_nPopupMenu = 0;
    CString m_strDialogName;
    UINT m_nTemplateId;
    int m_nGroupStyle = 0;
    int m_nButtonStyle = 0;
    int m_nButtonSides = 0;
    int m_nCheckScheme = 0;
    int m_nSliderButton = 0;
    int m_nFontWeight = 0;
    int m_nFontHeight = 0;
    int m_nFontItalic = 0;
    int m_nFontUnderline = 0;
    int m_nFontStrikeOut = 0;
    CString m_strFaceName;
    int m_nBitmapTolerance = 0;
    CBaseProgMgr* m_pBroker;
    CBrush* m_pBackgroundBrush = nullptr;
    BOOL m_bSchemeBackground = TRUE;
    BOOL m_bColorsChanged = FALSE;
    BOOL m_bAccepted = FALSE;
    BOOL m_bFrameStylesApplied = FALSE;
    BOOL m_bCustomFrame = TRUE;
    CColorScheme m_Scheme{0.8, 0.6};
    stMenuExtStyle m_MenuStyle;
    HCURSOR m_hCursor = nullptr;
    // Frame images built so far (each activation state's image counts once per window size).
    int m_nFrameImageBuilds = 0;

    // Registered children; the dialog never owns them.
    std::vector<CListCtrlExt*> m_RowColoredLists;
    std::vector<CListCtrlExt*> m_OtherLists;
    std::vector<CQXBitmap*> m_Bitmaps1;
    std::vector<CQXBitmap*> m_Bitmaps2;
    std::vector<CQXButtonCtrl*> m_Buttons1;
    std::vector<CQXButtonCtrl*> m_Buttons2;
    std::vector<CQXCheckCtrl*> m_ChecksOnPanel;
    std::vector<CQXCheckCtrl*> m_ChecksOnFace;
    std::vector<CQXRadioCtrl*> m_RadiosOnPanel;
    std::vector<CQXRadioCtrl*> m_RadiosOnFace;
    std::vector<CQXSliderCtrl*> m_SlidersOnPanel;
    std::vector<CQXSliderCtrl*> m_SlidersOnFace;
    std::vector<CQXGroupCtrl*> m_Groups;
    std::vector<CQXStaticCtrl*> m_StaticsOnFace;
    std::vector<CQXStaticCtrl*> m_StaticsOnPanel;

protected:
    afx_msg LRESULT OnMeasureItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMove(int x, int y);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnNcMouseLeave();
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnNcPaint();
    afx_msg void OnNcRButtonDown(UINT nHitTest, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    // The dialog's group boxes draw a wider border than the form view's.
    static constexpr short kGroupBorderWidth = 3;

    COLORREF SchemeColor(int number) const;
    stControlLook Look() const;
    void ReadControlSettings(int values[4]) const;
    void ApplyFrameStyles();
    // Runs one control's property calls; a failing one is traced and ends only that control.
    template <class F> void ForControl(CWnd* control, F&& apply);
    static bool IsCaptionHit(UINT hitTest);
    void UpdateCaptionCursor();
};
