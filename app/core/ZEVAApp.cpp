#include "app/core/ZEVAApp.h"

#include "app/core/MainViewHandle.h"
#include "app/core/ZEVADoc.h"
#include "foundation/COMContainer.h"
#include "foundation/ZEVAProgMngr.h"

namespace {
CZEVAApp* g_app = nullptr;
} // namespace

CZEVAApp* GetZEVAApp()
{
    return g_app;
}

CZEVAApp::CZEVAApp() : CWinApp("ZEVA")
{
    m_tStart = std::time(nullptr);
    g_app = this;
}

CZEVAApp::~CZEVAApp()
{
    if (g_app == this) g_app = nullptr;
}

BOOL CZEVAApp::InitInstance()
{
    return FALSE;
}

int CZEVAApp::ExitInstance()
{
    return CWinApp::ExitInstance();
}

void CZEVAApp::AddToRecentFileList(LPCSTR lpszPathName)
{
    CWinApp::AddToRecentFileList(lpszPathName);
}

int CZEVAApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt)
{
    return CWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
}

void CZEVAApp::SetCurrentView(const CString& name)
{
    m_strCurrentView = name;
}

void CZEVAApp::SetTrainingStarted(int) {}

BOOL CZEVAApp::IsAppBusy()
{
    return FALSE;
}
CString CZEVAApp::GetAppName()
{
    return m_strAppTitle;
}
BOOL CZEVAApp::IsAutoRun()
{
    return m_AutoRun.m_bAutoRunActive;
}
CWnd* CZEVAApp::GetMainView()
{
    return CWnd::FromHandle(GetMainViewHandle());
}
BOOL CZEVAApp::IsTraining()
{
    return FALSE;
}
void CZEVAApp::StopTraining() {}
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
    return m_pDocument ? m_pDocument->CDocument::SaveModified() : TRUE;
}
void CZEVAApp::SaveSilently() {}
CCOMContainer* CZEVAApp::GetDocumentContainer()
{
    return m_pDocument ? m_pCOMContainer : nullptr;
}
CString CZEVAApp::GetPortfolioFilePath()
{
    return m_pPortfolioDoc ? m_pPortfolioDoc->GetPortfolioPath() : CString();
}
void CZEVAApp::SavePortfolioFile(const CString&, BOOL) {}
void CZEVAApp::SetPortfolioModified(BOOL modified)
{
    if (m_pPortfolioDoc) m_pPortfolioDoc->SetModified(modified);
}
BOOL CZEVAApp::IsPortfolioModified()
{
    return m_pPortfolioDoc && m_pPortfolioDoc->IsModified();
}
void CZEVAApp::LatchPortfolioAlerts() {}
BOOL CZEVAApp::PortfolioHasInvestments()
{
    return FALSE;
}
void CZEVAApp::PreparePortfolioClose() {}
CPortfolio* CZEVAApp::GetPortfolio()
{
    return m_pPortfolioDoc;
}
void CZEVAApp::RecordViewHistory(const CString& header)
{
    SetCurrentView(header);
}
HWND CZEVAApp::GetMainViewWindow()
{
    return GetMainViewHandle();
}
void CZEVAApp::SetPortfolioTitle(const CString&) {}
BOOL CZEVAApp::AskSavePortfolioPath(CString&)
{
    return FALSE;
}
IPredictionDocument* CZEVAApp::GetPredictionDocument()
{
    return m_pDocument;
}
BOOL CZEVAApp::IsPortfolioTrainingRun()
{
    return FALSE;
}
