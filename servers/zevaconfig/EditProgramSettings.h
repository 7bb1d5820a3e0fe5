// CEditProgramSettings: the global page "Program Settings" (page 1). It edits fourteen general
// settings that the program manager keeps and tells the main view about the changes that need
// an immediate reaction (clock keeping, linked training, adjusted closes).
#pragma once

#include "servers/zevaconfig/EditConfigBase.h"
#include "uilib/SpinCtrlExt.h"

class CEditProgramSettings : public CEditConfigBase {
public:
    static constexpr int kPageNumber = 1;
    static constexpr int kCheckCount = 12;
    // The news interval moves in steps of this many minutes.
    static constexpr int kNewsStep = 5;

    explicit CEditProgramSettings(CWnd* parent = nullptr);
    ~CEditProgramSettings() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void SaveSettings() override;
    void OnCancel() override;
    void OnDefault();
    void DoDataExchange(CDataExchange* pDX) override;

    // The check box of a control id, else null.
    CQXCheckCtrl* GetCheck(UINT id);
    BOOL IsChecked(UINT id);
    void SetCheck(UINT id, BOOL checked);

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXGroupCtrl m_Group;
    CQXCheckCtrl m_Checks[kCheckCount];
    CQXStaticCtrl m_NewsUnits;
    CQXStaticCtrl m_UpdateUnits;
    CWnd m_NewsEdit;
    CWnd m_UpdateEdit;
    CSpinCtrlExt m_NewsSpin;
    CSpinCtrlExt m_UpdateSpin;

protected:
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    // Check clicks: the plain form and the one that waits for the initialisation.
    BOOL OnCheckClicked(UINT id);
    void OnDefaultClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void ApplyAdjustedClose(BOOL useAdjClose);
};
