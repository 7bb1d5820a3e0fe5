/*
 * Turns calls for a dialog into a modal window: each method builds the dialog on the stack, runs
 * it and returns its answer, so control comes back only after the window has closed. The new-file
 * wizard has work to do before its window, and the error dialog takes flags and turns its answer
 * into a yes or no.
 */
#include "app/wizard/WizardCoreDialogs.h"

#include "app/core/ErrorReport.h"
#include "app/core/ZEVAApp.h"
#include "app/wizard/AboutDlg.h"
#include "app/wizard/GettingStartedDlg.h"
#include "app/wizard/NewZEVAFileDlg.h"
#include "app/wizard/ProgramErrorDlg.h"
#include "app/wizard/StartSignalTrainingDlg.h"
#include "app/wizard/StartTrainingDlg.h"
#include "app/wizard/SupportDlg.h"
#include "app/wizard/WhatsNextDlg.h"

INT_PTR CWizardCoreDialogs::RunNewFileWizard(CZEVAProgMngr* programManager, TPredictionFileRequest* request,
                                             CWnd* parent, CNewZEVAFileData& data)
{
    CZEVAApp* app = GetZEVAApp();
    // Without an application object the engines are asked for with a null container; it is
    // CreateEngines that decides whether that will do.
    if (!data.CreateEngines(programManager, app ? app->m_pCOMContainer : nullptr, request)) return IDCANCEL;
    CNewZEVAFileDlg wizard(programManager, data, parent);
    return wizard.DoModal();
}

INT_PTR CWizardCoreDialogs::RunStartTrainingDialog(CWnd* parent)
{
    CStartTrainingDlg dialog(parent);
    return dialog.DoModal();
}

INT_PTR CWizardCoreDialogs::RunStartSignalTrainingDialog(CWnd* parent)
{
    CStartSignalTrainingDlg dialog(parent);
    return dialog.DoModal();
}

INT_PTR CWizardCoreDialogs::RunWhatsNextDialog(CWnd* parent)
{
    CWhatsNextDlg dialog(parent);
    return dialog.DoModal();
}

INT_PTR CWizardCoreDialogs::RunGettingStartedDialog(CWnd* parent)
{
    CGettingStartedDlg dialog(parent);
    return dialog.DoModal();
}

INT_PTR CWizardCoreDialogs::RunAboutDialog(CZEVAProgMngr* programManager, CWnd* parent)
{
    CZEVAAboutDlg dialog(programManager, parent);
    return dialog.DoModal();
}

INT_PTR CWizardCoreDialogs::RunSupportDialog(int mode, CZEVAProgMngr* programManager, CWnd* parent)
{
    CSupportDlg dialog(mode, programManager, parent);
    return dialog.DoModal();
}

BOOL CWizardCoreDialogs::RunProgramErrorDialog(const CString& report, const TEmailSettings* email,
                                               const CString& supportAddress, UINT flags, CWnd* parent)
{
    CProgramErrorDlg dialog(supportAddress, report, email, parent);
    // A report shown by a program that runs on (the last run's, or one a run that just ended
    // started this program for) leaves this program's instance slot alone.
    dialog.m_bProgramEnds = !(flags & (kErrorReportPreviousRun | kErrorReportJustEnded));
    dialog.m_bLastRun = (flags & kErrorReportPreviousRun) != 0;
    // The dialog object outlives its window, so m_bRestart can still be read here. It counts only
    // after IDOK; any other way of closing gives FALSE.
    return dialog.DoModal() == IDOK && dialog.m_bRestart;
}
