// CViewLauncher: the program's start page, laid over the portfolio list while the open portfolio
// has no rows. Six large buttons create or open a portfolio file or a prediction file, add
// investments and import symbols; two lists show the recently used portfolio files and prediction
// files. A click on a row opens its file; a click on a row's delete icon offers to remove the entry
// and, optionally, the file and the data files that go with it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "platform/module/RecentFileList.h"
#include "uilib/Dib.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CBaseProgMgr;
class CPortfolio;
class CFileDeletionDlg;
struct ITickerbook;

class CViewLauncher : public CQXDialog {
public:
    static constexpr UINT_PTR kDeleteTimer = 55;
    static constexpr UINT kDeleteDelayMs = 50;
    static constexpr int kIconSize = 23;
    static constexpr int kPortfolioIconX = 46;
    static constexpr int kPredictionIconX = 69;
    static constexpr int kDeleteIconX = 92;
    static constexpr COLORREF kIconKeyColor = RGB(255, 0, 255);
    static constexpr COLORREF kMissingRowColor = RGB(255, 125, 125);
    static constexpr COLORREF kRowTextColor = RGB(0, 0, 255);
    static constexpr int kPortfolioEntries = 9;
    static constexpr int kDefaultPredictionEntries = 9;
    static constexpr int kDisplayLength = 30;
    // Deletion tries, their pause and the paths a confirmation lists by name.
    static constexpr int kDeleteTries = 3;
    static constexpr int kDeletePauseMs = 500;
    static constexpr int kListedDeletions = 20;
    static constexpr LPCSTR kPredictionSection = "Recent File List";
    static constexpr LPCSTR kPortfolioSection = "Recent Portfolio File List";
    static constexpr LPCSTR kNoPortfoliosText = "No Recent Portfolio Files to Show";
    static constexpr LPCSTR kNoPredictionFilesText = "No Recent ZEVA Files to Show";
    static constexpr LPCSTR kDeleteTipFormat = "Delete\n%s";

    enum Strip : int { kNormalStrip = 0, kHoverStrip = 1, kMissingStrip = 2 };

    // One recent-file list as the panel shows it: the leading non-empty entries and whether each
    // file exists.
    struct TRecentSide {
        std::vector<CString> Entries;
        std::vector<int> Exists;
        int Count() const { return static_cast<int>(Entries.size()); }
    };
    // Reads a list from the profile; safe on any thread.
    static TRecentSide ReadRecentSide(LPCSTR section, int size);

    CViewLauncher();
    ~CViewLauncher() override;

    // TRUE at once when already created.
    BOOL Create(CWnd* parent, CWnd* portfolioView, CWnd* referenceWindow, CBaseProgMgr* messageHandler);
    // The first SW_SHOW reads the lists on a worker; from another thread the call is handed to the
    // panel's own.
    void ShowLauncher(int showCommand);
    // dy 10000: cover the reference window again.
    void Resize(int dx, int dy);
    void LayoutControls();
    void UpdateVisibility();
    // Reads both lists again on the panel's thread.
    void RefreshLists();
    // The file's name without its extension, shortened in the middle to the name column.
    CString GetEntryDisplayName(const CString& path);
    // The deletion asked for by the dialog's answers, for the entry at pendingPath.
    void CarryOutDeletion(const CFileDeletionDlg& answers, BOOL portfolioFile);

    // ---- what the panel reaches outside; tests put their own in
    // Opens a prediction file; FALSE when it could not.
    std::function<BOOL(const CString& path)> OpenPredictionFile;
    // Opens entry i of the recent-portfolio list.
    std::function<BOOL(int index)> OpenPortfolioEntry;
    // The security-data object that reads a prediction file's data location.
    std::function<ITickerbook*()> MakeSecurityData;
    // The open portfolio, whose files are never deleted from here.
    std::function<CPortfolio*()> GetOpenPortfolio;

