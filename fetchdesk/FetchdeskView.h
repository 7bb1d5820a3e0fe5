// CFetchdeskView: the data retrieval program's only view, a skinned form on template 401. On the
// right the list of securities (status image, symbol, last-updated date, data-file location); on
// the left the download range, the download button, the symbol being brought up to date and the
// download's progress. It edits the list (add, delete, clean, import, export, open), sorts it by a
// clicked column, searches a folder tree for price files, and starts and stops the document's
// download, whose reports it carries out on its own thread.
#pragma once

#include <functional>

#include "fetchdesk/DataFileSearch.h"
#include "fetchdesk/DownloadReport.h"
#include "fetchdesk/QXFormView.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/MenuExtStyle.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/QXControlWrappers.h"

class CFetchdeskDoc;

class CFetchdeskView : public CQXFormView, public IDownloadReport {
    DECLARE_DYNCREATE(CFetchdeskView)
public:
    // The list's columns.
    static constexpr int kColumnImage = 0;
    static constexpr int kColumnSymbol = 1;
    // The list never gets narrower than this when the view is sized.
    static constexpr int kMinListWidth = 232;
    // The result of UM_FILECLOSING while the IQFeed client still closes.
    static constexpr LRESULT kClientClosing = static_cast<LRESULT>(0x8004020B);
    static constexpr int kFirstYear = 1980;
    static constexpr const char* kCurrentDayCaption = "Use Current Day";
    static constexpr const char* kDownloadNowCaption = "Download Now";
    static constexpr const char* kDownloadCaption = "Download";
    static constexpr const char* kStopCaption = "Stop";
    static constexpr const char* kSelectToDelete = "Please select symbol(s) to delete";
    static constexpr const char* kStopBeforeDeleting =
        "Please stop or wait for downloading\nto complete before deleting stocks";
    static constexpr const char* kConfirmDeleteAll = "Are you sure you want\nto delete all symbols?";
    static constexpr const char* kOpenFilter =
        "Fetch Desk Files (*.fdk)|*.fdk|ZEVA Portfolio Files (*.nnp)|*.nnp|All Files (*.*)|*.*||";

    CFetchdeskView();
    ~CFetchdeskView() override;

    CFetchdeskDoc* GetDocument() const;
    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Fills the list from the document.
    void Refresh();
    // Busy: a data-file search runs or the document downloads.
    BOOL IsSearching() const { return m_Search.IsRunning(); }
    BOOL IsBusy() const;
    // The found files of the last search (read once it has ended).
    const std::vector<CString>& GetFoundFiles() const { return m_Search.GetFoundFiles(); }

    // ---- the report of a download; each call runs on the view's thread ----
    void SetRowText(int row, int column, const CString& text) override;
    void SetRowImage(int row, int image) override;
    void ScrollToRow(int row) override;
    void SetProgressRange(int low, int high) override;
    void SetProgressPos(int pos) override;
    void SetStatusCaption(const CString& text) override;
    int ShowMessage(const CString& text, UINT type) override;

    // ---- the controls of template 401 ----
    CListCtrlExt m_List;
    CDateTimeCtrl m_StartPicker;
    CDateTimeCtrl m_EndPicker;
    CQXCheckCtrl m_CurrentDayCheck;
    CComboBox m_RangeCombo;
    CQXGroupCtrl m_RangeGroup;
    CQXStaticCtrl m_StartLabel;
    CQXStaticCtrl m_EndLabel;
    CQXStaticCtrl m_RangeLabel;
    CQXStaticCtrl m_CurrentLabel;
    CQXStaticCtrl m_CurrentSymbol;
    CProgressCtrlExt m_Progress{0};
    CQXButtonCtrl m_DownloadButton;

    // ---- commands and events (public for the frame's routing and the tests) ----
    void OnFileOpen();
    void OnFileSaveAs();
    void OnExportFile();
    void OnImportFile();
    void OnLocate();
    void OnClean();
    void OnDelete();
    void OnDeleteAll();
    void OnAdd();
    void OnTrayRestore();
    void OnViewToolbar();
    void OnClickDownload();
    void OnClickCurrentDay();
    void OnStartDateChange(NMHDR* header, LRESULT* result);
    void OnEndDateChange(NMHDR* header, LRESULT* result);
    void OnRangeChange();
    void OnListKeyDown(NMHDR* header, LRESULT* result);

protected:
    void OnUpdateIdle(CCmdUI* pCmdUI);
    void OnUpdateSave(CCmdUI* pCmdUI);
    void OnUpdateLocate(CCmdUI* pCmdUI);
    void OnUpdateFoundFiles(CCmdUI* pCmdUI);
    void OnUpdateDelete(CCmdUI* pCmdUI);
    void OnUpdateViewToolbar(CCmdUI* pCmdUI);
    afx_msg LRESULT OnListColumnClick(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNewDocument(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDownloadDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSearchDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileClosing(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSizeMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPaintMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetCursorMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    // Once per view: the registries, the scheme, the list's columns, the bar's colours.
    void SetUpControls();
    // The check, the pickers and the combo as the document holds them, and which picker is enabled.
    void ShowDocumentRange();
    // A picker's day at 00:00:00 (start) or 23:59:59 (end) from 1980 on; now when it cannot be read.
    CTime ReadPicker(const CDateTimeCtrl& picker, BOOL start) const;
    static void ShowTime(CDateTimeCtrl& picker, CTime time);
    void AppendRow(const stSymbolEntry& entry, int image, const CString& dateText);
    // The document's entries made again from the list's rows.
    void TakeEntriesFromList();
    // Deletes the rows (ascending indexes) from the last to the first, rows and entries alike.
    void DeleteRows(const std::vector<int>& rows);
    void RecolorList();
    void SetDownloadCaption(const char* caption);
    // Runs f on the view's thread and waits for it.
    void OnViewThread(const std::function<void()>& f);
    // The main window: the target of status texts.
    CWnd* GetMainWindow() const;

    CImageList m_Images;
    CDataFileSearch m_Search;
    stMenuExtStyle m_MenuStyle;
    CSize m_ClientSize;
    BOOL m_bFirstUpdate = TRUE;
    BOOL m_bClientSizeStored = FALSE;
};
