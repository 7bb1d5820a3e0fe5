// The main view's commands on files and on the portfolio: the prediction file's open, save, delete
// and mail, the portfolio file's new, open and save and its walk through the prediction files, the
// buffered quotes, the at-home and upload switches, and the update handlers of the commands the
// portfolio view carries out.
#include "app/core/ZEVAView.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>

#include "app/core/MainFrame.h"
#include "app/core/PortfolioDocument.h"
#include "app/core/PortfolioFileDialogs.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVACommands.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAViewResource.h"
#include "foundation/files/FileTypes.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Shell.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Menus.h"
#include "platform/module/Profile.h"
#include "uilib/FileDialogExt.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr LPCSTR kOpenSection = "Open";
constexpr LPCSTR kLastFolderEntry = "LastZEVAFileOpenFolder";
constexpr DWORD kFileDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
constexpr UINT IDS_DELETE_ALL_QUOTES_WARNING = 7046;

// The index of each command the portfolio view decides on.
constexpr UINT kPortfolioViewCommands[] = {
    ID_PORTFOLIO_SELECT_INVESTMENT, ID_PORTFOLIO_EDIT_ITEM,      ID_PORTFOLIO_DELETE_ITEM,
    ID_PORTFOLIO_ADD_GROUP,         ID_PORTFOLIO_ADD_INVESTMENT, ID_PORTFOLIO_ADD_ZEVAFILE,
    ID_PORTFOLIO_OPEN_UNREAD_NEWS,  ID_PORTFOLIO_MARK_NEWS_READ, ID_PORTFOLIO_REPORTS,
    ID_PORTFOLIO_TICKER_WINDOW,     ID_PORTFOLIO_MOVE_UP,        ID_PORTFOLIO_MOVE_DOWN,
};

// The command's index for the portfolio view's update routine; -1 for another command.
int PortfolioViewCommandIndex(UINT id)
{
    // The index is the command's position in kPortfolioViewCommands, so the table's order matters:
    // ID_PORTFOLIO_SELECT_INVESTMENT gives 0 and ID_PORTFOLIO_MOVE_DOWN gives 11.
    // UpdatePortfolioCommand receives this number, so moving a row changes what the portfolio view
    // is asked about.
    const auto* at = std::find(std::begin(kPortfolioViewCommands), std::end(kPortfolioViewCommands), id);
    return at == std::end(kPortfolioViewCommands) ? -1
                                                  : static_cast<int>(at - std::begin(kPortfolioViewCommands));
}

// Looks only at the last three characters, in either case, and not at the dot. A shorter path is
// compared whole, so an empty one does not match.
BOOL EndsInPortfolioType(const CString& path)
{
    const CString last = path.Right(3);
    return last.CompareNoCase("nnp") == 0 || last.CompareNoCase("nnb") == 0;
}

// Goes by the program's own file type numbers: the path's type must equal the type of one of the
// two bare extensions.
BOOL IsPortfolioFileType(const CString& path)
{
    const int kind = GetFileTypeFromExtension(path, TRUE);
    return kind == GetFileTypeFromExtension("nnp", FALSE) || kind == GetFileTypeFromExtension("nnb", FALSE);
}

void HideBarButton(CToolBar& bar, UINT command, BOOL hide)
{
    // A bar without a window is skipped, because there is nothing to send the message to. The low
    // word of lParam carries the flag: TRUE hides the button, FALSE brings it back.
    if (bar.GetSafeHwnd()) bar.SendMessage(TB_HIDEBUTTON, command, MAKELPARAM(hide ? TRUE : FALSE, 0));
}

} // namespace

// Without a systems handler nothing can be training, so the answer is TRUE and the file commands
// stay available.
BOOL CZEVAView::IsNoTrainingActive()
{
    return !m_pSystemsHandler || !m_pSystemsHandler->IsTrainingActive(1);
}

// The common gate of the update handlers for opening, saving and stepping through files: a busy
// view or a running training greys them all.
BOOL CZEVAView::IsFreeForFileCommands()
{
    return !IsBusy() && IsNoTrainingActive();
}

// ---- the prediction file ---------------------------------------------------------------------------------

