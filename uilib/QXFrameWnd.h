// The frame window base of the programs' main windows. It replaces the whole non-client area: a
// rounded, colour-schemed frame with a caption icon, a shadowed caption text, an owner-drawn menu
// bar inside the frame and its own caption buttons, all hit-tested here; a popup menu on a right
// click in the frame, a full-screen mode, flat tool bars and the status bar. The window is layered:
// the corners outside the rounded frame are painted in the colour key and so are transparent.
#pragma once

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Frame.h"
#include "uilib/CaptionButtons.h"
#include "uilib/ColorScheme.h"
#include "uilib/CustStatusBar.h"
#include "uilib/MenuExtStyle.h"

class CMenuExt;

class CQXFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CQXFrameWnd)
public:
    explicit CQXFrameWnd(UINT popupMenu = 0, int colorKind = 0);
    ~CQXFrameWnd() override;

    void GetMessageString(UINT nID, CString& rMessage) const override;
    // TRUE paints the caption band as a gradient.
    virtual BOOL UseGradientCaption();
    // The text to show when the caption text is wider than the room: shortened as a path.
    virtual CString CompactCaptionText(CDC* dc, const CString& text, int width, UINT format);

    // Answers the previous idle message; the new one shows in status pane 0 at once.
    CString SetIdleMessage(const CString& message);
    // style (UINT)-1 keeps the pane's style.
    void SetStatusPaneInfo(int pane, int width, UINT style);
    // instance: the resource table of a frame whose menu lives in a library; null for the module's.
    BOOL LoadMenuBar(UINT resource, HINSTANCE instance = nullptr);
    void ToggleMenuBar();
    void ToggleFullScreen();
    BOOL CreateToolBar(CToolBar* bar, UINT resource, DWORD style, CImageList* disabledImages, BOOL dock);
    BOOL CreateToolBar(CToolBar* bar, UINT resource, DWORD style, CImageList* images,
                       CImageList* disabledImages, BOOL dock);
    HICON SetIcon(HICON icon, BOOL big);
    // The array is kept, not copied.
    void SetCaptionIcons(HICON* icons, int count);
    void SelectCaptionIcon(int index, BOOL big);
    // FALSE when the rebuilt scheme equals the current one.
    BOOL ApplyColorScheme();
    void RepaintBars(BOOL deferred, UINT delay);
    // Drops the frame images (all: the DCs and the icon background too) and the buttons' layout.
    void DropCaches(BOOL all);
    // Translucent mode: where the desktop composites windows, the frame shows at the glass opacity
    // over what lies behind it; elsewhere the plain frame.
    void SetTranslucent(BOOL on, int opacity = 75);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr COLORREF kColorKey = RGB(255, 0, 254); // 0xFE00FF
    static constexpr UINT_PTR kBarsTimer = 104;
    static constexpr UINT kBarsDelay = 5;
    static constexpr int kMenuBarHeight = 19;

    CMenuExt* m_pMenuBar = nullptr;
    CCaptionButtons m_CaptionButtons;
    CPoint m_ptCursor{-1, -1};
    CPoint m_ptScreenToWindow{0, 0};
    int m_nGlassOpacity = 75;
    int m_nActiveState = -1;
    BOOL m_bTranslucent = FALSE;
    BOOL m_bCaptionShadow = TRUE;
    BOOL m_bMouseTracked = FALSE;
    BOOL m_bLButtonDown = FALSE;
    BOOL m_bMenuHot = FALSE;
    BOOL m_bFullScreen = FALSE;
    BOOL m_bZoomedBeforeFullScreen = FALSE;
    BOOL m_bPaintingSuppressed = FALSE;
    BOOL m_bOverButton = FALSE;
    BOOL m_bInSizingRing = FALSE;
    BOOL m_bRingTestOn = TRUE;
    BOOL m_bRemoteSession = FALSE;
    BOOL m_bMenuHighlight = FALSE;
    BOOL m_bRButtonInFrame = FALSE;
    BOOL m_bFullRepaintOnTimer = FALSE;
    CBitmap* m_pActiveFrameImage = nullptr;
    CBitmap* m_pIconBackground = nullptr;
    CBitmap* m_pGlassImage = nullptr;
    CBitmap* m_pInactiveFrameImage = nullptr;
    CGdiObject* m_pOldWorkObject = nullptr;
    CGdiObject* m_pOldIconObject = nullptr;
    CGdiObject* m_pOldGlassObject = nullptr;
    CGdiObject* m_pOldCompositeObject = nullptr;
    CBitmap* m_pCompositeImage = nullptr;
    CDC* m_pIconDC = nullptr;
    CDC* m_pWorkDC = nullptr;
    CDC* m_pCompositeDC = nullptr;
    CDC* m_pGlassDC = nullptr;
    CFont* m_pCaptionFont = nullptr;
    CFont* m_pMenuFont = nullptr;
    CFont* m_pSmallFont = nullptr;
    HICON* m_phCaptionIcons = nullptr;
    CImageList* m_pCaptionIconList = nullptr;
    CImageList* m_pWindowIconList = nullptr;
    COLORREF m_crActiveBorder = 0;
    COLORREF m_crInactiveBorder = 0;
    CRect m_rcWindowCache;
    CRect m_rcIcon;
    CRect m_rcMenuBar;
    CRect m_rcCaption;
    CRgn m_rgnOutside;
    CRgn m_rgnBorder;
    CRgn m_rgnInner;
    CRgn m_rgnSizingRing;
    CRgn m_rgnMenuBar;
    int m_nIconCount = 0;
    int m_nBorderWidth = 2;
    int m_nBottomRadius = 7;
    int m_nCurrentIcon = -1;
    int m_nCaptionTextLeft = 0;
    int m_nCaptionTextRight = 0;
    int m_nTopRadius = 24;
    CRect m_rcCaptionMargins{0, 0, 0, 0};
    TRACKMOUSEEVENT m_TrackMouse{};
    UINT m_nCaptionFormat = 0; // 1 centred, 2 right-aligned, else left
    UINT m_nPopupMenu;
    BOOL m_bClosing = FALSE;
    BOOL m_bCustomFrame = TRUE;
    BOOL m_bMenuBarVisible = TRUE;
    HICON m_hOwnIcon = nullptr;
    CCustStatusBar m_wndStatusBar;
    CControlBar* m_pRepaintBars[2] = {nullptr, nullptr};
    CToolBar* m_pPopupImageBar = nullptr;
    CBrush* m_pBackgroundBrush = nullptr;
    int m_nColorKind;
    CColorScheme m_ColorScheme{0.8, 0.6};
    CString m_strTitleSuffix;
    CString m_strDesktopTitle; // the caption last named to the desktop
    CString m_strIdleMessage{"No File Open"};
    int m_nShadowDirection = 2; // 0 up-right, 1 up-left, 2 down-right, 3 down-left
    HCURSOR m_hArrowCursor;
    HCURSOR m_hWaitCursor;
    stMenuExtStyle m_MenuStyle;
    // How often a frame image was built (one per activation state until the window's size changes).
    int m_nFrameImageBuilds = 0;

