// The main view's training commands: starting, stopping and resetting the two systems, when each
// command is enabled and how the toggles and the training buttons look, and the progress the
// prediction system reports (the status text per phase and the genetic-info chart).
#include "app/core/MainFrame.h"
#include "app/core/ZEVACommands.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAView.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "graphs/ChartCtrl.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "uilib/MenuExt.h"

#include <algorithm>

// Shared by all the views. While it is 1, UpdateTrainingToolBar pushes the states to the bar on
// each update, even when they equal the ones it applied last.
int CZEVAView::s_bForceTrainingButtonsRefresh = 0;

namespace {

constexpr LPCSTR kConfirmPredictionReset = "This will erase all saved memory, and   \n    completely reset "
                                           "the Neural Nets\n      Do you want to continue?";
// The toggles' images in the main tool bar's strip.
constexpr int kStopImage = 0;
constexpr int kStartImage = 1;

} // namespace

// ---- the state the commands follow -------------------------------------------------------------------

BOOL CZEVAView::IsBusy() const
{
    // A missing document counts as idle, so the view's own flags and the pending tasks then decide
    // alone.
    const CZEVADoc* document = GetDocument();
    return m_bCreatingFile || m_TrainingFlags.m_bLoadingData || m_TrainingFlags.m_bWaitingForTrainingStop ||
           m_TrainingFlags.m_bOpeningFile || (document && document->IsBusy()) ||
           m_PendingTasks.HasPendingTasks();
}

// Returns 0 for a missing tickerbook and for a failed read as well as for an empty one, so the
// callers' "> 0" test keeps their commands disabled in all three cases.
int CZEVAView::GetSecurityEntries() const
{
    int entries = 0;
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (!book || FAILED(book->get_Entries(&entries))) return 0;
    return entries;
}

// Ready means "can start" or "is already running". If the server answers 0 while a training runs,
// the second test still gives TRUE, and the toggle stays enabled so that the user can stop it. A
// caller that offers only a start must therefore rule out a running training itself.
BOOL CZEVAView::IsTradeSystemReady() const
{
    ITradeSystemBase* trade = m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
    if (!trade) return FALSE;
    LONG canTrain = 0;
    if (SUCCEEDED(trade->get_CanTrain(&canTrain)) && canTrain == 1) return TRUE;
    return m_pSystemsHandler && m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kTradeSystem, 1);
}

// ---- commands ----------------------------------------------------------------------------------------

void CZEVAView::OnTrainingPredSys()
{
    if (m_pSystemsHandler) m_pSystemsHandler->TogglePredictionTraining();
}

void CZEVAView::OnTrainingTradeSys()
{
    if (m_pSystemsHandler) m_pSystemsHandler->ToggleTradeTraining();
}

void CZEVAView::OnStartTradeTraining()
{
    if (m_pSystemsHandler) m_pSystemsHandler->StartTradeTraining();
}

void CZEVAView::OnStopTradeTraining()
{
    if (m_pSystemsHandler) m_pSystemsHandler->StopTradeTraining(1);
}

void CZEVAView::OnResetPredSys()
{
    IGeneticNN* optimiser = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!optimiser) return;
    int trained = 0;
    // A count that can't be read is taken as 0, so the reset then goes ahead without the question.
    if (FAILED(optimiser->get_TrainCount(&trained))) trained = 0;
    if (trained > 0 && AfxMessageBox(kConfirmPredictionReset, MB_YESNO | MB_ICONSTOP) != IDYES) return;
    // Set before the SendToAll below: when that message reaches this view, OnSolutionsReset clears
    // the chart but does not broadcast the same message a second time.
    m_bResetInProgress = 1;
    if (m_pSystemsHandler) m_pSystemsHandler->InitializeSolutions(-1);
    // The new solutions are in place before the confidence level is worked out and solution 0
    // evaluated, and the programs are told last, so that what they read on the message belongs to
    // the reset state.
    optimiser->CalculateConfidenceLevel();
    optimiser->put_CrossoverPercent(0.5);
    optimiser->EvaluateSolution(0, 1);
    if (m_pProgMngr) m_pProgMngr->SendToAll(UM_SOLUTIONSRESET, 0, 0);
    // A view outside the broker's table still clears its chart, and hears the optimiser's next reset.
    if (m_bResetInProgress) OnSolutionsReset(0, 0);
    // With the flag set, the framework asks to save the document before it closes.
    if (CZEVADoc* document = GetDocument()) document->SetModifiedFlag(TRUE);
}

void CZEVAView::OnResetTradeSys()
{
    if (m_pSystemsHandler) m_pSystemsHandler->ResetTradeSystem();
}

// ---- enabling ----------------------------------------------------------------------------------------