void CZEVAView::OnFileOpenCommand()
{
    CZEVADoc* document = GetDocument();
    if (!document) return;
    const CString folder = GetProfileString(kOpenSection, kLastFolderEntry, "");
    CFileDialogExt dialog(TRUE, "zvn", nullptr, kFileDialogFlags,
                          "ZEVA Files (*.zvn)|*.zvn|All Files (*.*)|*.*||", this);
    // The dialog keeps only a pointer into folder's buffer, so folder has to live until DoModal
    // returns. With no stored folder the pointer is null and the system picks the starting place.
    dialog.m_ofn.lpstrInitialDir = folder.IsEmpty() ? nullptr : folder.GetString();
    dialog.m_ofn.lpstrTitle = "Open ZEVA File";
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    // The user's answer does not stop the open: a file saved or not, the chosen one follows.
    document->SaveModified();
    // Stored first: a file that fails to open still leaves its folder for the next choice.
    WriteProfileString(kOpenSection, kLastFolderEntry, GetFolderFromPath(path));
    // The document takes the new path only after a successful open, so a failed one does not
    // rename it. TRUE also asks for an entry in the recent file list.
    if (document->OnOpenDocument(path)) document->SetPathName(path, TRUE);
}

void CZEVAView::OnUpdateFileOpenCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsFreeForFileCommands());
}

// Swaps a portfolio path held by the document for the portfolio's current prediction file. Both
// save commands call it before DoSave. With byFileType the test is the program's file type,
// otherwise the last three letters. Without a portfolio the path stays as it is.
void CZEVAView::TakePortfolioPredictionFile(BOOL byFileType)
{
    CZEVADoc* document = GetDocument();
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    if (!document || !portfolio) return;
    const CString path = document->GetPathName();
    if (!(byFileType ? IsPortfolioFileType(path) : EndsInPortfolioType(path))) return;
    // A portfolio file is never written as a prediction file: the portfolio's current one is.
    document->SetPathName(portfolio->GetCurrentPredictionFile(0), TRUE);
}

void CZEVAView::OnFileSaveCommand()
{
    CZEVADoc* document = GetDocument();
    // Without a symbol in the container there is no prediction to write, so the command ends
    // quietly.
    if (!document || !m_pCOMContainer || m_pCOMContainer->GetSymbol().IsEmpty()) return;
    TakePortfolioPredictionFile(TRUE);
    // Read only now, because TakePortfolioPredictionFile may just have replaced the path. An empty
    // path is passed on as null, which makes DoSave ask for a name.
    const CString path = document->GetPathName();
    document->DoSave(path.IsEmpty() ? nullptr : path.GetString());
}

void CZEVAView::OnUpdateFileSaveCommand(CCmdUI* pCmdUI)
{
    CZEVADoc* document = GetDocument();
    // Saving needs a named and changed document; a document without a path cannot use this command
    // even when it is modified.
    pCmdUI->Enable(IsFreeForFileCommands() && document && !document->GetPathName().IsEmpty() &&
                   document->IsModified());
}

void CZEVAView::OnFileSaveAsCommand()
{
    CZEVADoc* document = GetDocument();
    if (!document || !m_pCOMContainer || m_pCOMContainer->GetSymbol().IsEmpty()) return;
    TakePortfolioPredictionFile(FALSE);
    // Null makes DoSave ask for a name each time, even when the document already has one.
    document->DoSave(nullptr);
}

void CZEVAView::OnUpdateFileSaveAsCommand(CCmdUI* pCmdUI)
{
    CZEVADoc* document = GetDocument();
    pCmdUI->Enable(IsFreeForFileCommands() && document && !document->GetPathName().IsEmpty());
}

void CZEVAView::OnFileDeleteCommand()
{
    CZEVADoc* document = GetDocument();
    // Only a result of 1 counts as deleted. Any other result leaves the view and the other
    // programs as they were.
    if (!document || document->DeleteOpenFile() != 1) return;
    // Goes out once the file is gone and before the view turns to another one, so the receivers
    // check their investment files against the new state.
    if (m_pProgMngr) m_pProgMngr->SendToAll(UM_CHECKINVESTMENTFILES, 0, 0);
    // The portfolio's next training file takes the deleted one's place; without one the view starts
    // empty.
    if (!m_pSystemsHandler || !m_pSystemsHandler->SwitchTrainingFile()) ClearOpenFile(0, 0);
}

