// What the application answers the main frame, the view handler and the portfolio document, the
// web portfolio account and the drag image.
#include <algorithm>

#include "app/core/MainFrame.h"
#include "app/core/MainViewHandle.h"
#include "app/core/PortfolioFileDialogs.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAView.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ProtectedSetting.h"
#include "platform/gui/CommonControlObjects.h"

namespace {
constexpr char kSettings[] = "Settings";
} // namespace

// ---- the main frame's host -------------------------------------------------------------------------

BOOL CZEVAApp::IsAppBusy()
{
    // Busy while a file is being opened or saved.
    return m_pDocument && m_pDocument->IsBusy();
}

CString CZEVAApp::GetAppName()
{
    return m_strAppTitle;
}

BOOL CZEVAApp::IsAutoRun()
{
    // Only the exact value 1 counts as an active run; any other value, also a nonzero one, answers
    // FALSE.
    return m_AutoRun.m_bAutoRunActive == 1;
}

CWnd* CZEVAApp::GetMainView()
{
    const HWND view = GetMainViewHandle();
    // FromHandlePermanent finds only a window object already attached to the handle and makes no
    // temporary wrapper, so a dynamic_cast on the result sees the object's real class.
    return view ? CWnd::FromHandlePermanent(view) : nullptr;
}

namespace {
// The main view's training driver; null before the view exists.
CZEVASystemsHandler* MainViewTrainingDriver(CWnd* view)
{
    // A dynamic_cast of null gives null, so the callers may pass GetMainView() on unchecked; a
    // main view of another class also ends as null.
    auto* mainView = dynamic_cast<CZEVAView*>(view);
    return mainView ? mainView->GetSystemsHandler() : nullptr;
}
} // namespace

BOOL CZEVAApp::IsTraining()
{
    // An engine that reports training; a start that has not begun does not hold the frame back.
    CZEVASystemsHandler* driver = MainViewTrainingDriver(GetMainView());
    return driver && driver->IsTraining(CZEVASystemsHandler::kEitherSystem, 0) ? TRUE : FALSE;
}

void CZEVAApp::StopTraining()
{
    // Both systems are told to stop, without waiting.
    if (CZEVASystemsHandler* driver = MainViewTrainingDriver(GetMainView()))
        driver->SyncLinkedTraining(0, 0, 1);
}

BOOL CZEVAApp::HasDocument()
{
    return m_pDocument != nullptr;
}

BOOL CZEVAApp::IsDocumentModified()
{
    return m_pDocument && m_pDocument->IsModified();
}

void CZEVAApp::SetDocumentModified(BOOL modified)
{
    if (m_pDocument) m_pDocument->SetModifiedFlag(modified);
}

BOOL CZEVAApp::SaveModified()
{
    // The qualified name bypasses any override and runs the framework's own question. Without a
    // document there is nothing to lose, so TRUE lets the caller go on.
    return m_pDocument ? m_pDocument->CDocument::SaveModified() : TRUE;
}

void CZEVAApp::SaveSilently()
{
    // SaveToCurrentPath does nothing when the document has no path, and OnSaveDocument refuses
    // while a file is being opened or saved.
    if (m_pDocument) m_pDocument->SaveToCurrentPath();
}

CCOMContainer* CZEVAApp::GetDocumentContainer()
{
    return m_pDocument ? m_pDocument->GetContainer() : nullptr;
}

CString CZEVAApp::GetPortfolioFilePath()
{
    return m_pPortfolioDoc ? m_pPortfolioDoc->GetPortfolioPath() : CString();
}

void CZEVAApp::SavePortfolioFile(const CString& name, BOOL clearModified)
{
    if (m_pPortfolioDoc) m_pPortfolioDoc->SaveIfModified(name, clearModified ? 1 : 0);
}

void CZEVAApp::SetPortfolioModified(BOOL modified)
{
    if (m_pPortfolioDoc) m_pPortfolioDoc->SetModified(modified);
}

BOOL CZEVAApp::IsPortfolioModified()
{
    return m_pPortfolioDoc && m_pPortfolioDoc->IsModified();
}

void CZEVAApp::LatchPortfolioAlerts()
{
    if (m_pPortfolioDoc) m_pPortfolioDoc->UpdateAlertFlags();
}

BOOL CZEVAApp::PortfolioHasInvestments()
{
    return m_pPortfolioDoc && m_pPortfolioDoc->HasInvestments();
}

