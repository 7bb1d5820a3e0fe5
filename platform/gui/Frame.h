// The application framework's windows: command-user-interface updates, control bars (status bar,
// tool bar), the frame window, views, documents and the single-document template.
#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/core/Wnd.h"
#include "platform/gui/DC.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/HelpOpener.h"
#include "platform/gui/ImageList.h"
#include "platform/module/ModuleState.h"

class CArchive;
class CDocument;
class CFrameWnd;
class CView;

// ---- command ids and window ids of the framework ----------------------------------------------------
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_SEPARATOR 0
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDS_IDLEMESSAGE 0xE001
#define ID_HELP_FINDER 0xE143
#define ID_CONTEXT_HELP 0xE145
#define ID_HELP 0xE146
#define ID_DEFAULT_HELP 0xE147
// Help contexts of windows: this base plus the window's resource id (m_nIDHelp).
#define HID_BASE_RESOURCE 0x00020000u

#define FWS_ADDTOTITLE 0x00008000u
#define FWS_PREFIXTITLE 0x00040000u

// ---- control-bar styles (kept by the bar, not the window) --------------------------------------------
#define CBRS_BORDER_LEFT 0x0100u
#define CBRS_BORDER_TOP 0x0200u
#define CBRS_BORDER_RIGHT 0x0400u
#define CBRS_BORDER_BOTTOM 0x0800u
#define CBRS_BORDER_ANY 0x0F00u
#define CBRS_ALIGN_LEFT 0x1000u
#define CBRS_ALIGN_TOP 0x2000u
#define CBRS_ALIGN_RIGHT 0x4000u
#define CBRS_ALIGN_BOTTOM 0x8000u
#define CBRS_ALIGN_ANY 0xF000u
#define CBRS_TOOLTIPS 0x0010u
#define CBRS_FLYBY 0x0020u
#define CBRS_GRIPPER 0x00400000u
#define CBRS_SIZE_DYNAMIC 0x0040u
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_ALL 0x0040FFFFu

// Status-bar pane styles.
#define SBPS_NORMAL 0x0000u
#define SBPS_NOBORDERS 0x0100u // SBT_NOBORDERS
#define SBPS_POPOUT 0x0200u    // SBT_POPOUT
#define SBPS_OWNERDRAW 0x1000u // SBT_OWNERDRAW
#define SBPS_DISABLED 0x04000000u
#define SBPS_STRETCH 0x08000000u

// Tool-bar button styles and states.
#define TBSTYLE_BUTTON 0x00
#define TBSTYLE_SEP 0x01
#define TBSTYLE_CHECK 0x02
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBBS_BUTTON TBSTYLE_BUTTON
#define TBBS_SEPARATOR TBSTYLE_SEP
#define TBBS_CHECKBOX TBSTYLE_CHECK
#define TBBS_CHECKED (TBSTATE_CHECKED << 16)
#define TBBS_PRESSED (TBSTATE_PRESSED << 16)
#define TBBS_DISABLED 0x00040000u // TBSTATE_ENABLED cleared
#define TBBS_HIDDEN (TBSTATE_HIDDEN << 16)
// Tool-bar control styles (CreateEx's dwCtrlStyle): a transparent bar paints no face of its own,
// so what its WM_ERASEBKGND paints stays behind the buttons.
#define TBSTYLE_FLAT 0x0800u
#define TBSTYLE_TRANSPARENT 0x8000u
// Status-bar control style: the size grip. Create gives it when the parent has WS_THICKFRAME.
#define SBARS_SIZEGRIP 0x0100u

struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    DWORD_PTR dwData;
    INT_PTR iString;
};

// Tool-bar notifications (WM_NOTIFY to the bar's parent). The customisation dialog (TB_CUSTOMIZE)
// asks TBN_GETBUTTONINFO for each button's name (iItem the index; the parent fills pszText and
// answers TRUE), announces itself with TBN_BEGINADJUST and TBN_ENDADJUST, and sends
// TBN_TOOLBARCHANGE after OK changed which buttons show, TBN_RESET when Reset was pressed.
#define TBN_FIRST (0U - 700U)
#define TBN_GETBUTTONINFO (TBN_FIRST - 0)
#define TBN_BEGINADJUST (TBN_FIRST - 3)
#define TBN_ENDADJUST (TBN_FIRST - 4)
#define TBN_RESET (TBN_FIRST - 5)
#define TBN_TOOLBARCHANGE (TBN_FIRST - 8)

struct NMTOOLBAR {
    NMHDR hdr;
    int iItem;
    TBBUTTON tbButton;
    int cchText;
    LPSTR pszText;
    RECT rcButton;
};
using LPNMTOOLBAR = NMTOOLBAR*;