void CZEVAView::OnFileSendMailCommand()
{
    CZEVADoc* document = GetDocument();
    if (!document || !m_pCOMContainer || m_pCOMContainer->GetSymbol().IsEmpty()) return;
    const CString path = document->GetPathName();
    struct stat status {};
    // The size is checked only when stat can read the path; otherwise the limit is passed over and
    // the mail is composed all the same.
    if (::stat(path.GetString(), &status) == 0) {
        // The two divisions together divide by 1,024,000, so a file of 5,120,000 bytes counts as
        // 5.00. The same figure is compared with the limit and shown in the message.
        const double size = static_cast<double>(status.st_size) / 1.024 / 1000000.0;
        if (size > kMailAttachmentLimit) {
            CString text;
            text.Format("File size = %0.2f\nFile exceeds standard 5MB email attachment limit.", size);
            AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    UserMailMessage mail;
    mail.subject = document->GetTitle();
    mail.attachments.push_back(path);
    CString error;
    // A failure is reported only when the mail helper supplies a text; one without a text ends the
    // command silently.
    if (ComposeMailWithUserProgram(mail, &error) != SUCCESS_SUCCESS && !error.IsEmpty())
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
}

void CZEVAView::OnUpdateFileSendMailCommand(CCmdUI* pCmdUI)
{
    CZEVADoc* document = GetDocument();
    pCmdUI->Enable(document && !document->GetPathName().IsEmpty());
}

void CZEVAView::OnUpdateFilePrintCommand(CCmdUI* pCmdUI)
{
    // Printing is greyed at all times here; the handler's other work is to keep the two submenus
    // below in step with training.
    pCmdUI->Enable(FALSE);
    // The two recent-file submenus stand three and four places below: they follow training.
    if (!pCmdUI->m_hMenu) return;
    // MF_BYPOSITION makes the calls count places instead of command ids. With this item at place
    // 5, places 8 and 9 are set, so adding or removing menu items in between means changing the
    // offsets.
    const UINT state = MF_BYPOSITION | (IsNoTrainingActive() ? MF_ENABLED : MF_GRAYED);
    ::EnableMenuItem(pCmdUI->m_hMenu, pCmdUI->m_nIndex + 3, state);
    ::EnableMenuItem(pCmdUI->m_hMenu, pCmdUI->m_nIndex + 4, state);
}

void CZEVAView::OnUpdateAppExitCommand(CCmdUI* pCmdUI)
{
    // Only a busy view holds back the exit; unlike the file commands, it is not greyed by a
    // training alone.
    pCmdUI->Enable(!IsBusy());
}

// ---- the portfolio file ----------------------------------------------------------------------------------

void CZEVAView::OnPortfolioNew()
{
    if (CPortfolioDocument* portfolio = GetPortfolioDocument()) portfolio->NewPortfolioFromWizard();
}

void CZEVAView::OnPortfolioOpen()
{
    if (CPortfolioDocument* portfolio = GetPortfolioDocument()) portfolio->OpenPortfolioWithDialog();
}

void CZEVAView::OnUpdatePortfolioFileCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsFreeForFileCommands());
}

void CZEVAView::OnPortfolioSave()
{
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    if (!portfolio) return;
    // A portfolio that has never been given a path cannot be saved in place, so the command turns
    // into Save As.
    if (portfolio->GetPortfolioPath().IsEmpty()) {
        OnPortfolioSaveAs();
        return;
    }
    // Set before the save, so SavePortfolio meets a modified portfolio even when nothing was
    // changed since the last one. OnPortfolioSaveAs does the same.
    portfolio->SetModified(1);
    portfolio->SavePortfolio(portfolio->GetPortfolioPath());
}

void CZEVAView::OnUpdatePortfolioSave(CCmdUI* pCmdUI)
{
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    pCmdUI->Enable(portfolio && portfolio->IsModified());
}

void CZEVAView::OnPortfolioSaveAs()
{
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    CString path;
    // A cancelled dialog returns here, before the modified flag or the path is touched.
    if (!portfolio || !AskPortfolioSavePath(this, path)) return;
    portfolio->SetModified(1);
    // The new path is taken over only when the file was written. After a failure the portfolio
    // keeps its old path, and the next plain save goes there.
    if (portfolio->SavePortfolio(path)) portfolio->SetPath(path, 1);
}

