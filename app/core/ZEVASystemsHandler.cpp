#include "app/core/ZEVASystemsHandler.h"

#include "app/core/ZEVADoc.h"
#include "platform/core/HostApplication.h"
#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "platform/module/App.h"

// The driver's window: a hidden child of the main view.

BEGIN_MESSAGE_MAP(CZEVASystemsHandler, CWnd)
ON_WM_TIMER()
ON_MESSAGE(UM_LOGINFOWRITTEN, &CZEVASystemsHandler::OnPredictionRecorded)
END_MESSAGE_MAP()

BOOL CZEVASystemsHandler::Create(CWnd* view, CZEVADoc* document, TTrainingControlFlags* viewFlags)
{
    m_pView = view;
    m_pDocument = document;
    m_pViewFlags = viewFlags;
    if (auto* app = static_cast<CWinApp*>(QxGetHostApplication())) m_pMainWnd = app->m_pMainWnd;
    if (document) {
        m_pProgMngr = document->GetProgramManager();
        m_pCOMContainer = document->GetContainer();
    }
    return CreateEx(0, nullptr, "CZEVASystemsHandler", WS_CHILD, 0, 0, 0, 0,
                    view ? view->GetSafeHwnd() : nullptr, nullptr);
}

int CZEVASystemsHandler::LinkEngines()
{
    return 0;
}
void CZEVASystemsHandler::RelinkTradeSystem() {}
int CZEVASystemsHandler::IsTraining(int, int)
{
    return 0;
}
int CZEVASystemsHandler::IsTrainingActive(int)
{
    return 0;
}
int CZEVASystemsHandler::IsPredictionTrainingOn()
{
    return 0;
}
int CZEVASystemsHandler::IsTradeTrainingOn()
{
    return 0;
}
int CZEVASystemsHandler::WasEarlyStop(int)
{
    return 0;
}
void CZEVASystemsHandler::ResetSolutions(int) {}
void CZEVASystemsHandler::InitializeSolutions(int) {}
void CZEVASystemsHandler::SetOptimizedTraining(int) {}
void CZEVASystemsHandler::ResetTradeSystem() {}
void CZEVASystemsHandler::StopAllTrainingAndWait() {}
void CZEVASystemsHandler::StartPredictionTraining() {}
void CZEVASystemsHandler::StartTradeTraining() {}
void CZEVASystemsHandler::StopPredictionTraining(int) {}
void CZEVASystemsHandler::StopTradeTraining(int) {}
void CZEVASystemsHandler::TogglePredictionTraining() {}
void CZEVASystemsHandler::ToggleTradeTraining() {}
void CZEVASystemsHandler::SyncLinkedTraining(int, int, int) {}
void CZEVASystemsHandler::ClearTrainingRequests() {}
CString CZEVASystemsHandler::SetStatus(const CString& text)
{
    return text;
}
CString CZEVASystemsHandler::SetStatusFromResource(UINT)
{
    return CString();
}
void CZEVASystemsHandler::UpdateTrainingIndicator() {}
void CZEVASystemsHandler::StartTimer(UINT_PTR, UINT) {}
void CZEVASystemsHandler::StopTimer(UINT_PTR) {}
int CZEVASystemsHandler::ArmAutoTrainTimer(int)
{
    return 1;
}
BOOL CZEVASystemsHandler::IsAutoTrainDueWithin(double) const
{
    return FALSE;
}
void CZEVASystemsHandler::OnPredSysTraining(WPARAM, LPARAM) {}
void CZEVASystemsHandler::OnTradeSysTraining(WPARAM, LPARAM) {}
void CZEVASystemsHandler::OnTrainingStopped(int) {}
LRESULT CZEVASystemsHandler::OnUpdateCPUTargets(WPARAM, LPARAM)
{
    return 0;
}
void CZEVASystemsHandler::OnTimer(UINT_PTR id)
{
    CWnd::OnTimer(id);
}
LRESULT CZEVASystemsHandler::OnPredictionRecorded(WPARAM, LPARAM)
{
    return 0;
}