// ---- command user interface ---------------------------------------------------------------------------
// One item (menu entry, bar button, status pane) asked for its state by its command's update handler.
class QXGUI_API CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    HMENU m_hMenu = nullptr;  // the menu of a menu item
    CWnd* m_pOther = nullptr; // the bar of a bar item
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE) { SetCheck(bOn ? 1 : 0); }
    virtual void SetText(LPCSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // A menu item only: the item becomes one enabled item per text, with the ids m_nID, m_nID + 1 …;
    // the items after it with ids below m_nID + maxCount (an earlier expansion) go first.
    virtual void SetMenuItems(const std::vector<CString>& texts, UINT maxCount);

    // Routes the update through target; without a handler a command item with no command handler
    // is disabled when bDisableIfNoHndler. TRUE when a handler answered.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// Updates every item of a pop-up menu through target (the frame), as the frame does before the
// menu shows.
QXGUI_API void QxUpdateMenuCmdUI(HMENU menu, CCmdTarget* target, BOOL bDisableIfNoHndler = TRUE);
// The idle pass: every visible top-level frame and its descendants hear WM_IDLEUPDATECMDUI.
QXGUI_API void QxIdleUpdateCmdUI();

// ---- control bars -------------------------------------------------------------------------------------
class QXGUI_API CControlBar : public CWnd {
public:
    CControlBar();
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    // The size the bar wants along the frame's side (its height for a horizontal bar).
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // Updates the bar's items through target.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
    // Frames the bar's edges by its CBRS_BORDER_ styles and shrinks rect to the inside.
    virtual void DrawBorders(CDC* pDC, CRect& rect);
    virtual void DrawGripper(CDC* pDC, const CRect& rect);
    // The bar's background: WM_ERASEBKGND paints it, and WM_PAINT when no erase handler did.
    virtual void EraseBar(CDC* pDC, const CRect& client);
    // The bar's parent frame (or null).
    CFrameWnd* GetParentFrame() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int m_cxLeftBorder = 6;
    int m_cxRightBorder = 0;
    int m_cyTopBorder = 1;
    int m_cyBottomBorder = 1;
    DWORD m_dwStyle = 0; // CBRS_ styles
    BOOL m_bAutoDelete = FALSE;

protected:
    // Makes the bar's window: the CBRS_ bits of dwStyle stay with the bar.
    BOOL CreateBar(DWORD dwStyle, CWnd* pParentWnd, UINT nID);
    virtual void PaintBar(CDC* pDC, const CRect& client) = 0;
    void PostNcDestroy() override;
};

class QXGUI_API CStatusBar : public CControlBar {
public:
    CStatusBar();
    ~CStatusBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    using CControlBar::CreateEx;
    // dwCtrlStyle SBARS_SIZEGRIP asks for the size grip whatever the parent's frame.
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id; ID_SEPARATOR makes an unnamed pane. The first pane stretches.
    // Each named pane shows the string of its id from the calling module's resources.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount)
    {
        return SetIndicatorsFrom(AfxFindResourceHandle(), lpIDArray, nIDCount);
    }
    BOOL SetIndicatorsFrom(HINSTANCE instance, const UINT* lpIDArray, int nIDCount);
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    CString GetPaneText(int nIndex) const;
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    // Draws an owner-drawn pane (SBPS_OWNERDRAW, or SB_SETTEXT with SBT_OWNERDRAW); the default
    // leaves it to the parent's WM_DRAWITEM.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // A bar with its own background colour (SB_SETBKCOLOR) shows that colour in place of borders.
    void DrawBorders(CDC* pDC, CRect& rect) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void PaintBar(CDC* pDC, const CRect& client) override;
    void EraseBar(CDC* pDC, const CRect& client) override;

private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = -1; // from SB_SETPARTS: the right edge, -1 to the bar's end
        CString text;
        LPARAM data = 0; // an owner-drawn pane's value
    };
    void Layout();
    bool HasGrip() const;
    std::vector<Pane> m_panes;
    std::vector<RECT> m_rects;
    COLORREF m_background = CLR_DEFAULT;
    bool m_grip = false;            // decided when the bar is created
    bool m_indicatorWidths = false; // SetIndicators/SetPaneInfo widths, not SB_SETPARTS edges
    friend class QxStatusPaneCmdUI;
};

