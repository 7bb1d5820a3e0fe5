// The data retrieval program's main window: the skinned frame with the owner-drawn menu, a tool
// bar, a one-pane status bar and a notification-area icon that stands in for the window while it
// is minimised. It keeps its placement in the profile and closes in order: the save prompt once,
// then hidden, it waits a bounded time for the IQFeed client to go.
#pragma once

#include "uilib/CustToolBar.h"
#include "uilib/QXFrameWnd.h"

class CImageList;
class CSystemTray;

class CFetchdeskFrame : public CQXFrameWnd {
    DECLARE_DYNCREATE(CFetchdeskFrame)
public:
    CFetchdeskFrame();
    ~CFetchdeskFrame() override;

    BOOL DestroyWindow() override;
    void ActivateFrame(int nCmdShow = -1) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The title names the list, and the status pane shows its path.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    void ApplyBarColors(BOOL repaint);
    CSystemTray* GetTrayIcon() const { return m_pTrayIcon; }
    // The tool bar's state is the frame's own: a frame hidden in the tray keeps its bar shown.
    BOOL IsToolBarShown() const { return m_bToolBarVisible; }
    void ShowToolBar(BOOL show);
    // The list the frame shows: its path in the status pane (the idle text while a list is open).
    void ShowListPath(const CString& path);
    int GetCloseCount() const { return m_nCloseCount; }

    static constexpr UINT_PTR kCloseTimer = 10;
    static constexpr UINT kCloseInterval = 2500;
    static constexpr int kMostCloseRetries = 5;
    static constexpr int kMinTrackWidth = 605;
    static constexpr int kMinTrackHeight = 540;

protected:
    int OnCreate();
    void OnClose();
    void OnSysCommand(UINT id, LPARAM lParam);
    LRESULT OnSetStatusText(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayRestore();
    afx_msg void OnViewStatusBar();
    afx_msg void OnUpdateViewStatusBar(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    CCustToolBar m_wndToolBar{-1};
    BOOL m_bToolBarVisible = TRUE;
    CImageList* m_pToolBarImages = nullptr;
    CSystemTray* m_pTrayIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    // How often the close was put off; it never goes back.
    int m_nCloseCount = 0;
};