void CZEVAView::OnUpdateTrainingPredSys(CCmdUI* pCmdUI)
{
    // The one condition serves both directions of the toggle: while the view is busy a running
    // training can't be stopped from here either.
    pCmdUI->Enable(GetSecurityEntries() > 0 && !IsBusy());
    // Without a systems handler nothing counts as training, here and in the other update handlers,
    // so the start text is shown.
    const int training =
        m_pSystemsHandler ? m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kPredictionSystem, 1) : 0;
    UpdateTrainingToggle(pCmdUI, training, "Stop Prediction System Training",
                         "Start Prediction System Training");
}

void CZEVAView::OnUpdateStartPredSysTraining(CCmdUI* pCmdUI)
{
    const int training =
        m_pSystemsHandler ? m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kPredictionSystem, 1) : 0;
    pCmdUI->Enable(!training && GetSecurityEntries() > 0 && !IsBusy());
    // The start command's update also keeps the bar's training buttons current, those of the trade
    // system included. For a menu item m_pOther is null and the call does nothing.
    UpdateTrainingToolBar(pCmdUI);
}

void CZEVAView::OnUpdateStopPredSysTraining(CCmdUI* pCmdUI)
{
    const int training =
        m_pSystemsHandler ? m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kPredictionSystem, 1) : 0;
    pCmdUI->Enable(training && !IsBusy());
}

void CZEVAView::OnUpdateTrainingTradeSys(CCmdUI* pCmdUI)
{
    const BOOL present = m_pCOMContainer && m_pCOMContainer->m_pTradeSystemBase;
    pCmdUI->Enable(present && IsTradeSystemReady() && !IsBusy());
    const int training =
        m_pSystemsHandler ? m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kTradeSystem, 1) : 0;
    UpdateTrainingToggle(pCmdUI, training, "Stop Trade System Training", "Start Trade System Training");
}

void CZEVAView::OnUpdateStartTradeSysTraining(CCmdUI* pCmdUI)
{
    const int training =
        m_pSystemsHandler ? m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kTradeSystem, 1) : 0;
    // The separate training test is needed because IsTradeSystemReady is also TRUE during a
    // training.
    pCmdUI->Enable(IsTradeSystemReady() && !training && !IsBusy());
}

void CZEVAView::OnUpdateStartTraining(CCmdUI* pCmdUI)
{
    const BOOL present = m_pCOMContainer && m_pCOMContainer->m_pTradeSystemBase;
    const int training =
        m_pSystemsHandler ? m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kEitherSystem, 1) : 0;
    pCmdUI->Enable(present || (GetSecurityEntries() > 0 && !training && !IsBusy()));
}

void CZEVAView::OnUpdateStopTradeSysTraining(CCmdUI* pCmdUI)
{
    const int training =
        m_pSystemsHandler ? m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kTradeSystem, 1) : 0;
    pCmdUI->Enable(training && !IsBusy());
}

void CZEVAView::OnUpdateStopTraining(CCmdUI* pCmdUI)
{
    const int training =
        m_pSystemsHandler ? m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kEitherSystem, 1) : 0;
    pCmdUI->Enable(training || IsBusy());
}

void CZEVAView::OnUpdateResetPredSys(CCmdUI* pCmdUI)
{
    const int training =
        m_pSystemsHandler ? m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kPredictionSystem, 1) : 0;
    CZEVADoc* document = GetDocument();
    // A new document that was never saved has an empty path, so the reset stays disabled until the
    // document has a file.
    pCmdUI->Enable(!training && document && !document->GetPathName().IsEmpty());
}

void CZEVAView::OnUpdateResetTradeSys(CCmdUI* pCmdUI)
{
    const int training =
        m_pSystemsHandler ? m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kTradeSystem, 1) : 0;
    CZEVADoc* document = GetDocument();
    pCmdUI->Enable(!training && document && !document->GetPathName().IsEmpty());
}

// ---- the toggles' looks and the training buttons -----------------------------------------------------

void CZEVAView::UpdateTrainingToggle(CCmdUI* pCmdUI, int training, LPCSTR stopText, LPCSTR startText)
{
    // A menu item is looked up through its own popup, which gives null when the popup is not a
    // CMenuExt. A tool bar button changes the item in the main frame's menu bar instead.
    CMenuExt* menu = nullptr;
    if (pCmdUI->m_hMenu)
        menu = CMenuExt::FromHandlePermanent(pCmdUI->m_hMenu);
    else if (pCmdUI->m_pOther && m_pMainFrame)
        menu = m_pMainFrame->m_pMenuBar;
    if (!menu) {
        // A plain menu item shows the text alone.
        if (pCmdUI->m_hMenu) pCmdUI->SetText(training ? stopText : startText);
        // A button with no menu bar behind it ends here unchanged.
        return;
    }
    // The strip has to be in the menu before an image can be chosen from it by index; the flag
    // keeps it from being added twice.
    if (!menu->m_bImagesAdded && m_pMainToolBar) menu->AddToolBarImages(m_pMainToolBar);
    // Image and text name what a click will do, not the present state: a running training shows
    // the stop image.
    menu->SetItemImage(pCmdUI->m_nID, training ? kStopImage : kStartImage, 2);
    menu->SetItemText(pCmdUI->m_nID, training ? stopText : startText);
}