class QXGUI_API CToolBar : public CControlBar {
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR);
    using CControlBar::CreateEx;
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                  CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);
    // One button per id, images in order; ID_SEPARATOR makes a separator.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    // The tool-bar resource of the calling module (its buttons and sizes) and the bitmap of the same
    // id as the image strip. FALSE when either is missing.
    BOOL LoadToolBar(UINT nIDResource) { return LoadToolBarFrom(AfxFindResourceHandle(), nIDResource); }
    BOOL LoadToolBarFrom(HINSTANCE instance, UINT nIDResource);
    // The module whose strings ("prompt\ntip", by command id) give the tips of a CBRS_TOOLTIPS bar;
    // LoadToolBarFrom sets it to the module of the resource.
    void SetStringModule(HINSTANCE instance) { m_strings = instance; }
    // The image strip: one image of the button image size per button, side by side.
    BOOL SetBitmap(HBITMAP hbmImageWell);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    int GetCount() const { return static_cast<int>(m_buttons.size()); }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PaintBar(CDC* pDC, const CRect& client) override;
    void EraseBar(CDC* pDC, const CRect& client) override;

private:
    struct Button {
        UINT id = 0;
        BYTE style = TBSTYLE_BUTTON;
        BYTE state = TBSTATE_ENABLED;
        int image = -1;
    };
    void Layout();
    // Docked on the frame's left or right side: the buttons stack top to bottom.
    bool IsVertical() const;
    int HitButton(POINT client) const;
    std::vector<Button> m_buttons;
    std::vector<RECT> m_rects;
    SIZE m_buttonSize{23, 22};
    SIZE m_imageSize{16, 15};
    HBITMAP m_bitmap = nullptr;
    bool m_ownsBitmap = false;
    bool m_laidVertical = false;           // the orientation m_rects were laid out for
    DWORD m_ctrlStyle = 0;                 // TBSTYLE_ bits given to CreateEx
    HIMAGELIST m_imageList = nullptr;      // TB_SETIMAGELIST: drawn instead of the strip; not owned
    HIMAGELIST m_disabledImages = nullptr; // TB_SETDISABLEDIMAGELIST; not owned
    int m_pressed = -1;
    // With CBRS_TOOLTIPS: the tip window and the button it is about.
    void RelayToTip(UINT message, WPARAM wParam, LPARAM lParam);
    HINSTANCE m_strings = nullptr;
    HWND m_tip = nullptr;
    int m_tipButton = -1;
    friend class QxToolButtonCmdUI;
};

// ---- documents and views ------------------------------------------------------------------------------
class QXGUI_API CView : public CWnd, public CObject {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    virtual void OnInitialUpdate();
    // Called by the document's UpdateAllViews; the default repaints.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    CDocument* m_pDocument = nullptr;

protected:
    friend class CDocument;
};

class CDataExchange;

// A view made from a dialog template: the template's controls as the view's children, with the
// dialog keys (Tab, arrows, mnemonics) and the data exchange of a dialog.
class QXGUI_API CFormView : public CView {
    DECLARE_DYNAMIC(CFormView)
public:
    // The template comes from the calling module's resources.
    explicit CFormView(UINT nIDTemplate) : CFormView(AfxFindResourceHandle(), MAKEINTRESOURCE(nIDTemplate)) {}
    explicit CFormView(LPCSTR lpszTemplateName) : CFormView(AfxFindResourceHandle(), lpszTemplateName) {}
    CFormView(HINSTANCE instance, LPCSTR lpszTemplateName);
    ~CFormView() override;

    // The template's window as a child of the frame, without its caption and frame.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;
    // Fills the controls from the members (UpdateData(FALSE)), then the view's own update.
    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}
    // FALSE after a value failed its check, with the focus on its control.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);
    // The template's size in pixels.
    CSize GetTemplateSize() const { return m_templateSize; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    HINSTANCE m_hResource;
    LPCSTR m_lpszTemplateName;
    UINT m_nIDHelp = 0;

private:
    CSize m_templateSize;
};

class QXGUI_API CDocument : public CCmdTarget, public CObject {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE);
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& Views() const { return m_views; }
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    virtual BOOL OnNewDocument();
    // Reads the file through Serialize; FALSE (document emptied) when it cannot be read.
    virtual BOOL OnOpenDocument(LPCSTR lpszPathName);
    // Writes through Serialize into a temporary file that replaces the file only once complete:
    // a failed save leaves the old file as it was.
    virtual BOOL OnSaveDocument(LPCSTR lpszPathName);
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // Saves under the path, or asks for one (bReplace: under the new name).
    virtual BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE);
    virtual BOOL DoFileSave();
    // Asks whether a modified document is saved first: Yes saves (a failed save answers FALSE),
    // No discards, Cancel answers FALSE. An unmodified document answers TRUE at once.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame)
    {
        (void)pFrame;
        return SaveModified();
    }
    // Reports a failed open or save to the user.
    virtual void ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    class CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bAutoDelete = TRUE;

protected:
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    DECLARE_MESSAGE_MAP()

    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;
};