void CZEVAApp::PreparePortfolioClose()
{
    // The leading :: picks the free function; without it the lookup would stop at this member of
    // the same name, which takes no argument.
    if (m_pPortfolioDoc) ::PreparePortfolioClose(*m_pPortfolioDoc);
}

// ---- the view handler's host -----------------------------------------------------------------------

CPortfolio* CZEVAApp::GetPortfolio()
{
    return m_pPortfolioDoc;
}

void CZEVAApp::RecordViewHistory(const CString& header)
{
    SetCurrentView(header);
}

// ---- the portfolio document's host ------------------------------------------------------------------

HWND CZEVAApp::GetMainViewWindow()
{
    return GetMainViewHandle();
}

void CZEVAApp::SetPortfolioTitle(const CString& title)
{
    // TRUE marks the title as the portfolio's; CZEVADoc::UpdateMainFrameTitle passes FALSE for a
    // prediction file.
    if (CMainFrame* frame = GetMainFrame()) frame->SetDocumentTitle(title, TRUE);
}

BOOL CZEVAApp::AskSavePortfolioPath(CString& path)
{
    return AskPortfolioSavePath(m_pMainWnd, path);
}

BOOL CZEVAApp::AskOpenPortfolioPath(const CString& initialFolder, CString& path)
{
    return AskPortfolioOpenPath(m_pMainWnd, initialFolder, path);
}

IPredictionDocument* CZEVAApp::GetPredictionDocument()
{
    return m_pDocument;
}

BOOL CZEVAApp::IsPortfolioTrainingRun()
{
    auto* view = dynamic_cast<CZEVAView*>(GetMainView());
    CZEVASystemsHandler* driver = view ? view->GetSystemsHandler() : nullptr;
    return driver && driver->IsPortfolioTrainingRun();
}

// ---- the web portfolio account --------------------------------------------------------------------

CString CZEVAApp::GetWebPortfolioUser() const
{
    return const_cast<CZEVAApp*>(this)->GetProfileString(kSettings, "WebPortfolioUser", "");
}

void CZEVAApp::UseWebPortfolioAccount(
    const std::function<void(const CString& user, const CString& password)>& use) const
{
    // The password lives only as long as this call. The callback gets a reference to it and must
    // be finished with it when it returns.
    CString password = GetProtectedProfileString(kSettings, "WebPortfolioPassword");
    struct Wipe {
        CString& text;
        ~Wipe()
        {
            // The destructor also runs when the callback throws. The wiper is declared after the
            // password and so is destroyed before it, while the text still exists.
            // ReleaseBuffer(0) then sets the length to zero.
            if (!text.IsEmpty()) {
                char* buffer = text.GetBuffer(text.GetLength());
                std::fill(buffer, buffer + text.GetLength(), '\0');
                text.ReleaseBuffer(0);
            }
        }
    } wipe{password};
    use(GetWebPortfolioUser(), password);
}

// ---- the drag image ---------------------------------------------------------------------------------

BOOL CZEVAApp::BeginDragImage(CImageList* images, int image, CPoint hotSpot, CWnd* over, CPoint point)
{
    // One drag runs at a time: a drag still open is closed before the next begins.
    EndDragImage();
    if (!images || !images->BeginDrag(image, hotSpot)) return FALSE;
    // The state is noted before DragEnter, because EndDragImage returns at once while
    // m_pDragImages is null and could then not undo BeginDrag when DragEnter fails.
    m_pDragImages = images;
    m_dragOver = over ? over->m_hWnd : nullptr;
    if (!CImageList::DragEnter(over, point)) {
        EndDragImage();
        return FALSE;
    }
    return TRUE;
}

BOOL CZEVAApp::MoveDragImage(CPoint point)
{
    // A move that arrives without a running drag is answered with FALSE and touches no image.
    return m_pDragImages ? CImageList::DragMove(point) : FALSE;
}

void CZEVAApp::EndDragImage()
{
    // A call without a running drag does nothing, which lets BeginDragImage call this
    // unconditionally.
    if (!m_pDragImages) return;
    m_pDragImages = nullptr;
    // The window is looked up again from its handle, so no window pointer has to stay valid during
    // the drag. DragLeave comes before EndDrag: it hides the image and unlocks the window while
    // the drag still exists.
    CImageList::DragLeave(CWnd::FromHandle(m_dragOver));
    m_dragOver = nullptr;
    CImageList::EndDrag();
}