    // The program's two recent-file lists. They are the module's own (hidden) records, kept out of
    // this header so that the portfolio view, which holds the panel, keeps its visibility.
    struct TRecentLists;
    std::unique_ptr<TRecentLists> m_pRecentLists;
    TRecentSide m_Prediction;
    TRecentSide m_Portfolio;
    CWnd* m_pPortfolioView = nullptr;
    CWnd* m_pReferenceWindow = nullptr;
    CBaseProgMgr* m_pMessageHandler = nullptr;
    BOOL m_bCreated = FALSE;
    BOOL m_bShownOnce = FALSE;
    BOOL m_bLastOpenedExisting = FALSE;
    CPoint m_ptMouse{-1, -1};
    int m_nHoverPrediction = -1;
    int m_nHoverPortfolio = -1;
    int m_nPendingPrediction = -1;
    int m_nPendingPortfolio = -1;
    CString m_strPendingPath;
    int m_nNameColumnWidth = 0;
    int m_nRefreshes = 0; // lists taken in, by either refresh
    std::array<std::unique_ptr<CQXBitmap>, 3> m_IconStrips;
    std::array<std::unique_ptr<CDC>, 3> m_StripDCs;
    std::array<HGDIOBJ, 3> m_OldStripBitmaps{};
    CImageList m_RowImages;
    BOOL m_bRowImages = FALSE;
    CFont m_NumberFont;
    CFont m_NameFont;
    HCURSOR m_hArrowCursor = nullptr;
    HCURSOR m_hHandCursor = nullptr;
    COLORREF m_crListBackground = RGB(255, 255, 255);

    std::array<CQXButtonCtrl, 6> m_Buttons;
    CQXGroupCtrl m_PortfolioGroup;
    CQXGroupCtrl m_PredictionGroup;
    CListCtrlExt m_PortfolioList;
    CListCtrlExt m_PredictionList;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg LRESULT OnCellRequest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeferredUpdate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowLauncherMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGetInfoTip(NMHDR* header, LRESULT* result);
    afx_msg void OnListClick(NMHDR* header, LRESULT* result);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();

protected:
    static UINT RefreshThread(LPVOID param);
    void TakeSides(TRecentSide prediction, TRecentSide portfolio);
    void SetUpList(CListCtrlExt& list);
    void SetUpGroups();
    void ColorizeStrips();
    BOOL EnsureStripDCs(CDC* paint);
    void PlaceInCell(CWnd* control, CRect cell, int index);
    void PlaceSide(CQXGroupCtrl& group, CListCtrlExt& list, const CRect& area, int count, int fixedColumns);
    BOOL IsHovered(CListCtrlExt* list, int row);
    int HitRow(CListCtrlExt& list, CPoint panelPoint, int* column = nullptr);
    void TrackMouse(CPoint panelPoint);
    void OpenEntry(BOOL portfolio, int row);
    void OnDeleteClick(BOOL portfolio, int row);
    void RemoveEntry(BOOL portfolio, int index);
    void RepaintRow(BOOL portfolio, int row);
    void SendCommand(UINT id);
    void OnClickNewPortfolio();
    void OnClickNewPrediction();
    void OnClickOpenPortfolio();
    void OnClickOpenPrediction();
    void OnClickAddInvestments();
    void OnClickImportSymbols();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// Where a shown deletion leads: the regular files to delete and the ones kept because the open
// portfolio still uses them. Symbolic links, folders and missing files are never named.
struct TLauncherDeletion {
    std::vector<CString> Delete;
    std::vector<CString> Kept;
    // Adds a candidate once; in use when the portfolio names it as an investment's file.
    void Add(const CString& path, const CPortfolio* openPortfolio);
    // The confirmation's text; empty when there is nothing to ask.
    CString Confirmation(int listed) const;
};

// TRUE for an existing regular file, a symbolic link not followed.
BOOL IsRegularFileNoFollow(const CString& path);