protected:
    // ---- behaviour
    LRESULT OnCreateFrame(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcActivateFrame(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcMouseMoveFrame(UINT hit, CPoint screen);
    LRESULT OnNcLButtonDownFrame(UINT hit, CPoint screen, LPARAM lParam);
    LRESULT OnNcLButtonUpFrame(UINT hit, CPoint screen, LPARAM lParam);
    void OnNcMouseLeaveFrame();
    BOOL OnContextMenuFrame(HWND window, CPoint screen);
    BOOL OnSetCursorFrame(UINT hit);
    void OnBarsTimer();
    void ApplySchemeColors();
    BOOL IsCaptionHit(UINT hit) const;
    void PostSysCommand(UINT command);
    void RedrawMenuBar();
    afx_msg void OnScMinimize();
    afx_msg void OnScMaximize();
    afx_msg void OnScRestore();
    afx_msg void OnUpdateScMinimize(CCmdUI* pCmdUI);
    afx_msg void OnUpdateScMaximize(CCmdUI* pCmdUI);
    afx_msg void OnUpdateScRestore(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    // ---- non-client painting
    void PaintNonClient();
    void PaintBorderOnly(CDC* dc, const CRect& window, const CRect& client);
    BOOL EnsureDCs(CDC* reference);
    // Builds (or takes from the cache) the frame image of the current state into the composite.
    BOOL BuildFrameImage(CDC* reference, const CRect& window, const CRect& client);
    void BuildRegions(const CRect& window, const CRect& client, int border);
    void FillFrame(CDC* dc, const CRect& window);
    void DrawCaptionIcon(CDC* dc, int border);
    void LayoutCaptionButtons(int border);
    void DrawCaptionText(CDC* dc);
    CString CaptionTitle() const;
    // Client and window rectangles in window coordinates.
    void FrameRects(CRect& window, CRect& client);
    BOOL IsActiveState() const { return m_nActiveState == 1; }
};