void CZEVAView::OnPortfolioFirstFile()
{
    if (CPortfolioDocument* portfolio = GetPortfolioDocument()) portfolio->OpenFirstPredictionFile();
}

void CZEVAView::OnPortfolioPreviousFile()
{
    if (CPortfolioDocument* portfolio = GetPortfolioDocument()) portfolio->OpenPreviousPredictionFile();
}

void CZEVAView::OnUpdatePortfolioFirstOrPrevious(CCmdUI* pCmdUI)
{
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    // One test serves both commands: at the first prediction file there is neither an earlier one
    // nor a reason to jump to the first.
    pCmdUI->Enable(IsFreeForFileCommands() && portfolio && !portfolio->IsAtFirstPredictionFile());
}

void CZEVAView::OnPortfolioNextFile()
{
    if (CPortfolioDocument* portfolio = GetPortfolioDocument()) portfolio->OpenNextPredictionFile();
}

void CZEVAView::OnPortfolioLastFile()
{
    if (CPortfolioDocument* portfolio = GetPortfolioDocument()) portfolio->OpenLastPredictionFile();
}

void CZEVAView::OnUpdatePortfolioNextOrLast(CCmdUI* pCmdUI)
{
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    // The mirror of the first and previous test: at the last file both forward commands are
    // greyed.
    pCmdUI->Enable(IsFreeForFileCommands() && portfolio && !portfolio->IsAtLastPredictionFile());
}

// ---- data, quotes and the portfolio view's commands ------------------------------------------------------

void CZEVAView::OnUpdateDownloadData(CCmdUI* pCmdUI)
{
    CZEVADoc* document = GetDocument();
    BOOL enable = IsOnline() && !IsBusy() && m_TrainingFlags.m_bDownloadInProgress != 1 && document &&
                  !document->GetPathName().IsEmpty();
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    // The data source is questioned only when the plain conditions already allow a download, which
    // spares the interface calls on idle updates that end in a greyed item anyway.
    if (enable) {
        LONG loggedIn = 0;
        // Streaming needs intraday data, a tickerbook and a provider that reports exactly 1 for
        // logged in; a failed question counts as not logged in.
        const BOOL streamed = m_bIntradayData && book &&
                              SUCCEEDED(book->get_IsDataProviderLoggedIn(kIQFeedProvider, &loggedIn)) &&
                              loggedIn == 1;
        LONG special = 0;
        LONG metaStock = 1; // a question that fails counts as MetaStock data
        if (book) {
            if (FAILED(book->get_SpecializedData(&special))) special = 0;
            if (FAILED(book->get_IsMetaStockData(&metaStock))) metaStock = 1;
        }
        // Streaming wins whatever kind of data is loaded. Otherwise there must be a tickerbook
        // whose data is neither specialized nor MetaStock: with special 0 and metaStock 0 the
        // command is enabled, with metaStock 1 it is greyed.
        enable = streamed || (book && !special && !metaStock);
    }
    pCmdUI->Enable(enable);
}

void CZEVAView::OnDeleteAllQuotes()
{
    // The warning informs: whatever the answer, the quotes go.
    CQXMessageBox::ShowResourceMessage(IDS_DELETE_ALL_QUOTES_WARNING, CString(), CString(),
                                       static_cast<UINT>(-1), 0);
    if (IPortfolioManagementView* view = m_ViewHandler.GetManagementView()) view->DeleteAllQuotes();
}

void CZEVAView::OnDownloadAllInvestments()
{
    if (IPortfolioManagementView* view = m_ViewHandler.GetManagementView()) view->DownloadAllInvestments();
}

void CZEVAView::OnUpdateDownloadAllInvestments(CCmdUI* pCmdUI)
{
    IPortfolioManagementView* view = m_ViewHandler.GetManagementView();
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    // A download of everything needs a portfolio view that is not already downloading and at least
    // one investment to fetch.
    pCmdUI->Enable(IsOnline() && view && !view->IsDownloadingAll() && !IsBusy() && portfolio &&
                   portfolio->GetInvestmentCount() > 0);
}

void CZEVAView::OnUpdateDeleteAllQuotes(CCmdUI* pCmdUI)
{
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    pCmdUI->Enable(portfolio && portfolio->GetInvestmentCount() > 0);
}

