// CEditStartupOptions: the global page "Startup Options" (page 4). It decides what the main
// program does when it starts: reload the last portfolio, or be started at logon with a portfolio
// file and a run mode; applying it also writes or removes the autostart entry.
#pragma once

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/gui/CommonControlObjects.h"
#include "servers/zevaconfig/EditConfigBase.h"

class CEditStartupOptions : public CEditConfigBase {
public:
    static constexpr int kPageNumber = 4;
    // The file kind of a portfolio file.
    static constexpr int kPortfolioFileType = 14;

    explicit CEditStartupOptions(CWnd* parent = nullptr);
    ~CEditStartupOptions() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnDefault();
    void OnBrowse();

    // The controls into the page's record.
    void ReadControls();
    // Enables the run controls while auto start is on, the file controls only without the last file.
    void UpdateControls();
    void UpdateFileText();

    stAutoRunSettings m_AutoRunSettings;
    BOOL m_bReloadLastFile = FALSE;

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXButtonCtrl m_Browse;
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_RunLabel;
    CQXStaticCtrl m_FileLabel;
    CQXRadioCtrl m_ReloadLast;
    CQXRadioCtrl m_AutoRun;
    CQXCheckCtrl m_UseLastFile;
    CComboBox m_RunOptions;
    CWnd m_FileText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnAutoRunClicked();
    void OnReloadLastClicked();
    void OnUseLastFileClicked();
    void OnRunOptionsChanged();
    void OnBrowseClicked();
    void OnDefaultClicked();
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};
