// CPatchpilotDlg: the updater's one dialog. It lists the installed files with their versions and
// sizes, shows the check's progress and the server's notice, runs the start-up, close and
// bring-to-front timers, and decides when it may close. Under automation it stays hidden until a
// client shows it, and asks the client to release it instead of closing.
//
// The core's workers never touch the window: their calls arrive on the user-interface thread as
// posts that own their data, and a worker's question waits for its answer.
#pragma once

#include <functional>
#include <memory>

#include "patchpilot/PatchpilotCore.h"
#include "patchpilot/StaticScroller.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Controls.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/QXDialog.h"

class CPatchpilotDlgAutoProxy;

// The updater's own resources, searched before those of the libraries linked after them: its
// numbers are the updater's and may mean something else to a program that links it with others.
HINSTANCE GetPatchpilotResourceHandle();
// Makes a dialog of the updater from its own template.
void UsePatchpilotTemplate(CDialog& dialog, UINT templateId);

class CPatchpilotDlg : public CQXDialog, public IUpdaterListener {
public:
    static constexpr int kWidth = 441;
    static constexpr int kMinHeight = 200;
    static constexpr int kMaxHeight = 1000;
    static constexpr COLORREF kDefaultBase = RGB(0, 75, 100);
    static constexpr COLORREF kOddRowColor = RGB(224, 238, 255);
    static constexpr UINT_PTR kStartupTimer = 1;
    static constexpr UINT_PTR kCloseTimer = 2;
    static constexpr UINT_PTR kFrontTimer = 3;
    static constexpr int kCloseFirings = 15;
    static constexpr UINT kCloseRetryMs = 1000;
    static constexpr UINT kDownloadCloseMs = 300000;
    static constexpr UINT kAvailableCloseMs = 900000;

    // checker: what signs a manifest; null trusts the release key.
    explicit CPatchpilotDlg(TInstallFolders folders = TInstallFolders::Installed(),
                            std::shared_ptr<const IManifestChecker> checker = nullptr);
    ~CPatchpilotDlg() override;

    // The process's one dialog, or null.
    static CPatchpilotDlg* Instance();
    // Makes the window without running it (DoModal runs it).
    BOOL Create(CWnd* parent = nullptr);

    CPatchpilotCore& Core() { return *m_pCore; }

    // ---- the run flow --------------------------------------------------------------------------
    // Posts to the client's window when one is set; with alsoSelf also to the dialog. TRUE when it
    // went to the client.
    BOOL PostToParent(UINT message, WPARAM wParam, LPARAM lParam, BOOL alsoSelf);
    // 1 when the dialog may end now; with a client it hides, asks to be released and retries.
    int CanClose();
    // Ends the dialog under the close rule.
    void RequestEnd(int result);
    // Ends the dialog now, whatever the rule says, and records the result.
    void EndDialog(int result);
    // The result the dialog ended with; -1 while it runs.
    int GetEndResult() const { return m_nEndResult; }
    // How often the close timer fired in this process.
    static int GetCloseFirings();

    // ---- what the automation object calls -------------------------------------------------------
    void SetAutoProxy(CPatchpilotDlgAutoProxy* proxy) { m_pAutoProxy = proxy; }
    CPatchpilotDlgAutoProxy* GetAutoProxy() const { return m_pAutoProxy; }
    void SetClientToken(LONG token) { m_nClientToken = token; }
    LONG GetClientToken() const { return m_nClientToken; }
    void AutomationShowWindow(UINT showCommand);
    int UpdateAvailable();
    BOOL DownloadFiles(BOOL silently);
    void SetProductInfo(int productCode, LONG versionTimes100, ULONG configuration);

    // ---- the window -----------------------------------------------------------------------------
    void FitWindowToList();
    void ApplyProductColors();
    void SetStatusImage(int row, int image);
    // "Program Updater v2.10", with the maker name before it when there is one.
    CString MakeTitle() const;
    // A text of the program's string table; empty when there is none.
    static CString LoadResourceString(UINT id);
    COLORREF GetRowColor(int row) override;

    // ---- IUpdaterListener -------------------------------------------------------------------------
    void ScanStarted(BOOL silent) override;
    void FillFileList(const std::vector<TUpdateFileInfo>& files) override;
    void ScanEnded() override;
    void ProductChanged(int productCode) override;
    void SetCellText(int row, int column, const CString& text) override;
    void SetRowImage(int row, int image) override;
    void AddTotalRow(const CString& label, const CString& size) override;
    void ShowProgress(int range) override;
    void SetProgressPos(int position) override;
    void ShowNotice(const CString& notice) override;
    void VersionsChecked() override;
    int ShowMessage(const CString& text, UINT type) override;
    CString BrowseForFile(const CString& fileName, const CString& defaultExtension,
                          const CString& filter) override;
    void OpenWebsite(const CString& url) override;
    void DownloadStarted(int range) override;
    void ShowCellProgress(int row, BOOL show) override;
    void SetCellProgress(int row, int percent) override;
    void UpdateDownloaded(BOOL all) override;
    void DownloadEnded() override;
    void BringToFront() override;
    void LastUpdateChecked() override;

    // State the run flow reads (public for the automation object and the tests).
    int m_bVisible = 0;
    // Started for an automation client: the start-up timer leaves the work to the client even
    // before the client's object exists.
    int m_bStartedForClient = 0;
    int m_bUIInitialised = 0;
    CListCtrlExt m_List;
    CButton m_Cancel;
    CButton m_Update;
    CStaticExt m_LastUpdate;
    CProgressCtrlExt m_Progress;
    CStaticScroller m_Notice;
    CImageList m_Images;
    CFont m_BoldFont;
    CFont m_NormalFont;
    HICON m_hIcon = nullptr;
    HCURSOR m_hBusyCursor = nullptr;
    int m_nLastClientWidth = 0;
    int m_nLastClientHeight = 0;
    int m_bSizeInitialised = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnCancelButton();
    afx_msg void OnUpdateButton();
    afx_msg void OnAbout();
    afx_msg LRESULT OnRunPosted(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRunSent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnVersionsChecked(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUpdateDownloadedMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Runs f on the dialog's thread: at once there (or before the window exists), else posted.
    void OnUiThread(std::function<void()> f);
    // The same, waiting for the answer.
    void OnUiThreadAndWait(const std::function<void()>& f);
    bool OnOwnThread() const;
    void StartupTimer();
    void CloseTimer();
    void SetupList();
    // Widens each column to show its heading whole; the name column keeps the columns within the list.
    void FitColumnsToHeadings();
    void FitNameColumn();
    void ShowLastUpdate();

    std::unique_ptr<CPatchpilotCore> m_pCore;
    CPatchpilotDlgAutoProxy* m_pAutoProxy = nullptr;
    LONG m_nClientToken = 0;
    int m_nEndResult = -1;
};