void CZEVAView::OnUpdatePortfolioViewCommand(CCmdUI* pCmdUI)
{
    const int index = PortfolioViewCommandIndex(pCmdUI->m_nID);
    // A command outside the table, or one with no portfolio view to carry it out, is greyed here,
    // so the handler below only receives valid indexes.
    if (!m_ViewHandler.GetManagementView() || index < 0) {
        pCmdUI->Enable(FALSE);
        return;
    }
    m_ViewHandler.UpdatePortfolioCommand(index, pCmdUI);
}

// Passes the table's commands straight to the portfolio view's window before the normal routing
// sees them. Other codes, update requests among them, go to the base class, which is how
// OnUpdatePortfolioViewCommand still gets its turn.
BOOL CZEVAView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode == CN_COMMAND && PortfolioViewCommandIndex(nID) >= 0) {
        IPortfolioManagementView* view = m_ViewHandler.GetManagementView();
        CWnd* wnd = view ? view->GetWnd() : nullptr;
        if (wnd && wnd->GetSafeHwnd()) {
            // Asked only whether a handler exists, nothing is carried out.
            if (!pHandlerInfo) wnd->SendMessage(WM_COMMAND, nID, 0);
            // TRUE also answers a query for a handler, which keeps the framework from greying the
            // command as unhandled.
            return TRUE;
        }
    }
    return CFormView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- at home and the uploads -----------------------------------------------------------------------------

void CZEVAView::SwapToolBarButtons(UINT hide, UINT show)
{
    if (!m_pMainFrame) return;
    // Both the normal and the small bar are switched, so they agree whichever is on display. The
    // casts give the list's elements one common type.
    for (CToolBar* bar : {static_cast<CToolBar*>(&m_pMainFrame->m_wndStdBar),
                          static_cast<CToolBar*>(&m_pMainFrame->m_wndStdSmallBar)}) {
        HideBarButton(*bar, hide, TRUE);
        HideBarButton(*bar, show, FALSE);
    }
}

// The visible button names the present state: with atHome TRUE the at-home button shows and the
// away button is hidden.
void CZEVAView::SetAtHomeState(BOOL atHome)
{
    SwapToolBarButtons(atHome ? ID_PORTFOLIO_AWAY_FROM_HOME : ID_PORTFOLIO_AT_HOME,
                       atHome ? ID_PORTFOLIO_AT_HOME : ID_PORTFOLIO_AWAY_FROM_HOME);
    // The handler writes "AtHome" and tells the portfolio view.
    m_ViewHandler.SetAtHome(atHome);
}

void CZEVAView::OnAtHome()
{
    // Choosing the at-home command leaves that state, hence FALSE; OnAwayFromHome is the opposite
    // step.
    SetAtHomeState(FALSE);
}

void CZEVAView::OnAwayFromHome()
{
    SetAtHomeState(TRUE);
}

void CZEVAView::OnUpdateAtHome(CCmdUI* pCmdUI)
{
    const TEmailSettings mail = m_pProgMngr ? m_pProgMngr->GetEmailSettings() : TEmailSettings();
    // Both the sender's address and the SMTP server must be filled in before the at-home commands
    // can be used. Without a program manager, default settings are tested instead.
    pCmdUI->Enable(!mail.EmailAddress.IsEmpty() && !mail.EmailSMTPServer.IsEmpty());
}

void CZEVAView::SyncUploadButtons()
{
    // Reads the stored setting and not a parameter, so the buttons show what was really saved. A
    // missing entry counts as 0.
    if (GetProfileInt("PortfolioView", "ExportToLWK", 0) == 1)
        SwapToolBarButtons(ID_PORTFOLIO_UPLOADS_OFF, ID_PORTFOLIO_UPLOADS_ON);
    else
        SwapToolBarButtons(ID_PORTFOLIO_UPLOADS_ON, ID_PORTFOLIO_UPLOADS_OFF);
}

void CZEVAView::SetUploads(BOOL on)
{
    // Must come before SyncUploadButtons, which reads the setting back from the profile; the other
    // way round, the buttons would show the former state.
    m_ViewHandler.SetExportToLWK(on);
    SyncUploadButtons();
}

void CZEVAView::OnUploadsOff()
{
    SetUploads(FALSE);
}

void CZEVAView::OnUploadsOn()
{
    SetUploads(TRUE);
}

void CZEVAView::OnUpdateUploadButton(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}