// ---- the frame window ---------------------------------------------------------------------------------
// What a frame's creation makes: the document and the view class to make in it.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    class CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class QXGUI_API CFrameWnd : public CWnd, public CObject {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;
    // The menu, when named, comes from the calling module's resources.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr)
    {
        return CreateFrom(lpszMenuName ? AfxFindResourceHandle() : nullptr, lpszClassName, lpszWindowName,
                          dwStyle, rect, pParentWnd, lpszMenuName, dwExStyle, pContext);
    }
    BOOL CreateFrom(HINSTANCE instance, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle,
                    CCreateContext* pContext);
    // The frame of resource nIDResource: its menu and its title (the string of the same id).
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr)
    {
        return LoadFrameFrom(AfxFindResourceHandle(), nIDResource, dwDefaultStyle, pParentWnd, pContext);
    }
    virtual BOOL LoadFrameFrom(HINSTANCE instance, UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                               CCreateContext* pContext);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    // Places the control bars along the frame's sides in creation order and the view (the child
    // AFX_IDW_PANE_FIRST) in what is left.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    CControlBar* GetControlBar(UINT nID) const;
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Shows the frame (-1: normally when hidden, restored when minimised, else as it is) and brings
    // it to the front.
    virtual void ActivateFrame(int nCmdShow = -1);
    void BringToTop(int nCmdShow);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    // The text of the status bar's first pane.
    virtual void SetMessageText(LPCSTR lpszText);
    // The status text of a command or string id: its string resource up to the first newline.
    // WM_SETMESSAGESTRING with an id (and no text) shows it.
    virtual void GetMessageString(UINT nID, CString& rMessage) const;
    // Sends a message to every descendant window (bDeep: all levels).
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);

    // Commands go to the active view (and its document), then the frame.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    // The frame's keys: the accelerator table of that name in the calling module's resources
    // (LoadFrame loads the table of the frame's resource id). FALSE when there is none.
    BOOL LoadAccelTable(LPCSTR lpszResourceName)
    {
        return LoadAccelTableFrom(AfxFindResourceHandle(), lpszResourceName);
    }
    BOOL LoadAccelTableFrom(HINSTANCE instance, LPCSTR lpszResourceName);
    // A key of the frame's accelerator table runs its command (WM_COMMAND with code 1) when the
    // command's update leaves it enabled; either way the key goes no further.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // WM_CLOSE: the document may keep the frame open (SaveModified), else it closes with its frame.
    afx_msg void OnClose();
    // Opens the program's help (the host application's help file) for the request.
    virtual void HtmlHelp(DWORD_PTR dwData, UINT nCmd = HH_HELP_CONTEXT);
    // ID_HELP and ID_CONTEXT_HELP: the frame's own page (HID_BASE_RESOURCE + m_nIDHelp);
    // ID_HELP_FINDER and ID_DEFAULT_HELP: the help's first page.
    afx_msg void OnHelp();
    afx_msg void OnHelpFinder();

    BOOL m_bAutoMenuEnable = TRUE;  // menu items without handlers are greyed
    HACCEL m_hAccelTable = nullptr; // owned
    UINT m_nIDHelp = 0;
    // Where the frame's strings come from: the module that created it (Create, LoadFrame).
    HINSTANCE m_hResourceInstance = nullptr;
    CString m_strTitle;
    std::vector<CControlBar*> m_listControlBars;

protected:
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    friend class CControlBar;
    DECLARE_MESSAGE_MAP()

private:
    CView* m_pViewActive = nullptr;
    CCreateContext* m_pCreating = nullptr;
    bool m_inLayout = false;
};

// ---- document templates -------------------------------------------------------------------------------
// A template's frame resources (menu, title) are those of the module that made the template.
class QXGUI_API CDocTemplate : public CCmdTarget {
public:
    CDocTemplate(HINSTANCE instance, UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                 CRuntimeClass* pViewClass);
    ~CDocTemplate() override;

    virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    virtual void SetDefaultTitle(CDocument* pDocument);

    // The parts of the template's string (the string of its resource id), separated by newlines.
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
    // Asks for a file name in the file dialog, filtered by the template's file type; FALSE when
    // the user cancels. fileName is the name the dialog starts with and then the chosen one.
    virtual BOOL DoPromptFileName(CString& fileName, BOOL bOpenFileDialog);

    HINSTANCE m_hResource;
    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
};

class QXGUI_API CSingleDocTemplate : public CDocTemplate {
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass)
        : CSingleDocTemplate(AfxFindResourceHandle(), nIDResource, pDocClass, pFrameClass, pViewClass)
    {}
    CSingleDocTemplate(HINSTANCE instance, UINT nIDResource, CRuntimeClass* pDocClass,
                       CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    // The one document: made with its frame and view the first time, then reused (emptied and read
    // again). A null path makes a new document. Null when it could not be opened.
    CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    CDocument* GetDocument() const { return m_pOnlyDoc; }

private:
    CDocument* m_pOnlyDoc = nullptr;
};
