#include "app/wizard/WizardCoreDialogs.h"

#include "app/core/ZEVAApp.h"
#include "app/wizard/NewZEVAFileDlg.h"

INT_PTR CWizardCoreDialogs::RunNewFileWizard(CZEVAProgMngr* programManager, TPredictionFileRequest* request,
                                             CWnd* parent, CNewZEVAFileData& data)
{
    CZEVAApp* app = GetZEVAApp();
    if (!data.CreateEngines(programManager, app ? app->m_pCOMContainer : nullptr, request)) return IDCANCEL;
    CNewZEVAFileDlg wizard(programManager, data, parent);
    return wizard.DoModal();
}
