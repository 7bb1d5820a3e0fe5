// CCustZEVAToolBar: the tool bar of the main frame's three bars. It adds the "Customize..."
// command and shows only the training buttons that fit the current training state.
#pragma once

#include "app/core/ZEVACommands.h"
#include "uilib/CustToolBar.h"

// The training buttons' commands are the program's (ZEVACommands.h); the bar's own one is here.
enum : UINT {
    ID_TOOLBAR_CUSTOMIZE = 32787,
};

class CCustZEVAToolBar : public CCustToolBar {
public:
    // 209 (the menu that holds "Customize...") for the two standard bars, -1 for the tools' bar.
    explicit CCustZEVAToolBar(int creationValue = 209);
    ~CCustZEVAToolBar() override;

    // With linked training one start and one stop button serve both systems; otherwise each
    // system has its own pair. A bar without a window does nothing.
    void UpdateTrainingButtons(BOOL predictionTraining, BOOL tradeTraining, BOOL linkTraining);

    // The bar's own commands (its menu's "Customize...") are its own; the others go to the frame.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    afx_msg void OnCustomize();
    DECLARE_MESSAGE_MAP()
};
