// CCustomizeBRATool: the modal dialog in which the user picks the rating types the brokerage
// ratings tool retrieves and analyses. It edits the caller's five flags (upgrades, downgrades,
// coverage initiated, coverage dropped, price target changed); the caller applies them after OK.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CCustomizeBRATool : public CQXDialog {
public:
    static constexpr int kFlagCount = 5;

    CCustomizeBRATool(int* settings, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Any check box: the five states into the flags; at least "Upgrades" stays checked.
    void ReadChecks();
    // Upgrades and downgrades only.
    void RestoreDefaults();
    void ShowChecks();
    void OnOKButton();
    void OnCancelButton();

    int* m_pSettings;
    CQXGroupCtrl m_Group;
    CQXCheckCtrl m_Checks[kFlagCount];
    CQXButtonCtrl m_OK, m_Cancel, m_Default;

private:
    DECLARE_EVENTSINK_MAP()
};