void CZEVAView::UpdateTrainingToolBar(CCmdUI* pCmdUI)
{
    // Null for a menu item and for a bar of another class, neither of which has training buttons
    // to set.
    auto* bar = dynamic_cast<CCustZEVAToolBar*>(pCmdUI->m_pOther);
    if (!bar || !m_pSystemsHandler) return;
    TAppliedTrainingButtons state;
    state.bar = bar;
    state.predTraining = m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kPredictionSystem, 1) ? 1 : 0;
    state.tradeTraining = m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kTradeSystem, 1) ? 1 : 0;
    state.linked = m_pProgMngr && m_pProgMngr->m_bLinkTraining == 1 ? 1 : 0;
    // One record is kept per bar, found by its address, so a bar seen for the first time gets its
    // states even if another bar already shows the same ones.
    auto applied = std::find_if(m_AppliedTrainingButtons.begin(), m_AppliedTrainingButtons.end(),
                                [bar](const TAppliedTrainingButtons& a) { return a.bar == bar; });
    // Command updates come again and again in idle time, so an unchanged bar is left alone. With
    // 1, 0, 0 on record, a further 1, 0, 0 returns here; once the trade system starts, 1, 1, 0
    // replaces the record and goes to the bar.
    if (applied != m_AppliedTrainingButtons.end() && s_bForceTrainingButtonsRefresh != 1 &&
        applied->predTraining == state.predTraining && applied->tradeTraining == state.tradeTraining &&
        applied->linked == state.linked)
        return;
    if (applied == m_AppliedTrainingButtons.end())
        m_AppliedTrainingButtons.push_back(state);
    else
        *applied = state;
    bar->UpdateTrainingButtons(state.predTraining, state.tradeTraining, state.linked);
}

// ---- progress ----------------------------------------------------------------------------------------

LRESULT CZEVAView::OnTrainingPhase(WPARAM wParam, LPARAM lParam)
{
    CString text;
    switch (wParam) {
    // Phase 0 brings back the last text stored by a report with lParam 1. After (3, 1) and then
    // (2, 0), "Training" was shown but not stored, so (0, 0) returns to the text kept for
    // "Evaluating". A phase without a case gives an empty text.
    case 0: text = m_strLastTrainingStatus; break;
    case 2: text = "Training"; break;
    case 3: text = "Evaluating"; break;
    case 4: text = "Updating Nets"; break;
    default: break;
    }
    // The text SetStatus returns is what gets stored, not the one asked for; the two are the same
    // only for certain when there is no handler.
    const CString shown = m_pSystemsHandler ? m_pSystemsHandler->SetStatus(text) : text;
    if (lParam == 1) {
        m_strLastTrainingStatus = shown;
        if (m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_TRAININGSTATECHANGED, 0, 0, TRUE);
    }
    return 0;
}

LRESULT CZEVAView::OnGenerationDone(WPARAM wParam, LPARAM lParam)
{
    IGeneticNN* optimiser = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    ULONGLONG id = 0;
    // The message carries only the low 32 bits of the optimiser's id, so an id with higher bits
    // set is refused outright: 0x100000005 would otherwise match a wParam of 5. Only a matching
    // optimiser feeds the chart.
    if (optimiser && SUCCEEDED(optimiser->get_ID(&id)) && (id >> 32) == 0 &&
        static_cast<ULONGLONG>(static_cast<DWORD>(wParam)) == (id & 0xFFFFFFFFull) && m_pGeneticInfoChart) {
        int progress = 0;
        double valueDif = 0.0, correlation = 0.0;
        optimiser->get_Progress(&progress);
        optimiser->get_AvgValueDif(&valueDif);
        optimiser->get_AvgEvalCorrelationCoef(&correlation);
        m_pGeneticInfoChart->AddValue(0, progress);
        m_pGeneticInfoChart->AddValue(1, valueDif);
        // The coefficient is drawn as a percentage: 0.42 becomes 42.
        m_pGeneticInfoChart->AddValue(2, correlation * 100.0);
    }
    // Passed on even when the id did not match or there is no chart.
    if (m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_GENERATIONDONE, wParam, lParam, TRUE);
    return 0;
}

LRESULT CZEVAView::OnSolutionsReset(WPARAM wParam, LPARAM lParam)
{
    if (m_pGeneticInfoChart) m_pGeneticInfoChart->ClearValues(FALSE);
    // A reset begun by OnResetPredSys was already sent to the programs there; one that comes from
    // the optimiser itself is broadcast here.
    if (!m_bResetInProgress && m_pProgMngr)
        m_pProgMngr->BroadcastMessage(UM_SOLUTIONSRESET, wParam, lParam, TRUE);
    // Cleared on each pass, so the next reset is broadcast again. OnResetPredSys also reads it
    // after sending, to learn whether the message came through this view.
    m_bResetInProgress = 0;
    return 0;
}
