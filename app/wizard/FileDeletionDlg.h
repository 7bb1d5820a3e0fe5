// CFileDeletionDlg: which files go with an entry of the launch panel's recent-file lists, for a
// prediction file or for a portfolio file. The launch panel carries the answers out.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CFileDeletionDlg : public CQXDialog {
public:
    enum Mode : int { kPredictionFileMode = 0, kPortfolioFileMode = 1 };

    CFileDeletionDlg(const CString& path, int mode, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strPath;
    int m_nMode;
    // The answers, read after IDOK; Cancel leaves them as they start.
    BOOL m_bDeleteEntry = TRUE;
    BOOL m_bDeleteFile = FALSE;
    BOOL m_bDeleteDataFile = FALSE;  // prediction file: the data file it names
    BOOL m_bDeleteDataFiles = FALSE; // portfolio: every investment's data file
    BOOL m_bDeletePredictionFiles = FALSE;
    BOOL m_bDeletePredictionDataFiles = FALSE;

    CQXGroupCtrl m_Group;
    CQXCheckCtrl m_DeleteEntry;
    CQXCheckCtrl m_DeleteFile;
    CQXCheckCtrl m_DeleteDataFiles;
    CQXStaticCtrl m_SectionTitle;
    CQXCheckCtrl m_DeletePredictionFiles;
    CQXCheckCtrl m_DeletePredictionData;
    CQXButtonCtrl m_OK;
    CQXButtonCtrl m_Cancel;

    // "Delete Physical File" was clicked: its check locks the entry's.
    void OnClickDeleteFile();

protected:
    void HidePortfolioSection();
    void OnClickOK();
    void OnClickCancel();
    DECLARE_EVENTSINK_MAP()
};
