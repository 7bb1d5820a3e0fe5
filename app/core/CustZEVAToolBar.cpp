/*
 * Shows and hides the training buttons to match the training state and handles the bar's own menu
 * command. UpdateTrainingButtons sets each button outright, so it doesn't depend on what was shown
 * before; WindowProc tries the bar's message map before the base class sees a command.
 */
#include "app/core/CustZEVAToolBar.h"

#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"

namespace {

void Hide(CWnd* bar, UINT id, BOOL hide)
{
    bar->SendMessage(TB_HIDEBUTTON, id, MAKELONG(hide ? 1 : 0, 0));
}

} // namespace

BEGIN_MESSAGE_MAP(CCustZEVAToolBar, CCustToolBar)
ON_COMMAND(ID_TOOLBAR_CUSTOMIZE, &CCustZEVAToolBar::OnCustomize)
END_MESSAGE_MAP()

CCustZEVAToolBar::CCustZEVAToolBar(int creationValue) : CCustToolBar(creationValue) {}

CCustZEVAToolBar::~CCustZEVAToolBar() = default;

void CCustZEVAToolBar::UpdateTrainingButtons(BOOL predictionTraining, BOOL tradeTraining, BOOL linkTraining)
{
    if (!GetSafeHwnd()) return;
    const BOOL either = predictionTraining || tradeTraining;
    // Exactly 1 selects the shared pair; here training in either system shows the stop button, and
    // the four separate buttons are hidden.
    if (linkTraining == 1) {
        Hide(this, ID_STOP_TRAINING, !either);
        Hide(this, ID_START_TRAINING, either);
        for (UINT id : {ID_STOP_PREDSYS_TRAINING, ID_START_PREDSYS_TRAINING, ID_STOP_TRADESYS_TRAINING,
                        ID_START_TRADESYS_TRAINING})
            Hide(this, id, TRUE);
        return;
    }
    Hide(this, ID_STOP_TRAINING, TRUE);
    Hide(this, ID_START_TRAINING, TRUE);
    Hide(this, ID_STOP_PREDSYS_TRAINING, !predictionTraining);
    Hide(this, ID_START_PREDSYS_TRAINING, predictionTraining);
    Hide(this, ID_STOP_TRADESYS_TRAINING, !tradeTraining);
    Hide(this, ID_START_TRADESYS_TRAINING, tradeTraining);
}

LRESULT CCustZEVAToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // A zero lParam marks a command from a menu or accelerator; one that the message map doesn't
    // handle falls through to the base class.
    if (message == WM_COMMAND && lParam == 0 && OnWndMsg(message, wParam, lParam, &result)) return result;
    return CCustToolBar::WindowProc(message, wParam, lParam);
}

void CCustZEVAToolBar::OnCustomize()
{
    SendMessage(TB_CUSTOMIZE, 0, 0);
}
