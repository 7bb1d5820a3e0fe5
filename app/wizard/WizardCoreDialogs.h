// The main program's windowed dialogs behind the core's dialog seam: the new-file wizard and the
// small dialogs of this folder; the file dialogs stay the library's.
#pragma once

#include "app/core/CoreDialogs.h"

class CWizardCoreDialogs : public CStandInCoreDialogs {
public:
    // Makes the record's engines first; when they cannot be made the answer is IDCANCEL and no
    // window opens.
    INT_PTR RunNewFileWizard(CZEVAProgMngr* programManager, TPredictionFileRequest* request, CWnd* parent,
                             CNewZEVAFileData& data) override;
    INT_PTR RunStartTrainingDialog(CWnd* parent) override;
    INT_PTR RunStartSignalTrainingDialog(CWnd* parent) override;
    INT_PTR RunWhatsNextDialog(CWnd* parent) override;
    INT_PTR RunGettingStartedDialog(CWnd* parent) override;
    // The data provider's information of the second to fourth start: the IQFeed dialog on the
    // sign-up page.
    INT_PTR RunDataProviderInfoDialog(CWnd* parent) override { return ShowIQFeedDataInfo(CString(), parent); }
    INT_PTR RunAboutDialog(CZEVAProgMngr* programManager, CWnd* parent) override;
    INT_PTR RunSupportDialog(int mode, CZEVAProgMngr* programManager, CWnd* parent) override;
    // TRUE when the user closed the dialog with "Restart ZEVA" checked.
    BOOL RunProgramErrorDialog(const CString& report, const TEmailSettings* email,
                               const CString& supportAddress, UINT flags, CWnd* parent) override;
};
