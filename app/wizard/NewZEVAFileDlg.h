// CNewZEVAFileDlg: the wizard that sets up a new prediction file or template. A tree of pages on
// the left, one page at a time over the host area on the right; pages are made when first shown,
// applied into the caller's record when the user leaves them or finishes, and the simple
// interface replaces the advanced pages by one page of instant configurations.
#pragma once

#include <memory>

#include "app/core/CoreDialogs.h"
#include "app/wizard/NewZEVAFilePageBase.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/Dib.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/TreeCtrlExt.h"

class CZEVAProgMngr;

class CNewZEVAFileDlg : public CQXDialog {
public:
    static constexpr int kPageCount = 12;
    // The tree node of the prediction-system pages, which has no page of its own.
    static constexpr int kPredictionSystem = -1;
    static constexpr int kBasicInformation = 0;
    static constexpr int kDataParameters = 1;
    static constexpr int kInstantConfigurations = 2;
    static constexpr int kGeneticParameters = 7;
    static constexpr UINT_PTR kFocusTimer = 12;
    static constexpr UINT_PTR kRepaintTimer = 55;
    static constexpr UINT kHelpContextBase = 0x20000;
    static constexpr UINT kAdvancedAdviceId = 7072;

    // Which interface a page belongs to.
    static constexpr int kSimple = 1;
    static constexpr int kAdvanced = 2;
    static constexpr int kBoth = kSimple | kAdvanced;
    static constexpr int kRoot = -2;

    // One line of the page table: index, template, tree text, parent (kRoot, kPredictionSystem or
    // a page index), interfaces, and how the page is made and shown (null for a node).
    struct TPageRow {
        int index;
        UINT templateId;
        const char* treeText;
        int parent;
        int interfaces;
        CNewZEVAFilePageBase* (*make)(CNewZEVAFileDlg& wizard);
        void (*show)(CNewZEVAFilePageBase& page, int command);
    };

    // The record is the caller's; its engines exist already.
    CNewZEVAFileDlg(CZEVAProgMngr* programManager, CNewZEVAFileData& data, CWnd* parent = nullptr);
    ~CNewZEVAFileDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Shows a page (or kPredictionSystem); FALSE when the current page failed its validation and
    // stays.
    BOOL ShowPage(int index, BOOL validateCurrent);
    // Validates and applies one page; a page that does not exist is valid.
    BOOL ValidatePage(int index);
    void BuildTree();
    void OnClickFinish();
    void OnClickCancel() { EndDialog(IDCANCEL); }
    void OnClickHelp();
    void OnClickInterface();
    // 0x20000 plus the current page's template (425 with none).
    UINT HelpContext() const;

    CNewZEVAFilePageBase* Page(int index) const
    {
        return index >= 0 && index < kPageCount ? m_pPages[index] : nullptr;
    }
    HTREEITEM TreeItem(int index) const
    {
        return index >= 0 && index < kPageCount ? m_hItems[index] : nullptr;
    }
    // The table's line for a page index, or null when this build has no such page.
    static const TPageRow* Row(int index);

    CQXButtonCtrl m_Cancel, m_Finish, m_Help;
    CQXCheckCtrl m_SaveDefault;
    CQXRadioCtrl m_Advanced, m_Simple;
    CQXStaticCtrl m_Description, m_PanelTree, m_PanelInterface, m_PanelBottom, m_Header, m_HeaderLeft,
        m_HeaderRight, m_LineLeft, m_LineRight, m_TextPanel, m_PageHost;
    CStatic m_Logo;
    CTreeCtrlExt m_Tree;

    CZEVAProgMngr* m_pProgramManager;
    CNewZEVAFileData& m_Data;
    CNewZEVAFilePageBase* m_pPages[kPageCount] = {};
    BOOL m_bSimpleInterface = TRUE;
    BOOL m_bTreeReady = FALSE;
    BOOL m_bSuppressValidation = FALSE;
    CWnd* m_pFocusTarget = nullptr;
    HTREEITEM m_hItems[kPageCount] = {};
    std::unique_ptr<CImageList> m_pImages;
    CQXBitmap m_LogoBitmap;
    int m_nCurrentPage = kPredictionSystem;
    // The help file HtmlHelp is given; the application's at first.
    CString m_strHelpFile;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg LRESULT OnSettingChanged(WPARAM code, LPARAM);
    afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void DeletePage(int index);
    void SetText(CWnd& control, const CString& text);
    void ShowTextPanel(const CString& text);
    // A parent item stays bold whichever page is current.
    static BOOL IsParentRow(int index);
};
